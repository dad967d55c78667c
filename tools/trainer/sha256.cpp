// SHA-256 over a whole message in memory.

#include "sha256.h"

#include <bit>
#include <cstring>

namespace trainer {
namespace {

constexpr uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Mixes one 64-byte block into the state in place, so blocks must be passed in message order.
void compress(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  // Shifts build each word from its most significant byte first, whatever the byte order of the
  // host.
  for (int t = 0; t < 16; t++)
    w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 | uint32_t(block[4 * t + 2]) << 8 |
           uint32_t(block[4 * t + 3]);
  // Each further word depends on words up to 16 places back, so the schedule is filled in
  // ascending order.
  for (int t = 16; t < 64; t++) {
    const uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
           h = state[7];
  for (int t = 0; t < 64; t++) {
    const uint32_t t1 =
        h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[t] + w[t];
    const uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The variables move down one place starting from h, so each reads its neighbour's old value;
    // t1 and t2 are taken beforehand for the same reason.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the rounds' result to the incoming state, instead of replacing it, chains this block to
  // those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

std::array<uint8_t, 32> sha256(std::string_view bytes) {
  uint32_t state[8];
  memcpy(state, INITIAL_STATE, sizeof state);
  const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
  // Rounds down to full blocks: 150 bytes give 128 here and leave 22 for the tail.
  size_t whole = bytes.size() / 64 * 64;
  for (size_t at = 0; at < whole; at += 64) compress(state, p + at);

  // The tail, a one bit, zeros and the length in bits: one block or two.
  uint8_t tail[128] = {};
  const size_t rest = bytes.size() - whole;
  memcpy(tail, p + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8 length bytes need 9 bytes after the rest: 55 bytes still fit one block
  // exactly, 56 need a second.
  const size_t tail_size = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t(bytes.size()) * 8;
  // Writes the length backwards from the last byte, which puts it in big-endian order at the end
  // of the final block.
  for (int k = 0; k < 8; k++) tail[tail_size - 1 - k] = uint8_t(bits >> (8 * k));
  for (size_t at = 0; at < tail_size; at += 64) compress(state, tail + at);

  std::array<uint8_t, 32> digest;
  // Takes each word's high byte first: k = 5 reads state[1] shifted right by 16, its second byte.
  for (int k = 0; k < 32; k++) digest[k] = uint8_t(state[k / 4] >> (24 - 8 * (k % 4)));
  return digest;
}

std::string sha256_hex(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : sha256(bytes)) {
    // The high half comes first, so 0xa7 becomes "a7" and leading zeros are kept.
    text.push_back(HEX[byte >> 4]);
    text.push_back(HEX[byte & 15]);
  }
  return text;
}

// The name depends on the file's contents alone, so identical bytes get the same name wherever
// they are stored.
std::string network_file_name(std::string_view file) { return "nn-" + sha256_hex(file).substr(0, 12) + ".tvnn"; }

}  // namespace trainer

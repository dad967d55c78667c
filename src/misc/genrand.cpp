// The MT19937 generator with its early multiplicative seeding.

#include "misc/genrand.h"

#include <cstdint>

#include "hash/hashtable.h"

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t MATRIX_A = 0x9908b0df;
constexpr uint32_t UPPER_MASK = 0x80000000;
constexpr uint32_t LOWER_MASK = 0x7fffffff;
constexpr uint32_t DEFAULT_SEED = 4357;

// The program's one generator: its words and the next one to temper.
struct generator_t {
  uint32_t words[N];
  int next = N + 1;  // never seeded
};

generator_t generator;

void regenerate() {
  uint32_t *mt = generator.words;
  for (int k = 0; k < N; k++) {
    uint32_t y = (mt[k] & UPPER_MASK) | (mt[(k + 1) % N] & LOWER_MASK);
    mt[k] = mt[(k + M) % N] ^ (y >> 1) ^ ((y & 1) ? MATRIX_A : 0);
  }
  generator.next = 0;
}

}  // namespace

void sgenrand(uint32_t seed) {
  uint32_t *mt = generator.words;
  mt[0] = seed;
  for (int i = 1; i < N; i++) mt[i] = 69069 * mt[i - 1];
  generator.next = N;
}

uint32_t genrandui() {
  if (generator.next >= N) {
    if (generator.next == N + 1) sgenrand(DEFAULT_SEED);
    regenerate();
  }
  uint32_t y = generator.words[generator.next++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680;
  y ^= (y << 15) & 0xefc60000;
  y ^= y >> 18;
  return y;
}

uint64_t genrand64() {
  uint64_t high = genrandui();
  uint64_t low = genrandui();
  return high << 32 | low;
}

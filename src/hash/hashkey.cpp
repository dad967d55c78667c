// Zobrist keys, drawn once at start-up from a fixed seed.

#include "hash/hashkey.h"

#include "hash/hashtable.h"
#include "misc/genrand.h"

uint64_t piece_key[16][2][64];
uint64_t en_passant_key[64];
uint64_t holding_key[2][16];
uint64_t side_to_move_key;
uint64_t castling_key[2][2];
uint64_t gating_key[64];

void initialise_hash_keys() {
  sgenrand(HASH_KEY_SEED);
  for (auto &type : piece_key)
    for (auto &side : type)
      for (uint64_t &key : side) key = genrand64();
  for (uint64_t &key : en_passant_key) key = genrand64();
  for (auto &side : holding_key)
    for (uint64_t &key : side) key = genrand64();
  side_to_move_key = genrand64();
  for (auto &side : castling_key)
    for (uint64_t &key : side) key = genrand64();
  for (uint64_t &key : gating_key) key = genrand64();
}

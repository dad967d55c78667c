#pragma once
// The transposition table.

#include <cstdint>
#include <memory>

#include "move.h"

// Transposition table ------------------------------------------------------------------
inline constexpr uint8_t HASH_EXACT = 1;
inline constexpr uint8_t HASH_UPPER = 2;  // the true score is at most `score`
inline constexpr uint8_t HASH_LOWER = 4;  // the true score is at least `score`
inline constexpr int HASH_BUCKET_SLOTS = 3;

struct hash_table_entry_t {
  uint64_t key;
  move_t best_move;
  int32_t score;
  int16_t depth;
  uint8_t flags;
  uint8_t generation;
};

struct hash_table_t {
  // The slots come zeroed from the system, page by page as they are first touched, so a
  // large table costs nothing until it is used.
  struct release_t {
    void operator()(hash_table_entry_t *slots) const;
  };
  std::unique_ptr<hash_table_entry_t[], release_t> data;  // number_of_elements + 3 slots: the last buckets stay inside
  uint32_t number_of_elements = 0;
  uint32_t write_count = 0;
  uint8_t generation = 0;
};

// A table of `nelem` empty entries; none when there is no memory for it.
std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem);
hash_table_entry_t *query_table_entry(hash_table_t *table, uint64_t key);
void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move);
void prepare_hashtable_search(hash_table_t *table);
// Of a sample of the slots, how many per thousand the current search has used.
int table_fill_permille(const hash_table_t *table);

#pragma once
// The transposition table, shared by every search thread.

#include <cstdint>
#include <memory>
#include <optional>

#include "move.h"

// Transposition table ------------------------------------------------------------------
inline constexpr uint8_t HASH_EXACT = 1;
inline constexpr uint8_t HASH_UPPER = 2;  // the true score is at most `score`
inline constexpr uint8_t HASH_LOWER = 4;  // the true score is at least `score`
inline constexpr int HASH_BUCKET_SLOTS = 3;

// What a slot holds, as a probe reads it.
struct hash_table_entry_t {
  uint64_t key;
  move_t best_move;
  int32_t score;
  int16_t depth;
  uint8_t flags;
  uint8_t generation;
};

// A slot as it is kept: three words, each read and written whole by any thread without a
// lock. The first is the key mixed with the other two, so a slot read while another
// thread wrote it (some words old, some new) matches no key and is a miss.
struct hash_slot_t {
  uint64_t check;  // key ^ move ^ data
  uint64_t move;
  uint64_t data;  // score (32 bits), depth (16), flags (8), generation (8)
};

struct hash_table_t {
  // The slots come zeroed from the system, page by page as they are first touched, so a
  // large table costs nothing until it is used.
  struct release_t {
    void operator()(hash_slot_t *slots) const;
  };
  std::unique_ptr<hash_slot_t[], release_t> data;  // number_of_elements + 3 slots: the last buckets stay inside
  uint32_t number_of_elements = 0;
  // Changed only between searches, while no other thread reads the table.
  uint8_t generation = 0;
};

// A table of `nelem` empty entries; none when there is no memory for it.
std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem);
// The entry stored under the key, if any; a hit stamps it with the current generation.
std::optional<hash_table_entry_t> query_table_entry(hash_table_t *table, uint64_t key);
// The same without the stamp: a look that leaves the table as it was.
std::optional<hash_table_entry_t> peek_table_entry(const hash_table_t *table, uint64_t key);
void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move);
// What the slot at `index` holds (key 0: empty).
hash_table_entry_t read_table_slot(const hash_table_t *table, uint32_t index);
void prepare_hashtable_search(hash_table_t *table);
// Of a sample of the slots, how many per thousand the current search has used.
int table_fill_permille(const hash_table_t *table);

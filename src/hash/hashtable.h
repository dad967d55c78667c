#pragma once
// The transposition table, shared by every search thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "board/move.h"

// Transposition table ------------------------------------------------------------------
inline constexpr uint8_t HASH_EXACT = 1;
inline constexpr uint8_t HASH_UPPER = 2;  // the true score is at most `score`
inline constexpr uint8_t HASH_LOWER = 4;  // the true score is at least `score`
inline constexpr int HASH_BUCKET_SLOTS = 3;
// A slot's worth when a new position needs room: its depth less this much for every
// search since the slot was last stored or hit.
inline constexpr int HASH_AGE_WEIGHT = 8;
// Depths are kept in a byte; a slot of the greatest (255, and any depth stored above it)
// is never given up for another position.
inline constexpr int HASH_MAX_DEPTH = 255;

// What a slot holds, as a probe reads it.
struct hash_table_entry_t {
  uint64_t key;
  move_t best_move;
  int32_t score;
  int16_t depth;
  uint8_t flags;
  uint8_t generation;
};

// Three slots in one cache line, so that a probe costs one memory access. A slot is four
// fields (`check[n]`, `move[n]`, `data[n]`, `generation[n]`), each read and written whole
// by any thread without a lock. The check is the key mixed with the other three, so a
// slot read while another thread wrote it (some fields old, some new) matches no key and
// is a miss.
struct alignas(64) hash_bucket_t {
  uint64_t check[HASH_BUCKET_SLOTS];  // key ^ move ^ data ^ generation << 32
  uint64_t move[HASH_BUCKET_SLOTS];
  uint32_t data[HASH_BUCKET_SLOTS];  // score (16 bits), depth (8), flags (8)
  uint8_t generation[HASH_BUCKET_SLOTS];
  uint8_t unused;
};
static_assert(sizeof(hash_bucket_t) == 64, "a bucket is one cache line");

// The buckets that hold `entries` slots, and the bytes they take.
constexpr uint64_t hash_table_buckets(uint64_t entries) {
  return entries / HASH_BUCKET_SLOTS + (entries % HASH_BUCKET_SLOTS != 0);
}
constexpr uint64_t hash_table_bytes(uint64_t entries) {
  const uint64_t buckets = hash_table_buckets(entries);
  return buckets > UINT64_MAX / sizeof(hash_bucket_t) ? UINT64_MAX : buckets * sizeof(hash_bucket_t);
}

struct hash_table_t {
  // The buckets come zeroed from the system, page by page as they are first touched, so a
  // large table costs nothing until it is used.
  struct release_t {
    void *block;  // as allocated, the buckets starting at its first cache line
    void operator()(hash_bucket_t *buckets) const;
  };
  std::unique_ptr<hash_bucket_t[], release_t> buckets;
  uint32_t number_of_elements = 0;  // the slots asked for; the buckets hold up to two more
  uint32_t number_of_buckets = 0;
  // Changed only between searches, while no other thread reads the table. The age of a
  // slot is the difference modulo 256, so the counter wraps harmlessly.
  uint8_t generation = 0;
  // A search has used the table since it was made or emptied: until then it is all zero,
  // and emptying it again would only bring every page into memory.
  bool searched = false;
};

// The bucket of a key: the low half of the key, scaled to the number of buckets.
inline hash_bucket_t *table_bucket(const hash_table_t *table, uint64_t key) {
  return table->buckets.get() + ((uint64_t(uint32_t(key)) * table->number_of_buckets) >> 32);
}
// Starts loading the key's bucket into the cache, to be probed soon.
inline void prefetch_table_entry(const hash_table_t *table, uint64_t key) {
  if (table) __builtin_prefetch(table_bucket(table, key));
}

// A table of `nelem` empty entries; none when there is no memory for it.
std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem);
// Empties a table a search has used, in place, a share of it on each of `threads` threads.
// Its pages stay in memory, so that the next search does not take them from the system
// one at a time (on several threads each such page costs every thread a pause).
void clear_hash_table(hash_table_t *table, int threads);
// The entry stored under the key, if any; a hit stamps it with the current generation.
std::optional<hash_table_entry_t> query_table_entry(hash_table_t *table, uint64_t key);
// The same without the stamp: a look that leaves the table as it was.
std::optional<hash_table_entry_t> peek_table_entry(const hash_table_t *table, uint64_t key);
// Stores a result. A position already in its bucket keeps a deeper result of the current
// search against a bound from a shallower one; a new position takes the bucket's slot of
// least worth (see HASH_AGE_WEIGHT).
void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move);
// What slot `index % 3` of bucket `index / 3` holds (key 0: empty).
hash_table_entry_t read_table_slot(const hash_table_t *table, uint32_t index);
void prepare_hashtable_search(hash_table_t *table);
// Of a sample of the slots, how many per thousand the current search has used.
int table_fill_permille(const hash_table_t *table);

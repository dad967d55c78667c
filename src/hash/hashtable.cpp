// The transposition table: buckets of three slots, one cache line each, stamped with the
// generation of the search that last used them. Every thread of a search reads and writes
// it at once; each field of a slot is accessed atomically (relaxed: plain loads and stores
// on the machine), and a slot whose fields do not belong together is no hit.

#include "hash/hashtable.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A result for a position the bucket holds replaces it unless it is a bound at least this
// much shallower than a result of the same search: the bounds of null-window and reduced
// searches are not to wipe out what a deeper search found.
constexpr int SAME_KEY_DEPTH_MARGIN = 3;

template <typename T>
T load(const T &field) {
  return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_relaxed);
}
template <typename T>
void save(T &field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

uint32_t pack_data(int score, int depth, uint8_t flags) {
  const int16_t kept_score = int16_t(std::clamp(score, INT16_MIN, INT16_MAX));
  const uint8_t kept_depth = uint8_t(std::clamp(depth, 0, HASH_MAX_DEPTH));
  return uint32_t(uint16_t(kept_score)) | uint32_t(kept_depth) << 16 | uint32_t(flags) << 24;
}

uint64_t check_of(uint64_t key, uint64_t move, uint32_t data, uint8_t generation) {
  return key ^ move ^ (uint64_t(data) | uint64_t(generation) << 32);
}

hash_table_entry_t read_slot(const hash_bucket_t &bucket, int n) {
  const uint64_t check = load(bucket.check[n]), move = load(bucket.move[n]);
  const uint32_t data = load(bucket.data[n]);
  const uint8_t generation = load(bucket.generation[n]);
  return {check_of(check, move, data, generation),
          move,
          int16_t(uint16_t(data)),
          int16_t(uint8_t(data >> 16)),
          uint8_t(data >> 24),
          generation};
}

void write_slot(hash_bucket_t &bucket, int n, const hash_table_entry_t &entry) {
  const uint32_t data = pack_data(entry.score, entry.depth, entry.flags);
  save(bucket.move[n], entry.best_move);
  save(bucket.data[n], data);
  save(bucket.generation[n], entry.generation);
  save(bucket.check[n], check_of(entry.key, entry.best_move, data, entry.generation));
}

// Searches since the entry was stored or last hit, modulo the counter's width.
int age_of(const hash_table_entry_t &entry, uint8_t generation) { return uint8_t(generation - entry.generation); }

// What a slot is worth keeping against a new position: nothing when empty, else its
// depth less its age. The deepest depth is kept whatever its age.
int worth_of(const hash_table_entry_t &entry, uint8_t generation) {
  if (entry.key == 0) return INT_MIN;
  if (entry.depth >= HASH_MAX_DEPTH) return INT_MAX;
  return entry.depth - HASH_AGE_WEIGHT * age_of(entry, generation);
}

}  // namespace

void hash_table_t::release_t::operator()(hash_bucket_t *) const { free(block); }

std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem) {
  if (nelem == 0) return nullptr;
  // calloc, for memory the system gives zeroed page by page as it is touched (aligned
  // allocations come uncleared, and clearing them would touch every page); one bucket
  // more than needed, to start the table on a cache line.
  const uint64_t buckets = hash_table_buckets(nelem);
  void *block = calloc(buckets + 1, sizeof(hash_bucket_t));
  if (!block) return nullptr;
  const uintptr_t first =
      (reinterpret_cast<uintptr_t>(block) + alignof(hash_bucket_t) - 1) & ~uintptr_t(alignof(hash_bucket_t) - 1);
  auto table = std::make_unique<hash_table_t>();
  table->buckets = std::unique_ptr<hash_bucket_t[], hash_table_t::release_t>(reinterpret_cast<hash_bucket_t *>(first),
                                                                             hash_table_t::release_t{block});
  table->number_of_elements = nelem;
  table->number_of_buckets = uint32_t(buckets);
  return table;
}

namespace {

struct clear_share_t {
  hash_bucket_t *first;
  uint64_t buckets;
};

void *clear_share(void *argument) {
  const clear_share_t *share = static_cast<const clear_share_t *>(argument);
  memset(static_cast<void *>(share->first), 0, share->buckets * sizeof(hash_bucket_t));
  return nullptr;
}

}  // namespace

void clear_hash_table(hash_table_t *table, int threads) {
  if (!table || !table->searched) return;
  constexpr int MAX_CLEARING_THREADS = 64;
  const int n = std::clamp(threads, 1, MAX_CLEARING_THREADS);
  const uint64_t total = table->number_of_buckets;
  clear_share_t shares[MAX_CLEARING_THREADS];
  pthread_t ids[MAX_CLEARING_THREADS];
  bool started[MAX_CLEARING_THREADS] = {};
  for (int k = 0; k < n; k++) shares[k] = {table->buckets.get() + total * k / n, total * (k + 1) / n - total * k / n};
  // Share 0 on this thread, and any share whose thread the system does not give.
  for (int k = 1; k < n; k++) started[k] = pthread_create(&ids[k], nullptr, clear_share, &shares[k]) == 0;
  for (int k = 0; k < n; k++)
    if (!started[k]) clear_share(&shares[k]);
  for (int k = 1; k < n; k++)
    if (started[k]) pthread_join(ids[k], nullptr);
  table->generation = 0;
  table->searched = false;
}

std::optional<hash_table_entry_t> query_table_entry(hash_table_t *table, uint64_t key) {
  if (!table) return std::nullopt;
  hash_bucket_t &bucket = *table_bucket(table, key);
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++) {
    hash_table_entry_t entry = read_slot(bucket, n);
    if (entry.key != key) continue;
    if (entry.generation != table->generation) {
      entry.generation = table->generation;
      write_slot(bucket, n, entry);
    }
    return entry;
  }
  return std::nullopt;
}

std::optional<hash_table_entry_t> peek_table_entry(const hash_table_t *table, uint64_t key) {
  if (!table) return std::nullopt;
  const hash_bucket_t &bucket = *table_bucket(table, key);
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++)
    if (const hash_table_entry_t entry = read_slot(bucket, n); entry.key == key) return entry;
  return std::nullopt;
}

void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move) {
  if (!table) return;
  hash_bucket_t &bucket = *table_bucket(table, key);
  const uint8_t generation = table->generation;
  hash_table_entry_t held[HASH_BUCKET_SLOTS];
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++) held[n] = read_slot(bucket, n);

  int slot = -1;
  for (int n = 0; n < HASH_BUCKET_SLOTS && slot < 0; n++)
    if (held[n].key == key) slot = n;
  if (slot >= 0) {
    const hash_table_entry_t &old = held[slot];
    if (!(flags & HASH_EXACT) && depth + SAME_KEY_DEPTH_MARGIN <= old.depth && old.generation == generation) return;
    // A result without a move of its own keeps the move the position had: it is still the
    // best guess to search first.
    if (!best_move) best_move = old.best_move;
  } else {
    int least = INT_MAX;
    for (int n = 0; n < HASH_BUCKET_SLOTS; n++) {
      const int worth = worth_of(held[n], generation);
      if (worth < least) slot = n, least = worth;
    }
    if (slot < 0) return;
  }
  write_slot(bucket, slot, {key, best_move, score, int16_t(std::clamp(depth, 0, HASH_MAX_DEPTH)), flags, generation});
}

hash_table_entry_t read_table_slot(const hash_table_t *table, uint32_t index) {
  return read_slot(table->buckets[index / HASH_BUCKET_SLOTS], int(index % HASH_BUCKET_SLOTS));
}

void prepare_hashtable_search(hash_table_t *table) {
  if (!table) return;
  table->generation++;
  table->searched = true;
}

int table_fill_permille(const hash_table_t *table) {
  if (!table) return 0;
  const uint32_t sample = uint32_t(std::min<uint64_t>(1000, uint64_t(table->number_of_buckets) * HASH_BUCKET_SLOTS));
  int used = 0;
  for (uint32_t n = 0; n < sample; n++) {
    const hash_table_entry_t entry = read_table_slot(table, n);
    used += entry.key != 0 && entry.generation == table->generation;
  }
  return int(used * 1000 / sample);
}

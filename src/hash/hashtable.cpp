// The transposition table: overlapping buckets of three slots, stamped with the
// generation of the search that last used them.

#include "hashtable.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int UNREPLACEABLE_DEPTH = 1000;

// The low half of the key picks the bucket: its low bits in a table of a power of two,
// its scaled value in a table of any other size.
hash_table_entry_t *bucket_of(hash_table_t *table, uint64_t key) {
  const uint32_t size = table->number_of_elements, low = uint32_t(key);
  if ((size & (size - 1)) == 0) return table->data.get() + (low & (size - 1));
  return table->data.get() + ((uint64_t(low) * size) >> 32);
}

}  // namespace

void hash_table_t::release_t::operator()(hash_table_entry_t *slots) const { free(slots); }

std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem) {
  if (nelem == 0) return nullptr;
  auto *slots =
      static_cast<hash_table_entry_t *>(calloc(size_t(nelem) + HASH_BUCKET_SLOTS, sizeof(hash_table_entry_t)));
  if (!slots) return nullptr;
  auto table = std::make_unique<hash_table_t>();
  table->data.reset(slots);
  table->number_of_elements = nelem;
  return table;
}

hash_table_entry_t *query_table_entry(hash_table_t *table, uint64_t key) {
  if (!table) return nullptr;
  hash_table_entry_t *bucket = bucket_of(table, key);
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++) {
    if (bucket[n].key == key) {
      bucket[n].generation = table->generation;
      return &bucket[n];
    }
  }
  return nullptr;
}

void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move) {
  if (!table) return;
  hash_table_entry_t *bucket = bucket_of(table, key);
  hash_table_entry_t *slot = nullptr;
  for (int n = 0; n < HASH_BUCKET_SLOTS && !slot; n++)
    if (bucket[n].key == key) slot = &bucket[n];
  for (int n = 0; n < HASH_BUCKET_SLOTS && !slot; n++)
    if (bucket[n].generation < table->generation && bucket[n].depth < UNREPLACEABLE_DEPTH) slot = &bucket[n];
  for (int n = 0; n < HASH_BUCKET_SLOTS && !slot; n++)
    if (bucket[n].depth < UNREPLACEABLE_DEPTH) slot = &bucket[n];
  if (!slot) return;
  slot->key = key;
  slot->depth = int16_t(depth);
  slot->score = score;
  slot->best_move = best_move;
  slot->flags = flags;
  slot->generation = table->generation;
  table->write_count++;
}

void prepare_hashtable_search(hash_table_t *table) {
  if (!table) return;
  table->generation++;
  table->write_count = 0;
}

int table_fill_permille(const hash_table_t *table) {
  if (!table) return 0;
  const uint32_t sample = std::min<uint32_t>(1000, table->number_of_elements);
  int used = 0;
  for (uint32_t n = 0; n < sample; n++)
    used += table->data[n].key != 0 && table->data[n].generation == table->generation;
  return int(used * 1000 / sample);
}

// The transposition table: overlapping buckets of three slots, stamped with the
// generation of the search that last used them. Every thread of a search reads and writes
// it at once; each word of a slot is accessed atomically (relaxed: plain loads and stores
// on the machine), and a slot whose words do not belong together is no hit.

#include "hashtable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

constexpr int UNREPLACEABLE_DEPTH = 1000;

uint64_t load(const uint64_t &word) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t &>(word)).load(std::memory_order_relaxed);
}
void save(uint64_t &word, uint64_t value) { std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed); }

uint64_t pack_data(int score, int depth, uint8_t flags, uint8_t generation) {
  return uint64_t(uint32_t(score)) | uint64_t(uint16_t(depth)) << 32 | uint64_t(flags) << 48 |
         uint64_t(generation) << 56;
}

hash_table_entry_t read_slot(const hash_slot_t &slot) {
  const uint64_t check = load(slot.check), move = load(slot.move), data = load(slot.data);
  return {check ^ move ^ data, move, int32_t(uint32_t(data)), int16_t(uint16_t(data >> 32)), uint8_t(data >> 48),
          uint8_t(data >> 56)};
}

void write_slot(hash_slot_t &slot, const hash_table_entry_t &entry) {
  const uint64_t data = pack_data(entry.score, entry.depth, entry.flags, entry.generation);
  save(slot.move, entry.best_move);
  save(slot.data, data);
  save(slot.check, entry.key ^ entry.best_move ^ data);
}

// The low half of the key picks the bucket: its low bits in a table of a power of two,
// its scaled value in a table of any other size.
hash_slot_t *bucket_of(const hash_table_t *table, uint64_t key) {
  const uint32_t size = table->number_of_elements, low = uint32_t(key);
  if ((size & (size - 1)) == 0) return table->data.get() + (low & (size - 1));
  return table->data.get() + ((uint64_t(low) * size) >> 32);
}

}  // namespace

void hash_table_t::release_t::operator()(hash_slot_t *slots) const { free(slots); }

std::unique_ptr<hash_table_t> create_hash_table(uint32_t nelem) {
  if (nelem == 0) return nullptr;
  auto *slots = static_cast<hash_slot_t *>(calloc(size_t(nelem) + HASH_BUCKET_SLOTS, sizeof(hash_slot_t)));
  if (!slots) return nullptr;
  auto table = std::make_unique<hash_table_t>();
  table->data.reset(slots);
  table->number_of_elements = nelem;
  return table;
}

std::optional<hash_table_entry_t> query_table_entry(hash_table_t *table, uint64_t key) {
  if (!table) return std::nullopt;
  hash_slot_t *bucket = bucket_of(table, key);
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++) {
    hash_table_entry_t entry = read_slot(bucket[n]);
    if (entry.key != key) continue;
    if (entry.generation != table->generation) {
      entry.generation = table->generation;
      write_slot(bucket[n], entry);
    }
    return entry;
  }
  return std::nullopt;
}

std::optional<hash_table_entry_t> peek_table_entry(const hash_table_t *table, uint64_t key) {
  if (!table) return std::nullopt;
  const hash_slot_t *bucket = bucket_of(table, key);
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++)
    if (const hash_table_entry_t entry = read_slot(bucket[n]); entry.key == key) return entry;
  return std::nullopt;
}

void store_table_entry(hash_table_t *table, uint64_t key, int depth, int score, uint8_t flags, move_t best_move) {
  if (!table) return;
  hash_slot_t *bucket = bucket_of(table, key);
  hash_table_entry_t held[HASH_BUCKET_SLOTS];
  for (int n = 0; n < HASH_BUCKET_SLOTS; n++) held[n] = read_slot(bucket[n]);
  int slot = -1;
  for (int n = 0; n < HASH_BUCKET_SLOTS && slot < 0; n++)
    if (held[n].key == key) slot = n;
  for (int n = 0; n < HASH_BUCKET_SLOTS && slot < 0; n++)
    if (held[n].generation < table->generation && held[n].depth < UNREPLACEABLE_DEPTH) slot = n;
  for (int n = 0; n < HASH_BUCKET_SLOTS && slot < 0; n++)
    if (held[n].depth < UNREPLACEABLE_DEPTH) slot = n;
  if (slot < 0) return;
  // A result without a move of its own keeps the move the position had: it is still the
  // best guess to search first.
  if (!best_move && held[slot].key == key) best_move = held[slot].best_move;
  write_slot(bucket[slot], {key, best_move, score, int16_t(depth), flags, table->generation});
}

hash_table_entry_t read_table_slot(const hash_table_t *table, uint32_t index) { return read_slot(table->data[index]); }

void prepare_hashtable_search(hash_table_t *table) {
  if (!table) return;
  table->generation++;
}

int table_fill_permille(const hash_table_t *table) {
  if (!table) return 0;
  const uint32_t sample = std::min<uint32_t>(1000, table->number_of_elements);
  int used = 0;
  for (uint32_t n = 0; n < sample; n++) {
    const hash_table_entry_t entry = read_slot(table->data[n]);
    used += entry.key != 0 && entry.generation == table->generation;
  }
  return int(used * 1000 / sample);
}

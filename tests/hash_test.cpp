// The random number generator, the position keys and the transposition table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "misc/genrand.h"
#include "search/search.h"
#include "support.h"

namespace {

// Random numbers and keys -------------------------------------------------------------

TEST(RandomNumbers, FirstOutputsAfterSeeding) {
  sgenrand(0x1422CE55);
  EXPECT_EQ(genrandui(), 3038205173u);
  EXPECT_EQ(genrandui(), 3876698131u);
  EXPECT_EQ(genrandui(), 1885285587u);
  EXPECT_EQ(genrandui(), 442743397u);

  sgenrand(0x1422CE55);
  EXPECT_EQ(genrand64(), 3038205173ull << 32 | 3876698131ull) << "the first output is the high half";
}

TEST(RandomNumbers, ReseedingRestartsTheSequence) {
  sgenrand(12345);
  const uint32_t first = genrandui();
  for (int n = 0; n < 700; n++) genrandui();  // past one regeneration of the state
  sgenrand(12345);
  EXPECT_EQ(genrandui(), first);
}

// A generator nobody seeded seeds itself with 4357. Other tests seed the shared state,
// so the check runs in a freshly started copy of this program.
TEST(RandomNumbersDeathTest, UnseededGeneratorSeedsItselfWith4357) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(genrandui() == 3510405877u ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(PositionKeys, FixedValuesFromTheFixedSeed) {
  initialise_hash_keys();
  EXPECT_EQ(piece_key[0][0][0], 0xB51754F5E711B813ull);
  EXPECT_EQ(piece_key[0][0][1], 0x705F2CD31A63BA65ull);
  EXPECT_EQ(piece_key[5][0][4], 0xB0214E25F2005ED1ull);
  EXPECT_EQ(en_passant_key[0], 0xBEA7C69B0CB43CC3ull);
  EXPECT_EQ(holding_key[0][0], 0x9903201962BFEFEAull);
  EXPECT_EQ(side_to_move_key, 0x64B7D326C370B7E2ull);
}

TEST(PositionKeys, DrawingAgainGivesTheSameKeys) {
  initialise_hash_keys();
  const uint64_t last_piece = piece_key[15][1][63], last_holding = holding_key[1][15];
  sgenrand(99);  // the "random" command reseeds; the keys must not depend on it
  initialise_hash_keys();
  EXPECT_EQ(piece_key[15][1][63], last_piece);
  EXPECT_EQ(holding_key[1][15], last_holding);
  EXPECT_EQ(side_to_move_key, 0x64B7D326C370B7E2ull);
}

// Transposition table ---------------------------------------------------------------------

constexpr uint32_t TABLE_SIZE = 48;  // 16 buckets
constexpr uint32_t TABLE_BUCKETS = TABLE_SIZE / HASH_BUCKET_SLOTS;

// Keys sharing bucket `bucket`: the bucket comes from the low 32 bits only.
constexpr uint64_t key_at(uint32_t bucket, uint64_t n) {
  return n << 32 | ((uint64_t(bucket) << 32) + TABLE_BUCKETS - 1) / TABLE_BUCKETS;
}

class TranspositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    table = create_hash_table(TABLE_SIZE);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->number_of_buckets, TABLE_BUCKETS);
  }

  void store(uint64_t key, int depth = 1, int score = 0) {
    store_table_entry(table.get(), key, depth, score, HASH_EXACT, 0);
  }
  uint64_t slot_key(uint32_t bucket, int slot) const {
    return read_table_slot(table.get(), bucket * HASH_BUCKET_SLOTS + slot).key;
  }
  void new_search() { prepare_hashtable_search(table.get()); }

  std::unique_ptr<hash_table_t> table;
};

TEST_F(TranspositionTable, NewTableIsEmpty) {
  EXPECT_EQ(table->number_of_elements, TABLE_SIZE);
  EXPECT_EQ(table->generation, 0);
  for (uint32_t n = 0; n < TABLE_SIZE; n++) EXPECT_EQ(read_table_slot(table.get(), n).key, 0u) << "slot " << n;
  EXPECT_FALSE(query_table_entry(table.get(), key_at(3, 1)).has_value());
  EXPECT_FALSE(query_table_entry(table.get(), 0x123456789abcdefull).has_value());
  EXPECT_EQ(table_fill_permille(table.get()), 0);
}

TEST_F(TranspositionTable, ProbeReturnsWhatWasStoredAndStampsTheGeneration) {
  new_search();
  new_search();
  const uint64_t key = 0x9e3779b97f4a7c15ull;
  store_table_entry(table.get(), key, 7, -15042, HASH_LOWER, 0x2a11825);

  new_search();
  const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), key);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->key, key);
  EXPECT_EQ(entry->depth, 7);
  EXPECT_EQ(entry->score, -15042);
  EXPECT_EQ(entry->flags, HASH_LOWER);
  EXPECT_EQ(entry->best_move, 0x2a11825u);
  EXPECT_EQ(entry->generation, 3) << "a hit counts as use in the current search";
  EXPECT_FALSE(query_table_entry(table.get(), key ^ (1ull << 40)).has_value()) << "the whole key must match";
}

// A slot keeps the fields in fewer bits than an entry has: every value the search stores
// comes back as it was, and a depth beyond the slot's reads as its greatest.
TEST_F(TranspositionTable, EveryStoredValueSurvivesThePacking) {
  constexpr int WORST = MATE_SCORE + MAX_SEARCH_DEPTH;  // a mate score as the table keeps it
  const struct {
    int depth, score;
    uint8_t flags;
    move_t move;
    int depth_read;
  } cases[] = {
      {1, -WORST, HASH_UPPER, MOVE_DOUBLE_STEP | MOVE_IRREVERSIBLE | (1ull << 59) | 1, 1},
      {MAX_ITERATIONS + MAX_SEARCH_DEPTH, WORST, HASH_LOWER, ~0ull, MAX_ITERATIONS + MAX_SEARCH_DEPTH},
      {0, -1, HASH_EXACT, 0x2a11825, 0},
      {HASH_MAX_DEPTH, 1, HASH_EXACT, 1, HASH_MAX_DEPTH},
      {1000, 0, HASH_LOWER, 1, HASH_MAX_DEPTH},
  };
  uint32_t bucket = 0;
  for (const auto &c : cases) {
    const uint64_t key = key_at(bucket++, 1);
    store_table_entry(table.get(), key, c.depth, c.score, c.flags, c.move);
    const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), key);
    ASSERT_TRUE(entry.has_value()) << c.depth;
    EXPECT_EQ(entry->depth, c.depth_read) << c.depth;
    EXPECT_EQ(entry->score, c.score) << c.depth;
    EXPECT_EQ(entry->flags, c.flags) << c.depth;
    EXPECT_EQ(entry->best_move, c.move) << c.depth;
  }
}

// A bound from a null-window or reduced search of the position does not wipe out a deeper
// result of the same search; an exact score, a result nearly as deep, or any result in a
// later search replaces it.
TEST(TranspositionTableSameKey, ADeepEntryGivesWayOnlyToAnExactOneOrOneNearlyAsDeep) {
  const struct {
    int depth;
    uint8_t flags;
    bool later_search, replaced;
  } cases[] = {
      {2, HASH_UPPER, false, false}, {6, HASH_LOWER, false, false}, {7, HASH_UPPER, false, true},
      {12, HASH_LOWER, false, true}, {1, HASH_EXACT, false, true},  {2, HASH_UPPER, true, true},
  };
  const uint64_t key = key_at(5, 1);
  for (const auto &c : cases) {
    std::unique_ptr<hash_table_t> table = create_hash_table(TABLE_SIZE);
    ASSERT_NE(table, nullptr);
    prepare_hashtable_search(table.get());
    store_table_entry(table.get(), key, 9, 100, HASH_LOWER, 0x2a11825);
    if (c.later_search) prepare_hashtable_search(table.get());
    store_table_entry(table.get(), key, c.depth, -40, c.flags, 0x7144);
    const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), key);
    ASSERT_TRUE(entry.has_value()) << c.depth;
    EXPECT_EQ(entry->depth, c.replaced ? c.depth : 9) << c.depth;
    EXPECT_EQ(entry->score, c.replaced ? -40 : 100) << c.depth;
    EXPECT_EQ(entry->flags, c.replaced ? c.flags : HASH_LOWER) << c.depth;
    EXPECT_EQ(entry->best_move, c.replaced ? 0x7144u : 0x2a11825u) << c.depth;
    uint32_t held = 0;
    for (uint32_t n = 0; n < TABLE_SIZE; n++) held += read_table_slot(table.get(), n).key == key;
    EXPECT_EQ(held, 1u) << c.depth;
  }
}

// A result without a move (a fail low, a null-move cut) keeps the move the position had;
// another position's move in the same slot is not taken over.
TEST_F(TranspositionTable, AResultWithoutAMoveKeepsThePositionsMove) {
  new_search();
  const uint64_t key = key_at(5, 1), other = key_at(5, 2);
  store_table_entry(table.get(), key, 2, -40, HASH_UPPER, 0x7144);
  store_table_entry(table.get(), key, 4, -90, HASH_UPPER, 0);
  ASSERT_TRUE(query_table_entry(table.get(), key).has_value());
  EXPECT_EQ(query_table_entry(table.get(), key)->best_move, 0x7144u);
  EXPECT_EQ(query_table_entry(table.get(), key)->depth, 4);

  store(key_at(5, 3), 6);  // deeper than `key`, so `other` goes where `key` was
  store(key_at(5, 4), 6);
  store_table_entry(table.get(), other, 3, 0, HASH_UPPER, 0);
  EXPECT_EQ(slot_key(5, 0), other);
  ASSERT_TRUE(query_table_entry(table.get(), other).has_value());
  EXPECT_EQ(query_table_entry(table.get(), other)->best_move, 0u);
}

TEST_F(TranspositionTable, EmptySlotsAreTakenFirstInEverySearch) {
  store(key_at(5, 1), 1);  // before the first search too
  store(key_at(5, 2), 9);
  EXPECT_EQ(slot_key(5, 0), key_at(5, 1));
  EXPECT_EQ(slot_key(5, 1), key_at(5, 2));
  new_search();
  store(key_at(5, 3), 9);
  EXPECT_EQ(slot_key(5, 2), key_at(5, 3));
  EXPECT_EQ(slot_key(5, 0), key_at(5, 1));
}

// In a full bucket a new position takes the slot of least depth - HASH_AGE_WEIGHT * age,
// the age counting the searches since the slot was stored or last hit.
TEST_F(TranspositionTable, AFullBucketGivesUpItsSlotOfLeastDepthLessAge) {
  constexpr int W = HASH_AGE_WEIGHT;
  const struct {
    int depth[HASH_BUCKET_SLOTS], age[HASH_BUCKET_SLOTS];
    int replaced;
  } cases[] = {
      {{5, 2, 7}, {0, 0, 0}, 1},           // all of this search: the shallowest, not the first
      {{4, 4, 4}, {0, 0, 0}, 0},           // of equal worth: the first
      {{W + 1, 3, 12}, {1, 0, 0}, 0},      // a search ago it was deeper, now it is worth less
      {{W + 6, 3, 12}, {1, 0, 0}, 1},      // deep enough to outlast a search
      {{12, 2 * W + 4, 9}, {0, 2, 0}, 1},  // two searches cost twice as much
      {{3, 3 * W + 2, 4}, {0, 3, 0}, 1},
  };
  uint32_t bucket = 0;
  for (const auto &c : cases) {
    const int oldest = *std::max_element(std::begin(c.age), std::end(c.age));
    for (int n = 0; n < HASH_BUCKET_SLOTS; n++) store(key_at(bucket, n + 1), c.depth[n]);
    // Each search hits the slots still to be younger than it.
    for (int searches = 1; searches <= oldest; searches++) {
      new_search();
      for (int n = 0; n < HASH_BUCKET_SLOTS; n++) {
        if (c.age[n] > oldest - searches) continue;
        ASSERT_TRUE(query_table_entry(table.get(), key_at(bucket, n + 1)));
      }
    }
    store(key_at(bucket, 9), 1);
    for (int n = 0; n < HASH_BUCKET_SLOTS; n++)
      EXPECT_EQ(slot_key(bucket, n), n == c.replaced ? key_at(bucket, 9) : key_at(bucket, n + 1))
          << "case " << bucket << ", slot " << n;
    bucket++;
  }
}

// Ages are counted modulo the generation's width: past its wrap an entry of long ago is
// still older than those of the current search.
TEST_F(TranspositionTable, AnOldEntryStaysOldAcrossTheGenerationsWrap) {
  for (int n = 0; n < 250; n++) new_search();
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3);
  store(k1, 2);
  store(k2, 3);
  store(k3, 20);
  for (int n = 0; n < 300; n++) new_search();
  ASSERT_TRUE(query_table_entry(table.get(), k1).has_value());
  ASSERT_TRUE(query_table_entry(table.get(), k2).has_value());
  store(key_at(5, 4), 1);
  EXPECT_EQ(slot_key(5, 0), k1);
  EXPECT_EQ(slot_key(5, 1), k2);
  EXPECT_EQ(slot_key(5, 2), key_at(5, 4)) << "300 searches old, not current";
}

TEST_F(TranspositionTable, SlotsOfTheGreatestDepthAreNeverReplaced) {
  new_search();
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3);
  store(k1, 1000);
  store(k2, 1);
  store(k3, HASH_MAX_DEPTH);
  for (int n = 0; n < 40; n++) new_search();  // old, but kept
  store(key_at(5, 4));
  EXPECT_EQ(slot_key(5, 0), k1);
  EXPECT_EQ(slot_key(5, 1), key_at(5, 4));
  EXPECT_EQ(slot_key(5, 2), k3);

  store(key_at(5, 4), 1000);
  store(key_at(5, 5));  // no slot left: dropped
  EXPECT_EQ(slot_key(5, 0), k1);
  EXPECT_EQ(slot_key(5, 1), key_at(5, 4));
  EXPECT_EQ(slot_key(5, 2), k3);
  EXPECT_FALSE(query_table_entry(table.get(), key_at(5, 5)).has_value());
  EXPECT_TRUE(query_table_entry(table.get(), k1).has_value());
}

// The fill counts the entries the current search stored or hit, not those of earlier ones.
TEST_F(TranspositionTable, FillCountsTheCurrentSearchAlone) {
  new_search();
  for (uint32_t bucket = 0; bucket < TABLE_BUCKETS / 2; bucket++)
    for (uint64_t n = 1; n <= HASH_BUCKET_SLOTS; n++) store(key_at(bucket, n));
  EXPECT_EQ(table_fill_permille(table.get()), 500);
  new_search();
  EXPECT_EQ(table_fill_permille(table.get()), 0);
  for (uint32_t bucket = 0; bucket < TABLE_BUCKETS / 2; bucket++) query_table_entry(table.get(), key_at(bucket, 1));
  EXPECT_EQ(table_fill_permille(table.get()), 1000 / 6);
}

TEST(TranspositionTableNull, EveryOperationAcceptsNoTable) {
  EXPECT_FALSE(query_table_entry(nullptr, 42).has_value());
  store_table_entry(nullptr, 42, 3, 10, HASH_EXACT, 0x2a11825);
  prepare_hashtable_search(nullptr);
  set_transposition_table_size(nullptr, 1024);
}

// A table has the size asked for, a power of two or not; every key finds its bucket
// inside it, and what is stored is found again.
TEST(TranspositionTableSize, RequestsAreTakenExactly) {
  const struct {
    uint64_t requested;
    uint32_t entries;
  } cases[] = {{1000000, 1000000}, {1048576, 1048576}, {0, 1}, {1, 1}, {3, 3}, {699050, 699050}};
  game_t *game = make_game(variant::standard);
  for (const auto &c : cases) {
    EXPECT_TRUE(set_transposition_table_size(game, c.requested)) << c.requested;
    EXPECT_EQ(game->default_hash_size, c.entries) << c.requested;
    ASSERT_NE(game->transposition_table.get(), nullptr) << c.requested;
    hash_table_t *table = game->transposition_table.get();
    EXPECT_EQ(table->number_of_elements, c.entries) << c.requested;
    EXPECT_EQ(table->number_of_buckets, (c.entries + 2) / 3) << c.requested;
    for (const uint64_t key : {0x1ull, 0xffffffffull, 0x123456789abcdefull, 0xfedcba9876543210ull}) {
      store_table_entry(table, key, 4, 17, HASH_EXACT, 0);
      const std::optional<hash_table_entry_t> entry = query_table_entry(table, key);
      ASSERT_TRUE(entry.has_value()) << c.requested << " " << key;
      EXPECT_EQ(entry->score, 17) << c.requested;
      uint32_t held = 0;
      for (uint32_t n = 0; n < table->number_of_buckets * HASH_BUCKET_SLOTS; n++)
        held += read_table_slot(table, n).key == key;
      EXPECT_EQ(held, 1u) << c.requested << " " << key << ": stored once, inside the table";
    }
  }
  // More than the machine has: refused, and the table stays as it was.
  EXPECT_FALSE(set_transposition_table_size(game, uint64_t(UINT32_MAX) * 1000));
  EXPECT_EQ(game->default_hash_size, 699050u);
  EXPECT_NE(game->transposition_table.get(), nullptr);
  end_game(game);
}

// A probe reads one cache line: every key's bucket is a whole aligned line of the table.
TEST(TranspositionTableSize, EachBucketIsOneAlignedCacheLine) {
  for (const uint32_t size : {1u, 3u, 47u, 48u, 1000u, 699050u, 1000000u}) {
    std::unique_ptr<hash_table_t> table = create_hash_table(size);
    ASSERT_NE(table, nullptr) << size;
    const auto first = reinterpret_cast<uintptr_t>(table->buckets.get());
    for (const uint64_t key : {0x0ull, 0x1ull, 0x7fffffffull, 0xffffffffull, 0x123456789abcdefull, ~0ull}) {
      const auto bucket = reinterpret_cast<uintptr_t>(table_bucket(table.get(), key));
      EXPECT_EQ(bucket % 64, 0u) << size << " " << key;
      EXPECT_LT((bucket - first) / 64, table->number_of_buckets) << size << " " << key;
    }
  }
}

// The megabytes a user gives are whole buckets of three entries each, and the entries
// they hold take those megabytes again.
TEST(TranspositionTableSize, MegabytesAndEntriesMapBothWays) {
  for (const uint64_t megabytes : {1ull, 24ull, 64ull, 8192ull, 65536ull}) {
    const uint64_t entries = table_entries_in_megabytes(megabytes);
    EXPECT_EQ(entries, megabytes * 16384 * HASH_BUCKET_SLOTS) << megabytes;
    EXPECT_EQ(hash_table_bytes(entries), megabytes << 20) << megabytes;
    EXPECT_EQ(table_megabytes(entries), megabytes) << megabytes;
  }
  EXPECT_EQ(table_megabytes(DEFAULT_HASH_SIZE), 24u);
  EXPECT_EQ(hash_table_bytes(1), 64u);
  EXPECT_EQ(hash_table_bytes(4), 128u);
}

}  // namespace

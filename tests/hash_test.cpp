// The random number generator, the position keys and the transposition table.

#include <gtest/gtest.h>

#include <cstdlib>

#include "genrand.h"
#include "hashkey.h"
#include "hashtable.h"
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

constexpr uint32_t TABLE_SIZE = 16;

// Keys sharing the bucket at `index`: the index comes from the low 32 bits only.
constexpr uint64_t key_at(uint32_t index, uint64_t n) { return n << 32 | index; }

class TranspositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    table = create_hash_table(TABLE_SIZE);
    ASSERT_NE(table, nullptr);
  }

  void store(uint64_t key, int depth = 1, int score = 0) {
    store_table_entry(table.get(), key, depth, score, HASH_EXACT, 0);
  }
  uint64_t slot_key(uint32_t index) const { return read_table_slot(table.get(), index).key; }

  std::unique_ptr<hash_table_t> table;
};

TEST_F(TranspositionTable, NewTableIsEmpty) {
  EXPECT_EQ(table->number_of_elements, TABLE_SIZE);
  EXPECT_EQ(table->generation, 0);
  for (uint32_t n = 0; n < TABLE_SIZE + 3; n++) EXPECT_EQ(slot_key(n), 0u) << "slot " << n;
  EXPECT_FALSE(query_table_entry(table.get(), key_at(3, 1)).has_value());
  EXPECT_FALSE(query_table_entry(table.get(), 0x123456789abcdefull).has_value());
}

TEST_F(TranspositionTable, ProbeReturnsWhatWasStoredAndStampsTheGeneration) {
  prepare_hashtable_search(table.get());
  prepare_hashtable_search(table.get());
  const uint64_t key = 0x9e3779b97f4a7c15ull;
  store_table_entry(table.get(), key, 7, -15042, HASH_LOWER, 0x2a11825);

  prepare_hashtable_search(table.get());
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

TEST_F(TranspositionTable, SameKeyKeepsOneSlotAndAlwaysOverwrites) {
  prepare_hashtable_search(table.get());
  const uint64_t key = key_at(5, 1);
  store_table_entry(table.get(), key, 9, 100, HASH_LOWER, 0x2a11825);
  store_table_entry(table.get(), key, 2, -40, HASH_UPPER, 0x7144);
  EXPECT_EQ(slot_key(5), key);
  EXPECT_EQ(slot_key(6), 0u);
  EXPECT_EQ(slot_key(7), 0u);
  const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), key);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->depth, 2) << "a shallower result still replaces";
  EXPECT_EQ(entry->score, -40);
  EXPECT_EQ(entry->flags, HASH_UPPER);
  EXPECT_EQ(entry->best_move, 0x7144u);

  // A result without a move (a fail low, a null-move cut) keeps the move the position had;
  // another position's move in the same slot is not taken over.
  store_table_entry(table.get(), key, 4, -90, HASH_UPPER, 0);
  EXPECT_EQ(query_table_entry(table.get(), key)->best_move, 0x7144u);
  EXPECT_EQ(query_table_entry(table.get(), key)->depth, 4);
  const uint64_t other = key_at(5, 2);
  store(key_at(6, 1));  // the bucket's other two slots are taken, so `other` goes where `key` was
  store(key_at(7, 1));
  store_table_entry(table.get(), other, 3, 0, HASH_UPPER, 0);
  ASSERT_TRUE(query_table_entry(table.get(), other).has_value());
  EXPECT_EQ(query_table_entry(table.get(), other)->best_move, 0u);
}

TEST_F(TranspositionTable, BucketFillsInOrderThenReplacesItsFirstSlot) {
  prepare_hashtable_search(table.get());
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3), k4 = key_at(5, 4);
  store(k1);
  store(k2);
  store(k3);
  EXPECT_EQ(slot_key(5), k1);
  EXPECT_EQ(slot_key(6), k2);
  EXPECT_EQ(slot_key(7), k3);

  store(k4);  // nothing in the bucket is older than this search
  EXPECT_EQ(slot_key(5), k4);
  EXPECT_EQ(slot_key(6), k2);
  EXPECT_EQ(slot_key(7), k3);
  EXPECT_FALSE(query_table_entry(table.get(), k1).has_value());
}

TEST_F(TranspositionTable, NewSearchReplacesTheFirstSlotNotUsedInIt) {
  prepare_hashtable_search(table.get());
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3);
  store(k1);
  store(k2);
  store(k3);

  prepare_hashtable_search(table.get());
  ASSERT_TRUE(query_table_entry(table.get(), k1).has_value());  // k1 is in use again
  store(key_at(5, 4));
  EXPECT_EQ(slot_key(5), k1);
  EXPECT_EQ(slot_key(6), key_at(5, 4));
  store(key_at(5, 5));
  EXPECT_EQ(slot_key(7), key_at(5, 5));
  store(key_at(5, 6));  // now all three belong to this search
  EXPECT_EQ(slot_key(5), key_at(5, 6));
}

TEST_F(TranspositionTable, BeforeTheFirstSearchEveryNewKeyTakesTheFirstSlot) {
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2);
  store(k1);
  store(k2);
  EXPECT_EQ(slot_key(5), k2);
  EXPECT_EQ(slot_key(6), 0u);
  EXPECT_FALSE(query_table_entry(table.get(), k1).has_value());
  store(k2, 4);
  EXPECT_EQ(slot_key(5), k2) << "its own key is found first";
  EXPECT_EQ(slot_key(6), 0u);
}

TEST_F(TranspositionTable, LastIndexUsesTheExtraSlots) {
  prepare_hashtable_search(table.get());
  const uint32_t last = TABLE_SIZE - 1;
  const uint64_t k1 = key_at(last, 1), k2 = key_at(last, 2), k3 = key_at(last, 3);
  store(k1, 1, 11);
  store(k2, 2, 22);
  store(k3, 3, 33);
  EXPECT_EQ(slot_key(last), k1);
  EXPECT_EQ(slot_key(last + 1), k2);
  EXPECT_EQ(slot_key(last + 2), k3);
  const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), k3);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->score, 33);
  EXPECT_EQ(slot_key(0), 0u) << "the bucket does not wrap to the start";
}

TEST_F(TranspositionTable, GenerationWrapsAndIsComparedAsAPlainByte) {
  for (int n = 0; n < 255; n++) prepare_hashtable_search(table.get());
  ASSERT_EQ(table->generation, 255);
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3);
  store(k1);
  store(k2);
  store(k3);

  prepare_hashtable_search(table.get());
  EXPECT_EQ(table->generation, 0);
  prepare_hashtable_search(table.get());
  ASSERT_EQ(table->generation, 1);
  // Slots stamped 255 are not older than 1, so the first slot is taken twice.
  store(key_at(5, 4));
  EXPECT_EQ(slot_key(5), key_at(5, 4));
  store(key_at(5, 5));
  EXPECT_EQ(slot_key(5), key_at(5, 5));
  EXPECT_EQ(slot_key(6), k2);
  EXPECT_EQ(slot_key(7), k3);
}

TEST_F(TranspositionTable, SlotsOfDepth1000AreNeverReplaced) {
  prepare_hashtable_search(table.get());
  const uint64_t k1 = key_at(5, 1), k2 = key_at(5, 2), k3 = key_at(5, 3);
  store(k1, 1000);
  store(k2, 1);
  store(k3, 1000);
  store(key_at(5, 4));
  EXPECT_EQ(slot_key(5), k1);
  EXPECT_EQ(slot_key(6), key_at(5, 4));
  EXPECT_EQ(slot_key(7), k3);

  store(key_at(5, 4), 1000);
  store(key_at(5, 5));  // no slot left: dropped
  EXPECT_EQ(slot_key(5), k1);
  EXPECT_EQ(slot_key(6), key_at(5, 4));
  EXPECT_EQ(slot_key(7), k3);
  EXPECT_FALSE(query_table_entry(table.get(), key_at(5, 5)).has_value());
  EXPECT_TRUE(query_table_entry(table.get(), k1).has_value());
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
    for (const uint64_t key : {0x1ull, 0xffffffffull, 0x123456789abcdefull, 0xfedcba9876543210ull}) {
      store_table_entry(table, key, 4, 17, HASH_EXACT, 0);
      const std::optional<hash_table_entry_t> entry = query_table_entry(table, key);
      ASSERT_TRUE(entry.has_value()) << c.requested << " " << key;
      EXPECT_EQ(entry->score, 17) << c.requested;
      uint32_t held = 0;
      for (uint32_t n = 0; n < c.entries + HASH_BUCKET_SLOTS; n++) held += read_table_slot(table, n).key == key;
      EXPECT_EQ(held, 1u) << c.requested << " " << key << ": stored once, inside the table";
    }
  }
  // More than the machine has: refused, and the table stays as it was.
  EXPECT_FALSE(set_transposition_table_size(game, uint64_t(UINT32_MAX) * 1000));
  EXPECT_EQ(game->default_hash_size, 699050u);
  EXPECT_NE(game->transposition_table.get(), nullptr);
  end_game(game);
}

}  // namespace

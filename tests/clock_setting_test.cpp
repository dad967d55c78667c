// The clock both protocols give the game: every number of the setting reaches the
// game's limits, the kind picks the stop test, and what a protocol does not change stays.

#include <gtest/gtest.h>

#include "interface/interface.h"
#include "support.h"
#include "timer/timer.h"

namespace {

class ClockSetting : public ::testing::Test {
 protected:
  void SetUp() override { game = make_game(variant::standard); }
  void TearDown() override { end_game(game); }
  game_t *game = nullptr;
};

TEST_F(ClockSetting, EachKindReachesTheLimits) {
  struct {
    const char *name;
    clock_kind_t kind;
    bool whole;
    int32_t expected_time_per_move;
  } cases[] = {
      {"game clock", clock_kind_t::GAME, false, 0},
      {"fixed time", clock_kind_t::TIME_PER_MOVE, false, 700},
      {"whole move time", clock_kind_t::TIME_PER_MOVE, true, 700},
      {"no clock", clock_kind_t::NONE, false, 700},  // keeps the last fixed time, unused
  };
  for (const auto &c : cases) {
    clock_setting_t clock;
    clock.kind = clock_kind_t::TIME_PER_MOVE;
    clock.move_time = 700;
    set_clock(game, clock);
    clock = {c.kind, 700, c.whole, {60000, 30000}, {1000, 2000}, 12, 40};
    set_clock(game, clock);
    const search_limits_t &limits = game->limits;
    EXPECT_EQ(limits.clock, c.kind) << c.name;
    EXPECT_EQ(limits.time_per_move, c.expected_time_per_move) << c.name;
    EXPECT_EQ(limits.spend_whole_move_time, c.whole) << c.name;
    EXPECT_EQ(limits.time_left[WHITE], 60000) << c.name;
    EXPECT_EQ(limits.time_left[BLACK], 30000) << c.name;
    EXPECT_EQ(limits.time_inc[WHITE], 1000) << c.name;
    EXPECT_EQ(limits.time_inc[BLACK], 2000) << c.name;
    EXPECT_EQ(limits.movestogo, 12) << c.name;
    EXPECT_EQ(limits.movestotc, 40) << c.name;
  }
}

// Any count of moves an interface sends is held to what the clock arithmetic takes.
TEST_F(ClockSetting, MovesToGoAreCapped) {
  clock_setting_t clock;
  clock.kind = clock_kind_t::GAME;
  clock.time_left[WHITE] = clock.time_left[BLACK] = 1000;
  clock.moves_to_go = clock.moves_per_control = int64_t(1) << 40;
  set_clock(game, clock);
  EXPECT_EQ(game->limits.movestogo, MAX_MOVES_TO_GO);
  EXPECT_EQ(game->limits.movestotc, MAX_MOVES_TO_GO);
}

// A protocol changing one number reads the clock, changes it and sets it again: the rest
// of the game's clock, and its kind, stay as they were.
TEST_F(ClockSetting, ReadAndSetAgainChangesNothing) {
  clock_setting_t clock = {clock_kind_t::GAME, 0, false, {5000, 6000}, {10, 20}, 7, 30};
  set_clock(game, clock);
  const move_time_t before = get_move_time(game);
  set_clock(game, clock_setting_of(game));
  const clock_setting_t read = clock_setting_of(game);
  EXPECT_EQ(read.kind, clock_kind_t::GAME);
  EXPECT_EQ(read.time_left[BLACK], 6000);
  EXPECT_EQ(read.increment[BLACK], 20);
  EXPECT_EQ(read.moves_to_go, 7);
  EXPECT_EQ(read.moves_per_control, 30);
  EXPECT_EQ(get_move_time(game).target, before.target);
  EXPECT_EQ(get_move_time(game).limit, before.limit);
}

}  // namespace

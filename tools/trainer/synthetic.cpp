// Random games and their positions as training records.

#include "synthetic.h"

#include <bit>

#include "data.h"
#include "game/game.h"
#include "rules/movegen.h"
#include "rules/playmove.h"

namespace trainer {
namespace {

// Centipawns of each type (the king's and the hand's pieces' like any other).
constexpr int MATERIAL[NUM_PIECE_TYPES] = {100, 300, 320, 500, 900, 0, 100, 300, 300, 500, 700, 0, 800};
constexpr int MAX_PLIES = 160;
constexpr int DECISIVE_BALANCE = 200;   // the game's last balance at which a side has won
constexpr uint32_t SMALL_TABLE = 1024;  // entries of the table each new game gets: random play needs none

// The legal moves of the position, one drawn at random; false when there are none.
bool random_move(game_t *game, uint64_t &state, move_t &chosen) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  move_t legal[MAX_MOVES];
  int count = 0;
  for (int n = 0; n < list.num_moves; n++) {
    playmove(game, list.move[n]);
    if (move_is_legal_after(game, list.move[n])) legal[count++] = list.move[n];
    takeback(game);
  }
  if (count == 0) return false;
  chosen = legal[splitmix64(state) % uint64_t(count)];
  return true;
}

// One random game's positions, their results set from the balance where it ended.
void play_random_game(game_t *game, uint64_t &state, std::vector<training_record_t> &records, size_t count) {
  start_new_game(game);
  const size_t first = records.size();
  int balance = 0;
  for (int ply = 0; ply < MAX_PLIES && records.size() < count; ply++) {
    training_record_t record = make_training_record(game->board, 0, GAME_DRAWN, ply);
    balance = material_balance(record);
    record.score = int16_t(balance);
    records.push_back(record);
    move_t move;
    if (!random_move(game, state, move)) break;
    playmove(game, move);
  }
  const record_result_t result = balance > DECISIVE_BALANCE    ? WHITE_WON
                                 : balance < -DECISIVE_BALANCE ? BLACK_WON
                                                               : GAME_DRAWN;
  for (size_t n = first; n < records.size(); n++) records[n].result = result;
}

}  // namespace

int material_balance(const training_record_t &record) {
  int balance = 0;
  const int pieces = std::popcount(record.occupied);
  for (int n = 0; n < pieces; n++) {
    const int type = record.pieces[n] & 15, side = record.pieces[n] >> 4;
    balance += side == WHITE ? MATERIAL[type] : -MATERIAL[type];
  }
  for (int type = 0; type < NUM_PIECE_TYPES; type++) {
    if ((record.holdings >> type) & 1) balance += MATERIAL[type];
    if ((record.holdings >> (16 + type)) & 1) balance -= MATERIAL[type];
  }
  return balance;
}

std::vector<training_record_t> synthetic_records(game_kinds game_kind, size_t count, uint64_t seed) {
  std::vector<training_record_t> records;
  records.reserve(count);
  game_t *game = create_variant_game(rules_of(game_kind));
  if (!game) return records;
  game->default_hash_size = SMALL_TABLE;
  uint64_t state = seed;
  while (records.size() < count) play_random_game(game, state, records, count);
  end_game(game);
  return records;
}

}  // namespace trainer

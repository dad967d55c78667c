// Shared pieces of the fuzz targets.

#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "board/board.h"
#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "rules/move.h"
#include "rules/playmove.h"
#include "rules/rules.h"

FILE *fuzz_null_stream = nullptr;

namespace {

FILE *report_stream = nullptr;  // the real standard error

}  // namespace

void fuzz_initialise() {
  static bool done = false;
  if (done) return;
  done = true;
  // The engine prints a great deal on standard output: away with it unless asked.
  const char *verbose = getenv("FUZZ_VERBOSE");
  if (!verbose || !*verbose || *verbose == '0') {
    if (!freopen("/dev/null", "w", stdout)) abort();
  }
  // Nothing to read unless a target puts it there; unbuffered, so a line read leaves
  // the rest where the target can see it.
  if (!freopen("/dev/null", "r", stdin)) abort();
  setvbuf(stdin, nullptr, _IONBF, 0);
  fuzz_null_stream = fopen("/dev/null", "w");
  report_stream = fdopen(dup(STDERR_FILENO), "w");
  if (!fuzz_null_stream || !report_stream) abort();
  initialise_engine();
}

void fuzz_fail(const char *fmt, ...) {
  FILE *out = report_stream ? report_stream : stderr;
  fputs("\n==== fuzz property violated: ", out);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(out, fmt, ap);
  va_end(ap);
  fputs("\n", out);
  fflush(out);
  abort();
}

const char *variant_name(fuzz_variant v) {
  switch (v) {
    case FUZZ_STANDARD: return "normal";
    case FUZZ_SPARTAN: return "spartan";
    case FUZZ_SEIRAWAN: return "seirawan";
    case FUZZ_BEROLINA: return "berolina";
    default: return "?";
  }
}

game_t *fuzz_new_game(fuzz_variant v) {
  game_t *game = nullptr;
  switch (v) {
    case FUZZ_SPARTAN: game = create_spartan_game(); break;
    case FUZZ_SEIRAWAN: game = create_seirawan_game(); break;
    case FUZZ_BEROLINA: game = create_berolina_game(); break;
    default: game = create_standard_game(); break;
  }
  FUZZ_CHECK(game, "no game could be built");
  set_transposition_table_size(game, 1024);
  start_new_game(game);
  return game;
}

const char *text_of(const rules_t &rules, move_t move) {
  static char text[2][300];
  static int which = 0;
  which ^= 1;
  snprintf(text[which], sizeof text[which], "%s (%s, word %#llx)", move_string(rules, move).c_str(),
           move_coordinates(rules, move).c_str(), static_cast<unsigned long long>(move));
  return text[which];
}

void generate_all_moves(movelist_t &list, const board_t &board) {
  board_t copy = board;
  copy.in_check = false;
  generate_moves(list, copy, copy.side_to_move);
}

bool oracle_legal(const board_t &board, move_t move) {
  board_t after = board;
  makemove(after, move);
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    const bitboard_t bb = square_bitboards[get_record_square(gate)];
    after.bbc[get_record_side(gate)] &= ~bb;
    after.bbp[get_record_piece(gate)] &= ~bb;
    after.occ &= ~bb;
  }
  return !player_in_check(after, board.side_to_move);
}

bool castling_path_safe(const board_t &board, move_t move) {
  const int from = get_move_from(move), to = get_move_to(move);
  const int low = std::min(from, to), high = std::max(from, to);
  const sides enemy = next_side[board.side_to_move];
  for (int square = low; square <= high; square++)
    if (square_is_attacked_by_side(board, square, enemy)) return false;
  return true;
}

void legal_moves(std::vector<move_t> &out, const board_t &board) {
  static movelist_t list;
  generate_all_moves(list, board);
  out.clear();
  for (int n = 0; n < list.num_moves; n++)
    if (oracle_legal(board, list.move[n])) out.push_back(list.move[n]);
}

uint64_t oracle_perft(game_t *game, int depth) {
  std::vector<move_t> moves;
  legal_moves(moves, game->board);
  if (depth <= 1) return moves.size();
  uint64_t nodes = 0;
  for (move_t move : moves) {
    playmove(game, move);
    nodes += oracle_perft(game, depth - 1);
    takeback(game);
  }
  return nodes;
}

bool move_is_well_formed(const board_t &board, move_t move) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  if (pickups < 1 || pickups > 2 || drops < 1 || drops > 3) return false;
  if (move & ((1ULL << 60) | (1ULL << 62))) return false;
  const sides side = board.side_to_move;
  bitboard_t occ = board.occ;
  for (int n = 0; n < pickups; n++) {
    const uint32_t record = get_move_pickup(move, n);
    const int square = get_record_square(record);
    const bitboard_t bb = square_bitboards[square];
    if (!(board.bbc[get_record_side(record)] & bb) || board.piece[square] != get_record_piece(record)) return false;
    if (n == 0 && get_record_side(record) != side) return false;
    occ &= ~bb;
  }
  for (int n = 0; n < drops; n++) {
    const uint32_t record = get_move_drop(move, n);
    const bitboard_t bb = square_bitboards[get_record_square(record)];
    if (get_record_side(record) != side || (occ & bb) || get_record_piece(record) >= NUM_PIECE_TYPES) return false;
    occ |= bb;
  }
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    if (!(board.holdings[side] & (1 << get_record_piece(gate)))) return false;
    if (!(board.init & square_bitboards[get_record_square(gate)])) return false;
  }
  return true;
}

bool same_position(const board_t &a, const board_t &b) {
  if (memcmp(a.bbp, b.bbp, sizeof a.bbp) || memcmp(a.bbc, b.bbc, sizeof a.bbc)) return false;
  if (a.occ != b.occ || a.init != b.init || a.hash != b.hash || a.side_to_move != b.side_to_move) return false;
  if (a.ep != b.ep || a.ep_capture != b.ep_capture || a.ep_in_key != b.ep_in_key) return false;
  if (a.fifty_counter != b.fifty_counter) return false;
  if (a.in_check != b.in_check || a.holdings[0] != b.holdings[0] || a.holdings[1] != b.holdings[1]) return false;
  for (bitboard_t bb = a.occ; bb; bb &= bb - 1)
    if (a.piece[bitscan(bb)] != b.piece[bitscan(bb)]) return false;
  return true;
}

bool position_is_legal(const board_t &board) {
  for (int side = WHITE; side <= BLACK; side++) {
    const bitboard_t royals = royal_pieces(board, sides(side));
    const bool two_spartan_kings = popcount(royals) == 2 && (royals & board.bbp[SKING]) == royals;
    if (!royals || (more_than_one_bit(royals) && !two_spartan_kings)) return false;
    if (board.holdings[side] & ROYAL_PIECES) return false;
  }
  return !player_in_check(board, next_side[board.side_to_move]);
}

void check_position(const game_t *game, const char *where, bool strict) {
  const board_t &board = game->board;
  FUZZ_CHECK(board_is_ok(board), "%s: board_is_ok fails", where);
  FUZZ_CHECK(board.hash == compute_hash(board), "%s: key %#llx, the position gives %#llx", where,
             static_cast<unsigned long long>(board.hash), static_cast<unsigned long long>(compute_hash(board)));
  FUZZ_CHECK(board.ep_in_key == en_passant_capture_is_legal(board), "%s: en-passant square %s the key", where,
             board.ep_in_key ? "in" : "not in");
  if (strict)
    FUZZ_CHECK(board.in_check == player_in_check(board, board.side_to_move), "%s: check flag %d, the board says %d",
               where, board.in_check, player_in_check(board, board.side_to_move));
  FUZZ_CHECK(!(board.init & ~board.occ), "%s: an empty square is marked unmoved", where);
  FUZZ_CHECK(!(board.init & ~BACK_RANKS), "%s: a square off the back ranks is marked unmoved", where);
  FUZZ_CHECK(game->moves_played < game->ply.size(), "%s: %u moves played, history of %zu", where, game->moves_played,
             game->ply.size());
  FUZZ_CHECK(board.fifty_counter >= 0, "%s: fifty-move counter %d", where, board.fifty_counter);
  FUZZ_CHECK(board.fifty_counter == game->ply[game->moves_played].fifty_counter,
             "%s: fifty-move counter %d on the board, %d in the history", where, board.fifty_counter,
             game->ply[game->moves_played].fifty_counter);
  FUZZ_CHECK(bool(game->ply[game->moves_played].in_check) == board.in_check, "%s: check flag out of step with history",
             where);
  if (board.ep) {
    FUZZ_CHECK(board.ep < 64 && board.ep_capture < 64, "%s: en-passant squares %d/%d", where, board.ep,
               board.ep_capture);
    FUZZ_CHECK(!(board.occ & square_bitboards[board.ep]), "%s: en-passant square %s occupied", where,
               square_names[board.ep]);
    const bitboard_t victim = square_bitboards[board.ep_capture];
    FUZZ_CHECK((board.bbc[next_side[board.side_to_move]] & victim) && (all_pawns(board) & victim),
               "%s: no pawn of the side that just moved on %s", where, square_names[board.ep_capture]);
  }
  for (int side = WHITE; side <= BLACK; side++)
    FUZZ_CHECK(!(board.holdings[side] & ~((1 << NUM_PIECE_TYPES) - 1)), "%s: hand %#x", where,
               unsigned(uint16_t(board.holdings[side])));
}

bool check_history(game_t *game, const char *where, bool thorough) {
  const uint32_t played = game->moves_played;
  // The repetition counts are exactly the positions of the history and the current one.
  std::unordered_map<uint32_t, int32_t> counts;
  for (uint32_t n = 0; n < played; n++) counts[uint32_t(game->ply[n].hash_key & 0xffff)]++;
  counts[uint32_t(game->board.hash & 0xffff)]++;
  for (const auto &[index, count] : counts)
    FUZZ_CHECK(game->repetition_hash_table[index] == count, "%s: repetition count %d at %#x, the history has %d", where,
               game->repetition_hash_table[index], index, count);
  int64_t total = 0;
  for (int32_t count : game->repetition_hash_table) total += count;
  FUZZ_CHECK(total == int64_t(played) + 1, "%s: repetition counts add up to %lld after %u moves", where,
             static_cast<long long>(total), played);

  // Back to the start and forward again: every move was a legal move of its position
  // and the position comes back the same.
  const board_t before = game->board;
  std::vector<move_t> moves;
  for (uint32_t n = 0; n < played; n++) moves.push_back(game->ply[n].move);
  for (uint32_t n = played; n > 0; n--) {
    takeback(game);
    FUZZ_CHECK(game->board.hash == game->ply[n - 1].hash_key, "%s: key after taking back ply %u", where, n);
    FUZZ_CHECK(board_is_ok(game->board), "%s: board_is_ok after taking back ply %u", where, n);
  }
  FUZZ_CHECK(game->board.hash == compute_hash(game->board), "%s: key of the start position", where);
  const bool legal_start = position_is_legal(game->board);
  static movelist_t list;
  for (uint32_t n = 0; n < played; n++) {
    const move_t move = moves[n];
    if (!legal_start || !thorough) {
      playmove(game, move);
      continue;
    }
    generate_moves(list, game->board, game->board.side_to_move);
    bool listed = false;
    for (int k = 0; k < list.num_moves && !listed; k++) listed = list.move[k] == move;
    FUZZ_CHECK(listed, "%s: move %u of the history, %s, is not a move of its position", where, n + 1,
               text_of(*game->board.rules, move));
    FUZZ_CHECK(oracle_legal(game->board, move), "%s: move %u of the history, %s, leaves the mover in check", where,
               n + 1, text_of(*game->board.rules, move));
    playmove(game, move);
  }
  FUZZ_CHECK(game->moves_played == played, "%s: replay ends at ply %u, not %u", where, game->moves_played, played);
  FUZZ_CHECK(same_position(before, game->board), "%s: the history replayed gives another position", where);
  return legal_start;
}

void check_play_and_takeback(game_t *game, move_t move, bool strict) {
  const board_t before = game->board;
  const uint32_t played = game->moves_played;
  const int32_t repetitions = game->repetition_hash_table[before.hash & 0xffff];
  playmove(game, move);
  const board_t &after = game->board;
  FUZZ_CHECK(game->moves_played == played + 1, "play %s: moves_played %u", text_of(*game->board.rules, move),
             game->moves_played);
  FUZZ_CHECK(board_is_ok(after), "play %s: board_is_ok fails", text_of(*game->board.rules, move));
  const uint64_t en_passant_shares =
      (before.ep_in_key ? en_passant_key[before.ep] : 0) ^ (after.ep_in_key ? en_passant_key[after.ep] : 0);
  FUZZ_CHECK(after.hash == (update_hash_from_move(before, move) ^ en_passant_shares),
             "play %s: key differs from the move's update", text_of(*game->board.rules, move));
  FUZZ_CHECK(after.side_to_move == next_side[before.side_to_move], "play %s: side to move",
             text_of(*game->board.rules, move));
  if (strict)
    FUZZ_CHECK(after.in_check == player_in_check(after, after.side_to_move),
               "play %s: check flag %d, the board says %d", text_of(*game->board.rules, move), after.in_check,
               player_in_check(after, after.side_to_move));
  FUZZ_CHECK(!(after.init & square_bitboards[get_move_from(move)]), "play %s: the origin is still marked unmoved",
             text_of(*game->board.rules, move));
  FUZZ_CHECK(after.fifty_counter == (is_irreversible_move(move) ? 0 : std::min(before.fifty_counter + 1, 127)),
             "play %s: fifty-move counter %d after %d", text_of(*game->board.rules, move), after.fifty_counter,
             before.fifty_counter);
  if (is_double_pawn_move(move)) {
    FUZZ_CHECK(after.ep == (get_move_from(move) + get_move_to(move)) / 2 && after.ep_capture == get_move_to(move),
               "play %s: en-passant squares", text_of(*game->board.rules, move));
  } else {
    FUZZ_CHECK(after.ep == 0, "play %s: en-passant square left set", text_of(*game->board.rules, move));
  }
  FUZZ_CHECK(after.holdings[before.side_to_move] ==
                 (is_gate_move(move)
                      ? before.holdings[before.side_to_move] ^ int16_t(1 << get_record_piece(get_move_last_drop(move)))
                      : before.holdings[before.side_to_move]),
             "play %s: hand", text_of(*game->board.rules, move));
  takeback(game);
  FUZZ_CHECK(game->moves_played == played, "take back %s: moves_played %u", text_of(*game->board.rules, move),
             game->moves_played);
  FUZZ_CHECK(same_position(before, game->board), "take back %s: the position is not restored",
             text_of(*game->board.rules, move));
  FUZZ_CHECK(game->repetition_hash_table[before.hash & 0xffff] == repetitions, "take back %s: repetition count",
             text_of(*game->board.rules, move));
}

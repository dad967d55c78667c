// Fuzz target: the move-text parser (input_move) against positions of all four games.
//
// Input:
//   byte 0   the game, modulo 4: normal, spartan, seirawan, berolina
//   byte 1   the position: 0 the game's start, otherwise one of the perft positions
//            of that game (modulo their number plus one)
//   then lines separated by newlines:
//     "#" followed by bytes: each byte plays the legal move of that index (modulo
//         the number of legal moves) - a walk through the game;
//     anything else: a move text handed to input_move.
//
// Checks after every line:
// - the position is consistent (see check_position);
// - a text input_move accepts played exactly one move, a generated move that does
//   not leave the mover in check, and the move is the one the text names: its squares
//   when the text starts with two square names, a castling for O-O and O-O-O, the
//   promotion or gating piece of a fifth letter; text whose first four characters are
//   not two square names (and not a castling or drop form) is refused;
// - a text refused leaves the position, the move count and the repetition count alone;
// - every legal move's coordinate text (e2e4, e7e8q, g1f3h, h1e1h) and the text the
//   engine announces for it are accepted and play that very move; no two legal moves
//   share a text;
// and at the end the history is taken back and replayed (check_history).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/playmove.h"
#include "rules/rules.h"

namespace {

#include "positions.inc"

struct position_set_t {
  const char *const *fens;
  size_t count;
};

constexpr position_set_t POSITIONS[FUZZ_VARIANTS] = {
    {orthodox_positions, std::size(orthodox_positions)},
    {spartan_positions, std::size(spartan_positions)},
    {seirawan_positions, std::size(seirawan_positions)},
    {berolina_positions, std::size(berolina_positions)},
};

constexpr size_t MAX_LINE = 256;
constexpr size_t MAX_PLIES = 600;

// The type a promotion or gating letter stands for, as the interface means it.
int letter_type(const rules_t &rules, char letter) {
  if (letter == ' ' || letter == '\0') return -1;
  const char upper = char(toupper(static_cast<unsigned char>(letter)));
  const char *p = strchr(rules.symbols, upper);
  return p ? int(p - rules.symbols) : -1;
}

struct snapshot_t {
  board_t board;
  uint32_t moves_played;
  int32_t repetitions;
};

snapshot_t take_snapshot(const game_t *game) {
  return {game->board, game->moves_played, game->repetition_hash_table[game->board.hash & 0xffff]};
}

bool unchanged(const game_t *game, const snapshot_t &s) {
  return game->moves_played == s.moves_played && same_position(s.board, game->board) &&
         game->repetition_hash_table[game->board.hash & 0xffff] == s.repetitions;
}

bool listed(const board_t &board, move_t move) {
  static movelist_t list;
  generate_moves(list, board, board.side_to_move);
  for (int n = 0; n < list.num_moves; n++)
    if (list.move[n] == move) return true;
  return false;
}

// The accepted move against what the text says.
void check_text_names_move(const rules_t &rules, const char *text, move_t move) {
  if (text[0] && text[1] == '@') {
    const uint32_t drop = get_move_drop(move, 0);
    FUZZ_CHECK(get_record_square(drop) == read_square(text + 2), "\"%s\" played %s: not the square named", text,
               text_of(rules, move));
    return;
  }
  if (strncmp(text, "O-O", 3) == 0) {
    FUZZ_CHECK(is_castle_move(move), "\"%s\" played %s, not a castling", text, text_of(rules, move));
    return;
  }
  FUZZ_CHECK(strlen(text) >= 4 && read_square(text) >= 0 && read_square(text + 2) >= 0,
             "\"%s\" names no squares yet played %s", text, text_of(rules, move));
  const int from = read_square(text), to = read_square(text + 2);
  const bool corner_form = is_castle_move(move) && is_gate_move(move) && text[4] &&
                           get_record_square(get_move_pickup(move, 1)) == from && get_move_from(move) == to;
  FUZZ_CHECK(corner_form || (get_move_from(move) == from && get_move_to(move) == to), "\"%s\" played %s: other squares",
             text, text_of(rules, move));
  if (!text[4]) {
    FUZZ_CHECK(!is_gate_move(move), "\"%s\" without a letter played the gating %s", text, text_of(rules, move));
    return;
  }
  int type = letter_type(rules, text[4]);
  FUZZ_CHECK(type >= 0, "\"%s\" with an unknown letter played %s", text, text_of(rules, move));
  if (is_gate_move(move)) {
    FUZZ_CHECK(get_record_piece(get_move_last_drop(move)) == type, "\"%s\" gated another piece: %s", text,
               text_of(rules, move));
  } else {
    FUZZ_CHECK(is_promotion_move(move), "\"%s\" with a letter played %s", text, text_of(rules, move));
    if (type == KING) type = SKING;
    FUZZ_CHECK(get_record_piece(get_move_drop(move, 0)) == type, "\"%s\" promoted to another piece: %s", text,
               text_of(rules, move));
  }
}

void enter_text(game_t *game, const char *line) {
  const snapshot_t before = take_snapshot(game);
  const bool accepted = quietly([&] { return input_move(game, line); });
  const char *text = line;
  while (*text == ' ' || *text == '\t') text++;
  if (!accepted) {
    FUZZ_CHECK(unchanged(game, before), "refused \"%s\" changed the game", line);
    return;
  }
  FUZZ_CHECK(game->moves_played == before.moves_played + 1, "accepted \"%s\" played %u moves", line,
             game->moves_played - before.moves_played);
  const move_t move = game->ply[before.moves_played].move;
  FUZZ_CHECK(listed(before.board, move), "\"%s\" played %s, not a generated move", line,
             text_of(*game->board.rules, move));
  FUZZ_CHECK(oracle_legal(before.board, move), "\"%s\" played %s, which leaves the mover in check", line,
             text_of(*game->board.rules, move));
  check_text_names_move(*game->board.rules, text, move);
}

// Every legal move is reached by its own texts.
void check_round_trips(game_t *game) {
  std::vector<move_t> legal;
  legal_moves(legal, game->board);
  std::vector<std::string> texts;
  for (move_t move : legal) {
    const std::string coordinates = move_coordinates(*game->board.rules, move);
    std::string announced = move_announcement(*game->board.rules, move);
    while (!announced.empty() && announced.back() == ' ') announced.pop_back();
    texts.emplace_back(coordinates);
    for (const char *text : {coordinates.c_str(), announced.c_str()}) {
      const snapshot_t before = take_snapshot(game);
      const bool accepted = quietly([&] { return input_move(game, text); });
      FUZZ_CHECK(accepted, "the text \"%s\" of the legal move %s is refused", text, text_of(*game->board.rules, move));
      FUZZ_CHECK(game->ply[before.moves_played].move == move, "the text \"%s\" of %s played %s", text,
                 text_of(*game->board.rules, move), text_of(*game->board.rules, game->ply[before.moves_played].move));
      takeback(game);
      FUZZ_CHECK(unchanged(game, before), "taking back \"%s\" does not restore the game", text);
    }
  }
  std::sort(texts.begin(), texts.end());
  const auto twin = std::adjacent_find(texts.begin(), texts.end());
  FUZZ_CHECK(twin == texts.end(), "two legal moves are written \"%s\"", twin->c_str());
}

void walk(game_t *game, const uint8_t *bytes, size_t count) {
  std::vector<move_t> legal;
  for (size_t n = 0; n < count && game->moves_played < MAX_PLIES; n++) {
    legal_moves(legal, game->board);
    if (legal.empty()) return;
    const move_t move = legal[bytes[n] % legal.size()];
    const bool in_check = game->board.in_check;
    FUZZ_CHECK(listed(game->board, move), "legal %s is not generated", text_of(*game->board.rules, move));
    playmove(game, move);
    FUZZ_CHECK(in_check || move_is_legal_after(game, move), "legal %s is refused by move_is_legal_after",
               text_of(*game->board.rules, move));
    check_position(game, "walk");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  if (size < 2) return 0;
  const fuzz_variant variant = fuzz_variant(data[0] % FUZZ_VARIANTS);
  const position_set_t &set = POSITIONS[variant];
  const size_t choice = data[1] % (set.count + 1);

  game_t *game = fuzz_new_game(variant);
  if (choice > 0) setup_fen_position(game, set.fens[choice - 1]);
  check_position(game, "start");
  check_round_trips(game);

  size_t at = 2;
  while (at < size && game->moves_played < MAX_PLIES) {
    const uint8_t *end = static_cast<const uint8_t *>(memchr(data + at, '\n', size - at));
    const size_t length = (end ? size_t(end - data) : size) - at;
    if (length > 0 && data[at] == '#') {
      walk(game, data + at + 1, length - 1);
    } else {
      char line[MAX_LINE + 1];
      const size_t kept = std::min(length, MAX_LINE);
      memcpy(line, data + at, kept);
      line[kept] = '\0';
      enter_text(game, line);
    }
    check_position(game, "after a line");
    check_round_trips(game);
    at += length + 1;
  }
  check_history(game, "at the end");
  end_game(game);
  return 0;
}

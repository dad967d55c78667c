// Moves from the interface: the form of a move, and matching its text against the
// generated moves.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "interface/interface.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"

namespace {

int symbol_type(const rules_t &rules, char letter) {
  if (letter == ' ' || letter == '\0') return -1;
  int type = piece_type_of_letter(rules.symbols, letter);
  if (type < 0) type = piece_type_of_letter(rules.symbols, char(toupper(static_cast<unsigned char>(letter))));
  return type;
}

void print_legal_moves(const rules_t &rules, const movelist_t &list) {
  fputs("# Legal moves: ", stderr);
  for (int n = 0; n < list.num_moves; n++) fprintf(stderr, "%s ", move_string(rules, list.move[n]).c_str());
  fputc('\n', stderr);
}

int find_drop(const rules_t &rules, const movelist_t &list, const char *text) {
  const int type = symbol_type(rules, text[0]);
  if (type < 0 || !text[2] || !text[3]) return -1;
  const int square = read_square(text + 2);  // -1 matches no move
  for (int n = 0; n < list.num_moves; n++) {
    const uint32_t drop = get_move_drop(list.move[n], 0);
    if (get_move_drops(list.move[n]) > 0 && get_record_square(drop) == square && get_record_piece(drop) == type)
      return n;
  }
  return -1;
}

int find_castling(const movelist_t &list, const char *text) {
  const bool long_castle = strcmp(text, "O-O-O") == 0;
  for (int n = 0; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    if (!is_castle_move(move)) continue;
    if (is_long_castling(move) == long_castle) return n;
  }
  return -1;
}

// A Chess960 castling written as the king taking its own rook.
int find_king_takes_rook(const movelist_t &list, int from, int rook) {
  for (int n = 0; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    if (is_castle_move(move) && get_move_from(move) == from && get_record_square(get_move_pickup(move, 1)) == rook)
      return n;
  }
  return -1;
}

// The piece a promotion written without a letter makes, as interfaces assume: a queen,
// or for Spartan hoplites the general, the strongest piece they may become; -1 when the
// side may promote to neither.
int default_promotion(const rules_t &rules, const move_t move) {
  const uint16_t options = rules.promotions[get_record_side(get_move_pickup(move, 0))];
  if (options & (1 << QUEEN)) return QUEEN;
  if (options & (1 << GENERAL)) return GENERAL;
  return -1;
}

// The first move at or after `first` that promotes the same pawn to `type`.
int find_promotion(const movelist_t &list, int first, int type) {
  const int from = get_move_from(list.move[first]), to = get_move_to(list.move[first]);
  for (int n = first; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    if (get_move_from(move) == from && get_move_to(move) == to && get_record_piece(get_move_drop(move, 0)) == type)
      return n;
  }
  return -1;
}

int find_gating(const movelist_t &list, int gate_square, int type, int pickup_square, int drop_square) {
  for (int n = 0; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    if (!is_gate_move(move)) continue;
    const uint32_t gate = get_move_last_drop(move);
    if (get_record_square(gate) == gate_square && get_record_piece(gate) == type && get_move_to(move) == drop_square &&
        get_move_from(move) == pickup_square)
      return n;
  }
  return -1;
}

// Index of the move the text names; -1 with the diagnostic when no move has its
// squares, -2 without one when only a promotion or gating letter fails.
int find_move(const rules_t &rules, const movelist_t &list, const char *text) {
  if (text[0] && text[1] == '@') return find_drop(rules, list, text);
  if (text[0] == 'O' && strncmp(text, "O-O", 3) == 0) return find_castling(list, text);
  if (strlen(text) < 4) return -1;

  const int from = read_square(text), to = read_square(text + 2);  // -1 matches no move
  if (rules.chess960 && !text[4])
    if (const int castling = find_king_takes_rook(list, from, to); castling >= 0) return castling;
  int n = validate_move(&list, from, to);
  if (!text[4]) {
    if (n < 0 || !is_promotion_move(list.move[n])) return n;
    const int type = default_promotion(rules, list.move[n]);
    n = type < 0 ? -1 : find_promotion(list, n, type);
    return n >= 0 ? n : -2;
  }

  int pickup_square = from, drop_square = to;
  if (n < 0) {
    // Castling written from the corner to the king's square, gating on the corner.
    const int king_dest = castling_king_destination(from, to);
    n = validate_move(&list, to, king_dest);
    if (n < 0 || !is_castle_move(list.move[n])) return -1;
    pickup_square = to;
    drop_square = king_dest;
  }
  int type = symbol_type(rules, text[4]);
  if (type < 0) return -2;
  if (is_promotion_move(list.move[n])) {
    if (type == KING) type = SKING;
    n = find_promotion(list, n, type);
  } else {
    n = find_gating(list, from, type, pickup_square, drop_square);
  }
  return n >= 0 ? n : -2;
}

}  // namespace

bool input_move(game_t *game, const char *move) {
  movelist_t list;
  board_t &board = game->board;
  generate_moves(list, board, board.side_to_move);
  while (*move == ' ' || *move == '\t') move++;
  if (!*move) return false;

  const int n = find_move(*board.rules, list, move);
  if (n == -1) print_legal_moves(*board.rules, list);
  if (n < 0) return false;

  // A move that leaves the mover's royal pieces attacked is refused.
  playmove(game, list.move[n]);
  if (!move_is_legal_after(game, list.move[n])) {
    takeback(game);
    return false;
  }
  return true;
}

// A move has no blank, a digit, and only a move's letters; it starts with a square
// (e2e4, e7e8q, g1f3h, e4), a dropped piece (H@b1), a pawn's capture (exd5) or a piece
// letter (Nf3, Qh4xe1); castling is O-O or O-O-O (also with zeros).
bool looks_like_move(const char *text) {
  if (!*text || text[strcspn(text, " \t")]) return false;
  if (strncmp(text, "O-O", 3) == 0 || strncmp(text, "0-0", 3) == 0) return true;
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const bool square_first = lower(text[0]) && digit(text[1]);
  const bool drop = isalpha(static_cast<unsigned char>(text[0])) && text[1] == '@';
  const bool pawn_capture = lower(text[0]) && text[1] == 'x';
  const bool piece_first = text[0] >= 'A' && text[0] <= 'Z';
  if (!square_first && !drop && !pawn_capture && !piece_first) return false;
  bool has_digit = false;
  for (const char *p = text; *p; p++) {
    if (digit(*p))
      has_digit = true;
    else if (!isalpha(static_cast<unsigned char>(*p)) && !strchr("@=+#x!?-", *p))
      return false;
  }
  return has_digit;
}

move_t legal_move_named(game_t *game, const char *text) {
  if (!input_move(game, text)) return 0;
  const move_t move = game->ply[game->moves_played - 1].move;
  takeback(game);
  return move;
}

std::vector<move_t> legal_moves(game_t *game) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  std::vector<move_t> moves;
  for (int n = 0; n < list.num_moves; n++)
    if (move_is_legal_here(game, list.move[n])) moves.push_back(list.move[n]);
  return moves;
}

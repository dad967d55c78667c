// Move texts.

#include "rules/move.h"

#include <cctype>
#include <string>

#include "board/pieces.h"
#include "board/square.h"
#include "rules/rules.h"

namespace {

const char *name_of(int square) {
  const char *name = square_names[square];
  return name ? name : "??";
}

}  // namespace

std::string move_string(const rules_t &rules, move_t move) {
  std::string text;
  if (is_castle_move(move)) {
    text = is_long_castling(move) ? "O-O-O" : "O-O";
  } else if (is_drop_move(move)) {
    const uint32_t drop = get_move_drop(move, 0);
    text = std::string(1, rules.symbols[get_record_piece(drop)]) + "@" + name_of(get_record_square(drop));
  } else {
    const uint32_t drop = get_move_drop(move, 0);
    const int to = get_record_square(drop);
    char prefix = 0;
    int origin = to;
    for (int n = 0; n < get_move_pickups(move); n++) {
      const uint32_t pickup = get_move_pickup(move, n);
      if (get_record_side(pickup) == get_record_side(drop)) {
        prefix = rules.symbols[get_record_piece(pickup)];
        origin = get_record_square(pickup);
        break;
      }
    }
    if (prefix) {
      text = std::string(1, prefix) + name_of(origin) + (is_capture_move(move) ? 'x' : '-') + name_of(to);
      if (is_promotion_move(move)) text += rules.symbols[get_record_piece(drop)];
    }
  }
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    text += std::string("/") + rules.symbols[get_record_piece(gate)] + name_of(get_record_square(gate));
  }
  return text;
}

std::string move_coordinates(const rules_t &rules, move_t move) {
  if (move == 0 || is_drop_move(move) || get_move_pickups(move) == 0) return move_string(rules, move);
  int from = get_move_from(move), to = get_move_to(move);
  // Chess960 castling is written as the king taking its own rook.
  if (rules.chess960 && is_castle_move(move)) to = get_record_square(get_move_pickup(move, 1));
  char letter = 0;
  if (is_promotion_move(move)) letter = char(tolower(rules.symbols[get_record_piece(get_move_drop(move, 0))]));
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    letter = char(tolower(rules.symbols[get_record_piece(gate)]));
    // Castling gated on the corner square is written from the corner to the king.
    if (is_castle_move(move) && get_record_square(gate) != from) {
      if (from < to) {
        from = to + 1;
        to = to - 2;
      } else {
        from = to - 2;
        to = to + 2;
      }
    }
  }
  std::string text = std::string(name_of(from)) + name_of(to);
  if (letter) text += letter;
  return text;
}

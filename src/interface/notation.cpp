// Short algebraic move text for people: Nf3, exd5, e8Q, O-O, Nf3/Hg1.

#include <string>

#include "board/pieces.h"
#include "board/square.h"
#include "interface/interface.h"
#include "rules/rules.h"

namespace {

constexpr char file_names[] = "abcdefghijklmnop";

}  // namespace

std::string short_move_string(const rules_t &rules, move_t move) {
  if (move == 0) return "(null)";
  std::string text;
  if (is_castle_move(move)) {
    text = is_long_castling(move) ? "O-O-O" : "O-O";
  } else if (is_drop_move(move)) {
    const uint32_t drop = get_move_drop(move, 0);
    text = std::string(1, rules.symbols[get_record_piece(drop)]) + "@" + square_names[get_record_square(drop)];
  } else if (get_move_pickups(move) > 0) {
    const uint32_t drop = get_move_drop(move, 0);
    char letter = 0;
    for (int n = 0; n < get_move_pickups(move); n++) {
      const uint32_t pickup = get_move_pickup(move, n);
      if (get_record_side(pickup) == get_record_side(drop)) {
        letter = rules.symbols[get_record_piece(pickup)];
        break;
      }
    }
    // A pawn's capture names its file; its other moves keep the pawn's blank.
    if (letter == ' ' && is_capture_move(move)) letter = file_names[get_file(get_move_from(move))];
    if (letter) text += letter;
    if (is_capture_move(move)) text += 'x';
    text += square_names[get_record_square(drop)];
    if (get_move_drops(move) == 1 && is_promotion_move(move)) text += rules.symbols[get_record_piece(drop)];
  }
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    text += std::string("/") + rules.symbols[get_record_piece(gate)] + square_names[get_record_square(gate)];
  }
  return text;
}

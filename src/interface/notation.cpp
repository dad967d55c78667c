// Short algebraic move text for people: Nf3, exd5, e8Q, O-O, Nf3/Hg1.

#include <cstdio>
#include <cstring>

#include "interface.h"
#include "pieces.h"
#include "rules.h"
#include "square.h"

namespace {

constexpr char file_names[] = "abcdefghijklmnop";

}  // namespace

char *short_move_string(const rules_t &rules, move_t move) {
  static char static_output_buffer[256];
  char *text = static_output_buffer;
  const size_t size = sizeof static_output_buffer;
  text[0] = '\0';
  if (move == 0) {
    snprintf(text, size, "(null)");
    return text;
  }
  if (is_castle_move(move)) {
    snprintf(text, size, "%s", get_move_from(move) < get_move_to(move) ? "O-O" : "O-O-O");
  } else if (is_drop_move(move)) {
    const uint32_t drop = get_move_drop(move, 0);
    snprintf(text, size, "%c@%s", rules.symbols[get_record_piece(drop)], square_names[get_record_square(drop)]);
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
    if (letter == ' ' && is_capture_move(move)) letter = file_names[get_file(get_move_from(move))];
    const bool promotion = get_move_drops(move) == 1 && is_promotion_move(move);
    snprintf(text, size, "%c%s%s", letter ? letter : ' ', is_capture_move(move) ? "x" : "",
             square_names[get_record_square(drop)]);
    if (!letter) memmove(text, text + 1, strlen(text));
    if (promotion) {
      const size_t len = strlen(text);
      snprintf(text + len, size - len, "%c", rules.symbols[get_record_piece(drop)]);
    }
  }
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    const size_t len = strlen(text);
    snprintf(text + len, size - len, "/%c%s", rules.symbols[get_record_piece(gate)],
             square_names[get_record_square(gate)]);
  }
  return text;
}

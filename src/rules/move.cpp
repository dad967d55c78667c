// Move texts.

#include "move.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pieces.h"
#include "rules.h"
#include "square.h"

namespace {

const char *name_of(int square) {
  const char *name = square_names[square];
  return name ? name : "??";
}

}  // namespace

char *move_string(const rules_t &rules, move_t move, char *buffer) {
  static char static_buffer[256];
  char *text = buffer ? buffer : static_buffer;
  const size_t size = sizeof static_buffer;

  if (is_castle_move(move)) {
    snprintf(text, size, "%s", get_move_from(move) < get_move_to(move) ? "O-O" : "O-O-O");
  } else if (is_drop_move(move)) {
    uint32_t drop = get_move_drop(move, 0);
    snprintf(text, size, "%c@%s", rules.symbols[get_record_piece(drop)], name_of(get_record_square(drop)));
  } else {
    uint32_t drop = get_move_drop(move, 0);
    int to = get_record_square(drop);
    char prefix = 0;
    int origin = to;
    for (int n = 0; n < get_move_pickups(move); n++) {
      uint32_t pickup = get_move_pickup(move, n);
      if (get_record_side(pickup) == get_record_side(drop)) {
        prefix = rules.symbols[get_record_piece(pickup)];
        origin = get_record_square(pickup);
        break;
      }
    }
    char suffix = is_promotion_move(move) ? rules.symbols[get_record_piece(drop)] : 0;
    text[0] = 0;
    if (prefix) {
      snprintf(text, size, "%c%s%c%s", prefix, name_of(origin), is_capture_move(move) ? 'x' : '-', name_of(to));
      if (suffix) {
        size_t len = strlen(text);
        text[len] = suffix;
        text[len + 1] = 0;
      }
    }
  }
  if (is_gate_move(move)) {
    uint32_t gate = get_move_last_drop(move);
    size_t len = strlen(text);
    snprintf(text + len, size - len, "/%c%s", rules.symbols[get_record_piece(gate)], name_of(get_record_square(gate)));
  }
  return text;
}

char *move_coordinates(const rules_t &rules, move_t move, char *buffer) {
  static char static_buffer[256];
  char *text = buffer ? buffer : static_buffer;
  const size_t size = sizeof static_buffer;
  if (move == 0 || is_drop_move(move) || get_move_pickups(move) == 0) return move_string(rules, move, text);

  int from = get_move_from(move), to = get_move_to(move);
  char letter = 0;
  if (is_promotion_move(move)) letter = char(tolower(rules.symbols[get_record_piece(get_move_drop(move, 0))]));
  if (is_gate_move(move)) {
    uint32_t gate = get_move_last_drop(move);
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
  if (letter)
    snprintf(text, size, "%s%s%c", name_of(from), name_of(to), letter);
  else
    snprintf(text, size, "%s%s", name_of(from), name_of(to));
  return text;
}

// Reading a position in FEN, extended with holdings in brackets, Seirawan gating
// rights as file letters and a two-square en-passant form.

#include "rules/fen.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/game.h"
#include "rules/attacks.h"
#include "rules/movegen.h"
#include "rules/rules.h"

namespace {

constexpr int8_t FIFTY_COUNTER_MAX = 127;

struct castling_field_t {
  bool short_named[2] = {false, false};
  bool long_named[2] = {false, false};
  bitboard_t file_letters[2] = {0, 0};  // back-rank squares named by file letters
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
const char *skip_blanks(const char *p) {
  while (is_blank(*p)) p++;
  return p;
}

const char *read_placement(board_t &board, const char *p) {
  int square = 56;
  for (; *p && !is_blank(*p) && square >= 0 && *p != '['; p++) {
    const char c = *p;
    if (c == '/') {
      square -= 16;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      square += (c == '1' && isdigit(static_cast<unsigned char>(p[1]))) ? 10 : c - '0';
    } else {
      int type = piece_type_of_letter(board.rules->piece_letters[WHITE], c);
      sides side = WHITE;
      if (type < 0) {
        type = piece_type_of_letter(board.rules->piece_letters[BLACK], c);
        side = BLACK;
      }
      if (type < 0) continue;
      // Squares counted past h8 or below a1, and squares already filled, take no piece.
      if (square >= 0 && square < 64 && !(board.occ & square_bitboards[square])) place_piece(board, side, type, square);
      square++;
    }
  }
  return p;
}

// Only the pieces the variant keeps in hand are taken (Seirawan's hawk and elephant);
// any other letter, and every letter in a game without hands, is passed over.
const char *read_holdings(board_t &board, const char *p) {
  for (p++; *p && *p != ']'; p++) {
    const int white = piece_type_of_letter(board.rules->piece_letters[WHITE], *p);
    if (white >= 0) {
      if ((board.rules->hand_pieces >> white) & 1) board.holdings[WHITE] |= int16_t(1 << white);
      continue;
    }
    const int black = piece_type_of_letter(board.rules->piece_letters[BLACK], *p);
    if (black >= 0 && ((board.rules->hand_pieces >> black) & 1)) board.holdings[BLACK] |= int16_t(1 << black);
  }
  return *p == ']' ? p + 1 : p;
}

const char *read_castling(board_t &board, const char *p) {
  castling_field_t field;
  board.init &= ~board.bbp[KING];
  for (; *p && !is_blank(*p); p++) {
    const char c = *p;
    if (c == 'K')
      field.short_named[WHITE] = true;
    else if (c == 'Q')
      field.long_named[WHITE] = true;
    else if (c == 'k')
      field.short_named[BLACK] = true;
    else if (c == 'q')
      field.long_named[BLACK] = true;
    else if (c >= 'A' && c <= 'H')
      field.file_letters[WHITE] |= square_bitboards[c - 'A'];
    else if (c >= 'a' && c <= 'h')
      field.file_letters[BLACK] |= square_bitboards[56 + c - 'a'];
  }
  if (*p) p++;

  for (int side = WHITE; side <= BLACK; side++) {
    const int shift = side == WHITE ? 0 : BLACK_RANK_SHIFT;
    const bitboard_t short_marks = SHORT_CASTLE_MARKS << shift, long_marks = LONG_CASTLE_MARKS << shift;
    const bitboard_t back = board_rank[side == WHITE ? 0 : 7];
    bitboard_t implied = 0;
    if (field.short_named[side]) implied |= short_marks;
    if (field.long_named[side]) implied |= long_marks;
    board.init |= implied;
    if (field.file_letters[side]) {
      // Gating rights written as file letters: the named pieces, and those K or Q
      // imply, are the side's only unmoved back-rank pieces.
      board.init |= field.file_letters[side];
      board.init &= ~back | field.file_letters[side] | implied;
    } else if (field.short_named[side] != field.long_named[side]) {
      // One castling named: the other corner has lost its right.
      const bitboard_t other_corner = (field.short_named[side] ? long_marks : short_marks) & ~implied;
      board.init &= ~other_corner;
    }
  }
  return p;
}

// Chess960 castling rights name the rook: K and Q the outermost rook on the king's right
// and left, a file letter (A-H for White, a-h for Black) the rook on that file. The
// king and the named rooks, one on each side of it at most, are the side's only unmoved
// back-rank pieces; a letter with no rook of the side there, or no king on its back
// rank, gives nothing.
const char *read_chess960_castling(board_t &board, const char *p) {
  bitboard_t rights = 0;
  for (; *p && !is_blank(*p); p++) {
    const char c = *p;
    const sides side = isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
    const int base = side == WHITE ? 0 : BLACK_RANK_SHIFT;
    const bitboard_t back = board_rank[side == WHITE ? 0 : 7] & board.bbc[side];
    const bitboard_t kings = back & board.bbp[KING], rooks = back & board.bbp[ROOK];
    if (!kings) continue;
    const int king = bitscan(kings);
    const bitboard_t right_rooks = rooks & ~(2 * square_bitboards[king] - 1),
                     left_rooks = rooks & (square_bitboards[king] - 1);
    const char letter = char(tolower(static_cast<unsigned char>(c)));
    bitboard_t rook = 0;
    if (letter == 'k' && right_rooks)
      rook = square_bitboards[63 - std::countl_zero(right_rooks)];
    else if (letter == 'q' && left_rooks)
      rook = square_bitboards[bitscan(left_rooks)];
    else if (letter >= 'a' && letter <= 'h')
      rook = rooks & square_bitboards[base + letter - 'a'];
    const bitboard_t wing = (rook & right_rooks) ? right_rooks : left_rooks;
    if (rook && !(rights & wing)) rights |= rook | kings;
  }
  board.init = (board.init & ~BACK_RANKS) | rights;
  return *p ? p + 1 : p;
}

// A king marked on its home square castles with whatever unmoved piece of its side
// stands marked in a corner, so a corner mark stands only under a rook of that side: a
// knight or queen on h1 gets no castling (nor, in Seirawan, a gating right there).
void drop_castlings_without_rooks(board_t &board) {
  for (int side = WHITE; side <= BLACK; side++) {
    const int shift = side == WHITE ? 0 : 56;
    const bitboard_t own = board.bbc[side];
    const bitboard_t king_home = square_bitboards[4 + shift];
    if (!(board.init & king_home & own & board.bbp[KING])) continue;
    const bitboard_t corners = square_bitboards[shift] | square_bitboards[7 + shift];
    board.init &= ~(corners & ~(own & board.bbp[ROOK]));
  }
}

// Keeps an en-passant square only when a pawn-like piece of the side that just moved
// stands on the capture square and the landing square is empty.
void validate_en_passant(board_t &board) {
  const int ep = board.ep, capture = board.ep_capture;
  const bool valid = ep > 0 && ep < 64 && capture >= 0 && capture < 64 && !(board.occ & square_bitboards[ep]) &&
                     (board.bbc[next_side[board.side_to_move]] & square_bitboards[capture]) &&
                     (all_pawns(board) & square_bitboards[capture]);
  if (!valid) board.ep = board.ep_capture = 0;
}

const char *read_en_passant(board_t &board, const char *p) {
  if (isdigit(static_cast<unsigned char>(*p))) return p;
  if (*p && *p != '-') {
    int ep = read_square(p);
    int capture = -1;
    if (!p[1]) {
      p += 1;
    } else if (!p[2] || is_blank(p[2])) {
      if (ep >= 0) capture = board.side_to_move == WHITE ? ep - 8 : ep + 8;
      p += 2;
    } else {
      capture = p[3] ? read_square(p + 2) : -1;
      p += p[3] ? 4 : 3;
      // In either order: the pawn to take stands on one square, the other is empty.
      if (ep >= 0 && capture >= 0 && (board.occ & square_bitboards[ep]) && !(board.occ & square_bitboards[capture]))
        std::swap(ep, capture);
    }
    if (ep >= 0 && capture >= 0) {
      board.ep = uint8_t(ep);
      board.ep_capture = uint8_t(capture);
      validate_en_passant(board);
    }
  }
  if (*p == '-') p++;
  return p;
}

// A signed number, saturated: the counter stays within 0 and its maximum however wild.
void read_fifty_counter(game_t *game, const char *p) {
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  const char *end = p;
  while (isdigit(static_cast<unsigned char>(*end))) end++;
  if (end == p) return;
  long value = 0;
  if (std::from_chars(p, end, value).ec != std::errc()) value = FIFTY_COUNTER_MAX;
  if (negative) value = -value;
  const int8_t counter = int8_t(std::clamp<long>(value, 0, FIFTY_COUNTER_MAX));
  game->board.fifty_counter = counter;
  game->ply[0].fifty_counter = counter;
}

void ensure_history(game_t *game) {
  if (game->ply.empty()) allocate_history(game);
}

}  // namespace

void setup_fen_position(game_t *game, const char *str) {
  if (!game || !str) return;
  ensure_history(game);
  board_t &board = game->board;
  game->moves_played = 0;
  clear_board(board);
  std::fill(std::begin(game->repetition_hash_table), std::end(game->repetition_hash_table), 0);
  game->ply[0].fifty_counter = 0;

  const char *p = read_placement(board, str);
  p = skip_blanks(p);
  if (*p == '[') p = read_holdings(board, p);

  p = skip_blanks(p);
  if (*p == 'b') board.side_to_move = BLACK;
  if (*p) p = skip_blanks(p + 1);

  if (board.rules->chess960) {
    // Counters right after the side to move: every castling the position shows is allowed.
    if (isdigit(static_cast<unsigned char>(*p)))
      read_chess960_castling(board, "KQkq");
    else
      p = read_chess960_castling(board, p);
  } else {
    if (!isdigit(static_cast<unsigned char>(*p))) p = read_castling(board, p);
    board.init &= board.bbc[WHITE] | board.bbc[BLACK];
    drop_castlings_without_rooks(board);
  }

  p = skip_blanks(p);
  p = read_en_passant(board, p);

  p = skip_blanks(p);
  read_fifty_counter(game, p);

  board.init &= BACK_RANKS;
  board.ep_in_key = en_passant_capture_is_legal(board);
  board.hash = compute_hash(board);
  game->repetition_hash_table[board.hash & 0xffff] = 1;
  board.in_check = player_in_check(board, board.side_to_move);
  game->ply[0].in_check = board.in_check;
}

// Checking a FEN before it is set up -------------------------------------------------------

namespace {

bool is_letter_of(const rules_t &rules, char c) {
  if (c == ' ') return false;
  return piece_type_of_letter(rules.piece_letters[WHITE], c) >= 0 ||
         piece_type_of_letter(rules.piece_letters[BLACK], c) >= 0;
}

bool is_hand_letter(const rules_t &rules, char c) {
  for (int side = WHITE; side <= BLACK; side++) {
    const int type = c == ' ' ? -1 : piece_type_of_letter(rules.piece_letters[side], c);
    if (type >= 0 && ((rules.hand_pieces >> type) & 1)) return true;
  }
  return false;
}

// The placement field, with the hand in brackets right after it when there is one.
const char *placement_fault(const rules_t &rules, const char *&p) {
  int rank = 0, files = 0;
  for (; *p && !is_blank(*p) && *p != '['; p++) {
    const char c = *p;
    if (c == '/') {
      if (files != 8) return "a rank of the board does not have eight squares";
      rank++, files = 0;
    } else if (c >= '1' && c <= '8') {
      files += c - '0';
    } else if (is_letter_of(rules, c)) {
      files++;
    } else {
      return "a letter in the board is no piece of this game";
    }
    if (files > 8) return "a rank of the board has more than eight squares";
  }
  if (rank != 7 || files != 8) return "the board does not have eight ranks of eight squares";
  return nullptr;
}

const char *holdings_fault(const rules_t &rules, const char *&p) {
  for (p++; *p && *p != ']'; p++)
    if (*p != '-' && !is_hand_letter(rules, *p)) return "the hand holds a piece this game keeps in no hand";
  if (*p != ']') return "the hand has no closing bracket";
  p++;
  return nullptr;
}

bool is_number(const char *field, size_t length) {
  if (length == 0 || length > 6) return false;
  for (size_t n = 0; n < length; n++)
    if (!isdigit(static_cast<unsigned char>(field[n]))) return false;
  return true;
}

}  // namespace

const char *fen_text_fault(const rules_t &rules, const char *fen) {
  const char *p = skip_blanks(fen);
  if (const char *fault = placement_fault(rules, p)) return fault;
  p = skip_blanks(p);
  if (*p == '[')
    if (const char *fault = holdings_fault(rules, p)) return fault;
  // The remaining fields: side to move, castling, en passant, the two counters.
  const char *fields[6];
  size_t lengths[6];
  int count = 0;
  for (p = skip_blanks(p); *p; p = skip_blanks(p)) {
    if (count == 5) return "too many fields";
    fields[count] = p;
    while (*p && !is_blank(*p)) p++;
    lengths[count] = size_t(p - fields[count]);
    count++;
  }
  if (count == 0) return "the side to move is missing";
  if (lengths[0] != 1 || (fields[0][0] != 'w' && fields[0][0] != 'b')) return "the side to move is not w or b";
  if (count > 1 && !(lengths[1] == 1 && fields[1][0] == '-')) {
    for (size_t n = 0; n < lengths[1]; n++) {
      const char c = fields[1][n];
      const bool gating_file =
          (rules.hand_pieces || rules.chess960) && ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h'));
      if (!strchr("KQkq", c) && !gating_file) return "the castling field has a letter it cannot have";
    }
  }
  if (count > 2 && !(lengths[2] == 1 && fields[2][0] == '-')) {
    const bool one = lengths[2] == 2, two = lengths[2] == 4;
    if ((!one && !two) || read_square(fields[2]) < 0 || (two && read_square(fields[2] + 2) < 0))
      return "the en-passant field is no square";
  }
  if (count > 3 && !is_number(fields[3], lengths[3])) return "the half-move counter is no number";
  if (count > 4 && !is_number(fields[4], lengths[4])) return "the move number is no number";
  return nullptr;
}

const char *position_fault(const board_t &board) {
  const bool spartan_black = board.rules->pawn_kind[BLACK] == HOPLITE_PAWN;
  for (int side = WHITE; side <= BLACK; side++) {
    const int kings = std::popcount(royal_pieces(board, sides(side)));
    if (kings == 0) return side == WHITE ? "White has no king" : "Black has no king";
    if (kings > (side == BLACK && spartan_black ? 2 : 1))
      return side == WHITE ? "White has too many kings" : "Black has too many kings";
  }
  if (all_pawns(board) & (board_rank[0] | board_rank[7])) return "a pawn stands on the first or last rank";
  if (player_in_check(board, next_side[board.side_to_move])) return "the side not to move is in check";
  return nullptr;
}

const char *fen_fault(const rules_t &rules, const char *fen) {
  if (const char *fault = fen_text_fault(rules, fen)) return fault;
  game_t *scratch = create_variant_game(rules);
  if (!scratch) return "no memory to read it";
  setup_fen_position(scratch, fen);
  const char *fault = position_fault(scratch->board);
  end_game(scratch);
  return fault;
}

// The move generator: every move of a side from a set of squares to a set of squares,
// in a fixed order (the search breaks ordering ties by it).

#include "rules/movegen.h"

namespace {

constexpr bitboard_t short_castle_mask[2] = {SHORT_CASTLE_MARKS, SHORT_CASTLE_MARKS << BLACK_RANK_SHIFT};
constexpr bitboard_t short_castle_free[2] = {0x60ULL, 0x6000000000000000ULL};
constexpr bitboard_t short_castle_safe[2] = {0x70ULL, 0x7000000000000000ULL};
constexpr int short_castle_king_dest[2] = {SHORT_CASTLE_KING_DEST, SHORT_CASTLE_KING_DEST + BLACK_RANK_SHIFT};
constexpr bitboard_t long_castle_mask[2] = {LONG_CASTLE_MARKS, LONG_CASTLE_MARKS << BLACK_RANK_SHIFT};
constexpr bitboard_t long_castle_free[2] = {0xeULL, 0xe00000000000000ULL};
constexpr bitboard_t long_castle_safe[2] = {0x1cULL, 0x1c00000000000000ULL};
constexpr int long_castle_king_dest[2] = {LONG_CASTLE_KING_DEST, LONG_CASTLE_KING_DEST + BLACK_RANK_SHIFT};

struct generation_t {
  movelist_t &list;
  const board_t &board;
  sides side;
  bitboard_t empty_targets;    // empty squares allowed as destinations
  bitboard_t capture_targets;  // enemy pieces allowed as destinations
  uint16_t promotions;
};

void add_quiet_moves(generation_t &g, int piece, int from, bitboard_t targets) {
  const move_t flags = is_pawn_type(piece) ? MOVE_IRREVERSIBLE : 0;
  for (; targets; targets &= targets - 1)
    add_move(g.list, encode_normal_move(piece, g.side, from, bitscan(targets)) | flags);
}

void add_captures(generation_t &g, int piece, int from, bitboard_t targets) {
  const move_t flags = is_pawn_type(piece) ? MOVE_IRREVERSIBLE : 0;
  for (; targets; targets &= targets - 1) {
    const int to = bitscan(targets);
    add_move(g.list, encode_capture_move(piece, g.side, from, g.board.piece[to], to) | flags);
  }
}

// Pieces of `movers` with targets given by a function of the square.
template <typename Targets>
void add_piece_moves(generation_t &g, bitboard_t movers, Targets targets_of) {
  for (; movers; movers &= movers - 1) {
    const int from = bitscan(movers);
    const bitboard_t targets = targets_of(from);
    const int piece = g.board.piece[from];
    add_quiet_moves(g, piece, from, targets & g.empty_targets);
    add_captures(g, piece, from, targets & g.capture_targets);
  }
}

void add_promotions(generation_t &g, int piece, int from, bitboard_t targets, bool capture) {
  for (; targets; targets &= targets - 1) {
    const int to = bitscan(targets);
    for (uint16_t types = g.promotions; types; types &= types - 1) {
      const int new_piece = bitscan16(types);
      add_move(g.list, capture ? encode_capture_promotion_move(piece, g.side, from, g.board.piece[to], to, new_piece)
                               : encode_promotion_move(piece, g.side, from, to, new_piece));
    }
  }
}

// Pawn-like pieces of one type: single steps, double steps over an empty square,
// captures, en passant and promotions on `last_rank`.
void add_pawn_moves(generation_t &g, bitboard_t pawns, const bitboard_t *step, const bitboard_t *step2,
                    const bitboard_t *attack, bitboard_t last_rank, bitboard_t to_mask) {
  const board_t &board = g.board;
  const bitboard_t ep = board.ep ? square_bitboards[board.ep] : 0;
  const bitboard_t enemy = board.bbc[next_side[g.side]];
  for (; pawns; pawns &= pawns - 1) {
    const int from = bitscan(pawns);
    const int piece = board.piece[from];
    const bitboard_t single = step[from] & ~board.occ;
    bitboard_t doubles = 0;
    if (single) {
      // A two-square step passes over the square midway, which must be empty.
      for (bitboard_t bb = step2[from] & ~board.occ & ~step[from]; bb; bb &= bb - 1) {
        const int to = bitscan(bb);
        if (single & square_bitboards[(from + to) / 2]) doubles |= square_bitboards[to];
      }
    }
    bitboard_t pushes = (single | doubles) & to_mask;
    bitboard_t captures = attack[from] & (enemy | ep) & to_mask;

    add_promotions(g, piece, from, pushes & last_rank, false);
    add_promotions(g, piece, from, captures & last_rank & enemy, true);
    pushes &= ~last_rank;
    captures &= ~last_rank;

    if (captures & ep) {
      const int victim_square = board.ep_capture;
      add_move(g.list,
               encode_en_passant_move(piece, g.side, from, board.piece[victim_square], victim_square, board.ep));
      captures &= ~ep;
    }
    for (; pushes; pushes &= pushes - 1) {
      const int to = bitscan(pushes);
      move_t move = encode_normal_move(piece, g.side, from, to) | MOVE_IRREVERSIBLE;
      if ((step2[from] & ~step[from]) & square_bitboards[to]) move |= MOVE_DOUBLE_STEP;
      add_move(g.list, move);
    }
    add_captures(g, piece, from, captures);
  }
}

// No enemy piece attacks a square of `safe` with the board occupied as `occ`.
bool castling_squares_safe(const board_t &board, sides side, bitboard_t safe, bitboard_t occ) {
  bitboard_t near = 0;
  for (bitboard_t bb = safe; bb; bb &= bb - 1) near |= super[bitscan(bb)];
  bitboard_t enemies = board.bbc[next_side[side]] & near;
  while (enemies) {
    const int type = board.piece[bitscan(enemies)];
    bitboard_t group = enemies & board.bbp[type];
    enemies &= ~group;
    for (; group; group &= group - 1)
      if (atk[type](*board.rules, bitscan(group), occ) & safe) return false;
  }
  return true;
}

void add_castling(generation_t &g, bitboard_t kings, bitboard_t to_mask, bitboard_t mask, bitboard_t free,
                  bitboard_t safe, int king_dest, int corner_offset) {
  const board_t &board = g.board;
  const bitboard_t own = board.bbc[g.side];
  if ((board.init & mask) != mask || (own & mask) != mask || !(mask & kings)) return;
  if ((free & board.occ) || !(free & to_mask)) return;
  if (!castling_squares_safe(board, g.side, safe, board.occ | safe)) return;
  const int king_from = bitscan(kings & mask);
  const int corner_from = bitscan(mask & ~square_bitboards[king_from]);
  add_move(g.list, encode_castle_move(g.side, king_from, board.piece[corner_from], corner_from, king_dest,
                                      king_dest + corner_offset));
}

// The squares of a rank from `a` to `b`, both included, in either order.
bitboard_t rank_span(int a, int b) {
  const int low = a < b ? a : b, high = a < b ? b : a;
  return (2ULL << high) - (1ULL << low);
}

// Chess960: the unmoved king castles with an unmoved rook of its back rank, ending on g1
// and f1 (the rook on its right) or c1 and d1 (on its left). Every square either piece
// crosses or reaches is empty but for the two of them; no square of the king's way, from
// its own to its destination, is attacked, with the rook already lifted, since it may
// stand between an enemy and the king's destination.
void add_chess960_castling(generation_t &g, bitboard_t kings, bitboard_t to_mask) {
  const board_t &board = g.board;
  const int base = g.side == WHITE ? 0 : BLACK_RANK_SHIFT;
  const bitboard_t back = board_rank[g.side == WHITE ? 0 : 7];
  if (!(kings & back)) return;
  const int king_from = bitscan(kings & back);
  for (bitboard_t rooks = board.init & board.bbp[ROOK] & board.bbc[g.side] & back; rooks; rooks &= rooks - 1) {
    const int rook_from = bitscan(rooks);
    const bool short_side = rook_from > king_from;
    const int king_to = base + (short_side ? SHORT_CASTLE_KING_DEST : LONG_CASTLE_KING_DEST);
    const int rook_to = short_side ? king_to - 1 : king_to + 1;
    if (!(to_mask & square_bitboards[king_to])) continue;
    const bitboard_t movers = square_bitboards[king_from] | square_bitboards[rook_from];
    if (board.occ & ~movers & (rank_span(king_from, king_to) | rank_span(rook_from, rook_to))) continue;
    const bitboard_t way = rank_span(king_from, king_to);
    if (!castling_squares_safe(board, g.side, way, (board.occ & ~square_bitboards[rook_from]) | way)) continue;
    add_move(g.list, encode_castle_move(g.side, king_from, ROOK, rook_from, king_to, rook_to));
  }
}

}  // namespace

void generate_moves_mask(movelist_t &movelist, const board_t &board, bitboard_t from_mask, bitboard_t to_mask,
                         sides side_to_move, uint16_t allowed_promotion_pieces) {
  const bitboard_t own = board.bbc[side_to_move];
  const bitboard_t from = from_mask & own;
  const bitboard_t occ = board.occ;
  uint16_t promotions = allowed_promotion_pieces & board.rules->promotions[side_to_move];
  if (more_than_one_bit(board.bbp[SKING])) promotions &= uint16_t(~(1 << SKING));
  generation_t g{movelist,  board, side_to_move, ~occ & to_mask, board.bbc[next_side[side_to_move]] & to_mask,
                 promotions};

  add_piece_moves(g, from & pieces_of_types(board, ROOK_MOVERS), [occ](int s) { return get_rook_attacks(s, occ); });
  add_piece_moves(g, from & pieces_of_types(board, BISHOP_MOVERS), [occ](int s) { return get_bishop_attacks(s, occ); });
  add_piece_moves(g, from & pieces_of_types(board, KNIGHT_MOVERS), [](int s) { return knight_attack[s]; });
  add_piece_moves(g, from & board.bbp[GENERAL], [](int s) { return ferz_attack[s]; });
  for (bitboard_t lieutenants = from & board.bbp[LIEUTENANT]; lieutenants; lieutenants &= lieutenants - 1) {
    const int s = bitscan(lieutenants);
    add_quiet_moves(g, LIEUTENANT, s, (lieutenant_attack[s] | lieutenant_step[s]) & g.empty_targets);
    add_captures(g, LIEUTENANT, s, lieutenant_attack[s] & g.capture_targets);
  }
  add_piece_moves(g, from & board.bbp[CAPTAIN], [](int s) { return captain_attack[s]; });
  add_piece_moves(g, from & all_kings(board), [](int s) { return king_attack[s]; });
  const pawn_tables_t &pawns = board.rules->pawn, &hoplites = board.rules->hoplite;
  add_pawn_moves(g, from & board.bbp[PAWN], pawns.step, pawns.step2, pawns.attack, board_rank[7], to_mask);
  add_pawn_moves(g, from & board.bbp[HOPLITE], hoplites.step, hoplites.step2, hoplites.attack, board_rank[0], to_mask);

  const bitboard_t kings = from & board.init & board.bbp[KING];
  if (kings && board.rules->chess960) {
    add_chess960_castling(g, kings, to_mask);
  } else if (kings) {
    add_castling(g, kings, to_mask, short_castle_mask[side_to_move], short_castle_free[side_to_move],
                 short_castle_safe[side_to_move], short_castle_king_dest[side_to_move], -1);
    add_castling(g, kings, to_mask, long_castle_mask[side_to_move], long_castle_free[side_to_move],
                 long_castle_safe[side_to_move], long_castle_king_dest[side_to_move], +1);
  }
}

void generate_moves(movelist_t &movelist, const board_t &board, sides side_to_move) {
  if (board.in_check) {
    generate_evasion_moves(movelist, board, side_to_move);
  } else {
    movelist.num_moves = movelist.cur_move = 0;
    generate_moves_mask(movelist, board, ~0ULL, ~0ULL, side_to_move, PROMOTE_ALL);
  }
  if (board.holdings[side_to_move]) generate_gate_moves(movelist, board, side_to_move);
}

void generate_quiescence_moves(movelist_t &movelist, const board_t &board, sides side_to_move) {
  movelist.num_moves = movelist.cur_move = 0;
  const bitboard_t enemy = board.bbc[next_side[side_to_move]];
  generate_moves_mask(movelist, board, ~0ULL, enemy, side_to_move, PROMOTE_QUIESCENCE);
  generate_moves_mask(movelist, board, all_pawns(board), (board_rank[0] | board_rank[7]) & ~enemy, side_to_move,
                      PROMOTE_QUIESCENCE);
  if (board.holdings[side_to_move]) generate_gate_moves(movelist, board, side_to_move);
}

// The captures onto the en-passant square are the moves generated there, of the pawns
// attacking it, that take a pawn elsewhere; one that leaves the mover's royal pieces safe
// is legal. A pinned taker, or one whose capture opens a line to its king, has none.
bool en_passant_capture_is_legal(const board_t &board) {
  if (!board.ep) return false;
  const sides side = board.side_to_move;
  const rules_t &rules = *board.rules;
  const bitboard_t takers = board.bbc[side] & ((rules.pawn.attacker[board.ep] & board.bbp[PAWN]) |
                                               (rules.hoplite.attacker[board.ep] & board.bbp[HOPLITE]));
  if (!takers) return false;
  movelist_t list;
  list.num_moves = list.cur_move = 0;
  generate_moves_mask(list, board, takers, square_bitboards[board.ep], side, 0);
  for (int n = 0; n < list.num_moves; n++) {
    if (!is_en_passant_move(list.move[n])) continue;
    board_t after = board;
    makemove_see(after, list.move[n]);
    if (!player_in_check(after, side)) return true;
  }
  return false;
}

int validate_move(const movelist_t *movelist, int from, int to) {
  if (!movelist) return -1;
  for (int n = 0; n < movelist->num_moves; n++)
    if (get_move_from(movelist->move[n]) == from && get_move_to(movelist->move[n]) == to) return n;
  return -1;
}

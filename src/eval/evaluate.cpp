// The static evaluation, built from White's point of view and negated for Black.

#include <algorithm>
#include <cstdlib>

#include "eval/eval.h"
#include "rules/movegen.h"

namespace {

constexpr int FIFTY_SCALE_START = 80;
constexpr int FIFTY_FADE_PLIES = 20;  // from one past the start to one past the limit

// Pieces in hand, in eighths of their value, by the number of unmoved back-rank pieces.
constexpr int HAND_EIGHTHS[9] = {0, 1, 1, 3, 4, 8, 8, 8, 8};
constexpr int EIGHTHS = 8;
constexpr int MOBILITY_DIVISOR = 8;

// The weights are each game's (weights.h); what stays here is the evaluation's shape.
// Material corrections that depend on the number of pawns on the board.
constexpr int KNIGHT_PAWN_PAR = 5;  // own pawns at which a knight gains and loses nothing
constexpr int FULL_PAWN_COUNT = 8;

// Few pieces left: pawns weigh more, and a side short of pawns loses a little.
constexpr int FEW_PIECES = 5;
constexpr int FEW_PAWNS = 3;

constexpr int ROOK_AGAINST_MINOR_DIVISOR = 4;  // a rook against a lieutenant or captain alone

// The game's phase: each piece's weight, roughly its value in minor pieces; the full
// orthodox armies weigh 24, and more is still the middlegame.
constexpr int PHASE_WEIGHT[NUM_PIECE_TYPES] = {0, 1, 1, 2, 4, 0, 0, 1, 1, 2, 3, 0, 3};
constexpr int FULL_PHASE = 24;

// Threats, middlegame and endgame, by the kind of piece attacked (threat_kind); each counts
// a THREAT_DIVISOR-th of its weight.
constexpr int THREAT_BY_MINOR[NUM_PHASES][5] = {{5, 57, 77, 88, 79}, {32, 41, 56, 119, 161}};
constexpr int THREAT_BY_ROOK[NUM_PHASES][5] = {{3, 37, 42, 0, 58}, {44, 68, 60, 39, 43}};
constexpr int THREAT_BY_KING[NUM_PHASES] = {24, 89};
constexpr int HANGING[NUM_PHASES] = {69, 36};
constexpr int THREAT_BY_SAFE_PAWN[NUM_PHASES] = {173, 94};
constexpr int THREAT_DIVISOR = 2;

// Passed pawns: a bonus for each rank advanced, once past the third.
constexpr int PASSED_MIN_ADVANCE = 3;

// King safety: the attackers' weight in sevenths, up to four; the highest penalty index used.
constexpr int ATTACKER_WEIGHT_DIVISOR = 7;
constexpr int MAX_ATTACKER_INDEX = 4;
constexpr int MAX_SAFETY_INDEX = 40;
constexpr int NO_CASTLING_SAFETY = -16000;  // below any safety score: the castling is not there

struct eval_state_t {
  attack_t a{};
  int piece_count[NUM_SIDES][NUM_PIECE_TYPES]{};
  int num_pieces[NUM_SIDES]{};
  int piece_types[NUM_SIDES]{};
  int army_attack_strength[NUM_SIDES]{};
  int mat = 0, psq = 0, mob = 0;
  int tapered[NUM_PHASES]{};            // terms with a middlegame and an endgame value
  int phase = 0;                        // the pieces' weight towards the middlegame, up to FULL_PHASE
  bitboard_t attacked_by[NUM_SIDES]{};  // squares each side attacks
  bitboard_t attacked_twice[NUM_SIDES]{};
  bool can_win[NUM_SIDES] = {true, true};
};

// Pieces in hand count in full while more than four back-rank pieces can open a gate.
int held_material(const board_t &board, sides side) {
  if (!board.holdings[side]) return 0;
  const int u = popcount(board.init & board_rank[side == WHITE ? 0 : 7]);
  const int f = HAND_EIGHTHS[u];
  const int32_t *value_of = board.rules->weights.piece_value;
  int value = 0;
  for (uint16_t types = uint16_t(board.holdings[side]); types; types &= types - 1)
    value += value_of[bitscan16(types)] * f / EIGHTHS;
  return value;
}

// The squares a side's pieces count as room to move: every square, or with a safe-mobility
// scale, the squares neither its own pieces hold nor enemy pawns attack.
void mobility_areas(const board_t &board, bitboard_t (&area)[NUM_SIDES]) {
  area[WHITE] = area[BLACK] = ~0ULL;
  if (!board.rules->weights.safe_mobility_scale) return;
  for (int side = WHITE; side <= BLACK; side++) {
    const sides enemy = next_side[side];
    const pawn_tables_t &pawn = enemy == WHITE ? board.rules->pawn : board.rules->hoplite;
    bitboard_t pawn_attacks = 0;
    for (bitboard_t bb = all_pawns(board) & board.bbc[enemy]; bb; bb &= bb - 1)
      pawn_attacks |= pawn.attack[bitscan(bb)];
    area[side] = ~board.bbc[side] & ~pawn_attacks;
  }
}

void piece_loop(const board_t &board, eval_state_t &e) {
  const eval_weights_t &w = board.rules->weights;
  bitboard_t mobility_area[NUM_SIDES];
  mobility_areas(board, mobility_area);
  const int mobility_scale = std::max(1, w.safe_mobility_scale);
  for (int side = WHITE; side <= BLACK; side++) {
    const int sign = side == WHITE ? 1 : -1;
    for (bitboard_t bb = board.bbc[side]; bb; bb &= bb - 1) {
      const int s = bitscan(bb), t = board.piece[s];
      if (e.piece_count[side][t]++ == 0) e.piece_types[side]++;
      e.num_pieces[side]++;
      const bitboard_t attacked = atk[t](*board.rules, s, board.occ);
      e.a.attacks[side][t] |= attacked;
      e.attacked_twice[side] |= e.attacked_by[side] & attacked;
      e.attacked_by[side] |= attacked;
      e.mob += sign * popcount(attacked & mobility_area[side]) * w.mobility_weight[t] * mobility_scale;
      e.mat += sign * w.piece_value[t];
      e.tapered[MIDGAME] += sign * board.rules->piece_table[MIDGAME][t][psq_map[side][s]];
      e.tapered[ENDGAME] += sign * board.rules->piece_table[ENDGAME][t][psq_map[side][s]];
      e.phase += PHASE_WEIGHT[t];
      e.army_attack_strength[side] += king_safety_weight[t];
    }
  }
}

// The score between the middlegame and the endgame values, by the pieces left.
int blended(const eval_state_t &e) {
  const int phase = std::min(e.phase, FULL_PHASE);
  return (e.tapered[MIDGAME] * phase + e.tapered[ENDGAME] * (FULL_PHASE - phase)) / FULL_PHASE;
}

// The files holding any of the squares, one bit for each file.
unsigned file_set(bitboard_t bb) {
  bb |= bb >> 32;
  bb |= bb >> 16;
  bb |= bb >> 8;
  return unsigned(bb & 0xff);
}

int rook_movers_outside(const board_t &board, bitboard_t squares, sides side) {
  const bitboard_t movers = pieces_of_types(board, ROOK_MOVERS);
  return popcount(movers & board.bbc[side] & ~squares);
}

// Rook movers on files without pawns.
void rooks_on_open_files(const board_t &board, eval_state_t &e) {
  const bitboard_t files_with_pawns = bitboard_t(file_set(all_pawns(board))) * board_file[0];
  e.psq += board.rules->weights.rook_open_file *
           (rook_movers_outside(board, files_with_pawns, WHITE) - rook_movers_outside(board, files_with_pawns, BLACK));
}

void material_corrections(const board_t &board, eval_state_t &e) {
  const eval_weights_t &v = board.rules->weights;
  const auto &w = e.piece_count[WHITE], &b = e.piece_count[BLACK];
  const int pw = w[PAWN], pb = b[HOPLITE];
  if (w[BISHOP] >= 2) e.mat += v.bishop_pair;
  if (b[BISHOP] >= 2) e.mat -= v.bishop_pair;
  e.mat += w[ROOK] * (v.rook_bonus - v.rook_loss_per_pawn * pw) - b[ROOK] * (v.rook_bonus - v.rook_loss_per_pawn * pb);
  if (w[KNIGHT]) e.mat += v.knight_gain_per_pawn * (pw - KNIGHT_PAWN_PAR);
  if (b[KNIGHT]) e.mat += v.knight_gain_per_pawn * (KNIGHT_PAWN_PAR - pb);
  e.mat += b[CAPTAIN] *
           (v.captain_heavy_weight * (w[ROOK] + 2 * w[QUEEN]) - v.captain_loss_per_pawn * pb - v.captain_penalty);
  e.mat += v.lieutenant_gain_per_missing_pawn * b[LIEUTENANT] * (FULL_PAWN_COUNT - pb);
  if (board.rules->pawn_kind[BLACK] == HOPLITE_PAWN) e.mat += (v.hoplite_gain_per_pawn * pw - v.hoplite_penalty) * pb;
}

int heavy_pieces(const board_t &board, const eval_state_t &e, sides side) {
  const auto &c = e.piece_count[side];
  int heavy = c[ROOK] + c[QUEEN] + c[CAPTAIN] + c[GENERAL] + c[WARLORD] + c[MARSHAL];
  if (more_than_one_bit(board.bbp[SKING])) heavy += c[SKING];
  return heavy;
}

void few_pieces_and_pawns(const board_t &board, eval_state_t &e) {
  const eval_weights_t &v = board.rules->weights;
  const int pw = e.piece_count[WHITE][PAWN], pb = e.piece_count[BLACK][HOPLITE];
  const int pieces = e.num_pieces[WHITE] + e.num_pieces[BLACK] - pw - pb;
  if (pieces <= FEW_PIECES) {
    const int d = v.few_pieces_pawn_weight * (pw + pb) - v.few_pieces_piece_weight * pieces;
    if (e.mat > 0)
      e.mat += d;
    else if (e.mat < 0)
      e.mat -= d;
  }
  if (pw <= FEW_PAWNS) e.mat -= v.missing_pawn_penalty * (FEW_PAWNS + 1 - pw) + (pw == 0 ? v.no_pawn_penalty : 0);
  if (pb <= FEW_PAWNS) e.mat += v.missing_pawn_penalty * (FEW_PAWNS + 1 - pb) + (pb == 0 ? v.no_pawn_penalty : 0);
}

void drawish_material(const board_t &board, eval_state_t &e) {
  const auto &w = e.piece_count[WHITE], &b = e.piece_count[BLACK];
  const bool knight_on_board = board.bbp[KNIGHT] != 0;
  if (e.num_pieces[BLACK] == 2 && e.piece_types[BLACK] == 1) {
    const bitboard_t black = board.bbc[BLACK];
    const int first = bitscan(black), second = bitscan(black & (black - 1));
    if (king_distance(first, second) == 1) {
      e.mat = 0;
      if (e.num_pieces[WHITE] == 2)
        e.can_win[WHITE] = false;
      else if (e.num_pieces[WHITE] == 3)
        e.can_win[WHITE] = (board.bbp[ROOK] | board.bbp[QUEEN]) != 0;
    }
  }
  if (e.piece_types[WHITE] == 2 && w[ROOK] >= 1 && e.piece_types[BLACK] == 2) {
    if (b[LIEUTENANT]) e.mat /= ROOK_AGAINST_MINOR_DIVISOR;
    if (b[CAPTAIN]) e.mat /= ROOK_AGAINST_MINOR_DIVISOR;
  } else if (e.piece_types[BLACK] == 1 && e.piece_types[WHITE] == 2 && knight_on_board) {
    e.can_win[WHITE] = false;
  } else if (e.piece_types[WHITE] == 1 && e.piece_types[BLACK] == 2 && knight_on_board) {
    e.can_win[BLACK] = false;
  }
  for (int side = WHITE; side <= BLACK; side++) {
    const auto &c = e.piece_count[side];
    if (e.num_pieces[side] == 2 && c[KNIGHT] + c[BISHOP] + c[LIEUTENANT] >= 1) e.can_win[side] = false;
  }
}

// The bare-king term: the defending king driven to the edge, the attacking kings closer.
// Returns false when the defender has no king to drive.
bool bare_king_term(const board_t &board, const eval_state_t &e, int &term) {
  const sides defender = e.piece_types[WHITE] == 1 ? WHITE : BLACK;
  const sides attacker = next_side[defender];
  const bitboard_t defender_kings = royal_pieces(board, defender);
  if (!defender_kings) return false;
  const int dk = bitscan(defender_kings);
  int distance = 0;
  for (bitboard_t bb = royal_pieces(board, attacker); bb; bb &= bb - 1) distance += king_distance(bitscan(bb), dk);
  term = lone_king_table[dk] - 8 * distance;
  if (attacker == BLACK) term = -term;
  return true;
}

int scaled_11(int x) { return 11 * x / 10; }

int castling_king_term(const board_t &board, int king, sides side, const attack_t &a, int enemy_strength) {
  const int shift = side == WHITE ? 0 : BLACK_RANK_SHIFT;
  const int w = scaled_11(evaluate_king_safety(board, king, side, a));
  bool short_ok, long_ok;
  if (board.rules->chess960) {
    // The unmoved king castles with an unmoved rook of its back rank on either side of it.
    const bitboard_t rooks = board.init & board.bbp[ROOK] & board.bbc[side] & board_rank[side == WHITE ? 0 : 7];
    const bool king_unmoved = (board.init >> king) & 1;
    short_ok = king_unmoved && (rooks & ~((2ULL << king) - 1));
    long_ok = king_unmoved && (rooks & ((1ULL << king) - 1));
  } else {
    short_ok = (board.init & (SHORT_CASTLE_MARKS << shift)) == (SHORT_CASTLE_MARKS << shift);
    long_ok = (board.init & (LONG_CASTLE_MARKS << shift)) == (LONG_CASTLE_MARKS << shift);
  }
  const int s = short_ok ? evaluate_king_safety(board, SHORT_CASTLE_KING_DEST + shift, side, a) : NO_CASTLING_SAFETY;
  const int l = long_ok ? evaluate_king_safety(board, LONG_CASTLE_KING_DEST + shift, side, a) : NO_CASTLING_SAFETY;
  int best = std::max(s, l);
  if (short_ok && long_ok) best = scaled_11(best);
  const int c = (w + std::max(w, best)) / 2;
  return scale_by_army(c, enemy_strength);
}

int spartan_king_term(const board_t &board, bitboard_t kings, const attack_t &a, int enemy_strength) {
  int c = evaluate_king_safety(board, bitscan(kings), BLACK, a);
  kings &= kings - 1;
  if (kings) c = combine_spartan_kings(c, evaluate_king_safety(board, bitscan(kings), BLACK, a));
  return scale_by_army(c, enemy_strength);
}

int centre_pull(const board_t &board, int king, int enemy_strength) {
  const int c = centre_table[king] * board.rules->weights.centre_percent[KING] / 100;
  return c * std::max(0, FULL_ARMY_STRENGTH - enemy_strength) / FULL_ARMY_STRENGTH;
}

// The kind of piece a threat is scored by: 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen, by
// value for the pieces of other armies.
int threat_kind(int type) {
  switch (type) {
    case PAWN:
    case HOPLITE: return 0;
    case KNIGHT: return 1;
    case BISHOP:
    case LIEUTENANT:
    case CAPTAIN: return 2;
    case ROOK: return 3;
    default: return 4;
  }
}

// Threats by the side against the enemy's pieces: pieces attacked by our minor pieces or
// rooks (for a defended piece, only by minor pieces), by our king, pieces hanging, and
// pieces our pawns attack from squares where they are safe.
void threats(const board_t &board, eval_state_t &e, sides side) {
  const sides enemy = next_side[side];
  const bitboard_t enemy_pawns = all_pawns(board) & board.bbc[enemy];
  const bitboard_t non_pawn_enemies = board.bbc[enemy] & ~enemy_pawns & ~all_kings(board);
  const bitboard_t enemy_pawn_attacks = e.a.attacks[enemy][PAWN] | e.a.attacks[enemy][HOPLITE];
  const bitboard_t strongly_protected = enemy_pawn_attacks | (e.attacked_twice[enemy] & ~e.attacked_twice[side]);
  const bitboard_t defended = non_pawn_enemies & strongly_protected;
  const bitboard_t weak = board.bbc[enemy] & ~all_kings(board) & ~strongly_protected & e.attacked_by[side];
  const int sign = side == WHITE ? 1 : -1;
  int mg = 0, eg = 0;
  const bitboard_t by_minor = e.a.attacks[side][KNIGHT] | e.a.attacks[side][BISHOP] | e.a.attacks[side][LIEUTENANT] |
                              e.a.attacks[side][CAPTAIN];
  for (bitboard_t bb = (defended | weak) & by_minor; bb; bb &= bb - 1) {
    const int k = threat_kind(board.piece[bitscan(bb)]);
    mg += THREAT_BY_MINOR[MIDGAME][k] / THREAT_DIVISOR;
    eg += THREAT_BY_MINOR[ENDGAME][k] / THREAT_DIVISOR;
  }
  for (bitboard_t bb = weak & e.a.attacks[side][ROOK]; bb; bb &= bb - 1) {
    const int k = threat_kind(board.piece[bitscan(bb)]);
    mg += THREAT_BY_ROOK[MIDGAME][k] / THREAT_DIVISOR;
    eg += THREAT_BY_ROOK[ENDGAME][k] / THREAT_DIVISOR;
  }
  if (weak & (e.a.attacks[side][KING] | e.a.attacks[side][SKING])) {
    mg += THREAT_BY_KING[MIDGAME] / THREAT_DIVISOR;
    eg += THREAT_BY_KING[ENDGAME] / THREAT_DIVISOR;
  }
  const int hanging = popcount(weak & (~e.attacked_by[enemy] | (non_pawn_enemies & e.attacked_twice[side])));
  mg += HANGING[MIDGAME] * hanging / THREAT_DIVISOR;
  eg += HANGING[ENDGAME] * hanging / THREAT_DIVISOR;
  const bitboard_t our_pawns = all_pawns(board) & board.bbc[side];
  const pawn_tables_t &pawn = side == WHITE ? board.rules->pawn : board.rules->hoplite;
  const bitboard_t safe = ~e.attacked_by[enemy] | e.attacked_by[side];
  bitboard_t safe_pawn_attacks = 0;
  for (bitboard_t bb = our_pawns & safe; bb; bb &= bb - 1) safe_pawn_attacks |= pawn.attack[bitscan(bb)];
  const int by_pawn = popcount(safe_pawn_attacks & non_pawn_enemies);
  mg += THREAT_BY_SAFE_PAWN[MIDGAME] * by_pawn / THREAT_DIVISOR;
  eg += THREAT_BY_SAFE_PAWN[ENDGAME] * by_pawn / THREAT_DIVISOR;
  const int percent = board.rules->weights.threat_percent;
  e.tapered[MIDGAME] += sign * mg * percent / 100;
  e.tapered[ENDGAME] += sign * eg * percent / 100;
}

// King safety for both sides, and the king-placement term added to psq.
int king_safety(const board_t &board, eval_state_t &e) {
  const int white_strength = e.army_attack_strength[WHITE], black_strength = e.army_attack_strength[BLACK];
  int ks = 0;
  const bitboard_t white_kings = board.bbp[KING] & board.bbc[WHITE];
  if (white_kings) {
    const int king = bitscan(white_kings);
    ks += castling_king_term(board, king, WHITE, e.a, black_strength);
    if (!board.rules->own_square_tables) e.psq += centre_pull(board, king, black_strength);
  }
  const bitboard_t spartan_kings = board.bbp[SKING] & board.bbc[BLACK];
  const bitboard_t black_kings = board.bbp[KING] & board.bbc[BLACK];
  if (spartan_kings) {
    ks -= spartan_king_term(board, spartan_kings, e.a, white_strength);
  } else if (black_kings) {
    const int king = bitscan(black_kings);
    ks -= castling_king_term(board, king, BLACK, e.a, white_strength);
    if (!board.rules->own_square_tables) e.psq -= centre_pull(board, king, white_strength);
  }
  return ks;
}

}  // namespace

// Passed and protected pawns of the side, and neighbours.
int evaluate_pawns(const board_t &board, sides side) {
  const sides enemy = next_side[side];
  const int own_type = side == WHITE ? PAWN : HOPLITE, enemy_type = side == WHITE ? HOPLITE : PAWN;
  const bitboard_t own_pawns = board.bbp[own_type] & board.bbc[side];
  const bitboard_t enemy_pawns = board.bbp[enemy_type] & board.bbc[enemy];
  const pawn_tables_t &tables = side == WHITE ? board.rules->pawn : board.rules->hoplite;
  const eval_weights_t &w = board.rules->weights;
  int total = 0;
  for (bitboard_t bb = own_pawns; bb; bb &= bb - 1) {
    const int s = bitscan(bb);
    const bitboard_t front = board.rules->passed_pawn_mask[side][s];
    if (!(front & enemy_pawns)) {
      const int advanced = side == WHITE ? get_rank(s) : 7 - get_rank(s);
      int v = advanced > PASSED_MIN_ADVANCE ? w.passed_per_advance * advanced - w.passed_offset : 0;
      if (tables.attacker[s] & own_pawns) v += w.protected_passer_bonus;
      if (front & board.bbc[enemy]) v >>= 2;
      if (front & board.bbc[side]) v /= 2;
      total += v;
    }
    if ((eastwest[s] | tables.attack[s]) & own_pawns) total += w.pawn_neighbour;
  }
  return total;
}

// Scaled by the square of the enemy's attacking strength (a full army: 96).
int scale_by_army(int c, int enemy_strength) {
  return c * enemy_strength * enemy_strength / (FULL_ARMY_STRENGTH * FULL_ARMY_STRENGTH);
}

// Two Spartan kings share the burden: each counts a quarter.
int combine_spartan_kings(int first, int second) { return (first + second) / 4; }

void collect_attacks(const board_t &board, attack_t &a) {
  a = attack_t{};
  for (int side = WHITE; side <= BLACK; side++)
    for (bitboard_t bb = board.bbc[side]; bb; bb &= bb - 1) {
      const int s = bitscan(bb), t = board.piece[s];
      a.attacks[side][t] |= atk[t](*board.rules, s, board.occ);
    }
}

int king_distance(int a, int b) { return std::max(abs(get_file(a) - get_file(b)), abs(get_rank(a) - get_rank(b))); }

int16_t evaluate_king_safety(const board_t &board, int king_square, sides side, const attack_t &a) {
  const sides enemy = next_side[side];
  const bitboard_t k = square_bitboards[king_square];
  const bitboard_t row = k | shift_bitboard_east(k) | shift_bitboard_west(k);
  const auto ahead = [side](bitboard_t bb) { return side == WHITE ? bb << 8 : bb >> 8; };
  const auto behind = [side](bitboard_t bb) { return side == WHITE ? bb >> 8 : bb << 8; };
  const bitboard_t front = ahead(row), front2 = ahead(front);
  const bitboard_t zone = ((row | behind(row)) & ~k) | front;
  const bitboard_t wide = zone | front2;

  bitboard_t attacked = 0, defended = 0;
  int index = 0;
  for (int t = 0; t < NUM_PIECE_TYPES; t++) {
    if (a.attacks[enemy][t] & wide) {
      attacked |= a.attacks[enemy][t];
      index += king_safety_weight[t];
    }
    defended |= a.attacks[side][t];
  }
  index = std::min(index / ATTACKER_WEIGHT_DIVISOR, MAX_ATTACKER_INDEX);
  index += popcount(zone & attacked);
  index += popcount(zone & attacked & ~defended);
  index += popcount(front & ~board.bbc[side]);
  index += popcount(front & ~(board.bbc[side] & all_pawns(board)));
  index += advance_table[psq_map[side][king_square]];
  return king_safety_penalty[std::min(index, MAX_SAFETY_INDEX)];
}

int16_t static_evaluation(const board_t &board, sides side_to_move, int /*alpha*/, int /*beta*/) {
  eval_state_t e;
  e.mat = held_material(board, WHITE) - held_material(board, BLACK);
  piece_loop(board, e);
  const int pawns = evaluate_pawns(board, WHITE) - evaluate_pawns(board, BLACK);
  e.mob /= MOBILITY_DIVISOR;
  rooks_on_open_files(board, e);
  material_corrections(board, e);
  const int heavy[2] = {heavy_pieces(board, e, WHITE), heavy_pieces(board, e, BLACK)};
  few_pieces_and_pawns(board, e);
  drawish_material(board, e);

  int ev = 0, positional = 0, bare = 0;
  if ((e.num_pieces[WHITE] == 1 || e.num_pieces[BLACK] == 1) && bare_king_term(board, e, bare)) {
    ev = e.mat + e.mob + bare;
    positional = bare;
  } else {
    const int ks = king_safety(board, e) * board.rules->weights.king_safety_percent / 100;
    if (board.rules->weights.threat_percent)
      for (int side = WHITE; side <= BLACK; side++) threats(board, e, sides(side));
    e.psq += blended(e);
    ev = e.mat + e.mob + pawns + ks + e.psq;
    positional = e.psq;
  }
  if ((ev > 0 && !e.can_win[WHITE]) || (ev < 0 && !e.can_win[BLACK])) ev = positional;

  const bool no_pawns = all_pawns(board) == 0;
  if (ev > 0 && no_pawns && e.piece_types[BLACK] > 1 && heavy[WHITE] <= 1) ev >>= 1;
  if (ev < 0 && no_pawns && e.piece_types[WHITE] > 1 && heavy[BLACK] <= 1) ev /= 2;

  // Towards the fifty-move draw the score fades to nothing (and stays there).
  if (board.fifty_counter > FIFTY_SCALE_START)
    ev = ev * std::max(0, FIFTY_MOVE_LIMIT + 1 - board.fifty_counter) / FIFTY_FADE_PLIES;

  ev = std::clamp(ev, -EVAL_LIMIT, EVAL_LIMIT);
  return int16_t(side_to_move == WHITE ? ev : -ev);
}

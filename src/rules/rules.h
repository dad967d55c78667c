#pragma once
// The rules of one game: its armies' letters and names, the pawn kind of each side and
// its movement tables, the promotion choices, the pieces a hand may hold, the start
// position, and the evaluation weights and table that differ between games. One constant record
// per game is built at start-up; every board points to the rules of its game.

#include <cstdint>

#include "board/bitboard.h"
#include "board/pieces.h"

// The two ends of the game between which the evaluation blends.
enum game_phases { MIDGAME = 0, ENDGAME = 1, NUM_PHASES = 2 };

// Pawn kinds of the armies.
enum pawn_kinds { ORTHODOX_PAWN = 0, BEROLINA_PAWN = 1, HOPLITE_PAWN = 2 };

struct pawn_tables_t {
  bitboard_t attack[64];    // the squares a pawn on the square attacks
  bitboard_t attacker[64];  // the squares from which a pawn attacks the square
  bitboard_t step[64];      // its moves without capture
  bitboard_t step2[64];     // its double steps from its first rank
};

// The evaluation's weights for one game (each game's set: eval/weights.h).
struct eval_weights_t {
  int32_t piece_value[NUM_PIECE_TYPES];
  int32_t mobility_weight[NUM_PIECE_TYPES];  // per attacked square, in eighths
  // The centre table's share, in percent, in the piece-square bonus of each type; the
  // king's is its pull towards the centre as the enemy army thins out.
  int32_t centre_percent[NUM_PIECE_TYPES];
  int32_t seventh_rank_rook_bonus;
  int32_t rook_pawn_penalty;  // a pawn on the a or h file
  int32_t advance_bonus;      // per rank, Black's pawns where they move otherwise than White's
  int32_t bishop_pair;
  int32_t rook_open_file;
  // Material corrections that depend on the number of pawns on the board.
  int32_t rook_bonus;
  int32_t rook_loss_per_pawn;
  int32_t knight_gain_per_pawn;
  int32_t captain_heavy_weight;
  int32_t captain_loss_per_pawn;
  int32_t captain_penalty;
  int32_t hoplite_gain_per_pawn;  // Spartan: each hoplite weighed against White's pawns
  int32_t hoplite_penalty;
  int32_t lieutenant_gain_per_missing_pawn;
  // Few pieces left: pawns weigh more, and a side short of pawns loses a little.
  int32_t few_pieces_pawn_weight;
  int32_t few_pieces_piece_weight;
  int32_t missing_pawn_penalty;
  int32_t no_pawn_penalty;
  // Passed pawns, and neighbours.
  int32_t passed_per_advance;
  int32_t passed_offset;
  int32_t protected_passer_bonus;
  int32_t pawn_neighbour;
  int32_t king_safety_percent;
  int32_t threat_percent;  // threats against pieces, in percent of their weights
  // 0: mobility counts every square a piece attacks; N: only the squares neither its own
  // pieces hold nor enemy pawns attack, each N times.
  int32_t safe_mobility_scale;
};

struct rules_t {
  const char *name;  // "Spartan chess"
  const char *start_fen;
  const char *xb_pieces;  // "piece" lines the interface needs for this game, or none
  int pawn_kind[NUM_SIDES];
  char piece_letters[NUM_SIDES][14];  // FEN letter of each type, White's and Black's
  char symbols[14];                   // letter of each type in move texts
  const char *piece_name[NUM_PIECE_TYPES];
  uint16_t promotions[NUM_SIDES];              // bit t: a pawn of the side may become type t
  uint16_t hand_pieces;                        // bit t: type t may wait in hand to be gated
  pawn_tables_t pawn;                          // White's pawns (type PAWN)
  pawn_tables_t hoplite;                       // Black's pawns (type HOPLITE)
  bitboard_t passed_pawn_mask[NUM_SIDES][64];  // where enemy pawns stop a pawn passing
  eval_weights_t weights;                      // the evaluation's weights for this game
  // The evaluation's piece-square bonus in the middlegame and in the endgame, built from
  // the weights; where the game has no tables of its own the two are the same.
  int16_t piece_table[NUM_PHASES][NUM_PIECE_TYPES][64];
  bool own_square_tables;  // the game's pieces have tables of their own, not the centre's share
  bool tracks_improving;   // the search prunes by whether the side's static score rose or fell
  bool chess960;           // castling with a king and rooks on any back-rank files, the rook named
};

// The games ------------------------------------------------------------------------
enum game_kinds { STANDARD_GAME, SPARTAN_GAME, SEIRAWAN_GAME, BEROLINA_GAME, NUM_GAMES };

// Builds the four records; needs the movement tables (initialise_movement_tables).
void initialise_rules();
const rules_t &rules_of(game_kinds kind);
// Chess960: the orthodox game from a shuffled back rank, with its castling. It shares the
// orthodox game's kind, weights and network.
const rules_t &chess960_rules();
const rules_t &rules_for(game_kinds kind, bool chess960);

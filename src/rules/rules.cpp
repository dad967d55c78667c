// The rules of the four games, built once at start-up: each game's armies, pawn kinds,
// promotion choices, hand pieces and start position, with the tables they make.

#include "rules/rules.h"

#include <cstring>

#include "eval/eval.h"
#include "eval/weights.h"
#include "rules/movegen.h"

namespace {

struct army_t {
  int white_pawn, black_pawn;
  const char *start_fen;
  const char *name;
  const char *white_pieces, *black_pieces, *symbols;
  const char *name10, *name12;  // the names of types 10 and 12, which differ between games
  uint16_t white_promotions, black_promotions;
  uint16_t hand_pieces;     // types a position may hold in hand (Seirawan's hawk and elephant)
  const char *piece_lines;  // "piece" commands for the interface, or nullptr
};

// The Berolina pawn for the interface, in Betza notation: it moves one square diagonally
// forward (fmF), or two from its first rank without jumping (ifmnA), and captures one
// square straight ahead, en passant too (fceW); "&" gives Black's pawn the same moves.
constexpr const char *BEROLINA_PAWN_PIECE = "piece P& fmFfceWifmnA\n";

constexpr const char *PIECE_NAMES[NUM_PIECE_TYPES] = {
    "Pawn", "Knight", "Bishop", "Rook", "Queen", "King", "Hoplite", "Lieutenant", "Captain", "General", "", "King", ""};

constexpr army_t ARMIES[NUM_GAMES] = {
    {ORTHODOX_PAWN, ORTHODOX_PAWN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Chess", "PNBRQK       ",
     " nbrqkp      ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0x1e, 0, nullptr},
    {ORTHODOX_PAWN, HOPLITE_PAWN, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", "Spartan chess",
     "PNBRQK       ", "      hlcgwk ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0xf80, 0, nullptr},
    {ORTHODOX_PAWN, ORTHODOX_PAWN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq -", "Seirawan chess",
     "PNBRQK    H E", " nbrqkp   h e", " NBRQK LCGHKE", "Hawk", "Elephant", 0x141e, 0x141e,
     (1 << WARLORD) | (1 << MARSHAL), nullptr},
    {BEROLINA_PAWN, BEROLINA_PAWN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Berolina chess",
     "PNBRQK       ", " nbrqkp      ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0x1e, 0, BEROLINA_PAWN_PIECE},
};

rules_t all_rules[NUM_GAMES];
rules_t fischer_random_rules;

void build_rules(rules_t &rules, game_kinds kind, const army_t &army, const eval_weights_t &weights) {
  rules.name = army.name;
  rules.start_fen = army.start_fen;
  rules.xb_pieces = army.piece_lines;
  memcpy(rules.piece_letters[WHITE], army.white_pieces, sizeof rules.piece_letters[WHITE]);
  memcpy(rules.piece_letters[BLACK], army.black_pieces, sizeof rules.piece_letters[BLACK]);
  memcpy(rules.symbols, army.symbols, sizeof rules.symbols);
  for (int type = 0; type < NUM_PIECE_TYPES; type++) rules.piece_name[type] = PIECE_NAMES[type];
  rules.piece_name[WARLORD] = army.name10;
  rules.piece_name[MARSHAL] = army.name12;
  rules.promotions[WHITE] = army.white_promotions;
  rules.promotions[BLACK] = army.black_promotions;
  rules.hand_pieces = army.hand_pieces;
  build_pawn_tables(rules, army.white_pawn, army.black_pawn);
  rules.weights = weights;
  rules.own_square_tables = kind == STANDARD_GAME || kind == SEIRAWAN_GAME;
  rules.tracks_improving = kind == STANDARD_GAME || kind == SEIRAWAN_GAME;
  build_evaluation_table(rules);
}

}  // namespace

void initialise_rules() {
  for (int kind = 0; kind < NUM_GAMES; kind++)
    build_rules(all_rules[kind], game_kinds(kind), ARMIES[kind], game_eval_weights[kind]);
  fischer_random_rules = all_rules[STANDARD_GAME];
  fischer_random_rules.name = "Chess960";
  fischer_random_rules.chess960 = true;
}

const rules_t &rules_of(game_kinds kind) { return all_rules[kind]; }
const rules_t &chess960_rules() { return fischer_random_rules; }
const rules_t &rules_for(game_kinds kind, bool chess960) {
  return chess960 && kind == STANDARD_GAME ? fischer_random_rules : all_rules[kind];
}

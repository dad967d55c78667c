// The four games: each constructor builds a game record and installs its armies'
// movement tables, start position, name, piece letters and promotion choices.

#include <cstring>

#include "evaluate.h"
#include "movegen.h"
#include "tolvaren.h"

const char *standard_variants[] = {"normal", "spartan", "seirawan", "berolina", nullptr};

namespace {

struct variant_t {
  int white_pawn, black_pawn;
  const char *start_fen;
  const char *name;
  const char *white_pieces, *black_pieces, *symbols;
  const char *name10, *name12;
  uint16_t white_promotions, black_promotions;
  uint16_t hand_pieces;     // types a position may hold in hand (Seirawan's hawk and elephant)
  const char *piece_lines;  // "piece" commands for the interface, or nullptr
};

// The Berolina pawn for the interface, in Betza notation: it moves one square diagonally
// forward (fmF), or two from its first rank without jumping (ifmnA), and captures one
// square straight ahead, en passant too (fceW); "&" gives Black's pawn the same moves.
constexpr const char *BEROLINA_PAWN_PIECE = "piece P& fmFfceWifmnA\n";

constexpr variant_t STANDARD = {ORTHODOX_PAWN,
                                ORTHODOX_PAWN,
                                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                                "Chess",
                                "PNBRQK       ",
                                " nbrqkp      ",
                                " NBRQK LCGWKM",
                                "Warlord",
                                "R+N",
                                0x1e,
                                0x1e,
                                0,
                                nullptr};
constexpr variant_t SEIRAWAN = {
    ORTHODOX_PAWN,    ORTHODOX_PAWN,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq -",
    "Seirawan chess", "PNBRQK    H E", " nbrqkp   h e",
    " NBRQK LCGHKE",  "Hawk",          "Elephant",
    0x141e,           0x141e,          (1 << WARLORD) | (1 << MARSHAL),
    nullptr};
constexpr variant_t BEROLINA = {BEROLINA_PAWN,
                                BEROLINA_PAWN,
                                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                                "Berolina chess",
                                "PNBRQK       ",
                                " nbrqkp      ",
                                " NBRQK LCGWKM",
                                "Warlord",
                                "R+N",
                                0x1e,
                                0x1e,
                                0,
                                BEROLINA_PAWN_PIECE};
constexpr variant_t SPARTAN = {ORTHODOX_PAWN,
                               HOPLITE_PAWN,
                               "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",
                               "Spartan chess",
                               "PNBRQK       ",
                               "      hlcgwk ",
                               " NBRQK LCGWKM",
                               "Warlord",
                               "R+N",
                               0x1e,
                               0xf80,
                               0,
                               nullptr};

game_t *create_variant_game(const variant_t &variant) {
  game_t *game = create_game();
  if (!game) return nullptr;
  initialise_movement_tables(variant.white_pawn, variant.black_pawn);
  initialise_evaluation();
  replace_text(game->start_fen, variant.start_fen);
  replace_text(game->name, variant.name);
  memcpy(white_piece_string, variant.white_pieces, 14);
  memcpy(black_piece_string, variant.black_pieces, 14);
  memcpy(piece_symbol_string, variant.symbols, 14);
  piece_name[WARLORD] = variant.name10;
  piece_name[MARSHAL] = variant.name12;
  promotion_options[WHITE] = variant.white_promotions;
  promotion_options[BLACK] = variant.black_promotions;
  hand_options = variant.hand_pieces;
  game->xb_pieces = variant.piece_lines;
  return game;
}

struct variant_name_t {
  const char *name;
  variant_constructor_t constructor;
};

// Tried in this order; the first name found in the line decides.
constexpr variant_name_t variant_names[] = {
    {"normal", create_standard_game}, {"fischerandom", nullptr},        {"berolina", create_berolina_game},
    {"pocketknight", nullptr},        {"spartan", create_spartan_game}, {"seirawan", create_seirawan_game},
};

}  // namespace

game_t *create_standard_game() { return create_variant_game(STANDARD); }
game_t *create_seirawan_game() { return create_variant_game(SEIRAWAN); }
game_t *create_berolina_game() { return create_variant_game(BEROLINA); }
game_t *create_spartan_game() { return create_variant_game(SPARTAN); }

variant_constructor_t variant_by_name(const char *line) {
  for (const variant_name_t &entry : variant_names)
    if (strstr(line, entry.name)) return entry.constructor;
  return nullptr;
}

// The games: each constructor builds a game record that points to its game's rules.

#include <cstring>

#include "rules/rules.h"
#include "xboard/xboard.h"

namespace {

struct variant_name_t {
  const char *name;
  variant_constructor_t constructor;
};

// Tried in this order; the first name found in the line decides.
constexpr variant_name_t variant_names[] = {
    {"normal", create_standard_game}, {"fischerandom", create_chess960_game}, {"berolina", create_berolina_game},
    {"pocketknight", nullptr},        {"spartan", create_spartan_game},       {"seirawan", create_seirawan_game},
};

}  // namespace

game_t *create_standard_game() { return create_variant_game(rules_of(STANDARD_GAME)); }
game_t *create_seirawan_game() { return create_variant_game(rules_of(SEIRAWAN_GAME)); }
game_t *create_berolina_game() { return create_variant_game(rules_of(BEROLINA_GAME)); }
game_t *create_spartan_game() { return create_variant_game(rules_of(SPARTAN_GAME)); }
game_t *create_chess960_game() { return create_variant_game(chess960_rules()); }

variant_constructor_t variant_by_name(const char *line) {
  for (const variant_name_t &entry : variant_names)
    if (strstr(line, entry.name)) return entry.constructor;
  return nullptr;
}

// Playing strength: the skill levels and the Elo scale they were measured on.

#include <algorithm>
#include <iterator>

#include "interface/interface.h"

namespace {

// The levels' ratings as measured at 10 s + 0.1 s in orthodox chess (the README has the
// matches): levels 8, 12, 16 and 20 against Fairy-Max and Sjaak II on their published
// ratings, the lower ones level against level, down from level 8. The ratings between two
// measured levels are played between them.
struct level_rating_t {
  int level;
  int elo;
};
constexpr level_rating_t LEVEL_RATINGS[] = {
    {0, MIN_PLAYING_ELO},
    {2, 1100},
    {4, 1250},
    {6, 1530},
    {8, 1630},
    {12, 2235},
    {16, 2300},
    {MAX_SKILL_LEVEL, MAX_PLAYING_ELO},
};
static_assert(std::is_sorted(std::begin(LEVEL_RATINGS), std::end(LEVEL_RATINGS),
                             [](const level_rating_t &a, const level_rating_t &b) { return a.elo < b.elo; }));

}  // namespace

int skill_for_elo(int elo) {
  elo = std::clamp(elo, MIN_PLAYING_ELO, MAX_PLAYING_ELO);
  const level_rating_t *above = std::find_if(std::begin(LEVEL_RATINGS), std::end(LEVEL_RATINGS),
                                             [elo](const level_rating_t &point) { return point.elo >= elo; });
  if (above == std::begin(LEVEL_RATINGS)) return 100 * above->level;
  const level_rating_t *below = above - 1;
  return 100 * below->level + 100 * (above->level - below->level) * (elo - below->elo) / (above->elo - below->elo);
}

void apply_strength(search_limits_t &limits, const strength_t &strength) {
  const int hundredths = strength.limited ? skill_for_elo(strength.elo) : 100 * strength.skill_level;
  limits.skill_level = std::clamp(hundredths / 100, 0, MAX_SKILL_LEVEL);
  limits.skill_fraction = limits.skill_level < MAX_SKILL_LEVEL ? hundredths % 100 : 0;
}

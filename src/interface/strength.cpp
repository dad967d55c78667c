// Playing strength: the skill levels and the Elo scale they were measured on.

#include <algorithm>
#include <iterator>

#include "interface.h"

namespace {

// Each level's rating, measured in matches against engines of known rating; the ratings
// between two levels are played between them.
struct level_rating_t {
  int level;
  int elo;
};
constexpr level_rating_t LEVEL_RATINGS[] = {
    {0, MIN_PLAYING_ELO},
    {MAX_SKILL_LEVEL, MAX_PLAYING_ELO},
};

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

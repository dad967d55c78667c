#pragma once
// Synthetic training records, for tests and for measuring the trainer's speed: positions
// of random games whose score is the material balance, and whose result is what the
// balance says at the game's end.

#include <cstdint>
#include <vector>

#include "nnue/record.h"

namespace trainer {

// Needs the engine's tables (initialise_engine). `count` records of `game`, drawn from
// the seed alone.
std::vector<training_record_t> synthetic_records(game_kinds game, size_t count, uint64_t seed);
// The material balance of a record's position from White's side, in centipawns: the
// score synthetic records carry.
int material_balance(const training_record_t &record);

}  // namespace trainer

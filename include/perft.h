#pragma once
// Counting the legal move paths of a given length.

#include <cstdint>

struct game_t;

// Counting move paths ------------------------------------------------------------------
uint64_t perft(game_t *game, int depth);

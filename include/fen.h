#pragma once
// Setting up a position from FEN.

struct game_t;

// Positions ----------------------------------------------------------------------------
void setup_fen_position(game_t *game, const char *str);

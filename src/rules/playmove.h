#pragma once
// Playing and taking back moves on a game record, with its history.

#include <cstdint>

#include "board/move.h"

struct game_t;

// Playing and taking back moves --------------------------------------------------------
void playmove(game_t *game, move_t move);
void play_null_move(game_t *game);
void takeback(game_t *game);
void reserve_history(game_t *game, uint32_t plies);
bool move_is_legal_after(const game_t *game, move_t move);
// Whether `move` is a generated move of the position that leaves the mover safe.
bool move_is_legal_here(game_t *game, move_t move);
// Whether the side to move has a legal move at all.
bool has_legal_move(game_t *game);

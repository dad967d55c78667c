#pragma once
// Setting up a position from FEN, and checking one from outside before it is set up.

struct game_t;
struct board_t;
struct rules_t;

// Positions ----------------------------------------------------------------------------
void setup_fen_position(game_t *game, const char *str);

// What is wrong with the form of a FEN for a game of these rules, or none: the board of
// eight ranks of eight squares with the game's letters, the hand in brackets, then the
// side to move and, optionally, castling (with gating files where pieces wait in hand),
// en passant and the two counters.
const char *fen_text_fault(const rules_t &rules, const char *fen);
// What makes a set-up position one no game can reach, or none: kings missing or too
// many, a pawn on the first or last rank, the side not to move in check.
const char *position_fault(const board_t &board);
// What keeps a FEN from setting up a game of these rules, or none: a fault of its form,
// else one of the position it describes.
const char *fen_fault(const rules_t &rules, const char *fen);

#pragma once
// Move texts: the move word (board/move.h) in the letters of a game.

#include <string>

#include "board/move.h"

struct rules_t;

// Move texts use the letters of the game whose rules are given.
// Coordinate-style text (" e2-e4", "Ng1-f3", "O-O", "H@e4", "Ke1-f2/Ee1").
std::string move_string(const rules_t &rules, move_t move);
// The text the interface sends and expects: e2e4, e7e8q, g1f3h, h1e1h, d2c1k; e1h1 for a
// Chess960 castling.
std::string move_coordinates(const rules_t &rules, move_t move);

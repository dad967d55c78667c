#pragma once
// The networks the engine plays with, one a game at most: the one built into the binary,
// or one loaded from a file for that game, which stays with its game until another file
// or the embedded one replaces it.

#include <string>
#include <string_view>

#include "nnue/network.h"
#include "rules/rules.h"

// Start-up: decodes the embedded networks (needs the feature layouts). One that does not
// decode leaves its game without a network.
void initialise_networks();

// The game's network: the loaded one, else the embedded one; none when it has neither.
const network_t *game_network(game_kinds game);
// Where the game's network comes from: the file loaded, or the embedded file's name;
// empty when it has none.
std::string game_network_name(game_kinds game);

// Reads a network file. On success fills `network` and returns none; else returns what is
// wrong (missing, unreadable, not a network, damaged) and leaves `network` as it was.
const char *read_network_file(const std::string &path, network_t &network);
// Whether the network's hidden values stay in 16 bits in every position: none, or why not.
const char *check_hidden_range(const network_t &network);

// Loads the file for `game`: empty, with the network in use for the game from then on;
// else what is wrong, with the game's network as it was.
std::string load_game_network(game_kinds game, const std::string &path);
// Goes back to the embedded network (or none) for the game.
void unload_game_network(game_kinds game);
// Why the game's embedded network was refused, the first time it is asked; none after
// that, and for a game whose embedded network is sound or which has none.
const char *embedded_network_problem(game_kinds game);

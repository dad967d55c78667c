#pragma once
// The network files built into the binary from the nets folder (cmake/embed_networks.cmake
// writes their table), at most one a game.

#include <cstddef>

#include "rules/rules.h"

struct embedded_network_t {
  const char *name;  // nn-<hash>.tvnn
  game_kinds game;   // as its header names it
  const unsigned char *bytes;
  size_t size;
};

extern const embedded_network_t embedded_networks[];
extern const int embedded_network_count;

#pragma once
// Position keys: a random number for each piece on each square, for en passant, for
// pieces in hand and for the side to move.

#include <cstdint>

// Position keys ------------------------------------------------------------------------
inline constexpr uint32_t HASH_KEY_SEED = 0x1422CE55;
extern uint64_t piece_key[16][2][64];
extern uint64_t en_passant_key[64];
extern uint64_t holding_key[2][16];
extern uint64_t side_to_move_key;
void initialise_hash_keys();

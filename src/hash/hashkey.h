#pragma once
// Position keys: a random number for each piece on each square, for en passant, for
// pieces in hand, for the side to move, for each castling and for each square a piece
// may still be gated on.

#include <cstdint>

// Position keys ------------------------------------------------------------------------
inline constexpr uint32_t HASH_KEY_SEED = 0x1422CE55;
extern uint64_t piece_key[16][2][64];
extern uint64_t en_passant_key[64];
extern uint64_t holding_key[2][16];
extern uint64_t side_to_move_key;
extern uint64_t castling_key[2][2];  // by side: the short castling, the long one
extern uint64_t gating_key[64];
void initialise_hash_keys();

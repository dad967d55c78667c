#pragma once
// The network's output from its two hidden halves, exactly as network.h writes the
// formula: a plain reference, and the fast version the engine uses, which gives the same
// number for every network and every pair of halves.
//
// The fast version takes the instructions the processor has, chosen once at start-up:
// AVX2 where the processor has it, else SSE2 (every x86-64 processor); elsewhere the
// reference. Under SCReLU it squares in 16-bit lanes, as clamp(h) * w then times clamp(h),
// which holds only while |w| <= NNUE_NARROW_WEIGHT; a network with a larger output weight
// takes a path with 32-bit products instead. Sums run in 32-bit lanes, which cannot
// overflow over one half (see inference.cpp), and end in 64 bits.

#include <cstdint>

#include "nnue/network.h"

// The largest output weight whose product with any clamped value fits 16 bits.
inline constexpr int NNUE_NARROW_WEIGHT = 32767 / NNUE_QA;

// The network's score, centipawns for the side to move, from the hidden values of the
// side to move (`us`) and of the other side (`them`), before any clamp.
int64_t network_output_reference(const network_t &network, const int16_t *us, const int16_t *them);
// The same number, faster. `narrow` says every output weight is within
// NNUE_NARROW_WEIGHT (output_weights_are_narrow).
int64_t network_output(const network_t &network, bool narrow, const int16_t *us, const int16_t *them);
bool output_weights_are_narrow(const network_t &network);

// Adds the rows of the `added` inputs to `from` and takes those of `removed` off, into
// `to` (which may be `from`): one half of an accumulator.
void update_hidden(const network_t &network, const int16_t *from, int16_t *to, const uint16_t *added, int added_count,
                   const uint16_t *removed, int removed_count);

// The instructions the fast version uses: "avx2", "sse2" or "plain".
const char *inference_instructions();
// Makes the fast version use the plain loops, or the best the processor has again: for
// the tests, which compare every version on this processor.
enum class inference_kernel_t { BEST, SSE2, PLAIN };
bool select_inference_kernel(inference_kernel_t kernel);

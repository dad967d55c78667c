// The network's output and the updates of its hidden values: the reference, the plain
// loops, and the SSE2 and AVX2 versions, picked once by what the processor has.
//
// Why the 32-bit lanes cannot overflow: a lane adds one product pair per step, each
// product clamp(h) * (clamp(h) * w) or clamp(h) * w at most 255 * 32767 in size, so a pair
// is below 2^24; a lane takes at most 2 * NNUE_HIDDEN / 8 = 64 pairs (SSE2, both halves),
// below 2^30. The lanes' total may pass 2^31 and is summed in 64 bits.

#include "nnue/inference.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NNUE_X86 1
#else
#define NNUE_X86 0
#endif

namespace {

static_assert(NNUE_HIDDEN % 16 == 0, "the vector loops take 16 lanes at a time");
// A clamped value times a narrow weight must fit a signed 16-bit lane, because the squared vector
// path keeps only the low 16 bits of that product.
static_assert(NNUE_NARROW_WEIGHT * NNUE_QA <= 32767);

// The score from the output layer's sum, as network.h writes it.
int64_t scale_output(const network_t &network, int64_t out) {
  // Squaring leaves one more factor of NNUE_QA in the sum than the bias carries, so it is divided
  // out before the bias is added. Integer division drops the fraction, so changing the order of
  // these steps would change scores.
  if (network.activation == SCRELU) return (out / NNUE_QA + network.output_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB);
  return (out + network.output_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB);
}

int32_t clamped(int16_t h) { return std::clamp<int32_t>(h, 0, NNUE_QA); }

// Plain loops ------------------------------------------------------------------------------

// The hidden values of one view, tile by tile, so that a tile stays in registers while
// the inputs' rows are added and taken off.
[[gnu::always_inline]] inline void update_lanes(const network_t &network, const int16_t *from, int16_t *to,
                                                const uint16_t *added, int added_count, const uint16_t *removed,
                                                int removed_count) {
  // Tiles are read and written whole, so NNUE_HIDDEN must be a multiple of 64, a stricter rule
  // than the 16 asserted above. Each tile is loaded in full before it is stored.
  constexpr int TILE = 64;
  for (int base = 0; base < NNUE_HIDDEN; base += TILE) {
    int16_t tile[TILE];
    for (int k = 0; k < TILE; k++) tile[k] = from[base + k];
    for (int n = 0; n < added_count; n++) {
      // Each input owns NNUE_HIDDEN consecutive weights; `base` picks the part of that row that
      // belongs to this tile.
      const int16_t *row = network.feature_weights + size_t(added[n]) * NNUE_HIDDEN + base;
      // Sums wrap at 16 bits, and adding and subtracting undo each other exactly even then. So the
      // order of the rows does not matter, and an update along a move gives the same values as a
      // refresh.
      for (int k = 0; k < TILE; k++) tile[k] = int16_t(tile[k] + row[k]);
    }
    for (int n = 0; n < removed_count; n++) {
      const int16_t *row = network.feature_weights + size_t(removed[n]) * NNUE_HIDDEN + base;
      for (int k = 0; k < TILE; k++) tile[k] = int16_t(tile[k] - row[k]);
    }
    for (int k = 0; k < TILE; k++) to[base + k] = tile[k];
  }
}

// SCReLU with any output weight: each product clamp(h)^2 * w fits 32 bits.
[[gnu::always_inline]] inline int64_t wide_screlu_sum(const network_t &network, const int16_t *us,
                                                      const int16_t *them) {
  int64_t out = 0;
  const int16_t *weights = network.output_weights;
  for (int j = 0; j < NNUE_HIDDEN; j++) {
    const int32_t a = clamped(us[j]), b = clamped(them[j]);
    // With the clamp at 255 the largest product is 255 * 255 * 32768 = 2130739200, just under
    // 2^31. Two of them would not fit, so each is widened before the addition.
    out += int64_t(a * a * weights[j]) + int64_t(b * b * weights[NNUE_HIDDEN + j]);
  }
  return out;
}

void update_plain(const network_t &network, const int16_t *from, int16_t *to, const uint16_t *added, int added_count,
                  const uint16_t *removed, int removed_count) {
  update_lanes(network, from, to, added, added_count, removed, removed_count);
}

// The narrow flag is ignored: the reference sums in 64 bits and takes weights of any size.
int64_t output_plain(const network_t &network, bool, const int16_t *us, const int16_t *them) {
  return network_output_reference(network, us, them);
}

#if NNUE_X86

// SSE2 -------------------------------------------------------------------------------------

int64_t sum_lanes(__m128i sum) {
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(lanes), sum);
  // Widening the first lane makes the whole chain of additions 64-bit, as it runs from left to
  // right.
  return int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}

// One half's share of the output sum, 8 values a step.
__m128i half_sum_sse2(const int16_t *hidden, const int16_t *weights, bool squared, __m128i sum) {
  const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(NNUE_QA);
  for (int j = 0; j < NNUE_HIDDEN; j += 8) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hidden + j));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + j));
    const __m128i v = _mm_min_epi16(_mm_max_epi16(h, zero), top);
    // The squared form computes (v * w) * v, not (v * v) * w, as v * v can reach 65025 and
    // overflow a signed 16-bit lane. For v = 200 and w = -100, the first product -20000 fits, and
    // madd multiplies it by 200 to get -4000000, then adds the neighbouring lane's product.
    sum = _mm_add_epi32(sum, squared ? _mm_madd_epi16(_mm_mullo_epi16(v, w), v) : _mm_madd_epi16(v, w));
  }
  return sum;
}

int64_t output_sse2(const network_t &network, bool narrow, const int16_t *us, const int16_t *them) {
  const bool squared = network.activation == SCRELU;
  // Wide weights would lose high bits in the 16-bit product, so they take the scalar loop. The
  // unsquared activation needs no such check, since madd multiplies straight into 32 bits.
  if (squared && !narrow) return scale_output(network, wide_screlu_sum(network, us, them));
  __m128i sum = _mm_setzero_si128();
  sum = half_sum_sse2(us, network.output_weights, squared, sum);
  // The second half of the output weights belongs to `them`, so swapping the two views gives a
  // different score.
  sum = half_sum_sse2(them, network.output_weights + NNUE_HIDDEN, squared, sum);
  return scale_output(network, sum_lanes(sum));
}

// AVX2 -------------------------------------------------------------------------------------

[[gnu::target("avx2")]] int64_t sum_lanes_avx2(__m256i sum) {
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sum);
  int64_t total = 0;
  for (const int32_t lane : lanes) total += lane;
  return total;
}

[[gnu::target("avx2")]] __m256i half_sum_avx2(const int16_t *hidden, const int16_t *weights, bool squared,
                                              __m256i sum) {
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(NNUE_QA);
  for (int j = 0; j < NNUE_HIDDEN; j += 16) {
    const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hidden + j));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights + j));
    const __m256i v = _mm256_min_epi16(_mm256_max_epi16(h, zero), top);
    sum = _mm256_add_epi32(sum, squared ? _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v) : _mm256_madd_epi16(v, w));
  }
  return sum;
}

// The always-inlined loop is compiled again inside this function with AVX2 enabled, so the
// compiler may vectorise it with wider registers; the arithmetic is the same. update_avx2 does
// likewise for update_lanes.
[[gnu::target("avx2")]] int64_t wide_screlu_avx2(const network_t &network, const int16_t *us, const int16_t *them) {
  return wide_screlu_sum(network, us, them);
}

[[gnu::target("avx2")]] int64_t output_avx2(const network_t &network, bool narrow, const int16_t *us,
                                            const int16_t *them) {
  const bool squared = network.activation == SCRELU;
  if (squared && !narrow) return scale_output(network, wide_screlu_avx2(network, us, them));
  __m256i sum = _mm256_setzero_si256();
  sum = half_sum_avx2(us, network.output_weights, squared, sum);
  sum = half_sum_avx2(them, network.output_weights + NNUE_HIDDEN, squared, sum);
  return scale_output(network, sum_lanes_avx2(sum));
}

[[gnu::target("avx2")]] void update_avx2(const network_t &network, const int16_t *from, int16_t *to,
                                         const uint16_t *added, int added_count, const uint16_t *removed,
                                         int removed_count) {
  update_lanes(network, from, to, added, added_count, removed, removed_count);
}

bool has_avx2() {
  // The kernels are chosen during static initialisation, when the compiler's own processor
  // detection may not have run yet, so it is started explicitly before the query.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif

// The versions in use -------------------------------------------------------------------------

using output_kernel_t = int64_t (*)(const network_t &, bool, const int16_t *, const int16_t *);
using update_kernel_t = void (*)(const network_t &, const int16_t *, int16_t *, const uint16_t *, int, const uint16_t *,
                                 int);

// One matched set, replaced as a whole. Every output kernel must give the same score for the same
// input, provided the narrow flag is true to the weights.
struct kernels_t {
  output_kernel_t output;
  update_kernel_t update;
  const char *name;
};

kernels_t best_kernels() {
#if NNUE_X86
  if (has_avx2()) return {output_avx2, update_avx2, "avx2"};
  return {output_sse2, update_plain, "sse2"};
#else
  return {output_plain, update_plain, "plain"};
#endif
}

// Plain shared state without a lock: it must not be replaced while another thread evaluates, and
// other static initialisers must not rely on it being set already.
kernels_t kernels = best_kernels();

}  // namespace

int64_t network_output_reference(const network_t &network, const int16_t *us, const int16_t *them) {
  int64_t out = 0;
  for (int j = 0; j < NNUE_HIDDEN; j++) {
    // 64-bit values leave room for the square times the weight and for the running sum, whatever
    // the weights are.
    int64_t a = clamped(us[j]), b = clamped(them[j]);
    if (network.activation == SCRELU) {
      a *= a;
      b *= b;
    }
    out += a * network.output_weights[j] + b * network.output_weights[NNUE_HIDDEN + j];
  }
  return scale_output(network, out);
}

int64_t network_output(const network_t &network, bool narrow, const int16_t *us, const int16_t *them) {
  return kernels.output(network, narrow, us, them);
}

// Scans both halves of the output weights, so reset_accumulators does it once per search and keeps
// the answer in the stack. The answer holds only while the weights stay unchanged; a wrong true
// would let the 16-bit products wrap.
bool output_weights_are_narrow(const network_t &network) {
  return std::all_of(network.output_weights, network.output_weights + 2 * NNUE_HIDDEN,
                     [](int16_t w) { return w >= -NNUE_NARROW_WEIGHT && w <= NNUE_NARROW_WEIGHT; });
}

void update_hidden(const network_t &network, const int16_t *from, int16_t *to, const uint16_t *added, int added_count,
                   const uint16_t *removed, int removed_count) {
  kernels.update(network, from, to, added, added_count, removed, removed_count);
}

const char *inference_instructions() { return kernels.name; }

// Returns false and leaves the current kernels in place when the requested set is not built for
// this platform. The SSE2 set pairs its own output code with the plain update loop.
bool select_inference_kernel(inference_kernel_t kernel) {
  switch (kernel) {
    case inference_kernel_t::BEST: kernels = best_kernels(); return true;
    case inference_kernel_t::SSE2:
#if NNUE_X86
      kernels = {output_sse2, update_plain, "sse2"};
      return true;
#else
      return false;
#endif
    case inference_kernel_t::PLAIN: kernels = {output_plain, update_plain, "plain"}; return true;
  }
  // Reached only by a value outside the enumerators handled above.
  return false;
}

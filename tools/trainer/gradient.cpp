// The forward and backward passes over the records of a batch. The hidden layer is worked
// on eight floats at a time (the compiler's vector type); the two entry points are built
// for AVX2 as well and pick it where the processor has it.

#include "gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The vector helpers are inlined, never called across files: no ABI to keep.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace trainer {
namespace {

// Runs each record through the network and, for training, sends the loss's slope back into a
// gradient laid out as the weights are. A record becomes a sample, the forward pass keeps its
// hidden values, the loss gives a slope at the output, and the backward pass spreads that slope
// over the weights that took part. Results are added to what the gradient already holds, so it
// must be cleared for the model first. The model is only read; the sums are the caller's own.
constexpr int PREFETCH_DISTANCE = 8;  // records ahead whose bytes are asked for early

// Eight floats: one AVX2 register, two SSE ones in the build without AVX2.
using vec_t = float __attribute__((vector_size(32)));
constexpr int WIDTH = 8, VECTORS = HIDDEN / WIDTH;
static_assert(HIDDEN % WIDTH == 0);

// memcpy lets `p` have any alignment; the weights sit in plain float vectors, which promise no
// 32-byte boundary.
[[gnu::always_inline]] inline vec_t load(const float *p) {
  vec_t v;
  memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(float *p, vec_t v) { memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline void add_to(float *p, vec_t v) { store(p, load(p) + v); }
[[gnu::always_inline]] inline float horizontal_sum(vec_t v) {
  float sum = 0;
  for (int k = 0; k < WIDTH; k++) sum += v[k];
  return sum;
}

// What the backward pass needs from the forward pass. `hidden` is kept before clamping, since the
// clamped value no longer tells whether a unit was at its limit.
struct forward_t {
  vec_t hidden[2][VECTORS];
  vec_t active[2][VECTORS];
  float output;  // the network's output (the evaluation over SCALE)
};

// The activation is a template argument so that the choice is made at compile time and not inside
// the loop over the vectors.
template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void forward(const model_t &model, const sample_t &sample, forward_t &f) {
  const float *w = model.weights.data();
  const float *bias = w + feature_bias_at(model.inputs), *output_weights = w + output_weights_at(model.inputs);
  const vec_t zero = {}, one = zero + 1.0f;
  vec_t sum = zero;
  for (int view = 0; view < 2; view++) {
    vec_t *hidden = f.hidden[view], *active = f.active[view];
    // Both views start from the same bias and add rows of the same table. An input that is on
    // counts as 1, so its row is added without a multiplication.
    for (int v = 0; v < VECTORS; v++) hidden[v] = load(bias + v * WIDTH);
    for (int n = 0; n < sample.count[view]; n++) {
      const float *row = w + size_t(sample.features[view][n]) * HIDDEN;
      for (int v = 0; v < VECTORS; v++) hidden[v] += load(row + v * WIDTH);
    }
    // The output weights come in two halves: the first for the side to move's view, the second for
    // the other's.
    const float *out = output_weights + view * HIDDEN;
    for (int v = 0; v < VECTORS; v++) {
      // Comparing vectors gives a mask, and ?: picks lane by lane. A hidden value of 0.5 stays
      // 0.5, or becomes 0.25 under SCRELU; 1.3 becomes 1 under both.
      vec_t a = hidden[v] < zero ? zero : hidden[v];
      a = a > one ? one : a;
      if (ACTIVATION == SCRELU) a *= a;
      active[v] = a;
      sum += a * load(out + v * WIDTH);
    }
  }
  f.output = w[output_bias_at(model.inputs)] + horizontal_sum(sum);
}

[[gnu::always_inline]] inline float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The loss of the sample and its derivative by the network's output.
[[gnu::always_inline]] inline float loss_of(float output, float target, const loss_options_t &options, float &slope) {
  // The output is the evaluation over NNUE_SCALE, so this one factor takes it to centipawns and
  // then to the logistic's unit.
  const float scale = float(NNUE_SCALE) / options.k;
  const float p = sigmoid(output * scale), error = p - target;
  // The chain rule through the square, the sigmoid and the scale. At output 0 and target 0.625, p
  // is 0.5 and the error -0.125, so the slope is -0.0625 * scale: raising the output lowers the
  // loss.
  slope = 2.0f * error * p * (1.0f - p) * scale;
  return error * error;
}

// Must follow forward() on the same model and sample, as it trusts `f` to hold their values. It
// adds to the gradient and overwrites nothing there.
template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void backward(const model_t &model, const sample_t &sample, const forward_t &f,
                                            float slope, gradient_t &gradient) {
  const float *output_weights = model.weights.data() + output_weights_at(model.inputs);
  float *g = gradient.weights.data();
  float *bias_gradient = g + feature_bias_at(model.inputs);
  float *output_gradient = g + output_weights_at(model.inputs);
  g[output_bias_at(model.inputs)] += slope;
  const vec_t zero = {}, one = zero + 1.0f;
  vec_t delta[2][VECTORS];
  for (int view = 0; view < 2; view++) {
    const float *out = output_weights + view * HIDDEN;
    float *out_gradient = output_gradient + view * HIDDEN;
    for (int v = 0; v < VECTORS; v++) {
      const vec_t h = f.hidden[view][v];
      add_to(out_gradient + v * WIDTH, slope * f.active[view][v]);
      // The square's derivative uses the unclamped value, which equals the clamped one wherever
      // the result is kept.
      const vec_t derivative = ACTIVATION == SCRELU ? 2.0f * h : one;
      const vec_t d = slope * load(out + v * WIDTH) * derivative;
      // A unit at or beyond a limit does not react to small changes, so nothing flows back through
      // it.
      delta[view][v] = h > zero && h < one ? d : zero;
    }
  }
  // The two views share the biases, so each bias receives the sum of both deltas.
  for (int v = 0; v < VECTORS; v++) add_to(bias_gradient + v * WIDTH, delta[0][v] + delta[1][v]);
  for (int view = 0; view < 2; view++)
    for (int n = 0; n < sample.count[view]; n++) {
      const int feature = sample.features[view][n];
      // Each row of an input left at 0 here is still all zero since the gradient was cleared. A
      // new path that writes a row must set this mark too.
      gradient.touched[feature] = 1;
      float *row = g + size_t(feature) * HIDDEN;
      for (int v = 0; v < VECTORS; v++) add_to(row + v * WIDTH, delta[view][v]);
    }
}

// Records are visited in shuffled order, which the processor cannot foresee. The last few of a
// batch have nothing ahead to ask for.
[[gnu::always_inline]] inline void prefetch(const record_set_t &set, const uint32_t *numbers, size_t n, size_t count) {
  if (n + PREFETCH_DISTANCE < count) __builtin_prefetch(&record_at(set, numbers[n + PREFETCH_DISTANCE]));
}

template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void accumulate_with(const model_t &model, const record_set_t &set,
                                                   const uint32_t *numbers, size_t count, const loss_options_t &options,
                                                   gradient_t &gradient) {
  sample_t sample;
  forward_t f;
  // Summed as a double, since adding many small losses in a float would lose digits.
  double loss = 0;
  for (size_t n = 0; n < count; n++) {
    prefetch(set, numbers, n, count);
    make_sample(record_at(set, numbers[n]), sample);
    forward<ACTIVATION>(model, sample, f);
    float slope;
    loss += loss_of(f.output, sample_target(sample, options.lambda, options.k), options, slope);
    backward<ACTIVATION>(model, sample, f, slope, gradient);
  }
  gradient.loss += loss;
}

template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline double loss_with(const model_t &model, const record_set_t &set, const uint32_t *numbers,
                                               size_t count, const loss_options_t &options) {
  sample_t sample;
  forward_t f;
  double loss = 0;
  for (size_t n = 0; n < count; n++) {
    prefetch(set, numbers, n, count);
    make_sample(record_at(set, numbers[n]), sample);
    forward<ACTIVATION>(model, sample, f);
    float slope;
    loss += loss_of(f.output, sample_target(sample, options.lambda, options.k), options, slope);
  }
  return loss;
}

}  // namespace

// backward() indexes both vectors without checking, so their sizes must come from the model being
// trained. Calling this again for the same model only zeroes them.
void clear_gradient(gradient_t &gradient, const model_t &model) {
  gradient.weights.assign(model.weights.size(), 0.0f);
  gradient.touched.assign(size_t(model.inputs), 0);
  gradient.loss = 0;
}

// The helpers are forced inline so that their loops are compiled inside each clone, with that
// clone's instructions.
__attribute__((target_clones("avx2", "default"))) void accumulate_gradient(const model_t &model,
                                                                           const record_set_t &set,
                                                                           const uint32_t *numbers, size_t count,
                                                                           const loss_options_t &options,
                                                                           gradient_t &gradient) {
  if (model.activation == SCRELU)
    accumulate_with<SCRELU>(model, set, numbers, count, options, gradient);
  else
    accumulate_with<CRELU>(model, set, numbers, count, options, gradient);
}

__attribute__((target_clones("avx2", "default"))) double summed_loss(const model_t &model, const record_set_t &set,
                                                                     const uint32_t *numbers, size_t count,
                                                                     const loss_options_t &options) {
  return model.activation == SCRELU ? loss_with<SCRELU>(model, set, numbers, count, options)
                                    : loss_with<CRELU>(model, set, numbers, count, options);
}

}  // namespace trainer

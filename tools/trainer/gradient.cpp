// The forward and backward passes over the records of a batch. The loops over the hidden
// layer are plain loops over arrays of NNUE_HIDDEN floats for the compiler to vectorise;
// the two entry points are built for AVX2 as well and pick it where the processor has it.

#include "gradient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trainer {
namespace {

constexpr int PREFETCH_DISTANCE = 8;  // records ahead whose bytes are asked for early
constexpr int LANES = 16;             // partial sums of a dot product

struct forward_t {
  alignas(64) float hidden[2][HIDDEN];
  alignas(64) float active[2][HIDDEN];
  float output;  // the network's output (the evaluation over SCALE)
};

[[gnu::always_inline]] inline void accumulate(const float *__restrict weights, const uint16_t *features, int count,
                                              float *__restrict hidden) {
  for (int n = 0; n < count; n++) {
    const float *__restrict row = weights + size_t(features[n]) * HIDDEN;
    for (int j = 0; j < HIDDEN; j++) hidden[j] += row[j];
  }
}

[[gnu::always_inline]] inline float dot(const float *__restrict a, const float *__restrict b) {
  float part[LANES] = {};
  for (int j = 0; j < HIDDEN; j += LANES)
    for (int k = 0; k < LANES; k++) part[k] += a[j + k] * b[j + k];
  float sum = 0;
  for (int k = 0; k < LANES; k++) sum += part[k];
  return sum;
}

template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void forward(const model_t &model, const sample_t &sample, forward_t &f) {
  const float *w = model.weights.data();
  const float *bias = w + feature_bias_at(model.inputs), *output_weights = w + output_weights_at(model.inputs);
  f.output = w[output_bias_at(model.inputs)];
  for (int view = 0; view < 2; view++) {
    float *__restrict hidden = f.hidden[view];
    float *__restrict active = f.active[view];
    memcpy(hidden, bias, sizeof f.hidden[view]);
    accumulate(w, sample.features[view], sample.count[view], hidden);
    for (int j = 0; j < HIDDEN; j++) {
      const float v = std::min(std::max(hidden[j], 0.0f), 1.0f);
      active[j] = ACTIVATION == SCRELU ? v * v : v;
    }
    f.output += dot(active, output_weights + view * HIDDEN);
  }
}

[[gnu::always_inline]] inline float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The loss of the sample and its derivative by the network's output.
[[gnu::always_inline]] inline float loss_of(float output, float target, const loss_options_t &options, float &slope) {
  const float scale = float(NNUE_SCALE) / options.k;
  const float p = sigmoid(output * scale), error = p - target;
  slope = 2.0f * error * p * (1.0f - p) * scale;
  return error * error;
}

template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void backward(const model_t &model, const sample_t &sample, const forward_t &f,
                                            float slope, gradient_t &gradient) {
  const float *output_weights = model.weights.data() + output_weights_at(model.inputs);
  float *g = gradient.weights.data();
  float *__restrict bias_gradient = g + feature_bias_at(model.inputs);
  float *__restrict output_gradient = g + output_weights_at(model.inputs);
  g[output_bias_at(model.inputs)] += slope;
  alignas(64) float delta[2][HIDDEN];
  for (int view = 0; view < 2; view++) {
    const float *__restrict hidden = f.hidden[view], *__restrict active = f.active[view];
    const float *__restrict out = output_weights + view * HIDDEN;
    float *__restrict out_gradient = output_gradient + view * HIDDEN;
    float *__restrict d = delta[view];
    for (int j = 0; j < HIDDEN; j++) {
      out_gradient[j] += slope * active[j];
      const bool inside = hidden[j] > 0.0f && hidden[j] < 1.0f;
      const float derivative = ACTIVATION == SCRELU ? 2.0f * hidden[j] : 1.0f;
      d[j] = inside ? slope * out[j] * derivative : 0.0f;
    }
  }
  for (int j = 0; j < HIDDEN; j++) bias_gradient[j] += delta[0][j] + delta[1][j];
  for (int view = 0; view < 2; view++)
    for (int n = 0; n < sample.count[view]; n++) {
      const int feature = sample.features[view][n];
      gradient.touched[feature] = 1;
      float *__restrict row = g + size_t(feature) * HIDDEN;
      const float *__restrict d = delta[view];
      for (int j = 0; j < HIDDEN; j++) row[j] += d[j];
    }
}

[[gnu::always_inline]] inline void prefetch(const record_set_t &set, const uint32_t *numbers, size_t n, size_t count) {
  if (n + PREFETCH_DISTANCE < count) __builtin_prefetch(&record_at(set, numbers[n + PREFETCH_DISTANCE]));
}

template <nnue_activation_t ACTIVATION>
[[gnu::always_inline]] inline void accumulate_with(const model_t &model, const record_set_t &set,
                                                   const uint32_t *numbers, size_t count, const loss_options_t &options,
                                                   gradient_t &gradient) {
  sample_t sample;
  forward_t f;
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

void clear_gradient(gradient_t &gradient, const model_t &model) {
  gradient.weights.assign(model.weights.size(), 0.0f);
  gradient.touched.assign(size_t(model.inputs), 0);
  gradient.loss = 0;
}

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

// Error-feedback rounding of the output layer.

#include "rounding.h"

#include <algorithm>
#include <cmath>

namespace trainer {
namespace {

constexpr int SIZE = 2 * HIDDEN + 1;  // the output weights and the bias
constexpr double DAMPING = 0.01;      // of the mean second moment, added to each: keeps the inverse sound
constexpr size_t FEWEST_POSITIONS = 256;

using matrix_t = std::vector<double>;  // SIZE x SIZE, row by row

// The activations of the quantised feature layer as the float network sees them, and a 1
// for the bias.
void activations(const network_t &network, const sample_t &sample, double *a) {
  for (int view = 0; view < 2; view++) {
    int32_t h[HIDDEN];
    for (int j = 0; j < HIDDEN; j++) h[j] = network.feature_bias[j];
    for (int n = 0; n < sample.count[view]; n++) {
      const int16_t *row = network.feature_weights + size_t(sample.features[view][n]) * HIDDEN;
      for (int j = 0; j < HIDDEN; j++) h[j] += row[j];
    }
    for (int j = 0; j < HIDDEN; j++) {
      const double v = std::clamp(h[j], 0, NNUE_QA) / double(NNUE_QA);
      a[view * HIDDEN + j] = network.activation == SCRELU ? v * v : v;
    }
  }
  a[2 * HIDDEN] = 1;
}

// The lower triangular L with L L^T = m; false when m is not positive definite.
bool cholesky(const matrix_t &m, matrix_t &l) {
  l.assign(size_t(SIZE) * SIZE, 0.0);
  for (int j = 0; j < SIZE; j++) {
    double d = m[j * SIZE + j];
    for (int k = 0; k < j; k++) d -= l[j * SIZE + k] * l[j * SIZE + k];
    if (!(d > 0)) return false;
    l[j * SIZE + j] = std::sqrt(d);
    for (int i = j + 1; i < SIZE; i++) {
      double x = m[i * SIZE + j];
      for (int k = 0; k < j; k++) x -= l[i * SIZE + k] * l[j * SIZE + k];
      l[i * SIZE + j] = x / l[j * SIZE + j];
    }
  }
  return true;
}

// The upper triangular U with U^T U = m^-1, from L L^T = m: m^-1 = L^-T L^-1, and U is the
// Cholesky factor of that, transposed.
bool inverse_factor(const matrix_t &m, matrix_t &u) {
  matrix_t l, li(size_t(SIZE) * SIZE, 0.0), inverse(size_t(SIZE) * SIZE, 0.0), factor;
  if (!cholesky(m, l)) return false;
  for (int j = 0; j < SIZE; j++) {
    li[j * SIZE + j] = 1 / l[j * SIZE + j];
    for (int i = j + 1; i < SIZE; i++) {
      double x = 0;
      for (int k = j; k < i; k++) x -= l[i * SIZE + k] * li[k * SIZE + j];
      li[i * SIZE + j] = x / l[i * SIZE + i];
    }
  }
  for (int i = 0; i < SIZE; i++)
    for (int j = 0; j < SIZE; j++) {
      double x = 0;
      for (int k = std::max(i, j); k < SIZE; k++) x += li[k * SIZE + i] * li[k * SIZE + j];
      inverse[i * SIZE + j] = x;
    }
  // U^T U = inverse: the upper factor, row by row.
  u.assign(size_t(SIZE) * SIZE, 0.0);
  for (int i = 0; i < SIZE; i++) {
    double d = inverse[i * SIZE + i];
    for (int k = 0; k < i; k++) d -= u[k * SIZE + i] * u[k * SIZE + i];
    if (!(d > 0)) return false;
    u[i * SIZE + i] = std::sqrt(d);
    for (int j = i + 1; j < SIZE; j++) {
      double x = inverse[i * SIZE + j];
      for (int k = 0; k < i; k++) x -= u[k * SIZE + i] * u[k * SIZE + j];
      u[i * SIZE + j] = x / u[i * SIZE + i];
    }
  }
  return true;
}

}  // namespace

void round_output_weights(const model_t &model, network_t &network, const std::vector<sample_t> &positions) {
  if (positions.size() < FEWEST_POSITIONS) return;
  // The activations' second moments.
  matrix_t moments(size_t(SIZE) * SIZE, 0.0);
  double a[SIZE];
  for (const sample_t &sample : positions) {
    activations(network, sample, a);
    for (int p = 0; p < SIZE; p++) {
      if (a[p] == 0) continue;
      double *row = &moments[size_t(p) * SIZE];
      for (int q = 0; q < SIZE; q++) row[q] += a[p] * a[q];
    }
  }
  double mean = 0;
  for (int p = 0; p < SIZE; p++) mean += moments[p * SIZE + p];
  for (int p = 0; p < SIZE; p++) moments[p * SIZE + p] += DAMPING * mean / SIZE;
  matrix_t u;
  if (!inverse_factor(moments, u)) return;

  double w[SIZE];
  const float *output = model.weights.data() + output_weights_at(model.inputs);
  for (int j = 0; j < SIZE; j++) w[j] = output[j];  // the output bias follows the weights
  const double limit = output_weight_limit(model.activation);
  for (int j = 0; j < SIZE; j++) {
    const bool bias = j == 2 * HIDDEN;
    const double scale = bias ? double(NNUE_QA) * NNUE_QB : NNUE_QB;
    const double rounded = std::round((bias ? w[j] : std::clamp(w[j], -limit, limit)) * scale);
    const double error = (w[j] - rounded / scale) / u[j * SIZE + j];
    for (int k = j + 1; k < SIZE; k++) w[k] -= error * u[j * SIZE + k];
    if (bias)
      network.output_bias = int32_t(rounded);
    else
      network.output_weights[j] = int16_t(rounded);
  }
}

}  // namespace trainer

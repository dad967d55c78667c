// Adam's update and the learning rate's schedule.

#include "optimiser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trainer {

adam_step_t adam_step(const adam_t &adam, const adam_options_t &options, float learning_rate) {
  // Counts from at least 1, since at t = 0 the correction would divide by zero. At t = 1 with the
  // default betas it is sqrt(0.001) / 0.1, about 0.32, which makes the first step about one
  // learning rate long.
  const double t = double(std::max<uint64_t>(adam.step, 1));
  const double correction =
      std::sqrt(1.0 - std::pow(double(options.beta2), t)) / (1.0 - std::pow(double(options.beta1), t));
  return {float(learning_rate * correction), 1.0f - learning_rate * options.weight_decay, options.beta1, options.beta2,
          options.epsilon};
}

void adam_update(const adam_step_t &step, float *__restrict weights, float *__restrict first_moment,
                 float *__restrict second_moment, const float *__restrict gradient, size_t count, float limit) {
  for (size_t k = 0; k < count; k++) {
    const float g = gradient[k];
    const float m = step.beta1 * first_moment[k] + (1.0f - step.beta1) * g;
    const float v = step.beta2 * second_moment[k] + (1.0f - step.beta2) * g * g;
    first_moment[k] = m;
    second_moment[k] = v;
    // The decay scales the old weight directly and stays out of the moments. Epsilon keeps a
    // weight whose gradients were all zero from computing 0 / 0.
    const float w = weights[k] * step.decay - step.rate * m / (std::sqrt(v) + step.epsilon);
    weights[k] = std::clamp(w, -limit, limit);
  }
}

float learning_rate(const schedule_options_t &options, int epoch, double progress) {
  if (options.kind == schedule_t::COSINE) {
    const double cosine = 0.5 * (1.0 + std::cos(std::numbers::pi * std::clamp(progress, 0.0, 1.0)));
    return float(options.rate * (options.gamma + (1.0 - options.gamma) * cosine));
  }
  // Integer division holds the rate between drops: epoch 25 with a drop every 10 gives 2, so gamma
  // 0.1 leaves a hundredth of the rate.
  const int drops = options.drop_every > 0 ? epoch / options.drop_every : 0;
  return float(options.rate * std::pow(double(options.gamma), drops));
}

}  // namespace trainer

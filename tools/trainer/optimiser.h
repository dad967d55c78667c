#pragma once
// Adam, with the decoupled weight decay of AdamW, and the learning rate's schedule.
//
// The first layer's gradient is sparse: a batch touches only the rows of the inputs that
// are on in its positions. Those rows alone are updated, moments included; a row no
// position of the batch turns on keeps its weights and its moments as they were (the
// moments do not decay while the input is off). The bias correction uses the count of
// batches so far, the same for every row.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trainer {

struct adam_options_t {
  float beta1 = 0.9f;
  float beta2 = 0.999f;
  float epsilon = 1e-8f;
  float weight_decay = 0.0f;  // AdamW's: each updated weight shrinks by lr * decay * weight
};

struct adam_t {
  std::vector<float> first_moment, second_moment;  // one of each per weight
  uint64_t step = 0;                               // batches done
};

// The constants of one batch's update (after `adam.step` has counted it).
struct adam_step_t {
  float rate;   // the learning rate, bias corrected
  float decay;  // 1 - lr * weight decay
  float beta1, beta2, epsilon;
};
adam_step_t adam_step(const adam_t &adam, const adam_options_t &options, float learning_rate);

// Updates `count` weights from their mean gradient, each kept within +-limit.
void adam_update(const adam_step_t &step, float *weights, float *first_moment, float *second_moment,
                 const float *gradient, size_t count, float limit);

// Learning rate ----------------------------------------------------------------------------
enum class schedule_t { STEP, COSINE };

struct schedule_options_t {
  schedule_t kind = schedule_t::STEP;
  float rate = 0.001f;
  float gamma = 0.1f;  // STEP: the factor of each drop; COSINE: the final rate's share of the first
  int drop_every = 0;  // STEP: epochs between drops (0: none)
};

// The rate for a batch `progress` of the way through the run (0 at its start, 1 at its end)
// in epoch `epoch` (counted from 0).
float learning_rate(const schedule_options_t &options, int epoch, double progress);

}  // namespace trainer

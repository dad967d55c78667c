// The training loop: data, batches over threads, the reduction of their gradients, Adam,
// epoch reports, checkpoints and the quantised network.

#include "trainer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "checkpoint.h"
#include "pool.h"
#include "rounding.h"
#include "sha256.h"

namespace trainer {
namespace {

using clock_t_ = std::chrono::steady_clock;

// An upper bound: compare_quantised takes this many records from the front of its list, or the
// whole list when it is shorter.
constexpr size_t QUANTISATION_SAMPLE = 20000;  // positions on which the integer network is compared
constexpr size_t ROUNDING_SAMPLE = 4096;       // training positions the output layer's rounding looks at

double seconds_since(clock_t_::time_point start) {
  return std::chrono::duration<double>(clock_t_::now() - start).count();
}

// Rounds to the nearest second first, so the unit is chosen on the rounded value: 125.4 gives
// "2m05s", 3725 gives "1h02m" with the seconds dropped, and 3599.6 becomes 3600 and prints as
// "1h00m".
std::string duration_text(double seconds) {
  const long s = long(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else
    snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
  return text;
}

// Everything one run works on.
struct run_t {
  // Keeps a reference, not a copy, so the options must outlive the run.
  explicit run_t(const training_options_t &o) : options(o) {}

  const training_options_t &options;
  record_set_t inputs, held_out_file;
  // Points at one of the two sets above, inside this same object; a copied or moved run would
  // still point into the old one.
  const record_set_t *held_out = nullptr;  // where the validation records are
  // Record numbers, not records: `training` and `order` index `inputs`, while `validation` indexes
  // `*held_out`, which may be another file.
  std::vector<uint32_t> training, validation, order;
  checkpoint_t state;  // the model, Adam's state and the epochs done
  std::unique_ptr<worker_pool_t> pool;
  std::vector<gradient_t> gradients;  // one per thread
  // Both clocks start when the run is constructed, before the records are read, so the rate in the
  // progress lines also counts loading and validation time.
  clock_t_::time_point started = clock_t_::now(), last_progress = clock_t_::now();
  // Counts for this run alone: epochs already in a resumed checkpoint are in neither, which keeps
  // the rate and the time left consistent.
  uint64_t positions_done = 0, positions_to_do = 0;
};

// Step 1: the records, checked, and the split.
bool load_data(run_t &run, std::string &error) {
  const training_options_t &options = run.options;
  if (!open_records(options.inputs, run.inputs, error)) return false;
  if (!options.validation_file.empty()) {
    if (!open_records({options.validation_file}, run.held_out_file, error)) return false;
    // One model is both trained and validated, so the two sets must be of the same game.
    if (run.held_out_file.game != run.inputs.game) {
      error = options.validation_file + ": its records are of " + game_name(run.held_out_file.game) +
              ", the inputs of " + game_name(run.inputs.game);
      return false;
    }
    split_records(run.inputs.count, 0.0, options.seed, run.training, nullptr);
    // The held-out file's numbers go into `validation` through the parameter that receives
    // training records elsewhere; the share of 0.0 sets nothing apart.
    split_records(run.held_out_file.count, 0.0, options.seed, run.validation, nullptr);
    run.held_out = &run.held_out_file;
  } else {
    split_records(run.inputs.count, options.validation_share, options.seed, run.training, &run.validation);
    run.held_out = &run.inputs;
  }
  // Later steps divide by the number of training records: train_epoch for its mean,
  // rounding_positions for its stride.
  if (run.training.empty()) {
    error = "no records are left for training";
    return false;
  }
  return true;
}

// Step 2: a new model, or the one of the checkpoint to go on from.
bool start_model(run_t &run, std::string &error) {
  const training_options_t &options = run.options;
  checkpoint_t &state = run.state;
  if (options.resume.empty()) {
    initialise_model(state.model, run.inputs.game, options.activation, options.seed);
    // The moments lie parallel to the weights, one of each per weight, because apply_gradients
    // uses the same offset into all three arrays.
    state.adam.first_moment.assign(state.model.weights.size(), 0.0f);
    state.adam.second_moment.assign(state.model.weights.size(), 0.0f);
    return true;
  }
  // The checkpoint brings the model, Adam's moments and step, and the epochs done, so nothing is
  // initialised on this path.
  if (!read_checkpoint(options.resume, state, error)) return false;
  if (state.model.game != run.inputs.game) {
    error = options.resume + ": the checkpoint is a network of " + std::string(game_name(state.model.game)) +
            ", the records are of " + game_name(run.inputs.game);
    return false;
  }
  // A different activation is refused rather than overridden, since the weights were fitted with
  // the one stored beside them.
  if (state.model.activation != options.activation) {
    error = options.resume + ": the checkpoint's activation is not the one asked for";
    return false;
  }
  return true;
}

// Sums the threads' gradients for `count` weights from `at`, in the order of the threads,
// as the mean over the batch, and clears them.
void reduce(run_t &run, size_t at, size_t count, float scale, float *sum, const uint8_t *which) {
  // Adding in a fixed thread order matters because float addition is not associative: another
  // order could change the last bits of the sum. A null `which` takes in all threads.
  std::fill(sum, sum + count, 0.0f);
  for (size_t t = 0; t < run.gradients.size(); t++) {
    // A skipped thread's slice is not cleared either, which relies on it being zero already:
    // whatever writes to a row's gradient must also set its touched flag.
    if (which && !which[t]) continue;
    float *g = run.gradients[t].weights.data() + at;
    for (size_t k = 0; k < count; k++) sum[k] += g[k];
    // Clearing here, while the slice is at hand, leaves the buffers ready for the next batch
    // without a pass over all the weights.
    std::fill(g, g + count, 0.0f);
  }
  for (size_t k = 0; k < count; k++) sum[k] *= scale;
}

// Step 3: the batch's gradients, reduced and applied; the rows of the first layer are
// shared out among the threads, the rest done by the calling thread.
void apply_gradients(run_t &run, size_t batch_size, const adam_step_t &step) {
  model_t &model = run.state.model;
  adam_t &adam = run.state.adam;
  const float scale = 1.0f / float(batch_size);
  const int threads = run.pool->size();
  const float row_limit = feature_weight_limit();
  run.pool->run([&](int t) {
    // Neighbouring shares meet exactly, so each row has one owner and needs no lock: 10 rows over
    // 4 threads split at 0, 2, 5, 7 and 10.
    const int first = model.inputs * t / threads, last = model.inputs * (t + 1) / threads;
    alignas(64) float sum[HIDDEN];
    // One flag per gradient buffer; train() caps the pool at 256 threads, and this size has to
    // follow that cap.
    uint8_t which[256];
    for (int row = first; row < last; row++) {
      bool touched = false;
      // Collects which threads saw this row and resets their flags in the same pass. The row's
      // owner does this for all buffers, including those filled by other threads.
      for (size_t u = 0; u < run.gradients.size(); u++) {
        which[u] = run.gradients[u].touched[size_t(row)];
        run.gradients[u].touched[size_t(row)] = 0;
        touched |= which[u] != 0;
      }
      // A row that no position of the batch used is left out entirely: its weights stay put and
      // its moments do not decay. This saves most of the work when few inputs are active.
      if (!touched) continue;
      const size_t at = size_t(row) * HIDDEN;
      reduce(run, at, HIDDEN, scale, sum, which);
      adam_update(step, model.weights.data() + at, adam.first_moment.data() + at, adam.second_moment.data() + at, sum,
                  HIDDEN, row_limit);
    }
  });
  // Everything from the feature biases to the end of the weights. The rows before it take HIDDEN
  // weights each, so this offset must be where the last row ends.
  const size_t at = feature_bias_at(model.inputs), count = model.weights.size() - at;
  std::vector<float> sum(count);
  reduce(run, at, count, scale, sum.data(), nullptr);
  // One weight per call, because the limit is looked up for each index here, whereas the rows
  // above share a single limit.
  for (size_t k = 0; k < count; k++)
    adam_update(step, model.weights.data() + at + k, adam.first_moment.data() + at + k,
                adam.second_moment.data() + at + k, sum.data() + k, 1, weight_limit(model, at + k));
}

void report_progress(run_t &run, int epoch, double loss, uint64_t positions) {
  const training_options_t &options = run.options;
  // Called after each batch but prints only once the interval has passed; zero or a negative
  // interval turns the lines off.
  if (options.progress_seconds <= 0 || seconds_since(run.last_progress) < options.progress_seconds) return;
  run.last_progress = clock_t_::now();
  const double elapsed = seconds_since(run.started);
  const double rate = double(run.positions_done) / std::max(elapsed, 1e-9);
  // Assumes the average rate so far continues: 300 of 1000 positions done in 30 s is 10 a second,
  // so 70 s are left. The tiny lower bounds keep both divisions away from zero.
  const double left = double(run.positions_to_do - run.positions_done) / std::max(rate, 1e-9);
  fprintf(stderr, "epoch %d/%d  %5.1f%%  loss %.6f  %.0f positions/s (%.0f a thread)  %s left\n", epoch + 1,
          options.epochs, 100.0 * double(positions) / double(run.training.size()), loss / double(positions), rate,
          rate / run.pool->size(), duration_text(left).c_str());
}

// Step 4: one pass over the training records; returns their mean loss.
double train_epoch(run_t &run, int epoch) {
  const training_options_t &options = run.options;
  model_t &model = run.state.model;
  // The order is asked for by seed and epoch number, so a resumed run makes the same request for
  // epoch n as an uninterrupted one.
  order_for_epoch(run.training, options.seed, epoch, run.order);
  // At least 1, since a batch of 0 would never advance the loop below.
  const size_t total = run.order.size(), batch = size_t(std::max(options.batch, 1));
  const int threads = run.pool->size();
  double loss = 0;
  for (size_t start = 0; start < total; start += batch) {
    // The last batch may be smaller: 100000 records in batches of 16384 make six full ones and one
    // of 1696. The mean gradient is taken over this count, not over the nominal size.
    const size_t count = std::min(batch, total - start);
    run.pool->run([&](int t) {
      // Shares differ by at most one record, and are empty for some threads when the batch has
      // fewer records than there are threads.
      const size_t first = count * size_t(t) / size_t(threads), last = count * size_t(t + 1) / size_t(threads);
      // The model is only read here and each thread writes to its own gradient; the weights change
      // later, in apply_gradients.
      accumulate_gradient(model, run.inputs, run.order.data() + start + first, last - first, options.loss,
                          run.gradients[size_t(t)]);
    });
    // The losses are sums over records, so they add up directly. They are reset here because
    // reduce() clears only the weights' gradients.
    for (gradient_t &gradient : run.gradients) {
      loss += gradient.loss;
      gradient.loss = 0;
    }
    // Raised before adam_step sees the state: Adam's usual bias correction divides by 1 -
    // beta^step, which is zero at step 0.
    run.state.adam.step++;
    // The share of all epochs done once this batch is applied: halfway through epoch index 2 of 10
    // it is (2 + 0.5) / 10 = 0.25, and it reaches 1 with the last batch.
    const double progress = (double(epoch) + double(start + count) / double(total)) / double(options.epochs);
    const float rate = learning_rate(options.schedule, epoch, progress);
    apply_gradients(run, count, adam_step(run.state.adam, options.adam, rate));
    run.positions_done += count;
    report_progress(run, epoch, loss, start + count);
  }
  // Each batch's loss was measured before its own update, so this mean spans the changing weights
  // of the epoch and is not the loss of the final ones.
  return loss / double(total);
}

// The mean loss on the validation records, the threads each taking a share.
double validation_loss(run_t &run) {
  // NaN marks "no validation"; report_epoch tests for it and leaves the figure out.
  if (run.validation.empty()) return std::nan("");
  const int threads = run.pool->size();
  // A slot for each thread, so the sums need no lock and are added in a fixed order afterwards.
  std::vector<double> sums(size_t(threads), 0.0);
  const size_t count = run.validation.size();
  run.pool->run([&](int t) {
    const size_t first = count * size_t(t) / size_t(threads), last = count * size_t(t + 1) / size_t(threads);
    sums[size_t(t)] =
        summed_loss(run.state.model, *run.held_out, run.validation.data() + first, last - first, run.options.loss);
  });
  double sum = 0;
  for (const double s : sums) sum += s;
  return sum / double(count);
}

void report_epoch(const run_t &run, const epoch_report_t &report) {
  FILE *log = run.options.log;
  if (!log) return;
  fprintf(log, "epoch %d/%d: training loss %.6f", report.epoch, run.options.epochs, report.training_loss);
  if (!std::isnan(report.validation_loss)) fprintf(log, ", validation loss %.6f", report.validation_loss);
  // The seconds include the validation pass, so this rate is lower than that of training alone.
  fprintf(log, ", learning rate %g, %.1f s, %.0f positions/s\n", double(report.learning_rate), report.seconds,
          double(run.training.size()) / std::max(report.seconds, 1e-9));
  // Makes the line appear at once even when the log is a file or a pipe.
  fflush(log);
}

// Step 5: the quantised network, compared with the float one on some validation records
// (or training records, without any).
quantisation_report_t compare_quantised(const run_t &run, const network_t &network) {
  const bool held_out = !run.validation.empty();
  const std::vector<uint32_t> &numbers = held_out ? run.validation : run.training;
  const record_set_t &set = held_out ? *run.held_out : run.inputs;
  quantisation_report_t report;
  report.positions = std::min(numbers.size(), QUANTISATION_SAMPLE);
  double sum = 0;
  sample_t sample;
  for (size_t n = 0; n < report.positions; n++) {
    make_sample(record_at(set, numbers[n]), sample);
    // Both evaluations come from the same sample, so the difference is due to the integer network
    // alone.
    const double difference =
        std::abs(double(model_evaluation(run.state.model, sample)) - network_evaluation(network, sample));
    sum += difference;
    report.largest_difference = std::max(report.largest_difference, difference);
  }
  report.mean_difference = report.positions ? sum / double(report.positions) : 0;
  return report;
}

// Training positions spread over the set, for the output layer's rounding.
std::vector<sample_t> rounding_positions(const run_t &run) {
  // Needs a non-empty training list, which load_data ensures. With 10000 records the stride is
  // 10000 / 4096 = 2, so numbers 0, 2, ... 8190 are taken; the last index, (count - 1) * stride,
  // stays below the size.
  const size_t count = std::min(run.training.size(), ROUNDING_SAMPLE), stride = run.training.size() / count;
  std::vector<sample_t> samples(count);
  for (size_t n = 0; n < count; n++) make_sample(record_at(run.inputs, run.training[n * stride]), samples[n]);
  return samples;
}

bool write_network(const run_t &run, training_result_t &result, std::string &error) {
  auto network = std::make_unique<network_t>();
  quantise_model(run.state.model, *network);
  // Adjusts the network that quantise_model has just filled, so it must come after that call and
  // before the encoding, or the file would hold the unadjusted weights.
  round_output_weights(run.state.model, *network, rounding_positions(run));
  result.network_file = encode_network(*network);
  result.network_name = network_file_name(result.network_file);
  result.quantisation = compare_quantised(run, *network);
  // Without an output path the caller still gets the encoded bytes, the name and the comparison in
  // `result`.
  if (run.options.out.empty()) return true;
  std::ofstream file(run.options.out, std::ios::binary | std::ios::trunc);
  file.write(result.network_file.data(), std::streamsize(result.network_file.size()));
  // The flush brings out errors still waiting in the buffer; a file that could not be opened fails
  // here too.
  if (!file.flush()) {
    error = run.options.out + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool train(const training_options_t &options, training_result_t &result, std::string &error) {
  run_t run{options};
  if (!load_data(run, error) || !start_model(run, error)) return false;
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  const int threads = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
  run.pool = std::make_unique<worker_pool_t>(std::min(threads, 256));
  run.gradients.resize(size_t(run.pool->size()));
  // Needs the model from start_model, which the buffers are prepared for, and the pool, which sets
  // their number.
  for (gradient_t &gradient : run.gradients) clear_gradient(gradient, run.state.model);
  if (options.log)
    fprintf(options.log, "%s: %zu training records, %zu validation records, %d inputs, %s, %d threads\n",
            game_name(run.inputs.game), run.training.size(), run.validation.size(), run.state.model.inputs,
            run.state.model.activation == SCRELU ? "SCReLU" : "CReLU", run.pool->size());

  const int first_epoch = run.state.epochs_done;
  // A checkpoint may already have more epochs than were asked for; the difference is then held at
  // 0 before it becomes unsigned, the loop is skipped and only the network is produced.
  run.positions_to_do = uint64_t(std::max(options.epochs - first_epoch, 0)) * run.training.size();
  for (int epoch = first_epoch; epoch < options.epochs; epoch++) {
    const auto epoch_started = clock_t_::now();
    epoch_report_t report;
    report.epoch = epoch + 1;
    report.training_loss = train_epoch(run, epoch);
    report.validation_loss = validation_loss(run);
    report.learning_rate = learning_rate(options.schedule, epoch, double(epoch + 1) / options.epochs);
    report.seconds = seconds_since(epoch_started);
    result.epochs.push_back(report);
    report_epoch(run, report);
    // Set before the checkpoint is written, so that resuming starts with the next epoch instead of
    // repeating this one.
    run.state.epochs_done = epoch + 1;
    if (!options.checkpoint.empty() && !write_checkpoint(options.checkpoint, run.state, error)) return false;
  }
  if (!write_network(run, result, error)) return false;
  // Copied last: after a failure `result` may hold the reports of finished epochs but not the
  // model.
  result.model = run.state.model;
  return true;
}

}  // namespace trainer

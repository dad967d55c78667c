// The network trainer: it learns, its integer network is the float one's, its runs
// repeat, its files are named by their hash, and it refuses bad records.

#include "trainer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data.h"
#include "gradient.h"
#include "model.h"
#include "nnue/network.h"
#include "sha256.h"
#include "support.h"
#include "synthetic.h"

namespace {

using namespace trainer;

constexpr size_t SET_SIZE = 6000;

// A folder of its own for the files of the tests, removed at the end.
class scratch_t {
 public:
  scratch_t() {
    char name[] = "/tmp/trainer-test-XXXXXX";
    dir_ = mkdtemp(name) ? name : "/tmp";
  }
  ~scratch_t() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

scratch_t &scratch() {
  static scratch_t folder;
  return folder;
}

std::string slurp_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_records(const std::string &path, const std::vector<training_record_t> &records, size_t extra_bytes = 0) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(records.data()), std::streamsize(records.size() * sizeof records[0]));
  out << std::string(extra_bytes, '\0');
}

// Random games of orthodox chess scored by their material, written once.
const std::string &material_set() {
  static const std::string path = [] {
    ensure_engine_initialised();
    const std::string file = scratch().path("material.bin");
    write_records(file, synthetic_records(STANDARD_GAME, SET_SIZE, 7));
    return file;
  }();
  return path;
}

training_options_t quiet_options(const std::vector<std::string> &inputs) {
  training_options_t options;
  options.inputs = inputs;
  options.epochs = 4;
  options.batch = 256;
  options.threads = 1;
  options.schedule.rate = 0.005f;
  options.adam.weight_decay = 0.01f;
  options.validation_share = 0.1;
  options.schedule.drop_every = 3;
  options.progress_seconds = 0;
  options.log = nullptr;
  return options;
}

// One run of the material set, trained once for the tests that look at its network.
const training_result_t &trained_run() {
  static const training_result_t result = [] {
    training_result_t r;
    std::string error;
    EXPECT_TRUE(train(quiet_options({material_set()}), r, error)) << error;
    return r;
  }();
  return result;
}

std::vector<sample_t> samples_of(const std::string &path) {
  record_set_t set;
  std::string error;
  EXPECT_TRUE(open_records({path}, set, error)) << error;
  std::vector<sample_t> samples(set.count);
  for (uint64_t n = 0; n < set.count; n++) make_sample(record_at(set, n), samples[n]);
  return samples;
}

struct trainer_run_t {
  int status;
  std::string out, err;
};

trainer_run_t run_trainer(const std::string &arguments) {
  const std::string out = scratch().path("stdout"), err = scratch().path("stderr");
  const std::string command =
      std::string("'") + TRAINER_BINARY + "' " + arguments + " > '" + out + "' 2> '" + err + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp_file(out), slurp_file(err)};
}

TEST(TrainerHash, KnownDigestsAndTheNetworkName) {
  struct {
    std::string message, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the block, a second one is needed.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto &c : cases) EXPECT_EQ(sha256_hex(c.message), c.digest) << c.message.size() << " bytes";
  EXPECT_EQ(network_file_name("abc"), "nn-ba7816bf8f01.tvnn");
}

// The split holds out the same records for a seed and each record goes to one side; an
// epoch's order is a shuffle of all of them, another for the next epoch.
TEST(TrainerData, SplitAndEpochOrder) {
  std::vector<uint32_t> training, validation, again_training, again_validation;
  split_records(10000, 0.1, 5, training, &validation);
  split_records(10000, 0.1, 5, again_training, &again_validation);
  EXPECT_EQ(validation, again_validation);
  EXPECT_EQ(training.size() + validation.size(), 10000u);
  EXPECT_NEAR(double(validation.size()), 1000, 150);
  std::vector<uint32_t> all = training;
  all.insert(all.end(), validation.begin(), validation.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());

  std::vector<uint32_t> first, second, first_again;
  order_for_epoch(training, 5, 0, first);
  order_for_epoch(training, 5, 1, second);
  order_for_epoch(training, 5, 0, first_again);
  EXPECT_EQ(first, first_again);
  EXPECT_NE(first, second);
  EXPECT_NE(first, training);
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, training);
}

// On positions scored by their material the loss falls well below the untrained
// network's, and the network learns that a queen more is good for the side that has it.
TEST(TrainerFit, LossFallsOnMaterial) {
  const training_result_t &result = trained_run();
  ASSERT_EQ(result.epochs.size(), 4u);
  record_set_t set;
  std::string error;
  ASSERT_TRUE(open_records({material_set()}, set, error));
  std::vector<uint32_t> training, validation;
  split_records(set.count, 0.1, 1, training, &validation);
  model_t untrained;
  initialise_model(untrained, STANDARD_GAME, SCRELU, 1);
  const double before = summed_loss(untrained, set, validation.data(), validation.size(), {}) / validation.size();
  const double after = result.epochs.back().validation_loss;
  EXPECT_LT(after, before / 5) << "untrained " << before;
  EXPECT_LT(result.epochs.back().training_loss, result.epochs.front().training_loss);

  // Held-out positions a piece or more up or down: the evaluation takes the side of the material.
  int decided = 0, agreed = 0;
  for (const uint32_t n : validation) {
    sample_t sample;
    make_sample(record_at(set, n), sample);
    if (std::abs(sample.score) < 300) continue;
    decided++;
    agreed += (model_evaluation(result.model, sample) > 0) == (sample.score > 0);
  }
  ASSERT_GT(decided, 50);
  EXPECT_GT(agreed, decided * 9 / 10) << "of " << decided;
}

// Only the rows of inputs some position turns on move, weight decay and all: a white pawn
// on the first rank never appears, and its row keeps the weights it started with.
TEST(TrainerFit, RowsOfInputsNeverOnStayAsTheyWere) {
  const training_result_t &result = trained_run();
  model_t untrained;
  initialise_model(untrained, STANDARD_GAME, SCRELU, 1);
  const feature_layout_t &layout = feature_layout(STANDARD_GAME);
  const int never_on = board_feature(layout, WHITE, PAWN, WHITE, sq("d1"));
  const int often_on = board_feature(layout, WHITE, PAWN, WHITE, sq("d2"));
  const auto row = [](const model_t &model, int feature) {
    return std::vector<float>(model.weights.begin() + feature * HIDDEN, model.weights.begin() + (feature + 1) * HIDDEN);
  };
  EXPECT_EQ(row(result.model, never_on), row(untrained, never_on));
  EXPECT_NE(row(result.model, often_on), row(untrained, often_on));
}

// The integer network by the formula of network.h, on hand-made weights whose value is
// known: the clamp at QA, the square, the divisions, the output bias and each half.
TEST(TrainerQuantise, IntegerFormulaOnKnownWeights) {
  ensure_engine_initialised();
  auto network = std::make_unique<network_t>();
  network->inputs = feature_layout(STANDARD_GAME).inputs;
  sample_t sample{};
  sample.count[0] = 1;
  sample.features[0][0] = 5;
  sample.count[1] = 1;
  sample.features[1][0] = 9;
  struct {
    nnue_activation_t activation;
    int16_t bias, weight_us, weight_them, out_us, out_them;
    int32_t output_bias;
    int eval;
  } cases[] = {
      {SCRELU, 300, 0, -300, NNUE_QB, 0, 0, 400},                      // clamped at QA: 1 * 1 * SCALE
      {SCRELU, 100, 27, -300, NNUE_QB, 0, 0, 99},                      // 127 * 127 * 64 / 255 * 400 / 16320
      {SCRELU, 100, -300, 27, 0, -NNUE_QB, 0, -99},                    // divisions truncate towards zero
      {SCRELU, 0, 255, 255, NNUE_QB, -2 * NNUE_QB, 0, -400},           // the other side's half
      {SCRELU, 0, 0, 0, 0, 0, NNUE_QA * NNUE_QB / 2, 200},             // the output bias alone
      {CRELU, 100, 27, -300, NNUE_QB, 0, 0, 199},                      // 127 * 64 * 400 / 16320
      {CRELU, -50, 0, 0, NNUE_QB, NNUE_QB, -NNUE_QA * NNUE_QB, -400},  // below zero: nothing
  };
  for (const auto &c : cases) {
    network->activation = c.activation;
    network->feature_bias[0] = c.bias;
    network->feature_weights[5 * HIDDEN] = c.weight_us;
    network->feature_weights[9 * HIDDEN] = c.weight_them;
    network->output_weights[0] = c.out_us;
    network->output_weights[HIDDEN] = c.out_them;
    network->output_bias = c.output_bias;
    EXPECT_EQ(network_evaluation(*network, sample), c.eval) << c.bias << " " << c.weight_us << " " << c.weight_them;
  }
}

// The network written: its feature layer the float one's rounded, its output layer
// rounded by error feedback, and its evaluation within 15 cp and 3% of the float
// network's on every position of the set, closer on average than with each output weight
// rounded alone.
TEST(TrainerQuantise, IntegerNetworkFollowsTheFloatOne) {
  const training_result_t &result = trained_run();
  auto written = std::make_unique<network_t>(), plain = std::make_unique<network_t>();
  ASSERT_EQ(decode_network(result.network_file, *written), nullptr);
  EXPECT_EQ(result.network_name, network_file_name(result.network_file));
  EXPECT_EQ(written->game, STANDARD_GAME);
  EXPECT_EQ(written->activation, SCRELU);
  quantise_model(result.model, *plain);
  EXPECT_EQ(memcmp(written->feature_weights, plain->feature_weights, sizeof plain->feature_weights), 0);
  EXPECT_EQ(memcmp(written->feature_bias, plain->feature_bias, sizeof plain->feature_bias), 0);

  double written_sum = 0, plain_sum = 0;
  const std::vector<sample_t> samples = samples_of(material_set());
  for (const sample_t &sample : samples) {
    const float expected = model_evaluation(result.model, sample);
    const int got = network_evaluation(*written, sample);
    ASSERT_NEAR(got, expected, 15 + 0.03 * std::abs(expected)) << "score " << sample.score;
    written_sum += std::abs(got - expected);
    plain_sum += std::abs(network_evaluation(*plain, sample) - expected);
  }
  const double written_mean = written_sum / double(samples.size()), plain_mean = plain_sum / double(samples.size());
  EXPECT_LT(written_mean, 4.0);
  EXPECT_LT(written_mean, 0.85 * plain_mean);
}

// A learning rate far too high drives the weights to their limits, and no further: the
// quantised weights still fit.
TEST(TrainerQuantise, WeightsStayWithinTheirLimits) {
  training_options_t options = quiet_options({material_set()});
  options.epochs = 1;
  options.schedule.rate = 5.0f;
  for (const nnue_activation_t activation : {SCRELU, CRELU}) {
    options.activation = activation;
    training_result_t result;
    std::string error;
    ASSERT_TRUE(train(options, result, error)) << error;
    const model_t &model = result.model;
    float feature_peak = 0, output_peak = 0;
    for (size_t k = 0; k < output_weights_at(model.inputs); k++)
      feature_peak = std::max(feature_peak, std::abs(model.weights[k]));
    for (size_t k = output_weights_at(model.inputs); k < output_bias_at(model.inputs); k++)
      output_peak = std::max(output_peak, std::abs(model.weights[k]));
    EXPECT_LE(feature_peak, 32767.0f / NNUE_QA);
    EXPECT_LE(output_peak, (activation == SCRELU ? 127.0f : 32767.0f) / NNUE_QB);
    EXPECT_GT(output_peak, 1.0f) << "the rate did not reach the limits";
  }
}

// A seed and a thread count give the same network every time; a run stopped after an
// epoch and resumed from its checkpoint ends with the network of the run not stopped.
TEST(TrainerRuns, SeededRunsRepeatAndResumeGoesOn) {
  training_options_t options = quiet_options({material_set()});
  options.epochs = 2;
  options.threads = 2;
  const auto run = [](const training_options_t &o) {
    training_result_t result;
    std::string error;
    EXPECT_TRUE(train(o, result, error)) << error;
    return result;
  };
  const training_result_t first = run(options), second = run(options);
  EXPECT_EQ(first.model.weights, second.model.weights);
  EXPECT_EQ(first.network_name, second.network_name);
  EXPECT_EQ(first.epochs.back().validation_loss, second.epochs.back().validation_loss);

  training_options_t other_seed = options;
  other_seed.seed = 2;
  EXPECT_NE(run(other_seed).model.weights, first.model.weights);

  training_options_t stopped = options;
  stopped.epochs = 1;
  stopped.checkpoint = scratch().path("run.checkpoint");
  run(stopped);
  training_options_t resumed = options;
  resumed.resume = stopped.checkpoint;
  const training_result_t finished = run(resumed);
  ASSERT_EQ(finished.epochs.size(), 1u);
  EXPECT_EQ(finished.epochs[0].epoch, 2);
  EXPECT_EQ(finished.model.weights, first.model.weights);
  EXPECT_EQ(finished.network_name, first.network_name);
}

// Through the real program: a network written, named by the SHA-256 that sha256sum gives.
TEST(TrainerProgram, WritesTheNetworkNamedByItsHash) {
  const std::string out = scratch().path("net.tvnn"), checkpoint = scratch().path("net.checkpoint");
  const trainer_run_t run = run_trainer("--epochs 2 --batch 512 --threads 2 --progress 0 --out '" + out +
                                        "' --checkpoint '" + checkpoint + "' '" + material_set() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("epoch 2/2: training loss"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("validation loss"), std::string::npos) << run.out;

  const std::string file = slurp_file(out);
  auto network = std::make_unique<network_t>();
  ASSERT_EQ(decode_network(file, *network), nullptr);
  const std::string hash = scratch().path("hash");
  ASSERT_EQ(std::system(("sha256sum '" + out + "' > '" + hash + "'").c_str()), 0);
  const std::string name = "nn-" + slurp_file(hash).substr(0, 12) + ".tvnn";
  EXPECT_NE(run.out.find("\n" + name + "\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::ifstream(checkpoint).good());
}

// Bad input through the real program: a clear message, a non-zero status, no network.
TEST(TrainerProgram, RefusesBadRecords) {
  ensure_engine_initialised();
  const std::vector<training_record_t> normal = synthetic_records(STANDARD_GAME, 100, 3);
  const std::vector<training_record_t> spartan = synthetic_records(SPARTAN_GAME, 100, 3);
  write_records(scratch().path("normal.bin"), normal);
  write_records(scratch().path("spartan.bin"), spartan);
  write_records(scratch().path("truncated.bin"), normal, 17);
  write_records(scratch().path("empty.bin"), {});
  std::vector<training_record_t> mixed = normal;
  mixed[60] = spartan[60];
  write_records(scratch().path("mixed.bin"), mixed);
  std::vector<training_record_t> unsound = normal;
  unsound[42].pieces[3] = uint8_t(SKING);  // a Spartan king in an orthodox game
  write_records(scratch().path("unsound.bin"), unsound);
  std::vector<training_record_t> bad_result = normal;
  bad_result[99].result = 3;
  write_records(scratch().path("bad-result.bin"), bad_result);

  const auto file = [](const char *name) { return "'" + scratch().path(name) + "'"; };
  struct {
    std::string arguments, message;
  } cases[] = {
      {file("normal.bin") + " " + file("spartan.bin"),
       "spartan.bin: record 0 is a position of spartan, the records before it of normal: a network is trained on one "
       "game"},
      {file("mixed.bin"), "mixed.bin: record 60 is a position of spartan"},
      {file("truncated.bin"), "truncated.bin: 6417 bytes is not a whole number of 64-byte training records"},
      {file("empty.bin"), "empty.bin: 0 bytes is no record"},
      {file("unsound.bin"), "unsound.bin: record 42 is not a sound training record"},
      {file("bad-result.bin"), "bad-result.bin: record 99 is not a sound training record"},
      {"--validation " + file("spartan.bin") + " " + file("normal.bin"),
       "spartan.bin: its records are of spartan, the inputs of normal"},
      {file("no-such.bin"), "no-such.bin: cannot be opened"},
      {"--resume " + file("normal.bin") + " " + file("normal.bin"), "normal.bin: is not a checkpoint of this trainer"},
      {"--epochs zero " + file("normal.bin"), "bad value for --epochs: zero"},
      {"", "no record files"},
  };
  const std::string out = scratch().path("refused.tvnn");
  for (const auto &c : cases) {
    std::remove(out.c_str());
    const trainer_run_t run = run_trainer("--threads 1 --progress 0 --out '" + out + "' " + c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    EXPECT_FALSE(std::ifstream(out).good()) << c.arguments;
  }
}

}  // namespace

#pragma once
// A training run: the network fitted to the records by mini-batches of Adam, epoch after
// epoch, with the loss on held-out records, checkpoints, and the quantised network at
// the end.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gradient.h"
#include "model.h"
#include "optimiser.h"

namespace trainer {

struct training_options_t {
  std::vector<std::string> inputs;  // record files, all of one game
  std::string validation_file;      // held-out records; none: a share of the inputs
  double validation_share = 0.01;   // of the inputs, when there is no validation file
  int epochs = 10;
  int batch = 16384;
  int threads = 0;  // 0: every core
  uint64_t seed = 1;
  nnue_activation_t activation = SCRELU;
  loss_options_t loss;
  schedule_options_t schedule;
  adam_options_t adam;
  std::string checkpoint;       // written after each epoch; none: not written
  std::string resume;           // a checkpoint to go on from
  std::string out;              // the quantised network's file; none: not written
  double progress_seconds = 5;  // between progress lines on stderr; 0: none
  FILE *log = stdout;           // where the epochs are reported; none: nowhere
};

struct epoch_report_t {
  int epoch;  // counted from 1
  double training_loss;
  double validation_loss;  // NaN without validation records
  float learning_rate;     // at the epoch's end
  double seconds;
};

// How the quantised network's evaluations compare with the float network's.
struct quantisation_report_t {
  size_t positions = 0;
  double mean_difference = 0, largest_difference = 0;  // centipawns
};

struct training_result_t {
  model_t model;
  std::vector<epoch_report_t> epochs;
  quantisation_report_t quantisation;
  std::string network_file;  // the encoded network
  std::string network_name;  // nn-<hash>.tvnn
};

// Runs the training; false with the reason in `error` when the data, the checkpoint or a
// file written is not right.
bool train(const training_options_t &options, training_result_t &result, std::string &error);

}  // namespace trainer

#pragma once
// The trainer's data: files of training records (src/nnue/record.h) mapped into memory and
// checked once, the split into training and validation records, the order of each epoch,
// and a record turned into the network's inputs and its target.

#include <cstdint>
#include <string>
#include <vector>

#include "nnue/features.h"
#include "nnue/record.h"

namespace trainer {

// Mapping and checking --------------------------------------------------------------------
struct mapped_file_t {
  std::string path;
  const training_record_t *records = nullptr;
  uint64_t count = 0;
};

// Record files of one game, mapped read-only; records are numbered across the files in
// the order given.
struct record_set_t {
  record_set_t() = default;
  record_set_t(const record_set_t &) = delete;
  record_set_t &operator=(const record_set_t &) = delete;
  ~record_set_t();

  std::vector<mapped_file_t> files;
  std::vector<uint64_t> starts;  // the number of each file's first record
  uint64_t count = 0;
  game_kinds game = STANDARD_GAME;
};

// Maps the files and checks every record: each file a whole number of records and not
// empty, every record sound and of the same game. False with the reason in `error`
// (naming the file and the record) when any is not.
bool open_records(const std::vector<std::string> &paths, record_set_t &set, std::string &error);
const training_record_t &record_at(const record_set_t &set, uint64_t index);
// The name a game goes by on the command line: normal, spartan, seirawan, berolina.
const char *game_name(game_kinds game);

// Splitting and ordering ----------------------------------------------------------------------
// The record numbers a random `fraction` of the set holds out for validation, chosen from
// the seed alone (and the rest, for training), each list in ascending order.
void split_records(uint64_t count, double fraction, uint64_t seed, std::vector<uint32_t> &training,
                   std::vector<uint32_t> *validation);
// The numbers in the order of an epoch: a shuffle drawn from the seed and the epoch alone.
void order_for_epoch(const std::vector<uint32_t> &numbers, uint64_t seed, int epoch, std::vector<uint32_t> &order);

// Samples -------------------------------------------------------------------------------------
// A record as the network sees it: the inputs on from the side to move's view and from
// the other's, its score in centipawns and its result (1 win, 0.5 draw, 0 loss), both
// for the side to move.
struct sample_t {
  uint16_t features[2][NNUE_MAX_ACTIVE];
  int count[2];
  float score;
  float result;
};
void make_sample(const training_record_t &record, sample_t &sample);

// The training target: lambda * sigmoid(score / k) + (1 - lambda) * result.
float sample_target(const sample_t &sample, float lambda, float k);

// Random numbers ------------------------------------------------------------------------------
inline uint64_t splitmix64(uint64_t &state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace trainer

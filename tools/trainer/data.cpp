// Record files, the validation split, the order of an epoch and the samples.

#include "data.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace trainer {
namespace {

// Gives training its samples: files are mapped and checked once, then addressed by a record number
// that runs across them all. The split hands out those numbers, each epoch shuffles a copy of
// them, and a record is turned into features, score and result when it is needed. The split and
// the shuffles depend on the seed and the numbers alone, so a run can be repeated. Numbers are
// stored in 32 bits, which is why opening limits the total.
constexpr uint64_t MAX_RECORDS = uint64_t(UINT32_MAX);  // record numbers are 32 bits

// Maps one file; false with the reason when it cannot be or is no whole number of records.
bool map_file(const std::string &path, mapped_file_t &file, std::string &error) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    error = path + ": cannot be opened: " + strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + ": is not a regular file";
    close(fd);
    return false;
  }
  // An empty file is refused here because mmap fails on a length of zero. With 64-byte records,
  // 128 bytes make two records and 130 are refused.
  const uint64_t bytes = uint64_t(info.st_size);
  if (bytes == 0 || bytes % sizeof(training_record_t) != 0) {
    error = path + ": " + std::to_string(bytes) + " bytes is " +
            (bytes == 0 ? std::string("no record") : "not a whole number of 64-byte training records");
    close(fd);
    return false;
  }
  void *at = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives the descriptor, so it can be closed whether or not mmap succeeded.
  close(fd);
  if (at == MAP_FAILED) {
    error = path + ": cannot be mapped: " + strerror(errno);
    return false;
  }
  // Records are read in a random order, each epoch anew.
  madvise(at, bytes, MADV_RANDOM);
  file.path = path;
  file.records = static_cast<const training_record_t *>(at);
  file.count = bytes / sizeof(training_record_t);
  return true;
}

// The very first record of the set decides the game; later files are held to it through `game`,
// which the caller passes in again.
bool check_records(const mapped_file_t &file, bool first_file, game_kinds &game, std::string &error) {
  for (uint64_t n = 0; n < file.count; n++) {
    const training_record_t &record = file.records[n];
    if (!training_record_is_sound(record)) {
      error = file.path + ": record " + std::to_string(n) + " is not a sound training record";
      return false;
    }
    if (first_file && n == 0) game = game_kinds(record.game);
    if (record.game != game) {
      error = file.path + ": record " + std::to_string(n) + " is a position of " + game_name(game_kinds(record.game)) +
              ", the records before it of " + game_name(game) + ": a network is trained on one game";
      return false;
    }
  }
  return true;
}

// One hash of two numbers: multiplying `b` by an odd constant spreads neighbouring record or epoch
// numbers before they meet `a`.
uint64_t mix(uint64_t a, uint64_t b) {
  uint64_t state = a ^ (b * 0xd1b54a32d192ed03ULL);
  return splitmix64(state);
}

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

}  // namespace

record_set_t::~record_set_t() {
  for (const mapped_file_t &file : files)
    munmap(const_cast<training_record_t *>(file.records), file.count * sizeof(training_record_t));
}

bool open_records(const std::vector<std::string> &paths, record_set_t &set, std::string &error) {
  if (paths.empty()) {
    error = "no record files";
    return false;
  }
  for (const std::string &path : paths) {
    mapped_file_t file;
    if (!map_file(path, file, error)) return false;
    // The file joins the set before its records are checked, so that the set's destructor unmaps
    // it even when the check fails.
    set.files.push_back(file);
    if (!check_records(file, set.files.size() == 1, set.game, error)) return false;
    set.starts.push_back(set.count);
    set.count += file.count;
    if (set.count > MAX_RECORDS) {
      error = path + ": more than " + std::to_string(MAX_RECORDS) + " records in all";
      return false;
    }
  }
  return true;
}

// The last file starting at or before the index holds it. With starts 0, 100 and 250, index 100
// gives file 1, record 0. The index must be below the set's count.
const training_record_t &record_at(const record_set_t &set, uint64_t index) {
  size_t file = 0;
  if (set.files.size() > 1)
    file = size_t(std::upper_bound(set.starts.begin(), set.starts.end(), index) - set.starts.begin()) - 1;
  return set.files[file].records[index - set.starts[file]];
}

const char *game_name(game_kinds game) {
  static constexpr const char *NAMES[NUM_GAMES] = {"normal", "spartan", "seirawan", "berolina"};
  return game < NUM_GAMES ? NAMES[game] : "no known game";
}

void split_records(uint64_t count, double fraction, uint64_t seed, std::vector<uint32_t> &training,
                   std::vector<uint32_t> *validation) {
  training.clear();
  if (validation) validation->clear();
  // A record is held out when a hash of its number and the seed falls below the fraction.
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  // A fraction of 0.25 gives 2^62, a quarter of the hash's range. One is handled apart because
  // 2^64 does not fit in 64 bits.
  const uint64_t threshold = clamped >= 1.0 ? UINT64_MAX : uint64_t(std::ldexp(clamped, 64));
  for (uint64_t n = 0; n < count; n++) {
    // The constant keeps these hashes apart from those that seed the epochs' shuffles. Without a
    // validation list every record goes to training.
    const bool held_out = validation && mix(seed ^ 0x5eed5eed5eed5eedULL, n) < threshold;
    (held_out ? *validation : training).push_back(uint32_t(n));
  }
}

// A Fisher-Yates shuffle, begun from `numbers` and not from the last epoch's order, so an epoch's
// order can be had without running the ones before it.
void order_for_epoch(const std::vector<uint32_t> &numbers, uint64_t seed, int epoch, std::vector<uint32_t> &order) {
  order = numbers;
  uint64_t state = mix(seed, uint64_t(epoch) + 1);
  for (size_t n = order.size(); n > 1; n--) {
    const size_t pick = size_t(splitmix64(state) % n);
    std::swap(order[n - 1], order[pick]);
  }
}

void make_sample(const training_record_t &record, sample_t &sample) {
  const sides us = sides(record.side_to_move), them = next_side[us];
  sample.count[0] = record_features(record, us, sample.features[0]);
  sample.count[1] = record_features(record, them, sample.features[1]);
  // The record's result counts White's half points: 2 becomes 1.0 for White to move and 0.0 for
  // Black. The score is White's too and changes sign for Black.
  const float white_result = float(record.result) * 0.5f;
  sample.score = us == WHITE ? float(record.score) : -float(record.score);
  sample.result = us == WHITE ? white_result : 1.0f - white_result;
}

// With lambda 0.75, a score of 0 and a win, the target is 0.75 * 0.5 + 0.25 * 1 = 0.625.
float sample_target(const sample_t &sample, float lambda, float k) {
  return lambda * sigmoid(sample.score / k) + (1.0f - lambda) * sample.result;
}

}  // namespace trainer

// Writing and reading checkpoints.

#include "checkpoint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace trainer {
namespace {

// Saves and restores a training run as one byte string: the fields are appended in a fixed order,
// closed by a checksum, and read back in that order by a cursor. The writer and the reader each
// spell out the layout, so a field added to one must go in the same place in the other, with a new
// VERSION. Reading fills a local checkpoint and hands it over only once the tests have passed.
constexpr char MAGIC[4] = {'T', 'V', 'C', 'K'};
constexpr uint32_t VERSION = 1;

// The type passed in sets the field's width in the file, so callers cast enums and ints to a
// fixed-width type first.
template <typename T>
void put(std::string &out, const T &value) {
  out.append(reinterpret_cast<const char *>(&value), sizeof value);
}
void put_floats(std::string &out, const std::vector<float> &values) {
  out.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(float));
}

// A cursor over bytes it does not own. `at` must not pass the end, or the subtraction in the size
// tests would wrap; a failed read leaves it where it was.
struct reader_t {
  const std::string &bytes;
  size_t at = 0;
  template <typename T>
  bool get(T &value) {
    if (bytes.size() - at < sizeof value) return false;
    memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
  }
  bool get_floats(std::vector<float> &values, size_t count) {
    // Dividing the bytes left, rather than multiplying `count`, keeps a huge count from
    // overflowing, and the test comes before the resize allocates.
    if ((bytes.size() - at) / sizeof(float) < count) return false;
    values.resize(count);
    memcpy(values.data(), bytes.data() + at, count * sizeof(float));
    at += count * sizeof(float);
    return true;
  }
};

}  // namespace

bool write_checkpoint(const std::string &path, const checkpoint_t &checkpoint, std::string &error) {
  const model_t &model = checkpoint.model;
  std::string out(MAGIC, sizeof MAGIC);
  put(out, VERSION);
  put(out, uint32_t(model.game));
  put(out, uint32_t(model.inputs));
  put(out, uint32_t(model.activation));
  put(out, uint32_t(checkpoint.epochs_done));
  put(out, uint64_t(checkpoint.adam.step));
  put(out, uint64_t(model.weights.size()));
  put_floats(out, model.weights);
  // The moments carry no length of their own: they must be as long as the weights, or the reader's
  // size test refuses the file.
  put_floats(out, checkpoint.adam.first_moment);
  put_floats(out, checkpoint.adam.second_moment);
  put(out, fnv1a32(out.data(), out.size()));

  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    if (!file.flush()) {
      error = temporary + ": cannot be written";
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": cannot be written: " + strerror(errno);
    return false;
  }
  return true;
}

bool read_checkpoint(const std::string &path, checkpoint_t &checkpoint, std::string &error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot be opened";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  const std::string bytes = text.str();
  error = path + ": is not a checkpoint of this trainer";
  // Eight bytes at least, so that taking the check's four off the size below cannot wrap.
  if (bytes.size() < sizeof MAGIC + sizeof(uint32_t) || memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) return false;
  uint32_t check;
  memcpy(&check, bytes.data() + bytes.size() - sizeof check, sizeof check);
  if (check != fnv1a32(bytes.data(), bytes.size() - sizeof check)) {
    error = path + ": the checkpoint's check does not match: the file is damaged";
    return false;
  }
  reader_t reader{bytes, sizeof MAGIC};
  uint32_t version, game, inputs, activation, epochs;
  uint64_t step, count;
  if (!reader.get(version) || version != VERSION) return false;
  if (!reader.get(game) || !reader.get(inputs) || !reader.get(activation) || !reader.get(epochs) || !reader.get(step) ||
      !reader.get(count))
    return false;
  // The game is tested first because the layout is looked up by it, and the inputs before the
  // weight count worked out from them.
  if (game >= NUM_GAMES || inputs != uint32_t(feature_layout(game_kinds(game)).inputs) ||
      (activation != CRELU && activation != SCRELU) || count != weight_count(int(inputs)))
    return false;
  checkpoint_t read;
  read.model.game = game_kinds(game);
  read.model.inputs = int(inputs);
  read.model.activation = nnue_activation_t(activation);
  read.epochs_done = int(epochs);
  read.adam.step = step;
  // The cursor must stop exactly at the check, so trailing bytes are refused too.
  if (!reader.get_floats(read.model.weights, count) || !reader.get_floats(read.adam.first_moment, count) ||
      !reader.get_floats(read.adam.second_moment, count) || reader.at + sizeof check != bytes.size())
    return false;
  checkpoint = std::move(read);
  error.clear();
  return true;
}

}  // namespace trainer

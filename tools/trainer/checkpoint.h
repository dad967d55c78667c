#pragma once
// The trainer's checkpoint: the float weights, Adam's moments and how far the run got, so
// that a run resumed from it goes on as the run that wrote it would have.
//
// The file, in the byte order of the machine that wrote it:
//   "TVCK", uint32 version (1), uint32 game, uint32 inputs, uint32 activation,
//   uint32 epochs done, uint64 batches done, uint64 weight count n,
//   float weights[n], float first moments[n], float second moments[n],
//   uint32 FNV-1a of every byte before it.

#include <string>

#include "model.h"
#include "optimiser.h"

namespace trainer {

struct checkpoint_t {
  model_t model;
  adam_t adam;
  int epochs_done = 0;
};

// Writes the checkpoint whole or not at all (through a file beside it, renamed).
bool write_checkpoint(const std::string &path, const checkpoint_t &checkpoint, std::string &error);
// Reads a checkpoint; false with the reason when the file is no sound checkpoint.
bool read_checkpoint(const std::string &path, checkpoint_t &checkpoint, std::string &error);

}  // namespace trainer

#pragma once
// A run of the generator: workers playing games into the output directory until the
// limits are met, resumed from what the directory holds.
//
// Worker w of T plays games w, w + T, w + 2T, ..., each on its own game record and table,
// so game k is the same game, in the same worker file, however the threads are timed.
// With a position limit the run keeps the fewest first games (by number) whose records
// reach it: a worker starts no game past them once they are known, and games it finished
// past them are dropped at the end.

#include <cstdint>
#include <cstdio>
#include <string>

#include "options.h"

namespace datagen {

inline constexpr int PROGRESS_SECONDS = 5;

struct run_summary_t {
  uint64_t games = 0;      // games kept
  uint64_t positions = 0;  // their records
};

// Runs the generator, with a progress line on `progress` every PROGRESS_SECONDS. False
// with the reason in `error` when the directory cannot be used or written.
bool run_datagen(const datagen_options_t &options, FILE *progress, run_summary_t &summary, std::string &error);

}  // namespace datagen

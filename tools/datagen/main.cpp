// Generates training data for the learned evaluation by self-play:
//
//   datagen --out DIR (--positions N | --games N) [--variant normal|spartan|seirawan|berolina]
//           [--threads N] [--hash MB] [--seed S] [--nodes N | --depth D] [--random-plies N]
//           [--max-opening-score CP] [--draw-keep SHARE]
//
// DIR receives one file of 64-byte training records per worker and a state file; the
// same command run again resumes an interrupted run (see tools/datagen/README.md).

#include <cstdio>
#include <string>

#include "interface/interface.h"
#include "options.h"
#include "run.h"

int main(int argc, char **argv) {
  datagen::datagen_options_t options;
  std::string error;
  if (!datagen::parse_datagen_options(argc - 1, argv + 1, options, error)) {
    fprintf(stderr, "datagen: %s\n%s", error.c_str(), datagen::usage_text().c_str());
    return 2;
  }
  if (options.help) {
    fputs(datagen::usage_text().c_str(), stdout);
    return 0;
  }
  initialise_engine();
  datagen::run_summary_t summary;
  if (!datagen::run_datagen(options, stderr, summary, error)) {
    fprintf(stderr, "datagen: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "datagen: %llu positions in %llu games in %s\n", static_cast<unsigned long long>(summary.positions),
          static_cast<unsigned long long>(summary.games), options.out.c_str());
  return 0;
}

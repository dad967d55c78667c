// The fuzz targets' stand-in for the engine's reader of standard input (src/misc/reader.cpp,
// left out of their library): whenever the engine looks for a line, the target, which
// plays the interface, may queue one then. A target that installs no test has no
// interface: nothing ever comes.

#include "fuzz_support.h"
#include "misc/reader.h"

bool (*fuzz_input_waiting)() = nullptr;

void collect_input() {
  // The interface's own look at the queue comes back here: it must not send again.
  static bool collecting = false;
  if (!fuzz_input_waiting || collecting) return;
  collecting = true;
  fuzz_input_waiting();
  collecting = false;
}

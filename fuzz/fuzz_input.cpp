// The fuzz targets' stand-in for the engine's input test (src/misc/keypressed.cpp, left
// out of their library): whether a line waits is decided by the target, which plays the
// interface. A target that installs no test has no interface: nothing ever waits.

#include "fuzz_support.h"

bool (*fuzz_input_waiting)() = nullptr;

bool keyboard_input_waiting() { return fuzz_input_waiting ? fuzz_input_waiting() : false; }

// No waiting in a fuzz run: the interface answers at once or not at all.
bool wait_for_input(int) { return keyboard_input_waiting(); }

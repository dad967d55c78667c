#pragma once
// The readiness poll of standard input.

// Whether bytes (or the end of input) wait on standard input, without reading them.
bool keyboard_input_waiting();
// Waits at most the given time for bytes or the end of input; true when they wait.
bool wait_for_input(int milliseconds);

#pragma once
// The reader of standard input: the one thread that reads it, and hands its lines to the
// queue of input.h.

// Makes sure standard input reaches the queue: the first call starts the reading thread
// (later calls do nothing). The queue calls it before it looks for a line.
void collect_input();

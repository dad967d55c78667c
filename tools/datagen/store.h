#pragma once
// The output directory: one file of records per worker, whole games only, and a state
// file that says which games each worker file holds.
//
//   DIR/worker-W.bin  the records of worker W's games, in the order it played them
//   DIR/state.txt     "datagen 1 <fingerprint>", then a line per game stored:
//                     "game K worker W records N bytes E" (E: the worker file's length
//                     after the game)
//
// A game's records are appended to its worker file first and its state line after, so a
// process killed at any moment leaves at most a game's records the state does not name,
// and at most a part of the state's last line. Opening the directory again keeps the
// games the state names and the files hold whole, cuts everything after them, and
// rewrites the state as it then is.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "nnue/record.h"

namespace datagen {

struct stored_game_t {
  uint64_t number;   // the game's number in the run
  uint64_t records;  // how many it left
};

struct data_store_t {
  std::string dir;
  std::string header;
  int workers = 0;
  std::vector<std::vector<stored_game_t>> games;  // per worker, in the order it played them
  std::vector<uint64_t> bytes;                    // per worker: its file's length
  std::vector<int> files;                         // per worker: its file, open for appending
  int state = -1;                                 // the state file, open for appending
  int lock = -1;                                  // the directory, locked while the run writes it
  std::mutex state_lock;
};

std::string worker_file_path(const std::string &dir, int worker);
std::string state_file_path(const std::string &dir);
// Opens (or creates) the directory for a run of `workers` workers whose settings are
// `fingerprint`. False with the reason in `error` when it cannot be made or read, when
// another process writes it, or when it holds another run's data.
bool open_data_store(data_store_t &store, const std::string &dir, const std::string &fingerprint, int workers,
                     std::string &error);
// Appends game `number`, played by `worker`, to the worker's file and the state. Workers
// may store their games at the same time.
bool store_game(data_store_t &store, int worker, uint64_t number, const std::vector<training_record_t> &records,
                std::string &error);
// Keeps the games numbered below `count` and drops the others, from the files and the state.
bool keep_games_below(data_store_t &store, uint64_t count, std::string &error);
void close_data_store(data_store_t &store);

}  // namespace datagen

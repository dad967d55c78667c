// The game record: creation, start, sizing of the transposition table, release.

#include "game/game.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "rules/fen.h"
#include "rules/rules.h"

namespace {

constexpr int DEFAULT_TIME_PER_MOVE = 100;

// A table size in entries, within the table's 32-bit count.
uint32_t table_entries(uint64_t n) { return uint32_t(std::clamp<uint64_t>(n, 1, UINT32_MAX)); }

// A table of the game's size, or the largest smaller one that can be had.
void rebuild_table(game_t *game) {
  game->transposition_table = nullptr;
  for (uint32_t size = game->default_hash_size; size && !game->transposition_table; size /= 2) {
    game->transposition_table = create_hash_table(size);
    if (game->transposition_table) game->default_hash_size = size;
  }
}

}  // namespace

void allocate_history(game_t *game) { game->ply.assign(INITIAL_MAX_MOVES, ply_record_t{}); }

game_t *create_variant_game(const rules_t &rules) {
  game_t *game = new (std::nothrow) game_t{};
  if (!game) return nullptr;
  game->board.rules = &rules;
  game->default_hash_size = DEFAULT_HASH_SIZE;
  set_time_per_move(game, DEFAULT_TIME_PER_MOVE);
  return game;
}

void start_new_game(game_t *game) {
  if (!game) return;
  allocate_history(game);
  clear_board(game->board);
  setup_fen_position(game, game->board.rules->start_fen);

  if (game->default_hash_size == 0) game->default_hash_size = DEFAULT_HASH_SIZE;
  // A table of the size asked for is emptied where it is; another is built anew, the old
  // one freed first.
  if (game->transposition_table && game->transposition_table->number_of_elements == game->default_hash_size)
    clear_hash_table(game->transposition_table.get(), game->limits.threads);
  else
    rebuild_table(game);

  game->limits.analysing = false;
  game->search.abandon_move = false;
  game->limits.pondering = false;
  game->ponder_move = 0;
}

void end_game(game_t *game) {
  if (!game) return;
  delete game;
}

#ifdef _WIN32
uint64_t memory_available() {
  // The physical memory not in use.
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status) || status.ullAvailPhys == 0) return UINT64_MAX;
  return status.ullAvailPhys;
}
#else
uint64_t memory_available() {
  // The kernel's estimate of what can be had without swapping; the free pages where the
  // kernel gives none.
  std::ifstream meminfo("/proc/meminfo");
  constexpr std::string_view FIELD = "MemAvailable:";
  for (std::string line; std::getline(meminfo, line);) {
    if (line.compare(0, FIELD.size(), FIELD) != 0) continue;
    const size_t digits = line.find_first_not_of(' ', FIELD.size());
    uint64_t kilobytes = 0;
    if (digits != std::string::npos &&
        std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes).ec == std::errc())
      return kilobytes * 1024;
    break;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return UINT64_MAX;
  return uint64_t(pages) * uint64_t(page_size);
}
#endif

uint64_t table_entries_in_megabytes(uint64_t megabytes) {
  constexpr uint64_t MEGABYTE = 1 << 20;
  return (megabytes > UINT64_MAX / MEGABYTE ? UINT64_MAX : megabytes * MEGABYTE) / sizeof(hash_bucket_t) *
         HASH_BUCKET_SLOTS;
}

uint64_t table_megabytes(uint64_t entries) { return hash_table_bytes(entries) >> 20; }

bool table_fits(const game_t *game, uint64_t nelem) {
  const hash_table_t *held = game ? game->transposition_table.get() : nullptr;
  const uint64_t freed = held ? hash_table_bytes(held->number_of_elements) : 0;
  const uint64_t available = memory_available();
  return hash_table_bytes(table_entries(nelem)) <= (available > UINT64_MAX - freed ? UINT64_MAX : available + freed);
}

bool set_transposition_table_size(game_t *game, uint64_t nelem) {
  if (!game || !table_fits(game, nelem)) return false;
  game->default_hash_size = table_entries(nelem);
  rebuild_table(game);
  return game->transposition_table && game->default_hash_size == table_entries(nelem);
}

// The bench: fixed positions of the four games searched to a fixed depth from a fresh
// game each, with the random generator reseeded, no clock and no output. Its node
// count is the search's fingerprint.

#include "misc/genrand.h"
#include "rules/fen.h"
#include "rules/rules.h"
#include "search/search.h"

namespace {

constexpr uint32_t BENCH_SEED = 5489;
constexpr uint32_t BENCH_TABLE_SIZE = 1 << 18;

struct bench_position_t {
  game_kinds game;
  const char *fen;
};

const bench_position_t bench_positions[] = {
    {STANDARD_GAME, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {STANDARD_GAME, "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
    {STANDARD_GAME, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {STANDARD_GAME, "3k4/1P6/8/8/8/8/6p1/4K3 w - - 0 1"},
    {SPARTAN_GAME, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1"},
    {SPARTAN_GAME, "l1k1ckwl/h4h1h/2hc4/Pg3h2/2P1Q3/N5P1/P2PKP1P/R1B2B1R w - - 1 12"},
    {SPARTAN_GAME, "lgkcckwl/1h1h1hhh/1h6/4h1h1/1PP5/N2P4/P3PPPP/R1BQKBNR b KQ - 1 4"},
    {SPARTAN_GAME, "3c4/k7/2R2c2/3h4/5PPh/7P/3P4/3K1lNR w - - 1 33"},
    {SEIRAWAN_GAME, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[HEhe] w KQkq - 0 1"},
    {SEIRAWAN_GAME, "rnbq1bnr/ppppkppp/8/4N3/Q1P5/8/PP1PPePP/RNB1KB1R[EHh] w KQBCFabcdfgh - 0 5"},
    {SEIRAWAN_GAME, "r1bqh1nr/p1p2k1p/2n1pp2/3Q2p1/5N2/RP1PP3/1P3PPP/HNB1KB1R[Ee] w KBCFacdh - 1 13"},
    {SEIRAWAN_GAME, "rnbqkbnr/1ppp2pp/p7/5p2/5N2/2P5/PP1PP1PP/RNBQKB1R[EHeh] w KQBCDFkqbcdfg - 0 5"},
    {BEROLINA_GAME, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {BEROLINA_GAME, "1rbqkb1r/1ppp1ppp/np3n2/6p1/R2P1P1P/1P3N2/2PPP1P1/1NBQKB1R b Kk g3f4 0 6"},
    {BEROLINA_GAME, "7r/1b2nk2/2N3p1/2p1ppp1/5pn1/1PBPP3/6KP/5BR1 b - - 6 29"},
    {BEROLINA_GAME, "1n2kN2/5r2/1P3pp1/4P3/6PP/2P5/2P2b2/5K1R b - - 0 30"},
};

}  // namespace

bench_result_t run_bench(int depth, bool use_network) {
  bench_result_t result{0, 0};
  const uint64_t start = get_timer();
  for (const bench_position_t &position : bench_positions) {
    game_t *game = create_variant_game(rules_of(position.game));
    if (!game) continue;
    set_transposition_table_size(game, BENCH_TABLE_SIZE);
    start_new_game(game);
    setup_fen_position(game, position.fen);
    set_infinite_time(game);
    game->check_keyboard = nullptr;
    game->limits.max_nodes = 0;
    game->limits.analysing = true;  // the position as it is: no draw by the rules, no expected reply
    game->limits.use_network = use_network;
    sgenrand(BENCH_SEED);
    computer_play(game, depth);
    result.nodes += game->search.moves_searched;
    end_game(game);
  }
  result.milliseconds = (get_timer() - start) / 1000;
  return result;
}

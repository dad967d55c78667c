#!/bin/sh
# A longer match against Fairy-Max in each of the four games, for reporting strength.
# Not part of the tests: at the defaults (40 games per variant, 10 s + 0.1 s) it takes
# well over an hour on two cores.
#
#   tools/match/strength.sh [extra match.js options]
#
# Environment: ENGINE (default build/release/tolvaren), OPPONENT (/usr/games/fairymax),
# GAMES (40), TC (10+0.1), VARIANTS (normal,spartan,seirawan,berolina), SEED (1),
# CONCURRENCY (1), PGN (strength.pgn in the current directory).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ ! -d "$here/node_modules/ffish" ]; then
  npm ci --prefix "$here" --no-audit --no-fund
fi

exec node "$here/match.js" \
  --engine1 "${ENGINE:-$root/build/release/tolvaren}" \
  --engine2 "${OPPONENT:-/usr/games/fairymax}" \
  --variants "${VARIANTS:-normal,spartan,seirawan,berolina}" \
  --games "${GAMES:-40}" \
  --tc "${TC:-10+0.1}" \
  --seed "${SEED:-1}" \
  --random-plies 4 \
  --max-plies 300 \
  --tolerance-ms 200 \
  --concurrency "${CONCURRENCY:-1}" \
  --pgn "${PGN:-strength.pgn}" \
  "$@"

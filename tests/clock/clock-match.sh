#!/bin/sh
# The engine on the clock against fairymax under the match runner's referee, at the
# controls where time goes wrong first: a second and a hundredth, forty moves in a
# minute (the game crosses the control), and a fixed second a move. Any move made later
# than the clock allows is a fault and fails the test. The clock-report of each control
# follows its match in the output.
#
#   tests/clock/clock-match.sh ENGINE OUTDIR
set -eu

engine=$1
out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
if [ ! -x /usr/games/fairymax ]; then
  echo "clock-match: /usr/games/fairymax is missing" >&2
  exit 77
fi

status=0
play() {
  name=$1
  shift
  if ! node "$root/tools/match/match.js" --engine1 "$engine" --engine1-name tolvaren \
    --engine2 /usr/games/fairymax --variants normal --seed 7 --random-plies 4 \
    --tolerance-ms 100 --pgn "$out/$name.pgn" "$@"; then
    echo "clock-match: faults at $name" >&2
    status=1
  fi
  node "$root/tools/match/clock-report.js" "$out/$name.pgn" tolvaren || status=1
}

play fast --games 4 --tc 1+0.01 --max-plies 300
play moves --games 2 --tc 40/60 --max-plies 100
play fixed --games 2 --st 1 --max-plies 80
exit $status

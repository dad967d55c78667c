#!/bin/sh
# Plays the games the evaluation tuner learns from, one game at a time (one core):
#
#   tools/tune/make-data.sh [ENGINE] [OUT]
#
# For each game, SELF self-play games and FAIRY games against fairymax at TC, from random
# opening plies drawn from fixed seeds, so the same engine binary gives the same kind of
# data again. The PGNs go to OUT (default data/tune, left out of the repository):
# OUT/VARIANT-self.pgn and OUT/VARIANT-fairymax.pgn. Convert them to positions with
# tools/tune/pgn-to-positions.js.
#
# Environment: VARIANTS (default normal,spartan,seirawan,berolina), SELF (default 70),
# FAIRY (default 40), TC (default 1+0.02; ST=S plays S seconds a move instead), SEED (default 100: the first game's seeds are
# SEED+1 and SEED+51, the next game's one higher), FAIRYMAX (default /usr/games/fairymax).
# With other seeds, name another OUT or the files are overwritten.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
engine=${1:-$root/build/release/tolvaren}
out=${2:-$root/data/tune}
variants=${VARIANTS:-normal,spartan,seirawan,berolina}
self=${SELF:-70}
fairy=${FAIRY:-40}
tc=${TC:-1+0.02}
fairymax=${FAIRYMAX:-/usr/games/fairymax}
match="node $root/tools/match/match.js"
clock="--tc $tc"
if [ -n "${ST:-}" ]; then clock="--st $ST"; fi

mkdir -p "$out"
seed=${SEED:-100}
for v in $(echo "$variants" | tr , ' '); do
  seed=$((seed + 1))
  # The runner fails a match with a time forfeit; its games are kept all the same (the
  # converter leaves out the forfeited one).
  $match --engine1 "$engine" --engine2 "$engine" --variants "$v" --games "$self" $clock \
    --random-plies 8 --seed "$seed" --pgn "$out/$v-self.pgn" || echo "make-data: $v self-play: match failed" >&2
  $match --engine1 "$engine" --engine2 "$fairymax" --variants "$v" --games "$fairy" $clock \
    --random-plies 6 --seed "$((seed + 50))" --pgn "$out/$v-fairymax.pgn" ||
    echo "make-data: $v against fairymax: match failed" >&2
done

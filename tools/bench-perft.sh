#!/usr/bin/env bash
# Perft speed: our engine against fairy-stockfish on the same counts, in one run.
#   tools/bench-perft.sh [path/to/tolvaren]
# Prints nodes, seconds and nodes per second for each, and the ratio of the speeds
# (above 1.0: we are faster). fairy-stockfish's time is its whole process time minus
# the time of a process that only starts and quits.
set -euo pipefail
engine=${1:-build/release/tolvaren}
fsf=$(command -v fairy-stockfish || true)
[ -n "$fsf" ] || [ ! -x /usr/games/fairy-stockfish ] || fsf=/usr/games/fairy-stockfish
if [ -z "$fsf" ]; then
  echo "fairy-stockfish is missing; installing it (Debian package fairy-stockfish)" >&2
  apt-get install -y -qq fairy-stockfish >/dev/null
  fsf=/usr/games/fairy-stockfish
fi

now() { date +%s.%N; }

# Best of three runs of a command whose input is $1; prints seconds.
best_time() {
  local input=$1 best=""
  for _ in 1 2 3; do
    local start end
    start=$(now)
    printf '%b' "$input" | "${@:2}" >/dev/null
    end=$(now)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) print t; else print b }')
  done
  echo "$best"
}

ours() {  # variant depth -> "nodes seconds"
  local out
  out=$(printf 'xboard\nvariant %s\nperft %s\nperft %s\nperft %s\nquit\n' "$1" "$2" "$2" "$2" | "$engine")
  echo "$out" | awk '/^perft/ { n = $3; t = $5; if (best == "" || t < best) best = t } END { print n, best }'
}

theirs() {  # uci-variant depth -> "nodes seconds"
  local setup="uci\nsetoption name UCI_Variant value $1\n"
  local nodes startup total
  nodes=$(printf "${setup}position startpos\ngo perft $2\nquit\n" | "$fsf" | awk '/Nodes searched/ { print $3 }')
  startup=$(best_time "${setup}quit\n" "$fsf")
  total=$(best_time "${setup}position startpos\ngo perft $2\nquit\n" "$fsf")
  echo "$nodes" "$(awk -v a="$total" -v b="$startup" 'BEGIN { print a - b }')"
}

printf '%-10s %5s %12s %10s %14s %12s %10s %14s %7s\n' game depth nodes seconds nps theirs seconds nps ratio
for row in "normal chess 6" "seirawan seirawan 5"; do
  read -r ours_variant their_variant depth <<<"$row"
  read -r n1 t1 <<<"$(ours "$ours_variant" "$depth")"
  read -r n2 t2 <<<"$(theirs "$their_variant" "$depth")"
  awk -v g="$ours_variant" -v d="$depth" -v n1="$n1" -v t1="$t1" -v n2="$n2" -v t2="$t2" 'BEGIN {
    s1 = n1 / t1; s2 = n2 / t2
    printf "%-10s %5d %12d %10.3f %14.0f %12d %10.3f %14.0f %7.2f\n", g, d, n1, t1, s1, n2, t2, s2, s1 / s2
    if (n1 != n2) printf "  counts differ: %d against %d\n", n1, n2
  }'
done

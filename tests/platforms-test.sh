#!/usr/bin/env bash
# The release binaries of `make dist` where users run them: the Windows .exe under wine,
# the Linux aarch64 binary under qemu-aarch64, and the x86-64-v3 build where the processor
# has AVX2. Each must name its target, count the perft tables' positions in every game,
# give the Linux x86-64 build's bench with the hand-written evaluation and again with a
# random network for every game (on aarch64 the network's plain loops, on x86 its vector
# code), hold a UCI and an xboard dialogue line for line as the Linux build holds them
# (times aside), search on three threads and keep a debug log; the .exe then plays a
# refereed match against fairymax. Any difference fails, with what was expected and what
# came.
#
#   tests/platforms-test.sh DIST_DIR VERSION RANDOM_NETWORK
#
# wine runs in a private prefix made for the run and removed after it, without a display.
# Nothing is skipped: a missing tool fails (tools/prerequisites.sh installs them all).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 3 ] || { echo "usage: $0 DIST_DIR VERSION RANDOM_NETWORK" >&2; exit 2; }
dist=$(realpath "$1") version=$2 random_network=$(realpath "$3")

fail() {
  echo "platforms: FAILED: $*" >&2
  exit 1
}
say() { echo "platforms: $*"; }

# ---------------------------------------------------------------------------------------
# The binaries and the tools
# ---------------------------------------------------------------------------------------
linux=$dist/tolvaren-$version-linux-x86-64-v2
linux_v3=$dist/tolvaren-$version-linux-x86-64-v3
aarch64=$dist/tolvaren-$version-linux-aarch64
windows=$dist/tolvaren-$version-windows-x86-64.exe
for binary in "$linux" "$linux_v3" "$aarch64" "$windows" "$random_network"; do
  [ -f "$binary" ] || fail "$binary is missing (make dist builds it)"
done
(cd "$dist" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files in $dist"
[ "$(wc -l <"$dist/SHA256SUMS")" -eq 4 ] || fail "SHA256SUMS should list the 4 binaries: $(cat "$dist/SHA256SUMS")"

qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64 || true)
missing=()
[ -n "$qemu" ] || missing+=("qemu-aarch64 (qemu-user-static)")
for tool in wine wineboot wineserver x86_64-w64-mingw32-objdump readelf node; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -x /usr/games/fairymax ] || missing+=("/usr/games/fairymax")
[ ${#missing[@]} -eq 0 ] || fail "missing: ${missing[*]} (tools/prerequisites.sh installs them)"

work=$(mktemp -d /tmp/tolvaren-platforms-XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
# The prefix's wine server (if it is still there) ends with it; the run's status stands.
cleanup() {
  if [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Linked statically: nothing from the compiler beside the .exe, no loader on Linux.
dlls=$(x86_64-w64-mingw32-objdump -p "$windows" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ws2_32.dll | api-ms-win-*) ;;
    *) fail "the .exe needs $dll beside it (imports: $dlls)" ;;
  esac
done
for binary in "$linux" "$linux_v3" "$aarch64"; do
  if readelf -l "$binary" | grep -q 'program interpreter'; then fail "$binary is linked dynamically"; fi
done
readelf -h "$aarch64" | grep -q 'Machine:.*AArch64' || fail "$aarch64 is not an aarch64 binary"

mkdir -p "$WINEPREFIX"
wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot could not make a prefix: $(cat "$work/wineboot.log")"
wineserver --wait

# The platforms: a name, the architecture the build says it is, and how it is started.
run_linux() { "$linux" "$@"; }
run_windows() { wine "$windows" "$@"; }
run_aarch64() { "$qemu" "$aarch64" "$@"; }
run_v3() { "$linux_v3" "$@"; }
platforms=("windows x86-64-v2 run_windows" "aarch64 aarch64 run_aarch64")
if grep -qw avx2 /proc/cpuinfo; then
  platforms+=("linux-v3 x86-64-v3 run_v3")
else
  say "linux-v3: not run, this processor has no AVX2"
fi

# Output as the Linux build's to compare: no carriage returns, the build's label as LABEL,
# no times or speeds, no progress lines (they come by the clock).
normalise() {
  tr -d '\r' | sed -E -e "s/$version [0-9]{4}-[0-9]{2}-[0-9]{2} [^ \"]+/$version DATE LABEL/" \
    -e 's/ (time|nps) [0-9]+//g' -e '/ currmove /d' -e '/^info /{/ pv |^info string /!d}' \
    -e 's/^( *[0-9]+ +-?[0-9]+ +)[0-9]+/\1T/'
}

# ---------------------------------------------------------------------------------------
# Dialogues: lines sent one at a time, each answer awaited before the next line goes out
# ---------------------------------------------------------------------------------------
# A script of "> LINE" (send) and "< REGEX" (await a line matching it, at most
# ANSWER_SECONDS); then the input is closed and the engine must exit with 0. Its whole
# output is left in the file named by $2.
ANSWER_SECONDS=120
# The engine's process and the runner's shell above it.
stop_engine() {
  local children
  mapfile -t children < <(ps -o pid= --ppid "$1" || true)
  kill "${children[@]}" "$1" 2>/dev/null || true
}
hold_dialogue() {  # runner output-file < script
  local runner=$1 out=$2 fifo=$work/input seen=0 pid line pattern count
  rm -f "$fifo"
  mkfifo "$fifo"
  "$runner" <"$fifo" >"$out" 2>&1 &
  pid=$!
  exec 9>"$fifo"
  while IFS= read -r line; do
    case $line in
      "> "*)
        # An engine that has stopped reading fails here, not by the signal of the write.
        trap '' PIPE
        printf '%s\n' "${line#> }" >&9 2>/dev/null || {
          exec 9>&-
          fail "$runner stopped reading before '${line#> }'; it wrote:"$'\n'"$(cat "$out")"
        }
        trap - PIPE
        ;;
      "< "*)
        pattern=${line#< }
        local deadline=$((SECONDS + ANSWER_SECONDS)) alive=true
        while :; do
          count=$(tail -n +$((seen + 1)) "$out" | tr -d '\r' | grep -n -m1 -E -- "$pattern" | cut -d: -f1 || true)
          if [ -n "$count" ]; then
            seen=$((seen + count))
            break
          fi
          $alive || { exec 9>&-; fail "$runner exited before answering /$pattern/; it wrote:"$'\n'"$(cat "$out")"; }
          kill -0 "$pid" 2>/dev/null || alive=false
          [ $SECONDS -lt $deadline ] || {
            exec 9>&-
            stop_engine "$pid"
            fail "$runner gave no line /$pattern/ in $ANSWER_SECONDS s; it wrote:"$'\n'"$(cat "$out")"
          }
          $alive && sleep 0.05
        done
        ;;
    esac
  done
  exec 9>&-
  (
    sleep "$ANSWER_SECONDS"
    stop_engine "$pid"
  ) &
  local watchdog=$! status=0
  wait "$pid" || status=$?
  stop_engine "$watchdog"
  [ $status -eq 0 ] || fail "$runner exited with $status after the dialogue's end; it wrote:"$'\n'"$(cat "$out")"
}

# The platform's dialogue against the Linux build's, times and labels aside.
same_as_linux() {  # name what platform-output linux-output
  if ! diff <(normalise <"$3") <(normalise <"$4") >"$work/diff"; then
    fail "$1: the $2 differs from the Linux build's (< $1, > Linux):"$'\n'"$(cat "$work/diff")"
  fi
}

uci_script=$(
  cat <<'SCRIPT'
> uci
< ^uciok$
> setoption name Nonsense value 1
> isready
< ^readyok$
> setoption name Hash value 16
> position startpos moves e2e4 e7e5
> go depth 6
< ^bestmove
> setoption name UCI_Variant value seirawan
> ucinewgame
> position startpos moves e2e4 d7d5 e4d5
> go depth 5
< ^bestmove
> setoption name UCI_Variant value spartan
> ucinewgame
> position startpos moves e2e4
> go depth 5
< ^bestmove
> position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e5
> position startpos moves e2e4 e7e5
> isready
< ^readyok$
> quit
SCRIPT
)

xboard_script=$(
  cat <<'SCRIPT'
> xboard
> protover 2
< feature .*done=1
> ping 1
< ^pong 1$
> new
> variant seirawan
> sd 5
> e2e4
< ^move
> ping 2
< ^pong 2$
> foo
< ^Error \(unknown command\): foo$
> new
> variant berolina
> sd 5
> go
< ^move
> ping 3
< ^pong 3$
> new
> variant spartan
> force
> setboard lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1
> e2e5
< Illegal move
> sd 4
> go
< ^move
> quit
SCRIPT
)

threads_script=$(
  cat <<'SCRIPT'
> uci
< ^uciok$
> setoption name Threads value 3
> position startpos moves d2d4
> go depth 9
< ^info depth 9 .* pv
< ^bestmove [a-h][1-8][a-h][1-8]
> quit
SCRIPT
)

hold_dialogue run_linux "$work/linux-uci" <<<"$uci_script"
hold_dialogue run_linux "$work/linux-xboard" <<<"$xboard_script"

# ---------------------------------------------------------------------------------------
# Perft: a few positions of every game's table, to depth 3 at most
# ---------------------------------------------------------------------------------------
perft_variants=("orthodox normal" "spartan spartan" "seirawan seirawan" "berolina berolina" "chess960 fischerandom")
PERFT_POSITIONS=3
PERFT_DEPTH=3
DIVIDE_LINE='^[a-z][^ ]* [0-9]+$'  # "e2e4 20": a move and the count under it

check_perft() {  # name runner
  local name=$1 runner=$2 entry table variant
  for entry in "${perft_variants[@]}"; do
    read -r table variant <<<"$entry"
    local fens=() depths=() counts=() input out got line fen depth count k
    while IFS= read -r line; do
      [[ $line == \#* || -z $line ]] && continue
      fen=${line%% ;*}
      for depth in $(seq "$PERFT_DEPTH" -1 1); do
        count=$(grep -oE ";D$depth [0-9]+" <<<"$line" | cut -d' ' -f2 || true)
        [ -n "$count" ] && break
      done
      [ -n "$count" ] || fail "no count in $table.epd: $line"
      fens+=("$fen") depths+=("$depth") counts+=("$count")
      [ ${#fens[@]} -lt $PERFT_POSITIONS ] || break
    done <"$source_dir/tests/data/perft/$table.epd"
    input="xboard"$'\n'"protover 2"$'\n'
    for k in "${!fens[@]}"; do
      input+="variant $variant"$'\n'"force"$'\n'"setboard ${fens[k]}"$'\n'"perft ${depths[k]}"$'\n'
    done
    out=$("$runner" <<<"${input}quit" | tr -d '\r')
    mapfile -t got < <(sed -n 's/^perft [0-9]* \([0-9]*\) .*/\1/p' <<<"$out")
    for k in "${!fens[@]}"; do
      if [ "${got[k]:-none}" != "${counts[k]}" ]; then
        local divide="xboard"$'\n'"protover 2"$'\n'"variant $variant"$'\n'"force"$'\n'"setboard ${fens[k]}"$'\n'
        divide+="divide ${depths[k]}"$'\n'"quit"
        local moves
        moves=$(diff <("$runner" <<<"$divide" | tr -d '\r' | grep -E "$DIVIDE_LINE") \
          <(run_linux <<<"$divide" | grep -E "$DIVIDE_LINE") || true)
        fail "$name: perft ${depths[k]} of $variant ${fens[k]} is ${got[k]:-missing}, not ${counts[k]};" \
          "its moves against the Linux build's (< $name, > Linux):"$'\n'"${moves:-the same moves and counts}"
      fi
    done
  done
}

# ---------------------------------------------------------------------------------------
# Bench, with the hand-written evaluation and with a random network for every game
# ---------------------------------------------------------------------------------------
network_input="uci"$'\n'
for game in normal spartan seirawan berolina; do
  "$random_network" "$game" 5 "$work/$game.tvnn"
  uci_name=$game
  [ "$game" = normal ] && uci_name=chess
  network_input+="setoption name UCI_Variant value $uci_name"$'\n'
  network_input+="setoption name EvalFile value $work/$game.tvnn"$'\n'
done
network_input+="bench 5"$'\n'"quit"

bench_nodes() { sed -n 's/^bench \([0-9]*\) nodes.*/\1/p' | head -1; }
linux_bench=$(run_linux bench 2>/dev/null | bench_nodes)
linux_network_bench=$(run_linux <<<"$network_input" | bench_nodes)
[ -n "$linux_bench" ] && [ -n "$linux_network_bench" ] || fail "the Linux build gives no bench"
say "linux: bench $linux_bench, with the random networks $linux_network_bench"

check_bench() {  # name label runner
  local name=$1 label=$2 runner=$3 nodes loaded
  nodes=$("$runner" bench 2>"$work/bench-err" | tr -d '\r' | bench_nodes)
  [ "$nodes" = "$linux_bench" ] || fail "$name: bench ${nodes:-missing}, the Linux build's $linux_bench"
  grep -qE "^Tolvaren $version [0-9]{4}-[0-9]{2}-[0-9]{2} $label: bench to depth" <(tr -d '\r' <"$work/bench-err") ||
    fail "$name: the bench does not name the build as $label: $(cat "$work/bench-err")"
  "$runner" <<<"$network_input" | tr -d '\r' >"$work/network-bench"
  loaded=$(grep -c ': loaded, a network for ' "$work/network-bench" || true)
  [ "$loaded" -eq 4 ] || fail "$name: $loaded of 4 networks loaded:"$'\n'"$(cat "$work/network-bench")"
  nodes=$(bench_nodes <"$work/network-bench")
  [ "$nodes" = "$linux_network_bench" ] ||
    fail "$name: bench with the random networks ${nodes:-missing}, the Linux build's $linux_network_bench"
}

# ---------------------------------------------------------------------------------------
# Each platform
# ---------------------------------------------------------------------------------------
for entry in "${platforms[@]}"; do
  read -r name label runner <<<"$entry"
  check_bench "$name" "$label" "$runner"
  check_perft "$name" "$runner"

  hold_dialogue "$runner" "$work/$name-uci" <<<"$uci_script"
  grep -q "^id name Tolvaren $version [0-9-]* $label"$'\r'"\?$" "$work/$name-uci" ||
    fail "$name: no 'id name Tolvaren $version DATE $label':"$'\n'"$(cat "$work/$name-uci")"
  grep -q '^info string no such option: Nonsense' "$work/$name-uci" || fail "$name: no answer to a bad option"
  same_as_linux "$name" "UCI dialogue" "$work/$name-uci" "$work/linux-uci"

  hold_dialogue "$runner" "$work/$name-xboard" <<<"$xboard_script"
  grep -q "myversion=\"$version [0-9-]* $label\"" "$work/$name-xboard" ||
    fail "$name: the features do not name the build as $label:"$'\n'"$(cat "$work/$name-xboard")"
  same_as_linux "$name" "xboard dialogue" "$work/$name-xboard" "$work/linux-xboard"

  # Three threads (the helpers' threads are the system's own): a search to its depth.
  hold_dialogue "$runner" "$work/$name-threads" <<<"$threads_script"

  # The debug log: a file opened by its path on this system, each line in and out.
  log=$work/$name-debug.log
  "$runner" <<<"uci"$'\n'"setoption name Debug Log File value $log"$'\n'"isready"$'\n'"quit" >/dev/null
  [ -f "$log" ] || fail "$name: no debug log written at $log"
  grep -qE '^[0-9-]{10} [0-9:.]{12} >> isready'$'\r''?$' "$log" &&
    grep -qE '^[0-9-]{10} [0-9:.]{12} << readyok'$'\r''?$' "$log" ||
    fail "$name: the debug log lacks the dialogue:"$'\n'"$(cat "$log")"
  say "$name: bench, perft, UCI and xboard dialogues, threads and the debug log as on Linux"
done

# ---------------------------------------------------------------------------------------
# A refereed match: the .exe under wine against fairymax, every game, both colours
# ---------------------------------------------------------------------------------------
node "$source_dir/tools/match/match.js" --engine1 wine --engine1-arg "$windows" --engine2 /usr/games/fairymax \
  --variants normal,spartan,seirawan,berolina --games 2 --base 1 --inc 0.02 --seed 5 --random-plies 4 \
  --max-plies 200 --tolerance-ms 300 --handshake-timeout 60 --pgn "$work/windows-match.pgn" >"$work/match.log" 2>&1 ||
  fail "windows: the match against fairymax:"$'\n'"$(cat "$work/match.log")"
grep -E '^(game|all) ' "$work/match.log"
say "windows: the match against fairymax without a fault"
say "all platforms agree with the Linux x86-64 build"

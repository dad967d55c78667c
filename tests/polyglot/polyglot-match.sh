#!/usr/bin/env bash
# Plays Tolvaren as a UCI engine inside the real XBoard, through the polyglot adapter, against
# Fairy-Max, on a virtual X server (Xvfb), one game in each variant polyglot carries, and checks
# how every game ended.  This is how an XBoard user runs a UCI engine: "xboard -fcp ENGINE -fUCI"
# makes XBoard start polyglot, which speaks the xboard protocol to XBoard and UCI to the engine.
#
# The games are judged as tests/xboard/xboard-match.sh judges them (tests/xboard/judging.sh): a
# game passes when it ended by the rules (checkmate, stalemate, fifty moves, repetition,
# insufficient material, whether XBoard adjudicated it, an engine or polyglot claimed it), by
# resignation or by an agreed draw.  It fails when our side lost on time, made an illegal move or
# a false claim, crashed or reported an error, or when the game never finished; Fairy-Max's
# faults are warnings.  On our side polyglot and the engine count as one: an illegal move that
# polyglot resigns for, a move of XBoard's that polyglot refuses ("Illegal move"), or polyglot
# dying fail the game too.  And from polyglot's log of the UCI traffic: the engine must not
# report an error or an unknown command, and it must exit (status 0) when the game is over.
#
# Which variants polyglot carries (Debian's polyglot 2.0.4+git20210322):
# - normal: yes.  Nothing about the variant reaches the engine, which plays its default game
#   (UCI_Variant "chess").
# - spartan, seirawan, berolina: no.  This polyglot does not know the UCI_Variant option: it
#   never sends "setoption name UCI_Variant", whatever the engine offers, and announces
#   variants="normal" to XBoard ("normal,fischerandom" when the engine has UCI_Chess960, and
#   "variant fischerandom" is all it translates, into UCI_Chess960).  Asked for one of those
#   games, XBoard says "Variant seirawan not supported by ..." and plays normal chess instead,
#   which must not pass for a Seirawan game.  Nor could polyglot play them: it keeps its own orthodox
#   board and checks every move on it, so it answers XBoard's Seirawan gating move "g1f3h" with
#   "Illegal move", takes no Spartan FEN or Spartan piece, has no king promotion (d2c1k), and
#   would resign for the engine at its first diagonal Berolina pawn move ("illegal engine
#   move"); the "piece" command that tells XBoard the Berolina pawn is not relayed either.
# The script asks polyglot at start which variants it announces (the "feature variants" line of
# its xboard handshake) and plays one game in each of ours that is among them, so a polyglot
# that learns UCI_Variant gets the other games played without a change here.  The variants it
# leaves out are listed in the output.
#
# Usage:
#   tests/polyglot/polyglot-match.sh ENGINE [OUTPUT_DIR]
#
# ENGINE is started as a UCI engine: its first line of input is "uci".  OUTPUT_DIR receives for
# each game, V-C for variant V with our engine as colour C: V-C.pgn (the game as XBoard saved
# it), V-C.debug (XBoard's debug log: XBoard <-> polyglot <-> Fairy-Max), V-C.polyglot (polyglot's
# log: polyglot <-> engine, the UCI side), V-C.log (XBoard's own output, where polyglot's and the
# engine's standard error end up) and V-C.status (our engine's exit status).  Without OUTPUT_DIR
# they go to a new folder /tmp/polyglot-match-games.XXXXXX, which is kept.
#
# Environment (all optional):
#   POLYGLOT_MATCH_GAMES    games as VARIANT:COLOUR-OF-OUR-ENGINE (default: each of normal,
#                           spartan, seirawan and berolina that polyglot announces, with White);
#                           a variant polyglot does not announce is left out with a note
#   POLYGLOT_MATCH_TC       base time, minutes[:seconds] (default 0:10)
#   POLYGLOT_MATCH_INC      increment in seconds (default 1; polyglot passes whole seconds only,
#                           so 0.1 would reach the engine as no increment at all)
#   POLYGLOT_MATCH_TIMEOUT  seconds one game may take before XBoard is killed (default 600: at
#                           0:10 + 1 a drawn-out game of 140 moves takes 280 s)
#   XBOARD_MATCH_NO_SKIP    when not empty, a missing prerequisite fails (status 1) instead of
#                           skipping (make test sets it: its set-up step installs them all)
#
# Exit status: 0 every game passed, 1 a game failed (or ENGINE is no UCI engine), 2 bad usage,
# 77 a prerequisite is missing.
#
# Things about XBoard 4.9 and polyglot worth knowing here:
# - -fUCI (-sUCI for the second engine) makes XBoard run the engine through its -adapterCommand,
#   by default 'polyglot -noini -ec "%fcp" -ed "%fd"'; we add polyglot's log to that.  %fcp and
#   %fd stand for the engine command and folder of whichever engine is being started.
# - polyglot passes its -ec command through wordexp(3), so the engine's path is quoted for the
#   shell in it.
# - polyglot claims draws itself ("1/2-1/2 {Draw by fifty-move rule}"), from its own board, and
#   resigns for an engine whose move is illegal on that board: "0-1 {polyglot: resign (illegal
#   engine move by white: ...)}".
# - polyglot turns "level 0 0:10 1" into "go wtime 10000 btime 10000 winc 1000 binc 1000" but
#   drops the fraction of an increment: "level 0 0:10 0.1" gives no winc/binc.

set -u

readonly OUR_VARIANTS="normal spartan seirawan berolina"
TC=${POLYGLOT_MATCH_TC:-0:10}
INC=${POLYGLOT_MATCH_INC:-1}
GAME_TIMEOUT=${POLYGLOT_MATCH_TIMEOUT:-600}
GAMES=${POLYGLOT_MATCH_GAMES:-}

# XBoard, Fairy-Max and polyglot live in /usr/games on Debian, which is not always on the PATH.
PATH=$PATH:/usr/games

usage() {
  sed -n '/^# Usage:/,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# judge, pgn_result, pgn_reason, pgn_moves, debug_result
# shellcheck source=tests/xboard/judging.sh
. "$(dirname "${BASH_SOURCE[0]}")/../xboard/judging.sh" || exit 2

# ---------------------------------------------------------------------------------------------
# Arguments and prerequisites
# ---------------------------------------------------------------------------------------------

[[ $# -ge 1 && $# -le 2 && ${1:-} != -* ]] || usage
ENGINE=$1
OUT=${2:-}

if [[ ! -x $ENGINE || -d $ENGINE ]]; then
  echo "polyglot-match: engine '$ENGINE' is not an executable file (build it with 'make release')" >&2
  exit 2
fi
ENGINE=$(realpath "$ENGINE")

need xboard xboard
need fairymax fairymax
need polyglot polyglot
need Xvfb xvfb
need timeout coreutils
stop_if_missing polyglot-match
FAIRYMAX=$(command -v fairymax)

# shellcheck disable=SC2086 # the list splits at blanks
check_games polyglot-match POLYGLOT_MATCH_GAMES $GAMES

WORK=$(mktemp -d "${TMPDIR:-/tmp}/polyglot-match.XXXXXX") || exit 1
if [[ -z $OUT ]]; then
  OUT=$(mktemp -d "${TMPDIR:-/tmp}/polyglot-match-games.XXXXXX") || exit 1
fi
mkdir -p "$OUT" || exit 1
OUT=$(realpath "$OUT")
# XBoard splits an engine command at blanks, honouring quotes but no escapes.
if [[ $OUT == *[\"\']* || $WORK == *[\"\'[:space:]]* ]]; then
  echo "polyglot-match: '$OUT' or '$WORK': no quotes in OUTPUT_DIR, no blanks in TMPDIR please" >&2
  exit 2
fi

XVFB_PID=""
GAME_PID=""
cleanup() {
  [[ -n $GAME_PID ]] && kill "$GAME_PID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "polyglot-match: interrupted" >&2; exit 1' INT TERM HUP

# XBoard reads and writes ~/.xboardrc, polyglot looks for ~/.polyglot/ENGINE.ini: a home of their own.
export HOME=$WORK/home
mkdir -p "$HOME"

# ---------------------------------------------------------------------------------------------
# The engine and polyglot before any game
# ---------------------------------------------------------------------------------------------

# Our engine must be a UCI engine at all, or every game would only say that polyglot died.
printf 'uci\nisready\nquit\n' | timeout 10 "$ENGINE" >"$WORK/uci-probe" 2>&1
if ! grep -qx 'uciok[[:space:]]*' "$WORK/uci-probe" || ! grep -qx 'readyok[[:space:]]*' "$WORK/uci-probe"; then
  echo "polyglot-match: FAIL  $ENGINE does not answer 'uci' with 'uciok' and 'isready' with 'readyok'; it said:"
  head -n 20 "$WORK/uci-probe" | sed 's/^/  /'
  exit 1
fi

# The variants polyglot announces to XBoard with this engine behind it.
printf 'xboard\nprotover 2\n' | timeout 10 polyglot -noini -ec "$(printf '%q' "$ENGINE")" \
  >"$WORK/polyglot-probe" 2>&1
announced=$(sed -n 's/^feature variants="\([^"]*\)".*/\1/p' "$WORK/polyglot-probe" | tail -n 1)
if [[ ,$announced, != *,normal,* ]]; then
  echo "polyglot-match: FAIL  polyglot does not announce normal chess with this engine; it said:"
  grep -v '^feature option=' "$WORK/polyglot-probe" | head -n 30 | sed 's/^/  /'
  exit 1
fi
carried="" left_out=""
for variant in $OUR_VARIANTS; do
  if [[ ,$announced, == *,$variant,* ]]; then
    carried+=" $variant"
  else
    left_out+=" $variant"
  fi
done
if [[ -z $GAMES ]]; then
  for variant in $carried; do GAMES+=" $variant:white"; done
fi
playable="" not_played=""
for game in $GAMES; do
  if [[ " $carried " == *" ${game%%:*} "* ]]; then
    playable+=" $game"
  else
    not_played+=" $game"
  fi
done

# ---------------------------------------------------------------------------------------------
# The virtual X server, shared by all the games
# ---------------------------------------------------------------------------------------------

start_xvfb polyglot-match "$WORK"

# ---------------------------------------------------------------------------------------------
# Playing one game
# ---------------------------------------------------------------------------------------------

# play VARIANT COLOUR: plays one game, our engine with COLOUR, prints the verdict line and leaves
# the verdict in PLAYED_VERDICT (play_game, tests/xboard/judging.sh, plays it again when Fairy-Max
# broke it off).
# Returns 1 if the game failed.
play() {
  local variant=$1 colour=$2 name=$1-$2
  local pgn=$OUT/$name.pgn debug=$OUT/$name.debug log=$OUT/$name.log plog=$OUT/$name.polyglot
  local status=$OUT/$name.status wrapper=$WORK/tolvaren-$name
  rm -f "$pgn" "$debug" "$log" "$plog" "$status"

  # polyglot does not tell us how the engine ended, so it starts this wrapper, which notes the
  # exit status and passes it on.  The TERM trap keeps the wrapper alive until the engine is gone; the engine itself
  # gets the default signal handling back when it is started.
  cat >"$wrapper" <<EOF
#!/bin/sh
trap ':' TERM
$(printf '%q' "$ENGINE") "\$@"
code=\$?
echo \$code >$(printf '%q' "$status")
exit \$code
EOF
  chmod +x "$wrapper"

  # The engine options: ours is the UCI engine (-fUCI or -sUCI), XBoard puts polyglot before it.
  local ours=(-fcp "$wrapper" -fUCI -scp "$FAIRYMAX") side="first "
  if [[ $colour == black ]]; then
    ours=(-fcp "$FAIRYMAX" -scp "$wrapper" -sUCI)
    side="second"
  fi
  local adapter="polyglot -noini -log true -lf \"$plog\" -ec \"%fcp\" -ed \"%fd\""

  local start=$SECONDS
  (cd "$WORK" && exec timeout -k 10 "$GAME_TIMEOUT" xboard \
    -xncp "${ours[@]}" -adapterCommand "$adapter" -mm -mg 1 -variant "$variant" \
    -tc "$TC" -inc "$INC" -xponder -autoflag \
    -testClaims true -checkMates true -materialDraws true -trivialDraws false \
    -sgf "$pgn" -debug -nameOfDebugFile "$debug" \
    -xexit -xpopup -saveSettingsOnExit false -soundMove "" -xanimate -coords \
    >"$log" 2>&1) &
  GAME_PID=$!
  # (The redirection keeps bash from announcing a game killed by the timeout as "Killed".)
  wait "$GAME_PID" 2>/dev/null
  local rc=$?
  GAME_PID=""
  local took=$((SECONDS - start))

  # What happened, from the saved game or, when none was saved, from the debug log.
  local result="" reason="" moves="" verdict
  if [[ -s $pgn ]]; then
    result=$(pgn_result "$pgn")
    reason=$(pgn_reason "$pgn")
    moves=$(pgn_moves "$pgn")
  elif [[ -s $debug ]]; then
    IFS=$'\t' read -r result reason < <(debug_result "$debug")
    reason="${reason:-} [no game saved]"
  fi

  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    verdict=$(printf 'FAIL\tXBoard did not finish within %s s' "$GAME_TIMEOUT")
  elif [[ ! -s $pgn && ! -s $debug ]]; then
    verdict=$(printf 'FAIL\tXBoard saved nothing (exit status %s)' "$rc")
  else
    verdict=$(judge "$result" "$reason" "$colour")
  fi

  # Stricter for our side than the result alone.  polyglot passes "quit" on to the engine when
  # XBoard quits; give the engine a moment to end.
  for _ in $(seq 50); do
    [[ -s $status ]] && break
    sleep 0.1
  done
  local code
  code=$(cat "$status" 2>/dev/null)
  if [[ -z $code ]]; then
    verdict=$(printf 'FAIL\tour engine had not exited 5 s after the game (%s)' "${verdict#*$'\t'}")
  elif [[ $code != 0 ]]; then
    verdict=$(printf 'FAIL\tour engine exited with status %s (%s)' "$code" "${verdict#*$'\t'}")
  fi
  local errors
  errors=$(grep -E "^[0-9]+ <$side: (Error|Illegal move|tellusererror)" "$debug" 2>/dev/null | head -n 3)
  if [[ -n $errors ]]; then
    verdict=$(printf 'FAIL\tpolyglot reported "%s" (%s)' "$(head -n 1 <<<"$errors" |
      cut -d: -f2- | sed 's/^ //')" "${verdict#*$'\t'}")
  fi
  errors=$(grep -iE "Engine->Adapter: .*(error|illegal|unknown)" "$plog" 2>/dev/null | head -n 3)
  if [[ -n $errors ]]; then
    verdict=$(printf 'FAIL\tour engine reported "%s" (%s)' "$(head -n 1 <<<"$errors" |
      sed 's/.*Engine->Adapter: //')" "${verdict#*$'\t'}")
  fi

  PLAYED_VERDICT=$verdict
  local state=${verdict%%$'\t'*} what=${verdict#*$'\t'}
  local word=$state
  [[ $state == WARN ]] && word=PASS
  printf '%-9s %s  %-7s  Tolvaren %s, %s; %s moves in %s s\n' "$variant" "$word" \
    "${result:-none}" "$colour" "$what" "${moves:-0}" "$took"
  if [[ $state == WARN ]]; then
    printf '          warning: the game ended by a fault of Fairy-Max, not by the rules\n'
  fi
  if [[ $state == FAIL ]]; then
    printf '          evidence: %s, %s, %s, %s\n' "$pgn" "$debug" "$plog" "$log"
    if [[ -s $debug ]]; then
      printf '          last lines of the debug log (XBoard <-> polyglot):\n'
      grep -E ">$side|<$side|GameEnds|result" "$debug" | tail -n 8 | sed 's/^/            /'
    fi
    if [[ -s $plog ]]; then
      printf '          last lines of the polyglot log (polyglot <-> engine):\n'
      grep -E "Adapter->Engine|Engine->Adapter|ILLEGAL|resign" "$plog" | grep -v ': info ' |
        tail -n 8 | sed 's/^/            /'
    fi
    return 1
  fi
  return 0
}

# ---------------------------------------------------------------------------------------------
# The match
# ---------------------------------------------------------------------------------------------

echo "polyglot-match: $(basename "$ENGINE") under polyglot against Fairy-Max in XBoard, $TC + $INC s, display $DISPLAY"
echo "polyglot announces variants=\"$announced\": carries${carried:- nothing of ours}${left_out:+; not${left_out}}"
for game in $not_played; do
  echo "${game%%:*}: not played, polyglot does not carry it"
done
failures=0
games=0
for game in $playable; do
  games=$((games + 1))
  play_game "${game%%:*}" "${game##*:}" || failures=$((failures + 1))
done

echo "polyglot-match: $((games - failures)) of $games games passed in $SECONDS s; games and logs in $OUT"
[[ $games -gt 0 && $failures -eq 0 ]]

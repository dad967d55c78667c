#!/usr/bin/env bash
# Plays Tolvaren against Fairy-Max in the real XBoard, a game with each colour in each variant we
# play, on a virtual X server (Xvfb), and checks how every game ended.
#
# A game passes when it ended by the rules: checkmate, stalemate, the fifty-move rule, repetition
# or insufficient material, whether XBoard adjudicated it or an engine claimed it (XBoard verifies
# claims).  A resignation or an agreed draw passes too.  It fails when our engine lost on time,
# made an illegal move, made a false claim, crashed, printed an error, or when the game never
# finished.  The same faults by Fairy-Max are printed as warnings but do not fail the test: we are
# testing our engine, not the opponent.
#
# On the way one screenshot of the Spartan game is taken (xwd, converted and cropped to the XBoard
# window by ImageMagick).
#
# Usage:
#   tests/xboard/xboard-match.sh ENGINE [OUTPUT_DIR [SCREENSHOT.png]]
#   tests/xboard/xboard-match.sh --check GAME.pgn white|black      judge a saved game only
#
# OUTPUT_DIR receives for each game, V-C for variant V with our engine as colour C: V-C.pgn (the
# game as XBoard saved it), V-C.debug (XBoard's debug log with all the protocol traffic), V-C.log
# (XBoard's own output, where the engines' standard error also ends up) and V-C.status (our
# engine's exit status).  Without OUTPUT_DIR they go to a
# new folder /tmp/xboard-match-games.XXXXXX, which is kept.
#
# Environment (all optional):
#   XBOARD_MATCH_GAMES       games as VARIANT:COLOUR-OF-OUR-ENGINE
#                            (default: each variant with each colour, eight games)
#   XBOARD_MATCH_TC          base time, minutes[:seconds] (default 0:10)
#   XBOARD_MATCH_INC         increment in seconds (default 0.1)
#   XBOARD_MATCH_TIMEOUT     seconds one game may take before XBoard is killed (default 300)
#   XBOARD_MATCH_SCREENSHOT  where to save the screenshot (default OUTPUT_DIR/spartan-xboard.png)
#   XBOARD_MATCH_SHOT_AT     seconds into the Spartan game when it is taken (default 15)
#   XBOARD_MATCH_NO_SKIP     when not empty, a missing prerequisite fails (status 1) instead of
#                            skipping (make test sets it: its set-up step installs them all)
#
# Exit status: 0 every game passed, 1 a game failed, 2 bad usage, 77 a prerequisite is missing.
#
# Things about XBoard 4.9 worth knowing here:
# - Boolean options are switched off with an x prefix (-xncp, -xponder); "-ncp false" would be
#   taken for a file name.
# - -autoflag is needed for XBoard to end a game on time; without it an engine that stops
#   answering hangs the match until our timeout.
# - XBoard knows the Berolina pawn only from the "piece" command of the first engine (White
#   here); both engines send it after "variant berolina".  Had we not, XBoard would judge our
#   pawn moves by the orthodox rules and forfeit our first diagonal pawn move as White.
# - A game that ends before the first move is not saved at all; the reason is then read from the
#   "result" line of the debug log.

set -u

readonly DEFAULT_GAMES="normal:white normal:black spartan:white spartan:black seirawan:white seirawan:black
  berolina:white berolina:black"
TC=${XBOARD_MATCH_TC:-0:10}
INC=${XBOARD_MATCH_INC:-0.1}
GAME_TIMEOUT=${XBOARD_MATCH_TIMEOUT:-300}
SHOT_AT=${XBOARD_MATCH_SHOT_AT:-15}
GAMES=${XBOARD_MATCH_GAMES:-$DEFAULT_GAMES}

# XBoard and Fairy-Max live in /usr/games on Debian, which is not always on the PATH.
PATH=$PATH:/usr/games

usage() {
  sed -n '/^# Usage:/,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# ---------------------------------------------------------------------------------------------
# Judging a finished game: judge, pgn_result, pgn_reason, pgn_moves, debug_result
# ---------------------------------------------------------------------------------------------

# shellcheck source=tests/xboard/judging.sh
. "$(dirname "${BASH_SOURCE[0]}")/judging.sh" || exit 2

if [[ ${1:-} == --check ]]; then
  [[ $# -eq 3 && -f $2 && ($3 == white || $3 == black) ]] || usage
  verdict=$(judge "$(pgn_result "$2")" "$(pgn_reason "$2")" "$3")
  printf '%s\n' "${verdict/$'\t'/  }"
  [[ $verdict != FAIL* ]]
  exit
fi

# ---------------------------------------------------------------------------------------------
# Arguments and prerequisites
# ---------------------------------------------------------------------------------------------

[[ $# -ge 1 && $# -le 3 && ${1:-} != -* ]] || usage
ENGINE=$1
OUT=${2:-}
SHOT=${3:-${XBOARD_MATCH_SCREENSHOT:-}}

if [[ ! -x $ENGINE || -d $ENGINE ]]; then
  echo "xboard-match: engine '$ENGINE' is not an executable file (build it with 'make release')" >&2
  exit 2
fi
ENGINE=$(realpath "$ENGINE")

need xboard xboard
need fairymax fairymax
need Xvfb xvfb
need xwd x11-apps
need timeout coreutils
if command -v magick >/dev/null 2>&1; then
  CONVERT=(magick)
else
  CONVERT=(convert)
  need convert imagemagick
fi
stop_if_missing xboard-match
FAIRYMAX=$(command -v fairymax)

# shellcheck disable=SC2086 # the list splits at blanks
check_games xboard-match XBOARD_MATCH_GAMES $GAMES

WORK=$(mktemp -d "${TMPDIR:-/tmp}/xboard-match.XXXXXX") || exit 1
if [[ -z $OUT ]]; then
  OUT=$(mktemp -d "${TMPDIR:-/tmp}/xboard-match-games.XXXXXX") || exit 1
fi
mkdir -p "$OUT" || exit 1
OUT=$(realpath "$OUT")
SHOT=${SHOT:-$OUT/spartan-xboard.png}
[[ $SHOT == /* ]] || SHOT=$PWD/$SHOT

XVFB_PID=""
GAME_PID=""
cleanup() {
  [[ -n $GAME_PID ]] && kill "$GAME_PID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "xboard-match: interrupted" >&2; exit 1' INT TERM HUP

# ---------------------------------------------------------------------------------------------
# The virtual X server, shared by all the games
# ---------------------------------------------------------------------------------------------

# A black root window (-br) lets -trim crop the screenshot to the XBoard window.
start_xvfb xboard-match "$WORK" -br

# XBoard reads and writes its settings in ~/.xboardrc: give it a home of its own.
export HOME=$WORK/home
mkdir -p "$HOME"

# ---------------------------------------------------------------------------------------------
# Playing one game
# ---------------------------------------------------------------------------------------------

# take_screenshot FILE: saves the screen cropped to the XBoard window; a palette of 256 colours
# keeps the picture small enough to commit.
take_screenshot() {
  xwd -root -silent | "${CONVERT[@]}" xwd:- -trim +repage -colors 256 -strip png8:"$1"
}

# play VARIANT COLOUR: plays one game, our engine with COLOUR, prints the verdict line and leaves
# the verdict in PLAYED_VERDICT (play_game, tests/xboard/judging.sh, plays it again when Fairy-Max
# broke it off).
# Returns 1 if the game failed.
play() {
  local variant=$1 colour=$2 name=$1-$2
  local pgn=$OUT/$name.pgn debug=$OUT/$name.debug log=$OUT/$name.log
  local status=$OUT/$name.status wrapper=$WORK/tolvaren-$name
  rm -f "$pgn" "$debug" "$log" "$status"

  # XBoard splits the engine command at spaces and does not tell how the engine ended, so it
  # starts this wrapper, which notes the exit status.  The TERM trap keeps the wrapper alive
  # until the engine is gone (XBoard sends TERM right after "quit"); the engine itself gets
  # the default signal handling back when it is started.
  cat >"$wrapper" <<EOF
#!/bin/sh
trap ':' TERM
$(printf '%q' "$ENGINE") "\$@"
echo \$? >$(printf '%q' "$status")
EOF
  chmod +x "$wrapper"

  local first=$wrapper second=$FAIRYMAX
  [[ $colour == black ]] && first=$FAIRYMAX second=$wrapper

  local start=$SECONDS
  (cd "$WORK" && exec timeout -k 10 "$GAME_TIMEOUT" xboard \
    -xncp -fcp "$first" -scp "$second" -mm -mg 1 -variant "$variant" \
    -tc "$TC" -inc "$INC" -xponder -autoflag \
    -testClaims true -checkMates true -materialDraws true -trivialDraws false \
    -sgf "$pgn" -debug -nameOfDebugFile "$debug" \
    -xexit -xpopup -saveSettingsOnExit false -soundMove "" -xanimate -coords \
    >"$log" 2>&1) &
  GAME_PID=$!

  local shot_pid=""
  if [[ $variant == spartan && ! -e $WORK/shot-taken ]]; then
    (
      sleep "$SHOT_AT"
      if kill -0 "$GAME_PID" 2>/dev/null && take_screenshot "$SHOT.tmp" 2>"$WORK/shot.log"; then
        mv "$SHOT.tmp" "$SHOT" && touch "$WORK/shot-taken"
      else
        rm -f "$SHOT.tmp"
      fi
    ) &
    shot_pid=$!
  fi

  # (The redirection keeps bash from announcing a game killed by the timeout as "Killed".)
  wait "$GAME_PID" 2>/dev/null
  local rc=$?
  GAME_PID=""
  local took=$((SECONDS - start))
  if [[ -n $shot_pid ]]; then
    kill "$shot_pid" 2>/dev/null
    wait "$shot_pid" 2>/dev/null
  fi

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

  # Stricter for our engine than the result alone: it must not have crashed or complained.
  local code
  code=$(cat "$status" 2>/dev/null)
  if [[ -n $code && $code != 0 && $code != 143 && $code != 137 ]]; then
    verdict=$(printf 'FAIL\tour engine exited with status %s (%s)' "$code" "${verdict#*$'\t'}")
  fi
  local side errors
  side=$([[ $colour == white ]] && echo "first " || echo "second")
  # As the first engine we define the Berolina pawn for XBoard, before the first move.
  if [[ $variant == berolina && $colour == white ]] &&
    ! grep -qE "^[0-9]+ <first : piece P& " "$debug" 2>/dev/null; then
    verdict=$(printf 'FAIL\tXBoard got no Berolina pawn definition from our engine (%s)' "${verdict#*$'\t'}")
  fi
  errors=$(grep -E "^[0-9]+ <$side: (Error|Illegal move|tellusererror)" "$debug" 2>/dev/null | head -n 3)
  if [[ -n $errors ]]; then
    verdict=$(printf 'FAIL\tour engine reported "%s" (%s)' "$(head -n 1 <<<"$errors" |
      cut -d: -f2- | sed 's/^ //')" "${verdict#*$'\t'}")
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
    printf '          evidence: %s, %s, %s\n' "$pgn" "$debug" "$log"
    if [[ -s $debug ]]; then
      printf '          last lines of the debug log:\n'
      grep -E ">$side|<$side|GameEnds|result" "$debug" | tail -n 12 | sed 's/^/            /'
    fi
    return 1
  fi
  return 0
}

# ---------------------------------------------------------------------------------------------
# The match
# ---------------------------------------------------------------------------------------------

echo "xboard-match: $(basename "$ENGINE") against Fairy-Max in XBoard, $TC + $INC s, display $DISPLAY"
failures=0
games=0
for game in $GAMES; do
  games=$((games + 1))
  play_game "${game%%:*}" "${game##*:}" || failures=$((failures + 1))
done

if [[ -e $WORK/shot-taken ]]; then
  echo "screenshot: $SHOT"
elif [[ " $GAMES " == *" spartan:"* ]]; then
  echo "warning: no screenshot of the Spartan game was taken ($(cat "$WORK/shot.log" 2>/dev/null))"
fi

echo "xboard-match: $((games - failures)) of $games games passed in $SECONDS s; games and logs in $OUT"
[[ $failures -eq 0 ]]

# shellcheck shell=bash
# Judging a game that XBoard played and saved, and the set-up around it, shared by the tests
# that run XBoard (tests/xboard/xboard-match.sh, tests/polyglot/polyglot-match.sh).  Sourced,
# not run.
#
# need, stop_if_missing, check_games and start_xvfb are the set-up: the programs a test needs,
# its list of games, and the virtual X server.
# judge RESULT REASON COLOUR decides from the result and XBoard's reason whether a game ended by
# the rules; pgn_result, pgn_reason, pgn_moves and debug_result read those from a saved game or
# XBoard's debug log.  play_game plays a game again when Fairy-Max broke it off.

# judge RESULT REASON COLOUR: prints "PASS|WARN|FAIL<TAB>explanation" for a game that ended with
# RESULT ("1-0", "0-1", "1/2-1/2", "*" or empty) and XBoard's REASON, our engine playing COLOUR.
judge() {
  local result=$1 reason=$2 ours=$3 theirs loser="" why
  theirs=$([[ $ours == white ]] && echo black || echo white)
  case $result in
    1-0) loser=black ;;
    0-1) loser=white ;;
  esac
  local r=${reason,,}

  # Faults first: "False draw claim: 'Draw by repetition'" must not pass for a repetition.
  why=""
  case $r in
    *"false "*claim*) why="false claim" ;;
    *forfeit* | *illegal* | *"invalid move"*) why="illegal move" ;;
    *"wins on time"* | *"flag fell"* | *"out of time"*) why="loss on time" ;;
    *"exited unexpectedly"* | *error*) why="engine failure" ;;
  esac
  if [[ -n $why ]]; then
    if [[ $loser == "$ours" ]]; then
      printf 'FAIL\tour engine: %s (%s)\n' "$why" "$reason"
    elif [[ $loser == "$theirs" ]]; then
      printf 'WARN\tFairy-Max: %s (%s)\n' "$why" "$reason"
    else
      printf 'FAIL\t%s, but the result "%s" does not say whose (%s)\n' "$why" "$result" "$reason"
    fi
    return
  fi

  if [[ -z $result || $result == "*" ]]; then
    printf 'FAIL\tgame unfinished (%s)\n' "${reason:-no reason given}"
    return
  fi

  # Endings by the rules, and the result each one must carry.
  local ending="" needs=""
  case $r in
    *checkmate* | *" mates"*) ending="checkmate" needs=decisive ;;
    *stalemate*) ending="stalemate" ;;
    *50-move* | *"50 move"* | *fifty*) ending="fifty-move rule" needs=draw ;;
    *repetition*) ending="repetition" needs=draw ;;
    *insufficient*) ending="insufficient material" needs=draw ;;
    *resign*) ending="resignation" needs=decisive ;;
    *"draw agreed"*) ending="draw agreed" needs=draw ;;
  esac
  if [[ -z $ending ]]; then
    printf 'FAIL\tunexpected ending (%s)\n' "${reason:-no reason given}"
  elif [[ $needs == decisive && -z $loser ]] || [[ $needs == draw && $result != 1/2-1/2 ]]; then
    printf 'FAIL\tresult %s does not fit the ending (%s)\n' "$result" "$reason"
  else
    local outcome="draw"
    [[ $loser == "$theirs" ]] && outcome="won"
    [[ $loser == "$ours" ]] && outcome="lost"
    printf 'PASS\t%s by %s (%s)\n' "$outcome" "$ending" "$reason"
  fi
}

# Fairy-Max 5.0b crashes now and then when XBoard tells it "computer", before the first move (in
# about two starts of five here).  A game it ends that way shows nothing of our engine, so it is
# played again, up to GAME_ATTEMPTS times in all (three still all failed now and then; five fail
# together about once in a hundred games); a game Fairy-Max ends by any other fault is not.
readonly GAME_ATTEMPTS=5

# play_game VARIANT COLOUR: play VARIANT COLOUR, and again while the game ends by Fairy-Max
# failing as an engine (crashed, stopped answering).  play is the test's own; it must leave its
# verdict ("PASS|WARN|FAIL<TAB>explanation") in PLAYED_VERDICT and return 1 for a failed game.
# Returns what the last attempt returned.
play_game() {
  local attempt
  for ((attempt = 1; ; attempt++)); do
    PLAYED_VERDICT=""
    play "$@" || return 1
    [[ $PLAYED_VERDICT == WARN$'\t'"Fairy-Max: engine failure"* ]] || return 0
    ((attempt < GAME_ATTEMPTS)) || return 0
    printf '          Fairy-Max failed as an engine: the game is played again (attempt %d of %d)\n' \
      $((attempt + 1)) "$GAME_ATTEMPTS"
  done
}

# pgn_result FILE: prints the Result tag of the game in FILE.
pgn_result() {
  sed -n 's/^\[Result "\(.*\)"\][[:space:]]*$/\1/p' "$1" | tail -n 1
}

# pgn_reason FILE: prints XBoard's comment on why the game ended, the one just before the result.
# The engines' thinking comments ({+0.25/9 0.4}) are no such reason.
pgn_reason() {
  local text
  text=$(grep -v '^\[' "$1" | tr '\r\n' '  ')
  if [[ $text =~ \{([^{}]*)\}[[:space:]]*(1-0|0-1|1/2-1/2|\*)[[:space:]]*$ ]]; then
    local comment=${BASH_REMATCH[1]}
    [[ $comment =~ ^[[:space:]]*[-+]?[0-9.]+/[0-9]+ ]] || printf '%s\n' "$comment"
  fi
}

# pgn_moves FILE: prints the number of the last move in the game.
pgn_moves() {
  grep -v '^\[' "$1" | tr '\r\n' '  ' | sed 's/{[^}]*}//g' | grep -o '[0-9]\+\.' | tail -n 1 |
    tr -d . || true
}

# debug_result FILE: prints "RESULT<TAB>REASON" from the last result XBoard sent to an engine.
debug_result() {
  sed -n 's/^[0-9]* >[a-z ]*: result \([^ ]*\) {\(.*\)}[[:space:]]*$/\1\t\2/p' "$1" | tail -n 1
}

# The set-up ---------------------------------------------------------------------------------

# need COMMAND PACKAGE: notes COMMAND in `missing` when it is not on the PATH.
missing=()
need() {
  command -v "$1" >/dev/null 2>&1 || missing+=("$1 (Debian package $2)")
}

# stop_if_missing NAME: with anything missing, says what and exits 77 (skipped), or 1 when
# XBOARD_MATCH_NO_SKIP is set (make test's set-up step has installed everything).
stop_if_missing() {
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "$1: cannot run, missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  [[ -n ${XBOARD_MATCH_NO_SKIP:-} ]] && exit 1
  exit 77
}

# check_games NAME VARIABLE GAME...: every game is VARIANT:white|black, or exit 2.
check_games() {
  local name=$1 variable=$2 game
  shift 2
  for game in "$@"; do
    [[ $game =~ ^(normal|spartan|seirawan|berolina):(white|black)$ ]] || {
      echo "$name: bad game '$game' in $variable (want VARIANT:white|black)" >&2
      exit 2
    }
  done
}

# start_xvfb NAME WORK [XVFB-OPTION...]: a virtual X server on a display it picks itself and
# tells once it is ready (-displayfd), so several runs can go on at the same time.  Sets
# XVFB_PID and exports DISPLAY, or exits 1.
start_xvfb() {
  local name=$1 work=$2
  shift 2
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $work/display ]]; then
    echo "$name: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  DISPLAY=:$(tr -d '[:space:]' <"$work/display")
  export DISPLAY
}

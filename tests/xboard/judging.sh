# shellcheck shell=bash
# Judging a game that XBoard played and saved, shared by the tests that run XBoard
# (tests/xboard/xboard-match.sh, tests/polyglot/polyglot-match.sh).  Sourced, not run.
#
# judge RESULT REASON COLOUR decides from the result and XBoard's reason whether a game ended by
# the rules; pgn_result, pgn_reason, pgn_moves and debug_result read those from a saved game or
# XBoard's debug log.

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

#!/usr/bin/env bash
# `make install` into a staging directory lays out the engine as xboard engines are
# installed, and `make uninstall` takes it away again. Then XBoard, started with its
# default configuration, must list the engine installed under /usr/local.
#
# XBoard looks for plugin files only in /usr/local/share/games/plugins and
# /usr/share/games/plugins, so the second check runs in a private mount namespace where a
# staged /usr/local (and an empty home for XBoard's settings file) stand in for the
# machine's: nothing is installed on the machine itself. It needs root, unshare, XBoard,
# Xvfb and fairymax (the engine XBoard's default configuration starts); without them it
# is skipped (exit 77), or fails when XBOARD_MATCH_NO_SKIP is set.
set -euo pipefail
source_dir=$(realpath "$1")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

make -s -C "$source_dir" install DESTDIR="$stage" PREFIX=/usr >/dev/null
fail() { echo "install: $*" >&2; exit 1; }
[ -x "$stage/usr/bin/tolvaren" ] || fail "no executable in bin"
[ -f "$stage/usr/share/man/man6/tolvaren.6" ] || fail "no man page in section 6"
plugin="$stage/usr/share/games/plugins/xboard/tolvaren.eng"
[ -f "$plugin" ] || fail "no XBoard plugin file"
# The first line is the fixed format line XBoard requires in its engine plugin files.
expected=$'plugin spec 0.0\n/usr/bin/tolvaren\nnormal,spartan,seirawan,berolina'
[ "$(cat "$plugin")" = "$expected" ] || fail "plugin file reads: $(cat "$plugin")"
printf 'xboard\nprotover 2\nquit\n' | "$stage/usr/bin/tolvaren" | grep -q 'feature done=1' || fail "installed engine does not answer"

make -s -C "$source_dir" uninstall DESTDIR="$stage" PREFIX=/usr >/dev/null
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "install: layout ok"

# ---------------------------------------------------------------------------------------
# XBoard's engine list after `make install` with the default prefix
# ---------------------------------------------------------------------------------------
PATH=$PATH:/usr/games
missing=()
[ "$(id -u)" -eq 0 ] || missing+=("root (for a private mount namespace)")
for tool in unshare xboard Xvfb fairymax; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install: cannot check XBoard's engine list, missing: ${missing[*]}" >&2
  [ -n "${XBOARD_MATCH_NO_SKIP:-}" ] && exit 1
  exit 77
fi

mkdir -p "$stage/local" "$stage/home"
make -s -C "$source_dir" install DESTDIR="$stage/local" >/dev/null
[ -d "$stage/local/usr/local" ] || fail "make install without PREFIX did not install under /usr/local"
user_home=$(getent passwd "$(id -u)" | cut -d: -f6)

# In the namespace: the staged /usr/local over the real one, an empty home over the user's
# (XBoard finds ~ through the password file, not $HOME), XBoard on a private Xvfb for a few
# seconds, then TERM, on which it saves its settings, the engine list among them.
unshare -m bash -s "$stage" "$user_home" <<'SCRIPT' || fail "XBoard did not run in the namespace"
set -u
stage=$1 user_home=$2
mount --make-rprivate /
mount --bind "$stage/local/usr/local" /usr/local
mount --bind "$stage/home" "$user_home"
export HOME=$user_home
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$stage/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$stage/display" ] && break; sleep 0.1; done
[ -s "$stage/display" ] || { echo "install: Xvfb did not start" >&2; kill $xvfb; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$stage/display")
xboard >"$stage/xboard.log" 2>&1 &
xboard=$!
sleep 4
kill -TERM $xboard 2>/dev/null
wait $xboard
kill $xvfb
wait $xvfb 2>/dev/null
# The command the plugin file gives must start the installed engine.
printf 'xboard\nprotover 2\nquit\n' | /usr/local/bin/tolvaren >"$stage/answer"
cp "$user_home/.xboardrc" "$stage/xboardrc" 2>/dev/null
exit 0
SCRIPT

[ -f "$stage/xboardrc" ] || fail "XBoard saved no settings: $(cat "$stage/xboard.log")"
engines=$(sed -n '/^-firstChessProgramNames {/,/^}/p' "$stage/xboardrc")
grep -qx '/usr/local/bin/tolvaren' <<<"$engines" || fail "XBoard's engine list lacks tolvaren: $engines"
grep -q 'feature done=1' "$stage/answer" || fail "/usr/local/bin/tolvaren from the plugin file does not answer"
echo "install: XBoard lists /usr/local/bin/tolvaren"

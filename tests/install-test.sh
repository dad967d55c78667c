#!/usr/bin/env bash
# `make install` into a staging directory lays out the engine as xboard engines are
# installed, and `make uninstall` takes it away again.
set -euo pipefail
source_dir=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

make -s -C "$source_dir" install DESTDIR="$stage" PREFIX=/usr >/dev/null
fail() { echo "install: $*" >&2; exit 1; }
[ -x "$stage/usr/bin/tolvaren" ] || fail "no executable in bin"
[ -f "$stage/usr/share/man/man6/tolvaren.6" ] || fail "no man page in section 6"
plugin="$stage/usr/share/games/plugins/xboard/tolvaren.eng"
[ -f "$plugin" ] || fail "no XBoard plugin file"
expected=$'plugin spec 0.0\n/usr/bin/tolvaren\nnormal,spartan,seirawan,berolina'
[ "$(cat "$plugin")" = "$expected" ] || fail "plugin file reads: $(cat "$plugin")"
printf 'xboard\nprotover 2\nquit\n' | "$stage/usr/bin/tolvaren" | grep -q 'feature done=1' || fail "installed engine does not answer"

make -s -C "$source_dir" uninstall DESTDIR="$stage" PREFIX=/usr >/dev/null
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "install: ok"

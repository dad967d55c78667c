#!/bin/sh
# Builds the engine as it was at another commit, to match a change against where it started:
#
#   tools/build-base.sh [REV]
#
# REV defaults to the commit where the current branch left main (git merge-base HEAD main);
# on main itself, or when there is no main, it is HEAD~1. The commit is checked out in a
# throw-away worktree, configured and built there (engine only, no tests), and the binary is
# copied to build/base/tolvaren of the checkout the script is run from; build/base/REV names
# the commit. The last line printed is the path of the binary.
#
# Environment: OUT (default build/base), ARCH (default x86-64-v2), JOBS (default nproc).
set -eu

root=$(git rev-parse --show-toplevel)
cd "$root"

if [ $# -ge 1 ]; then
  rev=$1
else
  head=$(git rev-parse HEAD)
  rev=$(git merge-base HEAD main 2>/dev/null || true)
  if [ -z "$rev" ] || [ "$rev" = "$head" ]; then rev=HEAD~1; fi
fi
commit=$(git rev-parse --verify --quiet "$rev^{commit}") || {
  echo "build-base: no commit \"$rev\"" >&2
  exit 2
}

out=${OUT:-build/base}
arch=${ARCH:-x86-64-v2}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tolvaren-base.XXXXXX")
cleanup() {
  git worktree remove --force "$tmp/src" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

echo "build-base: building $(git log -1 --format='%h %s' "$commit")" >&2
git worktree add --detach --quiet "$tmp/src" "$commit"
cmake -S "$tmp/src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DARCH="$arch" -DTOLVAREN_TESTS=OFF >&2
cmake --build "$tmp/build" -j "$jobs" --target tolvaren >&2

mkdir -p "$out"
cp "$tmp/build/tolvaren" "$out/tolvaren.new"
mv "$out/tolvaren.new" "$out/tolvaren"
echo "$commit" >"$out/REV"
echo "$(cd "$out" && pwd)/tolvaren"

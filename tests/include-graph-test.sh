#!/usr/bin/env bash
# tools/include-graph.sh on small trees of modules made here: it passes a layered tree, finds
# a circle between two modules and one through a third, lets a source include upwards (no
# include leads back from a source), and refuses an include that names no file of src/ by
# its module.
#
# Usage: tests/include-graph-test.sh CHECKER
set -uo pipefail

checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of its own for each case: every argument is FILE=INCLUDE,INCLUDE,... under src/.
make_tree() {
  local dir=$1 entry file includes include
  shift
  mkdir -p "$dir/src"
  for entry in "$@"; do
    file=${entry%%=*}
    includes=${entry#*=}
    mkdir -p "$dir/src/$(dirname "$file")"
    : >"$dir/src/$file"
    IFS=, read -ra list <<<"$includes"
    for include in "${list[@]}"; do
      echo "#include \"$include\"" >>"$dir/src/$file"
    done
  done
}

# case_of NAME STATUS TEXT FILE=INCLUDES...: the checker's exit status on the tree, and a text
# its output must hold.
case_of() {
  local name=$1 status=$2 text=$3 output actual
  shift 3
  make_tree "$work/$name" "$@"
  output=$("$checker" "$work/$name" 2>&1)
  actual=$?
  if [[ $actual != "$status" || $output != *"$text"* ]]; then
    echo "FAIL $name: exit $actual (wanted $status), output without \"$text\":"
    sed 's/^/    /' <<<"$output"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

case_of layered 0 "a: b" \
  a/a.h=b/b.h,c/c.h a/a.cpp=a/a.h,b/b.h b/b.h=c/c.h c/c.h= c/c.cpp=c/c.h
case_of two-modules 1 "a circle between modules: a -> b -> a" \
  a/a.h=b/b.h b/b.h=a/a.h
case_of through-a-third 1 "a circle between modules: a -> b -> c -> a" \
  a/a.h=b/b.h b/b.h=c/c.h c/c.h=a/a.h d/d.h=a/a.h
case_of circle-below-the-first 1 "a circle between modules: b -> c -> b" \
  a/a.h=b/b.h b/b.h=c/c.h c/c.h=b/b.h
case_of source-includes-upwards 0 "No circle between modules." \
  a/a.h=b/b.h b/b.h= b/b.cpp=b/b.h,a/a.h
case_of unqualified-include 1 "src/a/a.cpp includes \"a.h\"" \
  a/a.h= a/a.cpp=a.h
case_of missing-header 1 "src/a/a.h includes \"b/none.h\"" \
  a/a.h=b/none.h b/b.h=

if ((failures)); then
  echo "include-graph: $failures case(s) failed"
  exit 1
fi

#!/usr/bin/env bash
# The module graph of the engine from its include lines, and a check that it has no circle.
#
# Each folder of src/ is a module; its headers sit beside its sources and are included by
# the folder's name ("board/board.h"). Module A stands on module B when a header of A
# includes a header of B. A circle is a chain of such includes that leads from a module back
# to itself, directly or through others. Only headers can make one: a source file is included
# by nothing, so what it includes leads nowhere back. Every include in src/ must name a file
# of src/ by its module.
#
# Usage: tools/include-graph.sh [SOURCE_DIR]    (the repository; the script's own by default)
# Prints each module with the modules its headers include, then the verdict.
# Exit status: 0 no circle, 1 a circle or an include that names no file of src/ by its module.
set -euo pipefail

root=${1:-"$(dirname "$0")/.."}
src="$root/src"
if [[ ! -d $src ]]; then
  echo "include-graph: no src folder in $root" >&2
  exit 1
fi

declare -A uses=()  # module -> the modules its headers include, space-separated
modules=()
faults=0

for dir in "$src"/*/; do
  module=$(basename "$dir")
  modules+=("$module")
  uses[$module]=""
done

# Reads the quoted includes of every file of src/, checks that each names a file of src/ by
# its module, and records what each header includes.
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  module=""
  [[ $relative == */* ]] && module=${relative%%/*}
  while IFS= read -r line; do
    target=${line#*\"}
    target=${target%%\"*}
    if [[ $target != */* || ! -f $src/$target ]]; then
      echo "include-graph: src/$relative includes \"$target\", which is no file of src/ named by its module" >&2
      faults=1
      continue
    fi
    used=${target%%/*}
    if [[ $file == *.h && -n $module && $used != "$module" && " ${uses[$module]} " != *" $used "* ]]; then
      uses[$module]="${uses[$module]} $used"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

echo "Modules, each with the modules its headers include:"
for module in "${modules[@]}"; do
  line=$(tr ' ' '\n' <<<"${uses[$module]}" | sed '/^$/d' | sort | tr '\n' ' ')
  line=${line% }
  echo "  $module:${line:+ $line}"
done

# Depth-first search; a module met again while it is still on the path closes a circle.
declare -A state=()  # absent: not seen; 1: on the path; 2: done
path=()
circle=""

visit() {
  local module=$1 next n
  state[$module]=1
  path+=("$module")
  for next in ${uses[$module]}; do
    [[ -n $circle ]] && return
    if [[ ${state[$next]:-} == 1 ]]; then
      circle=""
      for ((n = ${#path[@]} - 1; n >= 0; n--)); do
        circle="${path[n]} -> $circle"
        [[ ${path[n]} == "$next" ]] && break
      done
      circle="$circle$next"
      return
    elif [[ -z ${state[$next]:-} ]]; then
      visit "$next"
    fi
  done
  unset 'path[${#path[@]}-1]'
  state[$module]=2
}

for module in "${modules[@]}"; do
  [[ -z ${state[$module]:-} && -z $circle ]] && visit "$module"
done

if [[ -n $circle ]]; then
  echo "include-graph: a circle between modules: $circle" >&2
  exit 1
fi
if ((faults)); then
  exit 1
fi
echo "No circle between modules."

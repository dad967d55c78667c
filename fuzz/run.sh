#!/usr/bin/env bash
# Runs the fuzz targets one after the other.
#
#   fuzz/run.sh [--smoke] BUILD_DIR SECONDS [TARGET...]
#
# For each target (default: commands fen moves network uci): first the saved crash inputs of
# fuzz/crashes/<target>/ are replayed, each must pass; then the target fuzzes for
# SECONDS seconds, starting from fuzz/corpus/<target>/ and keeping what it finds in
# BUILD_DIR/fuzz-corpus/<target>/. A crash input is written to
# BUILD_DIR/fuzz-artifacts/<target>/; minimise it (-minimize_crash=1) and copy it to
# fuzz/crashes/<target>/ once the fault is understood.
#
# --smoke: a fixed seed, for a short run in `make test`.
# Closes with "fuzz: N passed, M failed" and exits non-zero when anything failed.

set -u
cd "$(dirname "$0")/.."

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh [--smoke] BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(commands fen moves network uci)

passed=0
failed=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $binary is missing (build the fuzz_targets target first)" >&2
    failed=$((failed + 1))
    continue
  fi

  # The saved crash inputs, each a regression case.
  crashes=()
  for file in fuzz/crashes/"$target"/*; do
    [ -f "$file" ] || continue
    case "$(basename "$file")" in README* | .gitkeep) continue ;; esac
    crashes+=("$file")
  done
  for file in "${crashes[@]}"; do
    if "$binary" -timeout=20 "$file" >"$build/fuzz-replay.log" 2>&1; then
      passed=$((passed + 1))
      echo "fuzz: replay $file: passed"
    else
      failed=$((failed + 1))
      echo "fuzz: replay $file: FAILED"
      grep -E "property violated|ERROR|runtime error|SUMMARY" "$build/fuzz-replay.log" | head -5
    fi
  done

  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=4096
           -print_final_stats=1 -artifact_prefix="$artifacts" -dict="fuzz/$target.dict")
  [ $smoke -eq 1 ] && options+=(-seed=1)
  log="$build/fuzz-$target.log"
  echo "fuzz: $target for $seconds s (log $log)"
  if "$binary" "${options[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    passed=$((passed + 1))
    grep -E "DONE" "$log" | tail -1
    grep -E "^stat::number_of_executed_units" "$log"
  else
    failed=$((failed + 1))
    echo "fuzz: $target FAILED"
    grep -E "property violated|ERROR|runtime error|SUMMARY|Test unit written" "$log" | head -8
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one for a bounded time,
# starting from its committed seed corpus.
#
#   scripts/fuzz.sh            30 seconds per target
#   scripts/fuzz.sh 600        ten minutes per target
#   scripts/fuzz.sh 20 import_reader_fuzzer   only the named targets
#
# The targets run side by side, a few at a time. New inputs go to a working
# corpus in the build folder, never into fuzz/corpus/. A crash, leak, hang
# (one input running over 10 s) or broken check fails the script and leaves
# the input that caused it as build-ci-fuzz/artifacts/<target>-crash-...; run
# the target on that file alone to see the report again. At the end the
# script prints the executions of each target and their total.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
build="${LV_FUZZ_BUILD:-$here/build-ci-fuzz}"
jobs="$(nproc)"

"$here/scripts/install-deps.sh" --tests

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_FUZZ=ON -DLV_BUILD_TESTS=OFF -DLV_BUILD_BENCH=OFF \
  >/dev/null
ninja -C "$build" fuzzers

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in "$here"/fuzz/*_fuzzer.cc; do
    targets+=("$(basename "$source" .cc)")
  done
fi

mkdir -p "$build/artifacts" "$build/logs"
run_one() {
  local target="$1"
  local work="$build/corpus/$target"
  mkdir -p "$work"
  # -entropic_scale_per_exec_time: prefer quick inputs, so the few large
  # data files do not eat the whole budget.
  local result=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -entropic_scale_per_exec_time=1 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$work" "$here/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1 || result=$?
  echo "$result" >"$build/logs/$target.rc"
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each"
running=0
for target in "${targets[@]}"; do
  rm -f "$build/logs/$target.rc"
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
total=0
for target in "${targets[@]}"; do
  result="$(cat "$build/logs/$target.rc" 2>/dev/null || echo missing)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log" | tail -1)"
  runs="${runs:-0}"
  total=$((total + runs))
  if [ "$result" = 0 ]; then
    printf '%-28s %12s executions\n' "$target" "$runs"
  else
    status=1
    printf '%-28s %12s executions  FAILED (exit %s)\n' "$target" "$runs" "$result"
    grep -E 'ERROR|check failed|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20 || true
    echo "   full log: $build/logs/$target.log"
  fi
done
printf '%-28s %12s executions\n' "total" "$total"
exit $status

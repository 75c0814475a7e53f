#!/usr/bin/env bash
# Runs the checks of .clang-tidy over every source file of src/, using the
# compile commands of a build folder; any finding fails. Exits 77 (ctest's
# skip) when clang-tidy is not installed.
#   scripts/clang-tidy.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: clang-tidy.sh BUILD_DIR}"
tidy="$(command -v clang-tidy || true)"
if [ -z "$tidy" ]; then
  echo "clang-tidy is not installed: checks skipped"
  exit 77
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no compile_commands.json in $build" >&2
  exit 1
fi
cores="$(nproc)"
jobs="${LV_TIDY_JOBS:-$((cores < 8 ? cores : 8))}"
find "$here/src" -name '*.cc' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$build" --quiet

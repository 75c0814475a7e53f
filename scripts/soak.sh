#!/usr/bin/env bash
# The long crash soak: the real program killed with SIGKILL at random
# instants while it sorts, deletes marked sites or replaces them by an import
# on a table of 5,000 sites, checked after every kill (the data file is the
# old table or the new one, the next start works and leaves it alone). The
# test suite runs the same soak with 1,000 kills; this runs as many as asked.
#
#   scripts/soak.sh              20,000 kills
#   scripts/soak.sh 100000       a hundred thousand
#   scripts/soak.sh 5000 7       5,000 kills from seed 7
#
# LV_SOAK_WORKERS sets how many programs run side by side (the default is the
# number of cores, at most 8); LV_SOAK_BUILD the build folder. At the end it
# prints the kills, how many landed in the middle of a rewrite and how many
# lost records (always 0, or the script fails).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kills="${1:-20000}"
seed="${2:-1}"
build="${LV_SOAK_BUILD:-$here/build-soak}"

"$here/scripts/install-deps.sh" --tests

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_BUILD_BENCH=OFF \
  >/dev/null
ninja -C "$build" e2e_tests

LV_SOAK_KILLS="$kills" LV_SOAK_SEED="$seed" \
  "$build/tests/e2e_tests" --gtest_filter='CrashSoakTest.*'

#!/usr/bin/env bash
# Builds Linkvault twice (plain, and with AddressSanitizer + UBSan), warnings
# fatal, and runs the whole test suite on both builds; then fuzzes each
# reader for a short while (LV_FUZZ_SECONDS per target, 20 by default; 0
# skips the fuzzing).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh" --tests
jobs="$(nproc)"
status=0
for variant in plain sanitize; do
  dir="$here/build-ci-$variant"
  # The tests are asked for: a missing library stops here instead of
  # leaving them out.
  flags=(-DLV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_BUILD_TESTS=ON)
  if [ "$variant" = sanitize ]; then
    flags+=(-DLV_SANITIZE=ON -DLV_BUILD_BENCH=OFF)
  else
    flags+=(-DLV_BUILD_BENCH=ON)
  fi
  echo "== $variant build"
  cmake -S "$here" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  ninja -C "$dir" -j "$jobs"
  echo "== $variant tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
done
fuzz_seconds="${LV_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzzing"
  "$here/scripts/fuzz.sh" "$fuzz_seconds" || status=1
fi
exit $status

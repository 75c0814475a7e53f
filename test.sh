#!/usr/bin/env bash
# Builds Linkvault twice (plain, and with AddressSanitizer + UBSan), warnings
# fatal, and runs the whole test suite on both builds; then fuzzes each
# reader for a short while (LV_FUZZ_SECONDS per target, 20 by default; 0
# skips the fuzzing).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
status=0
for variant in plain sanitize; do
  dir="$here/build-ci-$variant"
  flags=(-DLV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = sanitize ] && flags+=(-DLV_SANITIZE=ON -DLV_BUILD_BENCH=OFF)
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

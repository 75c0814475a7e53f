#!/usr/bin/env bash
# Sets up (packages, build) and runs Linkvault: ./run.sh [data file]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Only what the program's build needs; ./test.sh installs the rest.
"$here/scripts/install-deps.sh"
# Quiet when all is well; the build's messages when it is not.
if ! log="$(cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1 &&
            ninja -C "$here/build" linkvlt 2>&1)"; then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec "$here/build/linkvlt" "$@"

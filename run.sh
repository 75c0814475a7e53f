#!/usr/bin/env bash
# Sets up (packages, build) and runs Linkvault: ./run.sh [data file]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$here/build" linkvlt >/dev/null
exec "$here/build/linkvlt" "$@"

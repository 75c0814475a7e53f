#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them. The run ends
# with the ratio table: each operation at 340, 4,096 and 32,767 sites against
# the floor of its I/O, and which targets hold. Extra arguments go to Google
# Benchmark, e.g. --benchmark_filter=SortDataFile. The whole output is kept in
# build-bench/bench-last.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-bench linkvlt_bench
{
  echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  build-bench/bench/linkvlt_bench --benchmark_color=false "$@"
} 2>&1 | tee build-bench/bench-last.txt

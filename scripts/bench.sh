#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs them. The run ends
# with the ratio table: each operation at 340, 4,096 and 32,767 sites against
# the floor of its I/O, and which targets hold. Every benchmark runs
# LV_BENCH_REPETITIONS times (5 unless set); the table gives the median of the
# repetitions and the best, and judges the targets on the median. Extra
# arguments go to Google Benchmark, e.g. --benchmark_filter=SortDataFile (or
# --benchmark_repetitions=1 for a quick look). The whole output is kept in
# build-bench/bench-last.txt.
#
# A run of every benchmark (no arguments) also times the sort from outside
# (bench/outside_sort.py: the real program in a terminal, a new process each
# time) and writes both tables, with the date, the machine and the load it
# ran under, into bench/README.md between the two "ratio table" markers; the
# figures there come from nowhere else. LV_BENCH_NOTE adds a line about the
# conditions (other work on the machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-bench linkvlt_bench linkvlt
repetitions=${LV_BENCH_REPETITIONS:-5}

machine() {
  local cpu
  cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
  # nproc alone counts only the CPUs this run may use (taskset).
  echo "$cpu, $(nproc --all) CPUs of which the run could use $(nproc), Linux $(uname -r)"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }

load_before=$(load)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
{
  echo "machine: $(machine)"
  build-bench/bench/linkvlt_bench --benchmark_color=false \
    --benchmark_repetitions="$repetitions" "$@"
  if [[ $# -eq 0 ]]; then
    echo
    python3 bench/outside_sort.py build-bench/linkvlt build-bench/bench/linkvlt_bench 9
  fi
} 2>&1 | tee build-bench/bench-last.txt
load_after=$(load)

if [[ $# -gt 0 ]]; then
  echo "bench.sh: a partial run; bench/README.md keeps its table" >&2
  exit 0
fi
table=build-bench/bench-table.md
{
  echo "Measured $started by \`scripts/bench.sh\` (Release build) on $(machine)."
  echo "Load average (1, 5, 15 minutes) $load_before before the run and $load_after after it."
  if [[ -n "${LV_BENCH_NOTE:-}" ]]; then echo "$LV_BENCH_NOTE"; fi
  echo
  echo '```'
  sed -n '/^Each figure is the median\|^Operation against its floor/,$p' build-bench/bench-last.txt
  echo '```'
} >"$table"
begin='<!-- ratio table: written by scripts/bench.sh, not by hand -->'
end='<!-- end of ratio table -->'
if ! grep -qF "$begin" bench/README.md || ! grep -qF "$end" bench/README.md; then
  echo "bench.sh: bench/README.md has no ratio table markers" >&2
  exit 1
fi
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' bench/README.md >bench/README.md.new
mv bench/README.md.new bench/README.md
echo "bench.sh: the table is in bench/README.md"

#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for
# SECONDS (default 60) on all cores, one libFuzzer process per core (the
# environment's FUZZ_JOBS sets another count).
#
#   fuzz/run.sh [SECONDS]
#
# New inputs go to build-fuzz/corpus/<target>/; the seeds in
# fuzz/corpus/<target>/ are only read.  A crash, sanitizer report, timeout
# or out-of-memory stop ends the run at once with a non-zero status; the
# reproducer is left in build-fuzz/artifacts/<target>/ and named on the
# standard error stream, with the log of the process that found it.
# Reproduce with: build-fuzz/<target> <reproducer>
# The environment's FUZZ_TARGETS names a subset of the targets to run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=$root/build-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_FUZZ=ON -DZOR_TESTS=OFF \
  -DZOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_archive fuzz_solution fuzz_cost -- \
  --no-print-directory >/dev/null

# Leak detection is off: the engine cannot free an archive yet (each
# target frees what an input left behind itself, see fuzz/fuzz_sweep.h).
export ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
stop_workers() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap stop_workers EXIT

for target in ${FUZZ_TARGETS:-fuzz_archive fuzz_solution fuzz_cost}; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  logs=$build/logs/$target
  mkdir -p "$corpus" "$artifacts" "$logs"
  rm -f "$logs"/*.log
  seeds=$root/fuzz/corpus/${target#fuzz_}

  echo "fuzz: $target for $seconds s on $jobs processes"
  pids=()
  for ((i = 0; i < jobs; i++)); do
    "$build/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -dict="$root/fuzz/xhstt.dict" \
      -artifact_prefix="$artifacts/" -print_final_stats=1 \
      -seed=$((i + 1)) "$corpus" "$seeds" >"$logs/$i.log" 2>&1 &
    pids+=("$!")
  done

  # the first process to fail ends the run
  failed=""
  for ((n = 0; n < jobs; n++)); do
    if ! wait -n; then
      failed=yes
      break
    fi
  done
  if [ -n "$failed" ]; then
    stop_workers
    log=$(grep -l -E "ERROR: |runtime error|==ERROR|Test unit written" \
      "$logs"/*.log | head -1 || true)
    echo "fuzz: $target FAILED" >&2
    if [ -n "$log" ]; then
      grep -E "Test unit written to" "$log" >&2 || true
      echo "fuzz: log $log:" >&2
      grep -v -E "^#[0-9]+|^INFO:|^\s*$" "$log" | head -60 >&2
    fi
    exit 1
  fi
  pids=()

  execs=0
  for log in "$logs"/*.log; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    execs=$((execs + ${n:-0}))
  done
  echo "fuzz: $target passed: $execs executions, corpus of" \
    "$(ls "$corpus" | wc -l) inputs"
done

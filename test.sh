#!/usr/bin/env bash
# Installs what is missing, builds the test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ and runs it with ctest, runs
# the threaded tests again in a ThreadSanitizer build (build-tsan/), then
# builds the fuzz targets with clang and runs each for 60 seconds
# (fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# -O1: the sanitizers' usual level, which builds much faster than -O2 and
# still runs the suite quickly.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DZOR_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)" -- --no-print-directory >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-test && ctest --output-on-failure -j"$(nproc)" "$@")
# The threaded tests again under ThreadSanitizer: only the programs they
# need are built in build-tsan/, and the test programs are run directly on
# those tests (a report fails the test: the program's run expects a clean
# standard error, and a test program exits non-zero on one).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DZOR_TSAN=ON -DZOR_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target zor test_app test_solvers \
  -- --no-print-directory >/dev/null
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1" ./test_solvers \
  --gtest_filter='InstanceParallelSolve.*:GeneralSolveProgram.ThreeThreadsThreeDiversifiers' && TSAN_OPTIONS="halt_on_error=1" \
  ./test_app --gtest_filter='SkewedSearch.*:MainTest.Svns*:MainTest.ZorOnFourThreads*')
fuzz/run.sh 60

#!/usr/bin/env bash
# Installs what is missing, checks that every C++ source is in the
# project's code layout (scripts/format.sh --check), builds the test suite
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-test/ and
# runs it with ctest, runs
# the threaded tests again in a ThreadSanitizer build (build-tsan/), then
# builds the fuzz targets with clang and runs each for 60 seconds
# (fuzz/run.sh).  At its end it prints the wall time of each phase.
#
# The cases labelled "long" (tests/long_tests.txt) are left out unless
# asked for:
#   ./test.sh                 every case but the long ones
#   ./test.sh -L long         only the long ones
#   ZOR_EVERY_ARCHIVE=1 ./test.sh   every case, the whole-solve suites on
#                             every archive too
# Other arguments are passed on to ctest (for example -R Pattern).
set -euo pipefail
cd "$(dirname "$0")"

phases=()
phase_start=$SECONDS
# Records the wall time of the phase just ended under the given name.
phase_done() {
  phases+=("$(printf '%-22s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
print_phases() {
  echo "Phase times:"
  printf '  %s\n' "${phases[@]}"
}
current="layout"
trap 'status=$?; phase_done "$current (failed)"; print_phases; exit $status' ERR

scripts/install-deps.sh
scripts/format.sh --check
phase_done "layout"
current="build"

# -O1: the sanitizers' usual level, which builds much faster than -O2 and
# still runs the suite quickly.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DZOR_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)" -- --no-print-directory >/dev/null
phase_done "build"
current="ctest"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest_args=("$@")
if [ $# -eq 0 ] && [ "${ZOR_EVERY_ARCHIVE:-}" != "1" ]; then
  ctest_args=(-LE long)
fi
(cd build-test && ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}")
phase_done "ctest"
current="ThreadSanitizer"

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
phase_done "ThreadSanitizer"
current="fuzzing"

fuzz/run.sh 60
phase_done "fuzzing"
trap - ERR
print_phases

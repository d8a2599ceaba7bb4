#!/usr/bin/env bash
# Installs what is missing, builds the test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ and runs it with ctest, then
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
fuzz/run.sh 60

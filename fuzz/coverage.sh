#!/usr/bin/env bash
# Line coverage of the readers and writers over the fuzz corpus: builds the
# targets for source-based coverage into build-fuzz-cov/, runs each once
# over its seeds and the inputs fuzz/run.sh found (build-fuzz/corpus/), and
# reports with llvm-cov (Debian llvm).
#
#   fuzz/coverage.sh [FILE_REGEX]
#
# FILE_REGEX picks the source files reported (default: the XML tree and
# the files of the archive, instance, time, resource, event, constraint and
# solution readers and writers; these files hold other functions too).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz-cov
pick=${1:-'zor/(yat|zor_archive|zor_instance|zor_time|zor_time_group|zor_resource|zor_resource_type|zor_resource_group|zor_event|zor_event_group|zor_event_resource|zor_constraint|zor_[a-z_]*_constraint|zor_soln_read|zor_soln_write|zor_soln_group|zor_event_in_soln_write)\.cpp'}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_FUZZ=ON -DZOR_FUZZ_COVERAGE=ON \
  -DZOR_TESTS=OFF -DZOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-$(nproc)}" \
  --target fuzz_archive fuzz_solution -- --no-print-directory >/dev/null

export ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0"
profiles=()
for target in fuzz_archive fuzz_solution; do
  dirs=("$root/fuzz/corpus/${target#fuzz_}")
  [ -d "$root/build-fuzz/corpus/$target" ] &&
    dirs+=("$root/build-fuzz/corpus/$target")
  rm -f "$build/$target".profraw
  LLVM_PROFILE_FILE="$build/$target.profraw" "$build/$target" -runs=0 \
    "${dirs[@]}" >"$build/$target.log" 2>&1
  llvm-profdata merge -sparse "$build/$target.profraw" \
    -o "$build/$target.profdata"
  echo "$target: $(find "${dirs[@]}" -type f | wc -l) inputs"
  profiles+=("$build/$target.profdata")
done
llvm-profdata merge -sparse "${profiles[@]}" -o "$build/all.profdata"

sources=$(ls "$root"/zor/*.cpp | grep -E "$pick")
llvm-cov report "$build/fuzz_archive" -object "$build/fuzz_solution" \
  -instr-profile="$build/all.profdata" $sources

# the readers' and writers' own functions, over every engine file
llvm-cov report "$build/fuzz_archive" -object "$build/fuzz_solution" \
  -instr-profile="$build/all.profdata" --show-functions "$root"/zor/*.cpp \
  2>/dev/null >"$build/functions.txt"
for kind in "readers:FromYat|Read|EltTo|YatCheck" "writers:Write"; do
  grep -E '^(\S+:)?_Z' "$build/functions.txt" | grep -E "${kind#*:}" |
    awk -v k="${kind%%:*}" '{ l += $(NF-5); m += $(NF-4); n++ }
      END { printf "%s: %d functions, %d of %d lines covered (%.1f%%)\n",
        k, n, l - m, l, 100 * (l - m) / l }'
done

#!/usr/bin/env bash
# Installs what is missing, builds in Release into build/ and solves a copy
# of the bundled example instance, build/example.xml, into
# build/exampleSoln.xml; further options are passed on to zor.  Everything
# the run writes (the solution, the integer program's model files beside
# the copy) stays in build/, so the source tree is left as it was.
# The whole run is limited to 60 seconds and the search to 15 seconds
# without a new best, so that the integer-programming stage gets its turn;
# both come before the caller's options, so the caller's values win.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZOR_SANITIZE=OFF -DZOR_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" -- --no-print-directory >/dev/null
cp data/example.xml build/example.xml
exec ./build/zor -xml=build/example.xml -sol=build/exampleSoln.xml -time_limit=60 -alg_timelimit=15 "$@"

#!/usr/bin/env bash
# Installs what is missing, builds in Release into build/ and solves the
# bundled example instance into build/exampleSoln.xml; further options are
# passed on to zor.  The search is limited to 60 seconds, ahead of the
# caller's options, so that a -time_limit of the caller still wins.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZOR_SANITIZE=OFF -DZOR_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" -- --no-print-directory >/dev/null
exec ./build/zor -xml=data/example.xml -sol=build/exampleSoln.xml -time_limit=60 "$@"

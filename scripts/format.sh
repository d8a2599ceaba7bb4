#!/usr/bin/env bash
# Applies the project's code layout (.clang-format) to the C++ sources of
# the given folders (default: every source folder), in place.  With
# --check, changes nothing and fails, naming each place, when a source is
# not in that layout.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [ "${1:-}" = "--check" ]; then
  mode=(--dry-run --Werror)
  shift
fi
dirs=("$@")
[ ${#dirs[@]} -eq 0 ] && dirs=(zor config app mip ip tests bench fuzz)
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -r clang-format --style=file "${mode[@]}"

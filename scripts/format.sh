#!/usr/bin/env bash
# Applies the project's code layout (.clang-format) to the C++ sources of
# the given folders (default: every source folder), in place.  With
# --check, changes nothing and fails, naming each place, when a source is
# not in that layout.
#
# The layout is that of clang-format 14: .clang-format uses options of that
# version and other versions lay the same source out differently, so the
# check would fail on sources in the layout.  The script runs
# clang-format-14, or clang-format when that is version 14, and otherwise
# stops with status 1 naming the version it found.
set -euo pipefail
cd "$(dirname "$0")/.."
want=14
formatter=""
if command -v "clang-format-$want" >/dev/null 2>&1; then
  formatter="clang-format-$want"
elif command -v clang-format >/dev/null 2>&1; then
  found=$(clang-format --version 2>/dev/null || true)
  if [[ "$found" =~ version\ $want\. ]]; then
    formatter=clang-format
  else
    echo "format.sh: the code layout needs clang-format $want, found: ${found:-an unreadable version};" >&2
    echo "format.sh: install clang-format-$want (scripts/install-deps.sh does)" >&2
    exit 1
  fi
else
  echo "format.sh: the code layout needs clang-format $want, found none;" >&2
  echo "format.sh: install clang-format-$want (scripts/install-deps.sh does)" >&2
  exit 1
fi
mode=(-i)
if [ "${1:-}" = "--check" ]; then
  mode=(--dry-run --Werror)
  shift
fi
dirs=("$@")
[ ${#dirs[@]} -eq 0 ] && dirs=(zor config app mip ip tests bench fuzz)
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -r "$formatter" --style=file "${mode[@]}"

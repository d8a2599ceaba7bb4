#!/usr/bin/env bash
# determinism.sh - checks that the general solver repeats itself, with
# bench_general_solve, on each XHSTT file named:
#   - each diversifier D from 0 to 7 solved twice (-div=D) gives the same
#     hard cost, soft cost and timetable digest both times;
#   - the solve on eight threads (-threads=8, as the program builds its
#     initial solution) gives the least (hard, soft) pair of those eight.
# One row per file: for each diversifier its "hard/soft" and "=" when the
# two solves agree or "!" when they do not; the least pair; the eight-thread
# pair and whether it is the least; the file's verdict.  A file on which
# some solve reached the 300-second solution limit is marked "limit" and
# left out of the final verdict: a solve stopped by the clock need not
# repeat.  The last line is the verdict over every file; the exit status is
# 1 when some file failed.
#
# Usage: bench/determinism.sh [-b BENCH_GENERAL_SOLVE] FILE...
#   -b  the bench_general_solve program to run (default: build-rel/ or
#       build/ of the source tree, whichever holds one; use a Release build)
set -u

here=$(cd "$(dirname "$0")/.." && pwd)
bench=""
if [ "${1:-}" = "-b" ]; then
  [ $# -ge 2 ] || { echo "determinism.sh: -b wants a program" >&2; exit 2; }
  bench=$2
  shift 2
fi
if [ -z "$bench" ]; then
  for dir in build-rel build; do
    if [ -x "$here/$dir/bench_general_solve" ]; then
      bench="$here/$dir/bench_general_solve"
      break
    fi
  done
fi
if [ -z "$bench" ] || [ ! -x "$bench" ]; then
  echo "determinism.sh: no bench_general_solve program found (give -b)" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  echo "usage: determinism.sh [-b BENCH_GENERAL_SOLVE] FILE..." >&2
  exit 2
fi

limit=300

# "hard soft secs digest" of one solve, from the row bench_general_solve
# prints (its trace dropped); nothing when the program failed
solve() {
  "$bench" "$@" 2>/dev/null | awk 'NR == 2 { print $2, $3, $4, $5 }'
}

printf '%-40s' file
for d in 0 1 2 3 4 5 6 7; do printf ' %-11s' "div$d"; done
printf ' %-11s %-11s %-6s %s\n' least threads8 least? verdict

failed=0 passed=0 at_limit=0
for file in "$@"; do
  row=$(printf '%-40s' "$(basename "$file")")
  ok=1 hit_limit=0 least_hard="" least_soft=""
  for d in 0 1 2 3 4 5 6 7; do
    a=$(solve -div="$d" "$file")
    b=$(solve -div="$d" "$file")
    if [ -z "$a" ] || [ -z "$b" ]; then
      row="$row $(printf '%-11s' error)"
      ok=0
      continue
    fi
    read -r h1 s1 t1 g1 <<< "$a"
    read -r h2 s2 t2 g2 <<< "$b"
    if [ "$h1" = "$h2" ] && [ "$s1" = "$s2" ] && [ "$g1" = "$g2" ]; then
      mark="="
    else
      mark="!"
      ok=0
    fi
    if awk -v a="$t1" -v b="$t2" -v l="$limit" \
         'BEGIN { exit !(a >= l || b >= l) }'; then
      hit_limit=1
    fi
    row="$row $(printf '%-11s' "$h1/$s1$mark")"
    if [ -z "$least_hard" ] || [ "$h1" -lt "$least_hard" ] ||
       { [ "$h1" -eq "$least_hard" ] && [ "$s1" -lt "$least_soft" ]; }; then
      least_hard=$h1 least_soft=$s1
    fi
  done
  p=$(solve -threads=8 "$file")
  if [ -z "$p" ]; then
    pair=error is_least=no ok=0
  else
    read -r ph ps pt _ <<< "$p"
    pair="$ph/$ps"
    if awk -v t="$pt" -v l="$limit" 'BEGIN { exit !(t >= l) }'; then
      hit_limit=1
    fi
    if [ "$ph" = "$least_hard" ] && [ "$ps" = "$least_soft" ]; then
      is_least=yes
    else
      is_least=no ok=0
    fi
  fi
  if [ "$hit_limit" = 1 ]; then
    verdict=limit
    at_limit=$((at_limit + 1))
  elif [ "$ok" = 1 ]; then
    verdict=ok
    passed=$((passed + 1))
  else
    verdict=FAIL
    failed=$((failed + 1))
  fi
  least="-"
  [ -n "$least_hard" ] && least="$least_hard/$least_soft"
  printf '%s %-11s %-11s %-6s %s\n' "$row" "$least" "$pair" "$is_least" \
    "$verdict"
done

if [ "$failed" -gt 0 ]; then
  echo "verdict: FAIL on $failed file(s); $passed passed, $at_limit at the" \
    "solution limit"
  exit 1
fi
echo "verdict: pass on $passed file(s); $at_limit at the solution limit" \
  "left out"

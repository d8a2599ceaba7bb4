#!/usr/bin/env bash
# Runs two builds of bench_general_solve on each file, one after the other,
# and prints one row per file: both wall times of the whole run, their ratio (new / old),
# both digests, and whether the two solves agree (same hard and soft cost,
# digest, and stage trace once elapsed times and addresses are masked).
# The last line gives the geometric mean of the ratios over the files where
# neither solve reached the solution limit, and the count of disagreements
# among those files.
#
# Usage: bench/compare_general_solve.sh [-o OUT_DIR] [-r R] [-a ARG]... OLD NEW FILE...
#   OLD, NEW  a bench_general_solve binary or a build directory holding one
#   -a ARG    passed to both (e.g. -a -threads=1); repeatable
#   -r R      run each build R times on each file (default 1), old and new
#             in turn, and keep the least wall time of each: on a shared
#             machine the least time is the one least disturbed. Every run
#             must give the same result as the first, or the file disagrees.
#   -o DIR    keep each solve's table and trace in DIR (default: a
#             temporary directory, removed at the end)
# The exit status is 1 when some file that finished within the limit in
# both builds disagrees.
set -u
usage() {
  echo "usage: $0 [-o OUT_DIR] [-r R] [-a ARG]... OLD NEW FILE..." >&2
  exit 2
}
out="" args=() reps=1
while [ $# -gt 0 ]; do
  case "$1" in
    -o) [ $# -ge 2 ] || usage; out="$2"; shift 2 ;;
    -a) [ $# -ge 2 ] || usage; args+=("$2"); shift 2 ;;
    -r) [ $# -ge 2 ] || usage; reps="$2"; shift 2
        case "$reps" in ''|*[!0-9]*|0) usage ;; esac ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || usage
binary() {
  if [ -d "$1" ]; then echo "$1/bench_general_solve"; else echo "$1"; fi
}
old=$(binary "$1") new=$(binary "$2")
shift 2
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "$0: $b is not an executable" >&2; exit 2; }
done
keep=1
if [ -z "$out" ]; then
  out=$(mktemp -d) keep=0
fi
mkdir -p "$out" || exit 2
# the solution limit, past which a solve's result depends on the load
limit=300

mask() {
  sed -E -e 's/[0-9]+\.[0-9]+ secs elapsed/_ secs elapsed/g' \
    -e 's/0x[0-9a-f]+/0x_/g' "$1"
}

printf "%-40s %8s %8s %6s %-16s %-16s %s\n" file old_secs new_secs ratio \
  old_digest new_digest agree
logsum=0 counted=0 bad=0
for f in "$@"; do
  name=$(basename "$f" .xml)
  repeated=yes
  for r in $(seq "$reps"); do
    for side in old new; do
      if [ $side = old ]; then b=$old; else b=$new; fi
      suffix=""
      [ "$r" -eq 1 ] || suffix=".$r"
      start=$(date +%s.%N)
      "$b" "${args[@]}" "$f" > "$out/$name.$side.out$suffix" \
        2> "$out/$name.$side.err$suffix"
      end=$(date +%s.%N)
      secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
      if [ "$r" -eq 1 ]; then
        echo "$secs" > "$out/$name.$side.secs"
      else
        awk -v a="$(cat "$out/$name.$side.secs")" -v b="$secs" \
          'BEGIN { print (b < a ? b : a) }' > "$out/$name.$side.secs"
        # a repeated run must give the first run's row but for its time
        if ! cmp -s <(sed -n 2p "$out/$name.$side.out" | awk '{ $4 = ""; print }') \
          <(sed -n 2p "$out/$name.$side.out$suffix" | awk '{ $4 = ""; print }'); then
          repeated=no
        fi
      fi
    done
  done
  # the row of the table: instance hard soft secs digest best; the times
  # are those of the whole run (reading the file included), to 0.01 s
  read -r _ oh os _ odig _ < <(sed -n 2p "$out/$name.old.out")
  read -r _ nh ns _ ndig _ < <(sed -n 2p "$out/$name.new.out")
  osecs=$(cat "$out/$name.old.secs") nsecs=$(cat "$out/$name.new.secs")
  if [ -z "${odig:-}" ] || [ -z "${ndig:-}" ]; then
    printf "%-40s %s\n" "$name" "no result (see $out/$name.*.err)"
    bad=$((bad + 1))
    continue
  fi
  agree=yes
  if [ "$repeated" = no ]; then
    agree=no
  elif [ "$oh/$os/$odig" != "$nh/$ns/$ndig" ]; then
    agree=no
  elif ! cmp -s <(mask "$out/$name.old.err") <(mask "$out/$name.new.err"); then
    agree=trace
  fi
  ratio=$(awk -v a="$osecs" -v b="$nsecs" \
    'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')
  if awk -v a="$osecs" -v b="$nsecs" -v l=$limit \
      'BEGIN { exit !(a < l && b < l) }'; then
    if [ "$agree" != yes ]; then bad=$((bad + 1)); fi
    if [ "$ratio" != "-" ]; then
      logsum=$(awk -v s="$logsum" -v a="$osecs" -v b="$nsecs" \
        'BEGIN { printf "%.6f", s + log((b > 0.05 ? b : 0.05) / (a > 0.05 ? a : 0.05)) }')
      counted=$((counted + 1))
    fi
  else
    agree="$agree(limit)"
  fi
  printf "%-40s %8s %8s %6s %-16s %-16s %s\n" "$name" "$osecs" "$nsecs" \
    "$ratio" "$odig" "$ndig" "$agree"
done
geo=$(awk -v s="$logsum" -v n="$counted" \
  'BEGIN { if (n > 0) printf "%.3f", exp(s / n); else print "-" }')
echo "geometric mean of new/old over $counted files within the limit: $geo;" \
  "disagreements: $bad"
[ $keep = 1 ] || rm -rf "$out"
[ $bad -eq 0 ]

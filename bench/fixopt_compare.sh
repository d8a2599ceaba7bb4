#!/usr/bin/env bash
# Fix-and-optimize from the construction's solution with two zor binaries
# side by side: each archive is solved by each binary with
#   -algorithm=NONE -formulation=FIXOPT -threads=2 -time_limit=300
#   -form_timelimit=30
# at most J runs at a time, every output line stamped with the wall clock
# as it arrives.  Writes one tab-separated row per run: the initial and
# final cost, the neighbourhoods solved and how each ended (optimal, time
# limit, solver failure, other), the seconds CBC's feasibility pump took,
# the seconds of solves that failed inside and were started again, the
# exit status, whether a solution file was written, the wall seconds, the
# solver processes that died (each reported as ended on a signal) and those
# killed when they did not stop a few seconds after being asked.
#
# Usage: fixopt_compare.sh [-old ZOR] -new ZOR [-j J] [-time_limit S]
#          [-form_timelimit S] [-seed N] [-logs DIR] [-out FILE] ARCHIVE...
# Without -old only the new binary runs.  -seed passes -seed=N to zor.
# With -parse-only the logs in DIR are read again without running.
set -u

old="" new="" jobs=3 timeLimit=300 formLimit=30 seed="" logs="" out="" parseOnly=0
archives=()
while [ $# -gt 0 ]; do
  case "$1" in
    -old) old="$2"; shift 2 ;;
    -new) new="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    -time_limit) timeLimit="$2"; shift 2 ;;
    -form_timelimit) formLimit="$2"; shift 2 ;;
    -seed) seed="$2"; shift 2 ;;
    -logs) logs="$2"; shift 2 ;;
    -out) out="$2"; shift 2 ;;
    -parse-only) parseOnly=1; shift ;;
    -*) echo "fixopt_compare: unknown option $1" >&2; exit 1 ;;
    *) archives+=("$1"); shift ;;
  esac
done
if [ ${#archives[@]} -eq 0 ] || { [ $parseOnly -eq 0 ] && [ -z "$new" ]; }; then
  echo "usage: fixopt_compare.sh [-old ZOR] -new ZOR [-j J] [-seed N] [-logs DIR] [-out FILE] ARCHIVE..." >&2
  exit 1
fi
for a in "${archives[@]}"; do
  [ -r "$a" ] || { echo "fixopt_compare: cannot read $a" >&2; exit 1; }
done
if [ $parseOnly -eq 0 ]; then
  for b in "$old" "$new"; do
    [ -z "$b" ] || [ -x "$b" ] || { echo "fixopt_compare: cannot run $b" >&2; exit 1; }
  done
  [ -z "$old" ] || old=$(realpath "$old")
  new=$(realpath "$new")
fi
[ -n "$logs" ] || logs=$(mktemp -d /tmp/fixopt_compare.XXXXXX)
mkdir -p "$logs"

# One run: a copy of the archive in a folder of its own, so that the model
# and solution files of the two binaries do not meet.
run_one() {
  local label="$1" bin="$2" archive="$3"
  local name; name=$(basename "$archive" .xml)
  local dir="$logs/$label-$name"
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$archive" "$dir/$name.xml"
  local t0; t0=$(date +%s.%N)
  ( cd "$dir" && stdbuf -oL -eL "$bin" -xml="$name.xml" -algorithm=NONE \
      -formulation=FIXOPT -threads=2 -time_limit="$timeLimit" \
      -form_timelimit="$formLimit" ${seed:+-seed="$seed"} 2>&1 |
      perl -MTime::HiRes=time -ne '$|=1; printf "%.3f %s", time, $_' > run.log
    echo "${PIPESTATUS[0]}" > exit.txt )
  local t1; t1=$(date +%s.%N)
  echo "$t0 $t1" > "$dir/wall.txt"
}

if [ $parseOnly -eq 0 ]; then
  for a in "${archives[@]}"; do
    for pair in "old:$old" "new:$new"; do
      [ -n "${pair#*:}" ] || continue
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      run_one "${pair%%:*}" "${pair#*:}" "$a" &
    done
  done
  wait
fi

# Reads one log: neighbourhoods start at "#Remaining time"; a solve ends
# as CBC's last "Result -" line in it says, or in a failure when the
# program reports an exception or dies.  A second CBC banner within one
# neighbourhood is a solve started again: the seconds from the first
# banner to it are lost.
parse_one() {
  local dir="$1"
  perl -e '
    my ($dir) = @ARGV;
    open(my $f, "<", "$dir/run.log") or die;
    my ($init, $final) = ("-", "-");
    my ($n, $opt, $lim, $fail, $other, $pump, $retry, $deaths, $killed) =
      (0,0,0,0,0,0,0,0,0);
    my ($inSeg, $result, $banner, $failed) = (0, "", undef, 0);
    my $close = sub {
      return unless $inSeg;
      if ($failed) { $fail++ }
      elsif ($result =~ /Optimal/) { $opt++ }
      elsif ($result =~ /time limit|ctrl-c/i) { $lim++ }
      else { $other++ }
    };
    while (my $l = <$f>) {
      my ($t, $text) = $l =~ /^(\S+) (.*)$/ or next;
      if ($text =~ /^INITIAL SOLN: (\(\S+ \S+\))/) { $init = $1 }
      if ($text =~ /^FORMULATION SOLN: (\(\S+ \S+\))/) { $final = $1 }
      if ($text =~ /^#Remaining time/) {
        $close->();
        $n++; $inSeg = 1; $result = ""; $banner = undef; $failed = 0;
      }
      if ($text =~ /Welcome to the CBC MILP Solver/) {
        $retry += $t - $banner if defined $banner;
        $banner = $t;
      }
      $result = $text if $text =~ /^Result - /;
      $pump += $1 if $text =~ /Feasibility pump exiting - took ([\d.]+) seconds/;
      $failed = 1 if $text =~ /^Exception on IP solver/;
      $deaths++ if $text =~ /The solver process ended on signal/;
      $killed++ if $text =~ /The solver process did not stop within/;
    }
    my $rc = `cat $dir/exit.txt 2>/dev/null`; chomp $rc; $rc = "-" if $rc eq "";
    $failed = 1 if $inSeg && $rc ne "0" && $result eq "";
    $close->();
    my $wall = "-";
    if (open(my $w, "<", "$dir/wall.txt")) {
      my ($a, $b) = split " ", <$w>; $wall = sprintf "%.0f", $b - $a;
    }
    my $soln = (glob("$dir/*Soln.xml")) ? "yes" : "no";
    printf "%s\t%s\t%d\t%d\t%d\t%d\t%d\t%.1f\t%.1f\t%s\t%s\t%s\t%d\t%d\n",
      $init, $final, $n, $opt, $lim, $fail, $other, $pump, $retry, $rc,
      $soln, $wall, $deaths, $killed;
  ' "$dir"
}

{
  printf "archive\tbinary\tinitial\tfinal\tsolves\toptimal\ttime_limit\tfailed\tother\tpump_s\tretry_s\texit\tsolution\twall_s\tdeaths\tkilled\n"
  for a in "${archives[@]}"; do
    name=$(basename "$a" .xml)
    for label in old new; do
      [ -f "$logs/$label-$name/run.log" ] || continue
      printf "%s\t%s\t%s" "$name" "$label" "$(parse_one "$logs/$label-$name")"
      echo
    done
  done
} > "${out:-/dev/stdout}"

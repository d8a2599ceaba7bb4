// Runs the general solver on XHSTT files and prints one row per file:
// instance, hard and soft cost, wall seconds of the solve, a digest of the
// timetable (bench::SolnDigest of soln_digest.h: a 64-bit hash of each
// meet's event Id, duration, time and task resources, in solution order),
// and the best published (hard, soft) that expected-costs.tsv beside the
// file lists, or "-".  The last line counts the files solved to hard cost
// 0 among those whose best published hard cost is 0, and gives the slowest
// solve.
//
// Usage: bench_general_solve [-threads=N | -div=D] FILE...
//        bench_general_solve -time_assignment_only [-divs=N] FILE...
//   -threads=N  (default 1) solve as the program builds its initial
//               solution: N threads, N solutions, a fresh options record
//   -div=D      one solve with diversifier D on the calling thread
//   -time_assignment_only
//               stop each solve after time assignment and print, per file
//               and diversifier (0 to N - 1, default N = 1): the meets,
//               the unassigned meets and their total duration, the hard
//               cost, and the time-side hard cost (the hard cost less that
//               of the assign resource, prefer resources, avoid split
//               assignments and demand monitors), and the unassigned meets
//               that one assignment to some time would place without
//               raising the hard cost (each tried under a mark and undone)
//
// The solver's stage trace goes to standard error; the table to standard
// output.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zor/zor.h"
#include "zor/solvers/zor_solvers.h"
#include "bench/soln_digest.h"
#include "bench/parse_number.h"

namespace {

void Usage(const char *msg)
{
  fprintf(stderr,
    "bench_general_solve: %s\n"
    "usage: bench_general_solve [-threads=N | -div=D] FILE...\n"
    "       bench_general_solve -time_assignment_only [-divs=N] FILE...\n",
    msg);
  exit(2);
}

// the directory part of path, with its final '/', or ""
std::string DirOf(const std::string &path)
{
  size_t pos = path.rfind('/');
  return pos == std::string::npos ? "" : path.substr(0, pos + 1);
}

std::string BaseOf(const std::string &path)
{
  size_t pos = path.rfind('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// the best (hard, soft) listed for file in expected-costs.tsv beside it
bool BestPublished(const std::string &path, int *hard, int *soft)
{
  std::ifstream in(DirOf(path) + "expected-costs.tsv");
  std::string line, base = BaseOf(path);
  bool found = false;
  if( !in )
    return false;
  std::getline(in, line); // the header
  while( std::getline(in, line) )
  {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while( std::getline(ss, f, '\t') )
      fields.push_back(f);
    int h, s;
    if( fields.size() < 5 || fields[0] != base ||
      !ParseInt(fields[3].c_str(), 0, INT_MAX, &h) ||
      !ParseInt(fields[4].c_str(), 0, INT_MAX, &s) )
      continue;
    if( !found || h < *hard || (h == *hard && s < *soft) )
    {
      *hard = h;
      *soft = s;
      found = true;
    }
  }
  return found;
}

ZOR_INSTANCE ReadInstance(const char *path)
{
  FILE *fp = fopen(path, "r");
  if( fp == NULL )
  {
    fprintf(stderr, "bench_general_solve: cannot open %s: %s\n", path,
      strerror(errno));
    exit(1);
  }
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  if( !ok )
  {
    fprintf(stderr, "%s:%d:%d: %s\n", path, YatErrorLineNum(ke),
      YatErrorColNum(ke), YatErrorString(ke));
    exit(1);
  }
  if( ZorArchiveInstanceCount(archive) != 1 )
  {
    fprintf(stderr, "bench_general_solve: %s holds %d instances, not one\n",
      path, ZorArchiveInstanceCount(archive));
    exit(1);
  }
  return ZorArchiveInstance(archive, 0);
}

} // namespace

// the hard cost of the monitors of the resource side
int ResourceSideHardCost(ZOR_SOLN soln)
{
  static const zor_monitor_tag tags[] = {ZOR_ASSIGN_RESOURCE_MONITOR_TAG,
    ZOR_PREFER_RESOURCES_MONITOR_TAG, ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG,
    ZOR_ORDINARY_DEMAND_MONITOR_TAG, ZOR_WORKLOAD_DEMAND_MONITOR_TAG};
  int res = 0, count;
  for( zor_monitor_tag tag : tags )
    res += ZorHardCost(ZorSolnCostByType(soln, tag, &count));
  return res;
}

// the unassigned meets (not cycle meets) that some time takes without a
// rise of the hard cost; each assignment is tried under a mark and undone
int SimplyPlaceableMeets(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int res = 0;
  for( int j = 0; j < ZorSolnMeetCount(soln); j++ )
  {
    ZOR_MEET meet = ZorSolnMeet(soln, j);
    if( ZorMeetIsCycleMeet(meet) || ZorMeetAsst(meet) != NULL )
      continue;
    int hard = ZorHardCost(ZorSolnCost(soln));
    for( int t = 0; t < ZorInstanceTimeCount(ins); t++ )
    {
      ZOR_MARK mark = ZorMarkBegin(soln);
      bool placed = ZorMeetAssignTime(meet, ZorInstanceTime(ins, t)) &&
        ZorHardCost(ZorSolnCost(soln)) <= hard;
      ZorMarkEnd(mark, true);
      if( placed )
      {
        res++;
        break;
      }
    }
  }
  return res;
}

// the runaround nodes: nodes other than cycle nodes whose meets all lack
// an event
int RunaroundNodeCount(ZOR_SOLN soln)
{
  int res = 0;
  for( int i = 0; i < ZorSolnNodeCount(soln); i++ )
  {
    ZOR_NODE node = ZorSolnNode(soln, i);
    if( ZorNodeIsCycleNode(node) || ZorNodeMeetCount(node) == 0 )
      continue;
    bool eventless = true;
    for( int j = 0; j < ZorNodeMeetCount(node); j++ )
    {
      ZOR_MEET meet = ZorNodeMeet(node, j);
      if( ZorMeetEvent(meet) != NULL || ZorMeetIsCycleMeet(meet) )
        eventless = false;
    }
    if( eventless )
      res++;
  }
  return res;
}

// the time-only table: one row per file and diversifier
int TimeAssignmentOnly(int divs, int first, int argc, char *argv[])
{
  printf("instance\tdiv\tmeets\tunassigned\tunassigned_duration\thard\t"
         "time_hard\tsimply_placeable\tsecs\trunarounds\n");
  for( int i = first; i < argc; i++ )
  {
    ZOR_INSTANCE ins = ReadInstance(argv[i]);
    for( int div = 0; div < divs; div++ )
    {
      ZOR_OPTIONS options = ZorOptionsMake();
      ZorOptionsSetTimeAssignmentOnly(options, true);
      ZOR_SOLN soln = ZorSolnMake(ins);
      ZorSolnSetDiversifier(soln, div);
      auto start = std::chrono::steady_clock::now();
      soln = ZorGeneralSolve2014(soln, options);
      double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
      int meets = 0, unassigned = 0, unassigned_durn = 0;
      for( int j = 0; j < ZorSolnMeetCount(soln); j++ )
      {
        ZOR_MEET meet = ZorSolnMeet(soln, j);
        if( ZorMeetIsCycleMeet(meet) )
          continue;
        meets++;
        if( ZorMeetAsstTime(meet) == NULL )
        {
          unassigned++;
          unassigned_durn += ZorMeetDuration(meet);
        }
      }
      int hard = ZorHardCost(ZorSolnCost(soln));
      const char *id = ZorInstanceId(ins);
      printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.1f\t%d\n",
        id != NULL ? id : "-", div, meets, unassigned, unassigned_durn, hard,
        hard - ResourceSideHardCost(soln), SimplyPlaceableMeets(soln), secs,
        RunaroundNodeCount(soln));
      fflush(stdout);
      ZorSolnDelete(soln);
      ZorOptionsDelete(options);
    }
  }
  return 0;
}

int main(int argc, char *argv[])
{
  int threads = 1, div = 0, first = 1, divs = 1;
  bool by_div = false, by_threads = false, time_only = false;
  for( ; first < argc && argv[first][0] == '-'; first++ )
  {
    const char *a = argv[first];
    if( strcmp(a, "-time_assignment_only") == 0 )
      time_only = true;
    else if( strncmp(a, "-divs=", 6) == 0 )
    {
      if( !ParseInt(a + 6, 1, 1024, &divs) )
        Usage("-divs wants a whole number from 1 to 1024");
    }
    else if( strncmp(a, "-threads=", 9) == 0 )
    {
      if( !ParseInt(a + 9, 1, 1024, &threads) )
        Usage("-threads wants a whole number from 1 to 1024");
      by_threads = true;
    }
    else if( strncmp(a, "-div=", 5) == 0 )
    {
      if( !ParseInt(a + 5, INT_MIN, INT_MAX, &div) )
        Usage("-div wants a whole number");
      by_div = true;
    }
    else
      Usage((std::string("unknown option ") + a).c_str());
  }
  if( by_div && by_threads )
    Usage("give -threads or -div, not both");
  if( first >= argc )
    Usage("no file given");
  if( time_only && (by_div || by_threads) )
    Usage("-time_assignment_only goes with -divs, not -threads or -div");
  if( time_only )
    return TimeAssignmentOnly(divs, first, argc, argv);

  int zero_best = 0, zero_hit = 0;
  double slowest = 0.0;
  printf("%-45s %6s %7s %8s %-16s %s\n", "instance", "hard", "soft", "secs",
    "digest", "best");
  for( int i = first; i < argc; i++ )
  {
    ZOR_INSTANCE ins = ReadInstance(argv[i]);
    ZOR_OPTIONS options = ZorOptionsMake();
    ZOR_SOLN soln;
    auto start = std::chrono::steady_clock::now();
    if( by_div )
    {
      soln = ZorSolnMake(ins);
      ZorSolnSetDiversifier(soln, div);
      soln = ZorGeneralSolve2014(soln, options);
    }
    else
      soln = ZorInstanceParallelSolve(ins, threads, threads,
        &ZorGeneralSolve2014, options);
    double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
        .count();
    zor_cost cost = ZorSolnCost(soln);
    int best_hard = 0, best_soft = 0;
    bool best = BestPublished(argv[i], &best_hard, &best_soft);
    char best_text[64] = "-";
    if( best )
      snprintf(best_text, sizeof(best_text), "(%d, %d)", best_hard, best_soft);
    const char *id = ZorInstanceId(ins);
    printf("%-45s %6d %7d %8.1f %016llx %s\n", id != NULL ? id : "-",
      ZorHardCost(cost), ZorSoftCost(cost), secs,
      (unsigned long long) bench::SolnDigest(soln), best_text);
    fflush(stdout);
    if( best && best_hard == 0 )
    {
      zero_best++;
      if( ZorHardCost(cost) == 0 )
        zero_hit++;
    }
    if( secs > slowest )
      slowest = secs;
    ZorSolnDelete(soln);
    ZorOptionsDelete(options);
  }
  printf("hard 0 on %d of %d files whose best published hard cost is 0; "
         "slowest %.1f s\n",
    zero_hit, zero_best, slowest);
  return 0;
}

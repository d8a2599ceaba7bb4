// Times the metaheuristics' trial moves against full recomputations of the
// cost, per neighbourhood kind.
//
// A trial move is what every search does for each candidate: a mark, one
// generateNeighbor of the kind, a cost read, and the mark undone.  A full
// recomputation detaches every constraint monitor of the solution and
// attaches it again, so that each one costs its constraint from scratch,
// then reads the cost; it is timed on the states the trial moves reach.
// For kinds 1 to 5 the quotient of the two ("ratio") says how much the
// incremental monitors save (each line also gives the share of trial moves
// that changed the cost, as many draws are refused or change nothing, and
// the ratio on those moves alone); kind 6 changes nothing and a kind-7 move is
// many trial moves, so those get no ratio.
//
// Usage: bench_moves [archive]
// With no argument it runs on ArtificialAll15.xml (the most events) and
// NetherlandsKottenpark2005.xml (the most events of the archives with
// assign resource constraints, so that kinds 2 and 3 move tasks), taken
// from the public data folder the tests read.  An argument names another
// archive: a path, or a file name in that folder.  Each archive's solution
// is the one the program's LOAD would take: the first of its last group.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.h"
#include "app/heuristics.h"
#include "zor/zor.h"

#ifndef ZOR_BENCH_XHSTT_DIR
#define ZOR_BENCH_XHSTT_DIR "../shared/data/xhstt"
#endif

namespace {

volatile zor_cost bench_sink;

// Seconds spent timing each kind's trial moves, its recomputations, and its
// trial moves one by one.
const double kTrialSeconds = 2.0;
const double kFullSeconds = 2.0;
const double kChangingSeconds = 1.0;

double Since(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
    .count();
}

bool IsFile(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The solution LOAD would take from the archive at path, a copy; NULL
// with a message when there is none.
ZOR_SOLN LoadSoln(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  if( fp == NULL )
  {
    fprintf(stderr, "bench_moves: cannot open \"%s\"\n", path.c_str());
    return NULL;
  }
  ZOR_ARCHIVE archive;
  YatErrorRecord ke;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  if( !ok )
  {
    fprintf(stderr, "%s:%d:%d: %s\n", path.c_str(), YatErrorLineNum(ke),
      YatErrorColNum(ke), YatErrorString(ke));
    return NULL;
  }
  int groups = ZorArchiveSolnGroupCount(archive);
  if( ZorArchiveInstanceCount(archive) != 1 || groups == 0 ||
    ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, groups - 1)) == 0 )
  {
    fprintf(stderr, "bench_moves: \"%s\" holds no solution to load\n",
      path.c_str());
    return NULL;
  }
  ZOR_SOLN soln = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, groups - 1), 0);
  if( ZorSolnIsInvalid(soln) || ZorSolnIsPlaceholder(soln) )
  {
    fprintf(stderr, "bench_moves: the solution of \"%s\" is not usable\n",
      path.c_str());
    return NULL;
  }
  return ZorSolnCopy(soln);
}

// One trial move of kind; true when it changed the cost.  A generator
// that has run dry is restarted with all the others.
bool TrialMove(ZOR_SOLN soln, ZOR_INSTANCE ins, int kind, zor_cost start,
  zor_cost *sink)
{
  ZOR_MARK mark = ZorMarkBegin(soln);
  int k = kind;
  bool ok = generateNeighbor(soln, ins, k);
  zor_cost cost = ZorSolnCost(soln);
  *sink += cost;
  ZorMarkEnd(mark, true);
  if( !ok )
    restartMoves();
  return cost != start;
}

// The solution's cost from scratch: every constraint monitor detached and
// attached again.
zor_cost FullCost(ZOR_SOLN soln, const std::vector<ZOR_MONITOR> &monitors)
{
  for( ZOR_MONITOR m : monitors )
    ZorMonitorDetachFromSoln(m);
  for( ZOR_MONITOR m : monitors )
    ZorMonitorAttachToSoln(m);
  return ZorSolnCost(soln);
}

bool RunArchive(const std::string &path)
{
  ZOR_SOLN soln = LoadSoln(path);
  if( soln == NULL )
    return false;
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  Config config;
  configureMoves(soln, ins, config);
  srand(1);

  std::vector<ZOR_MONITOR> monitors;
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    if( ZorMonitorTag(m) <= ZOR_LIMIT_WORKLOAD_MONITOR_TAG &&
      ZorMonitorAttachedToSoln(m) )
      monitors.push_back(m);
  }
  zor_cost start = ZorSolnCost(soln);
  std::string name = path.substr(path.rfind('/') + 1);
  printf("%s: %d meets, %d tasks, %zu constraint monitors, cost (%d, %d)\n",
    name.c_str(), ZorSolnMeetCount(soln), ZorSolnTaskCount(soln),
    monitors.size(), ZorHardCost(start), ZorSoftCost(start));
  fflush(stdout);

  zor_cost sink = 0;
  for( int kind = 1; kind <= 7; kind++ )
  {
    restartMoves();
    long trials = 0, changed = 0;
    auto t0 = std::chrono::steady_clock::now();
    double trialTime;
    do
    {
      for( int i = 0; i < 16; i++, trials++ )
        changed += TrialMove(soln, ins, kind, start, &sink);
    } while( (trialTime = Since(t0)) < kTrialSeconds );
    double perTrial = trialTime / trials;
    double share = 100.0 * changed / trials;

    if( kind > 5 )
    {
      printf("%s kind %d: %.0f moves/s (%.1f%% change the cost)\n",
        name.c_str(), kind, 1 / perTrial, share);
      fflush(stdout);
      continue;
    }

    // full recomputations, each on the state one move of the kind reaches
    long fulls = 0;
    double fullTime = 0;
    auto f0 = std::chrono::steady_clock::now();
    do
    {
      ZOR_MARK mark = ZorMarkBegin(soln);
      int k = kind;
      if( !generateNeighbor(soln, ins, k) )
        restartMoves();
      zor_cost moved = ZorSolnCost(soln);
      auto c0 = std::chrono::steady_clock::now();
      zor_cost full = FullCost(soln, monitors);
      fullTime += Since(c0);
      fulls++;
      if( full != moved )
      {
        fprintf(stderr,
          "bench_moves: %s kind %d: the full cost (%d, %d) is "
          "not the incremental one (%d, %d)\n",
          name.c_str(), kind, ZorHardCost(full), ZorSoftCost(full),
          ZorHardCost(moved), ZorSoftCost(moved));
        return false;
      }
      ZorMarkEnd(mark, true);
    } while( Since(f0) < kFullSeconds );
    double perFull = fullTime / fulls;

    // the trial moves that change the cost, timed one by one
    long changing = 0;
    double changingTime = 0;
    auto g0 = std::chrono::steady_clock::now();
    do
    {
      auto c0 = std::chrono::steady_clock::now();
      bool moved = TrialMove(soln, ins, kind, start, &sink);
      double dt = Since(c0);
      if( moved )
      {
        changing++;
        changingTime += dt;
      }
    } while( Since(g0) < kChangingSeconds );
    char changingRatio[80] = "";
    if( changing > 0 )
      snprintf(changingRatio, sizeof(changingRatio),
        " (%.1f on the moves that change it)",
        perFull / (changingTime / changing));
    printf("%s kind %d: %.0f moves/s (%.1f%% change the cost), "
           "%.1f full recomputations/s, ratio %.1f%s\n",
      name.c_str(), kind, 1 / perTrial, share, 1 / perFull, perFull / perTrial,
      changingRatio);
    fflush(stdout);
  }
  if( ZorSolnCost(soln) != start )
  {
    fprintf(stderr, "bench_moves: %s: the undone moves left cost (%d, %d)\n",
      name.c_str(), ZorHardCost(ZorSolnCost(soln)),
      ZorSoftCost(ZorSolnCost(soln)));
    return false;
  }
  ZorSolnDelete(soln);
  bench_sink = sink; // keeps the cost reads
  return true;
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<std::string> paths;
  if( argc > 2 )
  {
    fprintf(stderr, "usage: %s [archive]\n", argv[0]);
    return 1;
  }
  if( argc == 2 )
  {
    std::string arg = argv[1];
    paths.push_back(
      IsFile(arg) ? arg : std::string(ZOR_BENCH_XHSTT_DIR) + "/" + arg);
  }
  else
  {
    paths.push_back(std::string(ZOR_BENCH_XHSTT_DIR) + "/ArtificialAll15.xml");
    paths.push_back(
      std::string(ZOR_BENCH_XHSTT_DIR) + "/NetherlandsKottenpark2005.xml");
  }
  bool ok = true;
  for( const std::string &path : paths )
    ok = RunArchive(path) && ok;
  return ok ? 0 : 1;
}

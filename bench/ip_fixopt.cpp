// Fix-and-optimize from the first published solution of each archive
// named: the model driver with the formulation "FIXOPT", one thread, 30
// seconds per neighbourhood, stopped after 20 neighbourhood solves (or
// the loop's own stop rules).  Prints one line per solve: its phase,
// seconds, status and objective ("-" when it found no solution), then the
// cost of the start and of the solution the driver returns.  The model
// files go to a temporary folder.
//
// Usage: ip_fixopt [-solves=N] [-form_timelimit=S] archive.xml ...
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "bench/parse_number.h"

namespace {

using bench::Quietly;
using bench::ReadArchive;

int g_maxSolves = 20;
int g_count = 0;

bool AfterSolve(const ip::FixoptSolve &s)
{
  g_count++;
  if( s.hasSolution )
    printf("BENCH solve %2d  %-10s %7.1f s  status %d  objective %.0f\n",
      g_count, s.feasible ? "feasible" : "infeasible", s.seconds, s.status,
      s.objective);
  else
    printf("BENCH solve %2d  %-10s %7.1f s  status %d  objective -\n", g_count,
      s.feasible ? "feasible" : "infeasible", s.seconds, s.status);
  fflush(stdout);
  return g_count < g_maxSolves;
}

} // namespace

int main(int argc, char **argv)
{
  int formTimelimit = 30;
  std::string dir =
    (std::filesystem::temp_directory_path() / "ip_fixopt_XXXXXX").string();
  if( mkdtemp(dir.data()) == NULL )
  {
    fprintf(stderr, "ip_fixopt: cannot make a temporary folder\n");
    return 1;
  }
  int status = 0;
  for( int i = 1; i < argc; i++ )
  {
    if( strncmp(argv[i], "-solves=", 8) == 0 )
    {
      if( !ParseInt(argv[i] + 8, 0, INT_MAX, &g_maxSolves) )
      {
        fprintf(stderr,
          "ip_fixopt: -solves must be a whole number, 0 or more\n");
        return 1;
      }
      continue;
    }
    if( strncmp(argv[i], "-form_timelimit=", 16) == 0 )
    {
      if( !ParseInt(argv[i] + 16, 0, INT_MAX, &formTimelimit) )
      {
        fprintf(stderr,
          "ip_fixopt: -form_timelimit must be a whole number of seconds, 0 or "
          "more\n");
        return 1;
      }
      continue;
    }
    ZOR_ARCHIVE archive = ReadArchive(argv[i]);
    if( archive == NULL || ZorArchiveInstanceCount(archive) == 0 ||
      ZorArchiveSolnGroupCount(archive) == 0 ||
      ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, 0)) == 0 )
    {
      fprintf(stderr, "ip_fixopt: %s: no archive with a solution\n", argv[i]);
      status = 1;
      continue;
    }
    ZOR_SOLN start =
      ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
    ZOR_INSTANCE ins = ZorSolnInstance(start);
    Config cfg;
    cfg.xml = dir + "/" + std::filesystem::path(argv[i]).filename().string();
    cfg.formulation = "FIXOPT";
    cfg.formTimelimit = formTimelimit;
    cfg.threads = 1;
    cfg.timeLimit = (g_maxSolves + 2) * (formTimelimit + 10) + 600;
    cfg.setPresenceFlags(ins);
    zor_cost c0 = ZorSolnCost(start);
    cfg.isFeasible = ZorHardCost(c0) == 0 ? 1 : 0;
    printf("BENCH %s  start (%d, %d)\n", argv[i], ZorHardCost(c0),
      ZorSoftCost(c0));
    fflush(stdout);
    srand(1);
    g_count = 0;
    ip::fixoptAfterSolve = AfterSolve;
    ZOR_SOLN res = start;
    try
    {
      res = mipModel(ins, start, cfg);
    }
    catch( const mip::SolverError &e )
    {
      printf("BENCH exception: %s\n", e.getMessage().c_str());
    }
    zor_cost c1 = ZorSolnCost(res);
    printf(
      "BENCH %s  start as completed (%d, %d)  result (%d, %d)  solves %d\n",
      argv[i], ZorHardCost(ZorSolnCost(start)), ZorSoftCost(ZorSolnCost(start)),
      ZorHardCost(c1), ZorSoftCost(c1), g_count);
    fflush(stdout);
    if( res != start )
      ZorSolnDelete(res);
    ZorSolnDelete(start);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}

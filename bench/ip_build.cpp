// Measures the integer program's default model of each archive named, as
// the model driver builds it from the archive's first published solution,
// in both phases: its columns (and how many are integer), rows and
// nonzeros, the seconds to build it, to write its model file and to solve
// it with every x fixed to the start.  With --read-back the model file is
// read again by the solver library's LP reader, which reports its rows,
// columns and integer columns.
//
// Usage: ip_build [--read-back] archive.xml ...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "coin/CoinError.hpp"
#include "coin/CoinLpIO.hpp"
#include "bench/bench_support.h"
#include "ip/ip_i.h"

namespace {

using bench::Quietly;
using bench::ReadArchive;

double Seconds(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
    .count();
}

// Works on a copy of start, deleted at the end, so the archive's solution is left as it was. The
// model is built for the phase that feasible selects, then counted, written to a temporary LP file
// and solved with every x fixed to its start value. The row is printed, optionally followed by the
// read-back figures, and then the ip globals are cleared for the next call.
void Measure(const char *path, ZOR_SOLN start, bool feasible, bool readBack)
{
  ZOR_INSTANCE ins = ZorSolnInstance(start);
  ZOR_SOLN s = ZorSolnCopy(start);
  Config cfg;
  cfg.xml = path;
  cfg.isFeasible = feasible ? 1 : 0;
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, s, cfg);
  ip::alternativeAC = ip::alternativeACApplies();

  mip::Env env;
  env.set(mip::IntParam::OutputFlag, 0);
  env.set(mip::IntParam::Threads, 1);
  mip::Model model(env);
  auto t0 = std::chrono::steady_clock::now();
  Quietly([&] { ip::buildModel(&model); });
  // The update falls inside the timed span, so the build seconds include applying pending changes;
  // the counts below are read only after it.
  model.update();
  double build = Seconds(t0);

  int cols = model.get(mip::IntAttr::NumVars);
  int rows = model.get(mip::IntAttr::NumConstrs);
  int integers = 0;
  long nonzeros = 0;
  for( const mip::Var &v : model.getVars() )
    if( v.get(mip::CharAttr::VType) != mip::CONTINUOUS )
      integers++;
  // The nonzeros are the sum of every constraint row's term count.
  for( const mip::Constr &c : model.getConstrs() )
    nonzeros += model.getRow(c).size();

  char dir[] = "/tmp/ip_build_XXXXXX";
  if( mkdtemp(dir) == NULL )
  {
    perror("mkdtemp");
    return;
  }
  std::string file = std::string(dir) + "/model.lp";
  t0 = std::chrono::steady_clock::now();
  model.write(file);
  double writing = Seconds(t0);

  Quietly([&] { ip::loadSolution(s, &model); });
  // Each x gets LB = UB = its start value, so the solve only checks and prices the start rather
  // than searching. The copy of the const reference lets set be called.
  for( const mip::Var &v : ip::x )
  {
    mip::Var fixed = v;
    fixed.set(mip::DoubleAttr::LB, v.get(mip::DoubleAttr::Start));
    fixed.set(mip::DoubleAttr::UB, v.get(mip::DoubleAttr::Start));
  }
  t0 = std::chrono::steady_clock::now();
  model.optimize();
  double solve = Seconds(t0);
  int status = model.get(mip::IntAttr::Status);
  std::string obj = "-";
  // An objective is shown only for an optimal status; the cast to long drops any fraction.
  if( status == mip::STATUS_OPTIMAL )
    obj = std::to_string((long) model.get(mip::DoubleAttr::ObjVal));

  // own marks the phase that matches the start's own feasibility. For example, a start with hard
  // cost 3 gives (false == false) = true on the infeasible row, so that row gets the '*'.
  bool own = (ZorHardCost(ZorSolnCost(start)) == 0) == feasible;
  printf("%-44s %-10s%c %9d %9d %9d %10ld %8.2f %8.2f %8.2f %6d %8s", path,
    feasible ? "feasible" : "infeasible", own ? '*' : ' ', cols, integers, rows,
    nonzeros, build, writing, solve, status, obj.c_str());
  if( readBack )
  {
    // The distinct variable names are counted so they can be compared with the column count the LP
    // reader reports.
    std::set<std::string> names;
    for( const mip::Var &v : model.getVars() )
      names.insert(v.get(mip::StringAttr::VarName));
    CoinLpIO lp;
    try
    {
      // readLp signals failure by throwing CoinError; the row still ends with the newline below.
      Quietly([&] { lp.readLp(file.c_str()); });
      int ints = 0;
      for( int i = 0; i < lp.getNumCols(); i++ )
        ints += lp.isInteger(i);
      printf("   read: %d rows, %d columns (%zu names), %d integer",
        lp.getNumRows(), lp.getNumCols(), names.size(), ints);
    }
    catch( const CoinError &e )
    {
      printf("   read: refused: %s", e.message().c_str());
    }
  }
  printf("\n");
  fflush(stdout);
  // The file is removed first because rmdir needs an empty folder.
  remove(file.c_str());
  rmdir(dir);
  ip::clearStructures();
  ZorSolnDelete(s);
}

} // namespace

int main(int argc, char **argv)
{
  bool readBack = false;
  std::vector<const char *> paths;
  for( int i = 1; i < argc; i++ )
  {
    // --read-back may appear anywhere among the arguments; every other argument is taken as an
    // archive path.
    if( strcmp(argv[i], "--read-back") == 0 )
      readBack = true;
    else
      paths.push_back(argv[i]);
  }
  if( paths.empty() )
  {
    fprintf(stderr, "usage: %s [--read-back] archive.xml ...\n", argv[0]);
    return 1;
  }
  printf("(* the phase of the start itself)\n");
  printf("%-44s %-11s %9s %9s %9s %10s %8s %8s %8s %6s %8s\n", "archive",
    "phase", "columns", "integer", "rows", "nonzeros", "build s", "file s",
    "solve s", "status", "objective");
  int failures = 0;
  for( const char *path : paths )
  {
    ZOR_ARCHIVE archive = ReadArchive(path);
    // An archive is measured only if it holds at least one solution group whose first entry
    // exists.
    if( archive == NULL || ZorArchiveSolnGroupCount(archive) == 0 ||
      ZorSolnGroupSolnCount(ZorArchiveSolnGroup(archive, 0)) == 0 )
    {
      fprintf(stderr, "%s: not read, or no published solution\n", path);
      failures++;
      continue;
    }
    ZOR_SOLN start = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
    // Each archive gets two rows from the same start: the infeasible phase first, then the
    // feasible one.
    for( bool feasible : {false, true} )
    {
      try
      {
        Measure(path, start, feasible, readBack);
      }
      catch( const mip::SolverError &e )
      {
        printf("%s: solver error: %s\n", path, e.getMessage().c_str());
        // A throw skips Measure's own clearStructures, so the globals are reset here before the
        // next phase.
        ip::clearStructures();
        failures++;
      }
    }
  }
  // The exit status is 1 if any archive was unread or any phase hit a solver error.
  return failures == 0 ? 0 : 1;
}

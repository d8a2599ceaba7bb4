// For every solution of every archive named, the model's price of the
// solution against the engine's cost: the whole model is built in the
// solution's phase with one-hot values 0 .. the number of times, the
// solution is loaded as the start (which completes it), every x is fixed
// to its start and the model is solved.  Per constraint kind it prints
// the sum of f(c) and the engine's cost of that kind for the completed
// start (hard in the infeasible phase, soft in the feasible one), marking
// with '!' the kinds where they differ, then the model's objective
// against the engine's cost of the phase, with '!' when they differ.  A
// phase marked "feasible+" is priced with the link events rows of
// indicators (see LinkedEventsSplitApart).  With -max_x=N a solution whose
// model would have more than N x variables is not modelled, and is
// reported as skipped.
//
// Usage: ip_startcost [-max_x=N] archive.xml ...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "ip/ip_i.h"

namespace {

using bench::Quietly;
using bench::ReadArchive;

// Every constraint kind and its column heading.
const struct {
  zor_constraint_tag tag;
  const char *heading;
} kKinds[] = {
  {ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG, "assign res"},
  {ZOR_ASSIGN_TIME_CONSTRAINT_TAG, "assign time"},
  {ZOR_SPLIT_EVENTS_CONSTRAINT_TAG, "split"},
  {ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG, "distribute"},
  {ZOR_PREFER_RESOURCES_CONSTRAINT_TAG, "prefer res"},
  {ZOR_PREFER_TIMES_CONSTRAINT_TAG, "prefer times"},
  {ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG, "split asst"},
  {ZOR_SPREAD_EVENTS_CONSTRAINT_TAG, "spread"},
  {ZOR_LINK_EVENTS_CONSTRAINT_TAG, "link"},
  {ZOR_ORDER_EVENTS_CONSTRAINT_TAG, "order"},
  {ZOR_AVOID_CLASHES_CONSTRAINT_TAG, "clashes"},
  {ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG, "unavailable"},
  {ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG, "idle"},
  {ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG, "cluster"},
  {ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, "limit busy"},
  {ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG, "workload"},
};

double Priced(const mip::Model &model, zor_constraint_tag tag)
{
  double res = 0.0;
  for( int ci = 0; ci < ZorInstanceConstraintCount(ip::instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ip::instance, ci);
    if( ZorConstraintTag(c) == tag && ip::phaseCounts(c) )
      res += model.getVarByName(ip::varName("f", {ZorConstraintId(c)}))
               .get(mip::DoubleAttr::X);
  }
  return res;
}

// The most x variables of a model that is solved; 0 for no limit.
long maxX = 0;

// The number of x variables the model of the module data will have: per
// subevent, start time, slot and candidate of the slot.  Counted from the
// subevents alone, so that a model too large to solve is not built.
long CountX()
{
  Quietly([&] {
    ip::subevents.clear();
    ip::subeventTimeStarts.clear();
    if( ip::config.formCutinfeasiblesubevents == 1 )
      ip::generateOnlyValidSubevents();
    else
      ip::generateSubevents();
  });
  long res = 0;
  for( int ei = 0; ei < ZorInstanceEventCount(ip::instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ip::instance, ei);
    long candidates = 0;
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
      candidates += (long) ip::slotCandidates(ZorEventResource(e, j)).size();
    res += (long) ip::subevents[ei].size() *
      (long) ip::eventStartTimes(e).size() * candidates;
  }
  ip::subevents.clear();
  return res;
}

// True when, in the feasible phase, some event group of a required link
// events constraint has events whose meets in s differ in their durations
// taken in order of start time.  The alternative link events rows tie the
// pieces of linked events by position, so such a start, though it meets
// the constraint, has no place in that model; it is priced under the
// other formulation of the kind.
bool LinkedEventsSplitApart(ZOR_SOLN s)
{
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  if( ZorHardCost(ZorSolnCost(s)) != 0 )
    return false;
  auto pieces = [s](ZOR_EVENT e) {
    std::vector<ZOR_MEET> meets;
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
      if( ZorMeetEvent(ZorSolnMeet(s, mi)) == e )
        meets.push_back(ZorSolnMeet(s, mi));
    ip::sortMeetsByStart(&meets);
    std::vector<int> res;
    for( ZOR_MEET m : meets )
      res.push_back(ZorMeetDuration(m));
    return res;
  };
  for( int ci = 0; ci < ZorInstanceConstraintCount(ins); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, ci);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !ZorConstraintRequired(c) )
      continue;
    ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
    for( int gi = 0; gi < ZorLinkEventsConstraintEventGroupCount(lc); gi++ )
    {
      ZOR_EVENT_GROUP g = ZorLinkEventsConstraintEventGroup(lc, gi);
      for( int ei = 1; ei < ZorEventGroupEventCount(g); ei++ )
        if( pieces(ZorEventGroupEvent(g, ei)) !=
          pieces(ZorEventGroupEvent(g, 0)) )
          return true;
    }
  }
  return false;
}

// One line for one solution; false when a kind or the objective differs.
bool Row(const char *path, int index, ZOR_SOLN original)
{
  ZOR_SOLN s = ZorSolnCopy(original);
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  Config cfg;
  cfg.xml = path;
  bool linkedApart = LinkedEventsSplitApart(s);
  if( linkedApart )
    cfg.formAlternativeLE = 0;
  cfg.isFeasible = ZorHardCost(ZorSolnCost(s)) == 0 ? 1 : 0;
  cfg.formIsize = ZorInstanceTimeCount(ins);
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, s, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  if( maxX > 0 )
  {
    long count = CountX();
    if( count > maxX )
    {
      printf("%-44s %3d skipped: %ld x variables\n", path, index, count);
      fflush(stdout);
      ZorSolnDelete(s);
      return true;
    }
  }
  mip::Env env;
  env.set(mip::IntParam::OutputFlag, 0);
  env.set(mip::IntParam::Threads, 1);
  mip::Model model(env);
  Quietly([&] {
    ip::buildModel(&model);
    ip::loadSolution(s, &model);
  });
  for( const mip::Var &v : ip::x )
  {
    mip::Var fixed = v;
    double start = v.get(mip::DoubleAttr::Start);
    if( start == mip::UNDEFINED )
      start = 0.0; // an event the start missed
    fixed.set(mip::DoubleAttr::LB, start);
    fixed.set(mip::DoubleAttr::UB, start);
  }
  model.optimize();
  int status = model.get(mip::IntAttr::Status);
  bool same = status == mip::STATUS_OPTIMAL;
  printf("%-44s %3d %-10s %6d %7zu", path, index,
    ip::feasible ? (linkedApart ? "feasible+" : "feasible") : "infeasible",
    status, ip::x.size());
  long total = 0;
  for( const auto &kind : kKinds )
  {
    zor_constraint_tag tag = kind.tag;
    int count;
    zor_cost cost = ZorSolnCostByType(s, (zor_monitor_tag) tag, &count);
    int engine = ip::feasible ? ZorSoftCost(cost) : ZorHardCost(cost);
    total += engine;
    if( status == mip::STATUS_OPTIMAL )
    {
      double priced = Priced(model, tag);
      bool differs = priced != engine;
      same = same && !differs;
      printf("  %8.0f %8d%c", priced, engine, differs ? '!' : ' ');
    }
    else
      printf("  %8s %8d ", "-", engine);
  }
  if( status == mip::STATUS_OPTIMAL )
  {
    double objective = model.get(mip::DoubleAttr::ObjVal);
    bool differs = objective != (double) total;
    same = same && !differs;
    printf("  %10.0f %10ld%c", objective, total, differs ? '!' : ' ');
  }
  else
    printf("  %10s %10ld ", "-", total);
  printf("\n");
  fflush(stdout);
  ip::clearStructures();
  ZorSolnDelete(s);
  return same;
}

} // namespace

int main(int argc, char **argv)
{
  int first = 1;
  if( argc > 1 && strncmp(argv[1], "-max_x=", 7) == 0 )
  {
    char *end;
    maxX = strtol(argv[1] + 7, &end, 10);
    if( *end != '\0' || end == argv[1] + 7 || maxX < 0 )
    {
      fprintf(stderr, "%s: bad %s\n", argv[0], argv[1]);
      return 1;
    }
    first = 2;
  }
  if( argc <= first )
  {
    fprintf(stderr, "usage: %s [-max_x=N] archive.xml ...\n", argv[0]);
    return 1;
  }
  printf("%-44s %3s %-10s %6s %7s", "archive", "sol", "phase", "status", "x");
  for( const auto &kind : kKinds )
    printf("  %18s", kind.heading);
  printf("  %21s\n", "objective");
  printf("%-44s %3s %-10s %6s %7s", "", "", "", "", "");
  for( size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; i++ )
    printf("  %8s %8s ", "model", "engine");
  printf("  %10s %10s\n", "model", "engine");
  int differing = 0;
  for( int i = first; i < argc; i++ )
  {
    ZOR_ARCHIVE archive = ReadArchive(argv[i]);
    if( archive == NULL )
    {
      fprintf(stderr, "%s: not read\n", argv[i]);
      differing++;
      continue;
    }
    int index = 0;
    for( int g = 0; g < ZorArchiveSolnGroupCount(archive); g++ )
    {
      ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, g);
      for( int j = 0; j < ZorSolnGroupSolnCount(sg); j++, index++ )
      {
        try
        {
          if( !Row(argv[i], index, ZorSolnGroupSoln(sg, j)) )
            differing++;
        }
        catch( const mip::SolverError &e )
        {
          printf("%-44s %3d solver error: %s\n", argv[i], index,
            e.getMessage().c_str());
          ip::clearStructures();
          differing++;
        }
      }
    }
  }
  printf("%d solution(s) priced differently or not solved\n", differing);
  return differing == 0 ? 0 : 1;
}

// For every solution of every archive named, the model's price of the
// solution against the engine's cost: the whole model is built in the
// solution's phase with one-hot values 0 .. the number of times, the
// solution is loaded as the start (which completes it), every x is fixed
// to its start and the model is solved.  Per constraint kind with rows it
// prints the sum of f(c) and the engine's cost of that kind for the
// completed start (hard in the infeasible phase, soft in the feasible
// one), marking with '!' the kinds where they differ.
//
// Usage: ip_startcost archive.xml ...
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_support.h"
#include "ip/ip_i.h"

namespace {

using bench::Quietly;
using bench::ReadArchive;

// The kinds with rows and their column headings.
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
  {ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG, "cluster"},
  {ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, "limit busy"},
};

double Priced(const mip::Model &model, zor_constraint_tag tag)
{
  double res = 0.0;
  for (int ci = 0; ci < ZorInstanceConstraintCount(ip::instance); ci++) {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ip::instance, ci);
    if (ZorConstraintTag(c) == tag && ip::phaseCounts(c))
      res += model.getVarByName(ip::varName("f", {ZorConstraintId(c)}))
                 .get(mip::DoubleAttr::X);
  }
  return res;
}

// One line for one solution; false when a kind differs.
bool Row(const char *path, int index, ZOR_SOLN original)
{
  ZOR_SOLN s = ZorSolnCopy(original);
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  Config cfg;
  cfg.xml = path;
  cfg.isFeasible = ZorHardCost(ZorSolnCost(s)) == 0 ? 1 : 0;
  cfg.formIsize = ZorInstanceTimeCount(ins);
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, s, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Env env;
  env.set(mip::IntParam::OutputFlag, 0);
  env.set(mip::IntParam::Threads, 1);
  mip::Model model(env);
  Quietly([&] {
    ip::buildModel(&model);
    ip::loadSolution(s, &model);
  });
  for (const mip::Var &v : ip::x) {
    mip::Var fixed = v;
    fixed.set(mip::DoubleAttr::LB, v.get(mip::DoubleAttr::Start));
    fixed.set(mip::DoubleAttr::UB, v.get(mip::DoubleAttr::Start));
  }
  model.optimize();
  int status = model.get(mip::IntAttr::Status);
  bool same = status == mip::STATUS_OPTIMAL;
  printf("%-44s %3d %-10s %6d", path, index,
         ip::feasible ? "feasible" : "infeasible", status);
  for (const auto &kind : kKinds) {
    zor_constraint_tag tag = kind.tag;
    int count;
    zor_cost cost = ZorSolnCostByType(s, (zor_monitor_tag) tag, &count);
    int engine = ip::feasible ? ZorSoftCost(cost) : ZorHardCost(cost);
    if (status == mip::STATUS_OPTIMAL) {
      double priced = Priced(model, tag);
      bool differs = priced != engine;
      same = same && !differs;
      printf("  %8.0f %8d%c", priced, engine, differs ? '!' : ' ');
    } else
      printf("  %8s %8d ", "-", engine);
  }
  if (status == mip::STATUS_OPTIMAL)
    printf("  %10.0f", model.get(mip::DoubleAttr::ObjVal));
  printf("\n");
  fflush(stdout);
  ip::clearStructures();
  ZorSolnDelete(s);
  return same;
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: %s archive.xml ...\n", argv[0]);
    return 1;
  }
  printf("%-44s %3s %-10s %6s", "archive", "sol", "phase", "status");
  for (const auto &kind : kKinds) printf("  %18s", kind.heading);
  printf("  %10s\n", "objective");
  printf("%-44s %3s %-10s %6s", "", "", "", "");
  for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; i++)
    printf("  %8s %8s ", "model", "engine");
  printf("\n");
  int differing = 0;
  for (int i = 1; i < argc; i++) {
    ZOR_ARCHIVE archive = ReadArchive(argv[i]);
    if (archive == NULL) {
      fprintf(stderr, "%s: not read\n", argv[i]);
      differing++;
      continue;
    }
    std::string reason = ip::ipUnsupportedReason(ZorArchiveInstance(archive, 0));
    if (!reason.empty()) {
      printf("%-44s skipped: %s\n", argv[i], reason.c_str());
      continue;
    }
    int index = 0;
    for (int g = 0; g < ZorArchiveSolnGroupCount(archive); g++) {
      ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, g);
      for (int j = 0; j < ZorSolnGroupSolnCount(sg); j++, index++) {
        try {
          if (!Row(argv[i], index, ZorSolnGroupSoln(sg, j))) differing++;
        } catch (const mip::SolverError &e) {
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

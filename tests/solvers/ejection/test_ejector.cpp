/*
 * test_ejector.cpp - the ejector driven by augment functions of the
 * tests' own, whose repairs are real meet operations on small solutions:
 * an assign time augment that gives an unassigned meet a time, and an
 * avoid clashes augment that moves or unassigns one of two clashing
 * meets.  Costs come from real monitors (assign time, avoid clashes,
 * prefer times), so every chain below is worked out by hand.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <algorithm>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/ejection/zor_ejector_i.h"

namespace {

/* The instances keep the Ids and names they are given, and live until
   the program ends, so their texts must too. */
const char *Keep(const std::string &s)
{
  static std::deque<std::string> kept;
  kept.push_back(s);
  return kept.back().c_str();
}

/*****************************************************************************/
/*  Instances                                                                */
/*****************************************************************************/

/* One event of duration 1: its assign time weight (0 for no assign time
   constraint) and the resources it needs, as a string over "AB". */
struct EvSpec {
  const char *id;
  int at_weight;
  const char *resources;
};

/* Times T0 .. T(n-1); teachers A and B under one avoid clashes constraint
   of the given weight; one assign time constraint per weighted event;
   and, when pt_count > 0, prefer times constraints PT0 .. PT(pt_count-1)
   on event 0, PTk preferring every time but Tk, with weight k + 1. */
struct Inst {
  ZOR_INSTANCE ins;
  std::vector<ZOR_TIME> t;
  ZOR_RESOURCE a, b;
  std::vector<ZOR_EVENT> ev;
  std::vector<std::string> res; /* per event, its resources */
};

Inst *MakeInst(int time_count, const std::vector<EvSpec> &evs, int clash_weight,
  int pt_count = 0)
{
  static std::deque<Inst> made; /* they live as long as instances */
  made.emplace_back();
  Inst *x = &made.back();
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT_RESOURCE er;
  x->ins = ZorInstanceMakeBegin(Keep("EJ" + std::to_string(made.size())), NULL);
  for( int i = 0; i < time_count; i++ )
  {
    ZOR_TIME t;
    const char *id = Keep("T" + std::to_string(i));
    EXPECT_TRUE(ZorTimeMake(x->ins, id, id, false, &t));
    x->t.push_back(t);
  }
  EXPECT_TRUE(ZorResourceTypeMake(x->ins, "Teacher", "Teacher", false, &rt));
  EXPECT_TRUE(ZorResourceMake(rt, "A", "A", NULL, &x->a));
  EXPECT_TRUE(ZorResourceMake(rt, "B", "B", NULL, &x->b));
  for( const EvSpec &s : evs )
  {
    ZOR_EVENT e;
    EXPECT_TRUE(
      ZorEventMake(x->ins, Keep(s.id), Keep(s.id), NULL, 1, 1, NULL, &e));
    std::string r = s.resources;
    if( r.find('A') != std::string::npos )
    {
      EXPECT_TRUE(ZorEventResourceMake(e, rt, x->a, "RA", 1, &er));
    }
    if( r.find('B') != std::string::npos )
    {
      EXPECT_TRUE(ZorEventResourceMake(e, rt, x->b, "RB", 1, &er));
    }
    if( s.at_weight > 0 )
    {
      ZOR_ASSIGN_TIME_CONSTRAINT c;
      const char *id = Keep(std::string("AT") + s.id);
      EXPECT_TRUE(ZorAssignTimeConstraintMake(x->ins, id, id, false,
        s.at_weight, ZOR_LINEAR_COST_FUNCTION, &c));
      ZorAssignTimeConstraintAddEvent(c, e);
    }
    x->ev.push_back(e);
    x->res.push_back(r);
  }
  ZOR_AVOID_CLASHES_CONSTRAINT ac;
  EXPECT_TRUE(ZorAvoidClashesConstraintMake(x->ins, "AC", "AC", false,
    clash_weight, ZOR_LINEAR_COST_FUNCTION, &ac));
  ZorAvoidClashesConstraintAddResource(ac, x->a);
  ZorAvoidClashesConstraintAddResource(ac, x->b);
  for( int k = 0; k < pt_count; k++ )
  {
    ZOR_PREFER_TIMES_CONSTRAINT pt;
    const char *id = Keep("PT" + std::to_string(k));
    EXPECT_TRUE(ZorPreferTimesConstraintMake(x->ins, id, id, false, k + 1,
      ZOR_LINEAR_COST_FUNCTION, 0, &pt));
    ZorPreferTimesConstraintAddEvent(pt, x->ev[0]);
    for( int i = 0; i < time_count; i++ )
      if( i != k )
        ZorPreferTimesConstraintAddTime(pt, x->t[i]);
  }
  ZorInstanceMakeEnd(x->ins, false);
  return x;
}

/*****************************************************************************/
/*  The augment functions and what they are told                             */
/*****************************************************************************/

/* Augment and repair types of the test ejectors. */
const int kAssignTimeType = 3, kAvoidClashesType = 11;
const int kAssignRepair = 5, kMoveRepair = 2, kUnassignRepair = 9,
          kRefusedRepair = 14;

enum ClashMode {
  CLASH_MOVE,
  CLASH_UNASSIGN
};

/* What the augment functions do, and what they saw. */
struct Ctx {
  Inst *x = nullptr;
  ZOR_SOLN soln = nullptr;

  /* assign time: the times tried, by event index; save mode saves each
     repair (in decreasing time order over every time) instead */
  std::map<int, std::vector<int>> at_times;
  bool refused_first = false; /* a composite repair that fails first */
  int max_subchains = 1;      /* of each assign time repair */
  bool save = false;

  /* avoid clashes: the events that may be moved, in order of trial, and
     for CLASH_MOVE the times tried */
  ClashMode clash_mode = CLASH_MOVE;
  std::vector<int> movable;
  std::vector<int> move_times;

  /* observations */
  std::vector<ZOR_MONITOR> entered; /* augment function entries, in order */
  std::vector<bool> save_results;
  std::vector<int> saved_counts;
  std::vector<zor_cost> limits_seen; /* first cost limit at clash entries */
  int on_success_calls = 0;
  bool unassigned_after_refused = false;
  bool limit_on_entry = false; /* reach the time limit when entered */
};

Ctx *g_ctx = nullptr;

ZOR_MEET MeetOf(int k)
{
  return ZorEventMeet(g_ctx->soln, g_ctx->x->ev[k], 0);
}

int EventIndex(ZOR_EVENT e)
{
  const std::vector<ZOR_EVENT> &ev = g_ctx->x->ev;
  return (int) (std::find(ev.begin(), ev.end(), e) - ev.begin());
}

/* The time index of event k's meet, or -1 when it has none. */
int TimeOf(int k)
{
  ZOR_TIME t = ZorMeetAsstTime(MeetOf(k));
  if( t == NULL )
    return -1;
  const std::vector<ZOR_TIME> &ts = g_ctx->x->t;
  return (int) (std::find(ts.begin(), ts.end(), t) - ts.begin());
}

std::vector<int> Placement()
{
  std::vector<int> res;
  for( size_t k = 0; k < g_ctx->x->ev.size(); k++ )
    res.push_back(TimeOf((int) k));
  return res;
}

bool CountSuccess(void *val)
{
  ((Ctx *) val)->on_success_calls++;
  return true;
}

bool AssignTimeAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  Ctx &c = *g_ctx;
  c.entered.push_back(m);
  if( c.limit_on_entry )
    ZorSolnSetTimeLimit(c.soln, 0.0);
  int k = EventIndex(ZorAssignTimeMonitorEvent((ZOR_ASSIGN_TIME_MONITOR) m));
  ZOR_MEET meet = MeetOf(k);
  if( c.save )
  {
    for( int t = (int) c.x->t.size() - 1; t >= 0; t-- )
    {
      ZorEjectorRepairBegin(ej);
      bool ok = ZorMeetAssignTime(meet, c.x->t[t]);
      c.save_results.push_back(
        ZorEjectorRepairEndLong(ej, kAssignRepair, ok, 1, true, NULL, NULL));
      c.saved_counts.push_back(ZorEjectorCurrSavedRepairCount(ej));
    }
    return false;
  }
  if( c.refused_first )
  {
    /* the first step is carried out, the second refused (the meet has a
       time by then), so the whole repair reports failure */
    ZorEjectorRepairBegin(ej);
    bool ok =
      ZorMeetAssignTime(meet, c.x->t[0]) && ZorMeetAssignTime(meet, c.x->t[1]);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ZorEjectorRepairEnd(ej, kRefusedRepair, ok));
    c.unassigned_after_refused = ZorMeetAsstTime(meet) == NULL;
  }
  for( int t : c.at_times[k] )
  {
    ZorEjectorRepairBegin(ej);
    bool ok = ZorMeetAssignTime(meet, c.x->t[t]);
    if( ZorEjectorRepairEndLong(ej, kAssignRepair, ok, c.max_subchains, false,
          &CountSuccess, &c) )
      return true;
  }
  return false;
}

bool AvoidClashesAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  Ctx &c = *g_ctx;
  c.entered.push_back(m);
  if( ZorEjectorMonitorCostLimitCount(ej) > 0 )
  {
    ZOR_MONITOR lm;
    zor_cost limit;
    bool reducing;
    ZorEjectorMonitorCostLimit(ej, 0, &lm, &limit, &reducing);
    c.limits_seen.push_back(limit);
  }
  ZOR_RESOURCE r =
    ZorAvoidClashesMonitorResource((ZOR_AVOID_CLASHES_MONITOR) m);
  char rc = r == c.x->a ? 'A' : 'B';

  /* the first time at which two meets needing r clash */
  int clash_time = -1;
  for( int t = 0; t < (int) c.x->t.size() && clash_time < 0; t++ )
  {
    int n = 0;
    for( size_t k = 0; k < c.x->ev.size(); k++ )
      if( c.x->res[k].find(rc) != std::string::npos && TimeOf((int) k) == t )
        n++;
    if( n >= 2 )
      clash_time = t;
  }
  if( clash_time < 0 )
    return false;

  for( int k : c.movable )
  {
    if( c.x->res[k].find(rc) == std::string::npos || TimeOf(k) != clash_time )
      continue;
    if( c.clash_mode == CLASH_UNASSIGN )
    {
      ZorEjectorRepairBegin(ej);
      if( ZorEjectorRepairEnd(ej, kUnassignRepair, ZorMeetUnAssign(MeetOf(k))) )
        return true;
    }
    else
      for( int t : c.move_times )
      {
        if( t == clash_time )
          continue;
        ZorEjectorRepairBegin(ej);
        bool ok = ZorMeetMoveTime(MeetOf(k), c.x->t[t]);
        if( ZorEjectorRepairEnd(ej, kMoveRepair, ok) )
          return true;
      }
  }
  return false;
}

/* A ready ejector with the given schedules and the two augment
   functions, their augment types and the repair types declared. */
ZOR_EJECTOR TestEjector(const char *schedules)
{
  ZOR_EJECTOR ej = ZorEjectorMakeBegin();
  ZorEjectorSetSchedulesFromString(ej, schedules);
  ZorEjectorAddAugmentType(ej, kAssignTimeType, "Assign time");
  ZorEjectorAddAugmentType(ej, kAvoidClashesType, "Avoid clashes");
  ZorEjectorAddRepairType(ej, kAssignRepair, "Assign");
  ZorEjectorAddRepairType(ej, kMoveRepair, "Move");
  ZorEjectorAddRepairType(ej, kUnassignRepair, "Unassign");
  ZorEjectorAddRepairType(ej, kRefusedRepair, "Refused");
  ZorEjectorAddAugment(ej, ZOR_ASSIGN_TIME_MONITOR_TAG, &AssignTimeAugment,
    kAssignTimeType);
  ZorEjectorAddAugment(ej, ZOR_AVOID_CLASHES_MONITOR_TAG, &AvoidClashesAugment,
    kAvoidClashesType);
  ZorEjectorMakeEnd(ej);
  return ej;
}

/*****************************************************************************/
/*  A test over one solution                                                 */
/*****************************************************************************/

class EjectorTest : public ::testing::Test {
protected:
  Ctx ctx;
  ZOR_SOLN soln = NULL;
  ZOR_GROUP_MONITOR start = NULL;
  ZOR_OPTIONS options = NULL;
  std::vector<ZOR_EJECTOR> ejectors;

  /* A solution of x with every meet and task, the resources assigned,
     and event k's meet at time place[k] (-1: none). */
  void Begin(Inst *x, const std::vector<int> &place)
  {
    ZOR_EVENT problem;
    ctx.x = x;
    soln = ZorSolnMake(x->ins);
    ctx.soln = soln;
    g_ctx = &ctx;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    ZorSolnAssignPreassignedResources(soln, NULL);
    for( size_t k = 0; k < place.size(); k++ )
      if( place[k] >= 0 )
      {
        ASSERT_TRUE(ZorMeetAssignTime(MeetOf((int) k), x->t[place[k]]));
      }
    start = ZorGroupMonitorMake(soln, 0, "start");
    options = ZorOptionsMake();
  }

  ZOR_EJECTOR Ejector(const char *schedules)
  {
    ejectors.push_back(TestEjector(schedules));
    return ejectors.back();
  }

  void TearDown() override
  {
    for( ZOR_EJECTOR ej : ejectors )
      ZorEjectorDelete(ej);
    if( options != NULL )
      ZorOptionsDelete(options);
    if( start != NULL )
      ZorGroupMonitorDelete(start);
    if( soln != NULL )
      ZorSolnDelete(soln);
    g_ctx = nullptr;
  }

  ZOR_MONITOR AssignTimeMonitor(int k)
  {
    for( int i = 0; i < ZorSolnEventMonitorCount(soln, ctx.x->ev[k]); i++ )
    {
      ZOR_MONITOR m = ZorSolnEventMonitor(soln, ctx.x->ev[k], i);
      if( ZorMonitorTag(m) == ZOR_ASSIGN_TIME_MONITOR_TAG )
        return m;
    }
    ADD_FAILURE() << "no assign time monitor for event " << k;
    return NULL;
  }

  ZOR_MONITOR ClashMonitor(ZOR_RESOURCE r)
  {
    for( int i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
    {
      ZOR_MONITOR m = ZorSolnResourceMonitor(soln, r, i);
      if( ZorMonitorTag(m) == ZOR_AVOID_CLASHES_MONITOR_TAG )
        return m;
    }
    ADD_FAILURE() << "no avoid clashes monitor";
    return NULL;
  }

  void StartWith(ZOR_MONITOR m) { ZorGroupMonitorAddChildMonitor(start, m); }

  bool Solve(ZOR_EJECTOR ej)
  {
    return ZorEjectorSolve(ej, start, (ZOR_GROUP_MONITOR) soln, options);
  }

  int Entries(ZOR_MONITOR m)
  {
    return (int) std::count(ctx.entered.begin(), ctx.entered.end(), m);
  }
};

/*****************************************************************************/
/*  Passes                                                                   */
/*****************************************************************************/

/* Without defects nothing is tried, whatever the schedules. */
TEST_F(EjectorTest, DefaultSchedulesWithoutDefectsDoNothing)
{
  Begin(MakeInst(2, {{"X", 1, "A"}, {"Y", 1, "A"}}, 1), {0, 1});
  StartWith(AssignTimeMonitor(0));
  StartWith(AssignTimeMonitor(1));
  StartWith(ClashMonitor(ctx.x->a));
  ZOR_EJECTOR ej = ZorEjectorMakeBegin();
  ejectors.push_back(ej);
  ZorEjectorAddDefaultSchedules(ej);
  ZorEjectorAddAugment(ej, ZOR_ASSIGN_TIME_MONITOR_TAG, &AssignTimeAugment,
    kAssignTimeType);
  ZorEjectorMakeEnd(ej);
  ASSERT_EQ(ZorEjectorMajorScheduleCount(ej), 2);

  EXPECT_FALSE(Solve(ej));
  EXPECT_TRUE(ctx.entered.empty());
  EXPECT_EQ(ZorEjectorImprovementCount(ej), 0);
  EXPECT_EQ(ZorEjectorInitCost(ej), 0);
  EXPECT_EQ(ZorEjectorInitDefects(ej), 0);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoMax(ej), 0);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(ej), 0);
  EXPECT_EQ(ZorEjectorImprovementAugmentHistoTotal(ej), 0);
  EXPECT_EQ(ZorEjectorState(ej), ZOR_EJECTOR_READY);
}

/* Y can only go where X is, which clashes; Z has a free time.  Which of
   the two assign time defects is cheaper decides whether Y failed before
   or after Z's success, and so whether the repeated pass retries Y.  Once
   the time limit is reached no pass starts and a pass under way stops
   before its next defect.  The major schedule has two minor schedules,
   each of which fails on Y. */
enum TimeLimit {
  LIMIT_NONE,
  LIMIT_BEFORE_SOLVE,
  LIMIT_AT_FIRST_ENTRY
};

struct SkipCase {
  const char *name;
  int y_weight, z_weight;
  TimeLimit limit;
  int y_entries, z_entries;
  bool z_placed; /* Z's repair succeeded */
};

void PrintTo(const SkipCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorSkipTest : public EjectorTest,
                        public ::testing::WithParamInterface<SkipCase> {};

TEST_P(EjectorSkipTest, FailedDefectWaitsForALaterSuccess)
{
  const SkipCase &p = GetParam();
  Begin(MakeInst(2,
          {{"X", 1, "A"}, {"Y", p.y_weight, "A"}, {"Z", p.z_weight, ""}}, 5),
    {0, -1, -1});
  ctx.at_times = {{1, {0}}, {2, {1}}};
  StartWith(AssignTimeMonitor(1));
  StartWith(AssignTimeMonitor(2));
  if( p.limit == LIMIT_BEFORE_SOLVE )
    ZorSolnSetTimeLimit(soln, 0.0);
  ctx.limit_on_entry = p.limit == LIMIT_AT_FIRST_ENTRY;
  ZOR_EJECTOR ej = Ejector("1+1-");

  EXPECT_EQ(Solve(ej), p.z_placed);
  EXPECT_EQ(Entries(AssignTimeMonitor(1)), p.y_entries);
  EXPECT_EQ(Entries(AssignTimeMonitor(2)), p.z_entries);
  EXPECT_EQ(Placement(), (std::vector<int>{0, -1, p.z_placed ? 1 : -1}));
  EXPECT_EQ(ZorEjectorImprovementCount(ej), p.z_placed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorSkipTest,
  ::testing::Values(
    SkipCase{"FailsAfterTheSuccess", 2, 1, LIMIT_NONE, 2, 1, true},
    SkipCase{"FailsBeforeTheSuccess", 1, 2, LIMIT_NONE, 4, 1, true},
    SkipCase{"LimitReachedBeforeTheSolve", 1, 2, LIMIT_BEFORE_SOLVE, 0, 0,
      false},
    SkipCase{"LimitReachedDuringThePass", 2, 1, LIMIT_AT_FIRST_ENTRY, 0, 1,
      true},
    SkipCase{"LimitReachedBeforeTheSuccess", 1, 2, LIMIT_AT_FIRST_ENTRY, 2, 0,
      false}),
  [](const ::testing::TestParamInfo<SkipCase> &i) { return i.param.name; });

/* Five failing defects of costs 5, 1, 4, 2, 3: each pass tries them
   cheapest first, and only as many as ejector_limit_defects allows. */
struct LimitCase {
  const char *name;
  int limit;
  std::vector<int> order; /* event indices, in order of trial */
};

void PrintTo(const LimitCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorLimitDefectsTest
  : public EjectorTest,
    public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EjectorLimitDefectsTest, OnlyTheCheapestAreTried)
{
  const LimitCase &p = GetParam();
  Begin(MakeInst(2,
          {{"V0", 5, ""}, {"V1", 1, ""}, {"V2", 4, ""}, {"V3", 2, ""},
            {"V4", 3, ""}},
          1),
    {-1, -1, -1, -1, -1});
  for( int k = 0; k < 5; k++ )
    StartWith(AssignTimeMonitor(k));
  ZorOptionsSetEjectorLimitDefects(options, p.limit);
  ZOR_EJECTOR ej = Ejector("1+");

  EXPECT_FALSE(Solve(ej));
  std::vector<ZOR_MONITOR> expected;
  for( int k : p.order )
    expected.push_back(AssignTimeMonitor(k));
  EXPECT_EQ(ctx.entered, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorLimitDefectsTest,
  ::testing::Values(LimitCase{"NoLimit", INT_MAX, {1, 3, 4, 2, 0}},
    LimitCase{"Three", 3, {1, 3, 4}}, LimitCase{"One", 1, {1}},
    LimitCase{"Zero", 0, {}}),
  [](const ::testing::TestParamInfo<LimitCase> &i) { return i.param.name; });

/* Three failing defects of cost 1 and one of cost 2: the cheap ones in
   increasing monitor index, or decreasing when diversify is set and the
   diversifier chooses 1 of 2; the dearer one last either way. */
struct TieCase {
  const char *name;
  bool diversify;
  int diversifier;
  bool decreasing;
};

void PrintTo(const TieCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorTieTest : public EjectorTest,
                       public ::testing::WithParamInterface<TieCase> {};

TEST_P(EjectorTieTest, EqualCostsByMonitorIndex)
{
  const TieCase &p = GetParam();
  Begin(MakeInst(2,
          {{"W0", 2, ""}, {"W1", 1, ""}, {"W2", 1, ""}, {"W3", 1, ""}}, 1),
    {-1, -1, -1, -1});
  for( int k = 0; k < 4; k++ )
    StartWith(AssignTimeMonitor(k));
  ZorSolnSetDiversifier(soln, p.diversifier);
  EXPECT_EQ(ZorSolnDiversifierChoose(soln, 2) != 0,
    p.decreasing || !p.diversify);
  ZorOptionsSetDiversify(options, p.diversify);
  ZOR_EJECTOR ej = Ejector("1+");

  EXPECT_FALSE(Solve(ej));
  std::vector<ZOR_MONITOR> cheap = {AssignTimeMonitor(1), AssignTimeMonitor(2),
    AssignTimeMonitor(3)};
  std::sort(cheap.begin(), cheap.end(), [&](ZOR_MONITOR m1, ZOR_MONITOR m2) {
    return p.decreasing ? ZorMonitorSolnIndex(m1) > ZorMonitorSolnIndex(m2) :
                          ZorMonitorSolnIndex(m1) < ZorMonitorSolnIndex(m2);
  });
  cheap.push_back(AssignTimeMonitor(0));
  EXPECT_EQ(ctx.entered, cheap);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorTieTest,
  ::testing::Values(TieCase{"NoDiversify", false, 1, false},
    TieCase{"DiversifierZero", true, 0, false},
    TieCase{"DiversifierOne", true, 1, true},
    TieCase{"DiversifierTwo", true, 2, false}),
  [](const ::testing::TestParamInfo<TieCase> &i) { return i.param.name; });

/*****************************************************************************/
/*  Chains                                                                   */
/*****************************************************************************/

/* Y (assign time cost 2) can only go to T0, where X is: the clash costs
   3.  With depth 1 the repair is undone at once; with no depth limit the
   clash is followed and X moves to T1, a chain of two repairs. */
struct DepthCase {
  const char *schedules;
  bool success;
};

void PrintTo(const DepthCase &c, std::ostream *os)
{
  *os << c.schedules;
}

class EjectorDepthTest : public EjectorTest,
                         public ::testing::WithParamInterface<DepthCase> {};

TEST_P(EjectorDepthTest, RepairThatDoesNotPayIsFollowedOnlyBelowMaxDepth)
{
  const DepthCase &p = GetParam();
  Begin(MakeInst(2, {{"X", 1, "A"}, {"Y", 2, "A"}}, 3), {0, -1});
  ctx.at_times = {{1, {0}}};
  ctx.clash_mode = CLASH_MOVE;
  ctx.movable = {0};
  ctx.move_times = {1};
  StartWith(AssignTimeMonitor(1));
  ZOR_EJECTOR ej = Ejector(p.schedules);

  EXPECT_EQ(Solve(ej), p.success);
  ZOR_MONITOR clash = ClashMonitor(ctx.x->a);
  if( p.success )
  {
    EXPECT_EQ(Placement(), (std::vector<int>{1, 0}));
    EXPECT_EQ(ZorSolnCost(soln), 0);
    EXPECT_EQ(ctx.entered,
      (std::vector<ZOR_MONITOR>{AssignTimeMonitor(1), clash}));
    ASSERT_EQ(ZorEjectorImprovementCount(ej), 1);
    EXPECT_EQ(ZorEjectorImprovementNumberOfRepairs(ej, 0), 2);
    EXPECT_EQ(ZorEjectorImprovementCost(ej, 0), 0);
    EXPECT_EQ(ZorEjectorImprovementDefects(ej, 0), 0);
    ASSERT_EQ(ZorEjectorImprovementRepairHistoMax(ej), 2);
    EXPECT_EQ(ZorEjectorImprovementRepairHistoFrequency(ej, 1), 0);
    EXPECT_EQ(ZorEjectorImprovementRepairHistoFrequency(ej, 2), 1);
    ASSERT_EQ(ZorEjectorImprovementAugmentHistoMax(ej), 2);
    EXPECT_EQ(ZorEjectorImprovementAugmentHistoFrequency(ej, 1), 0);
    EXPECT_EQ(ZorEjectorImprovementAugmentHistoFrequency(ej, 2), 1);
    EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType), 1);
    EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAvoidClashesType), 1);
  }
  else
  {
    /* the failed augment left everything as it was */
    EXPECT_EQ(Placement(), (std::vector<int>{0, -1}));
    EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 2));
    EXPECT_EQ(ZorMonitorCost(clash), 0);
    EXPECT_EQ(ctx.entered, (std::vector<ZOR_MONITOR>{AssignTimeMonitor(1)}));
    EXPECT_EQ(ZorEjectorImprovementCount(ej), 0);
    EXPECT_EQ(ZorEjectorImprovementRepairHistoMax(ej), 0);
    EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAssignTimeType), 1);
    EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorDepthTest,
  ::testing::Values(DepthCase{"1+", false}, DepthCase{"u-", true}),
  [](const ::testing::TestParamInfo<DepthCase> &i) {
    return std::string(i.param.schedules[0] == 'u' ? "NoLimit" : "DepthOne");
  });

/* X and Y clash at T0.  Unassigning Y removes the clash (1) but costs
   more (2); giving Y its only time T0 back brings the clash back: each
   repair creates a defect of positive potential, for ever.  The chain
   stops at the 120th augment, whatever the depth allows. */
TEST_F(EjectorTest, ChainStopsAfter120Augments)
{
  Begin(MakeInst(2, {{"X", 1, "A"}, {"Y", 2, "A"}}, 1), {0, 0});
  ctx.at_times = {{1, {0}}};
  ctx.clash_mode = CLASH_UNASSIGN;
  ctx.movable = {1};
  StartWith(ClashMonitor(ctx.x->a));
  ZOR_EJECTOR ej = Ejector("u-");

  EXPECT_FALSE(Solve(ej));
  EXPECT_EQ((int) ctx.entered.size(), 120);
  EXPECT_EQ(Placement(), (std::vector<int>{0, 0}));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 1));
  EXPECT_EQ(ZorEjectorImprovementCount(ej), 0);
  EXPECT_EQ(ZorEjectorCurrDepth(ej), 0);
  EXPECT_EQ(ZorEjectorCurrAugmentCount(ej), 0);
}

/* Y needs A and B and can only go to T0, where P holds A and Q holds B:
   both clashes (3 each) rise by equal amounts, A's first.  Each defect
   followed must fit in the target plus what the defects after it may
   still cost, and only max_subchains of them are followed.  At weight 5,
   one clash may stay: with one subchain P moves, with two the first is
   passed over (the second can pay for both) and Q moves.  At weight 2
   both must go, which one subchain cannot do. */
struct SubchainCase {
  const char *name;
  int y_weight;
  int max_subchains;
  bool success;
  std::vector<int> placement; /* P, Q, Y */
  int repairs;
};

void PrintTo(const SubchainCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorSubchainTest : public EjectorTest,
                            public ::testing::WithParamInterface<SubchainCase> {
};

TEST_P(EjectorSubchainTest, NewDefectsByPotentialWithinTheTarget)
{
  const SubchainCase &p = GetParam();
  Begin(MakeInst(2, {{"P", 1, "A"}, {"Q", 1, "B"}, {"Y", p.y_weight, "AB"}}, 3),
    {0, 0, -1});
  ctx.at_times = {{2, {0}}};
  ctx.max_subchains = p.max_subchains;
  ctx.clash_mode = CLASH_MOVE;
  ctx.movable = {0, 1};
  ctx.move_times = {1};
  StartWith(AssignTimeMonitor(2));
  ZorOptionsSetEjectorPromoteDefects(options, false); /* a clash may stay */
  ZOR_EJECTOR ej = Ejector("u-");

  EXPECT_EQ(Solve(ej), p.success);
  EXPECT_EQ(Placement(), p.placement);
  EXPECT_EQ(ctx.on_success_calls, p.success ? 1 : 0);
  if( p.success )
  {
    ASSERT_EQ(ZorEjectorImprovementCount(ej), 1);
    EXPECT_EQ(ZorEjectorImprovementNumberOfRepairs(ej, 0), p.repairs);
  }
  else
    EXPECT_EQ(ZorEjectorImprovementCount(ej), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorSubchainTest,
  ::testing::Values(
    SubchainCase{"OneClashMayStayOneSubchain", 5, 1, true, {1, 0, 0}, 2},
    SubchainCase{"OneClashMayStayTwoSubchains", 5, 2, true, {0, 1, 0}, 2},
    SubchainCase{"BothMustGoOneSubchain", 2, 1, false, {0, 0, -1}, 0},
    SubchainCase{"BothMustGoTwoSubchains", 2, 2, true, {1, 1, 0}, 3}),
  [](const ::testing::TestParamInfo<SubchainCase> &i) { return i.param.name; });

/* A repair whose operation was refused after a first step is undone and
   counted nowhere; the augment function goes on from the solution as it
   was, and with a time to offer its next repair succeeds. */
struct RefusedCase {
  const char *name;
  bool second_repair;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorRefusedTest : public EjectorTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EjectorRefusedTest, RefusedRepairCostsNothing)
{
  const RefusedCase &p = GetParam();
  Begin(MakeInst(2, {{"Y", 1, ""}}, 1), {-1});
  ctx.refused_first = true;
  if( p.second_repair )
    ctx.at_times = {{0, {1}}};
  StartWith(AssignTimeMonitor(0));
  ZOR_EJECTOR ej = Ejector("1+");

  EXPECT_EQ(Solve(ej), p.second_repair);
  EXPECT_TRUE(ctx.unassigned_after_refused);
  EXPECT_EQ(ZorEjectorTotalRepairsByType(ej, kAssignTimeType, kRefusedRepair),
    0);
  EXPECT_EQ(
    ZorEjectorSuccessfulRepairsByType(ej, kAssignTimeType, kRefusedRepair), 0);
  int n = p.second_repair ? 1 : 0;
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAssignTimeType), n);
  EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType), n);
  EXPECT_EQ(ZorEjectorImprovementCount(ej), n);
  EXPECT_EQ(Placement(), (std::vector<int>{p.second_repair ? 1 : -1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorRefusedTest,
  ::testing::Values(RefusedCase{"Alone", false},
    RefusedCase{"ThenAGoodOne", true}),
  [](const ::testing::TestParamInfo<RefusedCase> &i) { return i.param.name; });

/*****************************************************************************/
/*  Monitor cost limits and promoted defects                                 */
/*****************************************************************************/

/* Q and R clash at T0 (10).  The limited group G holds the assign time
   monitors of Q (1), P1 (2) and P2 (3): 5 while P1 and P2 have no time.
   The clash augment unassigns Q, which removes the clash but adds 1 to G.
   When P1 is in the start group, its chain (P1 to T1, G down to 3) runs
   first, being cheaper. */
struct LimitKind {
  const char *name;
  int kind; /* 0 none, 1 reducing, 2 fixed at 5 */
  bool with_p1;
  bool q_unassigned;   /* the clash chain was accepted */
  zor_cost limit_seen; /* by the clash augment; -1 for no limit */
};

void PrintTo(const LimitKind &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorCostLimitTest : public EjectorTest,
                             public ::testing::WithParamInterface<LimitKind> {};

TEST_P(EjectorCostLimitTest, LimitedGroupMayNotRise)
{
  const LimitKind &p = GetParam();
  Begin(MakeInst(2,
          {{"Q", 1, "A"}, {"R", 0, "A"}, {"P1", 2, ""}, {"P2", 3, ""}}, 10),
    {0, 0, -1, -1});
  ctx.at_times = {{2, {1}}};
  ctx.clash_mode = CLASH_UNASSIGN;
  ctx.movable = {0};
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, 1, "limited");
  ZorGroupMonitorAddChildMonitor(g, AssignTimeMonitor(0));
  ZorGroupMonitorAddChildMonitor(g, AssignTimeMonitor(2));
  ZorGroupMonitorAddChildMonitor(g, AssignTimeMonitor(3));
  ASSERT_EQ(ZorMonitorCost((ZOR_MONITOR) g), ZorCost(0, 5));
  StartWith(ClashMonitor(ctx.x->a));
  if( p.with_p1 )
    StartWith(AssignTimeMonitor(2));
  ZOR_EJECTOR ej = Ejector("1+");

  ZorEjectorSolveBegin(ej, start, (ZOR_GROUP_MONITOR) soln, options);
  if( p.kind == 1 )
    ZorEjectorAddMonitorCostLimitReducing(ej, (ZOR_MONITOR) g);
  else if( p.kind == 2 )
    ZorEjectorAddMonitorCostLimit(ej, (ZOR_MONITOR) g, ZorCost(0, 5));
  if( p.kind != 0 )
  {
    ZOR_MONITOR lm;
    zor_cost limit;
    bool reducing;
    ASSERT_EQ(ZorEjectorMonitorCostLimitCount(ej), 1);
    ZorEjectorMonitorCostLimit(ej, 0, &lm, &limit, &reducing);
    EXPECT_EQ(lm, (ZOR_MONITOR) g);
    EXPECT_EQ(limit, ZorCost(0, 5));
    EXPECT_EQ(reducing, p.kind == 1);
  }
  EXPECT_EQ(ZorEjectorSolveEnd(ej), p.q_unassigned || p.with_p1);

  EXPECT_EQ(TimeOf(0), p.q_unassigned ? -1 : 0);
  EXPECT_EQ(TimeOf(2), p.with_p1 ? 1 : -1);
  EXPECT_EQ(Entries(ClashMonitor(ctx.x->a)), 1);
  EXPECT_EQ(ctx.limits_seen,
    p.kind == 0 ? std::vector<zor_cost>{} :
                  std::vector<zor_cost>{p.limit_seen});
  EXPECT_EQ(ZorEjectorMonitorCostLimitCount(ej), 0);
  ZorGroupMonitorDelete(g);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorCostLimitTest,
  ::testing::Values(LimitKind{"NoLimit", 0, false, true, -1},
    LimitKind{"ReducingRejectsAbove5", 1, false, false, ZorCost(0, 5)},
    LimitKind{"ReducingRejectsAbove3AfterAChain", 1, true, false,
      ZorCost(0, 3)},
    LimitKind{"FixedAcceptsUpTo5AfterAChain", 2, true, true, ZorCost(0, 5)}),
  [](const ::testing::TestParamInfo<LimitKind> &i) { return i.param.name; });

/* Y's only time T0 clashes with X, but pays (5 against 1).  The clash it
   creates joins the start group when defects are promoted, and the next
   pass moves X away; otherwise the clash stays. */
struct PromoteCase {
  const char *name;
  bool promote;
};

void PrintTo(const PromoteCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorPromoteTest : public EjectorTest,
                           public ::testing::WithParamInterface<PromoteCase> {};

TEST_P(EjectorPromoteTest, RisenMonitorsJoinTheStartGroup)
{
  const PromoteCase &p = GetParam();
  Begin(MakeInst(2, {{"X", 1, "A"}, {"Y", 5, "A"}}, 1), {0, -1});
  ctx.at_times = {{1, {0}}};
  ctx.clash_mode = CLASH_MOVE;
  ctx.movable = {0};
  ctx.move_times = {1};
  StartWith(AssignTimeMonitor(1));
  ZorOptionsSetEjectorPromoteDefects(options, p.promote);
  ZOR_EJECTOR ej = Ejector("1+");

  EXPECT_TRUE(Solve(ej));
  ZOR_MONITOR clash = ClashMonitor(ctx.x->a);
  EXPECT_EQ(ZorGroupMonitorHasChildMonitor(start, clash), p.promote);
  EXPECT_EQ(ZorEjectorImprovementCount(ej), p.promote ? 2 : 1);
  EXPECT_EQ(Placement(), (std::vector<int>{p.promote ? 1 : 0, 0}));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, p.promote ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorPromoteTest,
  ::testing::Values(PromoteCase{"On", true}, PromoteCase{"Off", false}),
  [](const ::testing::TestParamInfo<PromoteCase> &i) { return i.param.name; });

/*****************************************************************************/
/*  Saved repairs                                                            */
/*****************************************************************************/

/* Y (assign time 100) may go to any of T0 .. T34; at Tk it costs k + 1
   (prefer times).  The augment saves a repair per time, from T34 down, so
   T34 .. T5 are kept.  A fixed limit of 0 on the prefer times monitors of
   every time but Tp rejects them all but Tp.  The saved repairs are redone
   cheapest first (T5, T6, ...), at most 20 of them. */
struct SaveCase {
  const char *name;
  int p;
  int redone; /* repairs counted: each redo is judged */
  bool success;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
  *os << c.name;
}

class EjectorSaveTest : public EjectorTest,
                        public ::testing::WithParamInterface<SaveCase> {};

TEST_P(EjectorSaveTest, SavedRepairsAreRedoneCheapestFirst)
{
  const SaveCase &p = GetParam();
  const int n = 35;
  static Inst *x = MakeInst(n, {{"Y", 100, ""}}, 1, n);
  Begin(x, {-1});
  ctx.save = true;
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, 1, "limited");
  for( int i = 0; i < ZorSolnEventMonitorCount(soln, x->ev[0]); i++ )
  {
    ZOR_MONITOR m = ZorSolnEventMonitor(soln, x->ev[0], i);
    if( ZorMonitorTag(m) == ZOR_PREFER_TIMES_MONITOR_TAG &&
      ZorConstraintId(ZorMonitorConstraint(m)) != "PT" + std::to_string(p.p) )
      ZorGroupMonitorAddChildMonitor(g, m);
  }
  StartWith(AssignTimeMonitor(0));
  ZOR_EJECTOR ej = Ejector("u-");

  ZorEjectorSolveBegin(ej, start, (ZOR_GROUP_MONITOR) soln, options);
  ZorEjectorAddMonitorCostLimit(ej, (ZOR_MONITOR) g, 0);
  EXPECT_EQ(ZorEjectorSolveEnd(ej), p.success);

  /* saving returns true from the 30th saved repair on, and keeps no more */
  ASSERT_EQ((int) ctx.save_results.size(), n);
  for( int i = 0; i < n; i++ )
  {
    EXPECT_EQ(ctx.save_results[i], i >= 29) << "repair " << i;
    EXPECT_EQ(ctx.saved_counts[i], std::min(i + 1, 30)) << "repair " << i;
  }
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAssignTimeType), p.redone);
  EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType),
    p.success ? 1 : 0);
  EXPECT_EQ(TimeOf(0), p.success ? p.p : -1);
  if( p.success )
    EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, p.p + 1));
  else
    EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 100));
  ZorGroupMonitorDelete(g);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorSaveTest,
  ::testing::Values(SaveCase{"ThirdCheapest", 7, 3, true},
    SaveCase{"TwentiethCheapest", 24, 20, true},
    SaveCase{"TwentyFirstCheapest", 25, 20, false},
    SaveCase{"DearestKept", 34, 20, false},
    SaveCase{"NeverKept", 2, 20, false}),
  [](const ::testing::TestParamInfo<SaveCase> &i) { return i.param.name; });

/*****************************************************************************/
/*  Statistics                                                               */
/*****************************************************************************/

/* Z1 and Z2 take T3 in single repairs; Y's only time T0 clashes with X on
   A, X's move to T1 clashes with W on B, and X's move on to T2 ends the
   chain: three repairs in three augments, in the second major schedule. */
TEST_F(EjectorTest, StatisticsOfChainsOfOneOneAndThreeRepairs)
{
  Begin(MakeInst(4,
          {{"Z1", 1, ""}, {"Z2", 1, ""}, {"Y", 2, "A"}, {"X", 1, "AB"},
            {"W", 1, "B"}},
          3),
    {-1, -1, -1, 0, 1});
  ctx.at_times = {{0, {3}}, {1, {3}}, {2, {0}}};
  ctx.clash_mode = CLASH_MOVE;
  ctx.movable = {3, 4};
  ctx.move_times = {1, 2};
  for( int k = 0; k < 3; k++ )
    StartWith(AssignTimeMonitor(k));
  ZOR_EJECTOR ej = Ejector("1+,u-");

  EXPECT_TRUE(Solve(ej));
  EXPECT_EQ(Placement(), (std::vector<int>{3, 3, 0, 2, 1}));
  EXPECT_EQ(ZorEjectorInitCost(ej), ZorCost(0, 4));
  EXPECT_EQ(ZorEjectorInitDefects(ej), 3);
  struct {
    int repairs;
    int cost;
    int defects;
  } imps[] = {{1, 3, 2}, {1, 2, 1}, {3, 0, 0}};
  ASSERT_EQ(ZorEjectorImprovementCount(ej), 3);
  for( int i = 0; i < 3; i++ )
  {
    EXPECT_EQ(ZorEjectorImprovementNumberOfRepairs(ej, i), imps[i].repairs);
    EXPECT_EQ(ZorEjectorImprovementCost(ej, i), ZorCost(0, imps[i].cost));
    EXPECT_EQ(ZorEjectorImprovementDefects(ej, i), imps[i].defects);
    EXPECT_GE(ZorEjectorImprovementTime(ej, i),
      i == 0 ? 0.0f : ZorEjectorImprovementTime(ej, i - 1));
  }

  /* both histograms 2, 0, 1 */
  ASSERT_EQ(ZorEjectorImprovementRepairHistoMax(ej), 3);
  ASSERT_EQ(ZorEjectorImprovementAugmentHistoMax(ej), 3);
  for( int k = 1; k <= 3; k++ )
  {
    EXPECT_EQ(ZorEjectorImprovementRepairHistoFrequency(ej, k),
      k == 1   ? 2 :
        k == 3 ? 1 :
                 0);
    EXPECT_EQ(ZorEjectorImprovementAugmentHistoFrequency(ej, k),
      k == 1   ? 2 :
        k == 3 ? 1 :
                 0);
  }
  EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(ej), 3);
  EXPECT_FLOAT_EQ(ZorEjectorImprovementRepairHistoAverage(ej), 5.0f / 3);
  EXPECT_EQ(ZorEjectorImprovementAugmentHistoTotal(ej), 3);
  EXPECT_FLOAT_EQ(ZorEjectorImprovementAugmentHistoAverage(ej), 5.0f / 3);

  /* four assign time repairs (Y's in the first major schedule failed),
     two clash moves; none of type 6 */
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAssignTimeType), 4);
  EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType), 3);
  EXPECT_EQ(ZorEjectorTotalRepairsByType(ej, kAssignTimeType, kAssignRepair),
    4);
  EXPECT_EQ(
    ZorEjectorSuccessfulRepairsByType(ej, kAssignTimeType, kAssignRepair), 3);
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAvoidClashesType), 2);
  EXPECT_EQ(
    ZorEjectorSuccessfulRepairsByType(ej, kAvoidClashesType, kMoveRepair), 2);
  EXPECT_EQ(ZorEjectorTotalRepairsByType(ej, kAvoidClashesType, kAssignRepair),
    0);
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, 6), 0);
  EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, 6), 0);
  EXPECT_EQ(ZorEjectorTotalRepairsByType(ej, 6, kAssignRepair), 0);
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, 1000), 0);

  /* a second solve restarts the improvements, adds to the rest */
  ASSERT_TRUE(ZorMeetUnAssign(MeetOf(0)));
  EXPECT_TRUE(Solve(ej));
  EXPECT_EQ(ZorEjectorInitCost(ej), ZorCost(0, 1));
  EXPECT_EQ(ZorEjectorInitDefects(ej), 1);
  ASSERT_EQ(ZorEjectorImprovementCount(ej), 1);
  EXPECT_EQ(ZorEjectorImprovementNumberOfRepairs(ej, 0), 1);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoFrequency(ej, 1), 3);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoFrequency(ej, 3), 1);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(ej), 4);
  EXPECT_EQ(ZorEjectorImprovementAugmentHistoTotal(ej), 4);
  EXPECT_EQ(ZorEjectorTotalRepairs(ej, kAssignTimeType), 5);
  EXPECT_EQ(ZorEjectorSuccessfulRepairs(ej, kAssignTimeType), 4);
}

TEST(EjectorTypes, DeclaredTypesAndLabels)
{
  ZOR_EJECTOR ej = TestEjector("1+");
  ASSERT_EQ(ZorEjectorAugmentTypeCount(ej), 2);
  EXPECT_EQ(ZorEjectorAugmentType(ej, 0), kAssignTimeType);
  EXPECT_EQ(ZorEjectorAugmentType(ej, 1), kAvoidClashesType);
  EXPECT_STREQ(ZorEjectorAugmentTypeLabel(ej, kAvoidClashesType),
    "Avoid clashes");
  ASSERT_EQ(ZorEjectorRepairTypeCount(ej), 4);
  EXPECT_EQ(ZorEjectorRepairType(ej, 2), kUnassignRepair);
  EXPECT_STREQ(ZorEjectorRepairTypeLabel(ej, kMoveRepair), "Move");

  /* labels are copied */
  char label[] = "Mine";
  ZOR_EJECTOR ej2 = ZorEjectorMakeBegin();
  ZorEjectorAddAugmentType(ej2, 0, label);
  label[0] = 'X';
  EXPECT_STREQ(ZorEjectorAugmentTypeLabel(ej2, 0), "Mine");
  ZorEjectorDelete(ej2);
  ZorEjectorDelete(ej);
}

/*****************************************************************************/
/*  Copies                                                                   */
/*****************************************************************************/

/* A copy of a ready ejector that has solved: ready, the same schedules and
   augment functions (both solve a fresh solution alike), but no types and
   no statistics; the source keeps its own. */
TEST(EjectorCopy, CopyIsReadyWithSchedulesAndTablesOnly)
{
  Inst *x = MakeInst(2, {{"X", 1, "A"}, {"Y", 2, "A"}}, 3);
  ZOR_EJECTOR ej = TestEjector("1+,9+1-");
  std::vector<ZOR_EJECTOR> both = {ej, NULL};
  for( int run = 0; run < 2; run++ )
  {
    Ctx ctx;
    ctx.x = x;
    ctx.at_times = {{1, {0}}};
    ctx.movable = {0};
    ctx.move_times = {1};
    g_ctx = &ctx;
    ZOR_EVENT problem;
    ctx.soln = ZorSolnMake(x->ins);
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(ctx.soln, &problem));
    ZorSolnAssignPreassignedResources(ctx.soln, NULL);
    ASSERT_TRUE(ZorMeetAssignTime(MeetOf(0), x->t[0]));
    ZOR_OPTIONS options = ZorOptionsMake();
    ZOR_EJECTOR e = run == 0 ? ej : both[1];
    EXPECT_TRUE(ZorEjectorSolve(e, (ZOR_GROUP_MONITOR) ctx.soln,
      (ZOR_GROUP_MONITOR) ctx.soln, options));
    EXPECT_EQ(Placement(), (std::vector<int>{1, 0}));
    EXPECT_EQ(ctx.entered.size(), 3u); /* Y at depth 1, then Y and clash */
    EXPECT_EQ(ZorEjectorImprovementCount(e), 1);
    ZorOptionsDelete(options);
    ZorSolnDelete(ctx.soln);
    g_ctx = nullptr;

    if( run == 0 )
    {
      ZOR_EJECTOR c = ZorEjectorCopy(ej);
      both[1] = c;
      EXPECT_EQ(ZorEjectorState(c), ZOR_EJECTOR_READY);
      EXPECT_EQ(ZorEjectorState(ej), ZOR_EJECTOR_READY);
      ASSERT_EQ(ZorEjectorMajorScheduleCount(c), 2);
      ZOR_EJECTOR_MAJOR_SCHEDULE m1 = ZorEjectorMajorSchedule(c, 1);
      ASSERT_EQ(ZorEjectorMajorScheduleMinorScheduleCount(m1), 2);
      EXPECT_EQ(ZorEjectorMinorScheduleMaxDepth(
                  ZorEjectorMajorScheduleMinorSchedule(m1, 0)),
        9);
      EXPECT_FALSE(ZorEjectorScheduleMayRevisit(
        ZorEjectorMajorScheduleMinorSchedule(m1, 1)));
      EXPECT_NE(m1, ZorEjectorMajorSchedule(ej, 1));
      EXPECT_EQ(ZorEjectorAugmentTypeCount(c), 0);
      EXPECT_EQ(ZorEjectorRepairTypeCount(c), 0);
      EXPECT_EQ(ZorEjectorImprovementCount(c), 0);
      EXPECT_EQ(ZorEjectorImprovementRepairHistoMax(c), 0);
      EXPECT_EQ(ZorEjectorTotalRepairs(c, kAssignTimeType), 0);
      EXPECT_EQ(ZorEjectorAugmentTypeCount(ej), 2);
      EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(ej), 1);
    }
  }
  EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(both[1]), 1);
  EXPECT_EQ(ZorEjectorImprovementRepairHistoTotal(ej), 1);
  ZorEjectorDelete(both[1]);
  ZorEjectorDelete(ej);
}

/*****************************************************************************/
/*  Schedule strings                                                         */
/*****************************************************************************/

std::string SchedulesOf(ZOR_EJECTOR ej)
{
  std::string res;
  for( int i = 0; i < ZorEjectorMajorScheduleCount(ej); i++ )
  {
    ZOR_EJECTOR_MAJOR_SCHEDULE ejm = ZorEjectorMajorSchedule(ej, i);
    res += i > 0 ? "," : "";
    for( int j = 0; j < ZorEjectorMajorScheduleMinorScheduleCount(ejm); j++ )
    {
      ZOR_EJECTOR_MINOR_SCHEDULE ejms =
        ZorEjectorMajorScheduleMinorSchedule(ejm, j);
      int d = ZorEjectorMinorScheduleMaxDepth(ejms);
      res += "(" + (d == INT_MAX ? std::string("max") : std::to_string(d)) +
        (ZorEjectorScheduleMayRevisit(ejms) ? " revisit)" : " once)");
    }
  }
  return res;
}

TEST(EjectorSchedules, StringsGiveTheirSchedules)
{
  struct {
    const char *str;
    const char *expected;
  } cases[] = {
    {"u-", "(max once)"},
    {"9+1-", "(9 revisit)(1 once)"},
    {"1+,2+,u-", "(1 revisit),(2 revisit),(max once)"},
    {"1+,u-", "(1 revisit),(max once)"},
  };
  for( const auto &c : cases )
  {
    ZOR_EJECTOR ej = ZorEjectorMakeBegin();
    ZorEjectorSetSchedulesFromString(ej, c.str);
    ZorEjectorMakeEnd(ej);
    EXPECT_EQ(SchedulesOf(ej), c.expected) << c.str;
    ZorEjectorDelete(ej);
  }

  /* the default schedules are those of "1+,u-", built by hand */
  ZOR_EJECTOR ej = ZorEjectorMakeBegin();
  ZorEjectorAddDefaultSchedules(ej);
  ZorEjectorMajorScheduleBegin(ej);
  ZorEjectorMinorScheduleAdd(ej, 4, true);
  ZorEjectorMinorScheduleAdd(ej, 7, false);
  ZorEjectorMajorScheduleEnd(ej);
  ZorEjectorMakeEnd(ej);
  EXPECT_EQ(SchedulesOf(ej), "(1 revisit),(max once),(4 revisit)(7 once)");
  ZorEjectorDelete(ej);
}

TEST(EjectorSchedulesDeathTest, BadStringsAreFatal)
{
  struct {
    const char *str;
    const char *message;
  } cases[] = {
    /* the string's end is printed as the character found, a NUL byte, so
       only the text before it is matched */
    {"", "ZOR error: ZorEjectorSetSchedulesFromString: '"},
    {"1+,", "ZOR error: ZorEjectorSetSchedulesFromString: '"},
    {"1",
      "ZOR error: ZorEjectorSetSchedulesFromString: minor schedule ends "
      "with '"},
    {"1+x",
      "ZOR error: ZorEjectorSetSchedulesFromString: 'x' in minor "
      "schedule"},
    {"0+",
      "ZOR error: ZorEjectorSetSchedulesFromString: '0' in minor "
      "schedule"},
    {"1*",
      "ZOR error: ZorEjectorSetSchedulesFromString: minor schedule ends "
      "with '\\*'"},
  };
  for( const auto &c : cases )
  {
    ZOR_EJECTOR ej = ZorEjectorMakeBegin();
    EXPECT_DEATH(ZorEjectorSetSchedulesFromString(ej, c.str), c.message)
      << "\"" << c.str << "\"";
    ZorEjectorDelete(ej);
  }
}

/*****************************************************************************/
/*  Fatal errors                                                             */
/*****************************************************************************/

/* Each call, on the ejector in the given state, is fatal with the given
   message. */
struct DeathCase {
  const char *name;
  bool ready; /* else still being made */
  void (*call)(ZOR_EJECTOR ej);
  const char *message;
};

void PrintTo(const DeathCase &c, std::ostream *os)
{
  *os << c.name;
}

bool NoAugment(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  return false;
}

const DeathCase kDeathCases[] = {
  {"RepairBeginOutsideAnAugment", true,
    [](ZOR_EJECTOR ej) { ZorEjectorRepairBegin(ej); },
    "ZorEjectorRepairBegin called out of order"},
  {"RepairEndOutsideARepair", true,
    [](ZOR_EJECTOR ej) { ZorEjectorRepairEnd(ej, 0, true); },
    "ZorEjectorRepairEnd called out of order"},
  {"RepairEndLongWithoutSubchains", true,
    [](ZOR_EJECTOR ej) {
      ZorEjectorRepairEndLong(ej, 0, true, 0, false, NULL, NULL);
    },
    "ZorEjectorRepairEndLong: max_subchains \\(0\\) out of range"},
  {"SolveEndWhenReady", true, [](ZOR_EJECTOR ej) { ZorEjectorSolveEnd(ej); },
    "ZorEjectorSolveEnd called out of order"},
  {"AddAugmentAfterMakeEnd", true,
    [](ZOR_EJECTOR ej) {
      ZorEjectorAddAugment(ej, ZOR_ASSIGN_TIME_MONITOR_TAG, &NoAugment, 0);
    },
    "ZorEjectorAddAugment called out of order"},
  {"AddGroupAugmentAfterMakeEnd", true,
    [](ZOR_EJECTOR ej) { ZorEjectorAddGroupAugment(ej, 0, &NoAugment, 0); },
    "ZorEjectorAddGroupAugment called out of order"},
  {"AddRepairTypeAfterMakeEnd", true,
    [](ZOR_EJECTOR ej) { ZorEjectorAddRepairType(ej, 0, "x"); },
    "ZorEjectorAddRepairType called out of order"},
  {"MakeEndTwice", true, [](ZOR_EJECTOR ej) { ZorEjectorMakeEnd(ej); },
    "ZorEjectorMakeEnd called out of order"},
  {"CostLimitOutsideASolve", true,
    [](ZOR_EJECTOR ej) { ZorEjectorAddMonitorCostLimitReducing(ej, NULL); },
    "ZorEjectorAddMonitorCostLimitReducing called out of order"},
  {"TargetCostOutsideAnAugment", true,
    [](ZOR_EJECTOR ej) { ZorEjectorTargetCost(ej); },
    "ZorEjectorTargetCost: not currently augmenting"},
  {"MinorScheduleWithoutMajor", false,
    [](ZOR_EJECTOR ej) { ZorEjectorMinorScheduleAdd(ej, 1, true); },
    "ZorEjectorMinorScheduleAdd called out of order"},
  {"MinorScheduleOfDepthZero", false,
    [](ZOR_EJECTOR ej) {
      ZorEjectorMajorScheduleBegin(ej);
      ZorEjectorMinorScheduleAdd(ej, 0, true);
    },
    "ZorEjectorMinorScheduleMake: max_depth \\(0\\) out of range"},
  {"MakeEndWithMajorOpen", false,
    [](ZOR_EJECTOR ej) {
      ZorEjectorMajorScheduleBegin(ej);
      ZorEjectorMakeEnd(ej);
    },
    "ZorEjectorMakeEnd called out of order"},
  {"AddAugmentOfGroupTag", false,
    [](ZOR_EJECTOR ej) {
      ZorEjectorAddAugment(ej, ZOR_GROUP_MONITOR_TAG, &NoAugment, 0);
    },
    "ZorEjectorAddAugment: tag is ZOR_GROUP_MONITOR_TAG"},
  {"AddAugmentOfBadTag", false,
    [](ZOR_EJECTOR ej) {
      ZorEjectorAddAugment(ej, (zor_monitor_tag) 22, &NoAugment, 0);
    },
    "ZorEjectorAddAugment: tag \\(22\\) out of range"},
  {"AddGroupAugmentOfBadSubTag", false,
    [](ZOR_EJECTOR ej) { ZorEjectorAddGroupAugment(ej, 30, &NoAugment, 0); },
    "ZorEjectorAddGroupAugment: sub_tag \\(30\\) out of range"},
  {"AugmentTypeDeclaredTwice", false,
    [](ZOR_EJECTOR ej) {
      ZorEjectorAddAugmentType(ej, 4, "a");
      ZorEjectorAddAugmentType(ej, 4, "b");
    },
    "ZorEjectorAddAugmentType: augment_type already declared"},
  {"AugmentTypeWithoutLabel", false,
    [](ZOR_EJECTOR ej) { ZorEjectorAddAugmentType(ej, 4, NULL); },
    "ZorAugmentInfoMake: augment_label == NULL"},
  {"RepairTypeWithoutLabel", false,
    [](ZOR_EJECTOR ej) { ZorEjectorAddRepairType(ej, 4, NULL); },
    "ZorRepairInfoMake: repair_label == NULL"},
  {"UndeclaredAugmentTypeLabel", true,
    [](ZOR_EJECTOR ej) { ZorEjectorAugmentTypeLabel(ej, 6); },
    "ZorAugmentTypeLabel: augment_type not declared"},
  {"UndeclaredRepairTypeLabel", true,
    [](ZOR_EJECTOR ej) { ZorEjectorRepairTypeLabel(ej, 99); },
    "ZorEjectorRepairTypeLabel: repair_type not declared"},
  {"EmptyRepairHistoAverage", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementRepairHistoAverage(ej); },
    "ZorEjectorChainHistoAverage: no chains"},
  {"EmptyAugmentHistoAverage", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementAugmentHistoAverage(ej); },
    "ZorEjectorChainAugmentHistoAverage: no chains"},
  {"RepairHistoFrequencyOfZero", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementRepairHistoFrequency(ej, 0); },
    "ZorEjectorImprovementRepairHistoFrequency: repair_count < 1"},
  {"RepairHistoFrequencyBeyondMax", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementRepairHistoFrequency(ej, 1); },
    "ZorEjectorImprovementRepairHistoFrequency: repair_count > "
    "ZorEjectorImprovementRepairHistoMax\\(ej\\)"},
  {"AugmentHistoFrequencyOfZero", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementAugmentHistoFrequency(ej, 0); },
    "ZorEjectorImprovementAugmentHistoFrequency: repair_count < 1"},
  {"AugmentHistoFrequencyBeyondMax", true,
    [](ZOR_EJECTOR ej) { ZorEjectorImprovementAugmentHistoFrequency(ej, 1); },
    "ZorEjectorImprovementAugmentHistoFrequency: augment_count > "
    "ZorEjectorImprovementAugmentHistoMax\\(ej\\)"},
};

class EjectorDeathTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(EjectorDeathTest, IsFatal)
{
  const DeathCase &p = GetParam();
  ZOR_EJECTOR ej = p.ready ? TestEjector("1+") : ZorEjectorMakeBegin();
  EXPECT_DEATH(p.call(ej), std::string("ZOR error: ") + p.message);
  ZorEjectorDelete(ej);
}

INSTANTIATE_TEST_SUITE_P(Cases, EjectorDeathTest,
  ::testing::ValuesIn(kDeathCases),
  [](const ::testing::TestParamInfo<DeathCase> &i) { return i.param.name; });

/* The checks that need a solution: group monitors of two solutions, an
   augment function that leaves a repair open, and a solve begun twice. */
TEST(EjectorSolveDeathTest, SolveChecks)
{
  Inst *x = MakeInst(2, {{"Y", 1, ""}}, 1);
  ZOR_SOLN s1 = ZorSolnMake(x->ins), s2 = ZorSolnMake(x->ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_EJECTOR ej = TestEjector("1+");
  EXPECT_DEATH(ZorEjectorSolve(ej, (ZOR_GROUP_MONITOR) s1,
                 (ZOR_GROUP_MONITOR) s2, options),
    "ZOR error: ZorEjectorSolveBegin: "
    "start_gm and continue_gm monitor unequal solutions");
  ZorEjectorSolveBegin(ej, (ZOR_GROUP_MONITOR) s1, (ZOR_GROUP_MONITOR) s1,
    options);
  EXPECT_DEATH(ZorEjectorSolve(ej, (ZOR_GROUP_MONITOR) s1,
                 (ZOR_GROUP_MONITOR) s1, options),
    "ZOR error: ZorEjectorSolve called out of order");
  EXPECT_DEATH(ZorEjectorAddAugmentType(ej, 40, "x"),
    "ZOR error: ZorEjectorAddAugmentType called out of order");
  EXPECT_FALSE(ZorEjectorSolveEnd(ej));

  /* an augment function that opens a repair and returns */
  ZOR_EJECTOR open = ZorEjectorMakeBegin();
  ZorEjectorSetSchedulesFromString(open, "1+");
  ZorEjectorAddAugment(
    open, ZOR_ASSIGN_TIME_MONITOR_TAG,
    [](ZOR_EJECTOR e, ZOR_MONITOR m) {
      ZorEjectorRepairBegin(e);
      return true;
    },
    0);
  ZorEjectorMakeEnd(open);
  ZOR_EVENT problem;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(s1, &problem));
  EXPECT_DEATH(ZorEjectorSolve(open, (ZOR_GROUP_MONITOR) s1,
                 (ZOR_GROUP_MONITOR) s1, options),
    "ZOR error: ZorEjectorRepairBegin "
    "called without matching ZorEjectorRepairEnd");
  ZorEjectorDelete(open);
  ZorEjectorDelete(ej);
  ZorOptionsDelete(options);
  ZorSolnDelete(s1);
  ZorSolnDelete(s2);
}

} // namespace

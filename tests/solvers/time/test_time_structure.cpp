/*
 * test_time_structure.cpp - the structural analyses before time
 * assignment: time equivalence of events and resources, the split
 * analyser's suggestions, and the coordination and reduction of layers.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/instance_builder.h"
#include "tests/support/test_support.h"

namespace {

using zor_test::InstanceBuilder;

/* a new solution of ins with its meets and tasks */
ZOR_SOLN MakeSoln(ZOR_INSTANCE ins)
{
  ZOR_EVENT problem;
  ZOR_SOLN soln = ZorSolnMake(ins);
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  return soln;
}

ZOR_MEET Meet(ZOR_SOLN soln, ZOR_EVENT e)
{
  return ZorEventMeet(soln, e, 0);
}

/*****************************************************************************/
/*                                                                           */
/*  Time equivalence                                                         */
/*                                                                           */
/*****************************************************************************/

/* Eight times; host H (duration 4), E1 and E2 (2, fixed at offset 0 of H
   by the tests), E3 (2, at offset 2); teachers A and B attend E4 and E5,
   C attends E6 (the teacher type is fully preassigned); rooms R and S,
   with one unpreassigned room slot in E6. */
struct EquivFixture {
  ZOR_INSTANCE ins;
  ZOR_EVENT h, e1, e2, e3, e4, e5, e6;
  ZOR_RESOURCE a, b, c, r, s;
};

const EquivFixture &Equiv()
{
  static EquivFixture *f = nullptr;
  if( f != nullptr )
    return *f;
  f = new EquivFixture();
  InstanceBuilder b("Equiv");
  b.Times(8);
  ZOR_RESOURCE_TYPE tt = b.Type("Teacher"), rt = b.Type("Room");
  f->a = b.Resource(tt, "A");
  f->b = b.Resource(tt, "B");
  f->c = b.Resource(tt, "C");
  f->r = b.Resource(rt, "R");
  f->s = b.Resource(rt, "S");
  f->h = b.Event(4, NULL);
  f->e1 = b.Event(2, NULL);
  f->e2 = b.Event(2, NULL);
  f->e3 = b.Event(2, NULL);
  f->e4 = b.Event(1, NULL, {{tt, f->a}, {tt, f->b}, {rt, f->r}});
  f->e5 = b.Event(1, NULL, {{tt, f->a}, {tt, f->b}, {rt, f->s}});
  f->e6 = b.Event(1, NULL, {{tt, f->c}, {rt, NULL}});
  b.AvoidClashes({f->a, f->b, f->c, f->r, f->s});
  f->ins = b.End();
  return *f;
}

class TimeEquivTest : public ::testing::Test {
protected:
  const EquivFixture &f = Equiv();
  ZOR_SOLN soln = MakeSoln(f.ins);
  ZOR_TIME_EQUIV te = ZorTimeEquivMake();

  void TearDown() override
  {
    ZorTimeEquivDelete(te);
    ZorSolnDelete(soln);
  }
  void Fix(ZOR_SOLN s, ZOR_EVENT e, int offset)
  {
    ASSERT_TRUE(ZorMeetAssign(Meet(s, e), Meet(s, f.h), offset));
    ZorMeetAssignFix(Meet(s, e));
  }
  /* the events of e's group, as indexes: "1 2" */
  std::string Members(ZOR_EVENT e)
  {
    ZOR_EVENT_GROUP eg = ZorTimeEquivEventEventGroup(te, e);
    std::string s;
    for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
      s += (i > 0 ? " " : "") +
        std::to_string(ZorEventIndex(ZorEventGroupEvent(eg, i)));
    return s;
  }
  /* every event is in the group its index names, and the list holds each
     group once */
  void ExpectConsistentIndexes()
  {
    for( int i = 0; i < ZorInstanceEventCount(f.ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(f.ins, i);
      EXPECT_EQ(
        ZorTimeEquivEventGroup(te, ZorTimeEquivEventEventGroupIndex(te, e)),
        ZorTimeEquivEventEventGroup(te, e));
    }
    for( int i = 0; i < ZorInstanceResourceCount(f.ins); i++ )
    {
      ZOR_RESOURCE r = ZorInstanceResource(f.ins, i);
      EXPECT_EQ(ZorTimeEquivResourceGroup(te,
                  ZorTimeEquivResourceResourceGroupIndex(te, r)),
        ZorTimeEquivResourceResourceGroup(te, r));
    }
  }
};

TEST_F(TimeEquivTest, WithoutFixedAssignmentsEverySingletonInEventOrder)
{
  ZorTimeEquivSolve(te, soln);
  ASSERT_EQ(ZorTimeEquivEventGroupCount(te), ZorInstanceEventCount(f.ins));
  for( int i = 0; i < ZorInstanceEventCount(f.ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(f.ins, i);
    EXPECT_EQ(ZorTimeEquivEventGroup(te, i), ZorEventSingletonEventGroup(e));
    EXPECT_EQ(ZorTimeEquivEventEventGroupIndex(te, e), i);
  }
  ExpectConsistentIndexes();
}

TEST_F(TimeEquivTest, EqualFixedFramesAreGrouped)
{
  Fix(soln, f.e1, 0);
  Fix(soln, f.e2, 0);
  Fix(soln, f.e3, 2);
  ZorTimeEquivSolve(te, soln);
  /* E1 and E2 lie alike; H (the host itself) and E3 (other offset) not */
  EXPECT_EQ(Members(f.e1), "1 2");
  EXPECT_EQ(ZorTimeEquivEventEventGroup(te, f.e2),
    ZorTimeEquivEventEventGroup(te, f.e1));
  EXPECT_EQ(Members(f.h), "0");
  EXPECT_EQ(Members(f.e3), "3");
  EXPECT_EQ(ZorTimeEquivEventGroupCount(te), ZorInstanceEventCount(f.ins) - 1);
  ExpectConsistentIndexes();
}

TEST_F(TimeEquivTest, IdenticalTeachersOfAFullyPreassignedType)
{
  ZorTimeEquivSolve(te, soln);
  ZOR_RESOURCE_GROUP ab = ZorTimeEquivResourceResourceGroup(te, f.a);
  ASSERT_EQ(ZorResourceGroupResourceCount(ab), 2);
  EXPECT_EQ(ZorResourceGroupResource(ab, 0), f.a);
  EXPECT_EQ(ZorResourceGroupResource(ab, 1), f.b);
  EXPECT_EQ(ZorTimeEquivResourceResourceGroup(te, f.b), ab);
  EXPECT_EQ(ZorTimeEquivResourceResourceGroup(te, f.c),
    ZorResourceSingletonResourceGroup(f.c));
  /* the rooms' type has an unpreassigned slot: singletons only */
  EXPECT_EQ(ZorTimeEquivResourceResourceGroup(te, f.r),
    ZorResourceSingletonResourceGroup(f.r));
  EXPECT_EQ(ZorTimeEquivResourceResourceGroup(te, f.s),
    ZorResourceSingletonResourceGroup(f.s));
  EXPECT_EQ(ZorTimeEquivResourceGroupCount(te),
    ZorInstanceResourceCount(f.ins) - 1);
  EXPECT_EQ(ZorTimeEquivResourceGroup(te, 0), ab);
  ExpectConsistentIndexes();
}

TEST_F(TimeEquivTest, SolvingAgainReplacesEverything)
{
  ZOR_SOLN other = MakeSoln(f.ins);
  Fix(other, f.e1, 0);
  Fix(other, f.e2, 0);
  ZorTimeEquivSolve(te, other);
  EXPECT_EQ(Members(f.e1), "1 2");
  ZorTimeEquivSolve(te, soln);
  EXPECT_EQ(Members(f.e1), "1");
  EXPECT_EQ(Members(f.e2), "2");
  EXPECT_EQ(ZorTimeEquivEventGroupCount(te), ZorInstanceEventCount(f.ins));
  EXPECT_EQ(ZorTimeEquivEventEventGroupIndex(te, f.e2), 2);
  ExpectConsistentIndexes();
  ZorSolnDelete(other);
}

/*****************************************************************************/
/*                                                                           */
/*  Split analyser                                                           */
/*                                                                           */
/*****************************************************************************/

typedef std::vector<std::pair<int, int>> Pairs;

struct SplitCase {
  const char *name;
  int split_at; /* the event's meet split there first, or 0 */
  int kind;     /* 0 split events, 1 distribute split events */
  bool required;
  int weight;
  int a, b, c, d; /* split: min/max duration, min/max amount;
                            distribute: duration, minimum, maximum */
  Pairs splits, merges;
};

TEST(SplitAnalyser, Suggestions)
{
  const SplitCase cases[] = {
    /* only 2 + 2: a piece of 3 is forbidden */
    {"MaxDuration2", 0, 0, true, 1, 1, 2, 1, 4, {{4, 2}}, {}},
    {"Weight0", 0, 0, false, 0, 1, 2, 1, 4, {}, {}},
    {"Satisfied", 2, 0, true, 1, 1, 2, 1, 4, {}, {}},
    /* one meet of 1 and one of 3 where at most one meet is wanted */
    {"TooManyMeets", 1, 0, true, 1, 1, 4, 1, 1, {}, {{1, 3}}},
    {"DistributeTwo2s", 0, 1, true, 1, 2, 2, 4, 0, {{4, 2}}, {}},
    {"DistributeAboveDuration", 0, 1, true, 1, 5, 1, 4, 0, {}, {}},
  };
  for( const SplitCase &c : cases )
  {
    InstanceBuilder b(c.name);
    b.Times(8);
    ZOR_EVENT e = b.Event(4, NULL);
    if( c.kind == 0 )
    {
      ZOR_SPLIT_EVENTS_CONSTRAINT sc;
      ASSERT_TRUE(ZorSplitEventsConstraintMake(b.ins, "S", NULL, c.required,
        c.weight, ZOR_LINEAR_COST_FUNCTION, c.a, c.b, c.c, c.d, &sc));
      ZorSplitEventsConstraintAddEvent(sc, e);
    }
    else
    {
      ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dc;
      ASSERT_TRUE(ZorDistributeSplitEventsConstraintMake(b.ins, "S", NULL,
        c.required, c.weight, ZOR_LINEAR_COST_FUNCTION, c.a, c.b, c.c, &dc));
      ZorDistributeSplitEventsConstraintAddEvent(dc, e);
    }
    ZOR_SOLN soln = MakeSoln(b.End());
    if( c.split_at > 0 )
    {
      ZOR_MEET m1, m2;
      ASSERT_TRUE(ZorMeetSplit(Meet(soln, e), c.split_at, true, &m1, &m2));
    }
    ZOR_SPLIT_ANALYSER sa = ZorSplitAnalyserMake();
    /* a second analysis replaces the first */
    ZorSplitAnalyserAnalyse(sa, soln, e);
    ZorSplitAnalyserAnalyse(sa, soln, e);
    Pairs splits, merges;
    for( int i = 0; i < ZorSplitAnalyserSplitSuggestionCount(sa); i++ )
    {
      int x, y;
      ZorSplitAnalyserSplitSuggestion(sa, i, &x, &y);
      splits.push_back({x, y});
    }
    for( int i = 0; i < ZorSplitAnalyserMergeSuggestionCount(sa); i++ )
    {
      int x, y;
      ZorSplitAnalyserMergeSuggestion(sa, i, &x, &y);
      merges.push_back({x, y});
    }
    EXPECT_EQ(splits, c.splits) << c.name;
    EXPECT_EQ(merges, c.merges) << c.name;
    ZorSplitAnalyserDelete(sa);
    ZorSolnDelete(soln);
  }
}

TEST(SplitAnalyser, DebugPrint)
{
  InstanceBuilder b("SplitDebug");
  b.Times(8);
  ZOR_EVENT e = b.Event(4, NULL);
  ZOR_SPLIT_EVENTS_CONSTRAINT sc;
  ASSERT_TRUE(ZorSplitEventsConstraintMake(b.ins, "S", NULL, true, 1,
    ZOR_LINEAR_COST_FUNCTION, 1, 2, 1, 4, &sc));
  ZorSplitEventsConstraintAddEvent(sc, e);
  ZOR_SOLN soln = MakeSoln(b.End());
  ZOR_SPLIT_ANALYSER sa = ZorSplitAnalyserMake();
  EXPECT_EQ(
    zor_test::Capture([&](FILE *fp) { ZorSplitAnalyserDebug(sa, 1, 0, fp); }),
    "[ SplitAnalyser(no event) ]\n");
  ZorSplitAnalyserAnalyse(sa, soln, e);
  std::string out =
    zor_test::Capture([&](FILE *fp) { ZorSplitAnalyserDebug(sa, 1, 2, fp); });
  EXPECT_EQ(out.rfind("  [ SplitAnalyser(", 0), 0u) << out;
  EXPECT_NE(out.find("    Split(4 -> 2 + 2)\n"), std::string::npos) << out;
  EXPECT_EQ(
    zor_test::Capture([&](FILE *fp) { ZorSplitAnalyserDebug(sa, 0, 0, fp); }),
    "");
  ZorSplitAnalyserDelete(sa);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  Layer coordination                                                       */
/*                                                                           */
/*****************************************************************************/

/* Forty times; a node N of duration 40 (one meet without resources) whose
   child nodes each hold one event's meet */
class CoordinateTest : public ::testing::Test {
protected:
  ZOR_SOLN soln = NULL;
  ZOR_NODE n = NULL;
  std::vector<ZOR_NODE> child; /* by event, from E1 on */

  void TearDown() override
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
  /* every event but the first (N's) in a child node of N, except those
     listed in `with`, whose meets join the node of the event before them */
  void Nodes(ZOR_INSTANCE ins, const std::vector<int> &with = {})
  {
    soln = MakeSoln(ins);
    n = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddMeet(n, Meet(soln, ZorInstanceEvent(ins, 0))));
    for( int i = 1; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_MEET m = Meet(soln, ZorInstanceEvent(ins, i));
      if( std::find(with.begin(), with.end(), i) != with.end() )
      {
        ASSERT_TRUE(ZorNodeAddMeet(child.back(), m));
        child.push_back(child.back());
        continue;
      }
      ZOR_NODE c = ZorNodeMake(soln);
      ASSERT_TRUE(ZorNodeAddMeet(c, m));
      ASSERT_TRUE(ZorNodeAddParent(c, n));
      child.push_back(c);
    }
  }
  /* child nodes of c1 and c2 with the durations given, in a partition
     when partitions is set, after N's event; shared > 0 adds first an
     event of that duration for both.  Each event also asks for one of two
     teachers (of six), so that events of one duration are alike. */
  ZOR_INSTANCE TwoClasses(bool partitions, const std::vector<int> &d1,
    const std::vector<int> &d2, int shared = 0)
  {
    InstanceBuilder b(partitions ? "Coord" : "CoordNoPartitions");
    b.Times(40);
    ZOR_RESOURCE_TYPE ct = b.Type("Class", partitions);
    ZOR_RESOURCE_TYPE tt = b.Type("Teacher");
    ZOR_RESOURCE_GROUP p = partitions ? b.Partition(ct, "Year") : NULL;
    ZOR_RESOURCE c1 = b.Resource(ct, "C1", p), c2 = b.Resource(ct, "C2", p);
    ZOR_RESOURCE_GROUP two;
    EXPECT_TRUE(ZorResourceGroupMake(tt, "Two", NULL, false, &two));
    for( int i = 0; i < 6; i++ )
    {
      ZOR_RESOURCE t = b.Resource(tt, "X" + std::to_string(i));
      if( i < 2 )
        ZorResourceGroupAddResource(two, t);
    }
    if( p == NULL )
    {
      ZOR_RESOURCE_GROUP g;
      EXPECT_TRUE(ZorResourceGroupMake(ct, "Year", NULL, false, &g));
      ZorResourceGroupAddResource(g, c1);
      ZorResourceGroupAddResource(g, c2);
    }
    ZOR_PREFER_RESOURCES_CONSTRAINT pc;
    EXPECT_TRUE(ZorPreferResourcesConstraintMake(b.ins, "P", NULL, true, 1,
      ZOR_LINEAR_COST_FUNCTION, "r1", &pc));
    EXPECT_TRUE(ZorPreferResourcesConstraintAddResourceGroup(pc, two));
    std::vector<ZOR_EVENT> es;
    b.Event(40, NULL);
    if( shared > 0 )
      es.push_back(b.Event(shared, NULL, {{ct, c1}, {tt, NULL}, {ct, c2}}));
    for( int d : d1 )
      es.push_back(b.Event(d, NULL, {{ct, c1}, {tt, NULL}}));
    for( int d : d2 )
      es.push_back(b.Event(d, NULL, {{ct, c2}, {tt, NULL}}));
    for( ZOR_EVENT e : es )
      EXPECT_TRUE(ZorPreferResourcesConstraintAddEventResource(pc,
        ZorEventResource(e, 1)));
    b.AvoidClashes({c1, c2});
    return b.End(true);
  }
  int Below(ZOR_NODE node) { return ZorNodeChildCount(node); }
};

/* 36 of 40 qualifies (0.9), 35 does not; no partitions, no coordination */
TEST_F(CoordinateTest, QualifyingLayers)
{
  struct Case {
    bool partitions;
    int last;
    int children_after;
  };
  const Case cases[] = {{true, 4, 9}, {true, 3, 18}, {false, 4, 18}};
  for( const Case &c : cases )
  {
    std::vector<int> d(8, 4);
    d.push_back(c.last);
    Nodes(TwoClasses(c.partitions, d, d));
    ASSERT_EQ(Below(n), 18);
    ZorCoordinateLayers(n, true);
    EXPECT_EQ(Below(n), c.children_after) << c.partitions << " " << c.last;
    EXPECT_EQ(ZorNodeChildLayerCount(n), 0);
    if( c.children_after == 9 )
    {
      for( int i = 0; i < 9; i++ )
        EXPECT_EQ(ZorNodeParent(child[9 + i]), child[i]) << i;
    }
    ZorSolnDelete(soln);
    soln = NULL;
    child.clear();
  }
}

/* the node both classes attend stays below N and gains no children */
TEST_F(CoordinateTest, SharedNodesStay)
{
  std::vector<int> d(8, 4);
  Nodes(TwoClasses(true, d, d, 5));
  ZorCoordinateLayers(n, true);
  EXPECT_EQ(ZorNodeParent(child[0]), n);
  EXPECT_EQ(Below(child[0]), 0);
  EXPECT_EQ(Below(n), 9);
}

/* a layer of 42 below 40: the first node of 2 goes below the one node
   with room (the 4-time node that holds a meet without the class) */
TEST_F(CoordinateTest, ExcessReducedSmallestTotalFirst)
{
  InstanceBuilder b("Reduce");
  b.Times(40);
  ZOR_RESOURCE_TYPE ct = b.Type("Class");
  ZOR_RESOURCE c1 = b.Resource(ct, "C1");
  b.Event(40, NULL);
  b.Event(4, NULL, {{ct, c1}}); /* E1, with E2: room for 4 */
  b.Event(4, NULL);             /* E2 */
  for( int i = 0; i < 7; i++ )
    b.Event(4, NULL, {{ct, c1}}); /* E3 .. E9 */
  for( int i = 0; i < 3; i++ )
    b.Event(2, NULL, {{ct, c1}}); /* E10 .. E12 */
  b.AvoidClashes({c1});
  Nodes(b.End(), {2});
  ZOR_NODE host = child[0];
  ZorCoordinateLayers(n, true);
  EXPECT_EQ(ZorNodeParent(child[9]), host);
  EXPECT_EQ(ZorNodeParent(child[10]), n);
  EXPECT_EQ(ZorNodeParent(child[11]), n);
  EXPECT_EQ(Below(host), 1);
  EXPECT_EQ(ZorNodeChildLayerCount(n), 0);
}

/* without preassigned resources every child is a layer of its own */
TEST_F(CoordinateTest, ChildLayersWithoutPreassignments)
{
  InstanceBuilder b("NoPreassigned");
  b.Times(40);
  for( int i = 0; i < 4; i++ )
    b.Event(i == 0 ? 40 : 2, NULL);
  Nodes(b.End());
  ZorNodeChildLayersMake(n);
  ASSERT_EQ(ZorNodeChildLayerCount(n), 3);
  for( int i = 0; i < 3; i++ )
  {
    ZOR_LAYER layer = ZorNodeChildLayer(n, i);
    ASSERT_EQ(ZorLayerChildNodeCount(layer), 1);
    EXPECT_EQ(ZorLayerChildNode(layer, 0), child[i]);
  }
  ZorNodeChildLayersDelete(n);
}

/* a layer whose nodes all lie in an earlier layer is merged into it */
TEST_F(CoordinateTest, ChildLayersReduce)
{
  InstanceBuilder b("Prune");
  b.Times(40);
  for( int i = 0; i < 3; i++ )
    b.Event(i == 0 ? 40 : 2, NULL);
  Nodes(b.End());
  ZOR_LAYER l0 = ZorLayerMake(n), l1 = ZorLayerMake(n);
  ZorLayerAddChildNode(l0, child[0]);
  ZorLayerAddChildNode(l0, child[1]);
  ZorLayerAddChildNode(l1, child[1]);
  EXPECT_EQ(ZorNodeFirstAssignedLayer(child[1]), l0);
  ZorNodeChildLayersReduce(n);
  ASSERT_EQ(ZorNodeChildLayerCount(n), 1);
  EXPECT_EQ(ZorNodeChildLayer(n, 0), l0);
  ZorNodeChildLayersDelete(n);
}

} // namespace

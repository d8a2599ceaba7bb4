/*
 * test_runaround.cpp - runaround time assignment (free runs, the iterator,
 * the fallback) and the building of runarounds, on small fixtures.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_runaround_i.h"
#include "tests/support/test_support.h"

namespace {

/* Times T0 .. T(times-1), teacher A under a required avoid clashes
   constraint, and events E1, E2, ... of the durations given, each with
   teacher A when with_a is set */
ZOR_INSTANCE RaInstance(int times, const std::vector<int> &durns, bool with_a)
{
  std::string ts, es;
  for( int i = 0; i < times; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name></Time>\n";
  std::string rs =
    "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>"
    "Teacher</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"A\"><Name>A</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n";
  for( size_t i = 0; i < durns.size(); i++ )
  {
    std::string id = "E" + std::to_string(i + 1);
    es += "<Event Id=\"" + id + "\"><Name>" + id + "</Name><Duration>" +
      std::to_string(durns[i]) + "</Duration>" +
      (with_a ? "<Resources><Resource Reference=\"A\"><Role>t</Role></Resource>"
                "</Resources>" :
                "") +
      "</Event>\n";
  }
  std::string cs =
    "<AvoidClashesConstraint Id=\"AC\"><Name>AC</Name>"
    "<Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Resources><Resource Reference=\"A\"/>"
    "</Resources></AppliesTo></AvoidClashesConstraint>\n";
  return zor_test::MustRead(zor_test::InstanceXml(ts, rs, es, cs), true);
}

/* A root node holding the cycle meet; meet[i] is E(i+1)'s meet */
class RaFixture : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = NULL;
  ZOR_NODE root = NULL;
  ZOR_MEET cycle = NULL;
  std::vector<ZOR_MEET> meet;

  void Make(int times, const std::vector<int> &durns, bool with_a)
  {
    ins = RaInstance(times, durns, with_a);
    ASSERT_NE(ins, nullptr);
    soln = ZorSolnMake(ins);
    options = ZorOptionsMake();
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    cycle = ZorSolnMeet(soln, 0);
    root = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddMeet(root, cycle));
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
      meet.push_back(ZorEventMeet(soln, ZorInstanceEvent(ins, i), 0));
  }
  void TearDown() override
  {
    if( options != NULL )
      ZorOptionsDelete(options);
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
  /* a node below parent holding the given meets */
  ZOR_NODE Node(ZOR_NODE parent, std::vector<ZOR_MEET> ms)
  {
    ZOR_NODE n = ZorNodeMake(soln);
    for( ZOR_MEET m : ms )
      EXPECT_TRUE(ZorNodeAddMeet(n, m));
    EXPECT_TRUE(ZorNodeAddParent(n, parent));
    return n;
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Runaround time assignment                                                */
/*                                                                           */
/*****************************************************************************/

TEST_F(RaFixture, NodeWithoutChildrenIsTrueWithoutLayers)
{
  Make(6, {3}, true);
  ZOR_NODE p = Node(root, {meet[0]});
  EXPECT_TRUE(ZorRunaroundNodeAssignTimes(p, options));
  EXPECT_EQ(ZorNodeChildLayerCount(p), 0);
}

TEST_F(RaFixture, AllChildMeetsAssignedSearchesNothing)
{
  Make(6, {3, 1, 2}, true);
  ZOR_NODE p = Node(root, {meet[0]});
  Node(p, {meet[1]});
  Node(p, {meet[2]});
  ASSERT_TRUE(ZorMeetAssign(meet[1], meet[0], 2));
  ASSERT_TRUE(ZorMeetAssign(meet[2], meet[0], 0));
  EXPECT_TRUE(ZorRunaroundNodeAssignTimes(p, options));
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 2);
  EXPECT_EQ(ZorMeetAsstOffset(meet[2]), 0);
  EXPECT_EQ(ZorNodeChildLayerCount(p), 0);
}

/* Three meets of 1 into a parent meet of 3 or 2 at T0: every meet is
   placed, the cost does not rise, and the options come back as they were */
TEST_F(RaFixture, PlacementsNeverRaiseCostAndFallbackRestoresOptions)
{
  static const struct {
    int parent;
    bool all_placed;
  } cases[] = {{3, true}, {2, false}};
  for( auto &c : cases )
  {
    SCOPED_TRACE(c.parent);
    if( soln != NULL )
    {
      ZorSolnDelete(soln);
      ZorOptionsDelete(options);
    }
    meet.clear();
    Make(6, {c.parent, 1, 1, 1}, false);
    ZOR_NODE p = Node(root, {meet[0]});
    ASSERT_TRUE(ZorMeetAssign(meet[0], cycle, 0));
    for( int i = 1; i <= 3; i++ )
      Node(p, {meet[i]});
    ZorOptionsSetEjectorVizierNode(options, true);
    ZorOptionsSetTimeNodeRegularity(options, true);
    ZorOptionsSetEjectorEjectingNotBasic(options, true);
    zor_cost before = ZorSolnCost(soln);
    bool res = ZorRunaroundNodeAssignTimes(p, options);
    EXPECT_TRUE(res);
    EXPECT_LE(ZorSolnCost(soln), before);
    for( int i = 1; i <= 3; i++ )
      EXPECT_NE(ZorMeetAsst(meet[i]), nullptr) << i;
    EXPECT_TRUE(ZorOptionsEjectorVizierNode(options));
    EXPECT_TRUE(ZorOptionsTimeNodeRegularity(options));
    EXPECT_TRUE(ZorOptionsEjectorEjectingNotBasic(options));
    EXPECT_EQ(ZorNodeChildLayerCount(p), 0);
  }
}

/* With teacher A on every event, three meets of 1 in a parent meet of 2
   cannot be placed without a clash: the search fails, its changes are
   undone and the fallback's result is returned */
TEST_F(RaFixture, ClashingChildrenFallBack)
{
  Make(6, {2, 1, 1, 1}, true);
  ZOR_NODE p = Node(root, {meet[0]});
  for( int i = 1; i <= 3; i++ )
    Node(p, {meet[i]});
  ZorOptionsSetEjectorVizierNode(options, true);
  ZorOptionsSetTimeNodeRegularity(options, false);
  ZorOptionsSetEjectorEjectingNotBasic(options, true);
  ZorRunaroundNodeAssignTimes(p, options);
  EXPECT_TRUE(ZorOptionsEjectorVizierNode(options));
  EXPECT_FALSE(ZorOptionsTimeNodeRegularity(options));
  EXPECT_TRUE(ZorOptionsEjectorEjectingNotBasic(options));
  EXPECT_EQ(ZorNodeChildLayerCount(p), 0);
}

/* the records over hand-made layers: layer L0 = {N0}, L1 = {N1, N2} */
class RaRecordsFixture : public RaFixture {
protected:
  ZOR_NODE p = NULL, n0 = NULL, n1 = NULL, n2 = NULL;
  ZOR_RUNAROUND_SOLVE rs = NULL;

  void MakeLayers(const std::vector<int> &durns)
  {
    Make(6, durns, false);
    p = Node(root, {meet[0]});
    ASSERT_TRUE(ZorMeetAssign(meet[0], cycle, 0));
    n0 = Node(p, {meet[1]});
    n1 = Node(p, {meet[2]});
    n2 = Node(p, {meet[3]});
    ZOR_LAYER l0 = ZorLayerMake(p), l1 = ZorLayerMake(p);
    ZorLayerAddChildNode(l0, n0);
    ZorLayerAddChildNode(l1, n1);
    ZorLayerAddChildNode(l1, n2);
  }
  void TearDown() override
  {
    if( rs != NULL )
      ZorRunaroundSolveDelete(rs);
    RaFixture::TearDown();
  }
  ZOR_CHILD_LAYER LayerRec(ZOR_NODE n)
  {
    for( int i = 0; i < MArraySize(rs->child_nodes); i++ )
      if( MArrayGet(rs->child_nodes, i)->node == n )
        return MArrayGet(MArrayGet(rs->child_nodes, i)->child_layers, 0);
    return NULL;
  }
  ZOR_CHILD_NODE NodeRec(ZOR_NODE n)
  {
    for( int i = 0; i < MArraySize(rs->child_nodes); i++ )
      if( MArrayGet(rs->child_nodes, i)->node == n )
        return MArrayGet(rs->child_nodes, i);
    return NULL;
  }
  std::vector<std::pair<int, int>> Runs(ZOR_CHILD_LAYER cl)
  {
    std::vector<std::pair<int, int>> res;
    for( int i = 0; i < MArraySize(cl->free_runs); i++ )
      res.push_back({MArrayGet(cl->free_runs, i).offset,
        MArrayGet(cl->free_runs, i).length});
    return res;
  }
};

TEST_F(RaRecordsFixture, FreeRunSplitsAroundPlacement)
{
  MakeLayers({6, 1, 2, 1});
  rs = ZorRunaroundSolveMake(p);
  ZOR_CHILD_LAYER l1 = LayerRec(n1);
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(Runs(l1), (std::vector<std::pair<int, int>>{{0, 6}}));
  ZorChildNodeRecordAsst(NodeRec(n1), meet[0], 2, 2);
  EXPECT_EQ(Runs(l1), (std::vector<std::pair<int, int>>{{0, 2}, {4, 2}}));
  ZorChildNodeRecordAsst(NodeRec(n2), meet[0], 0, 2);
  EXPECT_EQ(Runs(l1), (std::vector<std::pair<int, int>>{{4, 2}}));
  ZorChildNodeRecordAsst(NodeRec(n2), meet[0], 5, 1);
  EXPECT_EQ(Runs(l1), (std::vector<std::pair<int, int>>{{4, 1}}));
  /* the other layer is untouched */
  EXPECT_EQ(Runs(LayerRec(n0)), (std::vector<std::pair<int, int>>{{0, 6}}));
}

/* L0 = {N0} fills the parent meet, so L1 comes second (position 1); N1
   (3) sits at offset 3, leaving L1 the run [0, 3).  The regular place for
   N2's meet of 2 is 0 + (1 x 2) mod 3 = 2, reaching past the run into N1:
   it is passed over, and the exhaustive pass puts the meet at 0. */
TEST_F(RaRecordsFixture, RegularPlacePastItsRunIsPassedOver)
{
  MakeLayers({6, 6, 3, 2});
  ASSERT_TRUE(ZorMeetAssign(meet[1], meet[0], 0));
  ASSERT_TRUE(ZorMeetAssign(meet[2], meet[0], 3));
  rs = ZorRunaroundSolveMake(p);
  EXPECT_EQ(rs->max, 2);
  EXPECT_TRUE(ZorRunaroundSolveRun(rs));
  EXPECT_EQ(ZorMeetAsst(meet[3]), meet[0]);
  EXPECT_EQ(ZorMeetAsstOffset(meet[3]), 0);
  EXPECT_EQ(Runs(LayerRec(n2)), (std::vector<std::pair<int, int>>{{2, 1}}));
}

/* The iterator over the run [0, 6): one place per run from the layer's
   position, or every offset in steps of the duration */
TEST_F(RaRecordsFixture, IteratorRegularAndExhaustive)
{
  MakeLayers({6, 1, 1, 1});
  rs = ZorRunaroundSolveMake(p);
  ZOR_CHILD_LAYER l = LayerRec(n1);
  static const struct {
    int durn;
    bool exhaustive;
    int start;
    std::vector<int> offsets;
  } cases[] = {
    {2, false, 0, {0}},
    {2, false, 1, {2}},
    {4, false, 1, {4}},
    {2, true, 0, {0, 2, 4}},
    {4, true, 3, {0}},
    {7, true, 0, {}},
  };
  for( auto &c : cases )
  {
    std::vector<int> got;
    for( ZorChildLayerIteratorFirst(l, c.durn, c.exhaustive, c.start);
         l->curr_run >= 0; ZorChildLayerIteratorNext(l) )
      got.push_back(l->curr_offset);
    EXPECT_EQ(got, c.offsets)
      << c.durn << " " << c.exhaustive << " " << c.start;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Runarounds                                                               */
/*                                                                           */
/*****************************************************************************/

int solver2_calls = 0;
bool solver2_result = true;

bool CountingSolver(ZOR_NODE node, ZOR_OPTIONS options)
{
  solver2_calls++;
  return solver2_result;
}

/* meets of the durations given for one event (its meet split) */
std::vector<ZOR_MEET> SplitInto(ZOR_MEET m, const std::vector<int> &durns)
{
  std::vector<ZOR_MEET> res;
  for( size_t i = 0; i + 1 < durns.size(); i++ )
  {
    ZOR_MEET m1, m2;
    EXPECT_TRUE(ZorMeetSplit(m, durns[i], true, &m1, &m2));
    res.push_back(m1);
    m = m2;
  }
  res.push_back(m);
  return res;
}

/* A child of duration d whose one grandchild holds the pieces given of
   one event: the pieces of an event cannot share a target, so each needs
   its own meet */
TEST_F(RaFixture, MinimumRunaroundDuration)
{
  static const struct {
    int durn;
    std::vector<int> pieces;
    bool res;
    int min;
  } cases[] = {
    {3, {3}, true, 3},              /* fits at once */
    {3, {3, 3}, true, 6},           /* needs one copy */
    {2, {2, 2, 2, 2, 2}, false, 0}, /* more copies than children */
  };
  for( auto &c : cases )
  {
    int total = 0;
    for( int d : c.pieces )
      total += d;
    if( soln != NULL )
    {
      ZorSolnDelete(soln);
      ZorOptionsDelete(options);
    }
    meet.clear();
    Make(40, {c.durn, total}, false);
    ZOR_NODE child = Node(root, {meet[0]});
    Node(child, SplitInto(meet[1], c.pieces));
    int min = -1;
    EXPECT_EQ(ZorMinimumRunaroundDuration(child, &ZorNodeSimpleAssignTimes,
                options, &min),
      c.res)
      << c.durn;
    if( c.res )
    {
      EXPECT_EQ(min, c.min) << c.durn;
    }
    EXPECT_EQ(ZorNodeMeetCount(child), 1);
    EXPECT_EQ(ZorNodeAssignedDuration(ZorNodeChild(child, 0)), 0);
  }
}

/* Below a root of 40 (limit 8): C1 and C2 of duration 3 each need 6;
   with sixes = 2, two more children of duration 6 make 6 the common
   duration, and the pair trial copies their structure (one meet of 6);
   without them the run trial copies the wrapped nodes' meets (3 + 3). */
TEST_F(RaFixture, BuildRunaroundsTrials)
{
  static const struct {
    int sixes;
    bool result;
    std::vector<int> s_meets;
  } cases[] = {
    {2, true, {6}},
    {0, true, {3, 3}},
    {2, false, {}},
  };
  for( auto &c : cases )
  {
    if( soln != NULL )
    {
      ZorSolnDelete(soln);
      ZorOptionsDelete(options);
    }
    meet.clear();
    Make(40, {3, 6, 3, 6, 6, 6}, false);
    ZOR_NODE c1 = Node(root, {meet[0]});
    Node(c1, SplitInto(meet[1], {3, 3}));
    ZOR_NODE c2 = Node(root, {meet[2]});
    Node(c2, SplitInto(meet[3], {3, 3}));
    for( int i = 0; i < c.sixes; i++ )
      Node(root, {meet[4 + i]});
    int children = ZorNodeChildCount(root);
    solver2_calls = 0;
    solver2_result = c.result;
    ZorBuildRunarounds(root, &ZorNodeSimpleAssignTimes, options,
      &CountingSolver, options);
    EXPECT_GE(solver2_calls, 1);
    if( c.result )
    {
      /* C1 and C2 below one new node s, which replaced them */
      EXPECT_EQ(solver2_calls, 1);
      EXPECT_EQ(ZorNodeChildCount(root), children - 1);
      ZOR_NODE s = ZorNodeParent(c1);
      ASSERT_NE(s, root);
      EXPECT_EQ(ZorNodeParent(c2), s);
      EXPECT_EQ(ZorNodeParent(s), root);
      std::vector<int> got;
      for( int i = 0; i < ZorNodeMeetCount(s); i++ )
        got.push_back(ZorMeetDuration(ZorNodeMeet(s, i)));
      EXPECT_EQ(got, c.s_meets);
      EXPECT_EQ(ZorNodeChildCount(s), 4); /* C1, C2 and their children */
    }
    else
    {
      EXPECT_EQ(ZorNodeChildCount(root), children);
      EXPECT_EQ(ZorNodeParent(c1), root);
      EXPECT_EQ(ZorNodeParent(c2), root);
      EXPECT_EQ(ZorNodeChildCount(c1), 1);
    }
  }
}

/* Children whose grandchildren fit at once are not flagged: no trial */
TEST_F(RaFixture, BuildRunaroundsGroupWithoutFlagMakesNoTrial)
{
  Make(40, {3, 3, 3, 3}, false);
  ZOR_NODE c1 = Node(root, {meet[0]});
  Node(c1, {meet[1]});
  ZOR_NODE c2 = Node(root, {meet[2]});
  Node(c2, {meet[3]});
  solver2_calls = 0;
  solver2_result = true;
  ZorBuildRunarounds(root, &ZorNodeSimpleAssignTimes, options, &CountingSolver,
    options);
  EXPECT_EQ(solver2_calls, 0);
  EXPECT_EQ(ZorNodeParent(c1), root);
  EXPECT_EQ(ZorNodeParent(c2), root);
}

} // namespace

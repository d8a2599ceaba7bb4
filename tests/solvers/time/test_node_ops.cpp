/*
 * test_node_ops.cpp - node operations (merge, move, vizier, bypass,
 * flatten, meet split and merge) and the basic time assignment (the
 * recursive walk, the simple solver, single-time meets, the all-assigned
 * test and the final meet unassignment trials).
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"

namespace {

/* Times T0 .. T7, events E1 .. E6 of the durations given (all 1 when
   none), and the constraints given */
ZOR_INSTANCE NoInstance(const std::vector<int> &durns,
  const std::string &constraints = "")
{
  std::string ts, es;
  for( int i = 0; i < 8; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name></Time>\n";
  for( size_t i = 0; i < durns.size(); i++ )
    es += "<Event Id=\"E" + std::to_string(i + 1) + "\"><Name>E" +
      std::to_string(i + 1) + "</Name><Duration>" + std::to_string(durns[i]) +
      "</Duration></Event>\n";
  return zor_test::MustRead(zor_test::InstanceXml(ts,
                              "<ResourceTypes></ResourceTypes>", es,
                              constraints),
    true);
}

/* A solution with a root node over the single cycle meet (duration 8),
   and a node per event holding the event's one meet */
class NodeTest : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_NODE root = NULL;
  ZOR_MEET cycle = NULL;
  std::vector<ZOR_NODE> node; /* node[i] holds event i + 1's meet */
  std::vector<ZOR_MEET> meet;

  void Make(const std::vector<int> &durns, const std::string &constraints = "")
  {
    ins = NoInstance(durns, constraints);
    ASSERT_NE(ins, nullptr);
    soln = ZorSolnMake(ins);
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    cycle = ZorSolnMeet(soln, 0);
    ASSERT_TRUE(ZorMeetIsCycleMeet(cycle));
    root = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddMeet(root, cycle));
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins, i);
      meet.push_back(ZorEventMeet(soln, e, 0));
      node.push_back(ZorNodeMake(soln));
      ASSERT_TRUE(ZorNodeAddMeet(node.back(), meet.back()));
    }
  }
  void TearDown() override
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Node operations                                                          */
/*                                                                           */
/*****************************************************************************/

/* Moving up to the grandparent keeps the time: offset 2 in a parent meet
   at offset 3 ends at offset 5; moving sideways unassigns */
TEST_F(NodeTest, MoveUpKeepsTimesSidewaysUnassigns)
{
  Make({4, 1, 4});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], node[0]));
  ASSERT_TRUE(ZorNodeAddParent(node[2], root));
  ASSERT_TRUE(ZorMeetAssign(meet[0], cycle, 3));
  ASSERT_TRUE(ZorMeetAssign(meet[1], meet[0], 2));
  EXPECT_FALSE(ZorNodeMoveCheck(node[0], node[1]));
  EXPECT_FALSE(ZorNodeMove(node[0], node[1]));
  EXPECT_FALSE(ZorNodeMove(node[0], node[0]));
  EXPECT_TRUE(ZorNodeMoveCheck(node[1], root));
  EXPECT_TRUE(ZorNodeMove(node[1], root));
  EXPECT_EQ(ZorNodeParent(node[1]), root);
  EXPECT_EQ(ZorMeetAsst(meet[1]), cycle);
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 5);
  /* sideways, below node[2] */
  EXPECT_TRUE(ZorNodeMove(node[1], node[2]));
  EXPECT_EQ(ZorNodeParent(node[1]), node[2]);
  EXPECT_EQ(ZorMeetAsst(meet[1]), nullptr);
  /* up to its own parent's parent when unassigned: stays unassigned */
  EXPECT_TRUE(ZorNodeMove(node[1], root));
  EXPECT_EQ(ZorMeetAsst(meet[1]), nullptr);
}

/* Merging siblings moves node2's children and meets into node1, with the
   children's meets in their old targets; different parents refuse */
TEST_F(NodeTest, MergeSiblings)
{
  Make({2, 2, 1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], root));
  ASSERT_TRUE(ZorNodeAddParent(node[2], node[1]));
  ASSERT_TRUE(ZorNodeAddParent(node[3], node[2]));
  ASSERT_TRUE(ZorMeetAssign(meet[2], meet[1], 1));
  EXPECT_FALSE(ZorNodeMergeCheck(node[0], node[2]));
  ZOR_NODE res = NULL;
  EXPECT_FALSE(ZorNodeMerge(node[0], node[2], &res));
  EXPECT_TRUE(ZorNodeMergeCheck(node[0], node[1]));
  EXPECT_TRUE(ZorNodeMerge(node[0], node[1], &res));
  EXPECT_EQ(res, node[0]);
  EXPECT_EQ(ZorNodeMeetCount(node[0]), 2);
  EXPECT_EQ(ZorMeetNode(meet[1]), node[0]);
  EXPECT_EQ(ZorNodeParent(node[2]), node[0]);
  EXPECT_EQ(ZorMeetAsst(meet[2]), meet[1]);
  EXPECT_EQ(ZorMeetAsstOffset(meet[2]), 1);
  EXPECT_EQ(ZorNodeChildCount(root), 1);
}

/* A vizier made and deleted leaves children, layers, zones and times as
   they were; meanwhile the children's meets lie in the vizier's meets */
TEST_F(NodeTest, VizierMakeAndDeleteRestore)
{
  Make({4, 1, 2});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], node[0]));
  ASSERT_TRUE(ZorNodeAddParent(node[2], node[0]));
  ASSERT_TRUE(ZorMeetAssign(meet[1], meet[0], 3));
  ASSERT_TRUE(ZorMeetAssign(meet[2], meet[0], 0));
  ZOR_LAYER layer = ZorLayerMake(node[0]);
  ZorLayerAddChildNode(layer, node[1]);
  ZOR_ZONE z0 = ZorZoneMake(node[0]), z1 = ZorZoneMake(node[0]);
  ZorZoneAddMeetOffset(z0, meet[0], 0);
  ZorZoneAddMeetOffset(z1, meet[0], 3);
  int meets_before = ZorSolnMeetCount(soln);

  ZOR_NODE v = ZorNodeVizierMake(node[0]);
  EXPECT_EQ(ZorNodeParent(v), node[0]);
  EXPECT_EQ(ZorNodeChildCount(node[0]), 1);
  EXPECT_EQ(ZorNodeChildCount(v), 2);
  EXPECT_EQ(ZorNodeChildLayerCount(v), 1);
  EXPECT_EQ(ZorNodeZoneCount(node[0]), 0);
  ASSERT_EQ(ZorNodeZoneCount(v), 2);
  ASSERT_EQ(ZorNodeMeetCount(v), 1);
  ZOR_MEET vm = ZorNodeMeet(v, 0);
  EXPECT_EQ(ZorMeetAsst(vm), meet[0]);
  EXPECT_EQ(ZorMeetAsst(meet[1]), vm);
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 3);
  EXPECT_EQ(ZorMeetAsst(meet[2]), vm);

  ZorNodeVizierDelete(node[0]);
  EXPECT_EQ(ZorNodeChildCount(node[0]), 2);
  EXPECT_EQ(ZorNodeParent(node[1]), node[0]);
  EXPECT_EQ(ZorNodeChildLayerCount(node[0]), 1);
  ASSERT_EQ(ZorNodeZoneCount(node[0]), 2);
  for( int i = 0; i < 2; i++ )
  {
    ZOR_ZONE z = ZorNodeZone(node[0], i);
    ASSERT_EQ(ZorZoneMeetOffsetCount(z), 1);
    ZOR_MEET zm;
    int off;
    ZorZoneMeetOffset(z, 0, &zm, &off);
    EXPECT_EQ(zm, meet[0]);
    EXPECT_EQ(off, i == 0 ? 0 : 3);
  }
  EXPECT_EQ(ZorMeetAsst(meet[1]), meet[0]);
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 3);
  EXPECT_EQ(ZorMeetAsst(meet[2]), meet[0]);
  EXPECT_EQ(ZorMeetAsstOffset(meet[2]), 0);
  /* the vizier's meet stays in the solution, unassigned, in no node */
  EXPECT_EQ(ZorSolnMeetCount(soln), meets_before + 1);
  EXPECT_EQ(ZorMeetAsst(vm), nullptr);
  EXPECT_EQ(ZorMeetNode(vm), nullptr);
}

TEST_F(NodeTest, VizierDeleteDeathTests)
{
  Make({4, 1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[1], node[0]));
  ASSERT_TRUE(ZorNodeAddParent(node[2], node[0]));
  EXPECT_DEATH(ZorNodeVizierDelete(node[0]),
    "ZOR error: ZorNodeVizierDelete:"
    " parent_node does not have exactly one child node");
  ZorLayerMake(node[0]);
  EXPECT_DEATH(ZorNodeVizierDelete(node[0]),
    "ZOR error: ZorNodeVizierDelete: parent_node has child layers");
  EXPECT_DEATH(ZorNodeBypass(node[0]),
    "ZOR error: ZorNodeBypass: node has no parent");
}

/* Flattening a three-level subtree: every node a child of the root */
TEST_F(NodeTest, FlattenThreeLevels)
{
  Make({4, 2, 1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], node[0]));
  ASSERT_TRUE(ZorNodeAddParent(node[2], node[1]));
  ASSERT_TRUE(ZorNodeAddParent(node[3], node[0]));
  ASSERT_TRUE(ZorMeetAssign(meet[0], cycle, 1));
  ASSERT_TRUE(ZorMeetAssign(meet[1], meet[0], 2));
  ASSERT_TRUE(ZorMeetAssign(meet[2], meet[1], 1));
  ZorNodeFlatten(root);
  EXPECT_EQ(ZorNodeChildCount(root), 4);
  for( ZOR_NODE n : node )
  {
    EXPECT_EQ(ZorNodeParent(n), root);
    EXPECT_EQ(ZorNodeChildCount(n), 0);
  }
  /* moves up keep the times */
  EXPECT_EQ(ZorMeetAsst(meet[2]), cycle);
  EXPECT_EQ(ZorMeetAsstOffset(meet[2]), 4);
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 3);
}

/* Splitting meets of durations 3 and 2 gives five meets of 1; merging
   them back joins the adjacent ones */
TEST_F(NodeTest, MeetSplitAndMerge)
{
  Make({3, 2});
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeDeleteMeet(node[0], meet[0]));
  ASSERT_TRUE(ZorNodeDeleteMeet(node[1], meet[1]));
  ASSERT_TRUE(ZorNodeAddMeet(n, meet[0]));
  ASSERT_TRUE(ZorNodeAddMeet(n, meet[1]));
  ZorNodeMeetSplit(n, false);
  ASSERT_EQ(ZorNodeMeetCount(n), 5);
  for( int i = 0; i < 5; i++ )
    EXPECT_EQ(ZorMeetDuration(ZorNodeMeet(n, i)), 1) << i;
  /* each event's pieces side by side in time, in reverse node order */
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  int next[2] = {2, 5};
  for( int i = 0; i < 5; i++ )
  {
    ZOR_MEET m = ZorNodeMeet(n, i);
    int k = ZorMeetEvent(m) == ZorMeetEvent(meet[0]) ? 0 : 1;
    ASSERT_TRUE(ZorMeetAssign(m, cycle, next[k]--));
  }
  ZorNodeMeetMerge(n, false);
  int total = 0;
  for( int i = 0; i < ZorNodeMeetCount(n); i++ )
    total += ZorMeetDuration(ZorNodeMeet(n, i));
  EXPECT_EQ(total, 5);
  EXPECT_LT(ZorNodeMeetCount(n), 5);
  EXPECT_EQ(ZorMeetAsstOffset(ZorNodeMeet(n, 0)), 0);
}

TEST(MeetAsstSave, NullTargetIsFatal)
{
  MArray(ZOR_MEET_ASST) list;
  MArrayInit(list);
  EXPECT_DEATH(ZorMeetAsstSaveFull(&list, NULL, NULL, 0),
    "ZOR error: ZorMeetAsstSaveFull internal error");
  MArrayFree(list);
}

/*****************************************************************************/
/*                                                                           */
/*  Basic time assignment                                                    */
/*                                                                           */
/*****************************************************************************/

/* No children: the simple solver and the walk succeed at once */
TEST_F(NodeTest, NoChildrenSucceeds)
{
  Make({1});
  EXPECT_TRUE(ZorNodeSimpleAssignTimes(root, NULL));
  EXPECT_TRUE(
    ZorNodeRecursiveAssignTimes(root, &ZorNodeSimpleAssignTimes, NULL));
  EXPECT_TRUE(ZorNodeAllChildMeetsAssigned(root));
}

/* Longest meets first, earliest equal-cost position, no two meets of an
   event in one target, a meet that fits nowhere stays out */
TEST_F(NodeTest, SimpleSolverPlacesLongestFirst)
{
  Make({2, 3, 9});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], root));
  ASSERT_TRUE(ZorNodeAddParent(node[2], root));
  EXPECT_FALSE(ZorNodeSimpleAssignTimes(root, NULL));
  /* no cost at all: E2 (3) first at offset 0, then E1 (2) at 0 */
  EXPECT_EQ(ZorMeetAsst(meet[1]), cycle);
  EXPECT_EQ(ZorMeetAsstOffset(meet[1]), 0);
  EXPECT_EQ(ZorMeetAsstOffset(meet[0]), 0);
  EXPECT_EQ(ZorMeetAsst(meet[2]), nullptr); /* 9 > 8 */
  EXPECT_FALSE(ZorNodeAllChildMeetsAssigned(root));
  EXPECT_TRUE(ZorNodeUnAssignTimes(root));
  EXPECT_EQ(ZorMeetAsst(meet[1]), nullptr);
}

/* The same event never gets two meets in one target */
TEST_F(NodeTest, SimpleSolverSkipsTargetsOfTheSameEvent)
{
  Make({2, 4});
  /* E2's meet, split 2 + 2, below E1's node of one meet of 2 */
  ZOR_MEET m1, m2;
  ASSERT_TRUE(ZorNodeDeleteMeet(node[1], meet[1]));
  ASSERT_TRUE(ZorMeetSplit(meet[1], 2, false, &m1, &m2));
  ASSERT_TRUE(ZorNodeAddMeet(node[1], m1));
  ASSERT_TRUE(ZorNodeAddMeet(node[1], m2));
  ZOR_NODE host = ZorNodeMake(soln);
  ZOR_MEET h1 = ZorMeetMake(soln, 2, NULL), h2 = ZorMeetMake(soln, 2, NULL);
  ASSERT_TRUE(ZorNodeAddMeet(host, h1));
  ASSERT_TRUE(ZorNodeAddMeet(host, h2));
  ASSERT_TRUE(ZorNodeAddParent(node[1], host));
  EXPECT_TRUE(ZorNodeSimpleAssignTimes(host, NULL));
  EXPECT_EQ(ZorMeetAsst(m1), h1);
  EXPECT_EQ(ZorMeetAsst(m2), h2);
}

/* A fixed child meet keeps its place and the others are placed */
TEST_F(NodeTest, FixedChildMeetIsPassedOver)
{
  Make({1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], root));
  ASSERT_TRUE(ZorMeetAssign(meet[0], cycle, 5));
  ZorMeetAssignFix(meet[0]);
  EXPECT_TRUE(ZorNodeSimpleAssignTimes(root, NULL));
  EXPECT_EQ(ZorMeetAsstOffset(meet[0]), 5);
  EXPECT_NE(ZorMeetAsst(meet[1]), nullptr);
  EXPECT_FALSE(ZorNodeUnAssignTimes(root));
  /* the recursive walk, through the runaround solver */
  EXPECT_TRUE(
    ZorNodeRecursiveAssignTimes(root, &ZorRunaroundNodeAssignTimes, NULL));
  EXPECT_TRUE(ZorNodeAllChildMeetsAssigned(root));
}

/* The layer twins work on the layer's child nodes only */
TEST_F(NodeTest, LayerTwins)
{
  Make({1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], root));
  ZOR_LAYER layer = ZorLayerMake(root);
  ZorLayerAddChildNode(layer, node[0]);
  EXPECT_TRUE(ZorLayerSimpleAssignTimes(layer, NULL));
  EXPECT_TRUE(ZorLayerAllChildMeetsAssigned(layer));
  EXPECT_EQ(ZorMeetAsst(meet[1]), nullptr);
  EXPECT_TRUE(ZorLayerPreassignedAssignTimes(layer));
  EXPECT_TRUE(ZorLayerUnAssignTimes(layer));
  EXPECT_FALSE(ZorLayerAllChildMeetsAssigned(layer));
}

/* Single-time meets: assigned when they can be; false when one cannot */
TEST_F(NodeTest, PreassignedAssignTimes)
{
  Make({1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], root));
  ZOR_TIME t2;
  ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T2", &t2));
  for( ZOR_MEET m : meet )
  {
    ZOR_MEET_BOUND mb =
      ZorMeetBoundMake(soln, false, ZorInstanceFullTimeGroup(ins));
    ZorMeetBoundAddTimeGroup(mb, 1, ZorTimeSingletonTimeGroup(t2));
    ASSERT_TRUE(ZorMeetAddMeetBound(m, mb));
  }
  /* E1 takes T2 first; then fix it and ask E2 for T2 too: the domain
     allows it, so both go there (no clash monitor here) */
  EXPECT_TRUE(ZorNodePreassignedAssignTimes(root));
  EXPECT_EQ(ZorMeetAsstTime(meet[0]), t2);
  EXPECT_EQ(ZorMeetAsstTime(meet[1]), t2);
}

/* The final trials keep an unassignment only when the cost falls */
TEST(MeetUnAssignments, KeptOnlyWhenTheCostFalls)
{
  std::string at =
    "<AssignTimeConstraint Id=\"AT\"><Name>AT</Name>"
    "<Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Events><Event Reference=\"E1\"/>"
    "</Events></AppliesTo></AssignTimeConstraint>\n"
    "<PreferTimesConstraint Id=\"PT\"><Name>PT</Name><Required>true"
    "</Required><Weight>5</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo><Events><Event Reference=\"E1\"/><Event Reference=\"E2\"/>"
    "</Events></AppliesTo><Times><Time Reference=\"T0\"/></Times>"
    "</PreferTimesConstraint>\n";
  ZOR_INSTANCE ins = NoInstance({1, 1, 1}, at);
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT problem;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZOR_TIME t3;
  ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T3", &t3));
  std::vector<ZOR_MEET> meets;
  for( int i = 0; i < 3; i++ )
  {
    meets.push_back(ZorEventMeet(soln, ZorInstanceEvent(ins, i), 0));
    ASSERT_TRUE(ZorMeetAssignTime(meets.back(), t3));
  }
  /* E1: 5 for T3 against 1 unassigned; E2: 5 for T3 against nothing
     unassigned; E3: no cost either way, so it keeps its time */
  EXPECT_TRUE(ZorSolnTryMeetUnAssignments(soln));
  EXPECT_EQ(ZorMeetAsstTime(meets[0]), nullptr);
  EXPECT_EQ(ZorMeetAsstTime(meets[1]), nullptr);
  EXPECT_EQ(ZorMeetAsstTime(meets[2]), t3);
  EXPECT_FALSE(ZorSolnTryMeetUnAssignments(soln));
  ZorSolnDelete(soln);
}

/* The walk runs the solver on every node, children first, even after a
   child failed; its result is the AND of all */
std::vector<ZOR_NODE> *walk_visits = NULL;
ZOR_NODE walk_failing = NULL;

bool RecordingSolver(ZOR_NODE node, ZOR_OPTIONS options)
{
  walk_visits->push_back(node);
  return node != walk_failing;
}

TEST_F(NodeTest, RecursiveWalkVisitsEveryNode)
{
  Make({2, 1, 1});
  ASSERT_TRUE(ZorNodeAddParent(node[0], root));
  ASSERT_TRUE(ZorNodeAddParent(node[1], node[0]));
  ASSERT_TRUE(ZorNodeAddParent(node[2], root));
  std::vector<ZOR_NODE> visits;
  walk_visits = &visits;
  struct Case {
    ZOR_NODE failing;
    bool result;
  } cases[] = {{NULL, true}, {node[1], false}, {root, false}};
  for( const Case &c : cases )
  {
    visits.clear();
    walk_failing = c.failing;
    EXPECT_EQ(ZorNodeRecursiveAssignTimes(root, &RecordingSolver, NULL),
      c.result);
    EXPECT_EQ(visits, (std::vector<ZOR_NODE>{node[1], node[0], node[2], root}));
  }
  walk_visits = NULL;
}

/* A single time the meet cannot take leaves it unassigned and makes the
   result false; a preassigned meet is never tried by the final trials */
TEST(MeetUnAssignments, SingleTimesAndPreassignedMeets)
{
  std::string pt =
    "<PreferTimesConstraint Id=\"PT\"><Name>PT</Name>"
    "<Required>true</Required><Weight>5</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo><Events><Event Reference=\"E1\"/>"
    "</Events></AppliesTo><Times><Time Reference=\"T0\"/></Times>"
    "</PreferTimesConstraint>\n";
  std::string ts, es;
  for( int i = 0; i < 4; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name></Time>\n";
  es = "<Event Id=\"E1\"><Name>E1</Name><Duration>1</Duration>"
       "<Time Reference=\"T3\"/></Event>\n"
       "<Event Id=\"E2\"><Name>E2</Name><Duration>2</Duration></Event>\n";
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(ts, "<ResourceTypes></ResourceTypes>", es, pt), true);
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT problem;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZOR_MEET cycle = ZorSolnMeet(soln, 0);
  ZOR_NODE root = ZorNodeMake(soln), n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(root, cycle));
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  ZOR_MEET m1 = ZorEventMeet(soln, ZorInstanceEvent(ins, 0), 0);
  ZOR_MEET m2 = ZorEventMeet(soln, ZorInstanceEvent(ins, 1), 0);
  ASSERT_TRUE(ZorNodeAddMeet(n, m1));
  ASSERT_TRUE(ZorNodeAddMeet(n, m2));
  /* E2 (duration 2) may start only at T3, where it does not fit */
  ZOR_TIME t3;
  ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T3", &t3));
  ZOR_MEET_BOUND mb =
    ZorMeetBoundMake(soln, false, ZorInstanceFullTimeGroup(ins));
  ZorMeetBoundAddTimeGroup(mb, 2, ZorTimeSingletonTimeGroup(t3));
  ASSERT_TRUE(ZorMeetAddMeetBound(m2, mb));
  ASSERT_EQ(ZorTimeGroupTimeCount(ZorMeetDomain(m2)), 1);
  ASSERT_EQ(ZorTimeGroupTimeCount(ZorMeetDomain(m1)), 1);
  EXPECT_FALSE(ZorNodePreassignedAssignTimes(root));
  EXPECT_EQ(ZorMeetAsst(m2), nullptr);
  /* E1 is preassigned T3: its domain gives it T3, against the wish of
     the prefer times constraint, and the final trials leave it there */
  EXPECT_EQ(ZorMeetAsstTime(m1), t3);
  EXPECT_FALSE(ZorSolnTryMeetUnAssignments(soln));
  EXPECT_EQ(ZorMeetAsstTime(m1), t3);
  ZorSolnDelete(soln);
}

} // namespace

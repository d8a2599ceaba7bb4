/*
 * test_layered_time.cpp - zones, layer matching and its phases, layer
 * assignment records, and layered time assignment, on small fixtures and
 * on the hdtt archives.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"
#include "tests/support/time_prep.h"

namespace {

/* Times T0 .. T11, events E1 .. En of the durations given, and the
   constraints given */
ZOR_INSTANCE LtInstance(const std::vector<int> &durns,
  const std::string &constraints = "")
{
  std::string ts, es;
  for( int i = 0; i < 12; i++ )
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

/* A solution whose first `parents` events are the meets of a parent node P
   (each assigned to the cycle meet, one after the other, when timed), the
   other events each in a child node of P, and one layer over the child
   nodes */
class LayerFixture : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_OPTIONS options = NULL;
  ZOR_NODE root = NULL, parent = NULL;
  ZOR_MEET cycle = NULL;
  ZOR_LAYER layer = NULL;
  std::vector<ZOR_MEET> pmeet; /* the parent node's meets */
  std::vector<ZOR_NODE> child; /* child[i] holds cmeet[i] */
  std::vector<ZOR_MEET> cmeet;
  ZOR_ELM elm = NULL;

  void Make(const std::vector<int> &durns, int parents = 1, bool timed = true,
    const std::string &constraints = "")
  {
    ins = LtInstance(durns, constraints);
    ASSERT_NE(ins, nullptr);
    soln = ZorSolnMake(ins);
    options = ZorOptionsMake();
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    cycle = ZorSolnMeet(soln, 0);
    root = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddMeet(root, cycle));
    parent = ZorNodeMake(soln);
    ASSERT_TRUE(ZorNodeAddParent(parent, root));
    int offset = 0;
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_MEET m = ZorEventMeet(soln, ZorInstanceEvent(ins, i), 0);
      if( i < parents )
      {
        ASSERT_TRUE(ZorNodeAddMeet(parent, m));
        if( timed )
        {
          ASSERT_TRUE(ZorMeetAssign(m, cycle, offset));
          offset += ZorMeetDuration(m);
        }
        pmeet.push_back(m);
      }
      else
      {
        ZOR_NODE n = ZorNodeMake(soln);
        ASSERT_TRUE(ZorNodeAddMeet(n, m));
        ASSERT_TRUE(ZorNodeAddParent(n, parent));
        child.push_back(n);
        cmeet.push_back(m);
      }
    }
    layer = ZorLayerMake(parent);
    for( ZOR_NODE n : child )
      ZorLayerAddChildNode(layer, n);
  }
  void TearDown() override
  {
    if( elm != NULL )
      ZorElmDelete(elm);
    if( options != NULL )
      ZorOptionsDelete(options);
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
  /* the durations of every supply, in group order */
  std::vector<int> SupplyDurations()
  {
    std::vector<int> res;
    for( int i = 0; i < ZorElmSupplyGroupCount(elm); i++ )
    {
      ZOR_ELM_SUPPLY_GROUP sg = ZorElmSupplyGroup(elm, i);
      for( int j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
        res.push_back(ZorElmSupplyDuration(ZorElmSupplyGroupSupply(sg, j)));
    }
    return res;
  }
  /* the supply of the first group at offset o, or NULL */
  ZOR_ELM_SUPPLY SupplyAt(int o)
  {
    ZOR_ELM_SUPPLY_GROUP sg = ZorElmSupplyGroup(elm, 0);
    for( int j = 0; j < ZorElmSupplyGroupSupplyCount(sg); j++ )
      if( ZorElmSupplyOffset(ZorElmSupplyGroupSupply(sg, j)) == o )
        return ZorElmSupplyGroupSupply(sg, j);
    return NULL;
  }
  /* zone z of the parent over offsets from .. to - 1 of its first meet */
  ZOR_ZONE Zone(int from, int to, ZOR_MEET m = NULL)
  {
    ZOR_ZONE z = ZorZoneMake(parent);
    for( int o = from; o < to; o++ )
      ZorZoneAddMeetOffset(z, m == NULL ? pmeet[0] : m, o);
    return z;
  }
  ZOR_ELM_DEMAND Demand(int i)
  {
    return ZorElmDemandGroupDemand(ZorElmDemandGroup(elm, i), 0);
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Zones                                                                    */
/*                                                                           */
/*****************************************************************************/

/* Two parent meets of 5 and two zones aim at runs of ceiling(10 / 4) = 3:
   growing zone 1 on from offset 0 gives 2 more offsets at cost 8 (a run
   aim of 2 would give 1 offset at cost 7) */
TEST_F(LayerFixture, ZoneOptionAimsAtCeilingRunLength)
{
  Make({5, 5, 1}, 2);
  ZOR_ZONE z1 = Zone(0, 1, pmeet[0]);
  Zone(0, 1, pmeet[1]);
  ZOR_ZONE_OPTION opt;
  ZorNodeBestOption(&opt, parent);
  EXPECT_EQ(opt.meet, pmeet[0]);
  EXPECT_EQ(opt.zone, z1);
  EXPECT_EQ(opt.offset, 1);
  EXPECT_EQ(opt.durn, 2);
  EXPECT_EQ(opt.cost, 8);
}

/* A zoneless gap between two runs of one zone is filled in one step */
TEST_F(LayerFixture, ZoneGapFilledInOneStep)
{
  Make({8, 1});
  ZOR_ZONE z = Zone(0, 1);
  ZorZoneAddMeetOffset(z, pmeet[0], 7);
  ZOR_ZONE_OPTION opt;
  ZorNodeBestOption(&opt, parent);
  EXPECT_EQ(opt.offset, 1);
  EXPECT_EQ(opt.durn, 6);
  ZorNodeExtendZones(parent);
  EXPECT_EQ(ZorZoneMeetOffsetCount(z), 8);
  ZorNodeBestOption(&opt, parent);
  EXPECT_EQ(opt.meet, nullptr);
}

/* Extension covers every offset; a node without zones stays without */
TEST_F(LayerFixture, ExtendZonesCoversEverythingOrNothing)
{
  Make({8, 1});
  ZorNodeExtendZones(parent);
  EXPECT_EQ(ZorNodeZoneCount(parent), 0);
  for( int o = 0; o < 8; o++ )
    EXPECT_EQ(ZorMeetOffsetZone(pmeet[0], o), nullptr);
  ZOR_ZONE a = Zone(0, 1), b = Zone(5, 6);
  ZorNodeExtendZones(parent);
  for( int o = 0; o < 8; o++ )
    EXPECT_NE(ZorMeetOffsetZone(pmeet[0], o), nullptr) << o;
  EXPECT_EQ(ZorZoneMeetOffsetCount(a) + ZorZoneMeetOffsetCount(b), 8);
}

/* Installing from a layer: one zone per assigned child; a layer without
   assigned meets only deletes the parent's zones */
TEST_F(LayerFixture, InstallZonesFromLayer)
{
  Make({8, 2, 3, 1});
  Zone(0, 8);
  ZorLayerInstallZonesInParent(layer);
  EXPECT_EQ(ZorNodeZoneCount(parent), 0);
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 0));
  ASSERT_TRUE(ZorMeetAssign(cmeet[1], pmeet[0], 4));
  ZorLayerInstallZonesInParent(layer);
  ASSERT_EQ(ZorNodeZoneCount(parent), 2);
  EXPECT_EQ(ZorZoneMeetOffsetCount(ZorNodeZone(parent, 0)), 2);
  EXPECT_EQ(ZorZoneMeetOffsetCount(ZorNodeZone(parent, 1)), 3);
  EXPECT_EQ(ZorMeetOffsetZone(pmeet[0], 5), ZorNodeZone(parent, 1));
  EXPECT_EQ(ZorMeetOffsetZone(pmeet[0], 2), nullptr);
}

/*****************************************************************************/
/*                                                                           */
/*  Layer matching                                                           */
/*                                                                           */
/*****************************************************************************/

/* Unit demands have no edge to a 5-long supply until it is cut; a split
   at the supply's own range gives one piece, a merge without neighbours
   changes nothing, and split then merge restores the supply */
TEST_F(LayerFixture, SupplySplitAndMerge)
{
  Make({5, 1, 1, 1, 1, 1});
  elm = ZorElmMake(layer, options);
  EXPECT_EQ(ZorElmBestUnmatched(elm), 5);
  ZOR_ELM_SUPPLY s = SupplyAt(0), ls, rs;
  int pieces;
  EXPECT_TRUE(ZorElmSupplySplit(s, 0, 5, &pieces, &ls, &rs));
  EXPECT_EQ(pieces, 1);
  EXPECT_EQ(ls, nullptr);
  EXPECT_EQ(rs, nullptr);
  ZorElmSupplyMerge(NULL, s, NULL);
  EXPECT_EQ(SupplyDurations(), std::vector<int>({5}));
  EXPECT_FALSE(ZorElmSupplySplitCheck(s, 3, 3, &pieces));
  EXPECT_EQ(pieces, 0);
  EXPECT_TRUE(ZorElmSupplySplit(s, 2, 1, &pieces, &ls, &rs));
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(SupplyDurations(), std::vector<int>({1, 2, 2}));
  EXPECT_EQ(ZorElmBestUnmatched(elm), 4);
  ZorElmSupplyMerge(ls, s, rs);
  EXPECT_EQ(SupplyDurations(), std::vector<int>({5}));
  EXPECT_EQ(ZorElmBestUnmatched(elm), 5);
  ZorElmSupplyRemove(s);
  EXPECT_DEATH(ZorElmSupplyRemove(s),
    "ZorElmSupplyRemove: s is already removed");
}

/* A preassigned demand matches only the supply on its own place, at
   cost 0; the unassigned ones go elsewhere */
TEST_F(LayerFixture, AssignedDemandMatchesItsOwnPlace)
{
  Make({5, 1, 1});
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 3));
  elm = ZorElmMake(layer, options);
  ZOR_ELM_SUPPLY s = SupplyAt(0), ls, rs;
  int pieces;
  for( int o = 0; o < 4; o++ )
  {
    s = SupplyAt(o);
    ZorElmSupplySplit(s, o, 1, &pieces, &ls, &rs);
  }
  int64_t cost = -1;
  for( int o = 0; o < 5; o++ )
    EXPECT_EQ(ZorElmDemandEdgeFn(Demand(0), SupplyAt(o), &cost), o == 3) << o;
  EXPECT_EQ(cost, 0);
  ZOR_ELM_SUPPLY got;
  zor_cost c;
  ASSERT_TRUE(ZorElmDemandBestSupply(Demand(0), &got, &c));
  EXPECT_EQ(ZorElmSupplyOffset(got), 3);
  EXPECT_EQ(c, 0);
  ASSERT_TRUE(ZorElmDemandBestSupply(Demand(1), &got, &c));
  EXPECT_NE(ZorElmSupplyOffset(got), 3);
  EXPECT_TRUE(ZorElmBestAssignMeets(elm));
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[0]), 3);
}

/* The edge cost is the cost of the trial assignment, ten times over for
   a node without child nodes */
TEST_F(LayerFixture, ChildlessNodePaysTenTimes)
{
  std::string prefer =
    "<PreferTimesConstraint Id=\"P\"><Name>P</Name><Required>false</Required>"
    "<Weight>3</Weight><CostFunction>Linear</CostFunction><AppliesTo>"
    "<Events><Event Reference=\"E2\"/><Event Reference=\"E3\"/></Events>"
    "</AppliesTo><Times><Time Reference=\"T7\"/></Times>"
    "</PreferTimesConstraint>\n";
  Make({1, 1, 1, 1}, 1, true, prefer);
  /* E3's node gets a child node of its own (E4's node, moved below it) */
  ZorLayerDeleteChildNode(layer, child[2]);
  ASSERT_TRUE(ZorNodeDeleteParent(child[2]));
  ASSERT_TRUE(ZorNodeAddParent(child[2], child[1]));
  elm = ZorElmMake(layer, options);
  ZOR_ELM_SUPPLY s = SupplyAt(0);
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 0));
  zor_cost trial = ZorSolnCost(soln);
  ASSERT_TRUE(ZorMeetUnAssign(cmeet[0]));
  ASSERT_GT(trial, 0);
  struct {
    int demand;
    zor_cost expected;
  } cases[] = {{0, 10 * trial}, {1, trial}};
  for( auto &c : cases )
  {
    int64_t cost = -1;
    EXPECT_TRUE(ZorElmDemandEdgeFn(Demand(c.demand), s, &cost));
    EXPECT_EQ(cost, c.expected) << c.demand;
    EXPECT_EQ(ZorMeetAsst(cmeet[c.demand]), nullptr);
  }
}

/* With diversify off (or diversifier 0) the groups keep their own
   orders; with diversifier 1 they start at 7, 3 and 5 mod their sizes */
TEST_F(LayerFixture, DiversifiedOrders)
{
  Make({2, 2, 1, 1, 1}, 2);
  struct {
    bool diversify;
    int div;
    int sg0;
    int dg0;
  } cases[] = {{false, 1, 0, 0}, {true, 0, 0, 0}, {true, 1, 1, 0},
    {true, 2, 0, 0}};
  for( auto &c : cases )
  {
    ZorOptionsSetDiversify(options, c.diversify);
    ZorSolnSetDiversifier(soln, c.div);
    ZOR_ELM e = ZorElmMake(layer, options);
    int n = ZorElmSupplyGroupCount(e), m = ZorElmDemandGroupCount(e);
    for( int i = 0; i < n; i++ )
      EXPECT_EQ(ZorElmSupplyGroupMeet(ZorElmSupplyGroup(e, i)),
        pmeet[(c.sg0 + i) % n]);
    int first = c.diversify ? (3 * c.div) % m : 0;
    for( int i = 0; i < m; i++ )
      EXPECT_EQ(ZorElmDemandGroupNode(ZorElmDemandGroup(e, i)),
        child[(first + i) % m]);
    ZorElmDelete(e);
  }
}

/* Three supplies starting in one even time group give 1 + 2 + 3 */
TEST_F(LayerFixture, UnevennessOfThreeSupplies)
{
  Make({5, 1});
  elm = ZorElmMake(layer, options);
  ZOR_ELM_SUPPLY ls, rs;
  int pieces;
  ZorElmSupplySplit(SupplyAt(0), 0, 1, &pieces, &ls, &rs);
  ZorElmSupplySplit(SupplyAt(1), 1, 1, &pieces, &ls, &rs);
  ZorElmUnevennessTimeGroupAdd(elm, ZorInstanceFullTimeGroup(ins));
  EXPECT_EQ(ZorElmUnevenness(elm), 6);
  ZorElmSupplyMerge(NULL, SupplyAt(1), SupplyAt(2));
  EXPECT_EQ(ZorElmUnevenness(elm), 3);
}

/*****************************************************************************/
/*                                                                           */
/*  Layer matching phases                                                    */
/*                                                                           */
/*****************************************************************************/

/* The cuts: unit demands cut every free supply into units first; the
   longest demand 3 on a free 7-long supply leaves 3, 3 and 1 */
TEST_F(LayerFixture, SplitSuppliesCuts)
{
  struct {
    std::vector<int> durns;
    std::vector<int> expected;
  } cases[] = {
    {{5, 1, 1}, {1, 1, 1, 1, 1}},
    {{7, 3}, {3, 3, 1}},
  };
  for( auto &c : cases )
  {
    TearDown();
    soln = NULL;
    options = NULL;
    elm = NULL;
    pmeet.clear();
    child.clear();
    cmeet.clear();
    Make(c.durns);
    elm = ZorElmMake(layer, options);
    ZorElmSplitSupplies(elm, NULL);
    std::vector<int> got = SupplyDurations();
    std::sort(got.rbegin(), got.rend());
    EXPECT_EQ(got, c.expected);
    for( ZOR_MEET m : cmeet )
      EXPECT_FALSE(ZorMeetAssignIsFixed(m));
  }
}

/* A preassigned demand's supply is split to exactly its place and holds
   it as fixed demand; nothing cuts that piece */
TEST_F(LayerFixture, PreassignedDemandKeepsItsPiece)
{
  Make({6, 1, 2});
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 2));
  elm = ZorElmMake(layer, options);
  ZorElmSplitSupplies(elm, NULL);
  ZOR_ELM_SUPPLY s = SupplyAt(2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ZorElmSupplyDuration(s), 1);
  EXPECT_EQ(ZorElmSupplyFixedDemand(s), Demand(0));
  int pieces;
  EXPECT_FALSE(ZorElmSupplySplitCheck(s, 2, 1, &pieces));
  EXPECT_TRUE(ZorElmBestAssignMeets(elm));
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[0]), 2);
}

/* The zone rules on a meet of 6 with zones over 0..3 and 4..5 */
TEST_F(LayerFixture, SplitZoneRules)
{
  Make({6, 2});
  Zone(0, 4);
  Zone(4, 6);
  elm = ZorElmMake(layer, options);
  struct {
    int o, d;
    bool whole;
  } cases[] = {{0, 4, true}, {4, 2, true}, {0, 2, false}, {2, 2, false},
    {3, 2, false}};
  for( auto &c : cases )
  {
    EXPECT_EQ(ZorElmSplitHasZoneType(SupplyAt(0), c.o, c.d, 0), c.whole);
    EXPECT_EQ(ZorElmSplitHasZoneType(SupplyAt(0), c.o, c.d, 1), !c.whole);
    EXPECT_TRUE(ZorElmSplitHasZoneType(SupplyAt(0), c.o, c.d, 2));
  }
  EXPECT_DEATH(ZorElmSplitHasZoneType(SupplyAt(0), 0, 1, 3),
    "ZorElmSplitHasZoneType internal error");
}

/* Below a zoned parent the repair takes a whole zone at an end first
   (offset 4 here, where an unzoned parent takes offset 0), and inside
   ranges only when asked for them */
TEST_F(LayerFixture, RepairPrefersWholeZonesAtEnds)
{
  struct {
    bool zoned;
    int expected;
  } cases[] = {{false, 0}, {true, 4}};
  for( auto &c : cases )
  {
    TearDown();
    soln = NULL;
    options = NULL;
    elm = NULL;
    pmeet.clear();
    child.clear();
    cmeet.clear();
    Make({6, 2});
    if( c.zoned )
    {
      Zone(0, 4);
      Zone(4, 6);
    }
    elm = ZorElmMake(layer, options);
    ZorElmSplitSupplies(elm, NULL);
    ZOR_ELM_SUPPLY got;
    zor_cost cost;
    ASSERT_TRUE(ZorElmDemandBestSupply(Demand(0), &got, &cost));
    EXPECT_EQ(ZorElmSupplyOffset(got), c.expected) << c.zoned;
  }
  /* inside: zones 0..1, 2..3, 4..5 and a range strictly inside */
  TearDown();
  soln = NULL;
  options = NULL;
  elm = NULL;
  pmeet.clear();
  child.clear();
  cmeet.clear();
  Make({6, 2});
  Zone(0, 2);
  Zone(2, 4);
  Zone(4, 6);
  elm = ZorElmMake(layer, options);
  EXPECT_TRUE(ZorElmRepair(elm, Demand(0), false, 0, 0));
  EXPECT_NE(SupplyAt(2), nullptr);
  EXPECT_EQ(ZorElmSupplyDuration(SupplyAt(2)), 2);
}

/* No removal without irregular monitors */
TEST_F(LayerFixture, NoReductionWithoutIrregularMonitors)
{
  Make({5, 1});
  elm = ZorElmMake(layer, options);
  ZorElmSplitSupplies(elm, NULL);
  ASSERT_EQ(ZorElmIrregularMonitorCount(elm), 0);
  ZorElmReduceIrregularMonitors(elm);
  for( int o = 0; o < 5; o++ )
    EXPECT_FALSE(ZorElmSupplyIsRemoved(SupplyAt(o)));
}

/* Node regularity: one candidate zone is kept; equal costs keep the set
   found first (a single zone); a group without candidates leaves every
   group unrestricted */
TEST_F(LayerFixture, NodeRegularitySets)
{
  struct {
    std::vector<int> durns;
    int zones;
    int expected;
  } cases[] = {
    {{4, 1}, 1, 1},   /* one candidate */
    {{4, 1}, 2, 1},   /* two equal candidates: the first alone */
    {{4, 1, 3}, 2, 0} /* the 3-long demand has no candidate */
  };
  for( auto &c : cases )
  {
    TearDown();
    soln = NULL;
    options = NULL;
    elm = NULL;
    pmeet.clear();
    child.clear();
    cmeet.clear();
    Make(c.durns);
    ZOR_ZONE first = c.zones == 1 ? Zone(0, 4) : Zone(0, 2);
    if( c.zones == 2 )
      Zone(2, 4);
    elm = ZorElmMake(layer, options);
    ZorElmSplitSupplies(elm, NULL);
    if( c.durns.size() > 2 )
    {
      /* cut the 3-long pieces so that the long demand fits nowhere */
      ZOR_ELM_SUPPLY ls, rs;
      int pieces;
      for( int o = 0; o < 4; o++ )
        if( SupplyAt(o) != NULL && ZorElmSupplyDuration(SupplyAt(o)) > 1 )
          ZorElmSupplySplit(SupplyAt(o), o, 1, &pieces, &ls, &rs);
    }
    ZorElmImproveNodeRegularity(elm);
    ZOR_ELM_DEMAND_GROUP dg = ZorElmDemandGroup(elm, 0);
    ASSERT_EQ(ZorElmDemandGroupZoneCount(dg), c.expected);
    if( c.expected == 1 )
    {
      EXPECT_EQ(ZorElmDemandGroupZone(dg, 0), first);
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Layer assignment records                                                 */
/*                                                                           */
/*****************************************************************************/

TEST_F(LayerFixture, LayerAsstRecords)
{
  Make({5, 1, 1, 1});
  ZOR_LAYER_ASST la = ZorLayerAsstMake();

  /* a fully assigned layer gives no items */
  for( int i = 0; i < 3; i++ )
    ASSERT_TRUE(ZorMeetAssign(cmeet[i], pmeet[0], i));
  ZorLayerAsstBegin(la, layer);
  ZorLayerAsstEnd(la);
  EXPECT_EQ(ZorLayerAsstItemCount(la), 0);
  ZorLayerAsstUndo(la);
  EXPECT_NE(ZorMeetAsst(cmeet[0]), nullptr);
  for( int i = 0; i < 3; i++ )
    ASSERT_TRUE(ZorMeetUnAssign(cmeet[i]));

  /* the pass assigns two of three; the third is skipped both ways */
  ZorLayerAsstBegin(la, layer);
  EXPECT_EQ(ZorLayerAsstItemCount(la), 3);
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 4));
  ASSERT_TRUE(ZorMeetAssign(cmeet[1], pmeet[0], 1));
  ZorLayerAsstEnd(la);
  ZorLayerAsstUndo(la);
  for( int i = 0; i < 3; i++ )
    EXPECT_EQ(ZorMeetAsst(cmeet[i]), nullptr);
  ZorLayerAsstRedo(la);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[0]), 4);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[1]), 1);
  EXPECT_EQ(ZorMeetAsst(cmeet[2]), nullptr);

  /* a recorded meet unassigned by someone else is passed over by Undo
     and assigned again by Redo */
  ASSERT_TRUE(ZorMeetUnAssign(cmeet[0]));
  ZorLayerAsstUndo(la);
  EXPECT_EQ(ZorMeetAsst(cmeet[1]), nullptr);
  ZorLayerAsstRedo(la);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[0]), 4);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[1]), 1);

  /* a recorded meet that refuses unassignment still stops the program */
  ZorMeetAssignFix(cmeet[0]);
  EXPECT_DEATH(ZorLayerAsstUndo(la),
    "ZorLayerAsstUndo: ZorMeetUnAssign failed");
  ZorLayerAsstDelete(la);
}

/*****************************************************************************/
/*                                                                           */
/*  Parallel assignment                                                      */
/*                                                                           */
/*****************************************************************************/

/* Nodes of another layer already assigned: one overlapping two nodes of
   the first layer gets nothing; one overlapping none hands its place to
   the free first-layer node of its duration */
TEST_F(LayerFixture, ParallelAssignment)
{
  /* E2, E3 (first layer, assigned at 0 and 1), E4 (first layer, free),
     E5 (other layer, over 0..1), E6 (other layer, at 3) */
  Make({5, 1, 1, 1, 2, 1});
  ZorLayerDeleteChildNode(layer, child[3]);
  ZorLayerDeleteChildNode(layer, child[4]);
  ZOR_LAYER other = ZorLayerMake(parent);
  ZorLayerAddChildNode(other, child[3]);
  ZorLayerAddChildNode(other, child[4]);
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 0));
  ASSERT_TRUE(ZorMeetAssign(cmeet[1], pmeet[0], 1));
  ASSERT_TRUE(ZorMeetAssign(cmeet[3], pmeet[0], 0));
  EXPECT_FALSE(ZorLayerParallelAssignTimes(layer));
  EXPECT_EQ(ZorMeetAsst(cmeet[2]), nullptr);
  ASSERT_TRUE(ZorMeetAssign(cmeet[4], pmeet[0], 3));
  EXPECT_FALSE(ZorLayerParallelAssignTimes(layer));
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[2]), 3);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[0]), 0);
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[1]), 1);
}

/* ZorNodeMatches: same node and different durations never match; an
   assigned counterpart at the same place is preferred */
TEST_F(LayerFixture, NodeMatches)
{
  Make({5, 1, 2, 1});
  MArray(ZOR_MEET) meets;
  MArrayInit(meets);
  EXPECT_FALSE(ZorNodeMatches(child[0], child[0], &meets));
  EXPECT_FALSE(ZorNodeMatches(child[0], child[1], &meets));
  ASSERT_TRUE(ZorMeetAssign(cmeet[0], pmeet[0], 2));
  EXPECT_TRUE(ZorNodeMatches(child[2], child[0], &meets));
  ASSERT_EQ(MArraySize(meets), 1);
  EXPECT_EQ(MArrayGet(meets, 0), cmeet[2]);
  EXPECT_TRUE(ZorNodeMatch(child[0], &meets));
  EXPECT_EQ(ZorMeetAsstOffset(cmeet[2]), 2);
  MArrayFree(meets);
}

/*****************************************************************************/
/*                                                                           */
/*  Layered time assignment                                                  */
/*                                                                           */
/*****************************************************************************/

/* Layers of the parent used as they are: the first is matched (and
   zoned under regularity), the others follow; the layers and their
   visit numbers stay, and every child meet ends assigned */
TEST_F(LayerFixture, LayeredAssignmentOfTwoLayers)
{
  struct {
    bool regular, swap;
  } cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
  for( auto &c : cases )
  {
    TearDown();
    soln = NULL;
    options = NULL;
    elm = NULL;
    pmeet.clear();
    child.clear();
    cmeet.clear();
    Make({6, 2, 2, 2, 1, 1, 1, 1, 1, 1, 3, 3});
    /* layer 1: E2..E4; layer 2: E5..E10; layer 3: E11, E12 */
    for( int i = 3; i < 11; i++ )
      ZorLayerDeleteChildNode(layer, child[i]);
    ZOR_LAYER l2 = ZorLayerMake(parent), l3 = ZorLayerMake(parent);
    for( int i = 3; i < 9; i++ )
      ZorLayerAddChildNode(l2, child[i]);
    ZorLayerAddChildNode(l3, child[9]);
    ZorLayerAddChildNode(l3, child[10]);
    ZorOptionsSetTimeNodeRegularity(options, c.regular);
    ZorOptionsSetTimeLayerSwap(options, c.swap);
    ZorOptionsSetTimeLayerRepair(options, false);
    EXPECT_TRUE(ZorNodeLayeredAssignTimes(parent, options));
    EXPECT_EQ(ZorNodeChildLayerCount(parent), 3);
    for( int i = 0; i < 3; i++ )
      EXPECT_EQ(ZorLayerVisitNum(ZorNodeChildLayer(parent, i)), 1);
    if( c.regular )
      EXPECT_GT(ZorNodeZoneCount(parent), 0);
    else
      EXPECT_EQ(ZorNodeZoneCount(parent), 0);
  }
}

/* Without child layers, the layers made for the call are gone after it,
   and there are no layers to make without resources */
TEST_F(LayerFixture, LayersMadeForTheCallAreDeleted)
{
  Make({5, 1, 1});
  ZorLayerDelete(layer);
  ASSERT_EQ(ZorNodeChildLayerCount(parent), 0);
  ZorNodeLayeredAssignTimes(parent, options);
  EXPECT_EQ(ZorNodeChildLayerCount(parent), 0);
}

/* The spread events constraint: none with regularity off; else the one
   with the largest applies-to count, the first among equals */
TEST(LayeredSpread, LargestAppliesToCountWins)
{
  auto spread = [](const char *id, const std::string &events) {
    return std::string("<SpreadEventsConstraint Id=\"") + id + "\"><Name>" +
      id +
      "</Name><Required>true</Required><Weight>1</Weight>"
      "<CostFunction>Linear</CostFunction><AppliesTo><EventGroups>" +
      events +
      "</EventGroups></AppliesTo><TimeGroups><TimeGroup Reference=\"All\">"
      "<Minimum>0</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
      "</SpreadEventsConstraint>\n";
  };
  std::string ts =
    "<TimeGroups><TimeGroup Id=\"All\"><Name>All</Name>"
    "</TimeGroup></TimeGroups>\n"
    "<Time Id=\"T0\"><Name>T0</Name><TimeGroups><TimeGroup Reference=\"All\"/>"
    "</TimeGroups></Time>\n";
  std::string es =
    "<EventGroups><EventGroup Id=\"G1\"><Name>G1</Name>"
    "</EventGroup><EventGroup Id=\"G2\"><Name>G2</Name></EventGroup>"
    "<EventGroup Id=\"G3\"><Name>G3</Name></EventGroup></EventGroups>\n"
    "<Event Id=\"E1\"><Name>E1</Name><Duration>1</Duration></Event>\n";
  std::string g1 = "<EventGroup Reference=\"G1\"/>";
  std::string g2 = "<EventGroup Reference=\"G2\"/>";
  std::string g3 = "<EventGroup Reference=\"G3\"/>";
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(ts, "<ResourceTypes></ResourceTypes>", es,
      spread("S1", g1) + spread("S2", g1 + g2) + spread("S3", g2 + g3)),
    true);
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetTimeNodeRegularity(options, false);
  EXPECT_EQ(ZorLayeredSpreadConstraint(soln, options), nullptr);
  ZorOptionsSetTimeNodeRegularity(options, true);
  ZOR_CONSTRAINT c = ZorLayeredSpreadConstraint(soln, options);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(ZorConstraintId(c), "S2");
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  The hdtt archives                                                        */
/*                                                                           */
/*****************************************************************************/

class LayeredHdtt : public ::testing::TestWithParam<std::string> {};

/* Prepared as the general solver prepares its solutions for time
   assignment; every resource is busy at all 30 times, so every layer's
   demands can all be matched */
TEST_P(LayeredHdtt, AssignsEveryMeet)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_NODE root = zor_test::PrepareForTimeAssignment(soln, options);
  ASSERT_NE(root, nullptr);
  int layers = ZorNodeChildLayerCount(root);
  EXPECT_TRUE(ZorNodeLayeredAssignTimes(root, options));
  EXPECT_EQ(ZorNodeChildLayerCount(root), layers);
  EXPECT_GT(ZorNodeZoneCount(root), 0);
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    EXPECT_NE(ZorMeetAsst(ZorSolnMeet(soln, i)) != NULL ||
        ZorMeetIsCycleMeet(ZorSolnMeet(soln, i)),
      false);
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(Hdtt, LayeredHdtt,
  ::testing::Values("ArtificialORLibrary-hdtt4.xml",
    "ArtificialORLibrary-hdtt5.xml", "ArtificialORLibrary-hdtt6.xml",
    "ArtificialORLibrary-hdtt7.xml", "ArtificialORLibrary-hdtt8.xml"),
  zor_test::XhsttParamName);

} // namespace

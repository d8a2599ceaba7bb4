/*
 * test_layer_tree_builder.cpp - the layer-tree builder: split classes and their
 * trials, the split forest and split layers, split jobs, the builder
 * itself, and (on every archive) the shape of the tree it builds.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"
#include "tests/support/test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

/* An event of a test instance: Id, duration, preassigned time Id ("" for
   none), preassigned teachers, and the event groups it belongs to */
struct Ev {
  std::string id;
  int durn;
  std::string time;
  std::vector<std::string> teachers;
  std::vector<std::string> groups;
};

/* An instance of times T0 .. T(times-1), teachers A, B and C, the events
   given, event groups G1 .. G3, and the constraints given */
ZOR_INSTANCE LtInstance(int times, const std::vector<Ev> &events,
  const std::string &constraints)
{
  std::string ts, es, rs;
  for( int i = 0; i < times; i++ )
    ts += "<Time Id=\"T" + std::to_string(i) + "\"><Name>T" +
      std::to_string(i) + "</Name></Time>\n";
  rs = "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher</Name>"
       "</ResourceType></ResourceTypes>\n";
  for( const char *r : {"A", "B", "C"} )
    rs += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  es = "<EventGroups><EventGroup Id=\"G1\"><Name>G1</Name></EventGroup>"
       "<EventGroup Id=\"G2\"><Name>G2</Name></EventGroup>"
       "<EventGroup Id=\"G3\"><Name>G3</Name></EventGroup></EventGroups>\n";
  for( const Ev &e : events )
  {
    es += "<Event Id=\"" + e.id + "\"><Name>" + e.id + "</Name><Duration>" +
      std::to_string(e.durn) + "</Duration>";
    if( !e.time.empty() )
      es += "<Time Reference=\"" + e.time + "\"/>";
    if( !e.teachers.empty() )
    {
      es += "<Resources>";
      for( const std::string &t : e.teachers )
        es +=
          "<Resource Reference=\"" + t + "\"><Role>" + t + "</Role></Resource>";
      es += "</Resources>";
    }
    if( !e.groups.empty() )
    {
      es += "<EventGroups>";
      for( const std::string &g : e.groups )
        es += "<EventGroup Reference=\"" + g + "\"/>";
      es += "</EventGroups>";
    }
    es += "</Event>\n";
  }
  return zor_test::MustRead(zor_test::InstanceXml(ts, rs, es, constraints),
    true);
}

/* The head of a constraint element of the given kind and weight */
std::string Head(const std::string &kind, const std::string &id, bool required,
  int weight)
{
  return "<" + kind + " Id=\"" + id + "\"><Name>" + id + "</Name><Required>" +
    (required ? "true" : "false") + "</Required><Weight>" +
    std::to_string(weight) + "</Weight><CostFunction>Linear</CostFunction>";
}

std::string Events(const std::vector<std::string> &ids)
{
  std::string res = "<AppliesTo><Events>";
  for( const std::string &id : ids )
    res += "<Event Reference=\"" + id + "\"/>";
  return res + "</Events></AppliesTo>";
}

std::string Groups(const std::vector<std::string> &ids)
{
  std::string res = "<AppliesTo><EventGroups>";
  for( const std::string &id : ids )
    res += "<EventGroup Reference=\"" + id + "\"/>";
  return res + "</EventGroups></AppliesTo>";
}

std::string Show(ZOR_PARTITION p)
{
  char *s = ZorPartitionShow(p);
  std::string res = s;
  free(s);
  return res;
}

ZOR_EVENT EventOf(ZOR_INSTANCE ins, const std::string &id)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, id.c_str(), &e)) << id;
  return e;
}

/* A solution of ins with its cycle meet split and its events' meets made */
ZOR_SOLN PreparedSoln(ZOR_INSTANCE ins)
{
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT problem;
  ZorSolnSplitCycleMeet(soln);
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  return soln;
}

/* A forest over a prepared solution, freed with it */
class ForestTest : public ::testing::Test {
protected:
  ZOR_INSTANCE ins = NULL;
  ZOR_SOLN soln = NULL;
  ZOR_SPLIT_FOREST forest = NULL;

  void Make(int times, const std::vector<Ev> &events,
    const std::string &constraints = "")
  {
    ins = LtInstance(times, events, constraints);
    ASSERT_NE(ins, nullptr);
    soln = PreparedSoln(ins);
    forest = ZorSplitForestMake(soln);
  }
  ZOR_SPLIT_CLASS Class(const std::string &id)
  {
    return ZorSplitForestEventClass(forest, EventOf(ins, id));
  }
  std::string MinPartition(const std::string &id)
  {
    return Show(ZorSplitClassMinPartition(Class(id)));
  }
  void TearDown() override
  {
    if( forest != NULL )
      ZorSplitForestFree(forest);
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Split classes                                                            */
/*                                                                           */
/*****************************************************************************/

/* Duration limits narrow the min partition step by step */
TEST_F(ForestTest, DurationLimitsNarrowTheMinPartition)
{
  Make(8, {{"E", 4, "", {}, {}}});
  ZOR_EVENT e = EventOf(ins, "E");
  EXPECT_EQ(MinPartition("E"), "(1 1 1 1)");
  ZorSplitForestTryDurnAmount(forest, e, 1, 0, 0);
  EXPECT_EQ(MinPartition("E"), "(2 2)");
  ZorSplitForestTryDurnAmount(forest, e, 2, 0, 0);
  EXPECT_EQ(MinPartition("E"), "(4)");
  /* forbidding the last duration left is refused and changes nothing */
  ZorSplitForestTryDurnAmount(forest, e, 4, 0, 0);
  EXPECT_EQ(MinPartition("E"), "(4)");
  EXPECT_EQ(ZorSplitClassMaxAmount(Class("E"), 4), 1);
}

/* A dead total amount trial leaves the class as it was */
TEST_F(ForestTest, DeadTotalAmountKeepsTheState)
{
  Make(8, {{"E", 4, "", {}, {}}});
  ZOR_EVENT e = EventOf(ins, "E");
  EXPECT_TRUE(ZorSplitForestTryTotalAmount(forest, e, 2, 3));
  EXPECT_FALSE(ZorSplitForestTryTotalAmount(forest, e, 3, 2));
  EXPECT_EQ(ZorSplitClassMinTotalAmount(Class("E")), 2);
  EXPECT_EQ(ZorSplitClassMaxTotalAmount(Class("E")), 3);
  EXPECT_FALSE(ZorSplitClassInTrial(Class("E")));
  EXPECT_FALSE(ZorSplitClassInTrial(ZorSplitForestRootClass(forest)));
  EXPECT_EQ(MinPartition("E"), "(2 1 1)");
}

/* With cycle meets (8 8 8 8 8), an unsplittable event of 9 fails at the
   root and keeps its state; one of 8 fits */
TEST(SplitClass, UnsplittableAgainstTheCycleMeets)
{
  struct Case {
    int durn;
    bool fits;
  } cases[] = {{9, false}, {8, true}};
  for( const Case &c : cases )
  {
    ZOR_INSTANCE ins = LtInstance(40, {{"E", c.durn, "", {}, {}}}, "");
    ASSERT_NE(ins, nullptr);
    ZOR_SOLN soln = ZorSolnMake(ins);
    ZOR_MEET m1, m2, cycle = ZorSolnMeet(soln, 0);
    for( int i = 0; i < 4; i++ )
    {
      ASSERT_TRUE(ZorMeetSplit(cycle, 8, false, &m1, &m2));
      cycle = m2;
    }
    ZOR_EVENT problem;
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    ZOR_SPLIT_FOREST forest = ZorSplitForestMake(soln);
    EXPECT_EQ(Show(ZorSplitClassMinPartition(ZorSplitForestRootClass(forest))),
      "(8 8 8 8 8)");
    ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, EventOf(ins, "E"));
    ZorSplitClassTryBegin(sc);
    ZorSplitClassTryUnsplittable(sc);
    bool alive = ZorSplitClassTryAlive(sc);
    ZorSplitClassTryEnd(sc, alive);
    EXPECT_EQ(alive, c.fits) << c.durn;
    EXPECT_EQ(ZorSplitClassMaxTotalAmount(sc), c.fits ? 1 : c.durn);
    ZorSplitForestFree(forest);
    ZorSolnDelete(soln);
  }
}

/* A preassigned time confines every duration's domain; an earlier domain
   excluding the time undoes the whole trial */
TEST_F(ForestTest, PreassignedTimeConfinesTheDomains)
{
  Make(6, {{"E", 3, "", {}, {}}, {"F", 3, "", {}, {}}}, "");
  ZOR_EVENT e = EventOf(ins, "E"), f = EventOf(ins, "F");
  ZOR_TIME t2;
  ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T2", &t2));
  ZorSplitForestTryPreassignedTime(forest, e, t2);
  for( int d = 1; d <= 3; d++ )
  {
    ZOR_TIME_GROUP tg = ZorSplitClassDomain(Class("E"), d);
    ASSERT_EQ(ZorTimeGroupTimeCount(tg), 1) << d;
    EXPECT_EQ(ZorTimeGroupTime(tg, 0), t2) << d;
  }
  EXPECT_EQ(MinPartition("E"), "(3)");

  /* F may start only at T0 or T1 as a whole: T2 is refused */
  ZOR_TIME t0;
  ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T0", &t0));
  EXPECT_TRUE(
    ZorSplitForestTryEventDomain(forest, f, ZorTimeSingletonTimeGroup(t0), 3));
  ZorSplitForestTryPreassignedTime(forest, f, t2);
  EXPECT_EQ(ZorSplitClassDomain(Class("F"), 1), ZorInstanceFullTimeGroup(ins));
  EXPECT_EQ(ZorSplitClassDomain(Class("F"), 3), ZorTimeSingletonTimeGroup(t0));
  EXPECT_EQ(ZorSplitClassMaxTotalAmount(Class("F")), 3);
  EXPECT_EQ(MinPartition("F"), "(1 1 1)");
}

/* Finalizing duration 5 with min partition (3 2): pieces 2 then 3 */
TEST(SplitClass, FinalizeCutsTheLargestPiecesOffTheEnd)
{
  ZOR_INSTANCE ins = LtInstance(8, {{"E", 5, "", {}, {}}},
    Head("SplitEventsConstraint", "S", true, 1) + Events({"E"}) +
      "<MinimumDuration>2</MinimumDuration><MaximumDuration>3"
      "</MaximumDuration><MinimumAmount>2</MinimumAmount><MaximumAmount>2"
      "</MaximumAmount></SplitEventsConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = PreparedSoln(ins);
  ZOR_NODE root = ZorLayerTreeMake(soln);
  ZOR_EVENT e = EventOf(ins, "E");
  ASSERT_EQ(ZorEventMeetCount(soln, e), 2);
  EXPECT_EQ(ZorMeetDuration(ZorEventMeet(soln, e, 0)), 2);
  EXPECT_EQ(ZorMeetDuration(ZorEventMeet(soln, e, 1)), 3);
  EXPECT_EQ(ZorNodeChildCount(root), 1);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  Split forest and layers                                                  */
/*                                                                           */
/*****************************************************************************/

/* Merges: one class succeeds at once; classes in different subtrees fail
   without a trial */
TEST_F(ForestTest, MergeWithinAndAcrossSubtrees)
{
  Make(8,
    {{"P", 4, "", {}, {}}, {"Q", 4, "", {}, {}}, {"X", 2, "", {}, {}},
      {"Y", 2, "", {}, {}}});
  ZOR_EVENT p = EventOf(ins, "P"), q = EventOf(ins, "Q");
  ZOR_EVENT x = EventOf(ins, "X"), y = EventOf(ins, "Y");
  EXPECT_TRUE(ZorSplitForestTryEventAssign(forest, x, p));
  EXPECT_TRUE(ZorSplitForestTryEventAssign(forest, y, q));
  EXPECT_EQ(ZorSplitClassParentClass(Class("X")), Class("P"));
  /* X below P and Y below Q: neither parent is above the other class */
  EXPECT_FALSE(ZorSplitForestTryEventMerge(forest, x, y));
  EXPECT_FALSE(ZorSplitClassInTrial(Class("X")));
  EXPECT_NE(Class("X"), Class("Y"));
  /* P and Q are siblings: merged; merging again succeeds at once */
  EXPECT_TRUE(ZorSplitForestTryEventMerge(forest, p, q));
  EXPECT_EQ(Class("P"), Class("Q"));
  EXPECT_EQ(ZorSplitClassChildClassCount(Class("P")), 2);
  EXPECT_EQ(ZorSplitClassParentClass(Class("Y")), Class("P"));
  EXPECT_TRUE(ZorSplitForestTryEventMerge(forest, q, p));
}

/* The reverse assignment is refused at once */
TEST_F(ForestTest, AssignBelowAShorterEventIsRefused)
{
  Make(8, {{"L", 4, "", {}, {}}, {"S", 2, "", {}, {}}});
  EXPECT_FALSE(
    ZorSplitForestTryEventAssign(forest, EventOf(ins, "L"), EventOf(ins, "S")));
  EXPECT_EQ(ZorSplitClassParentClass(Class("L")),
    ZorSplitForestRootClass(forest));
}

/* Spread minimum 6 over three classes of 1 to 4 meets: 2 each */
TEST_F(ForestTest, SpreadRaisesTheMinimumsInTurn)
{
  Make(8,
    {{"E1", 4, "", {}, {"G1"}}, {"E2", 4, "", {}, {"G1"}},
      {"E3", 4, "", {}, {"G1"}}});
  ZOR_EVENT_GROUP g;
  ASSERT_TRUE(ZorInstanceRetrieveEventGroup(ins, "G1", &g));
  EXPECT_TRUE(ZorSplitForestTrySpread(forest, g, 6, INT32_MAX));
  for( const char *id : {"E1", "E2", "E3"} )
    EXPECT_EQ(ZorSplitClassMinTotalAmount(Class(id)), 2) << id;
  /* at most 6 meets: the maximums come down in turn */
  EXPECT_TRUE(ZorSplitForestTrySpread(forest, g, 0, 6));
  for( const char *id : {"E1", "E2", "E3"} )
    EXPECT_EQ(ZorSplitClassMaxTotalAmount(Class(id)), 2) << id;
}

/* Shared resources make layers; the packing test refuses a child that
   cannot fit beside the class's own use */
TEST_F(ForestTest, LayersRecordSharedResources)
{
  Make(8, {{"P", 2, "", {}, {}}, {"X", 2, "", {}, {}}});
  ZOR_RESOURCE a;
  ASSERT_TRUE(ZorInstanceRetrieveResource(ins, "A", &a));
  ZOR_EVENT p = EventOf(ins, "P"), x = EventOf(ins, "X");
  ZorSplitForestTryAddToResource(forest, p, a);
  ZorSplitForestTryAddToResource(forest, x, a);
  ZOR_SPLIT_CLASS root = ZorSplitForestRootClass(forest);
  ASSERT_EQ(ZorSplitClassSplitLayerCount(root), 1);
  ZOR_SPLIT_LAYER sl = ZorSplitClassSplitLayer(root, 0);
  EXPECT_EQ(ZorSplitLayerSplitClassCount(sl), 2);
  EXPECT_EQ(Show(ZorSplitLayerMinPartition(sl)), "(1 1 1 1)");
  /* X below P would share A with P's own use of it inside P's meets */
  EXPECT_FALSE(ZorSplitForestTryEventAssign(forest, x, p));
  EXPECT_EQ(ZorSplitLayerSplitClassCount(ZorSplitClassSplitLayer(root, 0)), 2);
  EXPECT_EQ(ZorSplitClassSplitLayerCount(Class("P")), 1);
}

/* A child node of the node's shape is absorbed: assigned, fixed, gone */
TEST(SplitForest, TrivialChildIsAbsorbed)
{
  ZOR_INSTANCE ins =
    LtInstance(4, {{"P", 2, "", {}, {}}, {"Q", 2, "", {}, {}}}, "");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = PreparedSoln(ins);
  ZOR_NODE parent = ZorNodeMake(soln), child = ZorNodeMake(soln);
  ZOR_MEET pm = ZorEventMeet(soln, EventOf(ins, "P"), 0);
  ZOR_MEET qm = ZorEventMeet(soln, EventOf(ins, "Q"), 0);
  ASSERT_TRUE(ZorNodeAddMeet(parent, pm));
  ASSERT_TRUE(ZorNodeAddMeet(child, qm));
  ASSERT_TRUE(ZorNodeAddParent(child, parent));
  ZorSplitForestMakeTrivialAssignmentsOrLayers(parent);
  EXPECT_EQ(ZorNodeChildCount(parent), 0);
  EXPECT_EQ(ZorMeetAsst(qm), pm);
  EXPECT_EQ(ZorMeetAsstOffset(qm), 0);
  EXPECT_TRUE(ZorMeetAssignIsFixed(qm));
  EXPECT_EQ(ZorMeetNode(qm), nullptr);
  EXPECT_EQ(ZorSolnNodeCount(soln), 1);
  ZorSolnDelete(soln);
}

/* Every layer of the tree below sc names live classes only, and its
   partition is the sum of their min partitions (plus own use) */
void CheckLayers(ZOR_SPLIT_FOREST forest, ZOR_SPLIT_CLASS sc,
  std::set<ZOR_SPLIT_CLASS> &live)
{
  live.insert(sc);
  for( int i = 0; i < ZorSplitClassChildClassCount(sc); i++ )
  {
    ZOR_SPLIT_CLASS c = ZorSplitClassChildClass(sc, i);
    EXPECT_EQ(ZorSplitClassParentClass(c), sc);
    CheckLayers(forest, c, live);
  }
  for( int i = 0; i < ZorSplitClassSplitLayerCount(sc); i++ )
  {
    ZOR_SPLIT_LAYER sl = ZorSplitClassSplitLayer(sc, i);
    EXPECT_FALSE(ZorSplitLayerInTrial(sl));
    for( int j = 0; j < ZorSplitLayerSplitClassCount(sl); j++ )
    {
      ZOR_SPLIT_CLASS c = ZorSplitLayerSplitClass(sl, j);
      EXPECT_EQ(ZorSplitClassParentClass(c), sc)
        << "a layer names a class that is not a child";
    }
  }
}

/* The merge mend: a link job over durations 2, 2 and 4 whose shorter
   events carry different preassigned resources under a heavier avoid
   clashes constraint; no layer keeps the freed class */
TEST(SplitForest, LinkAfterAvoidClashesLeavesNoStaleLayer)
{
  std::string cons = Head("LinkEventsConstraint", "L", true, 1) +
    Groups({"G1"}) + "</LinkEventsConstraint>\n" +
    Head("AvoidClashesConstraint", "AC", true, 10) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/><Resource "
    "Reference=\"B\"/></Resources></AppliesTo></AvoidClashesConstraint>\n";
  ZOR_INSTANCE ins = LtInstance(8,
    {{"S1", 2, "", {"A"}, {"G1"}}, {"S2", 2, "", {"B"}, {"G1"}},
      {"L4", 4, "", {}, {"G1"}}},
    cons);
  ASSERT_NE(ins, nullptr);

  /* by hand on a forest, so that the layers can be read */
  ZOR_SOLN soln = PreparedSoln(ins);
  MArray(ZOR_SPLIT_JOB) jobs;
  MArrayInit(jobs);
  ZorLayerTreeMakeJobs(soln, &jobs);
  ZOR_SPLIT_FOREST forest = ZorSplitForestMake(soln);
  ZorSplitJobTry(&jobs, 0, 1, forest); /* avoid clashes (heavier) */
  ZorSplitJobTry(&jobs, 1, 2, forest); /* link */
  ZOR_SPLIT_CLASS s = ZorSplitForestEventClass(forest, EventOf(ins, "S1"));
  ZOR_SPLIT_CLASS l = ZorSplitForestEventClass(forest, EventOf(ins, "L4"));
  EXPECT_EQ(s, ZorSplitForestEventClass(forest, EventOf(ins, "S2")));
  EXPECT_EQ(ZorSplitClassParentClass(s), l);
  std::set<ZOR_SPLIT_CLASS> live;
  CheckLayers(forest, ZorSplitForestRootClass(forest), live);
  /* L4 holds one layer per resource, each naming the merged class */
  EXPECT_EQ(ZorSplitClassSplitLayerCount(l), 2);
  for( int i = 0; i < ZorSplitClassSplitLayerCount(l); i++ )
  {
    ZOR_SPLIT_LAYER sl = ZorSplitClassSplitLayer(l, i);
    ASSERT_EQ(ZorSplitLayerSplitClassCount(sl), 1);
    EXPECT_EQ(ZorSplitLayerSplitClass(sl, 0), s);
  }
  for( int i = 0; i < MArraySize(jobs); i++ )
  {
    ZOR_SPLIT_JOB job = MArrayGet(jobs, i);
    ZorSplitJobFree(job);
  }
  MArrayFree(jobs);
  ZorSplitForestFree(forest);
  ZorSolnDelete(soln);

  /* and the whole build */
  soln = PreparedSoln(ins);
  ZOR_NODE root = ZorLayerTreeMake(soln);
  ASSERT_NE(root, nullptr);
  ZOR_MEET lm = ZorEventMeet(soln, EventOf(ins, "L4"), 0);
  EXPECT_EQ(ZorNodeParent(ZorMeetNode(lm)), root);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  Split jobs                                                               */
/*                                                                           */
/*****************************************************************************/

/* A split events constraint 2..3 on duration 6 forbids 1, 4, 5 and 6 */
TEST_F(ForestTest, SplitJobForbidsDurations)
{
  Make(8, {{"E", 6, "", {}, {}}},
    Head("SplitEventsConstraint", "S", true, 1) + Events({"E"}) +
      "<MinimumDuration>2</MinimumDuration><MaximumDuration>3"
      "</MaximumDuration><MinimumAmount>2</MinimumAmount><MaximumAmount>3"
      "</MaximumAmount></SplitEventsConstraint>\n");
  MArray(ZOR_SPLIT_JOB) jobs;
  MArrayInit(jobs);
  MArrayAddLast(jobs, ZorSplitSplitJobMake(ZorInstanceConstraint(ins, 0)));
  ZorSplitJobTry(&jobs, 0, 1, forest);
  struct {
    int durn, max;
  } cases[] = {{1, 0}, {2, 3}, {3, 2}, {4, 0}, {5, 0}, {6, 0}};
  for( auto c : cases )
    EXPECT_EQ(ZorSplitClassMaxAmount(Class("E"), c.durn), c.max) << c.durn;
  EXPECT_EQ(ZorSplitClassMinTotalAmount(Class("E")), 2);
  EXPECT_EQ(ZorSplitClassMaxTotalAmount(Class("E")), 3);
  /* fewer parts of 3 are tried first */
  EXPECT_EQ(MinPartition("E"), "(2 2 2)");
  ZorSplitJobFree(MArrayGet(jobs, 0));
  MArrayFree(jobs);
}

/* Spread constraints: overlapping groups that miss part of the cycle
   make no trial; disjoint groups raise the minimums */
TEST(SplitJob, SpreadMakesATrialOnlyWithALimit)
{
  std::string tgs =
    "<TimeGroups><TimeGroup Id=\"D1\"><Name>D1</Name>"
    "</TimeGroup><TimeGroup Id=\"D2\"><Name>D2</Name></TimeGroup>"
    "</TimeGroups>\n";
  struct Case {
    const char *what;
    std::string d2times; /* the times of D2 beside T0 and T1 in D1 */
    int min_total;
  } cases[] = {
    {"overlapping, part of the cycle", "T1 T2", 1},
    {"disjoint, part of the cycle", "T2 T3", 2},
  };
  for( const Case &c : cases )
  {
    std::string times;
    for( int i = 0; i < 6; i++ )
    {
      std::string t = "T" + std::to_string(i);
      std::string groups;
      if( i < 2 )
        groups += "<TimeGroup Reference=\"D1\"/>";
      if( c.d2times.find(t) != std::string::npos )
        groups += "<TimeGroup Reference=\"D2\"/>";
      times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name>" +
        (groups.empty() ? "" : "<TimeGroups>" + groups + "</TimeGroups>") +
        "</Time>\n";
    }
    std::string events =
      "<EventGroups><EventGroup Id=\"G1\"><Name>G1</Name>"
      "</EventGroup></EventGroups>\n<Event Id=\"E\"><Name>E</Name><Duration>"
      "4</Duration><EventGroups><EventGroup Reference=\"G1\"/></EventGroups>"
      "</Event>\n";
    std::string cons = Head("SpreadEventsConstraint", "SP", true, 1) +
      Groups({"G1"}) +
      "<TimeGroups><TimeGroup Reference=\"D1\"><Minimum>1"
      "</Minimum><Maximum>1</Maximum></TimeGroup><TimeGroup Reference=\"D2\">"
      "<Minimum>1</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
      "</SpreadEventsConstraint>\n";
    ZOR_INSTANCE ins =
      zor_test::MustRead(zor_test::InstanceXml(tgs + times,
                           "<ResourceTypes></ResourceTypes>", events, cons),
        true);
    ASSERT_NE(ins, nullptr) << c.what;
    ZOR_SOLN soln = PreparedSoln(ins);
    ZOR_SPLIT_FOREST forest = ZorSplitForestMake(soln);
    MArray(ZOR_SPLIT_JOB) jobs;
    MArrayInit(jobs);
    MArrayAddLast(jobs, ZorSpreadSplitJobMake(ZorInstanceConstraint(ins, 0)));
    ZorSplitJobTry(&jobs, 0, 1, forest);
    ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, EventOf(ins, "E"));
    EXPECT_EQ(ZorSplitClassMinTotalAmount(sc), c.min_total) << c.what;
    EXPECT_EQ(ZorSplitClassMaxTotalAmount(sc), 4) << c.what;
    ZorSplitJobFree(MArrayGet(jobs, 0));
    MArrayFree(jobs);
    ZorSplitForestFree(forest);
    ZorSolnDelete(soln);
  }
}

/* Two distribute constraints of one weight naming one event: the pair
   made first survives the stable sort */
TEST_F(ForestTest, DistributeBatchKeepsThePairMadeFirst)
{
  std::string dist1 = Head("DistributeSplitEventsConstraint", "D1", true, 1) +
    Events({"E", "F"}) +
    "<Duration>1</Duration><Minimum>0</Minimum>"
    "<Maximum>0</Maximum></DistributeSplitEventsConstraint>\n";
  std::string dist2 = Head("DistributeSplitEventsConstraint", "D2", true, 1) +
    Events({"E"}) +
    "<Duration>2</Duration><Minimum>0</Minimum>"
    "<Maximum>0</Maximum></DistributeSplitEventsConstraint>\n";
  Make(8, {{"E", 4, "", {}, {}}, {"F", 4, "", {}, {}}}, dist1 + dist2);
  MArray(ZOR_SPLIT_JOB) jobs;
  MArrayInit(jobs);
  ZorLayerTreeMakeJobs(soln, &jobs);
  ASSERT_EQ(ZorSplitJobTag(MArrayGet(jobs, 0)), ZOR_SPLIT_JOB_DISTRIBUTE);
  ASSERT_EQ(ZorSplitJobConstraint(MArrayGet(jobs, 0)),
    ZorInstanceConstraint(ins, 0));
  ZorSplitJobTry(&jobs, 0, 2, forest);
  /* E got D1's limit on duration 1, not D2's on duration 2 */
  EXPECT_EQ(ZorSplitClassMaxAmount(Class("E"), 1), 0);
  EXPECT_EQ(ZorSplitClassMaxAmount(Class("E"), 2), 2);
  EXPECT_EQ(ZorSplitClassMaxAmount(Class("F"), 1), 0);
  for( int i = 0; i < MArraySize(jobs); i++ )
    ZorSplitJobFree(MArrayGet(jobs, i));
  MArrayFree(jobs);
}

/* The sort: pack, preassigned, assigned first; equal priorities run the
   larger tag first; equal priorities and tags keep the order made */
TEST(SplitJob, SortOrder)
{
  std::string cons = Head("PreferTimesConstraint", "PT", true, 1) +
    Events({"E"}) +
    "<Times><Time Reference=\"T0\"/></Times></PreferTimesConstraint>\n" +
    Head("PreferTimesConstraint", "PS", false, 7) + Events({"E"}) +
    "<Times><Time Reference=\"T0\"/></Times></PreferTimesConstraint>\n" +
    Head("LinkEventsConstraint", "L", true, 1) + Groups({"G1"}) +
    "</LinkEventsConstraint>\n" +
    Head("AvoidClashesConstraint", "AC1", true, 1) +
    "<AppliesTo><Resources><Resource Reference=\"A\"/></Resources>"
    "</AppliesTo></AvoidClashesConstraint>\n" +
    Head("AvoidClashesConstraint", "AC2", true, 1) +
    "<AppliesTo><Resources><Resource Reference=\"B\"/></Resources>"
    "</AppliesTo></AvoidClashesConstraint>\n";
  ZOR_INSTANCE ins = LtInstance(4, {{"E", 2, "T1", {"A"}, {"G1"}}}, cons);
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = PreparedSoln(ins);
  ZOR_MEET m1, m2;
  ASSERT_TRUE(
    ZorMeetSplit(ZorEventMeet(soln, EventOf(ins, "E"), 0), 1, false, &m1, &m2));
  MArray(ZOR_SPLIT_JOB) jobs;
  MArrayInit(jobs);
  ZorLayerTreeMakeJobs(soln, &jobs);
  std::vector<std::string> got;
  for( int i = 0; i < MArraySize(jobs); i++ )
  {
    ZOR_SPLIT_JOB job = MArrayGet(jobs, i);
    std::string s =
      zor_test::Capture([&](FILE *fp) { ZorSplitJobDebug(job, 0, fp); });
    got.push_back(s.substr(s.find(' ', 2) + 1));
  }
  std::vector<std::string> want = {
    "Pack Split Job E (1 1) ]\n",
    "Preassigned Split Job E ]\n",
    "Domain Split Job PT ]\n",
    "Link Split Job L ]\n",
    "Avoid Clashes Split Job AC1 ]\n",
    "Avoid Clashes Split Job AC2 ]\n",
    "Domain Split Job PS ]\n",
  };
  EXPECT_EQ(got, want);
  for( int i = 0; i < MArraySize(jobs); i++ )
  {
    if( ZorSplitJobTag(MArrayGet(jobs, i)) == ZOR_SPLIT_JOB_PACK )
      ZorPartitionFree(ZorPackSplitJobPartition(MArrayGet(jobs, i)));
    ZorSplitJobFree(MArrayGet(jobs, i));
  }
  MArrayFree(jobs);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  The builder                                                              */
/*                                                                           */
/*****************************************************************************/

/* The pack jobs of an event's meets: (2 2) keeps the event within two
   meets of 2 once duration 1 is forbidden; a meet of 2T + 1 is cut into
   T, T and 1 before the jobs are made */
TEST(LayerTreeMake, ExistingMeetsBoundTheSplit)
{
  struct Case {
    const char *what;
    int times, durn, presplit;
    std::string pack;
    std::multiset<int> final_durns;
  } cases[] = {
    {"meets 2 and 2", 8, 4, 2, "(2 2)", {2, 2}},
    {"a meet of 2T + 1", 3, 7, 0, "(3 3 1)", {1, 1, 1, 1, 1, 1, 1}},
  };
  for( const Case &c : cases )
  {
    std::string cons = Head("SplitEventsConstraint", "S", true, 1) +
      Events({"E"}) +
      "<MinimumDuration>2</MinimumDuration>"
      "<MaximumDuration>3</MaximumDuration><MinimumAmount>1</MinimumAmount>"
      "<MaximumAmount>7</MaximumAmount></SplitEventsConstraint>\n";
    ZOR_INSTANCE ins = LtInstance(c.times, {{"E", c.durn, "", {}, {}}}, cons);
    ASSERT_NE(ins, nullptr) << c.what;
    ZOR_SOLN soln = PreparedSoln(ins);
    ZOR_EVENT e = EventOf(ins, "E");
    ZOR_MEET m1, m2;
    if( c.presplit > 0 )
    {
      ASSERT_TRUE(
        ZorMeetSplit(ZorEventMeet(soln, e, 0), c.presplit, false, &m1, &m2))
        << c.what;
    }
    MArray(ZOR_SPLIT_JOB) jobs;
    MArrayInit(jobs);
    ZorLayerTreeMakeJobs(soln, &jobs);
    ASSERT_GE(MArraySize(jobs), 1) << c.what;
    EXPECT_EQ(ZorSplitJobTag(MArrayGet(jobs, 0)), ZOR_SPLIT_JOB_PACK);
    EXPECT_EQ(Show(ZorPackSplitJobPartition(MArrayGet(jobs, 0))), c.pack)
      << c.what;
    for( int i = 0; i < MArraySize(jobs); i++ )
    {
      if( ZorSplitJobTag(MArrayGet(jobs, i)) == ZOR_SPLIT_JOB_PACK )
        ZorPartitionFree(ZorPackSplitJobPartition(MArrayGet(jobs, i)));
      ZorSplitJobFree(MArrayGet(jobs, i));
    }
    MArrayFree(jobs);

    /* the whole build; an event longer than the cycle admits no wish,
       so its unit min partition splits it */
    ZorSolnDelete(soln);
    soln = PreparedSoln(ins);
    if( c.presplit > 0 )
    {
      ASSERT_TRUE(
        ZorMeetSplit(ZorEventMeet(soln, e, 0), c.presplit, false, &m1, &m2))
        << c.what;
    }
    ZorLayerTreeMake(soln);
    std::multiset<int> durns;
    for( int i = 0; i < ZorEventMeetCount(soln, e); i++ )
      durns.insert(ZorMeetDuration(ZorEventMeet(soln, e, i)));
    EXPECT_EQ(durns, c.final_durns) << c.what;
    ZorSolnDelete(soln);
  }
}

TEST(LayerTreeMakeDeathTest, NodesAlreadyExist)
{
  ZOR_INSTANCE ins = LtInstance(3, {{"E", 1, "", {}, {}}}, "");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = PreparedSoln(ins);
  ZorNodeMake(soln);
  EXPECT_DEATH(ZorLayerTreeMake(soln),
    "ZOR error: ZorLayerTreeMake: nodes already exist");
  ZorSolnDelete(soln);
}

/* Spread events: nodes of events with the same preassigned resources are
   merged; different or no resources keep them apart */
TEST(LayerTreeMake, SpreadMergesNodesOfEqualResources)
{
  struct Case {
    const char *what;
    std::vector<std::string> r1, r2;
    bool merged;
  } cases[] = {
    {"same {A, B}", {"A", "B"}, {"B", "A"}, true},
    {"{A} against {A, B}", {"A"}, {"A", "B"}, false},
    {"none", {}, {}, false},
  };
  for( const Case &c : cases )
  {
    std::string cons = Head("SpreadEventsConstraint", "SP", false, 1) +
      Groups({"G1"}) + "<TimeGroups></TimeGroups></SpreadEventsConstraint>\n";
    ZOR_INSTANCE ins = LtInstance(4,
      {{"E1", 1, "", c.r1, {"G1"}}, {"E2", 1, "", c.r2, {"G1"}}}, cons);
    ASSERT_NE(ins, nullptr) << c.what;
    ZOR_SOLN soln = PreparedSoln(ins);
    ZOR_NODE root = ZorLayerTreeMake(soln);
    ZOR_NODE n1 = ZorMeetNode(ZorEventMeet(soln, EventOf(ins, "E1"), 0));
    ZOR_NODE n2 = ZorMeetNode(ZorEventMeet(soln, EventOf(ins, "E2"), 0));
    EXPECT_EQ(n1 == n2, c.merged) << c.what;
    EXPECT_EQ(ZorNodeChildCount(root), c.merged ? 1 : 2) << c.what;
    ZorSolnDelete(soln);
  }
}

/* An event whose second meet points elsewhere than its first loses that
   assignment, fix included */
TEST(LayerTreeMake, InconsistentAssignmentsAreUndone)
{
  ZOR_INSTANCE ins =
    LtInstance(4, {{"E", 2, "", {}, {}}, {"F", 2, "", {}, {}}}, "");
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = PreparedSoln(ins);
  ZOR_EVENT e = EventOf(ins, "E"), f = EventOf(ins, "F");
  ZOR_MEET m1, m2;
  ASSERT_TRUE(ZorMeetSplit(ZorEventMeet(soln, e, 0), 1, false, &m1, &m2));
  ZOR_MEET cycle = ZorSolnMeet(soln, 0), fm = ZorEventMeet(soln, f, 0);
  ASSERT_TRUE(ZorMeetIsCycleMeet(cycle));
  ASSERT_TRUE(ZorMeetAssign(m1, cycle, 0));
  ASSERT_TRUE(ZorMeetAssign(m2, fm, 0));
  ZorMeetAssignFix(m2);
  ZorLayerTreeMake(soln);
  EXPECT_EQ(ZorMeetAsst(m1), cycle);
  EXPECT_EQ(ZorMeetAsst(m2), nullptr);
  EXPECT_FALSE(ZorMeetAssignIsFixed(m2));
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  The tree on every archive                                                */
/*                                                                           */
/*****************************************************************************/

/* A summary of a built tree: per node (by index) its parent's index, and
   per meet its node's index, duration and target */
std::string TreeSummary(ZOR_SOLN soln)
{
  std::string res;
  for( int i = 0; i < ZorSolnNodeCount(soln); i++ )
  {
    ZOR_NODE n = ZorSolnNode(soln, i);
    res += "n" + std::to_string(i) + "<" +
      (ZorNodeParent(n) == NULL ?
          "-" :
          std::to_string(ZorNodeSolnIndex(ZorNodeParent(n)))) +
      ";";
  }
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    res += "m" + std::to_string(ZorMeetDuration(m)) + "@" +
      (ZorMeetNode(m) == NULL ?
          "-" :
          std::to_string(ZorNodeSolnIndex(ZorMeetNode(m)))) +
      ">" +
      (ZorMeetAsst(m) == NULL ?
          "-" :
          std::to_string(ZorMeetSolnIndex(ZorMeetAsst(m)))) +
      ";";
  }
  return res;
}

class LayerTreeArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(LayerTreeArchiveTest, TreeIsWellFormedAndRepeatable)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  std::string first;
  for( int round = 0; round < 2; round++ )
  {
    ZOR_SOLN soln = PreparedSoln(ins);
    ZOR_NODE root = ZorLayerTreeMake(soln);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ZorNodeParent(root), nullptr);
    int tc = ZorInstanceTimeCount(ins);
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins, i);
      int sum = 0;
      for( int j = 0; j < ZorEventMeetCount(soln, e); j++ )
      {
        ZOR_MEET m = ZorEventMeet(soln, e, j);
        sum += ZorMeetDuration(m);
        EXPECT_LE(ZorMeetDuration(m), tc) << ZorEventId(e);
        /* in a node, or fixed into a meet that is */
        ZOR_MEET x = m;
        while( ZorMeetNode(x) == NULL && ZorMeetAsst(x) != NULL &&
          ZorMeetAssignIsFixed(x) )
          x = ZorMeetAsst(x);
        EXPECT_NE(ZorMeetNode(x), nullptr) << ZorEventId(e);
      }
      EXPECT_EQ(sum, ZorEventDuration(e)) << ZorEventId(e);
    }
    for( int i = 0; i < ZorSolnNodeCount(soln); i++ )
    {
      ZOR_NODE n = ZorSolnNode(soln, i);
      if( n != root )
      {
        EXPECT_NE(ZorNodeParent(n), nullptr) << i;
      }
      for( int j = 0; j < ZorNodeMeetCount(n); j++ )
      {
        ZOR_MEET m = ZorNodeMeet(n, j);
        if( ZorMeetAsst(m) != NULL )
        {
          EXPECT_EQ(ZorMeetNode(ZorMeetAsst(m)), ZorNodeParent(n)) << i;
        }
      }
    }
    std::string summary = TreeSummary(soln);
    if( round == 0 )
      first = summary;
    else
      EXPECT_EQ(summary, first) << "a second build differs";
    ZorSolnDelete(soln);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, LayerTreeArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

} // namespace

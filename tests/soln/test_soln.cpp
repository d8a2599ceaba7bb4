// Tests of the solution object: combined costs, making, deleting and
// reducing solutions, settings, the monitor list and the root group
// monitor and the debug print (a solution of every benchmark archive is
// made in test_soln_read_write.cpp).
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_stats_timer_i.h"
#include "zor/soln/zor_monitor_i.h"

namespace {

/*****************************************************************************/
/*  Fixtures                                                                 */
/*****************************************************************************/

// Instances live until the program ends; keeping them here keeps them
// reachable for the leak checker.
std::vector<ZOR_INSTANCE> kept_instances;

// An instance with the given numbers of times, resources (all of one type)
// and events of duration 1.
ZOR_INSTANCE MakeInstance(const char *id, int times, int resources, int events,
  bool end = true)
{
  // The instance is recorded before anything is added to it, so even one left open (end false)
  // stays reachable for the leak checker.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin(id, NULL);
  kept_instances.push_back(ins);
  // A deque is used rather than a vector because push_back on a deque never relocates existing
  // elements. Each c_str pointer already handed to the library therefore stays valid. Being
  // static, the strings also outlive every instance made here.
  static std::deque<std::string> names; // Ids are not copied; never move
  for( int i = 0; i < times; i++ )
  {
    // Times get the Ids T0, T1, and so on. SmallInstance's six times become T0 to T5.
    names.push_back("T" + std::to_string(i));
    ZOR_TIME t;
    EXPECT_TRUE(ZorTimeMake(ins, names.back().c_str(), NULL, false, &t));
  }
  ZOR_RESOURCE_TYPE rt;
  // All resources share this one type, so each resource made below is a Teacher.
  EXPECT_TRUE(ZorResourceTypeMake(ins, "Teacher", NULL, false, &rt));
  for( int i = 0; i < resources; i++ )
  {
    names.push_back("R" + std::to_string(i));
    ZOR_RESOURCE r;
    EXPECT_TRUE(ZorResourceMake(rt, names.back().c_str(), NULL, NULL, &r));
  }
  for( int i = 0; i < events; i++ )
  {
    names.push_back("E" + std::to_string(i));
    ZOR_EVENT e;
    EXPECT_TRUE(
      ZorEventMake(ins, names.back().c_str(), NULL, NULL, 1, 1, NULL, &e));
  }
  // With end false the instance stays open. SolnMakeDeathTest relies on this to reach the error
  // ZorSolnMake raises on an open instance.
  if( end )
    ZorInstanceMakeEnd(ins, false);
  return ins;
}

ZOR_INSTANCE SmallInstance()
{
  // The static local is built on the first call only and shared by every test in this file. Tests
  // may add solutions to it but must not change the instance itself.
  static ZOR_INSTANCE ins = MakeInstance("Small", 6, 3, 2);
  return ins;
}

// A leaf monitor whose cost the test sets directly. The solution cannot
// delete leaves of this kind itself, so tests remove them first.
ZOR_MONITOR LeafMake(ZOR_SOLN soln, zor_monitor_tag tag)
{
  // The record comes from malloc and is uninitialised until ZorMonitorInitCommonFields sets its
  // common fields for this solution and tag.
  ZOR_MONITOR m = (ZOR_MONITOR) malloc(sizeof(struct zor_monitor_rec));
  ZorMonitorInitCommonFields(m, soln, tag);
  return m;
}

void LeafDelete(ZOR_MONITOR m)
{
  // The leaf is first detached from every parent, so their costs drop its share. It is then taken
  // out of the solution's monitor list, and only then are its parent link array and the record
  // freed.
  ZorMonitorDeleteAllParentMonitors(m);
  ZorSolnDeleteMonitor(ZorMonitorSoln(m), m);
  MArrayFree(m->parent_links);
  free(m);
}

// The print function writes into a POSIX memory stream, and the text is returned as a string. This
// lets tests compare whole outputs exactly, including newlines.
std::string Capture(void (*print)(ZOR_SOLN, int, int, FILE *), ZOR_SOLN soln,
  int verbosity, int indent)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  print(soln, verbosity, indent, fp);
  // fclose must come before buf and len are read, because open_memstream updates them only on a
  // flush or close.
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

/*****************************************************************************/
/*  Combined costs                                                           */
/*****************************************************************************/

struct CmpCase {
  zor_cost c1, c2;
  int sign; // expected sign of ZorCostCmp(c1, c2)
  const char *what;
};

TEST(CostCmp, HardFirstThenSoftWithTheRightSign)
{
  // The cases treat a zor_cost below 2^32 as a soft part only, so two32 - 1 is the largest soft
  // part with a hard part of zero.
  const zor_cost two32 = (zor_cost) 1 << 32;
  const CmpCase cases[] = {
    {ZorCost(0, 900), ZorCost(1, 0), -1, "any hard cost outweighs soft"},
    {ZorCost(3, 4), ZorCost(3, 4), 0, "equal"},
    {ZorCost(3, 4), ZorCost(3, 10), -1, "equal hard, cheaper soft"},
    {3000000000LL, 0, 1, "soft parts 2^31 or more apart"},
    {0, 3000000000LL, -1, "soft parts 2^31 or more apart, reversed"},
    {two32 - 1, 0, 1, "largest soft part against none"},
    {ZorCost(2000000000, 0), ZorCost(-2000000000, 0), 1,
      "hard difference beyond int"},
    {ZorCost(-2000000000, 0), ZorCost(2000000000, 0), -1,
      "hard difference beyond int, reversed"},
  };
  for( const CmpCase &c : cases )
  {
    // ZorCostCmp returns a difference rather than just a sign. The table only checks its sign, and
    // the exact values are checked below.
    int r = ZorCostCmp(c.c1, c.c2);
    // Each int is mapped to -1, 0 or 1. For example, r = 6 gives 1 - 0 = 1 and r = INT_MIN gives 0
    // - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.what << ": " << r;
  }
  // the differences themselves, where they fit
  EXPECT_EQ(ZorCostCmp(ZorCost(3, 10), ZorCost(3, 4)), 6);
  // The hard parts differ, so the result is their difference 5 - 2 = 3, whatever the soft parts
  // are.
  EXPECT_EQ(ZorCostCmp(ZorCost(5, 0), ZorCost(2, 99)), 3);
  // A soft difference of 3,000,000,000 exceeds INT_MAX (2,147,483,647), so the result is clamped
  // to INT_MAX rather than wrapping negative.
  EXPECT_EQ(ZorCostCmp(3000000000LL, 0), INT_MAX);
  // The hard difference -4,000,000,000 lies below INT_MIN, so the result is clamped there and
  // keeps the right sign.
  EXPECT_EQ(ZorCostCmp(ZorCost(-2000000000, 0), ZorCost(2000000000, 0)),
    INT_MIN);
}

TEST(CostShow, SoftCostAfterThePointUpTo99999)
{
  // The shown value is the hard part plus the soft part over 100000, with the soft part capped at
  // 99999 so it never spills into the hard part. For example, ZorCost(2, 100000) shows 2.99999,
  // not 3.00000.
  const struct {
    zor_cost cost;
    const char *shown;
  } cases[] = {
    {ZorCost(0, 0), "0.00000"},
    {ZorCost(0, 42), "0.00042"},
    {ZorCost(1, 5), "1.00005"},
    {ZorCost(2, 99999), "2.99999"},
    {ZorCost(2, 100000), "2.99999"},
    {ZorCost(7, 2000000000), "7.99999"},
  };
  for( const auto &c : cases )
  {
    char buf[40];
    // Printing with exactly five decimals matches the cap of 99999, so every expected string has
    // five digits after the point.
    snprintf(buf, sizeof(buf), "%.5f", ZorCostShow(c.cost));
    EXPECT_STREQ(buf, c.shown);
  }
}

/*****************************************************************************/
/*  Diversifier                                                              */
/*****************************************************************************/

TEST(SolnDiversifier, ChooseTable)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // The expected choices are not simply d mod n. With n = 4, both d = 5 and d = 6 give 1, so the
  // table pins down exact outputs rather than a pattern.
  const struct {
    int d, n, expected;
  } cases[] = {
    {0, 4, 0},
    {1, 4, 1},
    {2, 4, 2},
    {3, 4, 3},
    {4, 4, 0},
    {5, 4, 1},
    {6, 4, 1},
    {7, 4, 2},
    {8, 4, 3},
    {5, 3, 0},
    {0, 7, 0},
    {9, 1, 0},
    {0, 1, 0},
    {7, 2, 1},
    {10, 2, 0},
  };
  for( const auto &c : cases )
  {
    ZorSolnSetDiversifier(soln, c.d);
    EXPECT_EQ(ZorSolnDiversifierChoose(soln, c.n), c.expected)
      << "diversifier " << c.d << ", n " << c.n;
  }
  // The sweep checks only the range: for every n from 1 to 9 and d from 0 to 1000, the choice must
  // lie in [0, n). ASSERT stops at the first bad pair instead of flooding the log.
  for( int n = 1; n <= 9; n++ )
    for( int d = 0; d <= 1000; d++ )
    {
      ZorSolnSetDiversifier(soln, d);
      int r = ZorSolnDiversifierChoose(soln, n);
      ASSERT_TRUE(r >= 0 && r < n) << "diversifier " << d << ", n " << n;
    }
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Making and deleting                                                      */
/*****************************************************************************/

TEST(SolnMake, NewSolutionIsItsOwnRootMonitor)
{
  ZOR_INSTANCE ins = SmallInstance();
  ZOR_SOLN soln = ZorSolnMake(ins);
  // The solution's record begins with its group monitor (soln->gm), so monitor 0 and the solution
  // have the same address. The pointer comparison below relies on this.
  ZOR_MONITOR m = ZorSolnMonitor(soln, 0);

  EXPECT_EQ(ZorSolnInstance(soln), ins);
  // itself, then one timetable per resource and one per event
  EXPECT_EQ(ZorSolnMonitorCount(soln),
    1 + ZorInstanceResourceCount(ins) + ZorInstanceEventCount(ins));
  EXPECT_EQ((void *) m, (void *) soln);
  EXPECT_EQ(ZorMonitorSoln(m), soln);
  EXPECT_EQ(ZorMonitorTag(m), ZOR_GROUP_MONITOR_TAG);
  EXPECT_EQ(ZorMonitorSolnIndex(m), 0);
  EXPECT_STREQ(ZorMonitorLabel(m), "Soln");
  // The root group monitor has sub-tag -1, and 228 and 229 show that -1.0 marks a running time or
  // time limit as not set.
  EXPECT_EQ(ZorGroupMonitorSubTag((ZOR_GROUP_MONITOR) m), -1);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  EXPECT_EQ(ZorSolnChildMonitorCount(soln), 0);
  EXPECT_EQ(ZorSolnDefectCount(soln), 0);

  EXPECT_FALSE(ZorSolnIsPlaceholder(soln));
  EXPECT_FALSE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(ZorSolnInvalidError(soln), nullptr);
  EXPECT_EQ(ZorSolnDescription(soln), nullptr);
  EXPECT_EQ(ZorSolnRunningTime(soln), -1.0f);
  EXPECT_EQ(ZorSolnTimeLimit(soln), -1.0f);
  EXPECT_EQ(ZorSolnDiversifier(soln), 0);
  EXPECT_EQ(ZorSolnGlobalVisitNum(soln), 0);
  EXPECT_EQ(ZorSolnSolnGroupCount(soln), 0);
  EXPECT_FALSE(ZorSolnHasEvenness(soln));
  EXPECT_EQ(ZorSolnEvennessHandler(soln), nullptr);

  // one record per event and per resource, each its own
  std::vector<void *> seen;
  // Event records are collected first and resource records second. The pairwise loop then checks
  // that each is non-null and differs from every earlier one; quadratic work is fine for five
  // records.
  for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    seen.push_back(ZorSolnEventInSoln(soln, i));
  for( int i = 0; i < ZorInstanceResourceCount(ins); i++ )
    seen.push_back(ZorSolnResourceInSoln(soln, i));
  for( size_t i = 0; i < seen.size(); i++ )
  {
    EXPECT_NE(seen[i], nullptr);
    for( size_t j = 0; j < i; j++ )
      EXPECT_NE(seen[i], seen[j]);
  }

  // the first meet is the cycle meet: the whole cycle, fixed at time 0,
  // time i lying in it at offset i
  ASSERT_EQ(ZorSolnMeetCount(soln), 1);
  // With one cycle meet of duration 6 fixed at time 0, each time i maps to that meet at offset i.
  ZOR_MEET cycle_meet = ZorSolnMeet(soln, 0);
  EXPECT_TRUE(ZorMeetIsCycleMeet(cycle_meet));
  EXPECT_EQ(ZorMeetDuration(cycle_meet), ZorInstanceTimeCount(ins));
  EXPECT_TRUE(ZorMeetAssignIsFixed(cycle_meet));
  EXPECT_EQ(ZorMeetAssignedTimeIndex(cycle_meet), 0);
  EXPECT_EQ(ZorMeetSoln(cycle_meet), soln);
  ASSERT_EQ(MArraySize(soln->time_to_cycle_offset), ZorInstanceTimeCount(ins));
  for( int i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    EXPECT_EQ(MArrayGet(soln->time_to_cycle_meet, i), cycle_meet);
    EXPECT_EQ(MArrayGet(soln->time_to_cycle_offset, i), i);
  }

  // the tasks are the cycle tasks, one per resource in resource order
  ASSERT_EQ(ZorSolnTaskCount(soln), ZorInstanceResourceCount(ins));
  // There is one cycle task per resource, and task i is assigned resource i of the instance.
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    EXPECT_TRUE(ZorTaskIsCycleTask(task));
    EXPECT_EQ(ZorTaskSolnIndex(task), i);
    EXPECT_EQ(ZorTaskAsstResource(task), ZorInstanceResource(ins, i));
  }

  // the matching starts off with type 3, weight 0 and the zero domain {0}
  EXPECT_EQ(soln->matching_type, ZOR_MATCHING_ROOT_MEET_ROOT_TASK);
  EXPECT_EQ(soln->matching_weight, 0);
  EXPECT_EQ(soln->matching, nullptr);
  // The zero domain is a one-element array holding the value 0.
  ASSERT_EQ(MArraySize(soln->matching_zero_domain), 1);
  EXPECT_EQ(MArrayGet(soln->matching_zero_domain, 0), 0);
  ZorSolnDelete(soln);
}

TEST(SolnMake, EmptyInstance)
{
  // Being static, the empty instance is built once even when the test is repeated, which keeps
  // kept_instances from growing on each run.
  static ZOR_INSTANCE ins = MakeInstance("Empty", 0, 0, 0);
  ZOR_SOLN soln = ZorSolnMake(ins);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  // With no resources and no events there are no timetable monitors, so the solution itself is the
  // only monitor.
  EXPECT_EQ(ZorSolnMonitorCount(soln), 1);
  EXPECT_EQ(ZorSolnChildMonitorCount(soln), 0);
  // With no times there is no cycle to cover, so no cycle meet is made and both time maps stay
  // empty.
  EXPECT_EQ(ZorSolnMeetCount(soln), 0);
  EXPECT_EQ(ZorSolnTaskCount(soln), 0);
  EXPECT_EQ(MArraySize(soln->time_to_cycle_meet), 0);
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorSolnPackingTimeGroup(soln, 1)), 0);
  EXPECT_EQ(MArraySize(soln->time_to_cycle_offset), 0);
  ZorSolnDelete(soln);
}

TEST(SolnMakeDeathTest, InstanceNotComplete)
{
  // The death test runs the block in a child process. The open instance it makes exists only
  // there, and the child must die with this exact message.
  EXPECT_DEATH(
    {
      ZOR_INSTANCE ins = MakeInstance("Open", 2, 1, 1, false);
      ZorSolnMake(ins);
    },
    "ZOR error: ZorSolnMake called before ZorInstanceMakeEnd");
}

// Several solutions of one instance are independent of each other.
TEST(SolnMake, SeveralSolutionsOfOneInstance)
{
  // Both solutions share the static SmallInstance. Settings changed on one must not show up on the
  // other.
  ZOR_SOLN s1 = ZorSolnMake(SmallInstance());
  ZOR_SOLN s2 = ZorSolnMake(SmallInstance());
  ZorSolnSetDiversifier(s1, 3);
  ZorSolnSetDescription(s2, "second");
  EXPECT_EQ(ZorSolnDiversifier(s2), 0);
  EXPECT_EQ(ZorSolnDescription(s1), nullptr);
  EXPECT_NE(ZorSolnEventInSoln(s1, 0), ZorSolnEventInSoln(s2, 0));
  // Deleting s1 must leave s2's description and records untouched.
  ZorSolnDelete(s1);
  EXPECT_STREQ(ZorSolnDescription(s2), "second");
  ZorSolnDelete(s2);
}

/*****************************************************************************/
/*  Settings and time                                                        */
/*****************************************************************************/

TEST(SolnSettings, DescriptionIsTheSolutionsOwnCopy)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // A writable array lets the test change the caller's text after handing it over.
  char text[] = "first run";
  ZorSolnSetDescription(soln, text);
  // Changing the caller's buffer after the set leaves the stored description as it was, which
  // shows the solution keeps its own copy.
  text[0] = 'X';
  EXPECT_STREQ(ZorSolnDescription(soln), "first run");
  EXPECT_NE(ZorSolnDescription(soln), text);

  // replacing frees the old copy; the new text may be the old one itself
  ZorSolnSetDescription(soln, ZorSolnDescription(soln));
  EXPECT_STREQ(ZorSolnDescription(soln), "first run");
  ZorSolnSetDescription(soln, NULL);
  EXPECT_EQ(ZorSolnDescription(soln), nullptr);
  // The description is left set so that ZorSolnDelete frees it; the leak checker then confirms
  // deletion releases it.
  ZorSolnSetDescription(soln, "kept until deletion");
  ZorSolnDelete(soln);
}

TEST(SolnSettings, RunningTimeBackAndVisits)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // x only serves as an address to store as the back pointer; its value is never read.
  int x;
  ZorSolnSetRunningTime(soln, 12.5f);
  EXPECT_EQ(ZorSolnRunningTime(soln), 12.5f);
  ZorSolnSetRunningTime(soln, -1.0f);
  EXPECT_EQ(ZorSolnRunningTime(soln), -1.0f);
  ZorSolnSetBack(soln, &x);
  EXPECT_EQ(ZorSolnBack(soln), &x);
  // The solution and monitor 0 are one record, so the back pointer set on the solution is also the
  // monitor's back pointer.
  EXPECT_EQ(ZorMonitorBack(ZorSolnMonitor(soln, 0)), &x);

  ZorSolnSetGlobalVisitNum(soln, 41);
  // Setting the visit number to 41 and starting a new visit gives 42.
  ZorSolnNewGlobalVisit(soln);
  EXPECT_EQ(ZorSolnGlobalVisitNum(soln), 42);

  // a monitor visited under the old number is unvisited under the new
  ZOR_MONITOR m = ZorSolnMonitor(soln, 0);
  // The visit stamps the monitor with 42. After the next new visit the global number is 43, so it
  // counts as visited with slack 1 but not with slack 0.
  ZorMonitorVisit(m);
  EXPECT_TRUE(ZorMonitorVisited(m, 0));
  ZorSolnNewGlobalVisit(soln);
  EXPECT_FALSE(ZorMonitorVisited(m, 0));
  EXPECT_TRUE(ZorMonitorVisited(m, 1));
  ZorMonitorUnVisit(m);
  // After UnVisit the monitor's number is 42, one below the global 43.
  EXPECT_EQ(ZorMonitorVisitNum(m), 42);
  ZorSolnDelete(soln);
}

TEST(SolnTime, LimitAndClock)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // Moving the start time back by 10000 seconds makes the clock read at least 10000 without the
  // test sleeping.
  soln->timer->start_sec -= 10000; // as if made long ago
  EXPECT_GE(ZorSolnTimeNow(soln), 10000.0f);
  // The time limit is -1 here, which means no limit, so it is never reached however much time has
  // passed.
  EXPECT_FALSE(ZorSolnTimeLimitReached(soln)); // no limit, however long
  ZorSolnSetTimeLimit(soln, 20000.0f);
  EXPECT_EQ(ZorSolnTimeLimit(soln), 20000.0f);
  EXPECT_FALSE(ZorSolnTimeLimitReached(soln));
  ZorSolnSetTimeLimit(soln, 5000.0f);
  // The limit of 5000 lies below the elapsed 10000 or more, so it is reached. A limit of 0 is
  // reached at once, and -1 switches the limit off again.
  EXPECT_TRUE(ZorSolnTimeLimitReached(soln));
  ZorSolnSetTimeLimit(soln, 0.0f);
  EXPECT_TRUE(ZorSolnTimeLimitReached(soln));
  ZorSolnSetTimeLimit(soln, -1.0f);
  EXPECT_FALSE(ZorSolnTimeLimitReached(soln));
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Placeholder and invalid solutions                                        */
/*****************************************************************************/

TEST(SolnReduce, PlaceholderKeepsCostAndSettings)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // The group monitor has sub-tag 7 and is linked under the root, so the reduction has a real
  // child to remove.
  ZOR_GROUP_MONITOR gm = ZorGroupMonitorMake(soln, 7, "Some group");
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), (ZOR_MONITOR) gm);
  ZorSolnSetDescription(soln, "kept");
  ZorSolnSetRunningTime(soln, 3.5f);
  ZorSolnSetDiversifier(soln, 4);
  // The cost is set directly, with no leaf behind it, because the reduction is expected to keep
  // the cost even though every monitor that could explain it goes away.
  soln->gm.head.cost = ZorCost(2, 7); // as its monitors would have it

  // Reducing to a placeholder removes every monitor except the solution itself, along with all
  // meets, tasks, nodes and taskings. The description, running time, diversifier and instance are
  // kept.
  ZorSolnReduceToPlaceholder(soln);
  EXPECT_TRUE(ZorSolnIsPlaceholder(soln));
  EXPECT_FALSE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(2, 7));
  EXPECT_EQ(ZorSolnMonitorCount(soln), 1);
  EXPECT_EQ(ZorSolnChildMonitorCount(soln), 0);
  EXPECT_EQ(ZorSolnDefectCount(soln), 0);
  EXPECT_EQ(ZorSolnMeetCount(soln), 0);
  EXPECT_EQ(ZorSolnTaskCount(soln), 0);
  EXPECT_EQ(ZorSolnNodeCount(soln), 0);
  EXPECT_EQ(ZorSolnTaskingCount(soln), 0);
  EXPECT_STREQ(ZorSolnDescription(soln), "kept");
  EXPECT_EQ(ZorSolnRunningTime(soln), 3.5f);
  EXPECT_EQ(ZorSolnDiversifier(soln), 4);
  EXPECT_EQ(ZorSolnInstance(soln), SmallInstance());

  YatErrorRecord ke = YatErrorMake(3, 4, "bad solution");
  // Reducing a placeholder to invalid keeps it a placeholder and stores this error record.
  // ZorSolnInvalidError then returns the same record, and the cost stays unchanged.
  ZorSolnReduceToInvalid(soln, ke);
  EXPECT_TRUE(ZorSolnIsInvalid(soln));
  EXPECT_TRUE(ZorSolnIsPlaceholder(soln));
  EXPECT_EQ(ZorSolnInvalidError(soln), ke);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(2, 7));
  ZorSolnDelete(soln);
}

TEST(SolnReduce, InvalidReducesToPlaceholderFirst)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // The group monitor is made but not linked to any parent; the invalid reduction still removes
  // it, leaving only the solution in the monitor list.
  ZorGroupMonitorMake(soln, 0, NULL);
  ZorSolnReduceToInvalid(soln, YatErrorMake(1, 1, "unreadable"));
  EXPECT_TRUE(ZorSolnIsPlaceholder(soln));
  EXPECT_TRUE(ZorSolnIsInvalid(soln));
  EXPECT_EQ(ZorSolnMonitorCount(soln), 1);
  ZorSolnDelete(soln);
}

TEST(SolnReduceDeathTest, MisuseIsFatal)
{
  const struct {
    void (*run)();
    const char *message;
  } cases[] = {
    {[] {
       // Each lambda captures nothing, so it converts to the plain function pointer the table
       // holds. EXPECT_DEATH runs it in a child process.
       ZOR_SOLN soln = ZorSolnMake(SmallInstance());
       ZorSolnReduceToPlaceholder(soln);
       ZorSolnReduceToPlaceholder(soln);
     },
      "ZorSolnReduceToPlaceholder:  soln is already a placeholder"},
    {[] {
       ZOR_SOLN soln = ZorSolnMake(SmallInstance());
       ZorSolnReduceToInvalid(soln, YatErrorMake(1, 1, "a"));
       ZorSolnReduceToInvalid(soln, YatErrorMake(1, 1, "b"));
     },
      "ZorSolnReduceToInvalid:  soln is already invalid"},
    {[] {
       ZOR_SOLN soln = ZorSolnMake(SmallInstance());
       ZorSolnReduceToInvalid(soln, NULL);
     },
      "ZorSolnReduceToInvalid:  ke == NULL"},
  };
  for( const auto &c : cases )
    EXPECT_DEATH(c.run(), std::string("ZOR error: ") + c.message);
}

/*****************************************************************************/
/*  Solution groups                                                          */
/*****************************************************************************/

TEST(SolnSolnGroups, GroupsInOrderAndLeftOnDelete)
{
  // The archive, instance and result of adding the instance are static, so a repeated run does not
  // add the instance to the archive twice.
  static ZOR_ARCHIVE archive = ZorArchiveMake("Archive", NULL);
  static ZOR_INSTANCE ins = MakeInstance("InArchive", 2, 1, 1);
  static bool added = ZorArchiveAddInstance(archive, ins);
  ASSERT_TRUE(added);
  ZOR_SOLN_GROUP g[3];
  const char *ids[3] = {"G0", "G1", "G2"};
  for( int i = 0; i < 3; i++ )
    ASSERT_TRUE(ZorSolnGroupMake(archive, ids[i], NULL, &g[i]));

  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_SOLN other = ZorSolnMake(ins);
  for( int i = 0; i < 3; i++ )
    ZorSolnGroupAddSoln(g[i], soln);
  // other belongs to G1 only. The final checks use this to show that deleting soln removes only
  // soln from G1.
  ZorSolnGroupAddSoln(g[1], other);
  ASSERT_EQ(ZorSolnSolnGroupCount(soln), 3);

  // leaving the middle group keeps the order of the others
  ZorSolnGroupDeleteSoln(g[1], soln);
  ASSERT_EQ(ZorSolnSolnGroupCount(soln), 2);
  EXPECT_EQ(ZorSolnSolnGroup(soln, 0), g[0]);
  EXPECT_EQ(ZorSolnSolnGroup(soln, 1), g[2]);
  // Deleting a group that the solution no longer belongs to is fatal.
  EXPECT_DEATH(ZorSolnDeleteSolnGroup(soln, g[1]),
    "ZOR error: ZorSolnDeleteSolnGroup internal error");

  // deleting the solution takes it out of every group holding it
  ZorSolnDelete(soln);
  for( int i = 0; i < 3; i++ )
    EXPECT_EQ(ZorSolnGroupSolnCount(g[i]), i == 1 ? 1 : 0);
  ZorSolnDelete(other);
  EXPECT_EQ(ZorSolnGroupSolnCount(g[1]), 0);
}

/*****************************************************************************/
/*  Monitors of the solution and the root group monitor                      */
/*****************************************************************************/

TEST(SolnMonitors, ListKeepsIndexesByLastIntoGap)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  // For SmallInstance, n0 is 1 + 3 + 2 = 6: the solution, three resource timetables and two event
  // timetables.
  int n0 = ZorSolnMonitorCount(soln); // the solution and its timetables
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 1, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 2, "g2");
  ZOR_GROUP_MONITOR g3 = ZorGroupMonitorMake(soln, 3, "g3");
  ASSERT_EQ(ZorSolnMonitorCount(soln), n0 + 3);
  // New monitors are appended, so g1, g2 and g3 sit at n0, n0 + 1 and n0 + 2.
  EXPECT_EQ(ZorMonitorSolnIndex((ZOR_MONITOR) g2), n0 + 1);

  // Deleting g1 at n0 moves the last monitor, g3 from n0 + 2, into the gap, while g2 keeps n0 + 1.
  // Indexes stay dense, but their order is not kept.
  ZorGroupMonitorDelete(g1);
  ASSERT_EQ(ZorSolnMonitorCount(soln), n0 + 2);
  EXPECT_EQ(ZorSolnMonitor(soln, n0), (ZOR_MONITOR) g3);
  EXPECT_EQ(ZorMonitorSolnIndex((ZOR_MONITOR) g3), n0);
  EXPECT_EQ(ZorSolnMonitor(soln, n0 + 1), (ZOR_MONITOR) g2);
  // Every monitor's stored index must equal its position in the list after the move.
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
    EXPECT_EQ(ZorMonitorSolnIndex(ZorSolnMonitor(soln, i)), i);

  // deleting the solution deletes the group monitors it still holds
  ZorSolnDelete(soln);
}

TEST(SolnMonitors, CostsReachTheSolutionAlongEveryPath)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, 0, "g");
  ZOR_MONITOR leaf = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g);
  ZorGroupMonitorAddChildMonitor(g, leaf);
  // The leaf is now reached from the root both through g and directly, which gives two paths.
  ZorGroupMonitorAddChildMonitor(root, leaf);
  EXPECT_EQ(ZorMonitorPathCount(leaf, ZorSolnAsMonitor(soln)), 2);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  EXPECT_EQ(ZorSolnDefectCount(soln), 0);

  // The leaf's change reaches the root once per path, so (1,3) arrives twice and the solution
  // costs (2,6).
  ZorMonitorChangeCost(leaf, ZorCost(1, 3));
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(2, 6));
  EXPECT_EQ(ZorSolnDefectCount(soln), 2); // g and the leaf itself
  // The root's children are g and the leaf; a child linked by two paths is still one child.
  EXPECT_EQ(ZorSolnChildMonitorCount(soln), 2);

  ZorMonitorChangeCost(leaf, ZorCost(0, 5)); // stays a defect
  // (0,5) along two paths gives (0,10).
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 10));
  EXPECT_EQ(ZorSolnDefectCount(soln), 2);

  // With the link through g gone, the leaf reaches the root only directly, so the cost halves to
  // (0,5) and g drops out of the defects.
  ZorGroupMonitorDeleteChildMonitor(g, leaf); // g's cost falls to 0
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(0, 5));
  ASSERT_EQ(ZorSolnDefectCount(soln), 1);
  EXPECT_EQ(ZorSolnDefect(soln, 0), leaf);

  ZorMonitorChangeCost(leaf, 0);
  EXPECT_EQ(ZorSolnCost(soln), 0);
  EXPECT_EQ(ZorSolnDefectCount(soln), 0);
  LeafDelete(leaf);
  ZorSolnDelete(soln);
}

TEST(SolnMonitors, BypassAndDeleteAllGroupMonitorsKeepsTheCost)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  int n0 = ZorSolnMonitorCount(soln); // the solution and its timetables
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 1, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 2, "g2");
  // The leaves have two different tags, so that cost by type has one tag with costs and one
  // without.
  ZOR_MONITOR a = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZOR_MONITOR b = LeafMake(soln, ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG);
  ZOR_MONITOR c = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g1);
  ZorGroupMonitorAddChildMonitor(g1, a);
  ZorGroupMonitorAddChildMonitor(g1, b);
  ZorGroupMonitorAddChildMonitor(g1, (ZOR_MONITOR) g2);
  ZorGroupMonitorAddChildMonitor(g2, c);
  // Leaf a reaches the root through g1, and c through g2 and then g1, so the root's cost is (1,0)
  // + (0,3) = (1,3).
  ZorMonitorChangeCost(a, ZorCost(1, 0));
  ZorMonitorChangeCost(c, ZorCost(0, 3));
  ASSERT_EQ(ZorSolnCost(soln), ZorCost(1, 3));

  int count;
  // The sum covers leaves with this tag, a and c, and count is 2. Leaf b has its tag but cost 0
  // and is not counted, and group monitors are never counted even when they carry cost.
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_AVOID_CLASHES_MONITOR_TAG, &count),
    ZorCost(1, 3));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG, &count),
    0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ZorSolnCostByType(soln, ZOR_GROUP_MONITOR_TAG, &count), 0);
  EXPECT_EQ(count, 0);

  // g1 and g2 are removed and a, b and c are linked straight to the root. The monitor count is n0
  // plus the three leaves, while the cost, the two defects (a and c) and the three children all
  // follow from the leaves alone.
  ZorSolnBypassAndDeleteAllGroupMonitors(soln);
  EXPECT_EQ(ZorSolnMonitorCount(soln), n0 + 3);
  EXPECT_EQ(ZorSolnCost(soln), ZorCost(1, 3));
  EXPECT_EQ(ZorSolnDefectCount(soln), 2);
  EXPECT_EQ(ZorSolnChildMonitorCount(soln), 3);
  for( ZOR_MONITOR m : {a, b, c} )
  {
    EXPECT_EQ(ZorMonitorParentMonitorCount(m), 1);
    EXPECT_EQ(ZorMonitorParentMonitor(m, 0), root);
  }
  for( ZOR_MONITOR m : {a, b, c} )
    LeafDelete(m);
  // Detaching the leaves removes their costs from the root, so nothing is left.
  EXPECT_EQ(ZorSolnCost(soln), 0);
  ZorSolnDelete(soln);
}

TEST(SolnMonitors, TraceRecordsEachChangedChildOnce)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_MONITOR a = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZOR_MONITOR b = LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG);
  ZorGroupMonitorAddChildMonitor(root, a);
  ZorGroupMonitorAddChildMonitor(root, b);
  // Leaf a costs 4 before the trace begins, which is what its initial cost in the trace must show.
  ZorMonitorChangeCost(a, 4);

  ZOR_TRACE t = ZorTraceMake(root);
  ZorTraceBegin(t);
  // The trace's initial cost is the root's cost when the trace began.
  EXPECT_EQ(ZorTraceInitCost(t), 4);
  ZorMonitorChangeCost(a, 9);
  ZorMonitorChangeCost(b, 2);
  // Leaf a is recorded once, at its first change, with the cost 4 it had then. Returning to that
  // cost does not remove it from the trace.
  ZorMonitorChangeCost(a, 4); // back where it was: still recorded
  ZorTraceEnd(t);
  ZorMonitorChangeCost(b, 0); // after the end: not recorded
  ASSERT_EQ(ZorTraceMonitorCount(t), 2);
  EXPECT_EQ(ZorTraceMonitor(t, 0), a);
  EXPECT_EQ(ZorTraceMonitorInitCost(t, 0), 4);
  EXPECT_EQ(ZorTraceMonitor(t, 1), b);
  EXPECT_EQ(ZorTraceMonitorInitCost(t, 1), 0);

  LeafDelete(a);
  LeafDelete(b);
  // The trace is begun again so that deleting the solution while traced is refused. Each death
  // test runs in a child, so the trace here stays open.
  ZorTraceBegin(t);
  EXPECT_DEATH(ZorSolnDelete(soln),
    "ZOR error: ZorSolnDoDelete:  soln is currently being traced");
  EXPECT_DEATH(ZorTraceBegin(t),
    "ZOR error: ZorTraceBegin called twice with no intervening ZorTraceEnd");
  ZorTraceDelete(t); // ends it first, then recycles it
  // Deleting the trace takes it off the root's trace list.
  EXPECT_EQ(MArraySize(soln->gm.traces), 0);
  // The next trace made on the root reuses the deleted record.
  EXPECT_EQ(ZorTraceMake(root), t);
  ZorTraceDelete(t);
  ZorSolnDelete(soln);
}

// The trace's set of seen monitors grows while a trace is under way and is
// emptied by the next begin: a child must still be recorded once, at its
// first change, however many children came before it, and a recycled trace
// must start from nothing.
TEST(SolnMonitors, TraceOfManyChildrenRecordsEachOnceAcrossGrowthAndReuse)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  // There are 300 children so that the set of seen monitors must grow while this one trace is
  // under way.
  const int n = 300;
  std::vector<ZOR_MONITOR> leaves;
  for( int i = 0; i < n; i++ )
  {
    leaves.push_back(LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG));
    ZorGroupMonitorAddChildMonitor(root, leaves.back());
  }
  ZOR_TRACE t = ZorTraceMake(root);
  ZorTraceBegin(t);
  for( int i = 0; i < n; i++ )
  { // each leaf, then again every earlier one
    // Step i gives leaves[i] its first change, because i / 2 < i for every i > 0, and then changes
    // leaves[i / 2] again. For i = 0 both calls hit leaf 0, so the first changes run 0, 1, 2 and
    // so on, and each is recorded with initial cost 0.
    ZorMonitorChangeCost(leaves[i], i + 1);
    ZorMonitorChangeCost(leaves[i / 2], i + 2);
  }
  ZorTraceEnd(t);
  ASSERT_EQ(ZorTraceMonitorCount(t), n);
  for( int i = 0; i < n; i++ )
  {
    EXPECT_EQ(ZorTraceMonitor(t, i), leaves[i]) << "position " << i;
    EXPECT_EQ(ZorTraceMonitorInitCost(t, i), 0) << "position " << i;
  }
  ZorTraceDelete(t);

  ZOR_TRACE u = ZorTraceMake(root);
  EXPECT_EQ(u, t); // the recycled trace
  ZorTraceBegin(u);
  // Leaf 7 was last set in the loop at i = 15 (15 / 2 = 7) to 17. Leaf 250 was last set at i = 250
  // to 251, since i / 2 = 250 would need i = 500.
  ZorMonitorChangeCost(leaves[7], 1);
  ZorMonitorChangeCost(leaves[250], 1);
  ZorMonitorChangeCost(leaves[7], 2);
  ZorTraceEnd(u);
  ASSERT_EQ(ZorTraceMonitorCount(u), 2);
  EXPECT_EQ(ZorTraceMonitor(u, 0), leaves[7]);
  EXPECT_EQ(ZorTraceMonitorInitCost(u, 0), 17); // last set at i = 15
  EXPECT_EQ(ZorTraceMonitor(u, 1), leaves[250]);
  EXPECT_EQ(ZorTraceMonitorInitCost(u, 1), 251);
  ZorTraceDelete(u);
  for( ZOR_MONITOR m : leaves )
    LeafDelete(m);
  ZorSolnDelete(soln);
}

// Traces checked against a plain record of what reached their group
// monitor since they began: a random run of cost changes, traces begun and
// ended (several at once on one group monitor, overlapping) and children
// added and removed, with one child linked twice to the same parent. Each
// case may start the group monitor's trace clock near its wrap round.
struct TraceRunCase {
  // seed feeds rand, and clock is the value g's trace clock starts from.
  unsigned seed;
  uint32_t clock;
};

class TraceRunTest : public ::testing::TestWithParam<TraceRunCase> {};

TEST_P(TraceRunTest, TracesRecordWhatReachedTheirGroupSinceTheyBegan)
{
  const TraceRunCase &tc = GetParam();
  SCOPED_TRACE("seed " + std::to_string(tc.seed));
  srand(tc.seed);
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, 0, "g");
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g);
  // The trace clock is set directly. In the two cases near UINT32_MAX it wraps round while traces
  // begin and end.
  g->trace_clock = tc.clock;

  /* the model: each leaf's parents (a parent twice for a double link),
     every cost, and what each active trace has recorded */
  const int n = 6;
  std::vector<ZOR_MONITOR> leaves;
  std::vector<std::vector<ZOR_GROUP_MONITOR>> parents(n);
  std::vector<zor_cost> cost(n, 0);
  zor_cost g_cost = 0;
  for( int i = 0; i < n; i++ )
  {
    leaves.push_back(LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG));
    ZorGroupMonitorAddChildMonitor(g, leaves[i]);
    parents[i].push_back(g);
  }
  // Leaf 1 is linked to g a second time, so each of its changes reaches g twice.
  ZorGroupMonitorAddChildMonitor(g, leaves[1]);
  parents[1].push_back(g);
  // Leaf 0 is also a direct child of the root, so its changes reach both g and the root.
  ZorGroupMonitorAddChildMonitor(root, leaves[0]);
  parents[0].push_back(root);
  struct Rec {
    ZOR_TRACE t;
    ZOR_GROUP_MONITOR gm;
    std::vector<std::pair<ZOR_MONITOR, zor_cost>> seen;
  };
  std::vector<Rec> active;
  // This models a trace: each active trace on gm records m once, at the first change heard, with
  // m's cost before that change.
  auto hear = [&](ZOR_GROUP_MONITOR gm, ZOR_MONITOR m, zor_cost old) {
    for( Rec &r : active )
      if( r.gm == gm &&
        std::find_if(r.seen.begin(), r.seen.end(),
          [&](const std::pair<ZOR_MONITOR, zor_cost> &x) {
            return x.first == m;
          }) == r.seen.end() )
        r.seen.push_back({m, old});
  };
  /* a change of d reaching gm from m, then from g on to the root */
  auto reach = [&](ZOR_GROUP_MONITOR gm, ZOR_MONITOR m, zor_cost old,
                 zor_cost d) {
    // A change reaching g also reaches the root as a change of g, so traces on the root hear g
    // with g's cost before d is added.
    hear(gm, m, old);
    if( gm == g )
    {
      // For the doubly linked leaf 1, reach runs twice per change. The second time, root traces
      // have already seen g, so only g_cost moves.
      hear(root, (ZOR_MONITOR) g, g_cost);
      g_cost += d;
    }
  };
  auto finish = [&](size_t k) {
    // The record is copied before erase, since erasing invalidates references into active.
    Rec r = active[k];
    active.erase(active.begin() + k);
    ZorTraceEnd(r.t);
    ASSERT_EQ(ZorTraceMonitorCount(r.t), (int) r.seen.size());
    for( size_t j = 0; j < r.seen.size(); j++ )
    {
      EXPECT_EQ(ZorTraceMonitor(r.t, (int) j), r.seen[j].first) << j;
      EXPECT_EQ(ZorTraceMonitorInitCost(r.t, (int) j), r.seen[j].second) << j;
    }
    ZorTraceDelete(r.t);
  };

  for( int step = 0; step < 3000; step++ )
  {
    SCOPED_TRACE("step " + std::to_string(step));
    // op 0 to 4 changes a cost (half the steps), 5 begins a trace, 6 ends one, 7 moves a leaf in
    // or out of g, and 8 and 9 do nothing.
    int op = rand() % 10, i = rand() % n;
    if( op < 5 )
    { // a leaf's cost changes, perhaps to what it was
      zor_cost c = rand() % 4;
      // An unchanged cost reaches no parent, so no trace hears it.
      if( c != cost[i] )
        for( ZOR_GROUP_MONITOR p : parents[i] )
          reach(p, leaves[i], cost[i], c - cost[i]);
      ZorMonitorChangeCost(leaves[i], c);
      cost[i] = c;
    }
    else if( op == 5 && active.size() < 4 )
    { // a trace begins, mostly on g
      Rec r;
      // About one trace in four is begun on the root rather than on g.
      r.gm = rand() % 4 == 0 ? root : g;
      r.t = ZorTraceMake(r.gm);
      ZorTraceBegin(r.t);
      active.push_back(r);
    }
    else if( op == 6 && !active.empty() )
      finish(rand() % active.size());
    else if( op == 7 && i >= 2 )
    { // a leaf leaves g or joins it again (never the doubly linked one)
      auto pos = std::find(parents[i].begin(), parents[i].end(), g);
      if( pos != parents[i].end() )
      {
        // Removing a leaf with cost sends minus that cost to g. A leaf with zero cost sends
        // nothing, so no trace hears it.
        if( cost[i] > 0 )
          reach(g, leaves[i], cost[i], -cost[i]);
        ZorGroupMonitorDeleteChildMonitor(g, leaves[i]);
        parents[i].erase(pos);
      }
      else
      {
        ZorGroupMonitorAddChildMonitor(g, leaves[i]);
        if( cost[i] > 0 )
          reach(g, leaves[i], 0, cost[i]);
        parents[i].push_back(g);
      }
    }
    // After each step g's real cost must match the model's running sum.
    ASSERT_EQ(ZorMonitorCost((ZOR_MONITOR) g), g_cost);
  }
  // Traces still open are ended newest first, and each is checked against its model.
  while( !active.empty() )
    finish(active.size() - 1);
  for( ZOR_MONITOR m : leaves )
    LeafDelete(m);
  ZorSolnDelete(soln);
}

// The cases are named Seed1, Seed2, Seed3ClockNearWrap and Seed4ClockNearWrap.
INSTANTIATE_TEST_SUITE_P(SolnMonitors, TraceRunTest,
  ::testing::Values(TraceRunCase{1, 0}, TraceRunCase{2, 0},
    TraceRunCase{3, UINT32_MAX - 40}, TraceRunCase{4, UINT32_MAX - 1}),
  [](const ::testing::TestParamInfo<TraceRunCase> &info) {
    return "Seed" + std::to_string(info.param.seed) +
      (info.param.clock > 0 ? "ClockNearWrap" : "");
  });

// Defect lists and costs checked against a plain model along a chain of
// groups: leaves under g1, g1 under g2 through its own link, g2 under the
// solution, and g1 also straight under the solution, so that a change
// climbs one parent at a time and also fans out. Many leaves make g1's
// defect list grow while changes are under way, and a trace on g2 is
// begun and ended along the run.
TEST(SolnMonitors, DefectListsFollowEveryChangeAlongAChainOfGroups)
{
  // A fixed seed makes every run follow the same sequence of changes.
  srand(7);
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g1 = ZorGroupMonitorMake(soln, 0, "g1");
  ZOR_GROUP_MONITOR g2 = ZorGroupMonitorMake(soln, 0, "g2");
  ZorGroupMonitorAddChildMonitor(g2, (ZOR_MONITOR) g1);
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g2);
  // g1 reaches the root directly and through g2, so the root's cost is twice the sum of the
  // leaves.
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g1);
  const int n = 60;
  std::vector<ZOR_MONITOR> leaves;
  std::vector<zor_cost> cost(n, 0);
  // The model removes a defect by moving the last one into its place, so its order must match the
  // list's exactly.
  std::vector<ZOR_MONITOR> defects; // g1's, as the list keeps them
  for( int i = 0; i < n; i++ )
  {
    leaves.push_back(LeafMake(soln, ZOR_AVOID_CLASHES_MONITOR_TAG));
    ZorGroupMonitorAddChildMonitor(g1, leaves[i]);
  }
  ZOR_TRACE t = NULL;
  for( int step = 0; step < 3000; step++ )
  {
    int i = rand() % n;
    // The new cost is 0 with chance one in three, and otherwise 1 to 4.
    zor_cost c = rand() % 3 == 0 ? 0 : 1 + rand() % 4;
    // A trace on g2 is open from step 100 to step 400 of every 500, so changes run both with and
    // without it.
    if( step % 500 == 100 )
    {
      t = ZorTraceMake(g2);
      ZorTraceBegin(t);
    }
    else if( step % 500 == 400 )
    {
      ZorTraceEnd(t);
      ZorTraceDelete(t);
      t = NULL;
    }
    ZorMonitorChangeCost(leaves[i], c);
    if( cost[i] == 0 && c > 0 )
      defects.push_back(leaves[i]);
    else if( cost[i] > 0 && c == 0 )
    {
      auto pos = std::find(defects.begin(), defects.end(), leaves[i]);
      *pos = defects.back();
      defects.pop_back();
    }
    cost[i] = c;
    zor_cost sum = 0;
    for( zor_cost x : cost )
      sum += x;
    ASSERT_EQ(ZorMonitorCost((ZOR_MONITOR) g1), sum);
    ASSERT_EQ(ZorMonitorCost((ZOR_MONITOR) g2), sum);
    ASSERT_EQ(ZorSolnCost(soln), 2 * sum);
    // When any leaf costs something, the root's defects are exactly g1 and g2.
    ASSERT_EQ(ZorSolnDefectCount(soln), sum > 0 ? 2 : 0);
    ASSERT_EQ(ZorGroupMonitorDefectCount(g1), (int) defects.size());
    for( int j = 0; j < (int) defects.size(); j++ )
      ASSERT_EQ(ZorGroupMonitorDefect(g1, j), defects[j]) << "step " << step;
  }
  if( t != NULL )
  {
    ZorTraceEnd(t);
    ZorTraceDelete(t);
  }
  for( ZOR_MONITOR m : leaves )
    LeafDelete(m);
  ZorSolnDelete(soln);
}

TEST(SolnMonitorsDeathTest, CyclesAndDeletingTheSolutionAreRefused)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZOR_GROUP_MONITOR root = ZorSolnAsGroupMonitor(soln);
  ZOR_GROUP_MONITOR g = ZorGroupMonitorMake(soln, 0, "g");
  ZorGroupMonitorAddChildMonitor(root, (ZOR_MONITOR) g);
  const char *cycle =
    "ZOR error: ZorGroupMonitorAddChildMonitor: operation would cause a "
    "monitor cycle";
  // Linking the solution under g, which is itself under the root, would close a cycle, and so
  // would linking g under itself.
  EXPECT_DEATH(ZorGroupMonitorAddChildMonitor(g, (ZOR_MONITOR) soln), cycle);
  EXPECT_DEATH(ZorGroupMonitorAddChildMonitor(g, (ZOR_MONITOR) g), cycle);
  EXPECT_DEATH(ZorGroupMonitorDelete(root),
    "ZOR error: ZorGroupMonitorDelete:  gm is soln");
  // Asking whether a group monitor is attached is fatal; the question is refused for group
  // monitors.
  EXPECT_DEATH(ZorMonitorAttachedToSoln((ZOR_MONITOR) g),
    "ZOR error: ZorMonitorAttachedToSoln: m is a group monitor");
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Debug print                                                              */
/*****************************************************************************/

// An instance Id longer than 200 characters is cut in the header, where a
// huge Id would otherwise flood every trace; the written solution keeps it.
TEST(SolnDebug, LongInstanceIdIsCutInTheHeaderOnly)
{
  static std::deque<std::string> ids; // Ids are not copied; never move
  for( size_t len : {200, 201, 100000} )
  {
    // Each Id has len characters ending in Z, so cutting at 200 characters drops the Z from the
    // longer ones.
    ids.push_back(std::string(len - 1, 'i') + "Z");
    const std::string &id = ids.back();
    ZOR_SOLN soln = ZorSolnMake(MakeInstance(id.c_str(), 2, 1, 1));
    // An Id of exactly 200 characters is shown whole, while 201 or more is cut to its first 200
    // followed by "...".
    std::string shown = len <= 200 ? id : id.substr(0, 200) + "...";
    // Verbosity 1 with indent -1 gives a single line with no newline.
    EXPECT_EQ(Capture(ZorSolnDebug, soln, 1, -1),
      "[ Soln (instance \"" + shown + "\", diversifier 0, cost 0.00000) ]")
      << len;

    char *buf = NULL;
    size_t buf_len = 0;
    FILE *fp = open_memstream(&buf, &buf_len);
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorSolnWrite(soln, false, kf);
    YatFileFree(kf);
    fclose(fp);
    std::string written(buf, buf_len);
    free(buf);
    // The written solution refers to the instance by its full Id, however long.
    EXPECT_NE(written.find("Reference=\"" + id + "\""), std::string::npos)
      << len;
    ZorSolnDelete(soln);
  }
}

TEST(SolnDebug, HeaderTableAndClosingLine)
{
  ZOR_SOLN soln = ZorSolnMake(SmallInstance());
  ZorSolnSetDiversifier(soln, 3);
  // Verbosity 0 prints nothing at all.
  EXPECT_EQ(Capture(ZorSolnDebug, soln, 0, 0), "");
  EXPECT_EQ(Capture(ZorSolnDebug, soln, 1, -1),
    "[ Soln (instance \"Small\", diversifier 3, cost 0.00000) ]");
  // Indent 2 puts two spaces before the header and before the closing bracket, which goes on its
  // own line.
  EXPECT_EQ(Capture(ZorSolnDebug, soln, 1, 2),
    "  [ Soln (instance \"Small\", diversifier 3, cost 0.00000)\n  ]\n");

  ZOR_MONITOR leaf = LeafMake(soln, ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG);
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), leaf);
  ZorMonitorChangeCost(leaf, ZorCost(1, 20));
  // Verbosity 2 adds a table naming monitor types with a Total line, but no defect list.
  std::string s = Capture(ZorSolnDebug, soln, 2, 0);
  EXPECT_EQ(s.rfind("[ Soln (instance \"Small\", diversifier 3, "
                    "cost 1.00020)\n",
              0),
    0u)
    << s;
  EXPECT_NE(s.find("LimitBusyTimesMonitor"), std::string::npos) << s;
  EXPECT_NE(s.find("Total"), std::string::npos) << s;
  EXPECT_EQ(s.find("defects:"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 2), "]\n");
  LeafDelete(leaf);

  // Verbosity 4 adds the defect list and the event and resource timetable monitors, such as E0 and
  // R2.
  s = Capture(ZorSolnDebug, soln, 4, 0);
  EXPECT_NE(s.find("  defects:\n"), std::string::npos) << s;
  EXPECT_NE(s.find("[ Event Monitor \"E0\""), std::string::npos) << s;
  EXPECT_NE(s.find("[ Resource R2"), std::string::npos) << s;
  ZorSolnDelete(soln);
}

} // namespace

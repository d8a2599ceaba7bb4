/*
 * test_cycle_meet.cpp - the per-time cycle meet tables, their upkeep when
 * cycle meets are split and merged, and the division of the initial cycle
 * meet into blocks that no meet can cross.
 */
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "zor/zor.h"

namespace {

/* Instances keep the Id texts they are given, and live for the whole run:
   their Ids are kept here. */
const char *Keep(const std::string &id)
{
  static std::deque<std::string> ids;
  ids.push_back(id);
  return ids.back().c_str();
}

/* An instance of n times "t0" .. "t<n-1>", completed after build has added
   its events and constraints (times[i] is time i). */
ZOR_INSTANCE MakeInstance(int n,
  const std::function<void(ZOR_INSTANCE, std::vector<ZOR_TIME> &)> &build)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("CycleMeets", NULL);
  std::vector<ZOR_TIME> times(n);
  for( int i = 0; i < n; i++ )
  {
    EXPECT_TRUE(
      ZorTimeMake(ins, Keep("t" + std::to_string(i)), NULL, false, &times[i]));
  }
  build(ins, times);
  ZorInstanceMakeEnd(ins, false);
  return ins;
}

ZOR_EVENT Event(ZOR_INSTANCE ins, const char *id, int duration,
  ZOR_TIME preassigned = NULL)
{
  ZOR_EVENT e;
  EXPECT_TRUE(
    ZorEventMake(ins, id, NULL, NULL, duration, duration, preassigned, &e));
  return e;
}

/* A required link events constraint over one group holding events. */
void Link(ZOR_INSTANCE ins, const std::vector<ZOR_EVENT> &events)
{
  ZOR_EVENT_GROUP eg;
  ZOR_LINK_EVENTS_CONSTRAINT c;
  static int count = 0;
  std::string id = "link" + std::to_string(count++);
  EXPECT_TRUE(ZorEventGroupMake(ins, ZOR_EVENT_GROUP_KIND_ORDINARY,
    Keep(id + "g"), NULL, &eg));
  for( ZOR_EVENT e : events )
    ZorEventGroupAddEvent(eg, e);
  EXPECT_TRUE(ZorLinkEventsConstraintMake(ins, Keep(id), NULL, true, 1,
    ZOR_LINEAR_COST_FUNCTION, &c));
  ZorLinkEventsConstraintAddEventGroup(c, eg);
}

/* A prefer times constraint of e (for meets of duration, 0 for all)
   allowing the given starting times. */
void PreferTimes(ZOR_INSTANCE ins, ZOR_EVENT e, int duration, int weight,
  const std::vector<ZOR_TIME> &starts)
{
  ZOR_PREFER_TIMES_CONSTRAINT c;
  static int count = 0;
  std::string id = "prefer" + std::to_string(count++);
  EXPECT_TRUE(ZorPreferTimesConstraintMake(ins, Keep(id), NULL, false, weight,
    ZOR_LINEAR_COST_FUNCTION, duration, &c));
  ZorPreferTimesConstraintAddEvent(c, e);
  for( ZOR_TIME t : starts )
    ZorPreferTimesConstraintAddTime(c, t);
}

/* The durations of the solution's cycle meets in time order, read through
   the per-time tables, checking that they cover the times without gaps
   and that every offset matches. */
std::vector<int> Blocks(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  std::vector<int> res;
  int i = 0, n = ZorInstanceTimeCount(ins);
  while( i < n )
  {
    ZOR_TIME t = ZorInstanceTime(ins, i);
    ZOR_MEET cm = ZorSolnTimeCycleMeet(soln, t);
    EXPECT_TRUE(ZorMeetIsCycleMeet(cm));
    EXPECT_EQ(ZorSolnTimeCycleMeetOffset(soln, t), 0) << "time " << i;
    EXPECT_EQ(ZorMeetAsstTime(cm), t) << "time " << i;
    for( int j = 0; j < ZorMeetDuration(cm); j++ )
    {
      ZOR_TIME tj = ZorInstanceTime(ins, i + j);
      EXPECT_EQ(ZorSolnTimeCycleMeet(soln, tj), cm) << "time " << i + j;
      EXPECT_EQ(ZorSolnTimeCycleMeetOffset(soln, tj), j) << "time " << i + j;
    }
    res.push_back(ZorMeetDuration(cm));
    i += ZorMeetDuration(cm);
  }
  return res;
}

int CycleMeetCount(ZOR_SOLN soln)
{
  int res = 0;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
    if( ZorMeetIsCycleMeet(ZorSolnMeet(soln, i)) )
      res++;
  return res;
}

} // namespace

TEST(CycleMeetTables, NewSolutionHasOneCycleMeetOverEveryTime)
{
  ZOR_INSTANCE ins = MakeInstance(5,
    [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) { Event(ins, "e", 1); });
  ZOR_SOLN soln = ZorSolnMake(ins);
  EXPECT_EQ(Blocks(soln), std::vector<int>({5}));
  EXPECT_EQ(ZorSolnTimeCycleMeetOffset(soln, ZorInstanceTime(ins, 4)), 4);
  ZorSolnDelete(soln);
}

/* Splitting and merging cycle meets keeps the tables: every time maps to
   the cycle meet holding it at its offset there. */
TEST(CycleMeetTables, FollowSplitAndMerge)
{
  ZOR_INSTANCE ins = MakeInstance(6,
    [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) { Event(ins, "e", 1); });
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_MEET whole = ZorSolnTimeCycleMeet(soln, ZorInstanceTime(ins, 0));
  ZOR_MEET m1, m2, m3, m4, res;
  ASSERT_TRUE(ZorMeetSplit(whole, 2, false, &m1, &m2));
  EXPECT_EQ(Blocks(soln), std::vector<int>({2, 4}));
  ASSERT_TRUE(ZorMeetSplit(m2, 3, false, &m3, &m4));
  EXPECT_EQ(Blocks(soln), std::vector<int>({2, 3, 1}));
  EXPECT_EQ(ZorSolnTimeCycleMeet(soln, ZorInstanceTime(ins, 5)), m4);

  /* merging the first two: the later times move to the first at offsets
     after its old duration */
  ASSERT_TRUE(ZorMeetMerge(m1, m3, false, &res));
  EXPECT_EQ(Blocks(soln), std::vector<int>({5, 1}));
  EXPECT_EQ(ZorSolnTimeCycleMeet(soln, ZorInstanceTime(ins, 3)), res);
  ZorSolnDelete(soln);
}

/* Each case builds an instance of `times` times and expects the blocks
   that ZorSolnSplitCycleMeet leaves. */
struct SplitCase {
  const char *name;
  int times;
  std::function<void(ZOR_INSTANCE, std::vector<ZOR_TIME> &)> build;
  std::vector<int> blocks;
};

class SplitCycleMeetTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCycleMeetTest, LeavesTheExpectedBlocks)
{
  const SplitCase &c = GetParam();
  ZOR_SOLN soln = ZorSolnMake(MakeInstance(c.times, c.build));
  ZorSolnSplitCycleMeet(soln);
  EXPECT_EQ(Blocks(soln), c.blocks);
  EXPECT_EQ(CycleMeetCount(soln), (int) c.blocks.size());
  ZorSolnDelete(soln);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCycleMeetTest,
  ::testing::Values(SplitCase{"AllDurationOne", 4,
                      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
                        Event(ins, "a", 1);
                        Event(ins, "b", 1);
                      },
                      {1, 1, 1, 1}},
    SplitCase{"NoEvents", 3, [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {},
      {1, 1, 1}},
    SplitCase{"OneEventOfDurationTwo", 5,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) { Event(ins, "a", 2); },
      {5}},
    SplitCase{"PreferredStartsForThatDuration", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        PreferTimes(ins, Event(ins, "a", 2), 2, 1, {t[0], t[2], t[4]});
      },
      {2, 2, 2}},
    SplitCase{"PreferredStartsForEveryDuration", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        PreferTimes(ins, Event(ins, "a", 2), 0, 1, {t[0], t[2], t[4]});
      },
      {2, 2, 2}},
    /* a constraint of another duration or of weight 0 does not apply */
    SplitCase{"PreferredStartsForOtherDuration", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        PreferTimes(ins, Event(ins, "a", 2), 1, 1, {t[0], t[2], t[4]});
      },
      {6}},
    SplitCase{"PreferTimesOfWeightZero", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        PreferTimes(ins, Event(ins, "a", 2), 2, 0, {t[0], t[2], t[4]});
      },
      {6}},
    SplitCase{"PreassignedEventKeepsItsTimesTogether", 8,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        Event(ins, "p", 3, t[4]);
      },
      {1, 1, 1, 1, 3, 1}},
    /* linked to the preassigned event, an unpreassigned event contributes
     nothing; on its own it would keep the whole cycle together */
    SplitCase{"LinkedToPreassignedEvent", 8,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        ZOR_EVENT p = Event(ins, "p", 3, t[4]);
        Link(ins, {Event(ins, "q", 3), p});
      },
      {1, 1, 1, 1, 3, 1}},
    SplitCase{"UnlinkedBesidePreassignedEvent", 8,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        Event(ins, "p", 3, t[4]);
        Event(ins, "q", 3);
      },
      {8}},
    /* a linked class takes the prefer times of all its events */
    SplitCase{"LinkedClassSharesPreferTimes", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        ZOR_EVENT a = Event(ins, "a", 2), b = Event(ins, "b", 2);
        PreferTimes(ins, a, 0, 1, {t[0], t[2], t[4]});
        PreferTimes(ins, b, 0, 1, {t[0], t[1], t[2], t[4]});
        Link(ins, {a, b});
      },
      {2, 2, 2}},
    SplitCase{"RequiredSplitToDurationOne", 5,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        ZOR_SPLIT_EVENTS_CONSTRAINT c;
        EXPECT_TRUE(ZorSplitEventsConstraintMake(ins, "split", NULL, true, 1,
          ZOR_LINEAR_COST_FUNCTION, 1, 1, 0, 10, &c));
        ZorSplitEventsConstraintAddEvent(c, Event(ins, "a", 3));
      },
      {1, 1, 1, 1, 1}},
    /* the largest duration of a class is what may run on */
    SplitCase{"SplitToDurationTwoAtTwoStarts", 6,
      [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {
        ZOR_SPLIT_EVENTS_CONSTRAINT c;
        ZOR_EVENT a = Event(ins, "a", 4);
        EXPECT_TRUE(ZorSplitEventsConstraintMake(ins, "split2", NULL, true, 1,
          ZOR_LINEAR_COST_FUNCTION, 1, 2, 0, 10, &c));
        ZorSplitEventsConstraintAddEvent(c, a);
        PreferTimes(ins, a, 0, 1, {t[1], t[4]});
      },
      {1, 2, 1, 2}}),
  [](const ::testing::TestParamInfo<SplitCase> &info) {
    return std::string(info.param.name);
  });

TEST(SplitCycleMeet, InstanceWithoutTimesIsLeftUnchanged)
{
  ZOR_SOLN soln = ZorSolnMake(
    MakeInstance(0, [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) {}));
  ZorSolnSplitCycleMeet(soln);
  EXPECT_EQ(ZorSolnMeetCount(soln), 0);
  ZorSolnDelete(soln);
}

TEST(SplitCycleMeetDeathTest, RefusesACycleAlreadySplit)
{
  ZOR_INSTANCE ins = MakeInstance(4,
    [](ZOR_INSTANCE ins, std::vector<ZOR_TIME> &t) { Event(ins, "a", 1); });
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_MEET m1, m2;
  ASSERT_TRUE(ZorMeetSplit(ZorSolnMeet(soln, 0), 1, false, &m1, &m2));
  EXPECT_DEATH(ZorSolnSplitCycleMeet(soln),
    "ZorSolnSplitCycleMeet: no single initial cycle meet");
  ZorSolnDelete(soln);
}

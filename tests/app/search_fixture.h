/*
 * search_fixture.h - small instances for the tests of the move step and
 * the metaheuristics, built through the engine's constructors: times
 * T0, T1, ...; teachers A, B, C, ...; events of duration 1, each with its
 * preassigned teachers, open teacher slots and an optional soft preferred
 * time; and optionally an assign resource constraint on the open slots,
 * an assign time constraint on every event (hard) and avoid clashes on
 * every teacher (hard).  Instances live until the program ends, as
 * instances do.
 */
#ifndef ZOR_TEST_SEARCH_FIXTURE_H
#define ZOR_TEST_SEARCH_FIXTURE_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "zor/zor.h"

namespace search_test {

/* The instance keeps the Ids it is given; they live as long as it does. */
inline const char *Keep(const std::string &s)
{
  return (new std::string(s))->c_str();
}

struct EventDef {
  std::vector<int> teachers; /* preassigned teachers, by index */
  int open = 0;              /* teacher slots without a preassignment */
  int prefer = -1;           /* preferred time (soft), -1 for none */
  int weight = 0;            /* its weight */
};

struct Options {
  bool assignResource = false; /* assign resource on the open slots */
  bool assignTime = false;     /* assign time on every event, hard */
  bool clashes = false;        /* avoid clashes on every teacher, hard */
};

struct Built {
  ZOR_INSTANCE ins = NULL;
  std::vector<ZOR_TIME> times;
  std::vector<ZOR_RESOURCE> teachers;
  std::vector<ZOR_EVENT> events;
};

inline Built Build(int times, int teachers, const std::vector<EventDef> &events,
  const Options &opt = Options())
{
  static int serial = 0;
  Built b;
  std::string id = "S" + std::to_string(++serial);
  b.ins = ZorInstanceMakeBegin(Keep(id), NULL);
  for( int i = 0; i < times; i++ )
  {
    ZOR_TIME t;
    std::string tid = "T" + std::to_string(i);
    EXPECT_TRUE(ZorTimeMake(b.ins, Keep(tid), Keep(tid), false, &t));
    b.times.push_back(t);
  }
  ZOR_RESOURCE_TYPE rt;
  EXPECT_TRUE(ZorResourceTypeMake(b.ins, "Teacher", "Teacher", false, &rt));
  for( int i = 0; i < teachers; i++ )
  {
    ZOR_RESOURCE r;
    std::string rid(1, (char) ('A' + i));
    EXPECT_TRUE(ZorResourceMake(rt, Keep(rid), Keep(rid), NULL, &r));
    b.teachers.push_back(r);
  }

  ZOR_ASSIGN_RESOURCE_CONSTRAINT ar = NULL;
  ZOR_ASSIGN_TIME_CONSTRAINT at = NULL;
  if( opt.assignResource )
  {
    EXPECT_TRUE(ZorAssignResourceConstraintMake(b.ins, "AR", "AR", false, 1,
      ZOR_LINEAR_COST_FUNCTION, "Open", &ar));
  }
  if( opt.assignTime )
  {
    EXPECT_TRUE(ZorAssignTimeConstraintMake(b.ins, "AT", "AT", true, 1,
      ZOR_LINEAR_COST_FUNCTION, &at));
  }
  for( size_t i = 0; i < events.size(); i++ )
  {
    const EventDef &s = events[i];
    ZOR_EVENT e;
    ZOR_EVENT_RESOURCE er;
    std::string eid = "E" + std::to_string(i);
    EXPECT_TRUE(
      ZorEventMake(b.ins, Keep(eid), Keep(eid), NULL, 1, 1, NULL, &e));
    b.events.push_back(e);
    for( size_t k = 0; k < s.teachers.size(); k++ )
      EXPECT_TRUE(ZorEventResourceMake(e, rt, b.teachers[s.teachers[k]],
        Keep("Fixed" + std::to_string(k)), 1, &er));
    for( int k = 0; k < s.open; k++ )
    {
      EXPECT_TRUE(ZorEventResourceMake(e, rt, NULL,
        k == 0 ? "Open" : Keep("Open" + std::to_string(k)), 1, &er));
      if( ar != NULL && k == 0 )
        ZorAssignResourceConstraintAddEvent(ar, e);
    }
    if( at != NULL )
      ZorAssignTimeConstraintAddEvent(at, e);
    if( s.prefer >= 0 )
    {
      ZOR_PREFER_TIMES_CONSTRAINT pt;
      std::string pid = "PT" + std::to_string(i);
      EXPECT_TRUE(ZorPreferTimesConstraintMake(b.ins, Keep(pid), Keep(pid),
        false, s.weight, ZOR_LINEAR_COST_FUNCTION, 0, &pt));
      ZorPreferTimesConstraintAddEvent(pt, e);
      ZorPreferTimesConstraintAddTime(pt, b.times[s.prefer]);
    }
  }
  if( opt.clashes )
  {
    ZOR_AVOID_CLASHES_CONSTRAINT ac;
    EXPECT_TRUE(ZorAvoidClashesConstraintMake(b.ins, "AC", "AC", true, 1,
      ZOR_LINEAR_COST_FUNCTION, &ac));
    for( ZOR_RESOURCE r : b.teachers )
      ZorAvoidClashesConstraintAddResource(ac, r);
  }
  ZorInstanceMakeEnd(b.ins, false);
  return b;
}

/* The meet of event i (each event has one). */
inline ZOR_MEET MeetOf(ZOR_SOLN soln, const Built &b, int i)
{
  return ZorEventMeet(soln, b.events[i], 0);
}

/* The index of the meet of event i in the solution's meet list. */
inline int MeetIndex(ZOR_SOLN soln, const Built &b, int i)
{
  ZOR_MEET meet = MeetOf(soln, b, i);
  for( int k = 0; k < ZorSolnMeetCount(soln); k++ )
    if( ZorSolnMeet(soln, k) == meet )
      return k;
  ADD_FAILURE() << "meet of E" << i << " not in the solution";
  return -1;
}

/* A solution with every meet and task, the preassigned teachers
   assigned, and event i's meet at time timeOf[i] (none when -1 or beyond
   the list). */
inline ZOR_SOLN MakeSoln(const Built &b, const std::vector<int> &timeOf)
{
  ZOR_EVENT problem = NULL;
  ZOR_SOLN soln = ZorSolnMake(b.ins);
  EXPECT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZorSolnAssignPreassignedResources(soln, NULL);
  for( size_t i = 0; i < timeOf.size() && i < b.events.size(); i++ )
    if( timeOf[i] >= 0 )
    {
      EXPECT_TRUE(
        ZorMeetMoveTime(MeetOf(soln, b, (int) i), b.times[timeOf[i]]));
    }
  return soln;
}

/* What the solution assigns, one line per event: its time and the
   teachers of its tasks ('-' for none). */
inline std::string Content(ZOR_SOLN soln, const Built &b)
{
  std::string res;
  for( size_t i = 0; i < b.events.size(); i++ )
  {
    ZOR_MEET meet = MeetOf(soln, b, (int) i);
    ZOR_TIME t = ZorMeetAsstTime(meet);
    res += "E" + std::to_string(i) + "@" + (t == NULL ? "-" : ZorTimeId(t));
    for( int k = 0; k < ZorMeetTaskCount(meet); k++ )
    {
      ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(meet, k));
      res += std::string(" ") + (r == NULL ? "-" : ZorResourceId(r));
    }
    res += "\n";
  }
  return res;
}

/* The (hard, soft) of a cost, for messages and comparisons. */
inline std::pair<int, int> HS(zor_cost c)
{
  return std::make_pair(ZorHardCost(c), ZorSoftCost(c));
}

/* Captures what f writes to the standard output. */
template <typename F> std::string CaptureOut(F f)
{
  fflush(stdout);
  ::testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

} // namespace search_test

#endif

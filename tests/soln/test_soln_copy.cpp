/*
 * test_soln_copy.cpp - copying solutions: the copy equals its source
 * record for record, the two change independently, the copy owns the
 * groups its source made for itself (so it outlives its source), and the
 * refusals.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <algorithm>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"
#include "zor/soln/zor_kernel_i.h"
#include "tests/support/xhstt_data.h"
#include "tests/support/soln_fixture.h"

namespace {

using zor_test::Capture;

std::string WriteSoln(ZOR_SOLN soln)
{
  return Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorSolnWrite(soln, true, kf);
    YatFileFree(kf);
  });
}

/* Everything of a solution that a copy must repeat, in list order: each
   meet (event, duration, target's index and offset, time, fixed, domain
   size, bounds), each task (meet index, type, event resource, target's
   index, resource, domain size, bounds), the cycle meet tables and the
   cost. */
std::string State(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  std::string res;
  for( int i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    ZOR_EVENT e = ZorMeetEvent(m);
    ZOR_TIME t = ZorMeetAsstTime(m);
    EXPECT_EQ(ZorMeetSoln(m), soln);
    EXPECT_EQ(ZorMeetSolnIndex(m), i);
    res += "meet " + std::string(e != NULL ? ZorEventId(e) : "cycle") + " d" +
      std::to_string(ZorMeetDuration(m)) + " -> " +
      (ZorMeetAsst(m) != NULL ?
          std::to_string(ZorMeetSolnIndex(ZorMeetAsst(m))) + "+" +
            std::to_string(ZorMeetAsstOffset(m)) :
          "-") +
      " @" + (t != NULL ? ZorTimeId(t) : "-") +
      (ZorMeetAssignIsFixed(m) ? " fixed" : "") + " dom " +
      (ZorMeetDomain(m) != NULL ?
          std::to_string(ZorTimeGroupTimeCount(ZorMeetDomain(m))) :
          "auto") +
      " bounds " + std::to_string(ZorMeetMeetBoundCount(m)) + " tasks";
    for( int j = 0; j < ZorMeetTaskCount(m); j++ )
      res += " " + std::to_string(ZorTaskSolnIndex(ZorMeetTask(m, j)));
    res += "\n";
  }
  for( int i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    ZOR_TASK task = ZorSolnTask(soln, i);
    ZOR_RESOURCE r = ZorTaskAsstResource(task);
    ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
    EXPECT_EQ(ZorTaskSoln(task), soln);
    res += "task " + std::to_string(i) + " meet " +
      (ZorTaskMeet(task) != NULL ?
          std::to_string(ZorMeetSolnIndex(ZorTaskMeet(task))) :
          "-") +
      " " + ZorResourceTypeId(ZorTaskResourceType(task)) + " er " +
      (er != NULL && ZorEventResourceRole(er) != NULL ?
          std::string(ZorEventResourceRole(er)) :
          "-") +
      " -> " +
      (ZorTaskAsst(task) != NULL ?
          std::to_string(ZorTaskSolnIndex(ZorTaskAsst(task))) :
          "-") +
      " holds " + (r != NULL ? ZorResourceId(r) : "-") + " dom " +
      std::to_string(ZorResourceGroupResourceCount(ZorTaskDomain(task))) +
      " bounds " + std::to_string(ZorTaskTaskBoundCount(task)) +
      (ZorTaskAssignIsFixed(task) ? " fixed" : "") + "\n";
  }
  for( int i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    ZOR_TIME t = ZorInstanceTime(ins, i);
    res += "time " + std::to_string(i) + " in " +
      std::to_string(ZorMeetSolnIndex(ZorSolnTimeCycleMeet(soln, t))) + "+" +
      std::to_string(ZorSolnTimeCycleMeetOffset(soln, t)) + "\n";
  }
  res += "cost " + std::to_string(ZorSolnCost(soln)) + " monitors " +
    std::to_string(ZorSolnMonitorCount(soln)) + " nodes " +
    std::to_string(ZorSolnNodeCount(soln)) + "\n";
  return res;
}

/* Six times t0 .. t5; teachers A, B, C; events E (duration 2, teacher
   role "T") and F (duration 1 at preassigned time t3, teacher role "T"
   preassigned A). */
struct Fixture {
  ZOR_INSTANCE ins;
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE a, b, c;
  ZOR_EVENT e, f;
  ZOR_TIME t[6];
};

void Build(Fixture &f)
{
  static const char *const ids[] = {"t0", "t1", "t2", "t3", "t4", "t5"};
  ZOR_EVENT_RESOURCE er;
  f.ins = ZorInstanceMakeBegin("Copy", NULL);
  for( int i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, ids[i], NULL, false, &f.t[i]));
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Teacher", NULL, false, &f.teacher));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "A", NULL, NULL, &f.a));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "B", NULL, NULL, &f.b));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "C", NULL, NULL, &f.c));
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 2, 2, NULL, &f.e));
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, NULL, "T", 2, &er));
  EXPECT_TRUE(ZorEventMake(f.ins, "F", NULL, NULL, 1, 1, f.t[3], &f.f));
  EXPECT_TRUE(ZorEventResourceMake(f.f, f.teacher, f.a, "T", 1, &er));
  ZorInstanceMakeEnd(f.ins, false);
}

const Fixture &Small()
{
  return zor_test::BuiltOnce(&Build);
}

class SolnCopyTest : public zor_test::SolnTest<Fixture, Small> {
protected:
  /* A completed solution with E's meet at t0 holding B. */
  void SetUp() override
  {
    ZOR_EVENT e;
    SolnTest::SetUp();
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &e));
    ZorSolnAssignPreassignedTimes(soln);
    ZorSolnAssignPreassignedResources(soln, NULL);
    ASSERT_TRUE(ZorMeetAssignTime(EMeet(soln), f.t[0]));
    ASSERT_TRUE(ZorTaskAssignResource(ZorMeetTask(EMeet(soln), 0), f.b));
  }

  ZOR_MEET EMeet(ZOR_SOLN s) { return ZorEventMeet(s, f.e, 0); }

  /* Which times E's meet may move to and which teachers its task may be
   assigned to after unassignment ("1" for yes), in index order. */
  std::string Checks(ZOR_SOLN s)
  {
    std::string res = "times ";
    for( int i = 0; i < 6; i++ )
      res += ZorMeetMoveTimeCheck(EMeet(s), f.t[i]) ? "1" : "0";
    res += " teachers";
    ZOR_TASK task = ZorMeetTask(EMeet(s), 0);
    ZOR_RESOURCE held = ZorTaskAsstResource(task);
    EXPECT_TRUE(ZorTaskUnAssignResource(task));
    res += " ";
    for( ZOR_RESOURCE r : {f.a, f.b, f.c} )
      res += ZorTaskAssignResourceCheck(task, r) ? "1" : "0";
    EXPECT_TRUE(ZorTaskAssignResource(task, held));
    return res;
  }
};

} // namespace

TEST_F(SolnCopyTest, CopyRepeatsItsSourceRecordForRecord)
{
  ZorSolnSetDiversifier(soln, 7);
  ZorSolnSetTimeLimit(soln, 100.0f);
  ZorSolnSetRunningTime(soln, 3.5f);
  ZOR_SOLN copy = ZorSolnCopy(soln);
  EXPECT_EQ(ZorSolnInstance(copy), f.ins);
  EXPECT_EQ(State(copy), State(soln));
  EXPECT_EQ(WriteSoln(copy), WriteSoln(soln));
  EXPECT_EQ(ZorSolnDiversifier(copy), 7);
  EXPECT_EQ(ZorSolnTimeLimit(copy), 100.0f);
  EXPECT_EQ(ZorSolnRunningTime(copy), 3.5f);
  EXPECT_EQ(ZorSolnSolnGroupCount(copy), 0);
  EXPECT_EQ(ZorPathCount(ZorSolnMainPath(copy)), 0);
  /* the event and resource records follow the copied meets and tasks */
  EXPECT_EQ(ZorEventMeetCount(copy, f.e), 1);
  EXPECT_EQ(ZorMeetSoln(EMeet(copy)), copy);
  EXPECT_EQ(ZorResourceAssignedTaskCount(copy, f.b), 1);
  EXPECT_EQ(ZorTaskSoln(ZorResourceAssignedTask(copy, f.b, 0)), copy);
  ZorSolnDelete(copy);
}

/* Copying again, and copying a copy, give the same: no copy link is left
   behind by a copy. */
TEST_F(SolnCopyTest, CopiesOfCopiesAndRepeatedCopies)
{
  ZOR_SOLN c1 = ZorSolnCopy(soln), c2 = ZorSolnCopy(soln);
  ZOR_SOLN c3 = ZorSolnCopy(c1);
  EXPECT_NE(c1, c2);
  EXPECT_EQ(State(c2), State(soln));
  EXPECT_EQ(State(c3), State(soln));
  ZorSolnDelete(c1);
  ZorSolnDelete(c2);
  EXPECT_EQ(State(c3), State(soln));
  ZorSolnDelete(c3);
}

TEST_F(SolnCopyTest, CopyAndSourceChangeIndependently)
{
  std::string before = State(soln);
  ZOR_SOLN copy = ZorSolnCopy(soln);

  /* changing the copy leaves the source alone */
  ASSERT_TRUE(ZorMeetMoveTime(EMeet(copy), f.t[4]));
  ASSERT_TRUE(ZorTaskMoveResource(ZorMeetTask(EMeet(copy), 0), f.c));
  EXPECT_EQ(State(soln), before);
  std::string copy_state = State(copy);
  EXPECT_NE(copy_state, before);

  /* and the other way round */
  ZorMeetUnAssignTime(EMeet(soln));
  ZorMeetDelete(EMeet(soln));
  EXPECT_EQ(State(copy), copy_state);
  ZorSolnDelete(copy);
}

/* Marks of the source are not copied: undoing one leaves the copy. */
TEST_F(SolnCopyTest, SourceMarksStayWithTheSource)
{
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorMeetMoveTime(EMeet(soln), f.t[2]));
  ZOR_SOLN copy = ZorSolnCopy(soln);
  std::string copy_state = State(copy);
  EXPECT_EQ(ZorPathCount(ZorSolnMainPath(copy)), 0);
  ZorMarkEnd(mark, true);
  EXPECT_STREQ(ZorTimeId(ZorMeetAsstTime(EMeet(soln))), "t0");
  EXPECT_EQ(State(copy), copy_state);
  EXPECT_STREQ(ZorTimeId(ZorMeetAsstTime(EMeet(copy))), "t2");

  /* the copy keeps its own undo log */
  ZOR_MARK mark2 = ZorMarkBegin(copy);
  ASSERT_TRUE(ZorMeetMoveTime(EMeet(copy), f.t[4]));
  ZorMarkEnd(mark2, true);
  EXPECT_EQ(State(copy), copy_state);
  ZorSolnDelete(copy);
}

/* The groups the source made for itself are rebuilt for the copy, so the
   copy is whole after its source is deleted: bounds of meets and tasks
   built on solution-made groups, and the packing cache. */
TEST_F(SolnCopyTest, CopyOutlivesItsSourceAndItsGroups)
{
  ZOR_TIME_GROUP tg, packing;
  ZOR_RESOURCE_GROUP rg;
  ZOR_MEET_BOUND mb;
  ZOR_TASK_BOUND tb;

  ZorSolnTimeGroupBegin(soln);
  ZorSolnTimeGroupAddTime(soln, f.t[0]);
  ZorSolnTimeGroupAddTime(soln, f.t[1]);
  ZorSolnTimeGroupAddTime(soln, f.t[4]);
  tg = ZorSolnTimeGroupEnd(soln);
  mb = ZorMeetBoundMake(soln, false, tg);
  ASSERT_TRUE(ZorMeetAddMeetBound(EMeet(soln), mb));

  ZorSolnResourceGroupBegin(soln, f.teacher);
  ZorSolnResourceGroupAddResource(soln, f.b);
  ZorSolnResourceGroupAddResource(soln, f.c);
  rg = ZorSolnResourceGroupEnd(soln);
  tb = ZorTaskBoundMake(soln, rg);
  ASSERT_TRUE(ZorTaskAddTaskBound(ZorMeetTask(EMeet(soln), 0), tb));
  packing = ZorSolnPackingTimeGroup(soln, 2);
  ASSERT_NE(packing, (ZOR_TIME_GROUP) NULL);

  std::string checks = Checks(soln);
  EXPECT_EQ(checks, "times 010010 teachers 011");
  std::string state = State(soln);
  std::string text = WriteSoln(soln);
  ZOR_SOLN copy = ZorSolnCopy(soln);
  ZorSolnDelete(soln);
  soln = NULL;

  /* everything the copy refers to is its own */
  EXPECT_EQ(State(copy), state);
  EXPECT_EQ(WriteSoln(copy), text);
  ZOR_MEET meet = EMeet(copy);
  ASSERT_EQ(ZorMeetMeetBoundCount(meet), 1);
  ZOR_TIME_GROUP dft = ZorMeetBoundDefaultTimeGroup(ZorMeetMeetBound(meet, 0));
  EXPECT_EQ(ZorTimeGroupTimeCount(dft), 3);
  EXPECT_TRUE(ZorTimeGroupContains(dft, f.t[4]));
  ZOR_TASK task = ZorMeetTask(meet, 0);
  EXPECT_EQ(ZorResourceGroupResourceCount(ZorTaskDomain(task)), 2);
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorSolnPackingTimeGroup(copy, 2)), 5);

  /* and the copy's bounds still rule its meets and tasks */
  EXPECT_EQ(Checks(copy), checks);
  EXPECT_TRUE(ZorMeetMoveTime(meet, f.t[4]));
  ZorSolnDelete(copy);
}

/* Refusals, each with its message. */
TEST_F(SolnCopyTest, RefusesWhileAGroupIsUnderConstruction)
{
  ZorSolnTimeGroupBegin(soln);
  EXPECT_DEATH(ZorSolnCopy(soln),
    "ZorSolnCopy called while time group under construction");
  ZorSolnTimeGroupEnd(soln);
  ZorSolnResourceGroupBegin(soln, f.teacher);
  EXPECT_DEATH(ZorSolnCopy(soln),
    "ZorSolnCopy called while resource group under construction");
  ZorSolnResourceGroupEnd(soln);
  ZorSolnEventGroupBegin(soln);
  EXPECT_DEATH(ZorSolnCopy(soln),
    "ZorSolnCopy called while event group under construction");
  ZorSolnEventGroupEnd(soln);
}

TEST_F(SolnCopyTest, RefusesPlaceholdersAndInvalidSolutions)
{
  ZorSolnReduceToPlaceholder(soln);
  EXPECT_DEATH(ZorSolnCopy(soln),
    "ZorSolnCopy cannot copy:  soln is a placeholder");
  ZorSolnReduceToInvalid(soln, YatErrorMake(1, 1, "%s", "bad"));
  EXPECT_DEATH(ZorSolnCopy(soln), "ZorSolnCopy cannot copy:  soln is invalid");
}

/*****************************************************************************/
/*                                                                           */
/*  A benchmark solution                                                     */
/*                                                                           */
/*****************************************************************************/

/* A published solution is copied, its source deleted, and the copy then
   changed at random (fixed seed) against a second copy kept as a check:
   undoing the changes brings the copy back to the check copy. */
TEST(SolnCopyBenchmark, CopyOfAPublishedSolution)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance2.xml");
  std::string file = zor_test::XhsttPath("BrazilInstance2.xml");
  FILE *fp = fopen(file.c_str(), "r");
  ASSERT_NE(fp, (FILE *) NULL) << file;
  ZOR_ARCHIVE archive;
  YatErrorRecord ke = NULL;
  ASSERT_TRUE(ZorArchiveRead(fp, &archive, &ke, true, false, NULL, NULL, NULL));
  fclose(fp);
  ZOR_SOLN src = ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
  ZOR_SOLN work = ZorSolnCopy(src);
  std::string state = State(src), text = WriteSoln(src);
  EXPECT_EQ(State(work), state);
  ZOR_SOLN check = ZorSolnCopy(work);
  ZorSolnDelete(src);
  EXPECT_EQ(WriteSoln(work), text);

  unsigned seed = 12345;
  SCOPED_TRACE("seed " + std::to_string(seed));
  srand(seed);
  ZOR_INSTANCE ins = ZorSolnInstance(work);
  ZOR_MARK mark = ZorMarkBegin(work);
  int moved = 0;
  for( int i = 0; i < 200; i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(work, rand() % ZorSolnMeetCount(work));
    ZOR_TIME t = ZorInstanceTime(ins, rand() % ZorInstanceTimeCount(ins));
    if( !ZorMeetIsCycleMeet(meet) && ZorMeetMoveTime(meet, t) )
      moved++;
  }
  EXPECT_GT(moved, 0);
  EXPECT_NE(State(work), state);
  EXPECT_EQ(State(check), state);
  ZorMarkEnd(mark, true);
  EXPECT_EQ(State(work), state);
  EXPECT_EQ(WriteSoln(work), text);
  ZorSolnDelete(work);
  ZorSolnDelete(check);
}

/*
 * soln_fixture.h - what the solution tests' small fixtures share: Ids with
 * static storage, the teachers and room of the task tests, a fixture
 * instance built once on first use, and a test over a new solution of it,
 * deleted when the test ends.
 *
 * A test file declares its own record F (ZOR_INSTANCE ins and the times,
 * resources and events its tests name) and a function that builds it.
 */
#ifndef ZOR_TEST_SOLN_FIXTURE_H
#define ZOR_TEST_SOLN_FIXTURE_H

#include <gtest/gtest.h>
#include "zor/zor.h"

namespace zor_test {

/* Time Ids "T0" .. "T9": the instance keeps the Ids it is given, it does
   not copy them. */
inline const char *const kTimeIds[] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6",
  "T7", "T8", "T9"};

/* The fixture record F, built by build on first use; the instance lives
   until the program ends, as instances do. */
template <typename F> const F &BuiltOnce(void (*build)(F &f))
{
  static F *f = nullptr;
  if( f == nullptr )
  {
    f = new F();
    build(*f);
  }
  return *f;
}

/* Resource types "Teacher" and "Room"; teachers A, B and C, with groups
   AB and BC; room R. */
struct TeachersAndRoom {
  ZOR_RESOURCE_TYPE teacher, room;
  ZOR_RESOURCE a, b, c, r;
  ZOR_RESOURCE_GROUP ab, bc;
};

inline void AddTeachersAndRoom(ZOR_INSTANCE ins, TeachersAndRoom &f)
{
  EXPECT_TRUE(ZorResourceTypeMake(ins, "Teacher", NULL, false, &f.teacher));
  EXPECT_TRUE(ZorResourceTypeMake(ins, "Room", NULL, false, &f.room));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "A", NULL, NULL, &f.a));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "B", NULL, NULL, &f.b));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "C", NULL, NULL, &f.c));
  EXPECT_TRUE(ZorResourceMake(f.room, "R", NULL, NULL, &f.r));
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "AB", NULL, false, &f.ab));
  ZorResourceGroupAddResource(f.ab, f.a);
  ZorResourceGroupAddResource(f.ab, f.b);
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher, "BC", NULL, false, &f.bc));
  ZorResourceGroupAddResource(f.bc, f.b);
  ZorResourceGroupAddResource(f.bc, f.c);
}

/* A test over a new solution of the fixture instance f.ins, deleted when
   the test ends (unless the test has deleted it and set soln to NULL);
   cycle is the solution's first cycle meet. */
template <typename F, const F &(*Make)()>
class SolnTest : public ::testing::Test {
protected:
  const F &f = Make();
  ZOR_SOLN soln = NULL;
  ZOR_MEET cycle = NULL;

  void SetUp() override
  {
    soln = ZorSolnMake(f.ins);
    cycle = ZorSolnMeetCount(soln) > 0 ? ZorSolnMeet(soln, 0) : NULL;
  }
  void TearDown() override
  {
    if( soln != NULL )
      ZorSolnDelete(soln);
  }
};

} // namespace zor_test

#endif

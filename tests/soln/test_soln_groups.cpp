// Tests of solution-made time, resource and event groups, the packing time
// groups, and the groups a copy of a solution makes for itself.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "tests/support/soln_fixture.h"

namespace {

// Six times, teachers T0-T2 and rooms R0-R1, events E0-E2; user groups
// Morning = {0, 1, 2}, Teachers01 = {T0, T1}, Rooms = {R0, R1} and
// Pair = {E0, E1}. Kept here for the life of the program.
struct Fixture {
  // The instance's own objects, filled once by Build and then only read; the tests index times,
  // teachers, rooms and events by position, so each array keeps its making order.
  ZOR_INSTANCE ins;
  ZOR_TIME times[6];
  ZOR_RESOURCE_TYPE teacher_type, room_type;
  ZOR_RESOURCE teachers[3], rooms[2];
  ZOR_EVENT events[3];
  // User groups owned by the instance: Morning is times 0 to 2, Teachers01 is T0 and T1, Rooms is
  // both rooms, Pair is E0 and E1. They serve as operands for union, intersection and difference,
  // and as groups that copying must share rather than duplicate.
  ZOR_TIME_GROUP morning;
  ZOR_RESOURCE_GROUP teachers01, all_rooms;
  ZOR_EVENT_GROUP pair;
};

// Makes every time, type, resource, event and user group, and fills each group, before
// ZorInstanceMakeEnd is called. The solutions below are made from the finished instance.
void Build(Fixture &f)
{
  static const char *time_ids[] = {"t0", "t1", "t2", "t3", "t4", "t5"};
  static const char *teacher_ids[] = {"T0", "T1", "T2"};
  static const char *room_ids[] = {"R0", "R1"};
  static const char *event_ids[] = {"E0", "E1", "E2"};
  f.ins = ZorInstanceMakeBegin("Groups", NULL);
  for( int i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, time_ids[i], NULL, false, &f.times[i]));
  EXPECT_TRUE(
    ZorResourceTypeMake(f.ins, "Teacher", NULL, false, &f.teacher_type));
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Room", NULL, false, &f.room_type));
  for( int i = 0; i < 3; i++ )
    EXPECT_TRUE(ZorResourceMake(f.teacher_type, teacher_ids[i], NULL, NULL,
      &f.teachers[i]));
  for( int i = 0; i < 2; i++ )
    EXPECT_TRUE(
      ZorResourceMake(f.room_type, room_ids[i], NULL, NULL, &f.rooms[i]));
  for( int i = 0; i < 3; i++ )
    EXPECT_TRUE(
      ZorEventMake(f.ins, event_ids[i], NULL, NULL, 1, 1, NULL, &f.events[i]));
  // Morning gets times 0, 1 and 2. So "full minus Morning" later gives {3, 4, 5}, and "full
  // intersect Morning" gives {0, 1, 2}.
  EXPECT_TRUE(ZorTimeGroupMake(f.ins, ZOR_TIME_GROUP_KIND_ORDINARY, "Morning",
    NULL, &f.morning));
  for( int i = 0; i < 3; i++ )
    ZorTimeGroupAddTime(f.morning, f.times[i]);
  EXPECT_TRUE(ZorResourceGroupMake(f.teacher_type, "Teachers01", NULL, false,
    &f.teachers01));
  ZorResourceGroupAddResource(f.teachers01, f.teachers[0]);
  ZorResourceGroupAddResource(f.teachers01, f.teachers[1]);
  EXPECT_TRUE(
    ZorResourceGroupMake(f.room_type, "Rooms", NULL, false, &f.all_rooms));
  ZorResourceGroupAddResource(f.all_rooms, f.rooms[0]);
  ZorResourceGroupAddResource(f.all_rooms, f.rooms[1]);
  EXPECT_TRUE(ZorEventGroupMake(f.ins, ZOR_EVENT_GROUP_KIND_ORDINARY, "Pair",
    NULL, &f.pair));
  ZorEventGroupAddEvent(f.pair, f.events[0]);
  ZorEventGroupAddEvent(f.pair, f.events[1]);
  ZorInstanceMakeEnd(f.ins, false);
}

// Each test reaches the fixture through F, so whichever test runs first builds it and the rest
// reuse it.
const Fixture &F()
{
  return zor_test::BuiltOnce(&Build);
}

// Lists each member's instance index in group order. The tests expect ascending order whatever
// order the times were added in: {4, 1, 3} comes back as {1, 3, 4}.
std::vector<int> TimeIndexes(ZOR_TIME_GROUP tg)
{
  std::vector<int> res;
  for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    res.push_back(ZorTimeIndex(ZorTimeGroupTime(tg, i)));
  return res;
}

// Builds a solution-made group from time indexes with the Begin, Add, End protocol. End returns
// the group already in the solution's table when the set is already there, so repeated indexes
// such as {3, 4, 1, 1} change nothing.
ZOR_TIME_GROUP BuildTimes(ZOR_SOLN soln, std::vector<int> indexes)
{
  ZorSolnTimeGroupBegin(soln);
  for( int i : indexes )
    ZorSolnTimeGroupAddTime(soln, F().times[i]);
  return ZorSolnTimeGroupEnd(soln);
}

/*****************************************************************************/
/*  Time groups                                                              */
/*****************************************************************************/

TEST(SolnTimeGroups, EqualSetsGiveTheSameGroupInAnyOrder)
{
  ZOR_SOLN soln = ZorSolnMake(F().ins);
  // a and b hold the same set despite the different order and the repeated 1, so the expectations
  // below require one group for both.
  ZOR_TIME_GROUP a = BuildTimes(soln, {4, 1, 3});
  ZOR_TIME_GROUP b = BuildTimes(soln, {3, 4, 1, 1});
  ZorSolnTimeGroupBegin(soln); // the same set, reached otherwise
  // Trace: full {0..5} minus Morning {0, 1, 2} is {3, 4, 5}; adding 1 gives {1, 3, 4, 5}; removing
  // 5 gives {1, 3, 4}, the set of a.
  ZorSolnTimeGroupUnion(soln, ZorInstanceFullTimeGroup(F().ins));
  ZorSolnTimeGroupDifference(soln, F().morning);
  ZorSolnTimeGroupAddTime(soln, F().times[1]);
  ZorSolnTimeGroupSubTime(soln, F().times[5]);
  ZOR_TIME_GROUP c = ZorSolnTimeGroupEnd(soln);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(TimeIndexes(a), (std::vector<int>{1, 3, 4}));
  // Solution-made groups carry the SOLN type and no id, which sets them apart from the instance's
  // named groups.
  EXPECT_EQ(ZorTimeGroupType(a), ZOR_TIME_GROUP_TYPE_SOLN);
  EXPECT_EQ(ZorTimeGroupId(a), nullptr);

  // Groups are matched by their whole set, so the proper subset {1, 3} is a separate group.
  ZOR_TIME_GROUP d = BuildTimes(soln, {1, 3});
  EXPECT_NE(d, a);
  EXPECT_EQ(TimeIndexes(d), (std::vector<int>{1, 3}));

  // Full intersect Morning is {0, 1, 2}. Adding 2, 0, 1 in another order must then find the same
  // group.
  ZorSolnTimeGroupBegin(soln);
  ZorSolnTimeGroupUnion(soln, ZorInstanceFullTimeGroup(F().ins));
  ZorSolnTimeGroupIntersect(soln, F().morning);
  ZOR_TIME_GROUP m = ZorSolnTimeGroupEnd(soln);
  EXPECT_EQ(m, BuildTimes(soln, {2, 0, 1}));

  // a solution-made group has its own neighbourhood
  EXPECT_EQ(TimeIndexes(ZorTimeGroupNeighbour(d, 1)), (std::vector<int>{2, 4}));
  // A neighbour group shifts each time by the offset and drops results outside 0..5. So {1, 3}
  // shifted by -2 gives {-1, 1}, leaving {1}, and shifted by 1 gives {2, 4}.
  EXPECT_EQ(TimeIndexes(ZorTimeGroupNeighbour(d, -2)), (std::vector<int>{1}));
  ZorSolnDelete(soln);
}

TEST(SolnTimeGroups, EmptyBuildsShareOneEmptyGroup)
{
  ZOR_SOLN soln = ZorSolnMake(F().ins);
  ZOR_TIME_GROUP e1 = BuildTimes(soln, {});
  ZOR_TIME_GROUP e2 = BuildTimes(soln, {2});
  // Adding time 2 and then subtracting it ends at the empty set, so End returns the empty group e1
  // rather than making a new one.
  ZorSolnTimeGroupBegin(soln);
  ZorSolnTimeGroupAddTime(soln, F().times[2]);
  ZorSolnTimeGroupSubTime(soln, F().times[2]);
  ZOR_TIME_GROUP e3 = ZorSolnTimeGroupEnd(soln);
  EXPECT_EQ(ZorTimeGroupTimeCount(e1), 0);
  EXPECT_EQ(ZorTimeGroupType(e1), ZOR_TIME_GROUP_TYPE_SOLN);
  EXPECT_NE(e1, e2);
  EXPECT_EQ(e1, e3);
  ZorSolnDelete(soln);
}

// Each solution has its own groups: equal sets in two solutions give two
// groups, each deleted with its own solution.
TEST(SolnTimeGroups, GroupsBelongToTheSolutionThatMadeThem)
{
  ZOR_SOLN s1 = ZorSolnMake(F().ins);
  ZOR_SOLN s2 = ZorSolnMake(F().ins);
  ZOR_TIME_GROUP g1 = BuildTimes(s1, {0, 5});
  ZOR_TIME_GROUP g2 = BuildTimes(s2, {0, 5});
  EXPECT_NE(g1, g2);
  // Deleting s1 takes g1 with it, while g2 stays readable because it lives in s2's table.
  ZorSolnDelete(s1);
  EXPECT_EQ(TimeIndexes(g2), (std::vector<int>{0, 5}));
  ZorSolnDelete(s2);
}

/*****************************************************************************/
/*  Resource groups                                                          */
/*****************************************************************************/

std::vector<ZOR_RESOURCE> Resources(ZOR_RESOURCE_GROUP rg)
{
  // Members come back in group order. The expectations below show ascending order, T0 before T2,
  // whatever order they were added in.
  std::vector<ZOR_RESOURCE> res;
  for( int i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    res.push_back(ZorResourceGroupResource(rg, i));
  return res;
}

TEST(SolnResourceGroups, EqualSetsGiveTheSameGroup)
{
  const Fixture &f = F();
  ZOR_SOLN soln = ZorSolnMake(f.ins);
  // a is built as {T2, T0} and is stored as {T0, T2}.
  ZorSolnResourceGroupBegin(soln, f.teacher_type);
  ZorSolnResourceGroupAddResource(soln, f.teachers[2]);
  ZorSolnResourceGroupAddResource(soln, f.teachers[0]);
  ZOR_RESOURCE_GROUP a = ZorSolnResourceGroupEnd(soln);

  // Teachers01 {T0, T1} plus T2 minus T1 is {T0, T2}, the set of a, so End returns a itself.
  ZorSolnResourceGroupBegin(soln, f.teacher_type);
  ZorSolnResourceGroupUnion(soln, f.teachers01);
  ZorSolnResourceGroupAddResource(soln, f.teachers[2]);
  ZorSolnResourceGroupSubResource(soln, f.teachers[1]);
  ZOR_RESOURCE_GROUP b = ZorSolnResourceGroupEnd(soln);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Resources(a),
    (std::vector<ZOR_RESOURCE>{f.teachers[0], f.teachers[2]}));
  EXPECT_EQ(ZorResourceGroupType(a), ZOR_RESOURCE_GROUP_TYPE_SOLN);
  // The group's resource type is the one given to Begin.
  EXPECT_EQ(ZorResourceGroupResourceType(a), f.teacher_type);
  EXPECT_EQ(ZorResourceGroupId(a), nullptr);

  // {T2, T1} intersect Teachers01 {T0, T1} leaves {T1}, a set not yet in the table, so c is new.
  ZorSolnResourceGroupBegin(soln, f.teacher_type);
  ZorSolnResourceGroupAddResource(soln, f.teachers[2]);
  ZorSolnResourceGroupAddResource(soln, f.teachers[1]);
  ZorSolnResourceGroupIntersect(soln, f.teachers01);
  ZOR_RESOURCE_GROUP c = ZorSolnResourceGroupEnd(soln);
  EXPECT_NE(c, a);
  EXPECT_EQ(Resources(c), (std::vector<ZOR_RESOURCE>{f.teachers[1]}));

  // Rooms minus Rooms is empty. The group is the empty group of room type because Begin was given
  // the room type.
  ZorSolnResourceGroupBegin(soln, f.room_type);
  ZorSolnResourceGroupUnion(soln, f.all_rooms);
  ZorSolnResourceGroupDifference(soln, f.all_rooms);
  ZOR_RESOURCE_GROUP d = ZorSolnResourceGroupEnd(soln);
  EXPECT_EQ(Resources(d).size(), 0u);
  ZorSolnDelete(soln);
}

// An empty set of resources does not tell its type, so empty groups are
// told apart by the type given at begin.
TEST(SolnResourceGroups, EmptyGroupsKeepTheirType)
{
  const Fixture &f = F();
  ZOR_SOLN soln = ZorSolnMake(f.ins);
  // e[k][0] is the empty teacher group and e[k][1] the empty room group. Both are built twice to
  // show that each type's empty group is reused and that the two types' empty groups differ.
  ZOR_RESOURCE_GROUP e[2][2];
  for( int k = 0; k < 2; k++ )
  {
    ZorSolnResourceGroupBegin(soln, f.teacher_type);
    e[k][0] = ZorSolnResourceGroupEnd(soln);
    ZorSolnResourceGroupBegin(soln, f.room_type);
    e[k][1] = ZorSolnResourceGroupEnd(soln);
  }
  EXPECT_EQ(e[0][0], e[1][0]);
  EXPECT_EQ(e[0][1], e[1][1]);
  EXPECT_NE(e[0][0], e[0][1]);
  EXPECT_EQ(ZorResourceGroupResourceType(e[0][0]), f.teacher_type);
  EXPECT_EQ(ZorResourceGroupResourceType(e[0][1]), f.room_type);
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Event groups                                                             */
/*****************************************************************************/

std::vector<ZOR_EVENT> Events(ZOR_EVENT_GROUP eg)
{
  std::vector<ZOR_EVENT> res;
  for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
    res.push_back(ZorEventGroupEvent(eg, i));
  return res;
}

// Unlike time and resource groups, event groups are not looked up by set: each End returns a new
// group, even for a set already built.
TEST(SolnEventGroups, EveryBuildIsANewGroup)
{
  const Fixture &f = F();
  ZOR_SOLN soln = ZorSolnMake(f.ins);
  ZorSolnEventGroupBegin(soln);
  ZorSolnEventGroupAddEvent(soln, f.events[2]);
  ZorSolnEventGroupAddEvent(soln, f.events[0]);
  ZOR_EVENT_GROUP a = ZorSolnEventGroupEnd(soln);

  // Full {E0, E1, E2} minus E1 is {E0, E2}, equal in members to a but a distinct group.
  ZorSolnEventGroupBegin(soln);
  ZorSolnEventGroupUnion(soln, ZorInstanceFullEventGroup(f.ins));
  ZorSolnEventGroupSubEvent(soln, f.events[1]);
  ZOR_EVENT_GROUP b = ZorSolnEventGroupEnd(soln);
  EXPECT_NE(a, b);
  EXPECT_EQ(Events(a), (std::vector<ZOR_EVENT>{f.events[0], f.events[2]}));
  EXPECT_EQ(Events(b), Events(a));
  EXPECT_EQ(ZorEventGroupType(a), ZOR_EVENT_GROUP_TYPE_SOLN);
  EXPECT_EQ(ZorEventGroupId(a), nullptr);

  // Full intersect Pair {E0, E1} is {E0, E1}; taking away E0's singleton group leaves {E1}.
  ZorSolnEventGroupBegin(soln);
  ZorSolnEventGroupUnion(soln, ZorInstanceFullEventGroup(f.ins));
  ZorSolnEventGroupIntersect(soln, f.pair);
  ZorSolnEventGroupDifference(soln, ZorEventSingletonEventGroup(f.events[0]));
  EXPECT_EQ(Events(ZorSolnEventGroupEnd(soln)),
    (std::vector<ZOR_EVENT>{f.events[1]}));
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Protocol misuse                                                          */
/*****************************************************************************/

struct MisuseCase {
  // Each case runs on a fresh solution inside a death test. message is matched after the "ZOR
  // error: " prefix added where the cases are run.
  void (*run)(ZOR_SOLN soln);
  const char *message;
};

TEST(SolnGroupsDeathTest, MisuseOfTheProtocolIsFatal)
{
  // Each case starts with nothing under construction and makes one misuse: a second Begin, any
  // other call before Begin, or a resource or group whose type differs from the type given to
  // Begin.
  const MisuseCase cases[] = {
    {[](ZOR_SOLN s) {
       ZorSolnTimeGroupBegin(s);
       ZorSolnTimeGroupBegin(s);
     },
      "ZorSolnTimeGroupBegin: time group already under construction"},
    {[](ZOR_SOLN s) { ZorSolnTimeGroupAddTime(s, F().times[0]); },
      "ZorSolnTimeGroupAddTime: time group not under construction"},
    {[](ZOR_SOLN s) { ZorSolnTimeGroupSubTime(s, F().times[0]); },
      "ZorSolnTimeGroupSubTime: time group not under construction"},
    {[](ZOR_SOLN s) { ZorSolnTimeGroupUnion(s, F().morning); },
      "ZorSolnTimeGroupUnionTimeGroup: time group not under construction"},
    {[](ZOR_SOLN s) { ZorSolnTimeGroupIntersect(s, F().morning); },
      "ZorSolnTimeGroupIntersect: time group not under construction"},
    {[](ZOR_SOLN s) { ZorSolnTimeGroupDifference(s, F().morning); },
      "ZorSolnTimeGroupDifference: time group not under construction"},
    {[](ZOR_SOLN s) {
       // BuildTimes has already ended its group, so this second End finds nothing under
       // construction.
       BuildTimes(s, {1});
       ZorSolnTimeGroupEnd(s);
     },
      "ZorSolnTimeGroupEnd: time group not under construction"},

    {[](ZOR_SOLN s) {
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupBegin(s, F().room_type);
     },
      "ZorSolnResourceGroupBegin: resource group already under construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupBegin(s, NULL); },
      "ZorSolnResourceGroupBegin: rt is NULL"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupAddResource(s, F().rooms[0]); },
      "ZorSolnResourceGroupAddResource: resource group not under "
      "construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupSubResource(s, F().rooms[0]); },
      "ZorSolnResourceGroupSubResource: resource group not under "
      "construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupUnion(s, F().all_rooms); },
      "ZorSolnResourceGroupUnionResourceGroup: resource group not under "
      "construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupIntersect(s, F().all_rooms); },
      "ZorSolnResourceGroupIntersect: resource group not under construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupDifference(s, F().all_rooms); },
      "ZorSolnResourceGroupDifference: resource group not under "
      "construction"},
    {[](ZOR_SOLN s) { ZorSolnResourceGroupEnd(s); },
      "ZorSolnResourceGroupEnd: resource group not under construction"},
    {[](ZOR_SOLN s) {
       // The group was begun with the room type, so adding a teacher is refused even though a
       // group is open.
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupAddResource(s, F().teachers[0]);
     },
      "ZorSolnResourceGroupAddResource: resource has wrong resource type"},
    {[](ZOR_SOLN s) {
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupSubResource(s, F().teachers[0]);
     },
      "ZorSolnResourceGroupSubResource: resource has wrong resource type"},
    {[](ZOR_SOLN s) {
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupUnion(s, F().teachers01);
     },
      "ZorSolnResourceGroupUnion: resource group has wrong resource type"},
    {[](ZOR_SOLN s) {
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupIntersect(s, F().teachers01);
     },
      "ZorSolnResourceGroupIntersect: resource group has wrong resource type"},
    {[](ZOR_SOLN s) {
       ZorSolnResourceGroupBegin(s, F().room_type);
       ZorSolnResourceGroupDifference(s, F().teachers01);
     },
      "ZorSolnResourceGroupDifference: resource group has wrong resource "
      "type"},

    {[](ZOR_SOLN s) {
       ZorSolnEventGroupBegin(s);
       ZorSolnEventGroupBegin(s);
     },
      "ZorSolnEventGroupBegin: event group already under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupAddEvent(s, F().events[0]); },
      "ZorSolnEventGroupAddEvent: no event group under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupSubEvent(s, F().events[0]); },
      "ZorSolnEventGroupSubEvent: no event group under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupUnion(s, F().pair); },
      "ZorSolnEventGroupUnion: no event group under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupIntersect(s, F().pair); },
      "ZorSolnEventGroupIntersect: no event group under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupDifference(s, F().pair); },
      "ZorSolnEventGroupDifference: no event group under construction"},
    {[](ZOR_SOLN s) { ZorSolnEventGroupEnd(s); },
      "ZorSolnEventGroupEnd: no event group under construction"},
  };
  // Builds the fixture in this process before EXPECT_DEATH runs each case in a child process, so
  // the children don't each build it.
  F();
  // The solution is made inside the death statement, so it exists only in the child process and is
  // not deleted here.
  for( const MisuseCase &c : cases )
    EXPECT_DEATH(c.run(ZorSolnMake(F().ins)),
      std::string("ZOR error: ") + c.message);
}

// The three kinds are independent: one of each may be under construction.
TEST(SolnGroups, KindsAreBuiltIndependently)
{
  const Fixture &f = F();
  ZOR_SOLN soln = ZorSolnMake(f.ins);
  // One group of each kind is open at once. They are ended in the reverse order of their begins,
  // and each End returns only the members added to its own kind.
  ZorSolnTimeGroupBegin(soln);
  ZorSolnResourceGroupBegin(soln, f.room_type);
  ZorSolnEventGroupBegin(soln);
  ZorSolnTimeGroupAddTime(soln, f.times[3]);
  ZorSolnResourceGroupAddResource(soln, f.rooms[1]);
  ZorSolnEventGroupAddEvent(soln, f.events[1]);
  EXPECT_EQ(Events(ZorSolnEventGroupEnd(soln)),
    (std::vector<ZOR_EVENT>{f.events[1]}));
  EXPECT_EQ(Resources(ZorSolnResourceGroupEnd(soln)),
    (std::vector<ZOR_RESOURCE>{f.rooms[1]}));
  EXPECT_EQ(TimeIndexes(ZorSolnTimeGroupEnd(soln)), (std::vector<int>{3}));
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Packing time groups                                                      */
/*****************************************************************************/

TEST(SolnPackingTimeGroups, StartsThatFitInTheirCycleMeet)
{
  // The packing group for duration d holds the start times from which d consecutive times stay
  // inside one cycle meet. With a single cycle meet of six times, start s fits when s + d <= 6: d
  // = 2 gives 0..4, d = 6 gives 0, and d = 7 gives the empty group.
  ZOR_SOLN soln = ZorSolnMake(F().ins);
  const struct {
    int d;
    std::vector<int> starts;
  } whole[] = {
    {1, {0, 1, 2, 3, 4, 5}},
    {2, {0, 1, 2, 3, 4}},
    {6, {0}},
    {7, {}},
  };
  for( const auto &c : whole )
    EXPECT_EQ(TimeIndexes(ZorSolnPackingTimeGroup(soln, c.d)), c.starts)
      << "duration " << c.d;
  // A second request for the same duration returns the same group. The d = 1 group is also the
  // group BuildTimes finds for all six times, so packing groups live in the solution's group
  // table.
  EXPECT_EQ(ZorSolnPackingTimeGroup(soln, 2), ZorSolnPackingTimeGroup(soln, 2));
  ZOR_TIME_GROUP all = ZorSolnPackingTimeGroup(soln, 1);
  EXPECT_EQ(all, BuildTimes(soln, {0, 1, 2, 3, 4, 5}));

  // split the cycle into meets of times 0-2 and 3-5, as splitting the
  // cycle meet does, and empty the cache as it does
  ZOR_TIME_GROUP old2 = ZorSolnPackingTimeGroup(soln, 2);
  // time_to_cycle_offset holds each time's offset in its cycle meet. Setting times 3 to 5 to
  // offsets 0 to 2 makes them a second meet that begins at time 3.
  for( int i = 3; i < 6; i++ )
    MArrayPut(soln->time_to_cycle_offset, i, i - 3);
  // The cached packing groups were worked out from the old offsets, so they must be cleared before
  // asking again, or stale groups would come back.
  ZorSolnPackingTimeGroupsClear(soln);
  // With two parts of three times, d = 2 cannot start at 2 or 5, d = 3 fits only at 0 and 3, and d
  // = 4 fits nowhere.
  const struct {
    int d;
    std::vector<int> starts;
  } split[] = {
    {1, {0, 1, 2, 3, 4, 5}},
    {2, {0, 1, 3, 4}}, // time 2 ends the first part
    {3, {0, 3}},
    {4, {}},
  };
  for( const auto &c : split )
    EXPECT_EQ(TimeIndexes(ZorSolnPackingTimeGroup(soln, c.d)), c.starts)
      << "duration " << c.d;
  // {0, 1, 3, 4} differs from the old {0, 1, 2, 3, 4}, so it is a different group.
  EXPECT_NE(ZorSolnPackingTimeGroup(soln, 2), old2);

  // merged again, the earlier group is found again through the table
  for( int i = 3; i < 6; i++ )
    MArrayPut(soln->time_to_cycle_offset, i, i);
  // With the offsets back to i there is one meet again. The cleared cache works out {0..4} afresh,
  // and the table still holds old2, so that same group is returned.
  ZorSolnPackingTimeGroupsClear(soln);
  EXPECT_EQ(ZorSolnPackingTimeGroup(soln, 2), old2);
  // A duration below 1 is fatal. The parentheses are escaped because EXPECT_DEATH matches the
  // message as a regular expression.
  EXPECT_DEATH(ZorSolnPackingTimeGroup(soln, 0),
    "ZOR error: ZorSolnPackingTimeGroup: d \\(0\\) is less than 1");
  ZorSolnDelete(soln);
}

/*****************************************************************************/
/*  Copies own their groups                                                  */
/*****************************************************************************/

TEST(SolnGroupsCopy, CopyMakesItsOwnGroupsAndOutlivesTheSource)
{
  const Fixture &f = F();
  ZOR_SOLN source = ZorSolnMake(f.ins);
  // copy starts empty and receives the copied groups, standing for the solution a real copy is
  // building.
  ZOR_SOLN copy = ZorSolnMake(f.ins);
  ZOR_TIME_GROUP tg = BuildTimes(source, {1, 2});
  ZOR_TIME_GROUP neighbour = ZorTimeGroupNeighbour(tg, 3);
  ZorSolnResourceGroupBegin(source, f.teacher_type);
  ZorSolnResourceGroupAddResource(source, f.teachers[1]);
  ZOR_RESOURCE_GROUP rg = ZorSolnResourceGroupEnd(source);
  ZorSolnEventGroupBegin(source);
  ZorSolnEventGroupAddEvent(source, f.events[2]);
  ZOR_EVENT_GROUP eg = ZorSolnEventGroupEnd(source);

  source->copy = copy; // as copying does while the copy is made
  // Phase 1 maps a source-made group to its counterpart in source->copy. It makes the counterpart
  // on the first call and returns the same one on later calls, as the repeated calls below check.
  ZOR_TIME_GROUP tg2 = ZorSolnTimeGroupCopyPhase1(source, tg);
  // neighbour is {1, 2} shifted by 3, that is {4, 5}. It is source-made too, so it gets its own
  // counterpart.
  ZOR_TIME_GROUP neighbour2 = ZorSolnTimeGroupCopyPhase1(source, neighbour);
  ZOR_RESOURCE_GROUP rg2 = ZorSolnResourceGroupCopyPhase1(source, rg);
  ZOR_EVENT_GROUP eg2 = ZorSolnEventGroupCopyPhase1(source, eg);
  EXPECT_NE(tg2, tg);
  EXPECT_NE(neighbour2, neighbour);
  EXPECT_NE(rg2, rg);
  EXPECT_NE(eg2, eg);
  EXPECT_EQ(ZorSolnTimeGroupCopyPhase1(source, tg), tg2); // once each
  EXPECT_EQ(ZorSolnEventGroupCopyPhase1(source, eg), eg2);
  // The counterpart is entered in copy's own table, so building {1, 2} in copy in another order
  // finds tg2.
  EXPECT_EQ(BuildTimes(copy, {2, 1}), tg2); // in the copy's own table

  // the instance's groups are shared, not copied
  EXPECT_EQ(ZorSolnTimeGroupCopyPhase1(source, f.morning), f.morning);
  EXPECT_EQ(ZorSolnResourceGroupCopyPhase1(source, f.teachers01), f.teachers01);
  EXPECT_EQ(ZorSolnEventGroupCopyPhase1(source, f.pair), f.pair);
  // Phase 2 runs after all the Phase 1 calls while source->copy is still set; the link is cleared
  // only afterwards.
  ZorSolnGroupsCopyPhase2(source);
  source->copy = NULL;

  // Once source is deleted, every copied group and tg2's neighbour by 3 must still read correctly
  // from copy's own storage.
  ZorSolnDelete(source);
  EXPECT_EQ(TimeIndexes(tg2), (std::vector<int>{1, 2}));
  EXPECT_EQ(TimeIndexes(neighbour2), (std::vector<int>{4, 5}));
  EXPECT_EQ(TimeIndexes(ZorTimeGroupNeighbour(tg2, 3)),
    (std::vector<int>{4, 5}));
  EXPECT_EQ(Resources(rg2), (std::vector<ZOR_RESOURCE>{f.teachers[1]}));
  EXPECT_EQ(Events(eg2), (std::vector<ZOR_EVENT>{f.events[2]}));
  ZorSolnDelete(copy);
}

} // namespace

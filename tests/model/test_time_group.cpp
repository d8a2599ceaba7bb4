// Tests of time groups: sets, member arrays, neighbourhoods, the XHSTT
// elements and the debug print.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <deque>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "tests/support/test_support.h"
#include "zor/model/zor_model_i.h"

namespace {

// An instance of n times with Ids T0, T1, ... (not yet finalised).
ZOR_INSTANCE MakeTimes(int n)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  for( int i = 0; i < n; i++ )
  {
    // Same scheme as in the other test file, but a separate static deque; it is still one object
    // shared by every call.
    static std::deque<std::string> ids; // Ids outlive the instance
    ids.push_back("T" + std::to_string(i));
    ZOR_TIME t;
    EXPECT_TRUE(
      ZorTimeMake(ins, ids.back().c_str(), ids.back().c_str(), false, &t));
  }
  return ins;
}

// A NULL id makes a group with no Id and the name "". Indexes may come in any order: the member
// array ends up sorted, as {4, 1} reading back as {1, 4} shows.
ZOR_TIME_GROUP MakeGroup(ZOR_INSTANCE ins, const char *id,
  std::vector<int> indexes)
{
  ZOR_TIME_GROUP tg;
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, id,
    id != NULL ? id : "", &tg));
  for( int i : indexes )
    ZorTimeGroupAddTime(tg, ZorInstanceTime(ins, i));
  return tg;
}

// Member indexes in member-array order, which lets a test compare a group with a plain vector.
std::vector<int> Indexes(ZOR_TIME_GROUP tg)
{
  std::vector<int> res;
  for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    res.push_back(ZorTimeIndex(ZorTimeGroupTime(tg, i)));
  return res;
}

using zor_test::Capture;

} // namespace

// Shifting {2,3,5} among 10 times moves each member by d and drops those outside 0..9: -5 gives
// {-3,-2,0}, leaving {0}; 7 gives {9,10,12}, leaving {9}; -3 gives {-1,0,2}, leaving {0,2}. Equal
// results are compared as pointers, so the shifts are shared objects.
TEST(TimeGroupNeighbourhood, ShiftsOfAGroupAndItsNeighbours)
{
  ZOR_INSTANCE ins = MakeTimes(10);
  ZOR_TIME_GROUP tg = MakeGroup(ins, "G", {2, 3, 5});
  ZorInstanceMakeEnd(ins, false);
  ZOR_TIME_GROUP empty = ZorInstanceEmptyTimeGroup(ins);

  EXPECT_EQ(ZorTimeGroupNeighbour(tg, 0), tg);
  ZOR_TIME_GROUP first = ZorTimeGroupNeighbour(tg, -5);
  EXPECT_EQ(Indexes(first), std::vector<int>({0}));
  EXPECT_EQ(Indexes(ZorTimeGroupNeighbour(tg, 7)), std::vector<int>({9}));
  EXPECT_EQ(Indexes(ZorTimeGroupNeighbour(tg, 1)), std::vector<int>({3, 4, 6}));
  EXPECT_EQ(Indexes(ZorTimeGroupNeighbour(tg, -3)), std::vector<int>({0, 2}));
  EXPECT_EQ(ZorTimeGroupNeighbour(tg, -6), empty);
  EXPECT_EQ(ZorTimeGroupNeighbour(tg, 8), empty);

  // shifts from a neighbour go through the same neighbourhood
  EXPECT_EQ(ZorTimeGroupNeighbour(first, 5), tg);
  EXPECT_EQ(ZorTimeGroupNeighbour(first, -1), empty);
  EXPECT_EQ(ZorTimeGroupType(first), ZOR_TIME_GROUP_TYPE_NEIGHBOUR);
  // TimePos gives the position of a time index within the group, or -1 when the index is absent.
  EXPECT_EQ(ZorTimeGroupTimePos(first, 0), 0);
  EXPECT_EQ(ZorTimeGroupTimePos(first, 1), -1);

  // the member positions of the group itself
  EXPECT_EQ(ZorTimeGroupTimePos(tg, 5), 2);
  EXPECT_EQ(ZorTimeGroupTimePos(tg, 4), -1);
}

// No group of its own is made; shifts of singletons give the other times' singleton groups by
// pointer, and 4+4=8 lies past the 8 times.
TEST(TimeGroupNeighbourhood, SingletonsShareOneNeighbourhood)
{
  ZOR_INSTANCE ins = MakeTimes(8);
  ZorInstanceMakeEnd(ins, false);
  ZOR_TIME_GROUP s4 = ZorTimeSingletonTimeGroup(ZorInstanceTime(ins, 4));
  EXPECT_EQ(ZorTimeGroupNeighbour(s4, 2),
    ZorTimeSingletonTimeGroup(ZorInstanceTime(ins, 6)));
  EXPECT_EQ(ZorTimeGroupNeighbour(s4, -4),
    ZorTimeSingletonTimeGroup(ZorInstanceTime(ins, 0)));
  EXPECT_EQ(ZorTimeGroupNeighbour(s4, 4), ZorInstanceEmptyTimeGroup(ins));
  EXPECT_EQ(ZorTimeGroupNeighbour(s4, -5), ZorInstanceEmptyTimeGroup(ins));
  EXPECT_EQ(ZorTimeGroupTimePos(s4, 4), 0);
}

TEST(TimeGroupNeighbourhood, EmptyAndFullGroups)
{
  ZOR_INSTANCE ins = MakeTimes(4);
  ZOR_TIME_GROUP g = MakeGroup(ins, "E", {});
  ZorInstanceMakeEnd(ins, false);
  ZOR_TIME_GROUP empty = ZorInstanceEmptyTimeGroup(ins);
  ZOR_TIME_GROUP full = ZorInstanceFullTimeGroup(ins);
  // an empty group's neighbourhood is the group alone: every shift is empty
  EXPECT_EQ(ZorTimeGroupNeighbour(g, 0), g);
  EXPECT_EQ(ZorTimeGroupNeighbour(g, 1), empty);
  EXPECT_EQ(ZorTimeGroupNeighbour(empty, -2), empty);
  EXPECT_EQ(Indexes(full), std::vector<int>({0, 1, 2, 3}));
  // Full group {0..3} shifted by 3 gives {3,4,5,6}, leaving {3}; shifted by -2 it gives
  // {-2,-1,0,1}, leaving {0,1}.
  EXPECT_EQ(Indexes(ZorTimeGroupNeighbour(full, 3)), std::vector<int>({3}));
  EXPECT_EQ(Indexes(ZorTimeGroupNeighbour(full, -2)), std::vector<int>({0, 1}));
}

TEST(TimeGroupNeighbourhood, DomainsAllowAssignment)
{
  ZOR_INSTANCE ins = MakeTimes(10);
  ZOR_TIME_GROUP tg1 = MakeGroup(ins, "A", {3, 4, 5});
  ZOR_TIME_GROUP tg2 = MakeGroup(ins, "B", {2, 3});
  ZorInstanceMakeEnd(ins, false);
  // In every case here the result is true exactly when tg2 {2,3} shifted by d lies within tg1
  // {3,4,5}, and an empty shift always fits.
  struct {
    int d;
    bool expected;
  } cases[] = {
    {1, true},   // {3, 4}
    {2, true},   // {4, 5}
    {0, false},  // {2, 3}: 2 is not allowed
    {3, false},  // {5, 6}
    {-3, false}, // {0}
    {-4, true},  // outside the cycle: the empty group
    {8, true},
  };
  for( auto &c : cases )
    EXPECT_EQ(ZorTimeGroupDomainsAllowAssignment(tg1, tg2, c.d), c.expected)
      << "d = " << c.d;
}

TEST(TimeGroupQueries, CompactnessAndOverlap)
{
  ZOR_INSTANCE ins = MakeTimes(10);
  // Compact means the indexes form one consecutive run; the empty group and a single time count as
  // compact.
  struct {
    std::vector<int> times;
    bool compact;
  } cases[] = {
    {{}, true},
    {{7}, true},
    {{3, 4, 5}, true},
    {{3, 5}, false},
    {{0, 9}, false},
  };
  for( auto &c : cases )
    EXPECT_EQ(ZorTimeGroupIsCompact(MakeGroup(ins, NULL, c.times)), c.compact)
      << ::testing::PrintToString(c.times);

  ZOR_TIME_GROUP tg = MakeGroup(ins, NULL, {2, 3, 5});
  ZOR_TIME t2 = ZorInstanceTime(ins, 2);
  // Overlap counts the members in [t, t+d): from T2 with d=4 that is [2,6), which holds 2, 3 and
  // 5. Zero or negative d counts none.
  EXPECT_EQ(ZorTimeGroupOverlap(tg, t2, 0), 0);
  EXPECT_EQ(ZorTimeGroupOverlap(tg, t2, -1), 0);
  EXPECT_EQ(ZorTimeGroupOverlap(tg, t2, 4), 3);
  // running past the end of the cycle counts nothing there
  EXPECT_EQ(ZorTimeGroupOverlap(tg, ZorInstanceTime(ins, 5), 20), 1);
}

TEST(TimeGroupQueries, SetRelations)
{
  // 70 times put index 65 past the first 64, so a group holding 65 needs a longer set than one
  // holding only 1 and 2.
  ZOR_INSTANCE ins = MakeTimes(70);
  ZOR_TIME_GROUP a = MakeGroup(ins, "A", {1, 2});
  ZOR_TIME_GROUP b = MakeGroup(ins, "B", {1, 2, 65});
  ZOR_TIME_GROUP c = MakeGroup(ins, "C", {65});
  // a2 takes 65 and then loses it, ending with the same members as a, {1, 2}, but a longer set.
  ZOR_TIME_GROUP a2 = MakeGroup(ins, "A2", {2, 65});
  ZorTimeGroupSubTime(a2, ZorInstanceTime(ins, 65));
  ZorTimeGroupAddTime(a2, ZorInstanceTime(ins, 1));
  // equal sets with different word counts are equal
  EXPECT_TRUE(ZorTimeGroupEqual(a, a2));
  EXPECT_TRUE(ZorTimeGroupSubset(a, b));
  EXPECT_FALSE(ZorTimeGroupSubset(b, a));
  EXPECT_TRUE(ZorTimeGroupDisjoint(a, c));
  EXPECT_FALSE(ZorTimeGroupDisjoint(b, c));
  EXPECT_TRUE(ZorTimeGroupContainsIndex(b, 65));
  EXPECT_FALSE(ZorTimeGroupContainsIndex(a, 65));
  // An index beyond every time is reported absent.
  EXPECT_FALSE(ZorTimeGroupContainsIndex(a, 1000));
}

TEST(TimeGroupChanges, MemberArrayFollowsEveryChange)
{
  ZOR_INSTANCE ins = MakeTimes(10);
  ZOR_TIME_GROUP g = MakeGroup(ins, "G", {4, 1});
  ZOR_TIME_GROUP h = MakeGroup(ins, "H", {1, 2, 3});
  EXPECT_EQ(Indexes(g), std::vector<int>({1, 4}));
  ZorTimeGroupAddTime(g, ZorInstanceTime(ins, 0));
  EXPECT_EQ(Indexes(g), std::vector<int>({0, 1, 4}));
  ZorTimeGroupUnion(g, h);
  EXPECT_EQ(Indexes(g), std::vector<int>({0, 1, 2, 3, 4}));
  ZorTimeGroupDifference(g, h);
  EXPECT_EQ(Indexes(g), std::vector<int>({0, 4}));
  // The unnamed helper group {4,5} is the one intersected with.
  ZorTimeGroupIntersect(g, MakeGroup(ins, NULL, {4, 5}));
  EXPECT_EQ(Indexes(g), std::vector<int>({4}));
  ZorTimeGroupSubTime(g, ZorInstanceTime(ins, 4));
  EXPECT_EQ(Indexes(g), std::vector<int>({}));
}

TEST(TimeGroupChanges, MakeRefusesADuplicateId)
{
  ZOR_INSTANCE ins = MakeTimes(2);
  ZOR_TIME_GROUP tg;
  EXPECT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_WEEK, "W", "w", &tg));
  // The Id is refused even though the second group is of a different kind.
  EXPECT_FALSE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "W", "d", &tg));
  EXPECT_EQ(tg, (ZOR_TIME_GROUP) NULL);
  // groups without Id are never refused and cannot be looked up
  EXPECT_TRUE(
    ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, NULL, "a", &tg));
  EXPECT_TRUE(
    ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, NULL, "b", &tg));
  // W plus the two groups without Id; the refused group is not counted.
  EXPECT_EQ(ZorInstanceTimeGroupCount(ins), 3);
}

TEST(TimeGroupDeathTest, Misuse)
{
  ZOR_INSTANCE ins = MakeTimes(3);
  ZOR_TIME_GROUP g = MakeGroup(ins, "G", {0});
  ZOR_TIME t1 = ZorInstanceTime(ins, 1);
  EXPECT_DEATH(ZorTimeGroupNeighbour(g, 1),
    "ZOR error: ZorTimeGroupNeighbour called before ZorInstanceEnd");
  // Singleton groups and the instance's empty group can never be changed, even before
  // ZorInstanceMakeEnd.
  EXPECT_DEATH(ZorTimeGroupDifference(ZorTimeSingletonTimeGroup(t1), g),
    "ZorTimeGroupDifference: given unchangeable time group");
  EXPECT_DEATH(ZorTimeGroupAddTime(ZorInstanceEmptyTimeGroup(ins), t1),
    "given unchangeable time group");
  ZorInstanceMakeEnd(ins, false);
  EXPECT_DEATH(ZorTimeGroupAddTime(g, t1),
    "ZorTimeGroupAddTime called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorTimeGroupUnion(g, g),
    "ZorTimeGroupUnion called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorTimeGroupSetBack(g, NULL),
    "ZorTimeGroupSetBack called after ZorInstanceMakeEnd");
  ZOR_TIME_GROUP tg;
  EXPECT_DEATH(
    ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, "X", "x", &tg),
    "ZorTimeGroupMake called after ZorInstanceMakeEnd");
  // A neighbourhood of size 2 holds positions 0 and 1, so position 2 dies. The death runs in a
  // child process, so n still exists here for the Delete.
  ZOR_TIME_GROUP_NHOOD n = ZorTimeGroupNHoodMakeEmpty(2);
  EXPECT_DEATH(ZorTimeGroupNHoodSetTimeGroup(n, 2, g),
    "ZorTimeGroupNHoodSetTimeGroup internal error \\(pos 2, size 2\\)");
  ZorTimeGroupNHoodDelete(n);
}

TEST(TimeGroupDebug, Prints)
{
  ZOR_INSTANCE ins = MakeTimes(8);
  ZOR_TIME_GROUP runs = MakeGroup(ins, NULL, {0, 1, 2, 5});
  ZOR_TIME_GROUP named = MakeGroup(ins, "Mon", {0, 1, 3});
  ZOR_TIME_GROUP single = MakeGroup(ins, "S", {3});
  ZOR_TIME_GROUP none = MakeGroup(ins, NULL, {});
  ZOR_TIME nameless;
  ASSERT_TRUE(ZorTimeMake(ins, NULL, "x", false, &nameless));
  ZOR_TIME_GROUP anon = MakeGroup(ins, NULL, {ZorTimeIndex(nameless)});
  ZOR_TIME_GROUP dash_run = MakeGroup(ins, NULL, {7, 8});
  // At verbosity 1 a group with an Id and more than one member prints its Id, and other groups
  // print their members with runs joined by ".."; a time without Id prints as "-". Verbosity 2
  // adds the members after the Id, verbosity 0 prints nothing, and indent -1 adds neither spaces
  // nor a newline.
  struct {
    ZOR_TIME_GROUP tg;
    int verbosity, indent;
    const char *out;
  } cases[] = {
    {runs, 1, -1, "{T0..T2, T5}"},
    {named, 1, -1, "Mon"},
    {single, 1, -1, "{T3}"},
    {none, 1, -1, "{}"},
    {anon, 1, -1, "{-}"},
    {named, 2, -1, "Mon{T0..T1, T3}"},
    {runs, 2, -1, "{T0..T2, T5}"},
    {dash_run, 2, -1, "{T7..-}"},
    {named, 0, 2, ""},
    {single, 1, 2, "  {T3}\n"},
    {NULL, 1, 0, "NULL\n"},
  };
  for( auto &c : cases )
    EXPECT_EQ(Capture([&](FILE *fp) {
      ZorTimeGroupDebug(c.tg, c.verbosity, c.indent, fp);
    }),
      c.out);
}

TEST(TimeGroupXhstt, ReadAndWrite)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  const char *xml = "<TimeGroups><Week Id=\"W1\"><Name>Week 1</Name></Week>"
                    "<Day Id=\"D1\"><Name>Mon &amp; more</Name></Day>"
                    "<TimeGroup Id=\"G\"><Name>g</Name></TimeGroup>"
                    "<Week Id=\"W1\"><Name>again</Name></Week></TimeGroups>";
  YatElt elt;
  YatErrorRecord ke = NULL;
  ASSERT_TRUE(YatReadString(xml, &elt, &ke));
  // The element label decides the kind: Week, Day, then TimeGroup.
  zor_time_group_kind kinds[] = {ZOR_TIME_GROUP_KIND_WEEK,
    ZOR_TIME_GROUP_KIND_DAY, ZOR_TIME_GROUP_KIND_ORDINARY};
  for( int i = 0; i < 3; i++ )
  {
    ASSERT_TRUE(ZorTimeGroupMakeFromYat(YatChild(elt, i), ins, &ke));
    EXPECT_EQ(ZorTimeGroupKind(ZorInstanceTimeGroup(ins, i)), kinds[i]);
  }
  // a second Week with the same Id is refused under the TimeGroup name
  EXPECT_FALSE(ZorTimeGroupMakeFromYat(YatChild(elt, 3), ins, &ke));
  ASSERT_NE(ke, (YatErrorRecord) NULL);
  // The message uses the name TimeGroup whatever the element's label, and the error column is the
  // column of the refused element.
  EXPECT_STREQ(YatErrorString(ke), "<TimeGroup> Id \"W1\" used previously");
  EXPECT_EQ(YatErrorColNum(ke), YatColNum(YatChild(elt, 3)));
  YatErrorFree(ke);
  YatFree(elt, true, true);

  std::string out = Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    for( int i = 0; i < 3; i++ )
      ZorTimeGroupWrite(ZorInstanceTimeGroup(ins, i), kf);
    YatFileFree(kf);
  });
  // Each group is written on one line, with its name escaped again.
  EXPECT_EQ(out,
    "<Week Id=\"W1\"><Name>Week 1</Name></Week>\n"
    "<Day Id=\"D1\"><Name>Mon &amp; more</Name></Day>\n"
    "<TimeGroup Id=\"G\"><Name>g</Name></TimeGroup>\n");
}

// Tests of times: construction, neighbours, interval overlaps and the
// XHSTT Time element.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <deque>
#include <string>
#include "zor/zor.h"
#include "tests/support/test_support.h"

namespace {

// An instance of n times with Ids T0, T1, ... (not yet finalised).
ZOR_INSTANCE MakeTimes(int n)
{
  // push_back on a deque never moves existing elements, so the c_str pointers handed to earlier
  // times stay valid. The strings are never freed.
  static std::deque<std::string> ids; // Ids outlive the instance
  // The instance is left open (no ZorInstanceMakeEnd), so tests can still add times and groups to
  // it.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  for( int i = 0; i < n; i++ )
  {
    ids.push_back("T" + std::to_string(i));
    ZOR_TIME t;
    EXPECT_TRUE(
      ZorTimeMake(ins, ids.back().c_str(), ids.back().c_str(), false, &t));
  }
  return ins;
}

using zor_test::Capture;

// Reads the Times-like element xml into ins: its TimeGroups children, then
// its Time children, stopping at the first error (returned, "" if none).
std::string ReadTimes(ZOR_INSTANCE ins, const char *xml)
{
  // Groups are read before times, because a time's references must find groups that already exist.
  YatElt elt, tgs;
  YatErrorRecord ke = NULL;
  EXPECT_TRUE(YatReadString(xml, &elt, &ke));
  std::string res;
  bool ok = true;
  if( YatContainsChild(elt, "TimeGroups", &tgs) )
    for( int i = 0; ok && i < YatChildCount(tgs); i++ )
      ok = ZorTimeGroupMakeFromYat(YatChild(tgs, i), ins, &ke);
  // Only children labelled Time are read; the TimeGroups child is skipped here.
  for( int i = 0; ok && i < YatChildCount(elt); i++ )
    if( strcmp(YatLabel(YatChild(elt, i)), "Time") == 0 )
      ok = ZorTimeMakeFromYat(YatChild(elt, i), ins, &ke);
  if( !ok )
  {
    // Formats the error as "line:col: message", the form the ReaderErrors cases expect.
    res = std::to_string(YatErrorLineNum(ke)) + ":" +
      std::to_string(YatErrorColNum(ke)) + ": " + YatErrorString(ke);
    YatErrorFree(ke);
  }
  YatFree(elt, true, true);
  return res;
}

} // namespace

TEST(Time, MakeGivesIndexesSingletonsAndTheFullGroup)
{
  ZOR_INSTANCE ins = MakeTimes(3);
  ZOR_TIME t, t1 = ZorInstanceTime(ins, 1);
  EXPECT_EQ(ZorTimeIndex(t1), 1);
  EXPECT_STREQ(ZorTimeId(t1), "T1");
  EXPECT_EQ(ZorTimeInstance(t1), ins);
  ZOR_TIME_GROUP s = ZorTimeSingletonTimeGroup(t1);
  EXPECT_EQ(ZorTimeGroupType(s), ZOR_TIME_GROUP_TYPE_SINGLETON);
  ASSERT_EQ(ZorTimeGroupTimeCount(s), 1);
  EXPECT_EQ(ZorTimeGroupTime(s, 0), t1);
  EXPECT_EQ(ZorTimeGroupTimeCount(ZorInstanceFullTimeGroupInternal(ins)), 3);

  // a duplicate Id is refused; times without Id are not
  EXPECT_FALSE(ZorTimeMake(ins, "T1", "again", false, &t));
  // A refused make also sets the out parameter to NULL.
  EXPECT_EQ(t, (ZOR_TIME) NULL);
  EXPECT_TRUE(ZorTimeMake(ins, NULL, "a", true, &t));
  EXPECT_TRUE(ZorTimeMake(ins, NULL, "b", false, &t));
  // Three from MakeTimes plus two without Id; the refused duplicate is not counted.
  EXPECT_EQ(ZorInstanceTimeCount(ins), 5);
  // Index 3 is the time made above with break-after true.
  EXPECT_TRUE(ZorTimeBreakAfter(ZorInstanceTime(ins, 3)));
  EXPECT_TRUE(ZorInstanceRetrieveTime(ins, "T2", &t));
  EXPECT_EQ(ZorTimeIndex(t), 2);
  // Lookup goes by Id; "a" is only that time's name.
  EXPECT_FALSE(ZorInstanceRetrieveTime(ins, "a", &t));
}

TEST(Time, Neighbours)
{
  ZOR_INSTANCE ins = MakeTimes(5);
  ZorInstanceMakeEnd(ins, false);
  ZOR_TIME t2 = ZorInstanceTime(ins, 2);
  // With times T0..T4 and t2, offset d reaches index 2+d, which exists only from 0 to 4: d=2 gives
  // 4, d=3 gives 5 (none), d=-2 gives 0, and d=-3 gives -1 (none).
  struct {
    int d;
    bool has;
  } cases[] = {
    {0, true},
    {2, true},
    {3, false},
    {-2, true},
    {-3, false},
  };
  for( auto &c : cases )
  {
    EXPECT_EQ(ZorTimeHasNeighbour(t2, c.d), c.has) << "d = " << c.d;
    if( c.has )
    {
      EXPECT_EQ(ZorTimeIndex(ZorTimeNeighbour(t2, c.d)), 2 + c.d);
    }
  }
  // Each comparison is between index plus offset: 2+0 < 2+1, 2+1 == 3+0, 4-2 >= 2+0.
  EXPECT_TRUE(ZorTimeLT(t2, 0, t2, 1));
  EXPECT_TRUE(ZorTimeEQ(t2, 1, ZorInstanceTime(ins, 3), 0));
  EXPECT_TRUE(ZorTimeGE(ZorInstanceTime(ins, 4), -2, t2, 0));
}

TEST(Time, IntervalsOverlap)
{
  ZOR_INSTANCE ins = MakeTimes(10);
  struct {
    // Time i with duration d is the interval [i, i+d); overlap is the expected shared length.
    int i1, d1, i2, d2, overlap;
  } cases[] = {
    {2, 3, 4, 2, 1}, // [2,5) and [4,6)
    {2, 2, 4, 1, 0}, // touching ends
    {4, 2, 2, 3, 1}, // the same, swapped
    {1, 6, 3, 2, 2}, // containment
    {3, 2, 3, 2, 2}, // equal
    {3, 0, 3, 2, 0}, // empty interval
  };
  for( auto &c : cases )
  {
    ZOR_TIME t1 = ZorInstanceTime(ins, c.i1), t2 = ZorInstanceTime(ins, c.i2);
    EXPECT_EQ(ZorTimeIntervalsOverlap(t1, c.d1, t2, c.d2), c.overlap)
      << c.i1 << "+" << c.d1 << " vs " << c.i2 << "+" << c.d2;
    ZOR_TIME t = NULL;
    int len = -1;
    // Returns true only when the overlap is positive; t is then the later start and len the shared
    // length. For example, {1,6,3,2} gives [1,7) and [3,5), so t is T3 and len is 2.
    EXPECT_EQ(ZorTimeIntervalsOverlapInterval(t1, c.d1, t2, c.d2, &t, &len),
      c.overlap > 0);
    if( c.overlap > 0 )
    {
      EXPECT_EQ(ZorTimeIndex(t), c.i1 > c.i2 ? c.i1 : c.i2);
      EXPECT_EQ(len, c.overlap);
    }
    else
    {
      EXPECT_EQ(t, (ZOR_TIME) NULL); // untouched
      EXPECT_EQ(len, -1);
    }
  }
}

TEST(TimeDeathTest, Misuse)
{
  ZOR_INSTANCE ins = MakeTimes(3);
  ZOR_TIME t = ZorInstanceTime(ins, 2);
  // t is the last of three times, so it has no +1 neighbour; index 3 is out of range for 0..2. The
  // patterns are regexes, hence the escaped parentheses.
  EXPECT_DEATH(ZorTimeNeighbour(t, 1),
    "ZOR error: ZorTimeNeighbour: specified neighbour does not exist");
  EXPECT_DEATH(ZorInstanceTime(ins, 3),
    "ZorInstanceTime: i \\(3\\) out of range \\(0 - 2\\)");
  ZorInstanceMakeEnd(ins, false);
  EXPECT_DEATH(ZorTimeMake(ins, "X", "x", false, &t),
    "ZorTimeMake called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorTimeSetBack(t, NULL),
    "ZorTimeSetBack called after ZorInstanceMakeEnd");
}

TEST(TimeXhstt, ReferencesJoinGroups)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  // Expected result: a joins W twice (through Week and through TimeGroup) yet W holds it once; b's
  // Week reference puts it into D, so D holds a and b; c has an empty Name.
  EXPECT_EQ(ReadTimes(ins,
              "<Times><TimeGroups><Week Id=\"W\"><Name>w</Name></Week>"
              "<Day Id=\"D\"><Name>d</Name></Day>"
              "<TimeGroup Id=\"G\"><Name>g</Name></TimeGroup></TimeGroups>"
              "<Time Id=\"a\"><Name>A</Name><Week Reference=\"W\"/>"
              "<Day Reference=\"D\"/><TimeGroups><TimeGroup Reference=\"G\"/>"
              "<TimeGroup Reference=\"W\"/></TimeGroups></Time>"
              // a Week reference naming a Day group is taken as it is
              "<Time Id=\"b\"><Name>B</Name><Week Reference=\"D\"/></Time>"
              "<Time Id=\"c\"><Name/></Time></Times>"),
    "");
  ZOR_TIME_GROUP w, d, g;
  ASSERT_TRUE(ZorInstanceRetrieveTimeGroup(ins, "W", &w));
  ASSERT_TRUE(ZorInstanceRetrieveTimeGroup(ins, "D", &d));
  ASSERT_TRUE(ZorInstanceRetrieveTimeGroup(ins, "G", &g));
  EXPECT_EQ(ZorTimeGroupTimeCount(w), 1);
  EXPECT_EQ(ZorTimeGroupTimeCount(d), 2);
  EXPECT_EQ(ZorTimeGroupTimeCount(g), 1);
  // Index 2 is c, whose empty <Name/> reads as "".
  EXPECT_STREQ(ZorTimeName(ZorInstanceTime(ins, 2)), "");
}

TEST(TimeXhstt, ReaderErrors)
{
  struct {
    const char *xml;
    const char *error;
    // Times that exist after the error: a bad reference or a repeated Id fails after the first
    // time was made, while an out-of-order child or a missing Id fails before any time is made.
    int times_made;
  } cases[] = {
    {"<Times><Time Id=\"a\"><Name>A</Name>\n  <Week Reference=\"W\"/></Time>"
     "</Times>",
      "2:3: <Week> Reference \"W\" unknown", 1},
    {"<Times><Time Id=\"a\"><Name>A</Name><Day Reference=\"X\"/></Time>"
     "</Times>",
      "1:35: <Day> Reference \"X\" unknown", 1},
    {"<Times><Time Id=\"a\"><Name>A</Name><TimeGroups>"
     "<TimeGroup Reference=\"Y\"/></TimeGroups></Time></Times>",
      "1:47: <TimeGroup> Reference \"Y\" unknown", 1},
    {"<Times><Time Id=\"a\"><Name>A</Name></Time>\n"
     "<Time Id=\"a\"><Name>B</Name></Time></Times>",
      "2:1: <Time> Id \"a\" used previously", 1},
    {"<Times><Time Id=\"a\"><Name>A</Name><Day Reference=\"X\"/>"
     "<Week Reference=\"X\"/></Time></Times>",
      "1:55: unexpected (out of order?) child <Week> in <Time>", 0},
    {"<Times><Time><Name>A</Name></Time></Times>",
      "1:8: in <Time>, attribute Id missing or out of order", 0},
  };
  for( auto &c : cases )
  {
    ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
    EXPECT_EQ(ReadTimes(ins, c.xml), c.error) << c.xml;
    EXPECT_EQ(ZorInstanceTimeCount(ins), c.times_made) << c.xml;
  }
}

// Group member arrays hold 16-bit indexes: the 32769th time is refused
// at its element instead of wrapping to a negative index.
TEST(TimeXhstt, MoreThan32768TimesIsRefused)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_TIME t;
  // Times without Id, indexes 0..32767, fill every index a 16-bit member array can hold.
  for( int i = 0; i < 32768; i++ )
    ASSERT_TRUE(ZorTimeMake(ins, NULL, "t", false, &t));
  EXPECT_EQ(ZorTimeIndex(t), 32767);
  EXPECT_EQ(ReadTimes(ins,
              "<Times>\n<Time Id=\"last\"><Name>x</Name></Time>"
              "</Times>"),
    "2:1: <Time> Id \"last\": more than 32768 times");
  // The refused time is not added.
  EXPECT_EQ(ZorInstanceTimeCount(ins), 32768);
}

TEST(TimeXhstt, WriteReferencesInCreationOrder)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_TIME_GROUP d, w, g;
  ZOR_TIME t, u;
  ASSERT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_DAY, "D", "d", &d));
  ASSERT_TRUE(ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_WEEK, "W", "w", &w));
  ASSERT_TRUE(
    ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, "G", "g", &g));
  ASSERT_TRUE(ZorTimeMake(ins, "t", "T & co", false, &t));
  ASSERT_TRUE(ZorTimeMake(ins, "u", "U", false, &u));
  ZorTimeGroupAddTime(d, t);
  ZorTimeGroupAddTime(w, t);
  ZorTimeGroupAddTime(g, t);
  ZorTimeGroupAddTime(w, u);
  // t is in a Day, a Week and an ordinary group: only its Day is written as its own element, and W
  // and G go under TimeGroups in the order they were made. u, in W alone, gets a <Week> element.
  // "&" in the name is escaped.
  std::string out = Capture([&](FILE *fp) {
    YatFile kf = YatMakeFile(fp, 0, 2);
    ZorTimeWrite(t, kf);
    ZorTimeWrite(u, kf);
    YatFileFree(kf);
  });
  EXPECT_EQ(out,
    "<Time Id=\"t\">\n"
    "  <Name>T &amp; co</Name>\n"
    "  <Day Reference=\"D\"/>\n"
    "  <TimeGroups>\n"
    "    <TimeGroup Reference=\"W\"/>\n"
    "    <TimeGroup Reference=\"G\"/>\n"
    "  </TimeGroups>\n"
    "</Time>\n"
    "<Time Id=\"u\">\n"
    "  <Name>U</Name>\n"
    "  <Week Reference=\"W\"/>\n"
    "</Time>\n");
}

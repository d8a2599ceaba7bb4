/*
 * test_ip_subevents.cpp - the subevent tables, on real instances and on
 * a hand-built one, and the variables built from them on real instances.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

/*****************************************************************************/
/*                                                                           */
/*  Real instances                                                           */
/*                                                                           */
/*****************************************************************************/

struct ArchiveCase {
  // Archive file name; SetUp looks it up through zor_test::XhsttInstance, and each row of
  // kArchives is one instantiation of every IpSubevents test.
  const char *file;
  int validCount; /* printed by the restricted pair */
  int allCount;   /* printed by the all-candidates pair; -1: not checked */
  int xCount;     /* x variables on the restricted table */
};

// Every TEST_P below runs once per row. The counts are the exact totals that each archive
// produces, so any change to how subevents are generated shows up here.
const ArchiveCase kArchives[] = {
  {"ArtificialSudoku4x4.xml", 16, -1, 384},
  {"ArtificialORLibrary-hdtt4.xml", 193, -1, 17370},
  {"BrazilInstance1.xml", 105, 138, 5250},
};

// SetUp loads one archive per test. TearDown calls ResetIp so that the ip module's global tables
// from one archive cannot leak into the next test.
class IpSubevents : public ::testing::TestWithParam<ArchiveCase> {
protected:
  void SetUp() override
  {
    ZOR_SKIP_WITHOUT_XHSTT_FILE(GetParam().file);
    ins_ = zor_test::XhsttInstance(GetParam().file);
    ASSERT_NE(ins_, nullptr);
  }
  void TearDown() override { ResetIp(); }
  ZOR_INSTANCE ins_ = NULL;
};

// Builds the test-name suffix from the archive name: the text before the first '.', with every
// non-alphanumeric character turned into '_'. For example, "ArtificialORLibrary-hdtt4.xml" becomes
// "ArtificialORLibrary_hdtt4".
std::string CaseName(const ::testing::TestParamInfo<ArchiveCase> &info)
{
  std::string res = info.param.file;
  res = res.substr(0, res.find('.'));
  for( char &c : res )
    if( !isalnum((unsigned char) c) )
      c = '_';
  return res;
}

/* The two tables line up with the instance and with each other. */
void CheckTables(ZOR_INSTANCE ins)
{
  // Checks the table shape. There is one subevent list per event, in instance order. Each record
  // is key, event id, duration, then one entry per event resource. Each record has one start list
  // per time.
  int tcount = ZorInstanceTimeCount(ins);
  ASSERT_EQ((int) ip::subevents.size(), ZorInstanceEventCount(ins));
  ASSERT_EQ(ip::subeventTimeStarts.size(), ip::subevents.size());
  for( size_t e = 0; e < ip::subevents.size(); e++ )
  {
    ZOR_EVENT ev = ZorInstanceEvent(ins, (int) e);
    ASSERT_EQ(ip::subeventTimeStarts[e].size(), ip::subevents[e].size());
    for( size_t s = 0; s < ip::subevents[e].size(); s++ )
    {
      const std::vector<std::string> &rec = ip::subevents[e][s];
      ASSERT_EQ((int) rec.size(), 3 + ZorEventResourceCount(ev));
      EXPECT_EQ(rec[1], ZorEventId(ev));
      int d = std::stoi(rec[2]);
      // An rfind at position 0 equal to 0 is a prefix test: the key must begin "id|d|".
      EXPECT_EQ(rec[0].rfind(rec[1] + "|" + rec[2] + "|", 0), 0u) << rec[0];
      ASSERT_EQ((int) ip::subeventTimeStarts[e][s].size(), tcount);
      // At time i, a subevent of duration d can have started at i or at any of the d-1 times
      // before it, but not before time 0. So the list length is min(i+1, d): with d = 3, times 0,
      // 1 and 5 give 1, 2 and 3.
      for( int i = 0; i < tcount; i++ )
        EXPECT_EQ((int) ip::subeventTimeStarts[e][s][i].size(),
          std::min(i + 1, d));
    }
  }
}

TEST_P(IpSubevents, TablesAndCounts)
{
  const ArchiveCase &c = GetParam();
  // The restricted run prints "Subevents: N". The all-candidates run below prints "#Subevents: N"
  // and rebuilds the tables, so they are checked again.
  EXPECT_EQ(EnterAndGenerate(ins_, true),
    "Subevents: " + std::to_string(c.validCount) + "\n");
  CheckTables(ins_);
  if( c.allCount >= 0 )
  {
    EXPECT_EQ(EnterAndGenerate(ins_, false),
      "#Subevents: " + std::to_string(c.allCount) + "\n");
    CheckTables(ins_);
  }
}

/* Every position of x lies in exactly one event's list and one resource's
   list, and is the model's variable of that position. */
TEST_P(IpSubevents, StartVariablesAndIndexMaps)
{
  EnterAndGenerate(ins_, true);
  mip::Model model{mip::Env()};
  // xVar fills ip::x and both index maps from the restricted table built just above.
  ip::xVar(&model);
  ASSERT_EQ((int) ip::x.size(), GetParam().xCount);
  ASSERT_EQ((int) ip::xIndexByEvent.size(), ZorInstanceEventCount(ins_));
  ASSERT_EQ((int) ip::xIndexByResource.size(), ZorInstanceResourceCount(ins_));
  // Counts how often each x position appears in the two maps; the loop at the end requires exactly
  // one for each map.
  std::vector<int> byEvent(ip::x.size()), byResource(ip::x.size());
  for( size_t e = 0; e < ip::xIndexByEvent.size(); e++ )
    for( int pos : ip::xIndexByEvent[e] )
    {
      ASSERT_TRUE(pos >= 0 && pos < (int) ip::x.size());
      byEvent[pos]++;
      std::string name = ip::x[pos].get(mip::StringAttr::VarName);
      EXPECT_EQ(name.rfind(std::string("x(") +
                    ZorEventId(ZorInstanceEvent(ins_, (int) e)) + "|",
                  0),
        0u)
        << name;
    }
  for( size_t r = 0; r < ip::xIndexByResource.size(); r++ )
    for( int pos : ip::xIndexByResource[r] )
    {
      ASSERT_TRUE(pos >= 0 && pos < (int) ip::x.size());
      byResource[pos]++;
      std::string name = ip::x[pos].get(mip::StringAttr::VarName);
      std::string tail = std::string(",") +
        ZorResourceId(ZorInstanceResource(ins_, (int) r)) + ")";
      EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
    }
  for( size_t i = 0; i < ip::x.size(); i++ )
  {
    ASSERT_EQ(byEvent[i], 1) << i;
    ASSERT_EQ(byResource[i], 1) << i;
    // x is the first family added to a fresh model, so position i in ip::x must be model variable
    // i.
    ASSERT_EQ(model.getVar((int) i).get(mip::StringAttr::VarName),
      ip::x[i].get(mip::StringAttr::VarName))
      << i;
  }
}

/* The core families have one variable per point of their loops. */
TEST_P(IpSubevents, CoreFamilySizes)
{
  EnterAndGenerate(ins_, true);
  // S counts subevents. W counts subevent-slot-resource triples: a preassigned slot counts 1, and
  // any other slot counts every resource of its type.
  int S = 0, W = 0;
  int T = ZorInstanceTimeCount(ins_), R = ZorInstanceResourceCount(ins_);
  int G = ZorInstanceTimeGroupCount(ins_);
  for( int e = 0; e < ZorInstanceEventCount(ins_); e++ )
  {
    ZOR_EVENT ev = ZorInstanceEvent(ins_, e);
    int slots = 0;
    for( int j = 0; j < ZorEventResourceCount(ev); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(ev, j);
      slots += ZorEventResourcePreassignedResource(er) != NULL ?
        1 :
        ZorResourceTypeResourceCount(ZorEventResourceResourceType(er));
    }
    S += (int) ip::subevents[e].size();
    W += (int) ip::subevents[e].size() * slots;
  }
  mip::Model model{mip::Env()};
  ip::yVar(&model);
  ip::vVar(&model);
  ip::wVar(&model);
  ip::uVar(&model);
  ip::qVar(&model);
  ip::pVar(&model);
  EXPECT_EQ((int) ip::y.size(), S * T);
  EXPECT_EQ((int) ip::resourceIds.size(), T * R);
  EXPECT_EQ((int) ip::w.size(), W);
  EXPECT_EQ((int) ip::u.size(), S);
  EXPECT_EQ((int) ip::q.size(), R * T);
  EXPECT_EQ((int) ip::p.size(), R * G);
  // The total equals the sum of the six family sizes, so these calls add no other variables.
  EXPECT_EQ(model.get(mip::IntAttr::NumVars),
    S * T + T * R + W + S + R * T + R * G);

  /* v puts the time first, q the resource. */
  const char *t0 = ZorTimeId(ZorInstanceTime(ins_, 0));
  const char *r0 = ZorResourceId(ZorInstanceResource(ins_, 0));
  EXPECT_EQ(
    model.getVarByName(ip::varName("v", {t0, r0})).get(mip::CharAttr::VType),
    mip::INTEGER);
  EXPECT_EQ(
    model.getVarByName(ip::varName("q", {r0, t0})).get(mip::CharAttr::VType),
    mip::BINARY);
  // A name with the resource first must not resolve. The model raises SolverError 10003, and a
  // returned variable is reported as a failure.
  try
  {
    model.getVarByName(ip::varName("v", {r0, t0}));
    ADD_FAILURE() << "v found with the resource first";
  }
  catch( const mip::SolverError &err )
  {
    EXPECT_EQ(err.getMessage(), "No such variable");
    EXPECT_EQ(err.getErrorCode(), 10003);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, IpSubevents, ::testing::ValuesIn(kArchives),
  CaseName);

/*****************************************************************************/
/*                                                                           */
/*  The hand-built instance                                                  */
/*                                                                           */
/*****************************************************************************/

struct SubeventCase {
  const char *event;
  std::vector<std::string> valid; /* restricted pair */
  std::vector<std::string> all;   /* all-candidates pair */
};

// Each string is the suffix "|d|n" appended to the event id, where d is the duration that lands in
// the record's third field. The order is the order in which the tables list the subevents.
std::vector<SubeventCase> SubeventCases()
{
  std::vector<std::string> all4 = {"|1|1", "|1|2", "|1|3", "|1|4", "|2|1",
    "|2|2", "|3|1", "|4|1"};
  return {
    /* no constraint but a non-required one: unrestricted, 8 records */
    {"E4", all4, all4},
    {"S4", {"|2|1", "|3|1", "|4|1"}, all4},
    /* the later of two required constraints, reached through a group */
    {"L4", {"|2|1", "|2|2"}, all4},
    /* nothing allowed: every candidate instead */
    {"B3", {"|1|1", "|1|2", "|1|3", "|2|1", "|3|1"},
      {"|1|1", "|1|2", "|1|3", "|2|1", "|3|1"}},
    {"B2", {"|1|1", "|1|2", "|2|1"}, {"|1|1", "|1|2", "|2|1"}},
    {"P2", {"|1|1", "|1|2", "|2|1"}, {"|1|1", "|1|2", "|2|1"}},
    {"N1", {"|1|1"}, {"|1|1"}},
    {"D2", {"|1|1", "|1|2", "|2|1"}, {"|1|1", "|1|2", "|2|1"}},
    {"R1", {"|1|1"}, {"|1|1"}},
  };
}

// For each mode, every event in SubeventCases must list exactly its expected keys in order.
// Because the summed sizes must equal the printed total, these events account for every subevent
// of the fixture.
TEST(IpSubeventsFixture, CandidatesPerEvent)
{
  ZOR_INSTANCE ins = Fixture();
  ASSERT_NE(ins, nullptr);
  // Restricted mode runs first, then all candidates; each EnterAndGenerate rebuilds the tables
  // from scratch.
  for( bool onlyValid : {true, false} )
  {
    int total = 0;
    std::string out = EnterAndGenerate(ins, onlyValid);
    CheckTables(ins);
    for( const SubeventCase &c : SubeventCases() )
    {
      std::vector<std::string> expected;
      for( const std::string &dk : onlyValid ? c.valid : c.all )
        expected.push_back(c.event + dk);
      EXPECT_EQ(Names(ZorEventIndex(Event(ins, c.event))), expected)
        << c.event << (onlyValid ? " restricted" : " all");
      total += (int) expected.size();
    }
    EXPECT_EQ(out,
      (onlyValid ? "Subevents: " : "#Subevents: ") + std::to_string(total) +
        "\n");
  }
  // This test has no fixture TearDown, so it resets the ip tables itself.
  ResetIp();
}

TEST(IpSubeventsFixture, RecordsAndTimeStarts)
{
  ZOR_INSTANCE ins = Fixture();
  ASSERT_NE(ins, nullptr);
  EnterAndGenerate(ins, false);
  int e4 = ZorEventIndex(Event(ins, "E4"));
  int p2 = ZorEventIndex(Event(ins, "P2"));
  // In all-candidates mode, E4's index 6 is "|3|1" in all4's order. Its record carries one
  // resource entry, and P2's carries two.
  EXPECT_EQ(ip::subevents[e4][6],
    (std::vector<std::string>{"E4|3|1", "E4", "3", "Teacher"}));
  EXPECT_EQ(ip::subevents[p2][2],
    (std::vector<std::string>{"P2|2|1", "P2", "2", "Class", "Class"}));
  // Each start list runs from the latest possible start back to the earliest. For the d = 3
  // subevent at time index 5 ("f"), the list is f, e, d.
  const auto &starts = ip::subeventTimeStarts[e4][6]; /* d = 3 */
  EXPECT_EQ(starts[0], (std::vector<std::string>{"a"}));
  EXPECT_EQ(starts[1], (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(starts[5], (std::vector<std::string>{"f", "e", "d"}));
  /* every k of one d has the same lists */
  EXPECT_EQ(ip::subeventTimeStarts[e4][4], ip::subeventTimeStarts[e4][5]);
  ResetIp();
}

TEST(IpSubeventsFixture, SubeventName)
{
  // Joins the event id, duration and second number with '|', the same form as the record keys
  // checked above.
  EXPECT_EQ(ip::subeventName("Math7", 2, 1), "Math7|2|1");
}

} // namespace

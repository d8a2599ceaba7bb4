/*
 * test_ip_alt_steps.cpp - the fix-and-optimize operations without a
 * caller that do not loop: the release steps that match x by name and
 * the twins over y and w, the applicability test and the slack listing,
 * the split-pattern variables and rows, and the plain start.
 *
 * The small archive of ip_alt_support.h has eight x variables:
 *   0, 1  E1 at a, b with T1
 *   2..5  E2 at a with T1, T2, at b with T1, T2
 *   6, 7  E3 at a, b with T2
 * six y (two per event) and four w (E1-T1, E2-T1, E2-T2, E3-T2).
 */
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/ip/ip_alt_support.h"

namespace {

using namespace ip_test;
typedef std::vector<int> Ints;
typedef std::vector<std::string> Ids;

int ErrorCodeOf(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch( const mip::SolverError &e )
  {
    return e.getErrorCode();
  }
  return 0;
}

/* The fixture's x, y and w, in that order, on one model. */
class IpAltRelease : public ::testing::Test {
protected:
  mip::Model model{QuietEnv()};

  void SetUp() override
  {
    ASSERT_NE(AltInstance(), nullptr);
    AltEnter(AltInstance(), NULL, Config());
    ip::xVar(&model);
    ip::yVar(&model);
    ip::wVar(&model);
    model.update();
    ASSERT_EQ(ip::x.size(), 8u);
    ASSERT_EQ(ip::y.size(), 6u);
    ASSERT_EQ(ip::w.size(), 4u);
  }
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }

  /* Start values: 1 at the given positions of list, 0 elsewhere. */
  static void Starts(std::vector<mip::Var> &list, const Ints &ones)
  {
    for( size_t i = 0; i < list.size(); i++ )
      list[i].set(mip::DoubleAttr::Start,
        std::find(ones.begin(), ones.end(), (int) i) != ones.end() ? 1.0 : 0.0);
  }

  /* A solution with the value 1 at the given x, y and w, 0 elsewhere. */
  void Solution(const std::set<std::string> &ones)
  {
    SolveAt(&model, [&](const mip::Var &v) {
      return ones.count(v.get(mip::StringAttr::VarName)) ? 1.0 : 0.0;
    });
  }

  static std::string Name(const std::vector<mip::Var> &list, int i)
  {
    return list[i].get(mip::StringAttr::VarName);
  }

  static double UB(const mip::Var &v) { return v.get(mip::DoubleAttr::UB); }
};

TEST_F(IpAltRelease, IndexMapsOfYAndW)
{
  EXPECT_EQ(ip::yIndexByEvent, (std::vector<Ints>{{0, 1}, {2, 3}, {4, 5}}));
  EXPECT_EQ(ip::wIndexByResource, (std::vector<Ints>{{0, 1}, {2, 3}, {}}));
  EXPECT_EQ(Name(ip::y, 2), "y(E2|1|1,a)");
  EXPECT_EQ(Name(ip::w, 2), "w(E2|1|1,Teacher|T,T2)");
  ip::clearStructures();
  EXPECT_TRUE(ip::yIndexByEvent.empty());
  EXPECT_TRUE(ip::wIndexByResource.empty());
}

/* With nothing listed every x is fixed: at its start value by the first
   solve's steps, at its solution value by the later ones. */
TEST_F(IpAltRelease, EmptyListsFixEveryX)
{
  Starts(ip::x, {0});
  Solution({Name(ip::x, 3)});
  const struct {
    const char *step;
    std::function<void()> run;
    const char *out;
    int one;
  } cases[] = {
    {"n1Events", [&] { ip::n1Events({}, &model); }, "#Vars(x): 0/8\n", 0},
    {"n1EventsOPT", [&] { ip::n1EventsOPT(Ids{}, Ids{}, &model); },
      "#Vars(x): 0/8\n", 0},
    {"n1Events2", [&] { ip::n1Events2({}, &model); }, "#Vars(x): 0/8\n", 3},
    {"n1Events2OPT", [&] { ip::n1Events2OPT(Ids{}, Ids{}, &model); },
      "#Vars(x): 0/8\n", 3},
    {"n1Events3", [&] { ip::n1Events3({}, &model); }, "#vars: 0\n", 3},
    {"n1Events22", [&] { ip::n1Events22({}, &model); }, "#vars: 0\n", 3},
  };
  for( const auto &c : cases )
  {
    EXPECT_EQ(StdoutOf(c.run), c.out) << c.step;
    EXPECT_EQ(FreeOf(ip::x), Ints{}) << c.step;
    for( int i = 0; i < 8; i++ )
      EXPECT_EQ(UB(ip::x[i]), i == c.one ? 1.0 : 0.0) << c.step << " " << i;
  }
}

/* Only a start of exactly 1 fixes at 1; a solution value fixes at 1 only
   above 1e-4.  Continuous x, so that the values are kept as given. */
TEST_F(IpAltRelease, ThresholdsOfStartAndSolution)
{
  ip::clearStructures();
  mip::Model relaxed(QuietEnv());
  ip::xVarR(&relaxed);
  relaxed.update();
  const double starts[] = {1.0, 0.9999, 1.0001, 0.0, 1.0, 0.5, 0.0, 0.0};
  const double values[] = {0.0001, 0.00011, 1.0, 0.0, 0.5, 0.0001, 1.0, 0.0};
  for( int i = 0; i < 8; i++ )
    ip::x[i].set(mip::DoubleAttr::Start, starts[i]);
  SolveAt(&relaxed, [&](const mip::Var &v) { return values[v.index()]; });
  StdoutOf([&] { ip::n1Events({}, &relaxed); });
  for( int i = 0; i < 8; i++ )
    EXPECT_EQ(UB(ip::x[i]), starts[i] == 1.0 ? 1.0 : 0.0) << "start " << i;
  StdoutOf([&] { ip::n1Events2({}, &relaxed); });
  for( int i = 0; i < 8; i++ )
    EXPECT_EQ(UB(ip::x[i]), values[i] > 0.0001 ? 1.0 : 0.0) << "value " << i;
}

/* Which x each step frees, and what it counts. */
TEST_F(IpAltRelease, FreedAndCounted)
{
  Starts(ip::x, {});
  Solution({});
  const struct {
    const char *step;
    std::function<void()> run;
    const char *out;
    Ints freed;
  } cases[] = {
    {"event listed twice",
      [&] {
        ip::n1Events({"E2", "E2"}, &model);
      },
      "#Vars(x): 4/8\n", {2, 3, 4, 5}},
    {"later step, event listed twice",
      [&] {
        ip::n1Events2({"E2", "E2"}, &model);
      },
      "#Vars(x): 4/8\n", {2, 3, 4, 5}},
    {"resource Id is no event Id", [&] { ip::n1Events({"T1"}, &model); },
      "#Vars(x): 0/8\n", {}},
    {"a resource alone", [&] { ip::n1EventsOPT(Ids{}, Ids{"T1"}, &model); },
      "#Vars(x): 4/8\n", {0, 1, 2, 4}},
    {"event and resource",
      [&] { ip::n1EventsOPT(Ids{"E3"}, Ids{"T1"}, &model); }, "#Vars(x): 6/8\n",
      {0, 1, 2, 4, 6, 7}},
    {"later step counts events only",
      [&] { ip::n1Events2OPT(Ids{"E3"}, Ids{"T1"}, &model); },
      "#Vars(x): 2/8\n", {0, 1, 2, 4, 6, 7}},
    {"n1Events3",
      [&] {
        ip::n1Events3({"E1", "E3"}, &model);
      },
      "#vars: 4\n", {0, 1, 6, 7}},
    {"n1Events22", [&] { ip::n1Events22({"E1"}, &model); }, "#vars: 2\n",
      {0, 1}},
  };
  for( const auto &c : cases )
  {
    /* no assign resource flag: the name-matched steps ignore it */
    ASSERT_EQ(ip::config.hasAssignResource, 0);
    EXPECT_EQ(StdoutOf(c.run), c.out) << c.step;
    EXPECT_EQ(FreeOf(ip::x), c.freed) << c.step;
  }
}

/* The later steps start the freed x from the last solution and leave
   the other starts alone; without a solution they raise. */
TEST_F(IpAltRelease, LaterStepsStartFromTheSolution)
{
  const std::function<void()> later[] = {
    [&] { ip::n1Events2({"E2"}, &model); },
    [&] { ip::n1Events2OPT(Ids{"E2"}, Ids{}, &model); },
    [&] { ip::n1Events3({"E2"}, &model); },
    [&] { ip::n1Events22({"E2"}, &model); },
    [&] { ip::n1Events2OPT2(Ints{1}, Ints{}, &model); },
  };
  for( const auto &step : later )
  {
    int code = 0;
    StdoutOf([&] { code = ErrorCodeOf(step); });
    EXPECT_EQ(code, mip::ERROR_DATA_NOT_AVAILABLE);
  }

  Starts(ip::x, {0, 2});
  Solution({Name(ip::x, 3), Name(ip::x, 6)});
  StdoutOf([&] { ip::n1Events2({"E2"}, &model); });
  const double expected[] = {1, 0, 0, 1, 0, 0, 0, 0};
  for( int i = 0; i < 8; i++ )
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::Start), expected[i]) << i;
  EXPECT_EQ(UB(ip::x[6]), 1.0);
  EXPECT_EQ(ip::x[6].get(mip::DoubleAttr::LB), 1.0);
}

/* The twins fix and free y and w alone, in a model whose first
   variables are x: the x keep the bounds they had. */
TEST_F(IpAltRelease, TwinsReachYAndWOnly)
{
  for( mip::Var &v : ip::x )
  {
    v.set(mip::DoubleAttr::LB, 1.0);
    v.set(mip::DoubleAttr::UB, 1.0);
  }
  const struct {
    const char *what;
    int flag;
    bool later;
    Ints events, resources;
    Ints yFree, wFree;
    Ints yOne, wOne;
  } cases[] = {
    {"first, assign resource", 1, false, {1}, {1}, {2, 3}, {2, 3}, {0}, {0}},
    {"first, no assign resource", 0, false, {1}, {1}, {2, 3}, {}, {0}, {0, 2}},
    /* y by solution, w still by start */
    {"later, assign resource", 1, true, {1}, {1}, {2, 3}, {2, 3}, {5}, {0}},
    {"later, two events", 1, true, {0, 1}, {}, {0, 1, 2, 3}, {}, {5}, {0, 2}},
  };
  for( const auto &c : cases )
  {
    Starts(ip::y, {0});
    Starts(ip::w, {0, 2});
    ip::config.hasAssignResource = c.flag;
    if( c.later )
      Solution(
        {Name(ip::y, 5), Name(ip::y, 2), Name(ip::w, 1), Name(ip::x, 0)});
    std::string out = StdoutOf([&] {
      if( c.later )
        ip::n1Events2OPT2(c.events, c.resources, &model);
      else
        ip::n1EventsOPT2(c.events, c.resources, &model);
    });
    EXPECT_EQ(out, "#Vars(x): " + std::to_string(c.yFree.size()) + "/8\n")
      << c.what;
    EXPECT_EQ(FreeOf(ip::y), c.yFree) << c.what;
    EXPECT_EQ(FreeOf(ip::w), c.wFree) << c.what;
    for( int i = 0; i < 6; i++ )
    {
      if( std::find(c.yFree.begin(), c.yFree.end(), i) == c.yFree.end() )
      {
        EXPECT_EQ(UB(ip::y[i]),
          std::find(c.yOne.begin(), c.yOne.end(), i) != c.yOne.end() ? 1.0 :
                                                                       0.0)
          << c.what << " y " << i;
      }
    }
    for( int i = 0; i < 4; i++ )
    {
      if( std::find(c.wFree.begin(), c.wFree.end(), i) == c.wFree.end() )
      {
        EXPECT_EQ(UB(ip::w[i]),
          std::find(c.wOne.begin(), c.wOne.end(), i) != c.wOne.end() ? 1.0 :
                                                                       0.0)
          << c.what << " w " << i;
      }
    }
    for( const mip::Var &v : ip::x )
      EXPECT_EQ(v.get(mip::DoubleAttr::LB), 1.0) << c.what;
    if( c.later )
    {
      /* a freed variable starts from its solution value */
      EXPECT_EQ(ip::y[2].get(mip::DoubleAttr::Start), 1.0) << c.what;
      EXPECT_EQ(ip::y[3].get(mip::DoubleAttr::Start), 0.0) << c.what;
    }
  }
}

/* ---- the Sudoku model --------------------------------------------------- */

class IpAltSudoku : public ::testing::Test {
protected:
  ZOR_SOLN s = NULL;
  void SetUp() override
  {
    ZOR_SKIP_WITHOUT_XHSTT_FILE("ArtificialSudoku4x4.xml");
    s = SudokuSoln();
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
    if( s != NULL )
      ZorSolnDelete(s);
  }
  int EventIndex(const char *id)
  {
    return ZorEventIndex(Event(ZorSolnInstance(s), id));
  }
  int ResourceIndex(const char *id)
  {
    ZOR_RESOURCE r = NULL;
    EXPECT_TRUE(ZorInstanceRetrieveResource(ZorSolnInstance(s), id, &r));
    return r == NULL ? -1 : ZorResourceInstanceIndex(r);
  }
};

/* The name-matched steps free exactly what the index maps list. */
TEST_F(IpAltSudoku, NameMatchedStepsAgreeWithTheIndexMaps)
{
  mip::Model model(QuietEnv());
  BuildSudokuModel(s, &model, true);
  std::string n = std::to_string(ip::x.size());
  EXPECT_EQ(StdoutOf([&] { ip::n1Events({}, &model); }),
    "#Vars(x): 0/" + n + "\n");
  EXPECT_EQ(FreeOf(ip::x), Ints{});
  for( const mip::Var &v : ip::x )
    EXPECT_EQ(v.get(mip::DoubleAttr::UB),
      v.get(mip::DoubleAttr::Start) == 1.0 ? 1.0 : 0.0);

  Ints byEvent = ip::xIndexByEvent[EventIndex("Event1")];
  EXPECT_EQ(StdoutOf([&] { ip::n1Events({"Event1"}, &model); }),
    "#Vars(x): " + std::to_string(byEvent.size()) + "/" + n + "\n");
  EXPECT_EQ(FreeOf(ip::x), byEvent);

  Ints byResource = ip::xIndexByResource[ResourceIndex("T1")];
  ASSERT_FALSE(byResource.empty());
  EXPECT_EQ(StdoutOf([&] { ip::n1EventsOPT(Ids{}, Ids{"T1"}, &model); }),
    "#Vars(x): " + std::to_string(byResource.size()) + "/" + n + "\n");
  EXPECT_EQ(FreeOf(ip::x), byResource);
}

/* In the driver's model the x come first; the twins still reach the y of
   the event and the w of the resource, and no x. */
TEST_F(IpAltSudoku, TwinsInTheDriversModel)
{
  mip::Model model(QuietEnv());
  BuildSudokuModel(s, &model, true);
  ASSERT_EQ(model.getVar(0).get(mip::StringAttr::VarName).rfind("x(", 0), 0u);
  ip::config.hasAssignResource = 1;
  std::vector<std::pair<double, double>> before;
  for( const mip::Var &v : ip::x )
    before.push_back({v.get(mip::DoubleAttr::LB), v.get(mip::DoubleAttr::UB)});
  int e = EventIndex("Event1"), r = ResourceIndex("R1");
  StdoutOf([&] { ip::n1EventsOPT2(Ints{e}, Ints{r}, &model); });
  Ints yFree = FreeOf(ip::y), wFree = FreeOf(ip::w);
  EXPECT_EQ(yFree, ip::yIndexByEvent[e]);
  EXPECT_EQ(wFree, ip::wIndexByResource[r]);
  ASSERT_FALSE(yFree.empty());
  ASSERT_FALSE(wFree.empty());
  for( int i : yFree )
    EXPECT_EQ(ip::y[i].get(mip::StringAttr::VarName).rfind("y(Event1|", 0), 0u);
  for( int i : wFree )
  {
    std::string name = ip::w[i].get(mip::StringAttr::VarName);
    EXPECT_EQ(name.substr(name.size() - 4), ",R1)") << name;
  }
  for( size_t i = 0; i < ip::x.size(); i++ )
  {
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::LB), before[i].first);
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::UB), before[i].second);
  }
}

/* The plain start names what loadSolution names in a complete solution,
   and nothing else. */
TEST_F(IpAltSudoku, PlainStartNamesTheSolutionsX)
{
  mip::Model full(QuietEnv());
  BuildSudokuModel(s, &full, true);
  std::set<std::string> named;
  for( const mip::Var &v : ip::x )
    if( v.get(mip::DoubleAttr::Start) == 1.0 )
      named.insert(v.get(mip::StringAttr::VarName));
  ASSERT_FALSE(named.empty());

  mip::Model plain(QuietEnv());
  BuildSudokuModel(s, &plain, false);
  std::string out = StdoutOf([&] { ip::loadSolutionCG(s, &plain); });
  std::string expected;
  ZOR_INSTANCE ins = ZorSolnInstance(s);
  for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    expected += std::string("B ") + ZorEventId(ZorInstanceEvent(ins, i)) + "\n";
  EXPECT_EQ(out, expected);
  for( const mip::Var &v : ip::x )
  {
    double start = v.get(mip::DoubleAttr::Start);
    if( named.count(v.get(mip::StringAttr::VarName)) )
      EXPECT_EQ(start, 1.0);
    else
      EXPECT_EQ(start, mip::UNDEFINED);
  }
}

/* Every event of the Sudoku gets its empty pattern row 0 == 1: the model
   holding them has no solution. */
TEST_F(IpAltSudoku, EmptyPatternRowsMakeTheModelInfeasible)
{
  mip::Model model(QuietEnv());
  BuildSudokuModel(s, &model, true);
  ip::lambdaVar(&model);
  EXPECT_TRUE(ip::lambda.empty());
  ip::onePatternConst(&model);
  ASSERT_EQ((int) ip::onePattern.size(),
    ZorInstanceEventCount(ZorSolnInstance(s)));
  EXPECT_EQ(RowText(model, ip::onePattern[0]),
    std::string("onePattern(") +
      ZorEventId(ZorInstanceEvent(ZorSolnInstance(s), 0)) + "): = 1");
  model.optimize();
  EXPECT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_INFEASIBLE);
}

/* ---- applicability and the slack listing -------------------------------- */

TEST(IpAltListing, AppliesTo)
{
  ZOR_SOLN s = AltSoln();
  ASSERT_NE(s, nullptr);
  auto monitor = [&](const char *constraintId) -> ZOR_MONITOR {
    for( int i = 0; i < ZorSolnMonitorCount(s); i++ )
    {
      ZOR_MONITOR m = ZorSolnMonitor(s, i);
      if( ZorMonitorTag(m) < ZOR_TIMETABLE_MONITOR_TAG &&
        strcmp(ZorConstraintId(ZorMonitorConstraint(m)), constraintId) == 0 )
        return m;
    }
    ADD_FAILURE() << "no monitor of " << constraintId;
    return NULL;
  };
  const struct {
    const char *constraint, *event;
    bool applies;
  } cases[] = {
    {"AR", "E2", true},                      /* named directly */
    {"AR", "E1", false}, {"AT", "E1", true}, /* through its event group */
    {"AT", "E2", true}, {"AT", "E3", false},
    {"SP1", "E1", true},   /* a group of the event alone */
    {"SP12", "E1", false}, /* a group of two never applies */
    {"SP12", "E2", false},
    {"LI", "E1", false}, /* a resource kind, though T1 is E1's */
  };
  for( const auto &c : cases )
  {
    ZOR_MONITOR m = monitor(c.constraint);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ip::appliesTo(m, c.event), c.applies)
      << c.constraint << " " << c.event;
  }
  bool sawTimetable = false;
  for( int i = 0; i < ZorSolnMonitorCount(s); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(s, i);
    if( ZorMonitorTag(m) >= ZOR_TIMETABLE_MONITOR_TAG )
    {
      sawTimetable = true;
      EXPECT_FALSE(ip::appliesTo(m, "E1"));
    }
  }
  EXPECT_TRUE(sawTimetable);
}

TEST(IpAltListing, PrintSolution)
{
  ResetIp();
  ip::clearStructures();
  mip::Model model(QuietEnv());
  mip::Var d = model.addVar(0.0, 1.0, 2.5, mip::CONTINUOUS, "d");
  (void) d;
  const char *lists[] = {"s2", "s3", "s4a", "s4b", "s5", "s6", "s7", "k", "s8",
    "s9", "o", "l", "s10", "s12", "s13", "hfirstRTG", "hlastRTG", "hRTG", "s14",
    "s15", "s16", "s17", "lambda"};
  SolveAt(&model, [](const mip::Var &) { return 1.0; });
  std::string expected = "\nCost: 2.5\n";
  for( const char *name : lists )
    expected += std::string("\n") + name + ":\n";
  EXPECT_EQ(StdoutOf([&] { ip::printSolution(&model); }), expected);

  /* values above 1e-4 only, in the general notation */
  ip::s2.push_back(model.addVar(0, 1, 0, mip::CONTINUOUS, "s2(C,E1,K)"));
  ip::s2.push_back(model.addVar(0, 1, 0, mip::CONTINUOUS, "s2(C,E2,K)"));
  ip::lambda.push_back(model.addVar(0, 1, 0, mip::CONTINUOUS, "lambda(E,1)"));
  ip::s11.push_back(model.addVar(0, 1, 0, mip::CONTINUOUS, "s11(C,E1,E2)"));
  SolveAt(&model, [](const mip::Var &v) {
    std::string n = v.get(mip::StringAttr::VarName);
    return n == "s2(C,E1,K)" ? 0.0001 : n == "s2(C,E2,K)" ? 1.0 / 3 : 1.0;
  });
  std::string out = StdoutOf([&] { ip::printSolution(&model); });
  EXPECT_NE(out.find("\ns2:\ns2(C,E2,K) = 0.333333\n\ns3:\n"),
    std::string::npos)
    << out;
  EXPECT_NE(out.find("\nlambda:\nlambda(E,1) = 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("s2(C,E1,K)"), std::string::npos) << out;
  EXPECT_EQ(out.find("s11"), std::string::npos) << out;
  ip::clearStructures();
}

/* ---- split patterns ----------------------------------------------------- */

/* E3 of duration 3 and E1 of duration 1 without resources, and two
   constraints, so that the penalized variant makes two copies. */
ZOR_INSTANCE PatternInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times;
  for( const char *t : {"a", "b", "c"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  std::string constraints;
  for( const char *id : {"AT1", "AT2"} )
    constraints += std::string("<AssignTimeConstraint Id=\"") + id + "\">" +
      AltMeta(id) +
      "<AppliesTo><Events><Event Reference=\"E1\"/></Events>"
      "</AppliesTo></AssignTimeConstraint>\n";
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, "<ResourceTypes></ResourceTypes>\n",
      EventXml("E3", 3, "") + EventXml("E1", 1, ""), constraints));
  return ins;
}

class IpAltPatterns : public ::testing::Test {
protected:
  mip::Model model{QuietEnv()};
  void SetUp() override
  {
    ASSERT_NE(PatternInstance(), nullptr);
    AltEnter(PatternInstance(), NULL, Config());
    ip::eventsPossibleSubevents = {{"E3", "1", "2"}, {"E3", "3"}, {"E3"}};
  }
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
  std::vector<std::string> LambdaNames()
  {
    std::vector<std::string> res;
    for( const mip::Var &v : ip::lambda )
      res.push_back(v.get(mip::StringAttr::VarName));
    return res;
  }
  /* "+1 u(s)" for each subevent of event ei of duration d. */
  std::string UTerms(int ei, int d)
  {
    std::string res;
    for( const std::vector<std::string> &rec : ip::subevents[ei] )
      if( rec[2] == std::to_string(d) )
        res += " +1 u(" + rec[0] + ")";
    return res;
  }
};

TEST_F(IpAltPatterns, Variables)
{
  ip::lambdaVar(&model);
  EXPECT_EQ(LambdaNames(),
    (std::vector<std::string>{"lambda(E3,1)", "lambda(E3,2)", "lambda(E3,3)"}));
  for( const mip::Var &v : ip::lambda )
  {
    EXPECT_EQ(v.get(mip::CharAttr::VType), mip::BINARY);
    EXPECT_EQ(v.get(mip::DoubleAttr::UB), 1.0);
    EXPECT_EQ(v.get(mip::DoubleAttr::Obj), 0.0);
  }
  ip::lambda.clear();
  ip::lambdaVarPenalized(&model);
  EXPECT_EQ(LambdaNames(),
    (std::vector<std::string>{"lambda(E3,1)", "lambda(E3,1)", "lambda(E3,2)",
      "lambda(E3,2)", "lambda(E3,3)", "lambda(E3,3)"}));
  ip::lambda.clear();
  ip::eventsPossibleSubevents.clear();
  ip::lambdaVar(&model);
  EXPECT_TRUE(ip::lambda.empty());
}

TEST_F(IpAltPatterns, Rows)
{
  ip::uVar(&model);
  ip::lambdaVar(&model);
  model.update();
  ip::onePatternConst(&model);
  ip::linkULambdaConstr(&model);
  EXPECT_EQ(RowsNamed(model, ip::onePattern, ""),
    (std::vector<std::string>{"onePattern(E3): +1 lambda(E3,1) "
                              "+1 lambda(E3,2) +1 lambda(E3,3) = 1",
      "onePattern(E1): = 1"}));
  /* the pattern 3 = 1 + 2 puts lambda(E3,1) into the rows of 1 and 2
     with coefficient 1 and leaves it out of the row of 3 (0); the
     pattern of the Id alone is in no row */
  ASSERT_FALSE(UTerms(0, 1).empty());
  EXPECT_EQ(RowsNamed(model, ip::linkULambda, ""),
    (std::vector<std::string>{"linkULambda(E3,1):" + UTerms(0, 1) +
        " -1 lambda(E3,1) = 0",
      "linkULambda(E3,2):" + UTerms(0, 2) + " -1 lambda(E3,1) = 0",
      "linkULambda(E3,3):" + UTerms(0, 3) + " -1 lambda(E3,2) = 0",
      "linkULambda(E1,1):" + UTerms(1, 1) + " = 0"}));

  /* E1 has no pattern: its row 0 == 1 leaves no solution */
  model.optimize();
  EXPECT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_INFEASIBLE);
}

/* ---- the plain start ---------------------------------------------------- */

class IpAltCgStart : public ::testing::Test {
protected:
  mip::Model model{QuietEnv()};
  ZOR_SOLN s = NULL;
  void SetUp() override
  {
    ASSERT_NE(AltSoln(), nullptr);
    s = ZorSolnCopy(AltSoln());
    AltEnter(AltInstance(), s, Config());
    ip::xVar(&model);
    model.update();
  }
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
    if( s != NULL )
      ZorSolnDelete(s);
  }
  std::vector<int> Started()
  {
    std::vector<int> res;
    for( size_t i = 0; i < ip::x.size(); i++ )
    {
      double v = ip::x[i].get(mip::DoubleAttr::Start);
      if( v == 1.0 )
        res.push_back((int) i);
      else
        EXPECT_EQ(v, mip::UNDEFINED) << i;
    }
    return res;
  }
};

/* E2's task has no resource and no preassigned one: passed over. */
TEST_F(IpAltCgStart, NamesWhatItCan)
{
  EXPECT_EQ(StdoutOf([&] { ip::loadSolutionCG(s, &model); }),
    "B E1\nB E2\nB E3\n");
  EXPECT_EQ(Started(), (Ints{0, 6}));
}

/* A meet without a time, of an event without a preassigned one, names
   nothing; the model's other x are untouched. */
TEST_F(IpAltCgStart, MeetWithoutATimeIsPassedOver)
{
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(s, i);
    if( ZorMeetEvent(m) != NULL &&
      strcmp(ZorEventId(ZorMeetEvent(m)), "E1") == 0 &&
      ZorMeetAsstTime(m) != NULL )
      ZorMeetUnAssignTime(m);
  }
  StdoutOf([&] { ip::loadSolutionCG(s, &model); });
  EXPECT_EQ(Started(), (Ints{6}));
}

/* A name the model lacks raises the layer's error after the event's
   line. */
TEST_F(IpAltCgStart, MissingVariableRaises)
{
  mip::Model empty(QuietEnv());
  int code = 0;
  std::string out = StdoutOf(
    [&] { code = ErrorCodeOf([&] { ip::loadSolutionCG(s, &empty); }); });
  EXPECT_EQ(code, mip::ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(out, "B E1\n");
}

} // namespace

/*
 * test_ip_alt_loops.cpp - the fix-and-optimize loops without a caller:
 * by resource, by random events, by time and time group and by random
 * variables, and the resources gathered through event groups.
 *
 * The models hold the x variables of the small archive of
 * ip_alt_support.h (positions 0, 1 E1 at a, b; 2..5 E2 at a, a, b, b with
 * T1, T2; 6, 7 E3 at a, b) and, where the loops read the objective, a
 * variable d fixed at a chosen value with cost 1, so that the objective
 * is that value.  Without rows every solve is immediate.  Loops that end
 * by time run in a run of two seconds.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ip/ip_alt_support.h"

namespace {

using namespace ip_test;
typedef std::vector<int> Ints;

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

/* The lines of text equal to one of ids. */
int LinesAmong(const std::string &text, const std::vector<std::string> &ids)
{
  std::istringstream in(text);
  int n = 0;
  for( std::string line; std::getline(in, line); )
    n += std::find(ids.begin(), ids.end(), line) != ids.end();
  return n;
}

/* Teachers T1, T2 and the student S1, an event with an open teacher
   slot: no preassigned resource anywhere. */
ZOR_INSTANCE OpenInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Student\"><Name>Student</Name></ResourceType>"
    "</ResourceTypes>\n"
    "<Resource Id=\"T1\"><Name>T1</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n<Resource Id=\"S1\"><Name>S1</Name><ResourceType "
    "Reference=\"Student\"/></Resource>\n<Resource Id=\"T2\"><Name>T2"
    "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  ins = zor_test::MustRead(
    zor_test::InstanceXml("<Time Id=\"a\"><Name>a</Name></Time>\n", resources,
      EventXml("E1", 1,
        "<Resources><Resource><Role>T</Role><ResourceType "
        "Reference=\"Teacher\"/></Resource></Resources>"),
      ""));
  return ins;
}

/* No times, resources or events at all. */
ZOR_INSTANCE EmptyInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins == NULL )
    ins = zor_test::MustRead(
      zor_test::InstanceXml("", "<ResourceTypes></ResourceTypes>\n", "", ""));
  return ins;
}

class IpAltLoops : public ::testing::Test {
protected:
  mip::Model model{QuietEnv()};
  mip::Var d;
  ZOR_SOLN s = NULL;

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
    if( s != NULL )
      ZorSolnDelete(s);
  }

  /* Enters on ins (with a copy of the archive's solution on the small
     archive, an empty solution otherwise) and makes the x; with an
     objective, also d at that value.  Every x starts at 0. */
  void Enter(ZOR_INSTANCE ins, bool withObjective, double objective = 1.0)
  {
    ASSERT_NE(ins, nullptr);
    if( ins == NULL )
      return;
    s = ins == AltInstance() ? ZorSolnCopy(AltSoln()) : ZorSolnMake(ins);
    AltEnter(ins, s, Config());
    ip::xVar(&model);
    if( withObjective )
    {
      d = model.addVar(objective, objective, 1.0, mip::CONTINUOUS, "d");
      d.set(mip::DoubleAttr::Start, objective);
    }
    model.update();
    for( mip::Var &v : ip::x )
      v.set(mip::DoubleAttr::Start, 0.0);
  }

  /* A run of the given seconds from now. */
  static void Run(int seconds, int formTimelimit = 100000)
  {
    ip::config.startTime = (int) time(NULL);
    ip::config.algStart = ip::config.startTime;
    ip::config.timeLimit = seconds;
    ip::config.formTimelimit = formTimelimit;
  }

  /* A first solve, so that the loops that read values have some. */
  void SolveOnce()
  {
    SolveAt(&model,
      [](const mip::Var &v) { return v.get(mip::DoubleAttr::LB); });
  }

  int Status() { return model.get(mip::IntAttr::Status); }
};

TEST_F(IpAltLoops, RandomEventsWithNoneAndAll)
{
  Enter(AltInstance(), false);
  srand(7);
  EXPECT_EQ(StdoutOf([&] { ip::randomEvents(0, &model); }), "");
  EXPECT_EQ(Status(), mip::STATUS_LOADED); /* nothing solved */
  EXPECT_EQ(StdoutOf([&] { ip::randomEvents(100, &model); }),
    "E1\nE2\nE3\n#Vars(x): 8/8\n");
  EXPECT_EQ(Status(), mip::STATUS_OPTIMAL);
  EXPECT_EQ(FreeOf(ip::x), (Ints{0, 1, 2, 3, 4, 5, 6, 7}));
  /* the later-solve variant the same way, on the solution now held */
  EXPECT_EQ(StdoutOf([&] { ip::randomEvents2(100, &model); }),
    "E1\nE2\nE3\n#Vars(x): 8/8\n");
}

TEST_F(IpAltLoops, ResourceSweep)
{
  /* one solve per resource with preassigned events; the student is
     skipped; the second solve fixes by the first one's solution */
  Enter(AltInstance(), false);
  EXPECT_EQ(StdoutOf([&] { ip::resourceNeighborhood(&model); }),
    "T1\n\nE1\n#Vars(x): 2/8\noptimize\n"
    "T2\n\nE3\n#Vars(x): 2/8\noptimize\n");
  EXPECT_EQ(FreeOf(ip::x), (Ints{6, 7}));
}

TEST_F(IpAltLoops, ResourceSweepWithoutPreassignments)
{
  Enter(OpenInstance(), false);
  EXPECT_EQ(StdoutOf([&] { ip::resourceNeighborhood(&model); }),
    "T1\n\nT2\n\n");
  EXPECT_EQ(Status(), mip::STATUS_LOADED);
}

TEST_F(IpAltLoops, ResourceWindows)
{
  /* windows T1, T2, S1 (nothing: a student), then T1-T2 and T2-S1; a
     pair would then begin at the last resource */
  Enter(AltInstance(), false);
  Run(1000);
  EXPECT_EQ(StdoutOf([&] { ip::resourceNeighborhoodIlimited2(&model); }),
    "E1\n#Vars(x): 2/8\noptimize\n"
    "E3\n#Vars(x): 2/8\noptimize\n"
    "E1\nE3\n#Vars(x): 4/8\noptimize\n"
    "E3\n#Vars(x): 2/8\noptimize\n");
}

/* The random resource loop reads the objective even when it has solved
   nothing: with no solve before, the layer's error ends it. */
TEST_F(IpAltLoops, RandomResourcesNeedASolveBefore)
{
  Enter(OpenInstance(), true);
  Run(1000);
  int code = 0;
  std::string out = StdoutOf([&] {
    code = ErrorCodeOf([&] { ip::resourceNeighborhoodIlimited(&model); });
  });
  EXPECT_EQ(code, mip::ERROR_DATA_NOT_AVAILABLE) << out;
}

/* Every solve stops at its zero limit (status 9), so the quota of
   ceil(sqrt(3)) = 2 falls by one per iteration: 2 resources are drawn,
   then 1, then none until the run's time is up. */
TEST_F(IpAltLoops, QuotaFallingToZeroDrawsNothing)
{
  Enter(AltInstance(), true);
  /* a row, so that the solves go to the integer solver, which keeps the
     start when it has no time */
  model.addConstr(mip::LinExpr(d) + mip::LinExpr(ip::x[0]) >= mip::LinExpr(0.0),
    "row");
  model.getEnv().set(mip::DoubleParam::TimeLimit, 0.0);
  model.optimize();
  ASSERT_EQ(Status(), mip::STATUS_TIME_LIMIT);
  ASSERT_EQ(model.get(mip::DoubleAttr::ObjVal), 1.0);
  srand(11);
  Run(2);
  std::string out = StdoutOf([&] { ip::resourceNeighborhoodIlimited(&model); });
  EXPECT_EQ(LinesAmong(out, {"T1", "T2", "S1"}), 3) << out;
  EXPECT_LT(ip::config.getRemainingTime(), 1);
  EXPECT_EQ(model.getEnv().get(mip::DoubleParam::TimeLimit), 0.0);
}

/* An objective of 0 (or of the lower bound) ends the random resource
   loop after its first iteration. */
TEST_F(IpAltLoops, RandomResourcesStopAtZero)
{
  Enter(AltInstance(), true, 0.0);
  SolveOnce();
  srand(3);
  Run(1000);
  std::string out = StdoutOf([&] { ip::resourceNeighborhoodIlimited(&model); });
  EXPECT_EQ(LinesAmong(out, {"T1", "T2", "S1"}), 2) << out;
  EXPECT_GT(ip::config.getRemainingTime(), 100);
}

/* On an instance without resources, events or times the drawing loops
   draw and solve nothing and end when the run's time is up. */
TEST_F(IpAltLoops, DrawingLoopsOnAnEmptyInstance)
{
  Enter(EmptyInstance(), true);
  SolveOnce();
  const struct {
    const char *loop;
    std::function<void()> run;
  } cases[] = {
    {"resources", [&] { ip::resourceNeighborhoodIlimited(&model); }},
    {"events", [&] { ip::randomEventsIlimited(&model); }},
    {"times", [&] { ip::timeNeighborhoodIlimited(&model); }},
    {"windows", [&] { ip::resourceNeighborhoodIlimited2(&model); }},
    {"variables", [&] { ip::randomVariablesIlimited(&model); }},
  };
  for( const auto &c : cases )
  {
    Run(2);
    EXPECT_EQ(StdoutOf(c.run), "") << c.loop;
    EXPECT_EQ(Status(), mip::STATUS_OPTIMAL) << c.loop;
    EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), 1.0) << c.loop;
  }
}

/* With the objective at the start's cost every solve is no improvement,
   so the loop ends formTimelimit seconds after it began, long before the
   run's time is up; at 0 it ends after one solve. */
TEST_F(IpAltLoops, TimeLoopImprovementAndStop)
{
  Enter(AltInstance(), true);
  int best = ZorHardCost(ZorSolnCost(s));
  ASSERT_GT(best, 0);
  d.set(mip::DoubleAttr::LB, best);
  d.set(mip::DoubleAttr::UB, best);
  d.set(mip::DoubleAttr::Start, best);
  srand(5);
  Run(200, 2);
  int before = (int) time(NULL);
  std::string out = StdoutOf([&] { ip::timeNeighborhoodIlimited(&model); });
  EXPECT_GT(ip::config.getRemainingTime(), 100);
  EXPECT_GE(ip::config.algStart, before);
  EXPECT_LE(ip::config.algStart, before + 1);
  EXPECT_GE((int) time(NULL) - ip::config.algStart, 2);
  EXPECT_GE(LinesAmong(out, {"a", "b"}), 10);

  d.set(mip::DoubleAttr::LB, 0.0);
  d.set(mip::DoubleAttr::UB, 0.0);
  Run(200, 2);
  out = StdoutOf([&] { ip::timeNeighborhoodIlimited(&model); });
  EXPECT_EQ(LinesAmong(out, {"a", "b"}), 10) << out;
}

/* Once less than a tenth of the run is left, a solve gets the rest of
   the run plus 5 seconds; before that the caller's limit stays. */
TEST_F(IpAltLoops, PerSolveLimitNearTheEndOfTheRun)
{
  Enter(AltInstance(), true);
  SolveOnce();
  const struct {
    const char *loop;
    std::function<void()> run;
  } loops[] = {
    {"resources", [&] { ip::resourceNeighborhoodIlimited(&model); }},
    {"times", [&] { ip::timeNeighborhoodIlimited(&model); }},
  };
  for( const auto &c : loops )
  {
    for( bool nearEnd : {false, true} )
    {
      model.getEnv().set(mip::DoubleParam::TimeLimit, 30.0);
      srand(1);
      /* a run of 100 seconds with 1 second left, or all of it; the loop
         ends within 2 seconds either way */
      Run(100, 2);
      ip::config.startTime -= nearEnd ? 99 : 0;
      StdoutOf(c.run);
      double limit = model.getEnv().get(mip::DoubleParam::TimeLimit);
      if( nearEnd )
        EXPECT_TRUE(limit == 5.0 || limit == 6.0) << c.loop << " " << limit;
      else
        EXPECT_EQ(limit, 30.0) << c.loop;
    }
  }
}

/* One solve per time (per time group), freeing the x at that time; a
   group without times fixes every x.  Both read the last solution. */
TEST_F(IpAltLoops, TimeAndTimeGroupSweeps)
{
  Enter(AltInstance(), false);
  int code = 0;
  StdoutOf([&] { code = ErrorCodeOf([&] { ip::timeNeighborhood(&model); }); });
  EXPECT_EQ(code, mip::ERROR_DATA_NOT_AVAILABLE);

  SolveAt(&model, [](const mip::Var &v) { return v.index() == 3 ? 1.0 : 0.0; });
  EXPECT_EQ(StdoutOf([&] { ip::timeNeighborhood(&model); }), "a\n\nb\n\n");
  EXPECT_EQ(FreeOf(ip::x), (Ints{1, 4, 5, 7}));
  EXPECT_EQ(StdoutOf([&] { ip::timeGroupNeighborhood(&model); }),
    "TG1\n\nTG0\n\n");
  EXPECT_EQ(FreeOf(ip::x), Ints{});
}

/* One rand() call per x per iteration, in x order, and the last
   iteration frees exactly the x whose draw is below 50. */
TEST_F(IpAltLoops, RandomVariablesDrawOncePerVariable)
{
  const unsigned seed = 12345;
  SCOPED_TRACE("seed " + std::to_string(seed));
  Enter(AltInstance(), false);
  srand(seed);
  Run(2);
  StdoutOf([&] { ip::randomVariablesIlimited(&model); });
  int next[3];
  for( int &v : next )
    v = rand();
  /* find where the loop left the sequence, keeping the last 8 draws */
  srand(seed);
  std::vector<int> ring(8);
  long calls = 0;
  const long kMax = 400000000;
  int w0 = rand(), w1 = rand(), w2 = rand();
  while( !(w0 == next[0] && w1 == next[1] && w2 == next[2]) )
  {
    ASSERT_LT(calls, kMax);
    ring[calls % 8] = w0;
    calls++;
    w0 = w1, w1 = w2, w2 = rand();
  }
  EXPECT_GT(calls, 0);
  EXPECT_EQ(calls % 8, 0);
  Ints expected;
  for( int i = 0; i < 8; i++ )
    if( ring[i] % 100 < 50 )
      expected.push_back(i);
  EXPECT_EQ(FreeOf(ip::x), expected);
}

TEST_F(IpAltLoops, ResourcesFromEventGroups)
{
  Enter(AltInstance(), false);
  ZOR_EVENT e1 = Event(AltInstance(), "E1"), e2 = Event(AltInstance(), "E2");
  auto slack = [&](std::vector<mip::Var> *list, const char *name) {
    list->push_back(model.addVar(0, 1, 0, mip::CONTINUOUS, name));
  };
  const struct {
    const char *what;
    std::vector<std::pair<const char *, double>> values;
    ZOR_EVENT event;
    std::vector<std::string> result;
    const char *out;
  } cases[] = {
    {"no positive slack", {}, e1, {}, "SourceEvent E1\n"},
    {"a group of the event", {{"s8(C,G12)", 1.0}}, e1, {"T1"},
      "SourceEvent E1\nAdded T1\n"},
    {"1e-4 is not positive", {{"s9(C,G12,TG1)", 0.0001}}, e1, {},
      "SourceEvent E1\n"},
    {"a group without the event", {{"s10(C,G1,a)", 1.0}}, e2, {},
      "SourceEvent E2\n"},
    {"repeats kept", {{"s8(C,G12)", 1.0}, {"s10(C,G1,b)", 0.5}}, e1,
      {"T1", "T1"}, "SourceEvent E1\nAdded T1\nAdded T1\n"},
  };
  slack(&ip::s8, "s8(C,G12)");
  slack(&ip::s9, "s9(C,G12,TG1)");
  slack(&ip::s10, "s10(C,G1,a)");
  slack(&ip::s10, "s10(C,G1,b)");
  for( const auto &c : cases )
  {
    SolveAt(&model, [&](const mip::Var &v) {
      for( const auto &nv : c.values )
        if( v.get(mip::StringAttr::VarName) == nv.first )
          return nv.second;
      return 0.0;
    });
    std::vector<std::string> result;
    EXPECT_EQ(
      StdoutOf([&] { result = ip::addResourcesFromEventGroups(c.event); }),
      c.out)
      << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
}

} // namespace

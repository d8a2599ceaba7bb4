/*
 * test_ip_presolve.cpp - solving through the presolved copy of the model:
 * the copy's random start, the move of the copy's answer back into the
 * model, fix-and-optimize on a copy that lacks some x, the driver's
 * presolve path with its ways out, whole runs on BrazilInstance1 within
 * their limits and fix-and-optimize run on a small copy; and the older
 * model driver.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "tests/ip/ip_column_generation_support.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_run_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;
namespace fs = std::filesystem;

std::string Times(std::initializer_list<const char *> ids)
{
  std::string res;
  for( const char *t : ids )
    res += std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>";
  return res;
}

std::string Teachers(std::initializer_list<const char *> ids)
{
  std::string res =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "<ResourceType Id=\"Lab\"><Name>Lab</Name></ResourceType>"
    "</ResourceTypes>";
  for( const char *r : ids )
    res += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>";
  return res;
}

std::string Preassigned(const char *r)
{
  return std::string("<Resource Reference=\"") + r +
    "\"><Role>T</Role>"
    "</Resource>";
}

const char *const kRoomSlot =
  "<Resource><Role>R</Role><ResourceType Reference=\"Room\"/></Resource>";

const char *const kRoomG =
  "<Resource Reference=\"G\"><Role>G</Role></Resource>";

std::string Required(const char *tag, const char *id, const std::string &in)
{
  return std::string("<") + tag + " Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>true</Required><Weight>1</Weight><CostFunction>Linear"
    "</CostFunction><AppliesTo>" +
    in + "</AppliesTo></" + tag + ">\n";
}

std::string SolnEvent(const char *id, int duration, const char *time,
  const std::string &resources = "")
{
  return std::string("<Event Reference=\"") + id + "\"><Duration>" +
    std::to_string(duration) + "</Duration>" +
    (time != NULL ? std::string("<Time Reference=\"") + time + "\"/>" : "") +
    resources + "</Event>";
}

std::string Archive(const std::string &instance, const std::string &meets)
{
  return "<HighSchoolTimetableArchive Id=\"Arch\"><Instances>" + instance +
    "</Instances><SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
    "<Contributor>C</Contributor><Date>D</Date><Description>E"
    "</Description></MetaData><Solution Reference=\"I\"><Events>" +
    meets +
    "</Events></Solution></SolutionGroup></SolutionGroups>"
    "</HighSchoolTimetableArchive>";
}

/* A copy of the only solution of an archive text; the archive lives on,
   by design. */
ZOR_SOLN SolnOf(const std::string &text)
{
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  if( !ZorArchiveReadFromString(text.c_str(), &archive, &ke, true, true) )
  {
    ADD_FAILURE() << YatErrorString(ke) << " at line " << YatErrorLineNum(ke);
    return NULL;
  }
  static std::vector<ZOR_ARCHIVE> *kept = new std::vector<ZOR_ARCHIVE>();
  kept->push_back(archive);
  return ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
}

/* Event by event, its meets as "duration@time resource ...". */
std::string Timetable(ZOR_SOLN s)
{
  std::string res;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(s, i);
    if( ZorMeetEvent(m) == NULL )
      continue;
    ZOR_TIME t = ZorMeetAsstTime(m);
    res += std::string(ZorEventId(ZorMeetEvent(m))) + " " +
      std::to_string(ZorMeetDuration(m)) + "@" +
      (t != NULL ? ZorTimeId(t) : "-");
    for( int j = 0; j < ZorMeetTaskCount(m); j++ )
    {
      ZOR_RESOURCE r = ZorTaskAsstResource(ZorMeetTask(m, j));
      res += std::string(" ") + (r != NULL ? ZorResourceId(r) : "-");
    }
    res += "\n";
  }
  return res;
}

/* ---- the start of the presolved copy ---------------------------------- */

/* Times a, b, c; teachers T1, T2 and a type Room without rooms.  A
   (duration 1, an open teacher slot) has neither time nor resource; L
   (duration 2, T1) has no time and refuses c, where it would run past
   the last time; R (duration 1, at a) has an open room slot, which no
   room can fill; F (duration 1, at b) has an open teacher slot whose
   task the tests fix, so that it refuses every resource. */
std::string StartArchive()
{
  std::string inst =
    zor_test::InstanceXml(Times({"a", "b", "c"}), Teachers({"T1", "T2"}),
      EventXml("A", 1, "<Resources>" + TeacherSlot("T") + "</Resources>") +
        EventXml("L", 2, "<Resources>" + Preassigned("T1") + "</Resources>") +
        EventXml("R", 1,
          std::string("<Time Reference=\"a\"/><Resources>") + kRoomSlot +
            "</Resources>") +
        EventXml("F", 1,
          "<Time Reference=\"b\"/><Resources>" + TeacherSlot("T") +
            "</Resources>"),
      "");
  return Archive(inst,
    SolnEvent("A", 1, NULL) + SolnEvent("L", 2, NULL) + SolnEvent("R", 1, "a") +
      SolnEvent("F", 1, "b"));
}

class IpPresolveStart : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetIp();
    ip::clearStructures();
  }
  void TearDown() override
  {
    for( ZOR_SOLN s : solns )
      ZorSolnDelete(s);
    ip::clearStructures();
    ResetIp();
  }

  /* A fresh copy of the archive's solution with F's task fixed, the
     module entered on it and a model of x, y and w. */
  ZOR_SOLN Prepare(mip::Model *model)
  {
    static std::string text = StartArchive();
    ZOR_SOLN s = SolnOf(text);
    if( s == NULL )
      return NULL;
    solns.push_back(s);
    for( int i = 0; i < ZorSolnMeetCount(s); i++ )
    {
      ZOR_MEET m = ZorSolnMeet(s, i);
      if( ZorMeetEvent(m) != NULL &&
        std::string(ZorEventId(ZorMeetEvent(m))) == "F" )
        ZorTaskAssignFix(ZorMeetTask(m, 0));
    }
    ResetIp();
    ip::clearStructures();
    EnterAndGenerate(ZorSolnInstance(s), false);
    ip::xVar(model);
    ip::yVar(model);
    ip::wVar(model);
    model->update();
    return s;
  }

  /* The names of the variables of vars with start value 1, sorted. */
  static std::vector<std::string> Started(const std::vector<mip::Var> &vars)
  {
    std::vector<std::string> res;
    for( const mip::Var &v : vars )
      if( v.get(mip::DoubleAttr::Start) == 1.0 )
        res.push_back(v.get(mip::StringAttr::VarName));
    std::sort(res.begin(), res.end());
    return res;
  }

  std::vector<ZOR_SOLN> solns;
};

/* The seed's draws, as the completion would take them. */
std::vector<int> Draws(unsigned seed, int n)
{
  srand(seed);
  std::vector<int> res;
  for( int i = 0; i < n; i++ )
    res.push_back(rand());
  return res;
}

/* A seed whose draws make L refuse its first time (c) and take its
   second: the refused meet draws again in the next event's turn. */
unsigned RefusingSeed()
{
  for( unsigned seed = 1; seed < 100000; seed++ )
  {
    std::vector<int> d = Draws(seed, 4);
    if( d[2] % 3 == 2 && d[3] % 3 != 2 )
      return seed;
  }
  return 0;
}

TEST_F(IpPresolveStart, DrawsCompleteAndNameTheSolution)
{
  unsigned seed = RefusingSeed();
  ASSERT_NE(seed, 0u);
  /* in A's turn: A's time, A's teacher, L's refused time; in L's turn
     L's time; F's draw is refused, R has nothing to draw from */
  std::vector<int> d = Draws(seed, 6);
  const char *times[] = {"a", "b", "c"}, *teachers[] = {"T1", "T2"};
  const char *aTime = times[d[0] % 3], *aTeacher = teachers[d[1] % 2];
  const char *lTime = times[d[3] % 3];
  mip::Model model(QuietEnv());
  ZOR_SOLN s = Prepare(&model);
  ASSERT_NE(s, nullptr);
  srand(seed);
  std::string out = StdoutOf([&] { ip::loadSolution2(s, &model); });
  SCOPED_TRACE("seed " + std::to_string(seed));
  EXPECT_EQ(out,
    std::string("Asst time: ") + aTime + "\nAsst resource: " + aTeacher +
      "\nAsst time: " + lTime + "\n");
  /* five draws were made, the refused ones among them */
  EXPECT_EQ(rand(), d[5]);
  EXPECT_EQ(Timetable(s),
    std::string("A 1@") + aTime + " " + aTeacher + "\nL 2@" + lTime +
      " T1\nR 1@a -\nF 1@b -\n");

  /* R and F cannot be named: marked, their variables keep no start but
     the y of their meets' times; A's and L's are 1, every other 0 */
  EXPECT_EQ(ip::startlessEvents, (std::vector<bool>{false, false, true, true}));
  std::string aKey = std::string("A|1|1,") + aTime;
  std::string lKey = std::string("L|2|1,") + lTime;
  EXPECT_EQ(Started(ip::x),
    std::vector<std::string>({"x(" + aKey + ",Teacher|T," + aTeacher + ")",
      "x(" + lKey + ",Teacher|T,T1)"}));
  /* R's and F's meets have their times: their y are named all the same */
  EXPECT_EQ(Started(ip::y),
    (std::vector<std::string>{"y(" + aKey + ")", "y(F|1|1,b)",
      "y(" + lKey + ")", "y(R|1|1,a)"}));
  EXPECT_EQ(Started(ip::w),
    std::vector<std::string>(
      {std::string("w(A|1|1,Teacher|T,") + aTeacher + ")",
        "w(L|2|1,Teacher|T,T1)"}));
  for( const std::vector<mip::Var> *vars : {&ip::x, &ip::y, &ip::w} )
    for( const mip::Var &v : *vars )
    {
      std::string name = v.get(mip::StringAttr::VarName);
      double st = v.get(mip::DoubleAttr::Start);
      bool marked =
        (name.compare(2, 2, "R|") == 0 || name.compare(2, 2, "F|") == 0) &&
        name != "y(R|1|1,a)" && name != "y(F|1|1,b)";
      EXPECT_EQ(st == mip::UNDEFINED, marked) << name;
      EXPECT_TRUE(st == mip::UNDEFINED || st == 0.0 || st == 1.0) << name;
    }
}

/* The same seed gives the same completion and the same lines; a model
   that lacks names (here one of nothing but A's y) passes them over in
   silence. */
TEST_F(IpPresolveStart, SameSeedSameCompletion)
{
  std::string first, firstOut;
  for( int run = 0; run < 2; run++ )
  {
    mip::Model model(QuietEnv());
    ZOR_SOLN s = Prepare(&model);
    ASSERT_NE(s, nullptr);
    mip::Model other(QuietEnv());
    other.addVar(0, 1, 0, mip::BINARY, "y(A|1|1,a)");
    srand(11);
    std::string out =
      StdoutOf([&] { ip::loadSolution2(s, run == 0 ? &model : &other); });
    if( run == 0 )
      first = Timetable(s), firstOut = out;
    else
    {
      EXPECT_EQ(Timetable(s), first);
      EXPECT_EQ(out, firstOut);
      EXPECT_EQ(out.find("No such"), std::string::npos) << out;
    }
  }
}

/* Nothing to draw from: no times at all.  The meet stays without a
   time, prints nothing and marks its event. */
TEST_F(IpPresolveStart, InstanceWithoutTimes)
{
  ZOR_SOLN s = SolnOf(Archive(
    zor_test::InstanceXml("", Teachers({"T1"}),
      EventXml("E", 1, "<Resources>" + TeacherSlot("T") + "</Resources>"), ""),
    SolnEvent("E", 1, NULL)));
  ASSERT_NE(s, nullptr);
  solns.push_back(s);
  EnterAndGenerate(ZorSolnInstance(s), false);
  mip::Model model(QuietEnv());
  ip::xVar(&model);
  ip::yVar(&model);
  ip::wVar(&model);
  model.update();
  srand(3);
  int next = rand();
  srand(3);
  std::string out = StdoutOf([&] { ip::loadSolution2(s, &model); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(rand(), next); /* nothing drawn */
  EXPECT_EQ(Timetable(s), "E 1@- -\n");
  EXPECT_EQ(ip::startlessEvents, std::vector<bool>{true});
}

/* ---- moving the copy's answer back ------------------------------------ */

TEST(IpPresolveTransfer, FixesNamesakesAndLeavesTheRest)
{
  ResetIp();
  ip::clearStructures();
  mip::Model source(QuietEnv()), target(QuietEnv());
  const struct {
    const char *name;
    std::vector<mip::Var> *family;
    bool inSource;
    double value, lb, ub;
  } cases[] = {
    {"x(E|1|1,a,K|,r1)", &ip::x, true, 0.00009, 0, 0},
    {"x(E|1|1,a,K|,r2)", &ip::x, true, 0.99, 1, 1},
    {"x(E|1|1,b,K|,r1)", &ip::x, false, 0, 0, 1},
    {"y(E|1|1,a)", &ip::y, true, 0.0001, 0, 0},
    {"y(E|1|1,b)", &ip::y, true, 1.0, 1, 1},
    {"w(E|1|1,K|,r1)", &ip::w, false, 0, 0, 1},
    {"w(E|1|1,K|,r2)", &ip::w, true, 0.5, 1, 1},
  };
  for( const auto &c : cases )
  {
    if( c.inSource )
      source.addVar(c.value, c.value, 0, mip::CONTINUOUS, c.name);
    c.family->push_back(target.addVar(0, 1, 0, mip::BINARY, c.name));
  }
  source.optimize();
  ASSERT_EQ(source.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  ip::fixAndLoadSoln2OriginalModel(&source, &target);
  for( const auto &c : cases )
  {
    mip::Var v = target.getVarByName(c.name);
    EXPECT_EQ(v.get(mip::DoubleAttr::LB), c.lb) << c.name;
    EXPECT_EQ(v.get(mip::DoubleAttr::UB), c.ub) << c.name;
  }

  /* empty vectors: nothing moves, even where both models share names */
  std::vector<mip::Var> xs = ip::x;
  ip::x.clear(), ip::y.clear(), ip::w.clear();
  xs[2].set(mip::DoubleAttr::UB, 0.5);
  ip::fixAndLoadSoln2OriginalModel(&source, &target);
  EXPECT_EQ(xs[0].get(mip::DoubleAttr::UB), 0.0);
  EXPECT_EQ(xs[2].get(mip::DoubleAttr::UB), 0.5);
  ip::clearStructures();
  ResetIp();
}

/* Kept values fix x and y by position; one never known stays free. */
TEST(IpPresolveTransfer, KeptValuesFixByPosition)
{
  ResetIp();
  ip::clearStructures();
  mip::Model model(QuietEnv());
  for( const char *n :
    {"x(E|1|1,a,K|,r)", "x(E|1|1,b,K|,r)", "x(E|1|1,c,K|,r)"} )
    ip::x.push_back(model.addVar(0, 1, 0, mip::BINARY, n));
  ip::y.push_back(model.addVar(0, 1, 0, mip::BINARY, "y(E|1|1,a)"));
  ip::w.push_back(model.addVar(0, 1, 0, mip::BINARY, "w(E|1|1,K|,r)"));
  ip::keptX = {1.0, 0.00009, mip::UNDEFINED};
  ip::keptY = {0.0};
  ip::fixKeptInOriginalModel();
  const double bounds[][2] = {{1, 1}, {0, 0}, {0, 1}};
  for( int i = 0; i < 3; i++ )
  {
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::LB), bounds[i][0]) << i;
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::UB), bounds[i][1]) << i;
  }
  EXPECT_EQ(ip::y[0].get(mip::DoubleAttr::UB), 0.0);
  EXPECT_EQ(ip::w[0].get(mip::DoubleAttr::UB), 1.0); /* w follows x */
  ip::clearStructures();
  ResetIp();
}

/* ---- fix-and-optimize on the copy ------------------------------------- */

/* Times a .. d; teachers T1, T2 and a room G, which every event has
   preassigned beside its teacher, so that the presolve cannot replace
   each start by its subevent's start.  P1 (T1 at a) and P2 (T2 at b)
   have their times preassigned, so the rows that fix their starts to 1
   let the presolve remove those x; E1 and E3 (T1) both start at c, a
   clash, and E2 (T2) starts at d.  Avoid clashes and assign time are required,
   and T2 is unavailable at every time, a cost of 2 that no solution
   avoids, so that no solve reaches the objective 0 that would end
   fix-and-optimize.  With unfillable, E3 also has a lab slot, which no
   lab can fill: no solution exists. */
std::string LoopArchive(bool unfillable)
{
  std::string lab = unfillable ? "<Resource><Role>L</Role><ResourceType "
                                 "Reference=\"Lab\"/></Resource>" :
                                 "";
  std::string t1 = "<Resources>" + Preassigned("T1") + kRoomG;
  std::string t2 = "<Resources>" + Preassigned("T2") + kRoomG;
  std::string inst = zor_test::InstanceXml(Times({"a", "b", "c", "d"}),
    Teachers({"T1", "T2"}) +
      "<Resource Id=\"G\"><Name>G</Name>"
      "<ResourceType Reference=\"Room\"/></Resource>",
    EventXml("P1", 1, "<Time Reference=\"a\"/>" + t1 + "</Resources>") +
      EventXml("P2", 1, "<Time Reference=\"b\"/>" + t2 + "</Resources>") +
      EventXml("E1", 1, t1 + "</Resources>") +
      EventXml("E2", 1, t2 + "</Resources>") +
      EventXml("E3", 1, t1 + lab + "</Resources>"),
    Required("AssignTimeConstraint", "AT",
      "<Events><Event Reference=\"E1\"/>"
      "<Event Reference=\"E2\"/><Event Reference=\"E3\"/></Events>") +
      Required("AvoidClashesConstraint", "AC",
        "<Resources><Resource "
        "Reference=\"T1\"/><Resource Reference=\"T2\"/></Resources>") +
      "<AvoidUnavailableTimesConstraint Id=\"UT\"><Name>UT</Name><Required>"
      "true</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
      "<AppliesTo><Resources><Resource Reference=\"T2\"/></Resources>"
      "</AppliesTo><Times><Time Reference=\"a\"/><Time Reference=\"b\"/>"
      "<Time Reference=\"c\"/><Time Reference=\"d\"/></Times>"
      "</AvoidUnavailableTimesConstraint>\n");
  t1 += "</Resources>", t2 += "</Resources>";
  return Archive(inst,
    SolnEvent("P1", 1, "a", t1) + SolnEvent("P2", 1, "b", t2) +
      SolnEvent("E1", 1, "c", t1) + SolnEvent("E2", 1, "d", t2) +
      SolnEvent("E3", 1, "c", t1));
}

/* The loop's hook: counts solves, stops after g_last; with g_block, the
   first solution is followed by a row that no 0-1 x of the copy meets,
   so that every later neighbourhood is infeasible; with g_breakModel, a
   start of the model fixed to 1 and missing from the copy gets the upper
   bound 0, so that the model's final solve is infeasible. */
int g_solves = 0, g_last = 0;
bool g_block = false, g_breakModel = false;

bool StopAfter(const ip::FixoptSolve &s)
{
  g_solves++;
  if( g_breakModel )
    for( mip::Var &v : ip::x )
      if( v.get(mip::StringAttr::VarName) == "x(P1|1|1,a,Teacher|T,T1)" )
        v.set(mip::DoubleAttr::UB, 0.0);
  if( s.hasSolution && g_block && ip::presolvedModel != NULL )
  {
    for( const mip::Var &v : ip::presolvedX )
      if( !v.sameAs(mip::Var()) )
      {
        ip::presolvedModel->addConstr(mip::LinExpr(v) >= mip::LinExpr(2.0),
          "blocked");
        break;
      }
    g_block = false;
  }
  return g_solves < g_last;
}

class IpPresolveLoop : public ::testing::Test {
protected:
  fs::path dir;
  std::vector<ZOR_SOLN> solns;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_presolve_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
    ResetIp();
    ip::clearStructures();
    ip::fixoptSolves.clear();
    srand(1);
  }
  void TearDown() override
  {
    ip::fixoptAfterSolve = NULL;
    ip::fixoptSolves.clear();
    ip::clearStructures();
    ResetIp();
    for( ZOR_SOLN s : solns )
      ZorSolnDelete(s);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  ZOR_SOLN Start(bool unfillable)
  {
    ZOR_SOLN s = SolnOf(LoopArchive(unfillable));
    if( s != NULL )
      solns.push_back(s);
    return s;
  }

  Config Settings(ZOR_SOLN s, const std::string &formulation)
  {
    Config cfg;
    cfg.xml = (dir / "loop.xml").string();
    cfg.formulation = formulation;
    cfg.formPresolve = 1;
    cfg.isFeasible = 0;
    cfg.formTimelimit = 10;
    cfg.timeLimit = 600;
    cfg.formfixoptNresources = 1;
    cfg.threads = 1;
    cfg.setPresenceFlags(ZorSolnInstance(s));
    return cfg;
  }

  void Hook(int last, bool block, bool breakModel = false)
  {
    g_solves = 0;
    g_last = last;
    g_block = block;
    g_breakModel = breakModel;
    ip::fixoptAfterSolve = StopAfter;
  }

  std::vector<std::string> Files()
  {
    std::vector<std::string> res;
    for( const auto &e : fs::directory_iterator(dir) )
      res.push_back(e.path().filename().string());
    std::sort(res.begin(), res.end());
    return res;
  }
};

/* The table leads from x to the copy's variables by name: the loop frees
   and fixes the copy's own variables alone (the model's keep their
   bounds), gathers the copy's slacks ("updateProbs"), and the model's x
   take the copy's values when they are moved back and solved. */
TEST_F(IpPresolveLoop, FixoptOnTheCopyReachesItsVariablesByName)
{
  ZOR_SOLN s = Start(false);
  ASSERT_NE(s, nullptr);
  ASSERT_GT(ZorHardCost(ZorSolnCost(s)), 0);
  ip::enterStrategy(ZorSolnInstance(s), s, Settings(s, "FIXOPT"));
  mip::Model model(QuietEnv());
  std::string out = StdoutOf([&] { ip::buildModel(&model); });
  model.update();
  mip::Model copy = model.presolve();
  copy.update();
  ip::mapPresolvedModel(&copy);
  ASSERT_EQ(ip::presolvedX.size(), ip::x.size());
  std::vector<bool> removed;
  for( const mip::Var &v : ip::presolvedX )
    removed.push_back(v.sameAs(mip::Var()));
  int nRemoved = (int) std::count(removed.begin(), removed.end(), true);
  /* P1's and P2's starts are fixed to 1 and gone */
  for( const char *name :
    {"x(P1|1|1,a,Teacher|T,T1)", "x(P2|1|1,b,Teacher|T,T2)"} )
  {
    auto it = std::find_if(ip::x.begin(), ip::x.end(), [&](const mip::Var &v) {
      return v.get(mip::StringAttr::VarName) == name;
    });
    ASSERT_NE(it, ip::x.end()) << name;
    EXPECT_TRUE(removed[it - ip::x.begin()]) << name;
  }
  ASSERT_LT(nRemoved, (int) ip::x.size());

  Hook(2, false);
  bool found = false;
  out = StdoutOf([&] {
    ip::loadSolution2(s, &copy);
    copy.getEnv().set(mip::IntParam::OutputFlag, 0);
    found = ip::resourceNeighborhoodIlimitedSmart(&copy);
  });
  ASSERT_TRUE(found) << out;
  EXPECT_NE(out.find("updateProbs"), std::string::npos) << out;
  /* the first neighbourhood frees the events of the chosen teacher, of
     their x only those the copy has */
  size_t chosen = out.find("Chosen resource: ");
  ASSERT_NE(chosen, std::string::npos) << out;
  std::string id = out.substr(chosen + 17, 2);
  int freed = 0;
  for( int ei = 0; ei < ZorInstanceEventCount(ip::instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ip::instance, ei);
    if( id ==
      ZorResourceId(
        ZorEventResourcePreassignedResource(ZorEventResource(e, 0))) )
      for( int pos : ip::xIndexByEvent[ei] )
        freed += removed[pos] ? 0 : 1;
  }
  EXPECT_NE(out.find("#Vars(x): " + std::to_string(freed) + "/" +
              std::to_string(ip::x.size()) + "\n"),
    std::string::npos)
    << out;
  /* the model itself is untouched by the loop */
  for( const mip::Var &v : ip::x )
  {
    EXPECT_EQ(v.get(mip::DoubleAttr::LB), 0.0);
    EXPECT_EQ(v.get(mip::DoubleAttr::UB), 1.0);
  }

  /* moved back as the driver does, the model's x are the copy's values */
  ASSERT_FALSE(ip::decodeFromKept);
  ip::fixAndLoadSoln2OriginalModel(&copy, &model);
  model.getEnv().set(mip::IntParam::OutputFlag, 0);
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  for( size_t i = 0; i < ip::x.size(); i++ )
    if( !removed[i] )
    {
      EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::X),
        ip::presolvedX[i].get(mip::DoubleAttr::X))
        << ip::x[i].get(mip::StringAttr::VarName);
    }
  EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal),
    copy.get(mip::DoubleAttr::ObjVal));
}

/* FULL through the copy: both model files, the answer decoded. */
TEST_F(IpPresolveLoop, FullThroughTheCopy)
{
  ZOR_SOLN s = Start(false);
  ASSERT_NE(s, nullptr);
  ZOR_SOLN res = NULL;
  std::string out = StdoutOf(
    [&] { res = mipModel(ZorSolnInstance(s), s, Settings(s, "FULL")); });
  ASSERT_NE(res, s) << out;
  solns.push_back(res);
  EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), 2) << "the clash is repaired";
  EXPECT_EQ(Files(), (std::vector<std::string>{"loop.lp", "loopP.lp"}));
  EXPECT_NE(out.find("Decoding soln... \n"), std::string::npos);
  EXPECT_TRUE(
    ip::x.empty() && ip::presolvedX.empty() && ip::presolvedModel == NULL);
}

/* The last neighbourhood finds nothing: the model is fixed from the
   solution kept before it, and that is what is decoded. */
TEST_F(IpPresolveLoop, LastNeighbourhoodWithoutSolutionDecodesTheKept)
{
  ZOR_SOLN s = Start(false);
  ASSERT_NE(s, nullptr);
  Hook(3, true);
  ZOR_SOLN res = NULL;
  std::string out = StdoutOf(
    [&] { res = mipModel(ZorSolnInstance(s), s, Settings(s, "FIXOPT")); });
  ASSERT_EQ(ip::fixoptSolves.size(), 3u) << out;
  ASSERT_TRUE(ip::fixoptSolves[0].hasSolution);
  EXPECT_FALSE(ip::fixoptSolves[2].hasSolution);
  ASSERT_NE(res, s) << out;
  solns.push_back(res);
  EXPECT_NE(out.find("Decoding soln... \n"), std::string::npos);
  EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), ip::fixoptSolves[0].objective);
  EXPECT_EQ(out.find("Exception"), std::string::npos);
}

/* The copy is solved, but the model's final solve finds nothing: the
   input comes back, nothing is decoded, nothing raised. */
TEST_F(IpPresolveLoop, FinalSolveWithoutSolutionReturnsTheInput)
{
  ZOR_SOLN s = Start(false);
  ASSERT_NE(s, nullptr);
  Hook(1, false, true);
  ZOR_SOLN res = NULL;
  std::string out;
  EXPECT_NO_THROW(out = StdoutOf([&] {
    res = mipModel(ZorSolnInstance(s), s, Settings(s, "FIXOPT"));
  }));
  ASSERT_EQ(ip::fixoptSolves.size(), 1u) << out;
  EXPECT_TRUE(ip::fixoptSolves[0].hasSolution);
  EXPECT_EQ(res, s);
  EXPECT_EQ(out.find("Decoding soln"), std::string::npos) << out;
}

/* No solve finds anything, in the loop or in FULL: the input comes back
   as the start left it, nothing is decoded, nothing raised. */
TEST_F(IpPresolveLoop, NoSolutionAnywhereReturnsTheInput)
{
  for( const char *form : {"FIXOPT", "FULL", "NONE"} )
  {
    SCOPED_TRACE(form);
    ZOR_SOLN s = Start(true);
    ASSERT_NE(s, nullptr);
    Hook(2, false);
    ip::fixoptSolves.clear();
    ZOR_SOLN res = NULL;
    std::string out;
    EXPECT_NO_THROW(out = StdoutOf([&] {
      res = mipModel(ZorSolnInstance(s), s, Settings(s, form));
    }));
    EXPECT_EQ(res, s);
    EXPECT_EQ(out.find("Decoding soln"), std::string::npos) << out;
    /* fix-and-optimize writes the subset of each infeasible solve */
    std::vector<std::string> files = {"loop.lp", "loopP.lp"};
    if( std::string(form) == "FIXOPT" )
    {
      EXPECT_EQ(ip::fixoptSolves.size(), 2u);
      files.insert(files.begin(), "loop.ilp");
    }
    EXPECT_TRUE(ip::x.empty() && ip::presolvedModel == NULL);
    EXPECT_EQ(Files(), files);
    for( const std::string &f : files )
      fs::remove(dir / f);
  }
}

/* ---- whole runs -------------------------------------------------------- */

/* BrazilInstance1 holding its first solution group alone, the one the
   program then starts from; "" when the text is not as expected. */
std::string FirstSolutionGroupOnly(std::string text)
{
  const std::string open = "<SolutionGroup ", close = "</SolutionGroup>";
  size_t first = text.find(open);
  size_t end = first == std::string::npos ? first : text.find(close, first);
  if( end == std::string::npos )
    return "";
  end += close.size();
  size_t last = text.rfind(close);
  text.erase(end, last + close.size() - end);
  return text;
}

class IpPresolveRuns : public IpRunFixture {
protected:
  /* The run on the copy, its seconds in *seconds. */
  ZorRun Run(const std::vector<std::string> &extra, double *seconds)
  {
    std::vector<std::string> args = {"-initial_soln=LOAD", "-form_presolve=1"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto start = std::chrono::steady_clock::now();
    ZorRun r = Zor("brazil.xml", args);
    *seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
        .count();
    return r;
  }

  bool Prepare()
  {
    std::string text = FirstSolutionGroupOnly(
      ReadFile(zor_test::XhsttPath("BrazilInstance1.xml")));
    EXPECT_FALSE(text.empty());
    Put("brazil.xml", text);
    return !text.empty();
  }
};

/* A solve of the copy within the run's two seconds (on a busy machine
   the build may leave no second for it): the run stops by its limit, the
   start stands, nothing is raised. */
TEST_F(IpPresolveRuns, FullStopsByItsLimit)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ASSERT_TRUE(Prepare());
  double seconds = 0;
  ZorRun r = Run({"-formulation=FULL", "-time_limit=2"}, &seconds);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_LT(seconds, 10 * 2 + 60);
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FORMULATION SOLN: (0, "), std::string::npos) << r.out;
}

/* Fix-and-optimize on the copy: neighbourhoods solved, nothing raised,
   the run ends by its limit. */
TEST_F(IpPresolveRuns, FixoptOnTheCopy)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ASSERT_TRUE(Prepare());
  double seconds = 0;
  ZorRun r = Run(
    {"-formulation=FIXOPT", "-form_timelimit=10", "-time_limit=60"}, &seconds);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_LT(seconds, 10 * 60 + 60);
  EXPECT_NE(r.out.find("#Vars(x): "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FORMULATION SOLN: (0, "), std::string::npos) << r.out;
}

/* The (hard, soft) of a "(h, s)" text; {-1, -1} when it is none. */
std::pair<int, int> HardSoft(const std::string &text)
{
  int h = -1, sc = -1;
  if( sscanf(text.c_str(), "(%d, %d)", &h, &sc) != 2 )
    return {-1, -1};
  return {h, sc};
}

/* Fix-and-optimize on the copy of the three days' first timetable: it
   ends by itself, nothing raised, a cost no worse than the start's, and
   the solution written costs what the last line says. */
TEST_F(IpPresolveRuns, FixoptOnTheCopyOfASmallInstance)
{
  Put("three.xml", FirstGroupOnly(ReadFile(ThreeDaysPath())));
  ZorRun r = Zor("three.xml",
    {"-initial_soln=LOAD", "-form_presolve=1", "-formulation=FIXOPT",
      "-form_timelimit=10", "-time_limit=600", "-seed=1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("#Vars(x): "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Exception on IP solver"), std::string::npos) << r.out;
  std::pair<int, int> start = HardSoft(CostOf(r.out, "INITIAL SOLN: "));
  std::pair<int, int> end = HardSoft(CostOf(r.out, "FORMULATION SOLN: "));
  ASSERT_EQ(start, std::make_pair(0, 2)) << r.out;
  ASSERT_NE(end.first, -1) << r.out;
  EXPECT_LE(end, start);

  ZOR_ARCHIVE written = ReadKept((dir / "data" / "out.xml").string());
  ASSERT_NE(written, nullptr);
  ASSERT_EQ(ZorArchiveSolnGroupCount(written), 1);
  ZOR_SOLN_GROUP group = ZorArchiveSolnGroup(written, 0);
  ASSERT_EQ(ZorSolnGroupSolnCount(group), 1);
  zor_cost cost = ZorSolnCost(ZorSolnGroupSoln(group, 0));
  EXPECT_EQ(std::make_pair(ZorHardCost(cost), ZorSoftCost(cost)), end);
}

/* ---- the older model driver -------------------------------------------- */

/* Times a .. d in the Day D; teachers T1, T2; E1 (T1) and E2 (T2); a
   cluster busy times constraint on T1 over D, so that the newer build
   makes its flow network, and a required avoid clashes constraint on
   both teachers, so that in the feasible phase the newer build ties the
   starts to the busy variables directly. */
ZOR_INSTANCE OldInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times = "<TimeGroups><Day Id=\"D\"><Name>D</Name></Day>"
                      "</TimeGroups>";
  for( const char *t : {"a", "b", "c", "d"} )
    times += std::string("<Time Id=\"") + t + "\"><Name>" + t +
      "</Name>"
      "<Day Reference=\"D\"/></Time>";
  ins = zor_test::MustRead(zor_test::InstanceXml(times, Teachers({"T1", "T2"}),
    EventXml("E1", 1, "<Resources>" + Preassigned("T1") + "</Resources>") +
      EventXml("E2", 1, "<Resources>" + Preassigned("T2") + "</Resources>"),
    Required("AvoidClashesConstraint", "AC",
      "<Resources><Resource "
      "Reference=\"T1\"/><Resource Reference=\"T2\"/></Resources>") +
      "<ClusterBusyTimesConstraint Id=\"CB\"><Name>CB</Name><Required>false"
      "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
      "<AppliesTo><Resources><Resource Reference=\"T1\"/></Resources>"
      "</AppliesTo><TimeGroups><TimeGroup Reference=\"D\"/></TimeGroups>"
      "<Minimum>0</Minimum><Maximum>0</Maximum></ClusterBusyTimesConstraint>"));
  return ins;
}

/* The names of the model's variables and rows with one of the prefixes. */
int CountNamed(mip::Model &model, const std::string &prefix)
{
  int n = 0;
  for( const mip::Var &v : model.getVars() )
    n += v.get(mip::StringAttr::VarName).rfind(prefix, 0) == 0;
  for( const mip::Constr &c : model.getConstrs() )
    n += c.get(mip::StringAttr::ConstrName).rfind(prefix, 0) == 0;
  return n;
}

TEST(IpModelOld, ProgressLinesAndTheOlderForm)
{
  ZOR_INSTANCE ins = OldInstance();
  ASSERT_NE(ins, nullptr);
  std::string templ = (fs::temp_directory_path() / "zor_old_XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  fs::path dir = templ;
  Config cfg;
  cfg.xml = (dir / "old.xml").string();
  cfg.formulation = "NONE";
  cfg.timeLimit = 600;
  cfg.isFeasible = 1;
  cfg.setPresenceFlags(ins);
  ZOR_SOLN s = ZorSolnMake(ins);
  ZOR_SOLN res = NULL;
  ResetIp();
  std::string out = StdoutOf([&] { res = mipModelOld(ins, s, cfg); });
  EXPECT_EQ(res, s);
  EXPECT_EQ(ProgressLines(out), OneBuild());
  EXPECT_EQ(ProgressLines(out).size(), 42u);
  /* no model file of its own */
  EXPECT_TRUE(fs::is_empty(dir));
  ZorSolnDelete(s);
  std::error_code ec;
  fs::remove_all(dir, ec);

  /* the same settings, both builds: v, linkXV, linkQP and the cluster
     busy times cut in the older one, and no flow network nor q cut */
  for( bool older : {false, true} )
  {
    SCOPED_TRACE(older ? "older" : "newer");
    ResetIp();
    ip::clearStructures();
    ip::enterStrategy(ins, NULL, cfg);
    ip::alternativeAC = older ? false : ip::alternativeACApplies();
    mip::Model model(QuietEnv());
    StdoutOf([&] {
      if( older )
        ip::buildModelOld(&model);
      else
        ip::buildModel(&model);
    });
    model.update();
    EXPECT_EQ(CountNamed(model, "v(") > 0, older);
    EXPECT_EQ(CountNamed(model, "linkXV(") > 0, older);
    EXPECT_EQ(CountNamed(model, "linkQP(") > 0, older);
    EXPECT_EQ(CountNamed(model, "flowConservation") > 0, !older);
    EXPECT_EQ(CountNamed(model, "a(") > 0, !older);
    EXPECT_EQ(CountNamed(model, "cutQ") > 0, !older);
    EXPECT_EQ(CountNamed(model, "clusterBusyTimesCut(") > 0, older);
    ip::clearStructures();
  }
  ResetIp();
}

} // namespace

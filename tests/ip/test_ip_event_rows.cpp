/*
 * test_ip_event_rows.cpp - the rows of the split events, distribute split
 * events, prefer times, avoid split assignments and spread events kinds:
 * which points each builds in each phase, their deviations, the cost
 * links, and the price of small solutions worked out by hand against the
 * engine's cost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_event_rows_support.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

std::string Split(int minDur, int maxDur, int minAmount, int maxAmount)
{
  return "<MinimumDuration>" + std::to_string(minDur) +
    "</MinimumDuration>"
    "<MaximumDuration>" +
    std::to_string(maxDur) +
    "</MaximumDuration>"
    "<MinimumAmount>" +
    std::to_string(minAmount) +
    "</MinimumAmount>"
    "<MaximumAmount>" +
    std::to_string(maxAmount) + "</MaximumAmount>";
}

std::string Spread(const std::vector<std::string> &limits)
{
  std::string res = "<TimeGroups>";
  for( size_t i = 0; i + 3 <= limits.size(); i += 3 )
    res += "<TimeGroup Reference=\"" + limits[i] + "\"><Minimum>" +
      limits[i + 1] + "</Minimum><Maximum>" + limits[i + 2] +
      "</Maximum></TimeGroup>";
  return res + "</TimeGroups>";
}

/* Times t1 .. t4 with the time groups TG12 = {t1,t2}, TG34 = {t3,t4},
   ALL = every time and TGE (empty); teachers R1, R2 and a room M1.
   Events:
     E1  duration 1, no slots, in group H;
     E2  duration 2, open teacher slots with roles T and X, in group G;
     E3  duration 3, a slot preassigned R1 with role T, in group G;
     E4  duration 1, two slots preassigned R2 (roles A and B).
   Constraints, in this order:
     SE  split events, required, linear: E2, then G (E2 again, E3);
         durations 2..2, amounts 1..1;
     SQ  split events, soft, quadratic, weight 2: E1; durations 2..1
         (the minimum above the maximum), amounts 0..1;
     DS  distribute split events, required, step, weight 3: E3, E2, E4;
         duration 2, 1..1;
     PT  prefer times, soft, linear: E2, then G (E2 again, E3); TG12 and
         t3, duration 2;
     PN  prefer times, required: E1, no times at all;
     PW  prefer times, required: E1, ALL;
     AS  avoid split assignments, required, linear, role T: G;
     SP  spread events, soft, quadratic: G, H; TG12 0..1, TGE 1..2,
         TG34 1..1. */
ZOR_INSTANCE EventRowsFixture()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times = "<TimeGroups>";
  for( const char *g : {"TG12", "TG34", "ALL", "TGE"} )
    times += std::string("<TimeGroup Id=\"") + g + "\"><Name>" + g +
      "</Name></TimeGroup>";
  times += "</TimeGroups>\n";
  for( int i = 1; i <= 4; i++ )
    times += "<Time Id=\"t" + std::to_string(i) + "\"><Name>t" +
      std::to_string(i) + "</Name><TimeGroups><TimeGroup Reference=\"" +
      (i <= 2 ? "TG12" : "TG34") +
      "\"/><TimeGroup Reference=\"ALL\"/>"
      "</TimeGroups></Time>\n";
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes>\n";
  for( const char *r : {"R1", "R2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  resources += "<Resource Id=\"M1\"><Name>M1</Name>"
               "<ResourceType Reference=\"Room\"/></Resource>\n";
  std::string events =
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "<EventGroup Id=\"H\"><Name>H</Name></EventGroup></EventGroups>\n" +
    EventXml("E1", 1,
      "<EventGroups><EventGroup Reference=\"H\"/>"
      "</EventGroups>") +
    EventXml("E2", 2,
      "<Resources>" + TeacherSlot("T") + TeacherSlot("X") +
        "</Resources><EventGroups><EventGroup Reference=\"G\"/>"
        "</EventGroups>") +
    EventXml("E3", 3,
      "<Resources><Resource Reference=\"R1\"><Role>T</Role>"
      "</Resource></Resources><EventGroups><EventGroup Reference=\"G\"/>"
      "</EventGroups>") +
    EventXml("E4", 1,
      "<Resources><Resource Reference=\"R2\"><Role>A</Role>"
      "</Resource><Resource Reference=\"R2\"><Role>B</Role></Resource>"
      "</Resources>");
  const std::string e1 = "<Events><Event Reference=\"E1\"/></Events>";
  const std::string e2g =
    "<EventGroups><EventGroup Reference=\"G\"/>"
    "</EventGroups><Events><Event Reference=\"E2\"/></Events>";
  std::string constraints =
    Constraint("SplitEvents", "SE", true, 1, "Linear", e2g, Split(2, 2, 1, 1)) +
    Constraint("SplitEvents", "SQ", false, 2, "Quadratic", e1,
      Split(2, 1, 0, 1)) +
    Constraint("DistributeSplitEvents", "DS", true, 3, "Step",
      "<Events>"
      "<Event Reference=\"E3\"/><Event Reference=\"E2\"/><Event "
      "Reference=\"E4\"/></Events>",
      "<Duration>2</Duration><Minimum>1"
      "</Minimum><Maximum>1</Maximum>") +
    Constraint("PreferTimes", "PT", false, 1, "Linear", e2g,
      "<TimeGroups><TimeGroup Reference=\"TG12\"/></TimeGroups><Times>"
      "<Time Reference=\"t3\"/></Times><Duration>2</Duration>") +
    Constraint("PreferTimes", "PN", true, 1, "Linear", e1, "") +
    Constraint("PreferTimes", "PW", true, 1, "Linear", e1,
      "<TimeGroups><TimeGroup Reference=\"ALL\"/></TimeGroups>") +
    Constraint("AvoidSplitAssignments", "AS", true, 1, "Linear",
      "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>",
      "<Role>T</Role>") +
    Constraint("SpreadEvents", "SP", false, 1, "Quadratic",
      "<EventGroups><EventGroup Reference=\"G\"/><EventGroup "
      "Reference=\"H\"/></EventGroups>",
      Spread({"TG12", "0", "1", "TGE", "1", "2", "TG34", "1", "1"}));
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  return ins;
}

/* Enters a strategy on the fixture in the phase given, with every
   subevent, one-hot values 0 .. 2, and every variable family the builders
   read. */
void EnterFixture(mip::Model *model, bool feasible)
{
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = feasible ? 1 : 0;
  cfg.formIsize = 2;
  ASSERT_NE(EventRowsFixture(), nullptr);
  ip::enterStrategy(EventRowsFixture(), NULL, cfg);
  StdoutOf([] {
    ip::generateSubevents();
    ip::generateSubeventsTimeStarts();
  });
  ip::xVar(model);
  ip::yVar(model);
  ip::wVar(model);
  ip::uVar(model);
  ip::s4aVar(model);
  ip::s4bVar(model);
  ip::s5Var(model);
  ip::s7Var(model);
  ip::kVar(model);
  ip::s8Var(model);
  ip::s9Var(model);
  ip::fVar(model);
  model->update();
}

std::vector<std::string> All(const mip::Model &model,
  const std::vector<mip::Constr> &rows)
{
  return RowsNamed(model, rows, "");
}

/* The names of the rows, in order. */
std::vector<std::string> Names(const mip::Model &model,
  const std::vector<mip::Constr> &rows)
{
  std::vector<std::string> res;
  for( const mip::Constr &c : rows )
    res.push_back(c.get(mip::StringAttr::ConstrName));
  return res;
}

class IpEventRows : public ::testing::Test {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Split events                                                             */
/*                                                                           */
/*****************************************************************************/

/* While infeasible only SE is priced: its three points (E2 twice) with a
   slack each, the cost step on s4a + s4b and one cost link; once feasible
   SE is strict and SQ priced, its quadratic step on s4a + s4b with the
   companions of family 4a only. */
TEST_F(IpEventRows, SplitEventsRowsInEachPhase)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible);
    ip::splitEventsAmountConstr(&model);
    ip::splitEventsDurationConstr(&model);
    std::vector<std::string> se = {"(SE,E2)", "(SE,E2)", "(SE,E3)"},
                             sq = {"(SQ,E1)"}, lbNames, durNames;
    for( const std::string &p : feasible ? se : std::vector<std::string>() )
      lbNames.push_back("splitEventsAmountLB" + p);
    for( const std::string &p : feasible ? sq : se )
      lbNames.push_back("splitEventsAmountLB" + p);
    for( const std::string &n : lbNames )
      durNames.push_back("splitEventsDuration" + n.substr(19));
    EXPECT_EQ(Names(model, ip::splitEventsAmountLB), lbNames);
    EXPECT_EQ(ip::splitEventsAmountUB.size(), lbNames.size());
    EXPECT_EQ(Names(model, ip::splitEventsDuration), durNames);
    std::vector<std::string> lb = All(model, ip::splitEventsAmountLB),
                             ub = All(model, ip::splitEventsAmountUB),
                             dur = All(model, ip::splitEventsDuration);
    /* nothing of family 4b's own beyond its rows */
    for( auto *rows : {&ip::linkS4bF, &ip::linkS4bU, &ip::linkS4bI,
           &ip::linkS4bI2, &ip::linkS4bO, &ip::linkS4aU} )
      EXPECT_TRUE(rows->empty());
    if( !feasible )
    {
      EXPECT_EQ(lb[0],
        "splitEventsAmountLB(SE,E2): -1 u(E2|1|1) -1 "
        "u(E2|1|2) -1 u(E2|2|1) -1 s4a(SE,E2) <= -1");
      EXPECT_EQ(ub[0],
        "splitEventsAmountUB(SE,E2): +1 u(E2|1|1) +1 "
        "u(E2|1|2) +1 u(E2|2|1) -1 s4a(SE,E2) <= 1");
      EXPECT_EQ(lb[0], lb[1]);
      /* durations 1 and 3 lie outside 2..2 */
      EXPECT_EQ(dur[0],
        "splitEventsDuration(SE,E2): +1 u(E2|1|1) +1 "
        "u(E2|1|2) -1 s4b(SE,E2) = 0");
      EXPECT_EQ(dur[2],
        "splitEventsDuration(SE,E3): +1 u(E3|1|1) +1 "
        "u(E3|1|2) +1 u(E3|1|3) +1 u(E3|3|1) -1 s4b(SE,E3) = 0");
      EXPECT_EQ(All(model, ip::linkS4aF),
        std::vector<std::string>{
          "linkS4aF(SE): +2 s4a(SE,E2) +2 s4b(SE,E2) +1 s4a(SE,E3) +1 "
          "s4b(SE,E3) -1 f(SE) = 0"});
      EXPECT_TRUE(ip::linkS4aI.empty());
    }
    else
    {
      EXPECT_EQ(lb[0],
        "splitEventsAmountLB(SE,E2): -1 u(E2|1|1) -1 "
        "u(E2|1|2) -1 u(E2|2|1) <= -1");
      EXPECT_EQ(dur[0],
        "splitEventsDuration(SE,E2): +1 u(E2|1|1) +1 "
        "u(E2|1|2) = 0");
      /* SQ: a minimum amount of 0, and every piece unwanted */
      EXPECT_EQ(lb[3],
        "splitEventsAmountLB(SQ,E1): -1 u(E1|1|1) -1 "
        "s4a(SQ,E1) <= 0");
      EXPECT_EQ(ub[3],
        "splitEventsAmountUB(SQ,E1): +1 u(E1|1|1) -1 "
        "s4a(SQ,E1) <= 1");
      EXPECT_EQ(dur[3],
        "splitEventsDuration(SQ,E1): +1 u(E1|1|1) -1 "
        "s4b(SQ,E1) = 0");
      EXPECT_EQ(All(model, ip::linkS4aI),
        std::vector<std::string>{
          "linkS4aI(SQ,E1): +1 s4ai(SQ,E1,1) +2 s4ai(SQ,E1,2) +1 s4ao(SQ,E1) "
          "-1 s4a(SQ,E1) -1 s4b(SQ,E1) = 0"});
      EXPECT_EQ(ip::linkS4aI2.size(), 1u);
      EXPECT_EQ(All(model, ip::linkS4aF),
        std::vector<std::string>{
          "linkS4aF(SQ): +2 s4ai(SQ,E1,1) +8 s4ai(SQ,E1,2) +10 s4ao(SQ,E1) "
          "-1 f(SQ) = 0"});
    }
  }
}

/* An event without subevent records: constant rows. */
TEST_F(IpEventRows, SplitEventsWithoutSubevents)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible);
    ip::subevents[ZorEventIndex(Event(EventRowsFixture(), "E3"))].clear();
    ip::splitEventsAmountConstr(&model);
    ip::splitEventsDurationConstr(&model);
    const std::string s4a = feasible ? "" : " -1 s4a(SE,E3)";
    EXPECT_EQ(
      RowsNamed(model, ip::splitEventsAmountLB, "splitEventsAmountLB(SE,E3)"),
      std::vector<std::string>{"splitEventsAmountLB(SE,E3):" + s4a + " <= -1"});
    EXPECT_EQ(
      RowsNamed(model, ip::splitEventsAmountUB, "splitEventsAmountUB(SE,E3)"),
      std::vector<std::string>{"splitEventsAmountUB(SE,E3):" + s4a + " <= 1"});
    EXPECT_EQ(
      RowsNamed(model, ip::splitEventsDuration, "splitEventsDuration(SE,E3)"),
      std::vector<std::string>{"splitEventsDuration(SE,E3):" +
        std::string(feasible ? "" : " -1 s4b(SE,E3)") + " = 0"});
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Distribute split events and the pricing twin                             */
/*                                                                           */
/*****************************************************************************/

TEST_F(IpEventRows, DistributeSplitEventsAndTheTwin)
{
  const struct {
    bool feasible;
    const char *only; /* the twin's resource, or the whole builder */
    std::vector<std::string> events; /* of the rows, in order */
    std::vector<std::string> costLinks;
  } cases[] = {
    {false, NULL, {"E3", "E2", "E4"},
      {"linkS5F(DS): +3 u5(DS,E3) +3 "
       "u5(DS,E2) +3 u5(DS,E4) -1 f(DS) = 0"}},
    {true, NULL, {"E3", "E2", "E4"}, {}},
    /* E3's slot is preassigned R1; E2's open slots do not count */
    {false, "R1", {"E3"}, {"linkS5F(DS): +3 u5(DS,E3) -1 f(DS) = 0"}},
    /* E4's two slots are both preassigned R2 */
    {false, "R2", {"E4", "E4"}, {"linkS5F(DS): +6 u5(DS,E4) -1 f(DS) = 0"}},
    /* no point, yet the cost link holds f(DS) at 0 */
    {false, "M1", {}, {"linkS5F(DS): -1 f(DS) = 0"}},
    {true, "R2", {"E4", "E4"}, {}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(std::string(c.feasible ? "feasible " : "infeasible ") +
      (c.only != NULL ? c.only : "all"));
    mip::Model model(QuietEnv());
    EnterFixture(&model, c.feasible);
    if( c.only != NULL )
      ip::distributeSplitEventsConstrP(&model, c.only);
    else
      ip::distributeSplitEventsConstr(&model);
    std::vector<std::string> names;
    for( const std::string &e : c.events )
      names.push_back("distributeSplitEventsAmmountLB(DS," + e + ")");
    EXPECT_EQ(Names(model, ip::distributeSplitEventsLB), names);
    EXPECT_EQ(ip::distributeSplitEventsUB.size(), names.size());
    EXPECT_EQ(ip::linkS5U.size(), c.feasible ? 0u : names.size());
    EXPECT_EQ(All(model, ip::linkS5F), c.costLinks);
    std::vector<std::string> lb = All(model, ip::distributeSplitEventsLB),
                             ub = All(model, ip::distributeSplitEventsUB);
    const std::string s5e3 = c.feasible ? "" : " -1 s5(DS,E3)",
                      s5e4 = c.feasible ? "" : " -1 s5(DS,E4)";
    for( size_t i = 0; i < names.size(); i++ )
      if( c.events[i] == "E3" )
      {
        /* only the pieces of duration 2 count */
        EXPECT_EQ(lb[i],
          "distributeSplitEventsAmmountLB(DS,E3): -1 "
          "u(E3|2|1)" +
            s5e3 + " <= -1");
        EXPECT_EQ(ub[i],
          "distributeSplitEventsAmmountUB(DS,E3): +1 "
          "u(E3|2|1)" +
            s5e3 + " <= 1");
      }
      else if( c.events[i] == "E4" )
      {
        /* too short for a piece of duration 2 */
        EXPECT_EQ(lb[i],
          "distributeSplitEventsAmmountLB(DS,E4):" + s5e4 + " <= -1");
        EXPECT_EQ(ub[i],
          "distributeSplitEventsAmmountUB(DS,E4):" + s5e4 + " <= 1");
      }
    if( !c.feasible && !names.empty() )
    {
      EXPECT_EQ(All(model, ip::linkS5U)[0],
        "linkS5U(DS," + c.events[0] + "): +1000 u5(DS," + c.events[0] +
          ") -1 s5(DS," + c.events[0] + ") >= 0");
    }
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Prefer times                                                             */
/*                                                                           */
/*****************************************************************************/

TEST_F(IpEventRows, PreferTimesRowsInEachPhase)
{
  const std::string e1y = "+1 y(E1|1|1,t1) +1 y(E1|1|1,t2) +1 "
                          "y(E1|1|1,t3) +1 y(E1|1|1,t4)";
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible);
    ip::preferTimesConstr(&model);
    std::vector<std::string> expected;
    if( feasible )
      expected = {
        /* PT: only pieces of duration 2 count, each start at t4 adds 2;
           E2 is a point twice */
        "preferTimes(PT,E2): +2 y(E2|2|1,t4) -1 s7(PT,E2) = 0",
        "preferTimes(PT,E2): +2 y(E2|2|1,t4) -1 s7(PT,E2) = 0",
        "preferTimes(PT,E3): +2 y(E3|2|1,t4) -1 s7(PT,E3) = 0",
        /* PN prefers no time, PW every time */
        "preferTimes(PN,E1): " + e1y + " = 0", "preferTimes(PW,E1): = 0"};
    else
      expected = {"preferTimes(PN,E1): " + e1y + " -1 s7(PN,E1) = 0",
        "preferTimes(PW,E1): -1 s7(PW,E1) = 0"};
    EXPECT_EQ(All(model, ip::preferTimes), expected);
    if( feasible )
      EXPECT_EQ(All(model, ip::linkS7F),
        std::vector<std::string>{
          "linkS7F(PT): +2 s7(PT,E2) +1 s7(PT,E3) -1 f(PT) = 0"});
    else
      EXPECT_EQ(All(model, ip::linkS7F),
        (std::vector<std::string>{"linkS7F(PN): +1 s7(PN,E1) -1 f(PN) = 0",
          "linkS7F(PW): +1 s7(PW,E1) -1 f(PW) = 0"}));
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Avoid split assignments                                                  */
/*                                                                           */
/*****************************************************************************/

/* One linkWK row per event of G, subevent and instance resource, in both
   phases; the slot preassigned R1 counts for R1 alone, the slot of role X
   never. */
TEST_F(IpEventRows, AvoidSplitAssignmentsRows)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible);
    ip::linkWKConstr(&model);
    ip::avoidSplitAssignmentsConstr(&model);
    /* E2's 3 subevents and E3's 5, times R1, R2 and M1 */
    EXPECT_EQ(ip::linkWK.size(), 24u);
    std::vector<std::string> rows = All(model, ip::linkWK);
    EXPECT_EQ(rows[0],
      "linkWK(AS,G,E2,E2|1|1,R1): +1 "
      "w(E2|1|1,Teacher|T,R1) -1 k(AS,G,R1) <= 0");
    EXPECT_EQ(rows[2], "linkWK(AS,G,E2,E2|1|1,M1): -1 k(AS,G,M1) <= 0");
    EXPECT_EQ(rows[9],
      "linkWK(AS,G,E3,E3|1|1,R1): +1 "
      "w(E3|1|1,Teacher|T,R1) -1 k(AS,G,R1) <= 0");
    EXPECT_EQ(rows[10], "linkWK(AS,G,E3,E3|1|1,R2): -1 k(AS,G,R2) <= 0");
    EXPECT_EQ(All(model, ip::avoidSplitAssignments),
      std::vector<std::string>{
        "avoidSplitAssignments(AS,G): +1 k(AS,G,R1) +1 k(AS,G,R2) +1 "
        "k(AS,G,M1)" +
        std::string(feasible ? "" : " -1 s8(AS,G)") + " <= 1"});
    EXPECT_EQ(All(model, ip::linkS8F),
      feasible ?
        std::vector<std::string>() :
        std::vector<std::string>{"linkS8F(AS): +1 s8(AS,G) -1 f(AS) = 0"});
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Spread events                                                            */
/*                                                                           */
/*****************************************************************************/

TEST_F(IpEventRows, SpreadEventsRows)
{
  /* soft, so nothing while infeasible */
  {
    mip::Model model(QuietEnv());
    EnterFixture(&model, false);
    ip::spreadEventsConstr(&model);
    EXPECT_TRUE(ip::spreadEventsLB.empty() && ip::spreadEventsUB.empty() &&
      ip::linkS9F.empty() && ip::linkS9I.empty());
  }
  mip::Model model(QuietEnv());
  EnterFixture(&model, true);
  ip::spreadEventsConstr(&model);
  std::vector<std::string> names;
  for( const char *g : {"G", "H"} )
    for( const char *tg : {"TG12", "TGE", "TG34"} )
      names.push_back(std::string("spreadEventsLB(SP,") + g + "," + tg + ")");
  EXPECT_EQ(Names(model, ip::spreadEventsLB), names);
  std::vector<std::string> lb = All(model, ip::spreadEventsLB),
                           ub = All(model, ip::spreadEventsUB);
  /* an empty time group: LB = minimum, UB = -maximum */
  EXPECT_EQ(lb[1], "spreadEventsLB(SP,G,TGE): -1 s9(SP,G,TGE) <= -1");
  EXPECT_EQ(ub[1], "spreadEventsUB(SP,G,TGE): -1 s9(SP,G,TGE) <= 2");
  /* a minimum of 0 still gives its row */
  EXPECT_EQ(lb[3],
    "spreadEventsLB(SP,H,TG12): -1 y(E1|1|1,t1) -1 "
    "y(E1|1|1,t2) -1 s9(SP,H,TG12) <= 0");
  EXPECT_EQ(ub[3],
    "spreadEventsUB(SP,H,TG12): +1 y(E1|1|1,t1) +1 "
    "y(E1|1|1,t2) -1 s9(SP,H,TG12) <= 1");
  /* a piece of duration 2 starting at t2 counts in TG12 only */
  EXPECT_NE(ub[0].find(" +1 y(E2|2|1,t2) "), std::string::npos) << ub[0];
  EXPECT_EQ(ub[2].find("y(E2|2|1,t2)"), std::string::npos) << ub[2];
  EXPECT_NE(ub[2].find(" +1 y(E3|3|1,t3) "), std::string::npos) << ub[2];
  /* one quadratic step per event group, over the slacks of its three
     time groups, with the companions of the first */
  EXPECT_EQ(All(model, ip::linkS9I),
    (std::vector<std::string>{
      "linkS9I(SP,G,TG12): +1 s9i(SP,G,TG12,1) +2 s9i(SP,G,TG12,2) +1 "
      "s9o(SP,G,TG12) -1 s9(SP,G,TG12) -1 s9(SP,G,TGE) -1 s9(SP,G,TG34) = 0",
      "linkS9I(SP,H,TG12): +1 s9i(SP,H,TG12,1) +2 s9i(SP,H,TG12,2) +1 "
      "s9o(SP,H,TG12) -1 s9(SP,H,TG12) -1 s9(SP,H,TGE) -1 s9(SP,H,TG34) = 0"}));
  EXPECT_EQ(All(model, ip::linkS9F),
    std::vector<std::string>{
      "linkS9F(SP): +1 s9i(SP,G,TG12,1) +4 s9i(SP,G,TG12,2) +5 "
      "s9o(SP,G,TG12) +1 s9i(SP,H,TG12,1) +4 s9i(SP,H,TG12,2) +5 "
      "s9o(SP,H,TG12) -1 f(SP) = 0"});
}

/*****************************************************************************/
/*                                                                           */
/*  Prices of small solutions                                                */
/*                                                                           */
/*****************************************************************************/

/* One meet of duration 2 where 2 meets of duration 1 are wanted: one meet
   short and one of unwanted duration, a deviation of 2 in one monitor;
   with one meet wanted, only the duration deviates. */
TEST_F(IpEventRows, SplitEventsPricedAsTheEngine)
{
  const struct {
    int minAmount;
    int expected[3]; /* by kCosts, for weight 5 */
  } cases[] = {
    {2, {10, 5, 20}},
    {1, {5, 5, 5}},
  };
  for( const auto &c : cases )
    for( int ci = 0; ci < 3; ci++ )
      for( bool required : {false, true} )
      {
        SCOPED_TRACE(std::string(kCosts[ci]) + " minimum amount " +
          std::to_string(c.minAmount) + (required ? " required" : ""));
        ZOR_INSTANCE ins =
          zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(),
            EventXml("E", 2,
              "<Resources><Resource "
              "Reference=\"R1\"/></Resources>"),
            Constraint("SplitEvents", "C", required, 5, kCosts[ci],
              "<Events><Event Reference=\"E\"/>"
              "</Events>",
              Split(1, 1, c.minAmount, 2))));
        PriceAsTheEngine(ins, {{"E", 2, "t1", NULL}}, required, c.expected[ci]);
      }
}

/* A group whose slot is preassigned R1 in one event and held by R2 in the
   other: two resources, deviation 1; held by R1 in both: none. */
TEST_F(IpEventRows, AvoidSplitAssignmentsCountsPreassignedSlots)
{
  for( const char *held : {"R2", "R1"} )
    for( bool required : {false, true} )
    {
      SCOPED_TRACE(std::string(held) + (required ? " required" : ""));
      ZOR_INSTANCE ins =
        zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(),
          "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
          "</EventGroups>\n" +
            EventXml("E1", 1,
              "<Resources><Resource Reference=\"R1\"><Role>T"
              "</Role></Resource></Resources><EventGroups><EventGroup "
              "Reference=\"G\"/></EventGroups>") +
            EventXml("E2", 1,
              "<Resources>" + TeacherSlot("T") +
                "</Resources>"
                "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>"),
          Constraint("AvoidSplitAssignments", "C", required, 5, "Linear",
            "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>",
            "<Role>T</Role>")));
      PriceAsTheEngine(ins, {{"E1", 1, "t1", NULL}, {"E2", 1, "t2", held}},
        required, held[1] == '2' ? 5 : 0);
    }
}

/* Two meets in each of A = {t1,t2} and B = {t3,t4}, at most one allowed
   in each: one over in two limited time groups of one event group. */
TEST_F(IpEventRows, SpreadEventsPricedAsTheEngine)
{
  const int expected[3] = {2 * 5, 5, 4 * 5};
  for( int ci = 0; ci < 3; ci++ )
  {
    SCOPED_TRACE(kCosts[ci]);
    std::string events = "<EventGroups><EventGroup Id=\"G\"><Name>G</Name>"
                         "</EventGroup></EventGroups>\n";
    for( const char *e : {"A1", "A2", "A3", "A4"} )
      events += EventXml(e, 1,
        "<Resources><Resource Reference=\"R1\"/>"
        "</Resources><EventGroups><EventGroup Reference=\"G\"/>"
        "</EventGroups>");
    ZOR_INSTANCE ins =
      zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(), events,
        Constraint("SpreadEvents", "C", false, 5, kCosts[ci],
          "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>",
          Spread({"A", "0", "1", "B", "0", "1"}))));
    PriceAsTheEngine(ins,
      {{"A1", 1, "t1", NULL}, {"A2", 1, "t2", NULL}, {"A3", 1, "t3", NULL},
        {"A4", 1, "t4", NULL}},
      false, expected[ci]);
  }
}

/* E of duration 2 at t3, outside the preferred A, and a meet of duration
   1 of F outside it too, which a duration of 2 does not count. */
TEST_F(IpEventRows, PreferTimesPricedAsTheEngine)
{
  const int expected[3] = {2 * 5, 5, 4 * 5}; /* E's deviation is 2 */
  for( int ci = 0; ci < 3; ci++ )
  {
    SCOPED_TRACE(kCosts[ci]);
    ZOR_INSTANCE ins =
      zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(),
        EventXml("E", 2,
          "<Resources><Resource Reference=\"R1\"/>"
          "</Resources>") +
          EventXml("F", 1,
            "<Resources><Resource "
            "Reference=\"R2\"/></Resources>"),
        Constraint("PreferTimes", "C", false, 5, kCosts[ci],
          "<Events><Event Reference=\"E\"/><Event "
          "Reference=\"F\"/></Events>",
          "<TimeGroups><TimeGroup Reference=\"A\"/>"
          "</TimeGroups><Duration>2</Duration>")));
    PriceAsTheEngine(ins, {{"E", 2, "t3", NULL}, {"F", 1, "t4", NULL}}, false,
      expected[ci]);
  }
}

/* Three meets of duration 1 where at most one is wanted: two over. */
TEST_F(IpEventRows, DistributeSplitEventsPricedAsTheEngine)
{
  const int expected[3] = {2 * 5, 5, 4 * 5};
  for( int ci = 0; ci < 3; ci++ )
  {
    SCOPED_TRACE(kCosts[ci]);
    ZOR_INSTANCE ins =
      zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(),
        EventXml("E", 3,
          "<Resources><Resource Reference=\"R1\"/>"
          "</Resources>"),
        Constraint("DistributeSplitEvents", "C", false, 5, kCosts[ci],
          "<Events><Event Reference=\"E\"/></Events>",
          "<Duration>1</Duration><Minimum>0</Minimum><Maximum>1</Maximum>")));
    PriceAsTheEngine(ins,
      {{"E", 1, "t1", NULL}, {"E", 1, "t2", NULL}, {"E", 1, "t4", NULL}}, false,
      expected[ci]);
  }
}

} // namespace

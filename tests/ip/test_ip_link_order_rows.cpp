/*
 * test_ip_link_order_rows.cpp - the rows of the link events kind in its
 * two formulations and of the order events kind: which points each
 * builds in each phase, the cost links, the exact positions of an order
 * events pair, and the price of small solutions worked out by hand
 * against the engine's cost.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "tests/ip/ip_event_rows_support.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

std::string InGroups(const std::vector<std::string> &groups)
{
  std::string res = "<EventGroups>";
  for( const std::string &g : groups )
    res += "<EventGroup Reference=\"" + g + "\"/>";
  return res + "</EventGroups>";
}

std::string Pair(const std::string &e1, const std::string &e2,
  const std::string &limits)
{
  return "<EventPair><FirstEvent Reference=\"" + e1 +
    "\"/><SecondEvent "
    "Reference=\"" +
    e2 + "\"/>" + limits + "</EventPair>";
}

std::string Separation(int min, int max)
{
  return "<MinSeparation>" + std::to_string(min) +
    "</MinSeparation>"
    "<MaxSeparation>" +
    std::to_string(max) + "</MaxSeparation>";
}

/* Times t1, t2, t3.  Events, in this order, all of duration 1 but Z and
   W (duration 2):
     Z in GZA;  A1 in G2, G1 and GZA;  A2 in G2;  B1, B2, B3 in G3;
     Q in GQP;  P at the preassigned time t2, in GQP, GPR and GPW;
     R at the preassigned time t3, in GPR;  W in GPW.
   A group lists its events in the instance's order: G2 = {A1, A2},
   G1 = {A1}, GE (no events), G3 = {B1, B2, B3}, GQP = {Q, P},
   GPR = {P, R}, GPW = {P, W}, GZA = {Z, A1}.
   Constraints:
     LR  link events, required, linear: G2, GE, G1;
     LS  link events, soft, step, weight 2: G3;
     LA  link events, required, linear: GQP, GPR, GPW, GZA;
     OR  order events, required, linear: (Z, A1) 0..0, then (Z, B1) with
         a minimum of 1 and no maximum;
     OS  order events, soft, linear: (A2, B2) 0..1. */
ZOR_INSTANCE RowsFixture()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times;
  for( const char *t : {"t1", "t2", "t3"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  std::string groups = "<EventGroups>";
  for( const char *g : {"G2", "G1", "GE", "G3", "GQP", "GPR", "GPW", "GZA"} )
    groups += std::string("<EventGroup Id=\"") + g + "\"><Name>" + g +
      "</Name></EventGroup>";
  groups += "</EventGroups>\n";
  std::string events = groups + EventXml("Z", 2, InGroups({"GZA"})) +
    EventXml("A1", 1, InGroups({"G2", "G1", "GZA"})) +
    EventXml("A2", 1, InGroups({"G2"})) + EventXml("B1", 1, InGroups({"G3"})) +
    EventXml("B2", 1, InGroups({"G3"})) + EventXml("B3", 1, InGroups({"G3"})) +
    EventXml("Q", 1, InGroups({"GQP"})) +
    EventXml("P", 1,
      "<Time Reference=\"t2\"/>" + InGroups({"GQP", "GPR", "GPW"})) +
    EventXml("R", 1, "<Time Reference=\"t3\"/>" + InGroups({"GPR"})) +
    EventXml("W", 2, InGroups({"GPW"}));
  std::string constraints = Constraint("LinkEvents", "LR", true, 1, "Linear",
                              InGroups({"G2", "GE", "G1"}), "") +
    Constraint("LinkEvents", "LS", false, 2, "Step", InGroups({"G3"}), "") +
    Constraint("LinkEvents", "LA", true, 1, "Linear",
      InGroups({"GQP", "GPR", "GPW", "GZA"}), "") +
    Constraint("OrderEvents", "OR", true, 1, "Linear",
      "<EventPairs>" + Pair("Z", "A1", Separation(0, 0)) +
        Pair("Z", "B1", "<MinSeparation>1</MinSeparation>") + "</EventPairs>",
      "") +
    Constraint("OrderEvents", "OS", false, 1, "Linear",
      "<EventPairs>" + Pair("A2", "B2", Separation(0, 1)) + "</EventPairs>",
      "");
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, Teachers(), events, constraints));
  return ins;
}

/* Enters a strategy on the fixture in the phase and link events
   formulation given, with every subevent (less those of the events in
   bare), and makes the variables the builders read. */
void EnterFixture(mip::Model *model, bool feasible, int alternativeLE,
  const std::vector<std::string> &bare = {})
{
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = feasible ? 1 : 0;
  cfg.formIsize = 2;
  cfg.formAlternativeLE = alternativeLE;
  ASSERT_NE(RowsFixture(), nullptr);
  ip::enterStrategy(RowsFixture(), NULL, cfg);
  StdoutOf([] {
    ip::generateSubevents();
    ip::generateSubeventsTimeStarts();
  });
  for( const std::string &e : bare )
  {
    size_t ei = ZorEventIndex(Event(RowsFixture(), e.c_str()));
    ip::subevents[ei].clear();
    ip::subeventTimeStarts[ei].clear();
  }
  ip::xVar(model);
  ip::yVar(model);
  ip::oVar(model);
  ip::lVar(model);
  ip::s10Var(model);
  ip::s11Var(model);
  ip::hlastEhfirstE2Var(model);
  ip::fVar(model);
  model->update();
}

void LinkRows(mip::Model *model)
{
  if( ip::config.formAlternativeLE != 0 )
    ip::linkEventsAlternativeConstr(model);
  ip::linkYOConstr(model);
  ip::linkYO2Constr(model);
  ip::linkOLConstr(model);
  ip::linkEventsConstr(model);
}

void OrderRows(mip::Model *model)
{
  ip::linkYHLASTEConstr(model);
  ip::linkYHFIRSTE2Constr(model);
  ip::orderEventsConstr(model);
}

std::vector<std::string> All(const mip::Model &model,
  const std::vector<mip::Constr> &rows)
{
  return RowsNamed(model, rows, "");
}

std::vector<std::string> Names(const std::vector<mip::Constr> &rows,
  const std::string &prefix = "")
{
  std::vector<std::string> res;
  for( const mip::Constr &c : rows )
  {
    std::string name = c.get(mip::StringAttr::ConstrName);
    if( name.rfind(prefix, 0) == 0 )
      res.push_back(name);
  }
  return res;
}

std::vector<std::string> VarNames(const std::vector<mip::Var> &vars)
{
  std::vector<std::string> res;
  for( const mip::Var &v : vars )
    res.push_back(v.get(mip::StringAttr::VarName));
  return res;
}

class IpEventRowsLinkOrder : public ::testing::Test {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Link events with busy indicators                                         */
/*                                                                           */
/*****************************************************************************/

/* With the indicators for every constraint: the linking rows in both
   phases, the deviations by the penalty template's gate. */
TEST_F(IpEventRowsLinkOrder, IndicatorRowsInEachPhase)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible, 0);
    LinkRows(&model);
    EXPECT_TRUE(ip::linkEventsAlternative.empty());
    /* A1 is in G2 and G1: its rows come once per group, same names */
    EXPECT_EQ(Names(ip::linkYO, "linkYO(LR,A1,A1|1|1,t1)").size(), 2u);
    EXPECT_EQ(Names(ip::linkYO2, "linkYO2(LR,"),
      (std::vector<std::string>{"linkYO2(LR,A1,t1)", "linkYO2(LR,A1,t2)",
        "linkYO2(LR,A1,t3)", "linkYO2(LR,A2,t1)", "linkYO2(LR,A2,t2)",
        "linkYO2(LR,A2,t3)", "linkYO2(LR,A1,t1)", "linkYO2(LR,A1,t2)",
        "linkYO2(LR,A1,t3)"}));
    /* a piece of Z covers t2 from t1 and t2 */
    EXPECT_EQ(RowsNamed(model, ip::linkYO, "linkYO(LA,Z,Z|2|1,t2)"),
      std::vector<std::string>{"linkYO(LA,Z,Z|2|1,t2): +1 y(Z|2|1,t2) "
                               "+1 y(Z|2|1,t1) -1 o(LA,Z,t2) <= 0"});
    EXPECT_EQ(RowsNamed(model, ip::linkYO2, "linkYO2(LA,Z,t1)")[0],
      "linkYO2(LA,Z,t1): +1 y(Z|1|1,t1) +1 y(Z|1|2,t1) +1 y(Z|2|1,t1) "
      "-1 o(LA,Z,t1) >= 0");
    EXPECT_EQ(RowsNamed(model, ip::linkOL, "linkOL(LS,G3,B2,t3)"),
      std::vector<std::string>{"linkOL(LS,G3,B2,t3): +1 l(LS,G3,t3) "
                               "-1 o(LS,B2,t3) >= 0"});
    /* the empty group GE adds nothing */
    EXPECT_TRUE(Names(ip::linkOL, "linkOL(LR,GE").empty());
    EXPECT_TRUE(Names(ip::linkEvents, "linkEvents(LR,GE").empty());

    std::vector<std::string> le = All(model, ip::linkEvents);
    if( !feasible )
    {
      /* LR and LA priced, LS (soft) left out */
      EXPECT_TRUE(Names(ip::linkEvents, "linkEvents(LS").empty());
      EXPECT_EQ(RowsNamed(model, ip::linkEvents, "linkEvents(LR,G2,A2,t1)"),
        std::vector<std::string>{"linkEvents(LR,G2,A2,t1): +1 l(LR,G2,t1) "
                                 "-1 o(LR,A2,t1) -1 s10(LR,G2,t1) <= 0"});
      /* each of G2's two visits of a time adds half its slack; a group
         of one event its whole slack */
      EXPECT_EQ(All(model, ip::linkS10F)[0],
        "linkS10F(LR): +1 s10(LR,G2,t1) "
        "+1 s10(LR,G2,t2) +1 s10(LR,G2,t3) +1 s10(LR,G1,t1) +1 "
        "s10(LR,G1,t2) +1 s10(LR,G1,t3) -1 f(LR) = 0");
      EXPECT_EQ(Names(ip::linkS10F),
        (std::vector<std::string>{"linkS10F(LR)", "linkS10F(LA)"}));
      EXPECT_TRUE(ip::linkS10U.empty());
    }
    else
    {
      /* LR and LA strict, no cost link; LS priced with one step over the
         slacks of all its times, added once for its three events */
      EXPECT_EQ(RowsNamed(model, ip::linkEvents, "linkEvents(LR,G2,A2,t1)"),
        std::vector<std::string>{"linkEvents(LR,G2,A2,t1): +1 l(LR,G2,t1) "
                                 "-1 o(LR,A2,t1) <= 0"});
      EXPECT_EQ(Names(ip::linkEvents, "linkEvents(LS,G3,").size(), 9u);
      EXPECT_EQ(All(model, ip::linkS10U),
        std::vector<std::string>{
          "linkS10U(LS,G3,t1): +1000 u10(LS,G3,t1) -1 s10(LS,G3,t1) -1 "
          "s10(LS,G3,t2) -1 s10(LS,G3,t3) >= 0"});
      EXPECT_EQ(All(model, ip::linkS10F),
        std::vector<std::string>{
          "linkS10F(LS): +2 u10(LS,G3,t1) -1 f(LS) = 0"});
    }
  }
}

/* An event without subevents: no linkYO rows, and linkYO2 holds o at 0;
   a time no start covers still gets its linkYO row. */
TEST_F(IpEventRowsLinkOrder, IndicatorRowsOfAnEventWithoutPieces)
{
  mip::Model model(QuietEnv());
  EnterFixture(&model, false, 0, {"A2"});
  LinkRows(&model);
  EXPECT_TRUE(Names(ip::linkYO, "linkYO(LR,A2,").empty());
  EXPECT_EQ(RowsNamed(model, ip::linkYO2, "linkYO2(LR,A2,t2)"),
    std::vector<std::string>{"linkYO2(LR,A2,t2): -1 o(LR,A2,t2) >= 0"});
  /* Z's piece of duration 2 cannot start at t3 and covers t1 from t1
     alone */
  EXPECT_EQ(RowsNamed(model, ip::linkYO, "linkYO(LA,Z,Z|2|1,t1)")[0],
    "linkYO(LA,Z,Z|2|1,t1): +1 y(Z|2|1,t1) -1 o(LA,Z,t1) <= 0");
}

/*****************************************************************************/
/*                                                                           */
/*  Link events tied by their starts                                         */
/*                                                                           */
/*****************************************************************************/

/* The alternative rows stand for the required constraints in the
   feasible phase only; every priced constraint keeps its indicators, and
   a soft one in the infeasible phase gets nothing. */
TEST_F(IpEventRowsLinkOrder, AlternativeRowsOnlyWhereStrict)
{
  const std::string same = "linkEventsAlternative(LR,G2,A1|1|1,A2|1|1,";
  const std::vector<std::string> strictRows = {same +
      "t1): +1 y(A1|1|1,t1) -1 y(A2|1|1,t1) = 0",
    same + "t2): +1 y(A1|1|1,t2) -1 y(A2|1|1,t2) = 0",
    same + "t3): +1 y(A1|1|1,t3) -1 y(A2|1|1,t3) = 0",
    /* only the other event's preassigned time */
    "linkEventsAlternative(LA,GQP,Q|1|1,P|1|1,t2): +1 y(Q|1|1,t2) -1 "
    "y(P|1|1,t2) = 0",
    /* both, differing: the first event's */
    "linkEventsAlternative(LA,GPR,P|1|1,R|1|1,t2): +1 y(P|1|1,t2) -1 "
    "y(R|1|1,t2) = 0",
    /* the first event's; W's later pieces are tied to nothing */
    "linkEventsAlternative(LA,GPW,P|1|1,W|1|1,t2): +1 y(P|1|1,t2) -1 "
    "y(W|1|1,t2) = 0",
    /* positions of Z that A1 does not reach get no row */
    "linkEventsAlternative(LA,GZA,Z|1|1,A1|1|1,t1): +1 y(Z|1|1,t1) -1 "
    "y(A1|1|1,t1) = 0",
    "linkEventsAlternative(LA,GZA,Z|1|1,A1|1|1,t2): +1 y(Z|1|1,t2) -1 "
    "y(A1|1|1,t2) = 0",
    "linkEventsAlternative(LA,GZA,Z|1|1,A1|1|1,t3): +1 y(Z|1|1,t3) -1 "
    "y(A1|1|1,t3) = 0"};
  const struct {
    bool feasible;
    std::vector<std::string> alternative;
    std::vector<std::string> indicated; /* constraints with o, l, rows */
  } cases[] = {
    {false, {}, {"LR", "LA"}},
    {true, strictRows, {"LS"}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, c.feasible, 1);
    LinkRows(&model);
    EXPECT_EQ(All(model, ip::linkEventsAlternative), c.alternative);
    for( const char *cid : {"LR", "LS", "LA"} )
    {
      bool in = std::find(c.indicated.begin(), c.indicated.end(), cid) !=
        c.indicated.end();
      std::string open = std::string("(") + cid + ",";
      SCOPED_TRACE(cid);
      EXPECT_EQ(!Names(ip::linkYO, "linkYO" + open).empty(), in);
      EXPECT_EQ(!Names(ip::linkYO2, "linkYO2" + open).empty(), in);
      EXPECT_EQ(!Names(ip::linkOL, "linkOL" + open).empty(), in);
      EXPECT_EQ(!Names(ip::linkEvents, "linkEvents" + open).empty(), in);
      EXPECT_EQ(!Names(ip::linkS10F, "linkS10F(" + std::string(cid)).empty(),
        in);
      int o = 0;
      for( const std::string &n : VarNames(ip::o) )
        o += n.rfind("o" + open, 0) == 0;
      EXPECT_EQ(o > 0, in);
    }
  }
}

/* A first event without subevents ties nothing, and neither does one
   whose other events have none. */
TEST_F(IpEventRowsLinkOrder, AlternativeRowsOfEventsWithoutPieces)
{
  mip::Model model(QuietEnv());
  EnterFixture(&model, true, 1, {"A1"});
  ip::linkEventsAlternativeConstr(&model);
  EXPECT_EQ(Names(ip::linkEventsAlternative),
    (std::vector<std::string>{"linkEventsAlternative(LA,GQP,Q|1|1,P|1|1,t2)",
      "linkEventsAlternative(LA,GPR,P|1|1,R|1|1,t2)",
      "linkEventsAlternative(LA,GPW,P|1|1,W|1|1,t2)"}));
}

/*****************************************************************************/
/*                                                                           */
/*  Order events                                                             */
/*                                                                           */
/*****************************************************************************/

/* The piece choices come right after the positions of a pair whose
   maximum separation is below the number of times, and only there. */
TEST_F(IpEventRowsLinkOrder, OrderPositionsAndPieceChoices)
{
  mip::Model model(QuietEnv());
  EnterFixture(&model, true, 1);
  std::vector<std::string> names;
  for( int i = 0; i < model.get(mip::IntAttr::NumVars); i++ )
  {
    std::string n = model.getVar(i).get(mip::StringAttr::VarName);
    if( n.rfind("hlastE(", 0) == 0 || n.rfind("hfirstE2(", 0) == 0 ||
      n.rfind("lastE(", 0) == 0 || n.rfind("firstE2(", 0) == 0 )
      names.push_back(n);
  }
  std::vector<std::string> expected = {"hlastE(OR,Z)", "hfirstE2(OR,A1)"};
  for( const char *s : {"Z|1|1", "Z|1|2", "Z|2|1"} )
    for( const char *t : {"t1", "t2", "t3"} )
      expected.push_back(std::string("lastE(OR,Z,") + s + "," + t + ")");
  for( const char *t : {"t1", "t2", "t3"} )
    expected.push_back(std::string("firstE2(OR,A1,A1|1|1,") + t + ")");
  /* no maximum: nothing beyond the positions */
  for( const char *n :
    {"hlastE(OR,Z)", "hfirstE2(OR,B1)", "hlastE(OS,A2)", "hfirstE2(OS,B2)"} )
    expected.push_back(n);
  for( const char *t : {"t1", "t2", "t3"} )
    expected.push_back(std::string("lastE(OS,A2,A2|1|1,") + t + ")");
  for( const char *t : {"t1", "t2", "t3"} )
    expected.push_back(std::string("firstE2(OS,B2,B2|1|1,") + t + ")");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ip::lastE.size(), 12u);
  EXPECT_EQ(ip::firstE2.size(), 6u);
  for( const mip::Var &v : ip::lastE )
  {
    EXPECT_EQ(v.get(mip::CharAttr::VType), mip::BINARY);
    EXPECT_EQ(v.get(mip::DoubleAttr::Obj), 0.0);
  }
}

TEST_F(IpEventRowsLinkOrder, OrderRowsInEachPhase)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    mip::Model model(QuietEnv());
    EnterFixture(&model, feasible, 1);
    OrderRows(&model);
    /* the bounding rows in both phases, for both constraints */
    EXPECT_EQ(RowsNamed(model, ip::linkYHLASTE, "linkYHLASTE(OR,Z,Z|2|1,t2)"),
      std::vector<std::string>(2,
        "linkYHLASTE(OR,Z,Z|2|1,t2): +2 "
        "y(Z|2|1,t2) -1 hlastE(OR,Z) <= -2"));
    EXPECT_EQ(
      RowsNamed(model, ip::linkYHFIRSTE2, "linkYHFIRSTE2(OR,A1,A1|1|1,t1)"),
      std::vector<std::string>{
        "linkYHFIRSTE2(OR,A1,A1|1|1,t1): -2 y(A1|1|1,t1) -1 hfirstE2(OR,A1) "
        ">= -3"});
    EXPECT_EQ(Names(ip::linkYHLASTE, "linkYHLASTE(OS,A2,").size(), 3u);
    /* the exact side, for (Z, A1) and (A2, B2) only */
    EXPECT_EQ(Names(ip::linkYHLASTE, "linkLastE("),
      (std::vector<std::string>{"linkLastE(OR,Z)", "linkLastE(OS,A2)"}));
    EXPECT_EQ(Names(ip::linkYHLASTE, "linkLastEY(OR,Z,").size(), 9u);
    EXPECT_EQ(RowsNamed(model, ip::linkYHLASTE, "linkLastEY(OR,Z,Z|2|1,t3)"),
      std::vector<std::string>{"linkLastEY(OR,Z,Z|2|1,t3): +1 "
                               "lastE(OR,Z,Z|2|1,t3) -1 y(Z|2|1,t3) <= 0"});
    EXPECT_EQ(RowsNamed(model, ip::linkYHLASTE, "linkHLASTEUB(OS,A2)"),
      std::vector<std::string>{
        "linkHLASTEUB(OS,A2): +1 hlastE(OS,A2) -2 "
        "lastE(OS,A2,A2|1|1,t1) -3 lastE(OS,A2,A2|1|1,t2) -4 "
        "lastE(OS,A2,A2|1|1,t3) <= 0"});
    EXPECT_EQ(RowsNamed(model, ip::linkYHFIRSTE2, "linkFirstE2(OS,B2)"),
      std::vector<std::string>{
        "linkFirstE2(OS,B2): +1 "
        "firstE2(OS,B2,B2|1|1,t1) +1 firstE2(OS,B2,B2|1|1,t2) +1 "
        "firstE2(OS,B2,B2|1|1,t3) = 1"});
    EXPECT_EQ(RowsNamed(model, ip::linkYHFIRSTE2, "linkHFIRSTE2LB(OS,B2)"),
      std::vector<std::string>{
        "linkHFIRSTE2LB(OS,B2): +1 hfirstE2(OS,B2) "
        "-1 firstE2(OS,B2,B2|1|1,t1) -2 firstE2(OS,B2,B2|1|1,t2) -3 "
        "firstE2(OS,B2,B2|1|1,t3) >= 0"});
    EXPECT_TRUE(Names(ip::linkYHFIRSTE2, "linkFirstE2(OR,B1)").empty());

    std::vector<std::string> lb = All(model, ip::orderEventsLB),
                             ub = All(model, ip::orderEventsUB);
    if( !feasible )
    {
      /* OR priced, OS (soft) left out */
      ASSERT_EQ(lb.size(), 2u);
      EXPECT_EQ(lb[0],
        "orderEventsLB(OR,Z,A1): -1 hfirstE2(OR,A1) +1 "
        "hlastE(OR,Z) -1 s11(OR,Z,A1) <= 0");
      EXPECT_EQ(ub[0],
        "orderEventsUB(OR,Z,A1): +1 hfirstE2(OR,A1) -1 "
        "hlastE(OR,Z) -1 s11(OR,Z,A1) <= 0");
      EXPECT_EQ(lb[1],
        "orderEventsLB(OR,Z,B1): -1 hfirstE2(OR,B1) +1 "
        "hlastE(OR,Z) -1 s11(OR,Z,B1) <= -1");
      /* no maximum: the engine's 2147483647 */
      EXPECT_EQ(ip::orderEventsUB[1].get(mip::DoubleAttr::RHS), 2147483647.0);
      EXPECT_EQ(All(model, ip::linkS11F),
        std::vector<std::string>{
          "linkS11F(OR): +1 s11(OR,Z,A1) +1 s11(OR,Z,B1) -1 f(OR) = 0"});
    }
    else
    {
      ASSERT_EQ(lb.size(), 3u);
      EXPECT_EQ(lb[0],
        "orderEventsLB(OR,Z,A1): -1 hfirstE2(OR,A1) +1 "
        "hlastE(OR,Z) <= 0");
      EXPECT_EQ(ub[2],
        "orderEventsUB(OS,A2,B2): +1 hfirstE2(OS,B2) -1 "
        "hlastE(OS,A2) -1 s11(OS,A2,B2) <= 1");
      EXPECT_EQ(All(model, ip::linkS11F),
        std::vector<std::string>{
          "linkS11F(OS): +1 s11(OS,A2,B2) -1 f(OS) = 0"});
    }
  }
}

/* A first event without subevents: no bounding rows and no exact side,
   which would have no piece to choose; its positions stay free. */
TEST_F(IpEventRowsLinkOrder, OrderRowsOfAFirstEventWithoutPieces)
{
  mip::Model model(QuietEnv());
  EnterFixture(&model, false, 1, {"Z", "B2"});
  OrderRows(&model);
  EXPECT_TRUE(Names(ip::linkYHLASTE, "linkYHLASTE(OR,").empty());
  EXPECT_TRUE(Names(ip::linkYHLASTE, "linkLastE(OR,").empty());
  EXPECT_TRUE(Names(ip::linkYHLASTE, "linkHLASTEUB(OR,").empty());
  EXPECT_TRUE(Names(ip::linkYHFIRSTE2, "linkYHFIRSTE2(OS,B2,").empty());
  EXPECT_TRUE(Names(ip::linkYHFIRSTE2, "linkFirstE2(OS,").empty());
  EXPECT_EQ(Names(ip::linkYHFIRSTE2, "linkFirstE2(OR,A1)").size(), 1u);
  EXPECT_EQ(ip::orderEventsLB.size(), 2u);
}

/*****************************************************************************/
/*                                                                           */
/*  Prices of small solutions                                                */
/*                                                                           */
/*****************************************************************************/

std::string LinkEventsInstance(const char *cost, bool required, int duration)
{
  std::string events = "<EventGroups><EventGroup Id=\"G\"><Name>G</Name>"
                       "</EventGroup></EventGroups>\n";
  const char *rs[] = {"R1", "R2", "R1"};
  for( int i = 0; i < 3; i++ )
    events += EventXml("E" + std::to_string(i + 1), duration,
      std::string("<Resources><Resource Reference=\"") + rs[i] +
        "\"/>"
        "</Resources>" +
        InGroups({"G"}));
  return zor_test::InstanceXml(FourTimes(), Teachers(), events,
    Constraint("LinkEvents", "C", required, 5, cost, InGroups({"G"}), ""));
}

/* A group of three: E1 and E2 at t1, E3 (which shares R1 with E1) at
   t3; t1 and t3 each see some but not all of them, a deviation of 2 in
   one monitor.  Soft in the feasible phase, required in the infeasible
   one, in both formulations. */
TEST_F(IpEventRowsLinkOrder, LinkEventsPricedAsTheEngine)
{
  const int expected[3] = {2 * 5, 5, 4 * 5};
  for( int ci = 0; ci < 3; ci++ )
    for( bool required : {false, true} )
      for( int alternative : {1, 0} )
      {
        SCOPED_TRACE(std::string(kCosts[ci]) + (required ? " required" : "") +
          " alternativeLE " + std::to_string(alternative));
        ZOR_INSTANCE ins =
          zor_test::MustRead(LinkEventsInstance(kCosts[ci], required, 1));
        PriceSettings settings;
        settings.alternativeLE = alternative;
        PriceAsTheEngine(ins,
          {{"E1", 1, "t1", NULL}, {"E2", 1, "t1", NULL}, {"E3", 1, "t3", NULL}},
          required, expected[ci], settings);
      }
}

/* Linked events at the same times, split into two meets each, E2's
   meets standing in the opposite order to E1's in the solution: the
   start numbers the pieces by start time, so under the rows that tie the
   pieces the fixed start still has its place.  (E1 and E3 share R1; the
   instance has no avoid clashes constraint.) */
TEST_F(IpEventRowsLinkOrder, LinkedMeetsInOppositeOrders)
{
  for( int alternative : {1, 0} )
  {
    SCOPED_TRACE("alternativeLE " + std::to_string(alternative));
    ZOR_INSTANCE ins =
      zor_test::MustRead(LinkEventsInstance("Linear", true, 2));
    PriceSettings settings;
    settings.alternativeLE = alternative;
    settings.phase = 1;
    PriceAsTheEngine(ins,
      {{"E1", 1, "t1", NULL}, {"E1", 1, "t3", NULL}, {"E2", 1, "t3", NULL},
        {"E2", 1, "t1", NULL}, {"E3", 1, "t1", NULL}, {"E3", 1, "t3", NULL}},
      true, 0, settings);
  }
}

std::string OrderEventsInstance(const char *cost, bool required, int min,
  int max)
{
  return zor_test::InstanceXml(FourTimes(), Teachers(),
    EventXml("E1", 2, "<Resources><Resource Reference=\"R1\"/></Resources>") +
      EventXml("E2", 1,
        "<Resources><Resource Reference=\"R2\"/>"
        "</Resources>"),
    Constraint("OrderEvents", "C", required, 5, cost,
      "<EventPairs>" + Pair("E1", "E2", Separation(min, max)) + "</EventPairs>",
      ""));
}

/* E1 (duration 2) and E2 placed against separations B..A. */
TEST_F(IpEventRowsLinkOrder, OrderEventsPricedAsTheEngine)
{
  const struct {
    std::vector<MeetPlan> meets;
    int min, max;
    int deviation;
  } cases[] = {
    /* E1 at t1 as one piece, E2 at t4: 1 apart, at most 0 wanted */
    {{{"E1", 2, "t1", NULL}, {"E2", 1, "t4", NULL}}, 0, 0, 1},
    /* E1 in two pieces, the later at t2, E2 at t4 */
    {{{"E1", 1, "t2", NULL}, {"E1", 1, "t1", NULL}, {"E2", 1, "t4", NULL}}, 0,
      0, 1},
    /* E1 in two pieces, the one at t4 ending last; E2 at t1, before
       E1's end: -4 apart, at least 0 wanted */
    {{{"E1", 1, "t4", NULL}, {"E1", 1, "t2", NULL}, {"E2", 1, "t1", NULL}}, 0,
      3, 4},
    /* within 0..2 */
    {{{"E1", 2, "t1", NULL}, {"E2", 1, "t4", NULL}}, 0, 2, 0},
    /* a minimum of 2, one short */
    {{{"E1", 2, "t1", NULL}, {"E2", 1, "t4", NULL}}, 2, 3, 1},
  };
  for( const auto &c : cases )
    for( int ci = 0; ci < 3; ci++ )
    {
      SCOPED_TRACE(std::string(kCosts[ci]) + " " + std::to_string(c.min) +
        ".." + std::to_string(c.max) + " deviation " +
        std::to_string(c.deviation));
      const int expected[3] = {c.deviation * 5, c.deviation > 0 ? 5 : 0,
        c.deviation * c.deviation * 5};
      for( bool required : {true, false} )
        PriceAsTheEngine(zor_test::MustRead(OrderEventsInstance(kCosts[ci],
                           required, c.min, c.max)),
          c.meets, required, expected[ci]);
    }
}

/* A required pair with maximum separation 0 placed 2 apart prices 2 w in
   the infeasible phase, and the full model then puts them together. */
TEST_F(IpEventRowsLinkOrder, FullModelMeetsTheMaximumSeparation)
{
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(FourTimes(), Teachers(),
      EventXml("E1", 1,
        "<Resources><Resource Reference=\"R1\"/>"
        "</Resources>") +
        EventXml("E2", 1,
          "<Resources><Resource "
          "Reference=\"R2\"/></Resources>"),
      Constraint("OrderEvents", "C", true, 5, "Linear",
        "<EventPairs>" + Pair("E1", "E2", Separation(0, 0)) + "</EventPairs>",
        "")));
  const std::vector<MeetPlan> meets = {{"E1", 1, "t1", NULL},
    {"E2", 1, "t4", NULL}};
  PriceAsTheEngine(ins, meets, true, 2 * 5);

  ZOR_SOLN s = ZorSolnMake(ins);
  for( const MeetPlan &ms : meets )
  {
    ZOR_EVENT e = Event(ins, ms.event);
    ZOR_TIME t = NULL;
    ASSERT_TRUE(ZorInstanceRetrieveTime(ins, ms.time, &t));
    ZOR_MEET m = ZorMeetMake(s, 1, e);
    ASSERT_TRUE(ZorMeetAssignTime(m, t));
    ZOR_EVENT_RESOURCE er = ZorEventResource(e, 0);
    ASSERT_TRUE(ZorTaskAssignResource(
      ZorTaskMake(s, ZorEventResourceResourceType(er), m, er),
      ZorEventResourcePreassignedResource(er)));
  }
  ASSERT_EQ(ZorHardCost(ZorSolnCost(s)), 10);
  std::string dir =
    (std::filesystem::temp_directory_path() / "zor_order_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  Config cfg;
  cfg.xml = dir + "/order.xml";
  cfg.formulation = "FULL";
  cfg.timeLimit = 600;
  cfg.threads = 1;
  cfg.isFeasible = 0;
  cfg.setPresenceFlags(ins);
  ResetIp();
  ZOR_SOLN res = NULL;
  StdoutOf([&] { res = mipModel(ins, s, cfg); });
  std::filesystem::remove_all(dir);
  ASSERT_NE(res, nullptr);
  ASSERT_NE(res, s);
  int count;
  EXPECT_EQ(ZorHardCost(ZorSolnCostByType(res,
              (zor_monitor_tag) ZOR_ORDER_EVENTS_CONSTRAINT_TAG, &count)),
    0);
  EXPECT_EQ(ZorSolnCost(res), 0);
  /* both events still run at some time, so the pair is measured */
  int timed = 0;
  for( int mi = 0; mi < ZorSolnMeetCount(res); mi++ )
  {
    ZOR_MEET m = ZorSolnMeet(res, mi);
    timed += ZorMeetEvent(m) != NULL && ZorMeetAsstTime(m) != NULL;
  }
  EXPECT_EQ(timed, 2);
  ZorSolnDelete(res);
  ZorSolnDelete(s);
}

} // namespace

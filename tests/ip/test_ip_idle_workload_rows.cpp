/*
 * test_ip_idle_workload_rows.cpp - the limit idle times rows in their
 * three forms (first and last busy position, idle indicators tied by
 * triples of times, idle indicators tied by the per-day flow network with
 * triples outside the Days) and the limit workload rows: what fixed busy
 * times and fixed starts cost under them, worked out by hand.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

std::string SoftConstraint(const std::string &kind, const std::string &id,
  const std::string &appliesTo, const std::string &tail)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>false</Required><Weight>1</Weight><CostFunction>"
    "Linear</CostFunction><AppliesTo>" +
    appliesTo + "</AppliesTo>" + tail + "</" + kind + "Constraint>\n";
}

/* Times t1 .. t14: Day D1 holds t1 .. t8, Day D2 t9 .. t14, so that D2
   does not start at a multiple of its six times; the plain time group G
   holds t3 .. t6.  Teachers R1 and R2.  ID limits R1's idle times over
   D1 and D2 to 0, IG over G to 0; both soft and linear. */
ZOR_INSTANCE IdleInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times =
    "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
    "<Day Id=\"D2\"><Name>D2</Name></Day>"
    "<TimeGroup Id=\"G\"><Name>G</Name></TimeGroup></TimeGroups>\n";
  for( int i = 1; i <= 14; i++ )
  {
    std::string t = "t" + std::to_string(i);
    times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name><Day Reference=\"" +
      (i <= 8 ? "D1" : "D2") + "\"/>" +
      (i >= 3 && i <= 6 ? "<TimeGroups>"
                          "<TimeGroup Reference=\"G\"/></TimeGroups>" :
                          "") +
      "</Time>\n";
  }
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>\n";
  for( const char *r : {"R1", "R2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  const std::string r1 = "<Resources><Resource Reference=\"R1\"/></Resources>";
  std::string constraints =
    SoftConstraint("LimitIdleTimes", "ID", r1,
      "<TimeGroups>"
      "<TimeGroup Reference=\"D1\"/><TimeGroup Reference=\"D2\"/>"
      "</TimeGroups><Minimum>0</Minimum><Maximum>0</Maximum>") +
    SoftConstraint("LimitIdleTimes", "IG", r1,
      "<TimeGroups>"
      "<TimeGroup Reference=\"G\"/></TimeGroups><Minimum>0</Minimum>"
      "<Maximum>0</Maximum>");
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, "", constraints));
  return ins;
}

/* The three ways the model can count idle times. */
enum IdleForm {
  POSITIONS,
  TRIPLES,
  NETWORK
};

const char *FormName(IdleForm form)
{
  return form == POSITIONS ?
    "first and last busy position" :
    form == TRIPLES ?
    "indicators by triples" :
    "indicators by the flow network, triples outside the Days";
}

class IpIdleWorkloadRows : public ::testing::Test {
protected:
  void Enter(ZOR_INSTANCE ins, const Config &cfg)
  {
    ResetIp();
    ip::clearStructures();
    ip::enterStrategy(ins, NULL, cfg);
  }

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/* The idle times of R1 busy at fixed times, in each form, against the
   counts worked out by hand.  D2 is the unaligned day: a resource busy at
   its last time alone has no idle time there. */
TEST_F(IpIdleWorkloadRows, IdleTimesOfFixedBusyTimes)
{
  const struct {
    std::set<int> busy;
    double id, ig, d2; /* d2: the idle times in D2 alone */
  } cases[] = {
    {{}, 0, 0, 0},
    {{14}, 0, 0, 0},
    {{13}, 0, 0, 0},
    {{12, 14}, 1, 0, 1},
    {{9, 14}, 4, 0, 4},
    {{3, 6}, 2, 2, 0},
    {{1, 3, 8}, 5, 0, 0},
    {{4, 6, 10, 12}, 2, 1, 1},
    {{2, 3, 4, 5, 6, 7}, 0, 0, 0},
  };
  for( IdleForm form : {POSITIONS, TRIPLES, NETWORK} )
    for( const auto &c : cases )
    {
      std::string trace;
      for( int t : c.busy )
        trace += " t" + std::to_string(t);
      SCOPED_TRACE(std::string(FormName(form)) + ", busy at" + trace);
      Config cfg;
      cfg.isFeasible = 1;
      cfg.formAlternativeLIT = form == POSITIONS ? 0 : 1;
      cfg.formNetworkflow = form == NETWORK ? 1 : 0;
      Enter(IdleInstance(), cfg);
      mip::Model model(QuietEnv());
      ip::qVar(&model);
      ip::pVar(&model);
      if( form == POSITIONS )
        ip::hRTGVar(&model);
      else
        ip::hRTGTVar(&model);
      ip::s14Var(&model);
      if( form == NETWORK )
        ip::networkArcsVar(&model);
      ip::fVar(&model);
      ip::zVar(&model);
      model.update();
      ip::zConstr(&model);
      switch( form )
      {
        case POSITIONS:
          ip::linkQHfirstRTGConstr(&model);
          ip::linkQHlastRTGConstr(&model);
          ip::linkHRTGHfisrtHlastConstr(&model);
          ip::limitIdleTimesConstr(&model);
          break;
        case TRIPLES:
          ip::linkQHRTGTConstr(&model);
          ip::limitIdleTimes2Constr(&model);
          break;
        case NETWORK:
          ip::linkQHRTGTOutsideDaysConstr(&model);
          ip::limitIdleTimes2Constr(&model);
          ip::networkFlowConsevationConstr(&model);
          break;
      }
      for( const char *r : {"R1", "R2"} )
        for( int i = 1; i <= 14; i++ )
        {
          mip::Var q =
            model.getVarByName(ip::varName("q", {r, "t" + std::to_string(i)}));
          double v = std::string(r) == "R1" && c.busy.count(i) ? 1.0 : 0.0;
          q.set(mip::DoubleAttr::LB, v);
          q.set(mip::DoubleAttr::UB, v);
        }
      model.optimize();
      ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
      auto value = [&](const std::string &name) {
        return model.getVarByName(name).get(mip::DoubleAttr::X);
      };
      EXPECT_EQ(value("f(ID)"), c.id);
      EXPECT_EQ(value("f(IG)"), c.ig);
      if( form == POSITIONS )
      {
        EXPECT_EQ(value("hRTG(R1,D2)"), c.d2);
      }
    }
}

/* The triples ask for q at three times and cover the Days only when the
   network does not: outside the Days they are built whatever the
   network option.  Their twin and the deviation twin keep to their
   resource. */
TEST_F(IpIdleWorkloadRows, TripleRowsAndTheirGroups)
{
  Config cfg;
  cfg.isFeasible = 1;
  Enter(IdleInstance(), cfg);
  mip::Model model(QuietEnv());
  ip::qVar(&model);
  ip::hRTGTVar(&model);
  ip::s14Var(&model);
  ip::fVar(&model);
  model.update();
  ip::linkQHRTGTOutsideDaysConstr(&model);
  /* G has 4 times: 4 triples, for R1 only */
  EXPECT_EQ(ip::linkQHRTGT.size(), 4u);
  EXPECT_EQ(RowsNamed(model, ip::linkQHRTGT, "linkQHRTGT(R1,G,t4,t3,t6)"),
    std::vector<std::string>(
      {"linkQHRTGT(R1,G,t4,t3,t6): +1 q(R1,t3) "
       "-1 q(R1,t4) +1 q(R1,t6) -1 hRTGT(R1,G,t4) <= 1"}));
  ip::linkQHRTGT.clear();
  ip::linkQHRTGTConstr(&model);
  /* 56 triples of D1, 20 of D2, 4 of G */
  EXPECT_EQ(ip::linkQHRTGT.size(), 80u);
  ip::linkQHRTGT.clear();
  ip::linkQHRTGTConstrP(&model, "R2");
  EXPECT_EQ(ip::linkQHRTGT.size(), 0u);
  ip::linkQHRTGTConstrP(&model, "R1");
  EXPECT_EQ(ip::linkQHRTGT.size(), 80u);
  /* the deviation twin: R2 is named by no constraint, R1 by both; every
     indicator of the groups enters the sum, first and last times too */
  ip::limitIdleTimes2ConstrP(&model, "R2");
  EXPECT_TRUE(ip::limitIdleTimesUB.empty());
  EXPECT_EQ(ip::linkS14F.size(), 2u);
  ip::limitIdleTimes2ConstrP(&model, "R1");
  EXPECT_EQ(RowsNamed(model, ip::limitIdleTimesUB, "limitIdleTimesUB(IG"),
    std::vector<std::string>(
      {"limitIdleTimesUB(IG,R1): +1 hRTGT(R1,G,t3) "
       "+1 hRTGT(R1,G,t4) +1 hRTGT(R1,G,t5) +1 hRTGT(R1,G,t6) -1 s14(IG,R1) "
       "<= 0"}));
  EXPECT_EQ(ip::limitIdleTimesLB.size(), 2u);
}

/* The first busy position of a resource is capped at the position of the
   group's last time wherever it is free, and the pricing twins keep to
   their resource: the cost link of a constraint that does not name it
   still holds f(c) at 0. */
TEST_F(IpIdleWorkloadRows, PositionRowsAndTwins)
{
  Config cfg;
  cfg.isFeasible = 1;
  cfg.formAlternativeLIT = 0;
  Enter(IdleInstance(), cfg);
  mip::Model model(QuietEnv());
  ip::qVar(&model);
  ip::hRTGVar(&model);
  ip::s14Var(&model);
  ip::fVar(&model);
  model.update();
  ip::linkQHfirstRTGConstrP(&model, "R1");
  ip::linkQHlastRTGConstrP(&model, "R1");
  ip::linkHRTGHfisrtHlastConstrP(&model, "R1");
  EXPECT_EQ(RowsNamed(model, ip::linkQHfirstRTG, "linkQHfirstRTG(R1,D2,t9)"),
    std::vector<std::string>({"linkQHfirstRTG(R1,D2,t9): -5 q(R1,t9) "
                              "-1 hfirstRTG(R1,D2) >= -14"}));
  EXPECT_EQ(RowsNamed(model, ip::linkQHlastRTG, "linkQHlastRTG(R1,D2,t9)"),
    std::vector<std::string>({"linkQHlastRTG(R1,D2,t9): +9 q(R1,t9) "
                              "-1 hlastRTG(R1,D2) <= 0"}));
  /* ID: 14 times, IG: 4, one resource */
  EXPECT_EQ(ip::linkQHfirstRTG.size(), 18u);
  EXPECT_EQ(ip::linkQHlastRTG.size(), 18u);
  EXPECT_EQ(ip::linkHRTGHfirstHlast.size(), 3u);
  ip::limitIdleTimesConstrP(&model, "R2");
  EXPECT_TRUE(ip::limitIdleTimesLB.empty());
  EXPECT_EQ(RowsNamed(model, ip::linkS14F, ""),
    std::vector<std::string>(
      {"linkS14F(ID): -1 f(ID) = 0", "linkS14F(IG): -1 f(IG) = 0"}));
}

/* Times t1 .. t3; teachers T1, T2, T3; event E (duration 3, workload 7)
   and event H (duration 3, workload 3), each with one teacher slot.  MX:
   T1's workload at most 2; MN: T1's at least 3; EX: T2's at most 2. */
ZOR_INSTANCE WorkloadInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times;
  for( const char *t : {"t1", "t2", "t3"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>\n";
  for( const char *r : {"T1", "T2", "T3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  std::string slot =
    "<Resources><Resource><Role>Teacher</Role>"
    "<ResourceType Reference=\"Teacher\"/></Resource></Resources>";
  std::string events = EventXml("E", 3, "<Workload>7</Workload>" + slot) +
    EventXml("H", 3, "<Workload>3</Workload>" + slot);
  auto limit = [](const char *id, const char *r, int min, int max) {
    return SoftConstraint("LimitWorkload", id,
      std::string("<Resources>"
                  "<Resource Reference=\"") +
        r + "\"/></Resources>",
      "<Minimum>" + std::to_string(min) + "</Minimum><Maximum>" +
        std::to_string(max) + "</Maximum>");
  };
  ins = zor_test::MustRead(zor_test::InstanceXml(times, resources, events,
    limit("MX", "T1", 0, 2) + limit("MN", "T1", 3, 10) +
      limit("EX", "T2", 0, 2)));
  return ins;
}

/* Workloads from fixed starts: a piece of duration d of an event of
   duration 3 and workload W gives its teacher d W / 3, and a workload
   that is not whole costs the next whole number of its deviation. */
TEST_F(IpIdleWorkloadRows, WorkloadOfFixedStarts)
{
  const struct {
    const char *what;
    std::vector<std::string> starts; /* the x set to 1, all others 0 */
    double mx, mn, ex;
  } cases[] = {
    {"T1 has 7/3, T2 has 2 exactly",
      {"x(E|1|1,t1,Teacher|Teacher,T1)", "x(E|2|1,t2,Teacher|Teacher,T3)",
        "x(H|2|1,t1,Teacher|Teacher,T2)", "x(H|1|1,t3,Teacher|Teacher,T3)"},
      1, 1, 0},
    {"T1 has 7, T2 has 3",
      {"x(E|3|1,t1,Teacher|Teacher,T1)", "x(H|3|1,t1,Teacher|Teacher,T2)"}, 5,
      0, 1},
    {"T1 has 14/3 + 1, T2 nothing",
      {"x(E|2|1,t1,Teacher|Teacher,T1)", "x(E|1|1,t3,Teacher|Teacher,T3)",
        "x(H|1|1,t1,Teacher|Teacher,T1)", "x(H|2|1,t2,Teacher|Teacher,T3)"},
      4, 0, 0},
    {"nothing for anyone: T1 is 3 short", {}, 0, 3, 0},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.what);
    Config cfg;
    cfg.isFeasible = 1;
    Enter(WorkloadInstance(), cfg);
    StdoutOf([] {
      ip::generateSubevents();
      ip::generateSubeventsTimeStarts();
    });
    mip::Model model(QuietEnv());
    ip::xVar(&model);
    ip::s17Var(&model);
    ip::fVar(&model);
    ip::zVar(&model);
    model.update();
    ip::zConstr(&model);
    ip::limitWorkloadConstr(&model);
    std::set<std::string> on(c.starts.begin(), c.starts.end());
    for( const mip::Var &v : ip::x )
    {
      mip::Var fixed = v;
      double value = on.count(v.get(mip::StringAttr::VarName)) ? 1.0 : 0.0;
      fixed.set(mip::DoubleAttr::LB, value);
      fixed.set(mip::DoubleAttr::UB, value);
    }
    for( const std::string &name : c.starts )
      model.getVarByName(name); /* every start named exists */
    model.optimize();
    ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    auto value = [&](const std::string &name) {
      return model.getVarByName(name).get(mip::DoubleAttr::X);
    };
    EXPECT_EQ(value("f(MX)"), c.mx);
    EXPECT_EQ(value("f(MN)"), c.mn);
    EXPECT_EQ(value("f(EX)"), c.ex);
    EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), c.mx + c.mn + c.ex);
  }
}

/* The workload rows as built: fractional coefficients d W / duration,
   strict while feasible for a required constraint; and the twin of a
   resource that no constraint names keeps only the cost links. */
TEST_F(IpIdleWorkloadRows, WorkloadRowsAndTwin)
{
  Config cfg;
  cfg.isFeasible = 1;
  Enter(WorkloadInstance(), cfg);
  StdoutOf([] { ip::generateSubevents(); });
  mip::Model model(QuietEnv());
  ip::xVar(&model);
  ip::s17Var(&model);
  ip::fVar(&model);
  model.update();
  ip::limitWorkloadConstrP(&model, "T3");
  EXPECT_TRUE(ip::limitWorkloadUB.empty());
  EXPECT_EQ(ip::linkS17F.size(), 3u);
  ip::limitWorkloadConstrP(&model, "T2");
  ASSERT_EQ(ip::limitWorkloadUB.size(), 1u);
  std::string row = RowText(model, ip::limitWorkloadUB[0]);
  /* H's pieces of duration 1 weigh 1, of 2 weigh 2, of 3 weigh 3; E's
     7/3, 14/3 and 7 */
  EXPECT_NE(row.find("+2.33333 x(E|1|1,t1,Teacher|Teacher,T2)"),
    std::string::npos)
    << row;
  EXPECT_NE(row.find("+4.66667 x(E|2|1,t1,Teacher|Teacher,T2)"),
    std::string::npos)
    << row;
  EXPECT_NE(row.find("+1 x(H|1|1,t1,Teacher|Teacher,T2)"), std::string::npos)
    << row;
  EXPECT_NE(row.find("-1 s17(EX,T2) <= 2"), std::string::npos) << row;
}

} // namespace

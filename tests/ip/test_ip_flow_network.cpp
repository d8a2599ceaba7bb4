/*
 * test_ip_flow_network.cpp - the per-day flow network: the arcs a busy
 * pattern leaves at 1, the rows of short days, the start form's arcs, and
 * what the whole model's network sees.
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

/* Days D0 (no times), D1 (t1), D3 (t2, t3, t4) and D4 (t5 .. t8);
   teachers R1 and R2; events as given. */
ZOR_INSTANCE DaysInstance(const std::string &events)
{
  std::string times = "<TimeGroups>";
  for( const char *d : {"D0", "D1", "D3", "D4"} )
    times += std::string("<Day Id=\"") + d + "\"><Name>" + d + "</Name></Day>";
  times += "</TimeGroups>\n";
  for( int i = 1; i <= 8; i++ )
  {
    std::string t = "t" + std::to_string(i);
    times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name><Day Reference=\"" +
      (i == 1    ? "D1" :
          i <= 4 ? "D3" :
                   "D4") +
      "\"/></Time>\n";
  }
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"R1\"><Name>R1</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n<Resource Id=\"R2\"><Name>R2</Name>"
    "<ResourceType Reference=\"Teacher\"/></Resource>\n";
  return zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, ""));
}

ZOR_INSTANCE NoEvents()
{
  static ZOR_INSTANCE ins = DaysInstance("");
  return ins;
}

class IpFlowNetwork : public ::testing::Test {
protected:
  void Enter(ZOR_INSTANCE ins, const Config &cfg = Config())
  {
    ResetIp();
    ip::clearStructures();
    ip::flowConservation.clear();
    ip::enterStrategy(ins, NULL, cfg);
  }

  void TearDown() override
  {
    ip::clearStructures();
    ip::flowConservation.clear();
    ResetIp();
  }
};

/* R1's busy times fixed: the only solution of the rows puts the flow on
   INPUT of the first busy time, the busy times, the idle times between
   and OUTPUT of the last one; a day without busy times takes SKIPDAY. */
TEST_F(IpFlowNetwork, BusyPatternsGiveTheirArcs)
{
  const struct {
    std::set<std::string> busy, arcs;
  } cases[] = {
    /* D1: 1; D3: 1, 0, 1; D4: 0, 1, 1, 0 */
    {{"t1", "t2", "t4", "t6", "t7"},
      {"a(R1,D0,SKIPDAY)", "p(R1,D1)", "a(R1,t1,INPUT)", "q(R1,t1)",
        "a(R1,t1,OUTPUT)", "p(R1,D3)", "a(R1,t2,INPUT)", "q(R1,t2)",
        "hRTGT(R1,D3,t3)", "q(R1,t4)", "a(R1,t4,OUTPUT)", "p(R1,D4)",
        "a(R1,t6,INPUT)", "q(R1,t6)", "q(R1,t7)", "a(R1,t7,OUTPUT)"}},
    {{},
      {"a(R1,D0,SKIPDAY)", "a(R1,D1,SKIPDAY)", "a(R1,D3,SKIPDAY)",
        "a(R1,D4,SKIPDAY)"}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.busy.size());
    Enter(NoEvents());
    mip::Model model(QuietEnv());
    ip::networkArcsVar(&model);
    model.update();
    ip::networkFlowConsevationConstr(&model);
    for( int i = 1; i <= 8; i++ )
    {
      std::string t = "t" + std::to_string(i);
      mip::Var qv = model.getVarByName(ip::varName("q", {"R1", t}));
      double v = c.busy.count(t) ? 1.0 : 0.0;
      qv.set(mip::DoubleAttr::LB, v);
      qv.set(mip::DoubleAttr::UB, v);
    }
    model.optimize();
    ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    std::set<std::string> at1;
    for( const auto *vars : {&ip::a, &ip::p, &ip::q, &ip::hRTGT} )
      for( const mip::Var &v : *vars )
      {
        std::string name = v.get(mip::StringAttr::VarName);
        if( name.find("(R1,") != std::string::npos &&
          v.get(mip::DoubleAttr::X) > 0.5 )
          at1.insert(name);
      }
    EXPECT_EQ(at1, c.arcs);
  }
}

/* The rows of a day without times and of a day of one time, in order;
   the one-resource forms build the named resource's network alone. */
TEST_F(IpFlowNetwork, RowsOfShortDaysAndOneResource)
{
  Enter(NoEvents());
  mip::Model model(QuietEnv());
  ip::networkArcsVar(&model);
  model.update();
  ip::networkFlowConsevationConstrP(&model, "R1");
  std::vector<std::string> d0 =
    RowsNamed(model, ip::flowConservation, "flowConservation(R1,D0)");
  EXPECT_EQ(d0,
    std::vector<std::string>(
      {"flowConservation(R1,D0): +1 p(R1,D0) +1 a(R1,D0,SKIPDAY) = 1",
        "flowConservation(R1,D0): +1 a(R1,D0,SKIPDAY) = 1"}));
  std::vector<std::string> d1(ip::flowConservation.size() >= 8 ? 5 : 0);
  for( size_t i = 0; i < d1.size(); i++ )
    d1[i] = RowText(model, ip::flowConservation[3 + i]);
  EXPECT_EQ(d1,
    std::vector<std::string>(
      {"flowConservation(R1,D1): +1 p(R1,D1) +1 a(R1,D1,SKIPDAY) = 1",
        "flowConservationEND(R1,D1): +1 q(R1,t1) -1 a(R1,t1,OUTPUT) = 0",
        "flowConservation(R1,t1): +1 a(R1,t1,INPUT) -1 q(R1,t1) = 0",
        "flowConservation(R1,D1): +1 a(R1,D1,SKIPDAY) +1 a(R1,t1,OUTPUT) = 1",
        "flowConservation3(R1,D1): +1 p(R1,D1) -1 a(R1,t1,INPUT) = 0"}));
  /* the idle arc of t3 stands in four rows of D3 */
  int withIdle = 0;
  for( const mip::Constr &row : ip::flowConservation )
    if( RowText(model, row).find("hRTGT(R1,D3,t3)") != std::string::npos )
      withIdle++;
  EXPECT_EQ(withIdle, 4);
  for( const mip::Constr &row : ip::flowConservation )
    EXPECT_EQ(RowText(model, row).find("R2"), std::string::npos);
  size_t r1Rows = ip::flowConservation.size();
  ip::networkFlowConsevationConstrP(&model, "nobody");
  EXPECT_EQ(ip::flowConservation.size(), r1Rows);
}

/* The start form: a subevent's start is an arc of a day only where it
   ends within the day. */
TEST_F(IpFlowNetwork, StartFormArcsEndWithinTheDay)
{
  static ZOR_INSTANCE ins = DaysInstance(
    EventXml("E", 3, "<Resources><Resource Reference=\"R1\"/></Resources>"));
  Enter(ins);
  StdoutOf([] {
    ip::generateSubevents();
    ip::generateSubeventsTimeStarts();
  });
  mip::Model model(QuietEnv());
  ip::xVar(&model);
  ip::networkArcsVar(&model);
  model.update();
  ip::networkFlowConsevationConstrP2(&model, "R1");
  std::string all;
  for( const mip::Constr &row : ip::flowConservation )
    all += RowText(model, row) + "\n";
  /* D3 holds the whole piece of 3 from t2 only; from t1 it crosses into
     D3, from t3 and t4 it runs past D3's end */
  EXPECT_NE(all.find("flowConservationEND(R1,D3): +1 x(E|1|1,t4,Teacher|,R1)"),
    std::string::npos)
    << all;
  EXPECT_NE(all.find("x(E|3|1,t2,Teacher|,R1)"), std::string::npos) << all;
  for( const char *start : {"x(E|3|1,t1,", "x(E|3|1,t3,", "x(E|3|1,t4,",
         "x(E|2|1,t1,", "x(E|2|1,t4,"} )
    EXPECT_EQ(all.find(start), std::string::npos) << start;
  EXPECT_NE(all.find("x(E|2|1,t3,Teacher|,R1)"), std::string::npos) << all;
}

/* The whole model: a room filled through a slot without a preassigned
   resource is busy in its network, a cluster busy times group that is no
   day gets its busy-group links, and two preassigned pieces of one
   teacher at one time leave a model whose clash costs what it should. */
TEST_F(IpFlowNetwork, WholeModelSeesEveryBusyTime)
{
  std::string times =
    "<TimeGroups><Day Id=\"D\"><Name>D</Name></Day>"
    "<TimeGroup Id=\"G\"><Name>G</Name></TimeGroup></TimeGroups>\n"
    "<Time Id=\"t1\"><Name>t1</Name><Day Reference=\"D\"/><TimeGroups>"
    "<TimeGroup Reference=\"G\"/></TimeGroups></Time>\n"
    "<Time Id=\"t2\"><Name>t2</Name><Day Reference=\"D\"/></Time>\n";
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType><ResourceType Id=\"Room\">"
    "<Name>Room</Name></ResourceType></ResourceTypes>\n"
    "<Resource Id=\"R1\"><Name>R1</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource>\n<Resource Id=\"Rm\"><Name>Rm</Name>"
    "<ResourceType Reference=\"Room\"/></Resource>\n";
  std::string atT1 = "<Time Reference=\"t1\"/>";
  std::string events =
    "<Event Id=\"E1\"><Name>E1</Name><Duration>1</Duration>" + atT1 +
    "<Resources><Resource Reference=\"R1\"/><Resource><Role>Room</Role>"
    "<ResourceType Reference=\"Room\"/></Resource></Resources></Event>\n"
    "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration>" +
    atT1 + "<Resources><Resource Reference=\"R1\"/></Resources></Event>\n";
  auto head = [](const std::string &kind, const std::string &id) {
    return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
      "</Name><Required>true</Required><Weight>1</Weight><CostFunction>"
      "Linear</CostFunction>";
  };
  std::string constraints = head("AssignResource", "AR") +
    "<AppliesTo><Events><Event Reference="
    "\"E1\"/></Events></AppliesTo><Role>Room</Role>"
    "</AssignResourceConstraint>\n" +
    head("AvoidClashes", "AC") +
    "<AppliesTo><Resources><Resource Reference="
    "\"R1\"/></Resources></AppliesTo></AvoidClashesConstraint>\n" +
    head("ClusterBusyTimes", "CB") +
    "<AppliesTo><Resources><Resource "
    "Reference=\"Rm\"/></Resources></AppliesTo><TimeGroups><TimeGroup "
    "Reference=\"G\"/></TimeGroups><Minimum>0</Minimum><Maximum>1</Maximum>"
    "</ClusterBusyTimesConstraint>\n";
  static ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  ASSERT_NE(ins, nullptr);
  Config cfg;
  cfg.isFeasible = 0;
  cfg.formAlternativeAC = 1;
  Enter(ins, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Model model(QuietEnv());
  StdoutOf([&] { ip::buildModel(&model); });
  EXPECT_EQ(RowsNamed(model, ip::linkQP, "linkQP(Rm,"),
    std::vector<std::string>({"linkQP(Rm,G,t1): +1 p(Rm,G) -1 q(Rm,t1) >= 0"}));
  EXPECT_TRUE(RowsNamed(model, ip::linkQP2, "linkQP2(Rm,D").empty());
  model.optimize();
  ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  auto value = [&](const std::string &name) {
    return model.getVarByName(name).get(mip::DoubleAttr::X);
  };
  EXPECT_EQ(value("f(AC)"), 1.0);
  EXPECT_EQ(value("f(AR)"), 0.0);
  EXPECT_EQ(value("p(Rm,D)"), 1.0);
  EXPECT_EQ(value("p(Rm,G)"), 1.0);
  EXPECT_EQ(value("p(R1,D)"), 1.0);
  EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), 1.0);
}

} // namespace

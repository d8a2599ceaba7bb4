/*
 * test_ip_busy_rows.cpp - the avoid unavailable times, cluster busy times
 * and limit busy times rows: what a solution with given busy times costs
 * under them, the guarded lookup of a constraint's own times, and the
 * rows of one resource alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

std::string Constraint(const std::string &kind, const std::string &id,
  const std::string &cost, const std::string &appliesTo,
  const std::string &tail)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>true</Required><Weight>1</Weight><CostFunction>" + cost +
    "</CostFunction><AppliesTo>" + appliesTo + "</AppliesTo>" + tail + "</" +
    kind + "Constraint>\n";
}

/* Days D1 (t1, t2, t3) and D2 (t4); time group G12 (t1, t2); teachers
   R1, R2 (group RG) and R3; no events.  constraints is the whole list. */
ZOR_INSTANCE BusyInstance(const std::string &constraints)
{
  static std::map<std::string, ZOR_INSTANCE> *made =
    new std::map<std::string, ZOR_INSTANCE>();
  auto it = made->find(constraints);
  if( it != made->end() )
    return it->second;
  std::string times =
    "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
    "<Day Id=\"D2\"><Name>D2</Name></Day>"
    "<TimeGroup Id=\"G12\"><Name>G12</Name></TimeGroup></TimeGroups>\n";
  for( int i = 1; i <= 4; i++ )
  {
    std::string t = "t" + std::to_string(i);
    times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name><Day Reference=\"" +
      (i <= 3 ? "D1" : "D2") + "\"/>" +
      (i <= 2 ? "<TimeGroups>"
                "<TimeGroup Reference=\"G12\"/></TimeGroups>" :
                "") +
      "</Time>\n";
  }
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>"
    "<ResourceGroups><ResourceGroup Id=\"RG\"><Name>RG</Name>"
    "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>\n";
  for( const char *r : {"R1", "R2", "R3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/>" +
      (r[1] != '3' ? "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
                     "</ResourceGroups>" :
                     "") +
      "</Resource>\n";
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, "", constraints));
  (*made)[constraints] = ins;
  return ins;
}

const std::string kR1 = "<Resources><Resource Reference=\"R1\"/></Resources>";

/* AU: unavailable times G12 and t2 (again) and t3, for R1;
   CB: busy in one of D1, D2, for R1;
   LB: two busy times in each busy one of D1 (three times) and D2 (one
   time), for R1, quadratic. */
const std::string kPricedConstraints =
  Constraint("AvoidUnavailableTimes", "AU", "Linear", kR1,
    "<TimeGroups><TimeGroup Reference=\"G12\"/></TimeGroups><Times>"
    "<Time Reference=\"t2\"/><Time Reference=\"t3\"/></Times>") +
  Constraint("ClusterBusyTimes", "CB", "Linear", kR1,
    "<TimeGroups><TimeGroup Reference=\"D1\"/><TimeGroup Reference=\"D2\"/>"
    "</TimeGroups><Minimum>1</Minimum><Maximum>1</Maximum>") +
  Constraint("LimitBusyTimes", "LB", "Quadratic", kR1,
    "<TimeGroups><TimeGroup Reference=\"D1\"/><TimeGroup Reference=\"D2\"/>"
    "</TimeGroups><Minimum>2</Minimum><Maximum>2</Maximum>");

class IpBusyRows : public ::testing::Test {
protected:
  void Enter(ZOR_INSTANCE ins, bool feasible)
  {
    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = feasible ? 1 : 0;
    ip::enterStrategy(ins, NULL, cfg);
  }

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

/* The three kinds priced for R1 busy at the given times: the busy
   variables are fixed, the busy-group links make p exact, and f(c) is
   the constraint's cost. */
TEST_F(IpBusyRows, CostOfBusyTimes)
{
  const struct {
    std::set<std::string> busy;
    double au, cb, lb;
  } cases[] = {
    /* idle everywhere: D2 is shorter than LB's minimum, yet idle */
    {{}, 0, 1, 0},
    /* t2 is listed twice but is one unavailable time */
    {{"t2"}, 1, 0, 1},
    {{"t1", "t2", "t3"}, 3, 0, 1},
    {{"t1", "t2"}, 2, 0, 0},
    /* one short of two in D1 and in D2: one monitor, (1 + 1)^2 */
    {{"t1", "t4"}, 1, 1, 4},
    {{"t4"}, 0, 0, 1},
  };
  for( const auto &c : cases )
  {
    std::string trace;
    for( const std::string &t : c.busy )
      trace += t + " ";
    SCOPED_TRACE("busy at " + trace);
    Enter(BusyInstance(kPricedConstraints), false);
    ip::iValues.assign({0, 1, 2, 3, 4});
    mip::Model model(QuietEnv());
    ip::qVar(&model);
    ip::pVar(&model);
    ip::s13Var(&model);
    ip::s15Var(&model);
    ip::s16Var(&model);
    ip::fVar(&model);
    ip::zVar(&model);
    model.update();
    ip::zConstr(&model);
    ip::linkQPConstr(&model);
    ip::linkQP2Constr(&model);
    ip::avoidUnavailableTimesConstr(&model);
    ip::clusterBusyTimesConstr(&model);
    ip::limitBusyTimesConstr(&model);
    for( const char *r : {"R1", "R2", "R3"} )
      for( const char *t : {"t1", "t2", "t3", "t4"} )
      {
        mip::Var q = model.getVarByName(ip::varName("q", {r, t}));
        double v = std::string(r) == "R1" && c.busy.count(t) ? 1.0 : 0.0;
        q.set(mip::DoubleAttr::LB, v);
        q.set(mip::DoubleAttr::UB, v);
      }
    model.optimize();
    ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    auto f = [&](const char *id) {
      return model.getVarByName(ip::varName("f", {id})).get(mip::DoubleAttr::X);
    };
    EXPECT_EQ(f("AU"), c.au);
    EXPECT_EQ(f("CB"), c.cb);
    EXPECT_EQ(f("LB"), c.lb);
  }
}

/* The rows as built: each time once in the unavailable sum, the idle
   relaxation max(n, min) on p, strict rows while feasible. */
TEST_F(IpBusyRows, RowsInEachPhase)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    Enter(BusyInstance(kPricedConstraints), feasible);
    mip::Model model(QuietEnv());
    ip::qVar(&model);
    ip::pVar(&model);
    ip::s13Var(&model);
    ip::s15Var(&model);
    ip::s16Var(&model);
    ip::fVar(&model);
    model.update();
    ip::avoidUnavailableTimesConstr(&model);
    ip::clusterBusyTimesConstr(&model);
    ip::limitBusyTimesConstr(&model);
    std::string s13 = feasible ? "" : " -1 s13(AU,R1)";
    EXPECT_EQ(RowsNamed(model, ip::avoidUnavailableTimes, ""),
      std::vector<std::string>({"avoidUnavailableTimes(AU,R1): +1 q(R1,t1) "
                                "+1 q(R1,t2) +1 q(R1,t3)" +
        s13 + " <= 0"}));
    std::string s15 = feasible ? "" : " -1 s15(CB,R1)";
    EXPECT_EQ(RowsNamed(model, ip::clusterBusyTimesLB, ""),
      std::vector<std::string>({"clusterBusyTimesLB(CB,R1): -1 p(R1,D1) "
                                "-1 p(R1,D2)" +
        s15 + " <= -1"}));
    std::string s16 = feasible ? "" : " -1 s16(LB,R1,D2)";
    EXPECT_EQ(
      RowsNamed(model, ip::limitBusyTimesLB, "limitBusyTimesLB(LB,R1,D2"),
      std::vector<std::string>({"limitBusyTimesLB(LB,R1,D2): +2 p(R1,D2) "
                                "-1 q(R1,t4)" +
        s16 + " <= 0"}));
    EXPECT_EQ(
      RowsNamed(model, ip::limitBusyTimesUB, "limitBusyTimesUB(LB,R1,D1"),
      std::vector<std::string>({"limitBusyTimesUB(LB,R1,D1): +3 p(R1,D1) "
                                "+1 q(R1,t1) +1 q(R1,t2) +1 q(R1,t3)" +
        std::string(feasible ? "" : " -1 s16(LB,R1,D1)") + " <= 5"}));
    EXPECT_EQ(ip::linkS13F.size() + ip::linkS15F.size() + ip::linkS16F.size(),
      feasible ? 0u : 3u);
  }
}

/* A resource named directly whose third own unavailable time has no busy
   variable: the guard reports it and keeps the terms before it; the same
   gap reached through a time group, or for a resource of a group, ends
   the builder with the layer's error. */
TEST_F(IpBusyRows, GuardedOwnTimes)
{
  const std::string ownTimes =
    "<Times><Time Reference=\"t1\"/>"
    "<Time Reference=\"t2\"/><Time Reference=\"t4\"/></Times>";
  const std::string rg = "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
                         "</ResourceGroups>";
  const std::string r3 = "<Resources><Resource Reference=\"R3\"/></Resources>";
  const std::string d2 = "<TimeGroups><TimeGroup Reference=\"D2\"/>"
                         "</TimeGroups>";
  const struct {
    std::string name, appliesTo, tail, resource;
    bool throws;
  } cases[] = {
    {"direct", r3, ownTimes, "R3", false},
    {"group", rg, ownTimes, "R1", true},
    {"time group", r3, d2, "R3", true},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.name);
    Enter(BusyInstance(Constraint("AvoidUnavailableTimes", "AG", "Linear",
            c.appliesTo, c.tail)),
      true);
    mip::Model model(QuietEnv());
    for( const char *r : {"R1", "R2", "R3"} )
      for( const char *t : {"t1", "t2", "t3"} )
        model.addVar(0.0, 1.0, 0.0, mip::BINARY, ip::varName("q", {r, t}));
    model.update();
    std::string out;
    bool threw = false;
    out = StdoutOf([&] {
      try
      {
        ip::avoidUnavailableTimesConstrP(&model, c.resource);
      }
      catch( const mip::SolverError & )
      {
        threw = true;
      }
    });
    EXPECT_EQ(threw, c.throws);
    if( !c.throws )
    {
      EXPECT_EQ(out, "Exception on IP solver: No such variable\nq(R3,t4)\n");
      EXPECT_EQ(RowsNamed(model, ip::avoidUnavailableTimes, ""),
        std::vector<std::string>({"avoidUnavailableTimes(AG,R3): "
                                  "+1 q(R3,t1) +1 q(R3,t2) <= 0"}));
    }
    else
      EXPECT_TRUE(ip::avoidUnavailableTimes.empty());
  }
}

/* The pricing twins: the rows of the named resource alone, and the cost
   link of every priced constraint even when it does not reach it. */
TEST_F(IpBusyRows, PricingTwins)
{
  const struct {
    std::string resource;
    size_t pointRows;
  } cases[] = {{"R1", 1}, {"R2", 0}, {"nobody", 0}};
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.resource);
    Enter(BusyInstance(kPricedConstraints), false);
    mip::Model model(QuietEnv());
    ip::qVar(&model);
    ip::pVar(&model);
    ip::s13Var(&model);
    ip::s15Var(&model);
    ip::s16Var(&model);
    ip::fVar(&model);
    model.update();
    ip::avoidUnavailableTimesConstrP(&model, c.resource);
    ip::clusterBusyTimesConstrP(&model, c.resource);
    ip::limitBusyTimesConstrP(&model, c.resource);
    EXPECT_EQ(ip::avoidUnavailableTimes.size(), c.pointRows);
    EXPECT_EQ(ip::clusterBusyTimesUB.size(), c.pointRows);
    EXPECT_EQ(ip::limitBusyTimesUB.size(), 2 * c.pointRows);
    for( const auto *links : {&ip::linkS13F, &ip::linkS15F, &ip::linkS16F} )
      EXPECT_EQ(links->size(), 1u);
    if( c.pointRows == 0 )
    {
      EXPECT_EQ(RowsNamed(model, ip::linkS16F, ""),
        std::vector<std::string>({"linkS16F(LB): -1 f(LB) = 0"}));
    }
  }
}

} // namespace

/*
 * test_ip_penalty_template.cpp - the penalty template on small models of
 * its own: the phase gate, the cost-function texts in their order, the
 * monitors that price a sum of points once, and what the rows cost when
 * solved (the step's bound, the quadratic range and its overflow).
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

/* A model holding the variables the template fetches for constraint C of
   family 12 at the points (R,t) of times: the slack, step indicator,
   one-hot values 0 .. n-1 and overflow of each, f(C) with objective 1,
   and a variable y that deviations may use. */
struct TemplateModel {
  mip::Model model;
  mip::Var y, fc;

  TemplateModel(const std::vector<std::string> &times, int n)
    : model(QuietEnv())
  {
    ResetIp();
    ip::clearStructures();
    ip::iValues.clear();
    for( int i = 0; i < n; i++ )
      ip::iValues.push_back(i);
    y = model.addVar(0.0, 10.0, 0.0, mip::INTEGER, "y");
    fc = model.addVar(0.0, mip::INFINITY_BOUND, 1.0, mip::INTEGER, "f(C)");
    for( const std::string &t : times )
    {
      model.addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::INTEGER,
        "s12(C,R," + t + ")");
      model.addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::BINARY,
        "u12(C,R," + t + ")");
      for( int i = 0; i < n; i++ )
        model.addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::BINARY,
          "s12i(C,R," + t + "," + std::to_string(i) + ")");
      model.addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::INTEGER,
        "s12o(C,R," + t + ")");
    }
  }

  /* The main row of point (R,t): deviation == slack (or == 0). */
  std::vector<ip::PenaltyRow> Row(const std::string &t, mip::LinExpr d)
  {
    return {{"avoidClashes(C,R," + t + ")", d, mip::EQUAL, &ip::avoidClashes}};
  }

  std::vector<std::string> Rows(const std::vector<mip::Constr> &rows)
  {
    std::vector<std::string> res;
    for( const mip::Constr &c : rows )
      res.push_back(RowText(model, c));
    return res;
  }
};

class IpPenaltyTemplate : public ::testing::Test {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ip::feasible = false;
    ResetIp();
  }
};

/* The gate: strict rows, priced rows with the cost link, or nothing. */
TEST_F(IpPenaltyTemplate, PhaseGateDecidesTheRows)
{
  const struct {
    bool required, feasible;
    std::vector<std::string> main, costLink;
  } cases[] = {
    {true, true, {"avoidClashes(C,R,t1): -1 y = -3"}, {}},
    {false, false, {}, {}},
    {true, false, {"avoidClashes(C,R,t1): -1 y -1 s12(C,R,t1) = -3"},
      {"linkS12F(C): +2 s12(C,R,t1) -1 f(C) = 0"}},
    {false, true, {"avoidClashes(C,R,t1): -1 y -1 s12(C,R,t1) = -3"},
      {"linkS12F(C): +2 s12(C,R,t1) -1 f(C) = 0"}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(std::string("required ") + (c.required ? "1" : "0") +
      " feasible " + (c.feasible ? "1" : "0"));
    TemplateModel tm({"t1"}, 3);
    ip::feasible = c.feasible;
    ip::PenaltyConstraint pc(&tm.model, "12", "C", c.required, 2, "Linear");
    EXPECT_EQ(pc.strict(), c.required && c.feasible);
    EXPECT_EQ(pc.skipped(), !c.required && !c.feasible);
    pc.Point({"R", "t1"}, tm.Row("t1", mip::LinExpr(3.0) - tm.y));
    pc.Finish();
    EXPECT_EQ(tm.Rows(ip::avoidClashes), c.main);
    EXPECT_EQ(tm.Rows(ip::linkS12F), c.costLink);
    EXPECT_TRUE(ip::linkS12U.empty() && ip::linkS12I.empty() &&
      ip::linkS12I2.empty() && ip::linkS12O.empty());
  }
}

/* The cost-function texts, compared in the order Sum, Linear, SumSteps,
   Step, SumSquares, Quadratic; any other text leaves the slack free. */
TEST_F(IpPenaltyTemplate, CostTextsChooseTheCostStep)
{
  const std::string s = "s12(C,R,t1)", f = "f(C)";
  const std::string linear = "linkS12F(C): +5 " + s + " -1 " + f + " = 0";
  const std::vector<std::string> step = {
    "linkS12U(C,R,t1): +1000 u12(C,R,t1) -1 " + s + " >= 0"};
  const std::string stepCost = "linkS12F(C): +5 u12(C,R,t1) -1 " + f + " = 0";
  /* n = 3: one-hot values 0, 1, 2 and the overflow at 2n-1 = 5 */
  const std::vector<std::string> quadratic = {
    "linkS12I(C,R,t1): +1 s12i(C,R,t1,1) +2 s12i(C,R,t1,2) +1 "
    "s12o(C,R,t1) -1 " +
      s + " = 0",
    "linkS12I2(C,R,t1): +1 s12i(C,R,t1,0) +1 s12i(C,R,t1,1) +1 "
    "s12i(C,R,t1,2) = 1",
    "linkS12O(C,R,t1): +1 s12o(C,R,t1) -1000 s12i(C,R,t1,2) <= 0"};
  const std::string quadraticCost = "linkS12F(C): +5 s12i(C,R,t1,1) +20 "
                                    "s12i(C,R,t1,2) +25 s12o(C,R,t1) -1 " +
    f + " = 0";
  const struct {
    const char *text;
    std::vector<std::string> links; /* U, then I, I2, O */
    std::string cost;
  } cases[] = {
    {"Sum", {}, linear},
    {"Linear", {}, linear},
    {"SumSteps", step, stepCost},
    {"Step", step, stepCost},
    {"SumSquares", quadratic, quadraticCost},
    {"Quadratic", quadratic, quadraticCost},
    {"linear", {}, "linkS12F(C): -1 " + f + " = 0"},
    {"Bogus", {}, "linkS12F(C): -1 " + f + " = 0"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.text);
    TemplateModel tm({"t1"}, 3);
    ip::feasible = true;
    ip::PenaltyConstraint pc(&tm.model, "12", "C", false, 5, c.text);
    pc.Point({"R", "t1"}, tm.Row("t1", mip::LinExpr(tm.y)));
    pc.Finish();
    std::vector<std::string> links = tm.Rows(ip::linkS12U);
    for( auto *rows : {&ip::linkS12I, &ip::linkS12I2, &ip::linkS12O} )
      for( const std::string &r : tm.Rows(*rows) )
        links.push_back(r);
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(tm.Rows(ip::linkS12F), std::vector<std::string>{c.cost});
    EXPECT_EQ(ip::avoidClashes.size(), 1u);
  }
}

/* A constraint that passes the gate without points, or of weight 0, still
   gets its cost link, which holds f(c) at 0. */
TEST_F(IpPenaltyTemplate, CostLinkWithoutPointsOrWeight)
{
  TemplateModel tm({"t1"}, 3);
  ip::feasible = false;
  ip::PenaltyConstraint none(&tm.model, "12", "C", true, 9, "Step");
  none.Finish();
  ip::PenaltyConstraint zero(&tm.model, "12", "C", true, 0, "Linear");
  zero.Point({"R", "t1"}, tm.Row("t1", mip::LinExpr(tm.y)));
  zero.Finish();
  EXPECT_EQ(tm.Rows(ip::linkS12F),
    (std::vector<std::string>{"linkS12F(C): -1 f(C) = 0",
      "linkS12F(C): -1 f(C) = 0"}));
}

/* Points of one monitor are priced once, on the sum of their slacks,
   with the first point's companions; under a linear cost the points are
   priced one by one. */
TEST_F(IpPenaltyTemplate, MonitorPricesTheSumOfItsPoints)
{
  const struct {
    const char *text;
    std::vector<std::string> links;
    std::string cost;
  } cases[] = {
    {"Linear", {}, "linkS12F(C): +1 s12(C,R,t1) +1 s12(C,R,t2) -1 f(C) = 0"},
    {"Step",
      {"linkS12U(C,R,t1): +1000 u12(C,R,t1) -1 s12(C,R,t1) -1 "
       "s12(C,R,t2) >= 0"},
      "linkS12F(C): +1 u12(C,R,t1) -1 f(C) = 0"},
    {"Quadratic",
      {"linkS12I(C,R,t1): +1 s12i(C,R,t1,1) +1 s12o(C,R,t1) -1 "
       "s12(C,R,t1) -1 s12(C,R,t2) = 0"},
      "linkS12F(C): +1 s12i(C,R,t1,1) +3 s12o(C,R,t1) -1 f(C) = 0"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.text);
    TemplateModel tm({"t1", "t2"}, 2);
    ip::feasible = false;
    ip::PenaltyConstraint pc(&tm.model, "12", "C", true, 1, c.text);
    pc.BeginMonitor();
    pc.Point({"R", "t1"}, tm.Row("t1", mip::LinExpr(tm.y)));
    pc.Point({"R", "t2"}, tm.Row("t2", mip::LinExpr(tm.y)));
    pc.EndMonitor();
    pc.Finish();
    EXPECT_EQ(tm.Rows(ip::linkS12U).size() + tm.Rows(ip::linkS12I).size(),
      c.links.size());
    std::vector<std::string> links = tm.Rows(ip::linkS12U);
    for( const std::string &r : tm.Rows(ip::linkS12I) )
      links.push_back(r);
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(tm.Rows(ip::linkS12F), std::vector<std::string>{c.cost});
    EXPECT_EQ(ip::avoidClashes.size(), 2u);
    /* the second point's companions enter no row */
    for( const mip::Constr &r : ip::linkS12I2 )
      EXPECT_EQ(RowText(tm.model, r).find("t2"), std::string::npos);
  }
}

/* What the rows cost once solved: f(C) = weight times the cost of the
   deviations each point is held at.  A step allows deviations up to 1000;
   a quadratic cost is exact up to n and continues linearly beyond, with
   n = 10 one-hot values (a -form_isize of 9). */
TEST_F(IpPenaltyTemplate, SolvedCostOfDeviations)
{
  const struct {
    const char *text;
    int weight;
    std::vector<int> deviations; /* one point each, one monitor */
    int status;
    double cost;
  } cases[] = {
    {"Step", 4, {1000}, mip::STATUS_OPTIMAL, 4},
    {"Step", 4, {1001}, mip::STATUS_INFEASIBLE, 0},
    {"Step", 4, {0}, mip::STATUS_OPTIMAL, 0},
    {"Step", 4, {600, 400}, mip::STATUS_OPTIMAL, 4},
    {"Quadratic", 1, {0}, mip::STATUS_OPTIMAL, 0},
    {"Quadratic", 1, {3}, mip::STATUS_OPTIMAL, 9},
    {"Quadratic", 1, {9}, mip::STATUS_OPTIMAL, 81},
    {"Quadratic", 1, {10}, mip::STATUS_OPTIMAL, 100},
    {"Quadratic", 1, {12}, mip::STATUS_OPTIMAL, 138},
    {"Quadratic", 3, {12}, mip::STATUS_OPTIMAL, 414},
    {"Quadratic", 5, {1, 1}, mip::STATUS_OPTIMAL, 20},
    {"Linear", 5, {1, 2}, mip::STATUS_OPTIMAL, 15},
  };
  for( const auto &c : cases )
  {
    std::string what =
      std::string(c.text) + " weight " + std::to_string(c.weight);
    for( int d : c.deviations )
      what += " " + std::to_string(d);
    SCOPED_TRACE(what);
    std::vector<std::string> times;
    for( size_t i = 0; i < c.deviations.size(); i++ )
      times.push_back("t" + std::to_string(i + 1));
    TemplateModel tm(times, 10);
    ip::feasible = true;
    ip::PenaltyConstraint pc(&tm.model, "12", "C", false, c.weight, c.text);
    pc.BeginMonitor();
    for( size_t i = 0; i < times.size(); i++ )
      pc.Point({"R", times[i]},
        tm.Row(times[i], mip::LinExpr((double) c.deviations[i])));
    pc.EndMonitor();
    pc.Finish();
    tm.model.optimize();
    ASSERT_EQ(tm.model.get(mip::IntAttr::Status), c.status);
    if( c.status == mip::STATUS_OPTIMAL )
    {
      EXPECT_EQ(tm.fc.get(mip::DoubleAttr::X), c.cost);
      EXPECT_EQ(tm.model.get(mip::DoubleAttr::ObjVal), c.cost);
    }
  }
}

/* An empty iValues: the quadratic rows can hold no deviation at all. */
TEST_F(IpPenaltyTemplate, QuadraticWithoutValuesHasNoSolution)
{
  TemplateModel tm({"t1"}, 0);
  ip::feasible = true;
  ip::PenaltyConstraint pc(&tm.model, "12", "C", false, 1, "Quadratic");
  pc.Point({"R", "t1"}, tm.Row("t1", mip::LinExpr(0.0)));
  pc.Finish();
  EXPECT_EQ(tm.Rows(ip::linkS12I2),
    std::vector<std::string>{"linkS12I2(C,R,t1): = 1"});
  tm.model.optimize();
  EXPECT_EQ(tm.model.get(mip::IntAttr::Status), mip::STATUS_INFEASIBLE);
}

} // namespace

/*
 * test_ip_constraint_rows.cpp - the rows of the assign time and avoid
 * clashes kinds, the objective, the teardown, the cost of a clash as the
 * engine counts it, and the model file read back by the solver library's
 * own LP reader.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "coin/CoinLpIO.hpp"
#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

std::string Constraint(const std::string &kind, const std::string &id,
  bool required, int weight, const std::string &cost,
  const std::string &appliesTo)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>" +
    std::to_string(weight) + "</Weight><CostFunction>" + cost +
    "</CostFunction><AppliesTo>" + appliesTo + "</AppliesTo></" + kind +
    "Constraint>\n";
}

/* Times t1 .. t3; teachers R1, R2 (group RG) and R3; events E1 (duration
   2, in group G, a slot preassigned R1), E2 (duration 1, an open teacher
   slot) and E3 (duration 1, no slots).  Constraints, in this order:
     AT1 assign time, required, linear: E1 and E3, then group G (E1 again);
     AT2 assign time, soft, step, weight 2: E2;
     AC1 avoid clashes, required, linear: group RG, then R1 (again);
     AC2 avoid clashes, soft, quadratic, weight 3: R3. */
ZOR_INSTANCE RowsFixture()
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
  std::string events =
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "</EventGroups>\n" +
    EventXml("E1", 2,
      "<Resources><Resource Reference=\"R1\"/></Resources>"
      "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>") +
    EventXml("E2", 1, "<Resources>" + TeacherSlot("T") + "</Resources>") +
    EventXml("E3", 1, "");
  std::string constraints =
    Constraint("AssignTime", "AT1", true, 1, "Linear",
      "<EventGroups>"
      "<EventGroup Reference=\"G\"/></EventGroups><Events><Event "
      "Reference=\"E1\"/><Event Reference=\"E3\"/></Events>") +
    Constraint("AssignTime", "AT2", false, 2, "Step",
      "<Events>"
      "<Event Reference=\"E2\"/></Events>") +
    Constraint("AvoidClashes", "AC1", true, 1, "Linear",
      "<ResourceGroups>"
      "<ResourceGroup Reference=\"RG\"/></ResourceGroups><Resources>"
      "<Resource Reference=\"R1\"/></Resources>") +
    Constraint("AvoidClashes", "AC2", false, 3, "Quadratic",
      "<Resources>"
      "<Resource Reference=\"R3\"/></Resources>");
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  return ins;
}

/* Enters a strategy on the fixture in the phase given, with every
   subevent and one-hot values 0 .. 2. */
void EnterFixture(bool feasible)
{
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = feasible ? 1 : 0;
  cfg.formIsize = 2;
  ip::enterStrategy(RowsFixture(), NULL, cfg);
  StdoutOf([] {
    ip::generateSubevents();
    ip::generateSubeventsTimeStarts();
  });
}

std::vector<std::string> All(const mip::Model &model,
  const std::vector<mip::Constr> &rows)
{
  return RowsNamed(model, rows, "");
}

class IpConstraintRows : public ::testing::Test {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

TEST_F(IpConstraintRows, AssignTimeRowsInEachPhase)
{
  const std::string e3y = "-1 y(E3|1|1,t1) -1 y(E3|1|1,t2) -1 y(E3|1|1,t3)";
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    EnterFixture(feasible);
    mip::Model model(QuietEnv());
    ip::yVar(&model);
    ip::s3Var(&model);
    ip::fVar(&model);
    model.update();
    ip::assignTimeConstr(&model);
    std::vector<std::string> rows =
      RowsNamed(model, ip::assignTime, "assignTimes(AT1,");
    /* E1 and E3 directly, then E1 again through G */
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(ip::assignTime.size(), feasible ? 4u : 3u);
    EXPECT_EQ(rows[0].substr(0, rows[0].find(':')), "assignTimes(AT1,E1)");
    EXPECT_EQ(rows[0], rows[2]);
    /* E1's pieces: two of duration 1 and one of 2, per time */
    EXPECT_NE(rows[0].find(" -1 y(E1|1|1,t1) -1 y(E1|1|2,t1) -2 "
                           "y(E1|2|1,t1) -1 y(E1|1|1,t2)"),
      std::string::npos)
      << rows[0];
    if( feasible )
    {
      EXPECT_EQ(rows[1], "assignTimes(AT1,E3): " + e3y + " = -1");
      /* the soft one is priced, by a step */
      EXPECT_EQ(All(model, ip::linkS3U),
        std::vector<std::string>{
          "linkS3U(AT2,E2): +1000 u3(AT2,E2) -1 s3(AT2,E2) >= 0"});
      EXPECT_EQ(All(model, ip::linkS3F),
        std::vector<std::string>{"linkS3F(AT2): +2 u3(AT2,E2) -1 f(AT2) = 0"});
    }
    else
    {
      EXPECT_EQ(rows[1], "assignTimes(AT1,E3): " + e3y + " -1 s3(AT1,E3) = -1");
      /* E1's slack twice: both reaches find the first of its namesakes */
      EXPECT_EQ(All(model, ip::linkS3F),
        std::vector<std::string>{
          "linkS3F(AT1): +2 s3(AT1,E1) +1 s3(AT1,E3) -1 f(AT1) = 0"});
      EXPECT_TRUE(ip::linkS3U.empty());
    }
  }
}

/* An event without subevents has its whole duration uncovered. */
TEST_F(IpConstraintRows, AssignTimeWithoutSubevents)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    EnterFixture(feasible);
    mip::Model model(QuietEnv());
    ip::yVar(&model);
    ip::s3Var(&model);
    ip::fVar(&model);
    model.update();
    ip::subevents[ZorEventIndex(Event(RowsFixture(), "E3"))].clear();
    ip::assignTimeConstr(&model);
    std::vector<std::string> rows =
      RowsNamed(model, ip::assignTime, "assignTimes(AT1,E3)");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
      feasible ? "assignTimes(AT1,E3): = -1" :
                 "assignTimes(AT1,E3): -1 s3(AT1,E3) = -1");
  }
}

TEST_F(IpConstraintRows, AvoidClashesRowsInEachPhase)
{
  const struct {
    bool feasible;
    const char *only; /* the pricing twin's resource, or none */
    std::vector<std::string> resources; /* of the rows, one per time */
    std::string firstRow;
    std::vector<std::string> costLinks;
    size_t quadraticLinks; /* linkS12I, I2 and O rows */
  } cases[] = {
    {false, NULL, {"R1", "R2", "R1"},
      "avoidClashes(AC1,R1,t1): +1 v(t1,R1) -1 s12(AC1,R1,t1) <= 1",
      {"linkS12F(AC1): +2 s12(AC1,R1,t1) +2 s12(AC1,R1,t2) +2 "
       "s12(AC1,R1,t3) +1 s12(AC1,R2,t1) +1 s12(AC1,R2,t2) +1 "
       "s12(AC1,R2,t3) -1 f(AC1) = 0"},
      0},
    {true, NULL, {"R1", "R2", "R1", "R3"},
      "avoidClashes(AC1,R1,t1): +1 v(t1,R1) <= 1",
      {"linkS12F(AC2): +3 s12i(AC2,R3,t1,1) +12 s12i(AC2,R3,t1,2) +15 "
       "s12o(AC2,R3,t1) -1 f(AC2) = 0"},
      3},
    {false, "R2", {"R2"},
      "avoidClashes(AC1,R2,t1): +1 v(t1,R2) -1 s12(AC1,R2,t1) <= 1",
      {"linkS12F(AC1): +1 s12(AC1,R2,t1) +1 s12(AC1,R2,t2) +1 "
       "s12(AC1,R2,t3) -1 f(AC1) = 0"},
      0},
    {true, "R1", {"R1", "R1"}, "avoidClashes(AC1,R1,t1): +1 v(t1,R1) <= 1",
      {"linkS12F(AC2): -1 f(AC2) = 0"}, 0},
    {true, "R9", {}, "", {"linkS12F(AC2): -1 f(AC2) = 0"}, 0},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(std::string(c.feasible ? "feasible" : "infeasible") + " " +
      (c.only != NULL ? c.only : "all"));
    EnterFixture(c.feasible);
    mip::Model model(QuietEnv());
    ip::vVar(&model);
    ip::s12Var(&model);
    ip::fVar(&model);
    model.update();
    if( c.only != NULL )
      ip::avoidClashesConstrP(&model, c.only);
    else
      ip::avoidClashesConstr(&model);
    std::vector<std::string> rows = All(model, ip::avoidClashes);
    std::vector<std::string> names, expected;
    for( const std::string &r : rows )
      names.push_back(r.substr(0, r.find(':')));
    for( const std::string &r : c.resources )
      for( const char *t : {"t1", "t2", "t3"} )
        expected.push_back("avoidClashes(AC" +
          std::string(r == "R3" ? "2" : "1") + "," + r + "," + t + ")");
    EXPECT_EQ(names, expected);
    if( !rows.empty() )
    {
      EXPECT_EQ(rows[0], c.firstRow);
    }
    EXPECT_EQ(All(model, ip::linkS12F), c.costLinks);
    EXPECT_EQ(ip::linkS12I.size() + ip::linkS12I2.size() + ip::linkS12O.size(),
      c.quadraticLinks);
    EXPECT_TRUE(ip::linkS12U.empty());
  }
}

/* What one resource at two places at two times costs, as the engine
   counts it: one deviation of 2 for the resource, priced once. */
TEST_F(IpConstraintRows, ClashCostAsTheEngineCountsIt)
{
  const struct {
    const char *cost;
    bool required;
    int expected;
  } cases[] = {
    {"Quadratic", false, 4 * 7},
    {"Linear", false, 2 * 7},
    {"Step", false, 7},
    {"Quadratic", true, 4 * 7},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(std::string(c.cost) + (c.required ? " required" : ""));
    std::string events;
    for( const char *e : {"A1", "A2", "B1", "B2"} )
      events += EventXml(e, 1,
        "<Resources><Resource Reference=\"R\"/>"
        "</Resources>");
    ZOR_INSTANCE ins = zor_test::MustRead(
      zor_test::InstanceXml("<Time Id=\"t1\"><Name>t1</Name></Time>"
                            "<Time Id=\"t2\"><Name>t2</Name></Time>",
        "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>T</Name>"
        "</ResourceType></ResourceTypes><Resource Id=\"R\"><Name>R</Name>"
        "<ResourceType Reference=\"Teacher\"/></Resource>",
        events,
        Constraint("AvoidClashes", "AC", c.required, 7, c.cost,
          "<Resources><Resource Reference=\"R\"/></Resources>")));
    ASSERT_NE(ins, nullptr);
    ZOR_SOLN s = ZorSolnMake(ins);
    for( int i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins, i);
      ZOR_MEET m = ZorMeetMake(s, 1, e);
      ASSERT_TRUE(ZorMeetAssignTime(m, ZorInstanceTime(ins, i / 2)));
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, 0);
      ZOR_TASK t = ZorTaskMake(s, ZorEventResourceResourceType(er), m, er);
      ZorTaskAssignResource(t, ZorEventResourcePreassignedResource(er));
    }
    zor_cost engine = ZorSolnCost(s);
    ASSERT_EQ(c.required ? ZorHardCost(engine) : ZorSoftCost(engine),
      c.expected);

    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = c.required ? 0 : 1;
    ip::enterStrategy(ins, s, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
    EXPECT_FALSE(ip::alternativeAC);
    mip::Model model(QuietEnv());
    StdoutOf([&] {
      ip::buildModel(&model);
      ip::loadSolution(s, &model);
    });
    for( const mip::Var &v : ip::x )
    {
      mip::Var fixed = v;
      fixed.set(mip::DoubleAttr::LB, v.get(mip::DoubleAttr::Start));
      fixed.set(mip::DoubleAttr::UB, v.get(mip::DoubleAttr::Start));
    }
    model.optimize();
    ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
    EXPECT_EQ(model.getVarByName("f(AC)").get(mip::DoubleAttr::X), c.expected);
    EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), c.expected);
    ip::clearStructures();
    ZorSolnDelete(s);
  }
}

TEST_F(IpConstraintRows, ObjectiveSumsThePricedConstraints)
{
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible" : "infeasible");
    EnterFixture(feasible);
    mip::Model model(QuietEnv());
    ip::fVar(&model);
    ip::zVar(&model);
    model.update();
    ip::zConstr(&model);
    EXPECT_EQ(RowText(model, ip::zCon),
      feasible ? "z: +1 f(AT2) +1 f(AC2) -1 z = 0" :
                 "z: +1 f(AT1) +1 f(AC1) -1 z = 0");
    EXPECT_EQ(ip::z.get(mip::DoubleAttr::Obj), 1.0);
    EXPECT_EQ(ip::z.get(mip::CharAttr::VType), mip::INTEGER);
  }

  /* only soft constraints, infeasible phase: z is held at 0 */
  ResetIp();
  Config cfg;
  cfg.isFeasible = 0;
  ip::enterStrategy(zor_test::MustRead(zor_test::InstanceXml(
                      "<Time Id=\"t\"><Name>t</Name></Time>",
                      "<ResourceTypes><ResourceType "
                      "Id=\"T\"><Name>T</Name></ResourceType></ResourceTypes>",
                      EventXml("E", 1, ""),
                      Constraint("AssignTime", "S", false, 1, "Linear",
                        "<Events>"
                        "<Event Reference=\"E\"/></Events>"))),
    NULL, cfg);
  mip::Model model(QuietEnv());
  ip::fVar(&model);
  ip::zVarR(&model);
  model.update();
  ip::zConstr(&model);
  EXPECT_EQ(RowText(model, ip::zCon), "z: -1 z = 0");
  EXPECT_EQ(ip::z.get(mip::CharAttr::VType), mip::CONTINUOUS);
}

/* The second objective variable, which no strategy calls. */
TEST_F(IpConstraintRows, SecondObjectiveVariable)
{
  const struct {
    void (*make)(mip::Model *);
    char type;
  } cases[] = {{ip::zHardVar, mip::INTEGER}, {ip::zHardVarR, mip::CONTINUOUS}};
  for( const auto &c : cases )
  {
    mip::Model model(QuietEnv());
    c.make(&model);
    EXPECT_EQ(ip::zHard.get(mip::StringAttr::VarName), "zHard");
    EXPECT_EQ(ip::zHard.get(mip::DoubleAttr::Obj), 0.0);
    EXPECT_EQ(ip::zHard.get(mip::DoubleAttr::UB), mip::INFINITY_BOUND);
    EXPECT_EQ(ip::zHard.get(mip::CharAttr::VType), c.type);
  }
}

/* After the teardown every list is empty and the next build starts again
   at position 0. */
TEST_F(IpConstraintRows, TeardownEmptiesTheListsForTheNextBuild)
{
  for( int round = 0; round < 2; round++ )
  {
    SCOPED_TRACE(round);
    EnterFixture(false);
    mip::Model model(QuietEnv());
    StdoutOf([&] { ip::buildModel(&model); });
    ASSERT_FALSE(ip::x.empty());
    for( size_t i = 0; i < ip::x.size(); i++ )
      EXPECT_EQ(ip::x[i].index(), (int) i);
    EXPECT_FALSE(ip::f.empty() || ip::assignTime.empty() ||
      ip::avoidClashes.empty() || ip::linkS12F.empty() ||
      ip::xIndexByEvent.empty() || ip::resourceIds.empty());
    ip::resourcesViolations.assign(3, 1.0);
    ip::clearStructures();
    for( auto *vars : {&ip::x, &ip::y, &ip::w, &ip::u, &ip::q, &ip::p,
           &ip::resourceIds, &ip::f, &ip::s3, &ip::s12, &ip::s12i, &ip::s12o} )
      EXPECT_TRUE(vars->empty());
    for( auto *rows : {&ip::preassigned, &ip::linkXY, &ip::linkXV,
           &ip::assignTime, &ip::avoidClashes, &ip::linkS3F, &ip::linkS12F,
           &ip::linkS12I, &ip::linkS12O} )
      EXPECT_TRUE(rows->empty());
    EXPECT_TRUE(ip::xIndexByEvent.empty() && ip::xIndexByResource.empty());
    EXPECT_TRUE(ip::resourcesViolations.empty());
    EXPECT_FALSE(ip::subevents.empty());
  }
}

/* The solver library's LP reader finds in the model file the model's
   numbers of rows, columns and integer columns.  The fixture's E3 has no
   event resources, which gives empty rows; Denmark's names hold blanks.
   (NetherlandsKottenpark2003, whose file is some 700 MB, is read back by
   bench/ip_build.) */
TEST_F(IpConstraintRows, ModelFileReadsBack)
{
  for( const char *file : {"", "ArtificialSudoku4x4.xml",
         "FinlandHighSchool.xml", "DenmarkSmallSchool.xml"} )
  {
    SCOPED_TRACE(*file != '\0' ? file : "fixture");
    ZOR_INSTANCE ins = RowsFixture();
    if( *file != '\0' )
    {
      ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
      ins = zor_test::XhsttInstance(file);
    }
    ASSERT_NE(ins, nullptr);
    ResetIp();
    Config cfg;
    cfg.isFeasible = 0;
    cfg.setPresenceFlags(ins);
    ip::enterStrategy(ins, NULL, cfg);
    ip::alternativeAC = ip::alternativeACApplies();
    mip::Model model(QuietEnv());
    StdoutOf([&] { ip::buildModel(&model); });
    /* variables of one name (a point reached twice) are one column of
       the file */
    std::set<std::string> names;
    int integers = 0;
    for( const mip::Var &v : model.getVars() )
      if( names.insert(v.get(mip::StringAttr::VarName)).second &&
        v.get(mip::CharAttr::VType) != mip::CONTINUOUS )
        integers++;
    CoinLpIO lp;
    ExpectModelFileReadsBack(model, "zor_ip_model", (int) names.size(), &lp);
    int read = 0;
    for( int i = 0; i < lp.getNumCols(); i++ )
      read += lp.isInteger(i) ? 1 : 0;
    EXPECT_EQ(read, integers);
    ip::clearStructures();
  }
}

} // namespace

/*
 * test_ip_linking_cuts.cpp - the busy-time cuts row by row under both
 * formulations, and small structural models solved: an open slot without
 * an assign resource constraint, events kept at their preassigned times,
 * repeated keys, and the failure of a missing variable.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;
using Rows = std::vector<std::string>;

std::string Times(std::initializer_list<const char *> ids)
{
  std::string res;
  for( const char *t : ids )
    res +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  return res;
}

const char *kTypes =
  "<ResourceTypes>"
  "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
  "<ResourceType Id=\"Class\"><Name>Class</Name></ResourceType>"
  "<ResourceType Id=\"Lab\"><Name>Lab</Name></ResourceType>"
  "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
  "</ResourceTypes>\n"
  "<Resource Id=\"T1\"><Name>T1</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>\n"
  "<Resource Id=\"T2\"><Name>T2</Name><ResourceType Reference=\"Teacher\"/>"
  "</Resource>\n"
  "<Resource Id=\"C1\"><Name>C1</Name><ResourceType Reference=\"Class\"/>"
  "</Resource>\n"
  "<Resource Id=\"X1\"><Name>X1</Name><ResourceType Reference=\"Lab\"/>"
  "</Resource>\n";

const char *kOpenTeacher = "<Resource><Role>T</Role>"
                           "<ResourceType Reference=\"Teacher\"/></Resource>";

/* Times a, b, c; the resources of kTypes.  E (duration 1) has an open
   teacher slot; F (duration 2, at a) has C1 and T1 preassigned, and so
   does G (duration 1, at c) with C1 alone.  So T1 and T2 have an open
   slot; C1 has none and is busy 3 times; X1 has neither.  No
   constraints, so no assign resource constraint either. */
ZOR_INSTANCE CutInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins == NULL )
    ins =
      zor_test::MustRead(zor_test::InstanceXml(Times({"a", "b", "c"}), kTypes,
        EventXml("E", 1,
          std::string("<Resources>") + kOpenTeacher + "</Resources>") +
          EventXml("F", 2,
            "<Time Reference=\"a\"/><Resources>"
            "<Resource Reference=\"C1\"/><Resource Reference=\"T1\"><Role>T"
            "</Role></Resource></Resources>") +
          EventXml("G", 1,
            "<Time Reference=\"c\"/><Resources>"
            "<Resource Reference=\"C1\"/></Resources>"),
        ""));
  return ins;
}

class IpLinkingCuts : public ::testing::Test {
protected:
  void TearDown() override { ResetIp(); }
};

struct CutCase {
  bool alternativeAC;
  Rows expected; /* T1, T2, C1, X1 in turn */
};

TEST_F(IpLinkingCuts, TableRowByRow)
{
  const std::string q1 = " +1 q(T1,a) +1 q(T1,b) +1 q(T1,c)";
  const std::string q2 = " +1 q(T2,a) +1 q(T2,b) +1 q(T2,c)";
  const std::string qc = " +1 q(C1,a) +1 q(C1,b) +1 q(C1,c)";
  const std::string qx = " +1 q(X1,a) +1 q(X1,b) +1 q(X1,c)";
  const CutCase cases[] = {
    /* tied to q directly: at least D with an open slot, exactly D
       without one */
    {true,
      {"cutQ(T1):" + q1 + " >= 2", "cutQUB(T1):" + q1 + " <= 3",
        "cutQ(T2):" + q2 + " >= 0", "cutQUB(T2):" + q2 + " <= 3",
        "cutQ(C1):" + qc + " = 3", "cutQ(X1):" + qx + " = 0"}},
    /* with occupancy: at most D without an open slot, else at most T */
    {false,
      {"cutQUB(T1):" + q1 + " <= 3", "cutQUB(T2):" + q2 + " <= 3",
        "cutQ(C1):" + qc + " <= 3", "cutQ(X1):" + qx + " <= 0"}},
  };
  for( const CutCase &c : cases )
  {
    EnterAndGenerate(CutInstance(), false);
    ip::alternativeAC = c.alternativeAC;
    /* the gate is no longer read */
    ip::config.hasAssignResource = 1;
    mip::Model model(QuietEnv());
    ip::qVar(&model);
    model.update();
    ip::qCutConstr(&model);
    EXPECT_EQ(RowsNamed(model, ip::linkVQ, ""), c.expected)
      << "alternativeAC " << c.alternativeAC;

    /* one resource by its index: C1's rows alone */
    ResetRows();
    ip::qCutConstrForR(&model, 2);
    Rows forC1;
    for( const std::string &row : c.expected )
      if( row.rfind("cutQ(C1)", 0) == 0 )
        forC1.push_back(row);
    EXPECT_EQ(RowsNamed(model, ip::linkVQ, ""), forC1);
  }
}

/* Solves the structural model of ins under both formulations and checks
   the status; each variable of pushed gets the objective coefficient -1,
   so that the solve sets it when it may, and the variables of zero and
   one must then have those values. */
void SolveStructural(ZOR_INSTANCE ins, int expected,
  const std::vector<std::string> &pushed = {},
  const std::vector<std::string> &zero = {},
  const std::vector<std::string> &one = {})
{
  for( bool alt : {true, false} )
  {
    SCOPED_TRACE(alt ? "alternativeAC" : "occupancy");
    EnterAndGenerate(ins, false);
    ip::alternativeAC = alt;
    mip::Model model(QuietEnv());
    StructuralVariables(&model);
    StructuralRows(&model);
    for( const std::string &name : pushed )
      model.getVarByName(name).set(mip::DoubleAttr::Obj, -1.0);
    model.optimize();
    ASSERT_EQ(model.get(mip::IntAttr::Status), expected);
    for( const std::string &name : zero )
      EXPECT_EQ(model.getVarByName(name).get(mip::DoubleAttr::X), 0.0) << name;
    for( const std::string &name : one )
      EXPECT_EQ(model.getVarByName(name).get(mip::DoubleAttr::X), 1.0) << name;
    ResetIp();
  }
}

/* E's open slot needs T1 or T2, which no preassignment makes busy: with
   the cuts on, the model stays feasible although the instance has no
   assign resource constraint. */
TEST_F(IpLinkingCuts, OpenSlotWithoutAssignResourceIsFeasible)
{
  SolveStructural(CutInstance(), mip::STATUS_OPTIMAL);
}

/* An event at a preassigned time, with no event resource or with an open
   slot only, keeps its start variables at every other time at 0 even when
   the objective would set them. */
TEST_F(IpLinkingCuts, PreassignedTimeKeepsItsStart)
{
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(Times({"a", "b", "c"}), kTypes,
      EventXml("N", 1, "<Time Reference=\"b\"/>") +
        EventXml("M", 1,
          std::string("<Time Reference=\"b\"/><Resources>") + kOpenTeacher +
            "</Resources>"),
      ""));
  ASSERT_NE(ins, nullptr);
  SolveStructural(ins, mip::STATUS_OPTIMAL,
    {"y(N|1|1,a)", "y(N|1|1,c)", "y(M|1|1,a)", "y(M|1|1,c)"},
    {"y(N|1|1,a)", "y(N|1|1,c)", "y(M|1|1,a)", "y(M|1|1,c)"},
    {"y(N|1|1,b)", "y(M|1|1,b)"});
}

/* A slot whose type has no resources can never be filled, so an event
   with one has no solution. */
TEST_F(IpLinkingCuts, SlotWithoutCandidatesIsInfeasible)
{
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(Times({"a", "b"}), kTypes,
      EventXml("R", 1,
        "<Resources><Resource><Role>R</Role><ResourceType "
        "Reference=\"Room\"/></Resource></Resources>"),
      ""));
  ASSERT_NE(ins, nullptr);
  SolveStructural(ins, mip::STATUS_INFEASIBLE);
}

/* Two open slots of one type without a role: the second one's key is
   numbered, so each slot has its own x and w variables and one-start row,
   and both stand side by side in the start-to-activity rows. */
TEST_F(IpLinkingCuts, RepeatedKeysKeepSlotsApart)
{
  /* the reader refuses such slots; the engine makes them */
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE t;
  ZOR_RESOURCE r;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_TIME time;
  ASSERT_TRUE(ZorTimeMake(ins, "a", "a", false, &time));
  ASSERT_TRUE(ZorResourceTypeMake(ins, "Teacher", "Teacher", false, &t));
  ASSERT_TRUE(ZorResourceMake(t, "T1", "T1", NULL, &r));
  ASSERT_TRUE(ZorResourceMake(t, "T2", "T2", NULL, &r));
  ASSERT_TRUE(ZorEventMake(ins, "D", "D", NULL, 1, 1, NULL, &e));
  ASSERT_TRUE(ZorEventResourceMake(e, t, NULL, NULL, 1, &er));
  ASSERT_TRUE(ZorEventResourceMake(e, t, NULL, NULL, 1, &er));
  ZorInstanceMakeEnd(ins, false);
  ASSERT_NE(ins, nullptr);
  EnterAndGenerate(ins, false);
  mip::Model model(QuietEnv());
  StructuralVariables(&model);
  ip::onlyOneStartingTimeConstr(&model);
  ip::linkXYConstr(&model);
  ip::linkXYCutConstr(&model);
  ip::subeventsNotActiveConstr(&model);
  std::string xs = "+1 x(D|1|1,a,Teacher|,T1) +1 x(D|1|1,a,Teacher|,T2)";
  std::string xs1 = "+1 x(D|1|1,a,Teacher||2,T1) +1 x(D|1|1,a,Teacher||2,T2)";
  EXPECT_EQ(RowsNamed(model, ip::onlyOneStartingTime, ""),
    Rows({"onlyOneStartingTime(D|1|1,Teacher|): " + xs + " <= 1",
      "onlyOneStartingTime(D|1|1,Teacher||2): " + xs1 + " <= 1"}));
  EXPECT_EQ(RowsNamed(model, ip::linkXY, ""),
    Rows({"linkXY(D|1|1,a): " + xs + " " + xs1 + " -2 y(D|1|1,a) = 0",
      "linkXYCut(D|1|1,a): " + xs + " " + xs1 + " -2 y(D|1|1,a) = 0"}));
  EXPECT_EQ(RowsNamed(model, ip::subeventsNotActive, ""),
    Rows({"subeventsNotActive(D|1|1): +1 y(D|1|1,a)"
          " +1 w(D|1|1,Teacher|,T1) +1 w(D|1|1,Teacher|,T2)"
          " +1 w(D|1|1,Teacher||2,T1) +1 w(D|1|1,Teacher||2,T2)"
          " -1 u(D|1|1) >= 0"}));
}

/* A name the model lacks raises the layer's error out of the builder; the
   rows added before it stay.  A second call adds every row again under
   the same names. */
TEST_F(IpLinkingCuts, MissingVariableAndSecondCall)
{
  EnterAndGenerate(CutInstance(), false);
  mip::Model model(QuietEnv());
  ip::yVar(&model);
  ip::uVar(&model);
  model.update();
  ip::linkYUConstr(&model);
  ip::linkYUConstr(&model);
  ASSERT_EQ(ip::linkYU.size(), 2 * ip::u.size());
  EXPECT_EQ(ip::linkYU[0].get(mip::StringAttr::ConstrName),
    ip::linkYU[ip::u.size()].get(mip::StringAttr::ConstrName));

  /* only E's piece has its use variable: E's duration row is added, F's
     fails */
  mip::Model partial(QuietEnv());
  partial.addVar(0, 1, 0, mip::BINARY, "u(E|1|1)");
  try
  {
    ip::subeventsSumDurationConstr(&partial);
    ADD_FAILURE() << "no error";
  }
  catch( const mip::SolverError &err )
  {
    EXPECT_EQ(err.getMessage(), "No such variable");
    EXPECT_EQ(err.getErrorCode(), 10003);
  }
  ASSERT_EQ(ip::subeventsSumDuration.size(), 1u);
  EXPECT_EQ(partial.get(mip::IntAttr::NumConstrs), 1);
  EXPECT_EQ(RowText(partial, ip::subeventsSumDuration[0]),
    "subeventsSumDuration(E): +1 u(E|1|1) = 1");
}

} // namespace

/*
 * test_ip_penalty_variables.cpp - the deviation families with their phase
 * gate and cost functions, their point walks, the auxiliary families, the
 * constraint cost variables and the arcs of the per-day flow network.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

/*****************************************************************************/
/*                                                                           */
/*  Helpers                                                                  */
/*                                                                           */
/*****************************************************************************/

typedef void (*Builder)(mip::Model *model);

/* Enters a strategy on ins in the given phase with -form_isize isize. */
void Enter(ZOR_INSTANCE ins, bool feasible, int isize = 9)
{
  // ResetIp runs before every entry, so the loops below can call Enter again for each case or
  // phase without resetting between iterations themselves.
  ResetIp();
  Config cfg;
  // The bool becomes the integer flag 1 or 0; it selects the phase whose constraints are priced,
  // which the gate cases below tell apart.
  cfg.isFeasible = feasible ? 1 : 0;
  // The default of 9 is what every test here uses except the gate cases, which also try 0, 1 and
  // 2; a quadratic point gets isize + 1 one-hot variables.
  cfg.formIsize = isize;
  ip::enterStrategy(ins, NULL, cfg);
}

/* The names of every variable of the model, in column order. */
std::vector<std::string> ModelNames(const mip::Model &model)
{
  // Reads every column of the model, so comparing the result with an expected list checks the
  // count, the order and that the builder added nothing else.
  std::vector<std::string> res;
  for( int i = 0; i < model.get(mip::IntAttr::NumVars); i++ )
    res.push_back(model.getVar(i).get(mip::StringAttr::VarName));
  return res;
}

// Unlike ModelNames, this sees only the variables kept in one family vector, such as ip::s3, in
// the order they were appended there.
std::vector<std::string> VarNames(const std::vector<mip::Var> &vars)
{
  std::vector<std::string> res;
  for( const mip::Var &v : vars )
    res.push_back(v.get(mip::StringAttr::VarName));
  return res;
}

/* Every variable of vars has this type and upper bound, lower bound 0 and
   objective 0. */
void ExpectKind(const std::vector<mip::Var> &vars, char type, double ub,
  const char *what)
{
  // An empty vector passes without any check, so the tests confirm emptiness or size separately;
  // each failure message names the family and the variable.
  for( const mip::Var &v : vars )
  {
    std::string name = v.get(mip::StringAttr::VarName);
    EXPECT_EQ(v.get(mip::CharAttr::VType), type) << what << " " << name;
    EXPECT_EQ(v.get(mip::DoubleAttr::LB), 0.0) << what << " " << name;
    // The bound is compared exactly: the penalty and auxiliary families expect
    // mip::INFINITY_BOUND, the network families 1.0.
    EXPECT_EQ(v.get(mip::DoubleAttr::UB), ub) << what << " " << name;
    EXPECT_EQ(v.get(mip::DoubleAttr::Obj), 0.0) << what << " " << name;
  }
}

/* A constraint element: the common head, then body (AppliesTo and the
   rest). */
std::string ConstraintXml(const std::string &kind, const std::string &id,
  bool required, const std::string &costFunction, const std::string &body)
{
  // The id also serves as the Name and the weight is fixed at 1; for example
  // ConstraintXml("AssignTimeConstraint", "C", true, "Linear", body) yields an
  // AssignTimeConstraint element with Id C, Required true, CostFunction Linear, then body.
  return "<" + kind + " Id=\"" + id + "\"><Name>" + id +
    "</Name>"
    "<Required>" +
    (required ? "true" : "false") +
    "</Required>"
    "<Weight>1</Weight><CostFunction>" +
    costFunction + "</CostFunction>" + body + "</" + kind + ">\n";
}

// inner carries the time's memberships, such as a TimeGroup or Day reference; with the default
// empty string the time belongs to no group.
std::string TimeXml(const std::string &id, const std::string &inner = "")
{
  return "<Time Id=\"" + id + "\"><Name>" + id + "</Name>" + inner +
    "</Time>\n";
}

// Every resource made here has the Teacher type declared by kTeacherType; groups is optional
// membership markup.
std::string TeacherXml(const std::string &id, const std::string &groups = "")
{
  return "<Resource Id=\"" + id + "\"><Name>" + id +
    "</Name>"
    "<ResourceType Reference=\"Teacher\"/>" +
    groups + "</Resource>\n";
}

// The single resource type that TeacherXml and the teacher slots refer to; an instance without it
// would leave those references unresolved.
const char *const kTeacherType =
  "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>Teacher</Name>"
  "</ResourceType></ResourceTypes>\n";

/* Times a and b, both in the time group X; teachers T1 and T2 in the
   resource group RG and T3 outside it; the event group G of E1 and E2.
     E1  duration 2, teacher slots of roles Teacher and Assistant;
     E2  duration 1, a teacher slot of role Teacher preassigned T1;
     E3  duration 1, no slots, in no group. */
ZOR_INSTANCE Small(const std::string &constraints)
{
  // X is declared before the times that reference it, and both a and b join it, so X holds exactly
  // two times.
  std::string times =
    "<TimeGroups><TimeGroup Id=\"X\"><Name>X</Name></TimeGroup>"
    "</TimeGroups>\n" +
    TimeXml("a", "<TimeGroups><TimeGroup Reference=\"X\"/></TimeGroups>") +
    TimeXml("b", "<TimeGroups><TimeGroup Reference=\"X\"/></TimeGroups>");
  // Membership markup shared by T1 and T2; T3 is made without it and can only be reached by a
  // direct reference.
  std::string inRG =
    "<ResourceGroups><ResourceGroup Reference=\"RG\"/></ResourceGroups>";
  // Type declaration, then the group RG, then the three teachers.
  std::string resources = std::string(kTeacherType) +
    "<ResourceGroups><ResourceGroup Id=\"RG\"><Name>RG</Name>"
    "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>\n" +
    TeacherXml("T1", inRG) + TeacherXml("T2", inRG) + TeacherXml("T3");
  // E1 and E2 join G; E3 does not, so it is reached only when named directly.
  std::string inG = "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>";
  // E2's slot already names T1, which lets the walks tell preassigned slots from open ones.
  std::string events =
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "</EventGroups>\n" +
    EventXml("E1", 2,
      "<Resources>" + TeacherSlot("Teacher") + TeacherSlot("Assistant") +
        "</Resources>" + inG) +
    EventXml("E2", 1,
      "<Resources><Resource Reference=\"T1\"><Role>Teacher"
      "</Role><ResourceType Reference=\"Teacher\"/></Resource></Resources>" +
        inG) +
    EventXml("E3", 1, "");
  // The tests still assert the result is non-null before using it.
  return zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
}

/*****************************************************************************/
/*                                                                           */
/*  The phase gate and the cost functions                                    */
/*                                                                           */
/*****************************************************************************/

std::string AssignTimeE1(bool required, const char *cf)
{
  // Applies only to E1, so an s3 builder has one point, named s3(C,E1).
  return ConstraintXml("AssignTimeConstraint", "C", required, cf,
    "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>");
}

/* The quadratic names of one point: slack, one-hot 0 .. isize, overflow. */
std::vector<std::string> Quadratic(const std::string &k,
  const std::string &fields, int isize)
{
  // For example Quadratic("3", "C,E1", 2) gives s3(C,E1), s3i(C,E1,0), s3i(C,E1,1), s3i(C,E1,2),
  // s3o(C,E1): isize + 3 names in total.
  std::vector<std::string> res{"s" + k + "(" + fields + ")"};
  // The bound is inclusive, so isize 0 still yields one one-hot name.
  for( int i = 0; i <= isize; i++ )
    res.push_back("s" + k + "i(" + fields + "," + std::to_string(i) + ")");
  // The overflow name comes after the one-hot names, matching the column order the builders are
  // expected to produce.
  res.push_back("s" + k + "o(" + fields + ")");
  return res;
}

// One row of the gate table: the constraints, the phase and isize to enter with, the builder to
// run and the exact columns it must create.
struct GateCase {
  const char *what;
  std::string constraints;
  bool feasible;
  int isize;
  // A single family builder; only its variables should reach the fresh model.
  Builder build;
  std::vector<std::string> names; /* the model's columns, in order */
};

// Checks that variables appear only in the phase that prices their constraint and that the cost
// function decides which companions come with the slack.
TEST(IpVariablesPenalty, PhaseGateAndCostFunctions)
{
  // Gives SplitEventsConstraint both amount and duration limits, so one body serves the s4a
  // (amount) and s4b (duration) rows.
  const std::string split =
    "<AppliesTo><Events><Event Reference=\"E1\"/>"
    "</Events></AppliesTo><MinimumDuration>1</MinimumDuration>"
    "<MaximumDuration>2</MaximumDuration><MinimumAmount>1</MinimumAmount>"
    "<MaximumAmount>2</MaximumAmount>";
  // The first four rows give the gate: a required constraint yields its slack only in the
  // infeasible phase, a soft one only in the feasible phase. Step adds a u variable and Quadratic
  // adds one-hot and overflow names; Linear adds neither, as D shows beside the quadratic C. An
  // empty TimeGroups gives no points, and a builder of another kind (s7 on an assign time
  // constraint) gives nothing.
  const GateCase cases[] = {
    {"required, infeasible phase", AssignTimeE1(true, "Linear"), false, 9,
      ip::s3Var, {"s3(C,E1)"}},
    {"required, feasible phase", AssignTimeE1(true, "Linear"), true, 9,
      ip::s3Var, {}},
    {"soft, infeasible phase", AssignTimeE1(false, "Linear"), false, 9,
      ip::s3Var, {}},
    {"soft, feasible phase", AssignTimeE1(false, "Linear"), true, 9, ip::s3Var,
      {"s3(C,E1)"}},
    {"step", AssignTimeE1(false, "Step"), true, 9, ip::s3Var,
      {"s3(C,E1)", "u3(C,E1)"}},
    {"quadratic, -form_isize 9", AssignTimeE1(false, "Quadratic"), true, 9,
      ip::s3Var, Quadratic("3", "C,E1", 9)},
    {"quadratic, -form_isize 0, split amount",
      ConstraintXml("SplitEventsConstraint", "C", true, "Quadratic", split),
      false, 0, ip::s4aVar, Quadratic("4a", "C,E1", 0)},
    {"step, split durations",
      ConstraintXml("SplitEventsConstraint", "C", true, "Step", split), false,
      9, ip::s4bVar, {"s4b(C,E1)", "u4b(C,E1)"}},
    {"step, resource side",
      ConstraintXml("AvoidUnavailableTimesConstraint", "C", true, "Step",
        "<AppliesTo><Resources><Resource Reference=\"T3\"/></Resources>"
        "</AppliesTo><Times><Time Reference=\"a\"/></Times>"),
      false, 9, ip::s13Var, {"s13(C,T3)", "u13(C,T3)"}},
    {"quadratic, -form_isize 2, event pair",
      ConstraintXml("OrderEventsConstraint", "C", false, "Quadratic",
        "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
        "<SecondEvent Reference=\"E3\"/></EventPair></EventPairs>"
        "</AppliesTo>"),
      true, 2, ip::s11Var, Quadratic("11", "C,E1,E3", 2)},
    {"quadratic, two fields, two constraints",
      ConstraintXml("SpreadEventsConstraint", "C", false, "Quadratic",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/></EventGroups>"
        "</AppliesTo><TimeGroups><TimeGroup Reference=\"X\"><Minimum>0"
        "</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>") +
        ConstraintXml("SpreadEventsConstraint", "D", false, "Linear",
          "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/></EventGroups>"
          "</AppliesTo><TimeGroups><TimeGroup Reference=\"X\"><Minimum>0"
          "</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"),
      true, 1, ip::s9Var,
      {"s9(C,G,X)", "s9i(C,G,X,0)", "s9i(C,G,X,1)", "s9o(C,G,X)", "s9(D,G,X)"}},
    {"right kind, no points",
      ConstraintXml("LimitBusyTimesConstraint", "C", true, "Linear",
        "<AppliesTo><Resources><Resource Reference=\"T1\"/></Resources>"
        "</AppliesTo><TimeGroups/><Minimum>0</Minimum><Maximum>1</Maximum>"),
      false, 9, ip::s16Var, {}},
    {"another kind", AssignTimeE1(true, "Linear"), false, 9, ip::s7Var, {}},
  };
  for( const GateCase &t : cases )
  {
    // Labels any failure inside this iteration with the case's description.
    SCOPED_TRACE(t.what);
    // Each case parses its own instance from its own constraint markup.
    ZOR_INSTANCE ins = Small(t.constraints);
    ASSERT_NE(ins, nullptr);
    // Enters with this case's phase and isize before building, since the gate and the one-hot
    // count depend on both.
    Enter(ins, t.feasible, t.isize);
    // A fresh model per case, so ModelNames sees only this builder's columns.
    mip::Model model{mip::Env()};
    t.build(&model);
    EXPECT_EQ(ModelNames(model), t.names);

    /* each variable went to the vector of its kind, with its type */
    size_t filed = 0;
// For kind K, checks the slack and overflow vectors as integer and the u and one-hot vectors as
// binary, all with infinite upper bound, adds each vector's size to filed and checks each name
// starts with that vector's own prefix; the nested conditional picks the prefix by comparing the
// vector's address.
#define IP_TEST_CHECK_KIND(K)                                                  \
  ExpectKind(ip::s##K, mip::INTEGER, mip::INFINITY_BOUND, "s" #K);             \
  ExpectKind(ip::u##K, mip::BINARY, mip::INFINITY_BOUND, "u" #K);              \
  ExpectKind(ip::s##K##i, mip::BINARY, mip::INFINITY_BOUND, "s" #K "i");       \
  ExpectKind(ip::s##K##o, mip::INTEGER, mip::INFINITY_BOUND, "s" #K "o");      \
  for( const std::vector<mip::Var> *v :                                        \
    {&ip::s##K, &ip::u##K, &ip::s##K##i, &ip::s##K##o} )                       \
  {                                                                            \
    filed += v->size();                                                        \
    for( const std::string &name : VarNames(*v) )                              \
      EXPECT_EQ(name.find(v == &ip::s##K ? "s" #K "(" :                        \
                    v == &ip::u##K       ? "u" #K "(" :                        \
                    v == &ip::s##K##i    ? "s" #K "i(" :                       \
                                           "s" #K "o("),                          \
        0u)                                                                    \
        << name;                                                               \
  }
    // Applies the check to each kind that IP_PENALTY_KINDS passes to the macro; the size sum must
    // then equal the number of expected columns, so every column made was filed in one of these
    // vectors.
    IP_PENALTY_KINDS(IP_TEST_CHECK_KIND)
#undef IP_TEST_CHECK_KIND
    EXPECT_EQ(filed, t.names.size());
  }
  // Resets once more after the last case so the next test does not see this one's state.
  ResetIp();
}

/*****************************************************************************/
/*                                                                           */
/*  Point walks                                                              */
/*                                                                           */
/*****************************************************************************/

/* The resource constraints below reach RG (T1, T2) and T1 directly. */
const char *const kRGAndT1 =
  "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"RG\"/>"
  "</ResourceGroups><Resources><Resource Reference=\"T1\"/></Resources>"
  "</AppliesTo>";
// Time group X with limits 0 and 1, appended after the AppliesTo part of the idle, cluster and
// busy constraints.
const char *const kOverX =
  "<TimeGroups><TimeGroup Reference=\"X\"/></TimeGroups>"
  "<Minimum>0</Minimum><Maximum>1</Maximum>";

// Like GateCase without isize; Enter's default of 9 is used.
struct WalkCase {
  const char *what;
  std::string constraints;
  bool feasible;
  Builder build;
  std::vector<std::string> names; /* the model's columns, in order */
};

// Checks the order in which each builder visits its points and that a point reached twice is built
// twice.
TEST(IpVariablesWalks, PointsInOrderWithRepeats)
{
  // Required, and reaches T1 both through RG and directly, so T1 is visited twice.
  const std::string idle = ConstraintXml("LimitIdleTimesConstraint", "C", true,
    "Linear", std::string(kRGAndT1) + kOverX);
  // Two pairs sharing the first event E1, required, used in both phases below.
  const std::string order =
    ConstraintXml("OrderEventsConstraint", "C", true, "Linear",
      "<AppliesTo><EventPairs>"
      "<EventPair><FirstEvent Reference=\"E1\"/><SecondEvent Reference=\"E2\"/>"
      "</EventPair>"
      "<EventPair><FirstEvent Reference=\"E1\"/><SecondEvent Reference=\"E3\"/>"
      "</EventPair></EventPairs></AppliesTo>");
  // Event-side walks take direct events before groups (E2, then G's E1 and E2), while the
  // resource-side s12 to s17 walks take RG's T1 and T2 before the direct T1. Assign resource skips
  // E1's Assistant slot and slotless E3 but keeps preassigned E2; prefer resources drops E2's
  // preassigned slot. Order positions interleave per pair, so hlastE(C,E1) repeats; hRTGT visits
  // direct T1 first; hRTG covers T1, T2 and T3 once per idle constraint, even constraint D, which
  // names only T3.
  const WalkCase cases[] = {
    {"direct events first, then the groups' events",
      ConstraintXml("AssignTimeConstraint", "C", true, "Linear",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/></EventGroups>"
        "<Events><Event Reference=\"E2\"/></Events></AppliesTo>"),
      false, ip::s3Var, {"s3(C,E2)", "s3(C,E1)", "s3(C,E2)"}},
    {"distribute split events",
      ConstraintXml("DistributeSplitEventsConstraint", "C", true, "Linear",
        "<AppliesTo><Events><Event Reference=\"E3\"/><Event Reference=\"E1\"/>"
        "</Events></AppliesTo><Duration>1</Duration><Minimum>0</Minimum>"
        "<Maximum>1</Maximum>"),
      false, ip::s5Var, {"s5(C,E3)", "s5(C,E1)"}},
    {"assign resource: slots of the role, preassigned or not",
      ConstraintXml("AssignResourceConstraint", "C", true, "Linear",
        "<AppliesTo><Events><Event Reference=\"E1\"/><Event Reference=\"E2\"/>"
        "<Event Reference=\"E3\"/></Events></AppliesTo><Role>Teacher</Role>"),
      false, ip::s2Var,
      {"s2(C,E1,Teacher|Teacher)", "s2(C,E2,Teacher|Teacher)"}},
    {"prefer resources skips a preassigned slot",
      ConstraintXml("PreferResourcesConstraint", "C", false, "Linear",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/></EventGroups>"
        "<Events><Event Reference=\"E2\"/><Event Reference=\"E1\"/></Events>"
        "</AppliesTo><Resources><Resource Reference=\"T2\"/></Resources>"
        "<Role>Teacher</Role>"),
      true, ip::s6Var,
      {"s6(C,E1,Teacher|Teacher)", "s6(C,E1,Teacher|Teacher)"}},
    {"prefer times",
      ConstraintXml("PreferTimesConstraint", "C", false, "Linear",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/></EventGroups>"
        "<Events><Event Reference=\"E3\"/></Events></AppliesTo>"
        "<Times><Time Reference=\"a\"/></Times>"),
      true, ip::s7Var, {"s7(C,E3)", "s7(C,E1)", "s7(C,E2)"}},
    {"event pairs", order, false, ip::s11Var, {"s11(C,E1,E2)", "s11(C,E1,E3)"}},
    {"order positions repeat with their first event", order, true,
      ip::hlastEhfirstE2Var,
      {"hlastE(C,E1)", "hfirstE2(C,E2)", "hlastE(C,E1)", "hfirstE2(C,E3)"}},
    {"avoid clashes: every time of each resource",
      ConstraintXml("AvoidClashesConstraint", "C", true, "Linear", kRGAndT1),
      false, ip::s12Var,
      {"s12(C,T1,a)", "s12(C,T1,b)", "s12(C,T2,a)", "s12(C,T2,b)",
        "s12(C,T1,a)", "s12(C,T1,b)"}},
    {"avoid unavailable times",
      ConstraintXml("AvoidUnavailableTimesConstraint", "C", true, "Linear",
        std::string(kRGAndT1) + "<Times><Time Reference=\"a\"/></Times>"),
      false, ip::s13Var, {"s13(C,T1)", "s13(C,T2)", "s13(C,T1)"}},
    {"limit idle times", idle, false, ip::s14Var,
      {"s14(C,T1)", "s14(C,T2)", "s14(C,T1)"}},
    {"cluster busy times",
      ConstraintXml("ClusterBusyTimesConstraint", "C", true, "Linear",
        std::string(kRGAndT1) + kOverX),
      false, ip::s15Var, {"s15(C,T1)", "s15(C,T2)", "s15(C,T1)"}},
    {"limit busy times: each time group of each resource",
      ConstraintXml("LimitBusyTimesConstraint", "C", true, "Linear",
        std::string(kRGAndT1) + kOverX),
      false, ip::s16Var, {"s16(C,T1,X)", "s16(C,T2,X)", "s16(C,T1,X)"}},
    {"limit workload",
      ConstraintXml("LimitWorkloadConstraint", "C", true, "Linear",
        std::string(kRGAndT1) + "<Minimum>0</Minimum><Maximum>1</Maximum>"),
      false, ip::s17Var, {"s17(C,T1)", "s17(C,T2)", "s17(C,T1)"}},
    {"idle indicators visit the direct resources first", idle, true,
      ip::hRTGTVar,
      {"hRTGT(T1,X,a)", "hRTGT(T1,X,b)", "hRTGT(T1,X,a)", "hRTGT(T1,X,b)",
        "hRTGT(T2,X,a)", "hRTGT(T2,X,b)"}},
    {"first and last busy positions of every resource", idle, true, ip::hRTGVar,
      {"hlastRTG(T1,X)", "hfirstRTG(T1,X)", "hRTG(T1,X)", "hlastRTG(T2,X)",
        "hfirstRTG(T2,X)", "hRTG(T2,X)", "hlastRTG(T3,X)", "hfirstRTG(T3,X)",
        "hRTG(T3,X)"}},
    {"two idle constraints sharing a time group",
      idle +
        ConstraintXml("LimitIdleTimesConstraint", "D", false, "Linear",
          std::string("<AppliesTo><Resources><Resource Reference=\"T3\"/>"
                      "</Resources></AppliesTo>") +
            kOverX),
      false, ip::hRTGVar,
      {"hlastRTG(T1,X)", "hfirstRTG(T1,X)", "hRTG(T1,X)", "hlastRTG(T2,X)",
        "hfirstRTG(T2,X)", "hRTG(T2,X)", "hlastRTG(T3,X)", "hfirstRTG(T3,X)",
        "hRTG(T3,X)", "hlastRTG(T1,X)", "hfirstRTG(T1,X)", "hRTG(T1,X)",
        "hlastRTG(T2,X)", "hfirstRTG(T2,X)", "hRTG(T2,X)", "hlastRTG(T3,X)",
        "hfirstRTG(T3,X)", "hRTG(T3,X)"}},
  };
  for( const WalkCase &t : cases )
  {
    // Names the walk being checked in any failure.
    SCOPED_TRACE(t.what);
    ZOR_INSTANCE ins = Small(t.constraints);
    ASSERT_NE(ins, nullptr);
    // Uses the case's phase with the default isize, since only Linear constraints appear here.
    Enter(ins, t.feasible);
    mip::Model model{mip::Env()};
    t.build(&model);
    // Exact list comparison, so duplicates must be present in the expected order.
    EXPECT_EQ(ModelNames(model), t.names);
  }
  ResetIp();
}

/* A repeated point makes its variables again under the same name; a
   lookup by the name finds the first. */
TEST(IpVariablesWalks, RepeatedNameFindsTheFirst)
{
  // Step on E1 reached both through G and directly, so the s3 and u3 vectors each hold a
  // duplicate.
  ZOR_INSTANCE ins =
    Small(ConstraintXml("AssignTimeConstraint", "C", true, "Step",
      "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/>"
      "</EventGroups><Events><Event Reference=\"E1\"/></Events></AppliesTo>"));
  ASSERT_NE(ins, nullptr);
  // Infeasible phase, since the constraint is required and the gate prices it only there.
  Enter(ins, false);
  mip::Model model{mip::Env()};
  ip::s3Var(&model);
  // Direct E1 first, then G's E1 and E2.
  ASSERT_EQ(VarNames(ip::s3),
    (std::vector<std::string>{"s3(C,E1)", "s3(C,E1)", "s3(C,E2)"}));
  EXPECT_EQ(VarNames(ip::u3),
    (std::vector<std::string>{"u3(C,E1)", "u3(C,E1)", "u3(C,E2)"}));
  // With two columns named s3(C,E1), the model's lookup by name is expected to return the one made
  // first, the vector's element 0.
  EXPECT_TRUE(model.getVarByName("s3(C,E1)").sameAs(ip::s3[0]));
  // The same holds for the companion u3 column.
  EXPECT_TRUE(model.getVarByName("u3(C,E1)").sameAs(ip::u3[0]));
  /* a second call adds every variable again */
  ip::s3Var(&model);
  // Six is the three points twice; the builder appends to the vector and does not replace what an
  // earlier call left there.
  EXPECT_EQ(ip::s3.size(), 6u);
  // Resets here because the vectors still hold six entries.
  ResetIp();
}

/*****************************************************************************/
/*                                                                           */
/*  Event-side auxiliary families                                            */
/*                                                                           */
/*****************************************************************************/

/* Two avoid split assignments groups over 30 teachers: k for every group
   and teacher in both phases, s8 only in the phase that counts. */
TEST(IpVariablesAux, AvoidSplitIndicators)
{
  // Thirty teachers R0 to R29, none in any group.
  std::string resources = kTeacherType;
  for( int i = 0; i < 30; i++ )
    resources += TeacherXml("R" + std::to_string(i));
  // One Teacher slot each; E1 is in G1 and E2 in G2.
  std::string events =
    "<EventGroups><EventGroup Id=\"G1\"><Name>G1</Name></EventGroup>"
    "<EventGroup Id=\"G2\"><Name>G2</Name></EventGroup></EventGroups>\n" +
    EventXml("E1", 1,
      "<Resources>" + TeacherSlot("Teacher") +
        "</Resources>"
        "<EventGroups><EventGroup Reference=\"G1\"/></EventGroups>") +
    EventXml("E2", 1,
      "<Resources>" + TeacherSlot("Teacher") +
        "</Resources>"
        "<EventGroups><EventGroup Reference=\"G2\"/></EventGroups>");
  // A single time a suffices, since the k and s8 families do not depend on times.
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(TimeXml("a"), resources, events,
      ConstraintXml("AvoidSplitAssignmentsConstraint", "C", true, "Linear",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G1\"/>"
        "<EventGroup Reference=\"G2\"/></EventGroups></AppliesTo>"
        "<Role>Teacher</Role>")));
  ASSERT_NE(ins, nullptr);
  // The same instance is entered in both phases; Enter resets before each.
  for( bool feasible : {false, true} )
  {
    SCOPED_TRACE(feasible ? "feasible phase" : "infeasible phase");
    Enter(ins, feasible);
    mip::Model model{mip::Env()};
    ip::kVar(&model);
    ip::s8Var(&model);
    // 60 is 2 groups times 30 teachers, group-major: index 29 is the last teacher of G1 and index
    // 30 the first of G2.
    ASSERT_EQ(ip::k.size(), 60u);
    EXPECT_EQ(VarNames(ip::k)[0], "k(C,G1,R0)");
    EXPECT_EQ(VarNames(ip::k)[29], "k(C,G1,R29)");
    EXPECT_EQ(VarNames(ip::k)[30], "k(C,G2,R0)");
    // k is 0-1 with the infinite upper bound, like the other indicators here.
    ExpectKind(ip::k, mip::BINARY, mip::INFINITY_BOUND, "k");
    // One s8 per group, expected only in the infeasible phase because the constraint is required.
    std::vector<std::string> s8 = {"s8(C,G1)", "s8(C,G2)"};
    if( feasible )
      s8.clear();
    EXPECT_EQ(VarNames(ip::s8), s8);
  }
  ResetIp();
}

/* A link events group of three events over 40 times.  With the
   alternative formulation the indicators are made only where the soft
   constraint is priced, in the feasible phase. */
TEST(IpVariablesAux, LinkEventsVariables)
{
  // Forty times t0 to t39 without groups.
  std::string times;
  for( int i = 0; i < 40; i++ )
    times += TimeXml("t" + std::to_string(i));
  std::string inG = "<EventGroups><EventGroup Reference=\"G\"/></EventGroups>";
  // Three events in G with no resources, so only times matter.
  std::string events =
    "<EventGroups><EventGroup Id=\"G\"><Name>G</Name></EventGroup>"
    "</EventGroups>\n" +
    EventXml("E1", 1, inG) + EventXml("E2", 1, inG) + EventXml("E3", 1, inG);
  // Soft, so its slack s10 belongs to the feasible phase only.
  ZOR_INSTANCE ins =
    zor_test::MustRead(zor_test::InstanceXml(times, kTeacherType, events,
      ConstraintXml("LinkEventsConstraint", "C", false, "Linear",
        "<AppliesTo><EventGroups><EventGroup Reference=\"G\"/>"
        "</EventGroups></AppliesTo>")));
  ASSERT_NE(ins, nullptr);
  // Four runs: both formulations in both phases.
  for( int alternative : {0, 1} )
    for( bool feasible : {false, true} )
    {
      SCOPED_TRACE(
        std::string(feasible ? "feasible phase" : "infeasible phase") +
        " alternativeLE " + std::to_string(alternative));
      Enter(ins, feasible);
      // Written into ip::config after Enter has run, for the three builders that follow.
      ip::config.formAlternativeLE = alternative;
      mip::Model model{mip::Env()};
      ip::oVar(&model);
      ip::lVar(&model);
      ip::s10Var(&model);
      // With the alternative formulation in the infeasible phase, where the soft constraint is not
      // priced, o, l and s10 are all expected empty.
      if( alternative != 0 && !feasible )
      {
        EXPECT_TRUE(ip::o.empty() && ip::l.empty() && ip::s10.empty());
        continue;
      }
      // o is 3 events times 40 times, event-major (index 40 starts E2); l is 1 group times 40
      // times.
      ASSERT_EQ(ip::o.size(), 120u);
      ASSERT_EQ(ip::l.size(), 40u);
      EXPECT_EQ(VarNames(ip::o)[0], "o(C,E1,t0)");
      EXPECT_EQ(VarNames(ip::o)[40], "o(C,E2,t0)");
      EXPECT_EQ(VarNames(ip::l)[39], "l(C,G,t39)");
      ExpectKind(ip::o, mip::INTEGER, mip::INFINITY_BOUND, "o");
      ExpectKind(ip::l, mip::INTEGER, mip::INFINITY_BOUND, "l");
      // One s10 per group and time, 40 in all, present only in the feasible phase.
      ASSERT_EQ(ip::s10.size(), feasible ? 40u : 0u);
      if( feasible )
      {
        EXPECT_EQ(VarNames(ip::s10)[1], "s10(C,G,t1)");
      }
      // A Linear cost function makes no u10 or one-hot companions.
      EXPECT_TRUE(ip::u10.empty() && ip::s10i.empty());
    }
  ResetIp();
}

/* Order positions and idle variables are integer; the idle indicator is
   0-1 with the infinite upper bound. */
TEST(IpVariablesAux, TypesOfOrderAndIdleVariables)
{
  // An order pair E1 before E2 and an idle constraint over RG and T1, built together in one
  // instance.
  ZOR_INSTANCE ins = Small(
    ConstraintXml("OrderEventsConstraint", "C", true, "Linear",
      "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
      "<SecondEvent Reference=\"E2\"/></EventPair></EventPairs></AppliesTo>") +
    ConstraintXml("LimitIdleTimesConstraint", "D", true, "Linear",
      std::string(kRGAndT1) + kOverX));
  ASSERT_NE(ins, nullptr);
  // Feasible phase, as in the walk cases for these families.
  Enter(ins, true);
  mip::Model model{mip::Env()};
  ip::hlastEhfirstE2Var(&model);
  ip::hRTGVar(&model);
  ip::hRTGTVar(&model);
  // Positions and idle counts are integer; only hRTGT is 0-1, yet its upper bound stays infinite.
  ExpectKind(ip::hlastE, mip::INTEGER, mip::INFINITY_BOUND, "hlastE");
  ExpectKind(ip::hfirstE2, mip::INTEGER, mip::INFINITY_BOUND, "hfirstE2");
  ExpectKind(ip::hlastRTG, mip::INTEGER, mip::INFINITY_BOUND, "hlastRTG");
  ExpectKind(ip::hfirstRTG, mip::INTEGER, mip::INFINITY_BOUND, "hfirstRTG");
  ExpectKind(ip::hRTG, mip::INTEGER, mip::INFINITY_BOUND, "hRTG");
  ExpectKind(ip::hRTGT, mip::BINARY, mip::INFINITY_BOUND, "hRTGT");
  // One hlastE for the one pair; hRTG is 3 resources times X; hRTGT is T1 direct plus T1 and T2
  // from RG, times the two times a and b, which gives 6.
  EXPECT_EQ(ip::hlastE.size(), 1u);
  EXPECT_EQ(ip::hRTG.size(), 3u);
  EXPECT_EQ(ip::hRTGT.size(), 6u);
  ResetIp();
}

/*****************************************************************************/
/*                                                                           */
/*  Constraint cost variables                                                */
/*                                                                           */
/*****************************************************************************/

TEST(IpVariablesCost, OneCostVariablePerCountedConstraint)
{
  // A published XHSTT benchmark file; the test is skipped when it is not available.
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  ASSERT_NE(ins, nullptr);
  for( bool feasible : {false, true} )
  {
    Enter(ins, feasible);
    mip::Model model{mip::Env()};
    ip::fVar(&model);
    // The expected counts, 5 and 13, are properties of that file's constraints in each phase.
    EXPECT_EQ(ip::f.size(), feasible ? 5u : 13u);
    ExpectKind(ip::f, mip::INTEGER, mip::INFINITY_BOUND, "f");
    for( size_t i = 0; i < ip::f.size(); i++ )
    {
      /* each named after a constraint of the phase */
      std::string name = ip::f[i].get(mip::StringAttr::VarName);
      // Finds the constraint whose id rebuilds this name through ip::varName; if none matches, c
      // stays null and the assertion below fails.
      ZOR_CONSTRAINT c = NULL;
      for( int ci = 0; ci < ZorInstanceConstraintCount(ins); ci++ )
        if( name ==
          ip::varName("f", {ZorConstraintId(ZorInstanceConstraint(ins, ci))}) )
          c = ZorInstanceConstraint(ins, ci);
      ASSERT_NE(c, nullptr) << name;
      // The phase gate once more: the feasible phase prices only soft constraints and the
      // infeasible phase only required ones.
      EXPECT_NE(ZorConstraintRequired(c), feasible) << name;
    }
  }
  ResetIp();
}

/*****************************************************************************/
/*                                                                           */
/*  The flow network of idle times                                           */
/*                                                                           */
/*****************************************************************************/

/* Days D1 = {a, b, c}, D2 = {d}, D3 = {e, f}; the time g lies in no day;
   the ordinary time group X holds every time.  Teachers T1, T2, and a
   limit idle times constraint over both and the three days. */
ZOR_INSTANCE DaysInstance()
{
  // Cached in a function-local static, so the three network tests share one parsed instance.
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  // Three Day groups and the ordinary group X, declared before the times that reference them.
  std::string times =
    "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
    "<Day Id=\"D2\"><Name>D2</Name></Day><Day Id=\"D3\"><Name>D3</Name></Day>"
    "<TimeGroup Id=\"X\"><Name>X</Name></TimeGroup></TimeGroups>\n";
  // days[i] is the day of ids[i]: D1 gets three times, D2 one, D3 two.
  const char *days[] = {"D1", "D1", "D1", "D2", "D3", "D3"};
  const char *ids[] = {"a", "b", "c", "d", "e", "f"};
  std::string inX = "<TimeGroups><TimeGroup Reference=\"X\"/></TimeGroups>";
  // Each of the six times joins its day and X.
  for( int i = 0; i < 6; i++ )
    times += TimeXml(ids[i],
      std::string("<Day Reference=\"") + days[i] + "\"/>" + inX);
  // g joins X but no day, so it should get no arcs.
  times += TimeXml("g", inX);
  std::string resources =
    std::string(kTeacherType) + TeacherXml("T1") + TeacherXml("T2");
  // No events; the soft idle constraint with limits 0 and 0 names both teachers and all three
  // days.
  ins = zor_test::MustRead(zor_test::InstanceXml(times, resources, "",
    ConstraintXml("LimitIdleTimesConstraint", "C", false, "Linear",
      "<AppliesTo><Resources><Resource Reference=\"T1\"/>"
      "<Resource Reference=\"T2\"/></Resources></AppliesTo>"
      "<TimeGroups><TimeGroup Reference=\"D1\"/><TimeGroup Reference=\"D2\"/>"
      "<TimeGroup Reference=\"D3\"/></TimeGroups>"
      "<Minimum>0</Minimum><Maximum>0</Maximum>")));
  return ins;
}

/* With p, q and hRTGT made earlier in the same build, only the arcs of
   their own are added: 1 + 2n per resource and day of n times. */
TEST(IpVariablesNetwork, ExistingVariablesAreFound)
{
  // Shared instance from DaysInstance; entered in the feasible phase, where this soft constraint
  // is priced.
  ZOR_INSTANCE ins = DaysInstance();
  ASSERT_NE(ins, nullptr);
  Enter(ins, true);
  mip::Model model{mip::Env()};
  ip::pVar(&model);
  ip::qVar(&model);
  ip::hRTGTVar(&model);
  // Sizes taken after the three builders, to show networkArcsVar reuses these variables rather
  // than making new ones.
  size_t ps = ip::p.size(), qs = ip::q.size(), hs = ip::hRTGT.size();
  int before = model.get(mip::IntAttr::NumVars);
  ip::networkArcsVar(&model);
  EXPECT_EQ(ip::p.size(), ps);
  EXPECT_EQ(ip::q.size(), qs);
  EXPECT_EQ(ip::hRTGT.size(), hs);
  // 1 + 2n arcs per resource and day: D1 gives 7, D2 3, D3 5, so 15 per teacher and 30 for two; g
  // adds none.
  ASSERT_EQ(ip::a.size(), 2u * ((1 + 2 * 3) + (1 + 2 * 1) + (1 + 2 * 2)));
  // The model grows by the arcs alone, confirming no p, q or hRTGT was added again.
  EXPECT_EQ(model.get(mip::IntAttr::NumVars), before + (int) ip::a.size());
  std::vector<std::string> names = VarNames(ip::a);
  // Per resource and day, the SKIPDAY arc comes first, then an INPUT and OUTPUT arc for each time
  // of the day in order.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
    (std::vector<std::string>{"a(T1,D1,SKIPDAY)", "a(T1,a,INPUT)",
      "a(T1,a,OUTPUT)", "a(T1,b,INPUT)", "a(T1,b,OUTPUT)", "a(T1,c,INPUT)",
      "a(T1,c,OUTPUT)", "a(T1,D2,SKIPDAY)", "a(T1,d,INPUT)"}));
  // Arcs are 0-1 with upper bound 1.0, unlike the infinite bound of the penalty families.
  ExpectKind(ip::a, mip::BINARY, 1.0, "a");
  ResetIp();
}

/* Alone, the builder makes p per day, q for the times of days only, and
   hRTGT for the inner times of days of three or more times. */
TEST(IpVariablesNetwork, MissingVariablesAreMade)
{
  ZOR_INSTANCE ins = DaysInstance();
  ASSERT_NE(ins, nullptr);
  Enter(ins, true);
  mip::Model model{mip::Env()};
  // No p, q or hRTGT exist beforehand, so networkArcsVar has to make them itself.
  ip::networkArcsVar(&model);
  std::vector<std::string> names = ModelNames(model);
  // Creation interleaves with the arcs: p just before its day's SKIPDAY arc, q before its time's
  // arcs, and hRTGT(T1,D1,b) after b's arcs, since b is the only inner time of a day with three
  // times.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 19),
    (std::vector<std::string>{"p(T1,D1)", "a(T1,D1,SKIPDAY)", "q(T1,a)",
      "a(T1,a,INPUT)", "a(T1,a,OUTPUT)", "q(T1,b)", "a(T1,b,INPUT)",
      "a(T1,b,OUTPUT)", "hRTGT(T1,D1,b)", "q(T1,c)", "a(T1,c,INPUT)",
      "a(T1,c,OUTPUT)", "p(T1,D2)", "a(T1,D2,SKIPDAY)", "q(T1,d)",
      "a(T1,d,INPUT)", "a(T1,d,OUTPUT)", "p(T1,D3)", "a(T1,D3,SKIPDAY)"}));
  EXPECT_EQ(VarNames(ip::p),
    (std::vector<std::string>{"p(T1,D1)", "p(T1,D2)", "p(T1,D3)", "p(T2,D1)",
      "p(T2,D2)", "p(T2,D3)"}));
  // Only the six day times appear for each teacher; g has no q.
  EXPECT_EQ(VarNames(ip::q),
    (std::vector<std::string>{"q(T1,a)", "q(T1,b)", "q(T1,c)", "q(T1,d)",
      "q(T1,e)", "q(T1,f)", "q(T2,a)", "q(T2,b)", "q(T2,c)", "q(T2,d)",
      "q(T2,e)", "q(T2,f)"}));
  // D2 and D3 have fewer than three times and so no inner time, leaving one hRTGT per teacher.
  EXPECT_EQ(VarNames(ip::hRTGT),
    (std::vector<std::string>{"hRTGT(T1,D1,b)", "hRTGT(T2,D1,b)"}));
  ExpectKind(ip::p, mip::BINARY, 1.0, "p");
  ExpectKind(ip::q, mip::BINARY, 1.0, "q");
  ExpectKind(ip::hRTGT, mip::BINARY, 1.0, "hRTGT");
  // The model holds exactly these four families and nothing else.
  EXPECT_EQ(model.get(mip::IntAttr::NumVars),
    (int) (ip::p.size() + ip::q.size() + ip::hRTGT.size() + ip::a.size()));
  ResetIp();
}

TEST(IpVariablesNetwork, NoDaysNoArcs)
{
  // Small has the ordinary group X but no Day groups.
  ZOR_INSTANCE ins = Small(AssignTimeE1(true, "Linear"));
  ASSERT_NE(ins, nullptr);
  // Confirms time groups exist, so zero columns comes from the lack of days rather than a lack of
  // any groups.
  ASSERT_GT(ZorInstanceTimeGroupCount(ins), 0);
  Enter(ins, true);
  mip::Model model{mip::Env()};
  ip::networkArcsVar(&model);
  // Without days there are no p, q, hRTGT or arc columns at all.
  EXPECT_EQ(model.get(mip::IntAttr::NumVars), 0);
  ResetIp();
}

} // namespace

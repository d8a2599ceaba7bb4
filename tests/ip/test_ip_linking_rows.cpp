/*
 * test_ip_linking_rows.cpp - the linking rows and cuts on small instances
 * worked out by hand: their names, terms, senses and right sides, the
 * points that get no row, repeated names, and what the rows let a solve
 * do.
 *
 * Rows are compared as the layer holds them: left side less right side,
 * terms merged in the order of first appearance, zero terms dropped (see
 * RowText).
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

std::string TimesXml(std::initializer_list<const char *> ids)
{
  std::string res;
  for( const char *t : ids )
    res +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  return res;
}

std::string ResourceXml(const char *id, const char *type)
{
  return std::string("<Resource Id=\"") + id + "\"><Name>" + id +
    "</Name><ResourceType Reference=\"" + type + "\"/></Resource>\n";
}

std::string TypesXml(std::initializer_list<const char *> ids)
{
  std::string res = "<ResourceTypes>";
  for( const char *t : ids )
    res += std::string("<ResourceType Id=\"") + t + "\"><Name>" + t +
      "</Name></ResourceType>";
  return res + "</ResourceTypes>\n";
}

std::string OpenSlot(const char *type, const char *role)
{
  return std::string("<Resource><Role>") + role +
    "</Role><ResourceType "
    "Reference=\"" +
    type + "\"/></Resource>";
}

std::string FixedSlot(const char *resource, const char *role)
{
  return std::string("<Resource Reference=\"") + resource + "\">" +
    (role != NULL ? std::string("<Role>") + role + "</Role>" : "") +
    "</Resource>";
}

/* Times a, b, c, d, with the time groups G1 = {a, b} and Empty = {};
   teachers T1, T2, class C1, lab X1, and a type Room without resources.
   The events, in this order:
     E2  duration 2, an open teacher slot of role T;
     P1  duration 1 at b, C1 preassigned (no role), an open teacher slot T;
     N1  duration 1 at c, no slots;
     R1  duration 1, an open room slot of role R, T2 preassigned (role T);
     R2  duration 1, an open room slot R and an open teacher slot T;
     Q2  duration 2 at a, C1 preassigned (no role), T1 preassigned (T).
   No constraints: the all-candidates table gives E2 and Q2 the pieces
   |1|1, |1|2 and |2|1, the others |1|1. */
ZOR_INSTANCE RowsInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times =
    "<TimeGroups><TimeGroup Id=\"G1\"><Name>G1</Name></TimeGroup>"
    "<TimeGroup Id=\"Empty\"><Name>Empty</Name></TimeGroup></TimeGroups>\n"
    "<Time Id=\"a\"><Name>a</Name><TimeGroups><TimeGroup Reference=\"G1\"/>"
    "</TimeGroups></Time>\n"
    "<Time Id=\"b\"><Name>b</Name><TimeGroups><TimeGroup Reference=\"G1\"/>"
    "</TimeGroups></Time>\n" +
    TimesXml({"c", "d"});
  std::string resources = TypesXml({"Teacher", "Class", "Lab", "Room"}) +
    ResourceXml("T1", "Teacher") + ResourceXml("T2", "Teacher") +
    ResourceXml("C1", "Class") + ResourceXml("X1", "Lab");
  std::string events =
    EventXml("E2", 2,
      "<Resources>" + OpenSlot("Teacher", "T") + "</Resources>") +
    EventXml("P1", 1,
      "<Time Reference=\"b\"/><Resources>" + FixedSlot("C1", NULL) +
        OpenSlot("Teacher", "T") + "</Resources>") +
    EventXml("N1", 1, "<Time Reference=\"c\"/>") +
    EventXml("R1", 1,
      "<Resources>" + OpenSlot("Room", "R") + FixedSlot("T2", "T") +
        "</Resources>") +
    EventXml("R2", 1,
      "<Resources>" + OpenSlot("Room", "R") + OpenSlot("Teacher", "T") +
        "</Resources>") +
    EventXml("Q2", 2,
      "<Time Reference=\"a\"/><Resources>" + FixedSlot("C1", NULL) +
        FixedSlot("T1", "T") + "</Resources>");
  ins = zor_test::MustRead(zor_test::InstanceXml(times, resources, events, ""));
  return ins;
}

/* A model of the rows instance with every variable family, v included. */
class IpLinkingRows : public ::testing::Test {
protected:
  void SetUp() override
  {
    ZOR_INSTANCE ins = RowsInstance();
    ASSERT_NE(ins, nullptr);
    EnterAndGenerate(ins, false);
    ip::xVar(&model);
    ip::yVar(&model);
    ip::vVar(&model);
    ip::wVar(&model);
    ip::uVar(&model);
    ip::qVar(&model);
    ip::pVar(&model);
    model.update();
  }
  void TearDown() override { ResetIp(); }
  mip::Model model{QuietEnv()};
};

struct RowCase {
  const char *what;
  void (*build)(mip::Model *model);
  std::vector<mip::Constr> *vec;
  const char *prefix; /* the rows of vec whose names start with this */
  Rows expected;
};

std::string Xs(const char *sub, const char *key, const char *r,
  std::initializer_list<const char *> times)
{
  std::string res;
  for( const char *t : times )
    res += std::string(" +1 x(") + sub + "," + t + "," + key + "," + r + ")";
  return res;
}

std::string Ys(const char *sub, std::initializer_list<const char *> times)
{
  std::string res;
  for( const char *t : times )
    res += std::string(" +1 y(") + sub + "," + t + ")";
  return res;
}

std::vector<RowCase> RowCases()
{
  return {
    /* one start per subevent and slot */
    {"an event without slots has no one-start row",
      ip::onlyOneStartingTimeConstr, &ip::onlyOneStartingTime,
      "onlyOneStartingTime(N1|", {}},
    {"a slot whose type has no resources gives an empty row",
      ip::onlyOneStartingTimeConstr, &ip::onlyOneStartingTime,
      "onlyOneStartingTime(R1|",
      {"onlyOneStartingTime(R1|1|1,Room|R): <= 1",
        "onlyOneStartingTime(R1|1|1,Teacher|T):" +
          Xs("R1|1|1", "Teacher|T", "T2", {"a", "b", "c", "d"}) + " <= 1"}},
    {"a time-preassigned event sums its time only",
      ip::onlyOneStartingTimeConstr, &ip::onlyOneStartingTime,
      "onlyOneStartingTime(P1|",
      {"onlyOneStartingTime(P1|1|1,Class|):"
       " +1 x(P1|1|1,b,Class|,C1) <= 1",
        "onlyOneStartingTime(P1|1|1,Teacher|T): +1 x(P1|1|1,b,Teacher|T,T1)"
        " +1 x(P1|1|1,b,Teacher|T,T2) <= 1"}},

    /* preassignments: full-length subevents of time-preassigned events,
       slots with a preassigned resource only */
    {"preassigned starts", ip::preassignedConstr, &ip::preassigned, "",
      {"preassigned(x(P1|1|1,b,Class|,C1)): +1 x(P1|1|1,b,Class|,C1) = 1",
        "preassigned(x(Q2|2|1,a,Class|,C1)): +1 x(Q2|2|1,a,Class|,C1) = 1",
        "preassigned(x(Q2|2|1,a,Teacher|T,T1)): +1 x(Q2|2|1,a,Teacher|T,T1)"
        " = 1"}},

    /* the start-time window, and the other times of time-preassigned
       events; d of Q2|2|1 lies past the window as well */
    {"a piece of duration 1 has no window row", ip::startingTimesConstr,
      &ip::startingTimes, "startingTimes(E2|1|", {}},
    {"the last start of a piece of duration 2 is closed",
      ip::startingTimesConstr, &ip::startingTimes, "startingTimes(E2|2|1",
      {"startingTimes(E2|2|1,d): +1 y(E2|2|1,d) = 0"}},
    {"an event without slots stays at its time", ip::startingTimesConstr,
      &ip::startingTimes, "startingTimes(N1|",
      {"startingTimes(N1|1|1,a): +1 y(N1|1|1,a) = 0",
        "startingTimes(N1|1|1,b): +1 y(N1|1|1,b) = 0",
        "startingTimes(N1|1|1,d): +1 y(N1|1|1,d) = 0"}},
    {"a pair past the window and off the time gets two rows",
      ip::startingTimesConstr, &ip::startingTimes, "startingTimes(Q2|2|1",
      {"startingTimes(Q2|2|1,b): +1 y(Q2|2|1,b) = 0",
        "startingTimes(Q2|2|1,c): +1 y(Q2|2|1,c) = 0",
        "startingTimes(Q2|2|1,d): +1 y(Q2|2|1,d) = 0",
        "startingTimes(Q2|2|1,d): +1 y(Q2|2|1,d) = 0"}},

    /* starts to activity */
    {"an event without slots: 0 = 0 * y, at its time only", ip::linkXYConstr,
      &ip::linkXY, "linkXY(N1|", {"linkXY(N1|1|1,c): = 0"}},
    {"a slot without candidates counts in n", ip::linkXYConstr, &ip::linkXY,
      "linkXY(R1|1|1,a)",
      {"linkXY(R1|1|1,a): +1 x(R1|1|1,a,Teacher|T,T2)"
       " -2 y(R1|1|1,a) = 0"}},
    {"a preassigned slot adds its resource only", ip::linkXYConstr, &ip::linkXY,
      "linkXY(P1|",
      {"linkXY(P1|1|1,b): +1 x(P1|1|1,b,Class|,C1)"
       " +1 x(P1|1|1,b,Teacher|T,T1) +1 x(P1|1|1,b,Teacher|T,T2)"
       " -2 y(P1|1|1,b) = 0"}},

    /* cuts on the open slots */
    {"all slots preassigned: no cut", ip::linkXYCutConstr, &ip::linkXY,
      "linkXYCut(Q2|", {}},
    {"no open slot with a candidate: no cut", ip::linkXYCutConstr, &ip::linkXY,
      "linkXYCut(R1|", {}},
    {"no slots: no cut", ip::linkXYCutConstr, &ip::linkXY, "linkXYCut(N1|", {}},
    {"one open slot: its sum equals y", ip::linkXYCutConstr, &ip::linkXY,
      "linkXYCut(P1|",
      {"linkXYCut(P1|1|1,b): +1 x(P1|1|1,b,Teacher|T,T1)"
       " +1 x(P1|1|1,b,Teacher|T,T2) -1 y(P1|1|1,b) = 0"}},
    {"an open slot without candidates counts", ip::linkXYCutConstr, &ip::linkXY,
      "linkXYCut(R2|1|1,c)",
      {"linkXYCut(R2|1|1,c):"
       " +1 x(R2|1|1,c,Teacher|T,T1) +1 x(R2|1|1,c,Teacher|T,T2)"
       " -2 y(R2|1|1,c) = 0"}},

    /* preassigned slots tied to y: nothing calls it */
    {"two preassigned slots: two rows of one name", ip::linkXYCut2Constr,
      &ip::linkXY, "linkXYCut2(Q2|2|1",
      {"linkXYCut2(Q2|2|1,a):"
       " +1 x(Q2|2|1,a,Class|,C1) -1 y(Q2|2|1,a) = 0",
        "linkXYCut2(Q2|2|1,a): +1 x(Q2|2|1,a,Teacher|T,T1) -1 y(Q2|2|1,a)"
        " = 0"}},
    {"without a preassigned time: every time", ip::linkXYCut2Constr,
      &ip::linkXY, "linkXYCut2(R1|",
      {"linkXYCut2(R1|1|1,a): +1 x(R1|1|1,a,Teacher|T,T2) -1 y(R1|1|1,a) = 0",
        "linkXYCut2(R1|1|1,b): +1 x(R1|1|1,b,Teacher|T,T2) -1 y(R1|1|1,b) = 0",
        "linkXYCut2(R1|1|1,c): +1 x(R1|1|1,c,Teacher|T,T2) -1 y(R1|1|1,c) = 0",
        "linkXYCut2(R1|1|1,d): +1 x(R1|1|1,d,Teacher|T,T2) -1 y(R1|1|1,d) = "
        "0"}},

    /* preassigned w fixed to 1: nothing calls it */
    {"every subevent of a preassigned slot", ip::preassignedWCutConstr,
      &ip::linkXY, "preassignedW(Q2|",
      {"preassignedW(Q2|1|1,Class|,C1): -1 w(Q2|1|1,Class|,C1) = -1",
        "preassignedW(Q2|1|1,Teacher|T,T1): -1 w(Q2|1|1,Teacher|T,T1) = -1",
        "preassignedW(Q2|1|2,Class|,C1): -1 w(Q2|1|2,Class|,C1) = -1",
        "preassignedW(Q2|1|2,Teacher|T,T1): -1 w(Q2|1|2,Teacher|T,T1) = -1",
        "preassignedW(Q2|2|1,Class|,C1): -1 w(Q2|2|1,Class|,C1) = -1",
        "preassignedW(Q2|2|1,Teacher|T,T1): -1 w(Q2|2|1,Teacher|T,T1) = -1"}},

    /* occupancy: every start covering the time, a preassigned time only
       at its start; slots preassigned elsewhere add nothing */
    {"occupancy of T1 at b", ip::linkXQConstr, &ip::linkXQ, "linkXQ(b,T1)",
      {"linkXQ(b,T1): +1 x(E2|1|1,b,Teacher|T,T1)"
       " +1 x(E2|1|2,b,Teacher|T,T1) +1 x(E2|2|1,b,Teacher|T,T1)"
       " +1 x(E2|2|1,a,Teacher|T,T1) +1 x(P1|1|1,b,Teacher|T,T1)"
       " +1 x(R2|1|1,b,Teacher|T,T1) +1 x(Q2|2|1,a,Teacher|T,T1)"
       " -1 q(T1,b) = 0"}},
    {"a preassigned time covers its own times only", ip::linkXVConstr,
      &ip::linkXV, "linkXV(c,C1)", {"linkXV(c,C1): -1 v(c,C1) = 0"}},
    {"a resource that no slot can take", ip::linkXVConstr, &ip::linkXV,
      "linkXV(a,X1)", {"linkXV(a,X1): -1 v(a,X1) = 0"}},

    /* occupancy to busy times: M is the number of subevents, 10 */
    {"big-M row", ip::linkVQConstr, &ip::linkVQ, "linkVQ(T1,a)",
      {"linkVQ(T1,a): +10 q(T1,a) -1 v(a,T1) >= 0"}},
    {"busy only when occupied", ip::linkVQ2Constr, &ip::linkVQ2,
      "linkVQ2(T1,a)", {"linkVQ2(T1,a): +1 q(T1,a) -1 v(a,T1) <= 0"}},
    {"a group's indicator covers its times", ip::linkQPConstr, &ip::linkQP,
      "linkQP(T1,",
      {"linkQP(T1,G1,a): +1 p(T1,G1) -1 q(T1,a) >= 0",
        "linkQP(T1,G1,b): +1 p(T1,G1) -1 q(T1,b) >= 0"}},
    {"an empty group holds its indicator at 0", ip::linkQP2Constr, &ip::linkQP2,
      "linkQP2(T1,",
      {"linkQP2(T1,G1): -1 q(T1,a) -1 q(T1,b)"
       " +1 p(T1,G1) <= 0",
        "linkQP2(T1,Empty): +1 p(T1,Empty) <= 0"}},

    /* starts to assignments */
    {"a time-preassigned event has one x per row", ip::linkXWConstr,
      &ip::linkXW, "linkXW(Q2|2|1",
      {"linkXW(Q2|2|1,Class|,C1):"
       " +1 x(Q2|2|1,a,Class|,C1) -1 w(Q2|2|1,Class|,C1) = 0",
        "linkXW(Q2|2|1,Teacher|T,T1): +1 x(Q2|2|1,a,Teacher|T,T1)"
        " -1 w(Q2|2|1,Teacher|T,T1) = 0"}},
    {"a slot without candidates has no row", ip::linkXWConstr, &ip::linkXW,
      "linkXW(R1|",
      {"linkXW(R1|1|1,Teacher|T,T2):" +
        Xs("R1|1|1", "Teacher|T", "T2", {"a", "b", "c", "d"}) +
        " -1 w(R1|1|1,Teacher|T,T2) = 0"}},
    {"no slots, no rows", ip::linkXWConstr, &ip::linkXW, "linkXW(N1|", {}},

    /* subevent activity */
    {"an open slot without candidates: 0 <= u", ip::linkWUConstr, &ip::linkWU,
      "linkWU(R1|", {"linkWU(R1|1|1,Room|R): -1 u(R1|1|1) <= 0"}},
    {"preassigned slots have no row", ip::linkWUConstr, &ip::linkWU,
      "linkWU(Q2|", {}},
    {"an open slot", ip::linkWUConstr, &ip::linkWU, "linkWU(E2|1|1",
      {"linkWU(E2|1|1,Teacher|T): +1 w(E2|1|1,Teacher|T,T1)"
       " +1 w(E2|1|1,Teacher|T,T2) -1 u(E2|1|1) <= 0"}},
    {"every time, also for a preassigned time", ip::linkYUConstr, &ip::linkYU,
      "linkYU(N1|",
      {"linkYU(N1|1|1):" + Ys("N1|1|1", {"a", "b", "c", "d"}) +
        " -1 u(N1|1|1) <= 0"}},
    {"all slots preassigned: y terms only", ip::subeventsNotActiveConstr,
      &ip::subeventsNotActive, "subeventsNotActive(Q2|1|1",
      {"subeventsNotActive(Q2|1|1):" + Ys("Q2|1|1", {"a", "b", "c", "d"}) +
        " -1 u(Q2|1|1) >= 0"}},
    {"a slot without candidates adds nothing", ip::subeventsNotActiveConstr,
      &ip::subeventsNotActive, "subeventsNotActive(R1|",
      {"subeventsNotActive(R1|1|1):" + Ys("R1|1|1", {"a", "b", "c", "d"}) +
        " -1 u(R1|1|1) >= 0"}},
    {"y and the w of the open slots", ip::subeventsNotActiveConstr,
      &ip::subeventsNotActive, "subeventsNotActive(E2|1|1",
      {"subeventsNotActive(E2|1|1):" + Ys("E2|1|1", {"a", "b", "c", "d"}) +
        " +1 w(E2|1|1,Teacher|T,T1) +1 w(E2|1|1,Teacher|T,T2)"
        " -1 u(E2|1|1) >= 0"}},

    /* durations */
    {"pieces of 1, 1 and 2 make 2", ip::subeventsSumDurationConstr,
      &ip::subeventsSumDuration, "subeventsSumDuration(E2)",
      {"subeventsSumDuration(E2): +1 u(E2|1|1) +1 u(E2|1|2) +2 u(E2|2|1)"
       " = 2"}},
    {"a single full piece", ip::subeventsSumDurationConstr,
      &ip::subeventsSumDuration, "subeventsSumDuration(N1)",
      {"subeventsSumDuration(N1): +1 u(N1|1|1) = 1"}},
  };
}

TEST_F(IpLinkingRows, RowsOfEachBuilder)
{
  for( const RowCase &c : RowCases() )
  {
    ResetRows();
    c.build(&model);
    EXPECT_EQ(RowsNamed(model, *c.vec, c.prefix), c.expected) << c.what;
  }
}

/* For the pricing forms: times a, b, c; teachers T1, T2, class C1, and
   a type Room without resources.  The events, in this order:
     D1  duration 1 at b, T1 preassigned twice (roles A and B);
     F1  duration 1 at a, T1 preassigned (A) and C1 preassigned (no role);
     G1  duration 1, the slots of F1;
     O1  duration 1, open slots Teacher A and Class L, and C1
         preassigned with role K;
     H1  duration 1, an open teacher slot A;
     K1  duration 1, an open room slot R;
     S2  duration 2, C1 preassigned (no role): pieces |1|1, |1|2, |2|1.
   T2 is preassigned nowhere and no resource bears the Id "nobody". */
ZOR_INSTANCE TwinsInstance()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string resources = TypesXml({"Teacher", "Class", "Room"}) +
    ResourceXml("T1", "Teacher") + ResourceXml("T2", "Teacher") +
    ResourceXml("C1", "Class");
  std::string events =
    EventXml("D1", 1,
      "<Time Reference=\"b\"/><Resources>" + FixedSlot("T1", "A") +
        FixedSlot("T1", "B") + "</Resources>") +
    EventXml("F1", 1,
      "<Time Reference=\"a\"/><Resources>" + FixedSlot("T1", "A") +
        FixedSlot("C1", NULL) + "</Resources>") +
    EventXml("G1", 1,
      "<Resources>" + FixedSlot("T1", "A") + FixedSlot("C1", NULL) +
        "</Resources>") +
    EventXml("O1", 1,
      "<Resources>" + OpenSlot("Teacher", "A") + OpenSlot("Class", "L") +
        FixedSlot("C1", "K") + "</Resources>") +
    EventXml("H1", 1,
      "<Resources>" + OpenSlot("Teacher", "A") + "</Resources>") +
    EventXml("K1", 1, "<Resources>" + OpenSlot("Room", "R") + "</Resources>") +
    EventXml("S2", 2, "<Resources>" + FixedSlot("C1", NULL) + "</Resources>");
  ins = zor_test::MustRead(
    zor_test::InstanceXml(TimesXml({"a", "b", "c"}), resources, events, ""));
  return ins;
}

/* A model of the twins instance with every variable family, v included. */
class IpLinkingTwins : public ::testing::Test {
protected:
  void SetUp() override
  {
    ZOR_INSTANCE ins = TwinsInstance();
    ASSERT_NE(ins, nullptr);
    EnterAndGenerate(ins, false);
    StructuralVariables(&model);
  }
  void TearDown() override { ResetIp(); }
  mip::Model model{QuietEnv()};
};

struct TwinCase {
  const char *what;
  void (*build)(mip::Model *model, std::string resourceId);
  const char *resource;
  std::vector<mip::Constr> *vec;
  const char *prefix; /* the rows of vec whose names start with this */
  Rows expected;
};

/* The same rows, each once per copy, the copies one after another. */
Rows Twice(const Rows &rows)
{
  Rows res = rows;
  res.insert(res.end(), rows.begin(), rows.end());
  return res;
}

/* The rows "<family>(t,r): -1 <var> = 0" for every time and resource. */
Rows EmptyOccupancyRows()
{
  Rows res;
  for( const char *t : {"a", "b", "c"} )
    for( const char *r : {"T1", "T2", "C1"} )
      res.push_back(std::string("linkXV(") + t + "," + r + "): -1 v(" + t +
        "," + r + ") = 0");
  return res;
}

std::vector<TwinCase> TwinCases()
{
  const std::string yAll1 = " +1 y(D1|1|1,a) +1 y(D1|1|1,b) +1 y(D1|1|1,c)";
  return {
    /* one start per subevent and slot */
    {"two slots preassigned R: the event's rows twice under one name",
      ip::onlyOneStartingTimeConstrP, "T1", &ip::onlyOneStartingTime,
      "onlyOneStartingTime(D1|",
      Twice(
        {"onlyOneStartingTime(D1|1|1,Teacher|A): +1 x(D1|1|1,b,Teacher|A,T1)"
         " <= 1",
          "onlyOneStartingTime(D1|1|1,Teacher|B):"
          " +1 x(D1|1|1,b,Teacher|B,T1) <= 1"})},
    {"every slot of a selected event, not only R's",
      ip::onlyOneStartingTimeConstrP, "C1", &ip::onlyOneStartingTime,
      "onlyOneStartingTime(G1|",
      {"onlyOneStartingTime(G1|1|1,Teacher|A):" +
          Xs("G1|1|1", "Teacher|A", "T1", {"a", "b", "c"}) + " <= 1",
        "onlyOneStartingTime(G1|1|1,Class|):" +
          Xs("G1|1|1", "Class|", "C1", {"a", "b", "c"}) + " <= 1"}},
    {"a resource preassigned nowhere: no one-start row",
      ip::onlyOneStartingTimeConstrP, "T2", &ip::onlyOneStartingTime, "", {}},

    /* the start-time window, with the rows that hold a time-preassigned
       event at its time */
    {"time-preassigned events of R stay at their times",
      ip::startingTimesConstrP, "T1", &ip::startingTimes, "",
      {"startingTimes(D1|1|1,a): +1 y(D1|1|1,a) = 0",
        "startingTimes(D1|1|1,c): +1 y(D1|1|1,c) = 0",
        "startingTimes(D1|1|1,a): +1 y(D1|1|1,a) = 0",
        "startingTimes(D1|1|1,c): +1 y(D1|1|1,c) = 0",
        "startingTimes(F1|1|1,b): +1 y(F1|1|1,b) = 0",
        "startingTimes(F1|1|1,c): +1 y(F1|1|1,c) = 0"}},
    {"the window of a long piece", ip::startingTimesConstrP, "C1",
      &ip::startingTimes, "startingTimes(S2|",
      {"startingTimes(S2|2|1,c): +1 y(S2|2|1,c) = 0"}},
    {"an Id that no resource bears: no window row", ip::startingTimesConstrP,
      "nobody", &ip::startingTimes, "", {}},

    /* starts to activity */
    {"two slots preassigned R: each start row twice", ip::linkXYConstrP, "T1",
      &ip::linkXY, "linkXY(D1|",
      Twice({"linkXY(D1|1|1,b):"
             " +1 x(D1|1|1,b,Teacher|A,T1) +1 x(D1|1|1,b,Teacher|B,T1)"
             " -2 y(D1|1|1,b) = 0"})},
    {"every slot and candidate of a selected event", ip::linkXYConstrP, "C1",
      &ip::linkXY, "linkXY(O1|1|1,a)",
      {"linkXY(O1|1|1,a):"
       " +1 x(O1|1|1,a,Teacher|A,T1) +1 x(O1|1|1,a,Teacher|A,T2)"
       " +1 x(O1|1|1,a,Class|L,C1) +1 x(O1|1|1,a,Class|K,C1)"
       " -3 y(O1|1|1,a) = 0"}},
    {"a resource preassigned nowhere: no start row", ip::linkXYConstrP, "T2",
      &ip::linkXY, "", {}},

    /* cuts on the open slots: every event, R's terms alone */
    {"R's term against every open slot", ip::linkXYCutConstrP, "T1",
      &ip::linkXY, "linkXYCut(O1|1|1,a)",
      {"linkXYCut(O1|1|1,a):"
       " +1 x(O1|1|1,a,Teacher|A,T1) -2 y(O1|1|1,a) = 0"}},
    {"open slots of other types only: rows without terms", ip::linkXYCutConstrP,
      "C1", &ip::linkXY, "linkXYCut(H1|",
      {"linkXYCut(H1|1|1,a): -1 y(H1|1|1,a) = 0",
        "linkXYCut(H1|1|1,b): -1 y(H1|1|1,b) = 0",
        "linkXYCut(H1|1|1,c): -1 y(H1|1|1,c) = 0"}},
    {"an Id that no resource bears: every cut without terms",
      ip::linkXYCutConstrP, "nobody", &ip::linkXY, "",
      {"linkXYCut(O1|1|1,a): -2 y(O1|1|1,a) = 0",
        "linkXYCut(O1|1|1,b): -2 y(O1|1|1,b) = 0",
        "linkXYCut(O1|1|1,c): -2 y(O1|1|1,c) = 0",
        "linkXYCut(H1|1|1,a): -1 y(H1|1|1,a) = 0",
        "linkXYCut(H1|1|1,b): -1 y(H1|1|1,b) = 0",
        "linkXYCut(H1|1|1,c): -1 y(H1|1|1,c) = 0"}},

    /* occupancy */
    {"R's occupancy in full", ip::linkXVConstrP, "T1", &ip::linkXV,
      "linkXV(b,T1)",
      {"linkXV(b,T1): +1 x(D1|1|1,b,Teacher|A,T1)"
       " +1 x(D1|1|1,b,Teacher|B,T1) +1 x(G1|1|1,b,Teacher|A,T1)"
       " +1 x(O1|1|1,b,Teacher|A,T1) +1 x(H1|1|1,b,Teacher|A,T1)"
       " -1 v(b,T1) = 0"}},
    {"another resource's occupancy is held at 0", ip::linkXVConstrP, "T1",
      &ip::linkXV, "linkXV(b,T2)", {"linkXV(b,T2): -1 v(b,T2) = 0"}},
    {"an Id that no resource bears: every occupancy row without terms",
      ip::linkXVConstrP, "nobody", &ip::linkXV, "", EmptyOccupancyRows()},
    {"R's busy row alone", ip::linkXQConstrP, "T1", &ip::linkXQ, "linkXQ(a,",
      {"linkXQ(a,T1): +1 x(F1|1|1,a,Teacher|A,T1)"
       " +1 x(G1|1|1,a,Teacher|A,T1) +1 x(O1|1|1,a,Teacher|A,T1)"
       " +1 x(H1|1|1,a,Teacher|A,T1) -1 q(T1,a) = 0"}},
    {"an Id that no resource bears: no busy row", ip::linkXQConstrP, "nobody",
      &ip::linkXQ, "", {}},

    /* starts to assignments */
    {"a slot preassigned another resource at a preassigned time: no term",
      ip::linkXWConstrP, "T1", &ip::linkXW, "linkXW(F1|",
      {"linkXW(F1|1|1,Teacher|A,T1): +1 x(F1|1|1,a,Teacher|A,T1)"
       " -1 w(F1|1|1,Teacher|A,T1) = 0",
        "linkXW(F1|1|1,Class|,C1): -1 w(F1|1|1,Class|,C1) = 0"}},
    {"the same the other way round", ip::linkXWConstrP, "C1", &ip::linkXW,
      "linkXW(F1|",
      {"linkXW(F1|1|1,Teacher|A,T1): -1 w(F1|1|1,Teacher|A,T1)"
       " = 0",
        "linkXW(F1|1|1,Class|,C1): +1 x(F1|1|1,a,Class|,C1)"
        " -1 w(F1|1|1,Class|,C1) = 0"}},
    {"without a preassigned time both slots are full", ip::linkXWConstrP, "T1",
      &ip::linkXW, "linkXW(G1|",
      {"linkXW(G1|1|1,Teacher|A,T1):" +
          Xs("G1|1|1", "Teacher|A", "T1", {"a", "b", "c"}) +
          " -1 w(G1|1|1,Teacher|A,T1) = 0",
        "linkXW(G1|1|1,Class|,C1):" +
          Xs("G1|1|1", "Class|", "C1", {"a", "b", "c"}) +
          " -1 w(G1|1|1,Class|,C1) = 0"}},
    {"two slots preassigned R: both rows twice", ip::linkXWConstrP, "T1",
      &ip::linkXW, "linkXW(D1|",
      Twice({"linkXW(D1|1|1,Teacher|A,T1):"
             " +1 x(D1|1|1,b,Teacher|A,T1) -1 w(D1|1|1,Teacher|A,T1) = 0",
        "linkXW(D1|1|1,Teacher|B,T1): +1 x(D1|1|1,b,Teacher|B,T1)"
        " -1 w(D1|1|1,Teacher|B,T1) = 0"})},
    {"a resource preassigned nowhere: no assignment row", ip::linkXWConstrP,
      "T2", &ip::linkXW, "", {}},

    /* subevent activity */
    {"every open slot, with R's w alone", ip::linkWUConstrP, "T2", &ip::linkWU,
      "",
      {"linkWU(O1|1|1,Teacher|A): +1 w(O1|1|1,Teacher|A,T2)"
       " -1 u(O1|1|1) <= 0",
        "linkWU(O1|1|1,Class|L): -1 u(O1|1|1) <= 0",
        "linkWU(H1|1|1,Teacher|A): +1 w(H1|1|1,Teacher|A,T2)"
        " -1 u(H1|1|1) <= 0",
        "linkWU(K1|1|1,Room|R): -1 u(K1|1|1) <= 0"}},
    {"an Id that no resource bears: every activity row empty",
      ip::linkWUConstrP, "nobody", &ip::linkWU, "",
      {"linkWU(O1|1|1,Teacher|A): -1 u(O1|1|1) <= 0",
        "linkWU(O1|1|1,Class|L): -1 u(O1|1|1) <= 0",
        "linkWU(H1|1|1,Teacher|A): -1 u(H1|1|1) <= 0",
        "linkWU(K1|1|1,Room|R): -1 u(K1|1|1) <= 0"}},
    {"the events of R, one twice", ip::linkYUConstrP, "T1", &ip::linkYU, "",
      {"linkYU(D1|1|1):" + yAll1 + " -1 u(D1|1|1) <= 0",
        "linkYU(D1|1|1):" + yAll1 + " -1 u(D1|1|1) <= 0",
        "linkYU(F1|1|1):" + Ys("F1|1|1", {"a", "b", "c"}) +
          " -1 u(F1|1|1) <= 0",
        "linkYU(G1|1|1):" + Ys("G1|1|1", {"a", "b", "c"}) +
          " -1 u(G1|1|1) <= 0"}},
    {"a resource preassigned nowhere: no use row", ip::linkYUConstrP, "T2",
      &ip::linkYU, "", {}},
    {"the w of every candidate of a selected event",
      ip::subeventsNotActiveConstrP, "C1", &ip::subeventsNotActive,
      "subeventsNotActive(O1|",
      {"subeventsNotActive(O1|1|1):" + Ys("O1|1|1", {"a", "b", "c"}) +
        " +1 w(O1|1|1,Teacher|A,T1)"
        " +1 w(O1|1|1,Teacher|A,T2) +1 w(O1|1|1,Class|L,C1)"
        " -1 u(O1|1|1) >= 0"}},
    {"two slots preassigned R: the row twice", ip::subeventsNotActiveConstrP,
      "T1", &ip::subeventsNotActive, "subeventsNotActive(D1|",
      Twice({"subeventsNotActive(D1|1|1):" + yAll1 + " -1 u(D1|1|1) >= 0"})},
    {"a resource preassigned nowhere: no activity row",
      ip::subeventsNotActiveConstrP, "T2", &ip::subeventsNotActive, "", {}},

    /* durations */
    {"the events of R, pieces of 1, 1 and 2", ip::subeventsSumDurationConstrP,
      "C1", &ip::subeventsSumDuration, "",
      {"subeventsSumDuration(F1): +1 u(F1|1|1) = 1",
        "subeventsSumDuration(G1): +1 u(G1|1|1) = 1",
        "subeventsSumDuration(O1): +1 u(O1|1|1) = 1",
        "subeventsSumDuration(S2): +1 u(S2|1|1) +1 u(S2|1|2) +2 u(S2|2|1)"
        " = 2"}},
    {"two slots preassigned R: the row twice", ip::subeventsSumDurationConstrP,
      "T1", &ip::subeventsSumDuration, "subeventsSumDuration(D1)",
      Twice({"subeventsSumDuration(D1): +1 u(D1|1|1) = 1"})},
    {"a resource preassigned nowhere: no duration row",
      ip::subeventsSumDurationConstrP, "T2", &ip::subeventsSumDuration, "", {}},
  };
}

TEST_F(IpLinkingTwins, RowsOfEachTwin)
{
  for( const TwinCase &c : TwinCases() )
  {
    ResetRows();
    c.build(&model, c.resource);
    EXPECT_EQ(RowsNamed(model, *c.vec, c.prefix), c.expected)
      << c.what << " (" << c.resource << ")";
  }
}

} // namespace

/*
 * ip_test_support.h - helpers shared by the integer program's tests: a
 * clean module state, what a call prints on standard output, a model
 * file read back by the solver library's LP reader, and a small
 * hand-built instance with the cases the subevent generators, the
 * variable builders and the decoders have to get right.
 */
#ifndef ZOR_IP_TEST_SUPPORT_H
#define ZOR_IP_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coin/CoinError.hpp"
#include "coin/CoinLpIO.hpp"
#include "ip/ip_i.h"
#include "tests/support/test_support.h"

namespace ip_test {

/* Empties the row vectors. */
inline void ResetRows()
{
  for( std::vector<mip::Constr> *rows :
    {&ip::preassigned, &ip::onlyOneStartingTime, &ip::linkXY, &ip::linkXV,
      &ip::linkXQ, &ip::linkXW, &ip::startingTimes, &ip::linkWU, &ip::linkYU,
      &ip::subeventsNotActive, &ip::linkVQ, &ip::subeventsSumDuration,
      &ip::linkVQ2, &ip::linkQP, &ip::linkQP2} )
    rows->clear();
}

/* Empties what the tests fill, so that each starts as a strategy would. */
inline void ResetIp()
{
  ip::instance = NULL;
  ip::soln = NULL;
  ip::subevents.clear();
  ip::subeventTimeStarts.clear();
  ip::x.clear(), ip::y.clear(), ip::w.clear(), ip::u.clear();
  ip::q.clear(), ip::p.clear(), ip::resourceIds.clear();
  ip::k.clear(), ip::o.clear(), ip::l.clear();
  ip::hlastE.clear(), ip::hfirstE2.clear();
  ip::lastE.clear(), ip::firstE2.clear();
  ip::hlastRTG.clear(), ip::hfirstRTG.clear(), ip::hRTG.clear();
  ip::hRTGT.clear(), ip::a.clear(), ip::f.clear();
#define IP_TEST_CLEAR_PENALTY(K)                                               \
  ip::s##K.clear(), ip::u##K.clear(), ip::s##K##i.clear(), ip::s##K##o.clear();
  IP_PENALTY_KINDS(IP_TEST_CLEAR_PENALTY)
#undef IP_TEST_CLEAR_PENALTY
  ip::xIndexByEvent.clear();
  ip::xIndexByResource.clear();
  ip::alternativeAC = false;
  ResetRows();
}

/* What f prints on standard output. */
template <typename F> std::string StdoutOf(F f)
{
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

/* Writes model to a file of the temporary folder named for stem, reads
   the file back with the solver library's LP reader into *lp (a refusal is
   a test failure) and removes it.  The file holds every row of the model
   and the given number of columns. */
inline void ExpectModelFileReadsBack(mip::Model &model, const std::string &stem,
  int columns, CoinLpIO *lp)
{
  std::string path = (std::filesystem::temp_directory_path() /
    (stem + "_" + std::to_string(getpid()) + ".lp"))
                       .string();
  model.write(path);
  try
  {
    StdoutOf([&] { lp->readLp(path.c_str()); });
  }
  catch( const CoinError &e )
  {
    ADD_FAILURE() << "the LP reader refuses the file: " << e.message();
  }
  remove(path.c_str());
  EXPECT_EQ(lp->getNumRows(), model.get(mip::IntAttr::NumConstrs));
  EXPECT_EQ(lp->getNumCols(), columns);
}

/* Enters a strategy on ins with default settings and makes the subevent
   tables with the restricted pair (onlyValid) or the all-candidates pair;
   returns what the generators print. */
inline std::string EnterAndGenerate(ZOR_INSTANCE ins, bool onlyValid)
{
  ResetIp();
  ip::enterStrategy(ins, NULL, Config());
  return StdoutOf([onlyValid] {
    if( onlyValid )
    {
      ip::generateOnlyValidSubevents();
      ip::generateOnlyValidSubeventsTimeStarts();
    }
    else
    {
      ip::generateSubevents();
      ip::generateSubeventsTimeStarts();
    }
  });
}

inline std::string SplitConstraint(const std::string &id, bool required,
  const std::string &appliesTo, int minDur, int maxDur, int maxAmount)
{
  return "<SplitEventsConstraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>1</Weight><CostFunction>Linear</CostFunction>"
    "<AppliesTo>" +
    appliesTo +
    "</AppliesTo>"
    "<MinimumDuration>" +
    std::to_string(minDur) +
    "</MinimumDuration>"
    "<MaximumDuration>" +
    std::to_string(maxDur) +
    "</MaximumDuration>"
    "<MinimumAmount>1</MinimumAmount>"
    "<MaximumAmount>" +
    std::to_string(maxAmount) +
    "</MaximumAmount>"
    "</SplitEventsConstraint>\n";
}

inline std::string EventXml(const std::string &id, int duration,
  const std::string &inner)
{
  return "<Event Id=\"" + id + "\"><Name>" + id + "</Name><Duration>" +
    std::to_string(duration) + "</Duration>" + inner + "</Event>\n";
}

inline std::string TeacherSlot(const std::string &role)
{
  return "<Resource><Role>" + role +
    "</Role>"
    "<ResourceType Reference=\"Teacher\"/></Resource>";
}

/* Times a .. f; teachers T1, T2, classes C1, C2, and a type Room without
   resources.  The events:
     E4  duration 4, one teacher slot, no split events constraint but a
         non-required one;
     S4  duration 4, one teacher slot, a required split events constraint
         with durations 2..4 and at most 1 piece;
     L4  duration 4, named by two required constraints (pieces of 1, then,
         through event group GL, pieces of 2 up to 2 of them);
     B3  duration 3, a required constraint with minimum duration 3 above
         its maximum 2;
     B2  duration 2, a required constraint allowing 0 pieces;
     P2  duration 2, two role-less class slots preassigned C1 and C2, so
         one key for both;
     N1  duration 1 at the preassigned time c, no event resources;
     D2  duration 2, two teacher slots, roles Teacher and Assistant;
     R1  duration 1 at the preassigned time b, a room slot (no rooms
         exist) and a teacher slot preassigned T2 with role Tp. */
inline ZOR_INSTANCE Fixture()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string times;
  for( const char *t : {"a", "b", "c", "d", "e", "f"} )
    times +=
      std::string("<Time Id=\"") + t + "\"><Name>" + t + "</Name></Time>\n";
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Class\"><Name>Class</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes>\n";
  for( const char *r : {"T1", "T2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  for( const char *r : {"C1", "C2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Class\"/></Resource>\n";
  std::string events =
    "<EventGroups><EventGroup Id=\"GL\"><Name>GL</Name></EventGroup>"
    "</EventGroups>\n" +
    EventXml("E4", 4, "<Resources>" + TeacherSlot("Teacher") + "</Resources>") +
    EventXml("S4", 4, "<Resources>" + TeacherSlot("Teacher") + "</Resources>") +
    EventXml("L4", 4,
      "<EventGroups><EventGroup Reference=\"GL\"/>"
      "</EventGroups>") +
    EventXml("B3", 3, "") + EventXml("B2", 2, "") +
    EventXml("P2", 2,
      "<Resources><Resource Reference=\"C1\"/>"
      "<Resource Reference=\"C2\"/></Resources>") +
    EventXml("N1", 1, "<Time Reference=\"c\"/>") +
    EventXml("D2", 2,
      "<Resources>" + TeacherSlot("Teacher") + TeacherSlot("Assistant") +
        "</Resources>") +
    EventXml("R1", 1,
      "<Time Reference=\"b\"/>"
      "<Resources><Resource><Role>Room</Role>"
      "<ResourceType Reference=\"Room\"/></Resource>"
      "<Resource Reference=\"T2\"><Role>Tp</Role></Resource></Resources>");
  std::string constraints = SplitConstraint("NotRequired", false,
                              "<Events><Event Reference=\"E4\"/>"
                              "</Events>",
                              4, 4, 1) +
    SplitConstraint("S", true, "<Events><Event Reference=\"S4\"/></Events>", 2,
      4, 1) +
    SplitConstraint("L1", true, "<Events><Event Reference=\"L4\"/></Events>", 1,
      1, 4) +
    SplitConstraint("L2", true,
      "<EventGroups><EventGroup Reference=\"GL\"/>"
      "</EventGroups>",
      2, 2, 2) +
    SplitConstraint("L3", false,
      "<Events><Event Reference=\"L4\"/>"
      "</Events>",
      4, 4, 1) +
    SplitConstraint("Empty1", true,
      "<Events><Event Reference=\"B3\"/>"
      "</Events>",
      3, 2, 1) +
    SplitConstraint("Empty2", true,
      "<Events><Event Reference=\"B2\"/>"
      "</Events>",
      1, 2, 0);
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  return ins;
}

/* The subevent names of one event's entry of the table. */
inline std::vector<std::string> Names(int eventIndex)
{
  std::vector<std::string> res;
  for( const std::vector<std::string> &rec : ip::subevents[eventIndex] )
    res.push_back(rec[0]);
  return res;
}

inline ZOR_EVENT Event(ZOR_INSTANCE ins, const char *id)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, id, &e)) << id;
  return e;
}

} // namespace ip_test

#endif

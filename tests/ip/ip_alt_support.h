/*
 * ip_alt_support.h - fixtures of the tests of the fix-and-optimize
 * variants without a caller: a small archive whose x variables the tests
 * can count by hand, models of its start variables (with y and w after
 * them), solutions forced onto chosen values, and the Sudoku model built
 * as the driver builds it.
 */
#ifndef ZOR_IP_ALT_SUPPORT_H
#define ZOR_IP_ALT_SUPPORT_H

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace ip_test {

/* Reads an archive held in text; archives live until the program ends,
   by design. */
inline ZOR_ARCHIVE AltArchiveFromText(const std::string &text)
{
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveReadFromString(text.c_str(), &archive, &ke, true, true);
  EXPECT_TRUE(ok) << (ke != NULL ? YatErrorString(ke) : "") << " at line "
                  << (ke != NULL ? YatErrorLineNum(ke) : 0) << "\n"
                  << text;
  return ok ? archive : NULL;
}

inline ZOR_ARCHIVE AltArchiveFromFile(const std::string &path)
{
  FILE *fp = fopen(path.c_str(), "r");
  EXPECT_NE(fp, (FILE *) NULL) << path;
  if( fp == NULL )
    return NULL;
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  fclose(fp);
  EXPECT_TRUE(ok) << path;
  return ok ? archive : NULL;
}

inline std::string AltMeta(const char *id)
{
  return std::string("<Name>") + id +
    "</Name><Required>true</Required>"
    "<Weight>1</Weight><CostFunction>Linear</CostFunction>";
}

/* Times a and b, time groups TG1 {a} and TG0 {}; teachers T1, T2 and the
   student S1; event groups G12 {E1, E2} and G1 {E1}.
     E1  duration 1, teacher slot (role T) preassigned T1;
     E2  duration 1, open teacher slot (role T);
     E3  duration 1, teacher slot (role T) preassigned T2.
   Constraints: AR assign resource on E2; AT assign time on G12; SP12 and
   SP1 spread events on G12 and on G1; LI limit idle times of T1.  The
   solution puts E1 and E3 at a and E2 at b, E2 without a teacher. */
inline std::string AltArchiveText()
{
  std::string times =
    "<TimeGroups><TimeGroup Id=\"TG1\"><Name>TG1</Name></TimeGroup>"
    "<TimeGroup Id=\"TG0\"><Name>TG0</Name></TimeGroup></TimeGroups>\n"
    "<Time Id=\"a\"><Name>a</Name><TimeGroups><TimeGroup Reference=\"TG1\"/>"
    "</TimeGroups></Time>\n<Time Id=\"b\"><Name>b</Name></Time>\n";
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Student\"><Name>Student</Name></ResourceType>"
    "</ResourceTypes>\n";
  for( const char *r : {"T1", "T2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/></Resource>\n";
  resources += "<Resource Id=\"S1\"><Name>S1</Name>"
               "<ResourceType Reference=\"Student\"/></Resource>\n";
  auto slot = [](const char *pre) {
    return std::string("<Resources><Resource") +
      (pre != NULL ? std::string(" Reference=\"") + pre + "\"" : "") +
      "><Role>T</Role><ResourceType Reference=\"Teacher\"/></Resource>"
      "</Resources>";
  };
  std::string events =
    "<EventGroups><EventGroup Id=\"G12\"><Name>G12</Name></EventGroup>"
    "<EventGroup Id=\"G1\"><Name>G1</Name></EventGroup></EventGroups>\n" +
    EventXml("E1", 1,
      slot("T1") +
        "<EventGroups><EventGroup Reference="
        "\"G12\"/><EventGroup Reference=\"G1\"/></EventGroups>") +
    EventXml("E2", 1,
      slot(NULL) +
        "<EventGroups><EventGroup Reference="
        "\"G12\"/></EventGroups>") +
    EventXml("E3", 1, slot("T2"));
  auto spread = [](const char *id, const char *group) {
    return std::string("<SpreadEventsConstraint Id=\"") + id + "\">" +
      AltMeta(id) + "<AppliesTo><EventGroups><EventGroup Reference=\"" + group +
      "\"/></EventGroups></AppliesTo><TimeGroups><TimeGroup "
      "Reference=\"TG1\"><Minimum>0</Minimum><Maximum>1</Maximum>"
      "</TimeGroup></TimeGroups></SpreadEventsConstraint>\n";
  };
  std::string constraints = "<AssignResourceConstraint Id=\"AR\">" +
    AltMeta("AR") +
    "<AppliesTo><Events><Event Reference=\"E2\"/></Events></AppliesTo>"
    "<Role>T</Role></AssignResourceConstraint>\n"
    "<AssignTimeConstraint Id=\"AT\">" +
    AltMeta("AT") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"G12\"/></EventGroups>"
    "</AppliesTo></AssignTimeConstraint>\n" +
    spread("SP12", "G12") + spread("SP1", "G1") +
    "<LimitIdleTimesConstraint Id=\"LI\">" + AltMeta("LI") +
    "<AppliesTo><Resources><Resource Reference=\"T1\"/></Resources>"
    "</AppliesTo><TimeGroups><TimeGroup Reference=\"TG1\"/></TimeGroups>"
    "<Minimum>0</Minimum><Maximum>0</Maximum></LimitIdleTimesConstraint>\n";
  std::string inst =
    zor_test::InstanceXml(times, resources, events, constraints);
  auto meet = [](const char *e, const char *t, const char *r) {
    return std::string("<Event Reference=\"") + e +
      "\"><Duration>1"
      "</Duration><Time Reference=\"" +
      t + "\"/>" +
      (r != NULL ? std::string("<Resources><Resource Reference=\"") + r +
            "\"><Role>T</Role></Resource></Resources>" :
                   "") +
      "</Event>";
  };
  return "<HighSchoolTimetableArchive Id=\"X\"><Instances>" + inst +
    "</Instances><SolutionGroups><SolutionGroup Id=\"G\"><MetaData>"
    "<Contributor>c</Contributor><Date>d</Date><Description>y"
    "</Description></MetaData><Solution Reference=\"I\"><Events>" +
    meet("E1", "a", "T1") + meet("E2", "b", NULL) + meet("E3", "a", "T2") +
    "</Events></Solution></SolutionGroup></SolutionGroups>"
    "</HighSchoolTimetableArchive>\n";
}

inline ZOR_SOLN AltSoln()
{
  static ZOR_ARCHIVE archive = AltArchiveFromText(AltArchiveText());
  if( archive == NULL )
    return NULL;
  return ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0);
}

inline ZOR_INSTANCE AltInstance()
{
  ZOR_SOLN s = AltSoln();
  return s == NULL ? NULL : ZorSolnInstance(s);
}

/* Enters a strategy on ins (and s) with default settings but for the
   settings given, and makes the subevent tables. */
inline void AltEnter(ZOR_INSTANCE ins, ZOR_SOLN s, const Config &cfg)
{
  ResetIp();
  ip::clearStructures();
  ip::enterStrategy(ins, s, cfg);
  StdoutOf([] {
    ip::generateSubevents();
    ip::generateSubeventsTimeStarts();
  });
}

/* The positions of the x variables whose name satisfies pred. */
template <typename P> std::vector<int> XWhere(P pred)
{
  std::vector<int> res;
  for( size_t i = 0; i < ip::x.size(); i++ )
    if( pred(ip::x[i].get(mip::StringAttr::VarName)) )
      res.push_back((int) i);
  return res;
}

/* The positions of the variables of list that are free (bounds 0 and 1;
   a fixed variable has equal bounds). */
inline std::vector<int> FreeOf(const std::vector<mip::Var> &list)
{
  std::vector<int> res;
  for( size_t i = 0; i < list.size(); i++ )
  {
    double lb = list[i].get(mip::DoubleAttr::LB);
    double ub = list[i].get(mip::DoubleAttr::UB);
    if( lb == 0.0 && ub == 1.0 )
      res.push_back((int) i);
    else
      EXPECT_EQ(lb, ub) << list[i].get(mip::StringAttr::VarName);
  }
  return res;
}

/* Gives every variable of the model the solution value of value(var)
   by a solve with the bounds fixed there, then puts the bounds back. */
template <typename V> void SolveAt(mip::Model *model, V value)
{
  std::vector<mip::Var> vars = model->getVars();
  std::vector<std::pair<double, double>> bounds;
  for( mip::Var &v : vars )
  {
    bounds.push_back({v.get(mip::DoubleAttr::LB), v.get(mip::DoubleAttr::UB)});
    double val = value(v);
    v.set(mip::DoubleAttr::LB, val);
    v.set(mip::DoubleAttr::UB, val);
  }
  model->optimize();
  ASSERT_EQ(model->get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  for( size_t i = 0; i < vars.size(); i++ )
  {
    vars[i].set(mip::DoubleAttr::LB, bounds[i].first);
    vars[i].set(mip::DoubleAttr::UB, bounds[i].second);
  }
}

/* The Sudoku archive's first solution, copied, or NULL. */
inline ZOR_SOLN SudokuSoln()
{
  static ZOR_ARCHIVE archive =
    AltArchiveFromFile(zor_test::XhsttPath("ArtificialSudoku4x4.xml"));
  if( archive == NULL )
    return NULL;
  return ZorSolnCopy(ZorSolnGroupSoln(ZorArchiveSolnGroup(archive, 0), 0));
}

/* The whole model of s in the infeasible phase, as the driver builds
   it, with the start of s loaded when start is set. */
inline void BuildSudokuModel(ZOR_SOLN s, mip::Model *model, bool start)
{
  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = 0;
  cfg.setPresenceFlags(ZorSolnInstance(s));
  ip::enterStrategy(ZorSolnInstance(s), s, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  StdoutOf([&] {
    ip::buildModel(model);
    if( start )
      ip::loadSolution(s, model);
  });
}

} // namespace ip_test

#endif

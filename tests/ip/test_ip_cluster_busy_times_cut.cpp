/*
 * test_ip_cluster_busy_times_cut.cpp - the cluster busy times cut of the
 * linear relaxation: the day length, the right sides of directly named
 * resources, the work terms of grouped ones, which constraints get rows,
 * and the instances without a usable day.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

const char *kSkipMessage =
  "Skipping cluster busy times cut: could not "
  "identify number of times per day (TimeGroups related to Days are "
  "absent).\n";

std::string ClusterConstraint(const std::string &id, bool required,
  const std::string &appliesTo, const std::vector<std::string> &groups)
{
  std::string tgs;
  for( const std::string &g : groups )
    tgs += "<TimeGroup Reference=\"" + g + "\"/>";
  return "<ClusterBusyTimesConstraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>1</Weight><CostFunction>Linear</CostFunction><AppliesTo>" +
    appliesTo + "</AppliesTo><TimeGroups>" + tgs +
    "</TimeGroups>"
    "<Minimum>0</Minimum><Maximum>5</Maximum></ClusterBusyTimesConstraint>\n";
}

std::string Resources(const std::vector<std::string> &ids)
{
  std::string res = "<Resources>";
  for( const std::string &id : ids )
    res += "<Resource Reference=\"" + id + "\"/>";
  return res + "</Resources>";
}

const std::string kGroupAndDirect = "<ResourceGroups><ResourceGroup "
                                    "Reference=\"RG\"/></ResourceGroups>" +
  Resources({"R7", "R12", "R0"});
const std::vector<std::string> kAllDays = {"D1", "D2", "D3", "D4", "D5"};

/* Days: with days, D1 of 5 times and D2 .. D5 of 6 (29 times in all),
   and the ordinary group ALL of every time; without days three times
   in the ordinary group ALL, and, with emptyDays, Days D1 and D2 that
   no time names.  Teachers G1 (group RG), R7, R12 and R0; events EW
   (duration 2, preassigned G1), EO (duration 1, an open teacher slot),
   E7 (7, preassigned R7) and E12a, E12b (6 each, preassigned R12). */
ZOR_INSTANCE CutInstance(bool days, bool emptyDays,
  const std::string &constraints)
{
  static std::map<std::string, ZOR_INSTANCE> *made =
    new std::map<std::string, ZOR_INSTANCE>();
  std::string key =
    std::to_string(days) + std::to_string(emptyDays) + constraints;
  auto it = made->find(key);
  if( it != made->end() )
    return it->second;
  std::string times = "<TimeGroups>";
  if( days || emptyDays )
    for( const std::string &d : kAllDays )
      if( days || d == "D1" || d == "D2" )
        times += "<Day Id=\"" + d + "\"><Name>" + d + "</Name></Day>";
  times += "<TimeGroup Id=\"ALL\"><Name>ALL</Name></TimeGroup>"
           "</TimeGroups>\n";
  int dayLength[] = {5, 6, 6, 6, 6};
  for( int d = 0; d < (days ? 5 : 1); d++ )
    for( int i = 0; i < (days ? dayLength[d] : 3); i++ )
    {
      std::string t = "t" + std::to_string(d + 1) + "_" + std::to_string(i);
      times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name>" +
        (days ? "<Day Reference=\"" + kAllDays[d] + "\"/>" : "") +
        "<TimeGroups><TimeGroup Reference=\"ALL\"/></TimeGroups></Time>\n";
    }
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>"
    "<ResourceGroups><ResourceGroup Id=\"RG\"><Name>RG</Name>"
    "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>\n";
  for( const char *r : {"G1", "R7", "R12", "R0"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/>" +
      (r[0] == 'G' ? "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
                     "</ResourceGroups>" :
                     "") +
      "</Resource>\n";
  std::string events = EventXml("EW", 2, Resources({"G1"})) +
    EventXml("EO", 1, "<Resources>" + TeacherSlot("T") + "</Resources>") +
    EventXml("E7", 7, Resources({"R7"})) +
    EventXml("E12a", 6, Resources({"R12"})) +
    EventXml("E12b", 6, Resources({"R12"}));
  ZOR_INSTANCE ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  (*made)[key] = ins;
  return ins;
}

class IpRelaxationCut : public ::testing::Test {
protected:
  /* Enters on ins in the given phase with the presence flag, makes the
     subevents and the u, w and p variables the cut reads. */
  void Build(ZOR_INSTANCE ins, bool feasible, bool flag = true)
  {
    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = feasible ? 1 : 0;
    cfg.hasClusterBusyTimes = flag ? 1 : 0;
    StdoutOf([&] {
      ip::enterStrategy(ins, NULL, cfg);
      ip::generateSubevents();
      ip::generateSubeventsTimeStarts();
    });
    ip::uVar(&model_);
    ip::wVar(&model_);
    ip::pVar(&model_);
    model_.update();
  }

  std::vector<std::string> Rows() const
  {
    return RowsNamed(model_, ip::clusterBusyTimesCut, "");
  }

  /* "+1 p(r,D1) ... +1 p(r,Dn)" over the given groups. */
  static std::string Busy(const std::string &r,
    const std::vector<std::string> &groups)
  {
    std::string res;
    for( const std::string &g : groups )
      res += " +1 p(" + r + "," + g + ")";
    return res;
  }

  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }

  mip::Model model_{QuietEnv()};
};

/* Days of 5 and 6 times: T = 6.  A grouped resource's work is its
   preassigned subevents' durations over 6; the open slot of EO, which G1
   could fill, adds nothing.  Directly named resources get the ceiling of
   their preassigned times over 6.  The constraint over three of the days,
   the one over the ordinary group of every time and the required one in
   the feasible phase get no row. */
TEST_F(IpRelaxationCut, RowsOfThePricedConstraints)
{
  std::string constraints =
    ClusterConstraint("CAll", false, kGroupAndDirect, kAllDays) +
    ClusterConstraint("CThree", false, kGroupAndDirect, {"D1", "D2", "D3"}) +
    ClusterConstraint("COrdinary", false, kGroupAndDirect, {"ALL"}) +
    ClusterConstraint("CReq", true, Resources({"R7"}), kAllDays);
  Build(CutInstance(true, false, constraints), true);
  std::string out = StdoutOf([&] { ip::clusterBusyTimesCutConstr(&model_); });
  EXPECT_EQ("", out);

  /* G1's work: d/6 per subevent of EW, none of EO */
  std::string g1 = "clusterBusyTimesCut(CAll,G1):" + Busy("G1", kAllDays);
  int ew = 0;
  for( const std::vector<std::string> &rec : ip::subevents[ew] )
  {
    char buf[64];
    snprintf(buf, sizeof buf, " %+g ", -atof(rec[2].c_str()) / 6.0);
    g1 += buf + ip::varName("u", {rec[0]});
  }
  g1 += " >= 0";
  EXPECT_NE(std::string::npos, g1.find("-0.333333 u(EW|2|1)")) << g1;
  std::vector<std::string> expected = {g1,
    "clusterBusyTimesCut(CAll,R7):" + Busy("R7", kAllDays) + " >= 2",
    "clusterBusyTimesCut(CAll,R12):" + Busy("R12", kAllDays) + " >= 2",
    "clusterBusyTimesCut(CAll,R0):" + Busy("R0", kAllDays) + " >= 0"};
  EXPECT_EQ(expected, Rows());
}

/* The phase decides which constraints are cut: in the infeasible phase
   the required one alone. */
TEST_F(IpRelaxationCut, InfeasiblePhaseCutsTheRequired)
{
  std::string constraints =
    ClusterConstraint("CAll", false, kGroupAndDirect, kAllDays) +
    ClusterConstraint("CReq", true, Resources({"R7"}), kAllDays);
  Build(CutInstance(true, false, constraints), false);
  ip::clusterBusyTimesCutConstr(&model_);
  EXPECT_EQ(std::vector<std::string>({"clusterBusyTimesCut(CReq,R7):" +
              Busy("R7", kAllDays) + " >= 2"}),
    Rows());
}

/* Without the presence flag nothing is cut and nothing printed. */
TEST_F(IpRelaxationCut, PresenceFlagClear)
{
  Build(CutInstance(false, false,
          ClusterConstraint("C1", false, Resources({"R7"}), {"ALL"})),
    true, false);
  EXPECT_EQ("", StdoutOf([&] { ip::clusterBusyTimesCutConstr(&model_); }));
  EXPECT_TRUE(Rows().empty());
}

/* No Day time group, or Days without times: the message once at the first
   priced constraint and no row, also for a later constraint that a day
   would not matter to; with no priced constraint, no message. */
TEST_F(IpRelaxationCut, NoUsableDay)
{
  std::string two = ClusterConstraint("C1", false, Resources({"R7"}), {"ALL"}) +
    ClusterConstraint("C2", false, Resources({"R12"}), {"ALL"});
  for( bool emptyDays : {false, true} )
  {
    SCOPED_TRACE(emptyDays ? "empty days" : "no days");
    Build(CutInstance(false, emptyDays, two), true);
    EXPECT_EQ(kSkipMessage,
      StdoutOf([&] { ip::clusterBusyTimesCutConstr(&model_); }));
    EXPECT_TRUE(Rows().empty());
    model_ = mip::Model(QuietEnv());

    Build(CutInstance(false, emptyDays, two), false);
    EXPECT_EQ("", StdoutOf([&] { ip::clusterBusyTimesCutConstr(&model_); }));
    model_ = mip::Model(QuietEnv());
  }
}

/* The resource twin: one resource, every constraint whatever the phase
   and the flag, and the same rules for the days. */
TEST_F(IpRelaxationCut, ResourceTwin)
{
  std::string constraints =
    ClusterConstraint("CAll", false, kGroupAndDirect, kAllDays) +
    ClusterConstraint("CThree", false, kGroupAndDirect, {"D1", "D2", "D3"}) +
    ClusterConstraint("CReq", true, Resources({"R7"}), kAllDays);
  Build(CutInstance(true, false, constraints), true, false);
  ip::clusterBusyTimesCutConstrP(&model_, "R7");
  EXPECT_EQ(
    std::vector<std::string>(
      {"clusterBusyTimesCut(CAll,R7):" + Busy("R7", kAllDays) + " >= 2",
        "clusterBusyTimesCut(CReq,R7):" + Busy("R7", kAllDays) + " >= 2"}),
    Rows());
}

} // namespace

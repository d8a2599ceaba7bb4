/*
 * test_ip_model_names.cpp - every name a row builder asks for is one a
 * variable builder made: the whole model builds without a missing
 * variable under every combination of the formulation options, in both
 * phases, on a small instance that holds every constraint kind and on
 * published archives.
 */
#include <gtest/gtest.h>

#include <string>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"
#include "tests/support/xhstt_data.h"

namespace {

using namespace ip_test;

std::string Constraint(const std::string &kind, const std::string &id,
  bool required, const std::string &cost, const std::string &appliesTo,
  const std::string &tail)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>2</Weight><CostFunction>" +
    cost + "</CostFunction><AppliesTo>" + appliesTo + "</AppliesTo>" + tail +
    "</" + kind + "Constraint>\n";
}

/* Times t1 .. t6 in the Days D1 (t1 .. t3) and D2 (t4 .. t6), and the
   plain time group G (t2 .. t4); teachers T1, T2 (group TG) and a room
   M1; events E1 (duration 2, an open teacher slot and a room slot
   preassigned M1), E2 (duration 1, a teacher slot preassigned T1) and E3
   (duration 1, an open teacher slot), E1 and E2 in the event group EG;
   one constraint or more of every kind, required and not, under every
   cost function. */
ZOR_INSTANCE EveryKindInstance()
{
  // The instance is read once and kept in this static for every later call, so each call returns
  // the same pointer; the test below relies on that when it compares named.second with
  // EveryKindInstance().
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  // The Days and G are declared with no members; each Time below joins its groups by referencing
  // them.
  std::string times =
    "<TimeGroups><Day Id=\"D1\"><Name>D1</Name></Day>"
    "<Day Id=\"D2\"><Name>D2</Name></Day>"
    "<TimeGroup Id=\"G\"><Name>G</Name></TimeGroup></TimeGroups>\n";
  // Each time references D1 when i <= 3 and D2 otherwise, and only i = 2, 3, 4 also list G; for
  // example, t4 lands in D2 and G.
  for( int i = 1; i <= 6; i++ )
  {
    std::string t = "t" + std::to_string(i);
    times += "<Time Id=\"" + t + "\"><Name>" + t + "</Name><Day Reference=\"" +
      (i <= 3 ? "D1" : "D2") + "\"/>" +
      (i >= 2 && i <= 4 ? "<TimeGroups>"
                          "<TimeGroup Reference=\"G\"/></TimeGroups>" :
                          "") +
      "</Time>\n";
  }
  std::string resources =
    "<ResourceTypes>"
    "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
    "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
    "</ResourceTypes><ResourceGroups><ResourceGroup Id=\"TG\"><Name>TG"
    "</Name><ResourceType Reference=\"Teacher\"/></ResourceGroup>"
    "</ResourceGroups>\n";
  // Both teachers join TG. M1 joins no group and is the only Room resource.
  for( const char *r : {"T1", "T2"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/><ResourceGroups>"
      "<ResourceGroup Reference=\"TG\"/></ResourceGroups></Resource>\n";
  resources += "<Resource Id=\"M1\"><Name>M1</Name><ResourceType "
               "Reference=\"Room\"/></Resource>\n";
  // The teacher slot has a role and no preassigned resource; E1 and E3 reuse it, so both have an
  // open teacher slot.
  const std::string open = "<Resource><Role>Teacher</Role><ResourceType "
                           "Reference=\"Teacher\"/></Resource>";
  const std::string inEG = "<EventGroups><EventGroup Reference=\"EG\"/>"
                           "</EventGroups>";
  // EG is declared empty, and E1 and E2 join it through inEG inside their own event elements.
  std::string events = "<EventGroups><EventGroup Id=\"EG\"><Name>EG</Name>"
                       "</EventGroup></EventGroups>\n" +
    EventXml("E1", 2,
      "<Resources>" + open +
        "<Resource Reference=\"M1\">"
        "<Role>Room</Role><ResourceType Reference=\"Room\"/></Resource>"
        "</Resources>" +
        inEG) +
    EventXml("E2", 1,
      "<Resources><Resource Reference=\"T1\"><Role>Teacher"
      "</Role><ResourceType Reference=\"Teacher\"/></Resource></Resources>" +
        inEG) +
    EventXml("E3", 1, "<Resources>" + open + "</Resources>");
  // e13 names just the events with an open teacher slot, which is what the AssignResource and
  // PreferResources constraints with role Teacher apply to.
  const std::string e13 = "<Events><Event Reference=\"E1\"/>"
                          "<Event Reference=\"E3\"/></Events>";
  const std::string all =
    "<Events><Event Reference=\"E1\"/>"
    "<Event Reference=\"E2\"/><Event Reference=\"E3\"/></Events>";
  const std::string eg = "<EventGroups><EventGroup Reference=\"EG\"/>"
                         "</EventGroups>";
  const std::string tg = "<ResourceGroups><ResourceGroup Reference=\"TG\"/>"
                         "</ResourceGroups>";
  const std::string t1 = "<Resources><Resource Reference=\"T1\"/></Resources>";
  const std::string days = "<TimeGroups><TimeGroup Reference=\"D1\"/>"
                           "<TimeGroup Reference=\"D2\"/></TimeGroups>";
  // Limit idle times and limit workload each get a required member (LI, LR) beside non-required
  // ones. Under the penalty gate a required constraint yields rows in both phases, while a
  // non-required one is skipped when infeasible, so the row check below can expect these rows
  // under every combination.
  std::string constraints = Constraint("AssignResource", "AR", true, "Linear",
                              e13, "<Role>Teacher</Role>") +
    Constraint("AssignTime", "AT", true, "Linear", all, "") +
    Constraint("SplitEvents", "SE", false, "Step",
      "<Events><Event "
      "Reference=\"E1\"/></Events>",
      "<MinimumDuration>1</MinimumDuration>"
      "<MaximumDuration>2</MaximumDuration><MinimumAmount>1</MinimumAmount>"
      "<MaximumAmount>2</MaximumAmount>") +
    Constraint("DistributeSplitEvents", "DS", false, "Linear",
      "<Events>"
      "<Event Reference=\"E1\"/></Events>",
      "<Duration>1</Duration>"
      "<Minimum>0</Minimum><Maximum>1</Maximum>") +
    Constraint("PreferResources", "PR", false, "Quadratic", e13,
      t1 + "<Role>Teacher</Role>") +
    Constraint("PreferTimes", "PT", false, "Linear", all,
      "<Times><Time Reference=\"t1\"/><Time Reference=\"t2\"/>"
      "<Time Reference=\"t4\"/></Times>") +
    Constraint("AvoidSplitAssignments", "AS", false, "Linear", eg,
      "<Role>Teacher</Role>") +
    Constraint("SpreadEvents", "SP", false, "Quadratic", eg,
      "<TimeGroups><TimeGroup Reference=\"D1\"><Minimum>0</Minimum>"
      "<Maximum>1</Maximum></TimeGroup><TimeGroup Reference=\"D2\">"
      "<Minimum>0</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>") +
    Constraint("LinkEvents", "LE", true, "Linear", eg, "") +
    Constraint("OrderEvents", "OE", false, "Step",
      "<EventPairs><EventPair>"
      "<FirstEvent Reference=\"E2\"/><SecondEvent Reference=\"E3\"/>"
      "<MinSeparation>0</MinSeparation><MaxSeparation>2</MaxSeparation>"
      "</EventPair></EventPairs>",
      "") +
    Constraint("AvoidClashes", "AC", true, "Linear",
      tg +
        "<Resources>"
        "<Resource Reference=\"M1\"/></Resources>",
      "") +
    Constraint("AvoidUnavailableTimes", "AU", false, "Quadratic", t1,
      "<Times><Time Reference=\"t6\"/></Times>") +
    Constraint("LimitIdleTimes", "LI", true, "Linear", tg,
      days + "<Minimum>0</Minimum><Maximum>0</Maximum>") +
    Constraint("LimitIdleTimes", "LG", false, "Quadratic", t1,
      "<TimeGroups><TimeGroup Reference=\"G\"/></TimeGroups>"
      "<Minimum>0</Minimum><Maximum>0</Maximum>") +
    Constraint("LimitIdleTimes", "LS", false, "Step", tg,
      days + "<Minimum>1</Minimum><Maximum>2</Maximum>") +
    Constraint("ClusterBusyTimes", "CB", false, "Step", t1,
      days + "<Minimum>0</Minimum><Maximum>1</Maximum>") +
    Constraint("LimitBusyTimes", "LB", false, "Quadratic", tg,
      "<TimeGroups><TimeGroup Reference=\"D1\"/><TimeGroup Reference=\"G\"/>"
      "</TimeGroups><Minimum>1</Minimum><Maximum>2</Maximum>") +
    Constraint("LimitWorkload", "LW", false, "Step", tg,
      "<Minimum>1</Minimum><Maximum>2</Maximum>") +
    Constraint("LimitWorkload", "LR", true, "Linear", t1,
      "<Minimum>0</Minimum><Maximum>3</Maximum>");
  // A read failure is left to MustRead. The cached value is set only after a complete build of the
  // XML.
  ins = zor_test::MustRead(
    zor_test::InstanceXml(times, resources, events, constraints));
  return ins;
}

/* The five formulation options, each 0 or 1 by one bit of mask. */
Config Options(int mask, bool feasible)
{
  // Bit k of mask turns on option k; for example, mask 5 (binary 00101) sets AC and LIT and clears
  // LE, networkflow and cuts.
  Config cfg;
  cfg.formAlternativeAC = (mask >> 0) & 1;
  cfg.formAlternativeLE = (mask >> 1) & 1;
  cfg.formAlternativeLIT = (mask >> 2) & 1;
  cfg.formNetworkflow = (mask >> 3) & 1;
  cfg.formCuts = (mask >> 4) & 1;
  // isFeasible picks the phase that BuildWhole builds.
  cfg.isFeasible = feasible ? 1 : 0;
  return cfg;
}

// This text is used both as the scoped trace and as the failure message. For mask 5, infeasible,
// it gives "AC 1 LE 0 LIT 1 networkflow 0 cuts 0, infeasible".
std::string OptionsText(const Config &cfg)
{
  return "AC " + std::to_string(cfg.formAlternativeAC) + " LE " +
    std::to_string(cfg.formAlternativeLE) + " LIT " +
    std::to_string(cfg.formAlternativeLIT) + " networkflow " +
    std::to_string(cfg.formNetworkflow) + " cuts " +
    std::to_string(cfg.formCuts) +
    (cfg.isFeasible ? ", feasible" : ", infeasible");
}

/* Builds the whole model of ins under cfg as the model driver does;
   a failure of the layer fails the test with its message.  True when the
   model got limit idle times and limit workload rows. */
bool BuildWhole(ZOR_INSTANCE ins, Config cfg)
{
  SCOPED_TRACE(OptionsText(cfg));
  // Globals and structures are cleared first, so nothing from the previous combination reaches
  // this build.
  ResetIp();
  ip::clearStructures();
  // Presence flags go into this copy of cfg before enterStrategy receives it.
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, NULL, cfg);
  // alternativeAC is computed only after enterStrategy has taken the configuration.
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Model model(QuietEnv());
  try
  {
    // The build's printed output is taken by StdoutOf and not inspected.
    StdoutOf([&] { ip::buildModel(&model); });
  }
  catch( const mip::SolverError &e )
  {
    // The error is recorded as a non-fatal failure, so the remaining option combinations still
    // build and report.
    ADD_FAILURE() << e.getMessage();
  }
  // This is read before clearStructures, which empties these row lists.
  bool res = !ip::limitIdleTimesUB.empty() && !ip::limitWorkloadUB.empty();
  ip::clearStructures();
  // The state is reset again after the build, so the next test starts clean.
  ResetIp();
  return res;
}

TEST(IpModelNames, EveryOptionCombinationBuilds)
{
  // The sudoku archive is added only when XhsttFileAbsentReason returns no reason; otherwise only
  // the built-in instance runs.
  std::vector<std::pair<std::string, ZOR_INSTANCE>> instances = {
    {"every kind", EveryKindInstance()}};
  const char *sudoku = "ArtificialSudoku4x4.xml";
  if( zor_test::XhsttFileAbsentReason(sudoku).empty() )
    instances.push_back({sudoku, zor_test::XhsttInstance(sudoku)});
  for( const auto &named : instances )
  {
    SCOPED_TRACE(named.first);
    ASSERT_NE(named.second, nullptr);
    // 32 masks cover every setting of the five option bits, and each one runs in both phases: 64
    // builds per instance.
    for( int mask = 0; mask < 32; mask++ )
      for( bool feasible : {false, true} )
      {
        bool rows = BuildWhole(named.second, Options(mask, feasible));
        // The row check applies only to the built-in instance, which is known to hold both kinds;
        // the comparison is by pointer and works because EveryKindInstance caches.
        if( named.second == EveryKindInstance() )
        {
          EXPECT_TRUE(rows) << OptionsText(Options(mask, feasible));
        }
      }
  }
}

// The returned row flag is ignored here; a solver error during either build is the only thing that
// fails this test.
TEST(IpModelNames, BrazilBuildsWithDefaultsAndAllOptionsOff)
{
  const char *file = "BrazilInstance1.xml";
  ZOR_SKIP_WITHOUT_XHSTT_FILE(file);
  ZOR_INSTANCE ins = zor_test::XhsttInstance(file);
  ASSERT_NE(ins, nullptr);
  for( bool feasible : {false, true} )
  {
    // A default-constructed Config keeps its own option defaults, and only the phase is set, to
    // compare with Options(0, ...), where every option is off.
    Config defaults;
    defaults.isFeasible = feasible ? 1 : 0;
    BuildWhole(ins, defaults);
    BuildWhole(ins, Options(0, feasible));
  }
}

} // namespace

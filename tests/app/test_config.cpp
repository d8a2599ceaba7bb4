/*
 * test_config.cpp - the run's settings: defaults, option parsing and its
 * refusals, the usage text and the run's clock.
 *
 * The parsing rules are checked through Config::parseArguments, which does
 * the work of setParameters without printing or exiting; the messages and
 * exit statuses of the program itself are checked by test_main.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config.h"

namespace {

/* Parse args (the program name is added in front). */
Config::ParseResult Parse(Config &config, const std::vector<std::string> &args,
  std::string *bad = nullptr, std::string *message = nullptr)
{
  std::vector<const char *> argv;
  argv.push_back("zor");
  for( const std::string &a : args )
    argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return config.parseArguments((int) args.size() + 1, argv.data(), bad,
    message);
}

struct IntOption {
  const char *name;
  int Config::*field;
  int defaultValue;
};
struct DoubleOption {
  const char *name;
  double Config::*field;
  double defaultValue;
};
struct TextOption {
  const char *name;
  std::string Config::*field;
  const char *defaultValue;
  const char *otherValue; /* another name the option accepts */
};

const IntOption kIntOptions[] = {
  {"-seed", &Config::seed, 1},
  {"-threads", &Config::threads, 1},
  {"-time_limit", &Config::timeLimit, 10000},
  {"-alg_timelimit", &Config::algTimelimit, 10000},
  {"-form_timelimit", &Config::formTimelimit, 100000},
  {"-lb", &Config::lb, 0},
  {"-bl_max", &Config::blMax, 1000000},
  {"-sa_max", &Config::saMax, 10000},
  {"-sa_reheats", &Config::saReheats, 99999999},
  {"-ils_max", &Config::ilsMax, 10000},
  {"-ils_iters", &Config::ilsIters, 99999999},
  {"-ils_pertini", &Config::ilsPertini, 1},
  {"-ils_pertmax", &Config::ilsPertmax, 10},
  {"-ga_iter", &Config::gaIter, 99999999},
  {"-ga_popsize", &Config::gaPopsize, 5},
  {"-vns_max", &Config::vnsMax, 5000},
  {"-lahc_l", &Config::lahcL, 500},
  {"-lahc_max", &Config::lahcMax, 500000},
  {"-lahc_s", &Config::lahcS, 10},
  {"-form_lambda", &Config::formLambda, 0},
  {"-form_networkflow", &Config::formNetworkflow, 1},
  {"-form_alternativeLIT", &Config::formAlternativeLIT, 1},
  {"-form_alternativeLE", &Config::formAlternativeLE, 1},
  {"-form_alternativeAC", &Config::formAlternativeAC, 1},
  {"-form_cutinfeasiblesubevents", &Config::formCutinfeasiblesubevents, 1},
  {"-form_presolve", &Config::formPresolve, 0},
  {"-form_cuts", &Config::formCuts, 1},
  {"-form_isize", &Config::formIsize, 9},
  {"-formfixopt_addrelatedresources", &Config::formfixoptAddrelatedresources,
    1},
  {"-formfixopt_addlinkeventsresources",
    &Config::formfixoptAddlinkeventsresources, 1},
  {"-formfixopt_nresources", &Config::formfixoptNresources, 5},
  {"-formfixopt_optinarow", &Config::formfixoptOptinarow, 5},
};

const DoubleOption kDoubleOptions[] = {
  {"-sa_tempini", &Config::saTempini, 1.0},
  {"-sa_tempmin", &Config::saTempmin, 0.1},
  {"-sa_alpha", &Config::saAlpha, 0.97},
  {"-ga_probcross", &Config::gaProbcross, 0.2},
  {"-ga_probswap", &Config::gaProbswap, 0.01},
  {"-ga_probmut", &Config::gaProbmut, 0.1},
  {"-vns_alpha", &Config::vnsAlpha, 1.0},
  {"-formfixopt_minviolation", &Config::formfixoptMinviolation, 1000000.0},
};

/* -xml is required and -sol derived, so they are tested on their own. */
const TextOption kTextOptions[] = {
  {"-initial_soln", &Config::initialSoln, "ZOR", "LOAD"},
  {"-algorithm", &Config::algorithm, "SVNS", "MA"},
  {"-formulation", &Config::formulation, "FIXOPT", "CG2"},
};

/* The int options that are switches: 0 or 1 only. */
const char *const kSwitches[] = {"-form_networkflow", "-form_alternativeLIT",
  "-form_alternativeLE", "-form_alternativeAC", "-form_cutinfeasiblesubevents",
  "-form_presolve", "-form_cuts", "-formfixopt_addrelatedresources",
  "-formfixopt_addlinkeventsresources"};

bool IsSwitch(const char *name)
{
  for( const char *s : kSwitches )
    if( std::string(s) == name )
      return true;
  return false;
}

/* Every option's field holds its default, except the one named by except
   (when not null), which must hold the value given. */
void ExpectDefaultsExcept(const Config &c, const char *except, int intValue,
  double doubleValue, const char *textValue)
{
  for( const IntOption &o : kIntOptions )
  {
    bool set = except != nullptr && std::string(except) == o.name;
    EXPECT_EQ(c.*o.field, set ? intValue : o.defaultValue) << o.name;
  }
  for( const DoubleOption &o : kDoubleOptions )
  {
    bool set = except != nullptr && std::string(except) == o.name;
    EXPECT_EQ(c.*o.field, set ? doubleValue : o.defaultValue) << o.name;
  }
  for( const TextOption &o : kTextOptions )
  {
    bool set = except != nullptr && std::string(except) == o.name;
    EXPECT_EQ(c.*o.field, set ? textValue : o.defaultValue) << o.name;
  }
}

} /* namespace */

TEST(ConfigDefaults, EveryFieldStartsAtItsDefault)
{
  time_t before = time(nullptr);
  Config c;
  time_t after = time(nullptr);

  ExpectDefaultsExcept(c, nullptr, 0, 0.0, nullptr);
  EXPECT_EQ(c.xml, "");
  EXPECT_EQ(c.sol, "");
  EXPECT_EQ(c.esMu, 5);
  EXPECT_EQ(c.esLambda, 25);
  EXPECT_EQ(c.isFeasible, 1);
  const int Config::*flags[] = {
    &Config::hasAssignResource,
    &Config::hasAssignTime,
    &Config::hasPreferResources,
    &Config::hasPreferTimes,
    &Config::hasSplitEvents,
    &Config::hasSpreadEvents,
    &Config::hasDistributeSplitEvents,
    &Config::hasOrderEvents,
    &Config::hasAvoidClashes,
    &Config::hasLinkEvents,
    &Config::hasLimitIdleTimes,
    &Config::hasLimitBusyTimes,
    &Config::hasClusterBusyTimes,
    &Config::hasLimitWorkload,
    &Config::hasAvoidSplitAssignments,
    &Config::hasAvoidUnavailableTimes,
  };
  for( size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); i++ )
    EXPECT_EQ(c.*flags[i], 0) << "presence flag " << i;
  EXPECT_GE(c.startTime, (int) before);
  EXPECT_LE(c.startTime, (int) after);
}

/* Each option sets its own field and no other one. */
TEST(ConfigOptions, EachOptionSetsOnlyItsField)
{
  for( const IntOption &o : kIntOptions )
  {
    Config c;
    int v = IsSwitch(o.name) ? 1 - o.defaultValue : 42;
    ASSERT_EQ(
      Parse(c, {"-xml=a.xml", std::string(o.name) + "=" + std::to_string(v)}),
      Config::CONFIG_OK)
      << o.name;
    ExpectDefaultsExcept(c, o.name, v, 0.0, nullptr);
  }
  for( const DoubleOption &o : kDoubleOptions )
  {
    Config c;
    ASSERT_EQ(Parse(c, {"-xml=a.xml", std::string(o.name) + "=0.625"}),
      Config::CONFIG_OK)
      << o.name;
    ExpectDefaultsExcept(c, o.name, 0, 0.625, nullptr);
  }
  for( const TextOption &o : kTextOptions )
  {
    Config c;
    ASSERT_EQ(
      Parse(c, {"-xml=a.xml", std::string(o.name) + "=" + o.otherValue}),
      Config::CONFIG_OK)
      << o.name;
    ExpectDefaultsExcept(c, o.name, 0, 0.0, o.otherValue);
  }
}

/* The conversions follow sscanf's "%d", "%lf" and "%s". */
TEST(ConfigOptions, ValuesConvertLikeSscanf)
{
  struct {
    const char *arg;
    int Config::*field;
    int expected;
  } ints[] = {
    {"-seed= 7", &Config::seed, 7},
    {"-seed=\t 8", &Config::seed, 8},
    {"-seed=5x", &Config::seed, 5},
    {"-seed=+3", &Config::seed, 3},
    {"-seed=-4", &Config::seed, -4},
    {"-seed=007", &Config::seed, 7},
    {"-seed=0x10", &Config::seed, 0},
    {"-seed=12.9", &Config::seed, 12},
    {"-seed=2147483647", &Config::seed, INT_MAX},
    {"-seed=-2147483648", &Config::seed, INT_MIN},
    {"-lb=-5", &Config::lb, -5},
  };
  for( const auto &t : ints )
  {
    Config c;
    ASSERT_EQ(Parse(c, {"-xml=a.xml", t.arg}), Config::CONFIG_OK) << t.arg;
    EXPECT_EQ(c.*t.field, t.expected) << t.arg;
  }

  struct {
    const char *arg;
    double Config::*field;
    double expected;
  } doubles[] = {
    {"-sa_tempini=2", &Config::saTempini, 2.0},
    {"-formfixopt_minviolation=2.5", &Config::formfixoptMinviolation, 2.5},
    {"-sa_alpha=.5x", &Config::saAlpha, 0.5},
    {"-sa_alpha= -1e-3", &Config::saAlpha, -0.001},
    {"-vns_alpha=3e2", &Config::vnsAlpha, 300.0},
  };
  for( const auto &t : doubles )
  {
    Config c;
    ASSERT_EQ(Parse(c, {"-xml=a.xml", t.arg}), Config::CONFIG_OK) << t.arg;
    EXPECT_EQ(c.*t.field, t.expected) << t.arg;
  }

  /* A text value is the whole rest of the argument, blanks included. */
  Config c;
  ASSERT_EQ(Parse(c, {"-xml= in put.xml", "-sol=out put.xml "}),
    Config::CONFIG_OK);
  EXPECT_EQ(c.xml, " in put.xml");
  EXPECT_EQ(c.sol, "out put.xml ");
}

/* The least values accepted by the options whose lower values would make a
   later stage misbehave; one below each is refused (next test). */
TEST(ConfigOptions, LowerLimitsAreAccepted)
{
  struct {
    const char *arg;
    int Config::*field;
    int expected;
  } cases[] = {
    {"-threads=1", &Config::threads, 1},
    {"-lahc_l=1", &Config::lahcL, 1},
    {"-ga_popsize=1", &Config::gaPopsize, 1},
    {"-ils_pertini=0", &Config::ilsPertini, 0},
    {"-ils_pertmax=0", &Config::ilsPertmax, 0},
    {"-time_limit=0", &Config::timeLimit, 0},
    {"-alg_timelimit=0", &Config::algTimelimit, 0},
    {"-form_timelimit=0", &Config::formTimelimit, 0},
    {"-form_isize=0", &Config::formIsize, 0},
  };
  for( const auto &t : cases )
  {
    Config c;
    ASSERT_EQ(Parse(c, {"-xml=a.xml", t.arg}), Config::CONFIG_OK) << t.arg;
    EXPECT_EQ(c.*t.field, t.expected) << t.arg;
  }
}

TEST(ConfigOptions, InvalidParametersAreRefused)
{
  const char *cases[] = {
    /* no option takes them */
    "seed=1",
    "-unknown=1",
    "-seed",
    "-SEED=1",
    "--seed=1",
    "-seed:1",
    "",
    "-sa_apha=0.9",
    /* values that do not convert */
    "-seed=abc",
    "-seed=",
    "-seed=+",
    "-seed=-",
    "-seed= ",
    "-sa_alpha=x",
    "-sa_alpha=",
    "-sa_alpha=nan",
    "-xml=",
    "-xml= \t",
    "-sol=",
    "-algorithm=",
    "-formulation=",
    "-initial_soln=",
    /* ints outside 32 bits */
    "-seed=2147483648",
    "-seed=-2147483649",
    "-seed=99999999999999999999",
    "-lb=4294967296",
    /* values below the least one accepted */
    "-threads=0",
    "-threads=-1",
    "-lahc_l=0",
    "-ga_popsize=0",
    "-ils_pertini=-1",
    "-ils_pertmax=-1",
    "-time_limit=-1",
    "-alg_timelimit=-1",
    "-form_timelimit=-2147483648",
    "-form_isize=-1",
  };
  for( const char *arg : cases )
  {
    Config c;
    std::string bad = "untouched";
    EXPECT_EQ(Parse(c, {"-xml=a.xml", arg}, &bad),
      Config::CONFIG_INVALID_PARAMETER)
      << arg;
    EXPECT_EQ(bad, arg);
  }
}

/* The first argument refused is the one reported, and it is reported even
   when -xml is missing as well. */
TEST(ConfigOptions, FirstRefusalWins)
{
  Config c;
  std::string bad;
  EXPECT_EQ(Parse(c, {"-seed=2", "-seed=abc", "-unknown=1"}, &bad),
    Config::CONFIG_INVALID_PARAMETER);
  EXPECT_EQ(bad, "-seed=abc");
  EXPECT_EQ(c.seed, 2);
}

/* The name options take exactly the names the run dispatches on, case and
   blanks included; the switches take 0 and 1; -threads takes 1 to 1024.
   Anything else is refused with a line naming the option, the value and
   what the option accepts. */
TEST(ConfigOptions, NamesSwitchesAndBoundsAreChecked)
{
  const struct {
    const char *option;
    std::vector<const char *> accepted;
  } names[] = {
    {"-initial_soln", {"ZOR", "LOAD", "NONE"}},
    {"-algorithm",
      {"NONE", "DM", "SA", "ILS", "SA-ILS", "VNS", "RVNS", "SVND", "SVNS",
        "LAHC", "sf-LAHC", "SA-LAHC", "SA-sf-LAHC", "MA"}},
    {"-formulation", {"NONE", "FIXOPT", "FULL", "LR", "CG", "CG2"}},
  };
  for( const auto &n : names )
  {
    std::string list;
    for( const char *a : n.accepted )
    {
      Config c;
      std::string arg = std::string(n.option) + "=" + a;
      ASSERT_EQ(Parse(c, {"-xml=a.xml", arg}), Config::CONFIG_OK) << arg;
      list += std::string(list.empty() ? "" : ", ") + a;
    }
    for( const char *v : {"FOO", "BAR", "svns", "fixopt", "zor", "Load",
           "SVNS ", " SVNS", "CG3", "SA LAHC", "SF-LAHC", "0"} )
    {
      Config c;
      std::string arg = std::string(n.option) + "=" + v, bad, message;
      EXPECT_EQ(Parse(c, {"-xml=a.xml", arg}, &bad, &message),
        Config::CONFIG_INVALID_PARAMETER)
        << arg;
      EXPECT_EQ(bad, arg);
      EXPECT_EQ(message,
        std::string("ERROR: Invalid value for ") + n.option + ": \"" + v +
          "\" (accepted: " + list + ")");
    }
  }

  for( const char *s : kSwitches )
  {
    for( const char *v : {"0", "1", " 1", "1x"} )
    {
      Config c;
      std::string arg = std::string(s) + "=" + v;
      EXPECT_EQ(Parse(c, {"-xml=a.xml", arg}), Config::CONFIG_OK) << arg;
    }
    for( const char *v : {"2", "-1", "10", "abc", "", "99999999999"} )
    {
      Config c;
      std::string arg = std::string(s) + "=" + v, bad, message;
      EXPECT_EQ(Parse(c, {"-xml=a.xml", arg}, &bad, &message),
        Config::CONFIG_INVALID_PARAMETER)
        << arg;
      EXPECT_EQ(bad, arg);
      EXPECT_EQ(message,
        std::string("ERROR: Invalid value for ") + s + ": \"" + v +
          "\" (accepted: 0, 1)");
    }
  }

  Config c;
  ASSERT_EQ(Parse(c, {"-xml=a.xml", "-threads=1024"}), Config::CONFIG_OK);
  EXPECT_EQ(c.threads, Config::kMaxThreads);
  for( const char *v : {"1025", "100000", "2147483647"} )
  {
    std::string arg = std::string("-threads=") + v, bad, message;
    EXPECT_EQ(Parse(c, {"-xml=a.xml", arg}, &bad, &message),
      Config::CONFIG_INVALID_PARAMETER)
      << arg;
    EXPECT_EQ(message,
      std::string("ERROR: Invalid value for -threads: \"") + v +
        "\" (accepted: 1 to 1024)");
  }
  /* below the least value the old refusal stands */
  std::string message;
  EXPECT_EQ(Parse(c, {"-xml=a.xml", "-threads=0"}, nullptr, &message),
    Config::CONFIG_INVALID_PARAMETER);
  EXPECT_EQ(message, "ERROR: Invalid parameter: -threads=0");
}

TEST(ConfigOptions, XmlIsRequired)
{
  const std::vector<std::vector<std::string>> cases = {
    {},
    {"-sol=out.xml"},
    {"-seed=3", "-algorithm=SA"},
  };
  for( const auto &args : cases )
  {
    Config c;
    EXPECT_EQ(Parse(c, args), Config::CONFIG_MISSING_XML) << args.size();
  }
}

TEST(ConfigOptions, SolIsDerivedFromXmlWhenUnset)
{
  struct {
    std::vector<std::string> args;
    const char *xml, *sol;
  } cases[] = {
    {{"-xml=in.xml"}, "in.xml", "inSoln.xml"},
    {{"-xml=dir/x.xml"}, "dir/x.xml", "dir/xSoln.xml"},
    {{"-xml=abc"}, "abc", "abcSoln.xml"}, /* shorter than four */
    {{"-xml=a"}, "a", "aSoln.xml"},
    {{"-xml=abcd"}, "abcd", "Soln.xml"}, /* exactly four */
    {{"-xml=in.xml", "-sol=out.xml"}, "in.xml", "out.xml"},
    {{"-sol=out.xml", "-xml=in.xml"}, "in.xml", "out.xml"},
    {{"-xml=in.xml", "-sol=in.xml"}, "in.xml", "in.xml"},
    /* a later occurrence overwrites, and sol follows the last xml */
    {{"-xml=a.xml", "-xml=b.xml"}, "b.xml", "bSoln.xml"},
  };
  for( const auto &t : cases )
  {
    Config c;
    ASSERT_EQ(Parse(c, t.args), Config::CONFIG_OK) << t.xml;
    EXPECT_EQ(c.xml, t.xml);
    EXPECT_EQ(c.sol, t.sol) << t.xml;
  }
}

TEST(ConfigOptions, LaterOccurrenceOverwrites)
{
  Config c;
  ASSERT_EQ(Parse(c,
              {"-seed=1", "-xml=a.xml", "-seed=2", "-sa_alpha=0.5",
                "-sa_alpha=0.25", "-algorithm=SA", "-algorithm=MA"}),
    Config::CONFIG_OK);
  EXPECT_EQ(c.seed, 2);
  EXPECT_EQ(c.saAlpha, 0.25);
  EXPECT_EQ(c.algorithm, "MA");
}

/* The integer program and the search threads copy the record whole and use
   it after the argument vector may be gone: text must not point into it. */
TEST(ConfigOptions, CopiesOwnTheirText)
{
  std::vector<std::string> args = {"-xml=in.xml", "-algorithm=LAHC",
    "-formulation=CG2", "-initial_soln=LOAD", "-sol=out.xml"};
  Config c;
  ASSERT_EQ(Parse(c, args), Config::CONFIG_OK);
  Config copy = c;
  for( std::string &a : args )
    a.assign(a.size(), 'X');
  c.algorithm = "DM";
  EXPECT_EQ(copy.xml, "in.xml");
  EXPECT_EQ(copy.sol, "out.xml");
  EXPECT_EQ(copy.algorithm, "LAHC");
  EXPECT_EQ(copy.formulation, "CG2");
  EXPECT_EQ(copy.initialSoln, "LOAD");
}

TEST(ConfigUsage, TextIsExact)
{
  /* The expected text is kept byte for byte, trailing blanks included, in
     a data file, as the program prints it for the name "prog/zor". */
  std::string golden_path =
    std::string(ZOR_SOURCE_DIR) + "/tests/data/usage.txt";
  FILE *gf = fopen(golden_path.c_str(), "r");
  ASSERT_NE(gf, nullptr) << golden_path;
  std::vector<std::string> expected;
  char line[512];
  while( fgets(line, sizeof line, gf) != NULL )
  {
    std::string l(line);
    ASSERT_FALSE(l.empty() || l.back() != '\n')
      << "over-long line in " << golden_path;
    l.pop_back();
    expected.push_back(l);
  }
  fclose(gf);
  ASSERT_FALSE(expected.empty());

  char *buf = nullptr;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  ASSERT_NE(fp, nullptr);
  Config::usage("prog/zor", fp);
  fclose(fp);
  std::string text(buf, len);
  free(buf);

  /* Compare line by line, so that a failure names the line. */
  std::vector<std::string> lines;
  size_t start = 0;
  for( size_t nl; (nl = text.find('\n', start)) != std::string::npos;
       start = nl + 1 )
    lines.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size()) << "the text must end with a line end";
  ASSERT_EQ(lines.size(), expected.size());
  for( size_t i = 0; i < lines.size(); i++ )
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

/* A stop requested (as a signal handler does) leaves no time to every
   record, copies made before it included, and leaves a passed limit as it
   was.  The flag is the program's and never cleared, so the check runs in
   a child process of its own, which exits 0 when it holds. */
[[noreturn]] static void RequestStopAndCheckTheClocks()
{
  Config c, late;
  c.timeLimit = 1000;
  late.startTime = c.startTime - 100;
  late.timeLimit = 40;
  Config copy = c;
  bool before = !Config::stopRequested() && c.getRemainingTime() > 0;
  Config::requestStop();
  bool after = Config::stopRequested() && c.getRemainingTime() == 0 &&
    copy.getRemainingTime() == 0 && Config().getRemainingTime() == 0 &&
    late.getRemainingTime() <= -60 && c.getRunTime() >= 0;
  exit(before && after ? 0 : 1);
}

TEST(ConfigClock, StopRequestedLeavesNoTime)
{
  EXPECT_EXIT(RequestStopAndCheckTheClocks(), ::testing::ExitedWithCode(0), "");
}

TEST(ConfigClock, RunAndRemainingTime)
{
  Config c;
  int now = (int) time(nullptr);

  c.startTime = now - 100;
  c.timeLimit = 40;
  EXPECT_GE(c.getRunTime(), 100);
  EXPECT_LE(c.getRemainingTime(), -60);

  /* A limit of 0 leaves no time at all. */
  c.startTime = now;
  c.timeLimit = 0;
  EXPECT_LE(c.getRemainingTime(), 0);

  /* The largest limit must not overflow into a negative remainder. */
  c.timeLimit = INT_MAX;
  EXPECT_GT(c.getRemainingTime(), 0);
}

/*****************************************************************************/
/*  The constraint kinds present                                             */
/*****************************************************************************/

namespace {

/* Archives live until the program ends; kept reachable for the leak
   checker. */
std::vector<ZOR_ARCHIVE> &kept_archives = *new std::vector<ZOR_ARCHIVE>();

/* An archive of one instance (two times, one teacher, one event) holding
   the given constraints. */
ZOR_INSTANCE InstanceWithConstraints(const std::string &constraints)
{
  std::string text =
    "<HighSchoolTimetableArchive Id=\"A\"><Instances><Instance Id=\"I\">"
    "<MetaData><Name>I</Name><Contributor>c</Contributor><Date>d</Date>"
    "<Country>c</Country><Description>d</Description></MetaData>"
    "<Times><Time Id=\"T1\"><Name>T1</Name></Time>"
    "<Time Id=\"T2\"><Name>T2</Name></Time></Times>"
    "<Resources><ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>"
    "<Resource Id=\"R1\"><Name>R1</Name><ResourceType Reference=\"Teacher\"/>"
    "</Resource></Resources>"
    "<Events><Event Id=\"E1\"><Name>E1</Name><Duration>1</Duration>"
    "<Resources><Resource Reference=\"R1\"/></Resources></Event></Events>"
    "<Constraints>" +
    constraints +
    "</Constraints>"
    "</Instance></Instances></HighSchoolTimetableArchive>";
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveReadFromString(text.c_str(), &archive, &ke, true, true);
  EXPECT_TRUE(ok) << (ok ? "" : YatErrorString(ke));
  if( !ok )
  {
    YatErrorFree(ke);
    return NULL;
  }
  kept_archives.push_back(archive);
  return ZorArchiveInstance(archive, 0);
}

std::string Constraint(const char *kind, const char *appliesTo,
  const char *extra = "")
{
  return std::string("<") + kind + " Id=\"" + kind +
    "\"><Name>n</Name>"
    "<Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo>" +
    appliesTo + "</AppliesTo>" + extra + "</" + kind + ">";
}

const char *const kToEvent = "<Events><Event Reference=\"E1\"/></Events>";
const char *const kToResource =
  "<Resources><Resource Reference=\"R1\"/></Resources>";

int Config::*const kPresenceFlags[] = {
  &Config::hasAssignResource,
  &Config::hasAssignTime,
  &Config::hasSplitEvents,
  &Config::hasDistributeSplitEvents,
  &Config::hasPreferResources,
  &Config::hasPreferTimes,
  &Config::hasAvoidSplitAssignments,
  &Config::hasSpreadEvents,
  &Config::hasLinkEvents,
  &Config::hasOrderEvents,
  &Config::hasAvoidClashes,
  &Config::hasAvoidUnavailableTimes,
  &Config::hasLimitIdleTimes,
  &Config::hasClusterBusyTimes,
  &Config::hasLimitBusyTimes,
  &Config::hasLimitWorkload,
};

} // namespace

/* Each case: the constraints and the flags that must be 1 afterwards; all
   others must be 0, also when they held 1 before. */
TEST(ConfigPresenceFlags, ExactlyTheKindsPresentAreSet)
{
  const struct {
    const char *what;
    std::string constraints;
    std::vector<int Config::*> set;
  } cases[] = {
    {"no constraints", "", {}},
    {"assign time and limit workload",
      Constraint("AssignTimeConstraint", kToEvent) +
        Constraint("LimitWorkloadConstraint", kToResource,
          "<Minimum>0</Minimum><Maximum>6</Maximum>"),
      {&Config::hasAssignTime, &Config::hasLimitWorkload}},
    {"avoid clashes sets no flag",
      Constraint("AvoidClashesConstraint", kToResource), {}},
    {"two of one kind, with avoid clashes",
      Constraint("AssignTimeConstraint", kToEvent) +
        "<AssignTimeConstraint Id=\"AT2\"><Name>n</Name>"
        "<Required>false</Required><Weight>3</Weight>"
        "<CostFunction>Linear</CostFunction><AppliesTo>" +
        std::string(kToEvent) + "</AppliesTo></AssignTimeConstraint>" +
        Constraint("AvoidClashesConstraint", kToResource),
      {&Config::hasAssignTime}},
  };
  for( const auto &t : cases )
  {
    ZOR_INSTANCE ins = InstanceWithConstraints(t.constraints);
    ASSERT_NE(ins, nullptr) << t.what;
    for( int previous : {0, 1} )
    {
      Config config;
      for( int Config::*f : kPresenceFlags )
        config.*f = previous;
      config.setPresenceFlags(ins);
      for( size_t i = 0; i < sizeof(kPresenceFlags) / sizeof(kPresenceFlags[0]);
           i++ )
      {
        int Config::*f = kPresenceFlags[i];
        bool expected = std::find(t.set.begin(), t.set.end(), f) != t.set.end();
        EXPECT_EQ(config.*f, expected ? 1 : 0)
          << t.what << ", flag " << i << ", before " << previous;
      }
    }
  }
}

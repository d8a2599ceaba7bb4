/*
 * config.cpp - the run's settings and their command-line parsing.
 *
 * Every option is one argument "-name=value".  The value is converted the
 * way the C library's sscanf converts "%d", "%lf" and "%s": leading white
 * space and a sign are accepted and text after the number is ignored, so
 * -seed=5x sets 5.  Beyond that, an int outside 32 bits, a NaN, and the
 * values that would make a later stage misbehave (no threads, an empty
 * history or population, a negative perturbation level or time limit, a
 * negative one-hot size, which would leave every quadratic deviation
 * without its value variables) are refused like any other invalid
 * parameter.  The options that choose by name take only the names the run
 * dispatches on, the switches only 0 and 1, and -threads at most
 * kMaxThreads; a value outside these is refused with a line that names
 * what the option accepts, so that a misspelt choice never runs a stage
 * that silently does nothing.
 */
#include "config/config.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>

Config::Config()
  : xml(),
    sol(),
    seed(1),
    threads(1),
    startTime((int) time(NULL)),
    algStart(startTime),
    timeLimit(10000),
    algTimelimit(10000),
    formTimelimit(100000),
    initialSoln("ZOR"),
    lb(0),
    algorithm("SVNS"),
    formulation("FIXOPT"),
    blMax(1000000),
    saMax(10000),
    saReheats(99999999),
    saTempini(1.0),
    saTempmin(0.1),
    saAlpha(0.97),
    ilsMax(10000),
    ilsIters(99999999),
    ilsPertini(1),
    ilsPertmax(10),
    esMu(5),
    esLambda(25),
    gaIter(99999999),
    gaPopsize(5),
    gaProbcross(0.2),
    gaProbswap(0.01),
    gaProbmut(0.1),
    vnsMax(5000),
    vnsAlpha(1.0),
    lahcL(500),
    lahcMax(500000),
    lahcS(10),
    formLambda(0),
    formNetworkflow(1),
    formAlternativeLIT(1),
    formAlternativeLE(1),
    formAlternativeAC(1),
    formCutinfeasiblesubevents(1),
    formPresolve(0),
    formCuts(1),
    formIsize(9),
    formfixoptAddrelatedresources(1),
    formfixoptAddlinkeventsresources(1),
    formfixoptNresources(5),
    formfixoptOptinarow(5),
    formfixoptMinviolation(1000000.0),
    hasAssignResource(0),
    hasAssignTime(0),
    hasPreferResources(0),
    hasPreferTimes(0),
    hasSplitEvents(0),
    hasSpreadEvents(0),
    hasDistributeSplitEvents(0),
    hasOrderEvents(0),
    hasAvoidClashes(0),
    hasLinkEvents(0),
    hasLimitIdleTimes(0),
    hasLimitBusyTimes(0),
    hasClusterBusyTimes(0),
    hasLimitWorkload(0),
    hasAvoidSplitAssignments(0),
    hasAvoidUnavailableTimes(0),
    isFeasible(1)
{}

/*****************************************************************************/
/*                                                                           */
/*  The options                                                              */
/*                                                                           */
/*****************************************************************************/

namespace {

enum OptionKind {
  OPT_INT,
  OPT_SWITCH,
  OPT_DOUBLE,
  OPT_TEXT,
  OPT_NAME
};

/* The names each named option accepts, compared exactly (case matters),
   ending in NULL.  They are the names the run dispatches on: the initial
   solution's in main, the metaheuristics in runAlgorithm, the
   integer-programming strategies in main and the integer program. */
const char *const kInitialSolnNames[] = {"ZOR", "LOAD", "NONE", NULL};
const char *const kAlgorithmNames[] = {"NONE", "DM", "SA", "ILS", "SA-ILS",
  "VNS", "RVNS", "SVND", "SVNS", "LAHC", "sf-LAHC", "SA-LAHC", "SA-sf-LAHC",
  "MA", NULL};
const char *const kFormulationNames[] = {"NONE", "FIXOPT", "FULL", "LR", "CG",
  "CG2", NULL};

/* One option: its prefix (name and "="), its kind, the field it sets (one
   of the three member pointers, by kind), for ints the least and the
   greatest value accepted, and for names the names accepted.  A switch is
   an int that is 0 or 1. */
struct OptionDef {
  const char *prefix;
  OptionKind kind;
  int Config::*intField;
  double Config::*doubleField;
  std::string Config::*textField;
  int minValue;
  int maxValue;
  const char *const *names;
};

#define INT_OPT(p, f)                                                          \
  {                                                                            \
    p, OPT_INT, &Config::f, nullptr, nullptr, INT_MIN, INT_MAX, nullptr        \
  }
#define INT_OPT_MIN(p, f, m)                                                   \
  {                                                                            \
    p, OPT_INT, &Config::f, nullptr, nullptr, m, INT_MAX, nullptr              \
  }
#define INT_OPT_RANGE(p, f, m, x)                                              \
  {                                                                            \
    p, OPT_INT, &Config::f, nullptr, nullptr, m, x, nullptr                    \
  }
#define SWITCH_OPT(p, f)                                                       \
  {                                                                            \
    p, OPT_SWITCH, &Config::f, nullptr, nullptr, 0, 1, nullptr                 \
  }
#define DOUBLE_OPT(p, f)                                                       \
  {                                                                            \
    p, OPT_DOUBLE, nullptr, &Config::f, nullptr, 0, 0, nullptr                 \
  }
#define TEXT_OPT(p, f)                                                         \
  {                                                                            \
    p, OPT_TEXT, nullptr, nullptr, &Config::f, 0, 0, nullptr                   \
  }
#define NAME_OPT(p, f, n)                                                      \
  {                                                                            \
    p, OPT_NAME, nullptr, nullptr, &Config::f, 0, 0, n                         \
  }

/* Each prefix ends in "=", so no prefix is a prefix of another and at most
   one option takes any argument. */
const OptionDef kOptions[] = {
  TEXT_OPT("-xml=", xml),
  TEXT_OPT("-sol=", sol),
  INT_OPT("-seed=", seed),
  INT_OPT_RANGE("-threads=", threads, 1, Config::kMaxThreads),
  INT_OPT_MIN("-time_limit=", timeLimit, 0),
  INT_OPT_MIN("-alg_timelimit=", algTimelimit, 0),
  INT_OPT_MIN("-form_timelimit=", formTimelimit, 0),
  NAME_OPT("-initial_soln=", initialSoln, kInitialSolnNames),
  INT_OPT("-lb=", lb),
  NAME_OPT("-algorithm=", algorithm, kAlgorithmNames),
  NAME_OPT("-formulation=", formulation, kFormulationNames),
  INT_OPT("-bl_max=", blMax),
  INT_OPT("-sa_max=", saMax),
  INT_OPT("-sa_reheats=", saReheats),
  DOUBLE_OPT("-sa_tempini=", saTempini),
  DOUBLE_OPT("-sa_tempmin=", saTempmin),
  DOUBLE_OPT("-sa_alpha=", saAlpha),
  INT_OPT("-ils_max=", ilsMax),
  INT_OPT("-ils_iters=", ilsIters),
  INT_OPT_MIN("-ils_pertini=", ilsPertini, 0),
  INT_OPT_MIN("-ils_pertmax=", ilsPertmax, 0),
  INT_OPT("-ga_iter=", gaIter),
  INT_OPT_MIN("-ga_popsize=", gaPopsize, 1),
  DOUBLE_OPT("-ga_probcross=", gaProbcross),
  DOUBLE_OPT("-ga_probswap=", gaProbswap),
  DOUBLE_OPT("-ga_probmut=", gaProbmut),
  INT_OPT("-vns_max=", vnsMax),
  DOUBLE_OPT("-vns_alpha=", vnsAlpha),
  INT_OPT_MIN("-lahc_l=", lahcL, 1),
  INT_OPT("-lahc_max=", lahcMax),
  INT_OPT("-lahc_s=", lahcS),
  INT_OPT("-form_lambda=", formLambda),
  SWITCH_OPT("-form_networkflow=", formNetworkflow),
  SWITCH_OPT("-form_alternativeLIT=", formAlternativeLIT),
  SWITCH_OPT("-form_alternativeLE=", formAlternativeLE),
  SWITCH_OPT("-form_alternativeAC=", formAlternativeAC),
  SWITCH_OPT("-form_cutinfeasiblesubevents=", formCutinfeasiblesubevents),
  SWITCH_OPT("-form_presolve=", formPresolve),
  SWITCH_OPT("-form_cuts=", formCuts),
  INT_OPT_MIN("-form_isize=", formIsize, 0),
  SWITCH_OPT("-formfixopt_addrelatedresources=", formfixoptAddrelatedresources),
  SWITCH_OPT("-formfixopt_addlinkeventsresources=",
    formfixoptAddlinkeventsresources),
  INT_OPT("-formfixopt_nresources=", formfixoptNresources),
  INT_OPT("-formfixopt_optinarow=", formfixoptOptinarow),
  DOUBLE_OPT("-formfixopt_minviolation=", formfixoptMinviolation),
};

#undef INT_OPT
#undef INT_OPT_MIN
#undef INT_OPT_RANGE
#undef SWITCH_OPT
#undef DOUBLE_OPT
#undef TEXT_OPT
#undef NAME_OPT

/* "%d": white space, a sign and at least one digit, trailing text ignored;
   the number must fit in 32 bits. */
bool ConvertInt(const char *s, int *value)
{
  char *end;
  errno = 0;
  long v = strtol(s, &end, 10);
  if( end == s || errno == ERANGE || v < INT_MIN || v > INT_MAX )
    return false;
  *value = (int) v;
  return true;
}

/* "%lf": as strtod, trailing text ignored; a NaN is no setting. */
bool ConvertDouble(const char *s, double *value)
{
  char *end;
  double v = strtod(s, &end);
  if( end == s || isnan(v) )
    return false;
  *value = v;
  return true;
}

/* "%s": the value must hold something other than white space; the field
   takes the whole rest of the argument. */
bool HasNonSpace(const char *s)
{
  for( ; *s != '\0'; s++ )
    if( !isspace((unsigned char) *s) )
      return true;
  return false;
}

} /* namespace */

/*****************************************************************************/
/*                                                                           */
/*  Parsing                                                                  */
/*                                                                           */
/*****************************************************************************/

/* The one-line refusal of value for the option opt whose accepted values
   form a set or a range: names the option, the value and what it accepts. */
static std::string RefusalLine(const OptionDef &opt, const char *value)
{
  std::string name(opt.prefix, strlen(opt.prefix) - 1), accepted;
  if( opt.kind == OPT_NAME )
    for( const char *const *n = opt.names; *n != NULL; n++ )
      accepted += std::string(accepted.empty() ? "" : ", ") + *n;
  else if( opt.kind == OPT_SWITCH )
    accepted = "0, 1";
  else
    accepted =
      std::to_string(opt.minValue) + " to " + std::to_string(opt.maxValue);
  return "ERROR: Invalid value for " + name + ": \"" + value +
    "\" (accepted: " + accepted + ")";
}

Config::ParseResult Config::parseArguments(int argc, const char *const *argv,
  std::string *badArgument, std::string *message)
{
  for( int i = 1; i < argc; i++ )
  {
    const char *arg = argv[i];
    bool taken = false, refused = false;
    const OptionDef *matched = NULL;
    for( const OptionDef &opt : kOptions )
    {
      size_t len = strlen(opt.prefix);
      if( strncmp(arg, opt.prefix, len) != 0 )
        continue;
      const char *value = arg + len;
      matched = &opt;
      switch( opt.kind )
      {
        case OPT_INT:
        {
          /* below the least value it is no setting at all; above the
             greatest, a value out of the option's range */
          int v;
          if( ConvertInt(value, &v) && v >= opt.minValue )
          {
            if( v <= opt.maxValue )
            {
              this->*opt.intField = v;
              taken = true;
            }
            else
              refused = true;
          }
          break;
        }

        case OPT_SWITCH:
        {
          int v;
          if( ConvertInt(value, &v) && (v == 0 || v == 1) )
          {
            this->*opt.intField = v;
            taken = true;
          }
          else
            refused = true;
          break;
        }

        case OPT_DOUBLE:
        {
          double v;
          if( ConvertDouble(value, &v) )
          {
            this->*opt.doubleField = v;
            taken = true;
          }
          break;
        }

        case OPT_TEXT:
          if( HasNonSpace(value) )
          {
            this->*opt.textField = value;
            taken = true;
          }
          break;

        case OPT_NAME:
          for( const char *const *n = opt.names; *n != NULL; n++ )
            if( strcmp(value, *n) == 0 )
            {
              this->*opt.textField = value;
              taken = true;
              break;
            }
          refused = !taken;
          break;
      }
      break;
    }
    if( !taken )
    {
      if( badArgument != NULL )
        *badArgument = arg;
      if( message != NULL )
        *message = refused ?
          RefusalLine(*matched, arg + strlen(matched->prefix)) :
          std::string("ERROR: Invalid parameter: ") + arg;
      return CONFIG_INVALID_PARAMETER;
    }
  }

  if( xml.empty() )
  {
    if( message != NULL )
      *message = "ERROR: You must inform at least the parameter -xml";
    return CONFIG_MISSING_XML;
  }
  if( sol.empty() )
    sol = (xml.size() < 4 ? xml : xml.substr(0, xml.size() - 4)) + "Soln.xml";
  return CONFIG_OK;
}

bool Config::setParameters(int argc, const char *const *argv)
{
  const char *programName = argc > 0 && argv[0] != NULL ? argv[0] : "zor";
  std::string message;
  if( parseArguments(argc, argv, NULL, &message) == CONFIG_OK )
    return true;
  usage(programName);
  fprintf(stderr, "%s\n\n", message.c_str());
  exit(1);
}

/*****************************************************************************/
/*                                                                           */
/*  Usage text                                                               */
/*                                                                           */
/*****************************************************************************/

/* The usage text is fixed; the defaults it shows are those suggested for a
   typical run, not the record's. */
static const char *const kUsageHead[] = {
  "Program arguments   :  ",
  "  -xml=input.xml  : XHSTT problem",
  "  -sol=output.xml : solution file",
  "",
  "Optional parameters: (having default values)",
  "  -seed=1:             seed for random number generator",
  "  -threads=4:          the program will use up to 4 threads (at most "
  "1024).",
  "  -time_limit=1000:    the program will execute in up to 1000 seconds.",
  "  -lb=0:               value of the best known lower bound (or global "
  "optimum).",
  "  -alg_timelimit=100:  the (meta)heuristic will finish execution when "
  "achieve 100 sec. without improvement.",
  "  -form_timelimit=100: the matheuristic will finish execution of one "
  "iteration when achieve 100 sec. without improvement.",
  "  -initial_soln=ZOR:   create an initial solution through ZOR (default) of "
  "load it from the input file (LOAD).",
  "  -algorithm=SVNS:     considered heuristic algorithm, options:",
};

static const char *const kUsageAlgorithms[] = {
  "NONE: no refinement heuristic will be invoked",
  "DM: for simple Descent Method",
  "SA: for Simulated Annealing",
  "ILS: for Iterated Local Search",
  "SA-ILS: for SA and, after stagnation, ILS",
  "VNS: for Variable Neighborhood Search",
  "RVNS: for Reduced Variable Neighborhood Search",
  "SVND: for Sequential Variable Neighborhood Descent",
  "SVNS: for Skewed Variable Neighborhood Search",
  "LAHC: for Late Acceptance Hill-Climbing",
  "sf-LAHC: for Stagnation Free LAHC",
  "SA-LAHC: for SA and, after stagnation, LAHC",
  "SA-sf-LAHC: for SA and, after stagnation, sf-LAHC",
  "MA: for Memetic Algorithms",
};

static const char *const kUsageFormulations[] = {
  "NONE: no matheuristic of IP model will be invoked",
  "FIXOPT: for fix-and-optimize matheuristic based on releasing variables "
  "related to the events of a set of resources",
  "FULL: the full IP model will be loaded and solved",
  "LR: linear relaxation from IP model",
  "CG: column generation approach for lower bounds",
};

/* Trailing blanks belong to these lines. */
static const char *const kUsageTuning[] = {
  "  -bl_max=1000000 ",
  "  -sa_max=10000       ",
  "  -sa_tempini=1.0   ",
  "  -sa_tempmin=0.1   ",
  "  -sa_apha=0.97      ",
  "  -sa_reheats=99999999   ",
  "  -ils_max=10000    ",
  "  -ils_pertini=1  ",
  "  -ils_pertmax=10  ",
  "  -ils_iters=99999999  ",
  "  -vns_alpha=1.0    ",
  "  -lahc_l=500    ",
  "  -ga_popsize=5   ",
  "  -ga_probcross=0.2 ",
  "  -ga_probswap=0.01  ",
  "  -ga_probmut=0.1   ",
  "  -ga_iter=99999999      ",
  "                  ",
  "  -form_lambda=0 ",
  "  -form_networkflow=1 ",
  "  -form_cuts=0 ",
  "  -form_isize=9 ",
  "  -form_alternativeLIT=1 ",
  "  -form_alternativeLE=1 ",
  "  -form_alternativeAC=1 ",
  "  -form_cutinfeasiblesubevents=1 ",
  "  -form_presolve=0 ",
  "  -formfixopt_addrelatedresources=1 ",
  "  -formfixopt_addlinkeventsresources=1 ",
  "  -formfixopt_minviolation=100000000.0 ",
  "  -formfixopt_nresources=5 ",
  "  -formfixopt_optinarow=5 ",
};

void Config::usage(const char *programName, FILE *fp)
{
  /* The lists of choices are indented by 23 blanks. */
  static const char *const kIndent = "                       ";
  std::string text;
  text += "\n";
  text += "Usage: ";
  text += programName;
  text += " argument1=value1 argument2=value2 ... argumentN=valueN\n";
  text += "\n";
  for( const char *line : kUsageHead )
    text += std::string(line) + "\n";
  for( const char *line : kUsageAlgorithms )
    text += std::string(kIndent) + line + "\n";
  text += "  -formulation=FIXOPT: considered Matheuristic (decomposition) "
          "technique, options:\n";
  for( const char *line : kUsageFormulations )
    text += std::string(kIndent) + line + "\n";
  text += "\n";
  text +=
    "Algorithm/formulation specific parameters: (having default values)\n";
  for( const char *line : kUsageTuning )
    text += std::string(line) + "\n";
  text += "\n";
  fputs(text.c_str(), fp);
  fflush(fp);
}

/*****************************************************************************/
/*                                                                           */
/*  The run's clock                                                          */
/*                                                                           */
/*****************************************************************************/

/* Both queries work in 64 bits, so that a time limit near the top of the
   int range cannot overflow, and clamp the answer into an int. */
static int ClampToInt(long long v)
{
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int) v;
}

int Config::getRunTime() const
{
  return ClampToInt((long long) time(NULL) - startTime);
}

/* One flag for the whole program, outside every record, so that the
   copies of Config the stages hold see a stop requested after they were
   made. */
static std::atomic<int> stop_requested(0);
static_assert(std::atomic<int>::is_always_lock_free,
  "Config::requestStop must be safe in a signal handler");

void Config::requestStop() noexcept
{
  stop_requested.store(1, std::memory_order_relaxed);
}

bool Config::stopRequested() noexcept
{
  return stop_requested.load(std::memory_order_relaxed) != 0;
}

int Config::getRemainingTime() const
{
  int res =
    ClampToInt((long long) startTime + timeLimit - (long long) time(NULL));
  return stopRequested() && res > 0 ? 0 : res;
}

/*****************************************************************************/
/*                                                                           */
/*  The constraint kinds present                                             */
/*                                                                           */
/*****************************************************************************/

void Config::setPresenceFlags(ZOR_INSTANCE ins)
{
  /* the flag of each constraint tag, in tag order */
  int Config::*const flags[] = {
    &Config::hasAssignResource,        /* assign resource         */
    &Config::hasAssignTime,            /* assign time             */
    &Config::hasSplitEvents,           /* split events            */
    &Config::hasDistributeSplitEvents, /* distribute split events */
    &Config::hasPreferResources,       /* prefer resources        */
    &Config::hasPreferTimes,           /* prefer times            */
    &Config::hasAvoidSplitAssignments, /* avoid split assignments */
    &Config::hasSpreadEvents,          /* spread events           */
    &Config::hasLinkEvents,            /* link events             */
    &Config::hasOrderEvents,           /* order events            */
    nullptr,                           /* avoid clashes: no flag  */
    &Config::hasAvoidUnavailableTimes, /* avoid unavailable times */
    &Config::hasLimitIdleTimes,        /* limit idle times        */
    &Config::hasClusterBusyTimes,      /* cluster busy times      */
    &Config::hasLimitBusyTimes,        /* limit busy times        */
    &Config::hasLimitWorkload,         /* limit workload          */
  };
  const int nflags = (int) (sizeof(flags) / sizeof(flags[0]));
  for( int i = 0; i < nflags; i++ )
    if( flags[i] != nullptr )
      this->*flags[i] = 0;
  hasAvoidClashes = 0;
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    int tag = ZorConstraintTag(ZorInstanceConstraint(ins, i));
    MAssert(tag >= 0 && tag < nflags,
      "Config::setPresenceFlags: constraint tag %d out of range", tag);
    if( flags[tag] != nullptr )
      this->*flags[tag] = 1;
  }
}

/*
 * config.h - the run's settings, filled from the command line.
 *
 * Config is one plain record of settings with public fields.  The run
 * driver builds one with the defaults, fills it with setParameters and
 * hands it by reference to the metaheuristics and the integer program,
 * which copy it whole: every member is a plain value (text is held in
 * std::string), so a copy never shares anything with its original.
 *
 * The record also carries the run's clock: the start time (taken when
 * the record is constructed), the time of the metaheuristic's last new
 * best, and the two time queries every stage uses.
 */
#ifndef ZOR_CONFIG_HEADER_FILE
#define ZOR_CONFIG_HEADER_FILE

#include <stdio.h>
#include <string>

#include "zor/zor.h"

class Config {
public:
  /* The most threads -threads may ask for. */
  static constexpr int kMaxThreads = 1024;

  std::string xml;         /* -xml: input archive (required)             */
  std::string sol;         /* -sol: output file; derived from xml        */
  int seed;                /* -seed                                      */
  int threads;             /* -threads (1 to kMaxThreads)                */
  int startTime;           /* wall-clock seconds at construction         */
  int algStart;            /* metaheuristic start / time of last best    */
  int timeLimit;           /* -time_limit (not negative)                 */
  int algTimelimit;        /* -alg_timelimit (not negative)              */
  int formTimelimit;       /* -form_timelimit (not negative)             */
  std::string initialSoln; /* -initial_soln                              */
  int lb;                  /* -lb                                        */
  std::string algorithm;   /* -algorithm                                 */
  std::string formulation; /* -formulation                               */
  int blMax;               /* -bl_max                                    */
  int saMax;               /* -sa_max                                    */
  int saReheats;           /* -sa_reheats                                */
  double saTempini;        /* -sa_tempini                                */
  double saTempmin;        /* -sa_tempmin                                */
  double saAlpha;          /* -sa_alpha                                  */
  int ilsMax;              /* -ils_max                                   */
  int ilsIters;            /* -ils_iters                                 */
  int ilsPertini;          /* -ils_pertini (not negative)                */
  int ilsPertmax;          /* -ils_pertmax (not negative)                */
  int esMu;                /* no option                                  */
  int esLambda;            /* no option                                  */
  int gaIter;              /* -ga_iter                                   */
  int gaPopsize;           /* -ga_popsize (at least 1)                   */
  double gaProbcross;      /* -ga_probcross                              */
  double gaProbswap;       /* -ga_probswap                               */
  double gaProbmut;        /* -ga_probmut                                */
  int vnsMax;              /* -vns_max                                   */
  double vnsAlpha;         /* -vns_alpha                                 */
  int lahcL;               /* -lahc_l (at least 1)                       */
  int lahcMax;             /* -lahc_max                                  */
  int lahcS;               /* -lahc_s                                    */
  int formLambda;          /* -form_lambda                               */
  int formNetworkflow;     /* -form_networkflow                          */
  int formAlternativeLIT;  /* -form_alternativeLIT                       */
  int formAlternativeLE;   /* -form_alternativeLE                        */
  int formAlternativeAC;   /* -form_alternativeAC                        */
  int formCutinfeasiblesubevents; /* -form_cutinfeasiblesubevents           */
  int formPresolve; /* -form_presolve                             */
  int formCuts;     /* -form_cuts                                 */
  int formIsize;    /* -form_isize (not negative)                 */
  int formfixoptAddrelatedresources;    /* -formfixopt_addrelatedresources */
  int formfixoptAddlinkeventsresources; /* -formfixopt_addlinkeventsresources */
  int formfixoptNresources; /* -formfixopt_nresources                     */
  int formfixoptOptinarow;  /* -formfixopt_optinarow                      */
  double formfixoptMinviolation; /* -formfixopt_minviolation        */

  /* One flag per constraint kind present in the instance, set by the run
     driver after the archive is read. */
  int hasAssignResource;
  int hasAssignTime;
  int hasPreferResources;
  int hasPreferTimes;
  int hasSplitEvents;
  int hasSpreadEvents;
  int hasDistributeSplitEvents;
  int hasOrderEvents;
  int hasAvoidClashes;
  int hasLinkEvents;
  int hasLimitIdleTimes;
  int hasLimitBusyTimes;
  int hasClusterBusyTimes;
  int hasLimitWorkload;
  int hasAvoidSplitAssignments;
  int hasAvoidUnavailableTimes;

  /* Sets the flag of each constraint kind to 1 when ins has a constraint
     of that kind, else to 0.  Avoid clashes constraints set no flag:
     hasAvoidClashes is always 0 afterwards. */
  void setPresenceFlags(ZOR_INSTANCE ins);

  /* The integer program's phase flag: the current solution has hard cost 0. */
  int isFeasible;

  /* Every field at its default; startTime (and algStart) become now. */
  Config();

  /* Fill the record from the arguments (argv[0] is the program name).
     Returns true; on any error writes the usage text and the error line to
     standard error and exits with status 1. */
  bool setParameters(int argc, const char *const *argv);

  /* Write the usage text, naming the program programName, to fp. */
  static void usage(const char *programName, FILE *fp = stderr);

  /* Whole seconds since startTime. */
  int getRunTime() const;

  /* startTime plus timeLimit less now: zero or negative once the run's
     limit has passed, or once a stop has been requested. */
  int getRemainingTime() const;

  /* Asks every stage of the run to stop at its next check: from then on
     getRemainingTime of every Config (the copies the searches and the
     integer program hold included) answers that no time is left.  It only
     stores to a lock-free atomic flag, so a signal handler may call it. */
  static void requestStop() noexcept;

  /* Whether requestStop has been called. */
  static bool stopRequested() noexcept;

  /* The work of setParameters without printing or exiting, so that the
     rules can be used and checked on their own.  On CONFIG_INVALID_PARAMETER
     *badArgument (when not NULL) is set to the argument refused; the record
     then holds whatever the arguments before it set.  On any error
     *message (when not NULL) is set to the one-line error setParameters
     prints after the usage text: "ERROR: Invalid parameter: " and the
     argument, or, for a name or switch option given a value it does not
     accept and for an int above its option's greatest value, a line naming
     the option, the value and the values accepted. */
  enum ParseResult {
    CONFIG_OK,
    CONFIG_INVALID_PARAMETER,
    CONFIG_MISSING_XML
  };
  ParseResult parseArguments(int argc, const char *const *argv,
    std::string *badArgument, std::string *message = NULL);
};

#endif

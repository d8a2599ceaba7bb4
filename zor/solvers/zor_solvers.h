/*
 * zor_solvers.h - the engine's solvers as their callers see them: the
 * options record, the general solver, the parallel solve, the statistics
 * files and the benchmark of experiments.  The solvers' own interface is
 * in zor_solvers_i.h.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_SOLVERS_HEADER_FILE
#define ZOR_SOLVERS_HEADER_FILE

#include "zor/zor.h"

typedef struct zor_options_rec *ZOR_OPTIONS;
typedef struct zor_split_analyser_rec *ZOR_SPLIT_ANALYSER;
typedef struct zor_time_equiv_rec *ZOR_TIME_EQUIV;
typedef struct zor_kempe_stats_rec *ZOR_KEMPE_STATS;
typedef struct zor_ejector_rec *ZOR_EJECTOR;
typedef struct zor_ejector_major_schedule_rec *ZOR_EJECTOR_MAJOR_SCHEDULE;
typedef struct zor_ejector_minor_schedule_rec *ZOR_EJECTOR_MINOR_SCHEDULE;
typedef struct zor_task_bound_group_rec *ZOR_TASK_BOUND_GROUP;
typedef struct zor_task_groups_rec *ZOR_TASK_GROUPS;
typedef struct zor_task_group_rec *ZOR_TASK_GROUP;
typedef struct zor_backoff_rec *ZOR_BACKOFF;
typedef struct zor_meet_bound_group_rec *ZOR_MEET_BOUND_GROUP;

/* A general solver solves soln in place and returns it. */
typedef ZOR_SOLN (*zor_general_solver)(ZOR_SOLN soln, ZOR_OPTIONS options);

/* Making, copying and deleting options records. A copy shares the source's
   schedules string only when that string is the constant default; a string
   stored by ZorOptionsSetEjectorSchedulesString belongs to its record. */
ZOR_OPTIONS ZorOptionsMake(void);
ZOR_OPTIONS ZorOptionsCopy(ZOR_OPTIONS options);
void ZorOptionsDelete(ZOR_OPTIONS options);
void ZorEjectorsCopyUnique(ZOR_OPTIONS options, ZOR_OPTIONS copy);

/* The options, in the record's order */
bool ZorOptionsDiversify(ZOR_OPTIONS options);
void ZorOptionsSetDiversify(ZOR_OPTIONS options, bool val); /* unreached */
bool ZorOptionsMonitorEvenness(ZOR_OPTIONS options);
void ZorOptionsSetMonitorEvenness(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsTimeAssignmentOnly(ZOR_OPTIONS options);
void ZorOptionsSetTimeAssignmentOnly(ZOR_OPTIONS options,
  bool val); /* unreached */
ZOR_TIME_EQUIV ZorOptionsStructuralTimeEquiv(ZOR_OPTIONS options);
void ZorOptionsSetStructuralTimeEquiv(ZOR_OPTIONS options,
  ZOR_TIME_EQUIV te); /* unreached */
ZOR_SPLIT_ANALYSER ZorOptionsStructuralSplitAnalyser(ZOR_OPTIONS options);
void ZorOptionsSetStructuralSplitAnalyser(ZOR_OPTIONS options,
  ZOR_SPLIT_ANALYSER sa); /* unreached */
bool ZorOptionsTimeClusterMeetDomains(ZOR_OPTIONS options);
void ZorOptionsSetTimeClusterMeetDomains(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsTimeTightenDomains(ZOR_OPTIONS options);
void ZorOptionsSetTimeTightenDomains(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsTimeNodeRepair(ZOR_OPTIONS options);
void ZorOptionsSetTimeNodeRepair(ZOR_OPTIONS options, bool val); /* unreached */
bool ZorOptionsTimeNodeRegularity(ZOR_OPTIONS options);
void ZorOptionsSetTimeNodeRegularity(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeLayerSwap(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerSwap(ZOR_OPTIONS options, bool val); /* unreached */
bool ZorOptionsTimeLayerRepair(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepair(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsTimeLayerRepairBackoff(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepairBackoff(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsTimeLayerRepairLong(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepairLong(ZOR_OPTIONS options,
  bool val); /* unreached */
ZOR_KEMPE_STATS ZorOptionsTimeKempeStats(ZOR_OPTIONS options);
void ZorOptionsSetTimeKempeStats(ZOR_OPTIONS options,
  ZOR_KEMPE_STATS ks); /* unreached */
bool ZorOptionsResourceInvariant(ZOR_OPTIONS options);
void ZorOptionsSetResourceInvariant(ZOR_OPTIONS options, bool val);
bool ZorOptionsResourceRematch(ZOR_OPTIONS options);
void ZorOptionsSetResourceRematch(ZOR_OPTIONS options,
  bool val); /* unreached */
int ZorOptionsResourcePair(ZOR_OPTIONS options);
void ZorOptionsSetResourcePair(ZOR_OPTIONS options, int val); /* unreached */
int ZorOptionsResourcePairCalls(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairCalls(ZOR_OPTIONS options, int val);
int ZorOptionsResourcePairSuccesses(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairSuccesses(ZOR_OPTIONS options, int val);
int ZorOptionsResourcePairTruncs(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairTruncs(ZOR_OPTIONS options, int val);
ZOR_EJECTOR ZorOptionsEjector(ZOR_OPTIONS options, int index);
void ZorOptionsSetEjector(ZOR_OPTIONS options, int index,
  ZOR_EJECTOR ej); /* unreached */
const char *ZorOptionsEjectorSchedulesString(ZOR_OPTIONS options);
void ZorOptionsSetEjectorSchedulesString(ZOR_OPTIONS options,
  const char *val); /* unreached */
bool ZorOptionsEjectorPromoteDefects(ZOR_OPTIONS options);
void ZorOptionsSetEjectorPromoteDefects(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsEjectorFreshVisits(ZOR_OPTIONS options);
void ZorOptionsSetEjectorFreshVisits(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsEjectorRepairTimes(ZOR_OPTIONS options);
void ZorOptionsSetEjectorRepairTimes(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorVizierNode(ZOR_OPTIONS options);
void ZorOptionsSetEjectorVizierNode(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorNodesBeforeMeets(ZOR_OPTIONS options);
void ZorOptionsSetEjectorNodesBeforeMeets(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsEjectorUseFuzzyMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseFuzzyMoves(ZOR_OPTIONS options,
  bool val); /* unreached */
bool ZorOptionsEjectorUseSplitMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseSplitMoves(ZOR_OPTIONS options, bool val);
int ZorOptionsEjectorUseKempeMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseKempeMoves(ZOR_OPTIONS options,
  int val); /* unreached */
bool ZorOptionsEjectorEjectingNotBasic(ZOR_OPTIONS options);
void ZorOptionsSetEjectorEjectingNotBasic(ZOR_OPTIONS options, bool val);
ZOR_NODE ZorOptionsEjectorLimitNode(ZOR_OPTIONS options);
void ZorOptionsSetEjectorLimitNode(ZOR_OPTIONS options, ZOR_NODE node);
bool ZorOptionsEjectorRepairResources(ZOR_OPTIONS options);
void ZorOptionsSetEjectorRepairResources(ZOR_OPTIONS options, bool val);
int ZorOptionsEjectorLimitDefects(ZOR_OPTIONS options);
void ZorOptionsSetEjectorLimitDefects(ZOR_OPTIONS options,
  int val); /* unreached */

/* The objects an options record owns (records of the general solver's
   own modules); the ejectors its slots hold are declared below */
ZOR_SPLIT_ANALYSER ZorSplitAnalyserMake(void);
void ZorSplitAnalyserDelete(ZOR_SPLIT_ANALYSER sa);
ZOR_TIME_EQUIV ZorTimeEquivMake(void);
void ZorTimeEquivDelete(ZOR_TIME_EQUIV te);
ZOR_KEMPE_STATS ZorKempeStatsMake(void);
void ZorKempeStatsDelete(ZOR_KEMPE_STATS ks);

/* The general solver the run driver uses: builds the solution's
   structure, assigns times and resources, and traces its stages on
   standard error */
ZOR_SOLN ZorGeneralSolve2014(ZOR_SOLN soln, ZOR_OPTIONS options);

/* Parallel solve: make_solns solutions with diversifiers 0, 1, ..., each
   solved by solver with its own copy of options (when options is not
   NULL) on the calling thread and thread_count - 1 further threads. The
   instance form returns the cheapest (ties: the one finished first); the
   archive form keeps the keep_solns cheapest of each instance and adds
   them to soln_group when it is not NULL. */
ZOR_SOLN ZorInstanceParallelSolve(ZOR_INSTANCE ins, int thread_count,
  int make_solns, zor_general_solver solver, ZOR_OPTIONS options);
void ZorArchiveParallelSolve(ZOR_ARCHIVE archive, int thread_count,
  int make_solns, zor_general_solver solver, ZOR_OPTIONS options,
  int keep_solns, ZOR_SOLN_GROUP soln_group); /* unreached */

/* ==== Statistics files =================================================== */

/* Tables and graphs of experimental results, written into the directory
   "stats" of the working directory.  Each operation names the file it
   works on; a file name must be a plain file name (no '/', not "." or
   ".."), and the file appears under it only when ZorStatsFileEnd has
   written and closed it.  A file holds at most one table or graph at a
   time.  Table types: 0 plain text, 1 Typox, 2 LaTeX; graphs are written
   in Typox.  Every text given is copied. */
void ZorStatsFileBegin(const char *file_name); /* unreached */
void ZorStatsFileEnd(const char *file_name);   /* unreached */

void ZorStatsTableBegin(const char *file_name, int table_type, int col_width,
  const char *corner, bool with_average_row, bool with_total_row,
  bool highlight_cost_minima, bool highlight_time_minima,
  bool highlight_int_minima); /* unreached */
void ZorStatsColAdd(const char *file_name, const char *col_label,
  bool rule_after); /* unreached */
void ZorStatsRowAdd(const char *file_name, const char *row_label,
  bool rule_below); /* unreached */
void ZorStatsEntryAddString(const char *file_name, const char *row_label,
  const char *col_label, const char *str); /* unreached */
void ZorStatsEntryAddCost(const char *file_name, const char *row_label,
  const char *col_label, zor_cost cost); /* unreached */
void ZorStatsEntryAddTime(const char *file_name, const char *row_label,
  const char *col_label, float time); /* unreached */
void ZorStatsEntryAddInt(const char *file_name, const char *row_label,
  const char *col_label, int val); /* unreached */
void ZorStatsCaptionAdd(const char *file_name, const char *fmt, ...)
  __attribute__((format(printf, 2, 3)));      /* unreached */
void ZorStatsTableEnd(const char *file_name); /* unreached */

void ZorStatsGraphBegin(const char *file_name);                 /* unreached */
void ZorStatsGraphSetWidth(const char *file_name, float width); /* unreached */
void ZorStatsGraphSetHeight(const char *file_name,
  float height);                                              /* unreached */
void ZorStatsGraphSetXMax(const char *file_name, float xmax); /* unreached */
void ZorStatsGraphSetYMax(const char *file_name, float ymax); /* unreached */
void ZorStatsGraphSetAboveCaption(const char *file_name,
  const char *caption); /* unreached */
void ZorStatsGraphSetBelowCaption(const char *file_name,
  const char *caption); /* unreached */
void ZorStatsGraphSetLeftCaption(const char *file_name,
  const char *caption); /* unreached */
void ZorStatsGraphSetRightCaption(const char *file_name,
  const char *caption); /* unreached */
void ZorStatsDataSetAdd(const char *file_name, const char *dataset_name,
  int dataset_type); /* unreached */
void ZorStatsPointAdd(const char *file_name, const char *dataset_name, float x,
  float y);                                   /* unreached */
void ZorStatsGraphEnd(const char *file_name); /* unreached */

/* Today's local date as "15 December 2026", in one buffer that each call
   overwrites */
const char *ZorStatsDateToday(void); /* unreached */

/* ==== Benchmark ========================================================== */

/* Runs the experiment named by test_label ('A' to 'J') over every
   instance of archive with solver, writing its tables (of table_type) and
   graphs through the statistics files; "stats" must exist in the working
   directory.  name labels test A's tables, solution groups and solution
   files and shows in the progress lines (standard error); contributor
   goes into test A's solution groups. */
void ZorBenchmark(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, const char *contributor, char test_label,
  int table_type); /* unreached */

/* A variant function of an option-variant test: for index 0, 1, ... it
   sets options for that variant, sets *variant_name and returns true;
   false when there is no variant of that index */
typedef bool (*zor_test_options_fn)(ZOR_OPTIONS options, int index,
  const char **variant_name);
bool ZorTestBOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name); /* unreached */
bool ZorTestGOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name); /* unreached */
bool ZorTestIOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name); /* unreached */

/* Solves every instance once per variant with 4 threads, each variant's
   solutions in a group "<test_label>:<variant name>" of archive, and
   writes their costs and running times to the table in file_name;
   subject describes what the variants vary, for the caption */
void ZorBenchmarkTestOptions(ZOR_ARCHIVE archive, zor_general_solver solver,
  char test_label, const char *file_name, const char *subject,
  zor_test_options_fn options_fn, int table_type); /* unreached */

/* The instance's Id, or "Instance <index + 1>" when it has none; a new
   string in either case, which the caller frees */
char *ZorInsId(ZOR_INSTANCE ins, int index);    /* unreached */
bool ZorBenchmarkTryInstance(ZOR_INSTANCE ins); /* unreached */

/* The resource pair modes 0, 1, 2, 3 as '-', '+', '!', '*' */
char ZorResourcePairChar(int rp); /* unreached */

#endif

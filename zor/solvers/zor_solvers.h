/*
 * zor_solvers.h - the engine's solvers: the options record, the general
 * solver and the parallel solve.
 */
#ifndef ZOR_SOLVERS_HEADER_FILE
#define ZOR_SOLVERS_HEADER_FILE

#include "zor/zor.h"

typedef struct zor_options_rec *ZOR_OPTIONS;
typedef struct zor_split_analyser_rec *ZOR_SPLIT_ANALYSER;
typedef struct zor_time_equiv_rec *ZOR_TIME_EQUIV;
typedef struct zor_kempe_stats_rec *ZOR_KEMPE_STATS;
typedef struct zor_ejector_rec *ZOR_EJECTOR;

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
void ZorOptionsSetDiversify(ZOR_OPTIONS options, bool val);
bool ZorOptionsMonitorEvenness(ZOR_OPTIONS options);
void ZorOptionsSetMonitorEvenness(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeAssignmentOnly(ZOR_OPTIONS options);
void ZorOptionsSetTimeAssignmentOnly(ZOR_OPTIONS options, bool val);
ZOR_TIME_EQUIV ZorOptionsStructuralTimeEquiv(ZOR_OPTIONS options);
void ZorOptionsSetStructuralTimeEquiv(ZOR_OPTIONS options,
  ZOR_TIME_EQUIV te);
ZOR_SPLIT_ANALYSER ZorOptionsStructuralSplitAnalyser(ZOR_OPTIONS options);
void ZorOptionsSetStructuralSplitAnalyser(ZOR_OPTIONS options,
  ZOR_SPLIT_ANALYSER sa);
bool ZorOptionsTimeClusterMeetDomains(ZOR_OPTIONS options);
void ZorOptionsSetTimeClusterMeetDomains(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeTightenDomains(ZOR_OPTIONS options);
void ZorOptionsSetTimeTightenDomains(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeNodeRepair(ZOR_OPTIONS options);
void ZorOptionsSetTimeNodeRepair(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeNodeRegularity(ZOR_OPTIONS options);
void ZorOptionsSetTimeNodeRegularity(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeLayerSwap(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerSwap(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeLayerRepair(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepair(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeLayerRepairBackoff(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepairBackoff(ZOR_OPTIONS options, bool val);
bool ZorOptionsTimeLayerRepairLong(ZOR_OPTIONS options);
void ZorOptionsSetTimeLayerRepairLong(ZOR_OPTIONS options, bool val);
ZOR_KEMPE_STATS ZorOptionsTimeKempeStats(ZOR_OPTIONS options);
void ZorOptionsSetTimeKempeStats(ZOR_OPTIONS options, ZOR_KEMPE_STATS ks);
bool ZorOptionsResourceInvariant(ZOR_OPTIONS options);
void ZorOptionsSetResourceInvariant(ZOR_OPTIONS options, bool val);
bool ZorOptionsResourceRematch(ZOR_OPTIONS options);
void ZorOptionsSetResourceRematch(ZOR_OPTIONS options, bool val);
int ZorOptionsResourcePair(ZOR_OPTIONS options);
void ZorOptionsSetResourcePair(ZOR_OPTIONS options, int val);
int ZorOptionsResourcePairCalls(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairCalls(ZOR_OPTIONS options, int val);
int ZorOptionsResourcePairSuccesses(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairSuccesses(ZOR_OPTIONS options, int val);
int ZorOptionsResourcePairTruncs(ZOR_OPTIONS options);
void ZorOptionsSetResourcePairTruncs(ZOR_OPTIONS options, int val);
ZOR_EJECTOR ZorOptionsEjector(ZOR_OPTIONS options, int index);
void ZorOptionsSetEjector(ZOR_OPTIONS options, int index, ZOR_EJECTOR ej);
const char *ZorOptionsEjectorSchedulesString(ZOR_OPTIONS options);
void ZorOptionsSetEjectorSchedulesString(ZOR_OPTIONS options,
  const char *val);
bool ZorOptionsEjectorPromoteDefects(ZOR_OPTIONS options);
void ZorOptionsSetEjectorPromoteDefects(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorFreshVisits(ZOR_OPTIONS options);
void ZorOptionsSetEjectorFreshVisits(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorRepairTimes(ZOR_OPTIONS options);
void ZorOptionsSetEjectorRepairTimes(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorVizierNode(ZOR_OPTIONS options);
void ZorOptionsSetEjectorVizierNode(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorNodesBeforeMeets(ZOR_OPTIONS options);
void ZorOptionsSetEjectorNodesBeforeMeets(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorUseFuzzyMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseFuzzyMoves(ZOR_OPTIONS options, bool val);
bool ZorOptionsEjectorUseSplitMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseSplitMoves(ZOR_OPTIONS options, bool val);
int ZorOptionsEjectorUseKempeMoves(ZOR_OPTIONS options);
void ZorOptionsSetEjectorUseKempeMoves(ZOR_OPTIONS options, int val);
bool ZorOptionsEjectorEjectingNotBasic(ZOR_OPTIONS options);
void ZorOptionsSetEjectorEjectingNotBasic(ZOR_OPTIONS options, bool val);
ZOR_NODE ZorOptionsEjectorLimitNode(ZOR_OPTIONS options);
void ZorOptionsSetEjectorLimitNode(ZOR_OPTIONS options, ZOR_NODE node);
bool ZorOptionsEjectorRepairResources(ZOR_OPTIONS options);
void ZorOptionsSetEjectorRepairResources(ZOR_OPTIONS options, bool val);
int ZorOptionsEjectorLimitDefects(ZOR_OPTIONS options);
void ZorOptionsSetEjectorLimitDefects(ZOR_OPTIONS options, int val);

/* The objects an options record owns, and the ejectors its slots hold
   (records of the general solver's own modules) */
ZOR_SPLIT_ANALYSER ZorSplitAnalyserMake(void);
void ZorSplitAnalyserDelete(ZOR_SPLIT_ANALYSER sa);
ZOR_TIME_EQUIV ZorTimeEquivMake(void);
void ZorTimeEquivDelete(ZOR_TIME_EQUIV te);
ZOR_KEMPE_STATS ZorKempeStatsMake(void);
void ZorKempeStatsDelete(ZOR_KEMPE_STATS ks);
ZOR_EJECTOR ZorEjectorMakeBegin(void);
ZOR_EJECTOR ZorEjectorCopy(ZOR_EJECTOR ej);
void ZorEjectorDelete(ZOR_EJECTOR ej);

/* The general solver the run driver uses */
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
  int keep_solns, ZOR_SOLN_GROUP soln_group);


#endif

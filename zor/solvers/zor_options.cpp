/*
 * zor_options.cpp - the solvers' options record.
 *
 * One record holds the switches, modes and counters the solvers read, the
 * three per-solution objects they work in (split analyser, time
 * equivalence, Kempe statistics) and the ejector slots through which a
 * caller can hand ready-made ejectors to the ejection-chain repairs.
 *
 * Ownership: the record owns its three objects and its slot array, but not
 * the ejectors in the slots, nor the limit node.  The ejector schedules
 * string belongs to the record that stores it: the default is a constant
 * that is never freed; a string set by ZorOptionsSetEjectorSchedulesString
 * is a private copy, duplicated by ZorOptionsCopy and freed by
 * ZorOptionsDelete, so a copy never depends on its source's lifetime.
 *
 * The split analyser, time equivalence and Kempe statistics records are
 * made and freed by their own modules (solvers/time: zor_split_analyser,
 * zor_time_equiv, zor_kempe); the options record only calls them.
 * Ejectors are made, copied and deleted by their own module
 * (solvers/ejection).
 */
#include <limits.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

static const char *const DEFAULT_EJECTOR_SCHEDULES = "1+,u-";

struct zor_options_rec {
  bool diversify;
  bool monitor_evenness;
  bool time_assignment_only;
  ZOR_TIME_EQUIV structural_time_equiv;
  ZOR_SPLIT_ANALYSER structural_split_analyser;
  bool time_cluster_meet_domains;
  bool time_tighten_domains;
  bool time_node_repair;
  bool time_node_regularity;
  bool time_layer_swap;
  bool time_layer_repair;
  bool time_layer_repair_backoff;
  bool time_layer_repair_long;
  ZOR_KEMPE_STATS time_kempe_stats;
  bool resource_invariant;
  bool resource_rematch;
  int resource_pair;
  int resource_pair_calls;
  int resource_pair_successes;
  int resource_pair_truncs;
  MArray(ZOR_EJECTOR) ejector;
  const char *ejector_schedules_string; /* owned unless the default */
  bool ejector_promote_defects;
  bool ejector_fresh_visits;
  bool ejector_repair_times;
  bool ejector_vizier_node;
  bool ejector_nodes_before_meets;
  bool ejector_use_fuzzy_moves;
  bool ejector_use_split_moves;
  int ejector_use_kempe_moves;
  bool ejector_ejecting_not_basic;
  ZOR_NODE ejector_limit_node;
  bool ejector_repair_resources;
  int ejector_limit_defects;
};

/*****************************************************************************/
/*                                                                           */
/*  Making, copying and deleting                                             */
/*                                                                           */
/*****************************************************************************/

ZOR_OPTIONS ZorOptionsMake(void)
{
  ZOR_OPTIONS res = (ZOR_OPTIONS) malloc(sizeof(struct zor_options_rec));
  MAssert(res != NULL, "ZorOptionsMake: out of memory");
  res->diversify = true;
  res->monitor_evenness = false;
  res->time_assignment_only = false;
  res->structural_time_equiv = ZorTimeEquivMake();
  res->structural_split_analyser = ZorSplitAnalyserMake();
  res->time_cluster_meet_domains = true;
  res->time_tighten_domains = true;
  res->time_node_repair = true;
  res->time_node_regularity = true;
  res->time_layer_swap = false;
  res->time_layer_repair = true;
  res->time_layer_repair_backoff = false;
  res->time_layer_repair_long = false;
  res->time_kempe_stats = ZorKempeStatsMake();
  res->resource_invariant = false;
  res->resource_rematch = true;
  res->resource_pair = 1;
  res->resource_pair_calls = 0;
  res->resource_pair_successes = 0;
  res->resource_pair_truncs = 0;
  MArrayInit(res->ejector);
  res->ejector_schedules_string = DEFAULT_EJECTOR_SCHEDULES;
  res->ejector_promote_defects = true;
  res->ejector_fresh_visits = true;
  res->ejector_repair_times = true;
  res->ejector_vizier_node = false;
  res->ejector_nodes_before_meets = false;
  res->ejector_use_fuzzy_moves = false;
  res->ejector_use_split_moves = false;
  res->ejector_use_kempe_moves = 1;
  res->ejector_ejecting_not_basic = true;
  res->ejector_limit_node = NULL;
  res->ejector_repair_resources = true;
  res->ejector_limit_defects = INT_MAX;
  return res;
}

/* the schedules string as a record stores it: the default as it is,
   anything else as a private copy */
static const char *SchedulesStringOwnCopy(const char *val)
{
  return val == DEFAULT_EJECTOR_SCHEDULES ? val : MStringCopy(val);
}

static void SchedulesStringFree(const char *val)
{
  if( val != DEFAULT_EJECTOR_SCHEDULES )
    free((void *) val);
}

void ZorEjectorsCopyUnique(ZOR_OPTIONS options, ZOR_OPTIONS copy)
{
  ZOR_EJECTOR ej, ej2;
  int i, j;
  MArrayClear(copy->ejector);
  MArrayFill(copy->ejector, MArraySize(options->ejector), (ZOR_EJECTOR) NULL);
  MArrayForEach(options->ejector, ej, i)
    if( ej != NULL && MArrayGet(copy->ejector, i) == NULL )
    {
      ZOR_EJECTOR new_ej = ZorEjectorCopy(ej);
      MArrayPut(copy->ejector, i, new_ej);
      for( j = i + 1; j < MArraySize(options->ejector); j++ )
      {
        ej2 = MArrayGet(options->ejector, j);
        if( ej2 == ej )
          MArrayPut(copy->ejector, j, new_ej);
      }
    }
}

ZOR_OPTIONS ZorOptionsCopy(ZOR_OPTIONS options)
{
  ZOR_OPTIONS res = (ZOR_OPTIONS) malloc(sizeof(struct zor_options_rec));
  MAssert(res != NULL, "ZorOptionsCopy: out of memory");
  *res = *options;

  /* the owned objects are fresh, not copies */
  res->structural_time_equiv = ZorTimeEquivMake();
  res->structural_split_analyser = ZorSplitAnalyserMake();
  res->time_kempe_stats = ZorKempeStatsMake();

  /* the string belongs to the record that stores it */
  res->ejector_schedules_string =
    SchedulesStringOwnCopy(options->ejector_schedules_string);

  /* the slots: one new ejector per distinct source ejector */
  MArrayInit(res->ejector);
  ZorEjectorsCopyUnique(options, res);
  return res;
}

void ZorOptionsDelete(ZOR_OPTIONS options)
{
  MArrayFree(options->ejector);
  ZorSplitAnalyserDelete(options->structural_split_analyser);
  ZorTimeEquivDelete(options->structural_time_equiv);
  ZorKempeStatsDelete(options->time_kempe_stats);
  SchedulesStringFree(options->ejector_schedules_string);
  free(options);
}

/*****************************************************************************/
/*                                                                           */
/*  The ejector slots and the schedules string                               */
/*                                                                           */
/*****************************************************************************/

ZOR_EJECTOR ZorOptionsEjector(ZOR_OPTIONS options, int index)
{
  MAssert(index >= 0, "ZorOptionsEjector: negative index %d", index);
  return index < MArraySize(options->ejector) ?
    MArrayGet(options->ejector, index) :
    NULL;
}

void ZorOptionsSetEjector(ZOR_OPTIONS options, int index, ZOR_EJECTOR ej)
{
  MAssert(index >= 0, "ZorOptionsSetEjector: negative index %d", index);
  MArrayFill(options->ejector, index + 1, (ZOR_EJECTOR) NULL);
  MArrayPut(options->ejector, index, ej);
}

const char *ZorOptionsEjectorSchedulesString(ZOR_OPTIONS options)
{
  return options->ejector_schedules_string;
}

void ZorOptionsSetEjectorSchedulesString(ZOR_OPTIONS options, const char *val)
{
  const char *old = options->ejector_schedules_string;
  MAssert(val != NULL, "ZorOptionsSetEjectorSchedulesString: val is NULL");
  options->ejector_schedules_string = MStringCopy(val);
  SchedulesStringFree(old);
}

/*****************************************************************************/
/*                                                                           */
/*  The plain options                                                        */
/*                                                                           */
/*****************************************************************************/

#define OPTION(type, Word, field)                                              \
  type ZorOptions##Word(ZOR_OPTIONS options)                                   \
  {                                                                            \
    return options->field;                                                     \
  }                                                                            \
  void ZorOptionsSet##Word(ZOR_OPTIONS options, type val)                      \
  {                                                                            \
    options->field = val;                                                      \
  }

OPTION(bool, Diversify, diversify)
OPTION(bool, MonitorEvenness, monitor_evenness)
OPTION(bool, TimeAssignmentOnly, time_assignment_only)
OPTION(ZOR_TIME_EQUIV, StructuralTimeEquiv, structural_time_equiv)
OPTION(ZOR_SPLIT_ANALYSER, StructuralSplitAnalyser, structural_split_analyser)
OPTION(bool, TimeClusterMeetDomains, time_cluster_meet_domains)
OPTION(bool, TimeTightenDomains, time_tighten_domains)
OPTION(bool, TimeNodeRepair, time_node_repair)
OPTION(bool, TimeNodeRegularity, time_node_regularity)
OPTION(bool, TimeLayerSwap, time_layer_swap)
OPTION(bool, TimeLayerRepair, time_layer_repair)
OPTION(bool, TimeLayerRepairBackoff, time_layer_repair_backoff)
OPTION(bool, TimeLayerRepairLong, time_layer_repair_long)
OPTION(ZOR_KEMPE_STATS, TimeKempeStats, time_kempe_stats)
OPTION(bool, ResourceInvariant, resource_invariant)
OPTION(bool, ResourceRematch, resource_rematch)
OPTION(int, ResourcePair, resource_pair)
OPTION(int, ResourcePairCalls, resource_pair_calls)
OPTION(int, ResourcePairSuccesses, resource_pair_successes)
OPTION(int, ResourcePairTruncs, resource_pair_truncs)
OPTION(bool, EjectorPromoteDefects, ejector_promote_defects)
OPTION(bool, EjectorFreshVisits, ejector_fresh_visits)
OPTION(bool, EjectorRepairTimes, ejector_repair_times)
OPTION(bool, EjectorVizierNode, ejector_vizier_node)
OPTION(bool, EjectorNodesBeforeMeets, ejector_nodes_before_meets)
OPTION(bool, EjectorUseFuzzyMoves, ejector_use_fuzzy_moves)
OPTION(bool, EjectorUseSplitMoves, ejector_use_split_moves)
OPTION(int, EjectorUseKempeMoves, ejector_use_kempe_moves)
OPTION(bool, EjectorEjectingNotBasic, ejector_ejecting_not_basic)
OPTION(ZOR_NODE, EjectorLimitNode, ejector_limit_node)
OPTION(bool, EjectorRepairResources, ejector_repair_resources)
OPTION(int, EjectorLimitDefects, ejector_limit_defects)

#undef OPTION

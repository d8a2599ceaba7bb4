/*
 * zor_ejector.cpp - the ejection-chain ejector.
 *
 * A solve makes passes over the defects of a start group monitor and
 * hands each to the augment function registered for its kind.  The
 * augment function tries repairs one at a time; after each, the ejector
 * keeps the repair when the solution's cost has fallen below the target
 * (and the monitor cost limits hold), or else follows the defects that
 * the repair created, recursively, trying to pay for them within the same
 * target.  What cannot be paid for is undone through the mark that each
 * augment opens, so a failed augment leaves the solution as it found it.
 *
 * Which chains are tried is set by the schedules: a major schedule is a
 * sequence of minor schedules, each a depth limit and whether entities
 * visited in the current visit may be tried again.  Every chain also
 * stops after ZOR_EJECTOR_MAX_CHAIN_AUGMENTS augments.
 *
 * Augment and saved-repair records are recycled through free lists, so a
 * long solve allocates them only up to its deepest chain.
 */
#include <limits.h>
#include <stdlib.h>
#include <algorithm>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/ejection/zor_ejector_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Schedules                                                                */
/*                                                                           */
/*****************************************************************************/

static ZOR_EJECTOR_MINOR_SCHEDULE MinorScheduleMake(int max_depth,
  bool may_revisit)
{
  ZOR_EJECTOR_MINOR_SCHEDULE res;
  MAssert(max_depth >= 1,
    "ZorEjectorMinorScheduleMake: max_depth (%d) out of range", max_depth);
  res = (ZOR_EJECTOR_MINOR_SCHEDULE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEjectorMinorScheduleMake: out of memory");
  res->max_depth = max_depth;
  res->may_revisit = may_revisit;
  return res;
}

static ZOR_EJECTOR_MAJOR_SCHEDULE MajorScheduleMake(void)
{
  ZOR_EJECTOR_MAJOR_SCHEDULE res;
  res = (ZOR_EJECTOR_MAJOR_SCHEDULE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEjectorMajorScheduleBegin: out of memory");
  MArrayInit(res->minor_schedules);
  return res;
}

static ZOR_EJECTOR_MAJOR_SCHEDULE MajorScheduleCopy(
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm)
{
  ZOR_EJECTOR_MAJOR_SCHEDULE res = MajorScheduleMake();
  ZOR_EJECTOR_MINOR_SCHEDULE ejms;
  int i;
  MArrayForEach(ejm->minor_schedules, ejms, i)
    MArrayAddLast(res->minor_schedules,
      MinorScheduleMake(ejms->max_depth, ejms->may_revisit));
  return res;
}

static void MajorScheduleDelete(ZOR_EJECTOR_MAJOR_SCHEDULE ejm)
{
  ZOR_EJECTOR_MINOR_SCHEDULE ejms;
  int i;
  MArrayForEach(ejm->minor_schedules, ejms, i)
    free(ejms);
  MArrayFree(ejm->minor_schedules);
  free(ejm);
}

void ZorEjectorMajorScheduleBegin(ZOR_EJECTOR ej)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorMajorScheduleBegin called out of order");
  ej->open_major_schedule = MajorScheduleMake();
}

void ZorEjectorMinorScheduleAdd(ZOR_EJECTOR ej, int max_depth, bool may_revisit)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule != NULL,
    "ZorEjectorMinorScheduleAdd called out of order");
  MArrayAddLast(ej->open_major_schedule->minor_schedules,
    MinorScheduleMake(max_depth, may_revisit));
}

void ZorEjectorMajorScheduleEnd(ZOR_EJECTOR ej)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule != NULL,
    "ZorEjectorMajorScheduleEnd called out of order");
  MArrayAddLast(ej->major_schedules, ej->open_major_schedule);
  ej->open_major_schedule = NULL;
}

void ZorEjectorAddDefaultSchedules(ZOR_EJECTOR ej)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorAddDefaultSchedules called out of order");
  ZorEjectorMajorScheduleBegin(ej);
  ZorEjectorMinorScheduleAdd(ej, 1, true);
  ZorEjectorMajorScheduleEnd(ej);
  ZorEjectorMajorScheduleBegin(ej);
  ZorEjectorMinorScheduleAdd(ej, INT_MAX, false);
  ZorEjectorMajorScheduleEnd(ej);
}

/* A string is a comma-separated list of major schedules, each one or more
   two-character minor schedules written back to back: a depth ('1' to
   '9', or 'u' for no limit) and '+' (may revisit) or '-' (may not).  The
   end of the string is refused wherever a minor schedule must begin. */
void ZorEjectorSetSchedulesFromString(ZOR_EJECTOR ej, const char *str)
{
  const char *p;
  int max_depth;
  bool may_revisit;
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorSetSchedulesFromString called out of order");
  MAssert(str != NULL, "ZorEjectorSetSchedulesFromString: str is NULL");
  p = str;
  for( ;; )
  {
    ZorEjectorMajorScheduleBegin(ej);
    do
    {
      if( *p >= '1' && *p <= '9' )
        max_depth = *p - '0';
      else if( *p == 'u' )
        max_depth = INT_MAX;
      else
        MAssert(false,
          "ZorEjectorSetSchedulesFromString: '%c' in minor schedule", *p);
      p++;
      if( *p == '+' )
        may_revisit = true;
      else if( *p == '-' )
        may_revisit = false;
      else
        MAssert(false,
          "ZorEjectorSetSchedulesFromString: minor schedule ends with '%c'",
          *p);
      p++;
      ZorEjectorMinorScheduleAdd(ej, max_depth, may_revisit);
    } while( *p != ',' && *p != '\0' );
    ZorEjectorMajorScheduleEnd(ej);
    if( *p == '\0' )
      break;
    p++; /* the comma; another major schedule must follow */
  }
}

int ZorEjectorMajorScheduleCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->major_schedules);
}

ZOR_EJECTOR_MAJOR_SCHEDULE ZorEjectorMajorSchedule(ZOR_EJECTOR ej, int i)
{
  MAssert(i >= 0 && i < MArraySize(ej->major_schedules),
    "ZorEjectorMajorSchedule: i (%d) out of range", i);
  return MArrayGet(ej->major_schedules, i);
}

int ZorEjectorMajorScheduleMinorScheduleCount(ZOR_EJECTOR_MAJOR_SCHEDULE ejm)
{
  return MArraySize(ejm->minor_schedules);
}

ZOR_EJECTOR_MINOR_SCHEDULE ZorEjectorMajorScheduleMinorSchedule(
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm, int i)
{
  MAssert(i >= 0 && i < MArraySize(ejm->minor_schedules),
    "ZorEjectorMajorScheduleMinorSchedule: i (%d) out of range", i);
  return MArrayGet(ejm->minor_schedules, i);
}

int ZorEjectorMinorScheduleMaxDepth(ZOR_EJECTOR_MINOR_SCHEDULE ejms)
{
  return ejms->max_depth;
}

bool ZorEjectorScheduleMayRevisit(ZOR_EJECTOR_MINOR_SCHEDULE ejms)
{
  return ejms->may_revisit;
}

/*****************************************************************************/
/*                                                                           */
/*  Making, copying and deleting                                             */
/*                                                                           */
/*****************************************************************************/

static ZOR_EJECTOR EjectorMake(void)
{
  ZOR_EJECTOR res;
  int i;
  res = (ZOR_EJECTOR) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEjectorMakeBegin: out of memory");
  res->state = ZOR_EJECTOR_MAKING;
  MArrayInit(res->major_schedules);
  res->open_major_schedule = NULL;
  for( i = 0; i < ZOR_EJECTOR_AUGMENT_TABLE_SIZE; i++ )
  {
    res->augment_table[i].fn = NULL;
    res->augment_table[i].augment_type = 0;
  }
  for( i = 0; i < ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE; i++ )
  {
    res->group_augment_table[i].fn = NULL;
    res->group_augment_table[i].augment_type = 0;
  }
  MArrayInit(res->free_augments);
  MArrayInit(res->free_saved_repairs);
  ZorEjectorStatsInit(res);
  res->start_gm = NULL;
  res->continue_gm = NULL;
  res->options = NULL;
  MArrayInit(res->cost_limits);
  MArrayInit(res->augment_stack);
  res->curr_augment_count = 0;
  res->chain_augment_count = 0;
  res->last_success_visit = 0;
  MArrayInit(res->defects);
  res->curr_major_schedule = NULL;
  res->curr_minor_schedule = NULL;
  return res;
}

ZOR_EJECTOR ZorEjectorMakeBegin(void)
{
  return EjectorMake();
}

void ZorEjectorAddAugment(ZOR_EJECTOR ej, zor_monitor_tag tag,
  zor_augment_fn fn, int augment_type)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorAddAugment called out of order");
  MAssert((int) tag >= 0 && (int) tag < ZOR_EJECTOR_AUGMENT_TABLE_SIZE,
    "ZorEjectorAddAugment: tag (%d) out of range", (int) tag);
  MAssert(tag != ZOR_GROUP_MONITOR_TAG,
    "ZorEjectorAddAugment: tag is ZOR_GROUP_MONITOR_TAG");
  ej->augment_table[tag].fn = fn;
  ej->augment_table[tag].augment_type = augment_type;
}

void ZorEjectorAddGroupAugment(ZOR_EJECTOR ej, int sub_tag, zor_augment_fn fn,
  int augment_type)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorAddGroupAugment called out of order");
  MAssert(sub_tag >= 0 && sub_tag < ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE,
    "ZorEjectorAddGroupAugment: sub_tag (%d) out of range", sub_tag);
  ej->group_augment_table[sub_tag].fn = fn;
  ej->group_augment_table[sub_tag].augment_type = augment_type;
}

/* An open major schedule would be lost here, so it is out of order too. */
void ZorEjectorMakeEnd(ZOR_EJECTOR ej)
{
  MAssert(ej->state == ZOR_EJECTOR_MAKING && ej->open_major_schedule == NULL,
    "ZorEjectorMakeEnd called out of order");
  ej->state = ZOR_EJECTOR_READY;
}

ZOR_EJECTOR ZorEjectorCopy(ZOR_EJECTOR ej)
{
  ZOR_EJECTOR res;
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm;
  int i;
  MAssert(ej != NULL, "ZorEjectorCopy: ej is NULL");
  res = EjectorMake();
  MArrayForEach(ej->major_schedules, ejm, i)
    MArrayAddLast(res->major_schedules, MajorScheduleCopy(ejm));
  for( i = 0; i < ZOR_EJECTOR_AUGMENT_TABLE_SIZE; i++ )
    res->augment_table[i] = ej->augment_table[i];
  for( i = 0; i < ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE; i++ )
    res->group_augment_table[i] = ej->group_augment_table[i];
  res->state = ZOR_EJECTOR_READY;
  return res;
}

static void AugmentFree(ZOR_AUGMENT a)
{
  MAssert(MArraySize(a->saved_repairs) == 0, "ZorAugmentFree internal error");
  MArrayFree(a->saved_repairs);
  MArrayFree(a->new_defects);
  free(a);
}

void ZorEjectorDelete(ZOR_EJECTOR ej)
{
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm;
  ZOR_AUGMENT a;
  ZOR_SAVED_REPAIR sr;
  int i;
  MAssert(MArraySize(ej->augment_stack) == 0,
    "ZorEjectorDelete called during solving");
  MArrayForEach(ej->major_schedules, ejm, i)
    MajorScheduleDelete(ejm);
  MArrayFree(ej->major_schedules);
  if( ej->open_major_schedule != NULL )
    MajorScheduleDelete(ej->open_major_schedule);
  MArrayForEach(ej->free_augments, a, i)
    AugmentFree(a);
  MArrayFree(ej->free_augments);
  MArrayForEach(ej->free_saved_repairs, sr, i)
    free(sr);
  MArrayFree(ej->free_saved_repairs);
  ZorEjectorStatsFree(ej);
  MArrayFree(ej->cost_limits);
  MArrayFree(ej->augment_stack);
  MArrayFree(ej->defects);
  free(ej);
}

zor_ejector_state ZorEjectorState(ZOR_EJECTOR ej)
{
  return ej->state;
}

/*****************************************************************************/
/*                                                                           */
/*  What augment functions use while a solve runs                            */
/*                                                                           */
/*****************************************************************************/

ZOR_GROUP_MONITOR ZorEjectorStartGroupMonitor(ZOR_EJECTOR ej)
{
  return ej->start_gm;
}

ZOR_GROUP_MONITOR ZorEjectorContinueGroupMonitor(ZOR_EJECTOR ej)
{
  return ej->continue_gm;
}

ZOR_OPTIONS ZorEjectorOptions(ZOR_EJECTOR ej)
{
  return ej->options;
}

ZOR_SOLN ZorEjectorSoln(ZOR_EJECTOR ej)
{
  return ej->start_gm == NULL ? NULL :
                                ZorMonitorSoln((ZOR_MONITOR) ej->start_gm);
}

zor_cost ZorEjectorTargetCost(ZOR_EJECTOR ej)
{
  MAssert(MArraySize(ej->augment_stack) > 0,
    "ZorEjectorTargetCost: not currently augmenting");
  return MArrayLast(ej->augment_stack)->target_cost;
}

ZOR_EJECTOR_MAJOR_SCHEDULE ZorEjectorCurrMajorSchedule(ZOR_EJECTOR ej)
{
  return ej->curr_major_schedule;
}

ZOR_EJECTOR_MINOR_SCHEDULE ZorEjectorCurrMinorSchedule(ZOR_EJECTOR ej)
{
  return ej->curr_minor_schedule;
}

bool ZorEjectorCurrMayRevisit(ZOR_EJECTOR ej)
{
  MAssert(ej->curr_minor_schedule != NULL,
    "ZorEjectorCurrMayRevisit: no current minor schedule");
  return ej->curr_minor_schedule->may_revisit;
}

int ZorEjectorCurrDepth(ZOR_EJECTOR ej)
{
  return MArraySize(ej->augment_stack);
}

int ZorEjectorCurrAugmentCount(ZOR_EJECTOR ej)
{
  return ej->curr_augment_count;
}

int ZorEjectorCurrSavedRepairCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->augment_stack) == 0 ?
    0 :
    MArraySize(MArrayLast(ej->augment_stack)->saved_repairs);
}

/*****************************************************************************/
/*                                                                           */
/*  Monitor cost limits                                                      */
/*                                                                           */
/*****************************************************************************/

static void AddCostLimit(ZOR_EJECTOR ej, ZOR_MONITOR m, zor_cost cost_limit,
  bool reducing)
{
  ZOR_MONITOR_COST_LIMIT mcl;
  mcl.monitor = m;
  mcl.cost_limit = cost_limit;
  mcl.reducing = reducing;
  MArrayAddLast(ej->cost_limits, mcl);
}

void ZorEjectorAddMonitorCostLimit(ZOR_EJECTOR ej, ZOR_MONITOR m,
  zor_cost cost_limit)
{
  MAssert(ej->state == ZOR_EJECTOR_SOLVING,
    "ZorEjectorAddMonitorCostLimit called out of order");
  AddCostLimit(ej, m, cost_limit, false);
}

void ZorEjectorAddMonitorCostLimitReducing(ZOR_EJECTOR ej, ZOR_MONITOR m)
{
  MAssert(ej->state == ZOR_EJECTOR_SOLVING,
    "ZorEjectorAddMonitorCostLimitReducing called out of order");
  AddCostLimit(ej, m, ZorMonitorCost(m), true);
}

int ZorEjectorMonitorCostLimitCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->cost_limits);
}

void ZorEjectorMonitorCostLimit(ZOR_EJECTOR ej, int i, ZOR_MONITOR *m,
  zor_cost *cost_limit, bool *reducing)
{
  ZOR_MONITOR_COST_LIMIT mcl;
  MAssert(i >= 0 && i < MArraySize(ej->cost_limits),
    "ZorEjectorMonitorCostLimit: i (%d) out of range", i);
  mcl = MArrayGet(ej->cost_limits, i);
  *m = mcl.monitor;
  *cost_limit = mcl.cost_limit;
  *reducing = mcl.reducing;
}

/* After a successful chain, each reducing limit tightens to its monitor's
   current cost. */
static void ReduceCostLimits(ZOR_EJECTOR ej)
{
  int i;
  ZOR_MONITOR_COST_LIMIT *mcl;
  for( i = 0; i < MArraySize(ej->cost_limits); i++ )
  {
    mcl = &MArrayGet(ej->cost_limits, i);
    if( mcl->reducing )
      mcl->cost_limit = ZorMonitorCost(mcl->monitor);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Augments                                                                 */
/*                                                                           */
/*****************************************************************************/

static zor_cost Potential(ZOR_MONITOR m)
{
  return ZorMonitorCost(m) - ZorMonitorLowerBound(m);
}

/* The success test: the solution's cost is below target and, when
   check_limits holds, no limited monitor's cost is above its limit. */
static bool AugmentSuccess(ZOR_EJECTOR ej, zor_cost target, bool check_limits)
{
  ZOR_MONITOR_COST_LIMIT mcl;
  int i;
  if( ZorSolnCost(ZorEjectorSoln(ej)) >= target )
    return false;
  if( check_limits )
    MArrayForEach(ej->cost_limits, mcl, i)
      if( ZorMonitorCost(mcl.monitor) > mcl.cost_limit )
        return false;
  return true;
}

static ZOR_AUGMENT AugmentGet(ZOR_EJECTOR ej)
{
  ZOR_AUGMENT res;
  if( MArraySize(ej->free_augments) > 0 )
    return MArrayRemoveLast(ej->free_augments);
  res = (ZOR_AUGMENT) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEjectorAugment: out of memory");
  MArrayInit(res->saved_repairs);
  MArrayInit(res->new_defects);
  return res;
}

static ZOR_SAVED_REPAIR SavedRepairGet(ZOR_EJECTOR ej)
{
  ZOR_SAVED_REPAIR res;
  if( MArraySize(ej->free_saved_repairs) > 0 )
    return MArrayRemoveLast(ej->free_saved_repairs);
  res = (ZOR_SAVED_REPAIR) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEjectorRepairEndLong: out of memory");
  return res;
}

/* Saved repairs in increasing order of the cost their paths lead to; ties
   keep the order of saving. */
static bool SavedRepairCheaper(ZOR_SAVED_REPAIR sr1, ZOR_SAVED_REPAIR sr2)
{
  return ZorCostCmp(ZorPathSolnCost(sr1->path), ZorPathSolnCost(sr2->path)) < 0;
}

static bool AugmentSucceed(ZOR_EJECTOR ej, ZOR_AUGMENT a, int repair_type,
  zor_repair_on_success_fn on_success_fn, void *on_success_val, int repairs);
static bool JudgeRepair(ZOR_EJECTOR ej, ZOR_AUGMENT a, int repair_type,
  int max_subchains, zor_repair_on_success_fn on_success_fn,
  void *on_success_val);

/* Augments m with the given target cost: calls m's augment function and,
   when none of its repairs succeeded, redoes its cheapest saved repairs.
   On success *repairs is the number of repairs of the chain from here;
   on failure the solution is as it was before the call. */
static bool EjectorAugment(ZOR_EJECTOR ej, zor_cost target, bool final,
  ZOR_MONITOR m, int *repairs)
{
  ZOR_AUGMENT_ENTRY entry;
  ZOR_AUGMENT a;
  ZOR_SAVED_REPAIR sr;
  ZOR_SOLN soln;
  bool success;
  int i, sub_tag, redo_count;
  MAssert(Potential(m) > 0, "ZorEjectorAugment internal error 1");

  /* the augment function of m's kind */
  if( ZorMonitorTag(m) == ZOR_GROUP_MONITOR_TAG )
  {
    sub_tag = ZorGroupMonitorSubTag((ZOR_GROUP_MONITOR) m);
    MAssert(sub_tag >= 0 && sub_tag < ZOR_EJECTOR_GROUP_AUGMENT_TABLE_SIZE,
      "ZorEjectorAugment: sub_tag (%d) out of range", sub_tag);
    entry = ej->group_augment_table[sub_tag];
  }
  else
    entry = ej->augment_table[ZorMonitorTag(m)];
  *repairs = 0;
  if( entry.fn == NULL )
    return false;

  /* open the augment */
  soln = ZorEjectorSoln(ej);
  a = AugmentGet(ej);
  a->ejector = ej;
  a->mark = ZorMarkBegin(soln);
  a->target_cost = target;
  MArrayClear(a->saved_repairs);
  a->trace = ZorTraceMake(ej->continue_gm);
  MArrayClear(a->new_defects);
  a->augment_type = entry.augment_type;
  a->final = final;
  a->success = false;
  a->repairs = 0;
  MArrayAddLast(ej->augment_stack, a);
  ej->curr_augment_count++;
  ej->chain_augment_count++;

  /* let the augment function try its repairs */
  entry.fn(ej, m);
  MAssert(ej->state == ZOR_EJECTOR_AUGMENTING,
    "ZorEjectorRepairBegin called without matching ZorEjectorRepairEnd");

  /* when nothing succeeded, redo the cheapest saved repairs */
  if( !a->success && MArraySize(a->saved_repairs) > 0 )
  {
    std::stable_sort(a->saved_repairs.items,
      a->saved_repairs.items + MArraySize(a->saved_repairs),
      SavedRepairCheaper);
    redo_count =
      std::min(MArraySize(a->saved_repairs), ZOR_EJECTOR_MAX_REDONE_REPAIRS);
    for( i = 0; i < redo_count; i++ )
    {
      sr = MArrayGet(a->saved_repairs, i);
      ZorTraceBegin(a->trace);
      ZorPathRedo(sr->path);
      ZorTraceEnd(a->trace);
      if( JudgeRepair(ej, a, sr->repair_type, sr->max_subchains,
            sr->on_success_fn, sr->on_success_val) )
        break;
    }
  }

  /* close the augment; its mark's paths go with the mark */
  ZorMarkEnd(a->mark, !a->success);
  success = a->success;
  *repairs = a->repairs;
  MArrayRemoveLast(ej->augment_stack);
  MArrayForEach(a->saved_repairs, sr, i)
    MArrayAddLast(ej->free_saved_repairs, sr);
  MArrayClear(a->saved_repairs);
  ZorTraceDelete(a->trace);
  a->trace = NULL;
  a->mark = NULL;
  MArrayAddLast(ej->free_augments, a);
  return success;
}

/*****************************************************************************/
/*                                                                           */
/*  Repairs                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorEjectorRepairBegin(ZOR_EJECTOR ej)
{
  ZOR_AUGMENT a;
  MAssert(ej->state == ZOR_EJECTOR_AUGMENTING &&
      MArraySize(ej->augment_stack) > 0,
    "ZorEjectorRepairBegin called out of order");
  ej->state = ZOR_EJECTOR_REPAIRING;
  if( ZorOptionsEjectorFreshVisits(ej->options) &&
    MArraySize(ej->augment_stack) == 1 )
    ZorSolnNewGlobalVisit(ZorEjectorSoln(ej));
  a = MArrayLast(ej->augment_stack);
  MAssert(!a->success,
    "ZorEjectorRepairBegin called after last ZorEjectorRepairEnd");
  ZorTraceBegin(a->trace);
}

/* The monitors of a's last repair whose cost rose during it, in the order
   they first changed. */
static void RisenMonitors(ZOR_AUGMENT a, MArray(ZOR_MONITOR) & res)
{
  int i;
  ZOR_MONITOR m;
  MArrayClear(res);
  for( i = 0; i < ZorTraceMonitorCount(a->trace); i++ )
  {
    m = ZorTraceMonitor(a->trace, i);
    if( ZorMonitorCost(m) > ZorTraceMonitorInitCost(a->trace, i) )
      MArrayAddLast(res, m);
  }
}

/* Judges a repair just carried out in augment a, following the defects it
   created when it does not pay for itself.  True when the chain has
   succeeded; otherwise the repair is counted as unsuccessful and undone. */
static bool JudgeRepair(ZOR_EJECTOR ej, ZOR_AUGMENT a, int repair_type,
  int max_subchains, zor_repair_on_success_fn on_success_fn,
  void *on_success_val)
{
  ZOR_SOLN soln = ZorEjectorSoln(ej);
  ZOR_MONITOR e;
  zor_cost h;
  int i, j, n, total, sub_repairs;
  bool f;

  if( AugmentSuccess(ej, a->target_cost, a->final) )
    return AugmentSucceed(ej, a, repair_type, on_success_fn, on_success_val, 1);

  if( MArraySize(ej->augment_stack) < ej->curr_minor_schedule->max_depth &&
    ej->chain_augment_count < ZOR_EJECTOR_MAX_CHAIN_AUGMENTS )
  {
    /* the new defects, by decreasing potential, first changed first among
       equals, at most max_subchains of them */
    RisenMonitors(a, a->new_defects);
    std::stable_sort(a->new_defects.items,
      a->new_defects.items + MArraySize(a->new_defects),
      [](ZOR_MONITOR m1, ZOR_MONITOR m2) {
        return Potential(m1) > Potential(m2);
      });
    if( MArraySize(a->new_defects) > max_subchains )
      MArrayDropFromEnd(a->new_defects,
        MArraySize(a->new_defects) - max_subchains);

    /* try to pay for each in turn; the ones after e must fit in what is
       left of the target, and only the last is judged with the limits */
    total = 1;
    n = MArraySize(a->new_defects);
    for( i = 0; i < n; i++ )
    {
      e = MArrayGet(a->new_defects, i);
      h = a->target_cost;
      for( j = i + 1; j < n; j++ )
        h += Potential(MArrayGet(a->new_defects, j));
      f = (i == n - 1 ? a->final : false);
      if( AugmentSuccess(ej, h, f) )
        continue;
      if( ZorSolnCost(soln) - Potential(e) >= h )
        break;
      if( Potential(e) > 0 )
      {
        if( !EjectorAugment(ej, h, f, e, &sub_repairs) )
          break;
        total += sub_repairs;
      }
      if( AugmentSuccess(ej, a->target_cost, a->final) )
        return AugmentSucceed(ej, a, repair_type, on_success_fn, on_success_val,
          total);
    }
  }

  /* the repair failed */
  ZorEjectorStatsOneRepair(ej, a->augment_type, repair_type, false);
  ZorMarkUndo(a->mark);
  return false;
}

/* A chain has succeeded with a's last repair: tell its owner, promote the
   defects it created when asked to, and count it. */
static bool AugmentSucceed(ZOR_EJECTOR ej, ZOR_AUGMENT a, int repair_type,
  zor_repair_on_success_fn on_success_fn, void *on_success_val, int repairs)
{
  int i;
  ZOR_MONITOR m;
  if( on_success_fn != NULL )
    on_success_fn(on_success_val);
  if( a->final && ZorOptionsEjectorPromoteDefects(ej->options) &&
    ej->start_gm != ej->continue_gm )
  {
    for( i = 0; i < ZorTraceMonitorCount(a->trace); i++ )
    {
      m = ZorTraceMonitor(a->trace, i);
      if( ZorMonitorCost(m) > ZorTraceMonitorInitCost(a->trace, i) &&
        !ZorGroupMonitorHasChildMonitor(ej->start_gm, m) )
        ZorGroupMonitorAddChildMonitor(ej->start_gm, m);
    }
  }
  ZorEjectorStatsOneRepair(ej, a->augment_type, repair_type, true);
  a->success = true;
  a->repairs = repairs;
  return true;
}

bool ZorEjectorRepairEndLong(ZOR_EJECTOR ej, int repair_type, bool success,
  int max_subchains, bool save, zor_repair_on_success_fn on_success_fn,
  void *on_success_val)
{
  ZOR_AUGMENT a;
  ZOR_SAVED_REPAIR sr;
  ZOR_MONITOR e;
  zor_cost bound;
  int i;
  MAssert(max_subchains >= 1,
    "ZorEjectorRepairEndLong: max_subchains (%d) out of range", max_subchains);
  MAssert(ej->state == ZOR_EJECTOR_REPAIRING,
    "ZorEjectorRepairEnd called out of order");
  ej->state = ZOR_EJECTOR_AUGMENTING;
  a = MArrayLast(ej->augment_stack);
  ZorTraceEnd(a->trace);

  /* an operation that was not carried out costs nothing */
  if( !success )
  {
    ZorMarkUndo(a->mark);
    return false;
  }

  if( save )
  {
    /* keep the repair for later when it succeeds now or might succeed
       with a chain behind it, up to the limit on saved repairs */
    bound = a->target_cost;
    MArrayForEach(a->new_defects, e, i)
      bound += Potential(e);
    if( MArraySize(a->saved_repairs) < ZOR_EJECTOR_MAX_SAVED_REPAIRS &&
      (AugmentSuccess(ej, a->target_cost, a->final) ||
        (MArraySize(ej->augment_stack) < ej->curr_minor_schedule->max_depth &&
          ej->chain_augment_count < ZOR_EJECTOR_MAX_CHAIN_AUGMENTS &&
          ZorSolnCost(ZorEjectorSoln(ej)) < bound)) )
    {
      sr = SavedRepairGet(ej);
      sr->augment = a;
      sr->repair_type = repair_type;
      sr->max_subchains = max_subchains;
      sr->path = ZorMarkAddPath(a->mark);
      sr->on_success_fn = on_success_fn;
      sr->on_success_val = on_success_val;
      MArrayAddLast(a->saved_repairs, sr);
    }
    ZorMarkUndo(a->mark);
    return MArraySize(a->saved_repairs) >= ZOR_EJECTOR_MAX_SAVED_REPAIRS;
  }

  return JudgeRepair(ej, a, repair_type, max_subchains, on_success_fn,
    on_success_val);
}

bool ZorEjectorRepairEnd(ZOR_EJECTOR ej, int repair_type, bool success)
{
  return ZorEjectorRepairEndLong(ej, repair_type, success, 1, false, NULL,
    NULL);
}

/*****************************************************************************/
/*                                                                           */
/*  Solving                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorEjectorSolveBegin(ZOR_EJECTOR ej, ZOR_GROUP_MONITOR start_gm,
  ZOR_GROUP_MONITOR continue_gm, ZOR_OPTIONS options)
{
  MAssert(ej->state == ZOR_EJECTOR_READY,
    "ZorEjectorSolveBegin called out of order");
  MAssert(start_gm != NULL && continue_gm != NULL,
    "ZorEjectorSolveBegin: start_gm or continue_gm is NULL");
  MAssert(options != NULL, "ZorEjectorSolveBegin: options is NULL");
  MAssert(ZorMonitorSoln((ZOR_MONITOR) start_gm) ==
      ZorMonitorSoln((ZOR_MONITOR) continue_gm),
    "ZorEjectorSolveBegin: start_gm and continue_gm monitor unequal "
    "solutions");
  ej->start_gm = start_gm;
  ej->continue_gm = continue_gm;
  ej->options = options;
  ej->state = ZOR_EJECTOR_SOLVING;
}

/* Copies the start group monitor's defects into ej->defects, cheapest
   first; equal costs by increasing monitor index, or decreasing when the
   solution's diversifier says so, and at most ejector_limit_defects. */
static void LoadDefects(ZOR_EJECTOR ej)
{
  ZOR_SOLN soln = ZorEjectorSoln(ej);
  int i, n, limit;
  bool decreasing;
  MArrayClear(ej->defects);
  n = ZorGroupMonitorDefectCount(ej->start_gm);
  for( i = 0; i < n; i++ )
    MArrayAddLast(ej->defects, ZorGroupMonitorDefect(ej->start_gm, i));
  decreasing =
    ZorOptionsDiversify(ej->options) && ZorSolnDiversifierChoose(soln, 2) != 0;
  std::sort(ej->defects.items, ej->defects.items + MArraySize(ej->defects),
    [decreasing](ZOR_MONITOR m1, ZOR_MONITOR m2) {
      int cmp = ZorCostCmp(ZorMonitorCost(m1), ZorMonitorCost(m2));
      if( cmp != 0 )
        return cmp < 0;
      return decreasing ? ZorMonitorSolnIndex(m1) > ZorMonitorSolnIndex(m2) :
                          ZorMonitorSolnIndex(m1) < ZorMonitorSolnIndex(m2);
    });
  limit = std::max(ZorOptionsEjectorLimitDefects(ej->options), 0);
  if( MArraySize(ej->defects) > limit )
    MArrayDropFromEnd(ej->defects, MArraySize(ej->defects) - limit);
}

/* Tries each minor schedule of the current major schedule on defect d
   until a chain succeeds; true when one did. */
static bool MainAugment(ZOR_EJECTOR ej, ZOR_MONITOR d)
{
  ZOR_SOLN soln = ZorEjectorSoln(ej);
  ZOR_EJECTOR_MINOR_SCHEDULE ejms;
  zor_cost c0;
  int i, repairs;
  MAssert(ZorMonitorCost(d) > 0, "ZorEjectorMainAugment internal error 1");
  c0 = ZorSolnCost(soln);
  MArrayForEach(ej->curr_major_schedule->minor_schedules, ejms, i)
  {
    if( Potential(d) <= 0 )
      break;
    ej->curr_minor_schedule = ejms;
    ZorSolnNewGlobalVisit(soln);
    MAssert(MArraySize(ej->augment_stack) == 0,
      "ZorEjectorMainAugment internal error 2");
    ej->chain_augment_count = 0;
    if( EjectorAugment(ej, ZorSolnCost(soln), true, d, &repairs) )
    {
      ZorMonitorSetVisitNum(d, ZorSolnGlobalVisitNum(soln));
      ZorEjectorStatsSuccessfulChain(ej, repairs, ej->chain_augment_count,
        ZorSolnCost(soln), ZorGroupMonitorDefectCount(ej->start_gm));
      ReduceCostLimits(ej);
      ej->last_success_visit = ZorSolnGlobalVisitNum(soln);
      return true;
    }
    MAssert(ZorSolnCost(soln) == c0,
      "ZorEjectorMainAugment internal error 3: %.5f != %.5f",
      ZorCostShow(ZorSolnCost(soln)), ZorCostShow(c0));
  }
  ZorMonitorSetVisitNum(d, ZorSolnGlobalVisitNum(soln));
  return false;
}

bool ZorEjectorSolveEnd(ZOR_EJECTOR ej)
{
  ZOR_SOLN soln;
  ZOR_EJECTOR_MAJOR_SCHEDULE ejm;
  ZOR_MONITOR d;
  zor_cost init_cost, final_cost;
  int i, j;
  bool pass_success;
  MAssert(ej->state == ZOR_EJECTOR_SOLVING,
    "ZorEjectorSolveEnd called out of order");
  ej->state = ZOR_EJECTOR_AUGMENTING;
  soln = ZorEjectorSoln(ej);
  init_cost = ZorSolnCost(soln);
  ZorStatsTimerReset(ej->timer);
  ZorEjectorStatsSolveBegin(ej, init_cost,
    ZorGroupMonitorDefectCount(ej->start_gm));

  MArrayForEach(ej->major_schedules, ejm, i)
  {
    ej->curr_major_schedule = ejm;
    ej->last_success_visit = ZorSolnGlobalVisitNum(soln);
    /* once the solution's time limit is reached no pass starts, not even
       the first of a later solve, and a pass under way stops before its
       next defect: one pass of a large node's repair can take minutes */
    while( !ZorSolnTimeLimitReached(soln) )
    {
      pass_success = false;
      LoadDefects(ej);
      if( MArraySize(ej->defects) == 0 )
        break;
      MArrayForEach(ej->defects, d, j)
      {
        if( ZorSolnTimeLimitReached(soln) )
          break;
        /* a defect that failed since the last success waits for one */
        if( Potential(d) <= 0 ||
          ZorMonitorVisitNum(d) > ej->last_success_visit )
          continue;
        if( MainAugment(ej, d) )
          pass_success = true;
      }
      if( !pass_success )
        break;
    }
  }

  final_cost = ZorSolnCost(soln);
  MAssert(final_cost <= init_cost,
    "ZorEjectorSolve: final cost (%.5f) exceeds initial cost (%.5f)\n",
    ZorCostShow(final_cost), ZorCostShow(init_cost));
  ej->state = ZOR_EJECTOR_READY;
  ej->start_gm = NULL;
  ej->continue_gm = NULL;
  ej->options = NULL;
  MArrayClear(ej->cost_limits);
  MAssert(MArraySize(ej->augment_stack) == 0,
    "ZorEjectorSolveEnd internal error");
  ej->curr_augment_count = 0;
  MArrayClear(ej->defects);
  return final_cost < init_cost;
}

bool ZorEjectorSolve(ZOR_EJECTOR ej, ZOR_GROUP_MONITOR start_gm,
  ZOR_GROUP_MONITOR continue_gm, ZOR_OPTIONS options)
{
  MAssert(ej->state == ZOR_EJECTOR_READY,
    "ZorEjectorSolve called out of order");
  ZorEjectorSolveBegin(ej, start_gm, continue_gm, options);
  return ZorEjectorSolveEnd(ej);
}

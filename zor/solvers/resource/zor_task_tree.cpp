/*
 * zor_task_tree.cpp - one tasking per resource type, and its task tree.
 *
 * The general solver makes a tasking for each resource type, in an order
 * that puts wholly preassigned types first, and shapes its tasks into a
 * task tree: preassigned tasks get their resources; prefer-resources
 * constraints bound the domains of the tasks they apply to; the tasks that
 * an avoid-split-assignments constraint wants on one resource are assigned,
 * fixed, to one leader task and leave the tasking, so that whatever gives
 * the leader a resource gives it to them all; and, when asked, the domains
 * of unassigned tasks are tightened to single resource partitions,
 * balancing the partitions' loads.  Releasing the followers again and
 * removing the domain bounds are the inverse operations here too.
 *
 * Each change is one atomic operation, undone when it fails or, while the
 * resource invariant is checked, when the matching's defect count grew.
 * Adding tasks to a tasking and deleting them is not on the undo log, so
 * a task leaves its tasking only once its operation has stood.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* wholly preassigned types first, then more avoid-split-assignments
   constraints first, then smaller index */
int ZorResourceTypeCmp(const void *t1, const void *t2)
{
  ZOR_RESOURCE_TYPE rt1 = *(ZOR_RESOURCE_TYPE *) t1;
  ZOR_RESOURCE_TYPE rt2 = *(ZOR_RESOURCE_TYPE *) t2;
  bool p1 = ZorResourceTypeDemandIsAllPreassigned(rt1);
  bool p2 = ZorResourceTypeDemandIsAllPreassigned(rt2);
  if( p1 != p2 )
    return p1 ? -1 : 1;
  if( ZorResourceTypeAvoidSplitAssignmentsCount(rt1) !=
    ZorResourceTypeAvoidSplitAssignmentsCount(rt2) )
    return ZorResourceTypeAvoidSplitAssignmentsCount(rt2) -
      ZorResourceTypeAvoidSplitAssignmentsCount(rt1);
  return ZorResourceTypeIndex(rt1) - ZorResourceTypeIndex(rt2);
}

ZOR_TASKING ZorTaskingMakeFromResourceType(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  ZOR_TASKING tasking = ZorTaskingMake(soln, rt);
  ZOR_TASK task;
  int i;
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    task = ZorSolnTask(soln, i);
    if( !ZorTaskAssignIsFixed(task) &&
      (rt == NULL || ZorTaskResourceType(task) == rt) )
      ZorTaskingAddTask(tasking, task);
  }
  return tasking;
}

/*****************************************************************************/
/*                                                                           */
/*  Comparators and the duration supply of a resource group                  */
/*                                                                           */
/*****************************************************************************/

/* larger combined weight first; equal weights by increasing index */
int ZorConstraintDecreasingCombinedWeightCmp(const void *t1, const void *t2)
{
  ZOR_CONSTRAINT c1 = *(ZOR_CONSTRAINT *) t1;
  ZOR_CONSTRAINT c2 = *(ZOR_CONSTRAINT *) t2;
  int cmp = ZorCostCmp(ZorConstraintCombinedWeight(c2),
    ZorConstraintCombinedWeight(c1));
  if( cmp != 0 )
    return cmp;
  return ZorConstraintIndex(c1) - ZorConstraintIndex(c2);
}

/* fewer resources in the domain first, then smaller solution index */
int ZorTaskIncreasingDomainSizeCmp(const void *t1, const void *t2)
{
  ZOR_TASK task1 = *(ZOR_TASK *) t1;
  ZOR_TASK task2 = *(ZOR_TASK *) t2;
  int n1 = ZorResourceGroupResourceCount(ZorTaskDomain(task1));
  int n2 = ZorResourceGroupResourceCount(ZorTaskDomain(task2));
  if( n1 != n2 )
    return n1 - n2;
  return ZorTaskSolnIndex(task1) - ZorTaskSolnIndex(task2);
}

int ZorResourceGroupDurationSupply(ZOR_RESOURCE_GROUP rg, ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE r;
  int i, j, res = 0;
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
  {
    r = ZorResourceGroupResource(rg, i);
    res += ZorInstanceTimeCount(ins);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
      if( ZorMonitorTag(ZorSolnResourceMonitor(soln, r, j)) ==
        ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
        res--;
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Preassignments                                                           */
/*                                                                           */
/*****************************************************************************/

/* every preassigned task of the tasking without an assignment gets its
   resource; a refusal leaves the task as it was */
static void ZorTaskingAssignPreassignedResources(ZOR_TASKING tasking)
{
  ZOR_TASK task;
  ZOR_RESOURCE r;
  int i;
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( ZorTaskAsst(task) == NULL && ZorTaskIsPreassigned(task, &r) )
      ZorTaskAssignResource(task, r);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Constraint jobs                                                          */
/*                                                                           */
/*****************************************************************************/

/* a bound on D for the leader of each task of c's event resources that is
   in the tasking and whose domain meets D */
static void ZorTaskingDoPreferResourcesConstraintJob(ZOR_TASKING tasking,
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_TASK_BOUND_GROUP tbg,
  bool check_invariant)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_RESOURCE_GROUP domain = ZorPreferResourcesConstraintDomain(c);
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK leader;
  ZOR_TASK_BOUND tb;
  ZOR_MARK mark;
  int i, j, init_defects;
  bool success;
  for( i = 0; i < ZorPreferResourcesConstraintEventResourceCount(c); i++ )
  {
    er = ZorPreferResourcesConstraintEventResource(c, i);
    for( j = 0; j < ZorEventResourceTaskCount(soln, er); j++ )
    {
      leader = ZorTaskFirstUnFixed(ZorEventResourceTask(soln, er, j));
      if( leader == NULL || ZorTaskTasking(leader) != tasking ||
        ZorResourceGroupDisjoint(ZorTaskDomain(leader), domain) )
        continue;
      ZorAtomicOperationBegin(soln, &mark, &init_defects, check_invariant);
      tb = ZorTaskBoundMake(soln, domain);
      success = ZorTaskAddTaskBound(leader, tb);
      if( ZorAtomicOperationEnd(soln, &mark, &init_defects, check_invariant,
            success) &&
        tbg != NULL )
        ZorTaskBoundGroupAddTaskBound(tbg, tb);
    }
  }
}

/* the leaders of the tasks of event group i of c, distinct, in this
   tasking */
static void ZorTaskingCollectAvoidSplitLeaders(ZOR_TASKING tasking,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i, MArray(ZOR_TASK) * leaders)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK leader;
  int j, k, pos;
  for( j = 0; j < ZorAvoidSplitAssignmentsConstraintEventResourceCount(c, i);
       j++ )
  {
    er = ZorAvoidSplitAssignmentsConstraintEventResource(c, i, j);
    for( k = 0; k < ZorEventResourceTaskCount(soln, er); k++ )
    {
      leader = ZorTaskFirstUnFixed(ZorEventResourceTask(soln, er, k));
      if( leader != NULL && ZorTaskTasking(leader) == tasking &&
        !MArrayContains(*leaders, leader, &pos) )
        MArrayAddLast(*leaders, leader);
    }
  }
}

/* each event group's leaders, smallest domain first, each unassigned one
   following the nearest earlier unassigned entry that will take it; a
   task that joins a leader is fixed to it and leaves the tasking only once
   its operation has stood, so an operation undone for breaking the
   resource invariant leaves it in the tasking as a leader of its own */
static void ZorTaskingDoAvoidSplitAssignmentsConstraintJob(ZOR_TASKING tasking,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, bool check_invariant)
{
  ZOR_SOLN soln = ZorTaskingSoln(tasking);
  MArray(ZOR_TASK) leaders;
  ZOR_TASK t, entry;
  ZOR_MARK mark;
  int i, d, e, init_defects;
  bool success;
  MArrayInit(leaders);
  for( i = 0; i < ZorAvoidSplitAssignmentsConstraintEventGroupCount(c); i++ )
  {
    MArrayClear(leaders);
    ZorTaskingCollectAvoidSplitLeaders(tasking, c, i, &leaders);
    MArraySort(leaders, &ZorTaskIncreasingDomainSizeCmp);
    d = 0;
    while( d < MArraySize(leaders) )
    {
      t = MArrayGet(leaders, d);
      if( ZorTaskAsst(t) != NULL )
      {
        d++;
        continue;
      }
      ZorAtomicOperationBegin(soln, &mark, &init_defects, check_invariant);
      success = false;
      for( e = d - 1; e >= 0 && !success; e-- )
      {
        entry = MArrayGet(leaders, e);
        if( ZorTaskAsst(entry) == NULL && ZorTaskAssign(t, entry) )
          success = true;
      }
      if( success )
        ZorTaskAssignFix(t);
      if( ZorAtomicOperationEnd(soln, &mark, &init_defects, check_invariant,
            success) )
      {
        ZorTaskingDeleteTask(tasking, t);
        MArrayDeleteAndShift(leaders, d);
      }
      else
        d++;
    }
  }
  MArrayFree(leaders);
}

/* true when the flags ask for constraint c, for this tasking */
static bool ZorTaskingWantsConstraint(ZOR_TASKING tasking, ZOR_CONSTRAINT c,
  unsigned int flags)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  bool required = ZorConstraintRequired(c);
  if( ZorCostCmp(ZorConstraintCombinedWeight(c), 0) <= 0 )
    return false;
  switch( ZorConstraintTag(c) )
  {
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:

      if( !(required ? (flags & 1) : (flags & 2)) )
        return false;
      return rt == NULL ||
        ZorResourceGroupResourceType(ZorPreferResourcesConstraintDomain(
          (ZOR_PREFER_RESOURCES_CONSTRAINT) c)) == rt;

    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:

      return required ? (flags & 4) != 0 : (flags & 8) != 0;

    default:

      return false;
  }
}

static void ZorTaskingDoConstraintJobs(ZOR_TASKING tasking, unsigned int flags,
  ZOR_TASK_BOUND_GROUP tbg, bool check_invariant)
{
  ZOR_INSTANCE ins = ZorSolnInstance(ZorTaskingSoln(tasking));
  MArray(ZOR_CONSTRAINT) constraints;
  ZOR_CONSTRAINT c;
  int i;
  MArrayInit(constraints);
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    if( ZorTaskingWantsConstraint(tasking, c, flags) )
      MArrayAddLast(constraints, c);
  }
  MArraySort(constraints, &ZorConstraintDecreasingCombinedWeightCmp);
  MArrayForEach(constraints, c, i)
    switch( ZorConstraintTag(c) )
    {
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:

        ZorTaskingDoPreferResourcesConstraintJob(tasking,
          (ZOR_PREFER_RESOURCES_CONSTRAINT) c, tbg, check_invariant);
        break;

      case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:

        ZorTaskingDoAvoidSplitAssignmentsConstraintJob(tasking,
          (ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT) c, check_invariant);
        break;

      default:

        MAssert(false, "ZorTaskingDoConstraintJobs internal error");
        break;
    }
  MArrayFree(constraints);
}

/*****************************************************************************/
/*                                                                           */
/*  Tightening to resource partitions                                        */
/*                                                                           */
/*****************************************************************************/

/* a partition, the duration its resources can supply, and the duration of
   the tasks already placed in it */
typedef struct zor_partition_rec_rec {
  ZOR_RESOURCE_GROUP partition;
  int index;
  int duration_supply;
  int bound_duration;
} * ZOR_PARTITION_REC;

/* an unassigned task whose domain meets two or more partitions */
typedef struct zor_multi_task_rec {
  ZOR_TASK task;
  MArray(ZOR_PARTITION_REC) candidates;
  ZOR_PARTITION_REC preferred;
} * ZOR_MULTI_TASK;

typedef struct zor_partition_solver_rec {
  ZOR_TASKING tasking;
  bool resource_invariant;
  MArray(ZOR_PARTITION_REC) partitions;
  MArray(ZOR_MULTI_TASK) multi_tasks;
} * ZOR_PARTITION_SOLVER;

static ZOR_PARTITION_SOLVER ZorPartitionSolverMake(ZOR_TASKING tasking,
  bool resource_invariant)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  ZOR_PARTITION_SOLVER res;
  ZOR_PARTITION_REC pr;
  int i;
  MAssert(rt != NULL, "ZorPartitionSolverMake internal error");
  res = (ZOR_PARTITION_SOLVER) malloc(sizeof(struct zor_partition_solver_rec));
  MAssert(res != NULL, "ZorPartitionSolverMake: out of memory");
  res->tasking = tasking;
  res->resource_invariant = resource_invariant;
  MArrayInit(res->partitions);
  MArrayInit(res->multi_tasks);
  for( i = 0; i < ZorResourceTypePartitionCount(rt); i++ )
  {
    pr = (ZOR_PARTITION_REC) malloc(sizeof(struct zor_partition_rec_rec));
    MAssert(pr != NULL, "ZorPartitionSolverMake: out of memory");
    pr->partition = ZorResourceTypePartition(rt, i);
    pr->index = i;
    pr->duration_supply =
      ZorResourceGroupDurationSupply(pr->partition, ZorTaskingSoln(tasking));
    pr->bound_duration = 0;
    MArrayAddLast(res->partitions, pr);
  }
  return res;
}

static void ZorPartitionSolverDelete(ZOR_PARTITION_SOLVER ps)
{
  ZOR_PARTITION_REC pr;
  ZOR_MULTI_TASK mt;
  int i;
  MArrayForEach(ps->multi_tasks, mt, i)
  {
    MArrayFree(mt->candidates);
    free(mt);
  }
  MArrayForEach(ps->partitions, pr, i)
    free(pr);
  MArrayFree(ps->multi_tasks);
  MArrayFree(ps->partitions);
  free(ps);
}

/* the number of the partition's resources that lie in domain */
static int ZorPartitionDomainCount(ZOR_RESOURCE_GROUP partition,
  ZOR_RESOURCE_GROUP domain)
{
  int i, res = 0;
  for( i = 0; i < ZorResourceGroupResourceCount(partition); i++ )
    if( ZorResourceGroupContains(domain,
          ZorResourceGroupResource(partition, i)) )
      res++;
  return res;
}

/* adds pr as a candidate of mt; the first candidate holding three quarters
   of mt's domain becomes its preferred partition */
static void ZorMultiTaskAddPartition(ZOR_MULTI_TASK mt, ZOR_PARTITION_REC pr)
{
  ZOR_RESOURCE_GROUP domain = ZorTaskDomain(mt->task);
  MArrayAddLast(mt->candidates, pr);
  if( mt->preferred == NULL &&
    4 * ZorPartitionDomainCount(pr->partition, domain) >=
      3 * ZorResourceGroupResourceCount(domain) )
    mt->preferred = pr;
}

static ZOR_PARTITION_REC ZorPartitionSolverFindPartition(
  ZOR_PARTITION_SOLVER ps, ZOR_RESOURCE_GROUP partition)
{
  ZOR_PARTITION_REC pr;
  int i;
  MArrayForEach(ps->partitions, pr, i)
    if( pr->partition == partition )
      return pr;
  MAssert(false, "ZorPartitionSolverClassifyTask internal error");
  return NULL;
}

/* a task with a resource loads that resource's partition; an unassigned
   task loads the one partition its domain meets, or becomes a multi-task
   when it meets more than one */
static void ZorPartitionSolverClassifyTask(ZOR_PARTITION_SOLVER ps,
  ZOR_TASK task)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(task);
  ZOR_RESOURCE_GROUP domain;
  ZOR_PARTITION_REC pr, only;
  ZOR_MULTI_TASK mt;
  int i, count;
  if( r != NULL )
  {
    pr = ZorPartitionSolverFindPartition(ps, ZorResourcePartition(r));
    pr->bound_duration += ZorTaskTotalDuration(task);
    return;
  }
  if( ZorTaskAsst(task) != NULL )
    return;
  domain = ZorTaskDomain(task);
  count = 0;
  only = NULL;
  MArrayForEach(ps->partitions, pr, i)
    if( !ZorResourceGroupDisjoint(pr->partition, domain) )
      count++, only = pr;
  if( count == 1 )
    only->bound_duration += ZorTaskTotalDuration(task);
  else if( count >= 2 )
  {
    mt = (ZOR_MULTI_TASK) malloc(sizeof(struct zor_multi_task_rec));
    MAssert(mt != NULL, "ZorPartitionSolverClassifyTask: out of memory");
    mt->task = task;
    MArrayInit(mt->candidates);
    mt->preferred = NULL;
    MArrayForEach(ps->partitions, pr, i)
      if( !ZorResourceGroupDisjoint(pr->partition, domain) )
        ZorMultiTaskAddPartition(mt, pr);
    MArrayAddLast(ps->multi_tasks, mt);
  }
}

static void ZorPartitionSolverSetDemandsAndTasks(ZOR_PARTITION_SOLVER ps)
{
  ZOR_TASK task;
  int i;
  for( i = 0; i < ZorTaskingTaskCount(ps->tasking); i++ )
  {
    task = ZorTaskingTask(ps->tasking, i);
    MAssert(!ZorTaskAssignIsFixed(task),
      "ZorPartitionSolverSetDemandsAndTasks internal error");
    ZorPartitionSolverClassifyTask(ps, task);
  }
}

/* those with a preferred partition first, then larger total workload,
   then smaller solution index */
static int ZorMultiTaskCmp(const void *t1, const void *t2)
{
  ZOR_MULTI_TASK mt1 = *(ZOR_MULTI_TASK *) t1;
  ZOR_MULTI_TASK mt2 = *(ZOR_MULTI_TASK *) t2;
  float w1, w2;
  if( (mt1->preferred != NULL) != (mt2->preferred != NULL) )
    return mt1->preferred != NULL ? -1 : 1;
  w1 = ZorTaskTotalWorkload(mt1->task);
  w2 = ZorTaskTotalWorkload(mt2->task);
  if( w1 != w2 )
    return w1 > w2 ? -1 : 1;
  return ZorTaskSolnIndex(mt1->task) - ZorTaskSolnIndex(mt2->task);
}

/* the average duration a partition's resources still have free */
static float ZorPartitionAvail(ZOR_PARTITION_REC pr)
{
  int n = ZorResourceGroupResourceCount(pr->partition);
  if( n == 0 )
    return 0.0;
  return (float) (pr->duration_supply - pr->bound_duration) / (float) n;
}

/* larger average available duration first, then fewer resources, then
   the partitions' own order */
static int ZorPartitionDecreasingAvailCmp(const void *t1, const void *t2)
{
  ZOR_PARTITION_REC pr1 = *(ZOR_PARTITION_REC *) t1;
  ZOR_PARTITION_REC pr2 = *(ZOR_PARTITION_REC *) t2;
  float a1 = ZorPartitionAvail(pr1), a2 = ZorPartitionAvail(pr2);
  int n1, n2;
  if( a1 != a2 )
    return a1 > a2 ? -1 : 1;
  n1 = ZorResourceGroupResourceCount(pr1->partition);
  n2 = ZorResourceGroupResourceCount(pr2->partition);
  if( n1 != n2 )
    return n1 - n2;
  return pr1->index - pr2->index;
}

/* true when task takes a bound on pr's resources, within one atomic
   operation; the partition's load grows by the task's duration */
static bool ZorPartitionAcceptsTask(ZOR_PARTITION_SOLVER ps,
  ZOR_PARTITION_REC pr, ZOR_TASK task, ZOR_TASK_BOUND_GROUP tbg)
{
  ZOR_SOLN soln = ZorTaskingSoln(ps->tasking);
  ZOR_TASK_BOUND tb;
  ZOR_MARK mark;
  int init_defects;
  bool success;
  ZorAtomicOperationBegin(soln, &mark, &init_defects, ps->resource_invariant);
  tb = ZorTaskBoundMake(soln, pr->partition);
  success = ZorTaskAddTaskBound(task, tb);
  if( !ZorAtomicOperationEnd(soln, &mark, &init_defects, ps->resource_invariant,
        success) )
    return false;
  if( tbg != NULL )
    ZorTaskBoundGroupAddTaskBound(tbg, tb);
  pr->bound_duration += ZorTaskTotalDuration(task);
  return true;
}

static void ZorPartitionSolverSolve(ZOR_PARTITION_SOLVER ps,
  ZOR_TASK_BOUND_GROUP tbg)
{
  ZOR_MULTI_TASK mt;
  ZOR_PARTITION_REC pr;
  int i, j;
  MArraySort(ps->multi_tasks, &ZorMultiTaskCmp);
  MArrayForEach(ps->multi_tasks, mt, i)
  {
    if( mt->preferred != NULL )
      ZorPartitionAcceptsTask(ps, mt->preferred, mt->task, tbg);
    else
    {
      MArraySort(mt->candidates, &ZorPartitionDecreasingAvailCmp);
      MArrayForEach(mt->candidates, pr, j)
        if( ZorPartitionAcceptsTask(ps, pr, mt->task, tbg) )
          break;
    }
  }
}

/* tightening applies only to a type that is not wholly preassigned, with
   more than 3 partitions and at least 3 resources per partition */
static void ZorTaskingTightenDomainsToPartitions(ZOR_TASKING tasking,
  ZOR_TASK_BOUND_GROUP tbg, ZOR_OPTIONS options)
{
  ZOR_RESOURCE_TYPE rt = ZorTaskingResourceType(tasking);
  ZOR_PARTITION_SOLVER ps;
  int partitions;
  if( rt == NULL || ZorResourceTypeDemandIsAllPreassigned(rt) ||
    !ZorResourceTypeHasPartitions(rt) )
    return;
  partitions = ZorResourceTypePartitionCount(rt);
  if( partitions <= 3 || ZorResourceTypeResourceCount(rt) < 3 * partitions )
    return;
  ps = ZorPartitionSolverMake(tasking, ZorOptionsResourceInvariant(options));
  ZorPartitionSolverSetDemandsAndTasks(ps);
  ZorPartitionSolverSolve(ps, tbg);
  ZorPartitionSolverDelete(ps);
}

/*****************************************************************************/
/*                                                                           */
/*  Task trees                                                               */
/*                                                                           */
/*****************************************************************************/

bool ZorTaskingMakeTaskTree(ZOR_TASKING tasking, unsigned int flags,
  ZOR_TASK_BOUND_GROUP tbg, ZOR_OPTIONS options)
{
  ZorTaskingAssignPreassignedResources(tasking);
  if( (flags & 15) != 0 )
    ZorTaskingDoConstraintJobs(tasking, flags, tbg,
      ZorOptionsResourceInvariant(options));
  if( (flags & 16) != 0 )
    ZorTaskingTightenDomainsToPartitions(tasking, tbg, options);
  return true;
}

bool ZorTaskingTightenToPartition(ZOR_TASKING tasking, ZOR_TASK_BOUND_GROUP tbg,
  ZOR_OPTIONS options)
{
  return ZorTaskingMakeTaskTree(tasking, 16, tbg, options);
}

void ZorTaskTreeMake(ZOR_SOLN soln, unsigned int flags, ZOR_OPTIONS options)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_RESOURCE_TYPE) types;
  ZOR_RESOURCE_TYPE rt;
  int i;
  MArrayInit(types);
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    MArrayAddLast(types, ZorInstanceResourceType(ins, i));
  MArraySort(types, &ZorResourceTypeCmp);
  MAssert(ZorSolnTaskingCount(soln) == 0, "ZorTaskTreeMake: soln has tasking");
  MArrayForEach(types, rt, i)
    ZorTaskingMakeTaskTree(ZorTaskingMakeFromResourceType(soln, rt), flags,
      NULL, options);
  MArrayFree(types);
}

/*****************************************************************************/
/*                                                                           */
/*  Releasing followers and enlarging domains                                */
/*                                                                           */
/*****************************************************************************/

void ZorTaskingAllowSplitAssignments(ZOR_TASKING tasking, bool unassigned_only)
{
  ZOR_TASK task, child;
  int i;
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( unassigned_only && ZorTaskAsst(task) != NULL )
      continue;
    while( ZorTaskAssignedToCount(task) > 0 )
    {
      /* the released task follows its leader's own assignment */
      child = ZorTaskAssignedTo(task, 0);
      ZorTaskAssignUnFix(child);
      MAssert(ZorTaskUnAssign(child),
        "ZorTaskingAllowSplitAssignments internal error");
      if( ZorTaskTasking(child) == NULL )
        ZorTaskingAddTask(tasking, child);
      if( ZorTaskAsst(task) != NULL )
        MAssert(ZorTaskAssign(child, ZorTaskAsst(task)),
          "ZorTaskingAllowSplitAssignments internal error");
    }
  }
}

/* the bounds of task and of every task below it go */
static void ZorTaskDoEnlargeDomains(ZOR_TASK task)
{
  int i;
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
    ZorTaskDoEnlargeDomains(ZorTaskAssignedTo(task, i));
  while( ZorTaskTaskBoundCount(task) > 0 )
    MAssert(ZorTaskBoundDelete(ZorTaskTaskBound(task, 0)),
      "ZorTaskDoEnlargeDomains internal error");
}

void ZorTaskingEnlargeDomains(ZOR_TASKING tasking, bool unassigned_only)
{
  ZOR_TASK task;
  int i;
  for( i = 0; i < ZorTaskingTaskCount(tasking); i++ )
  {
    task = ZorTaskingTask(tasking, i);
    if( !unassigned_only || ZorTaskAsst(task) == NULL )
      ZorTaskDoEnlargeDomains(task);
  }
}

/*
 * zor_task.cpp - tasks: the demand for one resource of one type during one
 * meet. The solution holds one cycle task per resource; assigning a
 * resource to a task moves the task into that resource's cycle task, and
 * a task assigned to another task holds whatever resource that one holds.
 * Every change passes through a kernel operation, which logs itself while
 * a mark is open and has an undo twin.
 *
 * The resource matching's demand monitors and the evenness handler hang
 * off tasks too: while the solution has a matching, a task holds one
 * ordinary demand monitor per unit of its meet, whose domain follows the
 * task's matching domain.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_task_i.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The demand monitors and the evenness handler                             */
/*                                                                           */
/*****************************************************************************/

/* The attached demand monitors of task and of every task below it take
   domain rg. */
static void ZorTaskMatchingDoSetDomain(ZOR_TASK task, ZOR_RESOURCE_GROUP rg,
  int change_type)
{
  // Each monitor in attached_demand_monitors takes rg with the caller's change type; monitors
  // found only in demand_monitors are left alone here.
  ZOR_MONITOR m;
  ZOR_TASK child;
  int i;
  MArrayForEach(task->attached_demand_monitors, m, i)
    ZorOrdinaryDemandMonitorSetDomain((ZOR_ORDINARY_DEMAND_MONITOR) m, rg,
      change_type);
  // Recursing through assigned_tasks reaches every task whose target chain passes through task,
  // which is every task whose matching domain is this root's under the ROOT_TASK matching types.
  MArrayForEach(task->assigned_tasks, child, i)
    ZorTaskMatchingDoSetDomain(child, rg, change_type);
}

/* Whether demand monitors take their root task's domain (matching types
   2 and 3) rather than their own task's; msg names the caller. */
static bool ZorTaskMatchingFollowsRoot(ZOR_SOLN soln, const char *msg)
{
  // OWN_TASK types answer false and ROOT_TASK types answer true; any other matching_type fails the
  // assertion, with msg naming the caller.
  switch( soln->matching_type )
  {
    case ZOR_MATCHING_OWN_MEET_OWN_TASK:
    case ZOR_MATCHING_ROOT_MEET_OWN_TASK:
      return false;
    case ZOR_MATCHING_OWN_MEET_ROOT_TASK:
    case ZOR_MATCHING_ROOT_MEET_ROOT_TASK:
      return true;
    default:
      MAssert(false, "%s", msg);
      return false;
  }
}

/* How a domain changes from old_rg to new_rg: 0 when it shrinks (or stays),
   1 when it grows, 2 otherwise. */
static int ZorTaskChangeType(ZOR_RESOURCE_GROUP old_rg,
  ZOR_RESOURCE_GROUP new_rg)
{
  // Subset is tested first, so equal groups count as shrinking. E.g. old {A,B} to new {A} gives
  // SHRANK, old {A} to new {A,B} gives GREW, and old {A,B} to new {B,C} fits neither test and
  // gives CHANGED.
  if( ZorResourceGroupSubset(new_rg, old_rg) )
    return ZOR_MATCHING_DOMAIN_SHRANK;
  if( ZorResourceGroupSubset(old_rg, new_rg) )
    return ZOR_MATCHING_DOMAIN_GREW;
  return ZOR_MATCHING_DOMAIN_CHANGED;
}

/* The evenness handler hears of the task at each time of its meet:
   added when placed at time index, deleted when leaving it. */
static void ZorTaskEvennessChange(ZOR_TASK task, int assigned_time_index,
  bool add)
{
  // With no evenness handler there is nobody to tell, so both directions do nothing.
  if( task->soln->evenness_handler == NULL )
    return;
  if( add )
    ZorEvennessHandlerAddTask(task->soln->evenness_handler, task,
      assigned_time_index);
  else
    ZorEvennessHandlerDeleteTask(task->soln->evenness_handler, task,
      assigned_time_index);
}

/*****************************************************************************/
/*                                                                           */
/*  The solution's list of tasks                                             */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddTask(ZOR_SOLN soln, ZOR_TASK task)
{
  // soln_index records the task's slot in soln->tasks so that ZorSolnDeleteTask can find it
  // without searching.
  task->soln = soln;
  task->soln_index = MArraySize(soln->tasks);
  MArrayAddLast(soln->tasks, task);
}

void ZorSolnDeleteTask(ZOR_SOLN soln, ZOR_TASK task)
{
  // The stored index must still point at this task; a stale index stops the program through
  // MAssert instead of removing another task.
  int pos = task->soln_index;
  MAssert(pos >= 0 && pos < MArraySize(soln->tasks) &&
      MArrayGet(soln->tasks, pos) == task,
    "ZorSolnDeleteTask internal error");
  MArrayRemoveFast(soln->tasks, pos);
  // The fast removal can leave a different task at pos, whose stored index is then out of date, so
  // it is rewritten; soln->tasks keeps no order.
  if( pos < MArraySize(soln->tasks) )
    MArrayGet(soln->tasks, pos)->soln_index = pos;
  // -1 marks the task as outside the solution's list.
  task->soln_index = -1;
}

ZOR_TASK ZorSolnResourceCycleTask(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  // The lookup goes straight to the resource's instance index, so the task in that slot must be
  // r's cycle task: cycle tasks have to be the first tasks added, one per resource in instance
  // index order.
  return MArrayGet(soln->tasks, ZorResourceInstanceIndex(r));
}

/*****************************************************************************/
/*                                                                           */
/*  Tasks of meets                                                           */
/*                                                                           */
/*****************************************************************************/

static void ZorTaskMeetChainAddDemand(ZOR_MEET meet, int delta)
{
  // Demand goes to the meet and to every meet above it along the target_meet chain, up to the
  // root; a negative delta withdraws it. E.g. a duration-2 meet assigned into another adds 2 to
  // both.
  for( ; meet != NULL; meet = meet->target_meet )
    meet->demand += delta;
}

/* A task split off into a meet whose domain is automatic is allowed: only
   making a task needs an explicit domain. */
void ZorMeetAddTask(ZOR_MEET meet, ZOR_TASK task, bool add_demand)
{
  MAssert(!add_demand || meet->domain != NULL,
    "ZorMeetAddTask: meet has automatic domain");
  task->meet = meet;
  task->meet_index = MArraySize(meet->tasks);
  MArrayAddLast(meet->tasks, task);
  // With add_demand the meet's duration is charged along the chain. Callers passing false charge
  // it themselves (the delete undo in ZorTaskDoAdd) or handle demand elsewhere (the split).
  if( add_demand )
    ZorTaskMeetChainAddDemand(meet, meet->duration);
}

void ZorMeetDeleteTask(ZOR_MEET meet, int task_index)
{
  ZOR_TASK task;
  int i;
  MAssert(task_index >= 0 && task_index < MArraySize(meet->tasks),
    "ZorMeetDeleteTask internal error");
  task = MArrayGet(meet->tasks, task_index);
  // Deleting with a shift keeps the remaining tasks in order, so every later task's meet_index
  // drops by one. E.g. deleting index 1 of [a,b,c] leaves [a,c] with c at meet_index 1.
  MArrayDeleteAndShift(meet->tasks, task_index);
  for( i = task_index; i < MArraySize(meet->tasks); i++ )
    MArrayGet(meet->tasks, i)->meet_index = i;
  task->meet = NULL;
  task->meet_index = -1;
  // Withdraws the meet's full duration from the chain, the same amount ZorMeetAddTask charges with
  // add_demand.
  ZorTaskMeetChainAddDemand(meet, -meet->duration);
}

// Returns the first task in meet->tasks order whose event resource is er. On no match *task is set
// to NULL, so callers may read it either way; a NULL er matches the first task that has no event
// resource.
bool ZorMeetFindTask(ZOR_MEET meet, ZOR_EVENT_RESOURCE er, ZOR_TASK *task)
{
  ZOR_TASK t;
  int i;
  MArrayForEach(meet->tasks, t, i)
    if( ZorTaskEventResource(t) == er )
    {
      *task = t;
      return true;
    }
  *task = NULL;
  return false;
}

// Tasks with no event resource or no role are skipped, and the first match by strcmp wins, so role
// must not be NULL.
bool ZorMeetRetrieveTask(ZOR_MEET meet, const char *role, ZOR_TASK *task)
{
  ZOR_TASK t;
  ZOR_EVENT_RESOURCE er;
  int i;
  MArrayForEach(meet->tasks, t, i)
  {
    er = ZorTaskEventResource(t);
    if( er != NULL && ZorEventResourceRole(er) != NULL &&
      strcmp(ZorEventResourceRole(er), role) == 0 )
    {
      *task = t;
      return true;
    }
  }
  *task = NULL;
  return false;
}

// This compares the event resources' preassignments, not current assignments; a NULL r matches the
// first task whose event resource has no preassigned resource.
bool ZorMeetContainsResourcePreassignment(ZOR_MEET meet, ZOR_RESOURCE r,
  ZOR_TASK *task)
{
  ZOR_TASK t;
  ZOR_EVENT_RESOURCE er;
  int i;
  MArrayForEach(meet->tasks, t, i)
  {
    er = ZorTaskEventResource(t);
    if( er != NULL && ZorEventResourcePreassignedResource(er) == r )
    {
      *task = t;
      return true;
    }
  }
  *task = NULL;
  return false;
}

// The assigned resource is read from resource_in_soln, which assignment copies down the target
// chain, so a task counts even when it holds r through another task; a NULL r matches the first
// unassigned task.
bool ZorMeetContainsResourceAssignment(ZOR_MEET meet, ZOR_RESOURCE r,
  ZOR_TASK *task)
{
  ZOR_TASK t;
  int i;
  MArrayForEach(meet->tasks, t, i)
    if( ZorTaskAsstResource(t) == r )
    {
      *task = t;
      return true;
    }
  *task = NULL;
  return false;
}

void ZorMeetAssignPreassignedResources(ZOR_MEET meet, ZOR_RESOURCE_TYPE rt)
{
  ZOR_TASK t;
  ZOR_RESOURCE r;
  int i;
  // Only tasks with no target are touched, of type rt or of any type when rt is NULL. Each
  // preassigned one is assigned to its resource's cycle task, and any refusal stops the program
  // through MAssert.
  MArrayForEach(meet->tasks, t, i)
    if( t->target_task == NULL &&
      (rt == NULL || ZorTaskResourceType(t) == rt) &&
      ZorTaskIsPreassigned(t, &r) )
      MAssert(ZorTaskAssignResource(t, r),
        "ZorMeetAssignPreassignedResources internal error");
}

// *count is added to, never reset, so the caller starts it. Own tasks count at every offset; then
// each assigned meet covering offset is searched with the offset made relative to it. E.g. a child
// at target_offset 2 with duration 3 covers 2..4, and offset 3 becomes 1 inside it.
void ZorMeetPartitionTaskCount(ZOR_MEET meet, int offset,
  ZOR_RESOURCE_GROUP partition, int *count)
{
  ZOR_TASK t;
  ZOR_MEET child;
  int i;
  MArrayForEach(meet->tasks, t, i)
    if( ZorResourceGroupPartition(t->domain) == partition )
      (*count)++;
  MArrayForEach(meet->assigned_meets, child, i)
    if( child->target_offset <= offset &&
      offset < child->target_offset + child->duration )
      ZorMeetPartitionTaskCount(child, offset - child->target_offset, partition,
        count);
}

/*****************************************************************************/
/*                                                                           */
/*  Record operations                                                        */
/*                                                                           */
/*****************************************************************************/

ZOR_TASK ZorTaskDoGet(ZOR_SOLN soln)
{
  // A task from the free list keeps its arrays, which ZorTaskDoAdd clears; only a freshly
  // allocated record needs them initialised.
  ZOR_TASK task = ZorSolnGetTaskFromFreeList(soln);
  if( task == NULL )
  {
    task = (ZOR_TASK) calloc(1, sizeof(*task));
    MAssert(task != NULL, "ZorTaskMake: out of memory");
    MArrayInit(task->task_bounds);
    MArrayInit(task->assigned_tasks);
    MArrayInit(task->demand_monitors);
    MArrayInit(task->attached_demand_monitors);
  }
  // The count starts at 0 and ZorTaskDoAdd takes the solution's reference; when the count falls
  // back to 0 the record returns to the free list.
  task->reference_count = 0;
  return task;
}

// Frees the four arrays before the record itself, undoing what ZorTaskDoGet allocated.
void ZorTaskUnMake(ZOR_TASK task)
{
  MArrayFree(task->task_bounds);
  MArrayFree(task->assigned_tasks);
  MArrayFree(task->demand_monitors);
  MArrayFree(task->attached_demand_monitors);
  free(task);
}

void ZorTaskSetMeet(ZOR_TASK task, ZOR_MEET meet)
{
  task->meet = meet;
}

void ZorTaskSetMeetIndex(ZOR_TASK task, int meet_index)
{
  task->meet_index = meet_index;
}

void ZorTaskSetSolnIndex(ZOR_TASK task, int soln_index)
{
  task->soln_index = soln_index;
}

void ZorTaskSetTasking(ZOR_TASK task, ZOR_TASKING tasking)
{
  task->tasking = tasking;
}

void ZorTaskSetTaskingIndex(ZOR_TASK task, int tasking_index)
{
  task->tasking_index = tasking_index;
}

void ZorTaskReferenceCountIncrement(ZOR_TASK task)
{
  task->reference_count++;
}

void ZorTaskReferenceCountDecrement(ZOR_TASK task)
{
  MAssert(task->reference_count > 0,
    "ZorTaskReferenceCountDecrement internal error");
  // When the last reference goes the record is put on the solution's free list for ZorTaskDoGet to
  // reuse, not freed, so task->soln must still be valid here.
  if( --task->reference_count == 0 )
    ZorSolnAddTaskToFreeList(task->soln, task);
}

int ZorTaskReferenceCount(ZOR_TASK task)
{
  return task->reference_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel add and delete                                                    */
/*                                                                           */
/*****************************************************************************/

static ZOR_EVENT_RESOURCE_IN_SOLN ZorTaskFindEventResourceInSoln(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er)
{
  // The record is found by two indexes: the event's index among the solution's events, then the
  // event resource's index within its event.
  ZOR_EVENT_IN_SOLN es =
    ZorSolnEventInSoln(soln, ZorEventIndex(ZorEventResourceEvent(er)));
  return ZorEventInSolnEventResourceInSoln(es, ZorEventResourceEventIndex(er));
}

// Declared ahead because the delete undo below reapplies the fixed state before the fixing section
// defines this helper.
static void ZorTaskDoAssignFixRecursive(ZOR_TASK task);

/* The steps of a task add before its log. Only making a task needs its
   meet's domain to be explicit: a deleted task comes back (undo) into its
   meet even when the meet has switched to an automatic domain since. */
static void ZorTaskDoAdd(ZOR_TASK task, ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er, bool making)
{
  ZOR_RESOURCE r;
  task->back = NULL;
  // Joining the solution's list comes first, so task->soln is set before anything below reads it.
  ZorSolnAddTask(soln, task);
  // Either way the meet's full duration is charged along the chain; only the making path goes
  // through the assertion that the meet's domain is explicit.
  if( meet != NULL && making )
    ZorMeetAddTask(meet, task, true);
  else if( meet != NULL )
  {
    ZorMeetAddTask(meet, task, false);
    ZorTaskMeetChainAddDemand(meet, meet->duration);
  }
  else
  {
    task->meet = NULL;
    task->meet_index = -1;
  }
  // A recycled record may still hold old entries, so each array is cleared here.
  MArrayClear(task->task_bounds);
  r = er != NULL ? ZorEventResourcePreassignedResource(er) : NULL;
  task->preassigned_resource = r; /* before its demand monitors are made */
  // A preassigned task starts with its resource's singleton group, and only otherwise the full
  // group of rt; ZorTaskResourceType later reads the type back from this domain.
  task->domain = r != NULL ? ZorResourceSingletonResourceGroup(r) :
                             ZorResourceTypeFullResourceGroup(rt);
  task->tasking = NULL;
  task->tasking_index = -1;
  task->fixed = false;
  task->target_task = NULL;
  MArrayClear(task->assigned_tasks);
  // Setting visit_num to global_visit_num makes a new task count as visited by ZorTaskVisited even
  // with slack 0.
  task->visit_num = soln->global_visit_num;
  task->reference_count++;
  MArrayClear(task->demand_monitors);
  MArrayClear(task->attached_demand_monitors);
  // Demand monitors are made only when the task has a meet and the solution has a matching.
  if( meet != NULL && soln->matching != NULL )
    ZorTaskMatchingBegin(task);
  // resource_in_soln stays NULL until the task is moved under a resource's cycle task, or
  // ZorCycleTaskMake sets it.
  task->resource_in_soln = NULL;
  if( er != NULL )
  {
    // Registering with the event resource record lets that record list the task; ZorTaskUnAdd
    // takes it out again.
    task->event_resource_in_soln = ZorTaskFindEventResourceInSoln(soln, er);
    ZorEventResourceInSolnAddTask(task->event_resource_in_soln, task);
  }
  else
    task->event_resource_in_soln = NULL;
  // copy is only non-NULL between the two copy phases.
  task->copy = NULL;
}

/* The steps of a task delete after its log. A task never stays in a
   tasking once it has left the solution. */
static void ZorTaskUnAdd(ZOR_TASK task)
{
  // Removal runs in order: evenness first, while the meet and domain are still set, then the
  // tasking, the event resource, the meet (withdrawing demand), the demand monitors and the
  // solution's list.
  if( task->meet != NULL && task->meet->assigned_time_index != -1 )
    ZorTaskEvennessChange(task, task->meet->assigned_time_index, false);
  if( task->tasking != NULL )
    ZorTaskingDeleteTask(task->tasking, task);
  if( task->event_resource_in_soln != NULL )
    ZorEventResourceInSolnDeleteTask(task->event_resource_in_soln, task);
  if( task->meet != NULL )
    ZorMeetDeleteTask(task->meet, task->meet_index);
  // Each ZorOrdinaryDemandMonitorDelete must take its monitor out of demand_monitors, or this loop
  // would not end.
  while( MArraySize(task->demand_monitors) > 0 )
    ZorOrdinaryDemandMonitorDelete(
      (ZOR_ORDINARY_DEMAND_MONITOR) MArrayLast(task->demand_monitors));
  ZorSolnDeleteTask(task->soln, task);
  // Dropping the reference may put the record on the free list, so nothing reads task after this.
  ZorTaskReferenceCountDecrement(task);
}

void ZorTaskKernelAdd(ZOR_TASK task, ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  // Making needs an explicit meet domain. When the meet already has a time the evenness handler
  // hears of the task at once, and the operation is logged only once the task is complete.
  ZorTaskDoAdd(task, soln, rt, meet, er, true);
  if( meet != NULL && meet->assigned_time_index != -1 )
    ZorTaskEvennessChange(task, meet->assigned_time_index, true);
  ZorSolnOpTaskAdd(soln, task, rt, meet, er);
}

void ZorTaskKernelAddUndo(ZOR_TASK task)
{
  // Undoing an add is a plain removal, and it writes no log entry.
  ZorTaskUnAdd(task);
}

void ZorTaskKernelDelete(ZOR_TASK task)
{
  // Logged before the removal, while meet, event resource and type can still be read from the
  // task; these are the same values ZorTaskKernelDeleteUndo is handed back.
  ZorSolnOpTaskDelete(task->soln, task, ZorTaskResourceType(task), task->meet,
    ZorTaskEventResource(task));
  ZorTaskUnAdd(task);
}

/* The record kept the domain, back pointer and fix it had when it was
   deleted (an unassigned task may be deleted while fixed), and they come
   back with it. */
void ZorTaskKernelDeleteUndo(ZOR_TASK task, ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  // ZorTaskUnAdd leaves domain, back and fixed in the record, but ZorTaskDoAdd overwrites them, so
  // they are saved first.
  ZOR_RESOURCE_GROUP domain = task->domain;
  void *back = task->back;
  bool fixed = task->fixed;
  ZorTaskDoAdd(task, soln, rt, meet, er, false);
  task->domain = domain;
  task->back = back;
  // The fixed state is restored through the recursive helper rather than ZorTaskKernelAssignFix,
  // so the undo writes no log entry.
  if( fixed )
  {
    task->fixed = true;
    ZorTaskDoAssignFixRecursive(task);
  }
  // The evenness handler hears of the task last, once the restored domain is in place.
  if( meet != NULL && meet->assigned_time_index != -1 )
    ZorTaskEvennessChange(task, meet->assigned_time_index, true);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_TASK ZorTaskMake(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt, ZOR_MEET meet,
  ZOR_EVENT_RESOURCE er)
{
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_TASK_BOUND tb;
  // A task with an event resource must have a meet, and that meet must belong to er's event.
  MAssert(meet != NULL || er == NULL,
    "ZorTaskMake: meet == NULL && er != NULL");
  MAssert(er == NULL || ZorMeetEvent(meet) == ZorEventResourceEvent(er),
    "ZorTaskMake: ZorMeetEvent(meet) != ZorEventResourceEvent(er)");
  task = ZorTaskDoGet(soln);
  ZorTaskKernelAdd(task, soln, rt, meet, er);
  // A preassigned event resource also gives the task a bound of its resource's singleton group,
  // added once the task exists; a refusal stops the program.
  if( er != NULL && (r = ZorEventResourcePreassignedResource(er)) != NULL )
  {
    tb = ZorTaskBoundMake(soln, ZorResourceSingletonResourceGroup(r));
    MAssert(ZorTaskAddTaskBound(task, tb),
      "ZorTaskMake: cannot add preassignment task bound");
  }
  return task;
}

ZOR_TASK ZorCycleTaskMake(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  // Made with no meet or event resource, so ZorTaskDoAdd gives it the full group of r's type and
  // no demand monitors; the domain is then narrowed to r's singleton directly, without
  // ZorTaskDoSetDomain's matching and evenness steps.
  ZOR_TASK task = ZorTaskMake(soln, ZorResourceResourceType(r), NULL, NULL);
  // A resource record held by a task with no target is what makes ZorTaskIsCycleTask true.
  task->resource_in_soln =
    ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
  task->domain = ZorResourceSingletonResourceGroup(r);
  // The fixed state is set through the kernel operation, so it is logged like any other change.
  if( !task->fixed )
    ZorTaskKernelAssignFix(task);
  return task;
}

/* A task loses its bounds one by one from the last. Its assigned tasks
   have all gone by then, so each removal from the task alone succeeds and
   leaves the other tasks of the bound, and their domains, as they were. */
void ZorTaskDelete(ZOR_TASK task)
{
  ZOR_TASK child;
  // The task leaves its tasking, then its target; a fixed task is unfixed first because
  // ZorTaskMove refuses fixed tasks.
  if( task->tasking != NULL )
    ZorTaskingDeleteTask(task->tasking, task);
  if( task->target_task != NULL )
  {
    if( task->fixed )
      ZorTaskKernelAssignUnFix(task);
    MAssert(ZorTaskMove(task, NULL), "ZorTaskDelete internal error 1");
  }
  // Each child, taken from the end, is unfixed if needed and unassigned; the move takes it out of
  // assigned_tasks, and its own subtree goes with it.
  while( MArraySize(task->assigned_tasks) > 0 )
  {
    child = MArrayLast(task->assigned_tasks);
    if( child->fixed )
      ZorTaskKernelAssignUnFix(child);
    MAssert(ZorTaskMove(child, NULL), "ZorTaskDelete internal error 2");
  }
  // ZorTaskDeleteTaskBound must take the bound out of task_bounds for this loop to end.
  while( MArraySize(task->task_bounds) > 0 )
    MAssert(ZorTaskDeleteTaskBound(task, MArrayLast(task->task_bounds)),
      "ZorTaskDelete internal error 3");
  // The deletion itself is a logged kernel operation, as are the unfixing and moves above.
  ZorTaskKernelDelete(task);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorTaskSoln(ZOR_TASK task)
{
  return task->soln;
}

int ZorTaskSolnIndex(ZOR_TASK task)
{
  return task->soln_index;
}

ZOR_MEET ZorTaskMeet(ZOR_TASK task)
{
  return task->meet;
}

int ZorTaskMeetIndex(ZOR_TASK task)
{
  return task->meet_index;
}

int ZorTaskDuration(ZOR_TASK task)
{
  // A task with no meet, such as a cycle task, has duration 0 and adds nothing to
  // ZorTaskTotalDuration.
  return task->meet == NULL ? 0 : task->meet->duration;
}

ZOR_RESOURCE_TYPE ZorTaskResourceType(ZOR_TASK task)
{
  // A task has no separate type field; the type is read from its domain.
  return ZorResourceGroupResourceType(task->domain);
}

ZOR_EVENT_RESOURCE ZorTaskEventResource(ZOR_TASK task)
{
  return task->event_resource_in_soln == NULL ?
    NULL :
    ZorEventResourceInSolnEventResource(task->event_resource_in_soln);
}

ZOR_EVENT_RESOURCE_IN_SOLN ZorTaskEventResourceInSoln(ZOR_TASK task)
{
  return task->event_resource_in_soln;
}

ZOR_RESOURCE_IN_SOLN ZorTaskResourceInSoln(ZOR_TASK task)
{
  return task->resource_in_soln;
}

// r may be NULL when only the yes or no is wanted; otherwise *r is written even when the answer is
// no, as NULL.
bool ZorTaskIsPreassigned(ZOR_TASK task, ZOR_RESOURCE *r)
{
  if( r != NULL )
    *r = task->preassigned_resource;
  return task->preassigned_resource != NULL;
}

ZOR_TASKING ZorTaskTasking(ZOR_TASK task)
{
  return task->tasking;
}

int ZorTaskTaskingIndex(ZOR_TASK task)
{
  return task->tasking_index;
}

ZOR_TASK ZorTaskAsst(ZOR_TASK task)
{
  return task->target_task;
}

int ZorTaskAssignedToCount(ZOR_TASK task)
{
  return MArraySize(task->assigned_tasks);
}

ZOR_TASK ZorTaskAssignedTo(ZOR_TASK task, int i)
{
  return MArrayGet(task->assigned_tasks, i);
}

ZOR_TASK ZorTaskRoot(ZOR_TASK task)
{
  // Follows target links to the task with no target: the task itself when it is unassigned.
  while( task->target_task != NULL )
    task = task->target_task;
  return task;
}

bool ZorTaskAssignIsFixed(ZOR_TASK task)
{
  return task->fixed;
}

bool ZorTaskIsCycleTask(ZOR_TASK task)
{
  // A task that has taken a resource record from its target is not a cycle task; only a task with
  // no target that holds one is.
  return task->target_task == NULL && task->resource_in_soln != NULL;
}

ZOR_RESOURCE ZorTaskAsstResource(ZOR_TASK task)
{
  // resource_in_soln is copied down from the target when a task is assigned, so this answers
  // without walking the chain.
  return task->resource_in_soln == NULL ?
    NULL :
    ZorResourceInSolnResource(task->resource_in_soln);
}

ZOR_RESOURCE_GROUP ZorTaskDomain(ZOR_TASK task)
{
  return task->domain;
}

int ZorTaskDemandMonitorCount(ZOR_TASK task)
{
  return MArraySize(task->demand_monitors);
}

ZOR_MONITOR ZorTaskDemandMonitor(ZOR_TASK task, int i)
{
  return MArrayGet(task->demand_monitors, i);
}

void *ZorTaskBack(ZOR_TASK task)
{
  return task->back;
}

int ZorTaskVisitNum(ZOR_TASK task)
{
  return task->visit_num;
}

ZOR_TASK ZorTaskFirstUnFixed(ZOR_TASK task)
{
  // Climbs through fixed tasks and returns the first unfixed one, or NULL when task and everything
  // above it are fixed. E.g. a fixed task whose target is unfixed gives that target.
  while( task != NULL && task->fixed )
    task = task->target_task;
  return task;
}

float ZorTaskWorkload(ZOR_TASK task)
{
  ZOR_EVENT_RESOURCE er;
  float durn, workload, event_durn;
  // Tasks with no event resource, such as cycle tasks, carry no workload.
  if( task->event_resource_in_soln == NULL )
    return 0.0f;
  MAssert(task->meet != NULL, "ZorTaskWorkload internal error");
  er = ZorEventResourceInSolnEventResource(task->event_resource_in_soln);
  durn = (float) task->meet->duration;
  workload = (float) ZorEventResourceWorkload(er);
  event_durn = (float) ZorEventDuration(ZorEventResourceEvent(er));
  // The event resource's workload is shared out by the meet's part of the event's duration. E.g.
  // workload 6, event duration 3, meet duration 2: 2 * 6 / 3 = 4.
  return durn * workload / event_durn;
}

int ZorTaskTotalDuration(ZOR_TASK task)
{
  ZOR_TASK child;
  // Sums the durations of every task assigned to task, directly or through others, recursively.
  int i, res = ZorTaskDuration(task);
  MArrayForEach(task->assigned_tasks, child, i)
    res += ZorTaskTotalDuration(child);
  return res;
}

float ZorTaskTotalWorkload(ZOR_TASK task)
{
  ZOR_TASK child;
  int i;
  // The same recursive sum as ZorTaskTotalDuration, over workloads.
  float res = ZorTaskWorkload(task);
  MArrayForEach(task->assigned_tasks, child, i)
    res += ZorTaskTotalWorkload(child);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Visits and the back pointer                                              */
/*                                                                           */
/*****************************************************************************/

void ZorTaskSetVisitNum(ZOR_TASK task, int num)
{
  task->visit_num = num;
}

void ZorTaskVisit(ZOR_TASK task)
{
  // Visiting sets visit_num to the current global_visit_num; unvisiting sets it one below.
  task->visit_num = task->soln->global_visit_num;
}

void ZorTaskUnVisit(ZOR_TASK task)
{
  // Being only one below, an unvisited task still counts as visited for any slack of 1 or more.
  task->visit_num = task->soln->global_visit_num - 1;
}

bool ZorTaskVisited(ZOR_TASK task, int slack)
{
  // A task counts as visited when its visit_num is within slack of global_visit_num. E.g. global
  // 10, visit_num 8: visited for slack 2, not for slack 1.
  return task->soln->global_visit_num - task->visit_num <= slack;
}

void ZorTaskSetBack(ZOR_TASK task, void *back)
{
  // The public setter goes through the kernel operation, so the change is logged and can be
  // undone.
  ZorTaskKernelSetBack(task, back);
}

void ZorTaskKernelSetBack(ZOR_TASK task, void *new_back)
{
  // Old and new values are logged before the write so the undo can restore task->back.
  ZorSolnOpTaskSetBack(task->soln, task, task->back, new_back);
  task->back = new_back;
}

void ZorTaskKernelSetBackUndo(ZOR_TASK task, void *old_back, void *new_back)
{
  // new_back goes unused: the undo only needs the old value.
  task->back = old_back;
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel move                                                              */
/*                                                                           */
/*****************************************************************************/

bool ZorTaskIsAbove(ZOR_TASK task, ZOR_TASK x)
{
  // The walk starts at x itself, so ZorTaskIsAbove(t, t) is true; ZorTaskMoveCheck uses it to
  // refuse moves that would close a cycle of targets.
  for( ; x != NULL; x = x->target_task )
    if( x == task )
      return true;
  return false;
}

/* Task x gets its target's resource, then so do the tasks below it. */
static void ZorTaskDoAssignResource(ZOR_TASK x)
{
  ZOR_TASK child;
  int i;
  // x's target must already hold a resource record. The resource record, and the event resource
  // record when there is one, hear of the assignment; then the subtree takes the same resource.
  x->resource_in_soln = x->target_task->resource_in_soln;
  ZorResourceInSolnAssignResource(x->resource_in_soln, x);
  if( x->event_resource_in_soln != NULL )
    ZorEventResourceInSolnAssignResource(x->event_resource_in_soln, x,
      ZorResourceInSolnResource(x->resource_in_soln));
  MArrayForEach(x->assigned_tasks, child, i)
    ZorTaskDoAssignResource(child);
}

static void ZorTaskDoUnAssignResource(ZOR_TASK x)
{
  ZOR_TASK child;
  int i;
  // Both records hear of the unassignment while resource_in_soln is still set, since the event
  // resource call reads the resource from it.
  ZorResourceInSolnUnAssignResource(x->resource_in_soln, x);
  if( x->event_resource_in_soln != NULL )
    ZorEventResourceInSolnUnAssignResource(x->event_resource_in_soln, x,
      ZorResourceInSolnResource(x->resource_in_soln));
  MArrayForEach(x->assigned_tasks, child, i)
    ZorTaskDoUnAssignResource(child);
  // Cleared last, after the records and the children have been told.
  x->resource_in_soln = NULL;
}

/* With matching types 2 and 3 a task's demand monitors, and those of the
   tasks below it, take the domain of the root: the task's own once it is
   unassigned, the new root's once it is assigned. */
static void ZorTaskDoMove(ZOR_TASK task, ZOR_TASK target_task)
{
  // p is the current target. A move always unassigns first, then assigns, so a move between
  // targets is those two steps in turn.
  ZOR_TASK p = task->target_task, q;
  ZOR_SOLN soln = task->soln;
  if( p != NULL )
  {
    // Once task leaves its chain, under the ROOT_TASK types its subtree's monitors take task's own
    // domain again, with GREW as the change type, unless that equals the old root's domain.
    if( soln->matching != NULL &&
      ZorTaskMatchingFollowsRoot(soln,
        "ZorTaskMatchingUnAssign internal error") &&
      !ZorResourceGroupEqual(task->domain, ZorTaskRoot(task)->domain) )
      ZorTaskMatchingDoSetDomain(task, task->domain, ZOR_MATCHING_DOMAIN_GREW);
    // Resources are withdrawn from the subtree only when the old target held one.
    if( p->resource_in_soln != NULL )
      ZorTaskDoUnAssignResource(task);
    // task must be in its target's list of assigned tasks; otherwise the program stops.
    MAssert(MArrayRemove(p->assigned_tasks, task),
      "ZorTaskUnAssign internal error");
    task->target_task = NULL;
  }
  if( target_task != NULL )
  {
    if( soln->matching != NULL &&
      ZorTaskMatchingFollowsRoot(soln, "ZorTaskMatchingAssign internal error") )
    {
      // Under the ROOT_TASK types the new root's domain is compared and taken, not the direct
      // target's.
      q = ZorTaskRoot(target_task);
      if( !ZorResourceGroupEqual(task->domain, q->domain) )
        ZorTaskMatchingDoSetDomain(task, q->domain, ZOR_MATCHING_DOMAIN_SHRANK);
    }
    task->target_task = target_task;
    MArrayAddLast(target_task->assigned_tasks, task);
    // Resources flow down to the subtree only when the new target already holds one.
    if( target_task->resource_in_soln != NULL )
      ZorTaskDoAssignResource(task);
  }
}

void ZorTaskKernelMove(ZOR_TASK task, ZOR_TASK target_task)
{
  // Old and new targets are logged before the change; the undo moves back to the old target.
  ZorSolnOpTaskMove(task->soln, task, task->target_task, target_task);
  ZorTaskDoMove(task, target_task);
}

void ZorTaskKernelMoveUndo(ZOR_TASK task, ZOR_TASK old_target_task,
  ZOR_TASK new_target_task)
{
  // The undo calls the unlogged step directly, so it adds no log entry.
  ZorTaskDoMove(task, old_target_task);
}

/*****************************************************************************/
/*                                                                           */
/*  Moving and assigning                                                     */
/*                                                                           */
/*****************************************************************************/

/* Besides the listed rules, a task is never moved to a target lying below
   it (or to itself): that would make a cycle of targets. */
bool ZorTaskMoveCheck(ZOR_TASK task, ZOR_TASK target_task)
{
  // Fixed tasks and cycle tasks never move, and moving to the current target is refused.
  // Unassigning needs nothing more; assigning needs the target's domain within the task's. E.g.
  // domain {A,B} may go to A's cycle task, domain {A}, but not to a task with domain {A,C}.
  if( task->fixed || ZorTaskIsCycleTask(task) )
    return false;
  if( target_task == task->target_task )
    return false;
  if( target_task == NULL )
    return true;
  if( ZorTaskIsAbove(task, target_task) )
    return false;
  return ZorResourceGroupSubset(target_task->domain, task->domain);
}

bool ZorTaskMove(ZOR_TASK task, ZOR_TASK target_task)
{
  if( !ZorTaskMoveCheck(task, target_task) )
    return false;
  ZorTaskKernelMove(task, target_task);
  return true;
}

bool ZorTaskAssignCheck(ZOR_TASK task, ZOR_TASK target_task)
{
  // Assigning is moving restricted to tasks that have no target yet.
  return task->target_task == NULL && ZorTaskMoveCheck(task, target_task);
}

bool ZorTaskAssign(ZOR_TASK task, ZOR_TASK target_task)
{
  return task->target_task == NULL && ZorTaskMove(task, target_task);
}

bool ZorTaskUnAssignCheck(ZOR_TASK task)
{
  return ZorTaskMoveCheck(task, NULL);
}

bool ZorTaskUnAssign(ZOR_TASK task)
{
  return ZorTaskMove(task, NULL);
}

bool ZorTaskSwapCheck(ZOR_TASK task1, ZOR_TASK task2)
{
  // Each task must be able to take the other's target, so two tasks with the same target fail:
  // each move would be to the current target.
  return ZorTaskMoveCheck(task1, task2->target_task) &&
    ZorTaskMoveCheck(task2, task1->target_task);
}

bool ZorTaskSwap(ZOR_TASK task1, ZOR_TASK task2)
{
  ZOR_TASK old_target1 = task1->target_task;
  // task1's old target is saved before task1 moves; task2 takes it next, and a refusal after the
  // check stops the program.
  if( !ZorTaskSwapCheck(task1, task2) )
    return false;
  ZorTaskKernelMove(task1, task2->target_task);
  MAssert(ZorTaskMove(task2, old_target1), "ZorTaskSwap internal error");
  return true;
}

bool ZorTaskMoveResourceCheck(ZOR_TASK task, ZOR_RESOURCE r)
{
  // Resource moves are moves to the resource's cycle task, so every ZorTaskMoveCheck rule applies.
  return ZorTaskMoveCheck(task, ZorSolnResourceCycleTask(task->soln, r));
}

bool ZorTaskMoveResource(ZOR_TASK task, ZOR_RESOURCE r)
{
  return ZorTaskMove(task, ZorSolnResourceCycleTask(task->soln, r));
}

bool ZorTaskAssignResourceCheck(ZOR_TASK task, ZOR_RESOURCE r)
{
  return task->target_task == NULL && ZorTaskMoveResourceCheck(task, r);
}

bool ZorTaskAssignResource(ZOR_TASK task, ZOR_RESOURCE r)
{
  return task->target_task == NULL && ZorTaskMoveResource(task, r);
}

bool ZorTaskUnAssignResourceCheck(ZOR_TASK task)
{
  return ZorTaskMoveCheck(task, NULL);
}

bool ZorTaskUnAssignResource(ZOR_TASK task)
{
  return ZorTaskMove(task, NULL);
}

/*****************************************************************************/
/*                                                                           */
/*  Fixing                                                                   */
/*                                                                           */
/*****************************************************************************/

static void ZorTaskDoAssignFixRecursive(ZOR_TASK task)
{
  ZOR_TASK child;
  int i;
  // Tells the event resource record of the fixed state, then descends only into fixed children;
  // unfixed children and everything below them are skipped.
  if( task->event_resource_in_soln != NULL )
    ZorEventResourceInSolnTaskAssignFix(task->event_resource_in_soln);
  MArrayForEach(task->assigned_tasks, child, i)
    if( child->fixed )
      ZorTaskDoAssignFixRecursive(child);
}

static void ZorTaskDoAssignUnFixRecursive(ZOR_TASK task)
{
  ZOR_TASK child;
  int i;
  if( task->event_resource_in_soln != NULL )
    ZorEventResourceInSolnTaskAssignUnFix(task->event_resource_in_soln);
  MArrayForEach(task->assigned_tasks, child, i)
    if( child->fixed )
      ZorTaskDoAssignUnFixRecursive(child);
}

void ZorTaskKernelAssignFix(ZOR_TASK task)
{
  // The flag is set before the recursion and the log entry is written after; the undo reverses
  // flag and records without logging.
  task->fixed = true;
  ZorTaskDoAssignFixRecursive(task);
  ZorSolnOpTaskAssignFix(task->soln, task);
}

void ZorTaskKernelAssignFixUndo(ZOR_TASK task)
{
  task->fixed = false;
  ZorTaskDoAssignUnFixRecursive(task);
}

void ZorTaskKernelAssignUnFix(ZOR_TASK task)
{
  task->fixed = false;
  ZorTaskDoAssignUnFixRecursive(task);
  ZorSolnOpTaskAssignUnFix(task->soln, task);
}

void ZorTaskKernelAssignUnFixUndo(ZOR_TASK task)
{
  task->fixed = true;
  ZorTaskDoAssignFixRecursive(task);
}

void ZorTaskAssignFix(ZOR_TASK task)
{
  // The public versions skip the kernel operation when the flag already has the wanted value, so
  // no empty log entry is made.
  if( !task->fixed )
    ZorTaskKernelAssignFix(task);
}

void ZorTaskAssignUnFix(ZOR_TASK task)
{
  if( task->fixed )
    ZorTaskKernelAssignUnFix(task);
}

/*****************************************************************************/
/*                                                                           */
/*  Times, domains and demand monitors                                       */
/*                                                                           */
/*****************************************************************************/

void ZorTaskAssignTime(ZOR_TASK task, int assigned_time_index)
{
  // A task holding a resource tells the resource record of the time; the evenness handler is told
  // whether or not it holds one.
  if( task->resource_in_soln != NULL )
    ZorResourceInSolnAssignTime(task->resource_in_soln, task,
      assigned_time_index);
  ZorTaskEvennessChange(task, assigned_time_index, true);
}

void ZorTaskUnAssignTime(ZOR_TASK task, int assigned_time_index)
{
  if( task->resource_in_soln != NULL )
    ZorResourceInSolnUnAssignTime(task->resource_in_soln, task,
      assigned_time_index);
  ZorTaskEvennessChange(task, assigned_time_index, false);
}

/* With matching types 2 and 3 only an unassigned task's domain is the
   matching domain of its monitors and of those below it. */
void ZorTaskDoSetDomain(ZOR_TASK task, ZOR_RESOURCE_GROUP rg)
{
  ZOR_MONITOR m;
  int i;
  // Under the ROOT_TASK types an assigned task's monitors keep their root's domain, so the new
  // domain reaches monitors only when task has no target, and then spreads to its whole subtree;
  // under the OWN_TASK types only task's own attached monitors change. The change type compares
  // with the old domain, before it is overwritten below.
  if( task->soln->matching != NULL )
  {
    if( ZorTaskMatchingFollowsRoot(task->soln,
          "ZorTaskSetDomain internal error 4") )
    {
      if( task->target_task == NULL )
        ZorTaskMatchingDoSetDomain(task, rg,
          ZorTaskChangeType(task->domain, rg));
    }
    else
      MArrayForEach(task->attached_demand_monitors, m, i)
        ZorOrdinaryDemandMonitorSetDomain((ZOR_ORDINARY_DEMAND_MONITOR) m, rg,
          ZorTaskChangeType(task->domain, rg));
  }
  // With a timed meet the domain is swapped between the evenness delete and add, so the handler
  // removes the task under the old domain and re-adds it under the new one.
  if( task->meet != NULL && task->meet->assigned_time_index != -1 )
  {
    ZorTaskEvennessChange(task, task->meet->assigned_time_index, false);
    task->domain = rg;
    ZorTaskEvennessChange(task, task->meet->assigned_time_index, true);
  }
  else
    task->domain = rg;
}

ZOR_RESOURCE_GROUP ZorTaskMatchingDomain(ZOR_TASK task)
{
  // OWN_TASK types use the task's own domain and ROOT_TASK types the root's; any other type fails
  // the assertion.
  switch( task->soln->matching_type )
  {
    case ZOR_MATCHING_OWN_MEET_OWN_TASK:
    case ZOR_MATCHING_ROOT_MEET_OWN_TASK:
      return task->domain;
    case ZOR_MATCHING_OWN_MEET_ROOT_TASK:
    case ZOR_MATCHING_ROOT_MEET_ROOT_TASK:
      return ZorTaskRoot(task)->domain;
    default:
      MAssert(false, "ZorTaskMatchingDomain internal error");
      return NULL;
  }
}

/* One detached demand monitor per unit of the task's meet, each a child
   of the solution. */
void ZorTaskMatchingBegin(ZOR_TASK task)
{
  ZOR_ORDINARY_DEMAND_MONITOR m;
  int i;
  if( task->meet == NULL )
    return;
  // Monitor i covers offset i of the meet and uses the meet's demand chunk at that offset; each is
  // added as a child of the solution's group monitor. A duration-3 meet gives three monitors.
  for( i = 0; i < task->meet->duration; i++ )
  {
    m = ZorOrdinaryDemandMonitorMake(task->soln,
      ZorMeetDemandChunk(task->meet, i), task, i);
    ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(task->soln),
      (ZOR_MONITOR) m);
  }
}

void ZorTaskMatchingEnd(ZOR_TASK task)
{
  // Deleting from the last empties demand_monitors; after that no attached monitor may remain.
  while( MArraySize(task->demand_monitors) > 0 )
    ZorOrdinaryDemandMonitorDelete(
      (ZOR_ORDINARY_DEMAND_MONITOR) MArrayLast(task->demand_monitors));
  MAssert(MArraySize(task->attached_demand_monitors) == 0,
    "ZorTaskMatchingEnd internal error");
}

void ZorTaskMatchingReset(ZOR_TASK task)
{
  ZOR_MONITOR m;
  int i;
  // Each attached monitor is set to the current matching domain with CHANGED, since no old domain
  // is compared.
  MArrayForEach(task->attached_demand_monitors, m, i)
    ZorOrdinaryDemandMonitorSetDomain((ZOR_ORDINARY_DEMAND_MONITOR) m,
      ZorTaskMatchingDomain(task), ZOR_MATCHING_DOMAIN_CHANGED);
}

void ZorTaskMatchingAttachAllOrdinaryDemandMonitors(ZOR_TASK task)
{
  ZOR_MONITOR m;
  int i;
  // Monitors already attached are skipped, so a second call attaches nothing new.
  MArrayForEach(task->demand_monitors, m, i)
    if( !ZorMonitorAttachedToSoln(m) )
      ZorMonitorAttachToSoln(m);
}

void ZorTaskMatchingDetachAllOrdinaryDemandMonitors(ZOR_TASK task)
{
  // Each detach must take the last entry out of attached_demand_monitors, or this loop would not
  // end.
  while( MArraySize(task->attached_demand_monitors) > 0 )
    ZorMonitorDetachFromSoln(MArrayLast(task->attached_demand_monitors));
}

void ZorTaskMatchingSetWeight(ZOR_TASK task, zor_cost weight)
{
  ZOR_MONITOR m;
  int i;
  // Only attached monitors take the new weight.
  MArrayForEach(task->attached_demand_monitors, m, i)
    ZorOrdinaryDemandMonitorSetWeight((ZOR_ORDINARY_DEMAND_MONITOR) m, weight);
}

void ZorTaskAddDemandMonitor(ZOR_TASK task, ZOR_MONITOR m)
{
  MArrayAddLast(task->demand_monitors, m);
}

void ZorTaskDeleteDemandMonitor(ZOR_TASK task, ZOR_MONITOR m)
{
  // Removing a monitor that is not in the list stops the program.
  MAssert(MArrayRemove(task->demand_monitors, m),
    "ZorTaskDeleteDemandMonitor internal error");
}

void ZorTaskAttachDemandMonitor(ZOR_TASK task, ZOR_MONITOR m)
{
  MArrayAddLast(task->attached_demand_monitors, m);
}

void ZorTaskDetachDemandMonitor(ZOR_TASK task, ZOR_MONITOR m)
{
  MAssert(MArrayRemove(task->attached_demand_monitors, m),
    "ZorTaskDetachDemandMonitor internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Split and merge                                                          */
/*                                                                           */
/*****************************************************************************/

bool ZorTaskMergeCheck(ZOR_TASK task1, ZOR_TASK task2)
{
  // A merge needs two distinct tasks with the same tasking, target, resource record, event
  // resource record and an equal domain; their meets are not compared here.
  return task1 != task2 && task1->tasking == task2->tasking &&
    task1->target_task == task2->target_task &&
    task1->resource_in_soln == task2->resource_in_soln &&
    task1->event_resource_in_soln == task2->event_resource_in_soln &&
    ZorResourceGroupEqual(task1->domain, task2->domain);
}

/* t's demand monitors of offsets durn1 on go to n, the attached ones
   among them staying attached. */
static void ZorTaskSplitDemandMonitors(ZOR_TASK t, ZOR_TASK n, int durn1)
{
  ZOR_MONITOR m;
  int i, count = MArraySize(t->demand_monitors), kept;
  // t must hold more monitors than durn1. E.g. t has 5 and durn1 is 2: monitors 2, 3, 4 go to n as
  // offsets 0, 1, 2, and t keeps 0 and 1.
  MAssert(count > durn1, "ZorTaskSplit internal error");
  for( i = durn1; i < count; i++ )
  {
    m = MArrayGet(t->demand_monitors, i);
    ZorOrdinaryDemandMonitorSetTaskAndOffset((ZOR_ORDINARY_DEMAND_MONITOR) m, n,
      i - durn1);
    MArrayAddLast(n->demand_monitors, m);
  }
  MArrayDropFromEnd(t->demand_monitors, count - durn1);
  // Attached monitors are sorted in place by the task set on them just above: those still on t are
  // packed to the front, the others are appended to n, and the tail is dropped.
  kept = 0;
  MArrayForEach(t->attached_demand_monitors, m, i)
    if( ZorOrdinaryDemandMonitorTask((ZOR_ORDINARY_DEMAND_MONITOR) m) == t )
      MArrayPut(t->attached_demand_monitors, kept++, m);
    else
      MArrayAddLast(n->attached_demand_monitors, m);
  MArrayDropFromEnd(t->attached_demand_monitors,
    MArraySize(t->attached_demand_monitors) - kept);
}

/* n's demand monitors follow t's. The merge's preparation removed n's
   bounds, so the attached ones may hold a wider domain than t's matching
   domain, which they take now. */
static void ZorTaskMergeDemandMonitors(ZOR_TASK t, ZOR_TASK n)
{
  ZOR_MONITOR m;
  ZOR_ORDINARY_DEMAND_MONITOR om;
  ZOR_RESOURCE_GROUP rg;
  int i;
  // n's monitors follow t's with offsets continuing from t's count. E.g. t has 2 and n has 3: n's
  // become offsets 2, 3 and 4 of t.
  MArrayForEach(n->demand_monitors, m, i)
  {
    ZorOrdinaryDemandMonitorSetTaskAndOffset((ZOR_ORDINARY_DEMAND_MONITOR) m, t,
      MArraySize(t->demand_monitors));
    MArrayAddLast(t->demand_monitors, m);
  }
  MArrayClear(n->demand_monitors);
  // t's matching domain is read once, before n's attached monitors join it.
  rg = ZorTaskMatchingDomain(t);
  MArrayForEach(n->attached_demand_monitors, m, i)
  {
    om = (ZOR_ORDINARY_DEMAND_MONITOR) m;
    MArrayAddLast(t->attached_demand_monitors, m);
    if( !ZorResourceGroupEqual(ZorOrdinaryDemandMonitorDomain(om), rg) )
      ZorOrdinaryDemandMonitorSetDomain(om, rg, ZOR_MATCHING_DOMAIN_CHANGED);
  }
  MArrayClear(n->attached_demand_monitors);
}

/* Task n becomes the part of task t lying in meet, the second part of a
   split at durn1. */
static void ZorTaskDoSplit(ZOR_TASK t, ZOR_TASK n, int durn1, ZOR_MEET meet)
{
  // n takes t's back pointer, domain, fixed state, target and visit number, joins the solution and
  // meet2 without charging demand, and shares t's resource and event resource records.
  n->back = t->back;
  ZorSolnAddTask(t->soln, n);
  MAssert(meet != NULL, "ZorTaskSplit internal error");
  ZorMeetAddTask(meet, n, false);
  n->tasking = NULL;
  n->tasking_index = -1;
  n->domain = t->domain;
  n->fixed = t->fixed;
  n->target_task = t->target_task;
  // n joins its target's children directly, not through a move, so no assignment is repeated; its
  // resource record is shared with t below.
  if( n->target_task != NULL )
    MArrayAddLast(n->target_task->assigned_tasks, n);
  n->visit_num = t->visit_num;
  n->reference_count++;
  n->copy = NULL;
  MArrayClear(n->assigned_tasks);
  MArrayClear(n->task_bounds);
  MArrayClear(n->demand_monitors);
  MArrayClear(n->attached_demand_monitors);
  n->preassigned_resource = t->preassigned_resource; /* before n's monitors */
  // Only when t has demand monitors, which must then outnumber durn1.
  if( MArraySize(t->demand_monitors) > 0 )
    ZorTaskSplitDemandMonitors(t, n, durn1);
  n->resource_in_soln = t->resource_in_soln;
  if( n->resource_in_soln != NULL )
    ZorResourceInSolnSplitTask(n->resource_in_soln, t, n);
  n->event_resource_in_soln = t->event_resource_in_soln;
  if( n->event_resource_in_soln != NULL )
    ZorEventResourceInSolnSplitTask(n->event_resource_in_soln, t, n);
  // n's tasking fields were cleared above; n joins t's tasking only when t has one.
  if( t->tasking != NULL )
    ZorTaskingAddTask(t->tasking, n);
}

/* Task n is absorbed into task t. */
static void ZorTaskDoMerge(ZOR_TASK t, ZOR_TASK n)
{
  ZOR_TASK child;
  int index;

  /* the merge's preparation removed n's bounds, so its domain may be
     wider than t's; from now on n's times count as t's, under t's domain */
  if( n->meet != NULL && (index = n->meet->assigned_time_index) != -1 &&
    n->domain != t->domain )
  {
    ZorTaskEvennessChange(n, index, false);
    n->domain = t->domain;
    ZorTaskEvennessChange(n, index, true);
  }
  // n leaves its tasking and its target's children directly, not through moves; n and t share a
  // target, as ZorTaskMergeCheck requires and a split produces.
  if( n->tasking != NULL )
    ZorTaskingDeleteTask(n->tasking, n);
  if( n->target_task != NULL )
  {
    MAssert(MArrayRemove(n->target_task->assigned_tasks, n),
      "ZorTaskMerge internal error");
    n->target_task = NULL;
  }
  // n's children are handed to t one at a time from the last; their resource records need no
  // change, since n and t share one.
  while( MArraySize(n->assigned_tasks) > 0 )
  {
    child = MArrayRemoveLast(n->assigned_tasks);
    child->target_task = t;
    MArrayAddLast(t->assigned_tasks, child);
  }
  if( MArraySize(n->demand_monitors) > 0 )
    ZorTaskMergeDemandMonitors(t, n);
  if( t->resource_in_soln != NULL )
    ZorResourceInSolnMergeTask(t->resource_in_soln, t, n);
  if( t->event_resource_in_soln != NULL )
    ZorEventResourceInSolnMergeTask(t->event_resource_in_soln, t, n);
  // n leaves the solution's list and its meet fields are cleared without ZorMeetDeleteTask, so
  // meet lists and demand are not touched here; dropping the reference may send n to the free
  // list.
  ZorSolnDeleteTask(t->soln, n);
  n->meet = NULL;
  n->meet_index = -1;
  ZorTaskReferenceCountDecrement(n);
}

void ZorTaskKernelSplit(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2)
{
  // A split is logged after its step and a merge before; each undo runs the opposite unlogged step
  // with the same arguments.
  ZorTaskDoSplit(task1, task2, durn1, meet2);
  ZorSolnOpTaskSplit(task1->soln, task1, task2, durn1, meet2);
}

void ZorTaskKernelSplitUndo(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2)
{
  ZorTaskDoMerge(task1, task2);
}

void ZorTaskKernelMerge(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2)
{
  ZorSolnOpTaskMerge(task1->soln, task1, task2, durn1, meet2);
  ZorTaskDoMerge(task1, task2);
}

void ZorTaskKernelMergeUndo(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2)
{
  ZorTaskDoSplit(task1, task2, durn1, meet2);
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorTaskCheckForWriting(ZOR_TASK task)
{
  ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
  ZOR_RESOURCE r, pr;
  const char *eid, *role;
  // Tasks with no event resource are never written, so nothing is checked for them.
  if( er == NULL )
    return;
  eid = ZorEventId(ZorEventResourceEvent(er));
  // A missing event Id is shown as "-" in the messages.
  if( eid == NULL )
    eid = "-";
  role = ZorEventResourceRole(er);
  r = ZorTaskAsstResource(task);
  // Both an assigned and a preassigned resource need Ids, and an unpreassigned event resource must
  // have a role, since the written Resource element names its role.
  MAssert(r == NULL || ZorResourceId(r) != NULL,
    "ZorArchiveWrite: resource without Id assigned to event %s (role %s)", eid,
    role != NULL ? role : "(none)");
  pr = ZorEventResourcePreassignedResource(er);
  if( pr != NULL )
    MAssert(ZorResourceId(pr) != NULL,
      "ZorArchiveWrite: resource without Id preassigned to event %s (role %s)",
      eid, role != NULL ? role : "(none)");
  else
    MAssert(role != NULL,
      "ZorArchiveWrite: in event %s, unpreassigned eventresource has no role",
      eid);
}

bool ZorTaskMustWrite(ZOR_TASK task)
{
  ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
  ZOR_RESOURCE r = ZorTaskAsstResource(task);
  // Only a task with an event resource that holds a resource other than the preassigned one is
  // written; an unassigned task is never written.
  return er != NULL && r != NULL &&
    r != ZorEventResourcePreassignedResource(er);
}

void ZorTaskWrite(ZOR_TASK task, YatFile kf)
{
  ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
  const char *role = er != NULL ? ZorEventResourceRole(er) : NULL;
  // The task must hold a resource, as ZorTaskMustWrite ensures; a missing role is written as empty
  // text.
  YatEltAttributeEltPlainText(kf, "Resource", "Reference",
    ZorResourceId(ZorTaskAsstResource(task)), "Role", role != NULL ? role : "");
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static const char *ZorTaskTimeId(ZOR_SOLN soln, int index)
{
  // The Id of the time at an instance index, or "-" when it has none.
  const char *id = ZorTimeId(ZorInstanceTime(ZorSolnInstance(soln), index));
  return id != NULL ? id : "-";
}

/* The tasks assigned to task, grouped by event resource in order of first
   appearance, each with the time of its meet. */
static void ZorTaskAssignedDebug(ZOR_TASK task, FILE *fp)
{
  ZOR_TASK child, other;
  ZOR_EVENT_RESOURCE_IN_SOLN ers;
  ZOR_EVENT e;
  int i, j, k;
  bool seen, first_group = true;
  fprintf(fp, "{");
  MArrayForEach(task->assigned_tasks, child, i)
  {
    ers = child->event_resource_in_soln;
    seen = false;
    for( k = 0; k < i && !seen; k++ )
      if( MArrayGet(task->assigned_tasks, k)->event_resource_in_soln == ers )
        seen = true;
    if( seen )
      continue;
    if( !first_group )
      fprintf(fp, ", ");
    first_group = false;
    if( ers == NULL )
      fprintf(fp, "??");
    else
    {
      e = ZorEventInSolnEvent(ZorEventResourceInSolnEventInSoln(ers));
      fprintf(fp, "%s", ZorEventId(e) != NULL ? ZorEventId(e) : "-");
    }
    for( j = i; j < MArraySize(task->assigned_tasks); j++ )
    {
      other = MArrayGet(task->assigned_tasks, j);
      if( other->event_resource_in_soln != ers )
        continue;
      if( other->meet == NULL )
        fprintf(fp, "+??");
      else if( other->meet->assigned_time_index == -1 )
        fprintf(fp, "+__");
      else
        fprintf(fp, "+%s",
          ZorTaskTimeId(task->soln, other->meet->assigned_time_index));
    }
  }
  fprintf(fp, "}");
}

void ZorTaskDebug(ZOR_TASK task, int verbosity, int indent, FILE *fp)
{
  ZOR_RESOURCE r;
  ZOR_MEET meet = task->meet;
  // Verbosity 1 prints only the compact form; higher levels add brackets, the domain and any
  // assigned resource.
  if( verbosity <= 0 )
    return;
  // A negative indent prints no indentation and no newline, for use inside other lines.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  if( verbosity != 1 )
    fprintf(fp, "[ ");
  // A cycle task prints its resource between slashes; a task with a meet prints the meet, its
  // index there and, when timed, its first and last time. E.g. a duration-3 meet at time index 5
  // prints the Ids of times 5 and 7.
  if( ZorTaskIsCycleTask(task) )
  {
    r = ZorTaskAsstResource(task);
    fprintf(fp, "/%s/", ZorResourceId(r) != NULL ? ZorResourceId(r) : "-");
  }
  else if( meet != NULL )
  {
    ZorMeetDebug(meet, 1, -1, fp);
    fprintf(fp, ".%d", task->meet_index);
    if( meet->assigned_time_index != -1 )
    {
      fprintf(fp, "$%s", ZorTaskTimeId(task->soln, meet->assigned_time_index));
      if( meet->duration > 1 )
        fprintf(fp, "-%s",
          ZorTaskTimeId(task->soln,
            meet->assigned_time_index + meet->duration - 1));
    }
  }
  if( MArraySize(task->assigned_tasks) > 0 )
    ZorTaskAssignedDebug(task, fp);
  if( verbosity != 1 )
  {
    fprintf(fp, ": ");
    ZorResourceGroupDebug(task->domain, 1, -1, fp);
    if( (r = ZorTaskAsstResource(task)) != NULL )
    {
      fprintf(fp, " := ");
      ZorResourceDebug(r, 1, -1, fp);
    }
    fprintf(fp, " ]");
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

static ZOR_TASK ZorTaskCopyOrNull(ZOR_TASK task)
{
  // Copies a target that may be NULL.
  return task == NULL ? NULL : ZorTaskCopyPhase1(task);
}

ZOR_TASK ZorTaskCopyPhase1(ZOR_TASK task)
{
  ZOR_TASK copy, x;
  ZOR_TASK_BOUND tb;
  ZOR_MONITOR m;
  int i;
  // The copy is recorded on task before any recursive copy, so a target or child pointing back at
  // task finds it here and each task is copied only once.
  if( task->copy != NULL )
    return task->copy;
  copy = (ZOR_TASK) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorTaskCopyPhase1: out of memory");
  task->copy = copy;
  MArrayInit(copy->task_bounds);
  MArrayInit(copy->assigned_tasks);
  MArrayInit(copy->demand_monitors);
  MArrayInit(copy->attached_demand_monitors);
  copy->back = task->back;
  copy->soln = ZorSolnCopyPhase1(task->soln);
  copy->soln_index = task->soln_index;
  copy->meet = task->meet == NULL ? NULL : ZorMeetCopyPhase1(task->meet);
  copy->meet_index = task->meet_index;
  MArrayForEach(task->task_bounds, tb, i)
    MArrayAddLast(copy->task_bounds, ZorTaskBoundCopyPhase1(tb));
  // The domain is mapped through the solution's resource group copying.
  copy->domain = ZorSolnResourceGroupCopyPhase1(task->soln, task->domain);
  copy->tasking =
    task->tasking == NULL ? NULL : ZorTaskingCopyPhase1(task->tasking);
  copy->tasking_index = task->tasking_index;
  copy->fixed = task->fixed;
  copy->target_task = ZorTaskCopyOrNull(task->target_task);
  MArrayForEach(task->assigned_tasks, x, i)
    MArrayAddLast(copy->assigned_tasks, ZorTaskCopyPhase1(x));
  copy->visit_num = task->visit_num;
  // The copy starts with one reference, like a task held by a solution.
  copy->reference_count = 1;
  MArrayForEach(task->demand_monitors, m, i)
    MArrayAddLast(copy->demand_monitors, ZorMonitorCopyPhase1(m));
  MArrayForEach(task->attached_demand_monitors, m, i)
    MArrayAddLast(copy->attached_demand_monitors, ZorMonitorCopyPhase1(m));
  copy->resource_in_soln = task->resource_in_soln == NULL ?
    NULL :
    ZorResourceInSolnCopyPhase1(task->resource_in_soln);
  copy->event_resource_in_soln = task->event_resource_in_soln == NULL ?
    NULL :
    ZorEventResourceInSolnCopyPhase1(task->event_resource_in_soln);
  copy->preassigned_resource = task->preassigned_resource;
  copy->copy = NULL;
  return copy;
}

void ZorTaskCopyPhase2(ZOR_TASK task)
{
  ZOR_TASK_BOUND tb;
  ZOR_MONITOR m;
  int i;
  // Phase 2 clears task->copy so that a later copy starts afresh, then finishes the bounds and
  // monitors; a task already cleared returns at once.
  if( task->copy == NULL )
    return;
  task->copy = NULL;
  MArrayForEach(task->task_bounds, tb, i)
    ZorTaskBoundCopyPhase2(tb);
  MArrayForEach(task->demand_monitors, m, i)
    ZorMonitorCopyPhase2(m);
}

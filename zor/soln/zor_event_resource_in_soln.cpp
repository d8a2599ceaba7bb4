/*
 * zor_event_resource_in_soln.cpp - the solution's record of one event
 * resource: the solution's tasks of that event resource, kept up to date
 * by the task kernel. The event's record owns it.
 *
 * The record is also the hub through which task changes reach the event
 * resource's monitors: each change is passed, in list order, to every
 * attached monitor: assign resource, prefer resources and avoid split
 * assignments monitors.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_monitor_i.h"

// Keeps two monitor lists. The registered list holds every monitor made for this event resource.
// It feeds the cost sums and the fix and unfix checks on avoid split assignments monitors. The
// attached list holds the monitors that hear task events. Adds and splits list the new task before
// telling the monitors; deletes and merges tell the monitors before removing the task. Copying
// takes two phases: the copy link is set in phase 1 and cleared in phase 2.
struct zor_event_resource_in_soln_rec {
  ZOR_EVENT_IN_SOLN event_in_soln;
  ZOR_EVENT_RESOURCE event_resource;
  MArray(ZOR_TASK) tasks;                /* in order of arrival       */
  MArray(ZOR_MONITOR) monitors;          /* registered, making order  */
  MArray(ZOR_MONITOR) attached_monitors; /* in order of attachment    */
  // Non-NULL only between copy phase 1 and phase 2, so a record reached again during phase 1
  // returns the same copy.
  ZOR_EVENT_RESOURCE_IN_SOLN copy;
};

// Returns a record with empty lists and no copy link; running out of memory ends in an assertion
// failure rather than a NULL result.
ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnMake(ZOR_EVENT_IN_SOLN es,
  ZOR_EVENT_RESOURCE er)
{
  ZOR_EVENT_RESOURCE_IN_SOLN ers =
    (ZOR_EVENT_RESOURCE_IN_SOLN) malloc(sizeof(*ers));
  MAssert(ers != NULL, "ZorEventResourceInSolnMake: out of memory");
  ers->event_in_soln = es;
  ers->event_resource = er;
  MArrayInit(ers->tasks);
  MArrayInit(ers->monitors);
  MArrayInit(ers->attached_monitors);
  ers->copy = NULL;
  return ers;
}

// The record must have no tasks left. The monitor lists are freed, but nothing is called on the
// monitors in them.
void ZorEventResourceInSolnDelete(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  MAssert(MArraySize(ers->tasks) == 0,
    "ZorEventResourceInSolnDelete internal error");
  MArrayFree(ers->tasks);
  MArrayFree(ers->monitors);
  MArrayFree(ers->attached_monitors);
  free(ers);
}

/*****************************************************************************/
/*                                                                           */
/*  Queries                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_IN_SOLN ZorEventResourceInSolnEventInSoln(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return ers->event_in_soln;
}

ZOR_EVENT_RESOURCE ZorEventResourceInSolnEventResource(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return ers->event_resource;
}

int ZorEventResourceInSolnTaskCount(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return MArraySize(ers->tasks);
}

ZOR_TASK ZorEventResourceInSolnTask(ZOR_EVENT_RESOURCE_IN_SOLN ers, int i)
{
  return MArrayGet(ers->tasks, i);
}

int ZorEventResourceInSolnMonitorCount(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return MArraySize(ers->monitors);
}

ZOR_MONITOR ZorEventResourceInSolnMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers, int i)
{
  return MArrayGet(ers->monitors, i);
}

// Sums the registered monitors, attached or not, so a resting monitor still counts; with costs 3
// and 5 the result is 8, and with no monitors it is 0.
zor_cost ZorEventResourceInSolnCost(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(ers->monitors, m, i)
    res += ZorMonitorCost(m);
  return res;
}

// Like the full sum but filtered by kind: with a monitor at 3 of another tag and one at 5 of this
// tag, the result is 5.
zor_cost ZorEventResourceInSolnMonitorCost(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  zor_monitor_tag tag)
{
  ZOR_MONITOR m;
  int i;
  zor_cost res = 0;
  MArrayForEach(ers->monitors, m, i)
    if( ZorMonitorTag(m) == tag )
      res += ZorMonitorCost(m);
  return res;
}

const char *ZorEventResourceInSolnEventInSolnId(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  return ZorEventInSolnId(ers->event_in_soln);
}

// Finds the event's record by the event's index in the instance, then this record by the event
// resource's position within its event. Both indexes must be in range.
static ZOR_EVENT_RESOURCE_IN_SOLN ZorSolnEventResourceInSoln(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er)
{
  ZOR_EVENT_IN_SOLN es =
    ZorSolnEventInSoln(soln, ZorEventIndex(ZorEventResourceEvent(er)));
  return ZorEventInSolnEventResourceInSoln(es, ZorEventResourceEventIndex(er));
}

// Exposes the private lookup to the rest of the kernel.
ZOR_EVENT_RESOURCE_IN_SOLN ZorSolnEventResourceInSolnOf(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er)
{
  return ZorSolnEventResourceInSoln(soln, er);
}

// Each of these solution-level queries repeats the lookup on every call instead of caching the
// record.
int ZorEventResourceTaskCount(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er)
{
  return MArraySize(ZorSolnEventResourceInSoln(soln, er)->tasks);
}

ZOR_TASK ZorEventResourceTask(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er, int i)
{
  return MArrayGet(ZorSolnEventResourceInSoln(soln, er)->tasks, i);
}

int ZorSolnEventResourceMonitorCount(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er)
{
  return MArraySize(ZorSolnEventResourceInSoln(soln, er)->monitors);
}

ZOR_MONITOR ZorSolnEventResourceMonitor(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er,
  int i)
{
  return MArrayGet(ZorSolnEventResourceInSoln(soln, er)->monitors, i);
}

zor_cost ZorSolnEventResourceCost(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er)
{
  return ZorEventResourceInSolnCost(ZorSolnEventResourceInSoln(soln, er));
}

zor_cost ZorSolnEventResourceMonitorCost(ZOR_SOLN soln, ZOR_EVENT_RESOURCE er,
  zor_monitor_tag tag)
{
  return ZorEventResourceInSolnMonitorCost(ZorSolnEventResourceInSoln(soln, er),
    tag);
}

// Prints nothing when verbosity is 0 or less. A negative indent selects a one-line form,
// "type:event:role". The type prefix is left out when there is no type or no type id, and "-" or
// "~" stands in for a missing event id or role; type T, event E1 and no role print "T:E1:~".
// Otherwise a bracketed block prints one line per task and the attached monitors indented by 2.
void ZorEventResourceInSolnDebug(ZOR_EVENT_RESOURCE_IN_SOLN ers, int verbosity,
  int indent, FILE *fp)
{
  ZOR_EVENT_RESOURCE er = ers->event_resource;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT e;
  const char *role;
  int i;
  if( verbosity <= 0 )
    return;
  if( indent < 0 )
  {
    rt = ZorEventResourceResourceType(er);
    if( rt != NULL && ZorResourceTypeId(rt) != NULL )
      fprintf(fp, "%s:", ZorResourceTypeId(rt));
    e = ZorEventResourceEvent(er);
    role = ZorEventResourceRole(er);
    fprintf(fp, "%s:%s", ZorEventId(e) != NULL ? ZorEventId(e) : "-",
      role != NULL ? role : "~");
  }
  else
  {
    fprintf(fp, "%*s[ Event Resource In Soln\n", indent, "");
    for( i = 0; i < MArraySize(ers->tasks); i++ )
      fprintf(fp, "%*s  soln_resource\n", indent, "");
    for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
      ZorMonitorDebug(MArrayGet(ers->attached_monitors, i), verbosity,
        indent + 2, fp);
    fprintf(fp, "%*s]\n", indent, "");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

/* An avoid split assignments monitor that rests because its tasks are
   fixed to one task stops being sure of cost 0 when a new task joins (made,
   or split off): the task need not be fixed with the others. So a new task
   makes each resting monitor of the event resource check again, as after
   an unfix. */
static void ZorEventResourceInSolnRecheckRestingMonitors(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(ers->monitors); i++ )
  {
    m = MArrayGet(ers->monitors, i);
    // A registered avoid split assignments monitor that is not attached is resting, so only those
    // are asked to check whether they must watch again.
    if( ZorMonitorTag(m) == ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG &&
      !ZorMonitorAttachedToSoln(m) )
      ZorAvoidSplitAssignmentsMonitorTaskAssignUnFix(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
  }
}

void ZorEventResourceInSolnAddTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task)
{
  int i;
  // The task is listed first, so monitors told of it, or rechecking, already see it in the list.
  MArrayAddLast(ers->tasks, task);
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorAddTask(MArrayGet(ers->attached_monitors, i), task);
  // Runs after the attached loop. A monitor that attaches itself through
  // ZorEventResourceInSolnAttachMonitor during the recheck hears of the new task once, from the
  // replay there, not twice.
  ZorEventResourceInSolnRecheckRestingMonitors(ers);
}

/* The monitors hear of a deletion or a merge while the task is listed. */
void ZorEventResourceInSolnDeleteTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task)
{
  int pos, i;
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorDeleteTask(MArrayGet(ers->attached_monitors, i), task);
  // The task must be listed here; the kernel only reports deletions of tasks it added to this
  // record.
  MAssert(MArrayContains(ers->tasks, task, &pos),
    "ZorEventResourceInSolnDeleteTask internal error");
  MArrayRemoveFast(ers->tasks, pos);
}

void ZorEventResourceInSolnSplitTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK new_task)
{
  int i;
  // The new part joins the list before the monitors hear of the split, as with an add.
  MArrayAddLast(ers->tasks, new_task);
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorSplitTask(MArrayGet(ers->attached_monitors, i), task, new_task);
  // The split-off task need not be fixed with the others, so resting monitors must recheck.
  ZorEventResourceInSolnRecheckRestingMonitors(ers);
}

void ZorEventResourceInSolnMergeTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK other)
{
  int pos, i;
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorMergeTask(MArrayGet(ers->attached_monitors, i), task, other);
  // Other is the absorbed task and leaves the list; task stays and keeps its place.
  MAssert(MArrayContains(ers->tasks, other, &pos),
    "ZorEventResourceInSolnMergeTask internal error");
  MArrayRemoveFast(ers->tasks, pos);
}

// Assignments change no list here; they are only passed on to the attached monitors.
void ZorEventResourceInSolnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  int i;
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorAssignResource(MArrayGet(ers->attached_monitors, i), task, r);
}

void ZorEventResourceInSolnUnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  int i;
  for( i = 0; i < MArraySize(ers->attached_monitors); i++ )
    ZorMonitorUnAssignResource(MArrayGet(ers->attached_monitors, i), task, r);
}

/* Only the avoid split assignments monitors care about fixes: those
   attached at cost 0 may find that they must stay at 0 and rest, and after
   an unfix the detached ones check whether they must watch again. */
void ZorEventResourceInSolnTaskAssignFix(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(ers->monitors); i++ )
  {
    m = MArrayGet(ers->monitors, i);
    // Only attached monitors at cost 0 are asked: a monitor already above 0 cannot be known to
    // stay at 0 and rest.
    if( ZorMonitorTag(m) == ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG &&
      ZorMonitorAttachedToSoln(m) && ZorMonitorCost(m) == 0 )
      ZorAvoidSplitAssignmentsMonitorTaskAssignFix(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
  }
}

// Same test as the recheck after a new task: resting monitors decide whether the unfix means they
// must watch again.
void ZorEventResourceInSolnTaskAssignUnFix(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_MONITOR m;
  int i;
  for( i = 0; i < MArraySize(ers->monitors); i++ )
  {
    m = MArrayGet(ers->monitors, i);
    if( ZorMonitorTag(m) == ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG &&
      !ZorMonitorAttachedToSoln(m) )
      ZorAvoidSplitAssignmentsMonitorTaskAssignUnFix(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Monitors                                                                 */
/*                                                                           */
/*****************************************************************************/

void ZorEventResourceInSolnAddMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m)
{
  // Registration alone sends no task events; the monitor hears none until it is attached.
  MArrayAddLast(ers->monitors, m);
}

void ZorEventResourceInSolnDeleteMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m)
{
  // The monitor must have been registered here; removing an unregistered monitor fails the
  // assertion.
  MAssert(MArrayRemove(ers->monitors, m),
    "ZorEventResourceInSolnDeleteMonitor internal error");
}

/* Every monitor attached here receives every task event, so there is no
   test of its kind; it first hears of the tasks listed so far. */
void ZorEventResourceInSolnAttachMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m)
{
  int i;
  // The monitor is appended first, then replays the current tasks as adds. A monitor attached to a
  // record with 3 tasks receives 3 add events.
  MArrayAddLast(ers->attached_monitors, m);
  for( i = 0; i < MArraySize(ers->tasks); i++ )
    ZorMonitorAddTask(m, MArrayGet(ers->tasks, i));
}

void ZorEventResourceInSolnDetachMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m)
{
  int i;
  // Mirrors the attach replay: every listed task is reported as deleted, so the monitor ends
  // holding none of this record's tasks before it leaves the list.
  for( i = 0; i < MArraySize(ers->tasks); i++ )
    ZorMonitorDeleteTask(m, MArrayGet(ers->tasks, i));
  MAssert(MArrayRemove(ers->attached_monitors, m),
    "ZorEventResourceInSolnDetachMonitor internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnCopyPhase1(
  ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_EVENT_RESOURCE_IN_SOLN copy;
  ZOR_TASK task;
  ZOR_MONITOR m;
  int i;
  if( ers->copy != NULL )
    return ers->copy;
  copy = (ZOR_EVENT_RESOURCE_IN_SOLN) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorEventResourceInSolnCopyPhase1: out of memory");
  // The link is set before any recursion. A task or monitor whose copy leads back here then gets
  // this copy instead of starting another one.
  ers->copy = copy;
  MArrayInit(copy->tasks);
  copy->event_in_soln = ZorEventInSolnCopyPhase1(ers->event_in_soln);
  // The event resource is shared with the original, not copied.
  copy->event_resource = ers->event_resource;
  MArrayForEach(ers->tasks, task, i)
    MArrayAddLast(copy->tasks, ZorTaskCopyPhase1(task));
  MArrayInit(copy->monitors);
  MArrayForEach(ers->monitors, m, i)
    MArrayAddLast(copy->monitors, ZorMonitorCopyPhase1(m));
  MArrayInit(copy->attached_monitors);
  MArrayForEach(ers->attached_monitors, m, i)
    MArrayAddLast(copy->attached_monitors, ZorMonitorCopyPhase1(m));
  // The copy starts with no link of its own, ready for a later copy of the copy.
  copy->copy = NULL;
  return copy;
}

void ZorEventResourceInSolnCopyPhase2(ZOR_EVENT_RESOURCE_IN_SOLN ers)
{
  ZOR_MONITOR m;
  int i;
  // A cleared link means the record was already visited. Clearing it before recursing stops
  // records that lead back here from repeating phase 2.
  if( ers->copy == NULL )
    return;
  ers->copy = NULL;
  MArrayForEach(ers->monitors, m, i)
    ZorMonitorCopyPhase2(m);
  MArrayForEach(ers->attached_monitors, m, i)
    ZorMonitorCopyPhase2(m);
}

/*
 * zor_assign_resource_monitor.cpp - assign resource monitors: for one event
 * resource, the total duration of its tasks that hold no resource.
 *
 * The monitor is registered with its event resource's record and, while
 * attached, hears of every task event there. Attaching replays the
 * record's tasks as added tasks, detaching replays them as deleted ones,
 * which brings the deviation to its true value and back to 0.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Tracks, for one event resource in a solution, the summed duration of its tasks that hold no
// resource, and turns that deviation into a cost through the constraint's cost function. Make
// registers the monitor with the event resource record, which then calls the task handlers. Each
// handler that changes the deviation goes through SetCost to ZorMonitorChangeCost. The deviation
// stays 0 until attaching replays the tasks. Copying runs in two passes: Phase1 builds the copy
// and memoises it in the copy field, and Phase2 clears that field again.
struct zor_assign_resource_monitor_rec {
  struct zor_monitor_rec head;
  int32_t deviation; /* never negative            */
  ZOR_EVENT_RESOURCE_IN_SOLN event_resource_in_soln;
  ZOR_ASSIGN_RESOURCE_CONSTRAINT constraint;
  // Non-NULL only between CopyPhase1 and CopyPhase2, so a monitor reached twice during copying is
  // copied once.
  ZOR_ASSIGN_RESOURCE_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  return &m->head;
}

ZOR_ASSIGN_RESOURCE_MONITOR ZorAssignResourceMonitorMake(
  ZOR_EVENT_RESOURCE_IN_SOLN ers, ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  ZOR_ASSIGN_RESOURCE_MONITOR m;
  m = (ZOR_ASSIGN_RESOURCE_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorAssignResourceMonitorMake: out of memory");
  // The solution is reached through the event resource's event in soln, so the monitor belongs to
  // the same solution as ers.
  ZorMonitorInitCommonFields(ZorAsMonitor(m),
    ZorEventInSolnSoln(ZorEventResourceInSolnEventInSoln(ers)),
    ZOR_ASSIGN_RESOURCE_MONITOR_TAG);
  m->deviation = 0;
  m->event_resource_in_soln = ers;
  m->constraint = c;
  m->copy = NULL;
  // Registration only, not attaching: no task is counted until AttachToSoln.
  ZorEventResourceInSolnAddMonitor(ers, ZorAsMonitor(m));
  return m;
}

ZOR_ASSIGN_RESOURCE_CONSTRAINT ZorAssignResourceMonitorConstraint(
  ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT_RESOURCE ZorAssignResourceMonitorEventResource(
  ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  return ZorEventResourceInSolnEventResource(m->event_resource_in_soln);
}

int ZorAssignResourceMonitorDeviation(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorAssignResourceMonitorAttachToSoln(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  // attached is set before the replay here and cleared only after the replay in DetachFromSoln, so
  // it reads true while either replay runs.
  m->head.attached = true;
  ZorEventResourceInSolnAttachMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
}

void ZorAssignResourceMonitorDetachFromSoln(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  ZorEventResourceInSolnDetachMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorAssignResourceMonitorDelete(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  // Detaching first runs the deleted-task replay while the parent links still exist, so the
  // parents see the cost fall before the links go; a monitor that was never attached skips this.
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  // Unregistering from the event resource record and the solution follows detaching; the
  // parent_links array and the record are freed last.
  ZorEventResourceInSolnDeleteMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorAssignResourceMonitorSetCost(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  // The cost is rebuilt from the whole deviation rather than from a delta, so after every handler
  // the cost matches the deviation.
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromAssignResourceConstraint(m->constraint),
      m->deviation));
}

void ZorAssignResourceMonitorAddTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task)
{
  // Only a task with no resource contributes: adding unassigned tasks of durations 2 and 3 takes
  // the deviation from 0 to 5, while a task that holds a resource changes nothing.
  if( ZorTaskAsstResource(task) == NULL )
  {
    m->deviation += ZorTaskDuration(task);
    ZorAssignResourceMonitorSetCost(m);
  }
}

void ZorAssignResourceMonitorDeleteTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task)
{
  if( ZorTaskAsstResource(task) == NULL )
  {
    // With deviation 5, deleting an unassigned task of duration 3 leaves 2; a negative result
    // fails the assertion.
    m->deviation -= ZorTaskDuration(task);
    MAssert(m->deviation >= 0,
      "ZorAssignResourceMonitorDeleteTask internal error");
    ZorAssignResourceMonitorSetCost(m);
  }
}

/* The two tasks hold the same resource or none, and their durations add up
   to the one task's, so neither a split nor a merge changes anything. */
void ZorAssignResourceMonitorSplitTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_TASK new_task)
{}

void ZorAssignResourceMonitorMergeTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_TASK other)
{}

void ZorAssignResourceMonitorAssignResource(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  // There is no resource test here: the task's whole duration leaves the deviation, so 5 minus 2
  // gives 3.
  m->deviation -= ZorTaskDuration(task);
  MAssert(m->deviation >= 0,
    "ZorAssignResourceMonitorAssignResource internal error");
  ZorAssignResourceMonitorSetCost(m);
}

void ZorAssignResourceMonitorUnAssignResource(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  // The inverse of AssignResource: 3 plus a duration of 2 gives 5 again.
  m->deviation += ZorTaskDuration(task);
  ZorAssignResourceMonitorSetCost(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorAssignResourceMonitorDeviationDescription(
  ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK task;
  MString ms;
  int i, count;
  ZOR_SOLN soln = m->head.soln;
  MStringInit(ms);
  // A zero deviation gives "0" without scanning the tasks.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  er = ZorAssignResourceMonitorEventResource(m);
  count = 0;
  // The first pass only counts unassigned tasks, to choose between the two formats below.
  for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
    if( ZorTaskAsstResource(ZorEventResourceTask(soln, er, i)) == NULL )
      count++;
  // One unassigned task prints the total alone, e.g. "4"; several print the total and then each
  // one's duration in task order, e.g. "5: 2; 3".
  if( count == 1 )
    MStringAddInt(ms, m->deviation);
  else
  {
    MStringPrintf(ms, 30, "%d: ", m->deviation);
    count = 0;
    for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
    {
      task = ZorEventResourceTask(soln, er, i);
      if( ZorTaskAsstResource(task) == NULL )
      {
        // The separator goes before every duration except the first.
        if( count++ > 0 )
          MStringAddString(ms, "; ");
        MStringAddInt(ms, ZorTaskDuration(task));
      }
    }
  }
  return MStringVal(ms);
}

void ZorAssignResourceMonitorDebug(ZOR_ASSIGN_RESOURCE_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  // Verbosity 0 or below prints nothing; any positive value prints the same single line.
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  fprintf(fp, " ");
  // The event resource record is printed at verbosity 1 with indent -1 on the monitor's line, and
  // DebugEnd is told the output is one line.
  ZorEventResourceInSolnDebug(m->event_resource_in_soln, 1, -1, fp);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_ASSIGN_RESOURCE_MONITOR ZorAssignResourceMonitorCopyPhase1(
  ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  ZOR_ASSIGN_RESOURCE_MONITOR copy;
  // A monitor already copied in this pass returns its existing copy, so all references to it share
  // one.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_ASSIGN_RESOURCE_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorAssignResourceMonitorCopyPhase1: out of memory");
  // The memo is stored before the common fields and the record are copied, so any path back to
  // this monitor meanwhile gets the same copy.
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->constraint = m->constraint;
  copy->event_resource_in_soln =
    ZorEventResourceInSolnCopyPhase1(m->event_resource_in_soln);
  return copy;
}

void ZorAssignResourceMonitorCopyPhase2(ZOR_ASSIGN_RESOURCE_MONITOR m)
{
  // The early return lets a monitor reached twice run the common-field Phase2 only once.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}

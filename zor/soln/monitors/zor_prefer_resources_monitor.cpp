/*
 * zor_prefer_resources_monitor.cpp - prefer resources monitors: for one
 * event resource, the total duration of its tasks that hold a resource
 * outside the constraint's domain. A task without a resource never counts.
 *
 * The monitor is registered with its event resource's record and, while
 * attached, hears of every task event there; attaching and detaching
 * replay the record's tasks, as for assign resource monitors.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Keeps, for one event resource, the total duration of its tasks whose assigned resource lies
// outside the constraint's domain, and reports the constraint's cost of that total as the
// monitor's cost. Each task handler works out a signed change from the single task it is told of
// and hands it to one shared helper, which updates the total and the cost together. Splits and
// merges change nothing, since the two tasks share their resource and their durations add up. The
// copy field links a monitor to its copy only between the two copying phases.
struct zor_prefer_resources_monitor_rec {
  struct zor_monitor_rec head;
  // Sum of the durations of the wrong tasks; the assert in the change helper stops any handler
  // from taking it below 0.
  int32_t deviation; /* never negative            */
  ZOR_EVENT_RESOURCE_IN_SOLN event_resource_in_soln;
  ZOR_PREFER_RESOURCES_CONSTRAINT constraint;
  ZOR_PREFER_RESOURCES_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_PREFER_RESOURCES_MONITOR m)
{
  return &m->head;
}

// The soln is reached from the event resource's record through its event record; the new monitor
// starts with deviation 0 and no copy, and is added to the record's monitors.
ZOR_PREFER_RESOURCES_MONITOR ZorPreferResourcesMonitorMake(
  ZOR_EVENT_RESOURCE_IN_SOLN ers, ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  ZOR_PREFER_RESOURCES_MONITOR m;
  m = (ZOR_PREFER_RESOURCES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorPreferResourcesMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m),
    ZorEventInSolnSoln(ZorEventResourceInSolnEventInSoln(ers)),
    ZOR_PREFER_RESOURCES_MONITOR_TAG);
  m->deviation = 0;
  m->event_resource_in_soln = ers;
  m->constraint = c;
  m->copy = NULL;
  ZorEventResourceInSolnAddMonitor(ers, ZorAsMonitor(m));
  return m;
}

ZOR_PREFER_RESOURCES_CONSTRAINT ZorPreferResourcesMonitorConstraint(
  ZOR_PREFER_RESOURCES_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT_RESOURCE ZorPreferResourcesMonitorEventResource(
  ZOR_PREFER_RESOURCES_MONITOR m)
{
  return ZorEventResourceInSolnEventResource(m->event_resource_in_soln);
}

int ZorPreferResourcesMonitorDeviation(ZOR_PREFER_RESOURCES_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorPreferResourcesMonitorAttachToSoln(ZOR_PREFER_RESOURCES_MONITOR m)
{
  m->head.attached = true;
  ZorEventResourceInSolnAttachMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
}

void ZorPreferResourcesMonitorDetachFromSoln(ZOR_PREFER_RESOURCES_MONITOR m)
{
  ZorEventResourceInSolnDetachMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorPreferResourcesMonitorDelete(ZOR_PREFER_RESOURCES_MONITOR m)
{
  // An attached monitor is first detached through the generic call while the record still lists
  // it; then its parents, the record and the soln drop it, and only after that are the parent link
  // array and the struct freed.
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorEventResourceInSolnDeleteMonitor(m->event_resource_in_soln,
    ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  free(m);
}

/* When every task's domain lies within the constraint's domain, no
   assignment can cost anything and the monitor may rest; nothing in the
   engine calls these two yet. The unfix attaches only a detached
   monitor. */
void ZorPreferResourcesMonitorTaskDomainFix(ZOR_PREFER_RESOURCES_MONITOR m)
{
  ZOR_EVENT_RESOURCE_IN_SOLN ers = m->event_resource_in_soln;
  ZOR_RESOURCE_GROUP domain;
  int i;
  // A detached monitor is left as it is, so this never detaches twice.
  if( !m->head.attached )
    return;
  domain = ZorPreferResourcesConstraintDomain(m->constraint);
  // The first task whose domain is not a subset of the constraint's domain ends the check with the
  // monitor still attached; with no tasks at all the loop is empty and the monitor is detached.
  for( i = 0; i < ZorEventResourceInSolnTaskCount(ers); i++ )
    if( !ZorResourceGroupSubset(
          ZorTaskDomain(ZorEventResourceInSolnTask(ers, i)), domain) )
      return;
  ZorMonitorDetachFromSoln(ZorAsMonitor(m));
}

void ZorPreferResourcesMonitorTaskDomainUnFix(ZOR_PREFER_RESOURCES_MONITOR m)
{
  if( !m->head.attached )
    ZorMonitorAttachToSoln(ZorAsMonitor(m));
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

/* A resource is wrong when there is one and the domain lacks it. */
static bool ZorPreferResourcesMonitorWrong(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_RESOURCE r)
{
  // Example: with a domain holding r1 and r2, r3 is wrong, r1 is not, and NULL is not, so a task
  // without a resource adds nothing.
  return r != NULL &&
    !ZorResourceGroupContains(ZorPreferResourcesConstraintDomain(m->constraint),
      r);
}

// Adds the signed delta and reports the cost of the new total, not of the delta; what names the
// caller in the assert message. Example: deviation 3, a wrong task of duration 3 deleted, delta
// -3, deviation 0, and the cost becomes the constraint's cost of 0.
static void ZorPreferResourcesMonitorChange(ZOR_PREFER_RESOURCES_MONITOR m,
  int delta, const char *what)
{
  m->deviation += delta;
  MAssert(m->deviation >= 0, "%s internal error", what);
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromPreferResourcesConstraint(m->constraint),
      m->deviation));
}

// Uses the task's current resource, so a task that arrives already holding a resource outside the
// domain adds its whole duration at once.
void ZorPreferResourcesMonitorAddTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task)
{
  if( ZorPreferResourcesMonitorWrong(m, ZorTaskAsstResource(task)) )
    ZorPreferResourcesMonitorChange(m, ZorTaskDuration(task),
      "ZorPreferResourcesMonitorAddTask");
}

// Negates what AddTask added, using the same test on the current resource; the two cancel only
// while the task still holds the resource it was counted with.
void ZorPreferResourcesMonitorDeleteTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task)
{
  if( ZorPreferResourcesMonitorWrong(m, ZorTaskAsstResource(task)) )
    ZorPreferResourcesMonitorChange(m, -ZorTaskDuration(task),
      "ZorPreferResourcesMonitorDeleteTask");
}

/* The two tasks hold the same resource or none and their durations add
   up, so neither a split nor a merge changes anything. */
void ZorPreferResourcesMonitorSplitTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_TASK new_task)
{}

void ZorPreferResourcesMonitorMergeTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_TASK other)
{}

// Tests the resource passed in rather than reading it from the task, so the change depends only on
// r and the task's duration.
void ZorPreferResourcesMonitorAssignResource(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  if( ZorPreferResourcesMonitorWrong(m, r) )
    ZorPreferResourcesMonitorChange(m, ZorTaskDuration(task),
      "ZorPreferResourcesMonitorAssignResource");
}

// Takes back exactly what AssignResource added for the same r and duration.
void ZorPreferResourcesMonitorUnAssignResource(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r)
{
  if( ZorPreferResourcesMonitorWrong(m, r) )
    ZorPreferResourcesMonitorChange(m, -ZorTaskDuration(task),
      "ZorPreferResourcesMonitorUnAssignResource");
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorPreferResourcesMonitorDeviationDescription(
  ZOR_PREFER_RESOURCES_MONITOR m)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK task;
  MString ms;
  int i, count;
  ZOR_SOLN soln = m->head.soln;
  MStringInit(ms);
  // A zero deviation prints just 0, with no pass over the tasks.
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  er = ZorPreferResourcesMonitorEventResource(m);
  // The first pass counts wrong tasks only to choose the form: exactly one gives the plain total,
  // any other count gives the total followed by each wrong duration. Example: wrong tasks of
  // durations 2 and 3 give 5: 2; 3.
  count = 0;
  for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
    if( ZorPreferResourcesMonitorWrong(m,
          ZorTaskAsstResource(ZorEventResourceTask(soln, er, i))) )
      count++;
  if( count == 1 )
    MStringAddInt(ms, m->deviation);
  else
  {
    MStringPrintf(ms, 30, "%d: ", m->deviation);
    count = 0;
    for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
    {
      task = ZorEventResourceTask(soln, er, i);
      if( ZorPreferResourcesMonitorWrong(m, ZorTaskAsstResource(task)) )
      {
        // The post-increment test puts the separator before every duration except the first.
        if( count++ > 0 )
          MStringAddString(ms, "; ");
        MStringAddInt(ms, ZorTaskDuration(task));
      }
    }
  }
  return MStringVal(ms);
}

void ZorPreferResourcesMonitorDebug(ZOR_PREFER_RESOURCES_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  // Prints nothing at verbosity 0 or below; otherwise the event resource's record is printed at
  // verbosity 1 and indent -1 between the common begin and end.
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  fprintf(fp, " ");
  ZorEventResourceInSolnDebug(m->event_resource_in_soln, 1, -1, fp);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_PREFER_RESOURCES_MONITOR ZorPreferResourcesMonitorCopyPhase1(
  ZOR_PREFER_RESOURCES_MONITOR m)
{
  ZOR_PREFER_RESOURCES_MONITOR copy;
  // A repeated request during the same copy returns the copy already made, so each monitor is
  // copied once however many objects reach it.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_PREFER_RESOURCES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorPreferResourcesMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->constraint = m->constraint;
  // The record goes through its own phase 1 and the copy keeps what that returns, while the
  // constraint pointer is shared with the original.
  copy->event_resource_in_soln =
    ZorEventResourceInSolnCopyPhase1(m->event_resource_in_soln);
  return copy;
}

void ZorPreferResourcesMonitorCopyPhase2(ZOR_PREFER_RESOURCES_MONITOR m)
{
  // Only a monitor with a pending copy does anything; clearing the link makes later calls return
  // at once and lets a later copy start afresh.
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}

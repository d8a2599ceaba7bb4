/*
 * zor_avoid_split_assignments_monitor.cpp - avoid split assignments
 * monitors: over the tasks of the event resources of one point (event
 * group) of the constraint, the number of distinct resources they hold,
 * less one.
 *
 * The monitor keeps each distinct resource with the number of watched
 * tasks holding it, so a task's assignment or unassignment costs a search
 * of those few resources. It is registered with the record of every event
 * resource of its point and, while attached, hears of every task event of
 * each. An event resource named twice in the point is heard twice, which
 * doubles multiplicities but not the number of distinct resources.
 *
 * Fixed zero cost: when every watched task is fixed, directly or through a
 * chain of fixed assignments, to one and the same unfixed task, all of
 * them always hold the same resource and the monitor can rest. The fix
 * handler then detaches it. The unfix handler attaches a detached monitor
 * whenever that test fails, whoever detached it: a monitor that a solver
 * detached on purpose is attached again too. The event resource records
 * run the same check when a new task joins, since that task is not fixed
 * with the others.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

struct zor_avoid_split_assignments_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT constraint;
  int32_t point_index;                      /* the watched point         */
  MArray(ZOR_RESOURCE) resources;           /* distinct, arrival order   */
  MArray(int32_t) multiplicities;           /* parallel; each >= 1       */
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  return &m->head;
}

/* The record of the j-th event resource of m's point. */
static ZOR_EVENT_RESOURCE_IN_SOLN ZorAvoidSplitAssignmentsMonitorRecord(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, int j)
{
  return ZorSolnEventResourceInSolnOf(m->head.soln,
    ZorAvoidSplitAssignmentsConstraintEventResource(m->constraint,
      m->point_index, j));
}

static int ZorAvoidSplitAssignmentsMonitorRecordCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  return ZorAvoidSplitAssignmentsConstraintEventResourceCount(m->constraint,
    m->point_index);
}

ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR ZorAvoidSplitAssignmentsMonitorMake(
  ZOR_SOLN soln, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m;
  int j;
  m = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorAvoidSplitAssignmentsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG);
  m->constraint = c;
  m->point_index = i;
  MArrayInit(m->resources);
  MArrayInit(m->multiplicities);
  m->copy = NULL;
  for( j = 0; j < ZorAvoidSplitAssignmentsMonitorRecordCount(m); j++ )
    ZorEventResourceInSolnAddMonitor(
      ZorAvoidSplitAssignmentsMonitorRecord(m, j), ZorAsMonitor(m));
  return m;
}

ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT
ZorAvoidSplitAssignmentsMonitorConstraint(ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  return m->constraint;
}

int ZorAvoidSplitAssignmentsMonitorEventGroupIndex(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  return m->point_index;
}

int ZorAvoidSplitAssignmentsMonitorResourceCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  return MArraySize(m->resources);
}

ZOR_RESOURCE ZorAvoidSplitAssignmentsMonitorResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, int i)
{
  return MArrayGet(m->resources, i);
}

int ZorAvoidSplitAssignmentsMonitorResourceMultiplicity(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, int i)
{
  return MArrayGet(m->multiplicities, i);
}

int ZorAvoidSplitAssignmentsMonitorDeviation(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  int n = MArraySize(m->resources);
  return n < 2 ? 0 : n - 1;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorAvoidSplitAssignmentsMonitorAttachToSoln(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  int j;
  m->head.attached = true;
  for( j = 0; j < ZorAvoidSplitAssignmentsMonitorRecordCount(m); j++ )
    ZorEventResourceInSolnAttachMonitor(
      ZorAvoidSplitAssignmentsMonitorRecord(m, j), ZorAsMonitor(m));
}

void ZorAvoidSplitAssignmentsMonitorDetachFromSoln(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  int j;
  for( j = 0; j < ZorAvoidSplitAssignmentsMonitorRecordCount(m); j++ )
    ZorEventResourceInSolnDetachMonitor(
      ZorAvoidSplitAssignmentsMonitorRecord(m, j), ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorAvoidSplitAssignmentsMonitorDelete(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  int j;
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  for( j = 0; j < ZorAvoidSplitAssignmentsMonitorRecordCount(m); j++ )
    ZorEventResourceInSolnDeleteMonitor(
      ZorAvoidSplitAssignmentsMonitorRecord(m, j), ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  MArrayFree(m->resources);
  MArrayFree(m->multiplicities);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Task events                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorAvoidSplitAssignmentsMonitorSetCost(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromAvoidSplitAssignmentsConstraint(m->constraint),
      MArraySize(m->resources) - 1));
}

/* The multiplicities count tasks, not durations. */
void ZorAvoidSplitAssignmentsMonitorAssignResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r)
{
  int pos;
  if( MArrayContains(m->resources, r, &pos) )
    MArrayGet(m->multiplicities, pos)++;
  else
  {
    MArrayAddLast(m->resources, r);
    MArrayAddLast(m->multiplicities, 1);
    if( MArraySize(m->resources) >= 2 )
      ZorAvoidSplitAssignmentsMonitorSetCost(m);
  }
}

void ZorAvoidSplitAssignmentsMonitorUnAssignResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r)
{
  int pos;
  MAssert(MArrayContains(m->resources, r, &pos),
    "ZorAvoidSplitAssignmentsMonitorUnAssignResource internal error");
  if( MArrayGet(m->multiplicities, pos) >= 2 )
    MArrayGet(m->multiplicities, pos)--;
  else
  {
    MArrayRemoveFast(m->resources, pos);
    MArrayRemoveFast(m->multiplicities, pos);
    if( MArraySize(m->resources) >= 1 )
      ZorAvoidSplitAssignmentsMonitorSetCost(m);
  }
}

void ZorAvoidSplitAssignmentsMonitorAddTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(task);
  if( r != NULL )
    ZorAvoidSplitAssignmentsMonitorAssignResource(m, task, r);
}

void ZorAvoidSplitAssignmentsMonitorDeleteTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(task);
  if( r != NULL )
    ZorAvoidSplitAssignmentsMonitorUnAssignResource(m, task, r);
}

void ZorAvoidSplitAssignmentsMonitorSplitTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_TASK new_task)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(new_task);
  if( r != NULL )
    ZorAvoidSplitAssignmentsMonitorAssignResource(m, new_task, r);
}

void ZorAvoidSplitAssignmentsMonitorMergeTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_TASK other)
{
  ZOR_RESOURCE r = ZorTaskAsstResource(other);
  if( r != NULL )
    ZorAvoidSplitAssignmentsMonitorUnAssignResource(m, other, r);
}

/*****************************************************************************/
/*                                                                           */
/*  Fixed zero cost                                                          */
/*                                                                           */
/*****************************************************************************/

/* True when every watched task, followed along its fixed assignments,
   ends at one and the same unfixed task (none at NULL); a point with no
   tasks qualifies. */
static bool ZorAvoidSplitAssignmentsMonitorMustHaveZeroCost(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  ZOR_EVENT_RESOURCE_IN_SOLN ers;
  ZOR_TASK root, common = NULL;
  int i, j;
  for( j = 0; j < ZorAvoidSplitAssignmentsMonitorRecordCount(m); j++ )
  {
    ers = ZorAvoidSplitAssignmentsMonitorRecord(m, j);
    for( i = 0; i < ZorEventResourceInSolnTaskCount(ers); i++ )
    {
      root = ZorTaskFirstUnFixed(ZorEventResourceInSolnTask(ers, i));
      if( root == NULL || (common != NULL && root != common) )
        return false;
      common = root;
    }
  }
  return true;
}

void ZorAvoidSplitAssignmentsMonitorTaskAssignFix(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  if( ZorAvoidSplitAssignmentsMonitorMustHaveZeroCost(m) )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
}

void ZorAvoidSplitAssignmentsMonitorTaskAssignUnFix(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  if( !ZorAvoidSplitAssignmentsMonitorMustHaveZeroCost(m) )
    ZorMonitorAttachToSoln(ZorAsMonitor(m));
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorAvoidSplitAssignmentsMonitorDeviationDescription(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  ZOR_RESOURCE r;
  MString ms;
  int i;
  MStringInit(ms);
  if( MArraySize(m->resources) < 2 )
    MStringAddString(ms, "0");
  else
  {
    MStringPrintf(ms, 40, "%d too many of ", MArraySize(m->resources) - 1);
    MArrayForEach(m->resources, r, i)
    {
      if( i > 0 )
        MStringAddString(ms, ", ");
      MStringAddString(ms,
        ZorResourceName(r) != NULL ? ZorResourceName(r) : "?");
    }
  }
  return MStringVal(ms);
}

void ZorAvoidSplitAssignmentsMonitorDebug(ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  ZOR_RESOURCE r;
  int i;
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  if( verbosity > 2 )
  {
    id = ZorConstraintId(ZorFromAvoidSplitAssignmentsConstraint(m->constraint));
    fprintf(fp, " %s.%d", id != NULL ? id : "-", m->point_index);
  }
  MAssert(ZorAvoidSplitAssignmentsMonitorRecordCount(m) > 0,
    "ZorAvoidSplitAssignmentsMonitorDebug internal error");
  fprintf(fp, " ");
  ZorEventResourceDebug(ZorAvoidSplitAssignmentsConstraintEventResource(
                          m->constraint, m->point_index, 0),
    1, -1, fp);
  fprintf(fp, " := (");
  MArrayForEach(m->resources, r, i)
    fprintf(fp, "%s%d %s", i > 0 ? ", " : "", MArrayGet(m->multiplicities, i),
      ZorResourceId(r) != NULL ? ZorResourceId(r) : "-");
  fprintf(fp, ")");
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR ZorAvoidSplitAssignmentsMonitorCopyPhase1(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL,
    "ZorAvoidSplitAssignmentsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  MArrayInit(copy->resources);
  MArrayInit(copy->multiplicities);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->constraint = m->constraint;
  copy->point_index = m->point_index;
  MArrayAppend(copy->resources, m->resources);
  MArrayAppend(copy->multiplicities, m->multiplicities);
  return copy;
}

void ZorAvoidSplitAssignmentsMonitorCopyPhase2(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}

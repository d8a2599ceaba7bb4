/*
 * zor_evenness_monitor.cpp - evenness monitoring, which belongs to no
 * constraint: per partition of resources and per time, an evenness
 * monitor counts the tasks running then whose domains lie within the
 * partition, and charges its weight for each one beyond its limit. The
 * solution's evenness handler holds one partition handler per partition,
 * each with one monitor per time, and passes task events to them directly
 * by partition and time index.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_monitor_i.h"

// Tracks, for each partition and time, how many running tasks have domains inside that partition,
// and turns any excess over a limit into cost. The solution's evenness handler holds partition
// handlers in partition-index order, and each holds one monitor per instance time in time-index
// order. Task add and delete events reach a monitor by those two indexes. A monitor takes part
// only while attached: attaching recounts from the meet at its time and bumps the handler's
// attached counter, which lets the handler skip task events entirely when it reaches zero. Copying
// runs in two phases, memoized through each object's copy field.
typedef struct zor_partition_handler_rec *ZOR_PARTITION_HANDLER;

struct zor_evenness_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_RESOURCE_GROUP partition;
  ZOR_TIME time;
  int32_t limit;
  int32_t count; /* 0 while detached              */
  zor_cost weight;
  ZOR_EVENNESS_MONITOR copy;
};

struct zor_partition_handler_rec {
  ZOR_RESOURCE_GROUP partition;
  MArray(ZOR_EVENNESS_MONITOR) monitors; /* by time index                 */
};

struct zor_evenness_handler_rec {
  ZOR_SOLN soln;
  MArray(ZOR_PARTITION_HANDLER) partition_handlers; /* by partition index */
  int32_t attached_monitor_count;
  ZOR_EVENNESS_HANDLER copy;
};

ZOR_MONITOR ZorMonitorOfEvennessMonitor(ZOR_EVENNESS_MONITOR m)
{
  return &m->head;
}

ZOR_EVENNESS_MONITOR ZorEvennessMonitorOfMonitor(ZOR_MONITOR m)
{
  // The cast relies on head being the first field of the record, so a monitor's address is also
  // its evenness monitor's address.
  return reinterpret_cast<ZOR_EVENNESS_MONITOR>(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Monitors                                                                 */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENNESS_MONITOR ZorEvennessMonitorMake(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP partition, ZOR_TIME t)
{
  ZOR_EVENNESS_MONITOR m;
  int n;
  m = (ZOR_EVENNESS_MONITOR) calloc(1, sizeof(*m));
  MAssert(m != NULL, "ZorEvennessMonitorMake: out of memory");
  ZorMonitorInitCommonFields(&m->head, soln, ZOR_EVENNESS_MONITOR_TAG);
  n = ZorResourceGroupResourceCount(partition);
  m->partition = partition;
  m->time = t;
  // The default limit lets about five sixths of the partition's resources be busy at once: with 12
  // resources the limit is 12 - 2 = 10, and with 5 it is 5 - 0 = 5, since integer division drops
  // the remainder.
  m->limit = n - n / 6;
  m->count = 0;
  m->weight = ZorCost(0, 1);
  m->copy = NULL;
  return m;
}

ZOR_RESOURCE_GROUP ZorEvennessMonitorPartition(ZOR_EVENNESS_MONITOR m)
{
  return m->partition;
}

ZOR_TIME ZorEvennessMonitorTime(ZOR_EVENNESS_MONITOR m)
{
  return m->time;
}

int ZorEvennessMonitorCount(ZOR_EVENNESS_MONITOR m)
{
  return m->count;
}

int ZorEvennessMonitorLimit(ZOR_EVENNESS_MONITOR m)
{
  return m->limit;
}

zor_cost ZorEvennessMonitorWeight(ZOR_EVENNESS_MONITOR m)
{
  return m->weight;
}

/* The cost the count, limit and weight call for. */
static void ZorEvennessMonitorSetCost(ZOR_EVENNESS_MONITOR m)
{
  // Cost grows linearly with the excess and is never negative: count 12, limit 10 and weight w
  // give 2w, while any count at or below the limit gives 0.
  ZorMonitorChangeCost(&m->head,
    m->count > m->limit ? m->weight * (m->count - m->limit) : 0);
}

void ZorEvennessMonitorSetLimit(ZOR_EVENNESS_MONITOR m, int limit)
{
  m->limit = limit;
  // A detached monitor keeps count 0 and reports no cost, so the new limit takes effect at the
  // next attach.
  if( m->head.attached )
    ZorEvennessMonitorSetCost(m);
}

void ZorEvennessMonitorSetWeight(ZOR_EVENNESS_MONITOR m, zor_cost weight)
{
  m->weight = weight;
  if( m->head.attached )
    ZorEvennessMonitorSetCost(m);
}

void ZorEvennessMonitorAttachToSoln(ZOR_EVENNESS_MONITOR m)
{
  ZOR_SOLN soln = m->head.soln;
  int count = 0;
  // The count must still be 0 here, as detaching leaves it; attaching twice without a detach would
  // trip this check.
  MAssert(m->count == 0, "ZorEvennessMonitorAttachToSoln internal error");
  ZorMeetPartitionTaskCount(ZorSolnTimeCycleMeet(soln, m->time),
    ZorSolnTimeCycleMeetOffset(soln, m->time), m->partition, &count);
  // The starting count comes from the meet covering this time, so tasks already placed before the
  // attach are counted.
  m->count = count;
  // The monitor must be marked attached before its cost is set, so the first cost change is
  // reported as that of an attached monitor.
  m->head.attached = true;
  ZorEvennessMonitorSetCost(m);
  ZorEvennessHandlerMonitorAttach(ZorSolnEvennessHandler(soln));
}

void ZorEvennessMonitorDetachFromSoln(ZOR_EVENNESS_MONITOR m)
{
  // The cost is cleared before attached becomes false, so the drop to zero is reported while the
  // monitor still counts as attached.
  ZorMonitorChangeCost(&m->head, 0);
  m->count = 0;
  ZorEvennessHandlerMonitorDetach(ZorSolnEvennessHandler(m->head.soln));
  m->head.attached = false;
}

void ZorEvennessMonitorAddTask(ZOR_EVENNESS_MONITOR m)
{
  // A detached monitor ignores task events, which is what keeps its count at 0 until the next
  // attach recounts.
  if( !m->head.attached )
    return;
  m->count++;
  ZorEvennessMonitorSetCost(m);
}

void ZorEvennessMonitorDeleteTask(ZOR_EVENNESS_MONITOR m)
{
  if( !m->head.attached )
    return;
  m->count--;
  MAssert(m->count >= 0, "ZorEvennessMonitorDeleteTask internal error");
  ZorEvennessMonitorSetCost(m);
}

int ZorEvennessMonitorDeviation(ZOR_EVENNESS_MONITOR m)
{
  // Deviation is only ever 0 or 1, whatever the size of the excess.
  return m->count > m->limit ? 1 : 0;
}

char *ZorEvennessMonitorDeviationDescription(ZOR_EVENNESS_MONITOR m)
{
  return MStringCopy(m->count > m->limit ? "1" : "0");
}

void ZorEvennessMonitorDelete(ZOR_EVENNESS_MONITOR m)
{
  // Detaching first clears the cost and decrements the handler's attached counter, so neither goes
  // stale once the monitor is freed.
  if( m->head.attached )
    ZorEvennessMonitorDetachFromSoln(m);
  ZorMonitorDeleteAllParentMonitors(&m->head);
  ZorSolnDeleteMonitor(m->head.soln, &m->head);
  MArrayFree(m->head.parent_links);
  free(m);
}

ZOR_EVENNESS_MONITOR ZorEvennessMonitorCopyPhase1(ZOR_EVENNESS_MONITOR m)
{
  ZOR_EVENNESS_MONITOR copy;
  // Memoizing through m->copy means every reference to this monitor, whether reached through the
  // handler or through the solution, maps to one shared copy.
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_EVENNESS_MONITOR) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorEvennessMonitorCopyPhase1: out of memory");
  m->copy = copy;
  ZorMonitorCopyCommonFieldsPhase1(&copy->head, &m->head);
  copy->partition = m->partition;
  copy->time = m->time;
  copy->limit = m->limit;
  copy->count = m->count;
  copy->weight = m->weight;
  copy->copy = NULL;
  return copy;
}

void ZorEvennessMonitorCopyPhase2(ZOR_EVENNESS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  // Clearing copy readies the monitor for a later copy. The early return makes repeated calls
  // harmless.
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(&m->head);
}

void ZorEvennessMonitorDebug(ZOR_EVENNESS_MONITOR m, int verbosity, int indent,
  FILE *fp)
{
  // At verbosity 0 or below nothing is printed, not even the header.
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(&m->head, indent, fp);
  fprintf(fp, " ");
  ZorResourceGroupDebug(m->partition, 1, -1, fp);
  fprintf(fp, " at %s (lim %d, count %d)",
    ZorTimeId(m->time) != NULL ? ZorTimeId(m->time) : "-", m->limit, m->count);
  ZorMonitorDebugEnd(&m->head, true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Partition handlers and the evenness handler                              */
/*                                                                           */
/*****************************************************************************/

static ZOR_PARTITION_HANDLER ZorPartitionHandlerMake(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP partition)
{
  ZOR_PARTITION_HANDLER ph;
  ZOR_EVENNESS_MONITOR m;
  ZOR_INSTANCE ins;
  int i;
  ph = (ZOR_PARTITION_HANDLER) malloc(sizeof(*ph));
  MAssert(ph != NULL, "ZorEvennessHandlerMake: out of memory");
  ph->partition = partition;
  MArrayInit(ph->monitors);
  ins = ZorSolnInstance(soln);
  // Monitors are appended in time order, so a monitor's position in the array equals its time
  // index, which task events depend on.
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    m = ZorEvennessMonitorMake(soln, partition, ZorInstanceTime(ins, i));
    MArrayAddLast(ph->monitors, m);
    // Each monitor becomes a child of the solution's group monitor, so its cost flows into the
    // solution's total; it starts detached.
    ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), &m->head);
  }
  return ph;
}

static void ZorPartitionHandlerFree(ZOR_PARTITION_HANDLER ph)
{
  MArrayFree(ph->monitors);
  free(ph);
}

ZOR_EVENNESS_HANDLER ZorEvennessHandlerMake(ZOR_SOLN soln)
{
  ZOR_EVENNESS_HANDLER h;
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int i;
  h = (ZOR_EVENNESS_HANDLER) malloc(sizeof(*h));
  MAssert(h != NULL, "ZorEvennessHandlerMake: out of memory");
  h->soln = soln;
  MArrayInit(h->partition_handlers);
  // Partition handlers are added in instance partition order, so the position used by
  // ZorEvennessHandlerTaskMonitors, from ZorResourceGroupPartitionIndex, finds the right handler.
  for( i = 0; i < ZorInstancePartitionCount(ins); i++ )
    MArrayAddLast(h->partition_handlers,
      ZorPartitionHandlerMake(soln, ZorInstancePartition(ins, i)));
  h->attached_monitor_count = 0;
  h->copy = NULL;
  return h;
}

void ZorEvennessHandlerDelete(ZOR_EVENNESS_HANDLER h)
{
  ZOR_PARTITION_HANDLER ph;
  int i;
  // Only the arrays and handler records are freed here. ZorSolnEvennessEnd deletes the monitors
  // before calling this.
  MArrayForEach(h->partition_handlers, ph, i)
    ZorPartitionHandlerFree(ph);
  MArrayFree(h->partition_handlers);
  free(h);
}

ZOR_EVENNESS_HANDLER ZorEvennessHandlerCopyPhase1(ZOR_EVENNESS_HANDLER h)
{
  ZOR_EVENNESS_HANDLER copy;
  ZOR_PARTITION_HANDLER ph, phc;
  ZOR_EVENNESS_MONITOR m;
  int i, j;
  if( h->copy != NULL )
    return h->copy;
  copy = (ZOR_EVENNESS_HANDLER) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorEvennessHandlerCopyPhase1: out of memory");
  h->copy = copy;
  copy->soln = ZorSolnCopyPhase1(h->soln);
  MArrayInit(copy->partition_handlers);
  MArrayForEach(h->partition_handlers, ph, i)
  {
    phc = (ZOR_PARTITION_HANDLER) malloc(sizeof(*phc));
    MAssert(phc != NULL, "ZorEvennessHandlerCopyPhase1: out of memory");
    phc->partition = ph->partition;
    MArrayInit(phc->monitors);
    // Monitors are copied through their own memoized copy, so the copied handler shares the same
    // copies as the rest of the copied solution.
    MArrayForEach(ph->monitors, m, j)
      MArrayAddLast(phc->monitors, ZorEvennessMonitorCopyPhase1(m));
    MArrayAddLast(copy->partition_handlers, phc);
  }
  copy->attached_monitor_count = h->attached_monitor_count;
  copy->copy = NULL;
  return copy;
}

void ZorEvennessHandlerCopyPhase2(ZOR_EVENNESS_HANDLER h)
{
  h->copy = NULL;
}

void ZorEvennessHandlerAttachAllEvennessMonitors(ZOR_EVENNESS_HANDLER h)
{
  ZOR_PARTITION_HANDLER ph;
  ZOR_EVENNESS_MONITOR m;
  int i, j;
  MArrayForEach(h->partition_handlers, ph, i)
    MArrayForEach(ph->monitors, m, j)
      if( !m->head.attached )
        ZorEvennessMonitorAttachToSoln(m);
}

void ZorEvennessHandlerDetachAllEvennessMonitors(ZOR_EVENNESS_HANDLER h)
{
  ZOR_PARTITION_HANDLER ph;
  ZOR_EVENNESS_MONITOR m;
  int i, j;
  MArrayForEach(h->partition_handlers, ph, i)
    MArrayForEach(ph->monitors, m, j)
      if( m->head.attached )
        ZorEvennessMonitorDetachFromSoln(m);
}

void ZorEvennessHandleSetAllEvennessMonitorWeights(ZOR_EVENNESS_HANDLER h,
  zor_cost weight)
{
  ZOR_PARTITION_HANDLER ph;
  ZOR_EVENNESS_MONITOR m;
  int i, j;
  MArrayForEach(h->partition_handlers, ph, i)
    MArrayForEach(ph->monitors, m, j)
      ZorEvennessMonitorSetWeight(m, weight);
}

void ZorEvennessHandlerMonitorAttach(ZOR_EVENNESS_HANDLER h)
{
  // Only counts attached monitors; it does not record which ones.
  h->attached_monitor_count++;
}

void ZorEvennessHandlerMonitorDetach(ZOR_EVENNESS_HANDLER h)
{
  h->attached_monitor_count--;
  MAssert(h->attached_monitor_count >= 0,
    "ZorEvennessHandlerMonitorDetach internal error");
}

/* The monitors of the partition holding task's domain at the task's times
   from time index on, or false when none is attached or there is no such
   partition. */
static bool ZorEvennessHandlerTaskMonitors(ZOR_EVENNESS_HANDLER h,
  ZOR_TASK task, ZOR_PARTITION_HANDLER *ph)
{
  ZOR_RESOURCE_GROUP partition;
  // With no monitor attached, every monitor would ignore the event anyway, so the partition lookup
  // is skipped.
  if( h->attached_monitor_count <= 0 )
    return false;
  partition = ZorResourceGroupPartition(ZorTaskDomain(task));
  // A task whose domain has no partition is seen by no evenness monitor.
  if( partition == NULL )
    return false;
  *ph =
    MArrayGet(h->partition_handlers, ZorResourceGroupPartitionIndex(partition));
  return true;
}

void ZorEvennessHandlerAddTask(ZOR_EVENNESS_HANDLER h, ZOR_TASK task,
  int assigned_time_index)
{
  ZOR_PARTITION_HANDLER ph;
  int i;
  // A task covers consecutive time indexes from its start: duration 3 at index 5 updates the
  // monitors for times 5, 6 and 7. The caller must keep assigned_time_index plus the duration
  // within the instance's time count.
  if( ZorEvennessHandlerTaskMonitors(h, task, &ph) )
    for( i = 0; i < ZorTaskDuration(task); i++ )
      ZorEvennessMonitorAddTask(
        MArrayGet(ph->monitors, assigned_time_index + i));
}

void ZorEvennessHandlerDeleteTask(ZOR_EVENNESS_HANDLER h, ZOR_TASK task,
  int assigned_time_index)
{
  ZOR_PARTITION_HANDLER ph;
  int i;
  if( ZorEvennessHandlerTaskMonitors(h, task, &ph) )
    for( i = 0; i < ZorTaskDuration(task); i++ )
      ZorEvennessMonitorDeleteTask(
        MArrayGet(ph->monitors, assigned_time_index + i));
}

int ZorEvennessHandlerPartitionHandlerCount(ZOR_EVENNESS_HANDLER h)
{
  return MArraySize(h->partition_handlers);
}

ZOR_EVENNESS_MONITOR ZorEvennessHandlerMonitor(ZOR_EVENNESS_HANDLER h,
  int partition_index, int time_index)
{
  // Both indexes must be in range, partition_index below the partition handler count and
  // time_index below the instance's time count.
  return MArrayGet(MArrayGet(h->partition_handlers, partition_index)->monitors,
    time_index);
}

void ZorEvennessHandlerDebug(ZOR_EVENNESS_HANDLER h, int verbosity, int indent,
  FILE *fp)
{
  ZOR_PARTITION_HANDLER ph;
  ZOR_EVENNESS_MONITOR m;
  int i, j;
  // A negative indent also suppresses output, since this printer has no single-line form.
  if( verbosity <= 0 || indent < 0 )
    return;
  fprintf(fp, "%*s[ Evenness Handler (%d partitions, %d attached monitors)\n",
    indent, "", MArraySize(h->partition_handlers), h->attached_monitor_count);
  MArrayForEach(h->partition_handlers, ph, i)
  {
    fprintf(fp, "%*s[ Partition Handler for ", indent + 2, "");
    ZorResourceGroupDebug(ph->partition, 1, -1, fp);
    fprintf(fp, "\n");
    MArrayForEach(ph->monitors, m, j)
      ZorEvennessMonitorDebug(m, verbosity, indent + 4, fp);
    fprintf(fp, "%*s]\n", indent + 2, "");
  }
  fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  The solution's switches                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorSolnEvennessBegin(ZOR_SOLN soln)
{
  MAssert(soln->evenness_handler == NULL,
    "ZorSolnEvennessBegin: evenness monitoring already on");
  // The monitors made here start detached and cost nothing until ZorSolnAttachAllEvennessMonitors
  // is called.
  soln->evenness_handler = ZorEvennessHandlerMake(soln);
}

/* The handler's monitors go first, so that none is left to reach the
   deleted handler when it is detached or copied. */
void ZorSolnEvennessEnd(ZOR_SOLN soln)
{
  ZOR_EVENNESS_HANDLER h = soln->evenness_handler;
  ZOR_PARTITION_HANDLER ph;
  int i;
  MAssert(h != NULL, "ZorSolnEvennessEnd: evenness monitoring not on");
  // Each monitor removal goes through ZorEvennessMonitorDelete, which detaches it, dropping its
  // cost and the handler's counter, and unlinks it from its parents and the solution before it is
  // freed.
  MArrayForEach(h->partition_handlers, ph, i)
    while( MArraySize(ph->monitors) > 0 )
      ZorEvennessMonitorDelete(MArrayRemoveLast(ph->monitors));
  ZorEvennessHandlerDelete(h);
  // Clearing the field lets ZorSolnEvennessBegin be called again later without tripping its
  // assertion.
  soln->evenness_handler = NULL;
}

void ZorSolnAttachAllEvennessMonitors(ZOR_SOLN soln)
{
  // All three switches below require evenness monitoring to be on, and assert otherwise.
  MAssert(soln->evenness_handler != NULL,
    "ZorSolnAttachAllEvennessMonitors: evenness monitoring not on");
  ZorEvennessHandlerAttachAllEvennessMonitors(soln->evenness_handler);
}

void ZorSolnDetachAllEvennessMonitors(ZOR_SOLN soln)
{
  MAssert(soln->evenness_handler != NULL,
    "ZorSolnDetachAllEvennessMonitors: evenness monitoring not on");
  ZorEvennessHandlerDetachAllEvennessMonitors(soln->evenness_handler);
}

void ZorSolnSetAllEvennessMonitorWeights(ZOR_SOLN soln, zor_cost weight)
{
  MAssert(soln->evenness_handler != NULL,
    "ZorSolnSetAllEvennessMonitorWeights: evenness monitoring not on");
  ZorEvennessHandleSetAllEvennessMonitorWeights(soln->evenness_handler, weight);
}

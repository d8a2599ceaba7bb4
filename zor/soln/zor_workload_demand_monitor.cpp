/*
 * zor_workload_demand_monitor.cpp - workload demand monitors (tag 19):
 * made by a resource's record from its workload requirements, one per
 * free time that a requirement asks of the resource within its time
 * group. Each is a demand node of the resource matching whose one
 * resource is its resource, in a demand chunk that offers the resource's
 * supply at every time of the group; it costs the matching weight while
 * the matching leaves it unmatched. Belongs to no constraint.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_matching_i.h"

struct zor_workload_demand_monitor_rec {
  struct zor_demand_monitor_rec dn; /* the common head comes first   */
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  ZOR_TIME_GROUP time_group;
  ZOR_MONITOR originating_monitor; /* or NULL                       */
  ZOR_WORKLOAD_DEMAND_MONITOR copy;
};

static ZOR_MONITOR ZorWorkloadMonitor(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  return &m->dn.head;
}

ZOR_WORKLOAD_DEMAND_MONITOR ZorWorkloadDemandMonitorMake(ZOR_SOLN soln,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_RESOURCE_IN_SOLN rs, ZOR_TIME_GROUP tg,
  ZOR_MONITOR originating_monitor)
{
  ZOR_WORKLOAD_DEMAND_MONITOR m;
  ZOR_RESOURCE r;
  MAssert(dc != NULL, "ZorWorkloadDemandMonitorMake internal error");
  m = (ZOR_WORKLOAD_DEMAND_MONITOR) calloc(1, sizeof(*m));
  MAssert(m != NULL, "ZorWorkloadDemandMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorWorkloadMonitor(m), soln,
    ZOR_WORKLOAD_DEMAND_MONITOR_TAG);
  r = ZorResourceInSolnResource(rs);
  ZorMatchingDemandNodeInit(&m->dn, dc,
    ZorResourceGroupResourceIndexes(ZorResourceSingletonResourceGroup(r)));
  m->resource_in_soln = rs;
  m->time_group = tg;
  m->originating_monitor = originating_monitor;
  m->copy = NULL;
  ZorResourceInSolnAddMonitor(rs, ZorWorkloadMonitor(m));
  return m;
}

ZOR_RESOURCE ZorWorkloadDemandMonitorResource(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

ZOR_TIME_GROUP ZorWorkloadDemandMonitorTimeGroup(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  return m->time_group;
}

ZOR_MONITOR ZorWorkloadDemandMonitorOriginatingMonitor(
  ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  return m->originating_monitor;
}

void ZorWorkloadDemandMonitorAttachToSoln(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  ZorMatchingDemandNodeAdd(&m->dn);
  m->dn.head.attached = true;
}

void ZorWorkloadDemandMonitorDetachFromSoln(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  ZorMatchingDemandNodeDelete(&m->dn);
  m->dn.head.attached = false;
}

void ZorWorkloadDemandMonitorDelete(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  if( m->dn.head.attached )
    ZorWorkloadDemandMonitorDetachFromSoln(m);
  ZorMonitorDeleteAllParentMonitors(ZorWorkloadMonitor(m));
  ZorResourceInSolnDeleteMonitor(m->resource_in_soln, ZorWorkloadMonitor(m));
  ZorSolnDeleteMonitor(m->dn.head.soln, ZorWorkloadMonitor(m));
  MArrayFree(m->dn.head.parent_links);
  free(m);
}

void ZorWorkloadDemandMonitorSetWeight(ZOR_WORKLOAD_DEMAND_MONITOR m,
  zor_cost weight)
{
  ZorMatchingDemandNodeSetWeight(&m->dn, weight);
}

/* 1 exactly while the monitor costs something: attached and unmatched
   once the matching is up to date. */
int ZorWorkloadDemandMonitorDeviation(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  ZorSolnMatchingUpdate(m->dn.head.soln);
  return m->dn.head.attached && ZorMatchingDemandNodeIsUnmatched(&m->dn) ? 1 :
                                                                           0;
}

char *ZorWorkloadDemandMonitorDeviationDescription(
  ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  return MStringCopy(ZorWorkloadDemandMonitorDeviation(m) ? "1" : "0");
}

void ZorWorkloadDemandMonitorDebug(ZOR_WORKLOAD_DEMAND_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  if( verbosity < 1 )
    return;
  ZorMonitorDebugBegin(ZorWorkloadMonitor(m), indent, fp);
  fprintf(fp, " %p ", (void *) m);
  ZorResourceDebug(ZorWorkloadDemandMonitorResource(m), 1, -1, fp);
  fprintf(fp, ":");
  ZorTimeGroupDebug(m->time_group, 1, -1, fp);
  ZorMonitorDebugEnd(ZorWorkloadMonitor(m), true, indent, fp);
}

/* The chunk's domain holds the time group's indexes, and the copy may
   have rebuilt the group as one of its own: the copied chunk takes the
   copied group's indexes (every monitor of the chunk has the same group,
   so it does not matter which sets them). */
ZOR_WORKLOAD_DEMAND_MONITOR ZorWorkloadDemandMonitorCopyPhase1(
  ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  ZOR_WORKLOAD_DEMAND_MONITOR copy;
  ZOR_SOLN soln = m->dn.head.soln;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_WORKLOAD_DEMAND_MONITOR) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorWorkloadDemandMonitorCopyPhase1: out of memory");
  m->copy = copy;
  ZorMonitorCopyCommonFieldsPhase1(ZorWorkloadMonitor(copy),
    ZorWorkloadMonitor(m));
  ZorMatchingDemandNodeCopyFields(&copy->dn, &m->dn);
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  copy->time_group = ZorSolnTimeGroupCopyPhase1(soln, m->time_group);
  ZorMatchingDemandChunkCopySetDomain(copy->dn.chunk,
    ZorTimeGroupTimeIndexes(copy->time_group));
  copy->originating_monitor = m->originating_monitor == NULL ?
    NULL :
    ZorMonitorCopyPhase1(m->originating_monitor);
  copy->copy = NULL;
  return copy;
}

void ZorWorkloadDemandMonitorCopyPhase2(ZOR_WORKLOAD_DEMAND_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorWorkloadMonitor(m));
  ZorMatchingDemandNodeCopyFieldsPhase2(&m->dn);
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
}

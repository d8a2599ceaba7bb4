/*
 * zor_ordinary_demand_monitor.cpp - ordinary demand monitors (tag 18): one
 * per unit (offset) of a task's meet while the solution has a resource
 * matching. Each is a demand node of the matching, in the demand chunk of
 * its unit of the meet; while attached it asks for one resource of its
 * task's matching domain at that unit's time, and costs the matching
 * weight while the matching leaves it unmatched. Belongs to no constraint.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_task_i.h"
#include "zor/soln/zor_matching_i.h"

struct zor_ordinary_demand_monitor_rec {
  struct zor_demand_monitor_rec dn; /* the common head comes first   */
  ZOR_TASK task;
  int32_t offset;                  /* the unit of the task's meet   */
  ZOR_RESOURCE_GROUP domain_group; /* whose indexes the node's domain
                                             holds; NULL: the zero domain  */
  ZOR_ORDINARY_DEMAND_MONITOR copy;
};

static ZOR_MONITOR ZorOrdinaryMonitor(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return &m->dn.head;
}

ZOR_ORDINARY_DEMAND_MONITOR ZorOrdinaryDemandMonitorMake(ZOR_SOLN soln,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_TASK task, int offset)
{
  ZOR_ORDINARY_DEMAND_MONITOR m;
  MAssert(ZorMatchingDemandChunkMatching(dc) == soln->matching,
    "ZorOrdinaryDemandMonitorMake internal error (%p != %p)",
    (void *) ZorMatchingDemandChunkMatching(dc), (void *) soln->matching);
  m = (ZOR_ORDINARY_DEMAND_MONITOR) calloc(1, sizeof(*m));
  MAssert(m != NULL, "ZorOrdinaryDemandMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorOrdinaryMonitor(m), soln,
    ZOR_ORDINARY_DEMAND_MONITOR_TAG);
  ZorMatchingDemandNodeInit(&m->dn, dc, &soln->matching_zero_domain);
  m->task = task;
  m->dn.head.task_preassigned = ZorTaskIsPreassigned(task, NULL);
  m->offset = offset;
  m->domain_group = NULL;
  m->copy = NULL;
  ZorTaskAddDemandMonitor(task, ZorOrdinaryMonitor(m));
  return m;
}

ZOR_TASK ZorOrdinaryDemandMonitorTask(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return m->task;
}

/* Read from m's own record, beside its tag: a task's preassignment is
   fixed before its demand monitors are made or handed to it. */
bool ZorOrdinaryDemandMonitorTaskIsPreassigned(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return m->dn.head.task_preassigned;
}

int ZorOrdinaryDemandMonitorOffset(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return m->offset;
}

void ZorOrdinaryDemandMonitorSetTaskAndOffset(ZOR_ORDINARY_DEMAND_MONITOR m,
  ZOR_TASK task, int offset)
{
  m->task = task;
  m->dn.head.task_preassigned = ZorTaskIsPreassigned(task, NULL);
  m->offset = offset;
}

ZOR_RESOURCE_GROUP ZorOrdinaryDemandMonitorDomain(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return m->domain_group;
}

void ZorOrdinaryDemandMonitorAttachToSoln(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  ZOR_RESOURCE_GROUP rg;
  MAssert(m->dn.head.task_preassigned == ZorTaskIsPreassigned(m->task, NULL),
    "ZorOrdinaryDemandMonitorAttachToSoln internal error");
  ZorTaskAttachDemandMonitor(m->task, ZorOrdinaryMonitor(m));
  rg = ZorTaskMatchingDomain(m->task);
  m->domain_group = rg;
  ZorMatchingDemandNodeSetDomain(&m->dn, ZorResourceGroupResourceIndexes(rg),
    ZOR_MATCHING_DOMAIN_CHANGED);
  ZorMatchingDemandNodeAdd(&m->dn);
  m->dn.head.attached = true;
}

void ZorOrdinaryDemandMonitorDetachFromSoln(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  ZorTaskDetachDemandMonitor(m->task, ZorOrdinaryMonitor(m));
  ZorMatchingDemandNodeDelete(&m->dn);
  m->dn.head.attached = false;
}

void ZorOrdinaryDemandMonitorDelete(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  if( m->dn.head.attached )
    ZorOrdinaryDemandMonitorDetachFromSoln(m);
  ZorMonitorDeleteAllParentMonitors(ZorOrdinaryMonitor(m));
  ZorTaskDeleteDemandMonitor(m->task, ZorOrdinaryMonitor(m));
  ZorSolnDeleteMonitor(m->dn.head.soln, ZorOrdinaryMonitor(m));
  MArrayFree(m->dn.head.parent_links);
  free(m);
}

void ZorOrdinaryDemandMonitorSetDomain(ZOR_ORDINARY_DEMAND_MONITOR m,
  ZOR_RESOURCE_GROUP rg, int change_type)
{
  MAssert(m->dn.head.attached,
    "ZorOrdinaryDemandMonitorSetDomain internal error");
  m->domain_group = rg;
  ZorMatchingDemandNodeSetDomain(&m->dn, ZorResourceGroupResourceIndexes(rg),
    change_type);
}

void ZorOrdinaryDemandMonitorSetWeight(ZOR_ORDINARY_DEMAND_MONITOR m,
  zor_cost weight)
{
  MAssert(m->dn.head.attached,
    "ZorOrdinaryDemandMonitorSetWeight internal error");
  ZorMatchingDemandNodeSetWeight(&m->dn, weight);
}

/* 1 exactly while the monitor costs something: attached and unmatched
   once the matching is up to date. */
int ZorOrdinaryDemandMonitorDeviation(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  ZorSolnMatchingUpdate(m->dn.head.soln);
  return m->dn.head.attached && ZorMatchingDemandNodeIsUnmatched(&m->dn) ? 1 :
                                                                           0;
}

char *ZorOrdinaryDemandMonitorDeviationDescription(
  ZOR_ORDINARY_DEMAND_MONITOR m)
{
  return MStringCopy(ZorOrdinaryDemandMonitorDeviation(m) ? "1" : "0");
}

void ZorOrdinaryDemandMonitorDebug(ZOR_ORDINARY_DEMAND_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  if( verbosity < 1 )
    return;
  ZorMonitorDebugBegin(ZorOrdinaryMonitor(m), indent, fp);
  fprintf(fp, " ");
  ZorTaskDebug(m->task, 1, -1, fp);
  fprintf(fp, "+%d:", m->offset);
  ZorResourceGroupDebug(ZorTaskDomain(m->task), 1, -1, fp);
  ZorMonitorDebugEnd(ZorOrdinaryMonitor(m), true, indent, fp);
}

/* The node's domain belongs to a resource group, which the copy may have
   rebuilt as a group of its own; the zero domain is the copy's own. */
ZOR_ORDINARY_DEMAND_MONITOR ZorOrdinaryDemandMonitorCopyPhase1(
  ZOR_ORDINARY_DEMAND_MONITOR m)
{
  ZOR_ORDINARY_DEMAND_MONITOR copy;
  ZOR_SOLN soln = m->dn.head.soln;
  ZOR_SOLN soln_copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_ORDINARY_DEMAND_MONITOR) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorOrdinaryDemandMonitorCopyPhase1: out of memory");
  m->copy = copy;
  ZorMonitorCopyCommonFieldsPhase1(ZorOrdinaryMonitor(copy),
    ZorOrdinaryMonitor(m));
  ZorMatchingDemandNodeCopyFields(&copy->dn, &m->dn);
  copy->task = ZorTaskCopyPhase1(m->task);
  copy->offset = m->offset;
  soln_copy = ZorSolnCopyPhase1(soln);
  if( m->domain_group == NULL )
  {
    copy->domain_group = NULL;
    if( m->dn.domain == &soln->matching_zero_domain )
      copy->dn.domain = &soln_copy->matching_zero_domain;
  }
  else
  {
    copy->domain_group = ZorSolnResourceGroupCopyPhase1(soln, m->domain_group);
    copy->dn.domain = ZorResourceGroupResourceIndexes(copy->domain_group);
  }
  copy->copy = NULL;
  return copy;
}

void ZorOrdinaryDemandMonitorCopyPhase2(ZOR_ORDINARY_DEMAND_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorOrdinaryMonitor(m));
  ZorMatchingDemandNodeCopyFieldsPhase2(&m->dn);
  ZorTaskCopyPhase2(m->task);
}

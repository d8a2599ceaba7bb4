/*
 * zor_subtag.cpp - the sub-tags of solver-made group monitors, their
 * labels, the sub-tag collecting each monitor tag, and linking monitors
 * into such groups and taking the groups apart again.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

static const char *const zor_subtag_labels[] = {
  "SplitEventsGroupMonitor",
  "DistributeSplitEventsGroupMonitor",
  "AssignTimeGroupMonitor",
  "PreferTimesGroupMonitor",
  "SpreadEventsGroupMonitor",
  "LinkEventsGroupMonitor",
  "OrderEventsGroupMonitor",
  "AssignResourceGroupMonitor",
  "PreferResourcesGroupMonitor",
  "AvoidSplitAssignmentsGroupMonitor",
  "AvoidClashesGroupMonitor",
  "AvoidUnavailableTimesGroupMonitor",
  "LimitIdleTimesGroupMonitor",
  "ClusterBusyTimesGroupMonitor",
  "LimitBusyTimesGroupMonitor",
  "LimitWorkloadGroupMonitor",
  "OrdinaryDemandGroupMonitor",
  "WorkloadDemandGroupMonitor",
  "KempeDemandGroupMonitor",
  "NodeTimeRepairGroupMonitor",
  "LayerTimeRepairGroupMonitor",
  "TaskingGroupMonitor",
  "AllDemandGroupMonitor",
};

const char *ZorSubTagLabel(int sub_tag)
{
  // The check accepts only values from the split-events sub-tag through the all-demand sub-tag;
  // any value in that span indexes the table directly.
  MAssert(sub_tag >= ZOR_SUBTAG_SPLIT_EVENTS &&
      sub_tag <= ZOR_SUBTAG_ALL_DEMAND,
    "ZorSubTagLabel: sub_tag out of range");
  // The table is indexed by the raw sub-tag value, so each label's position in zor_subtag_labels
  // must equal its sub-tag's numeric value, and adding or reordering a label must match the
  // sub-tag numbering.
  return zor_subtag_labels[sub_tag];
}

// Maps each monitor tag to the sub-tag of the group monitor that collects such monitors. Several
// labelled sub-tags, such as Kempe demand, tasking or all demand, are never produced here.
int ZorSubTagFromTag(zor_monitor_tag tag)
{
  switch( tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZOR_SUBTAG_ASSIGN_RESOURCE;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZOR_SUBTAG_ASSIGN_TIME;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZOR_SUBTAG_SPLIT_EVENTS;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZOR_SUBTAG_DISTRIBUTE_SPLIT_EVENTS;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZOR_SUBTAG_PREFER_RESOURCES;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZOR_SUBTAG_PREFER_TIMES;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      return ZOR_SUBTAG_AVOID_SPLIT_ASSIGNMENTS;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZOR_SUBTAG_SPREAD_EVENTS;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZOR_SUBTAG_LINK_EVENTS;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      return ZOR_SUBTAG_ORDER_EVENTS;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZOR_SUBTAG_AVOID_CLASHES;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZOR_SUBTAG_AVOID_UNAVAILABLE_TIMES;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZOR_SUBTAG_LIMIT_IDLE_TIMES;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZOR_SUBTAG_CLUSTER_BUSY_TIMES;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZOR_SUBTAG_LIMIT_BUSY_TIMES;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZOR_SUBTAG_LIMIT_WORKLOAD;
    // Both demand tags share one sub-tag, so workload demand monitors are grouped with ordinary
    // demand monitors.
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return ZOR_SUBTAG_ORDINARY_DEMAND;
    default:
      // Any other tag fails the assertion; -1 comes back only if MAssert returns.
      MAssert(false, "ZorSubTagFromTag: unknown tag %d", (int) tag);
      return -1;
  }
}

// Scans m's parents in index order and stops at the first whose sub-tag matches. *res_gm is
// written on both paths, to that parent or to NULL.
bool ZorMonitorHasParent(ZOR_MONITOR m, int sub_tag, ZOR_GROUP_MONITOR *res_gm)
{
  ZOR_GROUP_MONITOR gm;
  int i;
  for( i = 0; i < ZorMonitorParentMonitorCount(m); i++ )
  {
    gm = ZorMonitorParentMonitor(m, i);
    if( ZorGroupMonitorSubTag(gm) == sub_tag )
    {
      *res_gm = gm;
      return true;
    }
  }
  *res_gm = NULL;
  return false;
}

void ZorMonitorAddSelfOrParent(ZOR_MONITOR m, int sub_tag, ZOR_GROUP_MONITOR gm)
{
  ZOR_GROUP_MONITOR parent;
  // If m already sits under a group with this sub-tag, that group is added to gm as one child in
  // place of m.
  if( ZorMonitorHasParent(m, sub_tag, &parent) )
  {
    // The add is skipped when ZorMonitorDescendant(parent, gm) holds, so a repeated call does not
    // add the same child twice.
    if( !ZorMonitorDescendant((ZOR_MONITOR) parent, gm) )
      ZorGroupMonitorAddChildMonitor(gm, (ZOR_MONITOR) parent);
  }
  else
  {
    if( !ZorMonitorDescendant(m, gm) )
      ZorGroupMonitorAddChildMonitor(gm, m);
  }
}

// Detaches m from every parent. A parent left with no children is detached from its own parents
// recursively and then deleted; the solution, which also acts as a group monitor here, is never
// deleted. For example, with m alone under gm1, gm1 alone under gm2, and gm2 under soln, removing
// m empties gm1, which empties gm2; both are deleted and soln is kept.
void ZorMonitorDeleteAllParentsRecursive(ZOR_MONITOR m)
{
  ZOR_GROUP_MONITOR p;
  ZOR_SOLN soln = ZorMonitorSoln(m);
  while( ZorMonitorParentMonitorCount(m) > 0 )
  {
    // Index 0 is always taken because each deletion shrinks the parent list, and the loop ends
    // when it is empty.
    p = ZorMonitorParentMonitor(m, 0);
    ZorGroupMonitorDeleteChildMonitor(p, m);
    if( ZorGroupMonitorChildMonitorCount(p) == 0 &&
      (ZOR_MONITOR) p != (ZOR_MONITOR) soln )
    {
      // The recursion comes before the delete so that p leaves its own parents before it is freed.
      ZorMonitorDeleteAllParentsRecursive((ZOR_MONITOR) p);
      ZorGroupMonitorDelete(p);
    }
  }
}

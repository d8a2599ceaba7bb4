/*
 * zor_monitor_copy.cpp - the two phases of copying monitors: phase 1 makes
 * (or finds, through the record's copy link) the copy of a monitor, a
 * monitor link or a group monitor, with copies of everything it refers to;
 * phase 2 clears the copy links again.
 *
 * The kinds of monitors dispatch by tag; a tag outside the known kinds
 * falls into the default case, the fatal "invalid monitor type tag" error.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "zor/soln/zor_matching_i.h"

// Returns the copy of m by passing it to its kind's phase 1 function, chosen by m->tag. The
// timetable, time group, group and evenness kinds go through conversion functions in both
// directions; every other kind uses plain pointer casts.
ZOR_MONITOR ZorMonitorCopyPhase1(ZOR_MONITOR m)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return (ZOR_MONITOR) ZorAssignResourceMonitorCopyPhase1(
        (ZOR_ASSIGN_RESOURCE_MONITOR) m);
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return (ZOR_MONITOR) ZorAssignTimeMonitorCopyPhase1(
        (ZOR_ASSIGN_TIME_MONITOR) m);
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorSplitEventsMonitorCopyPhase1(
        (ZOR_SPLIT_EVENTS_MONITOR) m);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorDistributeSplitEventsMonitorCopyPhase1(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorPreferResourcesMonitorCopyPhase1(
        (ZOR_PREFER_RESOURCES_MONITOR) m);
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorPreferTimesMonitorCopyPhase1(
        (ZOR_PREFER_TIMES_MONITOR) m);
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorAvoidSplitAssignmentsMonitorCopyPhase1(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorSpreadEventsMonitorCopyPhase1(
        (ZOR_SPREAD_EVENTS_MONITOR) m);
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorLinkEventsMonitorCopyPhase1(
        (ZOR_LINK_EVENTS_MONITOR) m);
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      return (ZOR_MONITOR) ZorOrderEventsMonitorCopyPhase1(
        (ZOR_ORDER_EVENTS_MONITOR) m);
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorAvoidClashesMonitorCopyPhase1(
        (ZOR_AVOID_CLASHES_MONITOR) m);
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorAvoidUnavailableTimesMonitorCopyPhase1(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorLimitIdleTimesMonitorCopyPhase1(
        (ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorClusterBusyTimesMonitorCopyPhase1(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return (ZOR_MONITOR) ZorLimitBusyTimesMonitorCopyPhase1(
        (ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return (ZOR_MONITOR) ZorLimitWorkloadMonitorCopyPhase1(
        (ZOR_LIMIT_WORKLOAD_MONITOR) m);
    case ZOR_TIMETABLE_MONITOR_TAG:
      return ZorMonitorOfTimetable(
        ZorTimetableMonitorCopyPhase1(ZorTimetableOfMonitor(m)));
    case ZOR_TIME_GROUP_MONITOR_TAG:
      return ZorMonitorOfTimeGroupMonitor(
        ZorTimeGroupMonitorCopyPhase1(ZorTimeGroupMonitorOfMonitor(m)));
    case ZOR_GROUP_MONITOR_TAG:
      return ZorMonitorOfGroup(ZorGroupMonitorCopyPhase1(ZorGroupOfMonitor(m)));
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      return (ZOR_MONITOR) ZorOrdinaryDemandMonitorCopyPhase1(
        (ZOR_ORDINARY_DEMAND_MONITOR) m);
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return (ZOR_MONITOR) ZorWorkloadDemandMonitorCopyPhase1(
        (ZOR_WORKLOAD_DEMAND_MONITOR) m);
    case ZOR_EVENNESS_MONITOR_TAG:
      return ZorMonitorOfEvennessMonitor(
        ZorEvennessMonitorCopyPhase1(ZorEvennessMonitorOfMonitor(m)));
    // A tag outside the listed kinds reaches MAssert with false; the NULL return follows it.
    default:
      MAssert(false, "ZorMonitorCopyPhase1: invalid monitor type tag");
      return NULL;
  }
}

// Undoes phase 1 for m by passing it to its kind's phase 2 function, chosen by the same tags and
// conversions as phase 1.
void ZorMonitorCopyPhase2(ZOR_MONITOR m)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorCopyPhase2((ZOR_ASSIGN_RESOURCE_MONITOR) m);
      break;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorCopyPhase2((ZOR_ASSIGN_TIME_MONITOR) m);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorCopyPhase2((ZOR_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorCopyPhase2(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorCopyPhase2((ZOR_PREFER_RESOURCES_MONITOR) m);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorCopyPhase2((ZOR_PREFER_TIMES_MONITOR) m);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorCopyPhase2(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorCopyPhase2((ZOR_SPREAD_EVENTS_MONITOR) m);
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorCopyPhase2((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorCopyPhase2((ZOR_ORDER_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorCopyPhase2((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorCopyPhase2(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorCopyPhase2((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorCopyPhase2((ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorCopyPhase2((ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorCopyPhase2((ZOR_LIMIT_WORKLOAD_MONITOR) m);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorCopyPhase2(ZorTimetableOfMonitor(m));
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorCopyPhase2(ZorTimeGroupMonitorOfMonitor(m));
      break;
    case ZOR_GROUP_MONITOR_TAG:
      ZorGroupMonitorCopyPhase2(ZorGroupOfMonitor(m));
      break;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorCopyPhase2((ZOR_ORDINARY_DEMAND_MONITOR) m);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorCopyPhase2((ZOR_WORKLOAD_DEMAND_MONITOR) m);
      break;
    case ZOR_EVENNESS_MONITOR_TAG:
      ZorEvennessMonitorCopyPhase2(ZorEvennessMonitorOfMonitor(m));
      break;
    default:
      MAssert(false, "ZorMonitorCopyPhase2: invalid monitor type tag");
  }
}

/* The kind has already recorded copy as m's copy, so the parent links'
   copies find it as their child. The copy of m's own link, when that is
   in use, is the copy's own link, filled in by the link's copy (here, or
   earlier from the parent's side); otherwise the copy's own link is free. */
void ZorMonitorCopyCommonFieldsPhase1(ZOR_MONITOR copy, ZOR_MONITOR m)
{
  ZOR_MONITOR_LINK link;
  int i;
  // A NULL parent marks m's own link as unused. A used own link is left alone here, because the
  // link's phase 1 fills the copy's own link in place.
  if( m->own_link.parent == NULL )
    ZorMonitorOwnLinkMakeFree(copy);
  // The copy points at the result of the solution's phase 1, not at m's solution.
  copy->soln = ZorSolnCopyPhase1(m->soln);
  copy->soln_index = m->soln_index;
  copy->tag = m->tag;
  copy->attached = m->attached;
  copy->task_preassigned = m->task_preassigned;
  // These fields are copied as they stand. The traces of a group monitor are not copied; its phase
  // 1 asserts they are empty.
  copy->back = m->back;
  copy->visit_num = m->visit_num;
  copy->cost = m->cost;
  copy->lower_bound = m->lower_bound;
  // The array is started empty before it is filled. Each parent link goes through the link's phase
  // 1, which returns link->copy when it is set. So a link reached from both its child and its
  // parent is copied only once.
  MArrayInit(copy->parent_links);
  MArrayForEach(m->parent_links, link, i)
    MArrayAddLast(copy->parent_links, ZorMonitorLinkCopyPhase1(link));
}

void ZorMonitorCopyCommonFieldsPhase2(ZOR_MONITOR m)
{
  ZOR_MONITOR_LINK link;
  int i;
  // Only the parent links are walked here. The link's phase 2 carries on into each link's parent
  // and child, so the rest of the structure is reached from these.
  MArrayForEach(m->parent_links, link, i)
    ZorMonitorLinkCopyPhase2(link);
}

/* A child's own link is copied into the child's copy's own link, so the
   child's copy is made first; making it may copy the link itself. */
ZOR_MONITOR_LINK ZorMonitorLinkCopyPhase1(ZOR_MONITOR_LINK link)
{
  ZOR_MONITOR_LINK copy;
  ZOR_MONITOR child_copy;
  // A set copy means this link was already copied on some earlier path. Returning it stops the
  // recursion through parent and child links from looping.
  if( link->copy != NULL )
    return link->copy;
  // The link is embedded in its child rather than allocated, so its copy must be the own link
  // inside the child's copy.
  if( link == &link->child->own_link )
  {
    child_copy = ZorMonitorCopyPhase1(link->child);
    // Copying the child copies its parent links, which can include this very link. For example,
    // with child C and parent G: copying C walks C's parent links, reaches this link, and fills
    // C's copy's own link with the parent set to G's copy. Checking again here prevents that work
    // from being redone.
    if( link->copy != NULL )
      return link->copy;
    copy = &child_copy->own_link;
  }
  else
  {
    // A link that is not embedded in its child is copied into its own heap record.
    copy = (ZOR_MONITOR_LINK) malloc(sizeof(*copy));
    MAssert(copy != NULL, "ZorMonitorLinkCopyPhase1: out of memory");
  }
  // The copy link is set before the parent and child are copied. Their recursion can come back to
  // this link, and it must then find this copy.
  link->copy = copy;
  copy->copy = NULL;
  copy->parent = ZorGroupMonitorCopyPhase1(link->parent);
  // For an embedded link the child's copy already exists from the call above. The same call is
  // still made here, so both kinds of link are handled alike.
  copy->child = ZorMonitorCopyPhase1(link->child);
  // The positions are copied unchanged. A group monitor's copy adds its child and defect links in
  // the original order, so the positions index the same entries.
  copy->child_pos = link->child_pos;
  copy->defect_pos = link->defect_pos;
  copy->parent_pos = link->parent_pos;
  // The copy starts with zero trace time rather than taking on the original's.
  copy->trace_time = 0;
  return copy;
}

void ZorMonitorLinkCopyPhase2(ZOR_MONITOR_LINK link)
{
  // A NULL copy means this link was never copied or has already been cleared. This is what ends
  // the phase 2 recursion.
  if( link->copy == NULL )
    return;
  // The copy link is cleared before recursing, so cycles back to this link stop at the check
  // above.
  link->copy = NULL;
  ZorGroupMonitorCopyPhase2(link->parent);
  ZorMonitorCopyPhase2(link->child);
}

/* The solution's own copy is made by the solution; any other group monitor
   is copied here, its child and defect lists sharing the copied links. */
ZOR_GROUP_MONITOR ZorGroupMonitorCopyPhase1(ZOR_GROUP_MONITOR gm)
{
  ZOR_GROUP_MONITOR copy;
  ZOR_MONITOR_LINK link;
  int i;
  // The solution's head is this group monitor when gm is the solution itself. The copy then comes
  // from the solution's phase 1, which returns the solution's copy viewed as a group monitor.
  if( (void *) gm == (void *) gm->head.soln )
    return ZorSolnAsGroupMonitor(ZorSolnCopyPhase1(gm->head.soln));
  // An existing copy is returned, so each group monitor is copied at most once per phase 1.
  if( gm->copy != NULL )
    return gm->copy;
  MAssert(MArraySize(gm->traces) == 0,
    "ZorGroupMonitorCopy cannot copy:  gm is currently being traced");
  copy = (ZOR_GROUP_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorGroupMonitorCopyPhase1: out of memory");
  // gm->copy is recorded before its links are copied. Link copies that lead back to gm as their
  // parent then get this copy instead of making another.
  gm->copy = copy;
  // The fields are set up with gm's sub tag and label first. The common fields that follow
  // overwrite the shared monitor fields with gm's values.
  ZorGroupMonitorInitFields(copy, gm->sub_tag, gm->sub_tag_label);
  ZorMonitorCopyCommonFieldsPhase1(ZorMonitorOfGroup(copy),
    ZorMonitorOfGroup(gm));
  // The child and defect lists are rebuilt in the original order, so the copies of shared links
  // appear in both lists exactly as the originals do.
  MArrayForEach(gm->child_links, link, i)
    MArrayAddLast(copy->child_links, ZorMonitorLinkCopyPhase1(link));
  MArrayForEach(gm->defect_links, link, i)
    MArrayAddLast(copy->defect_links, ZorMonitorLinkCopyPhase1(link));
  return copy;
}

void ZorGroupMonitorCopyPhase2(ZOR_GROUP_MONITOR gm)
{
  ZOR_MONITOR_LINK link;
  int i;
  // The solution clears its own copy state, matching how phase 1 handed it to the solution.
  if( (void *) gm == (void *) gm->head.soln )
  {
    ZorSolnCopyPhase2(gm->head.soln);
    return;
  }
  if( gm->copy == NULL )
    return;
  // gm->copy is cleared first so that links leading back to gm find NULL and stop. After that,
  // gm's parent, child and defect links are all cleared.
  gm->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorMonitorOfGroup(gm));
  MArrayForEach(gm->child_links, link, i)
    ZorMonitorLinkCopyPhase2(link);
  MArrayForEach(gm->defect_links, link, i)
    ZorMonitorLinkCopyPhase2(link);
}

/*
 * zor_soln.cpp - the solution object: making, deleting and reducing a
 * solution, its settings, its cost (the solution is the root group
 * monitor), its lists of records with their free lists, and its debug
 * print. Also the comparison and display of combined costs.
 *
 * Meets, tasks, nodes, layers, zones, bounds, taskings, paths, marks, the
 * resource matching and the evenness handler are records of their own
 * modules; the solution keeps their lists here. The steps of making and
 * deleting a solution that touch those records belong to their modules and
 * are called from here. Making a solution makes the constraint monitors of
 * all sixteen kinds (the functions further down, one switch per family of
 * kinds).
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_matching_i.h"
#include "zor/soln/zor_node_i.h"
#include "zor/soln/zor_monitor_i.h"
#include <limits.h>
#include <string.h>

/*****************************************************************************/
/*                                                                           */
/*  Combined costs                                                           */
/*                                                                           */
/*****************************************************************************/

static int ZorClampToInt(int64_t x)
{
  // Narrows a 64-bit difference to int without wrapping. For example, 5000000000 becomes INT_MAX
  // and -5000000000 becomes INT_MIN, while any value already within int range passes through
  // unchanged. The sign is therefore always kept.
  return x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : (int) x;
}

/* Hard parts first, then soft parts. Differences are taken in 64 bits and
   clamped, so the sign is right however far apart the costs are. When the
   hard parts are equal, c1 - c2 is exactly the difference of the soft
   parts. */
int ZorCostCmp(zor_cost c1, zor_cost c2)
{
  // The hard part of a cost is its quotient by 2 to the 32. A cost with hard part 1 and soft part
  // 0 gives h1 = 1, so it compares greater than any cost whose hard part is 0, however large that
  // cost's soft part is.
  int64_t h1 = c1 / ((int64_t) 1 << 32), h2 = c2 / ((int64_t) 1 << 32);
  if( h1 != h2 )
    return ZorClampToInt(h1 - h2);
  // This line is reached only when the two hard parts agree. The result is negative, zero or
  // positive as c1 is below, equal to or above c2.
  return ZorClampToInt(c1 - c2);
}

// Gives one number for printing: the hard cost is the whole part and the soft cost, capped at
// 99999, fills five decimal places. Hard 3 with soft 42 shows as 3.00042. A soft cost of 250000 is
// capped and shows as 3.99999, so soft costs above 99999 all look alike here.
double ZorCostShow(zor_cost c)
{
  int soft = ZorSoftCost(c);
  return (double) ZorHardCost(c) + (soft < 99999 ? soft : 99999) / 100000.0;
}

/*****************************************************************************/
/*                                                                           */
/*  The solution as a monitor                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_MONITOR ZorSolnAsMonitor(ZOR_SOLN soln)
{
  // The solution's own monitor is the head of its root group monitor. The solution's cost, back
  // pointer and parent links are therefore all fields of gm.head.
  return &soln->gm.head;
}

ZOR_GROUP_MONITOR ZorSolnAsGroupMonitor(ZOR_SOLN soln)
{
  return &soln->gm;
}

/*****************************************************************************/
/*                                                                           */
/*  Records of events and resources in the solution                          */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_IN_SOLN ZorSolnEventInSoln(ZOR_SOLN soln, int event_index)
{
  // ZorSolnMake adds one record per event in instance index order, so an event's index is its
  // position in this list. event_index must lie in 0 .. event count - 1.
  return MArrayGet(soln->events_in_soln, event_index);
}

// Records of resources are added in resource index order, so resource_index is also the position
// in this list.
ZOR_RESOURCE_IN_SOLN ZorSolnResourceInSoln(ZOR_SOLN soln, int resource_index)
{
  return MArrayGet(soln->resources_in_soln, resource_index);
}

int ZorEventMeetCount(ZOR_SOLN soln, ZOR_EVENT e)
{
  // The meets of an event belong to a solution, so the count is taken from the event's record in
  // soln rather than from the instance.
  return ZorEventInSolnMeetCount(ZorSolnEventInSoln(soln, ZorEventIndex(e)));
}

ZOR_MEET ZorEventMeet(ZOR_SOLN soln, ZOR_EVENT e, int i)
{
  // i must be below ZorEventMeetCount(soln, e) for the same event.
  return ZorEventInSolnMeet(ZorSolnEventInSoln(soln, ZorEventIndex(e)), i);
}

/*****************************************************************************/
/*                                                                           */
/*  Making                                                                   */
/*                                                                           */
/*****************************************************************************/

/* A new constraint monitor of soln, attached and made a child of soln. */
static void ZorSolnAddConstraintMonitor(ZOR_SOLN soln, ZOR_MONITOR m)
{
  // Every constraint monitor made while building a solution, whatever its kind, starts out as a
  // direct child of the solution's root group monitor.
  ZorMonitorAttachToSoln(m);
  ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln), m);
}

static ZOR_EVENT_IN_SOLN ZorSolnEventRecord(ZOR_SOLN soln, ZOR_EVENT e)
{
  // Same lookup as ZorSolnEventInSoln, but it takes the event itself instead of its index.
  return ZorSolnEventInSoln(soln, ZorEventIndex(e));
}

/* One monitor of a resource kind for the resource r of constraint c. */
static void ZorSolnAddResourceMonitor(ZOR_SOLN soln, ZOR_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  ZOR_RESOURCE_IN_SOLN rs;
  ZOR_MONITOR m;
  // The monitor is built on the resource's record in this solution, found through the resource's
  // instance index.
  rs = ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
  // Only the six resource kinds are expected here. Any other tag trips the assertion in the
  // default branch, and no monitor is added.
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorAvoidClashesMonitorMake(rs,
        ZorToAvoidClashesConstraint(c));
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorAvoidUnavailableTimesMonitorMake(rs,
        ZorToAvoidUnavailableTimesConstraint(c));
      break;
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorLimitIdleTimesMonitorMake(rs,
        ZorToLimitIdleTimesConstraint(c));
      break;
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorClusterBusyTimesMonitorMake(rs,
        ZorToClusterBusyTimesConstraint(c));
      break;
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorLimitBusyTimesMonitorMake(rs,
        ZorToLimitBusyTimesConstraint(c));
      break;
    case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorLimitWorkloadMonitorMake(rs,
        ZorToLimitWorkloadConstraint(c));
      break;
    default:
      // Returning here skips ZorSolnAddConstraintMonitor, because m was never set on this path.
      MAssert(false, "ZorSolnAddResourceMonitor internal error");
      return;
  }
  ZorSolnAddConstraintMonitor(soln, m);
}

/* The resource groups and resources of a resource constraint kind. */
static int ZorSolnConstraintResourceGroupCount(ZOR_CONSTRAINT c)
{
  // Unlike ZorSolnAddResourceMonitor, none of these four helpers asserts on a bad tag. Any tag
  // outside the first five falls into the limit workload branch, so callers must pass one of the
  // six resource kinds.
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return ZorAvoidClashesConstraintResourceGroupCount(
        ZorToAvoidClashesConstraint(c));
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return ZorAvoidUnavailableTimesConstraintResourceGroupCount(
        ZorToAvoidUnavailableTimesConstraint(c));
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintResourceGroupCount(
        ZorToLimitIdleTimesConstraint(c));
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintResourceGroupCount(
        ZorToClusterBusyTimesConstraint(c));
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintResourceGroupCount(
        ZorToLimitBusyTimesConstraint(c));
    default:
      return ZorLimitWorkloadConstraintResourceGroupCount(
        ZorToLimitWorkloadConstraint(c));
  }
}

static ZOR_RESOURCE_GROUP ZorSolnConstraintResourceGroup(ZOR_CONSTRAINT c,
  int i)
{
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return ZorAvoidClashesConstraintResourceGroup(
        ZorToAvoidClashesConstraint(c), i);
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return ZorAvoidUnavailableTimesConstraintResourceGroup(
        ZorToAvoidUnavailableTimesConstraint(c), i);
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintResourceGroup(
        ZorToLimitIdleTimesConstraint(c), i);
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintResourceGroup(
        ZorToClusterBusyTimesConstraint(c), i);
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintResourceGroup(
        ZorToLimitBusyTimesConstraint(c), i);
    default:
      return ZorLimitWorkloadConstraintResourceGroup(
        ZorToLimitWorkloadConstraint(c), i);
  }
}

static int ZorSolnConstraintResourceCount(ZOR_CONSTRAINT c)
{
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return ZorAvoidClashesConstraintResourceCount(
        ZorToAvoidClashesConstraint(c));
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return ZorAvoidUnavailableTimesConstraintResourceCount(
        ZorToAvoidUnavailableTimesConstraint(c));
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintResourceCount(
        ZorToLimitIdleTimesConstraint(c));
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintResourceCount(
        ZorToClusterBusyTimesConstraint(c));
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintResourceCount(
        ZorToLimitBusyTimesConstraint(c));
    default:
      return ZorLimitWorkloadConstraintResourceCount(
        ZorToLimitWorkloadConstraint(c));
  }
}

static ZOR_RESOURCE ZorSolnConstraintResource(ZOR_CONSTRAINT c, int i)
{
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return ZorAvoidClashesConstraintResource(ZorToAvoidClashesConstraint(c),
        i);
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return ZorAvoidUnavailableTimesConstraintResource(
        ZorToAvoidUnavailableTimesConstraint(c), i);
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintResource(
        ZorToLimitIdleTimesConstraint(c), i);
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintResource(
        ZorToClusterBusyTimesConstraint(c), i);
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintResource(
        ZorToLimitBusyTimesConstraint(c), i);
    default:
      return ZorLimitWorkloadConstraintResource(ZorToLimitWorkloadConstraint(c),
        i);
  }
}

/* The resources of a resource constraint kind: those of each resource
   group, groups in order, then those named directly. A resource named
   twice gets two monitors. */
static void ZorSolnAddResourceMonitors(ZOR_SOLN soln, ZOR_CONSTRAINT c)
{
  ZOR_RESOURCE_GROUP rg;
  int i, j;
  // Both counts are re-read on each pass of the loops. For example, a constraint with group {r1,
  // r2} that also names r2 directly makes monitors for r1, r2 and then r2 again, in that order.
  for( i = 0; i < ZorSolnConstraintResourceGroupCount(c); i++ )
  {
    rg = ZorSolnConstraintResourceGroup(c, i);
    for( j = 0; j < ZorResourceGroupResourceCount(rg); j++ )
      ZorSolnAddResourceMonitor(soln, c, ZorResourceGroupResource(rg, j));
  }
  for( i = 0; i < ZorSolnConstraintResourceCount(c); i++ )
    ZorSolnAddResourceMonitor(soln, c, ZorSolnConstraintResource(c, i));
}

/* One monitor of an event kind (assign time, split events, distribute
   split events or prefer times) for the event e of constraint c. */
static void ZorSolnAddEventMonitor(ZOR_SOLN soln, ZOR_CONSTRAINT c, ZOR_EVENT e)
{
  ZOR_EVENT_IN_SOLN es = ZorSolnEventRecord(soln, e);
  ZOR_MONITOR m;
  // The default branch serves prefer times, so only the four event kinds named above may reach
  // this switch.
  switch( ZorConstraintTag(c) )
  {
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorAssignTimeMonitorMake(es,
        ZorToAssignTimeConstraint(c));
      break;
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorSplitEventsMonitorMake(es,
        ZorToSplitEventsConstraint(c));
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
      m = (ZOR_MONITOR) ZorDistributeSplitEventsMonitorMake(es,
        ZorToDistributeSplitEventsConstraint(c));
      break;
    default:
      m = (ZOR_MONITOR) ZorPreferTimesMonitorMake(es,
        ZorToPreferTimesConstraint(c));
      break;
  }
  ZorSolnAddConstraintMonitor(soln, m);
}

/* The events of an event constraint kind: those named directly, then those
   of each of its event groups, groups in order. */
static void ZorSolnAddEventMonitors(ZOR_SOLN soln, ZOR_CONSTRAINT c,
  int event_count, ZOR_EVENT (*event)(ZOR_CONSTRAINT c, int i), int group_count,
  ZOR_EVENT_GROUP (*group)(ZOR_CONSTRAINT c, int i))
{
  ZOR_EVENT_GROUP eg;
  int i, j;
  // For example, direct events e1 and e2 plus one group {e2, e3} give monitors on e1, e2, e2 and
  // e3, in that order. The two counts come from the caller and are read once.
  for( i = 0; i < event_count; i++ )
    ZorSolnAddEventMonitor(soln, c, event(c, i));
  for( i = 0; i < group_count; i++ )
  {
    eg = group(c, i);
    for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
      ZorSolnAddEventMonitor(soln, c, ZorEventGroupEvent(eg, j));
  }
}

// This adapter and the seven below it cast the generic constraint to its own kind. This lets
// ZorSolnAddEventMonitors walk the events and groups of any of the four event kinds with a single
// loop.
static ZOR_EVENT ZorAssignTimeEvent(ZOR_CONSTRAINT c, int i)
{
  return ZorAssignTimeConstraintEvent(ZorToAssignTimeConstraint(c), i);
}

static ZOR_EVENT_GROUP ZorAssignTimeEventGroup(ZOR_CONSTRAINT c, int i)
{
  return ZorAssignTimeConstraintEventGroup(ZorToAssignTimeConstraint(c), i);
}

static ZOR_EVENT ZorSplitEventsEvent(ZOR_CONSTRAINT c, int i)
{
  return ZorSplitEventsConstraintEvent(ZorToSplitEventsConstraint(c), i);
}

static ZOR_EVENT_GROUP ZorSplitEventsEventGroup(ZOR_CONSTRAINT c, int i)
{
  return ZorSplitEventsConstraintEventGroup(ZorToSplitEventsConstraint(c), i);
}

static ZOR_EVENT ZorDistributeSplitEventsEvent(ZOR_CONSTRAINT c, int i)
{
  return ZorDistributeSplitEventsConstraintEvent(
    ZorToDistributeSplitEventsConstraint(c), i);
}

static ZOR_EVENT_GROUP ZorDistributeSplitEventsEventGroup(ZOR_CONSTRAINT c,
  int i)
{
  return ZorDistributeSplitEventsConstraintEventGroup(
    ZorToDistributeSplitEventsConstraint(c), i);
}

static ZOR_EVENT ZorPreferTimesEvent(ZOR_CONSTRAINT c, int i)
{
  return ZorPreferTimesConstraintEvent(ZorToPreferTimesConstraint(c), i);
}

static ZOR_EVENT_GROUP ZorPreferTimesEventGroup(ZOR_CONSTRAINT c, int i)
{
  return ZorPreferTimesConstraintEventGroup(ZorToPreferTimesConstraint(c), i);
}

/* One monitor per point of application of every constraint, in index
   order; a point that a constraint reaches twice gets two monitors. The
   resource constraint kinds get theirs when their monitors join the
   engine; until then they are passed over. */
static void ZorSolnMakeAndAttachConstraintMonitors(ZOR_SOLN soln)
{
  // Every monitor made here is built on records of events, resources or event resources that
  // already exist in soln. ZorSolnMake therefore calls this only after it has made those records.
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_CONSTRAINT c;
  int i, j;
  ZOR_ASSIGN_RESOURCE_CONSTRAINT arc;
  ZOR_PREFER_RESOURCES_CONSTRAINT prc;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT asac;
  ZOR_SPREAD_EVENTS_CONSTRAINT sec;
  ZOR_LINK_EVENTS_CONSTRAINT lec;
  ZOR_ORDER_EVENTS_CONSTRAINT oec;
  // Constraints are handled in instance index order, and each constraint's points in their own
  // order. Monitors are therefore made in that order.
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    switch( ZorConstraintTag(c) )
    {
      // Makes one monitor per event resource of the constraint, each on that event resource's
      // record in soln.
      case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
        arc = ZorToAssignResourceConstraint(c);
        for( j = 0; j < ZorAssignResourceConstraintEventResourceCount(arc);
             j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorAssignResourceMonitorMake(
              ZorSolnEventResourceInSolnOf(soln,
                ZorAssignResourceConstraintEventResource(arc, j)),
              arc));
        break;
      case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
        // The four event kinds share ZorSolnAddEventMonitors, each passing its own counts and
        // adapters.
        ZorSolnAddEventMonitors(soln, c,
          ZorAssignTimeConstraintEventCount(ZorToAssignTimeConstraint(c)),
          &ZorAssignTimeEvent,
          ZorAssignTimeConstraintEventGroupCount(ZorToAssignTimeConstraint(c)),
          &ZorAssignTimeEventGroup);
        break;
      case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorSolnAddEventMonitors(soln, c,
          ZorSplitEventsConstraintEventCount(ZorToSplitEventsConstraint(c)),
          &ZorSplitEventsEvent,
          ZorSplitEventsConstraintEventGroupCount(
            ZorToSplitEventsConstraint(c)),
          &ZorSplitEventsEventGroup);
        break;
      case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorSolnAddEventMonitors(soln, c,
          ZorDistributeSplitEventsConstraintEventCount(
            ZorToDistributeSplitEventsConstraint(c)),
          &ZorDistributeSplitEventsEvent,
          ZorDistributeSplitEventsConstraintEventGroupCount(
            ZorToDistributeSplitEventsConstraint(c)),
          &ZorDistributeSplitEventsEventGroup);
        break;
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
        prc = ZorToPreferResourcesConstraint(c);
        for( j = 0; j < ZorPreferResourcesConstraintEventResourceCount(prc);
             j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorPreferResourcesMonitorMake(
              ZorSolnEventResourceInSolnOf(soln,
                ZorPreferResourcesConstraintEventResource(prc, j)),
              prc));
        break;
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        ZorSolnAddEventMonitors(soln, c,
          ZorPreferTimesConstraintEventCount(ZorToPreferTimesConstraint(c)),
          &ZorPreferTimesEvent,
          ZorPreferTimesConstraintEventGroupCount(
            ZorToPreferTimesConstraint(c)),
          &ZorPreferTimesEventGroup);
        break;
      // Makes one monitor per event group of the constraint. The group is passed by its index j,
      // not as the group itself.
      case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
        asac = ZorToAvoidSplitAssignmentsConstraint(c);
        for( j = 0; j < ZorAvoidSplitAssignmentsConstraintEventGroupCount(asac);
             j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorAvoidSplitAssignmentsMonitorMake(soln, asac, j));
        break;
      case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
        // Makes one monitor per event group, passing the group itself together with soln and the
        // constraint.
        sec = ZorToSpreadEventsConstraint(c);
        for( j = 0; j < ZorSpreadEventsConstraintEventGroupCount(sec); j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorSpreadEventsMonitorMake(soln, sec,
              ZorSpreadEventsConstraintEventGroup(sec, j)));
        break;
      case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
        lec = ZorToLinkEventsConstraint(c);
        for( j = 0; j < ZorLinkEventsConstraintEventGroupCount(lec); j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorLinkEventsMonitorMake(soln, lec,
              ZorLinkEventsConstraintEventGroup(lec, j)));
        break;
      case ZOR_ORDER_EVENTS_CONSTRAINT_TAG:
        // Makes one monitor per event pair. Each monitor carries the pair's first and second event
        // and the pair's own minimum and maximum separation.
        oec = ZorToOrderEventsConstraint(c);
        for( j = 0; j < ZorOrderEventsConstraintEventPairCount(oec); j++ )
          ZorSolnAddConstraintMonitor(soln,
            (ZOR_MONITOR) ZorOrderEventsMonitorMake(soln, oec,
              ZorOrderEventsConstraintFirstEvent(oec, j),
              ZorOrderEventsConstraintSecondEvent(oec, j),
              ZorOrderEventsConstraintMinSeparation(oec, j),
              ZorOrderEventsConstraintMaxSeparation(oec, j)));
        break;
      // The six resource kinds share one path. They get one monitor per resource reached through
      // the constraint's groups or named directly.
      case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
        ZorSolnAddResourceMonitors(soln, c);
        break;
      // With the sixteen cases above, any other tag is an error and trips the assertion.
      default:
        MAssert(false,
          "ZorSolnMakeAndAttachConstraintMonitors illegal constraint tag");
    }
  }
}

ZOR_SOLN ZorSolnMake(ZOR_INSTANCE ins)
{
  ZOR_SOLN soln;
  int i, n;
  // Records of events, resources and times are indexed by instance indices, so the instance must
  // be finished before a solution is made from it.
  MAssert(ZorInstanceComplete(ins),
    "ZorSolnMake called before ZorInstanceMakeEnd");

  /* the root group monitor; the solution becomes its own monitor 0 */
  soln = (ZOR_SOLN) calloc(1, sizeof(*soln));
  // calloc zeroes the whole record, so any field not set below starts as zero or NULL.
  MAssert(soln != NULL, "ZorSolnMake: out of memory");
  MArrayInit(soln->monitors);
  // The solution is set up as a monitor of the group kind, owned by itself. It is then given the
  // group monitor fields of the root, with the name Soln.
  ZorMonitorInitCommonFields(ZorSolnAsMonitor(soln), soln,
    ZOR_GROUP_MONITOR_TAG);
  ZorGroupMonitorInitFields(&soln->gm, -1, "Soln");

  /* settings, free lists, undo log, solution-made groups */
  soln->placeholder = false;
  soln->instance = ins;
  MArrayInit(soln->soln_groups);
  soln->invalid_error = NULL;
  soln->invalid_text = NULL;
  soln->description = NULL;
  // Stays -1.0 until ZorSolnSetRunningTime is called.
  soln->running_time = -1.0;
  soln->evenness_handler = NULL;
  MArrayInit(soln->free_monitor_links);
  MArrayInit(soln->free_traces);
  MArrayInit(soln->marks);
  MArrayInit(soln->free_marks);
  MArrayInit(soln->free_paths);
  soln->main_path = ZorPathMake(soln);
  ZorSolnGroupsInit(soln);
  MArrayInit(soln->meet_bounds);
  MArrayInit(soln->task_bounds);

  /* one record per resource, then one per event, in index order */
  MArrayInit(soln->resources_in_soln);
  // Resource records come first and event records second. Both are in index order, so
  // ZorSolnResourceInSoln(soln, i) is the record of resource i, and likewise for events.
  n = ZorInstanceResourceCount(ins);
  for( i = 0; i < n; i++ )
    MArrayAddLast(soln->resources_in_soln,
      ZorResourceInSolnMake(soln, ZorInstanceResource(ins, i)));
  MArrayInit(soln->events_in_soln);
  n = ZorInstanceEventCount(ins);
  for( i = 0; i < n; i++ )
    MArrayAddLast(soln->events_in_soln,
      ZorEventInSolnMake(soln, ZorInstanceEvent(ins, i)));

  /* meets, nodes, tasks, taskings and their free lists; the matching */
  MArrayInit(soln->meets);
  MArrayInit(soln->free_meets);
  MArrayInit(soln->free_meet_bounds);
  MArrayInit(soln->time_to_cycle_meet);
  MArrayInit(soln->time_to_cycle_offset);
  MArrayInit(soln->packing_time_groups);
  MArrayInit(soln->free_nodes);
  MArrayInit(soln->nodes);
  MArrayInit(soln->free_layers);
  MArrayInit(soln->free_zones);
  MArrayInit(soln->tasks);
  MArrayInit(soln->free_tasks);
  MArrayInit(soln->free_task_bounds);
  MArrayInit(soln->taskings);
  MArrayInit(soln->free_taskings);
  // No matching object exists yet. ZorSolnDeleteContents deletes the matching only when this field
  // is not NULL.
  soln->matching_type = ZOR_MATCHING_ROOT_MEET_ROOT_TASK;
  soln->matching_weight = 0;
  soln->matching = NULL;
  MArrayInit(soln->matching_free_supply_chunks);
  MArrayInit(soln->matching_zero_domain);
  // matching_zero_domain starts with exactly one entry, 0.
  MArrayAddLast(soln->matching_zero_domain, 0);

  /* the whole cycle is one fixed cycle meet at time 0, the solution's
     first meet: time i lies in it at offset i */
  n = ZorInstanceTimeCount(ins);
  // With no times, no cycle meet is made and both time maps stay empty. With 5 times, one meet
  // covering all 5 is assigned time 0 and fixed, and time 3 maps to that meet at offset 3.
  if( n > 0 )
  {
    ZOR_MEET cycle_meet = ZorMeetMake(soln, n, NULL);
    ZorMeetSetAssignedTimeIndexAndDomain(cycle_meet, ZorInstanceTime(ins, 0));
    ZorMeetAssignFix(cycle_meet);
    for( i = 0; i < n; i++ )
    {
      MArrayAddLast(soln->time_to_cycle_meet, cycle_meet);
      MArrayAddLast(soln->time_to_cycle_offset, i);
    }
  }

  /* one cycle task per resource, in index order: tasks 0 .. R - 1 */
  n = ZorInstanceResourceCount(ins);
  // The cycle tasks are made after the cycle meet and the resource records. They are the first
  // tasks the solution has.
  for( i = 0; i < n; i++ )
    ZorCycleTaskMake(soln, ZorInstanceResource(ins, i));

  /* diversifier, visits, timer, time limit */
  soln->diversifier = 0;
  soln->global_visit_num = 0;
  soln->timer = ZorStatsTimerMake();
  // -1.0 is the value that ZorSolnTimeLimitReached treats as no limit.
  soln->time_limit = -1.0;
  soln->copy = NULL;

  /* the constraint monitors, attached, as children of the solution */
  ZorSolnMakeAndAttachConstraintMonitors(soln);
  return soln;
}

/*****************************************************************************/
/*                                                                           */
/*  Deleting and reducing                                                    */
/*                                                                           */
/*****************************************************************************/

/* Deletes everything the solution owns except its settings, its solution
   groups, its timer and the record, leaving every list empty. May be
   called again on what it leaves: each record is freed once. */
static void ZorSolnDeleteContents(ZOR_SOLN soln)
{
  ZOR_MONITOR m;
  ZOR_MONITOR_LINK link;
  ZOR_TRACE t;
  ZOR_MEET meet;
  ZOR_MEET_BOUND mb;
  ZOR_TASK task;
  ZOR_TASK_BOUND tb;
  ZOR_TASKING tasking;
  ZOR_NODE node;
  ZOR_LAYER layer;
  ZOR_ZONE zone;
  int i;

  /* the undo log goes first, releasing what its paths hold, so that the
     deletions below log nothing */
  ZorSolnUndoLogFree(soln);

  /* taskings, tasks, meets, task bounds and meet bounds, each list from
     its last entry */
  while( MArraySize(soln->taskings) > 0 )
  {
    tasking = MArrayLast(soln->taskings);
    MAssert(ZorTaskingSoln(tasking) == soln, "ZorSolnDelete internal error 1");
    ZorTaskingDelete(tasking);
  }
  while( MArraySize(soln->tasks) > 0 )
  {
    task = MArrayLast(soln->tasks);
    MAssert(ZorTaskSoln(task) == soln, "ZorSolnDelete internal error 2");
    ZorTaskDelete(task);
  }
  while( MArraySize(soln->meets) > 0 )
  {
    meet = MArrayLast(soln->meets);
    MAssert(ZorMeetSoln(meet) == soln, "ZorSolnDelete internal error 3");
    ZorMeetDelete(meet);
  }
  while( MArraySize(soln->task_bounds) > 0 )
  {
    tb = MArrayLast(soln->task_bounds);
    // The bound delete functions report success. A false result trips the assertion.
    MAssert(ZorTaskBoundDelete(tb),
      "ZorSolnDelete internal error (task bound not deletable)");
  }
  while( MArraySize(soln->meet_bounds) > 0 )
  {
    mb = MArrayLast(soln->meet_bounds);
    MAssert(ZorMeetBoundDelete(mb),
      "ZorSolnDelete internal error (meet bound not deletable)");
  }
  while( MArraySize(soln->nodes) > 0 )
  {
    node = MArrayLast(soln->nodes);
    MAssert(ZorNodeSoln(node) == soln, "ZorSolnDelete internal error 4");
    // Node deletion also reports success. It is asserted in the same way as for bounds.
    MAssert(ZorNodeDelete(node), "ZorSolnDelete internal error 5");
  }

  /* every monitor but the solution itself, last first */
  while( MArraySize(soln->monitors) > 1 )
  {
    m = MArrayLast(soln->monitors);
    MAssert(m->soln == soln, "ZorSolnDelete internal error 6");
    ZorMonitorDelete(m);
  }
  // Once every other monitor is gone, the root must have no child links, no defect links and no
  // traces left.
  MAssert(MArraySize(soln->gm.child_links) == 0,
    "ZorSolnDoDelete internal error 7 (%d child monitors)",
    MArraySize(soln->gm.child_links));
  MAssert(MArraySize(soln->gm.defect_links) == 0,
    "ZorSolnDoDelete internal error 8 (%d defects)",
    MArraySize(soln->gm.defect_links));
  MAssert(MArraySize(soln->gm.traces) == 0,
    "ZorSolnDoDelete:  soln is currently being traced");

  /* the lists of meets, tasks, nodes and the rest */
  MArrayFree(soln->taskings);
  MArrayFree(soln->tasks);
  MArrayFree(soln->meets);
  MArrayFree(soln->task_bounds);
  MArrayFree(soln->meet_bounds);
  MArrayFree(soln->nodes);
  MArrayForEach(soln->free_taskings, tasking, i)
    ZorTaskingFree(tasking);
  MArrayFree(soln->free_taskings);
  MArrayForEach(soln->free_meets, meet, i)
    ZorMeetUnMake(meet);
  MArrayFree(soln->free_meets);
  MArrayForEach(soln->free_nodes, node, i)
    ZorNodeUnMake(node);
  MArrayFree(soln->free_nodes);
  MArrayForEach(soln->free_layers, layer, i)
    ZorLayerUnMake(layer);
  MArrayFree(soln->free_layers);
  MArrayForEach(soln->free_zones, zone, i)
    ZorZoneUnMake(zone);
  MArrayFree(soln->free_zones);
  MArrayForEach(soln->free_task_bounds, tb, i)
    ZorTaskBoundUnMake(tb);
  MArrayFree(soln->free_task_bounds);
  MArrayForEach(soln->free_meet_bounds, mb, i)
    ZorMeetBoundUnMake(mb);
  MArrayFree(soln->free_meet_bounds);
  MArrayForEach(soln->free_tasks, task, i)
    ZorTaskUnMake(task);
  MArrayFree(soln->free_tasks);
  MArrayFree(soln->time_to_cycle_meet);
  MArrayFree(soln->time_to_cycle_offset);
  MArrayFree(soln->packing_time_groups);

  /* the records of events and resources */
  for( i = 0; i < MArraySize(soln->events_in_soln); i++ )
    ZorEventInSolnDelete(MArrayGet(soln->events_in_soln, i));
  MArrayFree(soln->events_in_soln);
  for( i = 0; i < MArraySize(soln->resources_in_soln); i++ )
    ZorResourceInSolnDelete(MArrayGet(soln->resources_in_soln, i));
  MArrayFree(soln->resources_in_soln);

  /* the solution-made groups */
  ZorSolnGroupsFree(soln);

  /* free monitor links and traces */
  MArrayForEach(soln->free_monitor_links, link, i)
    ZorMonitorLinkFree(link);
  MArrayFree(soln->free_monitor_links);
  MArrayForEach(soln->free_traces, t, i)
    ZorTraceFree(t);
  MArrayFree(soln->free_traces);

  /* the storage of the undo log's lists, the matching and the evenness
     handler */
  MArrayFree(soln->marks);
  MArrayFree(soln->free_marks);
  MArrayFree(soln->free_paths);
  // The matching and the evenness handler are set to NULL after deletion. A second call therefore
  // finds nothing to delete.
  if( soln->matching != NULL )
    ZorMatchingDelete(soln->matching);
  soln->matching = NULL;
  MArrayFree(soln->matching_free_supply_chunks);
  MArrayFree(soln->matching_zero_domain);
  if( soln->evenness_handler != NULL )
    ZorEvennessHandlerDelete(soln->evenness_handler);
  soln->evenness_handler = NULL;
}

void ZorSolnDelete(ZOR_SOLN soln)
{
  /* leave the solution groups, newest first */
  while( MArraySize(soln->soln_groups) > 0 )
    ZorSolnGroupDeleteSoln(MArrayLast(soln->soln_groups), soln);
  MArrayFree(soln->soln_groups);

  // On a placeholder this runs a second time over what ZorSolnReduceToPlaceholder left, which the
  // function allows.
  ZorSolnDeleteContents(soln);
  if( soln->invalid_error != NULL )
    YatErrorFree(soln->invalid_error);
  // free(NULL) does nothing, so an unset invalid text or description needs no check.
  free(soln->invalid_text);
  free(soln->description);
  MArrayFree(soln->monitors);
  // The root monitor's own lists are released here and not in ZorSolnDeleteContents. A placeholder
  // keeps its monitor head and cost.
  MArrayFree(soln->gm.head.parent_links);
  ZorGroupMonitorFreeFields(&soln->gm);
  ZorStatsTimerDelete(soln->timer);
  free(soln);
}

void ZorSolnReduceToPlaceholder(ZOR_SOLN soln)
{
  zor_cost cost;
  MAssert(!soln->placeholder,
    "ZorSolnReduceToPlaceholder:  soln is already a placeholder");
  // The cost is read first, while the monitors still exist and after the matching has been
  // updated. It is written back into gm.head.cost after deletion, so the placeholder still reports
  // its final cost.
  cost = ZorSolnCost(soln);
  ZorSolnDeleteContents(soln);
  soln->placeholder = true;
  soln->gm.head.cost = cost;
}

bool ZorSolnIsPlaceholder(ZOR_SOLN soln)
{
  return soln->placeholder;
}

void ZorSolnReduceToInvalid(ZOR_SOLN soln, YatErrorRecord ke)
{
  MAssert(soln->invalid_error == NULL,
    "ZorSolnReduceToInvalid:  soln is already invalid");
  MAssert(ke != NULL, "ZorSolnReduceToInvalid:  ke == NULL");
  // An invalid solution is always a placeholder. The error record ke is kept and later released by
  // ZorSolnDelete through YatErrorFree.
  if( !soln->placeholder )
    ZorSolnReduceToPlaceholder(soln);
  soln->invalid_error = ke;
}

bool ZorSolnIsInvalid(ZOR_SOLN soln)
{
  return soln->invalid_error != NULL;
}

YatErrorRecord ZorSolnInvalidError(ZOR_SOLN soln)
{
  return soln->invalid_error;
}

void ZorSolnSetInvalidText(ZOR_SOLN soln, const char *text, size_t len)
{
  MAssert(soln->invalid_error != NULL,
    "ZorSolnSetInvalidText:  soln is not invalid");
  free(soln->invalid_text);
  // Exactly len bytes are copied and a terminator is added, so text need not end with a nul. Any
  // earlier text is replaced, and len 0 gives an empty string.
  soln->invalid_text = (char *) malloc(len + 1);
  MAssert(soln->invalid_text != NULL, "ZorSolnSetInvalidText: out of memory");
  memcpy(soln->invalid_text, text, len);
  soln->invalid_text[len] = '\0';
}

const char *ZorSolnInvalidText(ZOR_SOLN soln)
{
  return soln->invalid_text;
}

/*****************************************************************************/
/*                                                                           */
/*  Identity and settings                                                    */
/*                                                                           */
/*****************************************************************************/

ZOR_INSTANCE ZorSolnInstance(ZOR_SOLN soln)
{
  return soln->instance;
}

void ZorSolnSetDescription(ZOR_SOLN soln, const char *description)
{
  // The copy is made before the old description is freed. Passing the current description back in
  // therefore still works.
  char *copy = MStringCopy(description);
  free(soln->description);
  soln->description = copy;
}

const char *ZorSolnDescription(ZOR_SOLN soln)
{
  return soln->description;
}

void ZorSolnSetRunningTime(ZOR_SOLN soln, float running_time)
{
  soln->running_time = running_time;
}

float ZorSolnRunningTime(ZOR_SOLN soln)
{
  return soln->running_time;
}

void ZorSolnSetBack(ZOR_SOLN soln, void *back)
{
  // The back pointer lives in the monitor head, the same record that ZorSolnAsMonitor returns.
  soln->gm.head.back = back;
}

void *ZorSolnBack(ZOR_SOLN soln)
{
  return soln->gm.head.back;
}

int ZorSolnSolnGroupCount(ZOR_SOLN soln)
{
  return MArraySize(soln->soln_groups);
}

ZOR_SOLN_GROUP ZorSolnSolnGroup(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->soln_groups, i);
}

void ZorSolnAddSolnGroup(ZOR_SOLN soln, ZOR_SOLN_GROUP soln_group)
{
  MArrayAddLast(soln->soln_groups, soln_group);
}

void ZorSolnDeleteSolnGroup(ZOR_SOLN soln, ZOR_SOLN_GROUP soln_group)
{
  MAssert(MArrayRemove(soln->soln_groups, soln_group),
    "ZorSolnDeleteSolnGroup internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Time                                                                     */
/*                                                                           */
/*****************************************************************************/

float ZorSolnTimeNow(ZOR_SOLN soln)
{
  return ZorStatsTimerNow(soln->timer);
}

void ZorSolnSetTimeLimit(ZOR_SOLN soln, float limit_in_secs)
{
  soln->time_limit = limit_in_secs;
}

float ZorSolnTimeLimit(ZOR_SOLN soln)
{
  return soln->time_limit;
}

bool ZorSolnTimeLimitReached(ZOR_SOLN soln)
{
  // -1.0, set by ZorSolnMake, means no limit. With a limit of 10.0, the limit counts as reached
  // once the timer reads 10.0 or more.
  if( soln->time_limit == -1.0 )
    return false;
  return ZorSolnTimeNow(soln) >= soln->time_limit;
}

ZOR_STATS_TIMER ZorSolnTimer(ZOR_SOLN soln)
{
  return soln->timer;
}

/*****************************************************************************/
/*                                                                           */
/*  Diversifier and visits                                                   */
/*                                                                           */
/*****************************************************************************/

void ZorSolnSetDiversifier(ZOR_SOLN soln, int div)
{
  soln->diversifier = div;
}

int ZorSolnDiversifier(ZOR_SOLN soln)
{
  return soln->diversifier;
}

/* A choice in 0 .. n - 1 that differs between diversifiers: the quotient
   by the largest factorial below n (or the first above d) spreads the
   diversifiers over the choices when there are more of them than n. */
int ZorSolnDiversifierChoose(ZOR_SOLN soln, int n)
{
  int d = soln->diversifier;
  int64_t f, i;
  MAssert(n >= 1, "ZorSolnDiversifierChoose: n (%d) is less than 1", n);
  // When n is 1 the answer is always 0. When d is 0 or less it is returned as d % n, without the
  // factorial step.
  if( n <= 1 || d <= 0 )
    return d % n;
  f = 1;
  i = 1;
  // f takes the values 1, 2, 6, 24 and so on. The loop stops when i reaches n, leaving f = (n -
  // 1)!, or once f exceeds d. For n = 3 and d = 5: f = 1, then 2, and i reaches 3, so the result
  // is (2 + 1) % 3 = 0. For n = 2, f stays 1 and the result is d % 2.
  do
  {
    f = f * i;
    i = i + 1;
  } while( i != n && f <= d );
  return (int) ((d / f + d % f) % n);
}

void ZorSolnSetGlobalVisitNum(ZOR_SOLN soln, int num)
{
  soln->global_visit_num = num;
}

int ZorSolnGlobalVisitNum(ZOR_SOLN soln)
{
  return soln->global_visit_num;
}

void ZorSolnNewGlobalVisit(ZOR_SOLN soln)
{
  // The visit number starts at 0 in ZorSolnMake and only changes through these three functions.
  soln->global_visit_num++;
}

/*****************************************************************************/
/*                                                                           */
/*  Cost                                                                     */
/*                                                                           */
/*****************************************************************************/

zor_cost ZorSolnCost(ZOR_SOLN soln)
{
  // ZorSolnMatchingUpdate runs before the cost cached in gm.head is read. ZorSolnDebug does the
  // same before it prints the cost.
  ZorSolnMatchingUpdate(soln);
  return soln->gm.head.cost;
}

int ZorSolnChildMonitorCount(ZOR_SOLN soln)
{
  return ZorGroupMonitorChildMonitorCount(&soln->gm);
}

ZOR_MONITOR ZorSolnChildMonitor(ZOR_SOLN soln, int i)
{
  return ZorGroupMonitorChildMonitor(&soln->gm, i);
}

int ZorSolnDefectCount(ZOR_SOLN soln)
{
  return ZorGroupMonitorDefectCount(&soln->gm);
}

ZOR_MONITOR ZorSolnDefect(ZOR_SOLN soln, int i)
{
  return ZorGroupMonitorDefect(&soln->gm, i);
}

zor_cost ZorSolnCostByType(ZOR_SOLN soln, zor_monitor_tag tag, int *count)
{
  // count receives the number of monitors found by the group monitor call, alongside the cost
  // returned.
  return ZorGroupMonitorCostByType(&soln->gm, tag, count);
}

void ZorSolnCostByTypeDebug(ZOR_SOLN soln, int verbosity, int indent, FILE *fp)
{
  ZorGroupMonitorCostByTypeDebug(&soln->gm, verbosity, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Monitors of the solution                                                 */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddMonitor(ZOR_SOLN soln, ZOR_MONITOR m)
{
  // The index is set to the list size before appending, so it equals the monitor's position.
  // ZorSolnDeleteMonitor checks this match.
  ZorMonitorSetSolnIndex(m, MArraySize(soln->monitors));
  MArrayAddLast(soln->monitors, m);
}

void ZorSolnDeleteMonitor(ZOR_SOLN soln, ZOR_MONITOR m)
{
  int pos = ZorMonitorSolnIndex(m);
  MAssert(pos >= 0 && pos < MArraySize(soln->monitors) &&
      MArrayGet(soln->monitors, pos) == m,
    "ZorSolnDeleteMonitor internal error");
  // The last monitor moves into the gap and is told its new position. For example, with [soln, A,
  // B, C], deleting A leaves [soln, C, B] with C at index 1. When the last monitor itself is
  // deleted, nothing moves.
  MArrayRemoveFast(soln->monitors, pos);
  if( pos < MArraySize(soln->monitors) )
    ZorMonitorSetSolnIndex(MArrayGet(soln->monitors, pos), pos);
}

int ZorSolnMonitorCount(ZOR_SOLN soln)
{
  return MArraySize(soln->monitors);
}

ZOR_MONITOR ZorSolnMonitor(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->monitors, i);
}

/* Walking down the list, a deletion at i moves an entry already visited
   (not a group monitor) into the gap, so every entry is seen once. */
void ZorSolnBypassAndDeleteAllGroupMonitors(ZOR_SOLN soln)
{
  ZOR_MONITOR m;
  int i;
  // The walk stops at index 1, so the solution at index 0 is never bypassed or deleted.
  for( i = MArraySize(soln->monitors) - 1; i >= 1; i-- )
  {
    m = MArrayGet(soln->monitors, i);
    if( ZorMonitorTag(m) == ZOR_GROUP_MONITOR_TAG )
      ZorGroupMonitorBypassAndDelete(ZorGroupOfMonitor(m));
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Evenness                                                                 */
/*                                                                           */
/*****************************************************************************/

bool ZorSolnHasEvenness(ZOR_SOLN soln)
{
  return soln->evenness_handler != NULL;
}

ZOR_EVENNESS_HANDLER ZorSolnEvennessHandler(ZOR_SOLN soln)
{
  return soln->evenness_handler;
}

/*****************************************************************************/
/*                                                                           */
/*  Lists of records and free lists                                          */
/*                                                                           */
/*****************************************************************************/

/* Takes the record added last to a free list, or NULL when it is empty. */
template <typename T> static T ZorSolnTakeFree(MArrayT<T> &free_list)
{
  // Records are reused last in, first out. On an empty list the caller receives NULL and must make
  // a record some other way.
  return MArraySize(free_list) > 0 ? MArrayRemoveLast(free_list) : (T) NULL;
}

int ZorSolnMeetCount(ZOR_SOLN soln)
{
  return MArraySize(soln->meets);
}

ZOR_MEET ZorSolnMeet(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->meets, i);
}

ZOR_MEET ZorSolnGetMeetFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_meets);
}

void ZorSolnAddMeetToFreeList(ZOR_SOLN soln, ZOR_MEET meet)
{
  MArrayAddLast(soln->free_meets, meet);
}

ZOR_MEET_BOUND ZorSolnGetMeetBoundFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_meet_bounds);
}

void ZorSolnAddMeetBoundToFreeList(ZOR_SOLN soln, ZOR_MEET_BOUND mb)
{
  MArrayAddLast(soln->free_meet_bounds, mb);
}

ZOR_TASK_BOUND ZorSolnGetTaskBoundFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_task_bounds);
}

void ZorSolnAddTaskBoundToFreeList(ZOR_SOLN soln, ZOR_TASK_BOUND tb)
{
  MArrayAddLast(soln->free_task_bounds, tb);
}

int ZorSolnTaskCount(ZOR_SOLN soln)
{
  return MArraySize(soln->tasks);
}

ZOR_TASK ZorSolnTask(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->tasks, i);
}

ZOR_TASK ZorSolnGetTaskFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_tasks);
}

void ZorSolnAddTaskToFreeList(ZOR_SOLN soln, ZOR_TASK task)
{
  MArrayAddLast(soln->free_tasks, task);
}

int ZorSolnTaskingCount(ZOR_SOLN soln)
{
  return MArraySize(soln->taskings);
}

ZOR_TASKING ZorSolnTasking(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->taskings, i);
}

ZOR_TASKING ZorSolnGetTaskingFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_taskings);
}

void ZorSolnAddTaskingToFreeList(ZOR_SOLN soln, ZOR_TASKING tasking)
{
  MArrayAddLast(soln->free_taskings, tasking);
}

void ZorSolnAddNode(ZOR_SOLN soln, ZOR_NODE node)
{
  node->soln = soln;
  // The node's index equals its position in soln->nodes. ZorSolnDeleteNode relies on and maintains
  // this.
  node->soln_index = MArraySize(soln->nodes);
  MArrayAddLast(soln->nodes, node);
}

/* The last node moves into the gap; its layers learn its new index. */
void ZorSolnDeleteNode(ZOR_SOLN soln, ZOR_NODE node)
{
  int pos = node->soln_index;
  MAssert(pos >= 0 && pos < MArraySize(soln->nodes) &&
      MArrayGet(soln->nodes, pos) == node,
    "ZorSolnDeleteNode internal error");
  MArrayRemoveFast(soln->nodes, pos);
  if( pos < MArraySize(soln->nodes) )
    ZorNodeSetSolnIndex(MArrayGet(soln->nodes, pos), pos);
  // -1 marks the node as no longer being in the solution's list of nodes.
  node->soln_index = -1;
}

int ZorSolnNodeCount(ZOR_SOLN soln)
{
  return MArraySize(soln->nodes);
}

ZOR_NODE ZorSolnNode(ZOR_SOLN soln, int i)
{
  return MArrayGet(soln->nodes, i);
}

ZOR_NODE ZorSolnGetNodeFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_nodes);
}

void ZorSolnAddNodeToFreeList(ZOR_SOLN soln, ZOR_NODE node)
{
  MArrayAddLast(soln->free_nodes, node);
}

ZOR_LAYER ZorSolnGetLayerFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_layers);
}

void ZorSolnAddLayerToFreeList(ZOR_SOLN soln, ZOR_LAYER layer)
{
  MArrayAddLast(soln->free_layers, layer);
}

ZOR_ZONE ZorSolnGetZoneFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_zones);
}

void ZorSolnAddZoneToFreeList(ZOR_SOLN soln, ZOR_ZONE zone)
{
  MArrayAddLast(soln->free_zones, zone);
}

ZOR_MONITOR_LINK ZorSolnGetMonitorLinkFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_monitor_links);
}

void ZorSolnAddMonitorLinkToFreeList(ZOR_SOLN soln, ZOR_MONITOR_LINK link)
{
  MArrayAddLast(soln->free_monitor_links, link);
}

ZOR_TRACE ZorSolnGetTraceFromFreeList(ZOR_SOLN soln)
{
  return ZorSolnTakeFree(soln->free_traces);
}

void ZorSolnAddTraceToFreeList(ZOR_SOLN soln, ZOR_TRACE t)
{
  MArrayAddLast(soln->free_traces, t);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorSolnDebug(ZOR_SOLN soln, int verbosity, int indent, FILE *fp)
{
  const char *id;
  int i;
  // With verbosity 0 or less, nothing is printed. A negative indent prints a one-line summary with
  // no newline.
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  ZorSolnMatchingUpdate(soln);
  id = ZorInstanceId(soln->instance);
  if( id == NULL )
    id = "-";
  // The cost is printed through ZorCostShow with five decimals, so hard cost 3 and soft cost 42
  // print as 3.00042. A NULL instance id prints as -.
  fprintf(fp, "[ Soln (instance \"%.*s%s\", diversifier %d, cost %.5f)",
    MNameCutLen(id), id, MNameCutTail(id), soln->diversifier,
    ZorCostShow(soln->gm.head.cost));
  if( indent < 0 )
  {
    fprintf(fp, " ]");
    return;
  }
  fprintf(fp, "\n");
  // Each higher verbosity adds detail. At 4 or more, meets, event records and resource records are
  // printed; at 3 or more, the defects; and at 2 or more, the cost by type.
  if( verbosity >= 4 )
  {
    for( i = 0; i < MArraySize(soln->meets); i++ )
      ZorMeetDebug(MArrayGet(soln->meets, i), verbosity, indent + 2, fp);
    for( i = 0; i < MArraySize(soln->events_in_soln); i++ )
      ZorEventInSolnDebug(MArrayGet(soln->events_in_soln, i), verbosity,
        indent + 2, fp);
    for( i = 0; i < MArraySize(soln->resources_in_soln); i++ )
      ZorResourceInSolnDebug(MArrayGet(soln->resources_in_soln, i), verbosity,
        indent + 2, fp);
  }
  if( verbosity >= 3 )
  {
    fprintf(fp, "%*s  defects:\n", indent, "");
    for( i = 0; i < ZorSolnDefectCount(soln); i++ )
      ZorMonitorDebug(ZorSolnDefect(soln, i), 2, indent + 2, fp);
  }
  if( verbosity >= 2 )
    ZorSolnCostByTypeDebug(soln, 2, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

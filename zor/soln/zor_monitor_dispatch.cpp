/*
 * zor_monitor_dispatch.cpp - attaching monitors to their solution and
 * detaching them, the dispatch of the solution's events from the hubs to
 * the monitors' kinds, and what every kind answers about itself (its
 * constraint, the name of what it applies to, its deviation).
 *
 * Each operation switches on the monitor's tag. A tag that the operation
 * ignores returns at once; a tag whose kind receives the event goes to that
 * kind's handler. A tag outside the known kinds falls into the default
 * case, the fatal "invalid monitor type tag" error naming the operation.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Attachment                                                               */
/*                                                                           */
/*****************************************************************************/

/* A group monitor's attached flag stays false and its cost is its
   children's, so it is refused before the other checks look at either. */
void ZorMonitorAttachToSoln(ZOR_MONITOR m)
{
  MAssert(m->tag != ZOR_GROUP_MONITOR_TAG,
    "ZorMonitorAttachToSoln: m is a group monitor");
  // Attaching twice is refused here, before any kind handler runs, so each handler starts from a
  // monitor whose attached flag is false.
  MAssert(!m->attached, "ZorMonitorAttachToSoln: monitor is already attached");
  // A detached monitor must carry zero cost. With the check at the end of
  // ZorMonitorDetachFromSoln, a monitor's cost is zero both when it enters this function and when
  // it leaves ZorMonitorDetachFromSoln.
  MAssert(m->cost == 0, "ZorMonitorAttachToSoln internal error");
  // Each case casts m to its kind's type and hands it to that kind's attach handler. What
  // attaching means for a kind, including any cost it then reports, is decided by that handler,
  // not here.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      // Most kinds are reached by a plain cast of m to the kind's handle type, since the tag has
      // already said which type m really is.
      ZorAssignResourceMonitorAttachToSoln((ZOR_ASSIGN_RESOURCE_MONITOR) m);
      break;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorAttachToSoln((ZOR_ASSIGN_TIME_MONITOR) m);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorAttachToSoln((ZOR_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorAttachToSoln(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorAttachToSoln((ZOR_PREFER_RESOURCES_MONITOR) m);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorAttachToSoln((ZOR_PREFER_TIMES_MONITOR) m);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorAttachToSoln(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorAttachToSoln((ZOR_SPREAD_EVENTS_MONITOR) m);
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorAttachToSoln((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorAttachToSoln((ZOR_ORDER_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorAttachToSoln((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorAttachToSoln(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorAttachToSoln((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorAttachToSoln(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorAttachToSoln((ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorAttachToSoln((ZOR_LIMIT_WORKLOAD_MONITOR) m);
      break;
    // Timetable, time group and evenness monitors are reached through their own conversion
    // functions (ZorTimetableOfMonitor and the like) instead of a plain cast. Every dispatcher in
    // this file that handles these kinds does the same.
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorAttachToSoln(ZorTimetableOfMonitor(m));
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorAttachToSoln(ZorTimeGroupMonitorOfMonitor(m));
      break;
    // The two demand kinds are cast directly like the constraint kinds. Only the three kinds above
    // use conversion functions.
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorAttachToSoln((ZOR_ORDINARY_DEMAND_MONITOR) m);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorAttachToSoln((ZOR_WORKLOAD_DEMAND_MONITOR) m);
      break;
    case ZOR_EVENNESS_MONITOR_TAG:
      ZorEvennessMonitorAttachToSoln(ZorEvennessMonitorOfMonitor(m));
      break;
    // There is no group case, but group monitors never get this far because the first assertion
    // stops them with a clearer message. Only a tag outside every known kind reaches this line.
    default:
      MAssert(false, "ZorMonitorAttachToSoln: invalid monitor type tag");
  }
}

void ZorMonitorDetachFromSoln(ZOR_MONITOR m)
{
  // Group monitors are refused here for the same reason as in ZorMonitorAttachToSoln, before the
  // attached flag is read.
  MAssert(m->tag != ZOR_GROUP_MONITOR_TAG,
    "ZorMonitorDetachFromSoln: m is a group monitor");
  // Mirrors the attach precondition: m must currently be attached, so a second detach fails before
  // any kind handler runs.
  MAssert(m->attached, "ZorMonitorDetachFromSoln: monitor is already detached");
  // The cases list the same twenty-one kinds as ZorMonitorAttachToSoln, in the same order. A new
  // kind needs a case in both switches, or it can be attached but not detached.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorDetachFromSoln((ZOR_ASSIGN_RESOURCE_MONITOR) m);
      break;
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorDetachFromSoln((ZOR_ASSIGN_TIME_MONITOR) m);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorDetachFromSoln((ZOR_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorDetachFromSoln(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorDetachFromSoln((ZOR_PREFER_RESOURCES_MONITOR) m);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorDetachFromSoln((ZOR_PREFER_TIMES_MONITOR) m);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorDetachFromSoln(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorDetachFromSoln((ZOR_SPREAD_EVENTS_MONITOR) m);
      break;
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorDetachFromSoln((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorDetachFromSoln((ZOR_ORDER_EVENTS_MONITOR) m);
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorDetachFromSoln((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorDetachFromSoln(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorDetachFromSoln((ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorDetachFromSoln(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorDetachFromSoln((ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorDetachFromSoln((ZOR_LIMIT_WORKLOAD_MONITOR) m);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      // Timetable monitors are detached through the same conversion function they were attached
      // through.
      ZorTimetableMonitorDetachFromSoln(ZorTimetableOfMonitor(m));
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorDetachFromSoln(ZorTimeGroupMonitorOfMonitor(m));
      break;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorDetachFromSoln((ZOR_ORDINARY_DEMAND_MONITOR) m);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorDetachFromSoln((ZOR_WORKLOAD_DEMAND_MONITOR) m);
      break;
    case ZOR_EVENNESS_MONITOR_TAG:
      ZorEvennessMonitorDetachFromSoln(ZorEvennessMonitorOfMonitor(m));
      break;
    // An unknown tag fails here, before the cost check below can be reached.
    default:
      MAssert(false, "ZorMonitorDetachFromSoln: invalid monitor type tag");
  }
  // This check runs after the kind handler. Detaching must withdraw every unit of cost the monitor
  // had reported, so a handler that leaves any cost behind fails here rather than in some later
  // attach.
  MAssert(m->cost == 0, "ZorMonitorDetachFromSoln internal error (final cost)");
}

/*****************************************************************************/
/*                                                                           */
/*  What every kind answers                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_CONSTRAINT ZorMonitorConstraint(ZOR_MONITOR m)
{
  // Each kind that has a constraint fetches its typed constraint and converts it to the generic
  // ZOR_CONSTRAINT. It uses the ZorFrom...Constraint function matching that kind.
  switch( m->tag )
  {
    // The sixteen constraint kinds from here on each pair one typed accessor with one converter.
    // Adding a kind means adding both calls together.
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorFromAssignResourceConstraint(
        ZorAssignResourceMonitorConstraint((ZOR_ASSIGN_RESOURCE_MONITOR) m));
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorFromAssignTimeConstraint(
        ZorAssignTimeMonitorConstraint((ZOR_ASSIGN_TIME_MONITOR) m));
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorFromSplitEventsConstraint(
        ZorSplitEventsMonitorConstraint((ZOR_SPLIT_EVENTS_MONITOR) m));
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorFromDistributeSplitEventsConstraint(
        ZorDistributeSplitEventsMonitorConstraint(
          (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m));
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorFromPreferResourcesConstraint(
        ZorPreferResourcesMonitorConstraint((ZOR_PREFER_RESOURCES_MONITOR) m));
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorFromPreferTimesConstraint(
        ZorPreferTimesMonitorConstraint((ZOR_PREFER_TIMES_MONITOR) m));
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      return ZorFromAvoidSplitAssignmentsConstraint(
        ZorAvoidSplitAssignmentsMonitorConstraint(
          (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m));
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorFromSpreadEventsConstraint(
        ZorSpreadEventsMonitorConstraint((ZOR_SPREAD_EVENTS_MONITOR) m));
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZorFromLinkEventsConstraint(
        ZorLinkEventsMonitorConstraint((ZOR_LINK_EVENTS_MONITOR) m));
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      return ZorFromOrderEventsConstraint(
        ZorOrderEventsMonitorConstraint((ZOR_ORDER_EVENTS_MONITOR) m));
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorFromAvoidClashesConstraint(
        ZorAvoidClashesMonitorConstraint((ZOR_AVOID_CLASHES_MONITOR) m));
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorFromAvoidUnavailableTimesConstraint(
        ZorAvoidUnavailableTimesMonitorConstraint(
          (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m));
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZorFromLimitIdleTimesConstraint(
        ZorLimitIdleTimesMonitorConstraint((ZOR_LIMIT_IDLE_TIMES_MONITOR) m));
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZorFromClusterBusyTimesConstraint(
        ZorClusterBusyTimesMonitorConstraint(
          (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m));
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZorFromLimitBusyTimesConstraint(
        ZorLimitBusyTimesMonitorConstraint((ZOR_LIMIT_BUSY_TIMES_MONITOR) m));
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZorFromLimitWorkloadConstraint(
        ZorLimitWorkloadMonitorConstraint((ZOR_LIMIT_WORKLOAD_MONITOR) m));
    // These six tags have no constraint, so callers must expect NULL. Unlike attachment and
    // detachment, group monitors are accepted here and answer NULL.
    case ZOR_TIMETABLE_MONITOR_TAG:
    case ZOR_TIME_GROUP_MONITOR_TAG:
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
    case ZOR_EVENNESS_MONITOR_TAG:
    case ZOR_GROUP_MONITOR_TAG:
      return NULL;
    // The return after the assertion gives every path through the function a value.
    default:
      MAssert(false, "ZorMonitorConstraint: invalid monitor type tag");
      return NULL;
  }
}

/* For an order events monitor the name is a new string, which the caller
   frees; every other name belongs to the instance. */
const char *ZorMonitorAppliesToName(ZOR_MONITOR m)
{
  // These locals serve only the avoid split assignments and order events cases. Every other case
  // returns a name straight from an accessor chain.
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR asam;
  ZOR_ORDER_EVENTS_MONITOR oem;
  ZOR_EVENT_GROUP eg;
  const char *n1, *n2;
  MString ms;
  switch( m->tag )
  {
    // Assign resource and prefer resources monitors answer with the name of the event that owns
    // their event resource, not with a resource name.
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorEventName(
        ZorEventResourceEvent(ZorAssignResourceMonitorEventResource(
          (ZOR_ASSIGN_RESOURCE_MONITOR) m)));
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorEventName(
        ZorEventResourceEvent(ZorPreferResourcesMonitorEventResource(
          (ZOR_PREFER_RESOURCES_MONITOR) m)));
    // The time-based event kinds (assign time, split events, distribute split events, prefer
    // times) name their single event directly.
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorEventName(
        ZorAssignTimeMonitorEvent((ZOR_ASSIGN_TIME_MONITOR) m));
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorEventName(
        ZorSplitEventsMonitorEvent((ZOR_SPLIT_EVENTS_MONITOR) m));
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorEventName(ZorDistributeSplitEventsMonitorEvent(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m));
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorEventName(
        ZorPreferTimesMonitorEvent((ZOR_PREFER_TIMES_MONITOR) m));
    // The event group is looked up in the constraint by the index stored in the monitor. When the
    // constraint yields no group, the answer is NULL instead of a call on a NULL group.
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      asam = (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m;
      eg = ZorAvoidSplitAssignmentsConstraintEventGroup(
        ZorAvoidSplitAssignmentsMonitorConstraint(asam),
        ZorAvoidSplitAssignmentsMonitorEventGroupIndex(asam));
      return eg == NULL ? NULL : ZorEventGroupName(eg);
    // Spread events and link events monitors name their event group directly, with no NULL check
    // on the group.
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorEventGroupName(
        ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m));
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZorEventGroupName(
        ZorLinkEventsMonitorEventGroup((ZOR_LINK_EVENTS_MONITOR) m));
    // The order events name is built as "first,second" from the two events. For events named A and
    // B the result is "A,B".
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      oem = (ZOR_ORDER_EVENTS_MONITOR) m;
      // Either event name may be NULL. The conditionals below put "?" in its place, so an unnamed
      // second event turns "A,B" into "A,?".
      n1 = ZorEventName(ZorOrderEventsMonitorFirstEvent(oem));
      n2 = ZorEventName(ZorOrderEventsMonitorSecondEvent(oem));
      MStringInit(ms);
      MStringAddString(ms, n1 != NULL ? n1 : "?");
      // The separator is a bare comma with no space, so names that contain commas make the result
      // ambiguous.
      MStringAddString(ms, ",");
      MStringAddString(ms, n2 != NULL ? n2 : "?");
      return MStringVal(ms);
    // The six resource-based kinds from here on answer with the name of their resource.
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorResourceName(
        ZorAvoidClashesMonitorResource((ZOR_AVOID_CLASHES_MONITOR) m));
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorResourceName(ZorAvoidUnavailableTimesMonitorResource(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m));
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZorResourceName(
        ZorLimitIdleTimesMonitorResource((ZOR_LIMIT_IDLE_TIMES_MONITOR) m));
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZorResourceName(
        ZorClusterBusyTimesMonitorResource((ZOR_CLUSTER_BUSY_TIMES_MONITOR) m));
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZorResourceName(
        ZorLimitBusyTimesMonitorResource((ZOR_LIMIT_BUSY_TIMES_MONITOR) m));
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZorResourceName(
        ZorLimitWorkloadMonitorResource((ZOR_LIMIT_WORKLOAD_MONITOR) m));
    // These six tags answer NULL, so a caller printing the name must handle NULL as well as the
    // order events string it must free.
    case ZOR_TIMETABLE_MONITOR_TAG:
    case ZOR_TIME_GROUP_MONITOR_TAG:
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
    case ZOR_EVENNESS_MONITOR_TAG:
    case ZOR_GROUP_MONITOR_TAG:
      return NULL;
    default:
      // An unknown tag fails the assertion. The NULL after it only gives this path a value.
      MAssert(false, "ZorMonitorAppliesToName: invalid monitor type tag");
      return NULL;
  }
}

int ZorMonitorDeviation(ZOR_MONITOR m)
{
  // Each constraint kind passes the request to its own deviation function and returns that int
  // unchanged.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorAssignResourceMonitorDeviation((ZOR_ASSIGN_RESOURCE_MONITOR) m);
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorAssignTimeMonitorDeviation((ZOR_ASSIGN_TIME_MONITOR) m);
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorSplitEventsMonitorDeviation((ZOR_SPLIT_EVENTS_MONITOR) m);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorDistributeSplitEventsMonitorDeviation(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorPreferResourcesMonitorDeviation(
        (ZOR_PREFER_RESOURCES_MONITOR) m);
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorPreferTimesMonitorDeviation((ZOR_PREFER_TIMES_MONITOR) m);
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      return ZorAvoidSplitAssignmentsMonitorDeviation(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorSpreadEventsMonitorDeviation((ZOR_SPREAD_EVENTS_MONITOR) m);
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZorLinkEventsMonitorDeviation((ZOR_LINK_EVENTS_MONITOR) m);
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      return ZorOrderEventsMonitorDeviation((ZOR_ORDER_EVENTS_MONITOR) m);
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorAvoidClashesMonitorDeviation((ZOR_AVOID_CLASHES_MONITOR) m);
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorAvoidUnavailableTimesMonitorDeviation(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZorLimitIdleTimesMonitorDeviation(
        (ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZorClusterBusyTimesMonitorDeviation(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZorLimitBusyTimesMonitorDeviation(
        (ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZorLimitWorkloadMonitorDeviation((ZOR_LIMIT_WORKLOAD_MONITOR) m);
    // Timetable, time group and group monitors report zero deviation. The demand and evenness
    // kinds answer NULL for a constraint but still compute a deviation, below.
    case ZOR_TIMETABLE_MONITOR_TAG:
    case ZOR_TIME_GROUP_MONITOR_TAG:
    case ZOR_GROUP_MONITOR_TAG:
      return 0;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      return ZorOrdinaryDemandMonitorDeviation((ZOR_ORDINARY_DEMAND_MONITOR) m);
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return ZorWorkloadDemandMonitorDeviation((ZOR_WORKLOAD_DEMAND_MONITOR) m);
    case ZOR_EVENNESS_MONITOR_TAG:
      // The evenness deviation goes through ZorEvennessMonitorOfMonitor, as the evenness attach
      // and detach do.
      return ZorEvennessMonitorDeviation(ZorEvennessMonitorOfMonitor(m));
    default:
      // An unknown tag fails the assertion. The zero after it only gives this path a value.
      MAssert(false, "ZorMonitorDeviation: invalid monitor type tag");
      return 0;
  }
}

char *ZorMonitorDeviationDescription(ZOR_MONITOR m)
{
  // Accepts the same tags as ZorMonitorDeviation, except that the three kinds answering zero there
  // are refused here.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorAssignResourceMonitorDeviationDescription(
        (ZOR_ASSIGN_RESOURCE_MONITOR) m);
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      return ZorAssignTimeMonitorDeviationDescription(
        (ZOR_ASSIGN_TIME_MONITOR) m);
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      return ZorSplitEventsMonitorDeviationDescription(
        (ZOR_SPLIT_EVENTS_MONITOR) m);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return ZorDistributeSplitEventsMonitorDeviationDescription(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m);
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorPreferResourcesMonitorDeviationDescription(
        (ZOR_PREFER_RESOURCES_MONITOR) m);
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      return ZorPreferTimesMonitorDeviationDescription(
        (ZOR_PREFER_TIMES_MONITOR) m);
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      return ZorAvoidSplitAssignmentsMonitorDeviationDescription(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m);
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      return ZorSpreadEventsMonitorDeviationDescription(
        (ZOR_SPREAD_EVENTS_MONITOR) m);
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      return ZorLinkEventsMonitorDeviationDescription(
        (ZOR_LINK_EVENTS_MONITOR) m);
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      return ZorOrderEventsMonitorDeviationDescription(
        (ZOR_ORDER_EVENTS_MONITOR) m);
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorAvoidClashesMonitorDeviationDescription(
        (ZOR_AVOID_CLASHES_MONITOR) m);
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorAvoidUnavailableTimesMonitorDeviationDescription(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m);
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      return ZorLimitIdleTimesMonitorDeviationDescription(
        (ZOR_LIMIT_IDLE_TIMES_MONITOR) m);
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      return ZorClusterBusyTimesMonitorDeviationDescription(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      return ZorLimitBusyTimesMonitorDeviationDescription(
        (ZOR_LIMIT_BUSY_TIMES_MONITOR) m);
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return ZorLimitWorkloadMonitorDeviationDescription(
        (ZOR_LIMIT_WORKLOAD_MONITOR) m);
    // Asking a timetable, time group or group monitor for a description is an error, although
    // ZorMonitorDeviation answers 0 for the same tags. A caller walking mixed monitors must skip
    // these tags before asking.
    case ZOR_TIMETABLE_MONITOR_TAG:
    case ZOR_TIME_GROUP_MONITOR_TAG:
    case ZOR_GROUP_MONITOR_TAG:
      MAssert(false,
        "ZorMonitorDeviationDescription: not legal for this monitor");
      return NULL;
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      return ZorOrdinaryDemandMonitorDeviationDescription(
        (ZOR_ORDINARY_DEMAND_MONITOR) m);
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return ZorWorkloadDemandMonitorDeviationDescription(
        (ZOR_WORKLOAD_DEMAND_MONITOR) m);
    // Evenness monitors are again reached through their conversion function.
    case ZOR_EVENNESS_MONITOR_TAG:
      return ZorEvennessMonitorDeviationDescription(
        ZorEvennessMonitorOfMonitor(m));
    default:
      MAssert(false, "ZorMonitorDeviationDescription: invalid monitor tag");
      return NULL;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Meet events (from the event records)                                     */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorAddMeet(ZOR_MONITOR m, ZOR_MEET meet)
{
  // Seven kinds receive meet events: the six event-watching kinds listed here plus timetable
  // monitors. Any other tag fails the assertion, so a caller sending meet events must send them
  // only to monitors of these kinds.
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorAddMeet((ZOR_ASSIGN_TIME_MONITOR) m, meet);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorAddMeet((ZOR_SPLIT_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorAddMeet(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorAddMeet((ZOR_PREFER_TIMES_MONITOR) m, meet);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorAddMeet((ZOR_SPREAD_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorAddMeet((ZOR_ORDER_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      // The timetable monitor receives the meet itself, as the event kinds do.
      ZorTimetableMonitorAddMeet(ZorTimetableOfMonitor(m), meet);
      break;
    default:
      MAssert(false, "ZorMonitorAddMeet: invalid monitor type tag");
  }
}

// Delete accepts exactly the tags that ZorMonitorAddMeet accepts. Every kind told of a meet's
// arrival is also told of its removal.
void ZorMonitorDeleteMeet(ZOR_MONITOR m, ZOR_MEET meet)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorDeleteMeet((ZOR_ASSIGN_TIME_MONITOR) m, meet);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorDeleteMeet((ZOR_SPLIT_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorDeleteMeet(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorDeleteMeet((ZOR_PREFER_TIMES_MONITOR) m, meet);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorDeleteMeet((ZOR_SPREAD_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorDeleteMeet((ZOR_ORDER_EVENTS_MONITOR) m, meet);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorDeleteMeet(ZorTimetableOfMonitor(m), meet);
      break;
    default:
      MAssert(false, "ZorMonitorDeleteMeet: invalid monitor type tag");
  }
}

// Accepts the same seven tags as ZorMonitorAddMeet. Each handler gets both meet and new_meet
// unchanged, in that order.
void ZorMonitorSplitMeet(ZOR_MONITOR m, ZOR_MEET meet, ZOR_MEET new_meet)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorSplitMeet((ZOR_ASSIGN_TIME_MONITOR) m, meet,
        new_meet);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorSplitMeet((ZOR_SPLIT_EVENTS_MONITOR) m, meet,
        new_meet);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorSplitMeet(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, meet, new_meet);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorSplitMeet((ZOR_PREFER_TIMES_MONITOR) m, meet,
        new_meet);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorSplitMeet((ZOR_SPREAD_EVENTS_MONITOR) m, meet,
        new_meet);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorSplitMeet((ZOR_ORDER_EVENTS_MONITOR) m, meet,
        new_meet);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorSplitMeet(ZorTimetableOfMonitor(m), meet, new_meet);
      break;
    // A split sent to any other kind fails here, naming this operation.
    default:
      MAssert(false, "ZorMonitorSplitMeet: invalid monitor type tag");
  }
}

// Accepts the same seven tags as ZorMonitorSplitMeet. Each kind that follows a split also receives
// the merge, with meet first and other_meet second.
void ZorMonitorMergeMeet(ZOR_MONITOR m, ZOR_MEET meet, ZOR_MEET other_meet)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorMergeMeet((ZOR_ASSIGN_TIME_MONITOR) m, meet,
        other_meet);
      break;
    case ZOR_SPLIT_EVENTS_MONITOR_TAG:
      ZorSplitEventsMonitorMergeMeet((ZOR_SPLIT_EVENTS_MONITOR) m, meet,
        other_meet);
      break;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      ZorDistributeSplitEventsMonitorMergeMeet(
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, meet, other_meet);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorMergeMeet((ZOR_PREFER_TIMES_MONITOR) m, meet,
        other_meet);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorMergeMeet((ZOR_SPREAD_EVENTS_MONITOR) m, meet,
        other_meet);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorMergeMeet((ZOR_ORDER_EVENTS_MONITOR) m, meet,
        other_meet);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorMergeMeet(ZorTimetableOfMonitor(m), meet, other_meet);
      break;
    default:
      MAssert(false, "ZorMonitorMergeMeet: invalid monitor type tag");
  }
}

// Only five of the seven meet kinds receive time assignments. Split events and distribute split
// events monitors get add, delete, split and merge, but a time assignment sent to them fails the
// assertion.
void ZorMonitorAssignTime(ZOR_MONITOR m, ZOR_MEET meet, int assigned_time_index)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorAssignTime((ZOR_ASSIGN_TIME_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorAssignTime((ZOR_PREFER_TIMES_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorAssignTime((ZOR_SPREAD_EVENTS_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorAssignTime((ZOR_ORDER_EVENTS_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      // The timetable monitor gets the meet and the time index, like the event kinds.
      ZorTimetableMonitorAssignTime(ZorTimetableOfMonitor(m), meet,
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorAssignTime: invalid monitor type tag");
  }
}

// Accepts the same five tags as ZorMonitorAssignTime and passes the same three arguments on.
void ZorMonitorUnAssignTime(ZOR_MONITOR m, ZOR_MEET meet,
  int assigned_time_index)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_TIME_MONITOR_TAG:
      ZorAssignTimeMonitorUnAssignTime((ZOR_ASSIGN_TIME_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_PREFER_TIMES_MONITOR_TAG:
      ZorPreferTimesMonitorUnAssignTime((ZOR_PREFER_TIMES_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_SPREAD_EVENTS_MONITOR_TAG:
      ZorSpreadEventsMonitorUnAssignTime((ZOR_SPREAD_EVENTS_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_ORDER_EVENTS_MONITOR_TAG:
      ZorOrderEventsMonitorUnAssignTime((ZOR_ORDER_EVENTS_MONITOR) m, meet,
        assigned_time_index);
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorUnAssignTime(ZorTimetableOfMonitor(m), meet,
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorUnAssignTime: invalid monitor type tag");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Task events (from the event resource and resource records)               */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorAddTask(ZOR_MONITOR m, ZOR_TASK task)
{
  // Task add and delete reach only the assign resource, prefer resources and avoid split
  // assignments kinds. Timetable monitors follow task splits and merges but fail here.
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorAddTask((ZOR_ASSIGN_RESOURCE_MONITOR) m, task);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorAddTask((ZOR_PREFER_RESOURCES_MONITOR) m, task);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorAddTask(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task);
      break;
    default:
      MAssert(false, "ZorMonitorAddTask: invalid monitor type tag");
  }
}

// Accepts exactly the three tags of ZorMonitorAddTask.
void ZorMonitorDeleteTask(ZOR_MONITOR m, ZOR_TASK task)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorDeleteTask((ZOR_ASSIGN_RESOURCE_MONITOR) m, task);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorDeleteTask((ZOR_PREFER_RESOURCES_MONITOR) m,
        task);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorDeleteTask(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task);
      break;
    default:
      MAssert(false, "ZorMonitorDeleteTask: invalid monitor type tag");
  }
}

// Split accepts two tags beyond ZorMonitorAddTask: limit workload monitors take the event and do
// nothing, and timetable monitors receive task and new_task.
void ZorMonitorSplitTask(ZOR_MONITOR m, ZOR_TASK task, ZOR_TASK new_task)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorSplitTask((ZOR_ASSIGN_RESOURCE_MONITOR) m, task,
        new_task);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorSplitTask((ZOR_PREFER_RESOURCES_MONITOR) m, task,
        new_task);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorSplitTask(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task, new_task);
      break;
    // Accepted and dropped, so sending a task split to a limit workload monitor is legal but has
    // no effect here.
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorSplitTask(ZorTimetableOfMonitor(m), task, new_task);
      break;
    default:
      MAssert(false, "ZorMonitorSplitTask: invalid monitor type tag");
  }
}

// Accepts the same five tags as ZorMonitorSplitTask and treats them the same way.
void ZorMonitorMergeTask(ZOR_MONITOR m, ZOR_TASK task, ZOR_TASK other_task)
{
  switch( m->tag )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorMergeTask((ZOR_ASSIGN_RESOURCE_MONITOR) m, task,
        other_task);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorMergeTask((ZOR_PREFER_RESOURCES_MONITOR) m, task,
        other_task);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorMergeTask(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task, other_task);
      break;
    // As in ZorMonitorSplitTask, a limit workload monitor accepts the merge and does nothing.
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorMergeTask(ZorTimetableOfMonitor(m), task, other_task);
      break;
    default:
      MAssert(false, "ZorMonitorMergeTask: invalid monitor type tag");
  }
}

// Five kinds receive resource assignments. The timetable and limit workload handlers get only the
// task, while the other three also get the resource r.
void ZorMonitorAssignResource(ZOR_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r)
{
  switch( m->tag )
  {
    case ZOR_TIMETABLE_MONITOR_TAG:
      // r is dropped for timetable monitors; only the task goes on.
      ZorTimetableMonitorAssignResource(ZorTimetableOfMonitor(m), task);
      break;
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorAssignResource((ZOR_ASSIGN_RESOURCE_MONITOR) m,
        task, r);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorAssignResource((ZOR_PREFER_RESOURCES_MONITOR) m,
        task, r);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorAssignResource(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task, r);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      // Limit workload monitors also receive only the task, not r.
      ZorLimitWorkloadMonitorAssignResource((ZOR_LIMIT_WORKLOAD_MONITOR) m,
        task);
      break;
    default:
      MAssert(false, "ZorMonitorAssignResource: invalid monitor type tag");
  }
}

// Mirrors ZorMonitorAssignResource case for case, including which kinds receive r and which
// receive only the task.
void ZorMonitorUnAssignResource(ZOR_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r)
{
  switch( m->tag )
  {
    case ZOR_TIMETABLE_MONITOR_TAG:
      // As in assignment, the timetable handler is passed the task without r.
      ZorTimetableMonitorUnAssignResource(ZorTimetableOfMonitor(m), task);
      break;
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      ZorAssignResourceMonitorUnAssignResource((ZOR_ASSIGN_RESOURCE_MONITOR) m,
        task, r);
      break;
    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      ZorPreferResourcesMonitorUnAssignResource(
        (ZOR_PREFER_RESOURCES_MONITOR) m, task, r);
      break;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG:
      ZorAvoidSplitAssignmentsMonitorUnAssignResource(
        (ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR) m, task, r);
      break;
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      ZorLimitWorkloadMonitorUnAssignResource((ZOR_LIMIT_WORKLOAD_MONITOR) m,
        task);
      break;
    default:
      MAssert(false, "ZorMonitorUnAssignResource: invalid monitor type tag");
  }
}

// A task's time assignment reaches only timetable monitors. Limit workload and workload demand
// tags are accepted and dropped, and any other tag fails the assertion.
void ZorMonitorTaskAssignTime(ZOR_MONITOR m, ZOR_TASK task,
  int assigned_time_index)
{
  switch( m->tag )
  {
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      // The timetable monitor gets the task and its time index.
      ZorTimetableMonitorTaskAssignTime(ZorTimetableOfMonitor(m), task,
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorTaskAssignTime: invalid monitor type tag");
  }
}

// Accepts the same three tags as ZorMonitorTaskAssignTime and handles each the same way.
void ZorMonitorTaskUnAssignTime(ZOR_MONITOR m, ZOR_TASK task,
  int assigned_time_index)
{
  switch( m->tag )
  {
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      break;
    case ZOR_TIMETABLE_MONITOR_TAG:
      ZorTimetableMonitorTaskUnAssignTime(ZorTimetableOfMonitor(m), task,
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorTaskUnAssignTime: invalid monitor type tag");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Timetable events (from the timetable monitors)                           */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorAssignNonClash(ZOR_MONITOR m, int assigned_time_index)
{
  // Only link events and time group monitors receive non-clash assignments, and each gets just the
  // time index, with no meet or task.
  switch( m->tag )
  {
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorAssignNonClash((ZOR_LINK_EVENTS_MONITOR) m,
        assigned_time_index);
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      // The time group monitor is reached through its conversion function, as in attach and
      // detach.
      ZorTimeGroupMonitorAssignNonClash(ZorTimeGroupMonitorOfMonitor(m),
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorAssignNonClash: invalid monitor type tag");
  }
}

// Mirrors ZorMonitorAssignNonClash tag for tag.
void ZorMonitorUnAssignNonClash(ZOR_MONITOR m, int assigned_time_index)
{
  switch( m->tag )
  {
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorUnAssignNonClash((ZOR_LINK_EVENTS_MONITOR) m,
        assigned_time_index);
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorUnAssignNonClash(ZorTimeGroupMonitorOfMonitor(m),
        assigned_time_index);
      break;
    default:
      MAssert(false, "ZorMonitorUnAssignNonClash: invalid monitor type tag");
  }
}

// Flush reaches three kinds: the two that receive non-clash events, plus avoid clashes monitors.
// Avoid clashes monitors get a flush but no non-clash events from this file.
void ZorMonitorFlush(ZOR_MONITOR m)
{
  switch( m->tag )
  {
    case ZOR_LINK_EVENTS_MONITOR_TAG:
      ZorLinkEventsMonitorFlush((ZOR_LINK_EVENTS_MONITOR) m);
      break;
    case ZOR_TIME_GROUP_MONITOR_TAG:
      ZorTimeGroupMonitorFlush(ZorTimeGroupMonitorOfMonitor(m));
      break;
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      ZorAvoidClashesMonitorFlush((ZOR_AVOID_CLASHES_MONITOR) m);
      break;
    // A flush sent to any other kind fails here, naming this operation.
    default:
      MAssert(false, "ZorMonitorFlush: invalid monitor type tag");
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Time group events (from the time group monitors)                         */
/*                                                                           */
/*****************************************************************************/

void ZorMonitorAddBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count)
{
  // Four resource kinds receive busy and idle counts. The reporting time group monitor tgm is
  // passed on unchanged with the two counts.
  switch( m->tag )
  {
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorAddBusyAndIdle(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorAddBusyAndIdle((ZOR_LIMIT_IDLE_TIMES_MONITOR) m,
        tgm, busy_count, idle_count);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorAddBusyAndIdle(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorAddBusyAndIdle((ZOR_LIMIT_BUSY_TIMES_MONITOR) m,
        tgm, busy_count, idle_count);
      break;
    default:
      // Any other tag that is sent busy and idle counts fails here.
      MAssert(false, "ZorMonitorAddBusyAndIdle: invalid monitor type tag");
  }
}

// Accepts the same four tags as ZorMonitorAddBusyAndIdle and passes tgm and both counts on
// unchanged.
void ZorMonitorDeleteBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count)
{
  switch( m->tag )
  {
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorDeleteBusyAndIdle(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorDeleteBusyAndIdle(
        (ZOR_LIMIT_IDLE_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorDeleteBusyAndIdle(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorDeleteBusyAndIdle(
        (ZOR_LIMIT_BUSY_TIMES_MONITOR) m, tgm, busy_count, idle_count);
      break;
    default:
      MAssert(false, "ZorMonitorDeleteBusyAndIdle: invalid monitor type tag");
  }
}

// The argument order is old busy, new busy, old idle, new idle, unlike add and delete, which take
// busy then idle. A change from busy 2 and idle 1 to busy 3 and idle 0 is passed as 2, 3, 1, 0.
void ZorMonitorChangeBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count)
{
  // Accepts the same four tags as ZorMonitorAddBusyAndIdle. Each handler takes the counts in the
  // same old/new order as this function.
  switch( m->tag )
  {
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      ZorAvoidUnavailableTimesMonitorChangeBusyAndIdle(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m, tgm, old_busy_count,
        new_busy_count, old_idle_count, new_idle_count);
      break;
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
      ZorLimitIdleTimesMonitorChangeBusyAndIdle(
        (ZOR_LIMIT_IDLE_TIMES_MONITOR) m, tgm, old_busy_count, new_busy_count,
        old_idle_count, new_idle_count);
      break;
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
      ZorClusterBusyTimesMonitorChangeBusyAndIdle(
        (ZOR_CLUSTER_BUSY_TIMES_MONITOR) m, tgm, old_busy_count, new_busy_count,
        old_idle_count, new_idle_count);
      break;
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
      ZorLimitBusyTimesMonitorChangeBusyAndIdle(
        (ZOR_LIMIT_BUSY_TIMES_MONITOR) m, tgm, old_busy_count, new_busy_count,
        old_idle_count, new_idle_count);
      break;
    // A change sent to any other kind fails here, naming this operation.
    default:
      MAssert(false, "ZorMonitorChangeBusyAndIdle: invalid monitor type tag");
  }
}

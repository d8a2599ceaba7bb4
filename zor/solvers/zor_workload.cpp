/*
 * zor_workload.cpp - the workload requirements of every resource.
 *
 * The matching knows nothing of a resource's unavailable times, its
 * limits on busy times or its limit on workload.  Here each resource's
 * required monitors of those three kinds become workload requirements of
 * the matching: at most so many busy times in a time group.
 *
 * A limit on workload limits busy times only loosely when an event
 * resource's workload differs from its event's duration.  For that case
 * events that must run at the same times (preassigned to one time, or
 * linked by a required link-events constraint) are grouped into event
 * clusters first, and each cluster widens the limit by what it allows.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Event clusters                                                           */
/*                                                                           */
/*****************************************************************************/

typedef struct zor_event_cluster_rec {
  int index;                /* creation number, from 0 */
  MArray(ZOR_EVENT) events; /* in the order added */
} * ZOR_EVENT_CLUSTER;

static ZOR_EVENT_CLUSTER ZorEventClusterMake(ZOR_EVENT e, int index)
{
  ZOR_EVENT_CLUSTER ec;
  MAssert(e != NULL, "ZorEventClusterMake internal error");
  ec = (ZOR_EVENT_CLUSTER) calloc(1, sizeof(struct zor_event_cluster_rec));
  MAssert(ec != NULL, "ZorEventClusterMake: out of memory");
  ec->index = index;
  MArrayInit(ec->events);
  MArrayAddLast(ec->events, e);
  return ec;
}

static void ZorEventClusterDelete(ZOR_EVENT_CLUSTER ec)
{
  MArrayFree(ec->events);
  free(ec);
}

static int ZorEventClusterCmp(const void *t1, const void *t2)
{
  ZOR_EVENT_CLUSTER ec1 = *(ZOR_EVENT_CLUSTER *) t1;
  ZOR_EVENT_CLUSTER ec2 = *(ZOR_EVENT_CLUSTER *) t2;
  return ec1->index - ec2->index;
}

/* true when some event resource of the cluster has a workload other than
   its event's duration */
static bool ZorEventClusterHasOddWorkload(ZOR_EVENT_CLUSTER ec)
{
  ZOR_EVENT e;
  int i, j;
  MArrayForEach(ec->events, e, i)
    for( j = 0; j < ZorEventResourceCount(e); j++ )
      if( ZorEventResourceWorkload(ZorEventResource(e, j)) !=
        ZorEventDuration(e) )
        return true;
  return false;
}

/* The clusters whose events' workloads differ from their durations
   somewhere, in increasing index order.  The caller frees them. */
static void ZorEventClustersMake(ZOR_INSTANCE ins,
  MArray(ZOR_EVENT_CLUSTER) * res)
{
  MArray(ZOR_EVENT_CLUSTER) by_time, by_event, distinct;
  ZOR_EVENT e, e2;
  ZOR_TIME t;
  ZOR_CONSTRAINT c;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT_CLUSTER a, b;
  ZOR_LINK_EVENTS_CONSTRAINT lc;
  int i, j, k, next_index = 0;

  /* the clusters of the preassigned times */
  MArrayInit(by_time);
  MArrayFill(by_time, ZorInstanceTimeCount(ins), NULL);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    t = ZorEventPreassignedTime(e);
    if( t == NULL )
      continue;
    a = MArrayGet(by_time, ZorTimeIndex(t));
    if( a == NULL )
      MArrayPut(by_time, ZorTimeIndex(t), ZorEventClusterMake(e, next_index++));
    else
      MArrayAddLast(a->events, e);
  }

  /* every event's cluster */
  MArrayInit(by_event);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    t = ZorEventPreassignedTime(e);
    MArrayAddLast(by_event,
      t != NULL ? MArrayGet(by_time, ZorTimeIndex(t)) :
                  ZorEventClusterMake(e, next_index++));
  }
  MArrayFree(by_time);

  /* merged along the required link-events constraints */
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !ZorConstraintRequired(c) || ZorConstraintWeight(c) <= 0 )
      continue;
    lc = ZorToLinkEventsConstraint(c);
    for( j = 0; j < ZorLinkEventsConstraintEventGroupCount(lc); j++ )
    {
      eg = ZorLinkEventsConstraintEventGroup(lc, j);
      for( k = 0; k + 1 < ZorEventGroupEventCount(eg); k++ )
      {
        a = MArrayGet(by_event, ZorEventIndex(ZorEventGroupEvent(eg, k)));
        b = MArrayGet(by_event, ZorEventIndex(ZorEventGroupEvent(eg, k + 1)));
        if( a == b )
          continue;
        int n;
        MArrayForEach(b->events, e2, n)
        {
          MArrayAddLast(a->events, e2);
          MArrayPut(by_event, ZorEventIndex(e2), a);
        }
        ZorEventClusterDelete(b);
      }
    }
  }

  /* the distinct clusters by index; those with odd workloads are kept */
  MArrayInit(distinct);
  MArrayAppend(distinct, by_event);
  MArrayFree(by_event);
  MArraySortUnique(distinct, &ZorEventClusterCmp);
  MArrayForEach(distinct, a, i)
  {
    if( ZorEventClusterHasOddWorkload(a) )
      MArrayAddLast(*res, a);
    else
      ZorEventClusterDelete(a);
  }
  MArrayFree(distinct);
}

/* The cluster's slack for r: the sum of duration minus workload over the
   event resources whose hard domain is r alone, when there is one;
   otherwise the largest such difference (at least 0) over the event
   resources whose larger hard domain contains r; 0 when r lies in none. */
static int ZorEventClusterSlack(ZOR_EVENT_CLUSTER ec, ZOR_RESOURCE r)
{
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE_GROUP domain;
  int i, j, diff, sum = 0, max = 0;
  bool single = false, multi = false;
  MArrayForEach(ec->events, e, i)
    for( j = 0; j < ZorEventResourceCount(e); j++ )
    {
      er = ZorEventResource(e, j);
      domain = ZorEventResourceHardDomain(er);
      if( !ZorResourceGroupContains(domain, r) )
        continue;
      diff = ZorEventDuration(e) - ZorEventResourceWorkload(er);
      if( ZorResourceGroupResourceCount(domain) == 1 )
      {
        single = true;
        sum += diff;
      }
      else
      {
        multi = true;
        if( diff > max )
          max = diff;
      }
    }
  return single ? sum : multi ? max : 0;
}

/*****************************************************************************/
/*                                                                           */
/*  Requirements                                                             */
/*                                                                           */
/*****************************************************************************/

/* decreasing combined weight, then increasing constraint index, then
   increasing solution index (one constraint may watch a resource twice) */
static int ZorMonitorCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR m1 = *(ZOR_MONITOR *) t1;
  ZOR_MONITOR m2 = *(ZOR_MONITOR *) t2;
  ZOR_CONSTRAINT c1 = ZorMonitorConstraint(m1);
  ZOR_CONSTRAINT c2 = ZorMonitorConstraint(m2);
  int cmp;
  MAssert(c1 != NULL && c2 != NULL, "ZorMonitorCmp: monitor has no constraint");
  cmp = ZorCostCmp(ZorConstraintCombinedWeight(c2),
    ZorConstraintCombinedWeight(c1));
  if( cmp != 0 )
    return cmp;
  cmp = ZorConstraintIndex(c1) - ZorConstraintIndex(c2);
  if( cmp != 0 )
    return cmp;
  return ZorMonitorSolnIndex(m1) - ZorMonitorSolnIndex(m2);
}

/* a requirement of no busy time at each time of tg */
static void ZorWorkloadAvoidTimeGroup(ZOR_SOLN soln, ZOR_RESOURCE r,
  ZOR_TIME_GROUP tg, ZOR_MONITOR m)
{
  int i;
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    ZorSolnMatchingAddWorkloadRequirement(soln, r, 0,
      ZorTimeSingletonTimeGroup(ZorTimeGroupTime(tg, i)), m);
}

static void ZorWorkloadAddRequirements(ZOR_SOLN soln, ZOR_RESOURCE r,
  MArray(ZOR_EVENT_CLUSTER) * clusters)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_MONITOR) monitors;
  ZOR_MONITOR m;
  ZOR_CONSTRAINT c;
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lbtc;
  ZOR_TIME_GROUP tg;
  ZOR_EVENT_CLUSTER ec;
  zor_monitor_tag tag;
  int i, j, max;

  /* the required monitors of the three kinds, by decreasing weight */
  MArrayInit(monitors);
  for( i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
  {
    m = ZorSolnResourceMonitor(soln, r, i);
    tag = ZorMonitorTag(m);
    if( tag != ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG &&
      tag != ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG &&
      tag != ZOR_LIMIT_WORKLOAD_MONITOR_TAG )
      continue;
    c = ZorMonitorConstraint(m);
    MAssert(c != NULL, "ZorWorkloadAddRequirements internal error");
    if( ZorCostCmp(ZorConstraintCombinedWeight(c), ZorCost(1, 0)) >= 0 )
      MArrayAddLast(monitors, m);
  }
  MArraySort(monitors, &ZorMonitorCmp);

  ZorSolnMatchingBeginWorkloadRequirements(soln, r);
  MArrayForEach(monitors, m, i)
  {
    c = ZorMonitorConstraint(m);
    switch( ZorMonitorTag(m) )
    {
      case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:

        lbtc = ZorToLimitBusyTimesConstraint(c);
        max = ZorLimitBusyTimesConstraintMaximum(lbtc);
        for( j = 0; j < ZorLimitBusyTimesConstraintTimeGroupCount(lbtc); j++ )
        {
          tg = ZorLimitBusyTimesConstraintTimeGroup(lbtc, j);
          if( max == 0 )
            ZorWorkloadAvoidTimeGroup(soln, r, tg, m);
          else if( max < ZorTimeGroupTimeCount(tg) )
            ZorSolnMatchingAddWorkloadRequirement(soln, r, max, tg, m);
        }
        break;

      case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:

        max =
          ZorLimitWorkloadConstraintMaximum(ZorToLimitWorkloadConstraint(c));
        MArrayForEach(*clusters, ec, j)
          max += ZorEventClusterSlack(ec, r);
        if( max < 0 )
          max = 0;
        if( max < ZorInstanceTimeCount(ins) )
          ZorSolnMatchingAddWorkloadRequirement(soln, r, max,
            ZorInstanceFullTimeGroup(ins), m);
        break;

      case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:

        ZorWorkloadAvoidTimeGroup(soln, r,
          ZorAvoidUnavailableTimesConstraintUnavailableTimes(
            ZorToAvoidUnavailableTimesConstraint(c)),
          m);
        break;

      default:

        MAssert(false, "ZorWorkloadAddRequirements internal error");
    }
  }
  ZorSolnMatchingEndWorkloadRequirements(soln, r);
  MArrayFree(monitors);
}

void ZorSolnMatchingAddAllWorkloadRequirements(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_EVENT_CLUSTER) clusters;
  ZOR_EVENT_CLUSTER ec;
  int i;
  MAssert(ZorSolnHasMatching(soln),
    "ZorSolnMatchingAddAllWorkloadRequirements: soln has no matching");
  MArrayInit(clusters);
  ZorEventClustersMake(ins, &clusters);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
    ZorWorkloadAddRequirements(soln, ZorInstanceResource(ins, i), &clusters);
  MArrayForEach(clusters, ec, i)
    ZorEventClusterDelete(ec);
  MArrayFree(clusters);
}

/*
 * zor_layer_tree.cpp - building the layer tree of a solution in one pass
 * before any time is assigned: the constraints and the solution's current
 * state become split jobs, the jobs are tried in decreasing priority on a
 * split forest, and the forest is finalized into meet splits, meet bounds
 * and nodes.  Last, the nodes of events with exactly the same preassigned
 * resources along avoid split assignments and spread events constraints
 * are merged.
 *
 * Every array here belongs to its call, so that several threads may build
 * the trees of their own solutions at once.
 */
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <algorithm>
#include "zor/zor.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

/* the later assigned meets of an event that disagree with its first one
   on the kind of target lose their assignment */
static void ZorLayerTreeMakeConsistentAssignments(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_MEET meet, first_target, target;
  int i, j;
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    first_target = NULL;
    for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
    {
      meet = ZorEventMeet(soln, e, j);
      target = ZorMeetAsst(meet);
      if( target == NULL )
        continue;
      if( first_target == NULL )
      {
        first_target = target;
        continue;
      }
      if( (ZorMeetIsCycleMeet(first_target) && !ZorMeetIsCycleMeet(target)) ||
        (ZorMeetEvent(first_target) != NULL &&
          ZorMeetEvent(target) != ZorMeetEvent(first_target)) )
      {
        ZorMeetAssignUnFix(meet);
        ZorMeetUnAssign(meet);
      }
    }
  }
}

/* meets longer than the cycle are cut into pieces no longer than it; an
   instance without times has no cycle to cut to, and its meets never get
   a time, so they stay whole */
static void ZorLayerTreeSplitLongMeets(ZOR_SOLN soln)
{
  int i, tc = ZorInstanceTimeCount(ZorSolnInstance(soln));
  ZOR_MEET meet, m1, m2;
  if( tc == 0 )
    return;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( ZorMeetDuration(meet) > tc )
      ZorMeetSplit(meet, tc, false, &m1, &m2);
  }
}

static bool ZorSplitJobLess(ZOR_SPLIT_JOB j1, ZOR_SPLIT_JOB j2)
{
  return ZorSplitJobDecreasingPriorityCmp(&j1, &j2) < 0;
}

void ZorLayerTreeMakeJobs(ZOR_SOLN soln, MArray(ZOR_SPLIT_JOB) * jobs)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_CONSTRAINT c;
  ZOR_EVENT e;
  ZOR_MEET meet, target;
  ZOR_PARTITION p;
  int i, j, n;

  ZorLayerTreeMakeConsistentAssignments(soln);
  ZorLayerTreeSplitLongMeets(soln);

  /* the constraint jobs */
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    MAssert((int) ZorConstraintTag(c) <= 15,
      "ZorSplitAddConstraintJobs given unknown constraint type (%d)",
      (int) ZorConstraintTag(c));
    switch( ZorConstraintTag(c) )
    {
      case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorSplitSplitJobMake(c));
        break;
      case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorDistributeSplitJobMake(c));
        break;
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorDomainSplitJobMake(c));
        break;
      case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorSpreadSplitJobMake(c));
        break;
      case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorLinkSplitJobMake(c));
        break;
      case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
        MArrayAddLast(*jobs, ZorAvoidClashesSplitJobMake(c));
        break;
      default:
        break;
    }
  }

  /* pack jobs: events whose meets are not one meet of their duration */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    n = ZorEventMeetCount(soln, e);
    if( n != 1 ||
      ZorMeetDuration(ZorEventMeet(soln, e, 0)) != ZorEventDuration(e) )
    {
      p = ZorPartitionMake();
      for( j = 0; j < n; j++ )
        ZorPartitionAdd(p, ZorMeetDuration(ZorEventMeet(soln, e, j)));
      MArrayAddLast(*jobs, ZorPackSplitJobMake(e, p));
    }
  }

  /* preassigned jobs */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    if( ZorEventPreassignedTime(e) != NULL )
      MArrayAddLast(*jobs, ZorPreassignedSplitJobMake(e));
  }

  /* assigned jobs: the first meet assigned to a meet of another event */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
    {
      meet = ZorEventMeet(soln, e, j);
      target = ZorMeetAsst(meet);
      if( target != NULL && ZorMeetEvent(target) != NULL )
      {
        MArrayAddLast(*jobs, ZorAssignedSplitJobMake(e, ZorMeetEvent(target)));
        break;
      }
    }
  }

  /* decreasing priority, then decreasing tag, then the order made */
  if( MArraySize(*jobs) > 1 )
    std::stable_sort(&MArrayGet(*jobs, 0),
      &MArrayGet(*jobs, 0) + MArraySize(*jobs), ZorSplitJobLess);
}

ZOR_NODE ZorLayerTreeMake(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_SPLIT_JOB) jobs;
  MArray(ZOR_RESOURCE) scratch1, scratch2;
  MArray(ZOR_PARTITION) partitions;
  ZOR_SPLIT_FOREST forest;
  ZOR_SPLIT_JOB job, job2;
  ZOR_NODE root;
  ZOR_CONSTRAINT c;
  ZOR_EVENT_GROUP eg;
  int i, j, k, g, start;

  MAssert(ZorSolnNodeCount(soln) == 0, "ZorLayerTreeMake: nodes already exist");
  MArrayInit(jobs);
  ZorLayerTreeMakeJobs(soln, &jobs);

  /* the jobs, batch by batch, on a forest */
  forest = ZorSplitForestMake(soln);
  for( start = 0; start < MArraySize(jobs); start = i )
  {
    job = MArrayGet(jobs, start);
    for( i = start + 1; i < MArraySize(jobs); i++ )
    {
      job2 = MArrayGet(jobs, i);
      if( ZorSplitJobPriority(job2) != ZorSplitJobPriority(job) ||
        ZorSplitJobTag(job2) != ZorSplitJobTag(job) )
        break;
    }
    ZorSplitJobTry(&jobs, start, i, forest);
  }
  root = ZorSplitForestFinalize(forest);

  /* the jobs and the forest; then the pack jobs' partitions */
  MArrayInit(partitions);
  for( i = 0; i < MArraySize(jobs); i++ )
  {
    job = MArrayGet(jobs, i);
    if( ZorSplitJobTag(job) == ZOR_SPLIT_JOB_PACK )
      MArrayAddLast(partitions, ZorPackSplitJobPartition(job));
    ZorSplitJobFree(job);
  }
  MArrayFree(jobs);
  ZorSplitForestFree(forest);
  for( i = 0; i < MArraySize(partitions); i++ )
    ZorPartitionFree(MArrayGet(partitions, i));
  MArrayFree(partitions);

  /* merging the nodes of events with the same preassigned resources */
  MArrayInit(scratch1);
  MArrayInit(scratch2);
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    c = ZorInstanceConstraint(ins, i);
    switch( ZorConstraintTag(c) )
    {
      case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
      {
        ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT ac =
          (ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT) c;
        for( g = 0; g < ZorAvoidSplitAssignmentsConstraintEventGroupCount(ac);
             g++ )
        {
          int n = ZorAvoidSplitAssignmentsConstraintEventResourceCount(ac, g);
          for( j = 0; j < n; j++ )
            for( k = j + 1; k < n; k++ )
              ZorLayerTreeMergeEventNodes(soln,
                ZorEventResourceEvent(
                  ZorAvoidSplitAssignmentsConstraintEventResource(ac, g, j)),
                ZorEventResourceEvent(
                  ZorAvoidSplitAssignmentsConstraintEventResource(ac, g, k)),
                &scratch1, &scratch2);
        }
        break;
      }
      case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      {
        ZOR_SPREAD_EVENTS_CONSTRAINT sc = (ZOR_SPREAD_EVENTS_CONSTRAINT) c;
        for( g = 0; g < ZorSpreadEventsConstraintEventGroupCount(sc); g++ )
        {
          eg = ZorSpreadEventsConstraintEventGroup(sc, g);
          for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
            for( k = j + 1; k < ZorEventGroupEventCount(eg); k++ )
              ZorLayerTreeMergeEventNodes(soln, ZorEventGroupEvent(eg, j),
                ZorEventGroupEvent(eg, k), &scratch1, &scratch2);
        }
        break;
      }
      default:
        break;
    }
  }
  MArrayFree(scratch1);
  MArrayFree(scratch2);
  return root;
}

int ZorLayerTreeResourceCmp(const void *t1, const void *t2)
{
  ZOR_RESOURCE r1 = *(ZOR_RESOURCE *) t1;
  ZOR_RESOURCE r2 = *(ZOR_RESOURCE *) t2;
  return ZorResourceInstanceIndex(r1) - ZorResourceInstanceIndex(r2);
}

void ZorLayerTreeAddPreassignedResources(ZOR_MEET meet,
  MArray(ZOR_RESOURCE) * res)
{
  ZOR_EVENT e = ZorMeetEvent(meet);
  ZOR_RESOURCE r;
  int i;
  if( e != NULL )
    for( i = 0; i < ZorEventResourceCount(e); i++ )
    {
      r = ZorEventResourcePreassignedResource(ZorEventResource(e, i));
      if( r != NULL )
        MArrayAddLast(*res, r);
    }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    ZorLayerTreeAddPreassignedResources(ZorMeetAssignedTo(meet, i), res);
}

void ZorLayerTreeMergeEventNodes(ZOR_SOLN soln, ZOR_EVENT e1, ZOR_EVENT e2,
  MArray(ZOR_RESOURCE) * scratch1, MArray(ZOR_RESOURCE) * scratch2)
{
  ZOR_MEET m1, m2;
  ZOR_NODE node1, node2, res;
  int i, offset;
  if( ZorEventMeetCount(soln, e1) == 0 || ZorEventMeetCount(soln, e2) == 0 )
    return;
  m1 = ZorMeetFirstMovable(ZorEventMeet(soln, e1, 0), &offset);
  m2 = ZorMeetFirstMovable(ZorEventMeet(soln, e2, 0), &offset);
  if( m1 == NULL || m2 == NULL )
    return;
  node1 = ZorMeetNode(m1);
  node2 = ZorMeetNode(m2);
  if( node1 == NULL || node2 == NULL || node1 == node2 )
    return;
  MArrayClear(*scratch1);
  ZorLayerTreeAddPreassignedResources(m1, scratch1);
  MArraySortUnique(*scratch1, &ZorLayerTreeResourceCmp);
  MArrayClear(*scratch2);
  ZorLayerTreeAddPreassignedResources(m2, scratch2);
  MArraySortUnique(*scratch2, &ZorLayerTreeResourceCmp);
  if( MArraySize(*scratch1) == 0 ||
    MArraySize(*scratch1) != MArraySize(*scratch2) )
    return;
  for( i = 0; i < MArraySize(*scratch1); i++ )
    if( MArrayGet(*scratch1, i) != MArrayGet(*scratch2, i) )
      return;
  ZorNodeMerge(node1, node2, &res);
}

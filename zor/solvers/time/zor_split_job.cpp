/*
 * zor_split_job.cpp - split jobs: each one wish about how events are split
 * into meets and nested, taken from a constraint or from the solution's
 * current state, and expressed as trials on the split forest.  The
 * builder hands each batch of jobs of equal priority and tag to the batch
 * Try of that tag.
 */
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <limits.h>
#include <algorithm>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

// One wish. tag picks the batch Try and priority orders the job. Only the other fields named for
// the tag are set; the rest stay NULL.
struct zor_split_job_rec {
  zor_split_job_tag tag;
  zor_cost priority;
  ZOR_CONSTRAINT constraint; /* constraint jobs */
  ZOR_EVENT event;           /* pack, preassigned and assigned jobs */
  ZOR_PARTITION partition;   /* pack jobs (not owned) */
  ZOR_EVENT target;          /* assigned jobs */
};

static ZOR_SPLIT_JOB ZorSplitJobMake(zor_split_job_tag tag, zor_cost priority,
  ZOR_CONSTRAINT c, ZOR_EVENT e)
{
  ZOR_SPLIT_JOB res;
  res = (ZOR_SPLIT_JOB) calloc(1, sizeof(struct zor_split_job_rec));
  MAssert(res != NULL, "ZorSplitJobMake: out of memory");
  res->tag = tag;
  res->priority = priority;
  res->constraint = c;
  res->event = e;
  res->partition = NULL;
  res->target = NULL;
  return res;
}

/* ==== Makers ============================================================= */

ZOR_SPLIT_JOB ZorAvoidClashesSplitJobMake(ZOR_CONSTRAINT c)
{
  // Constraint jobs take the constraint's combined weight as their priority, so their order among
  // jobs follows the constraint weights.
  return ZorSplitJobMake(ZOR_SPLIT_JOB_AVOID_CLASHES,
    ZorConstraintCombinedWeight(c), c, NULL);
}

ZOR_SPLIT_JOB ZorPackSplitJobMake(ZOR_EVENT e, ZOR_PARTITION p)
{
  // Pack, preassigned and assigned jobs get fixed priorities at the top of the range: INT64_MAX,
  // then one below, then two below. This keeps their order among themselves and against any
  // constraint weight below them. A NULL e asks for every event of the instance.
  ZOR_SPLIT_JOB res = ZorSplitJobMake(ZOR_SPLIT_JOB_PACK, INT64_MAX, NULL, e);
  res->partition = p;
  return res;
}

ZOR_SPLIT_JOB ZorPreassignedSplitJobMake(ZOR_EVENT e)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_PREASSIGNED, INT64_MAX - 1, NULL, e);
}

ZOR_SPLIT_JOB ZorAssignedSplitJobMake(ZOR_EVENT e, ZOR_EVENT target)
{
  ZOR_SPLIT_JOB res =
    ZorSplitJobMake(ZOR_SPLIT_JOB_ASSIGNED, INT64_MAX - 2, NULL, e);
  res->target = target;
  return res;
}

ZOR_SPLIT_JOB ZorLinkSplitJobMake(ZOR_CONSTRAINT c)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_LINK, ZorConstraintCombinedWeight(c), c,
    NULL);
}

ZOR_SPLIT_JOB ZorSplitSplitJobMake(ZOR_CONSTRAINT c)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_SPLIT, ZorConstraintCombinedWeight(c), c,
    NULL);
}

ZOR_SPLIT_JOB ZorDistributeSplitJobMake(ZOR_CONSTRAINT c)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_DISTRIBUTE,
    ZorConstraintCombinedWeight(c), c, NULL);
}

ZOR_SPLIT_JOB ZorSpreadSplitJobMake(ZOR_CONSTRAINT c)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_SPREAD, ZorConstraintCombinedWeight(c),
    c, NULL);
}

ZOR_SPLIT_JOB ZorDomainSplitJobMake(ZOR_CONSTRAINT c)
{
  return ZorSplitJobMake(ZOR_SPLIT_JOB_DOMAIN, ZorConstraintCombinedWeight(c),
    c, NULL);
}

/* ==== Readers and the sort order ========================================= */

zor_split_job_tag ZorSplitJobTag(ZOR_SPLIT_JOB job)
{
  return job->tag;
}
zor_cost ZorSplitJobPriority(ZOR_SPLIT_JOB job)
{
  return job->priority;
}
ZOR_PARTITION ZorPackSplitJobPartition(ZOR_SPLIT_JOB job)
{
  return job->partition;
}
ZOR_EVENT ZorSplitJobEvent(ZOR_SPLIT_JOB job)
{
  return job->event;
}
ZOR_CONSTRAINT ZorSplitJobConstraint(ZOR_SPLIT_JOB job)
{
  return job->constraint;
}

int ZorSplitJobDecreasingPriorityCmp(const void *t1, const void *t2)
{
  ZOR_SPLIT_JOB job1 = *(ZOR_SPLIT_JOB *) t1;
  ZOR_SPLIT_JOB job2 = *(ZOR_SPLIT_JOB *) t2;
  // The arguments are reversed, so the qsort-style order is the reverse of ZorCostCmp's. Equal
  // priorities fall back to decreasing tag value, so jobs of equal priority and tag end up
  // adjacent, forming the batches that ZorSplitJobTry expects.
  int cmp = ZorCostCmp(job2->priority, job1->priority);
  if( cmp != 0 )
    return cmp;
  return (int) job2->tag - (int) job1->tag;
}

/* ==== The events of a constraint ========================================= */

/* the constraint's own events in order, then those of its event groups */
static void ZorConstraintEvents(ZOR_CONSTRAINT c, std::vector<ZOR_EVENT> &res)
{
  int i, j, n, gn;
  ZOR_EVENT_GROUP eg;
  // res is cleared first so one vector can be reused across constraints. An event listed directly
  // and again through a group appears twice.
  res.clear();
  n = gn = 0;
  switch( ZorConstraintTag(c) )
  {
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_SPLIT_EVENTS_CONSTRAINT sc = (ZOR_SPLIT_EVENTS_CONSTRAINT) c;
      n = ZorSplitEventsConstraintEventCount(sc);
      for( i = 0; i < n; i++ )
        res.push_back(ZorSplitEventsConstraintEvent(sc, i));
      gn = ZorSplitEventsConstraintEventGroupCount(sc);
      for( i = 0; i < gn; i++ )
      {
        eg = ZorSplitEventsConstraintEventGroup(sc, i);
        for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
          res.push_back(ZorEventGroupEvent(eg, j));
      }
      break;
    }
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dc =
        (ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT) c;
      n = ZorDistributeSplitEventsConstraintEventCount(dc);
      for( i = 0; i < n; i++ )
        res.push_back(ZorDistributeSplitEventsConstraintEvent(dc, i));
      gn = ZorDistributeSplitEventsConstraintEventGroupCount(dc);
      for( i = 0; i < gn; i++ )
      {
        eg = ZorDistributeSplitEventsConstraintEventGroup(dc, i);
        for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
          res.push_back(ZorEventGroupEvent(eg, j));
      }
      break;
    }
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
    {
      ZOR_PREFER_TIMES_CONSTRAINT pc = (ZOR_PREFER_TIMES_CONSTRAINT) c;
      n = ZorPreferTimesConstraintEventCount(pc);
      for( i = 0; i < n; i++ )
        res.push_back(ZorPreferTimesConstraintEvent(pc, i));
      gn = ZorPreferTimesConstraintEventGroupCount(pc);
      for( i = 0; i < gn; i++ )
      {
        eg = ZorPreferTimesConstraintEventGroup(pc, i);
        for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
          res.push_back(ZorEventGroupEvent(eg, j));
      }
      break;
    }
    default:
      // Only the three constraint kinds used by split, distribute and domain jobs are accepted.
      MAssert(false, "ZorConstraintEvents internal error");
  }
}

/* ==== Batch Try operations =============================================== */

void ZorAvoidClashesSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start,
  int stop, ZOR_SPLIT_FOREST forest)
{
  ZOR_AVOID_CLASHES_CONSTRAINT c;
  ZOR_RESOURCE_GROUP rg;
  ZOR_RESOURCE r;
  ZOR_EVENT_RESOURCE er;
  int i, j, k, m;
  std::vector<ZOR_RESOURCE> rs;
  // Each constraint is handled on its own. Its resources are gathered from its groups first, then
  // its listed ones. For each resource, every preassigned event resource's event is tried on that
  // resource, one trial per event.
  for( i = start; i < stop; i++ )
  {
    c = (ZOR_AVOID_CLASHES_CONSTRAINT) MArrayGet(*jobs, i)->constraint;
    rs.clear();
    for( j = 0; j < ZorAvoidClashesConstraintResourceGroupCount(c); j++ )
    {
      rg = ZorAvoidClashesConstraintResourceGroup(c, j);
      for( k = 0; k < ZorResourceGroupResourceCount(rg); k++ )
        rs.push_back(ZorResourceGroupResource(rg, k));
    }
    for( j = 0; j < ZorAvoidClashesConstraintResourceCount(c); j++ )
      rs.push_back(ZorAvoidClashesConstraintResource(c, j));
    // A resource gathered twice is simply tried again; the outcome of each try is dropped.
    for( k = 0; k < (int) rs.size(); k++ )
    {
      r = rs[k];
      for( m = 0; m < ZorResourcePreassignedEventResourceCount(r); m++ )
      {
        er = ZorResourcePreassignedEventResource(r, m);
        ZorSplitForestTryAddToResource(forest, ZorEventResourceEvent(er), r);
      }
    }
  }
}

void ZorPackSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_SPLIT_JOB job;
  ZOR_INSTANCE ins;
  int i, j;
  for( i = start; i < stop; i++ )
  {
    job = MArrayGet(*jobs, i);
    // A pack job without an event applies its partition to every event of the instance.
    if( job->event != NULL )
      ZorSplitForestTryPackableInto(forest, job->event, job->partition);
    else
    {
      ins = ZorSolnInstance(ZorSplitForestSoln(forest));
      for( j = 0; j < ZorInstanceEventCount(ins); j++ )
        ZorSplitForestTryPackableInto(forest, ZorInstanceEvent(ins, j),
          job->partition);
    }
  }
}

void ZorPreassignedSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start,
  int stop, ZOR_SPLIT_FOREST forest)
{
  ZOR_SPLIT_JOB job;
  int i;
  for( i = start; i < stop; i++ )
  {
    job = MArrayGet(*jobs, i);
    // Each event is pinned to its own preassigned time.
    ZorSplitForestTryPreassignedTime(forest, job->event,
      ZorEventPreassignedTime(job->event));
  }
}

void ZorAssignedSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_SPLIT_JOB job;
  int i;
  for( i = start; i < stop; i++ )
  {
    job = MArrayGet(*jobs, i);
    // A failed assignment leaves the forest unchanged and is not reported.
    ZorSplitForestTryEventAssign(forest, job->event, job->target);
  }
}

void ZorLinkSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_LINK_EVENTS_CONSTRAINT c;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT ei, ej;
  int i, g, n, lo, hi, d, p, q;
  for( i = start; i < stop; i++ )
  {
    c = (ZOR_LINK_EVENTS_CONSTRAINT) MArrayGet(*jobs, i)->constraint;
    for( g = 0; g < ZorLinkEventsConstraintEventGroupCount(c); g++ )
    {
      eg = ZorLinkEventsConstraintEventGroup(c, g);
      n = ZorEventGroupEventCount(eg);
      // lo and hi become the shortest and longest durations in the group. An empty group leaves lo
      // above hi, so nothing is tried.
      lo = INT_MAX, hi = 0;
      for( p = 0; p < n; p++ )
      {
        d = ZorEventDuration(ZorEventGroupEvent(eg, p));
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
      // First, every pair of equal duration is merged, shortest durations first. With durations 1,
      // 1 and 2, events 0 and 1 merge at d = 1, and d = 2 finds no pair.
      for( d = lo; d <= hi; d++ )
        for( p = 0; p < n; p++ )
          for( q = p + 1; q < n; q++ )
          {
            ei = ZorEventGroupEvent(eg, p);
            ej = ZorEventGroupEvent(eg, q);
            if( ZorEventDuration(ei) == d && ZorEventDuration(ej) == d )
              ZorSplitForestTryEventMerge(forest, ei, ej);
          }
      // When durations differ, each ordered pair of distinct events is tried as an assignment of
      // one into the other. Pairs whose target is shorter are refused at once. In the 1, 1, 2
      // example, the two short events already share a class, and each may go into the long one.
      if( lo != hi )
        for( p = 0; p < n; p++ )
          for( q = 0; q < n; q++ )
          {
            ei = ZorEventGroupEvent(eg, p);
            ej = ZorEventGroupEvent(eg, q);
            if( ei != ej )
              ZorSplitForestTryEventAssign(forest, ei, ej);
          }
    }
  }
}

void ZorSplitSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_SPLIT_EVENTS_CONSTRAINT c;
  ZOR_EVENT e;
  int i, k, d, D;
  std::vector<ZOR_EVENT> events;
  for( i = start; i < stop; i++ )
  {
    c = (ZOR_SPLIT_EVENTS_CONSTRAINT) MArrayGet(*jobs, i)->constraint;
    ZorConstraintEvents((ZOR_CONSTRAINT) c, events);
    for( k = 0; k < (int) events.size(); k++ )
    {
      e = events[k];
      D = ZorEventDuration(e);
      // The total amount goes to the constraint's [min, max]. Then every meet duration outside
      // [min duration, max duration] is forbidden with a 0..0 amount. With min duration 2, max
      // duration 3 and an event of duration 5, durations 1, 4 and 5 get amount zero.
      ZorSplitForestTryTotalAmount(forest, e,
        ZorSplitEventsConstraintMinAmount(c),
        ZorSplitEventsConstraintMaxAmount(c));
      for( d = 1; d < ZorSplitEventsConstraintMinDuration(c); d++ )
        ZorSplitForestTryDurnAmount(forest, e, d, 0, 0);
      for( d = ZorSplitEventsConstraintMaxDuration(c) + 1; d <= D; d++ )
        ZorSplitForestTryDurnAmount(forest, e, d, 0, 0);
    }
  }
}

/* one (event, job) pair of a distribute batch */
typedef struct {
  ZOR_EVENT event;
  ZOR_SPLIT_JOB job;
} ZOR_EVENT_JOB;

/* decreasing event duration, then decreasing event index */
static bool ZorEventJobDecreasingDurnLess(const ZOR_EVENT_JOB &a,
  const ZOR_EVENT_JOB &b)
{
  if( ZorEventDuration(a.event) != ZorEventDuration(b.event) )
    return ZorEventDuration(a.event) > ZorEventDuration(b.event);
  return ZorEventIndex(a.event) > ZorEventIndex(b.event);
}

void ZorDistributeSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  std::vector<ZOR_EVENT_JOB> pairs, kept;
  std::vector<ZOR_EVENT> events;
  ZOR_SPLIT_JOB job;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c;
  int i, k;
  for( i = start; i < stop; i++ )
  {
    job = MArrayGet(*jobs, i);
    ZorConstraintEvents(job->constraint, events);
    for( k = 0; k < (int) events.size(); k++ )
      pairs.push_back(ZOR_EVENT_JOB{events[k], job});
  }
  // stable_sort keeps batch order among equal keys. Because the key includes the event index,
  // copies of one event end up adjacent, with the earliest job first.
  std::stable_sort(pairs.begin(), pairs.end(), ZorEventJobDecreasingDurnLess);
  for( k = 0; k < (int) pairs.size(); k++ )
    if( kept.empty() || kept.back().event != pairs[k].event )
      kept.push_back(pairs[k]);
  for( k = 0; k < (int) kept.size(); k++ )
  {
    c = (ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT) kept[k].job->constraint;
    // Each kept event gets only the amount range its job sets for that job's duration.
    ZorSplitForestTryDurnAmount(forest, kept[k].event,
      ZorDistributeSplitEventsConstraintDuration(c),
      ZorDistributeSplitEventsConstraintMinimum(c),
      ZorDistributeSplitEventsConstraintMaximum(c));
  }
}

void ZorSpreadSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_SPREAD_EVENTS_CONSTRAINT c;
  ZOR_TIME_SPREAD ts;
  ZOR_LIMITED_TIME_GROUP ltg;
  int i, j, min, max;
  int64_t min_sum, max_sum;
  for( i = start; i < stop; i++ )
  {
    c = (ZOR_SPREAD_EVENTS_CONSTRAINT) MArrayGet(*jobs, i)->constraint;
    ts = ZorSpreadEventsConstraintTimeSpread(c);
    // Limits are summed in 64 bits so that large maxima cannot overflow before clamping.
    min_sum = max_sum = 0;
    for( j = 0; j < ZorTimeSpreadLimitedTimeGroupCount(ts); j++ )
    {
      ltg = ZorTimeSpreadLimitedTimeGroup(ts, j);
      min_sum += ZorLimitedTimeGroupMinimum(ltg);
      max_sum += ZorLimitedTimeGroupMaximum(ltg);
    }
    /* sums beyond the int range stand for no limit */
    if( min_sum > INT_MAX )
      min_sum = INT_MAX;
    if( max_sum > INT_MAX )
      max_sum = INT_MAX;
    // The minimum counts only when the time groups are disjoint. The maximum counts only when they
    // cover the whole cycle and the sum was not clamped. Example: disjoint groups covering the
    // cycle, with minima 1, 1 and maxima 2, 2, give min 2 and max 4.
    min = ZorTimeSpreadTimeGroupsDisjoint(ts) ? (int) min_sum : 0;
    if( ZorTimeSpreadCoversWholeCycle(ts) && max_sum != INT_MAX )
      max = (int) max_sum;
    else
    {
      max = INT_MAX;
      // With no usable minimum and no maximum the constraint asks nothing, so its event groups are
      // skipped.
      if( min <= 0 )
        continue;
    }
    // Each event group is spread separately, with the same bounds.
    for( j = 0; j < ZorSpreadEventsConstraintEventGroupCount(c); j++ )
      ZorSplitForestTrySpread(forest, ZorSpreadEventsConstraintEventGroup(c, j),
        min, max);
  }
}

void ZorDomainSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  ZOR_PREFER_TIMES_CONSTRAINT c;
  ZOR_TIME_GROUP tg;
  ZOR_EVENT e;
  int i, k, d, d0;
  std::vector<ZOR_EVENT> events;
  for( i = start; i < stop; i++ )
  {
    c = (ZOR_PREFER_TIMES_CONSTRAINT) MArrayGet(*jobs, i)->constraint;
    tg = ZorPreferTimesConstraintDomain(c);
    d0 = ZorPreferTimesConstraintDuration(c);
    ZorConstraintEvents((ZOR_CONSTRAINT) c, events);
    for( k = 0; k < (int) events.size(); k++ )
    {
      e = events[k];
      // A nonzero duration in the constraint limits only meets of that duration; zero means every
      // duration from 1 up to the event's.
      if( d0 != 0 )
        ZorSplitForestTryEventDomain(forest, e, tg, d0);
      else
        for( d = 1; d <= ZorEventDuration(e); d++ )
          ZorSplitForestTryEventDomain(forest, e, tg, d);
    }
  }
}

/* ==== Dispatchers ======================================================== */

void ZorSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest)
{
  // An empty range is a no-op. Otherwise the first job's tag selects the batch Try, which treats
  // every job in the range as that kind.
  if( start >= stop )
    return;
  switch( MArrayGet(*jobs, start)->tag )
  {
    case ZOR_SPLIT_JOB_AVOID_CLASHES:
      ZorAvoidClashesSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_PACK:
      ZorPackSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_PREASSIGNED:
      ZorPreassignedSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_ASSIGNED:
      ZorAssignedSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_LINK:
      ZorLinkSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_SPLIT:
      ZorSplitSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_DISTRIBUTE:
      ZorDistributeSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_SPREAD:
      ZorSpreadSplitJobTry(jobs, start, stop, forest);
      break;
    case ZOR_SPLIT_JOB_DOMAIN:
      ZorDomainSplitJobTry(jobs, start, stop, forest);
      break;
    default:
      MAssert(false, "ZorSplitJobTry given job of unknown type");
  }
}

void ZorSplitJobFree(ZOR_SPLIT_JOB job)
{
  switch( job->tag )
  {
    case ZOR_SPLIT_JOB_AVOID_CLASHES:
    case ZOR_SPLIT_JOB_PACK:
    case ZOR_SPLIT_JOB_PREASSIGNED:
    case ZOR_SPLIT_JOB_ASSIGNED:
    case ZOR_SPLIT_JOB_LINK:
    case ZOR_SPLIT_JOB_SPLIT:
    case ZOR_SPLIT_JOB_DISTRIBUTE:
    case ZOR_SPLIT_JOB_SPREAD:
    case ZOR_SPLIT_JOB_DOMAIN:
      /* the job record alone: a pack job's partition is not its own */
      free(job);
      break;
    default:
      MAssert(false, "ZorSplitJobFree given job of unknown type");
  }
}

static const char *ZorEventIdOrDash(ZOR_EVENT e)
{
  // Debug helpers: a NULL object and a NULL id both print as "-".
  return e != NULL && ZorEventId(e) != NULL ? ZorEventId(e) : "-";
}

static const char *ZorConstraintIdOrDash(ZOR_CONSTRAINT c)
{
  return c != NULL && ZorConstraintId(c) != NULL ? ZorConstraintId(c) : "-";
}

void ZorSplitJobDebug(ZOR_SPLIT_JOB job, int indent, FILE *fp)
{
  // The priority is printed through ZorCostShow with five decimals.
  double pr = ZorCostShow(job->priority);
  char *str;
  // Each tag prints its own line: constraint jobs show the constraint id, event jobs the event
  // ids, and a pack job with no event prints "(all)".
  switch( job->tag )
  {
    case ZOR_SPLIT_JOB_AVOID_CLASHES:
      fprintf(fp, "%*s[ %.5f Avoid Clashes Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    case ZOR_SPLIT_JOB_PACK:
      str = ZorPartitionShow(job->partition);
      fprintf(fp, "%*s[ %.5f Pack Split Job %s %s ]\n", indent, "", pr,
        job->event == NULL ? "(all)" : ZorEventIdOrDash(job->event), str);
      free(str);
      break;
    case ZOR_SPLIT_JOB_PREASSIGNED:
      fprintf(fp, "%*s[ %.5f Preassigned Split Job %s ]\n", indent, "", pr,
        ZorEventIdOrDash(job->event));
      break;
    case ZOR_SPLIT_JOB_ASSIGNED:
      fprintf(fp, "%*s[ %.5f Assigned Split Job %s -> %s ]\n", indent, "", pr,
        ZorEventIdOrDash(job->event), ZorEventIdOrDash(job->target));
      break;
    case ZOR_SPLIT_JOB_LINK:
      fprintf(fp, "%*s[ %.5f Link Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    case ZOR_SPLIT_JOB_SPLIT:
      fprintf(fp, "%*s[ %.5f Split Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    case ZOR_SPLIT_JOB_DISTRIBUTE:
      fprintf(fp, "%*s[ %.5f Distribute Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    case ZOR_SPLIT_JOB_SPREAD:
      fprintf(fp, "%*s[ %.5f Spread Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    case ZOR_SPLIT_JOB_DOMAIN:
      fprintf(fp, "%*s[ %.5f Domain Split Job %s ]\n", indent, "", pr,
        ZorConstraintIdOrDash(job->constraint));
      break;
    default:
      MAssert(false, "ZorSplitJobDebug given job of unknown type");
  }
}

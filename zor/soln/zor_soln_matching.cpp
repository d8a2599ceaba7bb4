/*
 * zor_soln_matching.cpp - the solution's side of the resource matching:
 * switching it on and off, the settings the meets and tasks read (weight,
 * type, the zero domain), the free list of the meets' supply chunks, the
 * matching marks, the operations that reach every meet, task or resource
 * record, and the defects, Hall sets, competitors and debug prints.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Switching the matching on and off                                        */
/*                                                                           */
/*****************************************************************************/

/* The cycle meets get their chunks first, in time order, so that the
   supply node of time t and resource r has index t * R + r whatever the
   order of the meets (workload demand relies on it). A meet's demand
   chunks are based on its root's supply chunks, and the root may come
   later in the list of meets, so every meet gets its chunks before any is
   based. */
void ZorSolnMatchingBegin(ZOR_SOLN soln)
{
  ZOR_MEET meet;
  int i;
  MAssert(soln->matching == NULL,
    "ZorSolnMatchingBegin: soln already has a matching");
  // The matching is made before any chunk because each chunk and node is created inside it. Its
  // weight comes from the stored solution weight, which survives End, so a later Begin reuses the
  // last weight set.
  soln->matching = ZorMatchingMake(soln);
  ZorMatchingSetWeight(soln->matching, soln->matching_weight);
  // A chunk is made only at a time whose cycle offset is 0, so a cycle meet covering several times
  // gets its chunks once, at its first time. For example, a cycle meet over times 4 and 5 is
  // reached at time 4 but skipped at time 5.
  for( i = 0; i < MArraySize(soln->time_to_cycle_meet); i++ )
    if( MArrayGet(soln->time_to_cycle_offset, i) == 0 )
      ZorMeetMatchingMakeChunks(MArrayGet(soln->time_to_cycle_meet, i));
  // An empty supply_chunks array marks a meet not yet given chunks, so the cycle meets handled
  // above are skipped and no meet gets chunks twice.
  MArrayForEach(soln->meets, meet, i)
    if( MArraySize(meet->supply_chunks) == 0 )
      ZorMeetMatchingMakeChunks(meet);
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingReset(MArrayGet(soln->meets, i));
  for( i = 0; i < MArraySize(soln->tasks); i++ )
    ZorTaskMatchingBegin(MArrayGet(soln->tasks, i));
}

/* The resource records go first: their workload demand monitors and
   demand chunks live in the matching too (their requirements stay). */
void ZorSolnMatchingEnd(ZOR_SOLN soln)
{
  int i;
  MAssert(soln->matching != NULL, "ZorSolnMatchingEnd: no matching");
  for( i = 0; i < MArraySize(soln->resources_in_soln); i++ )
    ZorResourceInSolnMatchingDropWorkloadDemand(
      MArrayGet(soln->resources_in_soln, i));
  for( i = 0; i < MArraySize(soln->tasks); i++ )
    ZorTaskMatchingEnd(MArrayGet(soln->tasks, i));
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingEnd(MArrayGet(soln->meets, i));
  // The matching is deleted only after every resource record, task and meet has let go of its
  // part. The free list is cleared next because its chunks were made in this matching, and a later
  // Begin would otherwise hand them out again.
  ZorMatchingDelete(soln->matching);
  soln->matching = NULL;
  MArrayClear(soln->matching_free_supply_chunks);
}

// Many functions below assert this, while Update, the marks and Debug quietly do nothing when it
// is false.
bool ZorSolnHasMatching(ZOR_SOLN soln)
{
  return soln->matching != NULL;
}

ZOR_MATCHING ZorSolnMatching(ZOR_SOLN soln)
{
  // NULL whenever the matching is off.
  return soln->matching;
}

void ZorSolnMatchingUpdate(ZOR_SOLN soln)
{
  // The returned count is discarded; the call is made only for its effect on the matching, and not
  // at all when the matching is off.
  if( soln->matching != NULL )
    ZorMatchingUnmatchedDemandNodeCount(soln->matching);
}

/*****************************************************************************/
/*                                                                           */
/*  Settings                                                                 */
/*                                                                           */
/*****************************************************************************/

void ZorSolnMatchingSetWeight(ZOR_SOLN soln, zor_cost weight)
{
  int i;
  MAssert(soln->matching != NULL, "ZorSolnMatchingSetWeight: no matching");
  // An unchanged weight returns at once, so no resource record or meet is touched.
  if( weight == soln->matching_weight )
    return;
  // The new weight reaches every resource record and meet before the solution field and the
  // matching itself are updated. Since this function asserts a matching, the weight can only
  // change while matching is on.
  for( i = 0; i < MArraySize(soln->resources_in_soln); i++ )
    ZorResourceInSolnMatchingSetWeight(MArrayGet(soln->resources_in_soln, i),
      weight);
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingSetWeight(MArrayGet(soln->meets, i), weight);
  soln->matching_weight = weight;
  ZorMatchingSetWeight(soln->matching, weight);
}

zor_cost ZorSolnMatchingWeight(ZOR_SOLN soln)
{
  // The field outlives the matching, but reading it is still only allowed while a matching exists.
  MAssert(soln->matching != NULL, "ZorSolnMatchingWeight: no matching");
  return soln->matching_weight;
}

zor_matching_type ZorSolnMatchingType(ZOR_SOLN soln)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingType: no matching");
  return soln->matching_type;
}

void ZorSolnMatchingSetType(ZOR_SOLN soln, zor_matching_type mt)
{
  int i;
  MAssert(soln->matching != NULL, "ZorSolnMatchingSetType: no matching");
  if( mt == soln->matching_type )
    return;
  // The type is stored before the resets run, so any reset that reads the solution's type sees the
  // new one. Every meet is reset before any task.
  soln->matching_type = mt;
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingReset(MArrayGet(soln->meets, i));
  for( i = 0; i < MArraySize(soln->tasks); i++ )
    ZorTaskMatchingReset(MArrayGet(soln->tasks, i));
}

/* The sum of the combined weights of c's constraints of one tag among the
   count constraints that get(i) gives. */
template <typename F>
static zor_cost ZorConstraintWeightSum(int count, F get, zor_constraint_tag tag)
{
  // get may be any callable from an index to a constraint. With count 0 the sum is 0. For example,
  // avoid clashes weights 5 and 3 plus one other tag's 10 give 8 for the avoid clashes tag.
  zor_cost res = 0;
  ZOR_CONSTRAINT c;
  int i;
  for( i = 0; i < count; i++ )
  {
    c = get(i);
    if( ZorConstraintTag(c) == tag )
      res += ZorConstraintCombinedWeight(c);
  }
  return res;
}

zor_cost ZorSolnMinMatchingWeight(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = soln->instance;
  ZOR_RESOURCE r;
  ZOR_EVENT_RESOURCE er;
  // res starts at 0 but is replaced by the first item's sum, since an all-positive set of sums
  // must not be capped by the starting 0. With no resources and no event resources, 0 is returned.
  zor_cost res = 0, w;
  bool first = true;
  int i;
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    // Resources count only their avoid clashes constraints, and event resources only their assign
    // resource ones. An item with none of them sums to 0, which pulls the minimum to 0; for
    // example, sums 4, 0 and 7 give 0.
    r = ZorInstanceResource(ins, i);
    w = ZorConstraintWeightSum(
      ZorResourceConstraintCount(r),
      [r](int j) { return ZorResourceConstraint(r, j); },
      ZOR_AVOID_CLASHES_CONSTRAINT_TAG);
    if( first || w < res )
      res = w;
    first = false;
  }
  for( i = 0; i < ZorInstanceEventResourceCount(ins); i++ )
  {
    er = ZorInstanceEventResource(ins, i);
    w = ZorConstraintWeightSum(
      ZorEventResourceConstraintCount(er),
      [er](int j) { return ZorEventResourceConstraint(er, j); },
      ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG);
    if( first || w < res )
      res = w;
    first = false;
  }
  return res;
}

MArray(int16_t) * ZorSolnMatchingZeroDomain(ZOR_SOLN soln)
{
  // Returns the solution's own array, not a copy, so callers share it. No matching is required
  // here.
  return &soln->matching_zero_domain;
}

/*****************************************************************************/
/*                                                                           */
/*  Supply chunks                                                            */
/*                                                                           */
/*****************************************************************************/

ZOR_MATCHING_SUPPLY_CHUNK ZorSolnMatchingMakeOrdinarySupplyChunk(ZOR_SOLN soln,
  ZOR_MEET meet)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  ZOR_INSTANCE ins = soln->instance;
  int i;
  MAssert(soln->matching != NULL,
    "ZorSolnMatchingMakeOrdinarySupplyChunk: no matching");
  // Chunks are reused last in, first out. A reused chunk keeps the nodes it was built with, one
  // per instance resource in instance order, so all chunks have the same shape.
  if( MArraySize(soln->matching_free_supply_chunks) > 0 )
    sc = MArrayRemoveLast(soln->matching_free_supply_chunks);
  else
  {
    sc = ZorMatchingSupplyChunkMake(soln->matching, meet);
    for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
      ZorMatchingSupplyNodeMake(sc, ZorInstanceResource(ins, i));
  }
  // Done on both paths, because a chunk from the free list carries a NULL impl.
  ZorMatchingSupplyChunkSetImpl(sc, meet);
  return sc;
}

/* A chunk on the free list belongs to no meet: the meet it came from may
   be reused or freed while the chunk waits. */
void ZorSolnMatchingAddOrdinarySupplyChunkToFreeList(ZOR_SOLN soln,
  ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  // A NULL impl is what the supply node debug print shows as "(no meet)", and what the Hall set
  // supply node query asserts against.
  ZorMatchingSupplyChunkSetImpl(sc, NULL);
  MArrayAddLast(soln->matching_free_supply_chunks, sc);
}

/*****************************************************************************/
/*                                                                           */
/*  Marks                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorSolnMatchingMarkBegin(ZOR_SOLN soln)
{
  // Both mark functions do nothing without a matching, so callers may bracket changes with them
  // whether matching is on or off. undo is passed through unchanged.
  if( soln->matching != NULL )
    ZorMatchingMarkBegin(soln->matching);
}

void ZorSolnMatchingMarkEnd(ZOR_SOLN soln, bool undo)
{
  if( soln->matching != NULL )
    ZorMatchingMarkEnd(soln->matching, undo);
}

/*****************************************************************************/
/*                                                                           */
/*  Demand monitors and workload requirements                                */
/*                                                                           */
/*****************************************************************************/

void ZorSolnMatchingAttachAllOrdinaryDemandMonitors(ZOR_SOLN soln)
{
  int i;
  // No matching is asserted here; each meet in turn decides what attaching and detaching mean.
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingAttachAllOrdinaryDemandMonitors(MArrayGet(soln->meets, i));
}

void ZorSolnMatchingDetachAllOrdinaryDemandMonitors(ZOR_SOLN soln)
{
  int i;
  for( i = 0; i < MArraySize(soln->meets); i++ )
    ZorMeetMatchingDetachAllOrdinaryDemandMonitors(MArrayGet(soln->meets, i));
}

static ZOR_RESOURCE_IN_SOLN ZorSolnMatchingResourceRecord(ZOR_SOLN soln,
  ZOR_RESOURCE r)
{
  // The record is found by the resource's index in the instance, so r must belong to this
  // solution's instance.
  return ZorSolnResourceInSoln(soln, ZorResourceInstanceIndex(r));
}

void ZorSolnMatchingBeginWorkloadRequirements(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  // These workload requirement functions only forward to the resource record; any order the record
  // needs between Begin, Add and End is its own to check.
  ZorResourceInSolnBeginWorkloadRequirements(
    ZorSolnMatchingResourceRecord(soln, r));
}

void ZorSolnMatchingAddWorkloadRequirement(ZOR_SOLN soln, ZOR_RESOURCE r,
  int num, ZOR_TIME_GROUP tg, ZOR_MONITOR originating_monitor)
{
  ZorResourceInSolnAddWorkloadRequirement(
    ZorSolnMatchingResourceRecord(soln, r), num, tg, originating_monitor);
}

void ZorSolnMatchingEndWorkloadRequirements(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZorResourceInSolnEndWorkloadRequirements(
    ZorSolnMatchingResourceRecord(soln, r));
}

int ZorSolnMatchingWorkloadRequirementCount(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  return ZorResourceInSolnWorkloadRequirementCount(
    ZorSolnMatchingResourceRecord(soln, r));
}

void ZorSolnMatchingWorkloadRequirement(ZOR_SOLN soln, ZOR_RESOURCE r, int i,
  int *num, ZOR_TIME_GROUP *tg, ZOR_MONITOR *originating_monitor)
{
  ZorResourceInSolnWorkloadRequirement(ZorSolnMatchingResourceRecord(soln, r),
    i, num, tg, originating_monitor);
}

/*****************************************************************************/
/*                                                                           */
/*  Defects, Hall sets and competitors                                       */
/*                                                                           */
/*****************************************************************************/

int ZorSolnMatchingDefectCount(ZOR_SOLN soln)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingDefectCount: no matching");
  // Defects are the unmatched demand nodes. ZorSolnMatchingDefect indexes that same list and
  // returns each node as its monitor.
  return ZorMatchingUnmatchedDemandNodeCount(soln->matching);
}

ZOR_MONITOR ZorSolnMatchingDefect(ZOR_SOLN soln, int i)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingDefect: no matching");
  return ZorMonitorOfDemandMonitor(
    ZorMatchingUnmatchedDemandNode(soln->matching, i));
}

int ZorSolnMatchingHallSetCount(ZOR_SOLN soln)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingHallSetCount: no matching");
  return ZorMatchingHallSetCount(soln->matching);
}

static ZOR_MATCHING_HALL_SET ZorSolnMatchingHallSet(ZOR_SOLN soln, int i)
{
  // Every public Hall set query goes through here, which gives all of them the no-matching
  // assertion.
  MAssert(soln->matching != NULL, "ZorSolnMatchingHallSet: no matching");
  return ZorMatchingHallSet(soln->matching, i);
}

int ZorSolnMatchingHallSetSupplyNodeCount(ZOR_SOLN soln, int i)
{
  return ZorMatchingHallSetSupplyNodeCount(ZorSolnMatchingHallSet(soln, i));
}

int ZorSolnMatchingHallSetDemandNodeCount(ZOR_SOLN soln, int i)
{
  return ZorMatchingHallSetDemandNodeCount(ZorSolnMatchingHallSet(soln, i));
}

ZOR_MONITOR ZorSolnMatchingHallSetDemandNode(ZOR_SOLN soln, int i, int j)
{
  // i picks the Hall set and j the demand node within it; the node comes back as its monitor.
  return ZorMonitorOfDemandMonitor(
    ZorMatchingHallSetDemandNode(ZorSolnMatchingHallSet(soln, i), j));
}

/* Every supply node of a solution's matching belongs to a meet's chunk. */
bool ZorSolnMatchingHallSetSupplyNodeIsOrdinary(ZOR_SOLN soln, int i, int j,
  ZOR_MEET *meet, int *offset, ZOR_RESOURCE *r)
{
  ZOR_MATCHING_SUPPLY_NODE sn;
  // The node's meet is the impl of its chunk. The offset is derived from the node's index within
  // the chunk, and the resource is the node's own impl. The function can only return true, since a
  // node without a meet fails the assertion.
  sn = ZorMatchingHallSetSupplyNode(ZorSolnMatchingHallSet(soln, i), j);
  *meet = (ZOR_MEET) ZorMatchingSupplyChunkImpl(ZorMatchingSupplyNodeChunk(sn));
  MAssert(*meet != NULL,
    "ZorSolnMatchingHallSetSupplyNodeIsOrdinary internal error");
  *offset = ZorMeetSupplyNodeOffset(*meet, ZorMatchingSupplyNodeIndex(sn));
  *r = (ZOR_RESOURCE) ZorMatchingSupplyNodeImpl(sn);
  return true;
}

void ZorSolnMatchingSetCompetitors(ZOR_SOLN soln, ZOR_MONITOR m)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingSetCompetitors: no matching");
  // Only an attached ordinary or workload demand monitor is accepted. Its demand node is handed to
  // the matching, and ZorSolnMatchingCompetitorCount and ZorSolnMatchingCompetitor then read the
  // result.
  MAssert(ZorMonitorTag(m) == ZOR_ORDINARY_DEMAND_MONITOR_TAG ||
      ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG,
    "ZorSolnMatchingSetCompetitors: m is not a demand monitor");
  MAssert(ZorMonitorAttachedToSoln(m),
    "ZorSolnMatchingSetCompetitors: m is not attached");
  ZorMatchingSetCompetitors(soln->matching, ZorDemandMonitorOfMonitor(m));
}

int ZorSolnMatchingCompetitorCount(ZOR_SOLN soln)
{
  MAssert(soln->matching != NULL,
    "ZorSolnMatchingCompetitorCount: no matching");
  return ZorMatchingCompetitorCount(soln->matching);
}

ZOR_MONITOR ZorSolnMatchingCompetitor(ZOR_SOLN soln, int i)
{
  MAssert(soln->matching != NULL, "ZorSolnMatchingCompetitor: no matching");
  return ZorMonitorOfDemandMonitor(ZorMatchingCompetitor(soln->matching, i));
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

/* A supply node as resource and time (of a cycle meet) or resource, event
   and offset (of any other meet). */
static void ZorSolnMatchingSupplyNodeDebug(ZOR_MATCHING_SUPPLY_NODE sn,
  int verbosity, int indent, FILE *fp)
{
  ZOR_RESOURCE r = (ZOR_RESOURCE) ZorMatchingSupplyNodeImpl(sn);
  ZOR_MEET meet;
  ZOR_EVENT e;
  ZOR_TIME t;
  const char *rid, *id;
  int offset;
  // Nothing is printed below verbosity 1. A negative indent prints the node inline, with neither
  // leading spaces nor a trailing newline.
  if( verbosity < 1 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  // A missing resource or id prints as "-".
  rid = r != NULL && ZorResourceId(r) != NULL ? ZorResourceId(r) : "-";
  meet = (ZOR_MEET) ZorMatchingSupplyChunkImpl(ZorMatchingSupplyNodeChunk(sn));
  if( meet == NULL )
    fprintf(fp, "[ %s:(no meet) ]", rid);
  else
  {
    offset = ZorMeetSupplyNodeOffset(meet, ZorMatchingSupplyNodeIndex(sn));
    // A cycle meet prints a time: its assigned time index plus the offset. For example, index 10
    // and offset 2 print the id of time 12. Any other meet prints its event id and "+offset", with
    // "~" for a meet that has no event.
    if( ZorMeetIsCycleMeet(meet) )
    {
      t = ZorInstanceTime(ZorSolnInstance(ZorMeetSoln(meet)),
        ZorMeetAssignedTimeIndex(meet) + offset);
      id = ZorTimeId(t) != NULL ? ZorTimeId(t) : "-";
      fprintf(fp, "[ %s:%s ]", rid, id);
    }
    else
    {
      e = ZorMeetEvent(meet);
      id = e == NULL ? "~" : ZorEventId(e) != NULL ? ZorEventId(e) : "-";
      fprintf(fp, "[ %s:%s+%d ]", rid, id, offset);
    }
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

static void ZorSolnMatchingDemandNodeDebug(ZOR_DEMAND_MONITOR dn, int verbosity,
  int indent, FILE *fp)
{
  // A demand node is printed as its monitor.
  ZorMonitorDebug(ZorMonitorOfDemandMonitor(dn), verbosity, indent, fp);
}

void ZorSolnMatchingDebug(ZOR_SOLN soln, int verbosity, int indent, FILE *fp)
{
  if( soln->matching == NULL )
    return;
  // The matching is updated before printing, so the printed state is current. Without a matching
  // this prints nothing, and does not assert.
  ZorSolnMatchingUpdate(soln);
  ZorMatchingDebug(soln->matching, &ZorSolnMatchingSupplyNodeDebug,
    &ZorSolnMatchingDemandNodeDebug, verbosity, indent, fp);
}

void ZorSolnMatchingHallSetsDebug(ZOR_SOLN soln, int verbosity, int indent,
  FILE *fp)
{
  int i, n;
  MAssert(soln->matching != NULL, "ZorSolnMatchingHallSetsDebug: no matching");
  // Unlike ZorSolnMatchingDebug, this asserts a matching, and prints nothing at verbosity 0 or
  // below or with a negative indent. Each Hall set is printed at indent plus 2 between the header
  // line and the closing bracket.
  if( verbosity <= 0 || indent < 0 )
    return;
  n = ZorMatchingHallSetCount(soln->matching);
  fprintf(fp, "%*s[ %d Hall Sets:\n", indent, "", n);
  for( i = 0; i < n; i++ )
    ZorMatchingHallSetDebug(ZorMatchingHallSet(soln->matching, i),
      &ZorSolnMatchingSupplyNodeDebug, &ZorSolnMatchingDemandNodeDebug,
      verbosity, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

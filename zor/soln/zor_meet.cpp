/*
 * zor_meet.cpp - meets: blocks of consecutive times of one event (or of
 * no event), assigned to target meets at offsets. The solution's cycle
 * meets stand for the times, so assigning a time is moving a meet into a
 * cycle meet. Every change passes through a kernel operation, which logs
 * itself while a mark is open and has an undo twin.
 *
 * Tasks, nodes, zones and the resource matching hang off meets too. While
 * the solution has a matching, a meet holds one supply chunk and one
 * demand chunk per unit of its duration, and keeps its demand chunks'
 * bases and domains in step with its chain of targets and its domain.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_node_i.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The resource matching                                                    */
/*                                                                           */
/*****************************************************************************/

/* Whether meet's demand chunks offer the supply of its root meet (matching
   types 1 and 3) rather than that of its own domain's times. */
static bool ZorMeetDemandChunksFollowRoot(ZOR_MEET meet)
{
  // A meet with no demand chunks has nothing to follow, so the answer is false whatever the
  // matching type. Demand chunks exist only between ZorMeetMatchingBegin and ZorMeetMatchingEnd,
  // which run only while the solution has a matching.
  if( MArraySize(meet->demand_chunks) == 0 )
    return false;
  // Types 1 and 3 offer the root meet's supply and types 0 and 2 offer the meet's own times. Any
  // other type value is an internal error.
  switch( meet->soln->matching_type )
  {
    case ZOR_MATCHING_ROOT_MEET_OWN_TASK:
    case ZOR_MATCHING_ROOT_MEET_ROOT_TASK:
      return true;
    case ZOR_MATCHING_OWN_MEET_OWN_TASK:
    case ZOR_MATCHING_OWN_MEET_ROOT_TASK:
      return false;
    default:
      MAssert(false, "ZorMeetMatchingReset internal error");
      return false;
  }
}

/* The demand chunks of meet, lying at offset in root, and of every meet
   below it, are based on root's supply chunks. */
static void ZorMeetChangeDemandChunkBases(ZOR_MEET meet, ZOR_MEET root,
  int offset)
{
  // Works down from meet, carrying its offset in root, so that each descendant's chunks line up
  // with the root's supply chunks at the descendant's own absolute offset.
  ZOR_MEET child;
  int i;
  // A meet's chunks must fit inside the root's supply chunks, one per unit of duration.
  // ZorMeetMoveCheck keeps offset + duration within the target's duration at each step, which
  // makes this hold up the chain.
  MAssert(offset + MArraySize(meet->demand_chunks) <=
      MArraySize(root->supply_chunks),
    "ZorMeetChangeDemandChunkBases internal error");
  // Only the bases change here: the increment and the zero domain that ZorMeetMatchingReset gave
  // root-following chunks stay as they were.
  for( i = 0; i < MArraySize(meet->demand_chunks); i++ )
    ZorMatchingDemandChunkSetBase(MArrayGet(meet->demand_chunks, i),
      ZorMatchingSupplyChunkBase(MArrayGet(root->supply_chunks, offset + i)));
  // A child's offset in root is its parent's offset plus its own target offset. For example, a
  // meet at offset 2 in root with a child at offset 1 puts the child's chunk 0 on root's supply
  // chunk 3.
  MArrayForEach(meet->assigned_meets, child, i)
    ZorMeetChangeDemandChunkBases(child, root, offset + child->target_offset);
}

/* Every demand chunk of meet offers the starting times of tg (NULL: the
   zero domain). */
static void ZorMeetSetDemandChunkDomains(ZOR_MEET meet, ZOR_TIME_GROUP tg,
  int change_type)
{
  ZOR_MATCHING_DOMAIN domain;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i;
  // NULL stands for the solution's shared zero domain rather than an empty pointer, so every chunk
  // always has a domain to read.
  domain = tg == NULL ? &meet->soln->matching_zero_domain :
                        ZorTimeGroupTimeIndexes(tg);
  // The time group is recorded even when no chunk's domain pointer changes, so demand_chunk_domain
  // always names what the chunks were last told.
  meet->demand_chunk_domain = tg;
  // A chunk whose domain pointer is already this one is skipped, which saves the matching from
  // marking its nodes unmatched for no change.
  MArrayForEach(meet->demand_chunks, dc, i)
    if( ZorMatchingDemandChunkDomain(dc) != domain )
      ZorMatchingDemandChunkSetDomain(dc, domain, change_type);
}

// Makes one supply chunk and one demand chunk per unit of duration. The demand chunks start with
// base 0, increment 0 and the zero domain; ZorMeetMatchingReset gives them their real values.
void ZorMeetMatchingMakeChunks(ZOR_MEET meet)
{
  ZOR_SOLN soln = meet->soln;
  int i;
  // Supply chunks come from the solution, possibly from its free list, so their bases need not
  // rise with i.
  for( i = 0; i < meet->duration; i++ )
    MArrayAddLast(meet->supply_chunks,
      ZorSolnMatchingMakeOrdinarySupplyChunk(soln, meet));
  for( i = 0; i < meet->duration; i++ )
    MArrayAddLast(meet->demand_chunks,
      ZorMatchingDemandChunkMake(soln->matching, NULL, 0, 0,
        &soln->matching_zero_domain));
  // NULL agrees with the zero domain the new demand chunks were given.
  meet->demand_chunk_domain = NULL;
}

// The chunks must exist before the reset. For a meet with no target, the reset bases the chunks on
// the meet's own supply chunks, just made.
void ZorMeetMatchingBegin(ZOR_MEET meet)
{
  ZorMeetMatchingMakeChunks(meet);
  ZorMeetMatchingReset(meet);
}

// Empties both chunk arrays, so ZorMeetDemandChunksFollowRoot and ZorMeetMatchingReset treat the
// meet as having no matching part afterwards.
void ZorMeetMatchingEnd(ZOR_MEET meet)
{
  // Each demand chunk is deleted in the matching, which also deletes its nodes' records there.
  while( MArraySize(meet->demand_chunks) > 0 )
    ZorMatchingDemandChunkDelete(MArrayRemoveLast(meet->demand_chunks));
  // Supply chunks are not deleted but go back to the solution's free list for reuse by a later
  // meet.
  while( MArraySize(meet->supply_chunks) > 0 )
    ZorSolnMatchingAddOrdinarySupplyChunkToFreeList(meet->soln,
      MArrayRemoveLast(meet->supply_chunks));
  meet->demand_chunk_domain = NULL;
}

/* Chunks that follow the root depend only on the chain of targets, so
   they are based there whatever the meet's domain; chunks of the meet's
   own times need an explicit domain. */
void ZorMeetMatchingReset(ZOR_MEET meet)
{
  ZOR_MEET root;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i, offset, r;
  // A meet without chunks has no matching part to reset.
  if( MArraySize(meet->demand_chunks) == 0 )
    return;
  // The resource count r is every chunk's increment: the offers are base + r*t + x for each time t
  // of the chunk domain and each resource index x of a node's domain.
  r = ZorInstanceResourceCount(ZorSolnInstance(meet->soln));
  if( ZorMeetDemandChunksFollowRoot(meet) )
  {
    // offset is the meet's absolute position in its root. The assert below needs it, plus the
    // meet's duration, to stay within the root's supply chunks.
    root = ZorMeetRoot(meet, &offset);
    MAssert(offset + MArraySize(meet->demand_chunks) <=
        MArraySize(root->supply_chunks),
      "ZorMeetMatchingReset internal error");
    MArrayForEach(meet->demand_chunks, dc, i)
    {
      // Chunk i takes the base of the root's supply chunk at offset + i. Descendants are not
      // touched here; ZorMeetChangeDemandChunkBases handles them when the chain changes.
      ZorMatchingDemandChunkSetBase(dc,
        ZorMatchingSupplyChunkBase(MArrayGet(root->supply_chunks, offset + i)));
      ZorMatchingDemandChunkSetIncrement(dc, r);
    }
    // Root-following chunks take the zero domain. CHANGED is passed because the previous domain is
    // not compared.
    ZorMeetSetDemandChunkDomains(meet, NULL, ZOR_MATCHING_DOMAIN_CHANGED);
  }
  else if( meet->domain != NULL )
  {
    // In this branch base i*r with increment r puts resource x at domain time t on node i*r + r*t
    // + x = r*(t+i) + x. For example, with r = 10, chunk 1, t = 5 and x = 3, that is node 63.
    MArrayForEach(meet->demand_chunks, dc, i)
    {
      ZorMatchingDemandChunkSetBase(dc, i * r);
      ZorMatchingDemandChunkSetIncrement(dc, r);
    }
    // With an automatic domain (NULL) and own-times chunks, neither branch runs and the chunks
    // keep whatever base, increment and domain they had.
    ZorMeetSetDemandChunkDomains(meet, meet->domain,
      ZOR_MATCHING_DOMAIN_CHANGED);
  }
}

ZOR_MATCHING_DEMAND_CHUNK ZorMeetDemandChunk(ZOR_MEET meet, int offset)
{
  // offset must lie in 0 .. duration-1, since there is one demand chunk per unit of duration.
  return MArrayGet(meet->demand_chunks, offset);
}

/* The chunks of a meet need not lie in index order (they come from the
   free list), so the one holding the node is searched for. */
int ZorMeetSupplyNodeOffset(ZOR_MEET meet, int supply_node_index)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  int i, base;
  // Returns the position of the chunk, not its base. For example, chunks at positions 0 and 1 with
  // bases 40 and 10 and five nodes each put index 12 at position 1, since 10 <= 12 < 15.
  MArrayForEachReverse(meet->supply_chunks, sc, i)
  {
    base = ZorMatchingSupplyChunkBase(sc);
    if( base <= supply_node_index &&
      supply_node_index < base + ZorMatchingSupplyChunkSupplyNodeCount(sc) )
      return i;
  }
  // An index outside every chunk of the meet is an internal error. -1 is returned only after the
  // assert.
  MAssert(false, "ZorMeetSupplyNodeOffset internal error 2");
  return -1;
}

void ZorMeetMatchingAttachAllOrdinaryDemandMonitors(ZOR_MEET meet)
{
  ZOR_TASK task;
  int i;
  // Attaching is per task: each task attaches the ordinary demand monitors it holds.
  MArrayForEach(meet->tasks, task, i)
    ZorTaskMatchingAttachAllOrdinaryDemandMonitors(task);
}

void ZorMeetMatchingDetachAllOrdinaryDemandMonitors(ZOR_MEET meet)
{
  ZOR_TASK task;
  int i;
  // Mirrors the attach above, task by task.
  MArrayForEach(meet->tasks, task, i)
    ZorTaskMatchingDetachAllOrdinaryDemandMonitors(task);
}

void ZorMeetMatchingSetWeight(ZOR_MEET meet, zor_cost weight)
{
  ZOR_TASK task;
  int i;
  // The weight reaches the matching only through each task's demand monitors.
  MArrayForEach(meet->tasks, task, i)
    ZorTaskMatchingSetWeight(task, weight);
}

/*****************************************************************************/
/*                                                                           */
/*  The solution's list of meets                                             */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddMeet(ZOR_SOLN soln, ZOR_MEET meet)
{
  // soln_index is always the meet's position in soln->meets, which lets ZorSolnDeleteMeet remove
  // it without a search.
  meet->soln = soln;
  meet->soln_index = MArraySize(soln->meets);
  MArrayAddLast(soln->meets, meet);
}

void ZorSolnDeleteMeet(ZOR_SOLN soln, ZOR_MEET meet)
{
  // The assert checks that the stored index really points back at this meet before anything is
  // removed.
  int pos = meet->soln_index;
  MAssert(pos >= 0 && pos < MArraySize(soln->meets) &&
      MArrayGet(soln->meets, pos) == meet,
    "ZorSolnDeleteMeet internal error");
  // The fast removal does not keep the order of soln->meets.
  MArrayRemoveFast(soln->meets, pos);
  // Whatever record now lies at pos gets its index corrected. When pos was the last slot, nothing
  // lies there.
  if( pos < MArraySize(soln->meets) )
    MArrayGet(soln->meets, pos)->soln_index = pos;
  // -1 marks the meet as not in the solution's list.
  meet->soln_index = -1;
}

/*****************************************************************************/
/*                                                                           */
/*  Internal record operations                                               */
/*                                                                           */
/*****************************************************************************/

void ZorMeetSetSoln(ZOR_MEET meet, ZOR_SOLN soln)
{
  meet->soln = soln;
}

void ZorMeetSetSolnIndex(ZOR_MEET meet, int soln_index)
{
  meet->soln_index = soln_index;
}

void ZorMeetReferenceCountIncrement(ZOR_MEET meet)
{
  // ZorMeetDoAdd takes one count for the meet's presence in the solution, and ZorMeetUnAdd gives
  // it back.
  meet->reference_count++;
}

void ZorMeetReferenceCountDecrement(ZOR_MEET meet)
{
  MAssert(meet->reference_count > 0,
    "ZorMeetReferenceCountDecrement internal error");
  // At zero the record goes to the solution's free list rather than being freed, so ZorMeetMake
  // can reuse it.
  if( --meet->reference_count == 0 )
    ZorSolnAddMeetToFreeList(meet->soln, meet);
}

int ZorMeetReferenceCount(ZOR_MEET meet)
{
  return meet->reference_count;
}

/* A new record with empty arrays, never taken from the free list. */
ZOR_MEET ZorMeetDoMake(void)
{
  // calloc zeroes every scalar and pointer field. Only the arrays need initializing here.
  ZOR_MEET meet = (ZOR_MEET) calloc(1, sizeof(*meet));
  MAssert(meet != NULL, "ZorMeetMake: out of memory");
  MArrayInit(meet->assigned_meets);
  MArrayInit(meet->meet_bounds);
  MArrayInit(meet->tasks);
  MArrayInit(meet->zones);
  MArrayInit(meet->supply_chunks);
  MArrayInit(meet->demand_chunks);
  return meet;
}

// Releases the arrays and the record. It is the only place a meet record is given back to the
// allocator.
void ZorMeetUnMake(ZOR_MEET meet)
{
  MArrayFree(meet->assigned_meets);
  MArrayFree(meet->meet_bounds);
  MArrayFree(meet->tasks);
  MArrayFree(meet->zones);
  MArrayFree(meet->supply_chunks);
  MArrayFree(meet->demand_chunks);
  free(meet);
}

/* With matching types 0 and 2 the demand chunks offer the starting times
   of the meet's domain, so they follow it. */
void ZorMeetDoSetDomain(ZOR_MEET meet, ZOR_TIME_GROUP tg)
{
  // The old domain is kept to classify the change for the matching.
  ZOR_TIME_GROUP old = meet->domain;
  meet->domain = tg;
  // Chunks are updated only when they exist, the new domain is explicit (non-NULL) and it is a
  // different group. Switching to an automatic domain leaves the chunks as they were.
  if( MArraySize(meet->demand_chunks) > 0 && tg != NULL && tg != old )
    switch( meet->soln->matching_type )
    {
      case ZOR_MATCHING_OWN_MEET_OWN_TASK:
      case ZOR_MATCHING_OWN_MEET_ROOT_TASK:
        // Subset is tested first, so two different groups with the same times count as SHRANK.
        // Coming from an automatic domain, nothing can be compared, so CHANGED is used.
        ZorMeetSetDemandChunkDomains(meet, tg,
          old == NULL                   ? ZOR_MATCHING_DOMAIN_CHANGED :
            ZorTimeGroupSubset(tg, old) ? ZOR_MATCHING_DOMAIN_SHRANK :
            ZorTimeGroupSubset(old, tg) ? ZOR_MATCHING_DOMAIN_GREW :
                                          ZOR_MATCHING_DOMAIN_CHANGED);
        break;
      // Root-following types take their offers from the chain of targets, not from the domain.
      default:
        break;
    }
}

void ZorMeetSetAssignedTimeIndexAndDomain(ZOR_MEET meet, ZOR_TIME t)
{
  // Gives a meet a time of its own and the singleton domain of that time; ZorMeetIsCycleMeet tests
  // for such a meet.
  meet->assigned_time_index = ZorTimeIndex(t);
  ZorMeetDoSetDomain(meet, ZorTimeSingletonTimeGroup(t));
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel add and delete                                                    */
/*                                                                           */
/*****************************************************************************/

/* The steps of a meet add before its log. */
static void ZorMeetDoAdd(ZOR_MEET meet, ZOR_SOLN soln, int duration,
  ZOR_EVENT e)
{
  int i;
  // Balanced by the decrement at the end of ZorMeetUnAdd. ZorMeetMake zeroes the count before the
  // first add.
  meet->reference_count++;
  meet->back = NULL;
  meet->visit_num = 0;
  // Joins the solution's list before the matching part is made, and meet->soln is set there before
  // anything below reads it.
  ZorSolnAddMeet(soln, meet);
  meet->duration = duration;
  meet->demand = 0;
  MArrayClear(meet->assigned_meets);
  meet->target_meet = NULL;
  meet->target_offset = -1;
  meet->target_index = -1;
  meet->assigned_time_index = -1;
  meet->fixed = false;
  MArrayClear(meet->meet_bounds);
  // New meets start with the full time group as an explicit domain, not an automatic one.
  meet->domain = ZorInstanceFullTimeGroup(ZorSolnInstance(soln));
  MArrayClear(meet->tasks);
  meet->node = NULL;
  meet->node_index = -1;
  MArrayClear(meet->zones);
  // One empty zone slot per unit of duration, matching what ZorMeetOffsetZone indexes.
  for( i = 0; i < duration; i++ )
    MArrayAddLast(meet->zones, (ZOR_ZONE) NULL);
  // Both chunk arrays start empty, so ZorMeetMatchingBegin builds them from nothing even on a
  // record reused from the free list.
  MArrayClear(meet->supply_chunks);
  MArrayClear(meet->demand_chunks);
  meet->demand_chunk_domain = NULL;
  // With no target yet, the reset inside makes the meet its own root (offset 0) or uses the full
  // domain just set, depending on the type.
  if( soln->matching != NULL )
    ZorMeetMatchingBegin(meet);
  if( e != NULL )
  {
    meet->event_in_soln = ZorSolnEventInSoln(soln, ZorEventIndex(e));
    ZorEventInSolnAddMeet(meet->event_in_soln, meet);
  }
  else
    meet->event_in_soln = NULL;
  // The flag spares ZorMeetIsPreassigned from reading the event for most meets.
  meet->time_preassigned = e != NULL && ZorEventPreassignedTime(e) != NULL;
  meet->copy = NULL;
}

/* The steps of a meet delete after its log. */
static void ZorMeetUnAdd(ZOR_MEET meet)
{
  // The matching part is removed first, while the meet is still in the solution's list and its
  // event record.
  if( meet->soln->matching != NULL )
    ZorMeetMatchingEnd(meet);
  if( meet->event_in_soln != NULL )
    ZorEventInSolnDeleteMeet(meet->event_in_soln, meet);
  ZorSolnDeleteMeet(meet->soln, meet);
  // The decrement comes last because it may put the record on the free list.
  ZorMeetReferenceCountDecrement(meet);
}

void ZorMeetKernelAdd(ZOR_MEET meet, ZOR_SOLN soln, int duration, ZOR_EVENT e)
{
  // The record is set up before the operation is logged.
  ZorMeetDoAdd(meet, soln, duration, e);
  ZorSolnOpMeetAdd(soln, meet, duration, e);
}

void ZorMeetKernelAddUndo(ZOR_MEET meet)
{
  ZorMeetUnAdd(meet);
}

void ZorMeetKernelDelete(ZOR_MEET meet)
{
  // The operation is logged before ZorMeetUnAdd, while the duration and event can still be read
  // from the meet.
  ZorSolnOpMeetDelete(meet->soln, meet, meet->duration, ZorMeetEvent(meet));
  ZorMeetUnAdd(meet);
}

/* The record kept the domain it had when it was deleted (automatic or
   explicit), and that domain comes back with it. */
void ZorMeetKernelDeleteUndo(ZOR_MEET meet, ZOR_SOLN soln, int duration,
  ZOR_EVENT e)
{
  // ZorMeetDoAdd resets the domain to the full time group, so the deleted meet's domain is saved
  // here and put back afterwards.
  ZOR_TIME_GROUP domain = meet->domain;
  ZorMeetDoAdd(meet, soln, duration, e);
  meet->domain = domain;
  // The matching part built inside ZorMeetDoAdd used the full domain, so it is reset against the
  // restored one.
  if( soln->matching != NULL )
    ZorMeetMatchingReset(meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_MEET ZorMeetMake(ZOR_SOLN soln, int duration, ZOR_EVENT e)
{
  ZOR_MEET meet;
  ZOR_TIME t;
  ZOR_MEET_BOUND mb;
  // A duration below 1 would leave the meet with no zones or chunks.
  MAssert(duration >= 1, "ZorMeetMake: invalid duration (%d)", duration);
  MAssert(soln != NULL, "ZorMeetMake: soln parameter is NULL");
  // A record from the free list keeps its arrays' storage; ZorMeetDoAdd clears their contents.
  meet = ZorSolnGetMeetFromFreeList(soln);
  if( meet == NULL )
    meet = ZorMeetDoMake();
  // Zero here so that the increment in ZorMeetDoAdd leaves exactly one count.
  meet->reference_count = 0;
  ZorMeetKernelAdd(meet, soln, duration, e);
  // A preassigned time becomes a meet bound on the singleton group of that time, added after the
  // kernel add so that it goes through its own operation.
  if( e != NULL && (t = ZorEventPreassignedTime(e)) != NULL )
  {
    mb = ZorMeetBoundMake(soln, false, ZorTimeSingletonTimeGroup(t));
    ZorMeetAddMeetBound(meet, mb);
  }
  return meet;
}

void ZorMeetDelete(ZOR_MEET meet)
{
  ZOR_MEET child;
  // The steps below empty each link in turn, each through its own operation, so that the final
  // kernel delete finds a meet with no tasks, target, children, bounds or node.
  if( meet->back != NULL )
    ZorMeetKernelSetBack(meet, NULL);
  // Each pass deletes the last task, and the delete removes it from meet->tasks, so the loop
  // shrinks the array to empty.
  while( MArraySize(meet->tasks) > 0 )
    ZorTaskDelete(MArrayLast(meet->tasks));
  // A fixed meet cannot move, so it is unfixed before it is unassigned.
  if( meet->fixed )
    ZorMeetKernelAssignUnFix(meet);
  if( meet->target_meet != NULL )
    ZorMeetMove(meet, NULL, -1);
  while( MArraySize(meet->assigned_meets) > 0 )
  {
    child = MArrayLast(meet->assigned_meets);
    // A fixed child would fail the move check, so it is unfixed first.
    if( child->fixed )
      ZorMeetKernelAssignUnFix(child);
    // The move check for NULL succeeds here: the child is not fixed, has a target, and cannot be a
    // cycle meet because it has one.
    MAssert(ZorMeetMove(child, NULL, -1), "ZorMeetDelete internal error");
  }
  // Each successful delete removes the first bound, so the loop ends when the array is empty.
  while( MArraySize(meet->meet_bounds) > 0 )
    MAssert(ZorMeetDeleteMeetBound(meet, MArrayFirst(meet->meet_bounds)),
      "ZorMeetDelete internal error (meet bound)");
  if( meet->node != NULL )
    MAssert(ZorNodeDeleteMeet(meet->node, meet),
      "ZorMeetDelete internal error (node)");
  // By now the meet holds only its own record, event link and matching part, which the kernel
  // delete removes.
  ZorMeetKernelDelete(meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorMeetSoln(ZOR_MEET meet)
{
  return meet->soln;
}

int ZorMeetSolnIndex(ZOR_MEET meet)
{
  return meet->soln_index;
}

int ZorMeetDuration(ZOR_MEET meet)
{
  return meet->duration;
}

int ZorMeetDemand(ZOR_MEET meet)
{
  return meet->demand;
}

ZOR_EVENT ZorMeetEvent(ZOR_MEET meet)
{
  // A meet with no event (such as a cycle meet or a meet made with e NULL) gives NULL.
  return meet->event_in_soln == NULL ? NULL :
                                       ZorEventInSolnEvent(meet->event_in_soln);
}

ZOR_EVENT_IN_SOLN ZorMeetEventInSoln(ZOR_MEET meet)
{
  return meet->event_in_soln;
}

/* Most meets have no preassigned time, and their flag says so without
   the event being read. */
bool ZorMeetIsPreassigned(ZOR_MEET meet, ZOR_TIME *time)
{
  ZOR_TIME t = NULL;
  if( meet->time_preassigned )
    t = ZorEventPreassignedTime(ZorMeetEvent(meet));
  if( time != NULL )
    *time = t;
  return t != NULL;
}

int ZorMeetAssignedDuration(ZOR_MEET meet)
{
  // Assignment is all or nothing: either the whole duration is assigned or none of it.
  return meet->target_meet != NULL ? meet->duration : 0;
}

ZOR_MEET ZorMeetAsst(ZOR_MEET meet)
{
  return meet->target_meet;
}

int ZorMeetAsstOffset(ZOR_MEET meet)
{
  return meet->target_offset;
}

int ZorMeetAssignedToCount(ZOR_MEET meet)
{
  return MArraySize(meet->assigned_meets);
}

ZOR_MEET ZorMeetAssignedTo(ZOR_MEET meet, int i)
{
  return MArrayGet(meet->assigned_meets, i);
}

int ZorMeetAssignedTimeIndex(ZOR_MEET meet)
{
  return meet->assigned_time_index;
}

ZOR_TIME ZorMeetAsstTime(ZOR_MEET meet)
{
  // -1 means no time, either because the meet is unassigned or because its chain does not end at a
  // cycle meet.
  return meet->assigned_time_index == -1 ?
    NULL :
    ZorInstanceTime(ZorSolnInstance(meet->soln), meet->assigned_time_index);
}

bool ZorMeetIsCycleMeet(ZOR_MEET meet)
{
  // A cycle meet is a root meet that holds a time of its own. Every other meet with a time gets it
  // from its target.
  return meet->target_meet == NULL && meet->assigned_time_index != -1;
}

ZOR_TIME_GROUP ZorMeetDomain(ZOR_MEET meet)
{
  return meet->domain;
}

ZOR_NODE ZorMeetNode(ZOR_MEET meet)
{
  return meet->node;
}

int ZorMeetNodeIndex(ZOR_MEET meet)
{
  return meet->node_index;
}

int ZorMeetTaskCount(ZOR_MEET meet)
{
  return MArraySize(meet->tasks);
}

ZOR_TASK ZorMeetTask(ZOR_MEET meet, int i)
{
  return MArrayGet(meet->tasks, i);
}

bool ZorMeetAssignIsFixed(ZOR_MEET meet)
{
  return meet->fixed;
}

void *ZorMeetBack(ZOR_MEET meet)
{
  return meet->back;
}

int ZorMeetVisitNum(ZOR_MEET meet)
{
  return meet->visit_num;
}

/*****************************************************************************/
/*                                                                           */
/*  Visits and the back pointer                                              */
/*                                                                           */
/*****************************************************************************/

void ZorMeetSetVisitNum(ZOR_MEET meet, int num)
{
  meet->visit_num = num;
}

void ZorMeetVisit(ZOR_MEET meet)
{
  // Visiting stamps the solution's current global visit number.
  meet->visit_num = ZorSolnGlobalVisitNum(meet->soln);
}

void ZorMeetUnVisit(ZOR_MEET meet)
{
  // Sets the stamp one below the global number. For example, with the global number at 7 the stamp
  // is 6, so ZorMeetVisited gives false with slack 0 and true with slack 1.
  meet->visit_num = ZorSolnGlobalVisitNum(meet->soln) - 1;
}

bool ZorMeetVisited(ZOR_MEET meet, int slack)
{
  // With slack 0 a meet counts as visited only when stamped with the current number; larger slacks
  // also accept that many earlier numbers.
  return ZorSolnGlobalVisitNum(meet->soln) - meet->visit_num <= slack;
}

void ZorMeetSetBack(ZOR_MEET meet, void *back)
{
  ZorMeetKernelSetBack(meet, back);
}

void ZorMeetKernelSetBack(ZOR_MEET meet, void *back)
{
  // The old and new back pointers are logged before the assignment, so the undo can restore the
  // old one.
  ZorSolnOpMeetSetBack(meet->soln, meet, meet->back, back);
  meet->back = back;
}

void ZorMeetKernelSetBackUndo(ZOR_MEET meet, void *old_back, void *new_back)
{
  // The undo needs only the old pointer; new_back is logged for the redo side.
  meet->back = old_back;
}

/*****************************************************************************/
/*                                                                           */
/*  Chain queries                                                            */
/*                                                                           */
/*****************************************************************************/

ZOR_MEET ZorMeetRoot(ZOR_MEET meet, int *offset_in_root)
{
  // Sums target offsets up the chain. For example, a meet at offset 2 in A, where A lies at offset
  // 3 in cycle meet C, has root C and offset 5.
  int offset = 0;
  while( meet->target_meet != NULL )
  {
    offset += meet->target_offset;
    meet = meet->target_meet;
  }
  *offset_in_root = offset;
  return meet;
}

bool ZorMeetOverlap(ZOR_MEET meet1, ZOR_MEET meet2)
{
  int o1, o2;
  // Meets under different roots never overlap, even when their roots hold the same times.
  if( ZorMeetRoot(meet1, &o1) != ZorMeetRoot(meet2, &o2) )
    return false;
  // The spans are half-open intervals. For example, offsets 2 and 5 with durations 3 and 1 give
  // [2,5) and [5,6): 5 < 5 fails, so they do not overlap.
  return o1 < o2 + meet2->duration && o2 < o1 + meet1->duration;
}

bool ZorMeetAdjacent(ZOR_MEET meet1, ZOR_MEET meet2, bool *swap)
{
  int o1, o2;
  if( ZorMeetRoot(meet1, &o1) != ZorMeetRoot(meet2, &o2) )
    return false;
  // swap is false when meet1 ends where meet2 begins, and true when meet2 ends where meet1 begins.
  // It is left unset when the meets are not adjacent.
  if( o1 + meet1->duration == o2 )
  {
    *swap = false;
    return true;
  }
  if( o2 + meet2->duration == o1 )
  {
    *swap = true;
    return true;
  }
  return false;
}

bool ZorMeetIsMovable(ZOR_MEET meet)
{
  // Movable means neither fixed nor a cycle meet. These are the first two refusals in
  // ZorMeetMoveCheck.
  return !meet->fixed && !ZorMeetIsCycleMeet(meet);
}

ZOR_MEET ZorMeetFirstMovable(ZOR_MEET meet, int *offset)
{
  MAssert(meet != NULL, "ZorMeetFirstUnFixed:  meet == NULL");
  *offset = 0;
  // Climbs through fixed assignments, adding each offset. A fixed meet with no target, or a climb
  // that ends at a cycle meet, gives NULL.
  while( meet->fixed )
  {
    if( meet->target_meet == NULL )
      return NULL;
    *offset += meet->target_offset;
    meet = meet->target_meet;
  }
  return ZorMeetIsCycleMeet(meet) ? NULL : meet;
}

ZOR_MEET ZorMeetLastFixed(ZOR_MEET meet, int *offset)
{
  MAssert(meet != NULL, "ZorMeetLastFixed:  meet == NULL");
  *offset = 0;
  // Stops at the first unfixed meet or at the root. The result is never NULL, and offset gives its
  // distance from the start.
  while( meet->fixed && meet->target_meet != NULL )
  {
    *offset += meet->target_offset;
    meet = meet->target_meet;
  }
  return meet;
}

/*****************************************************************************/
/*                                                                           */
/*  Domains                                                                  */
/*                                                                           */
/*****************************************************************************/

bool ZorMeetNearestExplicitDomain(ZOR_MEET meet, ZOR_TIME_GROUP *tg,
  int *offset)
{
  // A NULL domain is automatic, so the climb passes through automatic meets to the first explicit
  // one. It returns false with tg NULL when the root is automatic too.
  int s = 0;
  while( meet->domain == NULL && meet->target_meet != NULL )
  {
    s += meet->target_offset;
    meet = meet->target_meet;
  }
  *tg = meet->domain;
  *offset = s;
  return meet->domain != NULL;
}

bool ZorMeetDomainAllowsAssignment(ZOR_MEET meet, ZOR_TIME_GROUP tg, int offset)
{
  ZOR_MEET child;
  int i;
  // An explicit domain decides alone. Automatic meets defer to the nearest explicit domains below
  // them.
  if( meet->domain != NULL )
    return ZorTimeGroupDomainsAllowAssignment(meet->domain, tg, offset);
  // Each child is tested at its own offset inside the proposed position. An automatic meet with no
  // children allows any assignment.
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( !ZorMeetDomainAllowsAssignment(child, tg,
          offset + child->target_offset) )
      return false;
  }
  return true;
}

/* Intersects, into the solution time group under construction, the
   domains of the nearest meets below meet with explicit domains, each
   moved back by its offset below; true when there was at least one. */
static bool ZorMeetDescendantsDomainAdd(ZOR_MEET meet, int offset,
  ZOR_SOLN soln, bool *first)
{
  ZOR_MEET child;
  int i;
  bool res = false;
  // Descent stops at the first explicit domain on each path, since that domain already bounds
  // everything below it.
  if( meet->domain != NULL )
  {
    // The first domain found seeds the empty group and later ones narrow it. Shifting by -offset
    // turns a child's allowed starts into starts for the meet above it.
    if( *first )
      ZorSolnTimeGroupUnion(soln, ZorTimeGroupNeighbour(meet->domain, -offset));
    else
      ZorSolnTimeGroupIntersect(soln,
        ZorTimeGroupNeighbour(meet->domain, -offset));
    *first = false;
    return true;
  }
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( ZorMeetDescendantsDomainAdd(child, offset + child->target_offset, soln,
          first) )
      res = true;
  }
  return res;
}

ZOR_TIME_GROUP ZorMeetDescendantsDomain(ZOR_MEET meet)
{
  ZOR_SOLN soln = meet->soln;
  bool first = true;
  int i;
  ZOR_MEET child;
  // The meet's own domain plays no part: only the explicit domains below it count.
  ZorSolnTimeGroupBegin(soln);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    ZorMeetDescendantsDomainAdd(child, child->target_offset, soln, &first);
  }
  // With no explicit domain anywhere below, the result is the full time group.
  if( first )
    ZorSolnTimeGroupUnion(soln,
      ZorInstanceFullTimeGroup(ZorSolnInstance(soln)));
  return ZorSolnTimeGroupEnd(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel move                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorMeetDoAssignTime(ZOR_MEET meet)
{
  int i;
  // Requires the target to have a time. A child's time is its target's time plus its offset,
  // applied down the whole subtree.
  meet->assigned_time_index =
    meet->target_meet->assigned_time_index + meet->target_offset;
  if( meet->event_in_soln != NULL )
    ZorEventInSolnAssignTime(meet->event_in_soln, meet,
      meet->assigned_time_index);
  // Each task hears the meet's new time.
  for( i = 0; i < MArraySize(meet->tasks); i++ )
    ZorTaskAssignTime(MArrayGet(meet->tasks, i), meet->assigned_time_index);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
    ZorMeetDoAssignTime(MArrayGet(meet->assigned_meets, i));
}

static void ZorMeetDoUnAssignTime(ZOR_MEET meet)
{
  int i;
  // Listeners hear of the unassignment with the old index, which is cleared only after the whole
  // subtree is told.
  if( meet->event_in_soln != NULL )
    ZorEventInSolnUnAssignTime(meet->event_in_soln, meet,
      meet->assigned_time_index);
  for( i = 0; i < MArraySize(meet->tasks); i++ )
    ZorTaskUnAssignTime(MArrayGet(meet->tasks, i), meet->assigned_time_index);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
    ZorMeetDoUnAssignTime(MArrayGet(meet->assigned_meets, i));
  meet->assigned_time_index = -1;
}

/* Adds delta to the demand of every meet from meet up its chain. */
static void ZorMeetChainAddDemand(ZOR_MEET meet, int delta)
{
  // A meet's demand includes that of every meet assigned below it, so a change is added to each
  // meet up to the root.
  for( ; meet != NULL; meet = meet->target_meet )
    meet->demand += delta;
}

static void ZorMeetDoUnAssign(ZOR_MEET meet)
{
  ZOR_MEET target = meet->target_meet, last;
  int pos = meet->target_index;
  // The time is removed while the meet is still linked to its target, since the target's index
  // decides whether there is one.
  if( target->assigned_time_index != -1 )
    ZorMeetDoUnAssignTime(meet);
  // The meet becomes its own root at offset 0, so its chunks and its descendants' chunks move to
  // its own supply chunks.
  if( ZorMeetDemandChunksFollowRoot(meet) )
    ZorMeetChangeDemandChunkBases(meet, meet, 0);
  // Subtracting from the target's chain leaves the meet's own demand unchanged.
  ZorMeetChainAddDemand(target, -meet->demand);
  MAssert(pos >= 0 && pos < MArraySize(target->assigned_meets) &&
      MArrayGet(target->assigned_meets, pos) == meet,
    "ZorMeetDoUnAssign internal error");
  MArrayRemoveFast(target->assigned_meets, pos);
  // The record that now fills pos gets its target index corrected, as in ZorSolnDeleteMeet.
  if( pos < MArraySize(target->assigned_meets) )
  {
    last = MArrayGet(target->assigned_meets, pos);
    last->target_index = pos;
  }
  meet->target_meet = NULL;
  meet->target_offset = -1;
  meet->target_index = -1;
}

static void ZorMeetDoAssign(ZOR_MEET meet, ZOR_MEET target, int offset)
{
  ZOR_MEET root;
  int root_offset;
  // Demand is added up the new chain before the link is made, mirroring the unassign order.
  ZorMeetChainAddDemand(target, meet->demand);
  meet->target_meet = target;
  meet->target_offset = offset;
  meet->target_index = MArraySize(target->assigned_meets);
  MArrayAddLast(target->assigned_meets, meet);
  // Rebasing needs the new root and the absolute offset, which exist only after the link above.
  if( ZorMeetDemandChunksFollowRoot(meet) )
  {
    root = ZorMeetRoot(meet, &root_offset);
    ZorMeetChangeDemandChunkBases(meet, root, root_offset);
  }
  // Times flow down only when the new target already has one.
  if( target->assigned_time_index != -1 )
    ZorMeetDoAssignTime(meet);
}

void ZorMeetKernelMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset)
{
  // The old and new positions are logged first. The meet is then unassigned and reassigned, never
  // moved in place.
  ZorSolnOpMeetMove(meet->soln, meet, meet->target_meet, meet->target_offset,
    target_meet, offset);
  if( meet->target_meet != NULL )
    ZorMeetDoUnAssign(meet);
  if( target_meet != NULL )
    ZorMeetDoAssign(meet, target_meet, offset);
}

void ZorMeetKernelMoveUndo(ZOR_MEET meet, ZOR_MEET old_target_meet,
  int old_offset, ZOR_MEET new_target_meet, int new_offset)
{
  // The undo works from the meet's current target, then returns the meet to its logged old
  // position, which may be NULL.
  if( meet->target_meet != NULL )
    ZorMeetDoUnAssign(meet);
  if( old_target_meet != NULL )
    ZorMeetDoAssign(meet, old_target_meet, old_offset);
}

/*****************************************************************************/
/*                                                                           */
/*  Moving and assigning                                                     */
/*                                                                           */
/*****************************************************************************/

/* The node rule of a move: a meet in a node may move only into the node's
   parent node's meets. */
static bool ZorMeetNodeAllowsTarget(ZOR_MEET meet, ZOR_MEET target_meet)
{
  ZOR_NODE parent;
  // Meets outside every node are not limited by this rule.
  if( meet->node == NULL )
    return true;
  parent = ZorNodeParent(meet->node);
  // A meet in a root node (no parent) may not be assigned at all.
  return parent != NULL && target_meet->node == parent;
}

bool ZorMeetMoveCheck(ZOR_MEET meet, ZOR_MEET target_meet, int offset)
{
  ZOR_MEET x;
  ZOR_TIME_GROUP tg;
  int s;
  // Fixed meets and cycle meets never move.
  if( meet->fixed || ZorMeetIsCycleMeet(meet) )
    return false;
  // Moving to NULL is unassigning, which is allowed only for an assigned meet.
  if( target_meet == NULL )
    return meet->target_meet != NULL;
  // A move to the same target and offset is refused as a no-op.
  if( target_meet == meet->target_meet && offset == meet->target_offset )
    return false;
  // The meet must fit inside the target. For example, a target of duration 5 and a meet of
  // duration 2 allow offsets 0 to 3.
  if( offset < 0 || offset > target_meet->duration - meet->duration )
    return false;

  /* never below itself, directly or through the target's chain */
  for( x = target_meet; x != NULL; x = x->target_meet )
    if( x == meet )
      return false;

  // The nearest explicit domain above the target (s below it) must accept the meet's subtree at
  // offset + s. Without one, nothing above restricts the move.
  if( ZorMeetNearestExplicitDomain(target_meet, &tg, &s) &&
    !ZorMeetDomainAllowsAssignment(meet, tg, offset + s) )
    return false;
  return ZorMeetNodeAllowsTarget(meet, target_meet);
}

bool ZorMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset)
{
  if( !ZorMeetMoveCheck(meet, target_meet, offset) )
    return false;
  // Both branches reach the same kernel operation. Unassigning passes -1 for the offset whatever
  // the caller gave.
  if( target_meet == NULL )
    ZorMeetKernelMove(meet, NULL, -1);
  else
    ZorMeetKernelMove(meet, target_meet, offset);
  return true;
}

bool ZorMeetAssignCheck(ZOR_MEET meet, ZOR_MEET target_meet, int offset)
{
  // Assigning is moving a meet that has no target yet.
  return meet->target_meet == NULL &&
    ZorMeetMoveCheck(meet, target_meet, offset);
}

bool ZorMeetAssign(ZOR_MEET meet, ZOR_MEET target_meet, int offset)
{
  return meet->target_meet == NULL && ZorMeetMove(meet, target_meet, offset);
}

bool ZorMeetUnAssignCheck(ZOR_MEET meet)
{
  return ZorMeetMoveCheck(meet, NULL, -1);
}

bool ZorMeetUnAssign(ZOR_MEET meet)
{
  return ZorMeetMove(meet, NULL, -1);
}

/* The cycle meet holding t and t's offset in it. */
static ZOR_MEET ZorMeetTimeCycleMeet(ZOR_SOLN soln, ZOR_TIME t, int *offset)
{
  *offset = ZorSolnTimeCycleMeetOffset(soln, t);
  // Every time lies in some cycle meet at some offset, so assigning a time is an ordinary move
  // into that cycle meet.
  return ZorSolnTimeCycleMeet(soln, t);
}

bool ZorMeetMoveTimeCheck(ZOR_MEET meet, ZOR_TIME t)
{
  int offset;
  ZOR_MEET cm = ZorMeetTimeCycleMeet(meet->soln, t, &offset);
  return ZorMeetMoveCheck(meet, cm, offset);
}

bool ZorMeetMoveTime(ZOR_MEET meet, ZOR_TIME t)
{
  int offset;
  ZOR_MEET cm = ZorMeetTimeCycleMeet(meet->soln, t, &offset);
  return ZorMeetMove(meet, cm, offset);
}

bool ZorMeetAssignTimeCheck(ZOR_MEET meet, ZOR_TIME t)
{
  return meet->target_meet == NULL && ZorMeetMoveTimeCheck(meet, t);
}

bool ZorMeetAssignTime(ZOR_MEET meet, ZOR_TIME t)
{
  return meet->target_meet == NULL && ZorMeetMoveTime(meet, t);
}

bool ZorMeetUnAssignTimeCheck(ZOR_MEET meet)
{
  return ZorMeetUnAssignCheck(meet);
}

void ZorMeetUnAssignTime(ZOR_MEET meet)
{
  ZorMeetUnAssign(meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Fixing                                                                   */
/*                                                                           */
/*****************************************************************************/

/* The event records of meet and of the fixed meets below it through fixed
   assignments hear of a fix. */
static void ZorMeetAssignFixRecursive(ZOR_MEET meet)
{
  // Only meets joined by fixed assignments are told of the change; an unfixed child ends the
  // descent.
  ZOR_MEET child;
  int i;
  if( meet->event_in_soln != NULL )
    ZorEventInSolnMeetAssignFix(meet->event_in_soln);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( child->fixed )
      ZorMeetAssignFixRecursive(child);
  }
}

static void ZorMeetAssignUnFixRecursive(ZOR_MEET meet)
{
  ZOR_MEET child;
  int i;
  if( meet->event_in_soln != NULL )
    ZorEventInSolnMeetAssignUnFix(meet->event_in_soln);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( child->fixed )
      ZorMeetAssignUnFixRecursive(child);
  }
}

void ZorMeetKernelAssignFix(ZOR_MEET meet)
{
  // The flag is set before the event records are told, and the operation is logged last.
  meet->fixed = true;
  ZorMeetAssignFixRecursive(meet);
  ZorSolnOpMeetAssignFix(meet->soln, meet);
}

void ZorMeetKernelAssignFixUndo(ZOR_MEET meet)
{
  // The undo variants do not log: they only reverse the state and tell the same event records.
  meet->fixed = false;
  ZorMeetAssignUnFixRecursive(meet);
}

void ZorMeetKernelAssignUnFix(ZOR_MEET meet)
{
  meet->fixed = false;
  ZorMeetAssignUnFixRecursive(meet);
  ZorSolnOpMeetAssignUnFix(meet->soln, meet);
}

void ZorMeetKernelAssignUnFixUndo(ZOR_MEET meet)
{
  meet->fixed = true;
  ZorMeetAssignFixRecursive(meet);
}

void ZorMeetAssignFix(ZOR_MEET meet)
{
  // Calling it on a meet that is already fixed does nothing and logs nothing.
  if( !meet->fixed )
    ZorMeetKernelAssignFix(meet);
}

void ZorMeetAssignUnFix(ZOR_MEET meet)
{
  if( meet->fixed )
    ZorMeetKernelAssignUnFix(meet);
}

/*****************************************************************************/
/*                                                                           */
/*  Automatic domains                                                        */
/*                                                                           */
/*****************************************************************************/

/* A cycle meet always keeps the singleton domain of its first time, so it
   refuses a switch to an automatic domain. */
bool ZorMeetSetAutoDomainCheck(ZOR_MEET meet, bool automatic)
{
  ZOR_TIME_GROUP d, e;
  ZOR_MEET child;
  int s, i;
  // When the meet already has the wanted kind of domain, the switch is a no-op and succeeds.
  if( (meet->domain == NULL) == automatic )
    return true;
  // Switching to automatic is refused only for a cycle meet.
  if( automatic )
    return !ZorMeetIsCycleMeet(meet);
  // An explicit domain would be the revised one. It must fit the nearest explicit domain above the
  // target at the meet's offset, and each child must fit inside it.
  d = ZorMeetRevisedDomain(meet, meet->duration, NULL);
  if( meet->target_meet != NULL &&
    ZorMeetNearestExplicitDomain(meet->target_meet, &e, &s) &&
    !ZorTimeGroupDomainsAllowAssignment(d, e, s + meet->target_offset) )
    return false;
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( !ZorMeetDomainAllowsAssignment(child, d, child->target_offset) )
      return false;
  }
  return true;
}

bool ZorMeetSetAutoDomain(ZOR_MEET meet, bool automatic)
{
  // The same early exit as the check, so a no-op switch neither checks nor logs.
  if( (meet->domain == NULL) == automatic )
    return true;
  if( !ZorMeetSetAutoDomainCheck(meet, automatic) )
    return false;
  ZorMeetKernelSetAutoDomain(meet, automatic);
  return true;
}

void ZorMeetKernelSetAutoDomain(ZOR_MEET meet, bool automatic)
{
  // Logged before the change. The explicit domain is not logged but recomputed, both here and in
  // the undo.
  ZorSolnOpMeetSetAutoDomain(meet->soln, meet, automatic);
  meet->domain =
    automatic ? NULL : ZorMeetRevisedDomain(meet, meet->duration, NULL);
}

void ZorMeetKernelSetAutoDomainUndo(ZOR_MEET meet, bool automatic)
{
  // Undoing a switch to automatic recomputes the revised domain rather than restoring a saved
  // group.
  meet->domain =
    automatic ? ZorMeetRevisedDomain(meet, meet->duration, NULL) : NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Node and zone slots                                                      */
/*                                                                           */
/*****************************************************************************/

bool ZorMeetAddNodeCheck(ZOR_MEET meet, ZOR_NODE node)
{
  ZOR_NODE parent;
  MAssert(meet->node == NULL,
    "ZorNodeAddMeetCheck: meet already lies in a node");
  // An unassigned meet may join any node; an assigned one only a node whose parent holds its
  // target.
  if( meet->target_meet == NULL )
    return true;
  parent = ZorNodeParent(node);
  return parent != NULL && meet->target_meet->node == parent;
}

bool ZorMeetDeleteNodeCheck(ZOR_MEET meet, ZOR_NODE node)
{
  ZOR_MEET child;
  int i;
  MAssert(meet->node == node,
    "ZorNodeDeleteMeetCheck: meet does not lie in node");
  // A meet may leave its node only when none of its children lies in a node, since they would lose
  // their parent node.
  MArrayForEach(meet->assigned_meets, child, i)
    if( child->node != NULL )
      return false;
  return true;
}

/* Zones belong to the meet's node, so a meet changing node leaves its
   zones first, by recorded operations. */
void ZorMeetSetNode(ZOR_MEET meet, ZOR_NODE node)
{
  ZOR_ZONE zone;
  int i;
  // Setting the same node again does nothing, so the meet keeps its zones.
  if( node == meet->node )
    return;
  // Each occupied zone slot is left before the node changes.
  for( i = 0; i < MArraySize(meet->zones); i++ )
    if( (zone = MArrayGet(meet->zones, i)) != NULL )
      ZorZoneDeleteMeetOffset(zone, meet, i);
  meet->node = node;
}

void ZorMeetSetNodeIndex(ZOR_MEET meet, int node_index)
{
  meet->node_index = node_index;
}

ZOR_ZONE ZorMeetOffsetZone(ZOR_MEET meet, int offset)
{
  // offset must lie in 0 .. duration-1, one zone slot per unit of duration.
  MAssert(offset >= 0 && offset < meet->duration,
    "ZorMeetOffsetZone: offset (%d) out of range (0 .. %d)", offset,
    meet->duration - 1);
  return MArrayGet(meet->zones, offset);
}

void ZorMeetOffsetAddZone(ZOR_MEET meet, int offset, ZOR_ZONE zone)
{
  // No range check here, unlike ZorMeetOffsetZone; offset must already be valid.
  MArrayPut(meet->zones, offset, zone);
}

void ZorMeetOffsetDeleteZone(ZOR_MEET meet, int offset)
{
  MArrayPut(meet->zones, offset, (ZOR_ZONE) NULL);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug and comparison                                                     */
/*                                                                           */
/*****************************************************************************/

static void ZorMeetDebugTime(ZOR_SOLN soln, int index, FILE *fp)
{
  ZOR_TIME t = ZorInstanceTime(ZorSolnInstance(soln), index);
  // Times without an id print by index, so every time prints as something.
  if( ZorTimeId(t) != NULL )
    fprintf(fp, "/%s/", ZorTimeId(t));
  else
    fprintf(fp, "/%d/", index);
}

static void ZorMeetDebugName(ZOR_MEET meet, FILE *fp)
{
  ZOR_EVENT e;
  ZOR_EVENT_IN_SOLN es;
  int i;
  // Cycle meets print as their time, meets without an event as #soln_index#, and others by event
  // id.
  if( ZorMeetIsCycleMeet(meet) )
    ZorMeetDebugTime(meet->soln, meet->assigned_time_index, fp);
  else if( meet->event_in_soln == NULL )
    fprintf(fp, "#%d#", meet->soln_index);
  else
  {
    es = meet->event_in_soln;
    e = ZorEventInSolnEvent(es);
    fprintf(fp, "\"%s\"", ZorEventId(e) != NULL ? ZorEventId(e) : "-");
    // The :i suffix, the meet's position among its event's meets, appears only when the event has
    // more than one meet.
    if( ZorEventInSolnMeetCount(es) > 1 )
      for( i = 0; i < ZorEventInSolnMeetCount(es); i++ )
        if( ZorEventInSolnMeet(es, i) == meet )
          fprintf(fp, ":%d", i);
  }
}

void ZorMeetDebug(ZOR_MEET meet, int verbosity, int indent, FILE *fp)
{
  ZOR_MEET m;
  int i;
  bool zones = false;
  MAssert(meet->soln != NULL, "ZorMeetDebug internal error");
  // Verbosity below 1 prints nothing. A negative indent prints on the current line with no
  // newline.
  if( verbosity < 1 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  if( verbosity == 1 )
  {
    ZorMeetDebugName(meet, fp);
    fprintf(fp, "d%d", meet->duration);
  }
  else
  {
    fprintf(fp, "[ Meet ");
    ZorMeetDebugName(meet, fp);
    fprintf(fp, " durn %d ", meet->duration);
    // An automatic domain prints as "auto" followed by the domain its descendants imply.
    if( meet->domain != NULL )
      ZorTimeGroupDebug(meet->domain, 1, -1, fp);
    else
    {
      fprintf(fp, "auto ");
      ZorTimeGroupDebug(ZorMeetDescendantsDomain(meet), 1, -1, fp);
    }
    if( verbosity >= 3 )
    {
      // Zones print only at verbosity 3 and above, and only when at least one slot is occupied, as
      // node indexes separated by colons with _ for empty slots.
      for( i = 0; i < MArraySize(meet->zones); i++ )
        if( MArrayGet(meet->zones, i) != NULL )
          zones = true;
      if( zones )
      {
        fprintf(fp, " ");
        for( i = 0; i < MArraySize(meet->zones); i++ )
        {
          if( i > 0 )
            fprintf(fp, ":");
          if( MArrayGet(meet->zones, i) == NULL )
            fprintf(fp, "_");
          else
            fprintf(fp, "%d", ZorZoneNodeIndex(MArrayGet(meet->zones, i)));
        }
      }
    }
    // Prints the chain of targets. A cycle meet target prints as the time at the offset, ending
    // the chain there because cycle meets have no target.
    for( m = meet; m->target_meet != NULL; m = m->target_meet )
    {
      if( ZorMeetIsCycleMeet(m->target_meet) )
      {
        fprintf(fp, " --> ");
        ZorMeetDebugTime(meet->soln,
          m->target_meet->assigned_time_index + m->target_offset, fp);
      }
      else
      {
        if( m->target_offset == 0 )
          fprintf(fp, " --> ");
        else
          fprintf(fp, " -%d-> ", m->target_offset);
        ZorMeetDebugName(m->target_meet, fp);
      }
    }
    fprintf(fp, " ]");
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

void ZorMeetAssignedDurationDebug(ZOR_MEET meet, int verbosity, int indent,
  FILE *fp)
{
  // Unassigned meets print nothing.
  if( meet->target_meet != NULL )
    ZorMeetDebug(meet, verbosity, indent, fp);
}

void ZorMeetPartitionTaskDebug(ZOR_MEET meet, int offset,
  ZOR_RESOURCE_GROUP partition, int indent, FILE *fp)
{
  ZOR_MEET child;
  int i;
  // The meet prints once for each of its tasks whose domain has the given partition, so it may
  // print more than once.
  for( i = 0; i < MArraySize(meet->tasks); i++ )
    if( ZorResourceGroupPartition(ZorTaskDomain(MArrayGet(meet->tasks, i))) ==
      partition )
      ZorMeetDebug(meet, 1, indent, fp);
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    // Only children whose span covers offset are searched, at the offset translated into the
    // child.
    if( child->target_offset <= offset &&
      offset < child->target_offset + child->duration )
      ZorMeetPartitionTaskDebug(child, offset - child->target_offset, partition,
        indent, fp);
  }
}

int ZorMeetAssignedTimeCmp(const void *t1, const void *t2)
{
  ZOR_MEET meet1 = *(const ZOR_MEET *) t1;
  ZOR_MEET meet2 = *(const ZOR_MEET *) t2;
  int i1 = meet1->assigned_time_index, i2 = meet2->assigned_time_index;
  if( i1 != i2 )
  {
    // Unassigned meets (-1) sort after assigned ones, and earlier times come first. Ties fall back
    // to solution index. For example, indexes 4, -1 and 2 sort as 2, 4, -1.
    if( i1 == -1 )
      return 1;
    if( i2 == -1 )
      return -1;
    return i1 < i2 ? -1 : 1;
  }
  return meet1->soln_index - meet2->soln_index;
}

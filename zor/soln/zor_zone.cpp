/*
 * zor_zone.cpp - zones: sets of (meet, offset) positions of the meets of
 * one layer-tree node. Each offset of a meet lies in at most one zone; the
 * meet's zone slots and the zone's positions mirror each other. Zones and
 * their positions change only through kernel operations that marks undo.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_node_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Records and reference counts                                             */
/*                                                                           */
/*****************************************************************************/

static ZOR_ZONE ZorZoneDoMake(void)
{
  // Shared by ZorZoneMake and ZorZoneCopyPhase1. calloc leaves the node, back pointer, copy
  // pointer, reference count and visit number zero, and the two parallel arrays then start empty.
  ZOR_ZONE zone = (ZOR_ZONE) calloc(1, sizeof(*zone));
  MAssert(zone != NULL, "ZorZoneMake: out of memory");
  MArrayInit(zone->meets);
  MArrayInit(zone->offsets);
  return zone;
}

// Frees the storage outright without looking at the reference count; a zone whose count reaches
// zero is otherwise parked on its soln's free list by ZorZoneReferenceCountDecrement rather than
// freed.
void ZorZoneUnMake(ZOR_ZONE zone)
{
  MArrayFree(zone->meets);
  MArrayFree(zone->offsets);
  free(zone);
}

void ZorZoneReferenceCountIncrement(ZOR_ZONE zone)
{
  zone->reference_count++;
}

void ZorZoneReferenceCountDecrement(ZOR_ZONE zone)
{
  MAssert(zone->reference_count > 0,
    "ZorZoneReferenceCountDecrement internal error");
  // On reaching zero the zone goes to the free list of its node's soln, so zone->node must still
  // be set here; ZorZoneMake later takes zones back from that list and reuses their arrays.
  if( --zone->reference_count == 0 )
    ZorSolnAddZoneToFreeList(ZorNodeSoln(zone->node), zone);
}

int ZorZoneReferenceCount(ZOR_ZONE zone)
{
  return zone->reference_count;
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel operations                                                        */
/*                                                                           */
/*****************************************************************************/

/* A zone joining node afresh: counted, empty, with no back pointer. */
static void ZorZoneDoAdd(ZOR_ZONE zone, ZOR_NODE node)
{
  // The count taken here is the node's hold on the zone; both ZorZoneKernelAddUndo and
  // ZorZoneKernelDelete give it back. Clearing the arrays matters for a zone reused from the free
  // list and for one restored by ZorZoneKernelDeleteUndo.
  zone->reference_count++;
  zone->back = NULL;
  zone->visit_num = 0;
  ZorNodeAddZone(node, zone);
  MArrayClear(zone->meets);
  MArrayClear(zone->offsets);
  zone->copy = NULL;
}

// Unlike the other kernel operations, this one changes the zone before recording, and it reaches
// the soln through the node argument.
void ZorZoneKernelAdd(ZOR_ZONE zone, ZOR_NODE node)
{
  ZorZoneDoAdd(zone, node);
  ZorSolnOpZoneAdd(ZorNodeSoln(node), zone, node);
}

// Reverses ZorZoneKernelAdd without recording anything; if the node held the only reference, the
// zone returns to the free list.
void ZorZoneKernelAddUndo(ZOR_ZONE zone)
{
  ZorNodeDeleteZone(zone->node, zone);
  ZorZoneReferenceCountDecrement(zone);
}

// Records while zone->node is still valid, then leaves the node. Any positions were already
// removed one by one through recorded operations by ZorZoneDelete, so the zone is empty here.
void ZorZoneKernelDelete(ZOR_ZONE zone)
{
  ZorSolnOpZoneDelete(ZorNodeSoln(zone->node), zone, zone->node);
  ZorNodeDeleteZone(zone->node, zone);
  ZorZoneReferenceCountDecrement(zone);
}

// Undo runs in reverse order, so after ZorZoneDelete this comes first: the zone rejoins its node
// empty and with no back pointer. The later undos of the recorded position deletions and the
// back-pointer change then fill it in again.
void ZorZoneKernelDeleteUndo(ZOR_ZONE zone, ZOR_NODE node)
{
  ZorZoneDoAdd(zone, node);
}

// The pair is appended at the same index of both arrays, and the meet's slot is set too, so the
// zone's positions and the meet's zone slots stay mirrored.
static void ZorZoneDoAddMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  MArrayAddLast(zone->meets, meet);
  MArrayAddLast(zone->offsets, offset);
  ZorMeetOffsetAddZone(meet, offset, zone);
}

// Linear search for the exact (meet, offset) pair. Both arrays shift together, so the remaining
// pairs keep their order and stay aligned, and the meet's slot is cleared to match. A missing pair
// is an internal error.
static void ZorZoneDoDeleteMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  int i;
  for( i = 0; i < MArraySize(zone->meets); i++ )
    if( MArrayGet(zone->meets, i) == meet &&
      MArrayGet(zone->offsets, i) == offset )
      break;
  MAssert(i < MArraySize(zone->meets),
    "ZorZoneDoDeleteMeetOffset internal error");
  MArrayDeleteAndShift(zone->meets, i);
  MArrayDeleteAndShift(zone->offsets, i);
  ZorMeetOffsetDeleteZone(meet, offset);
}

// Records first, then changes. The matching undo functions call the Do helpers directly, so
// undoing never records anything itself.
void ZorZoneKernelAddMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  ZorSolnOpZoneAddMeetOffset(ZorNodeSoln(zone->node), zone, meet, offset);
  ZorZoneDoAddMeetOffset(zone, meet, offset);
}

void ZorZoneKernelAddMeetOffsetUndo(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  ZorZoneDoDeleteMeetOffset(zone, meet, offset);
}

void ZorZoneKernelDeleteMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  ZorSolnOpZoneDeleteMeetOffset(ZorNodeSoln(zone->node), zone, meet, offset);
  ZorZoneDoDeleteMeetOffset(zone, meet, offset);
}

void ZorZoneKernelDeleteMeetOffsetUndo(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  ZorZoneDoAddMeetOffset(zone, meet, offset);
}

// The old back pointer goes into the record so that ZorZoneKernelSetBackUndo can put it back.
void ZorZoneKernelSetBack(ZOR_ZONE zone, void *new_back)
{
  ZorSolnOpZoneSetBack(ZorNodeSoln(zone->node), zone, zone->back, new_back);
  zone->back = new_back;
}

void ZorZoneKernelSetBackUndo(ZOR_ZONE zone, void *old_back, void *new_back)
{
  zone->back = old_back;
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting, positions                                           */
/*                                                                           */
/*****************************************************************************/

ZOR_ZONE ZorZoneMake(ZOR_NODE node)
{
  // The count is reset to 0 because ZorZoneDoAdd increments it, leaving a new zone with exactly
  // the node's single reference.
  ZOR_ZONE zone = ZorSolnGetZoneFromFreeList(ZorNodeSoln(node));
  if( zone == NULL )
    zone = ZorZoneDoMake();
  zone->reference_count = 0;
  ZorZoneKernelAdd(zone, node);
  return zone;
}

/* A back pointer is cleared by a recorded change first, so that undoing
   the deletion (which brings the zone back without one) restores it. */
void ZorZoneDelete(ZOR_ZONE zone)
{
  ZOR_MEET meet;
  int offset, i;
  if( zone->back != NULL )
    ZorZoneSetBack(zone, NULL);
  // Deletes run from the last index down, so every deletion removes the current last entry and
  // nothing shifts. For example, with three positions, i goes 2, 1, 0. Each one goes through the
  // public, recorded path so that undo can restore it.
  for( i = MArraySize(zone->meets) - 1; i >= 0; i-- )
  {
    meet = MArrayGet(zone->meets, i);
    offset = MArrayGet(zone->offsets, i);
    MAssert(ZorMeetOffsetZone(meet, offset) == zone,
      "ZorZoneDelete internal error");
    ZorZoneDeleteMeetOffset(zone, meet, offset);
  }
  ZorZoneKernelDelete(zone);
}

void ZorZoneAddMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  // Preconditions: the offset lies within the meet's duration, that offset has no zone yet, and
  // the meet lies in the zone's own node.
  MAssert(offset >= 0 && offset < ZorMeetDuration(meet),
    "ZorZoneAddMeetOffset: offset (%d) out of range (0 .. %d)", offset,
    ZorMeetDuration(meet) - 1);
  MAssert(ZorMeetOffsetZone(meet, offset) == NULL,
    "ZorZoneAddMeetOffset: (meet, %d) already has a zone", offset);
  MAssert(ZorMeetNode(meet) != NULL, "ZorZoneAddMeetOffset: meet not in node");
  MAssert(ZorMeetNode(meet) == zone->node,
    "ZorZoneAddMeetOffset: zone's node and meet's node are different");
  ZorZoneKernelAddMeetOffset(zone, meet, offset);
}

void ZorZoneDeleteMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset)
{
  // The pair must currently be in this zone; the meet's slot is checked rather than the zone's
  // arrays.
  MAssert(offset >= 0 && offset < ZorMeetDuration(meet),
    "ZorZoneDeleteMeetOffset: offset (%d) out of range (0 .. %d)", offset,
    ZorMeetDuration(meet) - 1);
  MAssert(ZorMeetOffsetZone(meet, offset) == zone,
    "ZorZoneDeleteMeetOffset: (meet, %d) not in zone", offset);
  ZorZoneKernelDeleteMeetOffset(zone, meet, offset);
}

int ZorZoneMeetOffsetCount(ZOR_ZONE zone)
{
  return MArraySize(zone->meets);
}

// Index i pairs the two arrays; valid values run from 0 to ZorZoneMeetOffsetCount(zone) - 1.
void ZorZoneMeetOffset(ZOR_ZONE zone, int i, ZOR_MEET *meet, int *offset)
{
  *meet = MArrayGet(zone->meets, i);
  *offset = MArrayGet(zone->offsets, i);
}

// Rewrites one pair in place. Nothing is recorded, and the meets' own zone slots are not touched
// here. A missing pair is an internal error.
void ZorZoneUpdateMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset,
  ZOR_MEET new_meet, int new_offset)
{
  int i;
  for( i = 0; i < MArraySize(zone->meets); i++ )
    if( MArrayGet(zone->meets, i) == meet &&
      MArrayGet(zone->offsets, i) == offset )
    {
      MArrayPut(zone->meets, i, new_meet);
      MArrayPut(zone->offsets, i, new_offset);
      return;
    }
  MAssert(false, "ZorZoneUpdateMeetOffset internal error");
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors, back pointer and visits                                       */
/*                                                                           */
/*****************************************************************************/

ZOR_NODE ZorZoneNode(ZOR_ZONE zone)
{
  return zone->node;
}

void ZorZoneSetNode(ZOR_ZONE zone, ZOR_NODE node)
{
  zone->node = node;
}

int ZorZoneNodeIndex(ZOR_ZONE zone)
{
  return zone->node_index;
}

void ZorZoneSetNodeIndex(ZOR_ZONE zone, int node_index)
{
  zone->node_index = node_index;
}

ZOR_SOLN ZorZoneSoln(ZOR_ZONE zone)
{
  return ZorNodeSoln(zone->node);
}

void ZorZoneSetBack(ZOR_ZONE zone, void *back)
{
  // An unchanged value records nothing.
  if( back != zone->back )
    ZorZoneKernelSetBack(zone, back);
}

void *ZorZoneBack(ZOR_ZONE zone)
{
  return zone->back;
}

void ZorZoneVisit(ZOR_ZONE zone)
{
  // Marks the zone with the soln's current global visit number.
  zone->visit_num = ZorSolnGlobalVisitNum(ZorZoneSoln(zone));
}

void ZorZoneUnVisit(ZOR_ZONE zone)
{
  // Sets the visit number one behind the global one, so the zone counts as unvisited at slack 0
  // but visited at slack 1.
  zone->visit_num = ZorSolnGlobalVisitNum(ZorZoneSoln(zone)) - 1;
}

bool ZorZoneVisited(ZOR_ZONE zone, int slack)
{
  // Visited when the zone's number lags the global one by at most slack. For example, with global
  // 10 and visit_num 8, the result is true for slack 2 and false for slack 1.
  return ZorSolnGlobalVisitNum(ZorZoneSoln(zone)) - zone->visit_num <= slack;
}

int ZorZoneVisitNum(ZOR_ZONE zone)
{
  return zone->visit_num;
}

void ZorZoneSetVisitNum(ZOR_ZONE zone, int num)
{
  zone->visit_num = num;
}

/*****************************************************************************/
/*                                                                           */
/*  Whether a move keeps the zones                                           */
/*                                                                           */
/*****************************************************************************/

/* Whether every zone (or absence of one) at meet1's offsets also occurs
   at meet2's. */
static bool ZorMeetZonesIncluded(ZOR_MEET meet1, int offset1, ZOR_MEET meet2,
  int offset2, int durn)
{
  ZOR_ZONE z;
  int i, j;
  // For each of meet1's offsets, this looks for the same zone anywhere among meet2's durn offsets;
  // NULL matches NULL. Multiplicity is ignored: zones [A, A] are included in [A, B], but [A, B] is
  // not included in [A, A].
  for( i = 0; i < durn; i++ )
  {
    z = ZorMeetOffsetZone(meet1, offset1 + i);
    for( j = 0; j < durn; j++ )
      if( ZorMeetOffsetZone(meet2, offset2 + j) == z )
        break;
    if( j == durn )
      return false;
  }
  return true;
}

bool ZorMeetMovePreservesZones(ZOR_MEET meet1, int offset1, ZOR_MEET meet2,
  int offset2, int durn)
{
  // Checking inclusion both ways means both ranges hold the same set of zones. For example, [A, B]
  // against [B, A] passes. An empty or negative duration passes trivially.
  if( durn <= 0 )
    return true;
  return ZorMeetZonesIncluded(meet1, offset1, meet2, offset2, durn) &&
    ZorMeetZonesIncluded(meet2, offset2, meet1, offset1, durn);
}

/*****************************************************************************/
/*                                                                           */
/*  Copy and debug                                                           */
/*                                                                           */
/*****************************************************************************/

ZOR_ZONE ZorZoneCopyPhase1(ZOR_ZONE zone)
{
  ZOR_ZONE copy;
  ZOR_MEET meet;
  int i;
  // The copy pointer memoises the copy, so each zone is copied once however many objects refer to
  // it. ZorZoneCopyPhase2 clears it again afterwards.
  if( zone->copy != NULL )
    return zone->copy;
  copy = ZorZoneDoMake();
  zone->copy = copy;
  copy->back = zone->back;
  copy->visit_num = zone->visit_num;
  // The copy starts with a count of 1 whatever the original's count is.
  copy->reference_count = 1;
  copy->node = ZorNodeCopyPhase1(zone->node);
  copy->node_index = zone->node_index;
  // Meets are mapped to their copies at the same indexes, and offsets are copied unchanged, so the
  // two arrays stay aligned.
  MArrayForEach(zone->meets, meet, i)
    MArrayAddLast(copy->meets, ZorMeetCopyPhase1(meet));
  MArrayAppend(copy->offsets, zone->offsets);
  copy->copy = NULL;
  return copy;
}

void ZorZoneCopyPhase2(ZOR_ZONE zone)
{
  ZOR_MEET meet;
  int i;
  // Stops at zones already cleared, so shared zones and cycles end the recursion into the node and
  // meets.
  if( zone->copy == NULL )
    return;
  zone->copy = NULL;
  ZorNodeCopyPhase2(zone->node);
  MArrayForEach(zone->meets, meet, i)
    ZorMeetCopyPhase2(meet);
}

void ZorZoneDebug(ZOR_ZONE zone, int verbosity, int indent, FILE *fp)
{
  ZOR_MEET meet, prev = NULL;
  int i;
  if( verbosity <= 0 )
    return;
  // A negative indent gives the short, one-line form with no positions.
  if( indent < 0 )
  {
    fprintf(fp, "[Zone %d of Node %d]", zone->node_index,
      ZorNodeSolnIndex(zone->node));
    return;
  }
  fprintf(fp, "%*s[ Zone %d of Node %d: ", indent, "", zone->node_index,
    ZorNodeSolnIndex(zone->node));
  // Consecutive positions of one meet are printed after a single meet description, as in
  // "meet+0+1, meet2+3".
  for( i = 0; i < MArraySize(zone->meets); i++ )
  {
    meet = MArrayGet(zone->meets, i);
    if( meet != prev )
    {
      if( prev != NULL )
        fprintf(fp, ", ");
      ZorMeetDebug(meet, 1, -1, fp);
      prev = meet;
    }
    fprintf(fp, "+%d", MArrayGet(zone->offsets, i));
  }
  fprintf(fp, " ]\n");
}

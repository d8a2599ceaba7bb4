/*
 * zor_meet_bound.cpp - meet bounds: time groups, one per meet duration,
 * restricting the starting times of the meets they bound. A meet's
 * explicit domain is the intersection of its bounds' groups for its
 * duration (its revised domain). Also the bounds of a meet, and the
 * kernel operations of both with their undo twins.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The solution's list of meet bounds                                       */
/*                                                                           */
/*****************************************************************************/

void ZorSolnAddMeetBound(ZOR_SOLN soln, ZOR_MEET_BOUND mb)
{
  mb->soln = soln;
  // The bound's index is its position at the end of the solution's list, which lets
  // ZorSolnDeleteMeetBound find it without searching.
  mb->soln_index = MArraySize(soln->meet_bounds);
  MArrayAddLast(soln->meet_bounds, mb);
}

void ZorSolnDeleteMeetBound(ZOR_SOLN soln, ZOR_MEET_BOUND mb)
{
  int pos = mb->soln_index;
  // The stored index must still match the list, so deleting a bound that is not in this solution's
  // list, or deleting it twice, is fatal.
  MAssert(pos >= 0 && pos < MArraySize(soln->meet_bounds) &&
      MArrayGet(soln->meet_bounds, pos) == mb,
    "ZorSolnDeleteMeetBound internal error");
  // The fast removal may leave a different bound at pos, so that bound's index is updated. For
  // example, deleting index 1 of four bounds leaves three, and whichever bound now sits at index 1
  // gets soln_index 1.
  MArrayRemoveFast(soln->meet_bounds, pos);
  if( pos < MArraySize(soln->meet_bounds) )
    MArrayGet(soln->meet_bounds, pos)->soln_index = pos;
  // -1 marks the bound as being in no solution list.
  mb->soln_index = -1;
}

/*****************************************************************************/
/*                                                                           */
/*  Record operations and accessors                                          */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorMeetBoundSoln(ZOR_MEET_BOUND mb)
{
  return mb->soln;
}

int ZorMeetBoundSolnIndex(ZOR_MEET_BOUND mb)
{
  return mb->soln_index;
}

bool ZorMeetBoundOccupancy(ZOR_MEET_BOUND mb)
{
  return mb->occupancy;
}

ZOR_TIME_GROUP ZorMeetBoundDefaultTimeGroup(ZOR_MEET_BOUND mb)
{
  return mb->default_time_group;
}

int ZorMeetBoundMeetCount(ZOR_MEET_BOUND mb)
{
  return MArraySize(mb->meets);
}

ZOR_MEET ZorMeetBoundMeet(ZOR_MEET_BOUND mb, int i)
{
  return MArrayGet(mb->meets, i);
}

int ZorMeetBoundTimeGroupSlotCount(ZOR_MEET_BOUND mb)
{
  return MArraySize(mb->time_groups);
}

int ZorMeetBoundReferenceCount(ZOR_MEET_BOUND mb)
{
  return mb->reference_count;
}

void ZorMeetBoundSetSoln(ZOR_MEET_BOUND mb, ZOR_SOLN soln)
{
  mb->soln = soln;
}

void ZorMeetBoundSetSolnIndex(ZOR_MEET_BOUND mb, int soln_index)
{
  mb->soln_index = soln_index;
}

void ZorMeetBoundReferenceCountIncrement(ZOR_MEET_BOUND mb)
{
  mb->reference_count++;
}

void ZorMeetBoundReferenceCountDecrement(ZOR_MEET_BOUND mb)
{
  // A count of zero does not free the record. It goes onto the solution's free list, where
  // ZorMeetBoundMake can reuse it. Only ZorMeetBoundUnMake releases the memory.
  MAssert(mb->reference_count > 0,
    "ZorMeetBoundReferenceCountDecrement internal error");
  if( --mb->reference_count == 0 )
    ZorSolnAddMeetBoundToFreeList(mb->soln, mb);
}

void ZorMeetBoundUnMake(ZOR_MEET_BOUND mb)
{
  // The record and both of its arrays are released whatever the reference count is.
  MArrayFree(mb->time_groups);
  MArrayFree(mb->meets);
  free(mb);
}

void ZorMeetBoundAddMeet(ZOR_MEET_BOUND mb, ZOR_MEET meet)
{
  // Meets may be attached only to a bound that some holder still references.
  MAssert(mb->reference_count > 0, "ZorMeetBoundAddMeet internal error");
  MArrayAddLast(mb->meets, meet);
}

void ZorMeetBoundDeleteMeet(ZOR_MEET_BOUND mb, ZOR_MEET meet)
{
  int pos;
  MAssert(mb->reference_count > 0, "ZorMeetBoundDeleteMeet internal error 1");
  MAssert(MArrayContains(mb->meets, meet, &pos),
    "ZorMeetBoundDeleteMeet internal error 2");
  // The fast removal does not keep the remaining meets in order.
  MArrayRemoveFast(mb->meets, pos);
}

/*****************************************************************************/
/*                                                                           */
/*  Kernel operations of bounds                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorMeetBoundDoAdd(ZOR_MEET_BOUND mb, ZOR_SOLN soln, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  // This is shared by KernelAdd and KernelDeleteUndo. A record reused from the free list can still
  // hold old groups and meets, so both lists are cleared, and the increment is the solution's own
  // hold on the bound.
  ZorSolnAddMeetBound(soln, mb);
  mb->reference_count++;
  mb->occupancy = occupancy;
  mb->default_time_group = dft_tg;
  MArrayClear(mb->time_groups);
  MArrayClear(mb->meets);
  mb->copy = NULL;
}

void ZorMeetBoundKernelAdd(ZOR_MEET_BOUND mb, ZOR_SOLN soln, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  // The state is changed first and the operation logged after it, which is the reverse of
  // KernelAddTimeGroup.
  ZorMeetBoundDoAdd(mb, soln, occupancy, dft_tg);
  ZorSolnOpMeetBoundAdd(soln, mb, occupancy, dft_tg);
}

void ZorMeetBoundKernelAddUndo(ZOR_MEET_BOUND mb)
{
  // Undoing the add drops the solution's hold. A bound made with count 0 and raised to 1 therefore
  // returns to the free list here.
  ZorSolnDeleteMeetBound(mb->soln, mb);
  ZorMeetBoundReferenceCountDecrement(mb);
}

void ZorMeetBoundKernelDelete(ZOR_MEET_BOUND mb)
{
  // Occupancy and the default group are logged before the bound leaves, so that
  // ZorMeetBoundKernelDeleteUndo can rebuild it through ZorMeetBoundDoAdd.
  ZorSolnOpMeetBoundDelete(mb->soln, mb, mb->occupancy, mb->default_time_group);
  ZorSolnDeleteMeetBound(mb->soln, mb);
  ZorMeetBoundReferenceCountDecrement(mb);
}

void ZorMeetBoundKernelDeleteUndo(ZOR_MEET_BOUND mb, ZOR_SOLN soln,
  bool occupancy, ZOR_TIME_GROUP dft_tg)
{
  // The undo is the add without its log entry.
  ZorMeetBoundDoAdd(mb, soln, occupancy, dft_tg);
}

/* Lengthens the per-duration list with empty slots to at least len. */
static void ZorMeetBoundEnsureTimeGroup(ZOR_MEET_BOUND mb, int duration);

static void ZorMeetBoundGrow(ZOR_MEET_BOUND mb, int len)
{
  // Slots are only ever added here, never removed. With two slots and len 5, three NULL slots are
  // appended for durations 3 to 5.
  while( MArraySize(mb->time_groups) < len )
    MArrayAddLast(mb->time_groups, (ZOR_TIME_GROUP) NULL);
}

static void ZorMeetBoundDoAddTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  ZorMeetBoundGrow(mb, duration);
  // Duration d lives in slot d - 1, so growing to length duration guarantees that slot exists.
  MArrayPut(mb->time_groups, duration - 1, tg);
}

static void ZorMeetBoundDoDeleteTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  MAssert(duration <= MArraySize(mb->time_groups),
    "ZorMeetBoundDoDeleteTimeGroup internal error 1");
  // Only the group actually stored for the duration may be deleted, and that group may itself be
  // NULL.
  MAssert(MArrayGet(mb->time_groups, duration - 1) == tg,
    "ZorMeetBoundDoDeleteTimeGroup internal error 2");
  MArrayPut(mb->time_groups, duration - 1, (ZOR_TIME_GROUP) NULL);
  // Trailing empty slots are trimmed, so the list length is the largest duration that still has a
  // group. With slots [g1, NULL, g3], deleting g3 leaves length 1.
  while(
    MArraySize(mb->time_groups) > 0 && MArrayLast(mb->time_groups) == NULL )
    MArrayDropFromEnd(mb->time_groups, 1);
}

void ZorMeetBoundKernelAddTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  // The operation is logged before the slot changes, which mirrors KernelDeleteTimeGroup.
  ZorSolnOpMeetBoundAddTimeGroup(mb->soln, mb, duration, tg);
  ZorMeetBoundDoAddTimeGroup(mb, duration, tg);
}

void ZorMeetBoundKernelAddTimeGroupUndo(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  // The undo is an unlogged delete, so it also trims the list.
  ZorMeetBoundDoDeleteTimeGroup(mb, duration, tg);
}

/* Slots filled on request are not logged, so a redo may meet a slot that
   the original run had filled but this run has not asked for yet: such a
   slot is filled again first (the same request gives the same group).
   Conversely a slot that was empty then may have been filled on request
   since; that group is only a cached answer, so it is dropped first. */
void ZorMeetBoundKernelDeleteTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  if( tg == NULL )
  {
    // Creating the slot and forcing it to NULL lets the assertions in
    // ZorMeetBoundDoDeleteTimeGroup pass when tg is NULL.
    ZorMeetBoundGrow(mb, duration);
    MArrayPut(mb->time_groups, duration - 1, (ZOR_TIME_GROUP) NULL);
  }
  else if( duration > MArraySize(mb->time_groups) ||
    MArrayGet(mb->time_groups, duration - 1) == NULL )
    ZorMeetBoundEnsureTimeGroup(mb, duration);
  // The group is logged while it is still in place, then removed.
  ZorSolnOpMeetBoundDeleteTimeGroup(mb->soln, mb, duration, tg);
  ZorMeetBoundDoDeleteTimeGroup(mb, duration, tg);
}

void ZorMeetBoundKernelDeleteTimeGroupUndo(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  // This restores whatever the delete recorded, including NULL for a slot that was empty.
  ZorMeetBoundDoAddTimeGroup(mb, duration, tg);
}

/*****************************************************************************/
/*                                                                           */
/*  Making, deleting, time groups                                            */
/*                                                                           */
/*****************************************************************************/

ZOR_MEET_BOUND ZorMeetBoundMake(ZOR_SOLN soln, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  ZOR_MEET_BOUND mb;
  // A default group is required because ZorMeetBoundEnsureTimeGroup always derives slots from it.
  MAssert(dft_tg != NULL, "ZorMeetBoundMake: dft_tg == NULL");
  // A reused record keeps its arrays, which ZorMeetBoundDoAdd clears. Only a new record needs them
  // initialised.
  mb = ZorSolnGetMeetBoundFromFreeList(soln);
  if( mb == NULL )
  {
    mb = (ZOR_MEET_BOUND) calloc(1, sizeof(*mb));
    MAssert(mb != NULL, "ZorMeetBoundMake: out of memory");
    MArrayInit(mb->time_groups);
    MArrayInit(mb->meets);
  }
  // The count starts at 0 so that ZorMeetBoundKernelAdd leaves it at 1, the solution's hold.
  mb->reference_count = 0;
  ZorMeetBoundKernelAdd(mb, soln, occupancy, dft_tg);
  return mb;
}

bool ZorMeetBoundDeleteCheck(ZOR_MEET_BOUND mb)
{
  int i;
  // The deletion is refused as soon as any bounded meet refuses. A bound with no meets always
  // passes.
  for( i = 0; i < MArraySize(mb->meets); i++ )
    if( !ZorMeetDeleteMeetBoundCheck(MArrayGet(mb->meets, i), mb) )
      return false;
  return true;
}

bool ZorMeetBoundDelete(ZOR_MEET_BOUND mb)
{
  int d;
  if( !ZorMeetBoundDeleteCheck(mb) )
    return false;
  // Each successful deletion takes the meet out of mb's list through ZorMeetBoundDeleteMeet, so
  // the list shrinks until it is empty.
  while( MArraySize(mb->meets) > 0 )
    MAssert(ZorMeetDeleteMeetBound(MArrayFirst(mb->meets), mb),
      "ZorMeetBoundDelete internal error");
  // Every slot is deleted by a logged operation, empty ones included, so an undo restores cached
  // groups as well. The length is reread on each pass. With [g1, NULL, g3], deleting d = 1 and d =
  // 2 leaves g3 last, and deleting d = 3 trims the list to length 0.
  for( d = 1; d <= MArraySize(mb->time_groups); d++ )
    ZorMeetBoundKernelDeleteTimeGroup(mb, d, MArrayGet(mb->time_groups, d - 1));
  // With its meets and groups gone, the bound leaves the solution last of all.
  ZorMeetBoundKernelDelete(mb);
  return true;
}

/* A group already set for the duration is first taken out by its own
   logged operation, so that undo puts it back. */
void ZorMeetBoundAddTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg)
{
  MAssert(duration >= 1, "ZorMeetBoundAddTimeGroup: invalid duration (%d)",
    duration);
  MAssert(duration <= ZOR_MAX_DURATION,
    "ZorMeetBoundAddTimeGroup: unreasonably large duration (%d)", duration);
  // No meet's domain is recomputed here, so groups may change only while mb bounds no meet.
  MAssert(MArraySize(mb->meets) == 0, "ZorMeetBoundAddTimeGroup: mb has meets");
  if( duration <= MArraySize(mb->time_groups) &&
    MArrayGet(mb->time_groups, duration - 1) != NULL )
    ZorMeetBoundKernelDeleteTimeGroup(mb, duration,
      MArrayGet(mb->time_groups, duration - 1));
  ZorMeetBoundKernelAddTimeGroup(mb, duration, tg);
}

/* Fills mb's cached time group for duration when the slot is empty; the
   group of an occupancy bound is worked out from its default group. */
static void ZorMeetBoundEnsureTimeGroup(ZOR_MEET_BOUND mb, int duration)
{
  MAssert(duration >= 1, "ZorMeetBoundEnsureTimeGroup: invalid duration (%d)",
    duration);
  MAssert(duration <= ZOR_MAX_DURATION,
    "ZorMeetBoundEnsureTimeGroup: unreasonably large duration (%d)", duration);
  // Slots are filled lazily. A bound without occupancy uses its default group for every duration.
  ZorMeetBoundGrow(mb, duration);
  if( MArrayGet(mb->time_groups, duration - 1) == NULL )
    MArrayPut(mb->time_groups, duration - 1,
      mb->occupancy ?
        ZorSolnStartingTimeGroup(mb->soln, duration, mb->default_time_group) :
        mb->default_time_group);
}

ZOR_TIME_GROUP ZorMeetBoundTimeGroup(ZOR_MEET_BOUND mb, int duration)
{
  MAssert(duration >= 1, "ZorMeetBoundTimeGroup: invalid duration (%d)",
    duration);
  MAssert(duration <= ZOR_MAX_DURATION,
    "ZorMeetBoundTimeGroup: unreasonably large duration (%d)", duration);
  ZorMeetBoundEnsureTimeGroup(mb, duration);
  return MArrayGet(mb->time_groups, duration - 1);
}

ZOR_TIME_GROUP ZorSolnStartingTimeGroup(ZOR_SOLN soln, int duration,
  ZOR_TIME_GROUP tg)
{
  ZOR_TIME t;
  int i;
  // With duration 1, every time in tg is a starting time, so tg itself is returned and no new
  // group is built.
  if( duration == 1 )
    return tg;
  // The solution's time group builder is used, with Begin, then AddTime for each time, then End.
  ZorSolnTimeGroupBegin(soln);
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
  {
    t = ZorTimeGroupTime(tg, i);
    // A time is kept only when the overlap count equals duration. With duration 3, a time whose
    // overlap count is 2 is left out.
    if( ZorTimeGroupOverlap(tg, t, duration) == duration )
      ZorSolnTimeGroupAddTime(soln, t);
  }
  return ZorSolnTimeGroupEnd(soln);
}

void ZorMeetBoundDebug(ZOR_MEET_BOUND mb, int verbosity, int indent, FILE *fp)
{
  if( verbosity < 1 )
    return;
  // A negative indent prints the bound inline, with no leading spaces and no newline. The default
  // group is printed the same way.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ MeetBound %d%s ", mb->soln_index,
    mb->occupancy ? " occupancy" : "");
  ZorTimeGroupDebug(mb->default_time_group, 1, -1, fp);
  fprintf(fp, " (%d meets) ]", MArraySize(mb->meets));
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Bounds of a meet                                                         */
/*                                                                           */
/*****************************************************************************/

int ZorMeetMeetBoundCount(ZOR_MEET meet)
{
  return MArraySize(meet->meet_bounds);
}

ZOR_MEET_BOUND ZorMeetMeetBound(ZOR_MEET meet, int i)
{
  return MArrayGet(meet->meet_bounds, i);
}

/* Every group is computed (and stored in its bound) before the solution
   group is begun, since computing one may build a solution group. */
ZOR_TIME_GROUP ZorMeetRevisedDomain(ZOR_MEET meet, int duration,
  ZOR_MEET_BOUND leave_out)
{
  ZOR_MEET_BOUND mb, only = NULL;
  int i, count = 0;
  bool first;
  for( i = 0; i < MArraySize(meet->meet_bounds); i++ )
  {
    mb = MArrayGet(meet->meet_bounds, i);
    // leave_out lets callers ask what the domain would be without one bound, which they do before
    // deleting that bound.
    if( mb != leave_out )
    {
      ZorMeetBoundEnsureTimeGroup(mb, duration);
      only = mb;
      count++;
    }
  }
  // With no bounds left, the domain is the instance's full time group.
  if( count == 0 )
    return ZorInstanceFullTimeGroup(ZorSolnInstance(meet->soln));
  // A single bound's group is returned as it is, with no new group built.
  if( count == 1 )
    return ZorMeetBoundTimeGroup(only, duration);
  ZorSolnTimeGroupBegin(meet->soln);
  first = true;
  for( i = 0; i < MArraySize(meet->meet_bounds); i++ )
  {
    mb = MArrayGet(meet->meet_bounds, i);
    if( mb != leave_out )
    {
      // The builder starts empty, so a union with the first group starts it off and each later
      // group narrows it. Bounds A, B and C give A ∩ B ∩ C.
      if( first )
        ZorSolnTimeGroupUnion(meet->soln, ZorMeetBoundTimeGroup(mb, duration));
      else
        ZorSolnTimeGroupIntersect(meet->soln,
          ZorMeetBoundTimeGroup(mb, duration));
      first = false;
    }
  }
  return ZorSolnTimeGroupEnd(meet->soln);
}

bool ZorMeetAddMeetBoundCheck(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  ZOR_TIME_GROUP g, e;
  int pos, s;
  // Adding a bound that the meet already has is fatal rather than refused.
  MAssert(!MArrayContains(meet->meet_bounds, mb, &pos),
    "ZorMeetAddMeetBoundCheck: mb already present in meet");
  // Cycle meets take no bounds.
  if( ZorMeetIsCycleMeet(meet) )
    return false;
  // The bound's group for this duration is fetched, and cached in its slot, whether or not the
  // meet has a target.
  g = ZorMeetBoundTimeGroup(mb, meet->duration);
  if( meet->target_meet == NULL )
    return true;
  // The bound's group must allow the meet's position in the nearest explicit domain above it, at
  // offset s plus the meet's own offset.
  if( ZorMeetNearestExplicitDomain(meet->target_meet, &e, &s) )
    return ZorTimeGroupDomainsAllowAssignment(g, e, s + meet->target_offset);
  return true;
}

bool ZorMeetAddMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  if( !ZorMeetAddMeetBoundCheck(meet, mb) )
    return false;
  ZorMeetKernelAddMeetBound(meet, mb);
  return true;
}

/* The check of deleting mb from meet; also its position there and, for an
   explicit domain, the revised domain without it (else NULL). */
static bool ZorMeetDoDeleteMeetBoundCheck(ZOR_MEET meet, ZOR_MEET_BOUND mb,
  int *pos, ZOR_TIME_GROUP *d)
{
  ZOR_MEET child;
  int i;
  MAssert(MArrayContains(meet->meet_bounds, mb, pos),
    "ZorMeetDeleteMeetBoundCheck:  meet does not contain mb");
  *d = NULL;
  // Cycle meets keep their bounds.
  if( ZorMeetIsCycleMeet(meet) )
    return false;
  // An automatic domain has nothing to recompute or check, and *d stays NULL.
  if( meet->domain == NULL )
    return true;
  *d = ZorMeetRevisedDomain(meet, meet->duration, mb);
  // Each meet assigned to this one must still be allowed at its offset in the domain without mb.
  for( i = 0; i < MArraySize(meet->assigned_meets); i++ )
  {
    child = MArrayGet(meet->assigned_meets, i);
    if( !ZorMeetDomainAllowsAssignment(child, *d, child->target_offset) )
      return false;
  }
  return true;
}

bool ZorMeetDeleteMeetBoundCheck(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  int pos;
  ZOR_TIME_GROUP d;
  // The position and the revised domain are computed but not needed here.
  return ZorMeetDoDeleteMeetBoundCheck(meet, mb, &pos, &d);
}

/* The add and delete steps of a meet's bound, unlogged. */
static void ZorMeetDoAddMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  ZOR_TIME_GROUP g;
  // The link is kept on both sides, in the meet's bounds and in the bound's meets.
  MArrayAddLast(meet->meet_bounds, mb);
  ZorMeetBoundAddMeet(mb, meet);
  if( meet->domain != NULL )
  {
    g = ZorMeetBoundTimeGroup(mb, meet->duration);
    // The first bound's group becomes the domain directly. Otherwise the current domain is
    // intersected with g. For example, a domain of times 1 to 10 and g of times 5 to 20 give times
    // 5 to 10.
    if( MArraySize(meet->meet_bounds) == 1 )
      ZorMeetDoSetDomain(meet, g);
    else
    {
      ZorSolnTimeGroupBegin(meet->soln);
      ZorSolnTimeGroupUnion(meet->soln, meet->domain);
      ZorSolnTimeGroupIntersect(meet->soln, g);
      ZorMeetDoSetDomain(meet, ZorSolnTimeGroupEnd(meet->soln));
    }
  }
}

static void ZorMeetDoDeleteMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb, int pos,
  ZOR_TIME_GROUP d)
{
  // The fast removal does not keep the order of the meet's bounds.
  MArrayRemoveFast(meet->meet_bounds, pos);
  ZorMeetBoundDeleteMeet(mb, meet);
  // d was computed by the caller before mb was removed, because ZorMeetRevisedDomain leaves mb out
  // itself.
  if( meet->domain != NULL )
    ZorMeetDoSetDomain(meet, d);
}

/* The position of mb in meet's bounds (fatal when absent) and the revised
   domain without it for an explicit domain. */
static void ZorMeetFindMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb, int *pos,
  ZOR_TIME_GROUP *d, const char *msg)
{
  // msg is passed through "%s" so that it is never read as a format string.
  MAssert(MArrayContains(meet->meet_bounds, mb, pos), "%s", msg);
  *d = meet->domain != NULL ? ZorMeetRevisedDomain(meet, meet->duration, mb) :
                              NULL;
}

bool ZorMeetDeleteMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  int pos;
  ZOR_TIME_GROUP d;
  if( !ZorMeetDoDeleteMeetBoundCheck(meet, mb, &pos, &d) )
    return false;
  // Unlike the kernel variants, this checks first, then changes the state, then logs.
  ZorMeetDoDeleteMeetBound(meet, mb, pos, d);
  ZorSolnOpMeetDeleteMeetBound(meet->soln, meet, mb);
  return true;
}

void ZorMeetKernelAddMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  // The operation is logged, then the bound is added, so that ZorMeetKernelAddMeetBoundUndo finds
  // mb in place.
  ZorSolnOpMeetAddMeetBound(meet->soln, meet, mb);
  ZorMeetDoAddMeetBound(meet, mb);
}

void ZorMeetKernelAddMeetBoundUndo(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  int pos;
  ZOR_TIME_GROUP d;
  // No check is run on undo. Only the position and the revised domain are recomputed.
  ZorMeetFindMeetBound(meet, mb, &pos, &d,
    "ZorMeetKernelAddMeetBoundUndo internal error");
  ZorMeetDoDeleteMeetBound(meet, mb, pos, d);
}

void ZorMeetKernelDeleteMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  int pos;
  ZOR_TIME_GROUP d;
  // No check is run here, so the caller must already know the removal is allowed.
  // ZorMeetMergeMeetPrepare calls this for a meet that is about to be absorbed.
  ZorMeetFindMeetBound(meet, mb, &pos, &d,
    "ZorMeetKernelDeleteMeetBound internal error");
  ZorMeetDoDeleteMeetBound(meet, mb, pos, d);
  ZorSolnOpMeetDeleteMeetBound(meet->soln, meet, mb);
}

void ZorMeetKernelDeleteMeetBoundUndo(ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  // mb is re-added at the end of the meet's bounds, so their order may differ from before the
  // delete.
  ZorMeetDoAddMeetBound(meet, mb);
}

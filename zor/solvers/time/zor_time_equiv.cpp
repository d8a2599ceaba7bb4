/*
 * zor_time_equiv.cpp - finding the events and resources that must be
 * timetabled alike.  Events whose meets are tied by fixed assignments at
 * identical places run at the same times; resources of a fully
 * preassigned type that attend the same events (up to that equivalence)
 * are interchangeable.  Both are recorded as groups with an index per
 * event and per resource.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* where one meet of an event lies: its last fixed meet, its offset in
   that meet and its duration */
typedef struct zor_meet_frame_rec {
  // The meet reached from this meet through fixed assignments, as returned by ZorMeetLastFixed,
  // which also fills offset.
  ZOR_MEET last_fixed;
  int offset;
  int duration;
} ZOR_MEET_FRAME;

// An event with its meet frames, sorted by ZorMeetFrameCmp so that two events compare equal
// exactly when their meets sit at the same places with the same durations, whatever order the
// meets come in.
typedef struct zor_event_frame_rec {
  ZOR_EVENT event;
  MArray(ZOR_MEET_FRAME) meet_frames;
} * ZOR_EVENT_FRAME;

// A resource with, for each event of its layer, the first event of that event's current group,
// sorted by index; duplicates are kept.
typedef struct zor_resource_frame_rec {
  ZOR_RESOURCE resource;
  MArray(ZOR_EVENT) events;
} * ZOR_RESOURCE_FRAME;

struct zor_time_equiv_rec {
  ZOR_SOLN soln;
  // Scratch array holding the frames of the group or resource type being processed.
  MArray(ZOR_EVENT_FRAME) event_frames;
  // A pool of used frames for reuse; ZorTimeEquivDelete frees every frame through it.
  MArray(ZOR_EVENT_FRAME) free_event_frames;
  MArray(ZOR_RESOURCE_FRAME) resource_frames;
  MArray(ZOR_RESOURCE_FRAME) free_resource_frames;
  // Indexed by event index: the current group of each event. Solve rewrites entries as groups
  // merge and split.
  MArray(ZOR_EVENT_GROUP) event_event_groups;
  // Each distinct event group once, in the order of the instance index of its first event.
  MArray(ZOR_EVENT_GROUP) event_groups;
  // Each event's position in event_groups, or -1 until the end of Solve.
  MArray(int) event_event_group_indexes;
  // The resource counterparts of the three event arrays, indexed by resource instance index.
  MArray(ZOR_RESOURCE_GROUP) resource_resource_groups;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(int) resource_resource_group_indexes;
};

ZOR_TIME_EQUIV ZorTimeEquivMake(void)
{
  ZOR_TIME_EQUIV res =
    (ZOR_TIME_EQUIV) malloc(sizeof(struct zor_time_equiv_rec));
  MAssert(res != NULL, "ZorTimeEquivMake: out of memory");
  res->soln = NULL;
  MArrayInit(res->event_frames);
  MArrayInit(res->free_event_frames);
  MArrayInit(res->resource_frames);
  MArrayInit(res->free_resource_frames);
  MArrayInit(res->event_event_groups);
  MArrayInit(res->event_groups);
  MArrayInit(res->event_event_group_indexes);
  MArrayInit(res->resource_resource_groups);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resource_resource_group_indexes);
  return res;
}

// Live frames are moved into the free pool first so that a single loop frees each frame once. Only
// the arrays holding group pointers are freed here, not the groups themselves.
void ZorTimeEquivDelete(ZOR_TIME_EQUIV te)
{
  ZOR_EVENT_FRAME ef;
  ZOR_RESOURCE_FRAME rf;
  int i;
  MArrayAppend(te->free_event_frames, te->event_frames);
  MArrayForEach(te->free_event_frames, ef, i)
  {
    MArrayFree(ef->meet_frames);
    free(ef);
  }
  MArrayAppend(te->free_resource_frames, te->resource_frames);
  MArrayForEach(te->free_resource_frames, rf, i)
  {
    MArrayFree(rf->events);
    free(rf);
  }
  MArrayFree(te->event_frames);
  MArrayFree(te->free_event_frames);
  MArrayFree(te->resource_frames);
  MArrayFree(te->free_resource_frames);
  MArrayFree(te->event_event_groups);
  MArrayFree(te->event_groups);
  MArrayFree(te->event_event_group_indexes);
  MArrayFree(te->resource_resource_groups);
  MArrayFree(te->resource_groups);
  MArrayFree(te->resource_resource_group_indexes);
  free(te);
}

/*****************************************************************************/
/*                                                                           */
/*  Frames                                                                   */
/*                                                                           */
/*****************************************************************************/

static int ZorMeetFrameCmp(const void *t1, const void *t2)
{
  const ZOR_MEET_FRAME *f1 = (const ZOR_MEET_FRAME *) t1;
  const ZOR_MEET_FRAME *f2 = (const ZOR_MEET_FRAME *) t2;
  // Orders by the soln index of the last fixed meet, then by offset, then by duration. Frames are
  // equal only when all three match.
  if( f1->last_fixed != f2->last_fixed )
    return ZorMeetSolnIndex(f1->last_fixed) - ZorMeetSolnIndex(f2->last_fixed);
  if( f1->offset != f2->offset )
    return f1->offset - f2->offset;
  return f1->duration - f2->duration;
}

/* the frames' own order; equal frames keep event order */
static int ZorEventFrameDoCmp(ZOR_EVENT_FRAME ef1, ZOR_EVENT_FRAME ef2)
{
  int i, cmp;
  // Fewer meet frames sorts first; otherwise the meet frames are compared in order. Both the sort
  // and the run detection use this comparison, so equal frames end up next to each other.
  if( MArraySize(ef1->meet_frames) != MArraySize(ef2->meet_frames) )
    return MArraySize(ef1->meet_frames) - MArraySize(ef2->meet_frames);
  for( i = 0; i < MArraySize(ef1->meet_frames); i++ )
  {
    cmp = ZorMeetFrameCmp(&MArrayGet(ef1->meet_frames, i),
      &MArrayGet(ef2->meet_frames, i));
    if( cmp != 0 )
      return cmp;
  }
  return 0;
}

static int ZorEventFrameCmp(const void *t1, const void *t2)
{
  ZOR_EVENT_FRAME ef1 = *(ZOR_EVENT_FRAME *) t1;
  ZOR_EVENT_FRAME ef2 = *(ZOR_EVENT_FRAME *) t2;
  int cmp = ZorEventFrameDoCmp(ef1, ef2);
  // The tie-break on event index gives a fixed order among equal frames, because the sort's
  // handling of equal elements is not otherwise pinned.
  return cmp != 0 ? cmp : ZorEventIndex(ef1->event) - ZorEventIndex(ef2->event);
}

static ZOR_EVENT_FRAME ZorEventFrameMake(ZOR_TIME_EQUIV te, ZOR_EVENT e)
{
  ZOR_EVENT_FRAME res;
  ZOR_MEET meet;
  ZOR_MEET_FRAME mf;
  int i;
  // A pooled frame is reused when there is one; its old meet frames are cleared below. An event
  // with no meets gets an empty frame, so all such events in one group compare equal.
  if( MArraySize(te->free_event_frames) > 0 )
    res = MArrayRemoveLast(te->free_event_frames);
  else
  {
    res = (ZOR_EVENT_FRAME) malloc(sizeof(struct zor_event_frame_rec));
    MAssert(res != NULL, "ZorEventFrameMake: out of memory");
    MArrayInit(res->meet_frames);
  }
  res->event = e;
  MArrayClear(res->meet_frames);
  for( i = 0; i < ZorEventMeetCount(te->soln, e); i++ )
  {
    meet = ZorEventMeet(te->soln, e, i);
    mf.last_fixed = ZorMeetLastFixed(meet, &mf.offset);
    mf.duration = ZorMeetDuration(meet);
    MArrayAddLast(res->meet_frames, mf);
  }
  MArraySort(res->meet_frames, &ZorMeetFrameCmp);
  return res;
}

static int ZorResourceFrameDoCmp(ZOR_RESOURCE_FRAME rf1, ZOR_RESOURCE_FRAME rf2)
{
  int i;
  ZOR_EVENT e1, e2;
  if( MArraySize(rf1->events) != MArraySize(rf2->events) )
    return MArraySize(rf1->events) - MArraySize(rf2->events);
  for( i = 0; i < MArraySize(rf1->events); i++ )
  {
    e1 = MArrayGet(rf1->events, i);
    e2 = MArrayGet(rf2->events, i);
    if( e1 != e2 )
      return ZorEventIndex(e1) - ZorEventIndex(e2);
  }
  return 0;
}

/* the frames' own order; equal frames keep instance order */
static int ZorResourceFrameCmp(const void *t1, const void *t2)
{
  ZOR_RESOURCE_FRAME rf1 = *(ZOR_RESOURCE_FRAME *) t1;
  ZOR_RESOURCE_FRAME rf2 = *(ZOR_RESOURCE_FRAME *) t2;
  int cmp = ZorResourceFrameDoCmp(rf1, rf2);
  return cmp != 0 ? cmp :
                    ZorResourceInstanceIndex(rf1->resource) -
      ZorResourceInstanceIndex(rf2->resource);
}

static int ZorEventIndexCmp(const void *t1, const void *t2)
{
  return ZorEventIndex(*(ZOR_EVENT *) t1) - ZorEventIndex(*(ZOR_EVENT *) t2);
}

// Requires event_event_groups to be final, because each layer event is replaced by the first event
// of its group. For example, if e3 and e7 share a group whose first event is e3, then a resource
// attending e3 and one attending e7 both get frame [e3] and compare equal.
static ZOR_RESOURCE_FRAME ZorResourceFrameMake(ZOR_TIME_EQUIV te,
  ZOR_RESOURCE r)
{
  ZOR_RESOURCE_FRAME res;
  ZOR_EVENT e;
  int i;
  if( MArraySize(te->free_resource_frames) > 0 )
    res = MArrayRemoveLast(te->free_resource_frames);
  else
  {
    res = (ZOR_RESOURCE_FRAME) malloc(sizeof(struct zor_resource_frame_rec));
    MAssert(res != NULL, "ZorResourceFrameMake: out of memory");
    MArrayInit(res->events);
  }
  res->resource = r;
  MArrayClear(res->events);
  for( i = 0; i < ZorResourceLayerEventCount(r); i++ )
  {
    e = ZorResourceLayerEvent(r, i);
    MArrayAddLast(res->events,
      ZorEventGroupEvent(MArrayGet(te->event_event_groups, ZorEventIndex(e)),
        0));
  }
  // The sort makes the frame independent of the order of the layer events.
  MArraySort(res->events, &ZorEventIndexCmp);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Solving                                                                  */
/*                                                                           */
/*****************************************************************************/

/* the state of merging the groups of the events met in one walk */
typedef enum {
  ZOR_MERGE_NOTHING_SEEN,
  ZOR_MERGE_ONE_GROUP_SEEN,
  ZOR_MERGE_UNION_BEGUN
} ZOR_MERGE_STATE;

/* merges the group of meet's event, then those of the meets fixed to it */
static void ZorDoMergeRelatedEvents(ZOR_TIME_EQUIV te, ZOR_MEET meet,
  ZOR_MERGE_STATE *state, ZOR_EVENT_GROUP *first)
{
  ZOR_EVENT e = ZorMeetEvent(meet);
  ZOR_EVENT_GROUP eg;
  ZOR_MEET child;
  int i;
  if( e != NULL )
  {
    eg = MArrayGet(te->event_event_groups, ZorEventIndex(e));
    switch( *state )
    {
      case ZOR_MERGE_NOTHING_SEEN:

        *first = eg;
        *state = ZOR_MERGE_ONE_GROUP_SEEN;
        break;

      case ZOR_MERGE_ONE_GROUP_SEEN:

        if( !ZorEventGroupEqual(*first, eg) )
        {
          ZorSolnEventGroupBegin(te->soln);
          ZorSolnEventGroupUnion(te->soln, *first);
          ZorSolnEventGroupUnion(te->soln, eg);
          *state = ZOR_MERGE_UNION_BEGUN;
        }
        break;

      case ZOR_MERGE_UNION_BEGUN:

        ZorSolnEventGroupUnion(te->soln, eg);
        break;

      default:

        MAssert(false, "ZorDoMergeRelatedEvents internal error");
    }
  }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    child = ZorMeetAssignedTo(meet, i);
    // Only fixed assignments tie events; a movable child and everything below it are skipped.
    if( ZorMeetAssignIsFixed(child) )
      ZorDoMergeRelatedEvents(te, child, state, first);
  }
}

/* makes eg the group of each of its events */
static void ZorTimeEquivSetEventGroup(ZOR_TIME_EQUIV te, ZOR_EVENT_GROUP eg)
{
  int i;
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    MArrayPut(te->event_event_groups, ZorEventIndex(ZorEventGroupEvent(eg, i)),
      eg);
}

/* splits a group of events tied together into runs of equal frames */
static void ZorTimeEquivSplitEventGroup(ZOR_TIME_EQUIV te, ZOR_EVENT_GROUP eg)
{
  ZOR_EVENT_FRAME ef;
  ZOR_EVENT e;
  int i, j, k, n;
  MArrayClear(te->event_frames);
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    MArrayAddLast(te->event_frames,
      ZorEventFrameMake(te, ZorEventGroupEvent(eg, i)));
  MArraySort(te->event_frames, &ZorEventFrameCmp);
  n = MArraySize(te->event_frames);
  for( i = 0; i < n; i = j )
  {
    ef = MArrayGet(te->event_frames, i);
    for( j = i + 1;
         j < n && ZorEventFrameDoCmp(ef, MArrayGet(te->event_frames, j)) == 0;
         j++ )
      ;
    if( j - i == n )
      continue;
    else if( j - i == 1 )
    {
      e = ef->event;
      MArrayPut(te->event_event_groups, ZorEventIndex(e),
        ZorEventSingletonEventGroup(e));
    }
    else
    {
      ZorSolnEventGroupBegin(te->soln);
      for( k = i; k < j; k++ )
        ZorSolnEventGroupAddEvent(te->soln,
          MArrayGet(te->event_frames, k)->event);
      ZorTimeEquivSetEventGroup(te, ZorSolnEventGroupEnd(te->soln));
    }
  }
  // The frames go back to the pool for the next group or resource type.
  MArrayAppend(te->free_event_frames, te->event_frames);
  MArrayClear(te->event_frames);
}

// The event phase must finish before the resource phase, because ZorResourceFrameMake reads the
// final event groups.
void ZorTimeEquivSolve(ZOR_TIME_EQUIV te, ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_MEET meet;
  ZOR_EVENT_GROUP eg, first;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE r;
  ZOR_RESOURCE_GROUP rg;
  ZOR_RESOURCE_FRAME rf;
  ZOR_MERGE_STATE state;
  int i, j, k, n;

  /* every event starts in its singleton group */
  te->soln = soln;
  MArrayClear(te->event_event_groups);
  MArrayClear(te->event_groups);
  MArrayClear(te->event_event_group_indexes);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    MArrayAddLast(te->event_event_groups,
      ZorEventSingletonEventGroup(ZorInstanceEvent(ins, i)));
    MArrayAddLast(te->event_event_group_indexes, -1);
  }

  /* events whose meets are tied together by fixed assignments */
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    // Cycle meets and fixed meets are skipped, so each walk starts at a meet that is not itself
    // fixed, and the meets fixed below it are reached through the recursion.
    if( ZorMeetIsCycleMeet(meet) || ZorMeetAssignIsFixed(meet) )
      continue;
    state = ZOR_MERGE_NOTHING_SEEN;
    first = NULL;
    ZorDoMergeRelatedEvents(te, meet, &state, &first);
    // End is called only when Begin was, that is, when the walk met at least two different groups.
    if( state == ZOR_MERGE_UNION_BEGUN )
      ZorTimeEquivSetEventGroup(te, ZorSolnEventGroupEnd(soln));
  }

  /* within each group, only events with equal frames stay together */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    eg = MArrayGet(te->event_event_groups, i);
    // Only the group's first event triggers the split, so each group is handled once. A group made
    // by a split, if reached again, forms one run covering all its events and is left unchanged.
    if( ZorEventGroupEvent(eg, 0) == e && ZorEventGroupEventCount(eg) > 1 )
      ZorTimeEquivSplitEventGroup(te, eg);
  }

  /* the list of event groups and each event's index in it */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    eg = MArrayGet(te->event_event_groups, i);
    // The first-event test lists each distinct group exactly once.
    if( ZorEventGroupEvent(eg, 0) == ZorInstanceEvent(ins, i) )
      MArrayAddLast(te->event_groups, eg);
  }
  MArrayForEach(te->event_groups, eg, i)
    for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
      MArrayPut(te->event_event_group_indexes,
        ZorEventIndex(ZorEventGroupEvent(eg, j)), i);

  /* every resource starts in its singleton group */
  MArrayClear(te->resource_resource_groups);
  MArrayClear(te->resource_groups);
  MArrayClear(te->resource_resource_group_indexes);
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    MArrayAddLast(te->resource_resource_groups,
      ZorResourceSingletonResourceGroup(ZorInstanceResource(ins, i)));
    MArrayAddLast(te->resource_resource_group_indexes, -1);
  }

  /* resources of fully preassigned types with equal frames */
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
  {
    rt = ZorInstanceResourceType(ins, i);
    // Resources of other types keep their singleton groups.
    if( !ZorResourceTypeDemandIsAllPreassigned(rt) )
      continue;
    MArrayClear(te->resource_frames);
    for( j = 0; j < ZorResourceTypeResourceCount(rt); j++ )
      MArrayAddLast(te->resource_frames,
        ZorResourceFrameMake(te, ZorResourceTypeResource(rt, j)));
    MArraySort(te->resource_frames, &ZorResourceFrameCmp);
    n = MArraySize(te->resource_frames);
    for( j = 0; j < n; j = k )
    {
      rf = MArrayGet(te->resource_frames, j);
      for( k = j + 1; k < n &&
           ZorResourceFrameDoCmp(rf, MArrayGet(te->resource_frames, k)) == 0;
           k++ )
        ;
      // Unlike events, a run covering the whole type still becomes a fresh group. A run of one
      // keeps its singleton.
      if( k - j >= 2 )
      {
        ZorSolnResourceGroupBegin(soln, rt);
        for( int x = j; x < k; x++ )
          ZorSolnResourceGroupAddResource(soln,
            MArrayGet(te->resource_frames, x)->resource);
        rg = ZorSolnResourceGroupEnd(soln);
        for( int x = j; x < k; x++ )
          MArrayPut(te->resource_resource_groups,
            ZorResourceInstanceIndex(
              MArrayGet(te->resource_frames, x)->resource),
            rg);
      }
    }
    MArrayAppend(te->free_resource_frames, te->resource_frames);
    MArrayClear(te->resource_frames);
  }

  /* the list of resource groups and each resource's index in it */
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    rg = MArrayGet(te->resource_resource_groups, i);
    if( ZorResourceGroupResource(rg, 0) == r )
      MArrayAddLast(te->resource_groups, rg);
  }
  MArrayForEach(te->resource_groups, rg, i)
    for( j = 0; j < ZorResourceGroupResourceCount(rg); j++ )
      MArrayPut(te->resource_resource_group_indexes,
        ZorResourceInstanceIndex(ZorResourceGroupResource(rg, j)), i);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

int ZorTimeEquivEventGroupCount(ZOR_TIME_EQUIV te)
{
  return MArraySize(te->event_groups);
}

ZOR_EVENT_GROUP ZorTimeEquivEventGroup(ZOR_TIME_EQUIV te, int i)
{
  return MArrayGet(te->event_groups, i);
}

// Valid only after ZorTimeEquivSolve; before that the arrays are empty.
ZOR_EVENT_GROUP ZorTimeEquivEventEventGroup(ZOR_TIME_EQUIV te, ZOR_EVENT e)
{
  return MArrayGet(te->event_event_groups, ZorEventIndex(e));
}

int ZorTimeEquivEventEventGroupIndex(ZOR_TIME_EQUIV te, ZOR_EVENT e)
{
  return MArrayGet(te->event_event_group_indexes, ZorEventIndex(e));
}

int ZorTimeEquivResourceGroupCount(ZOR_TIME_EQUIV te)
{
  return MArraySize(te->resource_groups);
}

ZOR_RESOURCE_GROUP ZorTimeEquivResourceGroup(ZOR_TIME_EQUIV te, int i)
{
  return MArrayGet(te->resource_groups, i);
}

ZOR_RESOURCE_GROUP ZorTimeEquivResourceResourceGroup(ZOR_TIME_EQUIV te,
  ZOR_RESOURCE r)
{
  return MArrayGet(te->resource_resource_groups, ZorResourceInstanceIndex(r));
}

int ZorTimeEquivResourceResourceGroupIndex(ZOR_TIME_EQUIV te, ZOR_RESOURCE r)
{
  return MArrayGet(te->resource_resource_group_indexes,
    ZorResourceInstanceIndex(r));
}

/*
 * zor_meet_split.cpp - splitting a meet into two adjacent meets of the
 * same event, merging two adjacent meets of one event back into one, and
 * swapping the positions of two meets. Splits and merges pass through the
 * kernel meet split and merge (and the task kernel's split and merge), so
 * marks undo and redo them; each of the two kernel operations is the
 * other's undo.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_task_i.h"
#include "zor/soln/zor_node_i.h"
#include "zor/soln/zor_matching_i.h"
#include <vector>

/*****************************************************************************/
/*                                                                           */
/*  The per-time cycle meet tables                                           */
/*                                                                           */
/*****************************************************************************/

void ZorSolnCycleMeetSplit(ZOR_SOLN soln, ZOR_MEET first, ZOR_MEET second)
{
  int i, index;
  for( i = 0; i < second->duration; i++ )
  {
    index = second->assigned_time_index + i;
    MArrayPut(soln->time_to_cycle_meet, index, second);
    MArrayPut(soln->time_to_cycle_offset, index, i);
  }
  ZorSolnPackingTimeGroupsClear(soln);
}

void ZorSolnCycleMeetMerge(ZOR_SOLN soln, ZOR_MEET first, ZOR_MEET second)
{
  int i, index;
  for( i = 0; i < second->duration; i++ )
  {
    index = second->assigned_time_index + i;
    MArrayPut(soln->time_to_cycle_meet, index, first);
    MArrayPut(soln->time_to_cycle_offset, index, i + first->duration);
  }
  ZorSolnPackingTimeGroupsClear(soln);
}

/*****************************************************************************/
/*                                                                           */
/*  Split and merge steps                                                    */
/*                                                                           */
/*****************************************************************************/

/* The supply and demand chunks of from's units first .. end move, in
   order, to the end of to's, the supply chunks now belonging to to. */
static void ZorMeetMoveChunks(ZOR_MEET from, int first, ZOR_MEET to)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  int i, n = MArraySize(from->supply_chunks);
  MAssert(MArraySize(from->demand_chunks) == n,
    "ZorMeetMoveChunks internal error");
  for( i = first; i < n; i++ )
  {
    sc = MArrayGet(from->supply_chunks, i);
    ZorMatchingSupplyChunkSetImpl(sc, to);
    MArrayAddLast(to->supply_chunks, sc);
    MArrayAddLast(to->demand_chunks, MArrayGet(from->demand_chunks, i));
  }
  MArrayDropFromEnd(from->supply_chunks, n - first);
  MArrayDropFromEnd(from->demand_chunks, n - first);
}

static bool ZorMeetIsCycle(ZOR_MEET meet)
{
  return meet->target_meet == NULL && meet->assigned_time_index != -1;
}

/* Meet n becomes the part of meet m from durn1 on. */
static void ZorMeetDoSplit(ZOR_MEET m, ZOR_MEET n, int durn1)
{
  ZOR_SOLN soln = m->soln;
  ZOR_MEET a, p, last;
  ZOR_ZONE zone;
  int i, tasks;

  /* the new record */
  n->back = m->back;
  n->visit_num = m->visit_num;
  n->reference_count++;
  n->event_in_soln = NULL;
  n->time_preassigned = false;
  ZorSolnAddMeet(soln, n);
  MArrayClear(n->tasks);
  MArrayClear(n->assigned_meets);
  MArrayClear(n->meet_bounds);
  MArrayClear(n->zones);
  MArrayClear(n->supply_chunks);
  MArrayClear(n->demand_chunks);
  n->demand_chunk_domain = NULL;

  /* durations and demands */
  tasks = MArraySize(m->tasks);
  n->duration = m->duration - durn1;
  m->duration = durn1;
  m->demand = durn1 * tasks;
  n->demand = tasks * n->duration;

  /* the assigned meets lying wholly after the cut move to n */
  i = 0;
  while( i < MArraySize(m->assigned_meets) )
  {
    a = MArrayGet(m->assigned_meets, i);
    if( a->target_offset + a->duration <= durn1 )
    {
      m->demand += a->demand;
      i++;
    }
    else if( a->target_offset >= durn1 )
    {
      MArrayRemoveFast(m->assigned_meets, i);
      if( i < MArraySize(m->assigned_meets) )
      {
        last = MArrayGet(m->assigned_meets, i);
        last->target_index = i;
      }
      a->target_meet = n;
      a->target_offset -= durn1;
      a->target_index = MArraySize(n->assigned_meets);
      MArrayAddLast(n->assigned_meets, a);
      n->demand += a->demand;
    }
    else
      MAssert(false, "ZorMeetDoSplit internal error 2");
  }

  /* n's position */
  p = m->target_meet;
  if( p != NULL )
  {
    n->target_meet = p;
    n->target_offset = m->target_offset + durn1;
    n->target_index = MArraySize(p->assigned_meets);
    MArrayAddLast(p->assigned_meets, n);
  }
  else
  {
    n->target_meet = NULL;
    n->target_offset = -1;
    n->target_index = -1;
  }

  /* time and fix */
  n->assigned_time_index =
    m->assigned_time_index != -1 ? m->assigned_time_index + durn1 : -1;
  n->fixed = m->fixed;

  /* domains; a cycle meet keeps the singleton of its first time */
  if( !ZorMeetIsCycle(m) )
  {
    if( m->domain != NULL )
      ZorMeetDoSetDomain(m, ZorMeetRevisedDomain(m, durn1, NULL));
    n->domain = ZorInstanceFullTimeGroup(ZorSolnInstance(soln));
  }
  else
  {
    n->domain = ZorTimeGroupNeighbour(m->domain, durn1);
    ZorSolnCycleMeetSplit(soln, m, n);
  }

  /* node and zone slots; the zones' positions follow their slots */
  n->node = m->node;
  n->node_index = -1;
  if( n->node != NULL )
    ZorNodeAddSplitMeet(n->node, n);
  for( i = durn1; i < MArraySize(m->zones); i++ )
  {
    zone = MArrayGet(m->zones, i);
    MArrayAddLast(n->zones, zone);
    if( zone != NULL )
      ZorZoneUpdateMeetOffset(zone, m, i, n, i - durn1);
  }
  MArrayDropFromEnd(m->zones, MArraySize(m->zones) - durn1);

  /* the matching's chunks of the units from durn1 on */
  if( MArraySize(m->supply_chunks) > 0 )
  {
    ZorMeetMoveChunks(m, durn1, n);
    n->demand_chunk_domain = m->demand_chunk_domain;
  }

  /* the event's record */
  n->event_in_soln = m->event_in_soln;
  n->time_preassigned = m->time_preassigned;
  if( n->event_in_soln != NULL )
    ZorEventInSolnSplitMeet(n->event_in_soln, m, n);
  n->copy = NULL;
}

/* Meet n, lying just after meet m, is absorbed into m; durn1 is m's
   duration before. */
static void ZorMeetDoMerge(ZOR_MEET m, ZOR_MEET n, int durn1)
{
  ZOR_SOLN soln = m->soln;
  ZOR_MEET a, p, last;
  ZOR_ZONE zone;
  int i, pos;

  /* the event's record and the cycle meet tables */
  if( n->event_in_soln != NULL )
    ZorEventInSolnMergeMeet(m->event_in_soln, m, n);
  if( ZorMeetIsCycle(m) )
    ZorSolnCycleMeetMerge(soln, m, n);

  /* duration and domain; a cycle meet keeps the singleton of its first
     time */
  m->duration += n->duration;
  if( m->domain != NULL && !ZorMeetIsCycle(m) )
    ZorMeetDoSetDomain(m, ZorMeetRevisedDomain(m, m->duration, NULL));

  /* n's assigned meets move to m */
  MArrayForEach(n->assigned_meets, a, i)
  {
    a->target_meet = m;
    a->target_offset += durn1;
    a->target_index = MArraySize(m->assigned_meets);
    MArrayAddLast(m->assigned_meets, a);
  }
  MArrayClear(n->assigned_meets);
  m->demand += n->demand;

  /* zone slots, the zones' positions following them; n leaves its node */
  for( i = 0; i < MArraySize(n->zones); i++ )
  {
    zone = MArrayGet(n->zones, i);
    MArrayAddLast(m->zones, zone);
    if( zone != NULL )
      ZorZoneUpdateMeetOffset(zone, n, i, m, durn1 + i);
  }
  MArrayClear(n->zones);
  if( MArraySize(n->supply_chunks) > 0 )
    ZorMeetMoveChunks(n, 0, m);
  if( n->node != NULL )
  {
    ZorNodeDeleteSplitMeet(n->node, n);
    n->node = NULL;
  }

  /* n leaves its target */
  p = n->target_meet;
  if( p != NULL )
  {
    pos = n->target_index;
    MAssert(pos >= 0 && pos < MArraySize(p->assigned_meets) &&
        MArrayGet(p->assigned_meets, pos) == n,
      "ZorMeetDoMerge internal error");
    MArrayRemoveFast(p->assigned_meets, pos);
    if( pos < MArraySize(p->assigned_meets) )
    {
      last = MArrayGet(p->assigned_meets, pos);
      last->target_index = pos;
    }
    n->target_meet = NULL;
    n->target_offset = -1;
    n->target_index = -1;
  }

  /* n leaves the solution; its tasks were absorbed by m's */
  MArrayClear(n->tasks);
  ZorSolnDeleteMeet(soln, n);
  ZorMeetReferenceCountDecrement(n);
}

void ZorMeetKernelSplit(ZOR_MEET meet1, ZOR_MEET meet2, int durn1)
{
  ZorMeetDoSplit(meet1, meet2, durn1);
  ZorSolnOpMeetSplit(meet1->soln, meet1, meet2, durn1);
}

void ZorMeetKernelSplitUndo(ZOR_MEET meet1, ZOR_MEET meet2, int durn1)
{
  ZorMeetDoMerge(meet1, meet2, durn1);
}

void ZorMeetKernelMerge(ZOR_MEET meet1, ZOR_MEET meet2, int durn1)
{
  ZorSolnOpMeetMerge(meet1->soln, meet1, meet2, durn1);
  ZorMeetDoMerge(meet1, meet2, durn1);
}

void ZorMeetKernelMergeUndo(ZOR_MEET meet1, ZOR_MEET meet2, int durn1)
{
  ZorMeetDoSplit(meet1, meet2, durn1);
}

/*****************************************************************************/
/*                                                                           */
/*  Split                                                                    */
/*                                                                           */
/*****************************************************************************/

/* Whether meet m can be split at durn1, its first part being placed at
   offset o1 of t1 and its second at o2 of t2 (t1 and t2 are NULL when
   nothing outside constrains the parts). The second part takes over every
   meet bound of m, and adding a bound is checked against the nearest
   explicit domain above the new meet at the moment it is made: that is
   domain be at offset bo (be NULL when there is none). */
static bool ZorMeetDoSplitCheck(ZOR_MEET m, bool recursive, int durn1,
  ZOR_TIME_GROUP t1, int o1, int durn2, ZOR_TIME_GROUP t2, int o2,
  ZOR_TIME_GROUP be, int bo)
{
  ZOR_TIME_GROUP d1, d2;
  ZOR_MEET a;
  ZOR_MEET_BOUND mb;
  int i, off, d;
  if( be != NULL )
    MArrayForEach(m->meet_bounds, mb, i)
      if( !ZorTimeGroupDomainsAllowAssignment(ZorMeetBoundTimeGroup(mb, durn2),
            be, bo) )
        return false;
  if( m->domain != NULL )
  {
    d1 = ZorMeetRevisedDomain(m, durn1, NULL);
    d2 = durn1 == durn2 ? d1 : ZorMeetRevisedDomain(m, durn2, NULL);
    if( t1 != NULL && !ZorTimeGroupDomainsAllowAssignment(d1, t1, o1) )
      return false;
    if( t2 != NULL && !ZorTimeGroupDomainsAllowAssignment(d2, t2, o2) )
      return false;
    MArrayForEach(m->assigned_meets, a, i)
    {
      off = a->target_offset;
      d = a->duration;
      if( off < durn1 && durn1 < off + d )
      {
        if( !recursive ||
          !ZorMeetDoSplitCheck(a, true, durn1 - off, d1, off, off + d - durn1,
            d2, 0, m->domain, durn1) )
          return false;
      }
      else if( off + d <= durn1 )
      {
        if( !ZorMeetDomainAllowsAssignment(a, d1, off) )
          return false;
      }
      else if( !ZorMeetDomainAllowsAssignment(a, d2, off - durn1) )
        return false;
    }
  }
  else if( t1 != NULL || t2 != NULL )
  {
    MAssert(t1 != NULL && t2 != NULL, "ZorMeetDoSplitCheck internal error");
    MArrayForEach(m->assigned_meets, a, i)
    {
      off = a->target_offset;
      d = a->duration;
      if( off < durn1 && durn1 < off + d )
      {
        if( !recursive ||
          !ZorMeetDoSplitCheck(a, true, durn1 - off, t1, o1 + off,
            off + d - durn1, t2, o2, t2, o2) )
          return false;
      }
      else if( off + d <= durn1 )
      {
        if( !ZorMeetDomainAllowsAssignment(a, t1, o1 + off) )
          return false;
      }
      else if( !ZorMeetDomainAllowsAssignment(a, t2, o2 + off - durn1) )
        return false;
    }
  }
  else
  {
    MArrayForEach(m->assigned_meets, a, i)
    {
      off = a->target_offset;
      d = a->duration;
      if( off < durn1 && durn1 < off + d &&
        (!recursive ||
          !ZorMeetDoSplitCheck(a, true, durn1 - off, NULL, -1, off + d - durn1,
            NULL, -1, NULL, -1)) )
        return false;
    }
  }
  return true;
}

bool ZorMeetSplitCheck(ZOR_MEET meet, int durn1, bool recursive)
{
  ZOR_TIME_GROUP e = NULL;
  int s, o1 = -1, o2 = -1;
  MAssert(durn1 > 0 && durn1 < meet->duration,
    "ZorMeetSplitCheck: invalid durn1 value %d (meet duration is %d)", durn1,
    meet->duration);
  if( meet->target_meet != NULL &&
    ZorMeetNearestExplicitDomain(meet->target_meet, &e, &s) )
  {
    o1 = s + meet->target_offset;
    o2 = o1 + durn1;
  }
  else
    e = NULL;
  return ZorMeetDoSplitCheck(meet, recursive, durn1, e, o1,
    meet->duration - durn1, e, o2, e, o2);
}

static void ZorMeetSplitUnchecked(ZOR_MEET m, int durn1, bool recursive,
  ZOR_MEET *meet1, ZOR_MEET *meet2)
{
  ZOR_MEET a, n, junk1, junk2;
  ZOR_MEET_BOUND mb;
  ZOR_TASK mt, nt;
  ZOR_TASK_BOUND tb;
  int i, j, tasks;

  /* meets across the cut are split first; the list grows while this runs
     and the new entries, which never span the cut, are visited too */
  if( recursive )
    for( i = 0; i < MArraySize(m->assigned_meets); i++ )
    {
      a = MArrayGet(m->assigned_meets, i);
      if( a->target_offset < durn1 && durn1 < a->target_offset + a->duration )
        ZorMeetSplitUnchecked(a, durn1 - a->target_offset, true, &junk1,
          &junk2);
    }

  n = ZorMeetDoMake();
  ZorMeetKernelSplit(m, n, durn1);
  MArrayForEach(m->meet_bounds, mb, i)
    MAssert(ZorMeetAddMeetBound(n, mb),
      "ZorMeetSplitUnchecked internal error 1");
  if( m->domain == NULL )
    ZorMeetSetAutoDomain(n, true);
  tasks = MArraySize(m->tasks);
  for( i = 0; i < tasks; i++ )
  {
    mt = MArrayGet(m->tasks, i);
    nt = ZorTaskDoGet(m->soln);
    ZorTaskKernelSplit(mt, nt, durn1, n);
    MArrayForEach(mt->task_bounds, tb, j)
      MAssert(ZorTaskAddTaskBound(nt, tb),
        "ZorMeetSplitUnchecked internal error 2");
  }
  *meet1 = m;
  *meet2 = n;
}

bool ZorMeetSplit(ZOR_MEET meet, int durn1, bool recursive, ZOR_MEET *meet1,
  ZOR_MEET *meet2)
{
  if( !ZorMeetSplitCheck(meet, durn1, recursive) )
    return false;
  ZorMeetSplitUnchecked(meet, durn1, recursive, meet1, meet2);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Merge                                                                    */
/*                                                                           */
/*****************************************************************************/

/* Sets *f and *s to the earlier and the later of the two meets, or returns
   false when their positions do not allow a merge. */
static bool ZorMeetMergeOrder(ZOR_MEET meet1, ZOR_MEET meet2, ZOR_MEET *f,
  ZOR_MEET *s)
{
  if( meet1->target_meet != NULL )
  {
    if( meet2->target_meet != meet1->target_meet )
      return false;
    if( meet2->target_offset + meet2->duration == meet1->target_offset )
    {
      *f = meet2, *s = meet1;
      return true;
    }
    if( meet1->target_offset + meet1->duration == meet2->target_offset )
    {
      *f = meet1, *s = meet2;
      return true;
    }
    return false;
  }
  if( !ZorMeetIsCycle(meet1) )
  {
    if( meet2->target_meet != NULL )
      return false;
    *f = meet1, *s = meet2;
    return true;
  }
  if( meet1->assigned_time_index ==
    meet2->assigned_time_index + meet2->duration )
  {
    *f = meet2, *s = meet1;
    return true;
  }
  if( meet1->assigned_time_index + meet1->duration ==
    meet2->assigned_time_index )
  {
    *f = meet1, *s = meet2;
    return true;
  }
  return false;
}

/* Pairs the tasks of f with those of s: pairs[k] is the task of s that
   f's task k merges with. */
static bool ZorMeetMergePairTasks(ZOR_MEET f, ZOR_MEET s,
  std::vector<ZOR_TASK> &pairs)
{
  int k, j, n = MArraySize(f->tasks);
  ZOR_TASK tmp;
  if( MArraySize(s->tasks) != n )
    return false;
  pairs.assign(s->tasks.items, s->tasks.items + n);
  for( k = 0; k < n; k++ )
  {
    for( j = k; j < n; j++ )
      if( ZorTaskMergeCheck(MArrayGet(f->tasks, k), pairs[j]) )
        break;
    if( j == n )
      return false;
    tmp = pairs[k], pairs[k] = pairs[j], pairs[j] = tmp;
  }
  return true;
}

bool ZorMeetMergeCheck(ZOR_MEET meet1, ZOR_MEET meet2)
{
  ZOR_MEET f, s, a;
  ZOR_TIME_GROUP d, e;
  int i, off;
  std::vector<ZOR_TASK> pairs;
  if( meet1 == meet2 )
    return false;
  if( ZorMeetIsCycle(meet1) != ZorMeetIsCycle(meet2) ||
    meet1->event_in_soln != meet2->event_in_soln || meet1->node != meet2->node )
    return false;
  if( !ZorMeetMergeOrder(meet1, meet2, &f, &s) )
    return false;
  if( !ZorMeetMergePairTasks(f, s, pairs) )
    return false;

  /* domains */
  if( f->domain == NULL )
    return true;
  if( MArraySize(f->assigned_meets) == 0 &&
    MArraySize(s->assigned_meets) == 0 && f->target_meet == NULL )
    return true;
  if( ZorMeetIsCycle(f) &&
    (MArraySize(f->assigned_meets) > 0 || MArraySize(s->assigned_meets) > 0) )
    d = f->domain;
  else
    d = ZorMeetRevisedDomain(f, f->duration + s->duration, NULL);
  MArrayForEach(f->assigned_meets, a, i)
    if( !ZorMeetDomainAllowsAssignment(a, d, a->target_offset) )
      return false;
  MArrayForEach(s->assigned_meets, a, i)
    if( !ZorMeetDomainAllowsAssignment(a, d, f->duration + a->target_offset) )
      return false;
  if( f->target_meet != NULL &&
    ZorMeetNearestExplicitDomain(f->target_meet, &e, &off) &&
    !ZorTimeGroupDomainsAllowAssignment(d, e, off + f->target_offset) )
    return false;
  return true;
}

/* Task n of s is to be absorbed into task t of f. So that an undo brings
   back exactly what was there, everything of n that the merge would lose
   is first changed by logged operations: its fix and back pointer are
   brought into line with t's, the tasks assigned to it move to t, and its
   bounds are removed from it alone (which leaves t, and every other task
   of those bounds, with its domain). */
static void ZorMeetMergeTaskPrepare(ZOR_TASK t, ZOR_TASK n)
{
  if( n->back != t->back )
    ZorTaskKernelSetBack(n, t->back);
  if( n->fixed != t->fixed )
  {
    if( t->fixed )
      ZorTaskKernelAssignFix(n);
    else
      ZorTaskKernelAssignUnFix(n);
  }
  while( MArraySize(n->assigned_tasks) > 0 )
    ZorTaskKernelMove(MArrayLast(n->assigned_tasks), t);
  while( MArraySize(n->task_bounds) > 0 )
    MAssert(ZorTaskDeleteTaskBound(n, MArrayLast(n->task_bounds)),
      "ZorMeetMerge internal error 2");
}

/* Likewise for meet s, absorbed into f. */
static void ZorMeetMergeMeetPrepare(ZOR_MEET f, ZOR_MEET s)
{
  if( s->back != f->back )
    ZorMeetKernelSetBack(s, f->back);
  if( s->fixed != f->fixed )
  {
    if( f->fixed )
      ZorMeetKernelAssignFix(s);
    else
      ZorMeetKernelAssignUnFix(s);
  }
  while( MArraySize(s->meet_bounds) > 0 )
    ZorMeetKernelDeleteMeetBound(s, MArrayLast(s->meet_bounds));
  if( s->domain == NULL && !ZorMeetIsCycle(s) )
    ZorMeetKernelSetAutoDomain(s, false);
}

bool ZorMeetMerge(ZOR_MEET meet1, ZOR_MEET meet2, bool recursive, ZOR_MEET *res)
{
  ZOR_MEET f, s, a, b, junk;
  ZOR_TASK t, n;
  int i, j, k, durn1;
  std::vector<bool> merged;
  bool done;
  if( !ZorMeetMergeCheck(meet1, meet2) )
    return false;
  MAssert(ZorMeetMergeOrder(meet1, meet2, &f, &s),
    "ZorMeetMerge internal error");

  /* the tasks, each of f's with the first unmerged match in s */
  merged.assign(MArraySize(s->tasks), false);
  for( i = 0; i < MArraySize(f->tasks); i++ )
  {
    t = MArrayGet(f->tasks, i);
    for( j = 0; j < MArraySize(s->tasks); j++ )
      if( !merged[j] && ZorTaskMergeCheck(t, MArrayGet(s->tasks, j)) )
        break;
    MAssert(j < MArraySize(s->tasks), "ZorMeetMerge internal error 1");
    merged[j] = true;
    n = MArrayGet(s->tasks, j);
    ZorMeetMergeTaskPrepare(t, n);
    ZorTaskKernelMerge(t, n, f->duration, s);
  }

  /* the meets */
  ZorMeetMergeMeetPrepare(f, s);
  durn1 = f->duration;
  ZorMeetKernelMerge(f, s, durn1);

  /* meets meeting at the old seam */
  if( recursive )
  {
    i = 0;
    while( i < MArraySize(f->assigned_meets) )
    {
      a = MArrayGet(f->assigned_meets, i);
      done = false;
      if( a->target_offset + a->duration == durn1 )
        for( k = 0; k < MArraySize(f->assigned_meets) && !done; k++ )
        {
          b = MArrayGet(f->assigned_meets, k);
          if( b->target_offset == durn1 && ZorMeetMerge(a, b, true, &junk) )
            done = true;
        }
      i = done ? 0 : i + 1;
    }
  }
  *res = f;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Swaps                                                                    */
/*                                                                           */
/*****************************************************************************/

bool ZorMeetSwapCheck(ZOR_MEET meet1, ZOR_MEET meet2)
{
  return ZorMeetMoveCheck(meet1, meet2->target_meet, meet2->target_offset) &&
    ZorMeetMoveCheck(meet2, meet1->target_meet, meet1->target_offset);
}

bool ZorMeetSwap(ZOR_MEET meet1, ZOR_MEET meet2)
{
  ZOR_MEET target1 = meet1->target_meet;
  int offset1 = meet1->target_offset;
  if( !ZorMeetSwapCheck(meet1, meet2) )
    return false;
  ZorMeetKernelMove(meet1, meet2->target_meet, meet2->target_offset);
  ZorMeetKernelMove(meet2, target1, offset1);
  return true;
}

/* The positions of a block swap: back-to-back meets of one target swap
   their order and stay back to back; others swap positions. */
static void ZorMeetBlockSwapPositions(ZOR_MEET meet1, ZOR_MEET meet2,
  ZOR_MEET *t1, int *o1, ZOR_MEET *t2, int *o2)
{
  ZOR_MEET t = meet1->target_meet;
  int c = meet1->target_offset, b = meet2->target_offset;
  int d1 = meet1->duration, d2 = meet2->duration;
  if( t != NULL && t == meet2->target_meet && c + d1 == b )
  {
    *t1 = t, *o1 = c + d2, *t2 = t, *o2 = c;
  }
  else if( t != NULL && t == meet2->target_meet && b + d2 == c )
  {
    *t1 = t, *o1 = b, *t2 = t, *o2 = b + d1;
  }
  else
  {
    *t1 = meet2->target_meet, *o1 = meet2->target_offset;
    *t2 = meet1->target_meet, *o2 = meet1->target_offset;
  }
}

bool ZorMeetBlockSwapCheck(ZOR_MEET meet1, ZOR_MEET meet2)
{
  ZOR_MEET t1, t2;
  int o1, o2;
  ZorMeetBlockSwapPositions(meet1, meet2, &t1, &o1, &t2, &o2);
  return ZorMeetMoveCheck(meet1, t1, o1) && ZorMeetMoveCheck(meet2, t2, o2);
}

bool ZorMeetBlockSwap(ZOR_MEET meet1, ZOR_MEET meet2)
{
  ZOR_MEET t1, t2;
  int o1, o2;
  ZorMeetBlockSwapPositions(meet1, meet2, &t1, &o1, &t2, &o2);
  if( !ZorMeetMoveCheck(meet1, t1, o1) || !ZorMeetMoveCheck(meet2, t2, o2) )
    return false;
  ZorMeetKernelMove(meet1, t1, o1);
  ZorMeetKernelMove(meet2, t2, o2);
  return true;
}

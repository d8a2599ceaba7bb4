/*
 * zor_kempe.cpp - the basic, ejecting and Kempe meet moves, the Kempe
 * demand group monitor they trace, and the Kempe move statistics the
 * solver options hold.
 *
 * A move that fails after changing the solution leaves its changes: the
 * caller runs every move inside a mark and undoes it.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* ==== Statistics ========================================================= */

struct zor_kempe_stats_rec {
  // Grown on demand by ZorHistoAdd, so its size is the largest step count recorded so far; entries
  // for counts never seen stay zero.
  MArray(int) step_histo;  /* entry i-1: moves of i steps */
  MArray(int) phase_histo; /* entry i-1: moves of i phases */
};

// Each histogram starts empty, so the Max functions return 0 and the Average functions assert
// until ZorKempeStatsOneEntry has recorded at least one move.
ZOR_KEMPE_STATS ZorKempeStatsMake(void)
{
  ZOR_KEMPE_STATS res = (ZOR_KEMPE_STATS) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorKempeStatsMake: out of memory");
  MArrayInit(res->step_histo);
  MArrayInit(res->phase_histo);
  return res;
}

// A NULL ks is accepted and ignored, matching ZorKempeStatsOneEntry, so callers that keep no
// statistics can pass NULL throughout.
void ZorKempeStatsDelete(ZOR_KEMPE_STATS ks)
{
  if( ks == NULL )
    return;
  MArrayFree(ks->step_histo);
  MArrayFree(ks->phase_histo);
  free(ks);
}

// Pads histo with zero entries up to count entries when it is shorter, then bumps entry count-1;
// count must be at least 1. For example, recording 3 into an empty histogram gives [0,0,1].
static void ZorHistoAdd(MArray(int) & histo, int count)
{
  MArrayFill(histo, count, 0);
  MArrayGet(histo, count - 1)++;
}

// Called once per successful Kempe move. A NULL ks means no statistics are kept, so the move
// functions can pass their kempe_stats argument through unchecked.
void ZorKempeStatsOneEntry(ZOR_KEMPE_STATS ks, int steps, int phases)
{
  if( ks == NULL )
    return;
  ZorHistoAdd(ks->step_histo, steps);
  ZorHistoAdd(ks->phase_histo, phases);
}

// The number of moves recorded, since each move adds exactly one to one entry.
static int ZorHistoTotal(const MArray(int) & histo)
{
  int i, res = 0;
  for( i = 0; i < MArraySize(histo); i++ )
    res += MArrayGet(histo, i);
  return res;
}

// Weights entry i by i+1 because entry i counts moves of i+1 steps or phases. For example, [3,1]
// gives total 4 and sum 1*3+2*1 = 5, so the average is 1.25. Asserts with msg when nothing has
// been recorded, which also rules out dividing by zero.
static float ZorHistoAverage(const MArray(int) & histo, const char *msg)
{
  int i, total = 0, sum = 0;
  for( i = 0; i < MArraySize(histo); i++ )
  {
    total += MArrayGet(histo, i);
    sum += (i + 1) * MArrayGet(histo, i);
  }
  MAssert(total > 0, "%s", msg);
  return (float) sum / (float) total;
}

// Valid step counts for ZorKempeStatsStepHistoFrequency run from 1 up to this value.
int ZorKempeStatsStepHistoMax(ZOR_KEMPE_STATS ks)
{
  return MArraySize(ks->step_histo);
}

// step_count is 1-based, so it maps to entry step_count-1.
int ZorKempeStatsStepHistoFrequency(ZOR_KEMPE_STATS ks, int step_count)
{
  MAssert(step_count >= 1, "ZorKempeStatsStepHistoFrequency: step_count < 1");
  MAssert(step_count <= MArraySize(ks->step_histo),
    "ZorKempeStatsStepHistoFrequency: step_count > "
    "ZorKempeStatsStepHistoMax(ej)");
  return MArrayGet(ks->step_histo, step_count - 1);
}

int ZorKempeStatsStepHistoTotal(ZOR_KEMPE_STATS ks)
{
  return ZorHistoTotal(ks->step_histo);
}

float ZorKempeStatsStepHistoAverage(ZOR_KEMPE_STATS ks)
{
  return ZorHistoAverage(ks->step_histo,
    "ZorKempeStatsStepHistoAverage: no steps");
}

// Valid phase counts for ZorKempeStatsPhaseHistoFrequency run from 1 up to this value.
int ZorKempeStatsPhaseHistoMax(ZOR_KEMPE_STATS ks)
{
  return MArraySize(ks->phase_histo);
}

int ZorKempeStatsPhaseHistoFrequency(ZOR_KEMPE_STATS ks, int phase_count)
{
  MAssert(phase_count >= 1,
    "ZorKempeStatsPhaseHistoFrequency: phase_count < 1");
  MAssert(phase_count <= MArraySize(ks->phase_histo),
    "ZorKempeStatsPhaseHistoFrequency: phase_count > "
    "ZorKempeStatsPhaseHistoMax(ej)");
  return MArrayGet(ks->phase_histo, phase_count - 1);
}

int ZorKempeStatsPhaseHistoTotal(ZOR_KEMPE_STATS ks)
{
  return ZorHistoTotal(ks->phase_histo);
}

float ZorKempeStatsPhaseHistoAverage(ZOR_KEMPE_STATS ks)
{
  return ZorHistoAverage(ks->phase_histo,
    "ZorKempeStatsPhaseHistoAverage: no phases");
}

/* ==== Frames ============================================================= */

bool IntervalsOverlap(int lo1, int hi1, int lo2, int hi2)
{
  // Intervals are half-open, so ones that only touch do not overlap: [0,2) and [2,4) give 2 < 2,
  // which is false.
  return lo2 < hi1 && lo1 < hi2;
}

// Frames in different meets never overlap, whatever their offsets.
bool ZorKempeFramesOverlap(ZOR_KEMPE_FRAME f1, ZOR_KEMPE_FRAME f2)
{
  return f1.meet == f2.meet && IntervalsOverlap(f1.lo, f1.hi, f2.lo, f2.hi);
}

static ZOR_KEMPE_FRAME ZorKempeFrame(ZOR_MEET meet, int lo, int hi)
{
  ZOR_KEMPE_FRAME res;
  res.meet = meet;
  res.lo = lo;
  res.hi = hi;
  return res;
}

// Widens f to cover meet's interval within f->meet, which must already be meet's assignment. For
// example, a frame [3,5) and a meet at offset 1 with duration 3 give [1,5).
static void ZorKempeFrameEnlargeForMeet(ZOR_KEMPE_FRAME *f, ZOR_MEET meet)
{
  int o;
  MAssert(ZorMeetAsst(meet) == f->meet,
    "ZorKempeFrameEnlargeForMeet internal error");
  o = ZorMeetAsstOffset(meet);
  if( o < f->lo )
    f->lo = o;
  if( o + ZorMeetDuration(meet) > f->hi )
    f->hi = o + ZorMeetDuration(meet);
}

/* the frame enclosing the meets at positions 1 on */
static ZOR_KEMPE_FRAME ZorKempeFrameEnclosingMeets(MArray(ZOR_MEET) & meets)
{
  ZOR_KEMPE_FRAME res;
  ZOR_MEET meet;
  int i;
  // Position 0 holds the moved meet itself, so at least one competitor must follow it. The frame
  // starts from the first competitor's own interval rather than from an empty frame.
  MAssert(MArraySize(meets) >= 2,
    "ZorKempeFrameEnclosingMeets internal error 1");
  meet = MArrayGet(meets, 1);
  res = ZorKempeFrame(ZorMeetAsst(meet), ZorMeetAsstOffset(meet),
    ZorMeetAsstOffset(meet) + ZorMeetDuration(meet));
  for( i = 2; i < MArraySize(meets); i++ )
    ZorKempeFrameEnlargeForMeet(&res, MArrayGet(meets, i));
  return res;
}

/* ==== Helpers ============================================================ */

static int ZorNodeIrregularityOrZero(ZOR_NODE node)
{
  // A meet with no node contributes nothing to the irregularity sum.
  return node == NULL ? 0 : ZorNodeIrregularity(node);
}

// The sum covers the nodes of both meets, because a move can change the irregularity of either
// one. Callers take it before a move and compare it afterwards.
static int ZorKempeIrregularity(ZOR_MEET meet, ZOR_MEET target_meet)
{
  return ZorNodeIrregularityOrZero(ZorMeetNode(meet)) +
    ZorNodeIrregularityOrZero(ZorMeetNode(target_meet));
}

static bool ZorKempeNodeMoreIrregular(ZOR_MEET meet, ZOR_MEET target_meet,
  int init_irregularity)
{
  return ZorKempeIrregularity(meet, target_meet) > init_irregularity;
}

// Searches meet's own tasks first, then recurses into the meets assigned to it, so a preassigned
// task anywhere below meet is found. On true, *task holds the first one found; on false it is
// NULL.
bool ZorMeetHasPreassignedTask(ZOR_MEET meet, ZOR_TASK *task)
{
  ZOR_RESOURCE r;
  int i;
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
    if( ZorTaskIsPreassigned(ZorMeetTask(meet, i), &r) )
    {
      *task = ZorMeetTask(meet, i);
      return true;
    }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    if( ZorMeetHasPreassignedTask(ZorMeetAssignedTo(meet, i), task) )
      return true;
  *task = NULL;
  return false;
}

// Gathers, with no duplicates, the ordinary demand monitors of every preassigned task in soln.
// Moves trace this group so that, after moving a meet, they can see which preassigned resources
// became overloaded.
ZOR_GROUP_MONITOR ZorKempeDemandGroupMonitorMake(ZOR_SOLN soln)
{
  ZOR_GROUP_MONITOR res;
  ZOR_MEET meet;
  ZOR_TASK task;
  ZOR_RESOURCE r;
  ZOR_MONITOR m;
  int i, j, k;
  res = ZorGroupMonitorMake(soln, ZOR_SUBTAG_KEMPE_DEMAND,
    ZorSubTagLabel(ZOR_SUBTAG_KEMPE_DEMAND));
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    for( j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      task = ZorMeetTask(meet, j);
      if( ZorTaskIsPreassigned(task, &r) )
        for( k = 0; k < ZorTaskDemandMonitorCount(task); k++ )
        {
          m = ZorTaskDemandMonitor(task, k);
          if( ZorMonitorTag(m) == ZOR_ORDINARY_DEMAND_MONITOR_TAG &&
            !ZorGroupMonitorHasChildMonitor(res, m) )
            ZorGroupMonitorAddChildMonitor(res, m);
        }
    }
  }
  return res;
}

/* the Kempe demand group monitor, found through task's first demand
   monitor, or NULL */
static ZOR_GROUP_MONITOR ZorKempeGroupMonitor(ZOR_TASK task)
{
  // Only the first demand monitor is consulted, so this assumes that all of the task's ordinary
  // demand monitors share the same Kempe parent.
  ZOR_GROUP_MONITOR res;
  if( ZorTaskDemandMonitorCount(task) == 0 )
    return NULL;
  if( !ZorMonitorHasParent(ZorTaskDemandMonitor(task, 0),
        ZOR_SUBTAG_KEMPE_DEMAND, &res) )
    return NULL;
  return res;
}

/* the meet at the top of meet's chain of assignments ending at target_meet
   or at an unassigned meet */
static ZOR_MEET ZorMeetUpTo(ZOR_MEET meet, ZOR_MEET target_meet)
{
  // Stops one level below target_meet, so the result's assignment is target_meet exactly when meet
  // sits somewhere inside target_meet.
  while( ZorMeetAsst(meet) != NULL && ZorMeetAsst(meet) != target_meet )
    meet = ZorMeetAsst(meet);
  return meet;
}

/* true when some meet from meet up to the top of that chain belongs to an
   event with a preassigned time: ejecting it would leave the event without
   its time, which no monitor prices and no written solution can express */
static bool ZorMeetUpToHasPreassignedTime(ZOR_MEET meet, ZOR_MEET target_meet)
{
  for( ; meet != NULL && meet != target_meet; meet = ZorMeetAsst(meet) )
    if( ZorMeetIsPreassigned(meet, NULL) )
      return true;
  return false;
}

/* ==== The basic move ===================================================== */

bool ZorBasicMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand)
{
  // *demand is zeroed before any early return, so callers always read a defined value.
  int irr = 0;
  *demand = 0;
  // Moving a meet to where it already is counts as no move and returns false.
  if( ZorMeetAsst(meet) == target_meet && ZorMeetAsstOffset(meet) == offset )
    return false;
  if( preserve_regularity )
    irr = ZorKempeIrregularity(meet, target_meet);
  // The irregularity is sampled before this call because the move changes it.
  if( !ZorMeetMove(meet, target_meet, offset) )
    return false;
  *demand += ZorMeetDemand(meet);
  // A move that raises irregularity returns false but is left in place; the caller's mark undoes
  // it.
  return !preserve_regularity ||
    !ZorKempeNodeMoreIrregular(meet, target_meet, irr);
}

/* ==== The ejecting move ================================================== */

bool ZorEjectingMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand, bool *basic)
{
  ZOR_TASK task, ctask;
  ZOR_GROUP_MONITOR gm;
  ZOR_TRACE trace;
  ZOR_MONITOR m, c;
  ZOR_MEET cmeet;
  ZOR_SOLN soln;
  MArray(ZOR_MEET) collected;
  int i, j, pos, irr = 0;
  bool res;
  *demand = 0;
  *basic = true;
  // Same no-op rule as ZorBasicMeetMove; *basic stays true on every early return.
  if( ZorMeetAsst(meet) == target_meet && ZorMeetAsstOffset(meet) == offset )
    return false;
  if( preserve_regularity )
    irr = ZorKempeIrregularity(meet, target_meet);
  // Without a preassigned task no resource clash can arise to eject, so this branch is just the
  // basic move.
  if( !ZorMeetHasPreassignedTask(meet, &task) )
  {
    if( !ZorMeetMove(meet, target_meet, offset) )
      return false;
    *demand += ZorMeetDemand(meet);
    return !preserve_regularity ||
      !ZorKempeNodeMoreIrregular(meet, target_meet, irr);
  }

  gm = ZorKempeGroupMonitor(task);
  MAssert(gm != NULL,
    "ZorEjectingMeetMove: missing Kempe demand group monitor");
  soln = ZorMeetSoln(meet);
  // The trace brackets only the move itself, so the costs it records afterwards reflect that move
  // alone.
  trace = ZorTraceMake(gm);
  ZorTraceBegin(trace);
  // A failed move still needs the trace closed and freed before returning.
  if( !ZorMeetMove(meet, target_meet, offset) )
  {
    ZorTraceEnd(trace);
    ZorTraceDelete(trace);
    return false;
  }
  *demand += ZorMeetDemand(meet);
  ZorTraceEnd(trace);

  /* collect the competitors the move made */
  MArrayInit(collected);
  res = true;
  // Scanning stops at the first reason to fail, since res is part of both loop conditions.
  for( i = 0; res && i < ZorTraceMonitorCount(trace); i++ )
  {
    m = ZorTraceMonitor(trace, i);
    MAssert(ZorMonitorTag(m) == ZOR_ORDINARY_DEMAND_MONITOR_TAG,
      "ZorEjectingMeetMove internal error 3");
    // Only monitors whose cost rose have gained a clash worth ejecting.
    if( ZorMonitorCost(m) <= ZorTraceMonitorInitCost(trace, i) )
      continue;
    ZorSolnMatchingSetCompetitors(soln, m);
    // Competitor 0 is skipped; the remaining competitors are what the move now clashes with.
    for( j = 1; res && j < ZorSolnMatchingCompetitorCount(soln); j++ )
    {
      c = ZorSolnMatchingCompetitor(soln, j);
      switch( ZorMonitorTag(c) )
      {
        case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
          // A workload demand competitor cannot be removed by ejecting a meet, so the move fails.
          res = false;
          break;

        case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
          // Competitors with unpreassigned tasks are left to resource assignment and ejected
          // nothing.
          if( !ZorOrdinaryDemandMonitorTaskIsPreassigned(
                (ZOR_ORDINARY_DEMAND_MONITOR) c) )
            break;
          *basic = false;
          ctask = ZorOrdinaryDemandMonitorTask((ZOR_ORDINARY_DEMAND_MONITOR) c);
          cmeet = ZorTaskMeet(ctask);
          MAssert(cmeet != NULL, "ZorEjectingMeetMove internal error 5");
          // Ejecting a meet that carries a preassigned time is forbidden, as the helper's comment
          // explains.
          if( ZorMeetUpToHasPreassignedTime(cmeet, target_meet) )
            res = false;
          cmeet = ZorMeetUpTo(cmeet, target_meet);
          // Only meets lying inside target_meet can be ejected; a clash with anything else fails
          // the move.
          if( !res || ZorMeetAsst(cmeet) != target_meet )
            res = false;
          else if( !MArrayContains(collected, cmeet, &pos) )
            MArrayAddLast(collected, cmeet);
          break;

        default:
          MAssert(false, "ZorEjectingMeetMove internal error 4");
      }
    }
  }
  // Irregularity is checked before the ejections, so a failure here leaves the collected meets
  // assigned.
  if( res && preserve_regularity &&
    ZorKempeNodeMoreIrregular(meet, target_meet, irr) )
    res = false;
  // The ejections run last and only once every check has passed.
  for( i = 0; res && i < MArraySize(collected); i++ )
    if( !ZorMeetUnAssign(MArrayGet(collected, i)) )
      res = false;
  MArrayFree(collected);
  ZorTraceDelete(trace);
  return res;
}

/* ==== The Kempe move ===================================================== */

bool ZorFindCompetitorMeets(ZOR_TRACE trace, MArray(ZOR_MEET) * meets,
  int *start, ZOR_MEET target_meet, bool *basic)
{
  ZOR_MONITOR m, c, orig;
  ZOR_TASK ctask;
  ZOR_MEET cmeet;
  ZOR_SOLN soln;
  int i, j, pos, n;
  // n is the list's size before this call, so the meets appended here are the ones the next phase
  // must move.
  n = MArraySize(*meets);
  soln = ZorMonitorSoln((ZOR_MONITOR) ZorTraceGroupMonitor(trace));
  for( i = 0; i < ZorTraceMonitorCount(trace); i++ )
  {
    m = ZorTraceMonitor(trace, i);
    MAssert(ZorMonitorTag(m) == ZOR_ORDINARY_DEMAND_MONITOR_TAG,
      "ZorFindCompetitorMeets internal error 1");
    // As in the ejecting move, only monitors whose cost rose have gained a clash.
    if( ZorMonitorCost(m) <= ZorTraceMonitorInitCost(trace, i) )
      continue;
    ZorSolnMatchingSetCompetitors(soln, m);
    for( j = 0; j < ZorSolnMatchingCompetitorCount(soln); j++ )
    {
      c = ZorSolnMatchingCompetitor(soln, j);
      switch( ZorMonitorTag(c) )
      {
        case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
          if( !ZorOrdinaryDemandMonitorTaskIsPreassigned(
                (ZOR_ORDINARY_DEMAND_MONITOR) c) )
            break;
          *basic = false;
          ctask = ZorOrdinaryDemandMonitorTask((ZOR_ORDINARY_DEMAND_MONITOR) c);
          cmeet = ZorTaskMeet(ctask);
          MAssert(cmeet != NULL, "ZorFindCompetitorMeets internal error 2");
          // The meet to move is the top of the competitor's chain within target_meet; a clash from
          // outside target_meet cannot be swapped, so the chain fails.
          cmeet = ZorMeetUpTo(cmeet, target_meet);
          if( ZorMeetAsst(cmeet) != target_meet )
            return false;
          // A competitor already in the list from an earlier phase (pos < start) has been moved
          // once already, so the chain fails rather than cycle. One appended during this same call
          // is simply ignored.
          if( !MArrayContains(*meets, cmeet, &pos) )
            MArrayAddLast(*meets, cmeet);
          else if( pos < *start )
            return false;
          break;

        case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
          // A workload competitor blocks the chain only when it comes from an avoid unavailable
          // times monitor; other workload clashes are tolerated.
          orig = ZorWorkloadDemandMonitorOriginatingMonitor(
            (ZOR_WORKLOAD_DEMAND_MONITOR) c);
          if( orig != NULL &&
            ZorMonitorTag(orig) == ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG )
            return false;
          break;

        default:
          MAssert(false, "ZorFindCompetitorMeets internal error 3");
      }
    }
  }
  *start = n;
  return true;
}

/* move the meets of the list from start on from frame `from` to frame
   `to`, keeping their offsets relative to the frames */
static bool ZorKempeFrameMove(MArray(ZOR_MEET) & meets, int start,
  ZOR_KEMPE_FRAME from, ZOR_KEMPE_FRAME to, int *demand, int *steps)
{
  ZOR_MEET meet;
  int i, o;
  // Each meet keeps its distance from the frame's start: a meet at offset 7 moving from [6,9) to
  // [1,4) lands at offset 2.
  for( i = start; i < MArraySize(meets); i++ )
  {
    meet = MArrayGet(meets, i);
    o = ZorMeetAsstOffset(meet);
    // A meet not wholly inside from cannot be mapped into to, so the chain fails.
    if( ZorMeetAsst(meet) != from.meet || o < from.lo ||
      o + ZorMeetDuration(meet) > from.hi )
      return false;
    if( !ZorMeetMove(meet, to.meet, to.lo + (o - from.lo)) )
      return false;
    *demand += ZorMeetDemand(meet);
    (*steps)++;
  }
  return true;
}

/* the frames between which the chain swaps its meets; false when there
   are none */
static bool ZorKempeFramesFix(MArray(ZOR_MEET) & meets, ZOR_MEET meet,
  ZOR_MEET old_target, int old_offset, int durn, ZOR_MEET target_meet,
  ZOR_KEMPE_FRAME from[2], ZOR_KEMPE_FRAME to[2])
{
  ZOR_KEMPE_FRAME f1, f2, mirror;
  int shift, len, old_end;
  // f1 covers only the competitors; f2 also covers the moved meet's new place.
  f1 = ZorKempeFrameEnclosingMeets(meets);
  f2 = f1;
  ZorKempeFrameEnlargeForMeet(&f2, meet);
  // shift maps positions at the new place back to the old one. For example, a meet moved from
  // offset 2 of A to offset 7 of B, with competitors at [6,9) of B, gives f2 = [6,9), shift = -5
  // and mirror = [1,4) of A, so phases alternately send B[6,9) to A[1,4) and A[1,4) back to
  // B[6,9).
  shift = old_offset - ZorMeetAsstOffset(meet);
  mirror = ZorKempeFrame(old_target, f2.lo + shift, f2.hi + shift);
  // The mirror must fit inside old_target and must not overlap f2, which can only happen when both
  // lie in the same meet.
  if( mirror.lo >= 0 && mirror.lo < mirror.hi &&
    mirror.hi <= ZorMeetDuration(old_target) &&
    !ZorKempeFramesOverlap(mirror, f2) )
  {
    from[0] = f2;
    to[0] = mirror;
    from[1] = mirror;
    to[1] = f2;
    return true;
  }
  // With different meets and no usable mirror, there is nowhere to swap the competitors to.
  if( old_target != target_meet )
    return false;

  /* a move within one meet: rotate the segment between the meet's old
     place and the competitors */
  old_end = old_offset + durn;
  // The competitors must lie wholly on one side of the old interval for the rotation to work.
  if( IntervalsOverlap(old_offset, old_end, f1.lo, f1.hi) )
    return false;
  len = f1.hi - f1.lo;
  // Since the intervals do not overlap, f1.lo < old_end means f1 ends at or before old_offset. For
  // example, f1 = [3,6) with old [8,10) gives len 3, to[0] = [7,10), from[1] = [6,10) and to[1] =
  // [3,7).
  if( f1.lo < old_end )
  {
    /* f1 lies before the old interval */
    from[0] = f1;
    to[0] = ZorKempeFrame(target_meet, old_end - len, old_end);
    from[1] = ZorKempeFrame(target_meet, f1.hi, old_end);
    to[1] = ZorKempeFrame(target_meet, f1.lo, f1.lo + old_end - f1.hi);
  }
  else
  {
    /* f1 lies after it */
    from[0] = f1;
    // For example, old [2,4) with f1 = [6,9) gives len 3, to[0] = [2,5), from[1] = [2,6) and to[1]
    // = [5,9).
    to[0] = ZorKempeFrame(target_meet, old_offset, old_offset + len);
    from[1] = ZorKempeFrame(target_meet, old_offset, f1.lo);
    to[1] = ZorKempeFrame(target_meet, f1.hi - (f1.lo - old_offset), f1.hi);
  }
  return true;
}

static bool ZorKempeMeetMoveBody(ZOR_MEET meet, ZOR_MEET target_meet,
  int offset, bool preserve_regularity, int *demand, bool *basic,
  ZOR_KEMPE_STATS kempe_stats, ZOR_TRACE trace, MArray(ZOR_MEET) & meets,
  ZOR_MEET old_target, int old_offset, int durn, int irr)
{
  ZOR_KEMPE_FRAME from[2], to[2];
  int start, steps, phases, p;
  // The moved meet takes position 0, which ZorKempeFrameEnclosingMeets skips and which later
  // phases never move again.
  MArrayAddLast(meets, meet);
  ZorTraceBegin(trace);
  if( !ZorMeetMove(meet, target_meet, offset) )
  {
    ZorTraceEnd(trace);
    return false;
  }
  *demand += ZorMeetDemand(meet);
  ZorTraceEnd(trace);
  // Starting at 0 keeps the moved meet itself from being flagged as a repeat.
  start = 0;
  if( !ZorFindCompetitorMeets(trace, &meets, &start, target_meet, basic) )
    return false;
  // Both counts include the initial move, so a move that meets no competitors records 1 step and 1
  // phase.
  steps = phases = 1;
  if( MArraySize(meets) > 1 )
  {
    if( !ZorKempeFramesFix(meets, meet, old_target, old_offset, durn,
          target_meet, from, to) )
      return false;
    p = 0;
    // Phases alternate between the two frame pairs, each moving the meets found by the previous
    // phase. The loop ends once a phase uncovers no new competitors.
    while( start < MArraySize(meets) )
    {
      ZorTraceBegin(trace);
      if( !ZorKempeFrameMove(meets, start, from[p], to[p], demand, &steps) )
      {
        ZorTraceEnd(trace);
        return false;
      }
      ZorTraceEnd(trace);
      phases++;
      // Competitors are now sought in the frame just moved into, so the next phase pulls them back
      // the other way.
      if( !ZorFindCompetitorMeets(trace, &meets, &start, to[p].meet, basic) )
        return false;
      p = 1 - p;
    }
  }
  // Statistics are recorded only after a move that fully succeeds.
  if( preserve_regularity && ZorKempeNodeMoreIrregular(meet, target_meet, irr) )
    return false;
  ZorKempeStatsOneEntry(kempe_stats, steps, phases);
  return true;
}

bool ZorKempeMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset,
  bool preserve_regularity, int *demand, bool *basic,
  ZOR_KEMPE_STATS kempe_stats)
{
  ZOR_MEET old_target;
  int old_offset, durn, irr = 0;
  ZOR_TASK task;
  ZOR_GROUP_MONITOR gm;
  ZOR_TRACE trace;
  MArray(ZOR_MEET) meets;
  bool res;
  *demand = 0;
  *basic = true;
  // The old assignment and offset are needed to build the frames the chain swaps between.
  MAssert(ZorMeetAsst(meet) != NULL, "ZorKempeMeetMove: meet not assigned");
  old_target = ZorMeetAsst(meet);
  old_offset = ZorMeetAsstOffset(meet);
  durn = ZorMeetDuration(meet);
  if( old_target == target_meet && old_offset == offset )
    return false;
  if( preserve_regularity )
    irr = ZorKempeIrregularity(meet, target_meet);
  // With no preassigned task no chain can arise, so the move counts as one step in one phase.
  if( !ZorMeetHasPreassignedTask(meet, &task) )
  {
    if( !ZorMeetMove(meet, target_meet, offset) )
      return false;
    *demand += ZorMeetDemand(meet);
    if( preserve_regularity &&
      ZorKempeNodeMoreIrregular(meet, target_meet, irr) )
      return false;
    ZorKempeStatsOneEntry(kempe_stats, 1, 1);
    return true;
  }
  gm = ZorKempeGroupMonitor(task);
  MAssert(gm != NULL,
    "ZorKempeMeetMove: cannot find Kempe demand group monitor");
  trace = ZorTraceMake(gm);
  // meets and trace are freed here whichever way the body returns, so the body can return early
  // without cleaning up.
  MArrayInit(meets);
  res =
    ZorKempeMeetMoveBody(meet, target_meet, offset, preserve_regularity, demand,
      basic, kempe_stats, trace, meets, old_target, old_offset, durn, irr);
  MArrayFree(meets);
  ZorTraceDelete(trace);
  return res;
}

/* ==== The twins taking a time ============================================ */

bool ZorBasicMeetMoveTime(ZOR_MEET meet, ZOR_TIME t, bool preserve_regularity,
  int *demand)
{
  // A time is turned into its cycle meet and offset, and the move then proceeds as for a meet.
  ZOR_SOLN soln = ZorMeetSoln(meet);
  return ZorBasicMeetMove(meet, ZorSolnTimeCycleMeet(soln, t),
    ZorSolnTimeCycleMeetOffset(soln, t), preserve_regularity, demand);
}

bool ZorEjectingMeetMoveTime(ZOR_MEET meet, ZOR_TIME t,
  bool preserve_regularity, int *demand, bool *basic)
{
  ZOR_SOLN soln = ZorMeetSoln(meet);
  return ZorEjectingMeetMove(meet, ZorSolnTimeCycleMeet(soln, t),
    ZorSolnTimeCycleMeetOffset(soln, t), preserve_regularity, demand, basic);
}

bool ZorKempeMeetMoveTime(ZOR_MEET meet, ZOR_TIME t, bool preserve_regularity,
  int *demand, bool *basic, ZOR_KEMPE_STATS kempe_stats)
{
  ZOR_SOLN soln = ZorMeetSoln(meet);
  return ZorKempeMeetMove(meet, ZorSolnTimeCycleMeet(soln, t),
    ZorSolnTimeCycleMeetOffset(soln, t), preserve_regularity, demand, basic,
    kempe_stats);
}

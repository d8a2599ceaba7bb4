/*
 * zor_meet_set.cpp - the meet set solver: a small set of meets unassigned
 * and put back, by a bounded exhaustive search, into the runs of times
 * they occupied, kept only when strictly cheaper; and the fuzzy meet move,
 * which gathers such a set around a meet's present and wanted places.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

// Once a call of ZorMeetSetDoSolve finds the node count above this cap, the search unwinds without
// trying further offsets, and ZorMeetSetSolveEnd keeps the best leaf recorded up to then.
#define ZOR_MEET_SET_MAX_NODES 10000

// One meet of the set, with the placement it had at the cheapest complete leaf seen so far.
typedef struct zor_meet_set_entry_rec {
  ZOR_MEET meet;
  ZOR_MEET best_target; /* NULL until a best placement is recorded */
  int best_offset;      /* -1 until then */
} ZOR_MEET_SET_ENTRY;

// A span of offsets inside one target meet, taken from where the set's meets sat before the
// search; after merging, the search may place any meet of the set anywhere inside one span.
typedef struct zor_target_range_rec {
  ZOR_MEET target;
  int first; /* first offset */
  int end;   /* end offset, exclusive */
} ZOR_TARGET_RANGE;

// The search state: meet_limit caps how many meets are accepted, defects is the matching defect
// count before the search (no branch goes deeper while it is exceeded), and best_cost starts at
// initial_cost, so only strictly cheaper leaves are recorded.
struct zor_meet_set_solve_rec {
  ZOR_SOLN soln;
  int meet_limit;
  MArray(ZOR_MEET_SET_ENTRY) meets;
  MArray(ZOR_TARGET_RANGE) target_ranges;
  int nodes;
  int leaves;
  int defects;
  zor_cost initial_cost;
  zor_cost best_cost;
};

ZOR_MEET_SET_SOLVE ZorMeetSetSolveBegin(ZOR_SOLN soln, int max_meets)
{
  // calloc leaves nodes and leaves at zero, which the search relies on when it counts.
  ZOR_MEET_SET_SOLVE res = (ZOR_MEET_SET_SOLVE) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorMeetSetSolveBegin: out of memory");
  res->soln = soln;
  res->meet_limit = max_meets;
  MArrayInit(res->meets);
  MArrayInit(res->target_ranges);
  return res;
}

void ZorMeetSetSolveAddMeet(ZOR_MEET_SET_SOLVE ms, ZOR_MEET meet)
{
  ZOR_MEET_SET_ENTRY e;
  int i;
  // Meets past max_meets are dropped without notice, so callers must add the meets they most want
  // kept first.
  if( MArraySize(ms->meets) >= ms->meet_limit )
    return;
  // A meet that is already in the set is ignored, so each meet is unassigned and placed at most
  // once.
  for( i = 0; i < MArraySize(ms->meets); i++ )
    if( MArrayGet(ms->meets, i).meet == meet )
      return;
  e.meet = meet;
  e.best_target = NULL;
  e.best_offset = -1;
  MArrayAddLast(ms->meets, e);
}

/* by target index, then first offset, then end offset */
static int ZorTargetRangeCmp(const void *t1, const void *t2)
{
  ZOR_TARGET_RANGE *r1 = (ZOR_TARGET_RANGE *) t1;
  ZOR_TARGET_RANGE *r2 = (ZOR_TARGET_RANGE *) t2;
  if( r1->target != r2->target )
    return ZorMeetSolnIndex(r1->target) - ZorMeetSolnIndex(r2->target);
  if( r1->first != r2->first )
    return r1->first - r2->first;
  return r1->end - r2->end;
}

static bool ZorTargetRangeMergeable(ZOR_TARGET_RANGE *r1, ZOR_TARGET_RANGE *r2)
{
  if( r1->target != r2->target )
    return false;
  // This holds because the ranges are sorted by first offset within each target before any pair is
  // tested.
  MAssert(r2->first >= r1->first, "ZorTargetRangeMergeable internal error");
  // Touching ranges merge as well as overlapping ones: [0,2) and [2,4) merge, because 2 <= 2.
  return r2->first <= r1->end;
}

/* decreasing duration, then increasing soln index */
static int ZorMeetObjDecreasingDurnCmp(const void *t1, const void *t2)
{
  ZOR_MEET_SET_ENTRY *e1 = (ZOR_MEET_SET_ENTRY *) t1;
  ZOR_MEET_SET_ENTRY *e2 = (ZOR_MEET_SET_ENTRY *) t2;
  if( ZorMeetDuration(e1->meet) != ZorMeetDuration(e2->meet) )
    return ZorMeetDuration(e2->meet) - ZorMeetDuration(e1->meet);
  return ZorMeetSolnIndex(e1->meet) - ZorMeetSolnIndex(e2->meet);
}

static void ZorMeetSetMakeRanges(ZOR_MEET_SET_SOLVE ms)
{
  ZOR_TARGET_RANGE r, *curr, *next;
  ZOR_MEET meet;
  int i, j;
  for( i = 0; i < MArraySize(ms->meets); i++ )
  {
    meet = MArrayGet(ms->meets, i).meet;
    // An unassigned meet adds no range, but the search can still place it in the ranges the others
    // left.
    if( ZorMeetAsst(meet) != NULL )
    {
      r.target = ZorMeetAsst(meet);
      r.first = ZorMeetAsstOffset(meet);
      r.end = r.first + ZorMeetDuration(meet);
      MArrayAddLast(ms->target_ranges, r);
    }
  }
  MArraySort(ms->target_ranges, &ZorTargetRangeCmp);
  i = 0;
  while( i < MArraySize(ms->target_ranges) )
  {
    curr = &MArrayGet(ms->target_ranges, i);
    j = i + 1;
    while( j < MArraySize(ms->target_ranges) &&
      ZorTargetRangeMergeable(curr, &MArrayGet(ms->target_ranges, j)) )
    {
      next = &MArrayGet(ms->target_ranges, j);
      // For example, curr [0,4) with next [1,3) stays [0,4), while curr [0,4) with next [3,6)
      // grows to [0,6).
      if( next->end > curr->end )
        curr->end = next->end;
      MArrayDeleteAndShift(ms->target_ranges, j);
      curr = &MArrayGet(ms->target_ranges, i);
    }
    i++;
  }
}

/* the search from meet i; false when the node limit stops it */
static bool ZorMeetSetDoSolve(ZOR_MEET_SET_SOLVE ms, int i)
{
  ZOR_MEET_SET_ENTRY *e;
  ZOR_TARGET_RANGE *r;
  ZOR_MEET meet;
  int j, k, o, d;
  bool go_on;
  // Every call counts as a node, leaves included, so the cap bounds the total work of the search.
  ms->nodes++;
  if( i == MArraySize(ms->meets) )
  {
    ms->leaves++;
    // The comparison is strict, so a leaf that only equals the best cost found so far, or the
    // initial cost, is never recorded.
    if( ZorSolnCost(ms->soln) < ms->best_cost )
    {
      for( k = 0; k < MArraySize(ms->meets); k++ )
      {
        e = &MArrayGet(ms->meets, k);
        e->best_target = ZorMeetAsst(e->meet);
        e->best_offset = ZorMeetAsstOffset(e->meet);
      }
      ms->best_cost = ZorSolnCost(ms->soln);
    }
    return true;
  }
  meet = MArrayGet(ms->meets, i).meet;
  d = ZorMeetDuration(meet);
  for( j = 0; j < MArraySize(ms->target_ranges); j++ )
  {
    r = &MArrayGet(ms->target_ranges, j);
    // These are the offsets at which the meet lies wholly inside the range. With the range [2,6)
    // and d = 3, the search tries offsets 2 and 3.
    for( o = r->first; o + d <= r->end; o++ )
    {
      // An offset that ZorMeetAssign refuses is skipped, with no node counted for it.
      if( !ZorMeetAssign(meet, r->target, o) )
        continue;
      go_on = true;
      // The search goes deeper only when this assignment leaves the matching defect count no
      // higher than it was at the start. Otherwise go_on stays true and the next offset is tried.
      if( ZorSolnMatchingDefectCount(ms->soln) <= ms->defects )
        go_on = ZorMeetSetDoSolve(ms, i + 1);
      ZorMeetUnAssign(meet);
      // The meet is unassigned before the search returns, so every level leaves the solution as it
      // found it, even when it stops early.
      if( !go_on || ms->nodes > ZOR_MEET_SET_MAX_NODES )
        return false;
      r = &MArrayGet(ms->target_ranges, j);
    }
  }
  return true;
}

bool ZorMeetSetSolveEnd(ZOR_MEET_SET_SOLVE ms)
{
  ZOR_MARK mark;
  ZOR_MEET_SET_ENTRY *e;
  int i;
  bool improved;
  // The ranges have to be built while the meets still hold their original assignments, because the
  // ranges come from those assignments.
  ZorMeetSetMakeRanges(ms);
  MArraySort(ms->meets, &ZorMeetObjDecreasingDurnCmp);
  // The defect count and the cost are both measured before any meet is unassigned, so they
  // describe the starting solution.
  ms->defects = ZorSolnMatchingDefectCount(ms->soln);
  ms->initial_cost = ms->best_cost = ZorSolnCost(ms->soln);
  // The mark lets ZorMarkEnd undo the unassignments and everything the search did after them.
  mark = ZorMarkBegin(ms->soln);
  for( i = 0; i < MArraySize(ms->meets); i++ )
  {
    e = &MArrayGet(ms->meets, i);
    if( ZorMeetAsst(e->meet) != NULL )
      ZorMeetUnAssign(e->meet);
  }
  // The result is ignored: a search stopped by the node cap still leaves whatever best placement
  // it recorded.
  ZorMeetSetDoSolve(ms, 0);
  improved = ms->best_cost < ms->initial_cost;
  // When there is no improvement, everything since the mark is undone, which gives back the
  // original assignments. When there is an improvement, the search has left every meet of the set
  // unassigned, ready for the reassignment below.
  ZorMarkEnd(mark, !improved);
  if( improved )
  {
    for( i = 0; i < MArraySize(ms->meets); i++ )
    {
      e = &MArrayGet(ms->meets, i);
      // Every meet was assigned at the recorded leaf, so best_target is set for each entry, and
      // the same assignments should succeed again.
      MAssert(ZorMeetAssign(e->meet, e->best_target, e->best_offset),
        "ZorMeetSetSolve internal error 1");
    }
    MAssert(ZorSolnCost(ms->soln) == ms->best_cost,
      "ZorMeetSetSolve internal error 2");
  }
  // The cost can only go down, in both branches.
  MAssert(ZorSolnCost(ms->soln) <= ms->initial_cost,
    "ZorMeetSetSolve internal error 3");
  MArrayFree(ms->meets);
  MArrayFree(ms->target_ranges);
  free(ms);
  return improved;
}

/* ==== Fuzzy meet moves =================================================== */

bool ZorMeetWithinWidth(ZOR_MEET m, ZOR_MEET target_meet, int offset, int width)
{
  // For example, with offset 5 and width 1, m qualifies when it is assigned to target_meet at
  // offset 4, 5 or 6.
  return ZorMeetAsst(m) == target_meet &&
    offset - width <= ZorMeetAsstOffset(m) &&
    ZorMeetAsstOffset(m) <= offset + width;
}

// The resources assigned to meet's tasks, and recursively to the tasks of the meets assigned to
// it, are appended to resources, skipping any already present.
void ZorMeetAddResources(ZOR_MEET meet, MArray(ZOR_RESOURCE) * resources)
{
  ZOR_RESOURCE r;
  int i, pos;
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
  {
    r = ZorTaskAsstResource(ZorMeetTask(meet, i));
    if( r != NULL && !MArrayContains(*resources, r, &pos) )
      MArrayAddLast(*resources, r);
  }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
    ZorMeetAddResources(ZorMeetAssignedTo(meet, i), resources);
}

bool ZorFuzzyMeetMove(ZOR_MEET meet, ZOR_MEET target_meet, int target_offset,
  int width, int depth, int max_meets)
{
  MArray(ZOR_MEET) meets;
  MArray(ZOR_RESOURCE) resources;
  ZOR_MEET m0, walked;
  ZOR_SOLN soln;
  ZOR_RESOURCE r;
  ZOR_TASK task;
  ZOR_MEET_SET_SOLVE ms;
  int o0, s0, s1, r0, r1, step, i, j, k, pos;
  // The meet's present place, m0 at o0, is one of the two centres around which other meets are
  // gathered.
  MAssert(ZorMeetAsst(meet) != NULL, "ZorFuzzyMeetMove: meet is not assigned");
  soln = ZorMeetSoln(meet);
  m0 = ZorMeetAsst(meet);
  o0 = ZorMeetAsstOffset(meet);
  MArrayInit(meets);
  MArrayInit(resources);
  // The meet itself goes first, so it is never among the meets dropped when the set overflows
  // max_meets.
  MArrayAddLast(meets, meet);
  ZorMeetAddResources(meet, &resources);
  // With depth 0, or with room for only one meet, only the meet itself is re-placed. Otherwise
  // each step scans resources in [r0, r1) and adds resources of the meets in [s0, s1).
  if( depth > 0 && max_meets >= 2 )
  {
    s0 = 0;
    s1 = 1;
    r0 = 0;
    r1 = MArraySize(resources);
    for( step = 1;; step++ )
    {
      for( i = r0; i < r1; i++ )
      {
        r = MArrayGet(resources, i);
        for( j = 0; j < ZorResourceAssignedTaskCount(soln, r); j++ )
        {
          task = ZorResourceAssignedTask(soln, r, j);
          // The walk climbs from a task's meet up its chain of assignments and keeps the first
          // meet that lies within width of either centre. A meet with no assignment ends the walk.
          for( walked = ZorTaskMeet(task);
               walked != NULL && ZorMeetAsst(walked) != NULL;
               walked = ZorMeetAsst(walked) )
            if( ZorMeetWithinWidth(walked, m0, o0, width) ||
              ZorMeetWithinWidth(walked, target_meet, target_offset, width) )
            {
              if( !MArrayContains(meets, walked, &pos) )
                MArrayAddLast(meets, walked);
              break;
            }
        }
      }
      for( k = s0; k < s1; k++ )
        ZorMeetAddResources(MArrayGet(meets, k), &resources);
      // The count of meets is checked only here, so meets can exceed max_meets.
      // ZorMeetSetSolveAddMeet then drops the meets past the limit.
      if( step == depth || MArraySize(meets) >= max_meets )
        break;
      s0 = s1;
      s1 = MArraySize(meets);
      r0 = r1;
      r1 = MArraySize(resources);
    }
  }
  // ZorMeetSetSolveEnd does the search, keeps the result only when it is strictly cheaper, and
  // frees ms.
  ms = ZorMeetSetSolveBegin(soln, max_meets);
  for( i = 0; i < MArraySize(meets); i++ )
    ZorMeetSetSolveAddMeet(ms, MArrayGet(meets, i));
  MArrayFree(meets);
  MArrayFree(resources);
  return ZorMeetSetSolveEnd(ms);
}

/*
 * zor_runaround_time.cpp - the runaround node time solver: the meets of a
 * node's child nodes placed, longest first and layer by layer, into the
 * free runs of the parent node's meets, first at regular positions, then
 * anywhere, never raising the solution's cost.  When some meet cannot be
 * placed, everything is undone and layered time assignment does the job.
 */
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_runaround_i.h"

/* ==== Records ============================================================ */

static ZOR_CHILD_LAYER ZorChildLayerMake(ZOR_RUNAROUND_SOLVE rs,
  ZOR_LAYER layer)
{
  ZOR_CHILD_LAYER res;
  ZOR_FREE_RUN run;
  ZOR_MEET meet;
  int i;
  res = (ZOR_CHILD_LAYER) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorChildLayerMake: out of memory");
  res->solve = rs;
  res->layer = layer;
  MArrayInit(res->child_nodes);
  MArrayInit(res->free_runs);
  // Each layer starts with one free run for each meet of the parent, covering that meet's whole
  // duration.
  for( i = 0; i < ZorNodeMeetCount(rs->parent_node); i++ )
  {
    meet = ZorNodeMeet(rs->parent_node, i);
    run.meet = meet;
    run.offset = 0;
    run.length = ZorMeetDuration(meet);
    MArrayAddLast(res->free_runs, run);
  }
  // The iterator fields stay at -1 until ZorChildLayerIteratorFirst sets them.
  res->durn = -1;
  res->exhaustive = false;
  res->start = -1;
  res->curr_run = -1;
  res->curr_offset = -1;
  res->remaining = -1;
  return res;
}

static void ZorChildLayerDelete(ZOR_CHILD_LAYER cl)
{
  MArrayFree(cl->child_nodes);
  MArrayFree(cl->free_runs);
  free(cl);
}

static ZOR_CHILD_NODE ZorChildNodeMake(ZOR_RUNAROUND_SOLVE rs, ZOR_NODE node)
{
  ZOR_CHILD_NODE res;
  ZOR_CHILD_MEET cm;
  int i;
  res = (ZOR_CHILD_NODE) calloc(1, sizeof(*res));
  MAssert(res != NULL, "ZorChildNodeMake: out of memory");
  res->solve = rs;
  MArrayInit(res->child_layers);
  res->node = node;
  MArrayInit(res->meets);
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    // The back-pointer lets a child meet reach its node's record.
    cm.record = res;
    cm.meet = ZorNodeMeet(node, i);
    MArrayAddLast(res->meets, cm);
  }
  return res;
}

static void ZorChildNodeDelete(ZOR_CHILD_NODE cn)
{
  MArrayFree(cn->child_layers);
  MArrayFree(cn->meets);
  free(cn);
}

/* decreasing number of meets, then increasing node index */
static int ZorChildNodeCmp(const void *t1, const void *t2)
{
  ZOR_CHILD_NODE cn1 = *(ZOR_CHILD_NODE *) t1;
  ZOR_CHILD_NODE cn2 = *(ZOR_CHILD_NODE *) t2;
  // Nodes with more meets come first in each layer's list, and so get placed first.
  if( MArraySize(cn1->meets) != MArraySize(cn2->meets) )
    return MArraySize(cn2->meets) - MArraySize(cn1->meets);
  return ZorNodeSolnIndex(cn1->node) - ZorNodeSolnIndex(cn2->node);
}

/* free runs by target index, then offset */
int ZorAsstCmp(const void *t1, const void *t2)
{
  ZOR_FREE_RUN *r1 = (ZOR_FREE_RUN *) t1;
  ZOR_FREE_RUN *r2 = (ZOR_FREE_RUN *) t2;
  if( r1->meet != r2->meet )
    return ZorMeetSolnIndex(r1->meet) - ZorMeetSolnIndex(r2->meet);
  // Runs of one meet are kept disjoint, so two runs of the same meet never share an offset.
  MAssert(r1->offset != r2->offset, "ZorAsstCmp internal error");
  return r1->offset - r2->offset;
}

/* fewer free runs first, then run by run; the layer's position in its
   parent settles what is left */
static int ZorChildLayerCmp(const void *t1, const void *t2)
{
  ZOR_CHILD_LAYER cl1 = *(ZOR_CHILD_LAYER *) t1;
  ZOR_CHILD_LAYER cl2 = *(ZOR_CHILD_LAYER *) t2;
  ZOR_FREE_RUN *r1, *r2;
  int i;
  // Layers with fewer free runs sort first. Their positions then also set where their iterators
  // start.
  if( MArraySize(cl1->free_runs) != MArraySize(cl2->free_runs) )
    return MArraySize(cl1->free_runs) - MArraySize(cl2->free_runs);
  for( i = 0; i < MArraySize(cl1->free_runs); i++ )
  {
    r1 = &MArrayGet(cl1->free_runs, i);
    r2 = &MArrayGet(cl2->free_runs, i);
    if( r1->meet != r2->meet )
      return ZorMeetSolnIndex(r1->meet) - ZorMeetSolnIndex(r2->meet);
    if( r1->offset != r2->offset )
      return r1->offset - r2->offset;
    if( r1->length != r2->length )
      return r1->length - r2->length;
  }
  return ZorLayerParentNodeIndex(cl1->layer) -
    ZorLayerParentNodeIndex(cl2->layer);
}

/* ==== Free run bookkeeping =============================================== */

/* [o, o + d) of target taken out of the free runs of layer cl; with
   strict, each run it touches must contain it */
static void ZorChildLayerRecordAsst(ZOR_CHILD_LAYER cl, ZOR_MEET target, int o,
  int d, bool strict)
{
  ZOR_FREE_RUN *run, extra;
  int i, count, end;
  count = MArraySize(cl->free_runs);
  for( i = 0; i < count; i++ )
  {
    run = &MArrayGet(cl->free_runs, i);
    end = run->offset + run->length;
    // Runs of other targets, and runs that do not overlap [o, o + d), are left alone.
    if( run->meet != target || !IntervalsOverlap(run->offset, end, o, o + d) )
      continue;
    MAssert(!strict || (run->offset <= o && o + d <= end),
      "ZorChildLayerRecordAsst internal error");
    // For example, taking [4,6) out of the run [2,8) hits the last case. The run becomes [2,4) and
    // [6,8) is appended.
    if( o <= run->offset && o + d >= end )
    {
      /* the whole run is taken */
      MArrayDeleteAndShift(cl->free_runs, i);
      // The element shifted into slot i is examined next. count excludes the runs appended in this
      // call, and these never overlap [o, o + d).
      i--;
      count--;
    }
    else if( o <= run->offset )
    {
      // For example, taking [0,4) out of the run [2,8) leaves [4,8).
      run->length = end - (o + d);
      run->offset = o + d;
    }
    else if( o + d >= end )
      run->length = o - run->offset;
    else
    {
      run->length = o - run->offset;
      extra.meet = target;
      extra.offset = o + d;
      extra.length = end - (o + d);
      MArrayAddLast(cl->free_runs, extra);
    }
  }
}

void ZorChildNodeRecordAsst(ZOR_CHILD_NODE cn, ZOR_MEET target, int o, int d)
{
  int i;
  // Strict mode is used, because the placement was checked against every layer of cn by
  // ZorChildNodeFitsRuns.
  for( i = 0; i < MArraySize(cn->child_layers); i++ )
    ZorChildLayerRecordAsst(MArrayGet(cn->child_layers, i), target, o, d, true);
}

/* true when [o, o + d) of target lies, for each layer of cn, inside one
   free run or overlaps none */
static bool ZorChildNodeFitsRuns(ZOR_CHILD_NODE cn, ZOR_MEET target, int o,
  int d)
{
  ZOR_CHILD_LAYER cl;
  ZOR_FREE_RUN *run;
  int i, j, end;
  for( i = 0; i < MArraySize(cn->child_layers); i++ )
  {
    cl = MArrayGet(cn->child_layers, i);
    for( j = 0; j < MArraySize(cl->free_runs); j++ )
    {
      run = &MArrayGet(cl->free_runs, j);
      end = run->offset + run->length;
      // A placement that only partly overlaps a run in any layer is refused, because taking it out
      // would break the run in a way the strict record forbids.
      if( run->meet == target && IntervalsOverlap(run->offset, end, o, o + d) &&
        !(run->offset <= o && o + d <= end) )
        return false;
    }
  }
  return true;
}

/* ==== The iterator ======================================================= */

static void ZorChildLayerIteratorSetOffset(ZOR_CHILD_LAYER cl)
{
  // In the regular pass, the start varies the offset. For example, with start 2, durn 3 and a run
  // at offset 1 of length 5, the offset is 1 + 6 % 5 = 2.
  ZOR_FREE_RUN *run = &MArrayGet(cl->free_runs, cl->curr_run);
  if( cl->exhaustive )
    cl->curr_offset = run->offset;
  else
    cl->curr_offset = run->offset + (cl->start * cl->durn) % run->length;
}

void ZorChildLayerIteratorFirst(ZOR_CHILD_LAYER cl, int durn, bool exhaustive,
  int start)
{
  int i, k, j;
  cl->durn = durn;
  cl->exhaustive = exhaustive;
  cl->start = start;
  cl->curr_run = -1;
  cl->curr_offset = -1;
  k = 0;
  for( i = 0; i < MArraySize(cl->free_runs); i++ )
    if( MArrayGet(cl->free_runs, i).length >= durn )
      k++;
  cl->remaining = k;
  if( k == 0 )
    return;
  // start also chooses which long enough run comes first. For example, with k = 3 and start = 4, j
  // = 1 picks the second one.
  j = start % k;
  for( i = 0; i < MArraySize(cl->free_runs); i++ )
    if( MArrayGet(cl->free_runs, i).length >= durn && j-- == 0 )
      break;
  MAssert(i < MArraySize(cl->free_runs),
    "ZorChildLayerIteratorFirst internal error");
  cl->curr_run = i;
  ZorChildLayerIteratorSetOffset(cl);
}

/* the next long enough run after the current one, cyclically */
static void ZorNextAsst(ZOR_CHILD_LAYER cl)
{
  int i, n = MArraySize(cl->free_runs);
  // remaining counts the runs still to visit, so each run that qualified is visited once before
  // the iterator ends.
  if( cl->remaining-- <= 1 )
  {
    cl->curr_run = -1;
    return;
  }
  // The scan goes cyclically from the run after the current one.
  for( i = (cl->curr_run + 1) % n; i != cl->curr_run; i = (i + 1) % n )
    if( MArrayGet(cl->free_runs, i).length >= cl->durn )
    {
      cl->curr_run = i;
      ZorChildLayerIteratorSetOffset(cl);
      return;
    }
  cl->curr_run = -1;
}

void ZorChildLayerIteratorNext(ZOR_CHILD_LAYER cl)
{
  ZOR_FREE_RUN *run = &MArrayGet(cl->free_runs, cl->curr_run);
  // The exhaustive pass steps by durn inside a run while another placement still fits. For
  // example, a run [0,7) with durn 3 gives offsets 0 and 3, and then the iterator moves to the
  // next run.
  if( cl->exhaustive &&
    cl->curr_offset + 2 * cl->durn <= run->offset + run->length )
    cl->curr_offset += cl->durn;
  else
    ZorNextAsst(cl);
}

/* ==== The solver ========================================================= */

bool ZorTryAsst(ZOR_MEET m, ZOR_MEET target, int offset, bool check_node)
{
  ZOR_NODE node;
  ZOR_SOLN soln;
  zor_cost c0;
  int i;
  node = ZorMeetNode(m);
  // With check_node, a target already used by another meet of the same node is refused, so the
  // regular pass spreads a node's meets over different parent meets.
  if( check_node && node != NULL )
    for( i = 0; i < ZorNodeMeetCount(node); i++ )
      if( ZorMeetAsst(ZorNodeMeet(node, i)) == target )
        return false;
  soln = ZorMeetSoln(m);
  c0 = ZorSolnCost(soln);
  if( !ZorMeetAssign(m, target, offset) )
    return false;
  // The assignment is kept when the cost does not rise, so equal cost is accepted. Otherwise it is
  // undone.
  if( ZorSolnCost(soln) <= c0 )
    return true;
  ZorMeetUnAssign(m);
  return false;
}

/* one pass of the iterator over layer cl for meet m of cn */
static bool ZorRunaroundPass(ZOR_CHILD_LAYER cl, ZOR_CHILD_NODE cn, ZOR_MEET m,
  int durn, bool exhaustive, int p)
{
  ZOR_MEET target;
  int o;
  for( ZorChildLayerIteratorFirst(cl, durn, exhaustive, p); cl->curr_run >= 0;
       ZorChildLayerIteratorNext(cl) )
  {
    target = MArrayGet(cl->free_runs, cl->curr_run).meet;
    o = cl->curr_offset;
    // The placement must fit the free runs of every layer of the node before it is tried.
    if( ZorChildNodeFitsRuns(cn, target, o, durn) &&
      ZorTryAsst(m, target, o, !exhaustive) )
    {
      // Placements that succeed leave the free runs of all the node's layers, not only cl's.
      ZorChildNodeRecordAsst(cn, target, o, durn);
      return true;
    }
  }
  return false;
}

ZOR_RUNAROUND_SOLVE ZorRunaroundSolveMake(ZOR_NODE parent_node)
{
  ZOR_RUNAROUND_SOLVE rs;
  ZOR_CHILD_LAYER cl;
  ZOR_CHILD_NODE cn;
  ZOR_LAYER layer;
  ZOR_MEET meet;
  int i, j, count;
  rs = (ZOR_RUNAROUND_SOLVE) calloc(1, sizeof(*rs));
  MAssert(rs != NULL, "ZorRunaroundSolveMake: out of memory");
  rs->parent_node = parent_node;
  MArrayInit(rs->child_nodes);
  MArrayInit(rs->child_layers);
  rs->max = 0;
  for( i = 0; i < ZorNodeChildLayerCount(parent_node); i++ )
  {
    cl = ZorChildLayerMake(rs, ZorNodeChildLayer(parent_node, i));
    MArrayAddLast(rs->child_layers, cl);
    if( i > 0 )
      ZorLayerSimilar(ZorNodeChildLayer(parent_node, 0),
        ZorNodeChildLayer(parent_node, i), &count);
  }
  for( i = 0; i < ZorNodeChildCount(parent_node); i++ )
  {
    cn = ZorChildNodeMake(rs, ZorNodeChild(parent_node, i));
    MArrayAddLast(rs->child_nodes, cn);
    for( j = 0; j < ZorNodeMeetCount(cn->node); j++ )
    {
      meet = ZorNodeMeet(cn->node, j);
      // max counts only unassigned meets, because the durations the search loops over are the ones
      // it still has to place.
      if( ZorMeetAsst(meet) == NULL && ZorMeetDuration(meet) > rs->max )
        rs->max = ZorMeetDuration(meet);
    }
    for( j = 0; j < ZorNodeParentLayerCount(cn->node); j++ )
    {
      layer = ZorNodeParentLayer(cn->node, j);
      if( ZorLayerParentNode(layer) != parent_node )
        continue;
      // Each layer's record is found by its index in the parent. This depends on rs->child_layers
      // having been built in the parent's child layer order, before any sorting.
      cl = MArrayGet(rs->child_layers, ZorLayerParentNodeIndex(layer));
      MArrayAddLast(cn->child_layers, cl);
      MArrayAddLast(cl->child_nodes, cn);
    }
  }
  // Each layer's child nodes are sorted, so nodes with more meets are tried first.
  for( i = 0; i < MArraySize(rs->child_layers); i++ )
    MArraySort(MArrayGet(rs->child_layers, i)->child_nodes, &ZorChildNodeCmp);
  return rs;
}

void ZorRunaroundSolveDelete(ZOR_RUNAROUND_SOLVE rs)
{
  int i;
  for( i = 0; i < MArraySize(rs->child_layers); i++ )
    ZorChildLayerDelete(MArrayGet(rs->child_layers, i));
  for( i = 0; i < MArraySize(rs->child_nodes); i++ )
    ZorChildNodeDelete(MArrayGet(rs->child_nodes, i));
  MArrayFree(rs->child_layers);
  MArrayFree(rs->child_nodes);
  free(rs);
}

/* the search itself; true when every child meet is placed */
bool ZorRunaroundSolveRun(ZOR_RUNAROUND_SOLVE rs)
{
  ZOR_CHILD_NODE cn;
  ZOR_CHILD_LAYER cl;
  ZOR_MEET meet;
  int i, j, k, d, p;
  int n;

  /* the places already taken leave the free runs */
  for( i = 0; i < MArraySize(rs->child_nodes); i++ )
  {
    cn = MArrayGet(rs->child_nodes, i);
    for( j = 0; j < MArraySize(cn->meets); j++ )
    {
      meet = MArrayGet(cn->meets, j).meet;
      if( ZorMeetAsst(meet) != NULL )
        for( k = 0; k < MArraySize(cn->child_layers); k++ )
          ZorChildLayerRecordAsst(MArrayGet(cn->child_layers, k),
            ZorMeetAsst(meet), ZorMeetAsstOffset(meet), ZorMeetDuration(meet),
            false);
    }
  }

  // Durations go from longest to shortest, so the long meets are placed while the runs are still
  // whole.
  for( d = rs->max; d >= 1; d-- )
  {
    // The runs are re-sorted for each duration, because ZorChildLayerRecordAsst appends split-off
    // runs at the end.
    for( i = 0; i < MArraySize(rs->child_layers); i++ )
      MArraySort(MArrayGet(rs->child_layers, i)->free_runs, &ZorAsstCmp);
    // Sorting the layers changes their positions, and p is both the position and the iterator's
    // start, so layers start at different runs.
    MArraySort(rs->child_layers, &ZorChildLayerCmp);
    for( p = 0; p < MArraySize(rs->child_layers); p++ )
    {
      cl = MArrayGet(rs->child_layers, p);
      n = MArraySize(cl->child_nodes);
      for( i = 0; i < n; i++ )
      {
        cn = MArrayGet(cl->child_nodes, i);
        for( j = 0; j < MArraySize(cn->meets); j++ )
        {
          meet = MArrayGet(cn->meets, j).meet;
          if( ZorMeetAsst(meet) != NULL || ZorMeetDuration(meet) != d )
            continue;
          // The regular pass comes first and the exhaustive pass second. If both fail for one
          // meet, the whole search fails.
          if( !ZorRunaroundPass(cl, cn, meet, d, false, p) &&
            !ZorRunaroundPass(cl, cn, meet, d, true, p) )
            return false;
        }
      }
    }
  }
  return true;
}

bool ZorRunaroundNodeAssignTimes(ZOR_NODE parent_node, ZOR_OPTIONS options)
{
  ZOR_RUNAROUND_SOLVE rs;
  ZOR_MARK mark;
  bool success, vizier, regularity;
  bool ejecting_not_basic;
  if( ZorNodeChildCount(parent_node) == 0 )
    return true;
  // The child layers exist only for this solve and are deleted right after it, whether it succeeds
  // or fails.
  ZorNodeChildLayersMake(parent_node);
  MAssert(ZorNodeChildLayerCount(parent_node) > 0,
    "ZorRunaroundNodeAssignTimes internal error");
  rs = ZorRunaroundSolveMake(parent_node);
  mark = ZorMarkBegin(ZorNodeSoln(parent_node));
  success = ZorRunaroundSolveRun(rs);
  // A failed search is undone completely, so the fallback starts from the assignments that held
  // before.
  ZorMarkEnd(mark, !success);
  ZorRunaroundSolveDelete(rs);
  ZorNodeChildLayersDelete(parent_node);
  if( success )
    return true;

  /* the fallback, with three options off */
  vizier = ZorOptionsEjectorVizierNode(options);
  regularity = ZorOptionsTimeNodeRegularity(options);
  ejecting_not_basic = ZorOptionsEjectorEjectingNotBasic(options);
  // The three options are saved, forced off for the fallback, and then restored, so the caller's
  // options end up unchanged.
  ZorOptionsSetEjectorVizierNode(options, false);
  ZorOptionsSetTimeNodeRegularity(options, false);
  ZorOptionsSetEjectorEjectingNotBasic(options, false);
  success = ZorNodeLayeredAssignTimes(parent_node, options);
  ZorOptionsSetEjectorVizierNode(options, vizier);
  ZorOptionsSetTimeNodeRegularity(options, regularity);
  ZorOptionsSetEjectorEjectingNotBasic(options, ejecting_not_basic);
  return success;
}

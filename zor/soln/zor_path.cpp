/*
 * zor_path.cpp - paths: logs of kernel operations. The solution's main
 * path records every kernel operation made while a mark is open; a mark
 * can save a stretch of it as a path of its own and redo it later.
 *
 * Each operation names the record it changed. Add, delete, split and merge
 * operations also hold a reference to the record they make or remove, so
 * that a record deleted under a mark stays intact while an operation that
 * could bring it back exists.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_path_i.h"

/*****************************************************************************/
/*                                                                           */
/*  References held by operations                                            */
/*                                                                           */
/*****************************************************************************/

/* Whether operations of this kind hold a reference to their record
   (value 1, or value 2 for splits and merges). */
static bool ZorPathOpHolds(int kind)
{
  // ZorPathOpHolds is true for exactly the kinds that have a reference case in
  // ZorPathOpChangeReference. In the code shown, its only use is the assert in that function's
  // default branch. A kind added to one list and not the other trips that assert the first time an
  // operation of that kind is appended, copied or released.
  switch( kind )
  {
    // Plain add and delete kinds hold a reference to op->record. This is the meet, task, bound,
    // node, layer or zone that the operation made or removed.
    case ZOR_PATH_OP_MEET_ADD:
    case ZOR_PATH_OP_MEET_DELETE:
    // Split and merge kinds are counted here too, but the reference they hold is on v2.ptr, the
    // second meet or task, not on record.
    case ZOR_PATH_OP_MEET_SPLIT:
    case ZOR_PATH_OP_MEET_MERGE:
    case ZOR_PATH_OP_MEET_BOUND_ADD:
    case ZOR_PATH_OP_MEET_BOUND_DELETE:
    case ZOR_PATH_OP_TASK_ADD:
    case ZOR_PATH_OP_TASK_DELETE:
    case ZOR_PATH_OP_TASK_SPLIT:
    case ZOR_PATH_OP_TASK_MERGE:
    case ZOR_PATH_OP_TASK_BOUND_ADD:
    case ZOR_PATH_OP_TASK_BOUND_DELETE:
    case ZOR_PATH_OP_NODE_ADD:
    case ZOR_PATH_OP_NODE_DELETE:
    case ZOR_PATH_OP_LAYER_ADD:
    case ZOR_PATH_OP_LAYER_DELETE:
    case ZOR_PATH_OP_ZONE_ADD:
    case ZOR_PATH_OP_ZONE_DELETE:
      return true;
    default:
      return false;
  }
}

/* Takes (delta > 0) or releases (delta < 0) the reference op holds, if
   its kind holds one. A release may send the record to its free list. */
static void ZorPathOpChangeReference(ZOR_PATH_OP *op, int delta)
{
  // Only the sign of delta matters. Any positive value increments exactly one count and any other
  // value decrements it, so callers pass +1 or -1.
  switch( op->kind )
  {
    case ZOR_PATH_OP_MEET_ADD:
    case ZOR_PATH_OP_MEET_DELETE:
      // The pattern is the same in every case below: the kind decides which field holds the
      // referenced record and which type's counter is called.
      if( delta > 0 )
        ZorMeetReferenceCountIncrement((ZOR_MEET) op->record);
      else
        ZorMeetReferenceCountDecrement((ZOR_MEET) op->record);
      break;
    // For a split or merge the first meet, record, exists both before and after the operation. The
    // second meet, v2.ptr, is the one the split makes or the merge removes, so it is the one kept
    // alive.
    case ZOR_PATH_OP_MEET_SPLIT:
    case ZOR_PATH_OP_MEET_MERGE:
      if( delta > 0 )
        ZorMeetReferenceCountIncrement((ZOR_MEET) op->v2.ptr);
      else
        ZorMeetReferenceCountDecrement((ZOR_MEET) op->v2.ptr);
      break;
    // Meet bounds and task bounds are counted on record, like meets and tasks, for their add and
    // delete kinds.
    case ZOR_PATH_OP_MEET_BOUND_ADD:
    case ZOR_PATH_OP_MEET_BOUND_DELETE:
      if( delta > 0 )
        ZorMeetBoundReferenceCountIncrement((ZOR_MEET_BOUND) op->record);
      else
        ZorMeetBoundReferenceCountDecrement((ZOR_MEET_BOUND) op->record);
      break;
    case ZOR_PATH_OP_TASK_ADD:
    case ZOR_PATH_OP_TASK_DELETE:
      if( delta > 0 )
        ZorTaskReferenceCountIncrement((ZOR_TASK) op->record);
      else
        ZorTaskReferenceCountDecrement((ZOR_TASK) op->record);
      break;
    // Task splits and merges follow meet splits: the counted task is task2 in v2.ptr, as the
    // appenders store it.
    case ZOR_PATH_OP_TASK_SPLIT:
    case ZOR_PATH_OP_TASK_MERGE:
      if( delta > 0 )
        ZorTaskReferenceCountIncrement((ZOR_TASK) op->v2.ptr);
      else
        ZorTaskReferenceCountDecrement((ZOR_TASK) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_BOUND_ADD:
    case ZOR_PATH_OP_TASK_BOUND_DELETE:
      if( delta > 0 )
        ZorTaskBoundReferenceCountIncrement((ZOR_TASK_BOUND) op->record);
      else
        ZorTaskBoundReferenceCountDecrement((ZOR_TASK_BOUND) op->record);
      break;
    // Nodes, layers and zones are counted through their reference_count fields. The layer and zone
    // add and delete kinds keep the parent node in v2, but that node is not counted.
    case ZOR_PATH_OP_NODE_ADD:
    case ZOR_PATH_OP_NODE_DELETE:
      if( delta > 0 )
        ZorNodeReferenceCountIncrement((ZOR_NODE) op->record);
      else
        ZorNodeReferenceCountDecrement((ZOR_NODE) op->record);
      break;
    case ZOR_PATH_OP_LAYER_ADD:
    case ZOR_PATH_OP_LAYER_DELETE:
      if( delta > 0 )
        ZorLayerReferenceCountIncrement((ZOR_LAYER) op->record);
      else
        ZorLayerReferenceCountDecrement((ZOR_LAYER) op->record);
      break;
    case ZOR_PATH_OP_ZONE_ADD:
    case ZOR_PATH_OP_ZONE_DELETE:
      if( delta > 0 )
        ZorZoneReferenceCountIncrement((ZOR_ZONE) op->record);
      else
        ZorZoneReferenceCountDecrement((ZOR_ZONE) op->record);
      break;
    // Set-back, move, fix, bound-link, parent, meet-in-node, child-node, resource and meet-offset
    // kinds come here. Nothing is counted for them; they only name records that some other
    // operation or owner keeps alive.
    default:
      MAssert(!ZorPathOpHolds(op->kind),
        "ZorPath internal error (references of kind %d)", op->kind);
      break;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Making, freeing, accessors                                               */
/*                                                                           */
/*****************************************************************************/

ZOR_PATH ZorPathMake(ZOR_SOLN soln)
{
  // malloc leaves the record uninitialised, so each field is set explicitly below before the path
  // is returned.
  ZOR_PATH path = (ZOR_PATH) malloc(sizeof(*path));
  MAssert(path != NULL, "ZorPathMake: out of memory");
  path->soln = soln;
  path->mark = NULL;
  // A fresh path has cost 0. ZorPathCopy overwrites soln_cost with the solution's cost when it
  // fills the path.
  path->soln_cost = 0;
  MArrayInit(path->ops);
  return path;
}

// Frees storage only and does not release the references held by the ops. Call it on a path whose
// ops were already released, such as one that has passed through ZorPathDelete and sits empty on a
// free list.
void ZorPathFree(ZOR_PATH path)
{
  MArrayFree(path->ops);
  free(path);
}

ZOR_SOLN ZorPathSoln(ZOR_PATH path)
{
  return path->soln;
}

ZOR_MARK ZorPathMark(ZOR_PATH path)
{
  return path->mark;
}

zor_cost ZorPathSolnCost(ZOR_PATH path)
{
  return path->soln_cost;
}

// Counts operations, not distinct records: an operation that touches several records still counts
// as one.
int ZorPathCount(ZOR_PATH path)
{
  return MArraySize(path->ops);
}

// Comparator for sorting an array of ZOR_PATH values. Each argument points at an array element,
// hence the cast to a pointer-to-ZOR_PATH and the dereference. ZorCostCmp decides the order,
// giving lower-cost paths first when it orders costs ascending.
int ZorPathIncreasingSolnCostCmp(const void *t1, const void *t2)
{
  ZOR_PATH path1 = *(const ZOR_PATH *) t1;
  ZOR_PATH path2 = *(const ZOR_PATH *) t2;
  return ZorCostCmp(path1->soln_cost, path2->soln_cost);
}

/* Releases the references held by the operations of path from position
   from on, and drops them. */
static void ZorPathReleaseFrom(ZOR_PATH path, int from)
{
  // Two passes over ops[from..end): every reference is released first, then all the ops are
  // dropped together.
  int i;
  for( i = from; i < MArraySize(path->ops); i++ )
    ZorPathOpChangeReference(&MArrayGet(path->ops, i), -1);
  // Drops size minus from entries off the end. For example, 5 ops with from 2 release and drop ops
  // 2, 3 and 4, leaving ops 0 and 1 untouched.
  MArrayDropFromEnd(path->ops, MArraySize(path->ops) - from);
}

void ZorPathDelete(ZOR_PATH path)
{
  // Releases every reference before the path is reused, so no record is kept alive by a path
  // sitting on the free list. The ops array is left empty for the next ZorPathCopy.
  ZorPathReleaseFrom(path, 0);
  // Unlinks the path from its mark's list of paths before mark is cleared. A path with no mark
  // skips this step.
  if( path->mark != NULL )
    ZorMarkDeletePath(path->mark, path);
  path->mark = NULL;
  // The record goes back to the solution for reuse, not to free. Its ops array keeps its storage,
  // and ZorPathCopy takes the path back from this list.
  ZorSolnAddPathToFreeList(path->soln, path);
}

/* Drops every operation of the main path, releasing their references; used
   when the outermost mark ends and nothing can undo them any more. */
void ZorPathClearMain(ZOR_PATH path)
{
  // Only the ops and their references go. The path record, its mark and its cost stay as they are,
  // so the same main path keeps recording afterwards.
  ZorPathReleaseFrom(path, 0);
}

ZOR_PATH ZorPathCopy(ZOR_PATH path, int start, ZOR_MARK mark)
{
  ZOR_SOLN soln = path->soln;
  ZOR_PATH res;
  ZOR_PATH_OP op;
  int i;
  // A path from the free list is reused when one is available. ZorPathMake is called only when the
  // list is empty.
  res = ZorSolnTakePathFromFreeList(soln);
  if( res == NULL )
    res = ZorPathMake(soln);
  // The new path belongs to mark. ZorPathRedo later requires this mark to be current before
  // replaying it.
  res->mark = mark;
  // Records the solution's cost at the moment of copying. This is the cost
  // ZorPathIncreasingSolnCostCmp sorts saved paths by.
  res->soln_cost = ZorSolnCost(soln);
  // A path reused from the free list is already empty after ZorPathDelete, and a new one starts
  // empty. Clearing keeps the appends below starting from position 0 either way.
  MArrayClear(res->ops);
  // Copies the ops from position start to the end of path, in order. With start equal to the size,
  // the copy is an empty path that still carries mark and cost.
  for( i = start; i < MArraySize(path->ops); i++ )
  {
    // The op is copied by value, so the reference taken below belongs to the copy. The source op
    // keeps its own reference.
    op = MArrayGet(path->ops, i);
    // Rejects any kind outside the range that the undo, redo and label tables cover.
    MAssert(op.kind >= 0 && op.kind <= ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET,
      "ZorMarkAddPath internal error 2");
    // Each copied op takes its own reference. A meet deleted under the mark then has one count
    // from the main path's op and one from this copy's op, and stays intact until both are
    // released.
    ZorPathOpChangeReference(&op, +1);
    MArrayAddLast(res->ops, op);
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Undo and redo                                                            */
/*                                                                           */
/*****************************************************************************/

static void ZorPathOpUndo(ZOR_SOLN soln, ZOR_PATH_OP *op)
{
  // Dispatches on kind to the kernel function that reverses the operation. Each case reads back
  // the same fields its appender below filled.
  switch( op->kind )
  {
    // Set-back undo is given both the old and the new back pointer. Redo uses only the new one.
    case ZOR_PATH_OP_MEET_SET_BACK:
      ZorMeetKernelSetBackUndo((ZOR_MEET) op->record, op->v2.ptr, op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_ADD:
      // Undoing an add needs only the record. Undoing a delete needs the values saved when it was
      // deleted (duration and event here) so the record can be put back as it was.
      ZorMeetKernelAddUndo((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_DELETE:
      ZorMeetKernelDeleteUndo((ZOR_MEET) op->record, soln, op->v2.i,
        (ZOR_EVENT) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_SPLIT:
      // Meet split and merge read meet2 from v2.ptr and durn1 from v3.i, matching ZorPathAddPI in
      // ZorPathOpMeetSplit and ZorPathOpMeetMerge.
      ZorMeetKernelSplitUndo((ZOR_MEET) op->record, (ZOR_MEET) op->v2.ptr,
        op->v3.i);
      break;
    case ZOR_PATH_OP_MEET_MERGE:
      ZorMeetKernelMergeUndo((ZOR_MEET) op->record, (ZOR_MEET) op->v2.ptr,
        op->v3.i);
      break;
    case ZOR_PATH_OP_MEET_MOVE:
      // Move undo gets the old target and offset (v2, v4 old_offset) and the new ones (v3, v4
      // new_offset). Redo needs only the new pair.
      ZorMeetKernelMoveUndo((ZOR_MEET) op->record, (ZOR_MEET) op->v2.ptr,
        op->v4.offsets.old_offset, (ZOR_MEET) op->v3.ptr,
        op->v4.offsets.new_offset);
      break;
    case ZOR_PATH_OP_MEET_SET_AUTO_DOMAIN:
      ZorMeetKernelSetAutoDomainUndo((ZOR_MEET) op->record, op->v2.b);
      break;
    case ZOR_PATH_OP_MEET_ASSIGN_FIX:
      ZorMeetKernelAssignFixUndo((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_ASSIGN_UNFIX:
      ZorMeetKernelAssignUnFixUndo((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_ADD_MEET_BOUND:
      ZorMeetKernelAddMeetBoundUndo((ZOR_MEET) op->record,
        (ZOR_MEET_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_MEET_DELETE_MEET_BOUND:
      ZorMeetKernelDeleteMeetBoundUndo((ZOR_MEET) op->record,
        (ZOR_MEET_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_ADD:
      ZorMeetBoundKernelAddUndo((ZOR_MEET_BOUND) op->record);
      break;
    case ZOR_PATH_OP_MEET_BOUND_DELETE:
      ZorMeetBoundKernelDeleteUndo((ZOR_MEET_BOUND) op->record, soln, op->v2.b,
        (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_ADD_TIME_GROUP:
      ZorMeetBoundKernelAddTimeGroupUndo((ZOR_MEET_BOUND) op->record, op->v2.i,
        (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_DELETE_TIME_GROUP:
      ZorMeetBoundKernelDeleteTimeGroupUndo((ZOR_MEET_BOUND) op->record,
        op->v2.i, (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_SET_BACK:
      ZorTaskKernelSetBackUndo((ZOR_TASK) op->record, op->v2.ptr, op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_ADD:
      ZorTaskKernelAddUndo((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_DELETE:
      // A deleted task is rebuilt from its resource type in v2, its meet in v3 and its event
      // resource in v4, as ZorPathAddPPP stored them.
      ZorTaskKernelDeleteUndo((ZOR_TASK) op->record, soln,
        (ZOR_RESOURCE_TYPE) op->v2.ptr, (ZOR_MEET) op->v3.ptr,
        (ZOR_EVENT_RESOURCE) op->v4.ptr);
      break;
    case ZOR_PATH_OP_TASK_SPLIT:
      // For tasks, durn1 is in v4.i and meet2 in v3.ptr, not v3 as for meets. ZorPathOpTaskSplit
      // and ZorPathOpTaskMerge put them there through ZorPathAddPPI.
      ZorTaskKernelSplitUndo((ZOR_TASK) op->record, (ZOR_TASK) op->v2.ptr,
        op->v4.i, (ZOR_MEET) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_MERGE:
      ZorTaskKernelMergeUndo((ZOR_TASK) op->record, (ZOR_TASK) op->v2.ptr,
        op->v4.i, (ZOR_MEET) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_MOVE:
      ZorTaskKernelMoveUndo((ZOR_TASK) op->record, (ZOR_TASK) op->v2.ptr,
        (ZOR_TASK) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_ASSIGN_FIX:
      ZorTaskKernelAssignFixUndo((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_ASSIGN_UNFIX:
      ZorTaskKernelAssignUnFixUndo((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_ADD_TASK_BOUND:
      ZorTaskKernelAddTaskBoundUndo((ZOR_TASK) op->record,
        (ZOR_TASK_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_DELETE_TASK_BOUND:
      ZorTaskKernelDeleteTaskBoundUndo((ZOR_TASK) op->record,
        (ZOR_TASK_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_BOUND_ADD:
      ZorTaskBoundKernelAddUndo((ZOR_TASK_BOUND) op->record);
      break;
    case ZOR_PATH_OP_TASK_BOUND_DELETE:
      ZorTaskBoundKernelDeleteUndo((ZOR_TASK_BOUND) op->record, soln,
        (ZOR_RESOURCE_GROUP) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_SET_BACK:
      ZorNodeKernelSetBackUndo((ZOR_NODE) op->record, op->v2.ptr, op->v3.ptr);
      break;
    case ZOR_PATH_OP_NODE_ADD:
      ZorNodeKernelAddUndo((ZOR_NODE) op->record);
      break;
    case ZOR_PATH_OP_NODE_DELETE:
      // Node delete undo needs only the node and the solution that is passed in. The node add and
      // delete appenders store no values besides the node.
      ZorNodeKernelDeleteUndo((ZOR_NODE) op->record, soln);
      break;
    case ZOR_PATH_OP_NODE_ADD_PARENT:
      ZorNodeKernelAddParentUndo((ZOR_NODE) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_DELETE_PARENT:
      ZorNodeKernelDeleteParentUndo((ZOR_NODE) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_SWAP_CHILD_NODES_AND_LAYERS:
      ZorNodeKernelSwapChildNodesAndLayersUndo((ZOR_NODE) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_ADD_MEET:
      ZorNodeKernelAddMeetUndo((ZOR_NODE) op->record, (ZOR_MEET) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_DELETE_MEET:
      ZorNodeKernelDeleteMeetUndo((ZOR_NODE) op->record, (ZOR_MEET) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_SET_BACK:
      ZorLayerKernelSetBackUndo((ZOR_LAYER) op->record, op->v2.ptr, op->v3.ptr);
      break;
    case ZOR_PATH_OP_LAYER_ADD:
      ZorLayerKernelAddUndo((ZOR_LAYER) op->record);
      break;
    case ZOR_PATH_OP_LAYER_DELETE:
      // Layer and zone delete keep the former parent node in v2, so undo can reattach the layer or
      // zone to that node.
      ZorLayerKernelDeleteUndo((ZOR_LAYER) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_ADD_CHILD_NODE:
      ZorLayerKernelAddChildNodeUndo((ZOR_LAYER) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_DELETE_CHILD_NODE:
      ZorLayerKernelDeleteChildNodeUndo((ZOR_LAYER) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_ADD_RESOURCE:
      ZorLayerKernelAddResourceUndo((ZOR_LAYER) op->record,
        (ZOR_RESOURCE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_DELETE_RESOURCE:
      ZorLayerKernelDeleteResourceUndo((ZOR_LAYER) op->record,
        (ZOR_RESOURCE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_ZONE_SET_BACK:
      ZorZoneKernelSetBackUndo((ZOR_ZONE) op->record, op->v2.ptr, op->v3.ptr);
      break;
    case ZOR_PATH_OP_ZONE_ADD:
      ZorZoneKernelAddUndo((ZOR_ZONE) op->record);
      break;
    case ZOR_PATH_OP_ZONE_DELETE:
      ZorZoneKernelDeleteUndo((ZOR_ZONE) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_ZONE_ADD_MEET_OFFSET:
      ZorZoneKernelAddMeetOffsetUndo((ZOR_ZONE) op->record,
        (ZOR_MEET) op->v2.ptr, op->v3.i);
      break;
    case ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET:
      ZorZoneKernelDeleteMeetOffsetUndo((ZOR_ZONE) op->record,
        (ZOR_MEET) op->v2.ptr, op->v3.i);
      break;
    // Reached only by a kind with no case above. The check on kind in ZorPathCopy and the label
    // table cover the same range.
    default:
      MAssert(false, "ZorPathUndo internal error");
  }
}

// Performs each operation forward again, reading the same fields as ZorPathOpUndo. Operations that
// have both old and new values use only the new ones.
static void ZorPathOpRedo(ZOR_SOLN soln, ZOR_PATH_OP *op)
{
  switch( op->kind )
  {
    case ZOR_PATH_OP_MEET_SET_BACK:
      // Set-back redo applies only the new back, v3.
      ZorMeetKernelSetBack((ZOR_MEET) op->record, op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_ADD:
      // Redo of an add uses the duration and event stored by the add. These are the same values a
      // delete of the same meet stores for its undo.
      ZorMeetKernelAdd((ZOR_MEET) op->record, soln, op->v2.i,
        (ZOR_EVENT) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_DELETE:
      ZorMeetKernelDelete((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_SPLIT:
      ZorMeetKernelSplit((ZOR_MEET) op->record, (ZOR_MEET) op->v2.ptr,
        op->v3.i);
      break;
    case ZOR_PATH_OP_MEET_MERGE:
      ZorMeetKernelMerge((ZOR_MEET) op->record, (ZOR_MEET) op->v2.ptr,
        op->v3.i);
      break;
    case ZOR_PATH_OP_MEET_MOVE:
      // Moves the meet to the new target at the new offset. The old pair is kept only for undo.
      ZorMeetKernelMove((ZOR_MEET) op->record, (ZOR_MEET) op->v3.ptr,
        op->v4.offsets.new_offset);
      break;
    case ZOR_PATH_OP_MEET_SET_AUTO_DOMAIN:
      ZorMeetKernelSetAutoDomain((ZOR_MEET) op->record, op->v2.b);
      break;
    case ZOR_PATH_OP_MEET_ASSIGN_FIX:
      ZorMeetKernelAssignFix((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_ASSIGN_UNFIX:
      ZorMeetKernelAssignUnFix((ZOR_MEET) op->record);
      break;
    case ZOR_PATH_OP_MEET_ADD_MEET_BOUND:
      ZorMeetKernelAddMeetBound((ZOR_MEET) op->record,
        (ZOR_MEET_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_MEET_DELETE_MEET_BOUND:
      ZorMeetKernelDeleteMeetBound((ZOR_MEET) op->record,
        (ZOR_MEET_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_ADD:
      ZorMeetBoundKernelAdd((ZOR_MEET_BOUND) op->record, soln, op->v2.b,
        (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_DELETE:
      ZorMeetBoundKernelDelete((ZOR_MEET_BOUND) op->record);
      break;
    case ZOR_PATH_OP_MEET_BOUND_ADD_TIME_GROUP:
      ZorMeetBoundKernelAddTimeGroup((ZOR_MEET_BOUND) op->record, op->v2.i,
        (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_MEET_BOUND_DELETE_TIME_GROUP:
      ZorMeetBoundKernelDeleteTimeGroup((ZOR_MEET_BOUND) op->record, op->v2.i,
        (ZOR_TIME_GROUP) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_SET_BACK:
      ZorTaskKernelSetBack((ZOR_TASK) op->record, op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_ADD:
      ZorTaskKernelAdd((ZOR_TASK) op->record, soln,
        (ZOR_RESOURCE_TYPE) op->v2.ptr, (ZOR_MEET) op->v3.ptr,
        (ZOR_EVENT_RESOURCE) op->v4.ptr);
      break;
    case ZOR_PATH_OP_TASK_DELETE:
      ZorTaskKernelDelete((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_SPLIT:
      // Task split redo reads its values in the same layout as task split undo: task2 in v2, meet2
      // in v3, durn1 in v4.
      ZorTaskKernelSplit((ZOR_TASK) op->record, (ZOR_TASK) op->v2.ptr, op->v4.i,
        (ZOR_MEET) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_MERGE:
      ZorTaskKernelMerge((ZOR_TASK) op->record, (ZOR_TASK) op->v2.ptr, op->v4.i,
        (ZOR_MEET) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_MOVE:
      ZorTaskKernelMove((ZOR_TASK) op->record, (ZOR_TASK) op->v3.ptr);
      break;
    case ZOR_PATH_OP_TASK_ASSIGN_FIX:
      ZorTaskKernelAssignFix((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_ASSIGN_UNFIX:
      ZorTaskKernelAssignUnFix((ZOR_TASK) op->record);
      break;
    case ZOR_PATH_OP_TASK_ADD_TASK_BOUND:
      ZorTaskKernelAddTaskBound((ZOR_TASK) op->record,
        (ZOR_TASK_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_DELETE_TASK_BOUND:
      ZorTaskKernelDeleteTaskBound((ZOR_TASK) op->record,
        (ZOR_TASK_BOUND) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_BOUND_ADD:
      ZorTaskBoundKernelAdd((ZOR_TASK_BOUND) op->record, soln,
        (ZOR_RESOURCE_GROUP) op->v2.ptr);
      break;
    case ZOR_PATH_OP_TASK_BOUND_DELETE:
      ZorTaskBoundKernelDelete((ZOR_TASK_BOUND) op->record);
      break;
    case ZOR_PATH_OP_NODE_SET_BACK:
      ZorNodeKernelSetBack((ZOR_NODE) op->record, op->v3.ptr);
      break;
    case ZOR_PATH_OP_NODE_ADD:
      ZorNodeKernelAdd((ZOR_NODE) op->record, soln);
      break;
    case ZOR_PATH_OP_NODE_DELETE:
      ZorNodeKernelDelete((ZOR_NODE) op->record);
      break;
    case ZOR_PATH_OP_NODE_ADD_PARENT:
      ZorNodeKernelAddParent((ZOR_NODE) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_DELETE_PARENT:
      ZorNodeKernelDeleteParent((ZOR_NODE) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_SWAP_CHILD_NODES_AND_LAYERS:
      ZorNodeKernelSwapChildNodesAndLayers((ZOR_NODE) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_ADD_MEET:
      ZorNodeKernelAddMeet((ZOR_NODE) op->record, (ZOR_MEET) op->v2.ptr);
      break;
    case ZOR_PATH_OP_NODE_DELETE_MEET:
      ZorNodeKernelDeleteMeet((ZOR_NODE) op->record, (ZOR_MEET) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_SET_BACK:
      ZorLayerKernelSetBack((ZOR_LAYER) op->record, op->v3.ptr);
      break;
    case ZOR_PATH_OP_LAYER_ADD:
      ZorLayerKernelAdd((ZOR_LAYER) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_DELETE:
      ZorLayerKernelDelete((ZOR_LAYER) op->record);
      break;
    case ZOR_PATH_OP_LAYER_ADD_CHILD_NODE:
      ZorLayerKernelAddChildNode((ZOR_LAYER) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_DELETE_CHILD_NODE:
      ZorLayerKernelDeleteChildNode((ZOR_LAYER) op->record,
        (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_ADD_RESOURCE:
      ZorLayerKernelAddResource((ZOR_LAYER) op->record,
        (ZOR_RESOURCE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_LAYER_DELETE_RESOURCE:
      ZorLayerKernelDeleteResource((ZOR_LAYER) op->record,
        (ZOR_RESOURCE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_ZONE_SET_BACK:
      ZorZoneKernelSetBack((ZOR_ZONE) op->record, op->v3.ptr);
      break;
    case ZOR_PATH_OP_ZONE_ADD:
      ZorZoneKernelAdd((ZOR_ZONE) op->record, (ZOR_NODE) op->v2.ptr);
      break;
    case ZOR_PATH_OP_ZONE_DELETE:
      ZorZoneKernelDelete((ZOR_ZONE) op->record);
      break;
    case ZOR_PATH_OP_ZONE_ADD_MEET_OFFSET:
      ZorZoneKernelAddMeetOffset((ZOR_ZONE) op->record, (ZOR_MEET) op->v2.ptr,
        op->v3.i);
      break;
    case ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET:
      ZorZoneKernelDeleteMeetOffset((ZOR_ZONE) op->record,
        (ZOR_MEET) op->v2.ptr, op->v3.i);
      break;
    default:
      MAssert(false, "ZorPathRedo internal error");
  }
}

// Undoes the ops from the end back to position, leaving ops[0..position) in place. For example, 7
// ops and position 4 undo ops 6, 5 and 4, in that order. A position at or above the size does
// nothing.
void ZorPathUndo(ZOR_PATH path, int position)
{
  ZOR_PATH_OP op;
  while( MArraySize(path->ops) > position )
  {
    // Undoing last-first means each op is reversed on the state it left behind. It also removes
    // each op from the path before it is undone.
    op = MArrayRemoveLast(path->ops);
    ZorPathOpUndo(path->soln, &op);
    // The reference is released only after the undo. A release may send the record to its free
    // list, and releasing first could leave the kernel undo working on a record already given up.
    ZorPathOpChangeReference(&op, -1);
  }
}

// Replays a saved path. It is used on paths made by ZorPathCopy, which carry a mark; a main path
// never has one set.
void ZorPathRedo(ZOR_PATH path)
{
  int i;
  ZOR_PATH_OP op;
  // The ops were recorded starting from the state of path's mark. Redoing them from any other
  // state would apply them to records in unexpected places.
  MAssert(path->mark != NULL && ZorMarkIsCurrent(path->mark),
    "ZorPathRedo: solution is not in path's mark's state");
  // Replays the ops first-to-last, the order in which they were recorded. The loop leaves
  // path->ops and their references unchanged.
  for( i = 0; i < MArraySize(path->ops); i++ )
  {
    // The op is copied by value before redo, so the kernel call works on a copy of the op.
    op = MArrayGet(path->ops, i);
    ZorPathOpRedo(path->soln, &op);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Appending operations                                                     */
/*                                                                           */
/*****************************************************************************/

/* Appends an operation with every value empty, then its values, then
   takes its reference. */
static ZOR_PATH_OP *ZorPathAddOp(ZOR_PATH path, int kind, void *record)
{
  ZOR_PATH_OP op;
  // Zeroing first means any value an appender does not set is NULL, 0 or false. This also covers
  // the unused bytes of the union fields.
  memset(&op, 0, sizeof(op));
  op.kind = kind;
  op.record = record;
  // The op is appended before its values are known. The appenders fill them through the pointer
  // returned below.
  MArrayAddLast(path->ops, op);
  // The pointer addresses the last element of ops. Each appender uses it at once, before anything
  // else is appended to the path.
  return &MArrayLast(path->ops);
}

static void ZorPathAddPP(ZOR_PATH path, int kind, void *record, void *v2,
  void *v3)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.ptr = v2;
  op->v3.ptr = v3;
  // The reference is taken only after the values are set, because split and merge kinds count
  // v2.ptr. Taking it earlier would count the zero pointer left by memset.
  ZorPathOpChangeReference(op, +1);
}

static void ZorPathAddIP(ZOR_PATH path, int kind, void *record, int v2,
  void *v3)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.i = v2;
  op->v3.ptr = v3;
  ZorPathOpChangeReference(op, +1);
}

// Used for meet split and merge, and for zone meet offsets. For splits the counted meet arrives
// here as v2.
static void ZorPathAddPI(ZOR_PATH path, int kind, void *record, void *v2,
  int v3)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.ptr = v2;
  op->v3.i = v3;
  ZorPathOpChangeReference(op, +1);
}

static void ZorPathAddBP(ZOR_PATH path, int kind, void *record, bool v2,
  void *v3)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.b = v2;
  op->v3.ptr = v3;
  ZorPathOpChangeReference(op, +1);
}

// Used for task add and delete, whose undo or redo needs all three values: resource type, meet and
// event resource.
static void ZorPathAddPPP(ZOR_PATH path, int kind, void *record, void *v2,
  void *v3, void *v4)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.ptr = v2;
  op->v3.ptr = v3;
  op->v4.ptr = v4;
  ZorPathOpChangeReference(op, +1);
}

// Used for task split and merge. The int goes last, into v4.
static void ZorPathAddPPI(ZOR_PATH path, int kind, void *record, void *v2,
  void *v3, int v4)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, kind, record);
  op->v2.ptr = v2;
  op->v3.ptr = v3;
  op->v4.i = v4;
  ZorPathOpChangeReference(op, +1);
}

void ZorPathOpMeetSetBack(ZOR_PATH path, ZOR_MEET meet, void *old_back,
  void *new_back)
{
  ZorPathAddPP(path, ZOR_PATH_OP_MEET_SET_BACK, meet, old_back, new_back);
}

void ZorPathOpMeetAdd(ZOR_PATH path, ZOR_MEET meet, int duration, ZOR_EVENT e)
{
  ZorPathAddIP(path, ZOR_PATH_OP_MEET_ADD, meet, duration, e);
}

void ZorPathOpMeetDelete(ZOR_PATH path, ZOR_MEET meet, int duration,
  ZOR_EVENT e)
{
  ZorPathAddIP(path, ZOR_PATH_OP_MEET_DELETE, meet, duration, e);
}

// meet1 is the record and meet2 goes to v2, where the reference is taken. durn1 goes to v3.i for
// undo and redo.
void ZorPathOpMeetSplit(ZOR_PATH path, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1)
{
  ZorPathAddPI(path, ZOR_PATH_OP_MEET_SPLIT, meet1, meet2, durn1);
}

void ZorPathOpMeetMerge(ZOR_PATH path, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1)
{
  ZorPathAddPI(path, ZOR_PATH_OP_MEET_MERGE, meet1, meet2, durn1);
}

// Filled by hand because both offsets share v4. No reference is taken, since ZOR_PATH_OP_MEET_MOVE
// is not a holding kind.
void ZorPathOpMeetMove(ZOR_PATH path, ZOR_MEET meet, ZOR_MEET old_target,
  int old_offset, ZOR_MEET new_target, int new_offset)
{
  ZOR_PATH_OP *op = ZorPathAddOp(path, ZOR_PATH_OP_MEET_MOVE, meet);
  op->v2.ptr = old_target;
  op->v3.ptr = new_target;
  op->v4.offsets.old_offset = old_offset;
  op->v4.offsets.new_offset = new_offset;
}

void ZorPathOpMeetSetAutoDomain(ZOR_PATH path, ZOR_MEET meet, bool automatic)
{
  ZorPathAddBP(path, ZOR_PATH_OP_MEET_SET_AUTO_DOMAIN, meet, automatic, NULL);
}

// The NULL values only make the empty v2 and v3 explicit; memset has already zeroed them.
void ZorPathOpMeetAssignFix(ZOR_PATH path, ZOR_MEET meet)
{
  ZorPathAddPP(path, ZOR_PATH_OP_MEET_ASSIGN_FIX, meet, NULL, NULL);
}

void ZorPathOpMeetAssignUnFix(ZOR_PATH path, ZOR_MEET meet)
{
  ZorPathAddPP(path, ZOR_PATH_OP_MEET_ASSIGN_UNFIX, meet, NULL, NULL);
}

void ZorPathOpMeetAddMeetBound(ZOR_PATH path, ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  ZorPathAddPP(path, ZOR_PATH_OP_MEET_ADD_MEET_BOUND, meet, mb, NULL);
}

void ZorPathOpMeetDeleteMeetBound(ZOR_PATH path, ZOR_MEET meet,
  ZOR_MEET_BOUND mb)
{
  ZorPathAddPP(path, ZOR_PATH_OP_MEET_DELETE_MEET_BOUND, meet, mb, NULL);
}

// occupancy goes to v2.b and the default time group to v3. Undo of the matching delete passes them
// back to rebuild the bound.
void ZorPathOpMeetBoundAdd(ZOR_PATH path, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  ZorPathAddBP(path, ZOR_PATH_OP_MEET_BOUND_ADD, mb, occupancy, dft_tg);
}

void ZorPathOpMeetBoundDelete(ZOR_PATH path, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  ZorPathAddBP(path, ZOR_PATH_OP_MEET_BOUND_DELETE, mb, occupancy, dft_tg);
}

// The duration is stored with the time group. The add and delete time-group operations use it in
// both undo and redo.
void ZorPathOpMeetBoundAddTimeGroup(ZOR_PATH path, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg)
{
  ZorPathAddIP(path, ZOR_PATH_OP_MEET_BOUND_ADD_TIME_GROUP, mb, duration, tg);
}

void ZorPathOpMeetBoundDeleteTimeGroup(ZOR_PATH path, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg)
{
  ZorPathAddIP(path, ZOR_PATH_OP_MEET_BOUND_DELETE_TIME_GROUP, mb, duration,
    tg);
}

void ZorPathOpTaskSetBack(ZOR_PATH path, ZOR_TASK task, void *old_back,
  void *new_back)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_SET_BACK, task, old_back, new_back);
}

void ZorPathOpTaskAdd(ZOR_PATH path, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  ZorPathAddPPP(path, ZOR_PATH_OP_TASK_ADD, task, rt, meet, er);
}

void ZorPathOpTaskDelete(ZOR_PATH path, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  ZorPathAddPPP(path, ZOR_PATH_OP_TASK_DELETE, task, rt, meet, er);
}

// The appender's argument order differs from the layout: durn1 is passed before meet2 but stored
// after it, in v4.
void ZorPathOpTaskSplit(ZOR_PATH path, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2)
{
  ZorPathAddPPI(path, ZOR_PATH_OP_TASK_SPLIT, task1, task2, meet2, durn1);
}

void ZorPathOpTaskMerge(ZOR_PATH path, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2)
{
  ZorPathAddPPI(path, ZOR_PATH_OP_TASK_MERGE, task1, task2, meet2, durn1);
}

// v2 is the old target and v3 the new target. Undo gets both, redo only v3, and debug prints v3 or
// "-" when it is NULL.
void ZorPathOpTaskMove(ZOR_PATH path, ZOR_TASK task, ZOR_TASK old_target,
  ZOR_TASK new_target)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_MOVE, task, old_target, new_target);
}

void ZorPathOpTaskAssignFix(ZOR_PATH path, ZOR_TASK task)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_ASSIGN_FIX, task, NULL, NULL);
}

void ZorPathOpTaskAssignUnFix(ZOR_PATH path, ZOR_TASK task)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_ASSIGN_UNFIX, task, NULL, NULL);
}

void ZorPathOpTaskAddTaskBound(ZOR_PATH path, ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_ADD_TASK_BOUND, task, tb, NULL);
}

void ZorPathOpTaskDeleteTaskBound(ZOR_PATH path, ZOR_TASK task,
  ZOR_TASK_BOUND tb)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_DELETE_TASK_BOUND, task, tb, NULL);
}

void ZorPathOpTaskBoundAdd(ZOR_PATH path, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_BOUND_ADD, tb, rg, NULL);
}

void ZorPathOpTaskBoundDelete(ZOR_PATH path, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg)
{
  ZorPathAddPP(path, ZOR_PATH_OP_TASK_BOUND_DELETE, tb, rg, NULL);
}

void ZorPathOpNodeSetBack(ZOR_PATH path, ZOR_NODE node, void *old_back,
  void *new_back)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_SET_BACK, node, old_back, new_back);
}

// Only the node is stored. Redo re-adds it to whatever solution ZorPathOpRedo is given.
void ZorPathOpNodeAdd(ZOR_PATH path, ZOR_NODE node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_ADD, node, NULL, NULL);
}

void ZorPathOpNodeDelete(ZOR_PATH path, ZOR_NODE node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_DELETE, node, NULL, NULL);
}

void ZorPathOpNodeAddParent(ZOR_PATH path, ZOR_NODE node, ZOR_NODE parent_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_ADD_PARENT, node, parent_node, NULL);
}

void ZorPathOpNodeDeleteParent(ZOR_PATH path, ZOR_NODE node,
  ZOR_NODE parent_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_DELETE_PARENT, node, parent_node, NULL);
}

void ZorPathOpNodeSwapChildNodesAndLayers(ZOR_PATH path, ZOR_NODE node1,
  ZOR_NODE node2)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_SWAP_CHILD_NODES_AND_LAYERS, node1, node2,
    NULL);
}

void ZorPathOpNodeAddMeet(ZOR_PATH path, ZOR_NODE node, ZOR_MEET meet)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_ADD_MEET, node, meet, NULL);
}

void ZorPathOpNodeDeleteMeet(ZOR_PATH path, ZOR_NODE node, ZOR_MEET meet)
{
  ZorPathAddPP(path, ZOR_PATH_OP_NODE_DELETE_MEET, node, meet, NULL);
}

void ZorPathOpLayerSetBack(ZOR_PATH path, ZOR_LAYER layer, void *old_back,
  void *new_back)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_SET_BACK, layer, old_back, new_back);
}

// The parent node in v2 tells redo which node to add the layer under. Zone add stores its node in
// the same way.
void ZorPathOpLayerAdd(ZOR_PATH path, ZOR_LAYER layer, ZOR_NODE parent_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_ADD, layer, parent_node, NULL);
}

void ZorPathOpLayerDelete(ZOR_PATH path, ZOR_LAYER layer, ZOR_NODE parent_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_DELETE, layer, parent_node, NULL);
}

void ZorPathOpLayerAddChildNode(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_NODE child_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_ADD_CHILD_NODE, layer, child_node, NULL);
}

void ZorPathOpLayerDeleteChildNode(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_NODE child_node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_DELETE_CHILD_NODE, layer, child_node,
    NULL);
}

void ZorPathOpLayerAddResource(ZOR_PATH path, ZOR_LAYER layer, ZOR_RESOURCE r)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_ADD_RESOURCE, layer, r, NULL);
}

void ZorPathOpLayerDeleteResource(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_RESOURCE r)
{
  ZorPathAddPP(path, ZOR_PATH_OP_LAYER_DELETE_RESOURCE, layer, r, NULL);
}

void ZorPathOpZoneSetBack(ZOR_PATH path, ZOR_ZONE zone, void *old_back,
  void *new_back)
{
  ZorPathAddPP(path, ZOR_PATH_OP_ZONE_SET_BACK, zone, old_back, new_back);
}

void ZorPathOpZoneAdd(ZOR_PATH path, ZOR_ZONE zone, ZOR_NODE node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_ZONE_ADD, zone, node, NULL);
}

void ZorPathOpZoneDelete(ZOR_PATH path, ZOR_ZONE zone, ZOR_NODE node)
{
  ZorPathAddPP(path, ZOR_PATH_OP_ZONE_DELETE, zone, node, NULL);
}

// The meet and its offset in the zone are stored as v2 and v3. Undo and redo pass both back to the
// zone kernel functions.
void ZorPathOpZoneAddMeetOffset(ZOR_PATH path, ZOR_ZONE zone, ZOR_MEET meet,
  int offset)
{
  ZorPathAddPI(path, ZOR_PATH_OP_ZONE_ADD_MEET_OFFSET, zone, meet, offset);
}

void ZorPathOpZoneDeleteMeetOffset(ZOR_PATH path, ZOR_ZONE zone, ZOR_MEET meet,
  int offset)
{
  ZorPathAddPI(path, ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET, zone, meet, offset);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static const char *ZorPathOpLabel(int kind)
{
  // The table is indexed directly by kind. Its entries must stay in the order of the ZOR_PATH_OP
  // constants, ending with the zone delete meet offset kind.
  static const char *labels[] = {"MeetSetBack", "ZorMeetMake", "ZorMeetDelete",
    "MeetSplit", "MeetMerge", "MeetMove", "MeetSetAutoDomain", "MeetAssignFix",
    "MeetAssignUnFix", "MeetAddMeetBound", "MeetDeleteMeetBound",
    "MeetBoundMake", "MeetBoundDelete", "MeetBoundAddTimeGroup",
    "MeetBoundDeleteTimeGroup", "TaskSetBack", "ZorTaskMake", "ZorTaskDelete",
    "TaskSplit", "TaskMerge", "TaskMove", "TaskAssignFix", "TaskAssignUnFix",
    "TaskAddTaskBound", "TaskDeleteTaskBound", "TaskBoundMake",
    "TaskBoundDelete", "NodeSetBack", "NodeAdd", "NodeDelete", "NodeAddParent",
    "NodeDeleteParent", "NodeSwapChildNodesAndLayers", "NodeAddMeet",
    "NodeDeleteMeet", "LayerSetBack", "LayerAdd", "LayerDelete",
    "LayerAddChildNode", "LayerDeleteChildNode", "LayerAddResource",
    "LayerDeleteResource", "ZoneSetBack", "ZoneAdd", "ZoneDelete",
    "ZoneAddMeetOffset", "ZoneDeleteMeetOffset"};
  // Any kind below 0 or above the last constant gets "?" instead of reading outside the table.
  return kind >= 0 && kind <= ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET ?
    labels[kind] :
    "?";
}

/* The label of op and, above verbosity 1, the records it concerns, each
   printed by its own debug operation. */
static void ZorPathOpDebug(ZOR_PATH_OP *op, int verbosity, FILE *fp)
{
  const char *label = ZorPathOpLabel(op->kind);
  // At verbosity 1 or below, only the label is printed, with no records.
  if( verbosity <= 1 )
  {
    fprintf(fp, "%s", label);
    return;
  }
  switch( op->kind )
  {
    // Above verbosity 1, each record named is printed by its own debug function at verbosity 1, on
    // one line (indent -1). The fixed text fills in the rest of the call.
    case ZOR_PATH_OP_MEET_SET_BACK:
      fprintf(fp, "%s(", label);
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, ", td)");
      break;
    case ZOR_PATH_OP_MEET_DELETE:
    case ZOR_PATH_OP_MEET_ASSIGN_FIX:
    case ZOR_PATH_OP_MEET_ASSIGN_UNFIX:
      fprintf(fp, "%s(", label);
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, ")");
      break;
    // Adds are printed as a result. For example, a meet add prints the meet followed by " =
    // ZorMeetMake(-, -, -)".
    case ZOR_PATH_OP_MEET_ADD:
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, " = %s(-, -, -)", label);
      break;
    case ZOR_PATH_OP_MEET_SPLIT:
      fprintf(fp, "%s(-, -, ", label);
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, ", ");
      ZorMeetDebug((ZOR_MEET) op->v2.ptr, 1, -1, fp);
      fprintf(fp, ")");
      break;
    // Merges print only placeholders, without the meets they concern.
    case ZOR_PATH_OP_MEET_MERGE:
      fprintf(fp, "%s(-, -, -)", label);
      break;
    case ZOR_PATH_OP_MEET_MOVE:
      fprintf(fp, "%s(", label);
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, ", tm, to)");
      break;
    case ZOR_PATH_OP_MEET_SET_AUTO_DOMAIN:
      fprintf(fp, "%s(", label);
      ZorMeetDebug((ZOR_MEET) op->record, 1, -1, fp);
      fprintf(fp, ", %s)", op->v2.b ? "true" : "false");
      break;
    case ZOR_PATH_OP_TASK_SET_BACK:
    case ZOR_PATH_OP_TASK_DELETE:
    case ZOR_PATH_OP_TASK_ASSIGN_FIX:
    case ZOR_PATH_OP_TASK_ASSIGN_UNFIX:
      fprintf(fp, "%s(", label);
      ZorTaskDebug((ZOR_TASK) op->record, 1, -1, fp);
      fprintf(fp, ")");
      break;
    case ZOR_PATH_OP_TASK_ADD:
      ZorTaskDebug((ZOR_TASK) op->record, 1, -1, fp);
      fprintf(fp, " = %s(-, -, -)", label);
      break;
    case ZOR_PATH_OP_TASK_MOVE:
      fprintf(fp, "%s(", label);
      ZorTaskDebug((ZOR_TASK) op->record, 1, -1, fp);
      fprintf(fp, ", ");
      // The new target of a task move may be NULL, and is then printed as "-".
      if( op->v3.ptr != NULL )
        ZorTaskDebug((ZOR_TASK) op->v3.ptr, 1, -1, fp);
      else
        fprintf(fp, "-");
      fprintf(fp, ")");
      break;
    case ZOR_PATH_OP_NODE_ADD_PARENT:
      fprintf(fp, "%s(", label);
      ZorNodeDebug((ZOR_NODE) op->record, 1, -1, fp);
      fprintf(fp, ", ");
      ZorNodeDebug((ZOR_NODE) op->v2.ptr, 1, -1, fp);
      fprintf(fp, ")");
      break;
    case ZOR_PATH_OP_NODE_DELETE_PARENT:
      fprintf(fp, "%s(", label);
      ZorNodeDebug((ZOR_NODE) op->record, 1, -1, fp);
      // Delete parent prints the node first and then, after "was", the parent it had.
      fprintf(fp, ") was ");
      ZorNodeDebug((ZOR_NODE) op->v2.ptr, 1, -1, fp);
      break;
    // Kinds with no case above print just their label, even above verbosity 1.
    default:
      fprintf(fp, "%s", label);
      break;
  }
}

void ZorPathDebug(ZOR_PATH path, int verbosity, int indent, FILE *fp)
{
  int i;
  // Verbosity 0 or below prints nothing, not even the brackets.
  if( verbosity <= 0 )
    return;
  // A non-negative indent gives multi-line output. A negative indent keeps the whole path on the
  // current line.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ Path");
  for( i = 0; i < MArraySize(path->ops); i++ )
  {
    // In multi-line output each op gets its own line, indented two more than the path. On one
    // line, ops are separated by ", ".
    if( indent >= 0 )
      fprintf(fp, "\n%*s", indent + 2, "");
    else
      fprintf(fp, i == 0 ? " " : ", ");
    ZorPathOpDebug(&MArrayGet(path->ops, i), verbosity, fp);
  }
  // One-line output ends with " ]", for example "[ Path A, B ]". Multi-line output puts "]" on its
  // own line at the path's indent, followed by a newline.
  if( indent < 0 )
    fprintf(fp, " ]");
  else
    fprintf(fp, "\n%*s]\n", indent, "");
}

/*
 * zor_mark.cpp - marks: positions on a solution's main path, with the
 * solution's cost there. Marks nest as a stack on the solution; only the
 * innermost may be undone or ended. Also the solution's side of marks and
 * paths: the main path, the mark stack, the free stacks and the logging
 * entries that kernel operations call.
 *
 * When the outermost mark ends without undo, nothing can undo the main
 * path's operations any more, so they are dropped and their references
 * released: a long search keeps bounded memory, and records deleted under
 * the mark are recycled.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_path_i.h"

/*****************************************************************************/
/*                                                                           */
/*  The solution's side                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_PATH ZorSolnMainPath(ZOR_SOLN soln)
{
  return soln->main_path;
}

// Writes the mark's depth before it is pushed (0 for the outermost) to index, and the main path's
// current length to start. For example, with two marks open and 7 operations on the main path,
// index is 2 and start is 7, so undoing back to 7 reverts exactly what is logged after this mark.
void ZorSolnMarkBegin(ZOR_SOLN soln, ZOR_MARK mark, int *index, int *start)
{
  *index = MArraySize(soln->marks);
  *start = ZorPathCount(soln->main_path);
  // Pushed last so the new mark is the innermost; from here on ZOR_LOGGING is true and kernel
  // operations are appended to the main path.
  MArrayAddLast(soln->marks, mark);
}

void ZorSolnMarkEnd(ZOR_SOLN soln, ZOR_MARK mark)
{
  ZOR_MARK top;
  int pos;
  // The pop happens before the identity check, so the mark on top is removed even when it turns
  // out to be the wrong one.
  MAssert(MArraySize(soln->marks) > 0, "ZorMarkEnd: mark already ended");
  top = MArrayRemoveLast(soln->marks);
  // Tells the two misuses apart: if mark is still lower in the stack, an inner mark was left open;
  // if it is nowhere in the stack, it was ended before.
  if( top != mark )
  {
    MAssert(!MArrayContains(soln->marks, mark, &pos),
      "ZorMarkEnd: wrong mark has ended");
    MAssert(false, "ZorMarkEnd: mark already ended");
  }
}

bool ZorSolnMarkOnTop(ZOR_SOLN soln, ZOR_MARK mark)
{
  // False on an empty stack, so asking about any mark while none is open is allowed.
  return MArraySize(soln->marks) > 0 && MArrayLast(soln->marks) == mark;
}

ZOR_MARK ZorSolnTakeMarkFromFreeList(ZOR_SOLN soln)
{
  // Free marks are reused last-in first-out; NULL tells ZorMarkBegin to allocate a fresh one.
  return MArraySize(soln->free_marks) > 0 ? MArrayRemoveLast(soln->free_marks) :
                                            NULL;
}

void ZorSolnAddMarkToFreeList(ZOR_SOLN soln, ZOR_MARK mark)
{
  MArrayAddLast(soln->free_marks, mark);
}

ZOR_PATH ZorSolnTakePathFromFreeList(ZOR_SOLN soln)
{
  // Same last-in first-out reuse for paths; NULL means the caller must make a new path.
  return MArraySize(soln->free_paths) > 0 ? MArrayRemoveLast(soln->free_paths) :
                                            NULL;
}

void ZorSolnAddPathToFreeList(ZOR_SOLN soln, ZOR_PATH path)
{
  MArrayAddLast(soln->free_paths, path);
}

// Tears down the whole undo machinery in a fixed order: open marks innermost first, then the main
// path, then the free lists. Marks popped here are freed, not put on the free list.
void ZorSolnUndoLogFree(ZOR_SOLN soln)
{
  ZOR_MARK mark;
  int i;

  /* release every reference held, innermost mark first */
  while( MArraySize(soln->marks) > 0 )
  {
    mark = MArrayRemoveLast(soln->marks);
    // The loop ends only because deleting a path takes it out of mark->paths, as ZorMarkDeletePath
    // does; it always deletes the last path, so no index shifts.
    while( MArraySize(mark->paths) > 0 )
      ZorPathDelete(MArrayLast(mark->paths));
    ZorMarkFree(mark);
  }
  if( soln->main_path != NULL )
  {
    // The main path's logged operations are cleared, releasing their references, before the path
    // record itself is freed.
    ZorPathClearMain(soln->main_path);
    ZorPathFree(soln->main_path);
    soln->main_path = NULL;
  }

  /* free the recycled marks and paths */
  for( i = 0; i < MArraySize(soln->free_marks); i++ )
    ZorMarkFree(MArrayGet(soln->free_marks, i));
  MArrayClear(soln->free_marks);
  for( i = 0; i < MArraySize(soln->free_paths); i++ )
    ZorPathFree(MArrayGet(soln->free_paths, i));
  MArrayClear(soln->free_paths);
}

/*****************************************************************************/
/*                                                                           */
/*  Marks                                                                    */
/*                                                                           */
/*****************************************************************************/

ZOR_MARK ZorMarkBegin(ZOR_SOLN soln)
{
  // Pushes a new innermost mark that records the solution's current cost and the main path's
  // current length.
  ZOR_MARK mark;
  int index, start;
  mark = ZorSolnTakeMarkFromFreeList(soln);
  // Only a newly allocated mark needs MArrayInit; a recycled one keeps its own array, which is
  // emptied just below.
  if( mark == NULL )
  {
    mark = (ZOR_MARK) malloc(sizeof(*mark));
    MAssert(mark != NULL, "ZorMarkBegin: out of memory");
    MArrayInit(mark->paths);
  }
  mark->soln = soln;
  // The cost is read before the mark is pushed and before the matching is told, and
  // ZorMarkSolnCost later returns this value unchanged.
  mark->soln_cost = ZorSolnCost(soln);
  MArrayClear(mark->paths);
  ZorSolnMarkBegin(soln, mark, &index, &start);
  mark->index = index;
  mark->start = start;
  ZorSolnMatchingMarkBegin(soln);
  return mark;
}

void ZorMarkUndo(ZOR_MARK mark)
{
  // Only the innermost mark may undo. The mark stays open afterwards, so a caller can try a
  // change, undo it, and try again under the same mark before ending it.
  MAssert(ZorSolnMarkOnTop(mark->soln, mark), "ZorMarkUndo: wrong mark");
  ZorPathUndo(mark->soln->main_path, mark->start);
}

void ZorMarkEnd(ZOR_MARK mark, bool undo)
{
  ZOR_SOLN soln = mark->soln;
  // Saved paths are deleted first, while the mark is still on the stack and the main path is still
  // unchanged by an undo.
  while( MArraySize(mark->paths) > 0 )
    ZorPathDelete(MArrayLast(mark->paths));
  if( undo )
    ZorMarkUndo(mark);
  // The flag is true after an undo, and also when nothing was logged since the mark began; in both
  // cases the main path is back at start.
  ZorSolnMatchingMarkEnd(soln, ZorPathCount(soln->main_path) == mark->start);
  ZorSolnMarkEnd(soln, mark);
  // The main path is cleared only when the outermost mark ends. While any outer mark is open, it
  // may still need to undo these operations.
  if( MArraySize(soln->marks) == 0 )
    ZorPathClearMain(soln->main_path);
  // The mark goes to the free list with an empty paths array, ready for ZorMarkBegin to reuse.
  ZorSolnAddMarkToFreeList(soln, mark);
}

ZOR_SOLN ZorMarkSoln(ZOR_MARK mark)
{
  return mark->soln;
}

zor_cost ZorMarkSolnCost(ZOR_MARK mark)
{
  return mark->soln_cost;
}

bool ZorMarkIsCurrent(ZOR_MARK mark)
{
  // True when nothing has been logged since the mark began or since its last undo. For example,
  // start 7 with a main path count of 7 gives true, and a count of 9 gives false.
  return ZorPathCount(mark->soln->main_path) == mark->start;
}

ZOR_PATH ZorMarkAddPath(ZOR_MARK mark)
{
  // The copy holds the main path's operations from start onward, that is, those logged under this
  // mark. It is appended unsorted; only ZorMarkAddBestPath keeps the list ordered.
  ZOR_PATH path = ZorPathCopy(mark->soln->main_path, mark->start, mark);
  MArrayAddLast(mark->paths, path);
  return path;
}

// Keeps at most k saved paths, ordered by increasing solution cost, and saves the current state
// only if it beats the k-th. Example with k=2 and saved costs [5, 9, 12]: the list is sorted, then
// trimmed to [5, 9]. A current cost of 7 is less than 9, so 9 is deleted and 7 added, giving [5,
// 7]. A current cost of 9 returns NULL and leaves [5, 9].
ZOR_PATH ZorMarkAddBestPath(ZOR_MARK mark, int k)
{
  int n = MArraySize(mark->paths);
  ZOR_PATH path;
  MAssert(k >= 1, "ZorMarkAddBestPath: k (%d) is less than 1", k);
  if( n >= k )
  {
    // With n >= k >= 1, n may be 1, and a single path needs no sort.
    if( n > 1 )
      ZorMarkPathSort(mark, &ZorPathIncreasingSolnCostCmp);
    // After the sort the list is in increasing cost, so deleting from the end drops the worst
    // paths first.
    while( MArraySize(mark->paths) > k )
      ZorPathDelete(MArrayLast(mark->paths));
    // A cost equal to the k-th is not an improvement, so the older path of that cost is kept and
    // nothing is saved.
    if( ZorSolnCost(mark->soln) >=
      ZorPathSolnCost(MArrayGet(mark->paths, k - 1)) )
      return NULL;
    // Deletes the worst of the k paths to make room, so the count stays at k after the new path is
    // added.
    ZorPathDelete(MArrayGet(mark->paths, k - 1));
  }
  path = ZorMarkAddPath(mark);
  // The new path is appended last and the sort moves it into place. Because the sort is stable, it
  // lands after any older path of equal cost.
  if( MArraySize(mark->paths) > 1 )
    ZorMarkPathSort(mark, &ZorPathIncreasingSolnCostCmp);
  return path;
}

int ZorMarkPathCount(ZOR_MARK mark)
{
  return MArraySize(mark->paths);
}

ZOR_PATH ZorMarkPath(ZOR_MARK mark, int i)
{
  return MArrayGet(mark->paths, i);
}

/* A stable sort, so that paths of equal cost keep their order of saving. */
void ZorMarkPathSort(ZOR_MARK mark, int (*compar)(const void *, const void *))
{
  // Insertion sort: each x moves left only past entries that compare strictly greater, so equal
  // entries never swap.
  int i, j;
  ZOR_PATH x;
  for( i = 1; i < MArraySize(mark->paths); i++ )
  {
    x = MArrayGet(mark->paths, i);
    // The comparator receives pointers to array elements, as with qsort, so it is passed the
    // address of each stored path.
    for( j = i; j > 0 && compar(&MArrayGet(mark->paths, j - 1), &x) > 0; j-- )
      MArrayPut(mark->paths, j, MArrayGet(mark->paths, j - 1));
    MArrayPut(mark->paths, j, x);
  }
}

void ZorMarkDeletePath(ZOR_MARK mark, ZOR_PATH path)
{
  // The path must belong to this mark. The removal and its check are the same call, so a path from
  // another mark fails here.
  MAssert(MArrayRemove(mark->paths, path), "ZorMarkDeletePath internal error");
}

void ZorMarkFree(ZOR_MARK mark)
{
  // Frees any paths still held directly, without deleting them through their marks. The callers in
  // this file empty the array first.
  int i;
  for( i = 0; i < MArraySize(mark->paths); i++ )
    ZorPathFree(MArrayGet(mark->paths, i));
  MArrayFree(mark->paths);
  free(mark);
}

void ZorMarkDebug(ZOR_MARK mark, int verbosity, int indent, FILE *fp)
{
  // Verbosity below 1 prints nothing. A negative indent prints inline: no leading spaces and no
  // trailing newline.
  if( verbosity < 1 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  // The index is the mark's depth in the stack, and ZorCostShow gives the value printed with %.5f.
  fprintf(fp, "[ Mark %d (start_pos %d, cost %.5f, %d paths) ]", mark->index,
    mark->start, ZorCostShow(mark->soln_cost), MArraySize(mark->paths));
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Logging entries: append to the main path while a mark is open           */
/*                                                                           */
/*****************************************************************************/

#define ZOR_LOGGING(soln) (MArraySize((soln)->marks) > 0)

// Each entry below records the operation on the main path only while some mark is open. Operations
// done with no mark open are never logged, and nothing can undo them.
void ZorSolnOpMeetSetBack(ZOR_SOLN soln, ZOR_MEET meet, void *old_back,
  void *new_back)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetSetBack(soln->main_path, meet, old_back, new_back);
}

// The duration and event are passed along with the meet, so the logged entry holds what the meet
// was added with.
void ZorSolnOpMeetAdd(ZOR_SOLN soln, ZOR_MEET meet, int duration, ZOR_EVENT e)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetAdd(soln->main_path, meet, duration, e);
}

void ZorSolnOpMeetDelete(ZOR_SOLN soln, ZOR_MEET meet, int duration,
  ZOR_EVENT e)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetDelete(soln->main_path, meet, duration, e);
}

// Split and merge take the same arguments (both meets and the first one's duration), so the
// records for the two directions match.
void ZorSolnOpMeetSplit(ZOR_SOLN soln, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetSplit(soln->main_path, meet1, meet2, durn1);
}

void ZorSolnOpMeetMerge(ZOR_SOLN soln, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetMerge(soln->main_path, meet1, meet2, durn1);
}

// Both the old and the new target and offset are passed, so the entry holds the meet's position
// before and after the move.
void ZorSolnOpMeetMove(ZOR_SOLN soln, ZOR_MEET meet, ZOR_MEET old_target,
  int old_offset, ZOR_MEET new_target, int new_offset)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetMove(soln->main_path, meet, old_target, old_offset, new_target,
      new_offset);
}

void ZorSolnOpMeetSetAutoDomain(ZOR_SOLN soln, ZOR_MEET meet, bool automatic)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetSetAutoDomain(soln->main_path, meet, automatic);
}

void ZorSolnOpMeetAssignFix(ZOR_SOLN soln, ZOR_MEET meet)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetAssignFix(soln->main_path, meet);
}

void ZorSolnOpMeetAssignUnFix(ZOR_SOLN soln, ZOR_MEET meet)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetAssignUnFix(soln->main_path, meet);
}

void ZorSolnOpMeetAddMeetBound(ZOR_SOLN soln, ZOR_MEET meet, ZOR_MEET_BOUND mb)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetAddMeetBound(soln->main_path, meet, mb);
}

void ZorSolnOpMeetDeleteMeetBound(ZOR_SOLN soln, ZOR_MEET meet,
  ZOR_MEET_BOUND mb)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetDeleteMeetBound(soln->main_path, meet, mb);
}

// The occupancy flag and default time group go into the entry, as in the delete entry below.
void ZorSolnOpMeetBoundAdd(ZOR_SOLN soln, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetBoundAdd(soln->main_path, mb, occupancy, dft_tg);
}

void ZorSolnOpMeetBoundDelete(ZOR_SOLN soln, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetBoundDelete(soln->main_path, mb, occupancy, dft_tg);
}

void ZorSolnOpMeetBoundAddTimeGroup(ZOR_SOLN soln, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetBoundAddTimeGroup(soln->main_path, mb, duration, tg);
}

void ZorSolnOpMeetBoundDeleteTimeGroup(ZOR_SOLN soln, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpMeetBoundDeleteTimeGroup(soln->main_path, mb, duration, tg);
}

// The task entries follow the same rule as the meet ones: with no mark open, the call does
// nothing.
void ZorSolnOpTaskSetBack(ZOR_SOLN soln, ZOR_TASK task, void *old_back,
  void *new_back)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskSetBack(soln->main_path, task, old_back, new_back);
}

// Add and delete for tasks take identical arguments (type, meet and event resource), so each entry
// keeps the same facts.
void ZorSolnOpTaskAdd(ZOR_SOLN soln, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskAdd(soln->main_path, task, rt, meet, er);
}

void ZorSolnOpTaskDelete(ZOR_SOLN soln, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskDelete(soln->main_path, task, rt, meet, er);
}

void ZorSolnOpTaskSplit(ZOR_SOLN soln, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskSplit(soln->main_path, task1, task2, durn1, meet2);
}

void ZorSolnOpTaskMerge(ZOR_SOLN soln, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskMerge(soln->main_path, task1, task2, durn1, meet2);
}

// Both the old and the new target task are passed, so the entry records the move in full.
void ZorSolnOpTaskMove(ZOR_SOLN soln, ZOR_TASK task, ZOR_TASK old_target,
  ZOR_TASK new_target)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskMove(soln->main_path, task, old_target, new_target);
}

void ZorSolnOpTaskAssignFix(ZOR_SOLN soln, ZOR_TASK task)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskAssignFix(soln->main_path, task);
}

void ZorSolnOpTaskAssignUnFix(ZOR_SOLN soln, ZOR_TASK task)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskAssignUnFix(soln->main_path, task);
}

void ZorSolnOpTaskAddTaskBound(ZOR_SOLN soln, ZOR_TASK task, ZOR_TASK_BOUND tb)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskAddTaskBound(soln->main_path, task, tb);
}

void ZorSolnOpTaskDeleteTaskBound(ZOR_SOLN soln, ZOR_TASK task,
  ZOR_TASK_BOUND tb)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskDeleteTaskBound(soln->main_path, task, tb);
}

void ZorSolnOpTaskBoundAdd(ZOR_SOLN soln, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskBoundAdd(soln->main_path, tb, rg);
}

void ZorSolnOpTaskBoundDelete(ZOR_SOLN soln, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpTaskBoundDelete(soln->main_path, tb, rg);
}

// The node entries are guarded the same way, so node changes made before the first mark begins are
// never on the main path.
void ZorSolnOpNodeSetBack(ZOR_SOLN soln, ZOR_NODE node, void *old_back,
  void *new_back)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeSetBack(soln->main_path, node, old_back, new_back);
}

void ZorSolnOpNodeAdd(ZOR_SOLN soln, ZOR_NODE node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeAdd(soln->main_path, node);
}

void ZorSolnOpNodeDelete(ZOR_SOLN soln, ZOR_NODE node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeDelete(soln->main_path, node);
}

void ZorSolnOpNodeAddParent(ZOR_SOLN soln, ZOR_NODE node, ZOR_NODE parent_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeAddParent(soln->main_path, node, parent_node);
}

void ZorSolnOpNodeDeleteParent(ZOR_SOLN soln, ZOR_NODE node,
  ZOR_NODE parent_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeDeleteParent(soln->main_path, node, parent_node);
}

// Swapping two nodes' child nodes and layers is logged as one entry naming both nodes.
void ZorSolnOpNodeSwapChildNodesAndLayers(ZOR_SOLN soln, ZOR_NODE node1,
  ZOR_NODE node2)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeSwapChildNodesAndLayers(soln->main_path, node1, node2);
}

void ZorSolnOpNodeAddMeet(ZOR_SOLN soln, ZOR_NODE node, ZOR_MEET meet)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeAddMeet(soln->main_path, node, meet);
}

void ZorSolnOpNodeDeleteMeet(ZOR_SOLN soln, ZOR_NODE node, ZOR_MEET meet)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpNodeDeleteMeet(soln->main_path, node, meet);
}

// The layer entries keep the parent node with each add and delete.
void ZorSolnOpLayerSetBack(ZOR_SOLN soln, ZOR_LAYER layer, void *old_back,
  void *new_back)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerSetBack(soln->main_path, layer, old_back, new_back);
}

void ZorSolnOpLayerAdd(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_NODE parent_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerAdd(soln->main_path, layer, parent_node);
}

void ZorSolnOpLayerDelete(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_NODE parent_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerDelete(soln->main_path, layer, parent_node);
}

void ZorSolnOpLayerAddChildNode(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_NODE child_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerAddChildNode(soln->main_path, layer, child_node);
}

void ZorSolnOpLayerDeleteChildNode(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_NODE child_node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerDeleteChildNode(soln->main_path, layer, child_node);
}

void ZorSolnOpLayerAddResource(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_RESOURCE r)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerAddResource(soln->main_path, layer, r);
}

void ZorSolnOpLayerDeleteResource(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_RESOURCE r)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpLayerDeleteResource(soln->main_path, layer, r);
}

// The zone entries, like all those above, pass the solution's current main path, which is NULL
// only after ZorSolnUndoLogFree.
void ZorSolnOpZoneSetBack(ZOR_SOLN soln, ZOR_ZONE zone, void *old_back,
  void *new_back)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpZoneSetBack(soln->main_path, zone, old_back, new_back);
}

void ZorSolnOpZoneAdd(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_NODE node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpZoneAdd(soln->main_path, zone, node);
}

void ZorSolnOpZoneDelete(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_NODE node)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpZoneDelete(soln->main_path, zone, node);
}

void ZorSolnOpZoneAddMeetOffset(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_MEET meet,
  int offset)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpZoneAddMeetOffset(soln->main_path, zone, meet, offset);
}

// The offset is passed along with the meet, matching the add entry above, so both directions
// record the same meet and offset.
void ZorSolnOpZoneDeleteMeetOffset(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_MEET meet,
  int offset)
{
  if( ZOR_LOGGING(soln) )
    ZorPathOpZoneDeleteMeetOffset(soln->main_path, zone, meet, offset);
}

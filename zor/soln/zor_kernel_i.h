/*
 * zor_kernel_i.h - the solution kernel, private to the engine.
 *
 * Kernel operations and their undo twins, the path loggers that record
 * them, reference counts, free lists, the solutions' record lists, the
 * two-phase copy and the notifications that the per-event and
 * per-resource records receive. Solvers and the program never call these:
 * they change a solution through the operations of zor/zor.h.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_KERNEL_I_HEADER_FILE
#define ZOR_KERNEL_I_HEADER_FILE

#include "zor/zor.h"
#include "zor/soln/zor_soln_groups_i.h"

/* The kinds of path operations, in logging order of the kernel tables. */
typedef enum {
  ZOR_PATH_OP_MEET_SET_BACK = 0,
  ZOR_PATH_OP_MEET_ADD,
  ZOR_PATH_OP_MEET_DELETE,
  ZOR_PATH_OP_MEET_SPLIT,
  ZOR_PATH_OP_MEET_MERGE,
  ZOR_PATH_OP_MEET_MOVE,
  ZOR_PATH_OP_MEET_SET_AUTO_DOMAIN,
  ZOR_PATH_OP_MEET_ASSIGN_FIX,
  ZOR_PATH_OP_MEET_ASSIGN_UNFIX,
  ZOR_PATH_OP_MEET_ADD_MEET_BOUND,
  ZOR_PATH_OP_MEET_DELETE_MEET_BOUND,
  ZOR_PATH_OP_MEET_BOUND_ADD,
  ZOR_PATH_OP_MEET_BOUND_DELETE,
  ZOR_PATH_OP_MEET_BOUND_ADD_TIME_GROUP,
  ZOR_PATH_OP_MEET_BOUND_DELETE_TIME_GROUP,
  ZOR_PATH_OP_TASK_SET_BACK,
  ZOR_PATH_OP_TASK_ADD,
  ZOR_PATH_OP_TASK_DELETE,
  ZOR_PATH_OP_TASK_SPLIT,
  ZOR_PATH_OP_TASK_MERGE,
  ZOR_PATH_OP_TASK_MOVE,
  ZOR_PATH_OP_TASK_ASSIGN_FIX,
  ZOR_PATH_OP_TASK_ASSIGN_UNFIX,
  ZOR_PATH_OP_TASK_ADD_TASK_BOUND,
  ZOR_PATH_OP_TASK_DELETE_TASK_BOUND,
  ZOR_PATH_OP_TASK_BOUND_ADD,
  ZOR_PATH_OP_TASK_BOUND_DELETE,
  ZOR_PATH_OP_NODE_SET_BACK,
  ZOR_PATH_OP_NODE_ADD,
  ZOR_PATH_OP_NODE_DELETE,
  ZOR_PATH_OP_NODE_ADD_PARENT,
  ZOR_PATH_OP_NODE_DELETE_PARENT,
  ZOR_PATH_OP_NODE_SWAP_CHILD_NODES_AND_LAYERS,
  ZOR_PATH_OP_NODE_ADD_MEET,
  ZOR_PATH_OP_NODE_DELETE_MEET,
  ZOR_PATH_OP_LAYER_SET_BACK,
  ZOR_PATH_OP_LAYER_ADD,
  ZOR_PATH_OP_LAYER_DELETE,
  ZOR_PATH_OP_LAYER_ADD_CHILD_NODE,
  ZOR_PATH_OP_LAYER_DELETE_CHILD_NODE,
  ZOR_PATH_OP_LAYER_ADD_RESOURCE,
  ZOR_PATH_OP_LAYER_DELETE_RESOURCE,
  ZOR_PATH_OP_ZONE_SET_BACK,
  ZOR_PATH_OP_ZONE_ADD,
  ZOR_PATH_OP_ZONE_DELETE,
  ZOR_PATH_OP_ZONE_ADD_MEET_OFFSET,
  ZOR_PATH_OP_ZONE_DELETE_MEET_OFFSET
} zor_path_op_kind;

/* Logging: ZorPathOp* append to a path (taking the reference of the kinds
   that hold one); ZorSolnOp* append to the main path while a mark is
   open and do nothing otherwise. Only kernel operations call these. */
void ZorPathOpMeetSetBack(ZOR_PATH path, ZOR_MEET meet, void *old_back,
  void *new_back);
void ZorPathOpMeetAdd(ZOR_PATH path, ZOR_MEET meet, int duration, ZOR_EVENT e);
void ZorPathOpMeetDelete(ZOR_PATH path, ZOR_MEET meet, int duration,
  ZOR_EVENT e);
void ZorPathOpMeetSplit(ZOR_PATH path, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1);
void ZorPathOpMeetMerge(ZOR_PATH path, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1);
void ZorPathOpMeetMove(ZOR_PATH path, ZOR_MEET meet, ZOR_MEET old_target,
  int old_offset, ZOR_MEET new_target, int new_offset);
void ZorPathOpMeetSetAutoDomain(ZOR_PATH path, ZOR_MEET meet, bool automatic);
void ZorPathOpMeetAssignFix(ZOR_PATH path, ZOR_MEET meet);
void ZorPathOpMeetAssignUnFix(ZOR_PATH path, ZOR_MEET meet);
void ZorPathOpMeetAddMeetBound(ZOR_PATH path, ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorPathOpMeetDeleteMeetBound(ZOR_PATH path, ZOR_MEET meet,
  ZOR_MEET_BOUND mb);
void ZorPathOpMeetBoundAdd(ZOR_PATH path, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
void ZorPathOpMeetBoundDelete(ZOR_PATH path, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
void ZorPathOpMeetBoundAddTimeGroup(ZOR_PATH path, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg);
void ZorPathOpMeetBoundDeleteTimeGroup(ZOR_PATH path, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg);
void ZorPathOpTaskSetBack(ZOR_PATH path, ZOR_TASK task, void *old_back,
  void *new_back);
void ZorPathOpTaskAdd(ZOR_PATH path, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorPathOpTaskDelete(ZOR_PATH path, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorPathOpTaskSplit(ZOR_PATH path, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2);
void ZorPathOpTaskMerge(ZOR_PATH path, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2);
void ZorPathOpTaskMove(ZOR_PATH path, ZOR_TASK task, ZOR_TASK old_target,
  ZOR_TASK new_target);
void ZorPathOpTaskAssignFix(ZOR_PATH path, ZOR_TASK task);
void ZorPathOpTaskAssignUnFix(ZOR_PATH path, ZOR_TASK task);
void ZorPathOpTaskAddTaskBound(ZOR_PATH path, ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorPathOpTaskDeleteTaskBound(ZOR_PATH path, ZOR_TASK task,
  ZOR_TASK_BOUND tb);
void ZorPathOpTaskBoundAdd(ZOR_PATH path, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg);
void ZorPathOpTaskBoundDelete(ZOR_PATH path, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg);
void ZorPathOpNodeSetBack(ZOR_PATH path, ZOR_NODE node, void *old_back,
  void *new_back);
void ZorPathOpNodeAdd(ZOR_PATH path, ZOR_NODE node);
void ZorPathOpNodeDelete(ZOR_PATH path, ZOR_NODE node);
void ZorPathOpNodeAddParent(ZOR_PATH path, ZOR_NODE node, ZOR_NODE parent_node);
void ZorPathOpNodeDeleteParent(ZOR_PATH path, ZOR_NODE node,
  ZOR_NODE parent_node);
void ZorPathOpNodeSwapChildNodesAndLayers(ZOR_PATH path, ZOR_NODE node1,
  ZOR_NODE node2);
void ZorPathOpNodeAddMeet(ZOR_PATH path, ZOR_NODE node, ZOR_MEET meet);
void ZorPathOpNodeDeleteMeet(ZOR_PATH path, ZOR_NODE node, ZOR_MEET meet);
void ZorPathOpLayerSetBack(ZOR_PATH path, ZOR_LAYER layer, void *old_back,
  void *new_back);
void ZorPathOpLayerAdd(ZOR_PATH path, ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorPathOpLayerDelete(ZOR_PATH path, ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorPathOpLayerAddChildNode(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_NODE child_node);
void ZorPathOpLayerDeleteChildNode(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_NODE child_node);
void ZorPathOpLayerAddResource(ZOR_PATH path, ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorPathOpLayerDeleteResource(ZOR_PATH path, ZOR_LAYER layer,
  ZOR_RESOURCE r);
void ZorPathOpZoneSetBack(ZOR_PATH path, ZOR_ZONE zone, void *old_back,
  void *new_back);
void ZorPathOpZoneAdd(ZOR_PATH path, ZOR_ZONE zone, ZOR_NODE node);
void ZorPathOpZoneDelete(ZOR_PATH path, ZOR_ZONE zone, ZOR_NODE node);
void ZorPathOpZoneAddMeetOffset(ZOR_PATH path, ZOR_ZONE zone, ZOR_MEET meet,
  int offset);
void ZorPathOpZoneDeleteMeetOffset(ZOR_PATH path, ZOR_ZONE zone, ZOR_MEET meet,
  int offset);

void ZorSolnOpMeetSetBack(ZOR_SOLN soln, ZOR_MEET meet, void *old_back,
  void *new_back);
void ZorSolnOpMeetAdd(ZOR_SOLN soln, ZOR_MEET meet, int duration, ZOR_EVENT e);
void ZorSolnOpMeetDelete(ZOR_SOLN soln, ZOR_MEET meet, int duration,
  ZOR_EVENT e);
void ZorSolnOpMeetSplit(ZOR_SOLN soln, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1);
void ZorSolnOpMeetMerge(ZOR_SOLN soln, ZOR_MEET meet1, ZOR_MEET meet2,
  int durn1);
void ZorSolnOpMeetMove(ZOR_SOLN soln, ZOR_MEET meet, ZOR_MEET old_target,
  int old_offset, ZOR_MEET new_target, int new_offset);
void ZorSolnOpMeetSetAutoDomain(ZOR_SOLN soln, ZOR_MEET meet, bool automatic);
void ZorSolnOpMeetAssignFix(ZOR_SOLN soln, ZOR_MEET meet);
void ZorSolnOpMeetAssignUnFix(ZOR_SOLN soln, ZOR_MEET meet);
void ZorSolnOpMeetAddMeetBound(ZOR_SOLN soln, ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorSolnOpMeetDeleteMeetBound(ZOR_SOLN soln, ZOR_MEET meet,
  ZOR_MEET_BOUND mb);
void ZorSolnOpMeetBoundAdd(ZOR_SOLN soln, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
void ZorSolnOpMeetBoundDelete(ZOR_SOLN soln, ZOR_MEET_BOUND mb, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
void ZorSolnOpMeetBoundAddTimeGroup(ZOR_SOLN soln, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg);
void ZorSolnOpMeetBoundDeleteTimeGroup(ZOR_SOLN soln, ZOR_MEET_BOUND mb,
  int duration, ZOR_TIME_GROUP tg);
void ZorSolnOpTaskSetBack(ZOR_SOLN soln, ZOR_TASK task, void *old_back,
  void *new_back);
void ZorSolnOpTaskAdd(ZOR_SOLN soln, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorSolnOpTaskDelete(ZOR_SOLN soln, ZOR_TASK task, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorSolnOpTaskSplit(ZOR_SOLN soln, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2);
void ZorSolnOpTaskMerge(ZOR_SOLN soln, ZOR_TASK task1, ZOR_TASK task2,
  int durn1, ZOR_MEET meet2);
void ZorSolnOpTaskMove(ZOR_SOLN soln, ZOR_TASK task, ZOR_TASK old_target,
  ZOR_TASK new_target);
void ZorSolnOpTaskAssignFix(ZOR_SOLN soln, ZOR_TASK task);
void ZorSolnOpTaskAssignUnFix(ZOR_SOLN soln, ZOR_TASK task);
void ZorSolnOpTaskAddTaskBound(ZOR_SOLN soln, ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorSolnOpTaskDeleteTaskBound(ZOR_SOLN soln, ZOR_TASK task,
  ZOR_TASK_BOUND tb);
void ZorSolnOpTaskBoundAdd(ZOR_SOLN soln, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg);
void ZorSolnOpTaskBoundDelete(ZOR_SOLN soln, ZOR_TASK_BOUND tb,
  ZOR_RESOURCE_GROUP rg);
void ZorSolnOpNodeSetBack(ZOR_SOLN soln, ZOR_NODE node, void *old_back,
  void *new_back);
void ZorSolnOpNodeAdd(ZOR_SOLN soln, ZOR_NODE node);
void ZorSolnOpNodeDelete(ZOR_SOLN soln, ZOR_NODE node);
void ZorSolnOpNodeAddParent(ZOR_SOLN soln, ZOR_NODE node, ZOR_NODE parent_node);
void ZorSolnOpNodeDeleteParent(ZOR_SOLN soln, ZOR_NODE node,
  ZOR_NODE parent_node);
void ZorSolnOpNodeSwapChildNodesAndLayers(ZOR_SOLN soln, ZOR_NODE node1,
  ZOR_NODE node2);
void ZorSolnOpNodeAddMeet(ZOR_SOLN soln, ZOR_NODE node, ZOR_MEET meet);
void ZorSolnOpNodeDeleteMeet(ZOR_SOLN soln, ZOR_NODE node, ZOR_MEET meet);
void ZorSolnOpLayerSetBack(ZOR_SOLN soln, ZOR_LAYER layer, void *old_back,
  void *new_back);
void ZorSolnOpLayerAdd(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorSolnOpLayerDelete(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorSolnOpLayerAddChildNode(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_NODE child_node);
void ZorSolnOpLayerDeleteChildNode(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_NODE child_node);
void ZorSolnOpLayerAddResource(ZOR_SOLN soln, ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorSolnOpLayerDeleteResource(ZOR_SOLN soln, ZOR_LAYER layer,
  ZOR_RESOURCE r);
void ZorSolnOpZoneSetBack(ZOR_SOLN soln, ZOR_ZONE zone, void *old_back,
  void *new_back);
void ZorSolnOpZoneAdd(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_NODE node);
void ZorSolnOpZoneDelete(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_NODE node);
void ZorSolnOpZoneAddMeetOffset(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_MEET meet,
  int offset);
void ZorSolnOpZoneDeleteMeetOffset(ZOR_SOLN soln, ZOR_ZONE zone, ZOR_MEET meet,
  int offset);

/* Kernel operations of the records that later modules build (tasks, task
   bounds, nodes, layers, zones), replayed by redo and undo */
void ZorTaskKernelSetBack(ZOR_TASK task, void *new_back);
void ZorTaskKernelSetBackUndo(ZOR_TASK task, void *old_back, void *new_back);
void ZorTaskKernelAdd(ZOR_TASK task, ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorTaskKernelAddUndo(ZOR_TASK task);
void ZorTaskKernelDelete(ZOR_TASK task);
void ZorTaskKernelDeleteUndo(ZOR_TASK task, ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt,
  ZOR_MEET meet, ZOR_EVENT_RESOURCE er);
void ZorTaskKernelSplit(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2);
void ZorTaskKernelSplitUndo(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2);
void ZorTaskKernelMerge(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2);
void ZorTaskKernelMergeUndo(ZOR_TASK task1, ZOR_TASK task2, int durn1,
  ZOR_MEET meet2);
void ZorTaskKernelMove(ZOR_TASK task, ZOR_TASK target_task);
void ZorTaskKernelMoveUndo(ZOR_TASK task, ZOR_TASK old_target_task,
  ZOR_TASK new_target_task);
void ZorTaskKernelAssignFix(ZOR_TASK task);
void ZorTaskKernelAssignFixUndo(ZOR_TASK task);
void ZorTaskKernelAssignUnFix(ZOR_TASK task);
void ZorTaskKernelAssignUnFixUndo(ZOR_TASK task);
void ZorTaskKernelAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorTaskKernelAddTaskBoundUndo(ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorTaskKernelDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorTaskKernelDeleteTaskBoundUndo(ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorTaskBoundKernelAdd(ZOR_TASK_BOUND tb, ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg);
void ZorTaskBoundKernelAddUndo(ZOR_TASK_BOUND tb);
void ZorTaskBoundKernelDelete(ZOR_TASK_BOUND tb);
void ZorTaskBoundKernelDeleteUndo(ZOR_TASK_BOUND tb, ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg);
void ZorTaskReferenceCountIncrement(ZOR_TASK task);
void ZorTaskReferenceCountDecrement(ZOR_TASK task);
void ZorTaskBoundReferenceCountIncrement(ZOR_TASK_BOUND tb);
void ZorTaskBoundReferenceCountDecrement(ZOR_TASK_BOUND tb);

void ZorNodeKernelSetBack(ZOR_NODE node, void *new_back);
void ZorNodeKernelSetBackUndo(ZOR_NODE node, void *old_back, void *new_back);
void ZorNodeKernelAdd(ZOR_NODE node, ZOR_SOLN soln);
void ZorNodeKernelAddUndo(ZOR_NODE node);
void ZorNodeKernelDelete(ZOR_NODE node);
void ZorNodeKernelDeleteUndo(ZOR_NODE node, ZOR_SOLN soln);
void ZorNodeKernelAddParent(ZOR_NODE node, ZOR_NODE parent_node);
void ZorNodeKernelAddParentUndo(ZOR_NODE node, ZOR_NODE parent_node);
void ZorNodeKernelDeleteParent(ZOR_NODE node, ZOR_NODE parent_node);
void ZorNodeKernelDeleteParentUndo(ZOR_NODE node, ZOR_NODE parent_node);
void ZorNodeKernelSwapChildNodesAndLayers(ZOR_NODE node1, ZOR_NODE node2);
void ZorNodeKernelSwapChildNodesAndLayersUndo(ZOR_NODE node1, ZOR_NODE node2);
void ZorNodeKernelAddMeet(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeKernelAddMeetUndo(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeKernelDeleteMeet(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeKernelDeleteMeetUndo(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeReferenceCountIncrement(ZOR_NODE node);
void ZorNodeReferenceCountDecrement(ZOR_NODE node);

void ZorLayerKernelSetBack(ZOR_LAYER layer, void *new_back);
void ZorLayerKernelSetBackUndo(ZOR_LAYER layer, void *old_back, void *new_back);
void ZorLayerKernelAdd(ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorLayerKernelAddUndo(ZOR_LAYER layer);
void ZorLayerKernelDelete(ZOR_LAYER layer);
void ZorLayerKernelDeleteUndo(ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorLayerKernelAddChildNode(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerKernelAddChildNodeUndo(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerKernelDeleteChildNode(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerKernelDeleteChildNodeUndo(ZOR_LAYER layer, ZOR_NODE child_node);
void ZorLayerKernelAddResource(ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorLayerKernelAddResourceUndo(ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorLayerKernelDeleteResource(ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorLayerKernelDeleteResourceUndo(ZOR_LAYER layer, ZOR_RESOURCE r);
void ZorLayerReferenceCountIncrement(ZOR_LAYER layer);
void ZorLayerReferenceCountDecrement(ZOR_LAYER layer);

void ZorZoneKernelSetBack(ZOR_ZONE zone, void *new_back);
void ZorZoneKernelSetBackUndo(ZOR_ZONE zone, void *old_back, void *new_back);
void ZorZoneKernelAdd(ZOR_ZONE zone, ZOR_NODE node);
void ZorZoneKernelAddUndo(ZOR_ZONE zone);
void ZorZoneKernelDelete(ZOR_ZONE zone);
void ZorZoneKernelDeleteUndo(ZOR_ZONE zone, ZOR_NODE node);
void ZorZoneKernelAddMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset);
void ZorZoneKernelAddMeetOffsetUndo(ZOR_ZONE zone, ZOR_MEET meet, int offset);
void ZorZoneKernelDeleteMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset);
void ZorZoneKernelDeleteMeetOffsetUndo(ZOR_ZONE zone, ZOR_MEET meet,
  int offset);
void ZorZoneReferenceCountIncrement(ZOR_ZONE zone);
void ZorZoneReferenceCountDecrement(ZOR_ZONE zone);

/* Lists of the solution's records and their free lists (called by the
   records' own make, delete and free operations; never logged). A take
   from an empty free list returns NULL. */
void ZorSolnAddMeet(ZOR_SOLN soln, ZOR_MEET meet);
void ZorSolnDeleteMeet(ZOR_SOLN soln, ZOR_MEET meet);
ZOR_MEET ZorSolnGetMeetFromFreeList(ZOR_SOLN soln);
void ZorSolnAddMeetToFreeList(ZOR_SOLN soln, ZOR_MEET meet);
void ZorSolnAddMeetBound(ZOR_SOLN soln, ZOR_MEET_BOUND mb);
void ZorSolnDeleteMeetBound(ZOR_SOLN soln, ZOR_MEET_BOUND mb);
ZOR_MEET_BOUND ZorSolnGetMeetBoundFromFreeList(ZOR_SOLN soln);
void ZorSolnAddMeetBoundToFreeList(ZOR_SOLN soln, ZOR_MEET_BOUND mb);
void ZorSolnAddTaskBound(ZOR_SOLN soln, ZOR_TASK_BOUND tb);
void ZorSolnDeleteTaskBound(ZOR_SOLN soln, ZOR_TASK_BOUND tb);
ZOR_TASK_BOUND ZorSolnGetTaskBoundFromFreeList(ZOR_SOLN soln);
void ZorSolnAddTaskBoundToFreeList(ZOR_SOLN soln, ZOR_TASK_BOUND tb);
void ZorSolnAddTask(ZOR_SOLN soln, ZOR_TASK task);
void ZorSolnDeleteTask(ZOR_SOLN soln, ZOR_TASK task);
ZOR_TASK ZorSolnGetTaskFromFreeList(ZOR_SOLN soln);
void ZorSolnAddTaskToFreeList(ZOR_SOLN soln, ZOR_TASK task);
void ZorSolnAddTasking(ZOR_SOLN soln, ZOR_TASKING tasking);
void ZorSolnDeleteTasking(ZOR_SOLN soln, ZOR_TASKING tasking);
ZOR_TASKING ZorSolnGetTaskingFromFreeList(ZOR_SOLN soln);
void ZorSolnAddTaskingToFreeList(ZOR_SOLN soln, ZOR_TASKING tasking);
void ZorSolnAddNode(ZOR_SOLN soln, ZOR_NODE node);
void ZorSolnDeleteNode(ZOR_SOLN soln, ZOR_NODE node);
ZOR_NODE ZorSolnGetNodeFromFreeList(ZOR_SOLN soln);
void ZorSolnAddNodeToFreeList(ZOR_SOLN soln, ZOR_NODE node);
ZOR_LAYER ZorSolnGetLayerFromFreeList(ZOR_SOLN soln);
void ZorSolnAddLayerToFreeList(ZOR_SOLN soln, ZOR_LAYER layer);
ZOR_ZONE ZorSolnGetZoneFromFreeList(ZOR_SOLN soln);
void ZorSolnAddZoneToFreeList(ZOR_SOLN soln, ZOR_ZONE zone);
ZOR_MONITOR_LINK ZorSolnGetMonitorLinkFromFreeList(ZOR_SOLN soln);
void ZorSolnAddMonitorLinkToFreeList(ZOR_SOLN soln, ZOR_MONITOR_LINK link);
ZOR_TRACE ZorSolnGetTraceFromFreeList(ZOR_SOLN soln);
void ZorSolnAddTraceToFreeList(ZOR_SOLN soln, ZOR_TRACE t);

/* Registration by the group constructors (never by solvers) is in
   zor_soln_groups_i.h, included above. */

/* For copying a solution: while soln's copy is being made, the copy's own
   group standing for g (built in the copy's tables, so the copy owns it and
   outlives soln); g itself when soln did not make g. */
ZOR_TIME_GROUP ZorSolnTimeGroupCopyPhase1(ZOR_SOLN soln, ZOR_TIME_GROUP tg);
ZOR_RESOURCE_GROUP ZorSolnResourceGroupCopyPhase1(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP rg);
ZOR_EVENT_GROUP ZorSolnEventGroupCopyPhase1(ZOR_SOLN soln,
  ZOR_EVENT_GROUP eg); /* unreached */
void ZorSolnGroupsCopyPhase2(ZOR_SOLN soln);

/* The per-event and per-resource records, made and deleted with their
   solution */
ZOR_EVENT_IN_SOLN ZorEventInSolnMake(ZOR_SOLN soln, ZOR_EVENT e);
void ZorEventInSolnDelete(ZOR_EVENT_IN_SOLN es);
ZOR_RESOURCE_IN_SOLN ZorResourceInSolnMake(ZOR_SOLN soln, ZOR_RESOURCE r);
void ZorResourceInSolnDelete(ZOR_RESOURCE_IN_SOLN rs);

/* The workload requirements of a resource's record and the workload
   demand monitors they give the resource matching (reached through the
   solution's ZorSolnMatching...WorkloadRequirement... functions).
   ZorResourceInSolnMatchingDropWorkloadDemand deletes the record's
   workload demand monitors and demand chunks, keeping the requirements,
   for the end of the matching. */
typedef struct zor_workload_requirement_rec *ZOR_WORKLOAD_REQUIREMENT;
int ZorResourceInSolnWorkloadRequirementCount(
  ZOR_RESOURCE_IN_SOLN rs); /* unreached */
void ZorResourceInSolnWorkloadRequirement(ZOR_RESOURCE_IN_SOLN rs, int i,
  int *num, ZOR_TIME_GROUP *tg,
  ZOR_MONITOR *originating_monitor); /* unreached */
void ZorResourceInSolnBeginWorkloadRequirements(ZOR_RESOURCE_IN_SOLN rs);
void ZorResourceInSolnAddWorkloadRequirement(ZOR_RESOURCE_IN_SOLN rs, int num,
  ZOR_TIME_GROUP tg, ZOR_MONITOR originating_monitor);
void ZorResourceInSolnEndWorkloadRequirements(ZOR_RESOURCE_IN_SOLN rs);
int ZorWorkloadRequirementToDemandNodes(ZOR_WORKLOAD_REQUIREMENT wr,
  ZOR_RESOURCE_IN_SOLN rs);
void ZorResourceInSolnMatchingSetWeight(ZOR_RESOURCE_IN_SOLN rs,
  zor_cost weight);
void ZorResourceInSolnMatchingDropWorkloadDemand(ZOR_RESOURCE_IN_SOLN rs);

/* Changes to an event's meets, reported to its record (which tells its
   monitors) */
void ZorEventInSolnAddMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet);
void ZorEventInSolnDeleteMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet);
void ZorEventInSolnSplitMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorEventInSolnMergeMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET other);
void ZorEventInSolnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index);
void ZorEventInSolnUnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index);
void ZorEventInSolnMeetAssignFix(ZOR_EVENT_IN_SOLN es);
void ZorEventInSolnMeetAssignUnFix(ZOR_EVENT_IN_SOLN es);

/* Changes to the tasks assigned to a resource, reported to its record */
void ZorResourceInSolnAssignResource(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task);
void ZorResourceInSolnUnAssignResource(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task);
void ZorResourceInSolnSplitTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK new_task);
void ZorResourceInSolnMergeTask(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  ZOR_TASK absorbed_task);
void ZorResourceInSolnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index);
void ZorResourceInSolnUnAssignTime(ZOR_RESOURCE_IN_SOLN rs, ZOR_TASK task,
  int assigned_time_index);

/* The record of one event resource (made with the event's record, which
   owns it; found by ZorSolnEventResourceInSolnOf), and the changes to its
   tasks reported to it */
ZOR_EVENT_RESOURCE_IN_SOLN ZorSolnEventResourceInSolnOf(ZOR_SOLN soln,
  ZOR_EVENT_RESOURCE er);
ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnMake(ZOR_EVENT_IN_SOLN es,
  ZOR_EVENT_RESOURCE er);
void ZorEventResourceInSolnDelete(ZOR_EVENT_RESOURCE_IN_SOLN ers);
void ZorEventResourceInSolnAddTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task);
void ZorEventResourceInSolnDeleteTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task);
void ZorEventResourceInSolnSplitTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK new_task);
void ZorEventResourceInSolnMergeTask(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_TASK other);
void ZorEventResourceInSolnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorEventResourceInSolnUnAssignResource(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorEventResourceInSolnTaskAssignFix(ZOR_EVENT_RESOURCE_IN_SOLN ers);
void ZorEventResourceInSolnTaskAssignUnFix(ZOR_EVENT_RESOURCE_IN_SOLN ers);

/* The two-phase copy: phase 1 makes (or finds, through the record's copy
   link) the copy of each record, phase 2 clears the links again */
ZOR_SOLN ZorSolnCopyPhase1(ZOR_SOLN soln);
void ZorSolnCopyPhase2(ZOR_SOLN soln);

/* The phases of the records a solution owns */
ZOR_MONITOR ZorMonitorCopyPhase1(ZOR_MONITOR m);
void ZorMonitorCopyPhase2(ZOR_MONITOR m);
void ZorMonitorCopyCommonFieldsPhase1(ZOR_MONITOR copy, ZOR_MONITOR m);
void ZorMonitorCopyCommonFieldsPhase2(ZOR_MONITOR m);
ZOR_MONITOR_LINK ZorMonitorLinkCopyPhase1(ZOR_MONITOR_LINK link);
void ZorMonitorLinkCopyPhase2(ZOR_MONITOR_LINK link);
ZOR_GROUP_MONITOR ZorGroupMonitorCopyPhase1(ZOR_GROUP_MONITOR gm);
void ZorGroupMonitorCopyPhase2(ZOR_GROUP_MONITOR gm);
ZOR_EVENT_IN_SOLN ZorEventInSolnCopyPhase1(ZOR_EVENT_IN_SOLN es);
void ZorEventInSolnCopyPhase2(ZOR_EVENT_IN_SOLN es);
ZOR_EVENT_RESOURCE_IN_SOLN ZorEventResourceInSolnCopyPhase1(
  ZOR_EVENT_RESOURCE_IN_SOLN ers);
void ZorEventResourceInSolnCopyPhase2(ZOR_EVENT_RESOURCE_IN_SOLN ers);
ZOR_RESOURCE_IN_SOLN ZorResourceInSolnCopyPhase1(ZOR_RESOURCE_IN_SOLN rs);
void ZorResourceInSolnCopyPhase2(ZOR_RESOURCE_IN_SOLN rs);
ZOR_TASK ZorTaskCopyPhase1(ZOR_TASK task);
void ZorTaskCopyPhase2(ZOR_TASK task);
ZOR_TASK_BOUND ZorTaskBoundCopyPhase1(ZOR_TASK_BOUND tb);
void ZorTaskBoundCopyPhase2(ZOR_TASK_BOUND tb);
ZOR_TASKING ZorTaskingCopyPhase1(ZOR_TASKING tasking);
void ZorTaskingCopyPhase2(ZOR_TASKING tasking);

/* Meets: node and zone slots; a meet changing node leaves its zones
   first (recorded) */
void ZorMeetSetNode(ZOR_MEET meet, ZOR_NODE node);
void ZorMeetSetNodeIndex(ZOR_MEET meet, int node_index);
void ZorMeetOffsetAddZone(ZOR_MEET meet, int offset, ZOR_ZONE zone);
void ZorMeetOffsetDeleteZone(ZOR_MEET meet, int offset);

/* Meets: copying and writing (defined with the solution copy and
   writer) */
ZOR_MEET ZorMeetCopyPhase1(ZOR_MEET meet);
void ZorMeetCopyPhase2(ZOR_MEET meet);

/* Meets: internal record operations (solution, paths, copy) */
void ZorMeetSetSoln(ZOR_MEET meet, ZOR_SOLN soln);       /* unreached */
void ZorMeetSetSolnIndex(ZOR_MEET meet, int soln_index); /* unreached */
void ZorMeetReferenceCountIncrement(ZOR_MEET meet);
void ZorMeetReferenceCountDecrement(ZOR_MEET meet);
void ZorMeetUnMake(ZOR_MEET meet);
void ZorMeetSetAssignedTimeIndexAndDomain(ZOR_MEET meet, ZOR_TIME t);

/* Meets: kernel operations and their undo twins */
void ZorMeetKernelSetBack(ZOR_MEET meet, void *back);
void ZorMeetKernelSetBackUndo(ZOR_MEET meet, void *old_back, void *new_back);
void ZorMeetKernelAdd(ZOR_MEET meet, ZOR_SOLN soln, int duration, ZOR_EVENT e);
void ZorMeetKernelAddUndo(ZOR_MEET meet);
void ZorMeetKernelDelete(ZOR_MEET meet);
void ZorMeetKernelDeleteUndo(ZOR_MEET meet, ZOR_SOLN soln, int duration,
  ZOR_EVENT e);
void ZorMeetKernelMove(ZOR_MEET meet, ZOR_MEET target_meet, int offset);
void ZorMeetKernelMoveUndo(ZOR_MEET meet, ZOR_MEET old_target_meet,
  int old_offset, ZOR_MEET new_target_meet, int new_offset);
void ZorMeetKernelAssignFix(ZOR_MEET meet);
void ZorMeetKernelAssignFixUndo(ZOR_MEET meet);
void ZorMeetKernelAssignUnFix(ZOR_MEET meet);
void ZorMeetKernelAssignUnFixUndo(ZOR_MEET meet);
void ZorMeetKernelSetAutoDomain(ZOR_MEET meet, bool automatic);
void ZorMeetKernelSetAutoDomainUndo(ZOR_MEET meet, bool automatic);
void ZorMeetKernelSplit(ZOR_MEET meet1, ZOR_MEET meet2, int durn1);
void ZorMeetKernelSplitUndo(ZOR_MEET meet1, ZOR_MEET meet2, int durn1);
void ZorMeetKernelMerge(ZOR_MEET meet1, ZOR_MEET meet2, int durn1);
void ZorMeetKernelMergeUndo(ZOR_MEET meet1, ZOR_MEET meet2, int durn1);

/* The per-time cycle meet tables follow splits and merges of cycle meets
   (first is the earlier meet; called by the split and merge steps) */
void ZorSolnCycleMeetSplit(ZOR_SOLN soln, ZOR_MEET first, ZOR_MEET second);
void ZorSolnCycleMeetMerge(ZOR_SOLN soln, ZOR_MEET first, ZOR_MEET second);

/* Tasks: making and deleting */
ZOR_TASK ZorTaskDoGet(ZOR_SOLN soln);

/* Tasks: called by meets when the meet's time changes, and by merges */
void ZorTaskAssignTime(ZOR_TASK task, int assigned_time_index);
void ZorTaskUnAssignTime(ZOR_TASK task, int assigned_time_index);

/* Tasks: internal record operations (meets, taskings, paths) */
void ZorTaskSetMeet(ZOR_TASK task, ZOR_MEET meet);             /* unreached */
void ZorTaskSetMeetIndex(ZOR_TASK task, int meet_index);       /* unreached */
void ZorTaskSetSolnIndex(ZOR_TASK task, int soln_index);       /* unreached */
void ZorTaskSetTasking(ZOR_TASK task, ZOR_TASKING tasking);    /* unreached */
void ZorTaskSetTaskingIndex(ZOR_TASK task, int tasking_index); /* unreached */
void ZorTaskUnMake(ZOR_TASK task);

/* Taskings (not logged) */
void ZorTaskingSetSolnIndex(ZOR_TASKING tasking,
  int soln_index); /* unreached */
void ZorTaskingFree(ZOR_TASKING tasking);

/* Meet bounds */
void ZorMeetBoundSetSoln(ZOR_MEET_BOUND mb, ZOR_SOLN soln); /* unreached */
void ZorMeetBoundSetSolnIndex(ZOR_MEET_BOUND mb,
  int soln_index); /* unreached */
void ZorMeetBoundReferenceCountIncrement(ZOR_MEET_BOUND mb);
void ZorMeetBoundReferenceCountDecrement(ZOR_MEET_BOUND mb);
void ZorMeetBoundUnMake(ZOR_MEET_BOUND mb);
ZOR_MEET_BOUND ZorMeetBoundCopyPhase1(ZOR_MEET_BOUND mb);
void ZorMeetBoundCopyPhase2(ZOR_MEET_BOUND mb);
void ZorMeetBoundAddMeet(ZOR_MEET_BOUND mb, ZOR_MEET meet);
void ZorMeetBoundDeleteMeet(ZOR_MEET_BOUND mb, ZOR_MEET meet);

/* Kernel operations of meet bounds and their undo twins */
void ZorMeetKernelAddMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorMeetKernelAddMeetBoundUndo(ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorMeetKernelDeleteMeetBound(ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorMeetKernelDeleteMeetBoundUndo(ZOR_MEET meet, ZOR_MEET_BOUND mb);
void ZorMeetBoundKernelAdd(ZOR_MEET_BOUND mb, ZOR_SOLN soln, bool occupancy,
  ZOR_TIME_GROUP dft_tg);
void ZorMeetBoundKernelAddUndo(ZOR_MEET_BOUND mb);
void ZorMeetBoundKernelDelete(ZOR_MEET_BOUND mb);
void ZorMeetBoundKernelDeleteUndo(ZOR_MEET_BOUND mb, ZOR_SOLN soln,
  bool occupancy, ZOR_TIME_GROUP dft_tg);
void ZorMeetBoundKernelAddTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg);
void ZorMeetBoundKernelAddTimeGroupUndo(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg);
void ZorMeetBoundKernelDeleteTimeGroup(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg);
void ZorMeetBoundKernelDeleteTimeGroupUndo(ZOR_MEET_BOUND mb, int duration,
  ZOR_TIME_GROUP tg);

/* Task bounds */
void ZorTaskBoundSetSoln(ZOR_TASK_BOUND tb, ZOR_SOLN soln); /* unreached */
void ZorTaskBoundSetSolnIndex(ZOR_TASK_BOUND tb,
  int soln_index); /* unreached */
void ZorTaskBoundUnMake(ZOR_TASK_BOUND tb);
void ZorTaskBoundAddTask(ZOR_TASK_BOUND tb, ZOR_TASK task);
void ZorTaskBoundDeleteTask(ZOR_TASK_BOUND tb, ZOR_TASK task);

/* Marks */
void ZorMarkDeletePath(ZOR_MARK mark, ZOR_PATH path);
void ZorMarkFree(ZOR_MARK mark);

/* Paths; ZorPathIncreasingSolnCostCmp compares two ZOR_PATH pointers */
ZOR_PATH ZorPathMake(ZOR_SOLN soln);
void ZorPathFree(ZOR_PATH path);
ZOR_PATH ZorPathCopy(ZOR_PATH path, int start, ZOR_MARK mark);
void ZorPathUndo(ZOR_PATH path, int position);

/* The solution's side of marks and paths. ZorSolnUndoLogFree is the first
   step of deleting a solution's contents: it releases every reference held
   by the main path and by the open marks' paths, then frees the marks, the
   free marks, the free paths and the main path. */
ZOR_PATH ZorSolnMainPath(ZOR_SOLN soln); /* unreached */
void ZorSolnMarkBegin(ZOR_SOLN soln, ZOR_MARK mark, int *index, int *start);
void ZorSolnMarkEnd(ZOR_SOLN soln, ZOR_MARK mark);
bool ZorSolnMarkOnTop(ZOR_SOLN soln, ZOR_MARK mark);
ZOR_MARK ZorSolnTakeMarkFromFreeList(ZOR_SOLN soln);
void ZorSolnAddMarkToFreeList(ZOR_SOLN soln, ZOR_MARK mark);
ZOR_PATH ZorSolnTakePathFromFreeList(ZOR_SOLN soln);
void ZorSolnAddPathToFreeList(ZOR_SOLN soln, ZOR_PATH path);
void ZorSolnUndoLogFree(ZOR_SOLN soln);

void ZorTraceFree(ZOR_TRACE t);

/* Reference counts: a record held by a path outlives its deletion */
int ZorMeetReferenceCount(ZOR_MEET meet);          /* unreached */
int ZorTaskReferenceCount(ZOR_TASK task);          /* unreached */
int ZorMeetBoundReferenceCount(ZOR_MEET_BOUND mb); /* unreached */
int ZorTaskBoundReferenceCount(ZOR_TASK_BOUND tb); /* unreached */

/* The monitor lists of the per-event, per-event-resource and per-resource
   records */
void ZorEventInSolnAddMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m);
void ZorEventInSolnDeleteMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m);
void ZorEventInSolnAttachMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m);
void ZorEventInSolnDetachMonitor(ZOR_EVENT_IN_SOLN es, ZOR_MONITOR m);
void ZorResourceInSolnAddMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m);
void ZorResourceInSolnDeleteMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m);
void ZorResourceInSolnAttachMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m);
void ZorResourceInSolnDetachMonitor(ZOR_RESOURCE_IN_SOLN rs, ZOR_MONITOR m);
void ZorEventResourceInSolnAddMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m);
void ZorEventResourceInSolnDeleteMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m);
void ZorEventResourceInSolnAttachMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m);
void ZorEventResourceInSolnDetachMonitor(ZOR_EVENT_RESOURCE_IN_SOLN ers,
  ZOR_MONITOR m);

/* Copy phases of timetable and time group monitors */
ZOR_TIMETABLE_MONITOR ZorTimetableMonitorCopyPhase1(ZOR_TIMETABLE_MONITOR tt);
void ZorTimetableMonitorCopyPhase2(ZOR_TIMETABLE_MONITOR tt);
ZOR_TIME_GROUP_MONITOR ZorTimeGroupMonitorCopyPhase1(
  ZOR_TIME_GROUP_MONITOR tgm);
void ZorTimeGroupMonitorCopyPhase2(ZOR_TIME_GROUP_MONITOR tgm);

#endif

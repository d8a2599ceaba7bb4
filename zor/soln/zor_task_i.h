/*
 * zor_task_i.h - the records of tasks, task bounds and taskings, shared by
 * their modules, the split and merge module and their tests.
 */
#ifndef ZOR_TASK_I_HEADER_FILE
#define ZOR_TASK_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

/* The fields that a change of the meet's time reads come first. */
struct zor_task_rec {
  ZOR_SOLN soln;
  ZOR_RESOURCE_IN_SOLN resource_in_soln; /* the held resource's       */
  ZOR_MEET meet;                         /* NULL for cycle tasks      */
  int32_t soln_index;                    /* in soln's tasks           */
  int32_t meet_index;                    /* in meet's tasks, or -1    */
  void *back;                            /* caller's pointer          */
  MArray(ZOR_TASK_BOUND) task_bounds;
  ZOR_RESOURCE_GROUP domain; /* never NULL while live     */
  ZOR_TASKING tasking;       /* or NULL                   */
  int32_t tasking_index;     /* -1 when no tasking        */
  bool fixed;
  ZOR_TASK target_task;            /* or NULL */
  MArray(ZOR_TASK) assigned_tasks; /* tasks whose target is this */
  int32_t visit_num;
  int32_t reference_count;             /* 1 in soln + path holds    */
  MArray(ZOR_MONITOR) demand_monitors; /* one per offset, matching  */
  MArray(ZOR_MONITOR) attached_demand_monitors;
  ZOR_EVENT_RESOURCE_IN_SOLN event_resource_in_soln;
  ZOR_RESOURCE preassigned_resource; /* its event resource's, kept
                                                 here for the searches    */
  ZOR_TASK copy;
};

struct zor_task_bound_rec {
  ZOR_SOLN soln;
  int32_t soln_index; /* in soln's task bounds     */
  int32_t reference_count;
  ZOR_RESOURCE_GROUP resource_group; /* never NULL                */
  MArray(ZOR_TASK) tasks;            /* the tasks it bounds       */
  ZOR_TASK_BOUND copy;
};

struct zor_tasking_rec {
  ZOR_SOLN soln;
  int32_t soln_index;              /* in soln's taskings        */
  ZOR_RESOURCE_TYPE resource_type; /* NULL: any type            */
  MArray(ZOR_TASK) tasks;
  ZOR_TASKING copy;
};

/* Sets a task's domain, telling its demand monitors and the evenness
   handler (zor_task.cpp); used by the task bound operations. */
void ZorTaskDoSetDomain(ZOR_TASK task, ZOR_RESOURCE_GROUP rg);

/* The add and delete steps of a task's bound, without logging or checks
   (zor_task_bound.cpp); the split and the kernel operations use them. */
void ZorTaskDoAddTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb);
void ZorTaskDoDeleteTaskBound(ZOR_TASK task, ZOR_TASK_BOUND tb, int pos,
  ZOR_RESOURCE_GROUP new_domain);

/* The task's domain without bound tb (its full type group when no other
   bound is left). */
ZOR_RESOURCE_GROUP ZorTaskDeleteBoundDomain(ZOR_TASK task, ZOR_TASK_BOUND tb);

/* Whether task lies on the chain of targets from x (x itself included). */
bool ZorTaskIsAbove(ZOR_TASK task, ZOR_TASK x);

#endif

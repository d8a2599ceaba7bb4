/*
 * zor_soln_i.h - the solution record, shared by the solution's own
 * modules (the solution, its solution-made groups, its monitors) and
 * their tests.
 */
#ifndef ZOR_SOLN_I_HEADER_FILE
#define ZOR_SOLN_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"
#include "zor/soln/zor_monitor_i.h"

/* The solution-made groups' ownership and copy links (zor_soln_groups.cpp). */
typedef struct zor_soln_groups_rec *ZOR_SOLN_GROUPS;

struct zor_soln_rec {
  /* the root group monitor; the solution is its own monitor 0 */
  struct zor_group_monitor_rec gm;

  bool placeholder;
  ZOR_INSTANCE instance;
  MArray(ZOR_SOLN_GROUP) soln_groups; /* in order of taking */
  YatErrorRecord invalid_error;       /* owned; NULL unless invalid */
  char *invalid_text;                 /* owned; the Solution element
                                         an invalid one was read from */
  char *description;                  /* owned copy, or NULL */
  float running_time;                 /* -1 when unset */
  ZOR_EVENNESS_HANDLER evenness_handler;
  MArray(ZOR_MONITOR_LINK) free_monitor_links;
  MArray(ZOR_TRACE) free_traces;
  ZOR_PATH main_path;
  MArray(ZOR_MARK) marks; /* open, innermost last      */
  MArray(ZOR_MARK) free_marks;
  MArray(ZOR_PATH) free_paths;

  /* solution-made groups */
  bool time_group_building;
  LSet time_group_set;
  LSetTable time_group_table;            /* set -> ZOR_TIME_GROUP     */
  ZOR_RESOURCE_TYPE resource_group_type; /* NULL when not building    */
  LSet resource_group_set;
  LSetTable resource_group_table; /* set -> ZOR_RESOURCE_GROUP */
  ZOR_EVENT_GROUP event_group;    /* under construction, or NULL */
  MArray(ZOR_TIME_GROUP) time_groups;
  MArray(ZOR_TIME_GROUP_NHOOD) time_nhoods;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_EVENT_GROUP) event_groups;
  ZOR_SOLN_GROUPS groups; /* ownership and copy links  */

  MArray(ZOR_MEET_BOUND) meet_bounds;
  MArray(ZOR_TASK_BOUND) task_bounds;
  MArray(ZOR_RESOURCE_IN_SOLN) resources_in_soln; /* by resource index */
  MArray(ZOR_EVENT_IN_SOLN) events_in_soln;       /* by event index */
  MArray(ZOR_MONITOR) monitors;                   /* the solution is entry 0 */
  MArray(ZOR_MEET) meets;
  MArray(ZOR_MEET) free_meets;
  MArray(ZOR_MEET_BOUND) free_meet_bounds;
  MArray(ZOR_MEET) time_to_cycle_meet;        /* by time index             */
  MArray(int32_t) time_to_cycle_offset;       /* by time index             */
  MArray(ZOR_TIME_GROUP) packing_time_groups; /* entry d - 1, or NULL      */
  MArray(ZOR_NODE) free_nodes;
  MArray(ZOR_NODE) nodes;
  MArray(ZOR_LAYER) free_layers;
  MArray(ZOR_ZONE) free_zones;
  MArray(ZOR_TASK) tasks;
  MArray(ZOR_TASK) free_tasks;
  MArray(ZOR_TASK_BOUND) free_task_bounds;
  MArray(ZOR_TASKING) taskings;
  MArray(ZOR_TASKING) free_taskings;

  /* resource matching */
  zor_matching_type matching_type;
  zor_cost matching_weight;
  ZOR_MATCHING matching;
  MArray(ZOR_MATCHING_SUPPLY_CHUNK) matching_free_supply_chunks;
  MArray(int16_t) matching_zero_domain;

  int32_t diversifier;
  int32_t global_visit_num;
  ZOR_STATS_TIMER timer;
  float time_limit; /* -1 for none */
  ZOR_SOLN copy;    /* while a copy is being made */
};

/* Solution-made groups: set up and free the group tables and lists
   (zor_soln_groups.cpp). Free deletes every group the solution made. */
void ZorSolnGroupsInit(ZOR_SOLN soln);
void ZorSolnGroupsFree(ZOR_SOLN soln);

/* Empties the cache of packing time groups (the groups stay owned by the
   solution); called when the division of the cycle into meets changes. */
void ZorSolnPackingTimeGroupsClear(ZOR_SOLN soln);

#endif

/*
 * zor_monitor_i.h - the records every monitor kind builds on.
 *
 * Every monitor record begins with a zor_monitor_rec (its first member),
 * so a handle of any kind converts to ZOR_MONITOR and back. A group
 * monitor adds its child links, defects and traces; the solution record
 * begins with a zor_group_monitor_rec, being the root group monitor. The
 * timetable and time group monitors, which other monitors depend on, are
 * here too.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_MONITOR_I_HEADER_FILE
#define ZOR_MONITOR_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

/* One parent-child pair of the monitor graph. */
struct zor_monitor_link_rec {
  ZOR_GROUP_MONITOR parent;
  ZOR_MONITOR child;
  int32_t child_pos;     /* in parent's child links       */
  int32_t defect_pos;    /* in parent's defects, or -1    */
  int32_t parent_pos;    /* in child's parent links       */
  uint32_t trace_time;   /* parent's trace clock when the
                            parent's traces last heard of
                            the child through this link  */
  ZOR_MONITOR_LINK copy; /* while a copy is being made    */
};

/* The common head of every monitor. A change of cost reads the cost, the
   parent links and, for nearly every monitor, a link to a single parent,
   so those come first, with a link record of the monitor's own that
   serves as the link to one of its parents: the one made while it was
   free (its parent is NULL while it serves none). */
struct zor_monitor_rec {
  zor_cost cost;                         /* current cost, >= 0            */
  MArray(ZOR_MONITOR_LINK) parent_links; /* one per parent, link order    */
  struct zor_monitor_link_rec own_link;  /* one of parent_links, or free  */
  ZOR_SOLN soln;                         /* owning solution               */
  uint8_t tag;                           /* a zor_monitor_tag             */
  bool attached;                         /* observing; false for groups   */
  bool task_preassigned;                 /* an ordinary demand monitor's
                                            task has a preassigned
                                            resource; beside the tag, so
                                            that a scan of competitors
                                            reads one line of each      */
  int32_t soln_index;                    /* position in soln's monitors   */
  int32_t visit_num;                     /* for solvers                   */
  void *back;                            /* caller's pointer              */
  zor_cost lower_bound;                  /* cost never goes below this    */
};

/* m's own link serves no parent. */
inline void ZorMonitorOwnLinkMakeFree(ZOR_MONITOR m)
{
  m->own_link.parent = NULL;
  m->own_link.child = m;
  m->own_link.child_pos = -1;
  m->own_link.defect_pos = -1;
  m->own_link.parent_pos = -1;
  m->own_link.trace_time = 0;
  m->own_link.copy = NULL;
}

/* A group monitor: the sum of its children's costs. */
struct zor_group_monitor_rec {
  struct zor_monitor_rec head;
  MArray(ZOR_MONITOR_LINK) defect_links; /* children of non-zero cost     */
  MArray(ZOR_TRACE) traces;              /* active traces, in begin order */
  uint32_t trace_clock;                  /* ticks once per hearing        */
  uint32_t trace_start;                  /* the clock when the latest of
                                            the active traces began      */
  MArray(ZOR_MONITOR_LINK) child_links;  /* in order of adding            */
  int32_t sub_tag;
  const char *sub_tag_label; /* the caller's text, not copied */
  ZOR_GROUP_MONITOR copy;    /* while a copy is being made    */
};

/* A record of which children of one group monitor changed cost. */
struct zor_trace_rec {
  ZOR_GROUP_MONITOR gm;
  zor_cost init_cost; /* gm's cost when tracing began  */
  bool active;
  MArray(ZOR_MONITOR) monitors; /* in order of first change      */
  MArray(zor_cost) init_costs;  /* each one's cost before it     */
  /* The monitors again, as an open-addressing hash set for a quick test of
     membership: a slot is in use when its stamp is seen_stamp, so a new
     trace empties the set by taking a fresh stamp. */
  ZOR_MONITOR *seen_keys; /* seen_size slots               */
  uint32_t *seen_stamps;  /* parallel to seen_keys         */
  int32_t seen_size;      /* a power of 2, or 0            */
  uint32_t seen_stamp;
};

/* One time of a timetable; the record is private to the timetable. */
typedef struct zor_time_cell_rec *ZOR_TIME_CELL;

/* A timetable: the meets at each time of one resource or one event. */
struct zor_timetable_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_RESOURCE_IN_SOLN resource_in_soln;      /* the owner, or NULL */
  ZOR_EVENT_IN_SOLN event_in_soln;            /* the owner, or NULL */
  ZOR_TIME_CELL cells;                        /* by time index, cell_count */
  int32_t cell_count;                         /* the instance's times */
  MArray(ZOR_MONITOR) avoid_clashes_monitors; /* in attach order */
  MArray(ZOR_MONITOR) other_dependents;   /* time groups first, then links */
  int32_t time_group_monitor_count;       /* the time groups leading those */
  uint32_t time_group_attach_count;       /* time groups ever attached: the
                                             latest leads other_dependents */
  MArray(ZOR_TIME_GROUP_MONITOR) touched; /* told of a busy time since the
                                             last flush                   */
  MArray(ZOR_TIME) clashing_times;        /* in order of becoming so */
  int32_t dependent_count;                /* attached dependents of all kinds */
  ZOR_TIMETABLE_MONITOR copy;             /* while a copy is being made */
};

/* The busy and idle counts of one set of times within one timetable. */
struct zor_time_group_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_TIMETABLE_MONITOR timetable;
  ZOR_TIME_GROUP time_group;
  MArray(ZOR_MONITOR) dependents; /* in attach order */
  int32_t reported_busy_count;    /* as last passed on */
  int32_t current_busy_count;     /* times holding a meet */
  int32_t reported_idle_count;    /* 0 unless idle is monitored */
  LSet busy_positions;            /* while idle is monitored, else NULL */
  bool changed;                   /* busy times or idle keeping changed
                                             since the last flush          */
  bool touched;                   /* in its timetable's touched    */
  uint32_t attach_number;         /* its timetable's attach count
                                             when it was attached          */
  ZOR_TIME_GROUP_MONITOR copy;    /* while a copy is being made    */
};

/* Conversions between the kinds sharing the common head. */
inline ZOR_MONITOR ZorMonitorOfGroup(ZOR_GROUP_MONITOR gm)
{
  return &gm->head;
}

inline ZOR_GROUP_MONITOR ZorGroupOfMonitor(ZOR_MONITOR m)
{
  return reinterpret_cast<ZOR_GROUP_MONITOR>(m);
}

inline ZOR_MONITOR ZorMonitorOfTimetable(ZOR_TIMETABLE_MONITOR tt)
{
  return &tt->head;
}

inline ZOR_TIMETABLE_MONITOR ZorTimetableOfMonitor(ZOR_MONITOR m)
{
  return reinterpret_cast<ZOR_TIMETABLE_MONITOR>(m);
}

inline ZOR_MONITOR ZorMonitorOfTimeGroupMonitor(ZOR_TIME_GROUP_MONITOR tgm)
{
  return &tgm->head;
}

inline ZOR_TIME_GROUP_MONITOR ZorTimeGroupMonitorOfMonitor(ZOR_MONITOR m)
{
  return reinterpret_cast<ZOR_TIME_GROUP_MONITOR>(m);
}

/* Evenness: the solution's handler, its partition handlers and their
   monitors (tag 20), one per partition and time */
ZOR_EVENNESS_HANDLER ZorEvennessHandlerMake(ZOR_SOLN soln);
void ZorEvennessHandlerDelete(ZOR_EVENNESS_HANDLER h);
ZOR_EVENNESS_HANDLER ZorEvennessHandlerCopyPhase1(ZOR_EVENNESS_HANDLER h);
void ZorEvennessHandlerCopyPhase2(ZOR_EVENNESS_HANDLER h);
void ZorEvennessHandlerAttachAllEvennessMonitors(ZOR_EVENNESS_HANDLER h);
void ZorEvennessHandlerDetachAllEvennessMonitors(
  ZOR_EVENNESS_HANDLER h); /* unreached */
void ZorEvennessHandleSetAllEvennessMonitorWeights(ZOR_EVENNESS_HANDLER h,
  zor_cost weight);
void ZorEvennessHandlerMonitorAttach(ZOR_EVENNESS_HANDLER h);
void ZorEvennessHandlerMonitorDetach(ZOR_EVENNESS_HANDLER h);
void ZorEvennessHandlerAddTask(ZOR_EVENNESS_HANDLER h, ZOR_TASK task,
  int assigned_time_index);
void ZorEvennessHandlerDeleteTask(ZOR_EVENNESS_HANDLER h, ZOR_TASK task,
  int assigned_time_index);
ZOR_EVENNESS_MONITOR ZorEvennessMonitorMake(ZOR_SOLN soln,
  ZOR_RESOURCE_GROUP partition, ZOR_TIME t);
void ZorEvennessMonitorAttachToSoln(ZOR_EVENNESS_MONITOR m);
void ZorEvennessMonitorDetachFromSoln(ZOR_EVENNESS_MONITOR m);
void ZorEvennessMonitorAddTask(ZOR_EVENNESS_MONITOR m);
void ZorEvennessMonitorDeleteTask(ZOR_EVENNESS_MONITOR m);
int ZorEvennessMonitorDeviation(ZOR_EVENNESS_MONITOR m);
char *ZorEvennessMonitorDeviationDescription(ZOR_EVENNESS_MONITOR m);
void ZorEvennessMonitorDelete(ZOR_EVENNESS_MONITOR m);
ZOR_EVENNESS_MONITOR ZorEvennessMonitorCopyPhase1(ZOR_EVENNESS_MONITOR m);
void ZorEvennessMonitorCopyPhase2(ZOR_EVENNESS_MONITOR m);
ZOR_MONITOR ZorMonitorOfEvennessMonitor(ZOR_EVENNESS_MONITOR m);
ZOR_EVENNESS_MONITOR ZorEvennessMonitorOfMonitor(ZOR_MONITOR m);

/* The solution as a monitor and as a group monitor. */
ZOR_MONITOR ZorSolnAsMonitor(ZOR_SOLN soln);
ZOR_GROUP_MONITOR ZorSolnAsGroupMonitor(ZOR_SOLN soln);

/* Initialises the group monitor part of gm (empty lists, no copy); used
   by ZorGroupMonitorMake and by the solution for itself. */
void ZorGroupMonitorInitFields(ZOR_GROUP_MONITOR gm, int sub_tag,
  const char *sub_tag_label);

/* Frees the group monitor part's arrays (not the record). */
void ZorGroupMonitorFreeFields(ZOR_GROUP_MONITOR gm);

/* Frees a monitor link record. */
void ZorMonitorLinkFree(ZOR_MONITOR_LINK link);

/* Parent links, common fields and debug helpers of every monitor kind */
void ZorMonitorAddParentLink(ZOR_MONITOR m, ZOR_MONITOR_LINK link);
void ZorMonitorDeleteParentLink(ZOR_MONITOR m, ZOR_MONITOR_LINK link);
bool ZorMonitorHasParentLink(ZOR_MONITOR m, ZOR_GROUP_MONITOR gm,
  ZOR_MONITOR_LINK *link);
void ZorMonitorDeleteAllParentMonitors(ZOR_MONITOR m);
void ZorMonitorInitCommonFields(ZOR_MONITOR m, ZOR_SOLN soln,
  zor_monitor_tag tag);
void ZorMonitorDebugWithTagBegin(ZOR_MONITOR m, const char *label, int indent,
  FILE *fp);
void ZorMonitorDebugBegin(ZOR_MONITOR m, int indent, FILE *fp);
void ZorMonitorDebugEnd(ZOR_MONITOR m, bool single_line, int indent, FILE *fp);

/* Cost and lower-bound changes reported to group monitors, and traces */
void ZorGroupMonitorChangeCost(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m,
  ZOR_MONITOR_LINK link, zor_cost old_cost, zor_cost new_cost);
void ZorGroupMonitorChangeLowerBound(ZOR_GROUP_MONITOR gm, zor_cost delta);
void ZorGroupMonitorBeginTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t);
void ZorGroupMonitorEndTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t);

void ZorTraceChangeCost(ZOR_TRACE t, ZOR_MONITOR m, zor_cost old_cost);

/* Starting and stopping the upkeep of a time group monitor's busy
   positions and idle count; done by the monitor itself as limit idle times
   dependents come and go. */
void ZorTimeGroupMonitorBeginIdleTimes(ZOR_TIME_GROUP_MONITOR tgm);
void ZorTimeGroupMonitorEndIdleTimes(ZOR_TIME_GROUP_MONITOR tgm);

/* Dispatch of the solution's events to the monitors the records hold:
   each passes the event to the handler of the monitor's kind */
void ZorMonitorAddMeet(ZOR_MONITOR m, ZOR_MEET meet);
void ZorMonitorDeleteMeet(ZOR_MONITOR m, ZOR_MEET meet);
void ZorMonitorSplitMeet(ZOR_MONITOR m, ZOR_MEET meet, ZOR_MEET new_meet);
void ZorMonitorMergeMeet(ZOR_MONITOR m, ZOR_MEET meet, ZOR_MEET other_meet);
void ZorMonitorAssignTime(ZOR_MONITOR m, ZOR_MEET meet,
  int assigned_time_index);
void ZorMonitorUnAssignTime(ZOR_MONITOR m, ZOR_MEET meet,
  int assigned_time_index);
void ZorMonitorAddTask(ZOR_MONITOR m, ZOR_TASK task);
void ZorMonitorDeleteTask(ZOR_MONITOR m, ZOR_TASK task);
void ZorMonitorSplitTask(ZOR_MONITOR m, ZOR_TASK task, ZOR_TASK new_task);
void ZorMonitorMergeTask(ZOR_MONITOR m, ZOR_TASK task, ZOR_TASK other_task);
void ZorMonitorAssignResource(ZOR_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r);
void ZorMonitorUnAssignResource(ZOR_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r);
void ZorMonitorTaskAssignTime(ZOR_MONITOR m, ZOR_TASK task,
  int assigned_time_index);
void ZorMonitorTaskUnAssignTime(ZOR_MONITOR m, ZOR_TASK task,
  int assigned_time_index);
void ZorMonitorAssignNonClash(ZOR_MONITOR m, int assigned_time_index);
void ZorMonitorUnAssignNonClash(ZOR_MONITOR m, int assigned_time_index);
void ZorMonitorFlush(ZOR_MONITOR m);
void ZorMonitorAddBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count);
void ZorMonitorDeleteBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count);
void ZorMonitorChangeBusyAndIdle(ZOR_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count);

/* The monitors of the event constraint kinds (tags 0 to 9): makers, called
   by ZorSolnMake, and the kind operations that the dispatch reaches. Each
   kind's record is private to its own file. */
ZOR_ASSIGN_RESOURCE_MONITOR ZorAssignResourceMonitorMake(
  ZOR_EVENT_RESOURCE_IN_SOLN ers, ZOR_ASSIGN_RESOURCE_CONSTRAINT c);
ZOR_PREFER_RESOURCES_MONITOR ZorPreferResourcesMonitorMake(
  ZOR_EVENT_RESOURCE_IN_SOLN ers, ZOR_PREFER_RESOURCES_CONSTRAINT c);
ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR ZorAvoidSplitAssignmentsMonitorMake(
  ZOR_SOLN soln, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i);
ZOR_ASSIGN_TIME_MONITOR ZorAssignTimeMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_ASSIGN_TIME_CONSTRAINT c);
ZOR_SPLIT_EVENTS_MONITOR ZorSplitEventsMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_SPLIT_EVENTS_CONSTRAINT c);
ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR ZorDistributeSplitEventsMonitorMake(
  ZOR_EVENT_IN_SOLN es, ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT c);
ZOR_PREFER_TIMES_MONITOR ZorPreferTimesMonitorMake(ZOR_EVENT_IN_SOLN es,
  ZOR_PREFER_TIMES_CONSTRAINT c);
ZOR_SPREAD_EVENTS_MONITOR ZorSpreadEventsMonitorMake(ZOR_SOLN soln,
  ZOR_SPREAD_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg);
ZOR_LINK_EVENTS_MONITOR ZorLinkEventsMonitorMake(ZOR_SOLN soln,
  ZOR_LINK_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg);
ZOR_ORDER_EVENTS_MONITOR ZorOrderEventsMonitorMake(ZOR_SOLN soln,
  ZOR_ORDER_EVENTS_CONSTRAINT c, ZOR_EVENT first, ZOR_EVENT second,
  int min_separation, int max_separation);

void ZorAssignResourceMonitorAttachToSoln(ZOR_ASSIGN_RESOURCE_MONITOR m);
void ZorAssignResourceMonitorDetachFromSoln(ZOR_ASSIGN_RESOURCE_MONITOR m);
void ZorAssignResourceMonitorDelete(ZOR_ASSIGN_RESOURCE_MONITOR m);
char *ZorAssignResourceMonitorDeviationDescription(
  ZOR_ASSIGN_RESOURCE_MONITOR m);
void ZorAssignResourceMonitorDebug(ZOR_ASSIGN_RESOURCE_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_ASSIGN_RESOURCE_MONITOR ZorAssignResourceMonitorCopyPhase1(
  ZOR_ASSIGN_RESOURCE_MONITOR m);
void ZorAssignResourceMonitorCopyPhase2(ZOR_ASSIGN_RESOURCE_MONITOR m);
void ZorAssignResourceMonitorAddTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task);
void ZorAssignResourceMonitorDeleteTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task);
void ZorAssignResourceMonitorSplitTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_TASK new_task);
void ZorAssignResourceMonitorMergeTask(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_TASK other);
void ZorAssignResourceMonitorAssignResource(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorAssignResourceMonitorUnAssignResource(ZOR_ASSIGN_RESOURCE_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorPreferResourcesMonitorAttachToSoln(ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorDetachFromSoln(ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorDelete(ZOR_PREFER_RESOURCES_MONITOR m);
char *ZorPreferResourcesMonitorDeviationDescription(
  ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorDebug(ZOR_PREFER_RESOURCES_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_PREFER_RESOURCES_MONITOR ZorPreferResourcesMonitorCopyPhase1(
  ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorCopyPhase2(ZOR_PREFER_RESOURCES_MONITOR m);
void ZorPreferResourcesMonitorAddTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task);
void ZorPreferResourcesMonitorDeleteTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task);
void ZorPreferResourcesMonitorSplitTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_TASK new_task);
void ZorPreferResourcesMonitorMergeTask(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_TASK other);
void ZorPreferResourcesMonitorAssignResource(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorPreferResourcesMonitorUnAssignResource(ZOR_PREFER_RESOURCES_MONITOR m,
  ZOR_TASK task, ZOR_RESOURCE r);
void ZorAvoidSplitAssignmentsMonitorAttachToSoln(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorDetachFromSoln(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorDelete(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
char *ZorAvoidSplitAssignmentsMonitorDeviationDescription(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorDebug(ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR ZorAvoidSplitAssignmentsMonitorCopyPhase1(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorCopyPhase2(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorAddTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task);
void ZorAvoidSplitAssignmentsMonitorDeleteTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task);
void ZorAvoidSplitAssignmentsMonitorSplitTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_TASK new_task);
void ZorAvoidSplitAssignmentsMonitorMergeTask(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_TASK other);
void ZorAvoidSplitAssignmentsMonitorAssignResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r);
void ZorAvoidSplitAssignmentsMonitorUnAssignResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m, ZOR_TASK task, ZOR_RESOURCE r);
void ZorAssignTimeMonitorAttachToSoln(ZOR_ASSIGN_TIME_MONITOR m);
void ZorAssignTimeMonitorDetachFromSoln(ZOR_ASSIGN_TIME_MONITOR m);
void ZorAssignTimeMonitorDelete(ZOR_ASSIGN_TIME_MONITOR m);
char *ZorAssignTimeMonitorDeviationDescription(ZOR_ASSIGN_TIME_MONITOR m);
void ZorAssignTimeMonitorDebug(ZOR_ASSIGN_TIME_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_ASSIGN_TIME_MONITOR ZorAssignTimeMonitorCopyPhase1(
  ZOR_ASSIGN_TIME_MONITOR m);
void ZorAssignTimeMonitorCopyPhase2(ZOR_ASSIGN_TIME_MONITOR m);
void ZorAssignTimeMonitorAddMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet);
void ZorAssignTimeMonitorDeleteMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet);
void ZorAssignTimeMonitorSplitMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorAssignTimeMonitorMergeMeet(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other);
void ZorAssignTimeMonitorAssignTime(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  int time_index);
void ZorAssignTimeMonitorUnAssignTime(ZOR_ASSIGN_TIME_MONITOR m, ZOR_MEET meet,
  int time_index);
void ZorSplitEventsMonitorAttachToSoln(ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorDetachFromSoln(ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorDelete(ZOR_SPLIT_EVENTS_MONITOR m);
char *ZorSplitEventsMonitorDeviationDescription(ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorDebug(ZOR_SPLIT_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_SPLIT_EVENTS_MONITOR ZorSplitEventsMonitorCopyPhase1(
  ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorCopyPhase2(ZOR_SPLIT_EVENTS_MONITOR m);
void ZorSplitEventsMonitorAddMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorSplitEventsMonitorDeleteMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorSplitEventsMonitorSplitMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorSplitEventsMonitorMergeMeet(ZOR_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other);
void ZorDistributeSplitEventsMonitorAttachToSoln(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeSplitEventsMonitorDetachFromSoln(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeSplitEventsMonitorDelete(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
char *ZorDistributeSplitEventsMonitorDeviationDescription(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeSplitEventsMonitorDebug(ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR ZorDistributeSplitEventsMonitorCopyPhase1(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeSplitEventsMonitorCopyPhase2(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m);
void ZorDistributeSplitEventsMonitorAddMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorDistributeSplitEventsMonitorDeleteMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorDistributeSplitEventsMonitorSplitMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet, ZOR_MEET new_meet);
void ZorDistributeSplitEventsMonitorMergeMeet(
  ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR m, ZOR_MEET meet, ZOR_MEET other);
void ZorPreferTimesMonitorAttachToSoln(ZOR_PREFER_TIMES_MONITOR m);
void ZorPreferTimesMonitorDetachFromSoln(ZOR_PREFER_TIMES_MONITOR m);
void ZorPreferTimesMonitorDelete(ZOR_PREFER_TIMES_MONITOR m);
char *ZorPreferTimesMonitorDeviationDescription(ZOR_PREFER_TIMES_MONITOR m);
void ZorPreferTimesMonitorDebug(ZOR_PREFER_TIMES_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_PREFER_TIMES_MONITOR ZorPreferTimesMonitorCopyPhase1(
  ZOR_PREFER_TIMES_MONITOR m);
void ZorPreferTimesMonitorCopyPhase2(ZOR_PREFER_TIMES_MONITOR m);
void ZorPreferTimesMonitorAddMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet);
void ZorPreferTimesMonitorDeleteMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet);
void ZorPreferTimesMonitorSplitMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorPreferTimesMonitorMergeMeet(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other);
void ZorPreferTimesMonitorAssignTime(ZOR_PREFER_TIMES_MONITOR m, ZOR_MEET meet,
  int time_index);
void ZorPreferTimesMonitorUnAssignTime(ZOR_PREFER_TIMES_MONITOR m,
  ZOR_MEET meet, int time_index);
void ZorSpreadEventsMonitorAttachToSoln(ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorDetachFromSoln(ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorDelete(ZOR_SPREAD_EVENTS_MONITOR m);
char *ZorSpreadEventsMonitorDeviationDescription(ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorDebug(ZOR_SPREAD_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_SPREAD_EVENTS_MONITOR ZorSpreadEventsMonitorCopyPhase1(
  ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorCopyPhase2(ZOR_SPREAD_EVENTS_MONITOR m);
void ZorSpreadEventsMonitorAddMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorSpreadEventsMonitorDeleteMeet(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet);
void ZorSpreadEventsMonitorSplitMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorSpreadEventsMonitorMergeMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other);
void ZorSpreadEventsMonitorAssignTime(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index);
void ZorSpreadEventsMonitorUnAssignTime(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index);
void ZorLinkEventsMonitorAttachToSoln(ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorDetachFromSoln(ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorDelete(ZOR_LINK_EVENTS_MONITOR m);
char *ZorLinkEventsMonitorDeviationDescription(ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorDebug(ZOR_LINK_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_LINK_EVENTS_MONITOR ZorLinkEventsMonitorCopyPhase1(
  ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorCopyPhase2(ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorAssignNonClash(ZOR_LINK_EVENTS_MONITOR m,
  int time_index);
void ZorLinkEventsMonitorUnAssignNonClash(ZOR_LINK_EVENTS_MONITOR m,
  int time_index);
void ZorLinkEventsMonitorFlush(ZOR_LINK_EVENTS_MONITOR m);
void ZorOrderEventsMonitorAttachToSoln(ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorDetachFromSoln(ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorDelete(ZOR_ORDER_EVENTS_MONITOR m);
char *ZorOrderEventsMonitorDeviationDescription(ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorDebug(ZOR_ORDER_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_ORDER_EVENTS_MONITOR ZorOrderEventsMonitorCopyPhase1(
  ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorCopyPhase2(ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorAddMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorOrderEventsMonitorDeleteMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet);
void ZorOrderEventsMonitorSplitMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorOrderEventsMonitorMergeMeet(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other);
void ZorOrderEventsMonitorAssignTime(ZOR_ORDER_EVENTS_MONITOR m, ZOR_MEET meet,
  int time_index);
void ZorOrderEventsMonitorUnAssignTime(ZOR_ORDER_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index);

/* The monitors of the resource constraint kinds (tags 10 to 15): makers,
   called by ZorSolnMake, and the kind operations that the dispatch, the
   resource record and the timetable reach. Each kind's record is private
   to its own file. */
ZOR_AVOID_CLASHES_MONITOR ZorAvoidClashesMonitorMake(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_AVOID_CLASHES_CONSTRAINT c);
ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR ZorAvoidUnavailableTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c);
ZOR_LIMIT_IDLE_TIMES_MONITOR ZorLimitIdleTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c);
ZOR_CLUSTER_BUSY_TIMES_MONITOR ZorClusterBusyTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c);
ZOR_LIMIT_BUSY_TIMES_MONITOR ZorLimitBusyTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c);
ZOR_LIMIT_WORKLOAD_MONITOR ZorLimitWorkloadMonitorMake(ZOR_RESOURCE_IN_SOLN rs,
  ZOR_LIMIT_WORKLOAD_CONSTRAINT c);

void ZorAvoidClashesMonitorAttachToSoln(ZOR_AVOID_CLASHES_MONITOR m);
void ZorAvoidClashesMonitorDetachFromSoln(ZOR_AVOID_CLASHES_MONITOR m);
void ZorAvoidClashesMonitorDelete(ZOR_AVOID_CLASHES_MONITOR m);
char *ZorAvoidClashesMonitorDeviationDescription(ZOR_AVOID_CLASHES_MONITOR m);
void ZorAvoidClashesMonitorDebug(ZOR_AVOID_CLASHES_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_AVOID_CLASHES_MONITOR ZorAvoidClashesMonitorCopyPhase1(
  ZOR_AVOID_CLASHES_MONITOR m);
void ZorAvoidClashesMonitorCopyPhase2(ZOR_AVOID_CLASHES_MONITOR m);
void ZorAvoidClashesMonitorChangeClashCount(ZOR_AVOID_CLASHES_MONITOR m,
  int old_count, int new_count);
void ZorAvoidClashesMonitorFlush(ZOR_AVOID_CLASHES_MONITOR m);

void ZorAvoidUnavailableTimesMonitorAttachToSoln(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
void ZorAvoidUnavailableTimesMonitorDetachFromSoln(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
void ZorAvoidUnavailableTimesMonitorDelete(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
char *ZorAvoidUnavailableTimesMonitorDeviationDescription(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
void ZorAvoidUnavailableTimesMonitorDebug(ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR ZorAvoidUnavailableTimesMonitorCopyPhase1(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
void ZorAvoidUnavailableTimesMonitorCopyPhase2(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m);
void ZorAvoidUnavailableTimesMonitorAddBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count);
void ZorAvoidUnavailableTimesMonitorDeleteBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int busy_count, int idle_count);
void ZorAvoidUnavailableTimesMonitorChangeBusyAndIdle(
  ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count);

void ZorLimitIdleTimesMonitorAttachToSoln(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
void ZorLimitIdleTimesMonitorDetachFromSoln(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
void ZorLimitIdleTimesMonitorDelete(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
char *ZorLimitIdleTimesMonitorDeviationDescription(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m);
void ZorLimitIdleTimesMonitorDebug(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_LIMIT_IDLE_TIMES_MONITOR ZorLimitIdleTimesMonitorCopyPhase1(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m);
void ZorLimitIdleTimesMonitorCopyPhase2(ZOR_LIMIT_IDLE_TIMES_MONITOR m);
void ZorLimitIdleTimesMonitorAddTimeGroupMonitor(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm);
void ZorLimitIdleTimesMonitorDeleteTimeGroupMonitor(
  ZOR_LIMIT_IDLE_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm);
void ZorLimitIdleTimesMonitorAddBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count);
void ZorLimitIdleTimesMonitorDeleteBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count);
void ZorLimitIdleTimesMonitorChangeBusyAndIdle(ZOR_LIMIT_IDLE_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int old_busy_count, int new_busy_count,
  int old_idle_count, int new_idle_count);

void ZorClusterBusyTimesMonitorAttachToSoln(ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
void ZorClusterBusyTimesMonitorDetachFromSoln(ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
void ZorClusterBusyTimesMonitorDelete(ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
char *ZorClusterBusyTimesMonitorDeviationDescription(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
void ZorClusterBusyTimesMonitorDebug(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_CLUSTER_BUSY_TIMES_MONITOR ZorClusterBusyTimesMonitorCopyPhase1(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
void ZorClusterBusyTimesMonitorCopyPhase2(ZOR_CLUSTER_BUSY_TIMES_MONITOR m);
void ZorClusterBusyTimesMonitorAddTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm);
void ZorClusterBusyTimesMonitorDeleteTimeGroupMonitor(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm);
void ZorClusterBusyTimesMonitorAddBusyAndIdle(ZOR_CLUSTER_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count);
void ZorClusterBusyTimesMonitorDeleteBusyAndIdle(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm, int busy_count,
  int idle_count);
void ZorClusterBusyTimesMonitorChangeBusyAndIdle(
  ZOR_CLUSTER_BUSY_TIMES_MONITOR m, ZOR_TIME_GROUP_MONITOR tgm,
  int old_busy_count, int new_busy_count, int old_idle_count,
  int new_idle_count);

void ZorLimitBusyTimesMonitorAttachToSoln(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorDetachFromSoln(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorDelete(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
char *ZorLimitBusyTimesMonitorDeviationDescription(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorDebug(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp);
ZOR_LIMIT_BUSY_TIMES_MONITOR ZorLimitBusyTimesMonitorCopyPhase1(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorCopyPhase2(ZOR_LIMIT_BUSY_TIMES_MONITOR m);
void ZorLimitBusyTimesMonitorAddBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count);
void ZorLimitBusyTimesMonitorDeleteBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count);
void ZorLimitBusyTimesMonitorChangeBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int old_busy_count, int new_busy_count,
  int old_idle_count, int new_idle_count);

void ZorLimitWorkloadMonitorAttachToSoln(ZOR_LIMIT_WORKLOAD_MONITOR m);
void ZorLimitWorkloadMonitorDetachFromSoln(ZOR_LIMIT_WORKLOAD_MONITOR m);
void ZorLimitWorkloadMonitorDelete(ZOR_LIMIT_WORKLOAD_MONITOR m);
char *ZorLimitWorkloadMonitorDeviationDescription(ZOR_LIMIT_WORKLOAD_MONITOR m);
void ZorLimitWorkloadMonitorDebug(ZOR_LIMIT_WORKLOAD_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_LIMIT_WORKLOAD_MONITOR ZorLimitWorkloadMonitorCopyPhase1(
  ZOR_LIMIT_WORKLOAD_MONITOR m);
void ZorLimitWorkloadMonitorCopyPhase2(ZOR_LIMIT_WORKLOAD_MONITOR m);
void ZorLimitWorkloadMonitorAssignResource(ZOR_LIMIT_WORKLOAD_MONITOR m,
  ZOR_TASK task);
void ZorLimitWorkloadMonitorUnAssignResource(ZOR_LIMIT_WORKLOAD_MONITOR m,
  ZOR_TASK task);

/* Fixed-zero-cost handlers, called by the event and event resource
   records' fix events */
void ZorAvoidSplitAssignmentsMonitorTaskAssignFix(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorAvoidSplitAssignmentsMonitorTaskAssignUnFix(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR m);
void ZorLinkEventsMonitorMeetAssignFix(ZOR_LINK_EVENTS_MONITOR m);
void ZorLinkEventsMonitorMeetAssignUnFix(ZOR_LINK_EVENTS_MONITOR m);
void ZorOrderEventsMonitorMeetAssignFix(ZOR_ORDER_EVENTS_MONITOR m);
void ZorOrderEventsMonitorMeetAssignUnFix(ZOR_ORDER_EVENTS_MONITOR m);

/* Timetable monitors: made by the resource and event records; their
   handlers and dependents */
ZOR_TIMETABLE_MONITOR ZorTimetableMonitorMake(ZOR_SOLN soln,
  ZOR_RESOURCE_IN_SOLN rs, ZOR_EVENT_IN_SOLN es);
void ZorTimetableMonitorAttachMonitor(ZOR_TIMETABLE_MONITOR tt, ZOR_MONITOR m);
void ZorTimetableMonitorDetachMonitor(ZOR_TIMETABLE_MONITOR tt, ZOR_MONITOR m);
void ZorTimetableMonitorAddMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet);
void ZorTimetableMonitorDeleteMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet);
void ZorTimetableMonitorSplitMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_MEET new_meet);
void ZorTimetableMonitorMergeMeet(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  ZOR_MEET other_meet);
void ZorTimetableMonitorAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index);
void ZorTimetableMonitorUnAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_MEET meet,
  int assigned_time_index);
void ZorTimetableMonitorSplitTask(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  ZOR_TASK new_task);
void ZorTimetableMonitorMergeTask(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  ZOR_TASK other_task);
void ZorTimetableMonitorTaskAssignTime(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task,
  int assigned_time_index);
void ZorTimetableMonitorTaskUnAssignTime(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TASK task, int assigned_time_index);
void ZorTimetableMonitorAssignResource(ZOR_TIMETABLE_MONITOR tt, ZOR_TASK task);
void ZorTimetableMonitorUnAssignResource(ZOR_TIMETABLE_MONITOR tt,
  ZOR_TASK task);
void ZorTimetableMonitorDelete(ZOR_TIMETABLE_MONITOR tt);

/* Time group monitors: their dependents and handlers */
void ZorTimeGroupMonitorAttachMonitor(ZOR_TIME_GROUP_MONITOR tgm,
  ZOR_MONITOR m);
void ZorTimeGroupMonitorDetachMonitor(ZOR_TIME_GROUP_MONITOR tgm,
  ZOR_MONITOR m);
void ZorTimeGroupMonitorAssignNonClash(ZOR_TIME_GROUP_MONITOR tgm,
  int assigned_time_index);
void ZorTimeGroupMonitorUnAssignNonClash(ZOR_TIME_GROUP_MONITOR tgm,
  int assigned_time_index);
void ZorTimeGroupMonitorFlush(ZOR_TIME_GROUP_MONITOR tgm);
void ZorTimeGroupMonitorDelete(ZOR_TIME_GROUP_MONITOR tgm);

#endif

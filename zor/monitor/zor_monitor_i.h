/*
 * zor_monitor_i.h - the records every monitor kind builds on.
 *
 * Every monitor record begins with a zor_monitor_rec (its first member),
 * so a handle of any kind converts to ZOR_MONITOR and back. A group
 * monitor adds its child links, defects and traces; the solution record
 * begins with a zor_group_monitor_rec, being the root group monitor.
 */
#ifndef ZOR_MONITOR_I_HEADER_FILE
#define ZOR_MONITOR_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

/* The common head of every monitor. */
struct zor_monitor_rec {
  ZOR_SOLN soln;                          /* owning solution               */
  uint8_t tag;                            /* a zor_monitor_tag             */
  bool attached;                          /* observing; false for groups   */
  int32_t soln_index;                     /* position in soln's monitors   */
  int32_t visit_num;                      /* for solvers                   */
  void *back;                             /* caller's pointer              */
  MArray(ZOR_MONITOR_LINK) parent_links;  /* one per parent, link order    */
  zor_cost cost;                          /* current cost, >= 0            */
  zor_cost lower_bound;                   /* cost never goes below this    */
};

/* One parent-child pair of the monitor graph. */
struct zor_monitor_link_rec {
  ZOR_GROUP_MONITOR parent;
  ZOR_MONITOR child;
  int32_t child_pos;                      /* in parent's child links       */
  int32_t defect_pos;                     /* in parent's defects, or -1    */
  int32_t parent_pos;                     /* in child's parent links       */
  ZOR_MONITOR_LINK copy;                  /* while a copy is being made    */
};

/* A group monitor: the sum of its children's costs. */
struct zor_group_monitor_rec {
  struct zor_monitor_rec head;
  MArray(ZOR_MONITOR_LINK) child_links;   /* in order of adding            */
  MArray(ZOR_MONITOR_LINK) defect_links;  /* children of non-zero cost     */
  MArray(ZOR_TRACE) traces;               /* active traces, in begin order */
  int32_t sub_tag;
  const char *sub_tag_label;              /* the caller's text, not copied */
  ZOR_GROUP_MONITOR copy;                 /* while a copy is being made    */
};

/* A record of which children of one group monitor changed cost. */
struct zor_trace_rec {
  ZOR_GROUP_MONITOR gm;
  zor_cost init_cost;                     /* gm's cost when tracing began  */
  bool active;
  MArray(ZOR_MONITOR) monitors;           /* in order of first change      */
  MArray(zor_cost) init_costs;            /* each one's cost before it     */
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
void ZorMonitorDebugWithTagBegin(ZOR_MONITOR m, const char *label,
  int indent, FILE *fp);
void ZorMonitorDebugBegin(ZOR_MONITOR m, int indent, FILE *fp);
void ZorMonitorDebugEnd(ZOR_MONITOR m, bool single_line, int indent,
  FILE *fp);

/* Cost and lower-bound changes reported to group monitors, and traces */
void ZorGroupMonitorChangeCost(ZOR_GROUP_MONITOR gm, ZOR_MONITOR m,
  ZOR_MONITOR_LINK link, zor_cost old_cost, zor_cost new_cost);
void ZorGroupMonitorChangeLowerBound(ZOR_GROUP_MONITOR gm, zor_cost delta);
void ZorGroupMonitorBeginTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t);
void ZorGroupMonitorEndTrace(ZOR_GROUP_MONITOR gm, ZOR_TRACE t);

void ZorTraceChangeCost(ZOR_TRACE t, ZOR_MONITOR m, zor_cost old_cost);


#endif

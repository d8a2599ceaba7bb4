/*
 * zor_spread_events_monitor.cpp - spread events monitors: for one event
 * group, how far the number of the group's meets starting in each limited
 * time group of the constraint's time spread lies outside its limits.
 *
 * The monitor keeps one entry per limited time group (its incidences:
 * the watched meets starting at its times) and, per time of the instance,
 * the entries whose time group holds that time, so a meet's assignment
 * costs one step per limited time group containing its start. A meet
 * counts once, whatever its duration. The monitor is registered with the
 * record of every event of the group and, while attached, hears of their
 * meets and times; an event named twice in the group is heard twice.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

typedef struct zor_spread_time_group_rec *ZOR_SPREAD_TIME_GROUP;

/* One limited time group, shared by the monitor's list and the time
   entries of its times. */
struct zor_spread_time_group_rec {
  ZOR_TIME_GROUP time_group;
  int32_t minimum, maximum;
  int32_t incidences;         /* meets starting in it      */
  ZOR_SPREAD_TIME_GROUP copy; /* while a copy is made      */
};

/* One time: the entries whose time group holds it, in the spread's
   order. The time entries live in the monitor's array, one per time. */
struct zor_spread_time_rec {
  ZOR_TIME time;
  MArray(ZOR_SPREAD_TIME_GROUP) time_groups;
};

struct zor_spread_events_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_SPREAD_EVENTS_CONSTRAINT constraint;
  ZOR_EVENT_GROUP event_group;
  MArray(struct zor_spread_time_rec) times;  /* by time index             */
  MArray(ZOR_SPREAD_TIME_GROUP) time_groups; /* in the spread's order     */
  int32_t deviation;
  ZOR_SPREAD_EVENTS_MONITOR copy; /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_SPREAD_EVENTS_MONITOR m)
{
  return &m->head;
}

static ZOR_EVENT_IN_SOLN ZorSpreadEventsMonitorRecord(
  ZOR_SPREAD_EVENTS_MONITOR m, int i)
{
  return ZorSolnEventInSoln(m->head.soln,
    ZorEventIndex(ZorEventGroupEvent(m->event_group, i)));
}

ZOR_SPREAD_EVENTS_MONITOR ZorSpreadEventsMonitorMake(ZOR_SOLN soln,
  ZOR_SPREAD_EVENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg)
{
  ZOR_SPREAD_EVENTS_MONITOR m;
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_TIME_SPREAD ts;
  ZOR_LIMITED_TIME_GROUP ltg;
  ZOR_SPREAD_TIME_GROUP stg;
  struct zor_spread_time_rec st;
  int i, j;
  m = (ZOR_SPREAD_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorSpreadEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_SPREAD_EVENTS_MONITOR_TAG);
  m->constraint = c;
  m->event_group = eg;
  MArrayInit(m->times);
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
  {
    st.time = ZorInstanceTime(ins, i);
    MArrayInit(st.time_groups);
    MArrayAddLast(m->times, st);
  }
  MArrayInit(m->time_groups);
  ts = ZorSpreadEventsConstraintTimeSpread(c);
  for( i = 0; i < ZorTimeSpreadLimitedTimeGroupCount(ts); i++ )
  {
    ltg = ZorTimeSpreadLimitedTimeGroup(ts, i);
    stg = (ZOR_SPREAD_TIME_GROUP) malloc(sizeof(*stg));
    MAssert(stg != NULL, "ZorSpreadEventsMonitorMake: out of memory");
    stg->time_group = ZorLimitedTimeGroupTimeGroup(ltg);
    stg->minimum = ZorLimitedTimeGroupMinimum(ltg);
    stg->maximum = ZorLimitedTimeGroupMaximum(ltg);
    stg->incidences = 0;
    stg->copy = NULL;
    MArrayAddLast(m->time_groups, stg);
    for( j = 0; j < ZorTimeGroupTimeCount(stg->time_group); j++ )
      MArrayAddLast(
        MArrayGet(m->times, ZorTimeIndex(ZorTimeGroupTime(stg->time_group, j)))
          .time_groups,
        stg);
  }
  m->deviation = 0;
  m->copy = NULL;
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    ZorEventInSolnAddMonitor(ZorSpreadEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  return m;
}

ZOR_SPREAD_EVENTS_CONSTRAINT ZorSpreadEventsMonitorConstraint(
  ZOR_SPREAD_EVENTS_MONITOR m)
{
  return m->constraint;
}

ZOR_EVENT_GROUP ZorSpreadEventsMonitorEventGroup(ZOR_SPREAD_EVENTS_MONITOR m)
{
  return m->event_group;
}

int ZorSpreadEventsMonitorTimeGroupCount(ZOR_SPREAD_EVENTS_MONITOR m)
{
  return MArraySize(m->time_groups);
}

void ZorSpreadEventsMonitorTimeGroup(ZOR_SPREAD_EVENTS_MONITOR m, int i,
  ZOR_TIME_GROUP *tg, int *minimum, int *maximum, int *incidences)
{
  ZOR_SPREAD_TIME_GROUP stg = MArrayGet(m->time_groups, i);
  *tg = stg->time_group;
  *minimum = stg->minimum;
  *maximum = stg->maximum;
  *incidences = stg->incidences;
}

int ZorSpreadEventsMonitorDeviation(ZOR_SPREAD_EVENTS_MONITOR m)
{
  return m->deviation;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

static void ZorSpreadEventsMonitorSetCost(ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorFromSpreadEventsConstraint(m->constraint),
      m->deviation));
}

/* With no meet counted every time group lacks its minimum, even when the
   group has no events at all. */
void ZorSpreadEventsMonitorAttachToSoln(ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_TIME_GROUP stg;
  int i;
  m->head.attached = true;
  m->deviation = 0;
  MArrayForEach(m->time_groups, stg, i)
  {
    stg->incidences = 0;
    if( stg->minimum > 0 )
      m->deviation += stg->minimum;
  }
  if( m->deviation != 0 )
    ZorSpreadEventsMonitorSetCost(m);
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnAttachMonitor(ZorSpreadEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
}

void ZorSpreadEventsMonitorDetachFromSoln(ZOR_SPREAD_EVENTS_MONITOR m)
{
  int i;
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnDetachMonitor(ZorSpreadEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  ZorMonitorChangeCost(ZorAsMonitor(m), 0);
  m->head.attached = false;
}

void ZorSpreadEventsMonitorDelete(ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_TIME_GROUP stg;
  int i;
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnDeleteMonitor(ZorSpreadEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  for( i = 0; i < MArraySize(m->times); i++ )
    MArrayFree(MArrayGet(m->times, i).time_groups);
  MArrayFree(m->times);
  MArrayForEach(m->time_groups, stg, i)
    free(stg);
  MArrayFree(m->time_groups);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Meet and time events                                                     */
/*                                                                           */
/*****************************************************************************/

/* Each step adds the change of both terms of its time group, which
   matters only when a minimum lies above its maximum. */
void ZorSpreadEventsMonitorAssignTime(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index)
{
  ZOR_SPREAD_TIME_GROUP stg;
  int i, change = 0;
  MArrayForEach(MArrayGet(m->times, time_index).time_groups, stg, i)
  {
    stg->incidences++;
    if( stg->incidences <= stg->minimum )
      change--;
    if( stg->incidences > stg->maximum )
      change++;
  }
  if( change != 0 )
  {
    m->deviation += change;
    ZorSpreadEventsMonitorSetCost(m);
  }
}

void ZorSpreadEventsMonitorUnAssignTime(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet, int time_index)
{
  ZOR_SPREAD_TIME_GROUP stg;
  int i, change = 0;
  MArrayForEach(MArrayGet(m->times, time_index).time_groups, stg, i)
  {
    stg->incidences--;
    if( stg->incidences < stg->minimum )
      change++;
    if( stg->incidences >= stg->maximum )
      change--;
  }
  if( change != 0 )
  {
    m->deviation += change;
    ZorSpreadEventsMonitorSetCost(m);
  }
}

void ZorSpreadEventsMonitorAddMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet)
{
  int t = ZorMeetAssignedTimeIndex(meet);
  if( t != -1 )
    ZorSpreadEventsMonitorAssignTime(m, meet, t);
}

void ZorSpreadEventsMonitorDeleteMeet(ZOR_SPREAD_EVENTS_MONITOR m,
  ZOR_MEET meet)
{
  int t = ZorMeetAssignedTimeIndex(meet);
  if( t != -1 )
    ZorSpreadEventsMonitorUnAssignTime(m, meet, t);
}

/* Told after the split: the new meet starts at a time of its own. */
void ZorSpreadEventsMonitorSplitMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  ZorSpreadEventsMonitorAddMeet(m, new_meet);
}

void ZorSpreadEventsMonitorMergeMeet(ZOR_SPREAD_EVENTS_MONITOR m, ZOR_MEET meet,
  ZOR_MEET other)
{
  ZorSpreadEventsMonitorDeleteMeet(m, other);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

char *ZorSpreadEventsMonitorDeviationDescription(ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_TIME_GROUP stg;
  MString ms;
  const char *name;
  int i, count;
  MStringInit(ms);
  if( m->deviation == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  MStringPrintf(ms, 30, "%d: ", m->deviation);
  count = 0;
  MArrayForEach(m->time_groups, stg, i)
  {
    name = ZorTimeGroupName(stg->time_group);
    if( name == NULL )
      name = "?";
    if( stg->incidences < stg->minimum )
    {
      if( count++ > 0 )
        MStringAddString(ms, "; ");
      MStringPrintf(ms, 40 + strlen(name), "%d too few in %s",
        stg->minimum - stg->incidences, name);
    }
    else if( stg->incidences > stg->maximum )
    {
      if( count++ > 0 )
        MStringAddString(ms, "; ");
      MStringPrintf(ms, 40 + strlen(name), "%d too many in %s",
        stg->incidences - stg->maximum, name);
    }
  }
  return MStringVal(ms);
}

void ZorSpreadEventsMonitorDebug(ZOR_SPREAD_EVENTS_MONITOR m, int verbosity,
  int indent, FILE *fp)
{
  const char *id;
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorEventGroupId(m->event_group);
  fprintf(fp, " %s", id != NULL ? id : "-");
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

/* A time group entry shared by several times has one copy. */
static ZOR_SPREAD_TIME_GROUP ZorSpreadTimeGroupCopyPhase1(
  ZOR_SPREAD_TIME_GROUP stg)
{
  ZOR_SPREAD_TIME_GROUP copy;
  if( stg->copy != NULL )
    return stg->copy;
  copy = (ZOR_SPREAD_TIME_GROUP) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorSpreadTimeGroupCopyPhase1: out of memory");
  stg->copy = copy;
  copy->time_group = stg->time_group;
  copy->minimum = stg->minimum;
  copy->maximum = stg->maximum;
  copy->incidences = stg->incidences;
  copy->copy = NULL;
  return copy;
}

ZOR_SPREAD_EVENTS_MONITOR ZorSpreadEventsMonitorCopyPhase1(
  ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_EVENTS_MONITOR copy;
  ZOR_SPREAD_TIME_GROUP stg;
  struct zor_spread_time_rec st;
  int i, j;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_SPREAD_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorSpreadEventsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  MArrayInit(copy->times);
  MArrayInit(copy->time_groups);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->constraint = m->constraint;
  copy->event_group = m->event_group;
  MArrayForEach(m->time_groups, stg, i)
    MArrayAddLast(copy->time_groups, ZorSpreadTimeGroupCopyPhase1(stg));
  for( i = 0; i < MArraySize(m->times); i++ )
  {
    st.time = MArrayGet(m->times, i).time;
    MArrayInit(st.time_groups);
    MArrayForEach(MArrayGet(m->times, i).time_groups, stg, j)
      MArrayAddLast(st.time_groups, ZorSpreadTimeGroupCopyPhase1(stg));
    MArrayAddLast(copy->times, st);
  }
  copy->deviation = m->deviation;
  return copy;
}

void ZorSpreadEventsMonitorCopyPhase2(ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_TIME_GROUP stg;
  int i;
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  MArrayForEach(m->time_groups, stg, i)
    stg->copy = NULL;
}

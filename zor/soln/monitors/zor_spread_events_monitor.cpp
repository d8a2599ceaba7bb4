/*
 * zor_spread_events_monitor.cpp - spread events monitors: for one event
 * group, how far the number of the group's meets starting in each limited
 * time group of the constraint's time spread lies outside its limits.
 *
 * The monitor keeps one entry per limited time group (its incidences:
 * the watched meets starting at its times), all in one array, and, per
 * time of the instance, the places of the entries whose time group holds
 * that time, all in one table, so a meet's assignment costs one step per
 * limited time group containing its start, over a few cache lines. A meet
 * counts once, whatever its duration. The monitor is registered with the
 * record of every event of the group and, while attached, hears of their
 * meets and times; an event named twice in the group is heard twice.
 */
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

typedef struct zor_spread_time_group_rec *ZOR_SPREAD_TIME_GROUP;

/* One limited time group: an entry of the monitor's array. */
struct zor_spread_time_group_rec {
  ZOR_TIME_GROUP time_group;
  int32_t minimum, maximum;
  int32_t incidences; /* meets starting in it      */
};

/* The time table: for each time t, entries time_table[t] up to
   time_table[t + 1] of the same table are the places in time_groups of
   the entries whose time group holds t, in the spread's order; the first
   time_count + 1 entries are those bounds. */
struct zor_spread_events_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_SPREAD_EVENTS_CONSTRAINT constraint;
  ZOR_EVENT_GROUP event_group;
  int32_t time_count;
  MArray(int32_t) time_table; /* by time index, as above */
  MArray(struct zor_spread_time_group_rec) time_groups; /* spread's order */
  int32_t deviation;
  ZOR_SPREAD_EVENTS_MONITOR copy; /* while a copy is made */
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
  int32_t *table;
  int i, j, t, total, count;
  m = (ZOR_SPREAD_EVENTS_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorSpreadEventsMonitorMake: out of memory");
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_SPREAD_EVENTS_MONITOR_TAG);
  m->constraint = c;
  m->event_group = eg;
  ts = ZorSpreadEventsConstraintTimeSpread(c);
  m->time_count = ZorInstanceTimeCount(ins);
  MArrayInit(m->time_groups);
  total = 0;
  for( i = 0; i < ZorTimeSpreadLimitedTimeGroupCount(ts); i++ )
  {
    ltg = ZorTimeSpreadLimitedTimeGroup(ts, i);
    MArrayAddLast(m->time_groups,
      zor_spread_time_group_rec{ZorLimitedTimeGroupTimeGroup(ltg),
        ZorLimitedTimeGroupMinimum(ltg), ZorLimitedTimeGroupMaximum(ltg), 0});
    total += ZorTimeGroupTimeCount(ZorLimitedTimeGroupTimeGroup(ltg));
  }
  count = MArraySize(m->time_groups);

  /* the time table: count each time's entries, turn the counts into
     bounds, then fill each time's entries in the spread's order */
  MArrayInit(m->time_table);
  MArrayFill(m->time_table, m->time_count + 1 + total, 0);
  table = m->time_table.items;
  for( i = 0; i < count; i++ )
  {
    stg = &MArrayGet(m->time_groups, i);
    for( j = 0; j < ZorTimeGroupTimeCount(stg->time_group); j++ )
      table[ZorTimeIndex(ZorTimeGroupTime(stg->time_group, j)) + 1]++;
  }
  table[0] = m->time_count + 1;
  for( t = 0; t < m->time_count; t++ )
    table[t + 1] += table[t];
  for( i = 0; i < count; i++ )
  {
    stg = &MArrayGet(m->time_groups, i);
    for( j = 0; j < ZorTimeGroupTimeCount(stg->time_group); j++ )
      table[table[ZorTimeIndex(ZorTimeGroupTime(stg->time_group, j))]++] = i;
  }
  /* filling moved each time's start to the next time's: move them back */
  for( t = m->time_count; t > 0; t-- )
    table[t] = table[t - 1];
  table[0] = m->time_count + 1;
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
  ZOR_SPREAD_TIME_GROUP stg;
  MAssert(i >= 0 && i < MArraySize(m->time_groups),
    "ZorSpreadEventsMonitorTimeGroup: i out of range");
  stg = &MArrayGet(m->time_groups, i);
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
  for( i = 0; i < MArraySize(m->time_groups); i++ )
  {
    stg = &MArrayGet(m->time_groups, i);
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
  int i;
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  for( i = 0; i < ZorEventGroupEventCount(m->event_group); i++ )
    ZorEventInSolnDeleteMonitor(ZorSpreadEventsMonitorRecord(m, i),
      ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  MArrayFree(m->head.parent_links);
  MArrayFree(m->time_table);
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
  const int32_t *table = m->time_table.items;
  int i, change = 0;
  MAssert(time_index >= 0 && time_index < m->time_count,
    "ZorSpreadEventsMonitorAssignTime: time_index out of range");
  for( i = table[time_index]; i < table[time_index + 1]; i++ )
  {
    stg = &MArrayGet(m->time_groups, table[i]);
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
  const int32_t *table = m->time_table.items;
  int i, change = 0;
  MAssert(time_index >= 0 && time_index < m->time_count,
    "ZorSpreadEventsMonitorUnAssignTime: time_index out of range");
  for( i = table[time_index]; i < table[time_index + 1]; i++ )
  {
    stg = &MArrayGet(m->time_groups, table[i]);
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
  for( i = 0; i < MArraySize(m->time_groups); i++ )
  {
    stg = &MArrayGet(m->time_groups, i);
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

ZOR_SPREAD_EVENTS_MONITOR ZorSpreadEventsMonitorCopyPhase1(
  ZOR_SPREAD_EVENTS_MONITOR m)
{
  ZOR_SPREAD_EVENTS_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_SPREAD_EVENTS_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorSpreadEventsMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->constraint = m->constraint;
  copy->event_group = m->event_group;
  copy->time_count = m->time_count;
  MArrayInit(copy->time_table);
  MArrayAppend(copy->time_table, m->time_table);
  MArrayInit(copy->time_groups);
  MArrayAppend(copy->time_groups, m->time_groups);
  copy->deviation = m->deviation;
  return copy;
}

void ZorSpreadEventsMonitorCopyPhase2(ZOR_SPREAD_EVENTS_MONITOR m)
{
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
}

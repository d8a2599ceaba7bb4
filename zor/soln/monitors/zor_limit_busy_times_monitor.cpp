/*
 * zor_limit_busy_times_monitor.cpp - limit busy times monitors: for one
 * resource, the sum over the constraint's time groups in which the
 * resource is busy of how far the busy count lies outside the limits.
 * Groups whose busy count is above the ceiling count nothing.
 *
 * Each time group has a time group monitor in the resource's timetable
 * that passes on its busy count. The defective groups (those that count)
 * are kept in a list with their busy counts, so that repairs reach them
 * directly. A constraint that lists one set of times twice reaches the
 * monitor twice through one shared time group monitor; each listing
 * counts, and the group then stands in the list once per defective
 * listing.
 */
#include <climits>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

// Per-resource record. head holds the fields shared with the other monitors; the rest is the
// running total, the limits, the ceiling and the list of defective entries.
struct zor_limit_busy_times_monitor_rec {
  struct zor_monitor_rec head;
  int32_t deviation;     /* total last flushed        */
  int32_t current_total; /* total deviation so far    */
  ZOR_RESOURCE_IN_SOLN resource_in_soln;
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT constraint;
  int32_t minimum;
  int32_t maximum;
  // INT_MAX means no ceiling; ZorLimitBusyTimesMonitorSetCeiling changes it.
  int32_t ceiling;
  MArray(ZOR_TIME_GROUP) defective_tgs;  /* in order of becoming so   */
  // Index i of both arrays is one entry; every add and delete touches both at the same position.
  MArray(int32_t) defective_busy_counts; /* parallel to the former    */
  ZOR_LIMIT_BUSY_TIMES_MONITOR copy;     /* while a copy is made      */
};

static ZOR_MONITOR ZorAsMonitor(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return &m->head;
}

static ZOR_CONSTRAINT ZorConstraintOf(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return ZorFromLimitBusyTimesConstraint(m->constraint);
}

/* The deviation of one group with busy count b. */
static int ZorLimitBusyTimesDev(ZOR_LIMIT_BUSY_TIMES_MONITOR m, int b)
{
  // With minimum 2, maximum 4 and ceiling 6: b=1 gives 1, b=3 gives 0, b=5 gives 1, and b=7 gives
  // 0 because it is above the ceiling. A group with no busy time never counts, even when the
  // minimum is positive.
  if( b <= 0 || b > m->ceiling )
    return 0;
  else if( b < m->minimum )
    return m->minimum - b;
  else if( b > m->maximum )
    return b - m->maximum;
  else
    return 0;
}

/* The lower bound holds only when the resource cannot clash: the
   preassigned events that must be timetabled then fill at least b times of
   the constraint's domain, of which the groups allow k. */
ZOR_LIMIT_BUSY_TIMES_MONITOR ZorLimitBusyTimesMonitorMake(
  ZOR_RESOURCE_IN_SOLN rs, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT c)
{
  ZOR_LIMIT_BUSY_TIMES_MONITOR m;
  ZOR_SOLN soln;
  ZOR_RESOURCE r;
  zor_cost cw;
  int b, k;
  m = (ZOR_LIMIT_BUSY_TIMES_MONITOR) malloc(sizeof(*m));
  MAssert(m != NULL, "ZorLimitBusyTimesMonitorMake: out of memory");
  soln = ZorResourceInSolnSoln(rs);
  ZorMonitorInitCommonFields(ZorAsMonitor(m), soln,
    ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG);
  // Unlike the cluster monitor, this one starts at 0, since an unbusy group counts nothing.
  m->deviation = 0;
  m->current_total = 0;
  m->resource_in_soln = rs;
  m->constraint = c;
  m->minimum = ZorLimitBusyTimesConstraintMinimum(c);
  m->maximum = ZorLimitBusyTimesConstraintMaximum(c);
  // With INT_MAX, the ceiling test in ZorLimitBusyTimesDev can never hold.
  m->ceiling = INT_MAX;
  MArrayInit(m->defective_tgs);
  MArrayInit(m->defective_busy_counts);
  m->copy = NULL;
  ZorResourceInSolnAddMonitor(rs, ZorAsMonitor(m));
  r = ZorResourceInSolnResource(rs);
  cw = ZorConstraintCombinedWeight(ZorConstraintOf(m));
  if( ZorResourceHasAvoidClashesConstraint(r, cw) )
  {
    // E.g. a preassigned duration of 30, a domain of 20 times and an instance of 40 times gives b
    // = 30 + 20 - 40 = 10. A maximum of 2 over 3 groups gives k = 6, so the lower bound is the
    // cost of 4.
    b = ZorResourcePreassignedEventsDuration(r, cw) +
      ZorTimeGroupTimeCount(ZorLimitBusyTimesConstraintDomain(c)) -
      ZorInstanceTimeCount(ZorSolnInstance(soln));
    k = m->maximum * ZorLimitBusyTimesConstraintTimeGroupCount(c);
    // When b is not above k, the lower bound is left as ZorMonitorInitCommonFields set it.
    if( b > k )
      m->head.lower_bound = ZorConstraintCost(ZorConstraintOf(m), b - k);
  }
  return m;
}

ZOR_LIMIT_BUSY_TIMES_CONSTRAINT ZorLimitBusyTimesMonitorConstraint(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return m->constraint;
}

ZOR_RESOURCE ZorLimitBusyTimesMonitorResource(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return ZorResourceInSolnResource(m->resource_in_soln);
}

ZOR_RESOURCE_IN_SOLN ZorLimitBusyTimesMonitorResourceInSoln(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return m->resource_in_soln;
}

int ZorLimitBusyTimesMonitorDeviation(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return m->deviation;
}

int ZorLimitBusyTimesMonitorCeiling(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return m->ceiling;
}

int ZorLimitBusyTimesMonitorDefectiveTimeGroupCount(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  return MArraySize(m->defective_tgs);
}

// i is not checked here and indexes both arrays. The minimum and maximum returned are the
// monitor's own, the same for every entry.
void ZorLimitBusyTimesMonitorDefectiveTimeGroup(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int i, ZOR_TIME_GROUP *tg, int *busy_count, int *minimum, int *maximum)
{
  *tg = MArrayGet(m->defective_tgs, i);
  *busy_count = MArrayGet(m->defective_busy_counts, i);
  *minimum = m->minimum;
  *maximum = m->maximum;
}

/* Every count is withdrawn under the old ceiling and replayed under the
   new one. */
void ZorLimitBusyTimesMonitorSetCeiling(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int ceiling)
{
  // A ceiling of 0 is allowed; with it, every group with a busy time lies above the ceiling and
  // nothing counts.
  MAssert(ceiling >= 0, "ZorLimitBusyTimesMonitorSetCeiling: negative ceiling");
  if( m->head.attached )
  {
    // The ceiling changes between the detach and the attach. Changed earlier, the withdrawals
    // would compute deviations under the new ceiling, which would not match the totals and entries
    // added under the old one.
    ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
    m->ceiling = ceiling;
    ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  }
  else
    m->ceiling = ceiling;
}

/*****************************************************************************/
/*                                                                           */
/*  Attaching, detaching and deleting                                        */
/*                                                                           */
/*****************************************************************************/

void ZorLimitBusyTimesMonitorAttachToSoln(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  m->head.attached = true;
  // No cost is charged here, unlike the cluster monitor: the total is 0, and busy counts arrive
  // through the handlers below.
  ZorResourceInSolnAttachMonitor(m->resource_in_soln, ZorAsMonitor(m));
}

void ZorLimitBusyTimesMonitorDetachFromSoln(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  // The cost is not reset here; the withdrawn counts bring current_total, and through Flush the
  // cost, back down.
  ZorResourceInSolnDetachMonitor(m->resource_in_soln, ZorAsMonitor(m));
  m->head.attached = false;
}

void ZorLimitBusyTimesMonitorDelete(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  if( m->head.attached )
    ZorMonitorDetachFromSoln(ZorAsMonitor(m));
  ZorMonitorDeleteAllParentMonitors(ZorAsMonitor(m));
  ZorResourceInSolnDeleteMonitor(m->resource_in_soln, ZorAsMonitor(m));
  ZorSolnDeleteMonitor(m->head.soln, ZorAsMonitor(m));
  // The entries' time groups are not freed, only the two arrays.
  MArrayFree(m->defective_tgs);
  MArrayFree(m->defective_busy_counts);
  MArrayFree(m->head.parent_links);
  free(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Defective time groups                                                    */
/*                                                                           */
/*****************************************************************************/

/* The number of the constraint's time groups holding the times of tg. */
static int ZorLimitBusyTimesListings(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg)
{
  int i, count = 0;
  // Listings are compared with ZorTimeGroupEqual, so two listings of the same times count 2, while
  // Entries compares pointers.
  for( i = 0; i < ZorLimitBusyTimesConstraintTimeGroupCount(m->constraint);
       i++ )
    if( ZorTimeGroupEqual(
          ZorLimitBusyTimesConstraintTimeGroup(m->constraint, i), tg) )
      count++;
  return count;
}

static int ZorLimitBusyTimesEntries(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg)
{
  ZOR_TIME_GROUP tg2;
  int i, count = 0;
  // Pointer comparison is enough here, because the shared time group monitor passes the same tg
  // for every listing of those times.
  MArrayForEach(m->defective_tgs, tg2, i)
    if( tg2 == tg )
      count++;
  return count;
}

/* Appends tg with busy count busy; fatal when every listing of tg already
   has an entry. */
static void ZorLimitBusyTimesAddDefect(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg, int busy, const char *msg)
{
  // E.g. with times listed twice and both listings defective, the first add passes with 0 < 2 and
  // the second with 1 < 2; a third would find 2 < 2 false and be fatal.
  MAssert(ZorLimitBusyTimesEntries(m, tg) < ZorLimitBusyTimesListings(m, tg),
    "%s", msg);
  MArrayAddLast(m->defective_tgs, tg);
  MArrayAddLast(m->defective_busy_counts, busy);
}

/* The position of the first entry of tg whose recorded busy count is
   busy, or -1. */
static int ZorLimitBusyTimesFindDefect(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg, int busy)
{
  int i;
  // Entries with the same group and busy count can stand in for one another, so taking the first
  // match is enough.
  for( i = 0; i < MArraySize(m->defective_tgs); i++ )
    if( MArrayGet(m->defective_tgs, i) == tg &&
      MArrayGet(m->defective_busy_counts, i) == busy )
      return i;
  return -1;
}

static void ZorLimitBusyTimesDeleteDefect(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg, int busy, const char *msg)
{
  int pos = ZorLimitBusyTimesFindDefect(m, tg, busy);
  MAssert(pos >= 0, "%s", msg);
  // Shifting keeps the remaining entries in the order they became defective, with both arrays
  // still in step.
  MArrayDeleteAndShift(m->defective_tgs, pos);
  MArrayDeleteAndShift(m->defective_busy_counts, pos);
}

static void ZorLimitBusyTimesChangeDefect(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP tg, int old_busy, int new_busy, const char *msg)
{
  int pos = ZorLimitBusyTimesFindDefect(m, tg, old_busy);
  MAssert(pos >= 0, "%s", msg);
  // Only the recorded count changes; the entry keeps its position.
  MArrayPut(m->defective_busy_counts, pos, new_busy);
}

/*****************************************************************************/
/*                                                                           */
/*  Busy counts                                                              */
/*                                                                           */
/*****************************************************************************/

static void ZorLimitBusyTimesMonitorFlush(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  // The cost is charged on every call, without comparing it to the old deviation.
  ZorMonitorChangeCost(ZorAsMonitor(m),
    ZorConstraintCost(ZorConstraintOf(m), m->current_total));
  m->deviation = m->current_total;
}

void ZorLimitBusyTimesMonitorAddBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count)
{
  // E.g. with minimum 2 and maximum 4, busy 3 adds nothing and no entry, while busy 6 adds 2 and
  // the entry (tg, 6).
  int dev = ZorLimitBusyTimesDev(m, busy_count);
  if( dev > 0 )
  {
    m->current_total += dev;
    ZorLimitBusyTimesAddDefect(m, ZorTimeGroupMonitorTimeGroup(tgm), busy_count,
      "ZorLimitBusyTimesMonitorAddBusyAndIdle internal error");
    ZorLimitBusyTimesMonitorFlush(m);
  }
}

void ZorLimitBusyTimesMonitorDeleteBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int busy_count, int idle_count)
{
  int dev = ZorLimitBusyTimesDev(m, busy_count);
  if( dev > 0 )
  {
    // The entry is found by this busy count, so it must be the count the entry was added with or
    // last changed to.
    m->current_total -= dev;
    ZorLimitBusyTimesMonitorFlush(m);
    ZorLimitBusyTimesDeleteDefect(m, ZorTimeGroupMonitorTimeGroup(tgm),
      busy_count, "ZorLimitBusyTimesMonitorDeleteBusyAndIdle internal error");
  }
}

void ZorLimitBusyTimesMonitorChangeBusyAndIdle(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  ZOR_TIME_GROUP_MONITOR tgm, int old_busy_count, int new_busy_count,
  int old_idle_count, int new_idle_count)
{
  ZOR_TIME_GROUP tg = ZorTimeGroupMonitorTimeGroup(tgm);
  int e = ZorLimitBusyTimesDev(m, old_busy_count);
  int g = ZorLimitBusyTimesDev(m, new_busy_count);
  const char *msg = "ZorLimitBusyTimesMonitorChangeBusyAndIdle internal error";
  // Even when the deviation is unchanged, a defective entry must take the new count, since later
  // lookups match on it; e.g. with minimum 2 and maximum 4, busy 1 to 5 keeps deviation 1 but the
  // entry must then read 5.
  if( e == g )
  {
    if( e > 0 )
      ZorLimitBusyTimesChangeDefect(m, tg, old_busy_count, new_busy_count, msg);
    return;
  }
  m->current_total += g - e;
  // e of 0 means newly defective, so an entry is appended; g above 0 means still defective, so the
  // entry is updated; otherwise the group no longer counts and its entry goes. E.g. with minimum 2
  // and maximum 4: 3→6 adds 2 and an entry, 6→7 updates it, and 7→4 subtracts 3 and deletes it.
  if( e == 0 )
    ZorLimitBusyTimesAddDefect(m, tg, new_busy_count,
      "ZorLimitBusyTimesMonitorChangeBusyAndIdle internal error 1");
  else if( g > 0 )
    ZorLimitBusyTimesChangeDefect(m, tg, old_busy_count, new_busy_count, msg);
  else
    ZorLimitBusyTimesDeleteDefect(m, tg, old_busy_count, msg);
  ZorLimitBusyTimesMonitorFlush(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Deviation description and debug                                          */
/*                                                                           */
/*****************************************************************************/

static void ZorLimitBusyTimesAddGroupText(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  MString *ms, int i)
{
  ZOR_TIME_GROUP tg = MArrayGet(m->defective_tgs, i);
  int busy = MArrayGet(m->defective_busy_counts, i);
  const char *name = ZorTimeGroupName(tg);
  // Entries exist only for a deviation above 0 under the ceiling, so a count not below the minimum
  // is above the maximum.
  if( busy < m->minimum )
    MStringPrintf(*ms, 40, "%d too few in ", m->minimum - busy);
  else
    MStringPrintf(*ms, 40, "%d too many in ", busy - m->maximum);
  MStringAddString(*ms, name != NULL ? name : "?");
}

char *ZorLimitBusyTimesMonitorDeviationDescription(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  MString ms;
  int i;
  MStringInit(ms);
  if( m->deviation == 0 || MArraySize(m->defective_tgs) == 0 )
  {
    MStringAddString(ms, "0");
    return MStringVal(ms);
  }
  // A single entry gives only its text; several give the total first, then each entry, separated
  // by "; ".
  if( MArraySize(m->defective_tgs) == 1 )
    ZorLimitBusyTimesAddGroupText(m, &ms, 0);
  else
  {
    MStringPrintf(ms, 30, "%d: ", m->deviation);
    for( i = 0; i < MArraySize(m->defective_tgs); i++ )
    {
      if( i > 0 )
        MStringAddString(ms, "; ");
      ZorLimitBusyTimesAddGroupText(m, &ms, i);
    }
  }
  return MStringVal(ms);
}

void ZorLimitBusyTimesMonitorDebug(ZOR_LIMIT_BUSY_TIMES_MONITOR m,
  int verbosity, int indent, FILE *fp)
{
  const char *id;
  char ceil_text[40];
  if( verbosity <= 0 )
    return;
  ZorMonitorDebugBegin(ZorAsMonitor(m), indent, fp);
  id = ZorResourceId(ZorResourceInSolnResource(m->resource_in_soln));
  // The ceiling is shown only when it is set below INT_MAX.
  if( m->ceiling != INT_MAX )
    snprintf(ceil_text, sizeof(ceil_text), ", ceil %d", m->ceiling);
  else
    ceil_text[0] = '\0';
  fprintf(fp, " %s (min %d, max %d%s) ", id != NULL ? id : "-", m->minimum,
    m->maximum, ceil_text);
  // A "*" before the deviation shows that current_total differs from the value last flushed.
  fprintf(fp, "%s%d", m->current_total != m->deviation ? "*" : "",
    m->deviation);
  ZorMonitorDebugEnd(ZorAsMonitor(m), true, indent, fp);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_LIMIT_BUSY_TIMES_MONITOR ZorLimitBusyTimesMonitorCopyPhase1(
  ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  ZOR_LIMIT_BUSY_TIMES_MONITOR copy;
  if( m->copy != NULL )
    return m->copy;
  copy = (ZOR_LIMIT_BUSY_TIMES_MONITOR) malloc(sizeof(*copy));
  MAssert(copy != NULL, "ZorLimitBusyTimesMonitorCopyPhase1: out of memory");
  m->copy = copy;
  copy->copy = NULL;
  // The arrays are initialised and then filled with m's entries; the time groups themselves are
  // shared with m.
  MArrayInit(copy->defective_tgs);
  MArrayInit(copy->defective_busy_counts);
  ZorMonitorCopyCommonFieldsPhase1(ZorAsMonitor(copy), ZorAsMonitor(m));
  copy->deviation = m->deviation;
  copy->current_total = m->current_total;
  // m->copy was set before this call, so any return to m during it gets this partial copy.
  copy->resource_in_soln = ZorResourceInSolnCopyPhase1(m->resource_in_soln);
  copy->constraint = m->constraint;
  copy->minimum = m->minimum;
  copy->maximum = m->maximum;
  copy->ceiling = m->ceiling;
  MArrayAppend(copy->defective_tgs, m->defective_tgs);
  MArrayAppend(copy->defective_busy_counts, m->defective_busy_counts);
  return copy;
}

void ZorLimitBusyTimesMonitorCopyPhase2(ZOR_LIMIT_BUSY_TIMES_MONITOR m)
{
  if( m->copy == NULL )
    return;
  // Clearing copy ends the pass for this monitor, so a second call returns at once.
  m->copy = NULL;
  ZorMonitorCopyCommonFieldsPhase2(ZorAsMonitor(m));
  ZorResourceInSolnCopyPhase2(m->resource_in_soln);
}

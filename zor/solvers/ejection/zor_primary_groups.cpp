/*
 * zor_primary_groups.cpp - regrouping the solution's monitors before an
 * ejection-chain repair, and taking the groups down again afterwards.
 *
 * Related monitors are gathered into primary group monitors directly under
 * the solution, so that the ejector sees and augments each group as one
 * defect.  The grouping rests on event classes (events whose meets are tied
 * together by fixed assignments) and event resource classes (event
 * resources whose tasks are tied together by fixed task assignments).
 * Some resource monitors are also detached or given ceilings for the time
 * of the repair.
 */
#include <climits>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* ----------------------------------------------------------------------- */
/*  Grouping runs of monitors under the solution                           */
/* ----------------------------------------------------------------------- */

/* unlink m from all its parents, so that it ends with exactly one */
static void ZorMonitorUnlink(ZOR_MONITOR m)
{
  // Called before every re-parenting in this file, so that a monitor moved into a new group keeps
  // no link to an older group.
  ZorMonitorDeleteAllParentsRecursive(m);
}

/* the monitors of ms from index first up to (not including) last: none,
   one straight under the solution, or several in a new group */
static void ZorSolnAddMonitorGroup(ZOR_SOLN soln, MArray(ZOR_MONITOR) & ms,
  int first, int last, int sub_tag)
{
  ZOR_GROUP_MONITOR gm;
  int i;
  // An empty range leaves every monitor where it was and makes no group.
  if( last - first <= 0 )
    return;
  for( i = first; i < last; i++ )
    ZorMonitorUnlink(MArrayGet(ms, i));
  // A run of exactly one monitor goes straight under the solution with no group of its own.
  // Example: first 1 and last 4 make one group holding ms[1], ms[2] and ms[3], while first 2 and
  // last 3 move ms[2] alone.
  if( last - first == 1 )
    ZorGroupMonitorAddChildMonitor((ZOR_GROUP_MONITOR) soln,
      MArrayGet(ms, first));
  else
  {
    // The new group carries sub_tag and its label, which is how ZorMonitorRemoveParent later finds
    // and deletes it.
    gm = ZorGroupMonitorMake(soln, sub_tag, ZorSubTagLabel(sub_tag));
    for( i = first; i < last; i++ )
      ZorGroupMonitorAddChildMonitor(gm, MArrayGet(ms, i));
    ZorGroupMonitorAddChildMonitor((ZOR_GROUP_MONITOR) soln, (ZOR_MONITOR) gm);
  }
}

/* group every run of monitors of ms that cmp finds equal (ms sorted) */
static void ZorSolnAddMonitorRuns(ZOR_SOLN soln, MArray(ZOR_MONITOR) & ms,
  bool (*same)(ZOR_MONITOR, ZOR_MONITOR), int sub_tag)
{
  int i, j;
  // ms must already be sorted so that equal monitors are adjacent; j stops at the first monitor
  // that differs from ms[i]. Example: over three monitors where same holds for ms[0] and ms[1]
  // only, the ranges are [0, 2) as a group and [2, 3) alone.
  for( i = 0; i < MArraySize(ms); i = j )
  {
    for( j = i + 1;
         j < MArraySize(ms) && same(MArrayGet(ms, i), MArrayGet(ms, j)); j++ )
      ;
    ZorSolnAddMonitorGroup(soln, ms, i, j, sub_tag);
  }
}

static int ZorMonitorSolnIndexCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR m1 = *(ZOR_MONITOR *) t1;
  ZOR_MONITOR m2 = *(ZOR_MONITOR *) t2;
  // Orders by solution index; MArraySortUnique with it drops a monitor collected more than once,
  // and the other comparators fall back on it to break ties.
  return ZorMonitorSolnIndex(m1) - ZorMonitorSolnIndex(m2);
}

/* ----------------------------------------------------------------------- */
/*  Classes: growable arrays of items (events or event resources) with a   */
/*  map from item index to the item's current class                        */
/* ----------------------------------------------------------------------- */

typedef struct zor_class_rec {
  MArray(int) items; /* item indexes, in the order met         */
  bool removed;      /* absorbed into another class            */
} * ZOR_CLASS;

typedef struct zor_classes_rec {
  // Includes absorbed classes, so that ZorClassesFree returns every record to the pool.
  MArray(ZOR_CLASS) classes;  /* all classes ever made                  */
  // Kept up to date by ZorClassesMerge, so it never points at an absorbed class.
  MArray(ZOR_CLASS) class_of; /* indexed by item index                  */
} ZOR_CLASSES;

/* Class records, with their item arrays, are kept from one preparation
   to the next, one pool per thread: the monitors are prepared before every
   repair, and each preparation would otherwise allocate a record and an
   array for every event and every event resource. The pool frees them
   when its thread ends. */
struct zor_class_pool_rec {
  std::vector<ZOR_CLASS> free_classes;
  ~zor_class_pool_rec()
  {
    for( ZOR_CLASS c : free_classes )
    {
      MArrayFree(c->items);
      free(c);
    }
  }
};

// Each thread has its own pool, so preparations running on different threads share no records; the
// destructor frees a thread's records when that thread ends.
static thread_local struct zor_class_pool_rec zor_class_pool;

static ZOR_CLASS ZorClassMake(ZOR_CLASSES &cs)
{
  ZOR_CLASS c;
  // A reused record keeps its item array's storage and is only emptied.
  if( !zor_class_pool.free_classes.empty() )
  {
    c = zor_class_pool.free_classes.back();
    zor_class_pool.free_classes.pop_back();
    MArrayClear(c->items);
  }
  else
  {
    c = (ZOR_CLASS) calloc(1, sizeof(struct zor_class_rec));
    MAssert(c != NULL, "ZorClassMake: out of memory");
    MArrayInit(c->items);
  }
  // Reset for every record, since a pooled one may have been absorbed during an earlier
  // preparation.
  c->removed = false;
  MArrayAddLast(cs.classes, c);
  return c;
}

static void ZorClassesInit(ZOR_CLASSES &cs, int item_count)
{
  ZOR_CLASS c;
  int i;
  MArrayInit(cs.classes);
  MArrayInit(cs.class_of);
  // Each item starts alone in its own class. Example: 3 items give classes {0}, {1} and {2}, with
  // class_of[i] the class holding i.
  for( i = 0; i < item_count; i++ )
  {
    c = ZorClassMake(cs);
    MArrayAddLast(c->items, i);
    MArrayAddLast(cs.class_of, c);
  }
}

/* The classes go back to this thread's pool. */
static void ZorClassesFree(ZOR_CLASSES &cs)
{
  ZOR_CLASS c;
  int i;
  // Every record, absorbed or not, goes back to the pool and may be handed out by the next
  // ZorClassMake, so no class pointer taken from cs, such as a refined class list, may be used
  // afterwards.
  MArrayForEach(cs.classes, c, i)
    zor_class_pool.free_classes.push_back(c);
  MArrayFree(cs.classes);
  MArrayFree(cs.class_of);
}

/* merge the class of item into c (the absorber), unless already there */
static void ZorClassesMerge(ZOR_CLASSES &cs, ZOR_CLASS c, int item)
{
  ZOR_CLASS c2 = MArrayGet(cs.class_of, item);
  int x, i;
  // The item is already in c, so there is nothing to move; this happens, for example, when two
  // meets of one event are walked.
  if( c2 == c )
    return;
  // Every item of c2 moves to c in c2's order and class_of follows it, leaving c2 empty. Example:
  // c = {0, 3} and c2 = {1, 4} give c = {0, 3, 1, 4}, with class_of[1] and class_of[4] now c.
  MArrayForEach(c2->items, x, i)
  {
    MArrayAddLast(c->items, x);
    MArrayPut(cs.class_of, x, c);
  }
  MArrayClear(c2->items);
  c2->removed = true;
}

static int ZorIntCmp(const void *t1, const void *t2)
{
  return *(int *) t1 - *(int *) t2;
}

/* the surviving classes, each once, in the order of their first items */
static void ZorClassesSurvivors(ZOR_CLASSES &cs, MArray(ZOR_CLASS) & res)
{
  ZOR_CLASS c;
  int i;
  MArrayInit(res);
  // Each surviving class holds its first item x with class_of[x] pointing back to it, so the test
  // matches exactly once per class; absorbed classes are unreachable through class_of and never
  // appear.
  for( i = 0; i < MArraySize(cs.class_of); i++ )
  {
    c = MArrayGet(cs.class_of, i);
    if( MArrayFirst(c->items) == i )
      MArrayAddLast(res, c);
  }
}

/* a key of one member of a class: the first movable meet (or first unfixed
   task), the offset in it and the duration; NULL first means no key */
typedef struct zor_pair_key_rec {
  void *first;
  int offset;
  int durn;
} ZOR_PAIR_KEY;

/* true when each key of ks can be paired with a distinct key of rs */
static bool ZorKeysPair(MArray(ZOR_PAIR_KEY) & ks, MArray(ZOR_PAIR_KEY) & rs)
{
  MArray(bool) used;
  ZOR_PAIR_KEY k, r;
  int i, j;
  bool res = true;
  MArrayInit(used);
  // used marks the entries of rs already matched, so two equal keys of ks need two equal keys in
  // rs.
  MArrayFill(used, MArraySize(rs), false);
  MArrayForEach(ks, k, i)
  {
    // A key with no movable meet or unfixed task pairs with nothing.
    if( k.first == NULL )
    {
      res = false;
      break;
    }
    for( j = 0; j < MArraySize(rs); j++ )
    {
      r = MArrayGet(rs, j);
      // A match needs the same first, offset and duration. Example: ks = [(m, 0, 2), (m, 0, 2)]
      // against rs = [(m, 0, 2), (p, 1, 2)] matches rs[0] once, then finds nothing for the second
      // key, so the result is false.
      if( !MArrayGet(used, j) && r.first == k.first && r.offset == k.offset &&
        r.durn == k.durn )
        break;
    }
    if( j >= MArraySize(rs) )
    {
      res = false;
      break;
    }
    MArrayPut(used, j, true);
  }
  MArrayFree(used);
  return res;
}

static bool ZorKeysHaveNull(MArray(ZOR_PAIR_KEY) & ks)
{
  ZOR_PAIR_KEY k;
  int i;
  MArrayForEach(ks, k, i)
    if( k.first == NULL )
      return true;
  return false;
}

/* refine the surviving classes of cs: an item joins the first refined
   class of its class whose first item's keys it pairs with.  keys_fn
   fills the keys of one item.  Result: refined classes in creation order
   (members sorted by index), and refined_of mapping item index to its
   refined class */
static void ZorClassesRefine(ZOR_CLASSES &cs, ZOR_CLASSES &refined,
  void (*keys_fn)(ZOR_SOLN, int, MArray(ZOR_PAIR_KEY) &), ZOR_SOLN soln,
  MArray(ZOR_CLASS) & res)
{
  MArray(ZOR_CLASS) survivors, here;
  MArray(ZOR_PAIR_KEY) ks, rs;
  ZOR_CLASS c, rc;
  int i, j, k, x;
  MArrayInit(refined.classes);
  MArrayInit(refined.class_of);
  // Sized to the item count with NULL entries; each item is set below, since the survivors
  // together hold every item.
  MArrayFill(refined.class_of, MArraySize(cs.class_of), (ZOR_CLASS) NULL);
  MArrayInit(res);
  MArrayInit(here);
  MArrayInit(ks);
  MArrayInit(rs);
  ZorClassesSurvivors(cs, survivors);
  // here collects only the refined classes made from the current survivor, so items of different
  // original classes never share a refined class.
  MArrayForEach(survivors, c, i)
  {
    MArrayClear(here);
    MArrayForEach(c->items, x, j)
    {
      MArrayClear(ks);
      keys_fn(soln, x, ks);
      rc = NULL;
      // An item whose keys include NULL skips the search and gets a new refined class of its own.
      if( !ZorKeysHaveNull(ks) )
        for( k = 0; k < MArraySize(here); k++ )
        {
          MArrayClear(rs);
          // Keys are compared with those of the first item placed in each refined class,
          // recomputed on every comparison rather than cached.
          keys_fn(soln, MArrayFirst(MArrayGet(here, k)->items), rs);
          if( !ZorKeysHaveNull(rs) && ZorKeysPair(ks, rs) )
          {
            rc = MArrayGet(here, k);
            break;
          }
        }
      // With no match, the item starts a new refined class, appended both to here and to res, so
      // res lists the refined classes in creation order.
      if( rc == NULL )
      {
        rc = ZorClassMake(refined);
        MArrayAddLast(here, rc);
        MArrayAddLast(res, rc);
      }
      MArrayAddLast(rc->items, x);
      MArrayPut(refined.class_of, x, rc);
    }
  }
  MArrayForEach(res, rc, i)
    MArraySort(rc->items, &ZorIntCmp);
  MArrayFree(survivors);
  MArrayFree(here);
  MArrayFree(ks);
  MArrayFree(rs);
}

/* order of classes: size, then items in index order */
static int ZorClassCmp(ZOR_CLASS c1, ZOR_CLASS c2)
{
  int i;
  // Smaller classes come first. Example: {7} sorts before {1, 5}, and {1, 5} before {2, 3} because
  // 1 < 2.
  if( MArraySize(c1->items) != MArraySize(c2->items) )
    return MArraySize(c1->items) - MArraySize(c2->items);
  for( i = 0; i < MArraySize(c1->items); i++ )
    if( MArrayGet(c1->items, i) != MArrayGet(c2->items, i) )
      return MArrayGet(c1->items, i) - MArrayGet(c2->items, i);
  return 0;
}

static int ZorClassPtrCmp(const void *t1, const void *t2)
{
  return ZorClassCmp(*(ZOR_CLASS *) t1, *(ZOR_CLASS *) t2);
}

/* ----------------------------------------------------------------------- */
/*  Event classes                                                          */
/* ----------------------------------------------------------------------- */

/* merge into c the classes of the events of meet and of every meet fixed
   to it, directly or through other fixed meets; c may be NULL at first,
   and becomes the class of the first event met */
static void ZorEventClassesMergeMeet(ZOR_CLASSES &cs, ZOR_MEET meet,
  ZOR_CLASS *c)
{
  ZOR_EVENT e;
  ZOR_MEET sub;
  int i;
  // A meet without an event adds no item of its own, but its fixed sub-meets are still walked.
  e = ZorMeetEvent(meet);
  if( e != NULL )
  {
    // The first event met names the class that absorbs every later one.
    if( *c == NULL )
      *c = MArrayGet(cs.class_of, ZorEventIndex(e));
    else
      ZorClassesMerge(cs, *c, ZorEventIndex(e));
  }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    sub = ZorMeetAssignedTo(meet, i);
    // Only fixed assignments tie events together; a sub-meet whose assignment is not fixed is a
    // root that ZorEjectionChainPrepareMonitors walks on its own.
    if( ZorMeetAssignIsFixed(sub) )
      ZorEventClassesMergeMeet(cs, sub, c);
  }
}

static void ZorEventKeys(ZOR_SOLN soln, int event_index,
  MArray(ZOR_PAIR_KEY) & ks)
{
  ZOR_EVENT e;
  ZOR_MEET meet;
  ZOR_PAIR_KEY k;
  int i;
  e = ZorInstanceEvent(ZorSolnInstance(soln), event_index);
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
  {
    meet = ZorEventMeet(soln, e, i);
    k.offset = 0;
    // One key per meet of the event; offset is preset to 0 before ZorMeetFirstMovable fills it, so
    // two events pair only when their meets give equal keys one for one.
    k.first = (void *) ZorMeetFirstMovable(meet, &k.offset);
    k.durn = ZorMeetDuration(meet);
    MArrayAddLast(ks, k);
  }
}

/* ----------------------------------------------------------------------- */
/*  Event resource classes                                                 */
/* ----------------------------------------------------------------------- */

static void ZorEventResourceClassesMergeTask(ZOR_CLASSES &cs, ZOR_TASK task,
  ZOR_CLASS *c)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK sub;
  int i;
  er = ZorTaskEventResource(task);
  if( er != NULL )
  {
    if( *c == NULL )
      *c = MArrayGet(cs.class_of, ZorEventResourceInstanceIndex(er));
    else
      ZorClassesMerge(cs, *c, ZorEventResourceInstanceIndex(er));
  }
  for( i = 0; i < ZorTaskAssignedToCount(task); i++ )
  {
    sub = ZorTaskAssignedTo(task, i);
    if( ZorTaskAssignIsFixed(sub) )
      ZorEventResourceClassesMergeTask(cs, sub, c);
  }
}

static void ZorEventResourceKeys(ZOR_SOLN soln, int er_index,
  MArray(ZOR_PAIR_KEY) & ks)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_PAIR_KEY k;
  int i;
  er = ZorInstanceEventResource(ZorSolnInstance(soln), er_index);
  for( i = 0; i < ZorEventResourceTaskCount(soln, er); i++ )
  {
    // One key per task of the event resource, taken from its first unfixed task; offset and
    // duration stay 0, so only that task decides a match.
    k.first = (void *) ZorTaskFirstUnFixed(ZorEventResourceTask(soln, er, i));
    k.offset = 0;
    k.durn = 0;
    MArrayAddLast(ks, k);
  }
}

/* ----------------------------------------------------------------------- */
/*  Sorting monitors by domain and by lists of classes                     */
/* ----------------------------------------------------------------------- */

static int ZorTimeGroupDomainCmp(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2)
{
  int i, n1 = ZorTimeGroupTimeCount(tg1), n2 = ZorTimeGroupTimeCount(tg2);
  // Smaller domains come first, then the first differing time index decides; equal counts and
  // equal indexes mean the same domain.
  if( n1 != n2 )
    return n1 - n2;
  for( i = 0; i < n1; i++ )
    if( ZorTimeIndex(ZorTimeGroupTime(tg1, i)) !=
      ZorTimeIndex(ZorTimeGroupTime(tg2, i)) )
      return ZorTimeIndex(ZorTimeGroupTime(tg1, i)) -
        ZorTimeIndex(ZorTimeGroupTime(tg2, i));
  return 0;
}

static ZOR_TIME_GROUP ZorPreferTimesMonitorDomain(ZOR_MONITOR m)
{
  return ZorPreferTimesConstraintDomain(
    ZorPreferTimesMonitorConstraint((ZOR_PREFER_TIMES_MONITOR) m));
}

static int ZorPreferTimesMonitorCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR m1 = *(ZOR_MONITOR *) t1, m2 = *(ZOR_MONITOR *) t2;
  int cmp = ZorTimeGroupDomainCmp(ZorPreferTimesMonitorDomain(m1),
    ZorPreferTimesMonitorDomain(m2));
  // Ties on domain fall back on solution index, so monitors with equal domains end up adjacent and
  // in a fixed order for ZorSolnAddMonitorRuns.
  return cmp != 0 ? cmp : ZorMonitorSolnIndexCmp(t1, t2);
}

static bool ZorPreferTimesMonitorSame(ZOR_MONITOR m1, ZOR_MONITOR m2)
{
  return ZorTimeGroupDomainCmp(ZorPreferTimesMonitorDomain(m1),
           ZorPreferTimesMonitorDomain(m2)) == 0;
}

static ZOR_RESOURCE_GROUP ZorPreferResourcesMonitorDomain(ZOR_MONITOR m)
{
  return ZorPreferResourcesConstraintDomain(
    ZorPreferResourcesMonitorConstraint((ZOR_PREFER_RESOURCES_MONITOR) m));
}

static int ZorResourceGroupDomainCmp(ZOR_RESOURCE_GROUP rg1,
  ZOR_RESOURCE_GROUP rg2)
{
  int i, n1 = ZorResourceGroupResourceCount(rg1);
  int n2 = ZorResourceGroupResourceCount(rg2);
  if( n1 != n2 )
    return n1 - n2;
  for( i = 0; i < n1; i++ )
    if( ZorResourceGroupResource(rg1, i) != ZorResourceGroupResource(rg2, i) )
      return ZorResourceInstanceIndex(ZorResourceGroupResource(rg1, i)) -
        ZorResourceInstanceIndex(ZorResourceGroupResource(rg2, i));
  return 0;
}

static int ZorPreferResourcesMonitorCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR m1 = *(ZOR_MONITOR *) t1, m2 = *(ZOR_MONITOR *) t2;
  int cmp = ZorResourceGroupDomainCmp(ZorPreferResourcesMonitorDomain(m1),
    ZorPreferResourcesMonitorDomain(m2));
  return cmp != 0 ? cmp : ZorMonitorSolnIndexCmp(t1, t2);
}

static bool ZorPreferResourcesMonitorSame(ZOR_MONITOR m1, ZOR_MONITOR m2)
{
  return ZorResourceGroupDomainCmp(ZorPreferResourcesMonitorDomain(m1),
           ZorPreferResourcesMonitorDomain(m2)) == 0;
}

/* a monitor and a list of classes */
typedef struct zor_monitor_classes_rec {
  ZOR_MONITOR monitor;
  MArray(ZOR_CLASS) classes;
} * ZOR_MONITOR_CLASSES;

static int ZorMonitorClassesListCmp(ZOR_MONITOR_CLASSES mc1,
  ZOR_MONITOR_CLASSES mc2)
{
  int i, cmp;
  // Lists are compared by length, then class by class with ZorClassCmp, so list order matters: an
  // order events list (A, B) differs from (B, A).
  if( MArraySize(mc1->classes) != MArraySize(mc2->classes) )
    return MArraySize(mc1->classes) - MArraySize(mc2->classes);
  for( i = 0; i < MArraySize(mc1->classes); i++ )
  {
    cmp = ZorClassCmp(MArrayGet(mc1->classes, i), MArrayGet(mc2->classes, i));
    if( cmp != 0 )
      return cmp;
  }
  return 0;
}

static int ZorMonitorClassesCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR_CLASSES mc1 = *(ZOR_MONITOR_CLASSES *) t1;
  ZOR_MONITOR_CLASSES mc2 = *(ZOR_MONITOR_CLASSES *) t2;
  int cmp = ZorMonitorClassesListCmp(mc1, mc2);
  return cmp != 0 ?
    cmp :
    ZorMonitorSolnIndex(mc1->monitor) - ZorMonitorSolnIndex(mc2->monitor);
}

/* group the runs of mcs with equal class lists, then free mcs */
static void ZorMonitorClassesGroup(ZOR_SOLN soln,
  MArray(ZOR_MONITOR_CLASSES) & mcs, int sub_tag)
{
  MArray(ZOR_MONITOR) ms;
  ZOR_MONITOR_CLASSES mc;
  int i, j, k;
  // ms is filled from mcs after the sort, so an index range over mcs names the same monitors in
  // ms.
  MArraySort(mcs, &ZorMonitorClassesCmp);
  MArrayInit(ms);
  MArrayForEach(mcs, mc, i)
    MArrayAddLast(ms, mc->monitor);
  for( i = 0; i < MArraySize(mcs); i = j )
  {
    // Each run of equal class lists becomes one group, and a monitor with no equal neighbour goes
    // straight under the solution.
    for( j = i + 1; j < MArraySize(mcs) &&
         ZorMonitorClassesListCmp(MArrayGet(mcs, i), MArrayGet(mcs, j)) == 0;
         j++ )
      ;
    ZorSolnAddMonitorGroup(soln, ms, i, j, sub_tag);
  }
  // Each record and its class list are freed here, so callers hand over mcs and must not use it
  // afterwards.
  MArrayForEach(mcs, mc, k)
  {
    MArrayFree(mc->classes);
    free(mc);
  }
  MArrayFree(mcs);
  MArrayFree(ms);
}

static ZOR_MONITOR_CLASSES ZorMonitorClassesMake(ZOR_MONITOR m)
{
  ZOR_MONITOR_CLASSES res =
    (ZOR_MONITOR_CLASSES) calloc(1, sizeof(struct zor_monitor_classes_rec));
  MAssert(res != NULL, "ZorMonitorClassesMake: out of memory");
  res->monitor = m;
  MArrayInit(res->classes);
  return res;
}

/* ----------------------------------------------------------------------- */
/*  Prepare                                                                */
/* ----------------------------------------------------------------------- */

/* the event monitors of the events of class c having tag1 or tag2 */
static void ZorClassEventMonitors(ZOR_SOLN soln, ZOR_CLASS c,
  zor_monitor_tag tag1, zor_monitor_tag tag2, MArray(ZOR_MONITOR) & ms)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_MONITOR m;
  int i, j, x;
  // ms is emptied first and then holds the matching monitors of every event of c; a monitor shared
  // by several events of c appears once per event until the caller's MArraySortUnique. Passing one
  // tag twice selects a single tag.
  MArrayClear(ms);
  MArrayForEach(c->items, x, i)
  {
    e = ZorInstanceEvent(ins, x);
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
    {
      m = ZorSolnEventMonitor(soln, e, j);
      if( ZorMonitorTag(m) == tag1 || ZorMonitorTag(m) == tag2 )
        MArrayAddLast(ms, m);
    }
  }
}

static void ZorPrepareEventMonitors(ZOR_SOLN soln, ZOR_CLASSES &refined,
  MArray(ZOR_CLASS) & classes)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_MONITOR) ms;
  MArray(ZOR_MONITOR_CLASSES) mcs;
  ZOR_MONITOR_CLASSES mc;
  ZOR_CLASS c;
  ZOR_EVENT e;
  ZOR_EVENT_GROUP eg;
  ZOR_MONITOR m;
  int i, j, k;
  MArrayInit(ms);

  /* split events, assign time and prefer times monitors, class by class */
  MArrayForEach(classes, c, i)
  {
    // Within each refined class, split events and distribute split events monitors form one group,
    // assign time monitors another, and prefer times monitors one group per distinct domain.
    ZorClassEventMonitors(soln, c, ZOR_SPLIT_EVENTS_MONITOR_TAG,
      ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG, ms);
    MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
    ZorSolnAddMonitorGroup(soln, ms, 0, MArraySize(ms),
      ZOR_SUBTAG_SPLIT_EVENTS);
    ZorClassEventMonitors(soln, c, ZOR_ASSIGN_TIME_MONITOR_TAG,
      ZOR_ASSIGN_TIME_MONITOR_TAG, ms);
    MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
    ZorSolnAddMonitorGroup(soln, ms, 0, MArraySize(ms), ZOR_SUBTAG_ASSIGN_TIME);
    ZorClassEventMonitors(soln, c, ZOR_PREFER_TIMES_MONITOR_TAG,
      ZOR_PREFER_TIMES_MONITOR_TAG, ms);
    MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
    // Sorted again by domain after duplicates are removed, so ZorPreferTimesMonitorSame sees equal
    // domains side by side.
    MArraySort(ms, &ZorPreferTimesMonitorCmp);
    ZorSolnAddMonitorRuns(soln, ms, &ZorPreferTimesMonitorSame,
      ZOR_SUBTAG_PREFER_TIMES);
  }

  /* spread events monitors, by the sorted classes of their events */
  MArrayClear(ms);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
    {
      m = ZorSolnEventMonitor(soln, e, j);
      if( ZorMonitorTag(m) == ZOR_SPREAD_EVENTS_MONITOR_TAG )
        MArrayAddLast(ms, m);
    }
  }
  // A spread events monitor is reached through each of its events, so duplicates are removed
  // before records are made.
  MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
  MArrayInit(mcs);
  MArrayForEach(ms, m, i)
  {
    mc = ZorMonitorClassesMake(m);
    eg = ZorSpreadEventsMonitorEventGroup((ZOR_SPREAD_EVENTS_MONITOR) m);
    for( k = 0; k < ZorEventGroupEventCount(eg); k++ )
      MArrayAddLast(mc->classes,
        MArrayGet(refined.class_of, ZorEventIndex(ZorEventGroupEvent(eg, k))));
    // Sorting each list makes monitors whose events fall in the same refined classes compare equal
    // whatever the order of events in their groups, so they share one group.
    MArraySort(mc->classes, &ZorClassPtrCmp);
    MArrayAddLast(mcs, mc);
  }
  ZorMonitorClassesGroup(soln, mcs, ZOR_SUBTAG_SPREAD_EVENTS);

  /* order events monitors, by the classes of their two events */
  MArrayClear(ms);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
    {
      m = ZorSolnEventMonitor(soln, e, j);
      if( ZorMonitorTag(m) == ZOR_ORDER_EVENTS_MONITOR_TAG )
        MArrayAddLast(ms, m);
    }
  }
  MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
  MArrayInit(mcs);
  MArrayForEach(ms, m, i)
  {
    mc = ZorMonitorClassesMake(m);
    // The two classes keep the first-then-second order of the monitor's events and are not sorted.
    MArrayAddLast(mc->classes,
      MArrayGet(refined.class_of,
        ZorEventIndex(
          ZorOrderEventsMonitorFirstEvent((ZOR_ORDER_EVENTS_MONITOR) m))));
    MArrayAddLast(mc->classes,
      MArrayGet(refined.class_of,
        ZorEventIndex(
          ZorOrderEventsMonitorSecondEvent((ZOR_ORDER_EVENTS_MONITOR) m))));
    MArrayAddLast(mcs, mc);
  }
  ZorMonitorClassesGroup(soln, mcs, ZOR_SUBTAG_ORDER_EVENTS);
  MArrayFree(ms);
}

static void ZorPrepareEventResourceMonitors(ZOR_SOLN soln,
  MArray(ZOR_CLASS) & classes)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  MArray(ZOR_MONITOR) ms, pms;
  ZOR_CLASS c;
  ZOR_EVENT_RESOURCE er;
  ZOR_MONITOR m;
  int i, j, k, x;
  MArrayInit(ms);
  MArrayInit(pms);
  MArrayForEach(classes, c, i)
  {
    MArrayClear(ms);
    MArrayClear(pms);
    MArrayForEach(c->items, x, j)
    {
      er = ZorInstanceEventResource(ins, x);
      for( k = 0; k < ZorSolnEventResourceMonitorCount(soln, er); k++ )
      {
        m = ZorSolnEventResourceMonitor(soln, er, k);
        if( ZorMonitorTag(m) == ZOR_ASSIGN_RESOURCE_MONITOR_TAG )
        {
          // Only assign resource monitors still attached to the solution join the class's group.
          if( ZorMonitorAttachedToSoln(m) )
            MArrayAddLast(ms, m);
          else
          {
            /* a detached one goes straight back under the solution */
            ZorMonitorUnlink(m);
            ZorGroupMonitorAddChildMonitor((ZOR_GROUP_MONITOR) soln, m);
          }
        }
        else if( ZorMonitorTag(m) == ZOR_PREFER_RESOURCES_MONITOR_TAG )
          MArrayAddLast(pms, m);
      }
    }
    MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
    ZorSolnAddMonitorGroup(soln, ms, 0, MArraySize(ms),
      ZOR_SUBTAG_ASSIGN_RESOURCE);
    MArraySortUnique(pms, &ZorMonitorSolnIndexCmp);
    // As with prefer times, duplicates go first, then a sort by domain so equal domains form runs.
    MArraySort(pms, &ZorPreferResourcesMonitorCmp);
    ZorSolnAddMonitorRuns(soln, pms, &ZorPreferResourcesMonitorSame,
      ZOR_SUBTAG_PREFER_RESOURCES);
  }
  MArrayFree(ms);
  MArrayFree(pms);
}

/* a resource and its layer: its layer events, as first events of their
   classes, sorted by index */
typedef struct zor_resource_layer_rec {
  ZOR_RESOURCE resource;
  MArray(int) events;
} * ZOR_RESOURCE_LAYER;

static int ZorResourceLayerListCmp(ZOR_RESOURCE_LAYER rl1,
  ZOR_RESOURCE_LAYER rl2)
{
  int i;
  if( MArraySize(rl1->events) != MArraySize(rl2->events) )
    return MArraySize(rl2->events) - MArraySize(rl1->events);
  for( i = 0; i < MArraySize(rl1->events); i++ )
    if( MArrayGet(rl1->events, i) != MArrayGet(rl2->events, i) )
      return MArrayGet(rl1->events, i) - MArrayGet(rl2->events, i);
  return 0;
}

static int ZorResourceLayerCmp(const void *t1, const void *t2)
{
  ZOR_RESOURCE_LAYER rl1 = *(ZOR_RESOURCE_LAYER *) t1;
  ZOR_RESOURCE_LAYER rl2 = *(ZOR_RESOURCE_LAYER *) t2;
  int cmp = ZorResourceLayerListCmp(rl1, rl2);
  // Equal lists fall back on resource instance index, so each run of equal lists is in a fixed
  // order.
  return cmp != 0 ? cmp :
                    ZorResourceInstanceIndex(rl1->resource) -
      ZorResourceInstanceIndex(rl2->resource);
}

static bool ZorIsResourceGroupTag(zor_monitor_tag tag)
{
  switch( tag )
  {
    case ZOR_AVOID_CLASHES_MONITOR_TAG:
    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
    case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
      return true;
    default:
      return false;
  }
}

static int ZorMonitorConstraintCmp(const void *t1, const void *t2)
{
  ZOR_MONITOR m1 = *(ZOR_MONITOR *) t1, m2 = *(ZOR_MONITOR *) t2;
  int cmp = ZorConstraintIndex(ZorMonitorConstraint(m1)) -
    ZorConstraintIndex(ZorMonitorConstraint(m2));
  return cmp != 0 ? cmp : ZorMonitorSolnIndexCmp(t1, t2);
}

static void ZorPrepareInterchangeableResources(ZOR_SOLN soln,
  ZOR_CLASSES &refined)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_RESOURCE_TYPE rt;
  MArray(ZOR_RESOURCE_LAYER) rls;
  ZOR_RESOURCE_LAYER rl;
  MArray(ZOR_MONITOR) ms;
  ZOR_MONITOR m;
  ZOR_RESOURCE r;
  ZOR_CLASS c;
  int i, j, k, p, q, n;
  MArrayInit(ms);
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
  {
    rt = ZorInstanceResourceType(ins, i);
    // Only resource types whose demand is all preassigned are considered;
    // ZorEjectionChainUnPrepareMonitors applies the same test when taking these groups down.
    if( !ZorResourceTypeDemandIsAllPreassigned(rt) )
      continue;
    MArrayInit(rls);
    for( j = 0; j < ZorResourceTypeResourceCount(rt); j++ )
    {
      r = ZorResourceTypeResource(rt, j);
      rl =
        (ZOR_RESOURCE_LAYER) calloc(1, sizeof(struct zor_resource_layer_rec));
      MAssert(rl != NULL, "resource layer: out of memory");
      rl->resource = r;
      MArrayInit(rl->events);
      for( k = 0; k < ZorResourceLayerEventCount(r); k++ )
      {
        c = MArrayGet(refined.class_of,
          ZorEventIndex(ZorResourceLayerEvent(r, k)));
        // Each layer event is stood for by the smallest item of its refined class, so two
        // resources whose layer events fall in the same classes get equal lists once sorted.
        MArrayAddLast(rl->events, MArrayFirst(c->items));
      }
      MArraySort(rl->events, &ZorIntCmp);
      MArrayAddLast(rls, rl);
    }
    MArraySort(rls, &ZorResourceLayerCmp);
    for( p = 0; p < MArraySize(rls); p = q )
    {
      for( q = p + 1; q < MArraySize(rls) &&
           ZorResourceLayerListCmp(MArrayGet(rls, p), MArrayGet(rls, q)) == 0;
           q++ )
        ;
      // A resource whose list matches no other is left alone; an interchangeable group needs at
      // least two resources.
      if( q - p < 2 )
        continue;
      MArrayClear(ms);
      for( k = p; k < q; k++ )
      {
        r = MArrayGet(rls, k)->resource;
        for( n = 0; n < ZorSolnResourceMonitorCount(soln, r); n++ )
        {
          m = ZorSolnResourceMonitor(soln, r, n);
          if( ZorIsResourceGroupTag(ZorMonitorTag(m)) )
            MArrayAddLast(ms, m);
        }
      }
      MArraySortUnique(ms, &ZorMonitorSolnIndexCmp);
      // Sorting by constraint index puts together the monitors of one constraint across all
      // resources of the run; each such stretch becomes one group whose sub tag comes from its
      // first monitor's tag. Example: two resources, each with an avoid clashes monitor of one
      // constraint, give a group of those two monitors.
      MArraySort(ms, &ZorMonitorConstraintCmp);
      for( j = 0; j < MArraySize(ms); j = n )
      {
        for( n = j + 1; n < MArraySize(ms) &&
             ZorMonitorConstraint(MArrayGet(ms, n)) ==
               ZorMonitorConstraint(MArrayGet(ms, j));
             n++ )
          ;
        ZorSolnAddMonitorGroup(soln, ms, j, n,
          ZorSubTagFromTag(ZorMonitorTag(MArrayGet(ms, j))));
      }
    }
    MArrayForEach(rls, rl, k)
    {
      MArrayFree(rl->events);
      free(rl);
    }
    MArrayFree(rls);
  }
  MArrayFree(ms);
}

/* the adjustments made to one resource's monitors for the repair */
static void ZorPrepareResourceAdjustments(ZOR_SOLN soln, ZOR_RESOURCE r)
{
  ZOR_MONITOR m, o, prev_o;
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lbtc;
  int i, wd_count, ceiling;
  // wd_count is this resource's number of workload demand monitors, counted before any change; it
  // sets the limit workload ceiling below.
  wd_count = 0;
  for( i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
    if( ZorMonitorTag(ZorSolnResourceMonitor(soln, r, i)) ==
      ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      wd_count++;
  prev_o = NULL;
  for( i = 0; i < ZorSolnResourceMonitorCount(soln, r); i++ )
  {
    m = ZorSolnResourceMonitor(soln, r, i);
    switch( ZorMonitorTag(m) )
    {
      case ZOR_AVOID_CLASHES_MONITOR_TAG:

        // Avoid clashes monitors are detached for the repair; ZorEjectionChainUnPrepareMonitors
        // reattaches them.
        if( ZorMonitorAttachedToSoln(m) )
          ZorMonitorDetachFromSoln(m);
        break;

      case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:

        o = ZorWorkloadDemandMonitorOriginatingMonitor(
          (ZOR_WORKLOAD_DEMAND_MONITOR) m);
        // A workload demand monitor with no originating monitor, or whose originating monitor is
        // already detached, changes nothing but still updates prev_o.
        if( o == NULL || !ZorMonitorAttachedToSoln(o) )
        {
          prev_o = o;
          break;
        }
        switch( ZorMonitorTag(o) )
        {
          case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:

            lbtc = ZorLimitBusyTimesMonitorConstraint(
              (ZOR_LIMIT_BUSY_TIMES_MONITOR) o);
            // With a nonzero minimum the monitor stays attached, with a ceiling at the
            // constraint's maximum; with minimum 0 it is detached instead.
            if( ZorLimitBusyTimesConstraintMinimum(lbtc) != 0 )
              ZorLimitBusyTimesMonitorSetCeiling(
                (ZOR_LIMIT_BUSY_TIMES_MONITOR) o,
                ZorLimitBusyTimesConstraintMaximum(lbtc));
            else
              ZorMonitorDetachFromSoln(o);
            break;

          case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:

            // prev_o holds the originating monitor of the previous workload demand monitor, so
            // consecutive monitors from one limit workload monitor set its ceiling only once.
            if( o != prev_o )
            {
              // The ceiling is the instance's time count less wd_count, never below 0. Example: 40
              // times and 6 workload demand monitors give 34, while 5 times and 6 monitors give 0.
              ceiling = ZorInstanceTimeCount(ZorSolnInstance(soln)) - wd_count;
              if( ceiling < 0 )
                ceiling = 0;
              ZorLimitWorkloadMonitorSetCeiling((ZOR_LIMIT_WORKLOAD_MONITOR) o,
                ceiling);
            }
            break;

          case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:

            // An avoid unavailable times originating monitor is detached outright.
            ZorMonitorDetachFromSoln(o);
            break;

          default:

            break;
        }
        prev_o = o;
        break;

      default:

        break;
    }
  }
}

/* the demand monitors of meet's tasks and of those of every meet fixed
   to it, appended to ms */
static void ZorMeetAddDemandMonitors(ZOR_MEET meet, MArray(ZOR_MONITOR) & ms)
{
  ZOR_TASK task;
  ZOR_MEET sub;
  int i, j;
  for( i = 0; i < ZorMeetTaskCount(meet); i++ )
  {
    task = ZorMeetTask(meet, i);
    for( j = 0; j < ZorTaskDemandMonitorCount(task); j++ )
      MArrayAddLast(ms, ZorTaskDemandMonitor(task, j));
  }
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    sub = ZorMeetAssignedTo(meet, i);
    if( ZorMeetAssignIsFixed(sub) )
      ZorMeetAddDemandMonitors(sub, ms);
  }
}

void ZorEjectionChainPrepareMonitors(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_CLASSES cs, refined;
  MArray(ZOR_CLASS) classes;
  MArray(ZOR_MONITOR) ms;
  ZOR_CLASS c;
  ZOR_MEET meet;
  ZOR_TASK task;
  int i;

  /* event classes, merged along fixed meet assignments, then refined */
  ZorClassesInit(cs, ZorInstanceEventCount(ins));
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    // Walks start only at meets that are neither cycle meets nor fixed to another meet, so each
    // such meet and its fixed subtree merge into one class; c is reset for every root.
    if( !ZorMeetIsCycleMeet(meet) && !ZorMeetAssignIsFixed(meet) )
    {
      c = NULL;
      ZorEventClassesMergeMeet(cs, meet, &c);
    }
  }
  // Refinement splits each merged class by the keys of ZorEventKeys; both following steps read the
  // refined classes, so they are freed only after ZorPrepareInterchangeableResources.
  ZorClassesRefine(cs, refined, &ZorEventKeys, soln, classes);
  ZorPrepareEventMonitors(soln, refined, classes);
  ZorPrepareInterchangeableResources(soln, refined);
  // classes holds pointers owned by refined, so only its array is freed; both class sets then go
  // back to the pool.
  MArrayFree(classes);
  ZorClassesFree(refined);
  ZorClassesFree(cs);

  /* event resource classes, merged along fixed task assignments */
  ZorClassesInit(cs, ZorInstanceEventResourceCount(ins));
  for( i = 0; i < ZorSolnTaskCount(soln); i++ )
  {
    task = ZorSolnTask(soln, i);
    if( !ZorTaskIsCycleTask(task) && !ZorTaskAssignIsFixed(task) )
    {
      c = NULL;
      ZorEventResourceClassesMergeTask(cs, task, &c);
    }
  }
  ZorClassesRefine(cs, refined, &ZorEventResourceKeys, soln, classes);
  ZorPrepareEventResourceMonitors(soln, classes);
  MArrayFree(classes);
  ZorClassesFree(refined);
  ZorClassesFree(cs);

  /* adjustments to resource monitors */
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
    ZorPrepareResourceAdjustments(soln, ZorInstanceResource(ins, i));

  /* demand groups */
  MArrayInit(ms);
  // One demand group per root meet, holding the demand monitors of its tasks and of every meet
  // fixed to it; a root with a single demand monitor puts it straight under the solution.
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( !ZorMeetIsCycleMeet(meet) && !ZorMeetAssignIsFixed(meet) )
    {
      MArrayClear(ms);
      ZorMeetAddDemandMonitors(meet, ms);
      ZorSolnAddMonitorGroup(soln, ms, 0, MArraySize(ms),
        ZOR_SUBTAG_ORDINARY_DEMAND);
    }
  }
  MArrayFree(ms);
}

/* ----------------------------------------------------------------------- */
/*  Unprepare                                                              */
/* ----------------------------------------------------------------------- */

static void ZorMonitorRemoveParent(ZOR_MONITOR m, int sub_tag)
{
  ZOR_GROUP_MONITOR gm;
  // Only a parent with this sub tag is deleted: the first member of a group reached deletes it,
  // later members find no such parent, and a monitor placed alone under the solution has none.
  if( ZorMonitorHasParent(m, sub_tag, &gm) )
    ZorGroupMonitorBypassAndDelete(gm);
}

/* the first meet with tasks, depth first from meet through the meets
   fixed to it, or NULL */
static ZOR_MEET ZorMeetFirstWithTasks(ZOR_MEET meet)
{
  ZOR_MEET sub, res;
  int i;
  if( ZorMeetTaskCount(meet) > 0 )
    return meet;
  for( i = 0; i < ZorMeetAssignedToCount(meet); i++ )
  {
    sub = ZorMeetAssignedTo(meet, i);
    if( ZorMeetAssignIsFixed(sub) )
    {
      res = ZorMeetFirstWithTasks(sub);
      if( res != NULL )
        return res;
    }
  }
  return NULL;
}

void ZorEjectionChainUnPrepareMonitors(ZOR_SOLN soln)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE r;
  ZOR_MONITOR m, o;
  ZOR_MEET meet;
  ZOR_TASK task;
  int i, j;

  /* event monitors */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    e = ZorInstanceEvent(ins, i);
    for( j = 0; j < ZorSolnEventMonitorCount(soln, e); j++ )
    {
      m = ZorSolnEventMonitor(soln, e, j);
      // Each tag maps to the sub tag its group was given in ZorPrepareEventMonitors; split events
      // and distribute split events monitors share one.
      switch( ZorMonitorTag(m) )
      {
        case ZOR_SPLIT_EVENTS_MONITOR_TAG:
        case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
          ZorMonitorRemoveParent(m, ZOR_SUBTAG_SPLIT_EVENTS);
          break;
        case ZOR_ASSIGN_TIME_MONITOR_TAG:
          ZorMonitorRemoveParent(m, ZOR_SUBTAG_ASSIGN_TIME);
          break;
        case ZOR_PREFER_TIMES_MONITOR_TAG:
          ZorMonitorRemoveParent(m, ZOR_SUBTAG_PREFER_TIMES);
          break;
        case ZOR_SPREAD_EVENTS_MONITOR_TAG:
          ZorMonitorRemoveParent(m, ZOR_SUBTAG_SPREAD_EVENTS);
          break;
        case ZOR_ORDER_EVENTS_MONITOR_TAG:
          ZorMonitorRemoveParent(m, ZOR_SUBTAG_ORDER_EVENTS);
          break;
        default:
          break;
      }
    }
  }

  /* event resource monitors */
  for( i = 0; i < ZorInstanceEventResourceCount(ins); i++ )
  {
    er = ZorInstanceEventResource(ins, i);
    for( j = 0; j < ZorSolnEventResourceMonitorCount(soln, er); j++ )
    {
      m = ZorSolnEventResourceMonitor(soln, er, j);
      // Same sub tags as ZorPrepareEventResourceMonitors gave its assign resource and prefer
      // resources groups.
      if( ZorMonitorTag(m) == ZOR_ASSIGN_RESOURCE_MONITOR_TAG )
        ZorMonitorRemoveParent(m, ZOR_SUBTAG_ASSIGN_RESOURCE);
      else if( ZorMonitorTag(m) == ZOR_PREFER_RESOURCES_MONITOR_TAG )
        ZorMonitorRemoveParent(m, ZOR_SUBTAG_PREFER_RESOURCES);
    }
  }

  /* resource monitors: groups of interchangeable resources */
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    // Only resources of all-preassigned types were grouped as interchangeable, so only those are
    // searched here.
    if( !ZorResourceTypeDemandIsAllPreassigned(ZorResourceResourceType(r)) )
      continue;
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorIsResourceGroupTag(ZorMonitorTag(m)) )
        ZorMonitorRemoveParent(m, ZorSubTagFromTag(ZorMonitorTag(m)));
    }
  }

  /* resource monitors: undo the adjustments, whoever made them */
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
  {
    r = ZorInstanceResource(ins, i);
    for( j = 0; j < ZorSolnResourceMonitorCount(soln, r); j++ )
    {
      m = ZorSolnResourceMonitor(soln, r, j);
      if( ZorMonitorTag(m) == ZOR_AVOID_CLASHES_MONITOR_TAG )
      {
        if( !ZorMonitorAttachedToSoln(m) )
          ZorMonitorAttachToSoln(m);
      }
      else if( ZorMonitorTag(m) == ZOR_WORKLOAD_DEMAND_MONITOR_TAG )
      {
        o = ZorWorkloadDemandMonitorOriginatingMonitor(
          (ZOR_WORKLOAD_DEMAND_MONITOR) m);
        if( o == NULL )
          continue;
        switch( ZorMonitorTag(o) )
        {
          case ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG:
            // Ceilings are lifted to INT_MAX and each monitor is reattached if detached, whether
            // or not the preparation changed it.
            ZorLimitBusyTimesMonitorSetCeiling((ZOR_LIMIT_BUSY_TIMES_MONITOR) o,
              INT_MAX);
            if( !ZorMonitorAttachedToSoln(o) )
              ZorMonitorAttachToSoln(o);
            break;
          case ZOR_LIMIT_WORKLOAD_MONITOR_TAG:
            ZorLimitWorkloadMonitorSetCeiling((ZOR_LIMIT_WORKLOAD_MONITOR) o,
              INT_MAX);
            if( !ZorMonitorAttachedToSoln(o) )
              ZorMonitorAttachToSoln(o);
            break;
          case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
            if( !ZorMonitorAttachedToSoln(o) )
              ZorMonitorAttachToSoln(o);
            break;
          default:
            break;
        }
      }
    }
  }

  /* demand groups */
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    if( ZorMeetIsCycleMeet(meet) || ZorMeetAssignIsFixed(meet) )
      continue;
    // ZorMeetAddDemandMonitors began with the tasks of the first meet with tasks in this same
    // depth-first order, so the first demand monitor of that meet's first task is the one looked
    // up for the group's sub tag.
    meet = ZorMeetFirstWithTasks(meet);
    if( meet == NULL )
      continue;
    task = ZorMeetTask(meet, 0);
    if( ZorTaskDemandMonitorCount(task) > 0 )
      ZorMonitorRemoveParent(ZorTaskDemandMonitor(task, 0),
        ZOR_SUBTAG_ORDINARY_DEMAND);
  }
}

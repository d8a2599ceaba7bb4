/*
 * zor_time.cpp - the times of an instance's cycle.
 *
 * A time's index is its place in the cycle, so the time d places later is
 * found by index arithmetic. Each time owns a singleton time group.
 */
#include <string.h>
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"

/* member arrays of groups hold 16-bit indexes, so the cycle stops here */
#define ZOR_MAX_TIMES 32768

// Per-time record, owned by its instance.
struct zor_time_rec {
  void *back;
  ZOR_INSTANCE instance;
  const char *id;
  const char *name;
  bool break_after;
  // Position in the instance's list of times, assigned 0, 1, 2, ... in creation order.
  int index;
  // A group holding just this time, made when the time is created.
  ZOR_TIME_GROUP singleton_group;
};

bool ZorTimeMake(ZOR_INSTANCE ins, const char *id, const char *name,
  bool break_after, ZOR_TIME *t)
{
  ZOR_TIME res, other;
  LSet set;
  MAssert(!ZorInstanceComplete(ins),
    "ZorTimeMake called after ZorInstanceMakeEnd");
  // A duplicate non-NULL Id fails before any allocation and leaves *t NULL.
  if( id != NULL && ZorInstanceRetrieveTime(ins, id, &other) )
  {
    *t = NULL;
    return false;
  }
  // The cap is checked before allocation. With at most 32768 times, indexes 0..32767 fit in
  // int16_t.
  MAssert(ZorInstanceTimeCount(ins) < ZOR_MAX_TIMES,
    "ZorTimeMake: more than %d times", ZOR_MAX_TIMES);
  res = (ZOR_TIME) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorTimeMake: out of memory");
  res->back = NULL;
  res->instance = ins;
  res->id = id;
  res->name = name;
  res->break_after = break_after;
  // The current count is read before ZorInstanceAddTime appends the time. Index then equals list
  // position, which ZorTimeNeighbour relies on.
  res->index = ZorInstanceTimeCount(ins);
  set = LSetNew();
  // The singleton set needs the index, so the group is built after index is set.
  LSetInsert(&set, res->index);
  res->singleton_group =
    ZorTimeGroupMakeInternal(ins, ZOR_TIME_GROUP_TYPE_SINGLETON, NULL,
      ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, set);
  ZorInstanceAddTime(ins, res); /* also joins the full time group */
  *t = res;
  return true;
}

void ZorTimeSetBack(ZOR_TIME t, void *back)
{
  // Like the other model back pointers, this one freezes once the instance is complete.
  MAssert(!ZorInstanceComplete(t->instance),
    "ZorTimeSetBack called after ZorInstanceMakeEnd");
  t->back = back;
}

void *ZorTimeBack(ZOR_TIME t)
{
  return t->back;
}

ZOR_INSTANCE ZorTimeInstance(ZOR_TIME t)
{
  return t->instance;
}

const char *ZorTimeId(ZOR_TIME t)
{
  return t->id;
}

const char *ZorTimeName(ZOR_TIME t)
{
  return t->name;
}

bool ZorTimeBreakAfter(ZOR_TIME t)
{
  return t->break_after;
}

int ZorTimeIndex(ZOR_TIME t)
{
  return t->index;
}

ZOR_TIME_GROUP ZorTimeSingletonTimeGroup(ZOR_TIME t)
{
  return t->singleton_group;
}

bool ZorTimeHasNeighbour(ZOR_TIME t, int d)
{
  // Example: index 5 in an 8-time cycle. d=2 gives 7 (true), d=3 gives 8 (false), d=-6 gives -1
  // (false).
  int i = t->index + d;
  return i >= 0 && i < ZorInstanceTimeCount(t->instance);
}

ZOR_TIME ZorTimeNeighbour(ZOR_TIME t, int d)
{
  MAssert(ZorTimeHasNeighbour(t, d),
    "ZorTimeNeighbour: specified neighbour does not exist");
  // Only shifts that pass the range check are looked up.
  return ZorInstanceTime(t->instance, t->index + d);
}

bool ZorTimeLE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  // These compare shifted indexes, so t1+d1 may lie outside the cycle. Both times should belong to
  // the same instance.
  return t1->index + d1 <= t2->index + d2;
}

bool ZorTimeLT(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  return t1->index + d1 < t2->index + d2;
}

bool ZorTimeGT(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  return t1->index + d1 > t2->index + d2;
}

bool ZorTimeGE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  return t1->index + d1 >= t2->index + d2;
}

bool ZorTimeEQ(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  return t1->index + d1 == t2->index + d2;
}

bool ZorTimeNE(ZOR_TIME t1, int d1, ZOR_TIME t2, int d2)
{
  return t1->index + d1 != t2->index + d2;
}

int ZorTimeIntervalsOverlap(ZOR_TIME t1, int dur1, ZOR_TIME t2, int dur2)
{
  // The overlap of [t1, t1+dur1) and [t2, t2+dur2) is the later start to the earlier stop.
  int start = t1->index > t2->index ? t1->index : t2->index;
  int stop1 = t1->index + dur1, stop2 = t2->index + dur2;
  int stop = stop1 < stop2 ? stop1 : stop2;
  // Example: t1=3, dur1=4 and t2=5, dur2=3 give start 5 and stop min(7,8)=7, so the result is 2. A
  // duration of 0 or less always gives 0.
  return stop > start ? stop - start : 0;
}

bool ZorTimeIntervalsOverlapInterval(ZOR_TIME t1, int dur1, ZOR_TIME t2,
  int dur2, ZOR_TIME *t, int *len)
{
  // On false, *t and *len are left untouched.
  int overlap = ZorTimeIntervalsOverlap(t1, dur1, t2, dur2);
  if( overlap <= 0 )
    return false;
  *t = t2->index > t1->index ? t2 : t1;
  *len = overlap;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  XHSTT                                                                    */
/*                                                                           */
/*****************************************************************************/

/* adds t to the user time group that ref_elt's Reference names, or fails
   with msg at ref_elt */
static bool AddTimeToReferencedGroup(ZOR_TIME t, YatElt ref_elt,
  const char *msg, YatErrorRecord *ke)
{
  ZOR_TIME_GROUP tg;
  const char *ref;
  // The element must be a bare Reference whose attribute names the group.
  if( !YatCheck(ref_elt, "Reference", ke) )
    return false;
  ref = YatAttributeValue(ref_elt, 0);
  if( !ZorInstanceRetrieveTimeGroup(t->instance, ref, &tg) )
    return YatError(ke, YatLineNum(ref_elt), YatColNum(ref_elt), msg, ref);
  // ZorTimeGroupAddTime asserts that the group is a user group and the instance is still open.
  ZorTimeGroupAddTime(tg, t);
  return true;
}

bool ZorTimeMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  YatElt child, name_elt, tgs_elt;
  ZOR_TIME t;
  char *id, *name;
  int i;
  if( !YatCheck(elt, "Id : $Name +Week +Day +TimeGroups", ke) )
    return false;
  // Duplicates and the time cap are checked here, where they can be reported as file errors.
  // ZorTimeMake would treat the cap as an assertion failure.
  if( ZorInstanceRetrieveTime(ins, YatAttributeValue(elt, 0), &t) )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Time> Id \"%s\" used previously", YatAttributeValue(elt, 0));
  if( ZorInstanceTimeCount(ins) >= ZOR_MAX_TIMES )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Time> Id \"%s\": more than %d times", YatAttributeValue(elt, 0),
      ZOR_MAX_TIMES);
  id = YatExtractAttributeValue(elt, 0);
  // Name is mandatory in the checked pattern, so this lookup finds it.
  YatContainsChild(elt, "Name", &name_elt);
  name = YatExtractText(name_elt);
  // The checks above leave ZorTimeMake no reason to fail. Times read from a file have break_after
  // false.
  MAssert(ZorTimeMake(ins, id, name, false, &t),
    "ZorTimeMakeFromYat internal error");
  // Week, then Day, then TimeGroups are all optional. A failure partway leaves the time created
  // and in the groups already added.
  if( YatContainsChild(elt, "Week", &child) &&
    !AddTimeToReferencedGroup(t, child, "<Week> Reference \"%s\" unknown", ke) )
    return false;
  if( YatContainsChild(elt, "Day", &child) &&
    !AddTimeToReferencedGroup(t, child, "<Day> Reference \"%s\" unknown", ke) )
    return false;
  if( YatContainsChild(elt, "TimeGroups", &tgs_elt) )
  {
    if( !YatCheck(tgs_elt, ": *TimeGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(tgs_elt); i++ )
      if( !AddTimeToReferencedGroup(t, YatChild(tgs_elt, i),
            "<TimeGroup> Reference \"%s\" unknown", ke) )
        return false;
  }
  return true;
}

void ZorTimeWrite(ZOR_TIME t, YatFile kf)
{
  MArray(ZOR_TIME_GROUP) groups;
  ZOR_TIME_GROUP tg;
  int i, first;
  YatBegin(kf, "Time");
  MAssert(t->id != NULL, "ZorArchiveWrite: Id missing from Time");
  YatAttribute(kf, "Id", t->id);
  MAssert(t->name != NULL, "ZorArchiveWrite: Name missing from Time");
  YatEltPlainText(kf, "Name", t->name);

  /* the user time groups holding t, in creation order */
  MArrayInit(groups);
  // The result follows the instance's time group order, so the output matches creation order.
  for( i = 0; i < ZorInstanceTimeGroupCount(t->instance); i++ )
  {
    tg = ZorInstanceTimeGroup(t->instance, i);
    if( ZorTimeGroupContains(tg, t) )
      MArrayAddLast(groups, tg);
  }

  /* a leading Week, then a leading Day, then the rest as TimeGroups */
  first = 0;
  // A Week is written only when the first group is a week, and a Day only when the next one is a
  // day. Example: [Day D, Week W, T] writes Day D, then W and T under TimeGroups.
  if( first < MArraySize(groups) &&
    ZorTimeGroupKind(MArrayGet(groups, first)) == ZOR_TIME_GROUP_KIND_WEEK )
    YatEltAttribute(kf, "Week", "Reference",
      ZorTimeGroupId(MArrayGet(groups, first++)));
  if( first < MArraySize(groups) &&
    ZorTimeGroupKind(MArrayGet(groups, first)) == ZOR_TIME_GROUP_KIND_DAY )
    YatEltAttribute(kf, "Day", "Reference",
      ZorTimeGroupId(MArrayGet(groups, first++)));
  // The TimeGroups element is written only when groups remain after the leading Week and Day.
  if( first < MArraySize(groups) )
  {
    YatBegin(kf, "TimeGroups");
    for( i = first; i < MArraySize(groups); i++ )
      YatEltAttribute(kf, "TimeGroup", "Reference",
        ZorTimeGroupId(MArrayGet(groups, i)));
    YatEnd(kf, "TimeGroups");
  }
  MArrayFree(groups);
  YatEnd(kf, "Time");
}

/*
 * zor_time_group.cpp - time groups and their neighbourhoods.
 *
 * A time group holds its times as a bit set of time indexes (the truth
 * about membership), a lazily built sorted array of 16-bit indexes for
 * iteration, and, once finalised, a position array (time index -> place
 * in the member array) and a neighbourhood: the group shifted by every
 * offset that leaves at least one time in the cycle, so that moving a
 * domain by d times is one array lookup.
 */
#include <string.h>
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include "zor/soln/zor_soln_groups_i.h"

// Shared by every group in one neighbourhood. Each member finds itself at its own nhood_pos.
struct zor_time_group_nhood_rec {
  MArray(ZOR_TIME_GROUP) groups; /* entry p: the group shifted by p - l */
};

struct zor_time_group_rec {
  void *back;
  ZOR_INSTANCE instance;
  // Distinguishes user, singleton, neighbour, soln and other groups. Only user groups accept the
  // public changers.
  zor_time_group_type origin;
  zor_time_group_kind kind;
  const char *id;
  const char *name;
  // Owned by the group and freed by ZorTimeGroupDelete.
  LSet time_set;
  MArray(int16_t) time_indexes; /* empty: not built */
  // Sized to the instance's time count, with -1 for every non-member index.
  MArray(int32_t) pos_in_group; /* built at finalisation */
  ZOR_TIME_GROUP_NHOOD nhood;
  // -1 until finalisation. Afterwards, shift d is found at entry nhood_pos + d.
  int nhood_pos;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction and changes                                                 */
/*                                                                           */
/*****************************************************************************/

ZOR_TIME_GROUP ZorTimeGroupMakeInternal(ZOR_INSTANCE ins,
  zor_time_group_type origin, ZOR_SOLN soln, zor_time_group_kind kind,
  const char *id, const char *name, LSet set)
{
  // Takes ownership of set. A non-NULL soln registers the group with that solution.
  ZOR_TIME_GROUP res = (ZOR_TIME_GROUP) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorTimeGroupMakeInternal: out of memory");
  res->back = NULL;
  res->instance = ins;
  res->origin = origin;
  res->kind = kind;
  res->id = id;
  res->name = name;
  res->time_set = set;
  MArrayInit(res->time_indexes);
  MArrayInit(res->pos_in_group);
  res->nhood = NULL;
  res->nhood_pos = -1;
  if( soln != NULL )
    ZorSolnAddTimeGroup(soln, res);
  return res;
}

bool ZorTimeGroupMake(ZOR_INSTANCE ins, zor_time_group_kind kind,
  const char *id, const char *name, ZOR_TIME_GROUP *tg)
{
  ZOR_TIME_GROUP other;
  MAssert(!ZorInstanceComplete(ins),
    "ZorTimeGroupMake called after ZorInstanceMakeEnd");
  // A clash with a non-NULL Id leaves *tg NULL and makes nothing.
  if( id != NULL && ZorInstanceRetrieveTimeGroup(ins, id, &other) )
  {
    *tg = NULL;
    return false;
  }
  *tg = ZorTimeGroupMakeInternal(ins, ZOR_TIME_GROUP_TYPE_USER, NULL, kind, id,
    name, LSetNew());
  ZorInstanceAddTimeGroup(ins, *tg);
  return true;
}

/* the checks of the public changers: instance still open, group a user one */
static void CheckChangeable(ZOR_TIME_GROUP tg, const char *op,
  const char *unchangeable_msg)
{
  MAssert(!ZorInstanceComplete(tg->instance),
    "%s called after ZorInstanceMakeEnd", op);
  MAssert(tg->origin == ZOR_TIME_GROUP_TYPE_USER, "%s", unchangeable_msg);
}

// Clearing the member array makes the next query rebuild it from the set. pos_in_group and nhood
// are not refreshed here.
void ZorTimeGroupAddTimeInternal(ZOR_TIME_GROUP tg, ZOR_TIME t)
{
  LSetInsert(&tg->time_set, ZorTimeIndex(t));
  MArrayClear(tg->time_indexes);
}

void ZorTimeGroupSubTimeInternal(ZOR_TIME_GROUP tg, ZOR_TIME t)
{
  // Removes t's index from the set. As with the other internal changers, the member array is
  // cleared for a rebuild.
  LSetDelete(tg->time_set, ZorTimeIndex(t));
  MArrayClear(tg->time_indexes);
}

void ZorTimeGroupUnionInternal(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  // The same rebuild rule applies to each set operation below. Only tg changes; tg2 is read.
  LSetUnion(&tg->time_set, tg2->time_set);
  MArrayClear(tg->time_indexes);
}

void ZorTimeGroupIntersectInternal(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  LSetIntersection(tg->time_set, tg2->time_set);
  MArrayClear(tg->time_indexes);
}

void ZorTimeGroupDifferenceInternal(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  LSetDifference(tg->time_set, tg2->time_set);
  MArrayClear(tg->time_indexes);
}

void ZorTimeGroupAddTime(ZOR_TIME_GROUP tg, ZOR_TIME t)
{
  // The public changers differ from the internal ones only by the checks.
  CheckChangeable(tg, "ZorTimeGroupAddTime",
    "ZorTimeGroupAddTime: given unchangeable time group");
  ZorTimeGroupAddTimeInternal(tg, t);
}

void ZorTimeGroupSubTime(ZOR_TIME_GROUP tg, ZOR_TIME t)
{
  CheckChangeable(tg, "ZorTimeGroupSubTime",
    "ZorTimeGroupSubTime: given unchangeable time group");
  ZorTimeGroupSubTimeInternal(tg, t);
}

void ZorTimeGroupUnion(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  CheckChangeable(tg, "ZorTimeGroupUnion",
    "ZorTimeGroupUnion: given unchangeable time group");
  ZorTimeGroupUnionInternal(tg, tg2);
}

void ZorTimeGroupIntersect(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  CheckChangeable(tg, "ZorTimeGroupIntersect",
    "ZorTimeGroupIntersect: given unchangeable time group");
  ZorTimeGroupIntersectInternal(tg, tg2);
}

void ZorTimeGroupDifference(ZOR_TIME_GROUP tg, ZOR_TIME_GROUP tg2)
{
  CheckChangeable(tg, "ZorTimeGroupDifference",
    "ZorTimeGroupDifference: given unchangeable time group");
  ZorTimeGroupDifferenceInternal(tg, tg2);
}

void ZorTimeGroupSetTimesArrayInternal(ZOR_TIME_GROUP tg)
{
  // An empty array counts as not built, so an empty group re-expands on each call, at no real
  // cost.
  if( MArraySize(tg->time_indexes) == 0 )
    LSetExpand(tg->time_set, &tg->time_indexes);
}

/*****************************************************************************/
/*                                                                           */
/*  Simple queries                                                           */
/*                                                                           */
/*****************************************************************************/

void ZorTimeGroupSetBack(ZOR_TIME_GROUP tg, void *back)
{
  // Solution-made groups may set their back pointer at any time. All other groups must do so while
  // the instance is open.
  MAssert(tg->origin == ZOR_TIME_GROUP_TYPE_SOLN ||
      !ZorInstanceComplete(tg->instance),
    "ZorTimeGroupSetBack called after ZorInstanceMakeEnd");
  tg->back = back;
}

void *ZorTimeGroupBack(ZOR_TIME_GROUP tg)
{
  return tg->back;
}

ZOR_INSTANCE ZorTimeGroupInstance(ZOR_TIME_GROUP tg)
{
  return tg->instance;
}

zor_time_group_type ZorTimeGroupType(ZOR_TIME_GROUP tg)
{
  return tg->origin;
}

zor_time_group_kind ZorTimeGroupKind(ZOR_TIME_GROUP tg)
{
  return tg->kind;
}

const char *ZorTimeGroupId(ZOR_TIME_GROUP tg)
{
  return tg->id;
}

const char *ZorTimeGroupName(ZOR_TIME_GROUP tg)
{
  return tg->name;
}

int ZorTimeGroupTimeCount(ZOR_TIME_GROUP tg)
{
  // Counting forces the member array to be built, so the count always reflects the set.
  ZorTimeGroupSetTimesArrayInternal(tg);
  return MArraySize(tg->time_indexes);
}

ZOR_TIME ZorTimeGroupTime(ZOR_TIME_GROUP tg, int i)
{
  ZorTimeGroupSetTimesArrayInternal(tg);
  // Maps the group's i-th member index back to the instance's time, with 0 <= i < count.
  return ZorInstanceTime(tg->instance, MArrayGet(tg->time_indexes, i));
}

bool ZorTimeGroupContainsIndex(ZOR_TIME_GROUP tg, int index)
{
  // Membership always comes from the set, never from the possibly stale array.
  return LSetContains(tg->time_set, index);
}

bool ZorTimeGroupContains(ZOR_TIME_GROUP tg, ZOR_TIME t)
{
  return LSetContains(tg->time_set, ZorTimeIndex(t));
}

bool ZorTimeGroupEqual(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2)
{
  // Pointer equality is a shortcut. Otherwise equality means the same members.
  return tg1 == tg2 || LSetEqual(tg1->time_set, tg2->time_set);
}

bool ZorTimeGroupSubset(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2)
{
  return LSetSubset(tg1->time_set, tg2->time_set);
}

bool ZorTimeGroupDisjoint(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2)
{
  return LSetDisjoint(tg1->time_set, tg2->time_set);
}

bool ZorTimeGroupIsCompact(ZOR_TIME_GROUP tg)
{
  int count = ZorTimeGroupTimeCount(tg);
  if( count < 2 )
    return true;
  // The array is sorted, so the members are consecutive exactly when their span equals their
  // count. {4,5,6} gives 3 == 3 (true); {4,6} gives 3 != 2 (false).
  return MArrayLast(tg->time_indexes) - MArrayFirst(tg->time_indexes) + 1 ==
    count;
}

int ZorTimeGroupOverlap(ZOR_TIME_GROUP tg, ZOR_TIME t, int dur)
{
  // Counts the members among index, index+1, ..., index+dur-1.
  int i, res = 0, index = ZorTimeIndex(t);
  for( i = 0; i < dur; i++ )
    if( LSetContains(tg->time_set, index + i) )
      res++;
  return res;
}

int ZorTimeGroupTimePos(ZOR_TIME_GROUP tg, int index)
{
  // Valid only after ZorTimeGroupFinalize. It returns -1 for a time index that is not a member.
  return MArrayGet(tg->pos_in_group, index);
}

MArrayT<int16_t> *ZorTimeGroupTimeIndexes(ZOR_TIME_GROUP tg)
{
  // Points into the group's own array, which may be empty if not yet built.
  return &tg->time_indexes;
}

LSet ZorTimeGroupTimeSet(ZOR_TIME_GROUP tg)
{
  return tg->time_set;
}

/*****************************************************************************/
/*                                                                           */
/*  Neighbourhoods                                                           */
/*                                                                           */
/*****************************************************************************/

ZOR_TIME_GROUP_NHOOD ZorTimeGroupNHoodMakeEmpty(int n)
{
  ZOR_TIME_GROUP_NHOOD res = (ZOR_TIME_GROUP_NHOOD) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorTimeGroupNHoodMakeEmpty: out of memory");
  MArrayInit(res->groups);
  // The n slots start NULL and are filled one at a time by ZorTimeGroupNHoodSetTimeGroup.
  MArrayFill(res->groups, n, (ZOR_TIME_GROUP) NULL);
  return res;
}

void ZorTimeGroupNHoodSetTimeGroup(ZOR_TIME_GROUP_NHOOD nhood, int pos,
  ZOR_TIME_GROUP tg)
{
  MAssert(pos >= 0 && pos < MArraySize(nhood->groups),
    "ZorTimeGroupNHoodSetTimeGroup internal error (pos %d, size %d)", pos,
    MArraySize(nhood->groups));
  MArrayPut(nhood->groups, pos, tg);
}

ZOR_TIME_GROUP ZorTimeGroupNHoodNeighbour(ZOR_TIME_GROUP_NHOOD nhood, int pos)
{
  // An out-of-range position means the shift leaves no time in the cycle, so the answer is the
  // instance's empty group.
  if( pos >= 0 && pos < MArraySize(nhood->groups) )
    return MArrayGet(nhood->groups, pos);
  MAssert(MArraySize(nhood->groups) > 0 && MArrayFirst(nhood->groups) != NULL,
    "ZorTimeGroupNHoodNeighbour: empty neighbourhood");
  // The instance is taken from the first entry, so that entry must be set.
  return ZorInstanceEmptyTimeGroup(MArrayFirst(nhood->groups)->instance);
}

void ZorTimeGroupNHoodDelete(ZOR_TIME_GROUP_NHOOD nhood)
{
  MArrayFree(nhood->groups);
  free(nhood);
}

ZOR_TIME_GROUP_NHOOD ZorTimeGroupNhoodMake(ZOR_TIME_GROUP tg, ZOR_SOLN soln,
  int *pos)
{
  ZOR_TIME_GROUP_NHOOD res;
  ZOR_TIME_GROUP ntg;
  LSet set;
  int f, l, d, count;
  res = ZorTimeGroupNHoodMakeEmpty(0);
  // An empty group's neighbourhood is just itself at position 0. Every nonzero shift then falls
  // out of range.
  if( LSetEmpty(tg->time_set) )
  {
    *pos = 0;
    MArrayAddLast(res->groups, tg);
  }
  else
  {
    f = LSetMin(tg->time_set);
    l = LSetMax(tg->time_set);
    count = ZorInstanceTimeCount(tg->instance);
    // d runs from -l, which moves the last member to index 0, up to count-1-f, which moves the
    // first member to the last index. Example: 10 times and {3,5} give d = -5..6, that is 12
    // entries, with d=0 at position 5.
    for( d = -l; d <= count - 1 - f; d++ )
    {
      if( d == 0 )
      {
        *pos = MArraySize(res->groups);
        MArrayAddLast(res->groups, tg);
      }
      else
      {
        set = LSetNew();
        LSetShift(tg->time_set, &set, d, count);
        ntg =
          ZorTimeGroupMakeInternal(tg->instance, ZOR_TIME_GROUP_TYPE_NEIGHBOUR,
            soln, ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, set);
        // Each shifted group is finalised with this shared neighbourhood and its own position.
        // Passing a non-NULL nhood stops it from building another.
        ZorTimeGroupFinalize(ntg, soln, res, MArraySize(res->groups));
        MArrayAddLast(res->groups, ntg);
      }
    }
  }
  // A neighbourhood made for a solution is registered with that solution.
  if( soln != NULL )
    ZorSolnAddTimeNHood(soln, res);
  return res;
}

void ZorTimeGroupFinalize(ZOR_TIME_GROUP tg, ZOR_SOLN soln,
  ZOR_TIME_GROUP_NHOOD nhood, int pos)
{
  int i, position;
  ZorTimeGroupSetTimesArrayInternal(tg);
  // The position array is rebuilt in full: first -1 everywhere, then the place of each member.
  MArrayFill(tg->pos_in_group, ZorInstanceTimeCount(tg->instance), -1);
  for( i = 0; i < MArraySize(tg->time_indexes); i++ )
    MArrayPut(tg->pos_in_group, MArrayGet(tg->time_indexes, i), i);
  // A group finalised as part of another group's neighbourhood joins that one and does not build
  // its own.
  if( nhood != NULL )
  {
    tg->nhood = nhood;
    tg->nhood_pos = pos;
  }
  else
  {
    tg->nhood = ZorTimeGroupNhoodMake(tg, soln, &position);
    tg->nhood_pos = position;
  }
}

ZOR_TIME_GROUP ZorTimeGroupNeighbour(ZOR_TIME_GROUP tg, int d)
{
  MAssert(tg->nhood != NULL,
    "ZorTimeGroupNeighbour called before ZorInstanceEnd");
  // Example: {3,5} in 10 times has nhood_pos 5. d=2 gives entry 7, which is {5,7}; d=7 gives entry
  // 12, out of range, so the empty group.
  return ZorTimeGroupNHoodNeighbour(tg->nhood, tg->nhood_pos + d);
}

bool ZorTimeGroupDomainsAllowAssignment(ZOR_TIME_GROUP tg1, ZOR_TIME_GROUP tg2,
  int d)
{
  // True when tg2 shifted by d fits inside tg1. Example: tg2={2,3}, d=1 and tg1={3,4,5} give
  // {3,4}, a subset, so true.
  return ZorTimeGroupSubset(ZorTimeGroupNeighbour(tg2, d), tg1);
}

void ZorTimeGroupDelete(ZOR_TIME_GROUP tg)
{
  // The neighbourhood is shared with other groups, so it is not freed here.
  LSetFree(tg->time_set);
  MArrayFree(tg->time_indexes);
  MArrayFree(tg->pos_in_group);
  free(tg);
}

/*****************************************************************************/
/*                                                                           */
/*  XHSTT                                                                    */
/*                                                                           */
/*****************************************************************************/

/* the text of elt's child labelled label, taken out of the tree (an empty
   text when the child has none) */
static char *ExtractChildText(YatElt elt, const char *label)
{
  YatElt child;
  if( !YatContainsChild(elt, label, &child) )
    return NULL;
  return YatExtractText(child);
}

bool ZorTimeGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  zor_time_group_kind kind;
  ZOR_TIME_GROUP tg;
  char *id, *name;
  if( !YatCheck(elt, "Id : $Name", ke) )
    return false;
  // The element label sets the kind, and ZorTimeGroupWrite maps kinds back to the same labels.
  if( strcmp(YatLabel(elt), "Week") == 0 )
    kind = ZOR_TIME_GROUP_KIND_WEEK;
  else if( strcmp(YatLabel(elt), "Day") == 0 )
    kind = ZOR_TIME_GROUP_KIND_DAY;
  else
    kind = ZOR_TIME_GROUP_KIND_ORDINARY;
  // Duplicates are caught here and reported as file errors, so ZorTimeGroupMake below cannot fail.
  if( ZorInstanceRetrieveTimeGroup(ins, YatAttributeValue(elt, 0), &tg) )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<TimeGroup> Id \"%s\" used previously", YatAttributeValue(elt, 0));
  id = YatExtractAttributeValue(elt, 0);
  name = ExtractChildText(elt, "Name");
  MAssert(ZorTimeGroupMake(ins, kind, id, name, &tg),
    "ZorTimeGroupMakeFromYat internal error");
  return true;
}

void ZorTimeGroupWrite(ZOR_TIME_GROUP tg, YatFile kf)
{
  // The label is chosen so that reading the output back restores the same kind.
  const char *label = tg->kind == ZOR_TIME_GROUP_KIND_WEEK ? "Week" :
    tg->kind == ZOR_TIME_GROUP_KIND_DAY                    ? "Day" :
                                                             "TimeGroup";
  MAssert(tg->id != NULL, "ZorArchiveWrite: Id missing from %s", label);
  MAssert(tg->name != NULL, "ZorArchiveWrite: Name missing from %s", label);
  YatEltAttributeEltPlainText(kf, label, "Id", tg->id, "Name", tg->name);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static const char *TimeIdOrDash(ZOR_INSTANCE ins, int index)
{
  // Times without an Id print as "-".
  const char *id = ZorTimeId(ZorInstanceTime(ins, index));
  return id != NULL ? id : "-";
}

void ZorTimeGroupPrintTimes(ZOR_TIME_GROUP tg, FILE *fp)
{
  int i, j, n;
  ZorTimeGroupSetTimesArrayInternal(tg);
  n = MArraySize(tg->time_indexes);
  fprintf(fp, "{");
  // Prints runs of consecutive indexes as first..last. Example: indexes 1,2,3,7 with Ids a,b,c,g
  // print as {a..c, g}.
  for( i = 0; i < n; i = j + 1 )
  {
    /* [i, j] is a maximal run of consecutive indexes */
    j = i;
    // The member array is sorted, so the run extends while each next index is one more than the
    // current one.
    while( j + 1 < n &&
      MArrayGet(tg->time_indexes, j + 1) == MArrayGet(tg->time_indexes, j) + 1 )
      j++;
    if( i > 0 )
      fprintf(fp, ", ");
    if( i == j )
      fprintf(fp, "%s",
        TimeIdOrDash(tg->instance, MArrayGet(tg->time_indexes, i)));
    else
      fprintf(fp, "%s..%s",
        TimeIdOrDash(tg->instance, MArrayGet(tg->time_indexes, i)),
        TimeIdOrDash(tg->instance, MArrayGet(tg->time_indexes, j)));
  }
  fprintf(fp, "}");
}

void ZorTimeGroupDebug(ZOR_TIME_GROUP tg, int verbosity, int indent, FILE *fp)
{
  const char *id;
  // A verbosity of 0 or less prints nothing at all.
  if( verbosity <= 0 )
    return;
  // A negative indent prints neither indentation nor the trailing newline.
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  if( tg == NULL )
    fprintf(fp, "NULL");
  else if( verbosity == 1 )
  {
    // At verbosity 1 the shortest form wins: {} when empty, {id} for one time (falling back to the
    // group's Id), the group's Id if it has one, else the runs.
    if( ZorTimeGroupTimeCount(tg) == 0 )
      fprintf(fp, "{}");
    else if( ZorTimeGroupTimeCount(tg) == 1 )
    {
      id = ZorTimeId(ZorTimeGroupTime(tg, 0));
      if( id == NULL )
        id = tg->id;
      fprintf(fp, "{%s}", id != NULL ? id : "-");
    }
    else if( tg->id != NULL )
      fprintf(fp, "%s", tg->id);
    else
      ZorTimeGroupPrintTimes(tg, fp);
  }
  else
  {
    // Higher verbosity prints the group's Id, when there is one, followed by its runs.
    if( tg->id != NULL )
      fprintf(fp, "%s", tg->id);
    ZorTimeGroupPrintTimes(tg, fp);
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*
 * zor_event_group.cpp - event groups.
 *
 * An event group is a set of event indexes (the truth about membership)
 * with a lazily built, sorted array of them, emptied by every change of
 * the set. User groups (the XHSTT Course and EventGroup elements) record
 * themselves with their events when their array is first built.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include "zor/soln/zor_soln_groups_i.h"

struct zor_event_group_rec {
  void *back;
  ZOR_INSTANCE instance;
  zor_event_group_type origin;
  zor_event_group_kind kind;
  const char *id;
  const char *name;
  LSet event_set;
  // Empty means not built. An empty set also expands to an empty array, so an empty group runs the
  // rebuild again on every count or event query, which finds nothing to do.
  MArray(int16_t) event_indexes;
  MArray(ZOR_CONSTRAINT) constraints;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

ZOR_EVENT_GROUP ZorEventGroupMakeInternal(ZOR_INSTANCE ins,
  zor_event_group_type origin, ZOR_SOLN soln, zor_event_group_kind kind,
  const char *id, const char *name)
{
  // The group keeps the caller's id and name pointers rather than copies, and ZorEventGroupDelete
  // never frees them.
  ZOR_EVENT_GROUP res = (ZOR_EVENT_GROUP) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEventGroupMakeInternal: out of memory");
  res->back = NULL;
  res->instance = ins;
  res->origin = origin;
  res->kind = kind;
  res->id = id;
  res->name = name;
  res->event_set = LSetNew();
  MArrayInit(res->event_indexes);
  MArrayInit(res->constraints);
  // Solution-made groups are recorded with the solution here. ZorEventGroupMake passes NULL and
  // records user groups with the instance instead.
  if( soln != NULL )
    ZorSolnAddEventGroup(soln, res);
  return res;
}

// Returns false with *eg set to NULL only when id is already used in the instance. A NULL id skips
// the lookup, so any number of groups without an id can be made.
bool ZorEventGroupMake(ZOR_INSTANCE ins, zor_event_group_kind kind,
  const char *id, const char *name, ZOR_EVENT_GROUP *eg)
{
  ZOR_EVENT_GROUP other;
  MAssert(!ZorInstanceComplete(ins),
    "ZorEventGroupMake called after ZorInstanceMakeEnd");
  if( id != NULL && ZorInstanceRetrieveEventGroup(ins, id, &other) )
  {
    *eg = NULL;
    return false;
  }
  *eg = ZorEventGroupMakeInternal(ins, ZOR_EVENT_GROUP_TYPE_USER, NULL, kind,
    id, name);
  ZorInstanceAddEventGroup(ins, *eg);
  return true;
}

// Frees the set and both arrays. It does not free id or name, and it does not remove the group
// from its instance, solution or events.
void ZorEventGroupDelete(ZOR_EVENT_GROUP eg)
{
  LSetFree(eg->event_set);
  MArrayFree(eg->event_indexes);
  MArrayFree(eg->constraints);
  free(eg);
}

/*****************************************************************************/
/*                                                                           */
/*  Changing the set, without and with checks                                */
/*                                                                           */
/*****************************************************************************/

void ZorEventGroupAddEventInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT e)
{
  // Every changer clears event_indexes so that the next count or event query rebuilds it from the
  // changed set. Insert and union get the set's address, so they can replace it. Intersection and
  // difference get it by value.
  LSetInsert(&eg->event_set, ZorEventIndex(e));
  MArrayClear(eg->event_indexes);
}

void ZorEventGroupSubEventInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT e)
{
  LSetDelete(eg->event_set, ZorEventIndex(e));
  MArrayClear(eg->event_indexes);
}

void ZorEventGroupUnionInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  LSetUnion(&eg->event_set, eg2->event_set);
  MArrayClear(eg->event_indexes);
}

void ZorEventGroupIntersectInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  LSetIntersection(eg->event_set, eg2->event_set);
  MArrayClear(eg->event_indexes);
}

void ZorEventGroupDifferenceInternal(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  LSetDifference(eg->event_set, eg2->event_set);
  MArrayClear(eg->event_indexes);
}

/* the checks shared by the public changers: name is the caller's name */
static void CheckChangeable(ZOR_EVENT_GROUP eg, const char *name)
{
  MAssert(!ZorInstanceComplete(eg->instance),
    "%s called after ZorInstanceMakeEnd", name);
  MAssert(eg->origin == ZOR_EVENT_GROUP_TYPE_USER,
    "%s given unchangeable event group", name);
}

void ZorEventGroupAddEvent(ZOR_EVENT_GROUP eg, ZOR_EVENT e)
{
  CheckChangeable(eg, "ZorEventGroupAddEvent");
  ZorEventGroupAddEventInternal(eg, e);
}

void ZorEventGroupSubEvent(ZOR_EVENT_GROUP eg, ZOR_EVENT e)
{
  CheckChangeable(eg, "ZorEventGroupSubEvent");
  ZorEventGroupSubEventInternal(eg, e);
}

void ZorEventGroupUnion(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  CheckChangeable(eg, "ZorEventGroupUnion");
  ZorEventGroupUnionInternal(eg, eg2);
}

void ZorEventGroupIntersect(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  CheckChangeable(eg, "ZorEventGroupIntersect");
  ZorEventGroupIntersectInternal(eg, eg2);
}

void ZorEventGroupDifference(ZOR_EVENT_GROUP eg, ZOR_EVENT_GROUP eg2)
{
  CheckChangeable(eg, "ZorEventGroupDifference");
  ZorEventGroupDifferenceInternal(eg, eg2);
}

/*****************************************************************************/
/*                                                                           */
/*  The member array                                                         */
/*                                                                           */
/*****************************************************************************/

void ZorEventGroupSetEventsArrayInternal(ZOR_EVENT_GROUP eg)
{
  // Builds the array only when it is empty. Any change to the set clears it, so it is rebuilt
  // after each change.
  int i;
  if( MArraySize(eg->event_indexes) > 0 )
    return;
  LSetExpand(eg->event_set, &eg->event_indexes);
  // Only user groups register with their events. Registration runs on every rebuild, not just the
  // first, so each rebuild registers every current member again.
  if( eg->origin == ZOR_EVENT_GROUP_TYPE_USER )
    for( i = 0; i < MArraySize(eg->event_indexes); i++ )
      ZorEventAddUserEventGroup(
        ZorInstanceEvent(eg->instance, MArrayGet(eg->event_indexes, i)), eg);
}

int ZorEventGroupEventCount(ZOR_EVENT_GROUP eg)
{
  // Building the array here means reading the count can register a user group with its events.
  ZorEventGroupSetEventsArrayInternal(eg);
  return MArraySize(eg->event_indexes);
}

ZOR_EVENT ZorEventGroupEvent(ZOR_EVENT_GROUP eg, int i)
{
  ZorEventGroupSetEventsArrayInternal(eg);
  // Position i in the built array gives an instance event index, which is mapped back to the
  // event.
  return ZorInstanceEvent(eg->instance, MArrayGet(eg->event_indexes, i));
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors and queries                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorEventGroupSetBack(ZOR_EVENT_GROUP eg, void *back)
{
  // Solution groups may set back at any time. All other groups may set it only before the instance
  // is complete.
  MAssert(eg->origin == ZOR_EVENT_GROUP_TYPE_SOLN ||
      !ZorInstanceComplete(eg->instance),
    "ZorEventGroupSetBack called after ZorInstanceMakeEnd");
  eg->back = back;
}

void *ZorEventGroupBack(ZOR_EVENT_GROUP eg)
{
  return eg->back;
}

ZOR_INSTANCE ZorEventGroupInstance(ZOR_EVENT_GROUP eg)
{
  return eg->instance;
}

zor_event_group_type ZorEventGroupType(ZOR_EVENT_GROUP eg)
{
  return eg->origin;
}

zor_event_group_kind ZorEventGroupKind(ZOR_EVENT_GROUP eg)
{
  return eg->kind;
}

const char *ZorEventGroupId(ZOR_EVENT_GROUP eg)
{
  return eg->id;
}

const char *ZorEventGroupName(ZOR_EVENT_GROUP eg)
{
  return eg->name;
}

bool ZorEventGroupContains(ZOR_EVENT_GROUP eg, ZOR_EVENT e)
{
  // Reads the set directly, so it neither builds the array nor registers the group with events.
  return LSetContains(eg->event_set, ZorEventIndex(e));
}

bool ZorEventGroupEqual(ZOR_EVENT_GROUP eg1, ZOR_EVENT_GROUP eg2)
{
  // Same pointer answers true without comparing the sets.
  return eg1 == eg2 || LSetEqual(eg1->event_set, eg2->event_set);
}

bool ZorEventGroupSubset(ZOR_EVENT_GROUP eg1, ZOR_EVENT_GROUP eg2)
{
  return LSetSubset(eg1->event_set, eg2->event_set);
}

bool ZorEventGroupDisjoint(ZOR_EVENT_GROUP eg1, ZOR_EVENT_GROUP eg2)
{
  return LSetDisjoint(eg1->event_set, eg2->event_set);
}

LSet ZorEventGroupEventSet(ZOR_EVENT_GROUP eg)
{
  return eg->event_set;
}

void ZorEventGroupAddConstraint(ZOR_EVENT_GROUP eg, ZOR_CONSTRAINT c)
{
  // Appended in call order. A constraint added twice appears twice.
  MArrayAddLast(eg->constraints, c);
}

int ZorEventGroupConstraintCount(ZOR_EVENT_GROUP eg)
{
  return MArraySize(eg->constraints);
}

ZOR_CONSTRAINT ZorEventGroupConstraint(ZOR_EVENT_GROUP eg, int i)
{
  return MArrayGet(eg->constraints, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing the Course and EventGroup elements                   */
/*                                                                           */
/*****************************************************************************/

bool ZorEventGroupMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  ZOR_EVENT_GROUP eg;
  zor_event_group_kind kind;
  char *id, *name;
  // Checked first so that attribute 0 below is the Id and child 0 is the Name.
  if( !YatCheck(elt, "Id : $Name", ke) )
    return false;
  // Only the label "Course" gives the course kind. Any other label that passes the check, such as
  // EventGroup, gives the ordinary kind.
  kind = strcmp(YatLabel(elt), "Course") == 0 ? ZOR_EVENT_GROUP_KIND_COURSE :
                                                ZOR_EVENT_GROUP_KIND_ORDINARY;
  id = YatExtractAttributeValue(elt, 0);
  name = YatExtractText(YatChild(elt, 0));
  // Here the only failure is a duplicate Id. On success the extracted id and name belong to the
  // group. On failure they are freed here because nothing else holds them.
  if( !ZorEventGroupMake(ins, kind, id, name, &eg) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<%s> Id \"%s\" used previously", YatLabel(elt), id);
    free(id);
    free(name);
    return false;
  }
  return true;
}

void ZorEventGroupWrite(ZOR_EVENT_GROUP eg, YatFile kf)
{
  const char *label =
    eg->kind == ZOR_EVENT_GROUP_KIND_COURSE ? "Course" : "EventGroup";
  MAssert(eg->id != NULL, "ZorArchiveWrite: Id missing from %s", label);
  MAssert(eg->name != NULL, "ZorArchiveWrite: Name missing from %s", label);
  // The cut-off is a name length of 19. A name of 18 characters goes out through the compact
  // one-call form, while a name of 19 or more is written element by element.
  if( strlen(eg->name) < 19 )
    YatEltAttributeEltPlainText(kf, label, "Id", eg->id, "Name", eg->name);
  else
  {
    YatBegin(kf, label);
    YatAttribute(kf, "Id", eg->id);
    YatEltPlainText(kf, "Name", eg->name);
    YatEnd(kf, label);
  }
}

void ZorEventGroupDebug(ZOR_EVENT_GROUP eg, int verbosity, int indent, FILE *fp)
{
  int i;
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "%s %s",
    eg->kind == ZOR_EVENT_GROUP_KIND_COURSE ? "Course" : "EventGroup",
    eg->id != NULL ? eg->id : "-");
  if( verbosity >= 2 )
  {
    fprintf(fp, "{");
    // Uses the public queries, so debugging a user group can build its array and register it with
    // its events.
    for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    {
      if( i > 0 )
        fprintf(fp, ", ");
      ZorEventDebug(ZorEventGroupEvent(eg, i), 1, -1, fp);
    }
    fprintf(fp, "}");
  }
  if( indent >= 0 )
    fprintf(fp, "\n");
}

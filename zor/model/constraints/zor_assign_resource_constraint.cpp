/*
 * zor_assign_resource_constraint.cpp - assign resource constraints: every
 * task of each event resource they apply to must be assigned a resource.
 *
 * The points of application are the event resources with the constraint's
 * role and no preassigned resource, of the events named directly and
 * through event groups.
 */
#include "zor/model/zor_constraint_i.h"

struct zor_assign_resource_constraint_rec {
  struct zor_constraint_rec head;
  const char *role;                           /* may be NULL               */
  // Only the event resources that qualify as points are stored here. The same event resource is
  // stored once more each time its event is named again, either directly or through another group,
  // and every copy counts.
  MArray(ZOR_EVENT_RESOURCE) event_resources; /* the points of application */
  // Only the events named directly are stored here. Events reached through a group are not copied
  // in; only their qualifying event resources go into event_resources.
  MArray(ZOR_EVENT) events;                   /* named directly            */
  MArray(ZOR_EVENT_GROUP) event_groups;
};

bool ZorAssignResourceConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_ASSIGN_RESOURCE_CONSTRAINT *c)
{
  ZOR_ASSIGN_RESOURCE_CONSTRAINT res;
  // When the check fails, nothing is allocated and *c is set to NULL. The Yat reader reports this
  // failure as an Id that was already used.
  if( !ZorConstraintMakeCheck(ins, id, "ZorAssignResourceConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_ASSIGN_RESOURCE_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  // The role pointer is stored as given, not copied. A NULL role is accepted here, but then no
  // event qualifies as a point and Write asserts.
  res->role = role;
  MArrayInit(res->event_resources);
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  // Registration with the instance comes after every array is initialised, so the record the
  // instance receives is complete.
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

const char *ZorAssignResourceConstraintRole(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return c->role;
}

/* The event resource through which e applies to c, or NULL when e does
   not apply (no role, no event resource of the role, or preassigned). */
static ZOR_EVENT_RESOURCE ZorAssignResourceConstraintPoint(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er;
  // The role is tested first, so the retrieve call never receives a NULL role, and er is read only
  // after a successful retrieve.
  if( c->role == NULL || !ZorEventRetrieveEventResource(e, c->role, &er) ||
    ZorEventResourcePreassignedResource(er) != NULL )
    return NULL;
  return er;
}

void ZorAssignResourceConstraintAddEventResource(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, ZOR_EVENT_RESOURCE er)
{
  // The event resource is stored and registered together, with -1 as the index argument; avoid
  // split assignments passes a point index in that place instead.
  MArrayAddLast(c->event_resources, er);
  ZorEventResourceAddConstraint(er, &c->head, -1);
}

void ZorAssignResourceConstraintAddEvent(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er;
  // The event is recorded even when it yields no point, so Write reproduces the AppliesTo exactly
  // as it was read.
  MArrayAddLast(c->events, e);
  er = ZorAssignResourceConstraintPoint(c, e);
  if( er != NULL )
    ZorAssignResourceConstraintAddEventResource(c, er);
}

void ZorAssignResourceConstraintAddEventGroup(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  ZOR_EVENT_GROUP eg)
{
  ZOR_EVENT_RESOURCE er;
  int i;
  MArrayAddLast(c->event_groups, eg);
  // Each event of the group is tested on its own. Example: a group of 4 events, one preassigned
  // and one with no event resource of the role, adds 2 points.
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
  {
    er = ZorAssignResourceConstraintPoint(c, ZorEventGroupEvent(eg, i));
    if( er != NULL )
      ZorAssignResourceConstraintAddEventResource(c, er);
  }
}

int ZorAssignResourceConstraintEventCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorAssignResourceConstraintEvent(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->events, i);
}

int ZorAssignResourceConstraintEventGroupCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorAssignResourceConstraintEventGroup(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorAssignResourceConstraintEventResourceCount(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

ZOR_EVENT_RESOURCE ZorAssignResourceConstraintEventResource(
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_resources, i);
}

// The points are event resources, so this equals EventResourceCount. Example: 3 named events, one
// of them preassigned, give 2.
int ZorAssignResourceConstraintAppliesToCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

int ZorAssignResourceConstraintDensityCount(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

void ZorAssignResourceConstraintFinalize(ZOR_ASSIGN_RESOURCE_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorAssignResourceConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name, *role;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_ASSIGN_RESOURCE_CONSTRAINT c;
  YatElt applies_to;
  // The children after the colon are counted from Name at 0, so AppliesTo is child 4 and Role is
  // child 5.
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "$Role",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  // Role text is freed here only if Make fails. Otherwise the constraint keeps the pointer.
  role = YatExtractText(YatChild(elt, 5));
  if( !ZorAssignResourceConstraintMake(ins, id, name, required, weight, cf,
        role, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AssignResourceConstraint> Id \"%s\" used previously", id);
    free(id), free(name), free(role);
    return false;
  }
  applies_to = YatChild(elt, 4);
  // Groups are read before events, so the points from groups come first in event_resources. The
  // zero test runs only after both have been read.
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  // This fails, for example, when every named event is preassigned or lacks an event resource of
  // the role.
  if( ZorAssignResourceConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AssignResourceConstraint> applies to 0 event resources");
  return true;
}

void ZorAssignResourceConstraintWrite(ZOR_ASSIGN_RESOURCE_CONSTRAINT c,
  YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->events, kf);
  YatEnd(kf, "AppliesTo");
  // Writing requires a role even though Make accepts NULL.
  MAssert(c->role != NULL,
    "ZorArchiveWrite: Role missing in AssignResourceConstraint %s", c->head.id);
  YatEltPlainText(kf, "Role", c->role);
  ZorConstraintWriteEnd(&c->head, kf);
}

/*
 * zor_avoid_split_assignments_constraint.cpp - avoid split assignments
 * constraints: within each of their event groups, every task of the event
 * resources of the constraint's role is assigned the same resource.
 *
 * One point of application per event group, holding, for each event of the
 * group in order, its event resource of the role (preassigned or not).
 */
#include "zor/model/zor_constraint_i.h"

/* one point of application */
typedef struct zor_avoid_split_assignments_group_rec {
  // event_group is NULL when AddEventGroup was given NULL. Such a point can gain event resources
  // only through AddEventResource by index, and Write asserts on it.
  ZOR_EVENT_GROUP event_group; /* NULL when made so         */
  MArray(ZOR_EVENT_RESOURCE) event_resources;
} * ZOR_AVOID_SPLIT_ASSIGNMENTS_GROUP;

struct zor_avoid_split_assignments_constraint_rec {
  struct zor_constraint_rec head;
  const char *role; /* may be NULL               */
  // points are numbered from 0 in order of addition. That number is the index handed to each event
  // resource at registration.
  MArray(ZOR_AVOID_SPLIT_ASSIGNMENTS_GROUP) points;
};

bool ZorAvoidSplitAssignmentsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT *c)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id,
        "ZorAvoidSplitAssignmentsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res =
    (ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  res->role = role;
  MArrayInit(res->points);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

const char *ZorAvoidSplitAssignmentsConstraintRole(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c)
{
  return c->role;
}

bool ZorAvoidSplitAssignmentsConstraintAddEventGroup(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, ZOR_EVENT_GROUP eg, ZOR_EVENT *e)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_GROUP point;
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT e2;
  int i, index;
  point =
    (ZOR_AVOID_SPLIT_ASSIGNMENTS_GROUP) ZorConstraintAlloc(sizeof(*point));
  point->event_group = eg;
  MArrayInit(point->event_resources);
  // The index is taken before appending, so it is the new point's position. Example: the third
  // group added gets index 2.
  index = MArraySize(c->points);
  MArrayAddLast(c->points, point);
  // The constraint registers with the group itself, not with its events.
  if( eg != NULL )
    ZorEventGroupAddConstraint(eg, &c->head);
  // With a NULL role nothing is gathered. The point stays, with zero event resources, and still
  // counts in AppliesToCount.
  if( c->role != NULL && eg != NULL )
    for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
    {
      e2 = ZorEventGroupEvent(eg, i);
      // Gathering stops at the first event that has no event resource of the role, and that event
      // is returned through *e. Event resources gathered from earlier events stay in the point.
      if( !ZorEventRetrieveEventResource(e2, c->role, &er) )
      {
        *e = e2;
        return false;
      }
      ZorAvoidSplitAssignmentsConstraintAddEventResource(c, index, er);
    }
  *e = NULL;
  return true;
}

void ZorAvoidSplitAssignmentsConstraintAddEventResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i, ZOR_EVENT_RESOURCE er)
{
  ZOR_AVOID_SPLIT_ASSIGNMENTS_GROUP point = MArrayGet(c->points, i);
  MArrayAddLast(point->event_resources, er);
  // The resource type's count is raised once per point, using the first event resource's type.
  // Example: a group of 3 events raises it once, not three times.
  if( MArraySize(point->event_resources) == 1 )
    ZorResourceTypeIncrementAvoidSplitAssignmentsCount(
      ZorEventResourceResourceType(er));
  // The point index i is passed so the event resource records which point of this constraint it
  // belongs to.
  ZorEventResourceAddConstraint(er, &c->head, i);
}

int ZorAvoidSplitAssignmentsConstraintEventGroupCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c)
{
  return MArraySize(c->points);
}

ZOR_EVENT_GROUP ZorAvoidSplitAssignmentsConstraintEventGroup(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->points, i)->event_group;
}

int ZorAvoidSplitAssignmentsConstraintEventResourceCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i)
{
  return MArraySize(MArrayGet(c->points, i)->event_resources);
}

ZOR_EVENT_RESOURCE ZorAvoidSplitAssignmentsConstraintEventResource(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, int i, int j)
{
  return MArrayGet(MArrayGet(c->points, i)->event_resources, j);
}

int ZorAvoidSplitAssignmentsConstraintAppliesToCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c)
{
  // Each event group counts as one point, however many event resources it holds.
  return MArraySize(c->points);
}

int ZorAvoidSplitAssignmentsConstraintDensityCount(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c)
{
  // Example: groups of 3 and 4 events with the role give density 7, while AppliesToCount is 2.
  int i, res = 0;
  for( i = 0; i < MArraySize(c->points); i++ )
    res += MArraySize(MArrayGet(c->points, i)->event_resources);
  return res;
}

void ZorAvoidSplitAssignmentsConstraintFinalize(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorAvoidSplitAssignmentsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name, *role;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c;
  YatElt applies_to;
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "$Role",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  role = YatExtractText(YatChild(elt, 5));
  if( !ZorAvoidSplitAssignmentsConstraintMake(ins, id, name, required, weight,
        cf, role, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidSplitAssignmentsConstraint> Id \"%s\" used previously", id);
    free(id), free(name), free(role);
    return false;
  }
  applies_to = YatChild(elt, 4);
  // Unlike the other constraints, EventGroups is mandatory here and Events is not accepted.
  if( !YatCheck(applies_to, ": EventGroups", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) )
    return false;
  if( ZorAvoidSplitAssignmentsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidSplitAssignmentsConstraint> applies to 0 event groups");
  return true;
}

void ZorAvoidSplitAssignmentsConstraintWrite(
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT c, YatFile kf)
{
  ZOR_EVENT_GROUP eg;
  int i;
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  // The EventGroups element is omitted entirely when there are no points.
  if( MArraySize(c->points) > 0 )
  {
    YatBegin(kf, "EventGroups");
    for( i = 0; i < MArraySize(c->points); i++ )
    {
      eg = MArrayGet(c->points, i)->event_group;
      // Every point must have a group with an Id. Points made with a NULL group cannot be written.
      MAssert(eg != NULL && ZorEventGroupId(eg) != NULL,
        "ZorArchiveWrite:  Id missing in EventGroup referenced from "
        "AvoidSplitAssignmentsConstraint %s",
        c->head.id);
      YatEltAttribute(kf, "EventGroup", "Reference", ZorEventGroupId(eg));
    }
    YatEnd(kf, "EventGroups");
  }
  YatEnd(kf, "AppliesTo");
  // Writing requires a role even though Make accepts NULL.
  MAssert(c->role != NULL,
    "ZorArchiveWrite: Role missing in AvoidSplitAssignmentsConstraint %s",
    c->head.id);
  YatEltPlainText(kf, "Role", c->role);
  ZorConstraintWriteEnd(&c->head, kf);
}

/*
 * zor_prefer_resources_constraint.cpp - prefer resources constraints: the
 * resources assigned to the tasks of each event resource they apply to lie
 * in the constraint's domain (its resource groups and resources).
 *
 * The points of application are the event resources with the constraint's
 * role and no preassigned resource, all of one resource type. The events
 * list holds only the directly named events that apply, which is what the
 * solvers read; every directly named event is also kept, in input order, in
 * a second list that only the writer reads, so that writing the constraint
 * back loses nothing.
 */
#include "zor/model/zor_constraint_i.h"

struct zor_prefer_resources_constraint_rec {
  struct zor_constraint_rec head;
  const char *role;                /* may be NULL               */
  ZOR_RESOURCE_TYPE resource_type; /* NULL until first added    */
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
  ZOR_RESOURCE_GROUP domain;                  /* NULL until finalised      */
  MArray(ZOR_EVENT_RESOURCE) event_resources; /* the points of application */
  MArray(ZOR_EVENT) events;                   /* direct events that apply  */
  MArray(ZOR_EVENT_GROUP) event_groups;
  MArray(ZOR_EVENT) named_events; /* every direct event; writer */
  bool finalized;
};

bool ZorPreferResourcesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  const char *role, ZOR_PREFER_RESOURCES_CONSTRAINT *c)
{
  ZOR_PREFER_RESOURCES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorPreferResourcesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_PREFER_RESOURCES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_PREFER_RESOURCES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  res->role = role;
  res->resource_type = NULL;
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  res->domain = NULL;
  MArrayInit(res->event_resources);
  MArrayInit(res->events);
  MArrayInit(res->event_groups);
  MArrayInit(res->named_events);
  res->finalized = false;
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

const char *ZorPreferResourcesConstraintRole(ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return c->role;
}

/* True when rt is the constraint's resource type, which it becomes when
   the constraint has none yet. */
static bool ZorPreferResourcesConstraintTypeOk(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_RESOURCE_TYPE rt)
{
  if( c->resource_type == NULL )
    c->resource_type = rt;
  return c->resource_type == rt;
}

bool ZorPreferResourcesConstraintAddResourceGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_RESOURCE_GROUP rg)
{
  if( !ZorPreferResourcesConstraintTypeOk(c, ZorResourceGroupResourceType(rg)) )
    return false;
  MArrayAddLast(c->resource_groups, rg);
  return true;
}

bool ZorPreferResourcesConstraintAddResource(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  if( !ZorPreferResourcesConstraintTypeOk(c, ZorResourceResourceType(r)) )
    return false;
  MArrayAddLast(c->resources, r);
  return true;
}

bool ZorPreferResourcesConstraintAddEventResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_EVENT_RESOURCE er)
{
  if( !ZorPreferResourcesConstraintTypeOk(c, ZorEventResourceResourceType(er)) )
    return false;
  MArrayAddLast(c->event_resources, er);
  ZorEventResourceAddConstraint(er, &c->head, -1);
  return true;
}

/* The event resource through which e applies to c, or NULL. */
static ZOR_EVENT_RESOURCE ZorPreferResourcesConstraintPoint(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er;
  if( c->role == NULL || !ZorEventRetrieveEventResource(e, c->role, &er) ||
    ZorEventResourcePreassignedResource(er) != NULL )
    return NULL;
  return er;
}

bool ZorPreferResourcesConstraintAddEvent(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er = ZorPreferResourcesConstraintPoint(c, e);
  if( er != NULL )
  {
    if( !ZorPreferResourcesConstraintAddEventResource(c, er) )
      return false;
    MArrayAddLast(c->events, e);
  }
  MArrayAddLast(c->named_events, e);
  return true;
}

bool ZorPreferResourcesConstraintAddEventGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, ZOR_EVENT_GROUP eg, ZOR_EVENT *e)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT e2;
  int i;
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
  {
    e2 = ZorEventGroupEvent(eg, i);
    er = ZorPreferResourcesConstraintPoint(c, e2);
    if( er != NULL && !ZorPreferResourcesConstraintAddEventResource(c, er) )
    {
      *e = e2;
      return false;
    }
  }
  MArrayAddLast(c->event_groups, eg);
  *e = NULL;
  return true;
}

int ZorPreferResourcesConstraintEventCount(ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->events);
}

ZOR_EVENT ZorPreferResourcesConstraintEvent(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->events, i);
}

int ZorPreferResourcesConstraintEventGroupCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->event_groups);
}

ZOR_EVENT_GROUP ZorPreferResourcesConstraintEventGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_groups, i);
}

int ZorPreferResourcesConstraintEventResourceCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

ZOR_EVENT_RESOURCE ZorPreferResourcesConstraintEventResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i)
{
  return MArrayGet(c->event_resources, i);
}

int ZorPreferResourcesConstraintResourceGroupCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorPreferResourcesConstraintResourceGroup(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorPreferResourcesConstraintResourceCount(ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorPreferResourcesConstraintResource(
  ZOR_PREFER_RESOURCES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resources, i);
}

ZOR_RESOURCE_GROUP ZorPreferResourcesConstraintDomain(
  ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  MAssert(c->domain != NULL || c->finalized,
    "ZorPreferResourcesConstraintDomain called before ZorInstanceMakeEnd");
  MAssert(c->domain != NULL,
    "ZorPreferResourcesConstraintDomain: constraint %s has no resource type",
    c->head.id != NULL ? c->head.id : "-");
  return c->domain;
}

int ZorPreferResourcesConstraintAppliesToCount(
  ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

int ZorPreferResourcesConstraintDensityCount(ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  return MArraySize(c->event_resources);
}

/* The domain: a single resource's singleton group, a single group itself,
   else a new derived group holding the union of all of them. A constraint
   made through the interface with no resource type at all (no event
   resource, group or resource) has no domain; it has no points of
   application either, so nothing asks for one. */
void ZorPreferResourcesConstraintFinalize(ZOR_PREFER_RESOURCES_CONSTRAINT c)
{
  int i;
  c->finalized = true;
  if( MArraySize(c->resource_groups) == 0 && MArraySize(c->resources) == 1 )
    c->domain = ZorResourceSingletonResourceGroup(MArrayGet(c->resources, 0));
  else if( MArraySize(c->resource_groups) == 1 &&
    MArraySize(c->resources) == 0 )
    c->domain = MArrayGet(c->resource_groups, 0);
  else if( c->resource_type != NULL )
  {
    c->domain = ZorResourceGroupMakeInternal(c->resource_type,
      ZOR_RESOURCE_GROUP_TYPE_DERIVED, NULL, NULL, NULL, LSetNew());
    for( i = 0; i < MArraySize(c->resource_groups); i++ )
      ZorResourceGroupUnionInternal(c->domain,
        MArrayGet(c->resource_groups, i));
    for( i = 0; i < MArraySize(c->resources); i++ )
      ZorResourceGroupAddResourceInternal(c->domain,
        MArrayGet(c->resources, i));
    ZorResourceGroupSetResourcesArrayInternal(c->domain);
  }
}

bool ZorPreferResourcesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name, *role;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_PREFER_RESOURCES_CONSTRAINT c;
  YatElt applies_to;
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo "
        "+ResourceGroups +Resources $Role",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  role = YatExtractText(YatChild(elt, -1));
  if( !ZorPreferResourcesConstraintMake(ins, id, name, required, weight, cf,
        role, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<PreferResourcesConstraint> Id \"%s\" used previously", id);
    free(id), free(name), free(role);
    return false;
  }
  applies_to = YatChild(elt, 4);
  if( !YatCheck(applies_to, ": +EventGroups +Events", ke) ||
    !ZorConstraintAddEventGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddEventsFromYat(&c->head, applies_to, ke) )
    return false;
  if( ZorPreferResourcesConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<PreferResourcesConstraint> Id \"%s\" applies to 0 event resources",
      c->head.id);
  return ZorConstraintAddResourceGroupsFromYat(&c->head, elt, ke) &&
    ZorConstraintAddResourcesFromYat(&c->head, elt, ke);
}

void ZorPreferResourcesConstraintWrite(ZOR_PREFER_RESOURCES_CONSTRAINT c,
  YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteEventGroups(&c->head, c->event_groups, kf);
  ZorConstraintWriteEvents(&c->head, c->named_events, kf);
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteResourceGroups(&c->head, c->resource_groups, kf);
  ZorConstraintWriteResources(&c->head, c->resources, kf);
  MAssert(c->role != NULL,
    "ZorArchiveWrite: Role missing in PreferResourcesConstraint %s",
    c->head.id);
  YatEltPlainText(kf, "Role", c->role);
  ZorConstraintWriteEnd(&c->head, kf);
}

/*
 * zor_event_resource.cpp - event resources and their domains.
 *
 * An event resource is one slot of an event for a resource of a given
 * type, optionally preassigned, named by a role unique within its event.
 * At finalisation it gets two domains: the hard domain, from its
 * preassignment and its required prefer resources constraints, and the
 * hard-and-soft domain, from all of them of positive weight. Event
 * resources tied by avoid split assignments constraints share domains.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include <errno.h>
#include <limits.h>

// Domains stay NULL until ZorEventResourceFinalize. constraints and constraint_eg_indexes are
// parallel arrays that are always appended together.
struct zor_event_resource_rec {
  void *back;
  ZOR_EVENT event;
  ZOR_EVENT_RESOURCE_GROUP event_resource_group;
  ZOR_RESOURCE_TYPE resource_type;
  ZOR_RESOURCE preassigned_resource;
  const char *role;
  int workload;
  int event_index;
  int instance_index;
  MArray(ZOR_CONSTRAINT) constraints;
  // Entry i is the event-group index passed with constraint i. FindDomain uses it to pick the
  // avoid split assignments group to follow.
  MArray(int32_t) constraint_eg_indexes;
  ZOR_RESOURCE_GROUP hard_domain;
  ZOR_RESOURCE_GROUP hard_and_soft_domain;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

bool ZorEventResourceMake(ZOR_EVENT e, ZOR_RESOURCE_TYPE rt,
  ZOR_RESOURCE preassigned_resource, const char *role, int workload,
  ZOR_EVENT_RESOURCE *er)
{
  ZOR_EVENT_RESOURCE res, other;
  ZOR_INSTANCE ins;
  MAssert(e != NULL, "ZorEventResourceMake: event is NULL");
  // A preassigned resource must have type rt. With no preassignment any type is accepted.
  MAssert(preassigned_resource == NULL ||
      ZorResourceResourceType(preassigned_resource) == rt,
    "ZorEventResourceMake given preassigned resource of wrong resource type");
  // Fails with *er set to NULL only when role is already used in e. A NULL role never clashes, so
  // several unnamed slots may share an event.
  if( role != NULL && ZorEventRetrieveEventResource(e, role, &other) )
  {
    *er = NULL;
    return false;
  }
  res = (ZOR_EVENT_RESOURCE) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEventResourceMake: out of memory");
  res->back = NULL;
  res->event = e;
  res->event_resource_group = NULL;
  res->resource_type = rt;
  res->preassigned_resource = preassigned_resource;
  res->role = role;
  res->workload = workload;
  MArrayInit(res->constraints);
  MArrayInit(res->constraint_eg_indexes);
  res->hard_domain = NULL;
  res->hard_and_soft_domain = NULL;
  // A preassignment is recorded with its resource. Otherwise the resource type is told that not
  // all its demand is preassigned.
  if( preassigned_resource != NULL )
    ZorResourceAddPreassignedEventResource(preassigned_resource, res);
  else
    ZorResourceTypeDemandNotAllPreassigned(rt);
  // e fills in event_index as the new slot's position within the event.
  ZorEventAddEventResource(e, res, &res->event_index);
  ins = ZorEventInstance(e);
  // Read before the add, so it equals the count of earlier event resources. For example, with 5
  // already present this one gets index 5 and the count becomes 6.
  res->instance_index = ZorInstanceEventResourceCount(ins);
  ZorInstanceAddEventResource(ins, res);
  *er = res;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

void ZorEventResourceSetBack(ZOR_EVENT_RESOURCE er, void *back)
{
  // Allowed only before the instance is complete.
  MAssert(!ZorInstanceComplete(ZorEventInstance(er->event)),
    "ZorEventResourceSetBack called after ZorInstanceMakeEnd");
  er->back = back;
}

void *ZorEventResourceBack(ZOR_EVENT_RESOURCE er)
{
  return er->back;
}

ZOR_EVENT ZorEventResourceEvent(ZOR_EVENT_RESOURCE er)
{
  return er->event;
}

ZOR_RESOURCE_TYPE ZorEventResourceResourceType(ZOR_EVENT_RESOURCE er)
{
  return er->resource_type;
}

ZOR_RESOURCE ZorEventResourcePreassignedResource(ZOR_EVENT_RESOURCE er)
{
  return er->preassigned_resource;
}

const char *ZorEventResourceRole(ZOR_EVENT_RESOURCE er)
{
  return er->role;
}

int ZorEventResourceWorkload(ZOR_EVENT_RESOURCE er)
{
  return er->workload;
}

int ZorEventResourceEventIndex(ZOR_EVENT_RESOURCE er)
{
  return er->event_index;
}

int ZorEventResourceInstanceIndex(ZOR_EVENT_RESOURCE er)
{
  return er->instance_index;
}

ZOR_INSTANCE ZorEventResourceInstance(ZOR_EVENT_RESOURCE er)
{
  return ZorEventInstance(er->event);
}

void ZorEventResourceSetEventResourceGroup(ZOR_EVENT_RESOURCE er,
  ZOR_EVENT_RESOURCE_GROUP erg)
{
  // No checks: whatever group is passed, NULL included, replaces the previous one.
  er->event_resource_group = erg;
}

ZOR_EVENT_RESOURCE_GROUP ZorEventResourceEventResourceGroup(
  ZOR_EVENT_RESOURCE er)
{
  return er->event_resource_group;
}

void ZorEventResourceAddConstraint(ZOR_EVENT_RESOURCE er, ZOR_CONSTRAINT c,
  int eg_index)
{
  // Both arrays grow together, which keeps index i of each describing the same constraint.
  MArrayAddLast(er->constraints, c);
  MArrayAddLast(er->constraint_eg_indexes, eg_index);
}

int ZorEventResourceConstraintCount(ZOR_EVENT_RESOURCE er)
{
  return MArraySize(er->constraints);
}

ZOR_CONSTRAINT ZorEventResourceConstraint(ZOR_EVENT_RESOURCE er, int i)
{
  return MArrayGet(er->constraints, i);
}

int ZorEventResourceConstraintEventGroupIndex(ZOR_EVENT_RESOURCE er, int i)
{
  return MArrayGet(er->constraint_eg_indexes, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Domains                                                                  */
/*                                                                           */
/*****************************************************************************/

/* Narrows the group being built by one candidate group, counting the
   restrictions and remembering the last candidate that restricted it. */
static void Narrow(ZOR_RESOURCE_GROUP built, ZOR_RESOURCE_GROUP cand,
  int *count, ZOR_RESOURCE_GROUP *last)
{
  // A candidate that already contains every resource of built changes nothing and is not counted.
  // For example, if built is {a,b,c}, then candidate {b,c,d} makes it {b,c} with count 1 and last
  // set to that candidate, and a later candidate {a,b,c} is skipped.
  if( !ZorResourceGroupSubset(built, cand) )
  {
    ZorResourceGroupIntersectInternal(built, cand);
    (*count)++;
    *last = cand;
  }
}

/* Computes one domain of er (the hard one unless include_soft) and gives
   it to er and to every event resource tied to it by the selected avoid
   split assignments constraints. */
static void ZorEventResourceFindDomain(ZOR_EVENT_RESOURCE er, bool include_soft)
{
  ZOR_RESOURCE_GROUP built, last, domain;
  ZOR_EVENT_RESOURCE s, s2;
  ZOR_CONSTRAINT c;
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT asac;
  MArray(ZOR_EVENT_RESOURCE) work;
  int i, j, k, egi, count, pos;

  // Starts from a copy of the full group's set, so narrowing never alters the type's own full
  // group.
  built = ZorResourceGroupMakeInternal(er->resource_type,
    ZOR_RESOURCE_GROUP_TYPE_DERIVED, NULL, NULL, NULL,
    LSetCopy(ZorResourceGroupResourceSet(
      ZorResourceTypeFullResourceGroup(er->resource_type))));
  MArrayInit(work);
  // A worklist that grows while it is scanned. The MArrayContains check means each event resource
  // is visited once, er included, so the loop ends even when ties form a cycle.
  MArrayAddLast(work, er);
  count = 0;
  last = NULL;
  for( i = 0; i < MArraySize(work); i++ )
  {
    s = MArrayGet(work, i);
    if( s->preassigned_resource != NULL )
      Narrow(built, ZorResourceSingletonResourceGroup(s->preassigned_resource),
        &count, &last);
    for( j = 0; j < MArraySize(s->constraints); j++ )
    {
      c = MArrayGet(s->constraints, j);
      // Non-positive weights never narrow or tie. The hard pass also skips constraints that are
      // not required.
      if( ZorConstraintWeight(c) <= 0 ||
        (!include_soft && !ZorConstraintRequired(c)) )
        continue;
      switch( ZorConstraintTag(c) )
      {
        case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:

          Narrow(built,
            ZorPreferResourcesConstraintDomain(
              ZorToPreferResourcesConstraint(c)),
            &count, &last);
          break;

        case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:

          asac = ZorToAvoidSplitAssignmentsConstraint(c);
          // The group index stored with this constraint selects which tied group of the constraint
          // to follow.
          egi = MArrayGet(s->constraint_eg_indexes, j);
          for( k = 0; k <
               ZorAvoidSplitAssignmentsConstraintEventResourceCount(asac, egi);
               k++ )
          {
            s2 = ZorAvoidSplitAssignmentsConstraintEventResource(asac, egi, k);
            // Tied event resources join the worklist, so their preassignments and constraints
            // narrow this same domain.
            if( !MArrayContains(work, s2, &pos) )
              MArrayAddLast(work, s2);
          }
          break;

        case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:

          // Assign resource constraints do not restrict a domain.
          break;

        default:

          // Any other constraint tag reaching an event resource is treated as an internal error.
          MAssert(false, "ZorEventResourceFindDomain internal error 1");
          break;
      }
    }
  }

  /* an unrestricted or once-restricted domain is an existing group */
  if( count == 0 )
  {
    ZorResourceGroupDelete(built);
    domain = ZorResourceTypeFullResourceGroup(er->resource_type);
  }
  else if( count == 1 )
  {
    ZorResourceGroupDelete(built);
    domain = last;
  }
  else
  {
    // Only a kept derived group needs its resource array built. The others already exist.
    ZorResourceGroupSetResourcesArrayInternal(built);
    domain = built;
  }

  /* share it along the chain */
  MArrayForEach(work, s, i)
  {
    if( include_soft )
    {
      MAssert(s->hard_and_soft_domain == NULL,
        "ZorEventResourceFindDomain internal error 2");
      s->hard_and_soft_domain = domain;
    }
    else
    {
      MAssert(s->hard_domain == NULL,
        "ZorEventResourceFindDomain internal error 3");
      s->hard_domain = domain;
    }
  }
  MArrayFree(work);
}

void ZorEventResourceFinalize(ZOR_EVENT_RESOURCE er)
{
  // A domain set while finalizing an earlier tied event resource is kept, not recomputed.
  if( er->hard_domain == NULL )
    ZorEventResourceFindDomain(er, false);
  if( er->hard_and_soft_domain == NULL )
    ZorEventResourceFindDomain(er, true);
}

ZOR_RESOURCE_GROUP ZorEventResourceHardDomain(ZOR_EVENT_RESOURCE er)
{
  // Asserts rather than returns NULL when finalization has not run.
  MAssert(er->hard_domain != NULL,
    "ZorEventResourceHardDomain called before ZorInstanceMakeEnd");
  return er->hard_domain;
}

ZOR_RESOURCE_GROUP ZorEventResourceHardAndSoftDomain(ZOR_EVENT_RESOURCE er)
{
  MAssert(er->hard_and_soft_domain != NULL,
    "ZorEventResourceHardAndSoftDomain called before ZorInstanceMakeEnd");
  return er->hard_and_soft_domain;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading and writing the Resource child of an Event                       */
/*                                                                           */
/*****************************************************************************/

bool ZorEventResourceMakeFromYat(YatElt elt, ZOR_EVENT e, YatErrorRecord *ke)
{
  YatElt child;
  ZOR_INSTANCE ins;
  ZOR_RESOURCE r;
  ZOR_RESOURCE_TYPE rt;
  ZOR_EVENT_RESOURCE er;
  const char *ref, *text;
  char *role, *end;
  long v;
  int workload;

  // Every part is optional here. The checks below decide which combinations are acceptable.
  if( !YatCheck(elt, "+Reference : +$Role +ResourceType +#Workload", ke) )
    return false;
  ins = ZorEventInstance(e);

  /* the preassigned resource */
  r = NULL;
  if( YatAttributeCount(elt) > 0 )
  {
    ref = YatAttributeValue(elt, 0);
    if( !ZorInstanceRetrieveResource(ins, ref, &r) )
      return YatError(ke, YatLineNum(elt), YatColNum(elt),
        "in <Resource>, Reference \"%s\" unknown", ref);
  }

  /* the role: needed without a preassignment */
  if( !YatContainsChild(elt, "Role", &child) && r == NULL )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Resource> with no preassignment and no <Role>");

  /* the resource type */
  if( YatContainsChild(elt, "ResourceType", &child) )
  {
    if( !YatCheck(child, "Reference", ke) )
      return false;
    ref = YatAttributeValue(child, 0);
    if( !ZorInstanceRetrieveResourceType(ins, ref, &rt) )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "in <ResourceType>, Reference \"%s\" unknown", ref);
    if( r != NULL && ZorResourceResourceType(r) != rt )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "<ResourceType> \"%s\" inconsistent with preassigned resource \"%s\"",
        ref, ZorResourceId(r));
  }
  else if( r != NULL )
    rt = ZorResourceResourceType(r);
  else
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Resource> with no preassignment and no <ResourceType>");

  /* the workload */
  if( YatContainsChild(elt, "Workload", &child) )
  {
    text = YatText(child);
    // errno is cleared so that ERANGE can only come from this strtol. Missing text becomes -1 and
    // is reported as not an integer.
    errno = 0;
    v = text != NULL ? strtol(text, &end, 10) : -1;
    // Checking against INT_MAX before the cast keeps a long that is wider than int from being
    // truncated. ZOR_MAX_LIMIT is then a separate, reported bound.
    if( errno == ERANGE || v < 0 || v > INT_MAX )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "child <Workload> of <Resource> does not have integer value");
    if( v > ZOR_MAX_LIMIT )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "in <Resource>, <Workload> %ld is too large (maximum is %d)", v,
        ZOR_MAX_LIMIT);
    workload = (int) v;
  }
  else
    workload = ZorEventWorkload(e);

  /* the event resource */
  role = YatContainsChild(elt, "Role", &child) ? YatExtractText(child) : NULL;
  // At this point the only failure is a Role already used in the event.
  if( !ZorEventResourceMake(e, rt, r, role, workload, &er) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<Event> Role \"%s\" used previously", role);
    free(role);
    return false;
  }
  return true;
}

void ZorEventResourceWrite(ZOR_EVENT_RESOURCE er, YatFile kf)
{
  ZOR_RESOURCE r = er->preassigned_resource;
  // With no role and the event's own workload, the short form carries just the Reference. Reading
  // it back takes the type from the preassignment and the workload from the event.
  if( er->role == NULL && er->workload == ZorEventWorkload(er->event) )
  {
    MAssert(r != NULL,
      "ZorArchiveWrite: no role or preassignment in Resource of event %s",
      ZorEventId(er->event));
    MAssert(ZorResourceId(r) != NULL,
      "ZorArchiveWrite: Id missing in Resource referenced by Event %s",
      ZorEventId(er->event));
    YatEltAttribute(kf, "Resource", "Reference", ZorResourceId(r));
    return;
  }
  YatBegin(kf, "Resource");
  if( r != NULL )
    YatAttribute(kf, "Reference", ZorResourceId(r));
  if( er->role != NULL )
  {
    YatEltPlainText(kf, "Role", er->role);
    // ResourceType is written only alongside Role. Without a role the slot must be preassigned,
    // and the reader then takes the type from the resource.
    YatEltAttribute(kf, "ResourceType", "Reference",
      ZorResourceTypeId(er->resource_type));
  }
  // Written only when it differs from the event's workload, which is the default the reader
  // applies.
  if( er->workload != ZorEventWorkload(er->event) )
    YatEltFmtText(kf, "Workload", "%d", er->workload);
  YatEnd(kf, "Resource");
}

void ZorEventResourceDebug(ZOR_EVENT_RESOURCE er, int verbosity, int indent,
  FILE *fp)
{
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  ZorEventDebug(er->event, 1, -1, fp);
  // Identifies the slot as its event followed by its position within that event.
  fprintf(fp, ".%d", er->event_index);
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*
 * zor_avoid_clashes_constraint.cpp - avoid clashes constraints: none of the
 * resources they apply to is busy twice at any time.
 *
 * The points of application are the resources named directly and through
 * resource groups; a resource named twice is a point twice, and the
 * constraint registers with it twice.
 */
#include "zor/model/zor_constraint_i.h"

// Resource groups and resources are kept separately, in the order added. Write emits them in the
// same order the reader adds them: groups first.
struct zor_avoid_clashes_constraint_rec {
  struct zor_constraint_rec head;
  MArray(ZOR_RESOURCE_GROUP) resource_groups;
  MArray(ZOR_RESOURCE) resources;
};

bool ZorAvoidClashesConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_AVOID_CLASHES_CONSTRAINT *c)
{
  ZOR_AVOID_CLASHES_CONSTRAINT res;
  if( !ZorConstraintMakeCheck(ins, id, "ZorAvoidClashesConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_AVOID_CLASHES_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_AVOID_CLASHES_CONSTRAINT_TAG, id, name, required, weight,
    cost_function);
  MArrayInit(res->resource_groups);
  MArrayInit(res->resources);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

void ZorAvoidClashesConstraintAddResourceGroup(ZOR_AVOID_CLASHES_CONSTRAINT c,
  ZOR_RESOURCE_GROUP rg)
{
  // Storing and registering are delegated to the shared helper, which is given this record's
  // array.
  ZorConstraintAddResourceGroupTo(&c->head, c->resource_groups, rg);
}

void ZorAvoidClashesConstraintAddResource(ZOR_AVOID_CLASHES_CONSTRAINT c,
  ZOR_RESOURCE r)
{
  // Same helper pattern as for groups. There is no duplicate check here, so repeating a resource
  // makes it a point again.
  ZorConstraintAddResourceTo(&c->head, c->resources, r);
}

int ZorAvoidClashesConstraintResourceGroupCount(ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  return MArraySize(c->resource_groups);
}

ZOR_RESOURCE_GROUP ZorAvoidClashesConstraintResourceGroup(
  ZOR_AVOID_CLASHES_CONSTRAINT c, int i)
{
  return MArrayGet(c->resource_groups, i);
}

int ZorAvoidClashesConstraintResourceCount(ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  return MArraySize(c->resources);
}

ZOR_RESOURCE ZorAvoidClashesConstraintResource(ZOR_AVOID_CLASHES_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->resources, i);
}

int ZorAvoidClashesConstraintAppliesToCount(ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  // Example: 1 direct resource plus groups of 4 and 6 resources give 11, counting any overlap
  // every time.
  int i, res = MArraySize(c->resources);
  for( i = 0; i < MArraySize(c->resource_groups); i++ )
    res += ZorResourceGroupResourceCount(MArrayGet(c->resource_groups, i));
  return res;
}

int ZorAvoidClashesConstraintDensityCount(ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  return ZorAvoidClashesConstraintAppliesToCount(c);
}

void ZorAvoidClashesConstraintFinalize(ZOR_AVOID_CLASHES_CONSTRAINT c)
{
  /* nothing is derived */
}

bool ZorAvoidClashesConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight;
  zor_cost_function cf;
  ZOR_AVOID_CLASHES_CONSTRAINT c;
  YatElt applies_to;
  if( !YatCheck(elt,
        "Id : $Name $Required #Weight $CostFunction AppliesTo"
        "",
        ke) )
    return false;
  // The common fields are parsed only after the element's shape has passed, so
  // ZorConstraintCheckYat can rely on the children being present.
  if( !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorAvoidClashesConstraintMake(ins, id, name, required, weight, cf, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidClashesConstraint> Id \"%s\" used previously", id);
    // Id and name are freed only because no record was made to keep them.
    free(id), free(name);
    return false;
  }
  applies_to = YatChild(elt, 4);
  // AppliesTo may hold resource groups, resources or both. An empty AppliesTo is caught by the
  // zero test.
  if( !YatCheck(applies_to, ": +ResourceGroups +Resources", ke) ||
    !ZorConstraintAddResourceGroupsFromYat(&c->head, applies_to, ke) ||
    !ZorConstraintAddResourcesFromYat(&c->head, applies_to, ke) )
    return false;
  // This fails, for example, when every named group is empty.
  if( ZorAvoidClashesConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<AvoidClashesConstraint> applies to 0 resources");
  return true;
}

void ZorAvoidClashesConstraintWrite(ZOR_AVOID_CLASHES_CONSTRAINT c, YatFile kf)
{
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteResourceGroups(&c->head, c->resource_groups, kf);
  ZorConstraintWriteResources(&c->head, c->resources, kf);
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteEnd(&c->head, kf);
}

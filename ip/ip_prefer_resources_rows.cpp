/*
 * ip_prefer_resources_rows.cpp - prefer resources constraints: per open
 * resource slot of the constraint's role, the part of its event's
 * duration during which the slot holds a resource outside the preferred
 * set.
 */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The Ids of the resources c prefers: those it names and those of its
   resource groups. */
std::unordered_set<std::string> PreferredIds(ZOR_PREFER_RESOURCES_CONSTRAINT pc)
{
  std::unordered_set<std::string> res;
  int i, j;
  for( i = 0; i < ZorPreferResourcesConstraintResourceCount(pc); i++ )
    res.insert(ZorResourceId(ZorPreferResourcesConstraintResource(pc, i)));
  for( i = 0; i < ZorPreferResourcesConstraintResourceGroupCount(pc); i++ )
  {
    ZOR_RESOURCE_GROUP rg = ZorPreferResourcesConstraintResourceGroup(pc, i);
    for( j = 0; j < ZorResourceGroupResourceCount(rg); j++ )
      res.insert(ZorResourceId(ZorResourceGroupResource(rg, j)));
  }
  return res;
}

/* d(s) w(s,K,r) over e's subevents s and the resources r of the slot's
   type that c does not prefer. */
mip::LinExpr UnpreferredDuration(mip::Model *model, ZOR_EVENT e,
  ZOR_EVENT_RESOURCE er, const std::string &key,
  const std::unordered_set<std::string> &preferred)
{
  mip::LinExpr d;
  ZOR_RESOURCE_TYPE rt = ZorEventResourceResourceType(er);
  for( const std::vector<std::string> &rec : subevents[ZorEventIndex(e)] )
  {
    double dur = (double) RecordDuration(rec);
    for( int ri = 0; ri < ZorResourceTypeResourceCount(rt); ri++ )
    {
      const char *id = ZorResourceId(ZorResourceTypeResource(rt, ri));
      if( preferred.count(id) == 0 )
        d.addTerm(dur, model->getVarByName(varName("w", {rec[0], key, id})));
    }
  }
  return d;
}

} // namespace

void preferResourcesConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "PreferResourcesConstraint") != 0 )
      continue;
    ZOR_PREFER_RESOURCES_CONSTRAINT prc = ZorToPreferResourcesConstraint(c);
    const char *role = OrEmpty(ZorPreferResourcesConstraintRole(prc));
    PenaltyConstraint pc(model, "6", c);
    if( !pc.skipped() )
    {
      std::unordered_set<std::string> preferred = PreferredIds(prc);
      for( ZOR_EVENT e : constraintEvents(c) )
        for( int j = 0; j < ZorEventResourceCount(e); j++ )
        {
          ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
          if( strcmp(OrEmpty(ZorEventResourceRole(er)), role) != 0 ||
            ZorEventResourcePreassignedResource(er) != NULL )
            continue;
          std::string key = eventResourceKey(er);
          pc.Point({ZorEventId(e), key},
            {{varName("preferResources",
                {ZorConstraintId(c), ZorEventId(e), key}),
              UnpreferredDuration(model, e, er, key, preferred), mip::EQUAL,
              &preferResources}});
        }
    }
    pc.Finish();
  }
}

} // namespace ip

/*
 * zor_event_resource_group.cpp - event resource groups.
 *
 * An event resource group is an event's demand for a whole resource
 * group: it expands, when made, into one preassigned event resource per
 * resource of the group.
 */
#include "zor/zor.h"

struct zor_event_resource_group_rec {
  ZOR_EVENT event;
  ZOR_RESOURCE_GROUP resource_group;
};

ZOR_EVENT_RESOURCE_GROUP ZorEventResourceGroupMake(ZOR_EVENT e,
  ZOR_RESOURCE_GROUP rg)
{
  ZOR_EVENT_RESOURCE_GROUP res;
  ZOR_EVENT_RESOURCE er;
  int i;
  MAssert(e != NULL, "ZorEventResourceGroupMake: event is NULL");
  MAssert(rg != NULL, "ZorEventResourceGroupMake: rg is NULL");
  res = (ZOR_EVENT_RESOURCE_GROUP) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEventResourceGroupMake: out of memory");
  res->event = e;
  res->resource_group = rg;
  ZorEventAddEventResourceGroup(e, res);
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
  {
    MAssert(ZorEventResourceMake(e, ZorResourceGroupResourceType(rg),
              ZorResourceGroupResource(rg, i), NULL, ZorEventWorkload(e), &er),
      "ZorEventResourceGroupMake internal error");
    ZorEventResourceSetEventResourceGroup(er, res);
  }
  return res;
}

ZOR_EVENT ZorEventResourceGroupEvent(ZOR_EVENT_RESOURCE_GROUP erg)
{
  return erg->event;
}

ZOR_RESOURCE_GROUP ZorEventResourceGroupResourceGroup(
  ZOR_EVENT_RESOURCE_GROUP erg)
{
  return erg->resource_group;
}

void ZorEventResourceGroupDebug(ZOR_EVENT_RESOURCE_GROUP erg, int verbosity,
  int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  ZorEventDebug(erg->event, 1, -1, fp);
  fprintf(fp, ":");
  ZorResourceGroupDebug(erg->resource_group, 1, -1, fp);
  if( indent >= 0 )
    fprintf(fp, "\n");
}

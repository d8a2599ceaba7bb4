/*
 * ip_variables.cpp - the start variables x and the core variable families
 * y, v, w, u, q and p.
 *
 * Each builder adds its whole family to the model in a fixed loop order
 * and appends every handle to the family's module vector.  None reads the
 * phase flag or the settings: which builders run is the strategies'
 * business.  Every variable has objective coefficient 0; the objective is
 * the strategies' variable "z".
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

// Returns only the preassigned time when the event has one, or else every instance time in
// instance order; so BuildX makes one x per time for a free event and exactly one per slot and
// candidate for a preassigned one.
std::vector<ZOR_TIME> eventStartTimes(ZOR_EVENT e)
{
  std::vector<ZOR_TIME> res;
  ZOR_INSTANCE ins = ZorEventInstance(e);
  ZOR_TIME t = ZorEventPreassignedTime(e);
  if( t != NULL )
    res.push_back(t);
  else
    for( int i = 0; i < ZorInstanceTimeCount(ins); i++ )
      res.push_back(ZorInstanceTime(ins, i));
  return res;
}

// A preassigned resource is the only candidate; otherwise every instance resource whose type Id
// equals the slot's, by string comparison. If no resource has that type, the list is empty and the
// slot adds no x or w.
std::vector<ZOR_RESOURCE> slotCandidates(ZOR_EVENT_RESOURCE er)
{
  std::vector<ZOR_RESOURCE> res;
  ZOR_INSTANCE ins = ZorEventResourceInstance(er);
  ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
  if( r != NULL )
    res.push_back(r);
  else
  {
    const char *typeId = ZorResourceTypeId(ZorEventResourceResourceType(er));
    for( int i = 0; i < ZorInstanceResourceCount(ins); i++ )
    {
      ZOR_RESOURCE r2 = ZorInstanceResource(ins, i);
      if( strcmp(ZorResourceTypeId(ZorResourceResourceType(r2)), typeId) == 0 )
        res.push_back(r2);
    }
  }
  return res;
}

namespace {

// BuildX and BuildW index subevents by event position, so the table must hold exactly one entry
// per event. If a generator ran twice without the table being emptied, this fails.
void CheckSubevents(const char *builder)
{
  MAssert((int) subevents.size() == ZorInstanceEventCount(instance),
    "%s: the subevent table has %d entries for %d events", builder,
    (int) subevents.size(), ZorInstanceEventCount(instance));
}

/* x in either type: event, subevent, start time, slot, candidate. */
void BuildX(mip::Model *model, char type)
{
  // pos starts at 0 on every call, so the recorded indices are positions in x only when x is empty
  // on entry.
  int pos = 0;
  CheckSubevents(type == mip::BINARY ? "xVar" : "xVarR");
  xIndexByEvent.clear();
  xIndexByResource.clear();
  // Sized to the resource count so that ZorResourceInstanceIndex can index it directly.
  xIndexByResource.resize(ZorInstanceResourceCount(instance));
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    int n = ZorEventResourceCount(e);
    std::vector<ZOR_TIME> times = eventStartTimes(e);
    std::vector<std::string> keys;
    std::vector<std::vector<ZOR_RESOURCE>> cands;
    for( int j = 0; j < n; j++ )
    {
      keys.push_back(eventResourceKey(ZorEventResource(e, j)));
      cands.push_back(slotCandidates(ZorEventResource(e, j)));
    }
    xIndexByEvent.push_back(std::vector<int>());
    // The reference stays valid because xIndexByEvent gets no further push_back while this event's
    // x are added.
    std::vector<int> &byEvent = xIndexByEvent.back();
    // The order is subevent, time, slot, then candidate. For example, 2 subevents, 3 times and one
    // slot with 4 candidates add 24 x, and byEvent gets pos through pos+23.
    for( const std::vector<std::string> &rec : subevents[ei] )
      for( ZOR_TIME t : times )
        for( int j = 0; j < n; j++ )
          for( ZOR_RESOURCE r : cands[j] )
          {
            // The time Id is the second name field, which is the field the time neighbourhoods
            // compare against their chosen times.
            x.push_back(model->addVar(0.0, 1.0, 0.0, type,
              varName("x", {rec[0], ZorTimeId(t), keys[j], ZorResourceId(r)})));
            byEvent.push_back(pos);
            // A resource collects the position of every x in which it is a candidate, across all
            // events.
            xIndexByResource[ZorResourceInstanceIndex(r)].push_back(pos);
            pos++;
          }
  }
}

} // namespace

void xVar(mip::Model *model)
{
  BuildX(model, mip::BINARY);
}

void xVarR(mip::Model *model)
{
  BuildX(model, mip::CONTINUOUS);
}

namespace {

/* The core families in either type: each twin makes the same names,
   bounds and vectors as its integer builder, type aside. */
void BuildY(mip::Model *model, char type)
{
  // The indices come from y.size(), so they are absolute positions in y, even when y already holds
  // handles.
  yIndexByEvent.clear();
  for( const auto &list : subevents )
  {
    yIndexByEvent.push_back(std::vector<int>());
    for( const std::vector<std::string> &rec : list )
      for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
      {
        // Each subevent gets a y for every instance time, even when its event has a preassigned
        // time. The spread events rows look these y up by name.
        yIndexByEvent.back().push_back((int) y.size());
        y.push_back(model->addVar(0.0, 1.0, 0.0, type,
          varName("y", {rec[0], ZorTimeId(ZorInstanceTime(instance, ti))})));
      }
  }
}

void BuildV(mip::Model *model, char type)
{
  // Time is the outer loop and resource the inner one, the reverse of q. The variables have no
  // upper bound and go into resourceIds.
  for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
      resourceIds.push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0, type,
        varName("v",
          {ZorTimeId(ZorInstanceTime(instance, ti)),
            ZorResourceId(ZorInstanceResource(instance, ri))})));
}

void BuildW(mip::Model *model, char type)
{
  CheckSubevents(type == mip::BINARY ? "wVar" : "wVarR");
  wIndexByResource.clear();
  wIndexByResource.resize(ZorInstanceResourceCount(instance));
  // Like x without the time: one w per subevent, slot and candidate. The positions are absolute in
  // w.
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    int n = ZorEventResourceCount(e);
    std::vector<std::string> keys;
    std::vector<std::vector<ZOR_RESOURCE>> cands;
    for( int j = 0; j < n; j++ )
    {
      keys.push_back(eventResourceKey(ZorEventResource(e, j)));
      cands.push_back(slotCandidates(ZorEventResource(e, j)));
    }
    for( const std::vector<std::string> &rec : subevents[ei] )
      for( int j = 0; j < n; j++ )
        for( ZOR_RESOURCE r : cands[j] )
        {
          wIndexByResource[ZorResourceInstanceIndex(r)].push_back(
            (int) w.size());
          w.push_back(model->addVar(0.0, 1.0, 0.0, type,
            varName("w", {rec[0], keys[j], ZorResourceId(r)})));
        }
  }
}

void BuildU(mip::Model *model, char type)
{
  // One u per subevent record, named after the record's first field; UsedPieces finds them by that
  // name, so u must exist before the split events rows are built.
  for( const auto &list : subevents )
    for( const std::vector<std::string> &rec : list )
      u.push_back(model->addVar(0.0, 1.0, 0.0, type, varName("u", {rec[0]})));
}

void BuildQ(mip::Model *model, char type)
{
  // Resource is the outer loop, so q of resource ri and time ti sits at ri * timeCount + ti when q
  // starts empty.
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
      q.push_back(model->addVar(0.0, 1.0, 0.0, type,
        varName("q",
          {ZorResourceId(ZorInstanceResource(instance, ri)),
            ZorTimeId(ZorInstanceTime(instance, ti))})));
}

void BuildP(mip::Model *model, char type)
{
  // One p per resource and per instance time group.
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
      p.push_back(model->addVar(0.0, 1.0, 0.0, type,
        varName("p",
          {ZorResourceId(ZorInstanceResource(instance, ri)),
            ZorTimeGroupId(ZorInstanceTimeGroup(instance, gi))})));
}

} // namespace

void yVar(mip::Model *model)
{
  BuildY(model, mip::BINARY);
}

void yVarR(mip::Model *model)
{
  BuildY(model, mip::CONTINUOUS);
}

void vVar(mip::Model *model)
{
  // INTEGER rather than BINARY, because v is unbounded above.
  BuildV(model, mip::INTEGER);
}

void vVarR(mip::Model *model)
{
  BuildV(model, mip::CONTINUOUS);
}

void wVar(mip::Model *model)
{
  BuildW(model, mip::BINARY);
}

void wVarR(mip::Model *model)
{
  BuildW(model, mip::CONTINUOUS);
}

void uVar(mip::Model *model)
{
  BuildU(model, mip::BINARY);
}

void uVarR(mip::Model *model)
{
  BuildU(model, mip::CONTINUOUS);
}

void qVar(mip::Model *model)
{
  BuildQ(model, mip::BINARY);
}

void qVarR(mip::Model *model)
{
  BuildQ(model, mip::CONTINUOUS);
}

void pVar(mip::Model *model)
{
  BuildP(model, mip::BINARY);
}

void pVarR(mip::Model *model)
{
  BuildP(model, mip::CONTINUOUS);
}

} // namespace ip

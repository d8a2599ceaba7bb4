/*
 * ip_linking_rows.cpp - the structural rows that tie the start variables x
 * to the subevent variables y, w and u: one start per subevent and slot,
 * preassignments, the start-time window, starts to activity and to
 * assignments, subevent activity and subevent durations.
 *
 * Every builder walks the instance's events by index, entry i of the
 * subevent table for event i with its records in table order, the event's
 * slots by index, times and resources by index.  It forms each variable's
 * name, asks the model for it (a name the model lacks raises the layer's
 * error, which passes on: the rows added before stay), adds one row per
 * point under the row's name and appends the row to its module vector.
 * Sums without terms still give rows.  Nothing here applies the model's
 * pending changes, reads the settings or prints.
 *
 * The pricing forms (the P builders) serve the model of one resource:
 * they take its Id and build, from the same per-event code, the rows of
 * the events that have a slot preassigned that resource, once per such
 * slot; the few that restrict terms instead say so.
 */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

mip::Var Find(mip::Model *model, std::string_view prefix,
  std::initializer_list<std::string_view> fields)
{
  return model->getVarByName(varName(prefix, fields));
}

/* The resources of the instance, in index order, whose type has the Id
   typeId. */
std::vector<ZOR_RESOURCE> ResourcesOfType(std::string_view typeId)
{
  std::vector<ZOR_RESOURCE> res;
  for( int i = 0; i < ZorInstanceResourceCount(instance); i++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, i);
    if( typeId == ZorResourceTypeId(ZorResourceResourceType(r)) )
      res.push_back(r);
  }
  return res;
}

/* The keys and candidates of the slots of e. */
struct Slots {
  std::vector<std::string> keys;
  std::vector<std::vector<ZOR_RESOURCE>> cands;
};

Slots SlotsOf(ZOR_EVENT e)
{
  Slots res;
  for( int j = 0; j < ZorEventResourceCount(e); j++ )
  {
    res.keys.push_back(eventResourceKey(ZorEventResource(e, j)));
    res.cands.push_back(slotCandidates(ZorEventResource(e, j)));
  }
  return res;
}

/* Calls rows(ei) for every event ei that the pricing form for the
   resource of Id R covers, once per slot of it preassigned R: the pricing
   model of R holds the structural rows of R's own events whole. */
template <class F> void ForPricedEvents(const std::string &R, F rows)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_RESOURCE r =
        ZorEventResourcePreassignedResource(ZorEventResource(e, j));
      if( r != NULL && R == ZorResourceId(r) )
        rows(ei);
    }
  }
}

void OnlyOneStartingTimeRows(mip::Model *model, int ei)
{
  ZOR_EVENT e = ZorInstanceEvent(instance, ei);
  std::vector<ZOR_TIME> times = eventStartTimes(e);
  Slots slots = SlotsOf(e);
  for( const std::vector<std::string> &rec : subevents[ei] )
    for( size_t j = 0; j < slots.keys.size(); j++ )
    {
      mip::LinExpr sum;
      for( ZOR_TIME t : times )
        for( ZOR_RESOURCE r : slots.cands[j] )
          sum += Find(model, "x",
            {rec[0], ZorTimeId(t), slots.keys[j], ZorResourceId(r)});
      onlyOneStartingTime.push_back(model->addConstr(sum <= 1.0,
        varName("onlyOneStartingTime", {rec[0], slots.keys[j]})));
    }
}

/* A subevent may not start where it would run past the last time of the
   cycle.  The subevents of an event with a preassigned time start there
   or nowhere: without these rows their y at other times would be tied to
   no x, and when no slot of the event is preassigned such a y could move
   the event away from its time. */
void StartingTimesRows(mip::Model *model, int ei)
{
  int tcount = ZorInstanceTimeCount(instance);
  ZOR_TIME pt = ZorEventPreassignedTime(ZorInstanceEvent(instance, ei));
  for( const std::vector<std::string> &rec : subevents[ei] )
  {
    int d = RecordDuration(rec);
    for( int j = 0; j < tcount; j++ )
    {
      ZOR_TIME t = ZorInstanceTime(instance, j);
      std::string name = varName("startingTimes", {rec[0], ZorTimeId(t)});
      if( j + d > tcount )
        startingTimes.push_back(model->addConstr(
          mip::LinExpr(Find(model, "y", {rec[0], ZorTimeId(t)})) == 0.0, name));
      if( pt != NULL && t != pt )
        startingTimes.push_back(model->addConstr(
          mip::LinExpr(Find(model, "y", {rec[0], ZorTimeId(t)})) == 0.0, name));
    }
  }
}

void LinkXYRows(mip::Model *model, int ei)
{
  ZOR_EVENT e = ZorInstanceEvent(instance, ei);
  std::vector<ZOR_TIME> times = eventStartTimes(e);
  Slots slots = SlotsOf(e);
  for( const std::vector<std::string> &rec : subevents[ei] )
  {
    double n = (double) (rec.size() - 3);
    for( ZOR_TIME t : times )
    {
      mip::LinExpr sum;
      for( size_t j = 0; j < slots.keys.size(); j++ )
        for( ZOR_RESOURCE r : slots.cands[j] )
          sum += Find(model, "x",
            {rec[0], ZorTimeId(t), slots.keys[j], ZorResourceId(r)});
      mip::Var yv = Find(model, "y", {rec[0], ZorTimeId(t)});
      linkXY.push_back(model->addConstr(sum == n * yv,
        varName("linkXY", {rec[0], ZorTimeId(t)})));
    }
  }
}

/* The start-to-assignment rows of event ei.  With only (the pricing
   model of the resource of Id *only), at an event with a preassigned
   time a slot preassigned another resource keeps its row but loses its
   x term: that start belongs to the other resource's model. */
void LinkXWRows(mip::Model *model, int ei, const std::string *only)
{
  ZOR_EVENT e = ZorInstanceEvent(instance, ei);
  std::vector<ZOR_TIME> times = eventStartTimes(e);
  bool timeFixed = ZorEventPreassignedTime(e) != NULL;
  Slots slots = SlotsOf(e);
  for( const std::vector<std::string> &rec : subevents[ei] )
    for( size_t j = 0; j < slots.keys.size(); j++ )
    {
      ZOR_RESOURCE pr =
        ZorEventResourcePreassignedResource(ZorEventResource(e, (int) j));
      bool terms =
        only == NULL || !timeFixed || pr == NULL || *only == ZorResourceId(pr);
      for( ZOR_RESOURCE r : slots.cands[j] )
      {
        mip::LinExpr sum;
        if( terms )
          for( ZOR_TIME t : times )
            sum += Find(model, "x",
              {rec[0], ZorTimeId(t), slots.keys[j], ZorResourceId(r)});
        mip::LinExpr rhs(
          Find(model, "w", {rec[0], slots.keys[j], ZorResourceId(r)}));
        linkXW.push_back(model->addConstr(sum == rhs,
          varName("linkXW", {rec[0], slots.keys[j], ZorResourceId(r)})));
      }
    }
}

/* The rows of every open slot of every subevent: its w <= u; with only,
   the w of the resource of Id *only alone. */
void LinkWURows(mip::Model *model, const std::string *only)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( const std::vector<std::string> &rec : subevents[ei] )
      for( int k = 0; 3 + k < (int) rec.size(); k++ )
      {
        if( ZorEventResourcePreassignedResource(ZorEventResource(e, k)) !=
          NULL )
          continue;
        std::string key = eventResourceKey(ZorEventResource(e, k));
        mip::LinExpr sum;
        for( ZOR_RESOURCE r : ResourcesOfType(rec[3 + k]) )
          if( only == NULL || *only == ZorResourceId(r) )
            sum += Find(model, "w", {rec[0], key, ZorResourceId(r)});
        mip::LinExpr rhs(Find(model, "u", {rec[0]}));
        linkWU.push_back(
          model->addConstr(sum <= rhs, varName("linkWU", {rec[0], key})));
      }
  }
}

/* The y of subevent s over every time of the instance. */
mip::LinExpr AllY(mip::Model *model, const std::string &s)
{
  mip::LinExpr sum;
  for( int j = 0; j < ZorInstanceTimeCount(instance); j++ )
    sum += Find(model, "y", {s, ZorTimeId(ZorInstanceTime(instance, j))});
  return sum;
}

void LinkYURows(mip::Model *model, int ei)
{
  for( const std::vector<std::string> &rec : subevents[ei] )
  {
    mip::LinExpr sum = AllY(model, rec[0]);
    mip::LinExpr rhs(Find(model, "u", {rec[0]}));
    linkYU.push_back(model->addConstr(sum <= rhs, varName("linkYU", {rec[0]})));
  }
}

void SubeventsNotActiveRows(mip::Model *model, int ei)
{
  ZOR_EVENT e = ZorInstanceEvent(instance, ei);
  for( const std::vector<std::string> &rec : subevents[ei] )
  {
    mip::LinExpr sum = AllY(model, rec[0]);
    for( int k = 0; 3 + k < (int) rec.size(); k++ )
    {
      if( ZorEventResourcePreassignedResource(ZorEventResource(e, k)) != NULL )
        continue;
      std::string key = eventResourceKey(ZorEventResource(e, k));
      for( ZOR_RESOURCE r : ResourcesOfType(rec[3 + k]) )
        sum += Find(model, "w", {rec[0], key, ZorResourceId(r)});
    }
    mip::LinExpr rhs(Find(model, "u", {rec[0]}));
    subeventsNotActive.push_back(
      model->addConstr(sum >= rhs, varName("subeventsNotActive", {rec[0]})));
  }
}

void SubeventsSumDurationRows(mip::Model *model, int ei)
{
  ZOR_EVENT e = ZorInstanceEvent(instance, ei);
  mip::LinExpr sum;
  for( const std::vector<std::string> &rec : subevents[ei] )
    sum += (double) RecordDuration(rec) * Find(model, "u", {rec[0]});
  subeventsSumDuration.push_back(
    model->addConstr(sum == (double) ZorEventDuration(e),
      varName("subeventsSumDuration", {ZorEventId(e)})));
}

} // namespace

void onlyOneStartingTimeConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    OnlyOneStartingTimeRows(model, ei);
}

void onlyOneStartingTimeConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId,
    [model](int ei) { OnlyOneStartingTimeRows(model, ei); });
}

void preassignedConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    ZOR_TIME t = ZorEventPreassignedTime(e);
    for( const std::vector<std::string> &rec : subevents[ei] )
    {
      if( t == NULL || RecordDuration(rec) != ZorEventDuration(e) )
        continue;
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
      {
        ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
        ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
        if( r == NULL )
          continue;
        std::string xName = varName("x",
          {rec[0], ZorTimeId(t), eventResourceKey(er), ZorResourceId(r)});
        mip::LinExpr lhs(model->getVarByName(xName));
        /* the row's one field is the x name, whose Ids are encoded
           already: it goes in as it is */
        preassigned.push_back(
          model->addConstr(lhs == 1.0, "preassigned(" + xName + ")"));
      }
    }
  }
}

void preassignedWCutConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( const std::vector<std::string> &rec : subevents[ei] )
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
      {
        ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
        ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
        if( r == NULL )
          continue;
        std::string key = eventResourceKey(er);
        mip::LinExpr rhs(Find(model, "w", {rec[0], key, ZorResourceId(r)}));
        linkXY.push_back(model->addConstr(mip::LinExpr(1.0) == rhs,
          varName("preassignedW", {rec[0], key, ZorResourceId(r)})));
      }
  }
}

void startingTimesConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    StartingTimesRows(model, ei);
}

void startingTimesConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId,
    [model](int ei) { StartingTimesRows(model, ei); });
}

void linkXYConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    LinkXYRows(model, ei);
}

void linkXYConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId, [model](int ei) { LinkXYRows(model, ei); });
}

void linkXWConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    LinkXWRows(model, ei, NULL);
}

void linkXWConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId,
    [model, &resourceId](int ei) { LinkXWRows(model, ei, &resourceId); });
}

void linkWUConstr(mip::Model *model)
{
  LinkWURows(model, NULL);
}

void linkWUConstrP(mip::Model *model, std::string resourceId)
{
  LinkWURows(model, &resourceId);
}

void linkYUConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    LinkYURows(model, ei);
}

void linkYUConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId, [model](int ei) { LinkYURows(model, ei); });
}

void subeventsNotActiveConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    SubeventsNotActiveRows(model, ei);
}

void subeventsNotActiveConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId,
    [model](int ei) { SubeventsNotActiveRows(model, ei); });
}

void subeventsSumDurationConstr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    SubeventsSumDurationRows(model, ei);
}

void subeventsSumDurationConstrP(mip::Model *model, std::string resourceId)
{
  ForPricedEvents(resourceId,
    [model](int ei) { SubeventsSumDurationRows(model, ei); });
}

} // namespace ip

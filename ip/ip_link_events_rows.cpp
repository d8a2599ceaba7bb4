/*
 * ip_link_events_rows.cpp - link events constraints: the events of each
 * event group should run at the same times.
 *
 * Two formulations.  With busy indicators, o(c,E,t) is 1 when some piece
 * of event E covers time t and l(c,g,t) is at least every o of group g;
 * a time at which l is 1 while some event of g does not run costs one
 * deviation, s10(c,g,t).  The engine's monitor counts, per group, the
 * times at which some but not all of its events are busy, and applies
 * the cost function once to that count; so the points of one group form
 * one monitor of the penalty template, and since each (g,t) is visited
 * once per event of g, each visit adds 1/n of its cost.
 *
 * The alternative ties the starts of the linked events directly: the
 * k-th piece of every event of a group starts when the k-th piece of the
 * group's first event does.  Those rows leave no room for a deviation,
 * so they stand only for constraints that every solution must meet, the
 * required ones in the feasible phase; the priced ones keep the
 * indicators even then (linkEventsByIndicators).
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

bool IsLinkEvents(ZOR_CONSTRAINT c)
{
  return strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
           "LinkEventsConstraint") == 0;
}

const char *TimeIdAt(int i)
{
  return ZorTimeId(ZorInstanceTime(instance, i));
}

/* Calls visit(c, g, e) for every event e of every event group g of every
   link events constraint c that the indicators model, in order. */
template <typename Visit> void ForEachLinkedEvent(Visit visit)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLinkEvents(c) || !linkEventsByIndicators(c) )
      continue;
    for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
      for( int ei = 0; ei < ZorEventGroupEventCount(g); ei++ )
        visit(c, g, ZorEventGroupEvent(g, ei));
  }
}

/* The y of subevent k of e over the starts from which it covers time
   index ti, added to *sum. */
void AddCoveringStarts(mip::Model *model, ZOR_EVENT e, size_t k, int ti,
  mip::LinExpr *sum)
{
  size_t ei = ZorEventIndex(e);
  const std::string &name = subevents[ei][k][0];
  for( const std::string &start : subeventTimeStarts[ei][k][ti] )
    sum->addTerm(1.0, model->getVarByName(varName("y", {name, start})));
}

} // namespace

void linkYOConstr(mip::Model *model)
{
  ForEachLinkedEvent([model](ZOR_CONSTRAINT c, ZOR_EVENT_GROUP, ZOR_EVENT e) {
    const char *cid = ZorConstraintId(c), *eid = ZorEventId(e);
    const std::vector<std::vector<std::string>> &subs =
      subevents[ZorEventIndex(e)];
    for( size_t k = 0; k < subs.size(); k++ )
      for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
      {
        mip::LinExpr sum;
        AddCoveringStarts(model, e, k, ti, &sum);
        mip::Var o =
          model->getVarByName(varName("o", {cid, eid, TimeIdAt(ti)}));
        linkYO.push_back(model->addConstr(sum <= mip::LinExpr(o),
          varName("linkYO", {cid, eid, subs[k][0], TimeIdAt(ti)})));
      }
  });
}

void linkYO2Constr(mip::Model *model)
{
  ForEachLinkedEvent([model](ZOR_CONSTRAINT c, ZOR_EVENT_GROUP, ZOR_EVENT e) {
    const char *cid = ZorConstraintId(c), *eid = ZorEventId(e);
    size_t count = subevents[ZorEventIndex(e)].size();
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      mip::LinExpr sum;
      for( size_t k = 0; k < count; k++ )
        AddCoveringStarts(model, e, k, ti, &sum);
      mip::Var o = model->getVarByName(varName("o", {cid, eid, TimeIdAt(ti)}));
      linkYO2.push_back(model->addConstr(sum >= mip::LinExpr(o),
        varName("linkYO2", {cid, eid, TimeIdAt(ti)})));
    }
  });
}

void linkOLConstr(mip::Model *model)
{
  ForEachLinkedEvent([model](ZOR_CONSTRAINT c, ZOR_EVENT_GROUP g, ZOR_EVENT e) {
    const char *cid = ZorConstraintId(c), *gid = ZorEventGroupId(g),
               *eid = ZorEventId(e);
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      mip::Var l = model->getVarByName(varName("l", {cid, gid, TimeIdAt(ti)}));
      mip::Var o = model->getVarByName(varName("o", {cid, eid, TimeIdAt(ti)}));
      linkOL.push_back(model->addConstr(mip::LinExpr(l) >= mip::LinExpr(o),
        varName("linkOL", {cid, gid, eid, TimeIdAt(ti)})));
    }
  });
}

void linkEventsConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLinkEvents(c) || !linkEventsByIndicators(c) )
      continue;
    PenaltyConstraint pc(model, "10", c);
    const char *cid = ZorConstraintId(c);
    if( !pc.skipped() )
      for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
      {
        int n = ZorEventGroupEventCount(g);
        if( n == 0 )
          continue;
        const char *gid = ZorEventGroupId(g);
        pc.BeginMonitor();
        for( int ei = 0; ei < n; ei++ )
        {
          const char *eid = ZorEventId(ZorEventGroupEvent(g, ei));
          for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
          {
            const char *tid = TimeIdAt(ti);
            mip::LinExpr d(model->getVarByName(varName("l", {cid, gid, tid})));
            d.addTerm(-1.0, model->getVarByName(varName("o", {cid, eid, tid})));
            pc.Point({gid, tid},
              {{varName("linkEvents", {cid, gid, eid, tid}), d, mip::LESS_EQUAL,
                &linkEvents}},
              NULL, 1.0 / n);
          }
        }
        pc.EndMonitor();
      }
    pc.Finish();
  }
}

void linkEventsAlternativeConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLinkEvents(c) || !ZorConstraintRequired(c) || !feasible )
      continue;
    const char *cid = ZorConstraintId(c);
    for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
    {
      int n = ZorEventGroupEventCount(g);
      if( n == 0 )
        continue; /* no first event to tie the others to */
      const char *gid = ZorEventGroupId(g);
      ZOR_EVENT e0 = ZorEventGroupEvent(g, 0);
      const std::vector<std::vector<std::string>> &subs0 =
        subevents[ZorEventIndex(e0)];
      for( size_t k = 0; k < subs0.size(); k++ )
      {
        const std::string &s0 = subs0[k][0];
        for( int ei = 1; ei < n; ei++ )
        {
          ZOR_EVENT e = ZorEventGroupEvent(g, ei);
          const std::vector<std::vector<std::string>> &subs =
            subevents[ZorEventIndex(e)];
          if( k >= subs.size() )
            continue; /* e has no piece at this position */
          const std::string &s = subs[k][0];
          ZOR_TIME tp = ZorEventPreassignedTime(e0);
          if( tp == NULL )
            tp = ZorEventPreassignedTime(e);
          for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
          {
            ZOR_TIME t = ZorInstanceTime(instance, ti);
            if( tp != NULL && t != tp )
              continue;
            const char *tid = ZorTimeId(t);
            mip::Var y0 = model->getVarByName(varName("y", {s0, tid}));
            mip::Var y = model->getVarByName(varName("y", {s, tid}));
            linkEventsAlternative.push_back(
              model->addConstr(mip::LinExpr(y0) == mip::LinExpr(y),
                varName("linkEventsAlternative", {cid, gid, s0, s, tid})));
          }
        }
      }
    }
  }
}

} // namespace ip

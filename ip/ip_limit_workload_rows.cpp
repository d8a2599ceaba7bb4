/*
 * ip_limit_workload_rows.cpp - limit workload constraints: the total
 * workload of a resource between the constraint's minimum and maximum.
 *
 * A subevent of duration d of an event of duration D carries the share
 * d / D of the workload of each event resource slot it fills, so the
 * resource's workload W is the sum of d * workload / D over the starts x
 * that put it into a slot.  The coefficients are fractions in general;
 * the slack is a whole number, so a shortfall or excess that is not one
 * costs the next whole number, as the engine rounds it.  A point is one
 * visit of a resource, with one slack for both of its rows.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* True when every slot that r can fill carries its event's duration as
   its workload: only then is r's workload its number of busy times. */
bool WorkloadIsBusyTime(ZOR_RESOURCE r)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      if( ZorEventResourceWorkload(er) == ZorEventDuration(e) )
        continue;
      for( ZOR_RESOURCE cand : slotCandidates(er) )
        if( cand == r )
          return false;
    }
  }
  return true;
}

/* The rows of every limit workload constraint for every resource, or for
   the resource of Id *only alone.  With fromBusy the workload is the sum
   of r's busy variables q over the instance times, and a resource whose
   slots carry another workload than their duration gets no rows. */
void LimitWorkloadRows(mip::Model *model, const std::string *only,
  bool fromBusy = false)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "LimitWorkloadConstraint") != 0 )
      continue;
    ZOR_LIMIT_WORKLOAD_CONSTRAINT lc = ZorToLimitWorkloadConstraint(c);
    const char *cId = ZorConstraintId(c);
    int m = ZorLimitWorkloadConstraintMinimum(lc);
    int M = ZorLimitWorkloadConstraintMaximum(lc);
    PenaltyConstraint pc(model, "17", c);
    for( ZOR_RESOURCE r : constraintResources(c, false) )
    {
      const char *rId = ZorResourceId(r);
      if( only != NULL && *only != rId )
        continue;
      /* below = min - W, above = W - max */
      mip::LinExpr below((double) m), above((double) -M);
      if( fromBusy )
      {
        /* a busy pattern cannot tell what such a resource's work weighs:
           no rows, so that a column never costs more than its timetable */
        if( !WorkloadIsBusyTime(r) )
          continue;
        for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
        {
          mip::Var qv = model->getVarByName(
            varName("q", {rId, ZorTimeId(ZorInstanceTime(instance, ti))}));
          below.addTerm(-1.0, qv);
          above.addTerm(1.0, qv);
        }
      }
      for( int ei = 0; !fromBusy && ei < ZorInstanceEventCount(instance); ei++ )
      {
        ZOR_EVENT e = ZorInstanceEvent(instance, ei);
        if( (size_t) ei >= subevents.size() || subevents[ei].empty() )
          continue;
        /* the slots of e that r can fill, and their keys */
        std::vector<ZOR_EVENT_RESOURCE> slots;
        std::vector<std::string> keys;
        for( int j = 0; j < ZorEventResourceCount(e); j++ )
        {
          ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
          for( ZOR_RESOURCE cand : slotCandidates(er) )
            if( strcmp(ZorResourceId(cand), rId) == 0 )
            {
              slots.push_back(er);
              keys.push_back(eventResourceKey(er));
              break;
            }
        }
        if( slots.empty() )
          continue;
        double duration = (double) ZorEventDuration(e);
        for( ZOR_TIME t : eventStartTimes(e) )
        {
          const char *tId = ZorTimeId(t);
          for( const std::vector<std::string> &rec : subevents[ei] )
          {
            double d = (double) RecordDuration(rec);
            for( size_t j = 0; j < slots.size(); j++ )
            {
              double a =
                d * (double) ZorEventResourceWorkload(slots[j]) / duration;
              mip::Var xv =
                model->getVarByName(varName("x", {rec[0], tId, keys[j], rId}));
              below.addTerm(-a, xv);
              above.addTerm(a, xv);
            }
          }
        }
      }
      pc.Point({rId},
        {{varName("limitWorkloadLB", {cId, rId}), below, mip::LESS_EQUAL,
           &limitWorkloadLB},
          {varName("limitWorkloadUB", {cId, rId}), above, mip::LESS_EQUAL,
            &limitWorkloadUB}});
    }
    pc.Finish();
  }
}

} // namespace

void limitWorkloadConstr(mip::Model *model)
{
  LimitWorkloadRows(model, NULL);
}

void limitWorkloadConstrP(mip::Model *model, std::string resourceId,
  bool fromBusy)
{
  LimitWorkloadRows(model, &resourceId, fromBusy);
}

} // namespace ip

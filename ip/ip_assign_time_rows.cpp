/*
 * ip_assign_time_rows.cpp - assign time constraints: per event, the part
 * of its duration that no used subevent covers with a start time.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The events of c: those it names, then those of its event groups, in
   order, repeats kept. */
std::vector<ZOR_EVENT> AssignTimeEvents(ZOR_ASSIGN_TIME_CONSTRAINT ac)
{
  std::vector<ZOR_EVENT> res;
  int i, j;
  for( i = 0; i < ZorAssignTimeConstraintEventCount(ac); i++ )
    res.push_back(ZorAssignTimeConstraintEvent(ac, i));
  for( i = 0; i < ZorAssignTimeConstraintEventGroupCount(ac); i++ )
  {
    ZOR_EVENT_GROUP eg = ZorAssignTimeConstraintEventGroup(ac, i);
    for( j = 0; j < ZorEventGroupEventCount(eg); j++ )
      res.push_back(ZorEventGroupEvent(eg, j));
  }
  return res;
}

/* duration(e) less d(s) y(s,t) over the times t and e's subevents s. */
mip::LinExpr UncoveredDuration(mip::Model *model, ZOR_EVENT e)
{
  mip::LinExpr d((double) ZorEventDuration(e));
  const std::vector<std::vector<std::string>> &subs =
    subevents[ZorEventIndex(e)];
  for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
  {
    const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
    for( const std::vector<std::string> &rec : subs )
      d.addTerm(-(double) RecordDuration(rec),
        model->getVarByName(varName("y", {rec[0], timeId})));
  }
  return d;
}

} // namespace

void assignTimeConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "AssignTimeConstraint") != 0 )
      continue;
    PenaltyConstraint pc(model, "3", c);
    if( !pc.skipped() )
      for( ZOR_EVENT e : AssignTimeEvents(ZorToAssignTimeConstraint(c)) )
        pc.Point({ZorEventId(e)},
          {{varName("assignTimes", {ZorConstraintId(c), ZorEventId(e)}),
            UncoveredDuration(model, e), mip::EQUAL, &assignTime}});
    pc.Finish();
  }
}

} // namespace ip

/*
 * ip_prefer_times_rows.cpp - prefer times constraints: per event, the
 * total duration of its pieces (of the constraint's duration, or of any
 * when it is 0) that start at a time the constraint does not prefer.
 */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The Ids of the times c prefers: those it names and those of its time
   groups. */
std::unordered_set<std::string> PreferredTimeIds(ZOR_PREFER_TIMES_CONSTRAINT pc)
{
  std::unordered_set<std::string> res;
  int i, j;
  for( i = 0; i < ZorPreferTimesConstraintTimeCount(pc); i++ )
    res.insert(ZorTimeId(ZorPreferTimesConstraintTime(pc, i)));
  for( i = 0; i < ZorPreferTimesConstraintTimeGroupCount(pc); i++ )
  {
    ZOR_TIME_GROUP tg = ZorPreferTimesConstraintTimeGroup(pc, i);
    for( j = 0; j < ZorTimeGroupTimeCount(tg); j++ )
      res.insert(ZorTimeId(ZorTimeGroupTime(tg, j)));
  }
  return res;
}

/* d(s) y(s,t) over e's subevents s of the counted durations and the times
   t outside the preferred ones, every time of the instance being a
   candidate start. */
mip::LinExpr UnpreferredStarts(mip::Model *model, ZOR_EVENT e, int duration,
  const std::unordered_set<std::string> &preferred)
{
  mip::LinExpr d;
  for( const std::vector<std::string> &rec : subevents[ZorEventIndex(e)] )
  {
    int dur = RecordDuration(rec);
    if( duration != 0 && dur != duration )
      continue;
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
      if( preferred.count(timeId) == 0 )
        d.addTerm((double) dur,
          model->getVarByName(varName("y", {rec[0], timeId})));
    }
  }
  return d;
}

} // namespace

void preferTimesConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "PreferTimesConstraint") != 0 )
      continue;
    ZOR_PREFER_TIMES_CONSTRAINT ptc = ZorToPreferTimesConstraint(c);
    PenaltyConstraint pc(model, "7", c);
    if( !pc.skipped() )
    {
      std::unordered_set<std::string> preferred = PreferredTimeIds(ptc);
      int duration = ZorPreferTimesConstraintDuration(ptc);
      for( ZOR_EVENT e : constraintEvents(c) )
        pc.Point({ZorEventId(e)},
          {{varName("preferTimes", {ZorConstraintId(c), ZorEventId(e)}),
            UnpreferredStarts(model, e, duration, preferred), mip::EQUAL,
            &preferTimes}});
    }
    pc.Finish();
  }
}

} // namespace ip

/*
 * ip_spread_events_rows.cpp - spread events constraints: per event group
 * and limited time group of the time spread, the number of the group's
 * pieces that start in the time group, between its minimum and maximum.
 *
 * A piece counts once, in the time groups that hold its start, whatever
 * its duration.  The engine's monitor sums the deviations of all limited
 * time groups of one event group before its cost function applies, so
 * the points of one event group form one monitor of the penalty
 * template.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

void spreadEventsConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "SpreadEventsConstraint") != 0 )
      continue;
    ZOR_SPREAD_EVENTS_CONSTRAINT sc = ZorToSpreadEventsConstraint(c);
    PenaltyConstraint pc(model, "9", c);
    if( !pc.skipped() )
      for( ZOR_EVENT_GROUP g : constraintEventGroups(c) )
      {
        ZOR_TIME_SPREAD ts = ZorSpreadEventsConstraintTimeSpread(sc);
        pc.BeginMonitor();
        for( int li = 0;
             ts != NULL && li < ZorTimeSpreadLimitedTimeGroupCount(ts); li++ )
        {
          ZOR_LIMITED_TIME_GROUP ltg = ZorTimeSpreadLimitedTimeGroup(ts, li);
          ZOR_TIME_GROUP tg = ZorLimitedTimeGroupTimeGroup(ltg);
          mip::LinExpr below((double) ZorLimitedTimeGroupMinimum(ltg));
          mip::LinExpr above((double) -ZorLimitedTimeGroupMaximum(ltg));
          for( int ei = 0; ei < ZorEventGroupEventCount(g); ei++ )
          {
            ZOR_EVENT e = ZorEventGroupEvent(g, ei);
            for( const std::vector<std::string> &rec :
              subevents[ZorEventIndex(e)] )
              for( int ti = 0; ti < ZorTimeGroupTimeCount(tg); ti++ )
              {
                mip::Var y = model->getVarByName(
                  varName("y", {rec[0], ZorTimeId(ZorTimeGroupTime(tg, ti))}));
                below.addTerm(-1.0, y);
                above.addTerm(1.0, y);
              }
          }
          const char *cid = ZorConstraintId(c), *gid = ZorEventGroupId(g),
                     *tgid = ZorTimeGroupId(tg);
          pc.Point({gid, tgid},
            {{varName("spreadEventsLB", {cid, gid, tgid}), below,
               mip::LESS_EQUAL, &spreadEventsLB},
              {varName("spreadEventsUB", {cid, gid, tgid}), above,
                mip::LESS_EQUAL, &spreadEventsUB}});
        }
        pc.EndMonitor();
      }
    pc.Finish();
  }
}

} // namespace ip

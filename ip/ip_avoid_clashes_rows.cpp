/*
 * ip_avoid_clashes_rows.cpp - avoid clashes constraints: no resource of
 * the constraint in use twice at one time.
 *
 * The occupancy v(t,r) counts the used subevents that hold resource r at
 * time t, so a point (r, t) deviates by v(t,r) - 1 when that is positive.
 * The engine costs the sum of these deviations over all times of one
 * resource, so the points of one resource form one monitor of the
 * penalty template.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The rows of every avoid clashes constraint for every resource, or for
   the resource of Id *only alone. */
void AvoidClashesRows(mip::Model *model, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "AvoidClashesConstraint") != 0 )
      continue;
    PenaltyConstraint pc(model, "12", c);
    if( !pc.skipped() )
      for( ZOR_RESOURCE r : constraintResources(c, false) )
      {
        if( only != NULL && *only != ZorResourceId(r) )
          continue;
        pc.BeginMonitor();
        for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
        {
          const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
          mip::LinExpr d(
            model->getVarByName(varName("v", {timeId, ZorResourceId(r)})));
          d += mip::LinExpr(-1.0);
          pc.Point({ZorResourceId(r), timeId},
            {{varName("avoidClashes",
                {ZorConstraintId(c), ZorResourceId(r), timeId}),
              d, mip::LESS_EQUAL, &avoidClashes}});
        }
        pc.EndMonitor();
      }
    pc.Finish();
  }
}

} // namespace

void avoidClashesConstr(mip::Model *model)
{
  AvoidClashesRows(model, NULL);
}

void avoidClashesConstrP(mip::Model *model, std::string resourceId)
{
  AvoidClashesRows(model, &resourceId);
}

} // namespace ip

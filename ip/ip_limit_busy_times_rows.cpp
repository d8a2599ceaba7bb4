/*
 * ip_limit_busy_times_rows.cpp - limit busy times constraints: in each
 * time group of the constraint where a resource is busy, the number of
 * its busy times between the constraint's minimum and maximum.
 *
 * A point is a resource visit and a time group.  Where the resource is
 * idle in the group (p(r,g) = 0) both rows relax by max(n, m), n the
 * group's number of times and m the minimum, so that an idle group costs
 * nothing even when it is shorter than the minimum: the engine counts
 * only the groups in which the resource is busy.  The engine sums the
 * deviations of all time groups of one resource before its cost function
 * applies, so the points of one resource visit form one monitor of the
 * penalty template.
 */
#include <string.h>

#include <algorithm>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The rows of every limit busy times constraint for every resource, or
   for the resource of Id *only alone. */
void LimitBusyTimesRows(mip::Model *model, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "LimitBusyTimesConstraint") != 0 )
      continue;
    ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lc = ZorToLimitBusyTimesConstraint(c);
    int m = ZorLimitBusyTimesConstraintMinimum(lc);
    int M = ZorLimitBusyTimesConstraintMaximum(lc);
    const char *cId = ZorConstraintId(c);
    PenaltyConstraint pc(model, "16", c);
    for( ZOR_RESOURCE r : constraintResources(c, false) )
    {
      const char *rId = ZorResourceId(r);
      if( only != NULL && *only != rId )
        continue;
      pc.BeginMonitor();
      for( int gi = 0; gi < ZorLimitBusyTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        ZOR_TIME_GROUP g = ZorLimitBusyTimesConstraintTimeGroup(lc, gi);
        const char *gId = ZorTimeGroupId(g);
        int n = ZorTimeGroupTimeCount(g);
        double relax = (double) std::max(n, m);
        /* below = m - relax (1 - p) - sum q, above = sum q - M - relax (1 - p) */
        mip::Var pv = model->getVarByName(varName("p", {rId, gId}));
        mip::LinExpr below((double) m - relax), above((double) -M - relax);
        below.addTerm(relax, pv);
        above.addTerm(relax, pv);
        for( int i = 0; i < n; i++ )
        {
          mip::Var qv = model->getVarByName(
            varName("q", {rId, ZorTimeId(ZorTimeGroupTime(g, i))}));
          below.addTerm(-1.0, qv);
          above.addTerm(1.0, qv);
        }
        pc.Point({rId, gId},
          {{varName("limitBusyTimesLB", {cId, rId, gId}), below,
             mip::LESS_EQUAL, &limitBusyTimesLB},
            {varName("limitBusyTimesUB", {cId, rId, gId}), above,
              mip::LESS_EQUAL, &limitBusyTimesUB}});
      }
      pc.EndMonitor();
    }
    pc.Finish();
  }
}

} // namespace

void limitBusyTimesConstr(mip::Model *model)
{
  LimitBusyTimesRows(model, NULL);
}

void limitBusyTimesConstrP(mip::Model *model, std::string resourceId)
{
  LimitBusyTimesRows(model, &resourceId);
}

} // namespace ip

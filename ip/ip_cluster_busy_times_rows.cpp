/*
 * ip_cluster_busy_times_rows.cpp - cluster busy times constraints: the
 * number of the constraint's time groups in which a resource is busy,
 * between its minimum and maximum.
 *
 * p(r,g) says that r is busy somewhere in g; these rows only sum them.
 * What ties p to the busy times is elsewhere: the busy-group linking rows
 * or, for Day time groups, the per-day flow network.  A point is one
 * visit of a resource, with one slack for both of its rows.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The rows of every cluster busy times constraint for every resource, or
   for the resource of Id *only alone. */
void ClusterBusyTimesRows(mip::Model *model, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "ClusterBusyTimesConstraint") != 0 )
      continue;
    ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc = ZorToClusterBusyTimesConstraint(c);
    PenaltyConstraint pc(model, "15", c);
    for( ZOR_RESOURCE r : constraintResources(c, false) )
    {
      const char *rId = ZorResourceId(r);
      if( only != NULL && *only != rId )
        continue;
      mip::LinExpr below((double) ZorClusterBusyTimesConstraintMinimum(cc));
      mip::LinExpr above((double) -ZorClusterBusyTimesConstraintMaximum(cc));
      for( int gi = 0; gi < ZorClusterBusyTimesConstraintTimeGroupCount(cc);
           gi++ )
      {
        const char *gId =
          ZorTimeGroupId(ZorClusterBusyTimesConstraintTimeGroup(cc, gi));
        mip::Var pv = model->getVarByName(varName("p", {rId, gId}));
        below.addTerm(-1.0, pv);
        above.addTerm(1.0, pv);
      }
      const char *cId = ZorConstraintId(c);
      pc.Point({rId},
        {{varName("clusterBusyTimesLB", {cId, rId}), below, mip::LESS_EQUAL,
           &clusterBusyTimesLB},
          {varName("clusterBusyTimesUB", {cId, rId}), above, mip::LESS_EQUAL,
            &clusterBusyTimesUB}});
    }
    pc.Finish();
  }
}

} // namespace

void clusterBusyTimesConstr(mip::Model *model)
{
  ClusterBusyTimesRows(model, NULL);
}

void clusterBusyTimesConstrP(mip::Model *model, std::string resourceId)
{
  ClusterBusyTimesRows(model, &resourceId);
}

} // namespace ip

/*
 * ip_avoid_unavailable_times_rows.cpp - avoid unavailable times
 * constraints: no resource of the constraint busy at its times.
 *
 * A point is one visit of a resource; its deviation is the number of the
 * constraint's times at which the resource is busy, each time counted
 * once however often the constraint lists it, as the engine counts the
 * busy times of the union of the constraint's times.  The q of the
 * constraint's own times are looked up under a guard for the resources
 * the constraint names directly: a missing one is reported, ends that
 * part of the sum and leaves the rest of the point as it stands.
 */
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* Adds q(r,t) to *sum unless t was counted already. */
void AddTime(mip::Model *model, const char *rId, ZOR_TIME t,
  std::vector<bool> *seen, mip::LinExpr *sum)
{
  int ti = ZorTimeIndex(t);
  if( (*seen)[ti] )
    return;
  mip::Var qv = model->getVarByName(varName("q", {rId, ZorTimeId(t)}));
  (*seen)[ti] = true;
  sum->addTerm(1.0, qv);
}

/* The rows of every avoid unavailable times constraint for every
   resource, or for the resource of Id *only alone. */
void AvoidUnavailableTimesRows(mip::Model *model, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
          "AvoidUnavailableTimesConstraint") != 0 )
      continue;
    ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT ac =
      ZorToAvoidUnavailableTimesConstraint(c);
    PenaltyConstraint pc(model, "13", c);
    std::vector<ZOR_RESOURCE> resources = constraintResources(c, false);
    int direct = ZorAvoidUnavailableTimesConstraintResourceCount(ac);
    int groupReached = (int) resources.size() - direct;
    for( int ri = 0; ri < (int) resources.size(); ri++ )
    {
      const char *rId = ZorResourceId(resources[ri]);
      if( only != NULL && *only != rId )
        continue;
      std::vector<bool> seen(ZorInstanceTimeCount(instance), false);
      mip::LinExpr busy;
      for( int gi = 0;
           gi < ZorAvoidUnavailableTimesConstraintTimeGroupCount(ac); gi++ )
      {
        ZOR_TIME_GROUP tg = ZorAvoidUnavailableTimesConstraintTimeGroup(ac, gi);
        for( int i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
          AddTime(model, rId, ZorTimeGroupTime(tg, i), &seen, &busy);
      }
      int ownCount = ZorAvoidUnavailableTimesConstraintTimeCount(ac);
      if( ri < groupReached )
        for( int i = 0; i < ownCount; i++ )
          AddTime(model, rId, ZorAvoidUnavailableTimesConstraintTime(ac, i),
            &seen, &busy);
      else
      {
        std::string last;
        try
        {
          for( int i = 0; i < ownCount; i++ )
          {
            ZOR_TIME t = ZorAvoidUnavailableTimesConstraintTime(ac, i);
            last = varName("q", {rId, ZorTimeId(t)});
            AddTime(model, rId, t, &seen, &busy);
          }
        }
        catch( const mip::SolverError &e )
        {
          printf("Exception on IP solver: %s\n%s\n", e.getMessage().c_str(),
            last.c_str());
          fflush(stdout);
        }
      }
      pc.Point({rId},
        {{varName("avoidUnavailableTimes", {ZorConstraintId(c), rId}), busy,
          mip::LESS_EQUAL, &avoidUnavailableTimes}});
    }
    pc.Finish();
  }
}

} // namespace

void avoidUnavailableTimesConstr(mip::Model *model)
{
  AvoidUnavailableTimesRows(model, NULL);
}

void avoidUnavailableTimesConstrP(mip::Model *model, std::string resourceId)
{
  AvoidUnavailableTimesRows(model, &resourceId);
}

} // namespace ip

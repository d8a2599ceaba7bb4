/*
 * ip_limit_idle_times_rows.cpp - limit idle times constraints: the idle
 * times of a resource, summed over the constraint's time groups, between
 * the constraint's minimum and maximum.  A time of a group is idle for a
 * resource when the resource is free there but busy at an earlier and at
 * a later time of the group.
 *
 * Two formulations count the idle times.
 *
 * By first and last busy position: per resource r and time group g,
 * hfirstRTG(r,g) is held at or below the position of every busy time of
 * r in g (and of g's last time otherwise), hlastRTG(r,g) at or above the
 * position of every busy time, and hRTG(r,g) is the span between them
 * less the busy times.  Positions count times of the cycle from 1.
 *
 * By idle indicators: hRTGT(r,g,t) is forced to 1 wherever r is busy
 * before t and after t in g and free at t, by one row per triple of
 * times; on the Days the per-day flow network gives the indicators their
 * values instead, when it is built.
 *
 * Both bound the idle times from below only: a minimum above 0 can
 * always be met by raising them, so only the maximum holds idle times
 * down.  The engine prices one deviation per resource, over all time
 * groups together, so a point is one visit of a resource, with one slack
 * for both of its rows.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

bool IsLimitIdleTimes(ZOR_CONSTRAINT c)
{
  return strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
           "LimitIdleTimesConstraint") == 0;
}

/* The position of t in the cycle, counted from 1. */
double Position(ZOR_TIME t)
{
  return (double) (ZorTimeIndex(t) + 1);
}

/* Which of the three linking families of the first and last busy
   position formulation a walk adds. */
enum PositionFamily {
  FIRST_ROWS,
  LAST_ROWS,
  SPAN_ROWS
};

/* The linking rows of one family for every limit idle times constraint,
   every instance resource (or the one of Id *only) and every time group
   of the constraint; none of them depends on the phase.

   The cap of hfirstRTG at a time where r is free is the position of g's
   last time: the first busy time can lie anywhere up to there.  A cap at
   the end of t's block of |g| times counted from the cycle's start would
   agree with it only for a group that starts such a block, and would
   force idle times onto a resource busy late in any other group. */
void PositionRows(mip::Model *model, PositionFamily family,
  const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLimitIdleTimes(c) )
      continue;
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc = ZorToLimitIdleTimesConstraint(c);
    for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    {
      const char *rId = ZorResourceId(ZorInstanceResource(instance, ri));
      if( only != NULL && *only != rId )
        continue;
      for( int gi = 0; gi < ZorLimitIdleTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        ZOR_TIME_GROUP g = ZorLimitIdleTimesConstraintTimeGroup(lc, gi);
        const char *gId = ZorTimeGroupId(g);
        int n = ZorTimeGroupTimeCount(g);
        if( family == SPAN_ROWS )
        {
          /* hlast - hfirst + 1 - sum q == hRTG */
          mip::LinExpr span(1.0);
          span.addTerm(1.0,
            model->getVarByName(varName("hlastRTG", {rId, gId})));
          span.addTerm(-1.0,
            model->getVarByName(varName("hfirstRTG", {rId, gId})));
          for( int i = 0; i < n; i++ )
            span.addTerm(-1.0,
              model->getVarByName(
                varName("q", {rId, ZorTimeId(ZorTimeGroupTime(g, i))})));
          mip::LinExpr idle;
          idle.addTerm(1.0, model->getVarByName(varName("hRTG", {rId, gId})));
          linkHRTGHfirstHlast.push_back(model->addConstr(span, mip::EQUAL, idle,
            varName("linkHRTGHfirstHlast", {rId, gId})));
          continue;
        }
        if( n == 0 )
          continue;
        double last = Position(ZorTimeGroupTime(g, n - 1));
        for( int i = 0; i < n; i++ )
        {
          ZOR_TIME t = ZorTimeGroupTime(g, i);
          const char *tId = ZorTimeId(t);
          double k = Position(t);
          mip::Var qv = model->getVarByName(varName("q", {rId, tId}));
          if( family == FIRST_ROWS )
          {
            /* last - (last - k) q >= hfirst */
            mip::LinExpr cap(last);
            cap.addTerm(-(last - k), qv);
            mip::LinExpr first;
            first.addTerm(1.0,
              model->getVarByName(varName("hfirstRTG", {rId, gId})));
            linkQHfirstRTG.push_back(model->addConstr(cap, mip::GREATER_EQUAL,
              first, varName("linkQHfirstRTG", {rId, gId, tId})));
          }
          else
          {
            /* k q <= hlast */
            mip::LinExpr reach;
            reach.addTerm(k, qv);
            mip::LinExpr lastVar;
            lastVar.addTerm(1.0,
              model->getVarByName(varName("hlastRTG", {rId, gId})));
            linkQHlastRTG.push_back(model->addConstr(reach, mip::LESS_EQUAL,
              lastVar, varName("linkQHlastRTG", {rId, gId, tId})));
          }
        }
      }
    }
  }
}

/* The deviation rows of every limit idle times constraint, for every
   resource or the one of Id *only: min - H and H - max, H the sum over
   the constraint's time groups of hRTG(r,g) (byTime false) or of
   hRTGT(r,g,t) over every time t of g (byTime true).  The idle variables
   are fetched whatever the phase decides. */
void DeviationRows(mip::Model *model, bool byTime, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLimitIdleTimes(c) )
      continue;
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc = ZorToLimitIdleTimesConstraint(c);
    const char *cId = ZorConstraintId(c);
    double m = (double) ZorLimitIdleTimesConstraintMinimum(lc);
    double M = (double) ZorLimitIdleTimesConstraintMaximum(lc);
    PenaltyConstraint pc(model, "14", c);
    for( ZOR_RESOURCE r : constraintResources(c, false) )
    {
      const char *rId = ZorResourceId(r);
      if( only != NULL && *only != rId )
        continue;
      mip::LinExpr below(m), above(-M);
      for( int gi = 0; gi < ZorLimitIdleTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        ZOR_TIME_GROUP g = ZorLimitIdleTimesConstraintTimeGroup(lc, gi);
        const char *gId = ZorTimeGroupId(g);
        if( !byTime )
        {
          mip::Var hv = model->getVarByName(varName("hRTG", {rId, gId}));
          below.addTerm(-1.0, hv);
          above.addTerm(1.0, hv);
          continue;
        }
        for( int i = 0; i < ZorTimeGroupTimeCount(g); i++ )
        {
          mip::Var hv = model->getVarByName(
            varName("hRTGT", {rId, gId, ZorTimeId(ZorTimeGroupTime(g, i))}));
          below.addTerm(-1.0, hv);
          above.addTerm(1.0, hv);
        }
      }
      pc.Point({rId},
        {{varName("limitIdleTimesLB", {cId, rId}), below, mip::LESS_EQUAL,
           &limitIdleTimesLB},
          {varName("limitIdleTimesUB", {cId, rId}), above, mip::LESS_EQUAL,
            &limitIdleTimesUB}});
    }
    pc.Finish();
  }
}

/* Which time groups the triple rows cover. */
enum TripleGroups {
  ALL_GROUPS,
  GROUPS_NOT_DAYS
};

/* The triple rows of every limit idle times constraint, its own
   resources first and then those of its resource groups (or the one of
   Id *only): for positions i < j < k of a time group,
   q(r,t_i) - q(r,t_j) + q(r,t_k) - 1 <= hRTGT(r,g,t_j). */
void TripleRows(mip::Model *model, TripleGroups which, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsLimitIdleTimes(c) )
      continue;
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc = ZorToLimitIdleTimesConstraint(c);
    for( ZOR_RESOURCE r : constraintResources(c, true) )
    {
      const char *rId = ZorResourceId(r);
      if( only != NULL && *only != rId )
        continue;
      for( int gi = 0; gi < ZorLimitIdleTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        ZOR_TIME_GROUP g = ZorLimitIdleTimesConstraintTimeGroup(lc, gi);
        if( which == GROUPS_NOT_DAYS &&
          ZorTimeGroupKind(g) == ZOR_TIME_GROUP_KIND_DAY )
          continue;
        const char *gId = ZorTimeGroupId(g);
        int n = ZorTimeGroupTimeCount(g);
        std::vector<std::string> tIds;
        std::vector<mip::Var> qs;
        for( int i = 0; i < n; i++ )
        {
          tIds.push_back(ZorTimeId(ZorTimeGroupTime(g, i)));
          qs.push_back(model->getVarByName(varName("q", {rId, tIds[i]})));
        }
        for( int i = 0; i < n; i++ )
          for( int j = i + 1; j < n; j++ )
          {
            mip::Var hv =
              model->getVarByName(varName("hRTGT", {rId, gId, tIds[j]}));
            for( int k = j + 1; k < n; k++ )
            {
              mip::LinExpr both(-1.0);
              both.addTerm(1.0, qs[i]);
              both.addTerm(-1.0, qs[j]);
              both.addTerm(1.0, qs[k]);
              mip::LinExpr idle;
              idle.addTerm(1.0, hv);
              linkQHRTGT.push_back(model->addConstr(both, mip::LESS_EQUAL, idle,
                varName("linkQHRTGT", {rId, gId, tIds[j], tIds[i], tIds[k]})));
            }
          }
      }
    }
  }
}

} // namespace

void linkQHfirstRTGConstr(mip::Model *model)
{
  PositionRows(model, FIRST_ROWS, NULL);
}

void linkQHfirstRTGConstrP(mip::Model *model, std::string resourceId)
{
  PositionRows(model, FIRST_ROWS, &resourceId);
}

void linkQHlastRTGConstr(mip::Model *model)
{
  PositionRows(model, LAST_ROWS, NULL);
}

void linkQHlastRTGConstrP(mip::Model *model, std::string resourceId)
{
  PositionRows(model, LAST_ROWS, &resourceId);
}

void linkHRTGHfisrtHlastConstr(mip::Model *model)
{
  PositionRows(model, SPAN_ROWS, NULL);
}

void linkHRTGHfisrtHlastConstrP(mip::Model *model, std::string resourceId)
{
  PositionRows(model, SPAN_ROWS, &resourceId);
}

void limitIdleTimesConstr(mip::Model *model)
{
  DeviationRows(model, false, NULL);
}

void limitIdleTimesConstrP(mip::Model *model, std::string resourceId)
{
  DeviationRows(model, false, &resourceId);
}

void linkQHRTGTConstr(mip::Model *model)
{
  TripleRows(model, ALL_GROUPS, NULL);
}

void linkQHRTGTConstrP(mip::Model *model, std::string resourceId)
{
  TripleRows(model, ALL_GROUPS, &resourceId);
}

void linkQHRTGTOutsideDaysConstr(mip::Model *model)
{
  TripleRows(model, GROUPS_NOT_DAYS, NULL);
}

void linkQHRTGTOutsideDaysConstrP(mip::Model *model, std::string resourceId)
{
  TripleRows(model, GROUPS_NOT_DAYS, &resourceId);
}

void limitIdleTimes2Constr(mip::Model *model)
{
  DeviationRows(model, true, NULL);
}

void limitIdleTimes2ConstrP(mip::Model *model, std::string resourceId)
{
  DeviationRows(model, true, &resourceId);
}

} // namespace ip

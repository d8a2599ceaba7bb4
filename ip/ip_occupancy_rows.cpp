/*
 * ip_occupancy_rows.cpp - the rows that count how many slots occupy each
 * resource at each time, and turn counts into busy indicators: starts to
 * occupancy v or directly to the busy variables q, occupancy to q, and q
 * to the time-group indicators p.
 *
 * The builders follow the pattern of the other row builders
 * (ip_linking_rows.cpp): instance orders, variables found by name, one row
 * per point whatever its sum holds, nothing caught.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

mip::Var Find(mip::Model *model, std::string_view prefix,
  std::initializer_list<std::string_view> fields)
{
  return model->getVarByName(varName(prefix, fields));
}

/* A slot of an event as the occupancy rows see it. */
struct SlotInfo {
  std::string key;
  const char *typeId;
  const char *preassignedId; /* NULL when the slot has none */
};

/* For one resource, the slots of one event that take part in its rows, in
   slot order. */
struct EventSlots {
  int eventIndex;
  std::vector<const SlotInfo *> slots;
};

/* The occupancy sum rows of either family: for every time and resource,
   the x of every slot that the resource can fill, at every start from
   which the slot's subevent covers the time, == the right side's
   variable.  With only (the pricing model of the resource of Id *only)
   the other resources' v rows get no terms and their q rows none at all:
   that model decides the starts of its own resource alone. */
void OccupancyRows(mip::Model *model, bool toQ, const std::string *only)
{
  int ecount = ZorInstanceEventCount(instance);
  std::vector<std::vector<SlotInfo>> info(ecount);
  for( int ei = 0; ei < ecount; ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      ZOR_RESOURCE pr = ZorEventResourcePreassignedResource(er);
      info[ei].push_back({eventResourceKey(er),
        ZorResourceTypeId(ZorEventResourceResourceType(er)),
        pr != NULL ? ZorResourceId(pr) : NULL});
    }
  }
  for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
  {
    const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
    for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    {
      ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
      const char *rId = ZorResourceId(r);
      const char *rType = ZorResourceTypeId(ZorResourceResourceType(r));
      bool priced = only == NULL || *only == rId;
      if( toQ && !priced )
        continue;
      mip::LinExpr sum;
      for( int ei = 0; priced && ei < ecount; ei++ )
      {
        if( subevents[ei].empty() )
          continue;
        /* the slots that take part, found once for all subevents */
        std::vector<const SlotInfo *> taking;
        for( const SlotInfo &si : info[ei] )
          if( strcmp(si.typeId, rType) == 0 &&
            (si.preassignedId == NULL || strcmp(si.preassignedId, rId) == 0) )
            taking.push_back(&si);
        if( taking.empty() )
          continue;
        ZOR_TIME pt = ZorEventPreassignedTime(ZorInstanceEvent(instance, ei));
        for( size_t s = 0; s < subevents[ei].size(); s++ )
        {
          const std::string &sname = subevents[ei][s][0];
          const std::vector<std::string> &starts =
            subeventTimeStarts[ei][s][ti];
          for( const SlotInfo *si : taking )
          {
            if( pt != NULL )
            {
              for( const std::string &st : starts )
                if( st == ZorTimeId(pt) )
                {
                  sum += Find(model, "x", {sname, st, si->key, rId});
                  break;
                }
            }
            else
              for( const std::string &st : starts )
                sum += Find(model, "x", {sname, st, si->key, rId});
          }
        }
      }
      if( toQ )
        linkXQ.push_back(
          model->addConstr(sum == mip::LinExpr(Find(model, "q", {rId, timeId})),
            varName("linkXQ", {timeId, rId})));
      else
        linkXV.push_back(
          model->addConstr(sum == mip::LinExpr(Find(model, "v", {timeId, rId})),
            varName("linkXV", {timeId, rId})));
    }
  }
}

} // namespace

void linkXVConstr(mip::Model *model)
{
  OccupancyRows(model, false, NULL);
}

void linkXVConstrP(mip::Model *model, std::string resourceId)
{
  OccupancyRows(model, false, &resourceId);
}

void linkXQConstr(mip::Model *model)
{
  OccupancyRows(model, true, NULL);
}

void linkXQConstrP(mip::Model *model, std::string resourceId)
{
  OccupancyRows(model, true, &resourceId);
}

void linkVQConstr(mip::Model *model)
{
  double bigM = 0.0;
  for( const auto &list : subevents )
    bigM += (double) list.size();
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rId = ZorResourceId(ZorInstanceResource(instance, ri));
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
      mip::Var qv = Find(model, "q", {rId, timeId});
      mip::Var vv = Find(model, "v", {timeId, rId});
      linkVQ.push_back(model->addConstr(bigM * qv >= mip::LinExpr(vv),
        varName("linkVQ", {rId, timeId})));
    }
  }
}

void linkVQ2Constr(mip::Model *model)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rId = ZorResourceId(ZorInstanceResource(instance, ri));
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
    {
      const char *timeId = ZorTimeId(ZorInstanceTime(instance, ti));
      mip::Var qv = Find(model, "q", {rId, timeId});
      mip::Var vv = Find(model, "v", {timeId, rId});
      linkVQ2.push_back(model->addConstr(mip::LinExpr(qv) <= mip::LinExpr(vv),
        varName("linkVQ2", {rId, timeId})));
    }
  }
}

namespace {

/* The time groups whose p the busy-group linking rows tie to q: every
   one, or (onlyListed) those not of kind Day that some cluster busy times
   or limit busy times constraint lists. */
std::vector<bool> LinkedGroups(bool onlyListed)
{
  int count = ZorInstanceTimeGroupCount(instance);
  std::vector<bool> res(count, !onlyListed);
  if( !onlyListed )
    return res;
  auto mark = [&](ZOR_TIME_GROUP g) {
    if( ZorTimeGroupKind(g) == ZOR_TIME_GROUP_KIND_DAY )
      return;
    for( int gi = 0; gi < count; gi++ )
      if( strcmp(ZorTimeGroupId(ZorInstanceTimeGroup(instance, gi)),
            ZorTimeGroupId(g)) == 0 )
        res[gi] = true;
  };
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) == ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG )
    {
      ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT cc = ZorToClusterBusyTimesConstraint(c);
      for( int i = 0; i < ZorClusterBusyTimesConstraintTimeGroupCount(cc); i++ )
        mark(ZorClusterBusyTimesConstraintTimeGroup(cc, i));
    }
    else if( ZorConstraintTag(c) == ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG )
    {
      ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lc = ZorToLimitBusyTimesConstraint(c);
      for( int i = 0; i < ZorLimitBusyTimesConstraintTimeGroupCount(lc); i++ )
        mark(ZorLimitBusyTimesConstraintTimeGroup(lc, i));
    }
  }
  return res;
}

/* The rows of every resource, or of the resource of Id *only alone. */
void LinkQPRows(mip::Model *model, const std::vector<bool> &linked,
  const std::string *only = NULL)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rId = ZorResourceId(ZorInstanceResource(instance, ri));
    if( only != NULL && *only != rId )
      continue;
    for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
    {
      ZOR_TIME_GROUP g = ZorInstanceTimeGroup(instance, gi);
      if( !linked[gi] )
        continue;
      mip::Var pv = Find(model, "p", {rId, ZorTimeGroupId(g)});
      for( int i = 0; i < ZorTimeGroupTimeCount(g); i++ )
      {
        const char *timeId = ZorTimeId(ZorTimeGroupTime(g, i));
        linkQP.push_back(model->addConstr(mip::LinExpr(pv) >=
            mip::LinExpr(Find(model, "q", {rId, timeId})),
          varName("linkQP", {rId, ZorTimeGroupId(g), timeId})));
      }
    }
  }
}

void LinkQP2Rows(mip::Model *model, const std::vector<bool> &linked,
  const std::string *only = NULL)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rId = ZorResourceId(ZorInstanceResource(instance, ri));
    if( only != NULL && *only != rId )
      continue;
    for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
    {
      ZOR_TIME_GROUP g = ZorInstanceTimeGroup(instance, gi);
      if( !linked[gi] )
        continue;
      mip::LinExpr sum(0.0);
      for( int i = 0; i < ZorTimeGroupTimeCount(g); i++ )
        sum -= Find(model, "q", {rId, ZorTimeId(ZorTimeGroupTime(g, i))});
      mip::Var pv = Find(model, "p", {rId, ZorTimeGroupId(g)});
      linkQP2.push_back(model->addConstr(sum <= -pv,
        varName("linkQP2", {rId, ZorTimeGroupId(g)})));
    }
  }
}

} // namespace

void linkQPConstr(mip::Model *model)
{
  LinkQPRows(model, LinkedGroups(false));
}

void linkQP2Constr(mip::Model *model)
{
  LinkQP2Rows(model, LinkedGroups(false));
}

void linkQPBusyGroupsConstr(mip::Model *model)
{
  std::vector<bool> linked = LinkedGroups(true);
  LinkQPRows(model, linked);
  LinkQP2Rows(model, linked);
}

void linkQPBusyGroupsConstrP(mip::Model *model, std::string resourceId)
{
  std::vector<bool> linked = LinkedGroups(true);
  LinkQPRows(model, linked, &resourceId);
  LinkQP2Rows(model, linked, &resourceId);
}

} // namespace ip

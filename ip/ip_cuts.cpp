/*
 * ip_cuts.cpp - optional rows that every integer solution of the
 * structural rows already meets: the start-to-activity cuts on the open
 * slots (those without a preassigned resource), the same tie for the
 * preassigned slots, and the busy-time count cuts.
 *
 * They follow the pattern of the other row builders (ip_linking_rows.cpp),
 * but a start-to-activity cut is added only where an open slot has a
 * candidate resource.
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

/* The start-to-activity cuts of every event; with only (the pricing
   model of the resource of Id *only) at the same points and with the same
   right sides, but with the x terms of that resource alone. */
void LinkXYCutRows(mip::Model *model, const std::string *only)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    std::vector<ZOR_TIME> times = eventStartTimes(e);
    int n = ZorEventResourceCount(e);
    for( const std::vector<std::string> &rec : subevents[ei] )
    {
      int slotCount = (int) rec.size() - 3;
      for( ZOR_TIME t : times )
      {
        mip::LinExpr sum;
        int preassignedCount = 0;
        bool anyCandidate = false;
        for( int j = 0; j < n; j++ )
        {
          ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
          if( ZorEventResourcePreassignedResource(er) != NULL )
          {
            preassignedCount++;
            continue;
          }
          std::string key = eventResourceKey(er);
          for( ZOR_RESOURCE r : slotCandidates(er) )
          {
            anyCandidate = true;
            if( only == NULL || *only == ZorResourceId(r) )
              sum +=
                Find(model, "x", {rec[0], ZorTimeId(t), key, ZorResourceId(r)});
          }
        }
        if( !anyCandidate )
          continue;
        mip::Var yv = Find(model, "y", {rec[0], ZorTimeId(t)});
        linkXY.push_back(
          model->addConstr(sum == (double) (slotCount - preassignedCount) * yv,
            varName("linkXYCut", {rec[0], ZorTimeId(t)})));
      }
    }
  }
}

} // namespace

void linkXYCutConstr(mip::Model *model)
{
  LinkXYCutRows(model, NULL);
}

void linkXYCutConstrP(mip::Model *model, std::string resourceId)
{
  LinkXYCutRows(model, &resourceId);
}

void linkXYCut2Constr(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    std::vector<ZOR_TIME> times = eventStartTimes(e);
    for( const std::vector<std::string> &rec : subevents[ei] )
      for( int j = 0; j < ZorEventResourceCount(e); j++ )
      {
        ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
        ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
        if( r == NULL )
          continue;
        std::string key = eventResourceKey(er);
        for( ZOR_TIME t : times )
        {
          mip::LinExpr xv(
            Find(model, "x", {rec[0], ZorTimeId(t), key, ZorResourceId(r)}));
          mip::LinExpr yv(Find(model, "y", {rec[0], ZorTimeId(t)}));
          linkXY.push_back(model->addConstr(xv == yv,
            varName("linkXYCut2", {rec[0], ZorTimeId(t)})));
        }
      }
  }
}

/* The busy-time cut of one resource.  Q(r), the number of times at which
   r is busy, is at least D(r), the summed durations of the events with a
   slot preassigned r, only when r cannot be busy twice at one time, which
   the model says only when the starts are tied to q directly; it is at
   most D(r) when r can fill no open slot, since then it is busy only in
   those events; and it is at most the number of times in any case. */
void qCutConstrForR(mip::Model *model, int resourceIndex)
{
  ZOR_RESOURCE r = ZorInstanceResource(instance, resourceIndex);
  const char *rId = ZorResourceId(r);
  const char *rType = ZorResourceTypeId(ZorResourceResourceType(r));
  int tcount = ZorInstanceTimeCount(instance);
  mip::LinExpr busy;
  for( int ti = 0; ti < tcount; ti++ )
    busy += Find(model, "q", {rId, ZorTimeId(ZorInstanceTime(instance, ti))});
  double dur = 0.0;
  bool open = false;
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      ZOR_RESOURCE pr = ZorEventResourcePreassignedResource(er);
      if( pr != NULL )
      {
        if( strcmp(ZorResourceId(pr), rId) == 0 )
          dur += (double) ZorEventDuration(e);
      }
      else if( strcmp(ZorResourceTypeId(ZorEventResourceResourceType(er)),
                 rType) == 0 )
        open = true;
    }
  }
  std::string cutName = varName("cutQ", {rId});
  std::string ubName = varName("cutQUB", {rId});
  if( alternativeAC )
  {
    if( !open )
      linkVQ.push_back(model->addConstr(busy == dur, cutName));
    else
    {
      linkVQ.push_back(model->addConstr(busy >= dur, cutName));
      linkVQ.push_back(model->addConstr(busy <= (double) tcount, ubName));
    }
  }
  else
  {
    if( !open )
      linkVQ.push_back(model->addConstr(busy <= dur, cutName));
    else
      linkVQ.push_back(model->addConstr(busy <= (double) tcount, ubName));
  }
}

void qCutConstr(mip::Model *model)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    qCutConstrForR(model, ri);
}

} // namespace ip

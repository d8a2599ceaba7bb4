/*
 * ip_mip_start.cpp - handing an engine solution to the model as its start.
 *
 * The solution is first completed in place: a meet without a time gets
 * the time, and a task without a resource (in a slot without a preassigned
 * one) the resource, that makes the solution cheapest.  Each candidate is
 * tried by assigning it and reading the solution's cost, then undone; only
 * candidates that the engine accepts take part, the first of them is the
 * best so far and a later one replaces it only when strictly cheaper (hard
 * cost first, then soft), so the earliest of equally cheap ones wins.
 * With no accepted candidate the meet (the task) is left as it is and
 * names nothing.  The completions stay in the caller's solution.
 *
 * Then every x that an assignment names gets the start value 1, and every
 * other x of the model the value 0, except the x of an event one of whose
 * assignments names no x (a meet without a time to name it by, a split the
 * model has no subevent for, a time away from the event's preassigned one,
 * a task left without a resource): such an event is marked in
 * startlessEvents and the rest of its x keep no start value, for the
 * solver to complete.  The meets of an event are numbered separately for
 * each duration, as the subevent table numbers the pieces, in order of
 * their start times: two linked events that run at the same times then
 * get the same numbers at the same times, whatever order their meets
 * stand in, as the rows that tie linked events by piece number need.
 */
#include <algorithm>

#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The best candidate of a trial so far. */
struct Trial {
  bool any = false;
  int hard = 0, soft = 0;
  int index = -1;

  void Offer(ZOR_SOLN s, int i)
  {
    zor_cost cost = ZorSolnCost(s);
    int h = ZorHardCost(cost), sc = ZorSoftCost(cost);
    if( !any || h < hard || (h == hard && sc < soft) )
    {
      any = true;
      hard = h, soft = sc, index = i;
    }
  }
};

/* Gives meet m, which has no time, the cheapest accepted time. */
void CompleteTime(ZOR_SOLN s, ZOR_MEET m)
{
  Trial trial;
  for( int i = 0; i < ZorInstanceTimeCount(instance); i++ )
  {
    ZOR_TIME t = ZorInstanceTime(instance, i);
    if( !ZorMeetAssignTimeCheck(m, t) || !ZorMeetAssignTime(m, t) )
      continue;
    trial.Offer(s, i);
    if( ZorMeetAsstTime(m) != NULL )
      ZorMeetUnAssignTime(m);
  }
  if( !trial.any )
    return;
  ZOR_TIME best = ZorInstanceTime(instance, trial.index);
  if( ZorMeetAssignTime(m, best) )
  {
    printf("Asst time: %s\n", ZorTimeId(best));
    fflush(stdout);
  }
}

/* The resource that task of slot er names: the slot's preassigned one,
   else the task's own, else the cheapest accepted resource of the slot's
   type, now assigned; NULL when there is none. */
ZOR_RESOURCE ChooseResource(ZOR_SOLN s, ZOR_TASK task, ZOR_EVENT_RESOURCE er)
{
  ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
  if( r != NULL )
    return r;
  if( (r = ZorTaskAsstResource(task)) != NULL )
    return r;
  ZOR_RESOURCE_TYPE rt = ZorEventResourceResourceType(er);
  Trial trial;
  for( int i = 0; i < ZorResourceTypeResourceCount(rt); i++ )
  {
    if( !ZorTaskAssignResource(task, ZorResourceTypeResource(rt, i)) )
      continue;
    trial.Offer(s, i);
    ZorTaskUnAssignResource(task);
  }
  if( !trial.any )
    return NULL;
  r = ZorResourceTypeResource(rt, trial.index);
  if( !ZorTaskAssignResource(task, r) )
    return NULL;
  printf("Asst resource: %s\n", ZorResourceId(r));
  fflush(stdout);
  return r;
}

/* The serial number of the next meet of duration d of the event being
   processed. */
int NextSerial(std::vector<std::pair<int, int>> &counters, int d)
{
  for( std::pair<int, int> &c : counters )
    if( c.first == d )
      return ++c.second;
  counters.push_back(std::make_pair(d, 1));
  return 1;
}

/* Sets the start value 1 on the x of each task of meet m of event e;
   false when some assignment of m has no x to name it by. */
bool NameMeet(ZOR_SOLN s, mip::Model *model, ZOR_EVENT e, ZOR_MEET m,
  std::vector<std::pair<int, int>> &counters)
{
  ZOR_TIME t = ZorMeetAsstTime(m);
  if( t == NULL )
    t = ZorEventPreassignedTime(e);
  if( t == NULL )
    return false; /* no time to name it by */
  bool named = true;
  int d = ZorMeetDuration(m);
  if( d == 0 )
    d = ZorEventDuration(e);
  std::string sub = subeventName(ZorEventId(e), d, NextSerial(counters, d));
  for( int j = 0; j < ZorMeetTaskCount(m); j++ )
  {
    ZOR_TASK task = ZorMeetTask(m, j);
    ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
    if( er == NULL )
      continue; /* a task that serves no slot has no x */
    ZOR_RESOURCE r = ChooseResource(s, task, er);
    if( r == NULL )
    {
      named = false;
      continue;
    }
    std::string xName =
      varName("x", {sub, ZorTimeId(t), eventResourceKey(er), ZorResourceId(r)});
    try
    {
      model->getVarByName(xName).set(mip::DoubleAttr::Start, 1.0);
    }
    catch( const mip::SolverError &err )
    {
      printf("%s 1 %s\n", xName.c_str(), err.getMessage().c_str());
      fflush(stdout);
      named = false;
    }
  }
  return named;
}

} // namespace

void sortMeetsByStart(std::vector<ZOR_MEET> *meets)
{
  std::stable_sort(meets->begin(), meets->end(), [](ZOR_MEET a, ZOR_MEET b) {
    ZOR_TIME ta = ZorMeetAsstTime(a), tb = ZorMeetAsstTime(b);
    if( ta == NULL || tb == NULL )
      return ta != NULL && tb == NULL;
    return ZorTimeIndex(ta) < ZorTimeIndex(tb);
  });
}

void loadSolution(ZOR_SOLN s, mip::Model *model)
{
  startlessEvents.assign(ZorInstanceEventCount(instance), false);
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    std::vector<ZOR_MEET> meets;
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
    {
      ZOR_MEET m = ZorSolnMeet(s, mi);
      if( ZorMeetAsstTime(m) == NULL )
        CompleteTime(s, m);
      ZOR_EVENT me = ZorMeetEvent(m);
      if( me != NULL && strcmp(ZorEventId(me), ZorEventId(e)) == 0 )
        meets.push_back(m);
    }
    sortMeetsByStart(&meets);
    std::vector<std::pair<int, int>> counters;
    for( ZOR_MEET m : meets )
      if( !NameMeet(s, model, e, m, counters) )
        startlessEvents[ei] = true;
  }
  model->update();

  /* Every x that no assignment named starts at 0, but those of an event
     the solution could not be fully named in: the layer completes them. */
  std::vector<bool> unset(x.size(), false);
  for( int ei = 0;
       ei < (int) xIndexByEvent.size() && ei < (int) startlessEvents.size();
       ei++ )
    if( startlessEvents[ei] )
      for( int pos : xIndexByEvent[ei] )
        unset[pos] = true;
  for( size_t i = 0; i < x.size(); i++ )
  {
    if( unset[i] )
      continue;
    const mip::Var &var = x[i];
    std::string name = var.get(mip::StringAttr::VarName);
    try
    {
      if( model->getVarByName(name).get(mip::DoubleAttr::Start) != 1.0 )
        model->getVarByName(name).set(mip::DoubleAttr::Start, 0.0);
    }
    catch( const mip::SolverError &err )
    {
      printf("%s 2 %s\n", name.c_str(), err.getMessage().c_str());
      fflush(stdout);
    }
  }
}

} // namespace ip

/*
 * ip_presolved_model.cpp - solving a presolved copy of the model: its MIP
 * start, the table that leads from the positions of x and y to the
 * copy's variables, and moving the copy's answer back into the model.
 *
 * The copy keeps the names of the variables it keeps but none of their
 * positions, and the module's handles all belong to the model it was made
 * from, so everything here reaches the copy's variables by name.  A name
 * the copy lacks is a variable its presolve removed: it is passed over,
 * and the final solve of the model decides its value.
 *
 * The start completes the solution by random draws rather than by
 * trials: a meet without a time draws a time of the instance, a task
 * without a resource a resource of its slot's type.  A draw the engine
 * refuses leaves the meet (the task) as it was and says nothing, but the
 * draw is made all the same, so the random sequence of the run does not
 * depend on what was accepted.  Draws come in the order the solution
 * holds the meets, resources right after their meet's time; the naming
 * that follows numbers each event's meets by start time, as every MIP
 * start does.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

std::vector<mip::Var> presolvedX, presolvedY;
mip::Model *presolvedModel = NULL;

namespace {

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

/* Sets the start value of the variable of that name in model, when the
   model has one; any failure of the layer skips it. */
void SetStart(mip::Model *model, const std::string &name, double value)
{
  try
  {
    model->getVarByName(name).set(mip::DoubleAttr::Start, value);
  }
  catch( const mip::SolverError & )
  {}
}

/* Draws a time for meet m, which has none; with no time in the instance
   there is nothing to draw. */
void DrawTime(ZOR_MEET m)
{
  int n = ZorInstanceTimeCount(instance);
  if( n == 0 )
    return;
  ZOR_TIME t = ZorInstanceTime(instance, rand() % n);
  if( ZorMeetAssignTime(m, t) )
  {
    printf("Asst time: %s\n", ZorTimeId(t));
    fflush(stdout);
  }
}

/* Draws a resource for each task of m that serves a slot without a
   preassigned resource and holds none; a type without resources has
   nothing to draw. */
void DrawResources(ZOR_MEET m)
{
  for( int j = 0; j < ZorMeetTaskCount(m); j++ )
  {
    ZOR_TASK task = ZorMeetTask(m, j);
    ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
    if( er == NULL || ZorEventResourcePreassignedResource(er) != NULL ||
      ZorTaskAsstResource(task) != NULL )
      continue;
    ZOR_RESOURCE_TYPE rt = ZorEventResourceResourceType(er);
    int n = ZorResourceTypeResourceCount(rt);
    if( n == 0 )
      continue;
    ZOR_RESOURCE r = ZorResourceTypeResource(rt, rand() % n);
    if( ZorTaskAssignResource(task, r) )
    {
      printf("Asst resource: %s\n", ZorResourceId(r));
      fflush(stdout);
    }
  }
}

/* Sets the start value 1 on the y, w and x that meet m of event e names
   in model; false when some assignment of m cannot be named (no time, or
   a task without a resource).  Names the model lacks are no such case. */
bool NameMeet(mip::Model *model, ZOR_EVENT e, ZOR_MEET m,
  std::vector<std::pair<int, int>> &counters)
{
  ZOR_TIME t = ZorMeetAsstTime(m);
  if( t == NULL )
    t = ZorEventPreassignedTime(e);
  if( t == NULL )
    return false;
  int d = ZorMeetDuration(m);
  if( d == 0 )
    d = ZorEventDuration(e);
  std::string sub = subeventName(ZorEventId(e), d, NextSerial(counters, d));
  SetStart(model, varName("y", {sub, ZorTimeId(t)}), 1.0);
  bool named = true;
  for( int j = 0; j < ZorMeetTaskCount(m); j++ )
  {
    ZOR_TASK task = ZorMeetTask(m, j);
    ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
    if( er == NULL )
      continue; /* a task that serves no slot has no variables */
    ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
    if( r == NULL )
      r = ZorTaskAsstResource(task);
    if( r == NULL )
    {
      named = false;
      continue;
    }
    std::string key = eventResourceKey(er);
    SetStart(model, varName("w", {sub, key, ZorResourceId(r)}), 1.0);
    SetStart(model, varName("x", {sub, ZorTimeId(t), key, ZorResourceId(r)}),
      1.0);
  }
  return named;
}

/* True when the variable name (x, y or w: "prefix(eventId|d|k,...)")
   belongs to an event marked in startlessEvents. */
bool OfStartlessEvent(const std::string &name)
{
  std::vector<std::string> fields = nameFields(name);
  if( fields.empty() )
    return false;
  std::vector<std::string> sub = nameParts(fields[0]);
  ZOR_EVENT e;
  if( sub.size() != 3 ||
    !ZorInstanceRetrieveEvent(instance, sub[0].c_str(), &e) )
    return false;
  int ei = ZorEventIndex(e);
  return ei < (int) startlessEvents.size() && startlessEvents[ei];
}

/* The variable of model named as v, or an empty handle when it has none. */
mip::Var Namesake(mip::Model *model, const mip::Var &v)
{
  try
  {
    return model->getVarByName(v.get(mip::StringAttr::VarName));
  }
  catch( const mip::SolverError & )
  {
    return mip::Var();
  }
}

} // namespace

void loadSolution2(ZOR_SOLN s, mip::Model *model)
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
        DrawTime(m);
      ZOR_EVENT me = ZorMeetEvent(m);
      if( me == NULL || strcmp(ZorEventId(me), ZorEventId(e)) != 0 )
        continue;
      meets.push_back(m);
      /* a meet that cannot be named draws no resources */
      if( ZorMeetAsstTime(m) != NULL || ZorEventPreassignedTime(e) != NULL )
        DrawResources(m);
    }
    sortMeetsByStart(&meets);
    std::vector<std::pair<int, int>> counters;
    for( ZOR_MEET m : meets )
      if( !NameMeet(model, e, m, counters) )
        startlessEvents[ei] = true;
  }
  model->update();

  /* every variable no assignment named starts at 0, but those of an
     event the solution could not be fully named in: the solver completes
     them */
  for( const std::vector<mip::Var> *vars : {&x, &y, &w} )
    for( const mip::Var &v : *vars )
      try
      {
        std::string name = v.get(mip::StringAttr::VarName);
        if( OfStartlessEvent(name) )
          continue;
        if( model->getVarByName(name).get(mip::DoubleAttr::Start) != 1.0 )
          model->getVarByName(name).set(mip::DoubleAttr::Start, 0.0);
      }
      catch( const mip::SolverError & )
      {}
  model->update();
}

void mapPresolvedModel(mip::Model *presolved)
{
  presolvedModel = presolved;
  presolvedX.clear();
  presolvedY.clear();
  if( presolved == NULL )
    return;
  for( const mip::Var &v : x )
    presolvedX.push_back(Namesake(presolved, v));
  for( const mip::Var &v : y )
    presolvedY.push_back(Namesake(presolved, v));
}

void fixAndLoadSoln2OriginalModel(mip::Model *source, mip::Model *target)
{
  for( const std::vector<mip::Var> *vars : {&x, &y, &w} )
    for( const mip::Var &v : *vars )
    {
      std::string name = v.get(mip::StringAttr::VarName);
      mip::Var from, to;
      try
      {
        from = source->getVarByName(name);
        to = target->getVarByName(name);
      }
      catch( const mip::SolverError & )
      {
        continue; /* removed by the presolve */
      }
      if( from.get(mip::DoubleAttr::X) > IN_USE )
      {
        to.set(mip::DoubleAttr::LB, 1.0);
        to.set(mip::DoubleAttr::UB, 1.0);
      }
      else
      {
        to.set(mip::DoubleAttr::UB, 0.0);
        to.set(mip::DoubleAttr::LB, 0.0);
      }
    }
}

void fixKeptInOriginalModel()
{
  const struct {
    const std::vector<mip::Var> *vars;
    const std::vector<double> *kept;
  } families[] = {{&x, &keptX}, {&y, &keptY}};
  for( const auto &fam : families )
    for( size_t i = 0; i < fam.vars->size() && i < fam.kept->size(); i++ )
    {
      double value = (*fam.kept)[i];
      if( value == mip::UNDEFINED )
        continue; /* removed by the presolve, or never known */
      double fixed = value > IN_USE ? 1.0 : 0.0;
      mip::Var target = (*fam.vars)[i];
      target.set(mip::DoubleAttr::LB, fixed);
      target.set(mip::DoubleAttr::UB, fixed);
    }
}

} // namespace ip

/*
 * ip_event_neighbourhoods.cpp - fix-and-optimize loops that free the
 * events of chosen resources or of random draws, and the resources
 * related to an event through violated event-group constraints.
 *
 * Each loop releases the events it chose with the name-matched steps
 * (fixing the rest by start on its first solve and by the last solution
 * afterwards), solves, and leaves the last solve's solution in the model
 * for the caller to decode.  Draws use the C library's rand, as the
 * neighbourhoods of the main loop do.  A random loop on an instance with
 * nothing to draw from draws nothing, and with nothing chosen it does not
 * solve; it then ends by its own time tests.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The Id of each instance event per event resource that has a listed
   resource preassigned, once per matching list entry; with print each
   appended Id is printed on a line. */
std::vector<std::string> PreassignedEvents(
  const std::vector<std::string> &resources, bool print)
{
  std::vector<std::string> events;
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_RESOURCE r =
        ZorEventResourcePreassignedResource(ZorEventResource(e, j));
      if( r == NULL )
        continue;
      for( const std::string &id : resources )
        if( id == ZorResourceId(r) )
        {
          events.push_back(ZorEventId(e));
          if( print )
          {
            printf("%s\n", ZorEventId(e));
            fflush(stdout);
          }
        }
    }
  }
  return events;
}

bool IsStudent(ZOR_RESOURCE r)
{
  return strcmp(ZorResourceTypeId(ZorResourceResourceType(r)), "Student") == 0;
}

/* Releases for the solves-th solve of a loop (counted from 1). */
void Release(int solves, const std::vector<std::string> &events,
  mip::Model *model)
{
  if( solves == 1 )
    n1Events(events, model);
  else
    n1Events2(events, model);
}

void Solve(mip::Model *model)
{
  model->update();
  model->optimize();
}

/* Gives the next solve the rest of the run plus 5 seconds once less than
   a tenth of the run is left. */
void LimitNearTheEnd(mip::Model *model)
{
  int remaining = config.getRemainingTime();
  if( remaining < config.timeLimit / 10 )
    model->getEnv().set(mip::DoubleParam::TimeLimit, remaining + 5.0);
}

/* The events drawn with probability percent / 100 each, Ids printed. */
std::vector<std::string> DrawEvents(int percent)
{
  std::vector<std::string> events;
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    if( rand() % 100 < percent )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, ei);
      events.push_back(ZorEventId(e));
      printf("%s\n", ZorEventId(e));
      fflush(stdout);
    }
  return events;
}

} // namespace

void resourceNeighborhood(mip::Model *model)
{
  int solves = 0;
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
    if( IsStudent(r) )
      continue;
    printf("%s\n\n", ZorResourceId(r));
    fflush(stdout);
    std::vector<std::string> events =
      PreassignedEvents({ZorResourceId(r)}, true);
    if( events.empty() )
      continue;
    Release(++solves, events, model);
    printf("optimize\n");
    fflush(stdout);
    Solve(model);
  }
}

void resourceNeighborhoodIlimited(mip::Model *model)
{
  int n = ZorInstanceResourceCount(instance);
  int quota = (int) ceil(sqrt((double) n));
  int solves = 0;
  for( ;; )
  {
    if( config.getRemainingTime() < 1 ||
      (long long) time(NULL) - config.algStart >= config.formTimelimit )
      break;
    std::vector<std::string> drawn;
    for( int i = 0; i < quota && n > 0; i++ )
    {
      ZOR_RESOURCE r = ZorInstanceResource(instance, rand() % n);
      drawn.push_back(ZorResourceId(r));
      printf("%s\n", ZorResourceId(r));
      fflush(stdout);
    }
    std::vector<std::string> events = PreassignedEvents(drawn, false);
    if( !events.empty() )
    {
      Release(++solves, events, model);
      LimitNearTheEnd(model);
      Solve(model);
    }
    /* the objective of this solve, or of the last one before it */
    double objective = model->get(mip::DoubleAttr::ObjVal);
    if( objective == (double) config.lb || objective == 0.0 )
      break;
    int status = model->get(mip::IntAttr::Status);
    if( status == mip::STATUS_OPTIMAL )
      quota++;
    if( model->get(mip::DoubleAttr::MIPGap) > 10 ||
      status == mip::STATUS_TIME_LIMIT )
      quota--;
  }
}

void resourceNeighborhoodIlimited2(mip::Model *model)
{
  int n = ZorInstanceResourceCount(instance);
  int first = 0, width = 1, solves = 0;
  for( ;; )
  {
    if( first > n - width || config.getRemainingTime() <= 0 )
      break;
    std::vector<std::string> window;
    for( int ri = first; ri < first + width; ri++ )
    {
      ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
      if( !IsStudent(r) )
        window.push_back(ZorResourceId(r));
    }
    std::vector<std::string> events = PreassignedEvents(window, true);
    if( !events.empty() )
    {
      Release(++solves, events, model);
      printf("optimize\n");
      fflush(stdout);
      Solve(model);
    }
    if( first == n - 1 )
    {
      width++;
      first = 0;
    }
    else
      first++;
  }
}

void randomEvents(int percent, mip::Model *model)
{
  std::vector<std::string> events = DrawEvents(percent);
  if( events.empty() )
    return;
  n1Events(events, model);
  Solve(model);
}

void randomEvents2(int percent, mip::Model *model)
{
  std::vector<std::string> events = DrawEvents(percent);
  if( events.empty() )
    return;
  n1Events2(events, model);
  Solve(model);
}

void randomEventsIlimited(mip::Model *model)
{
  int n = ZorInstanceEventCount(instance);
  std::vector<std::string> events;
  int solves = 0;
  for( ;; )
  {
    if( config.getRemainingTime() < 1 )
      break;
    for( int i = 0; i < 20 && n > 0; i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, rand() % n);
      events.push_back(ZorEventId(e));
      printf("%s\n", ZorEventId(e));
      fflush(stdout);
    }
    if( events.empty() )
      continue;
    Release(++solves, events, model);
    Solve(model);
  }
}

std::vector<std::string> addResourcesFromEventGroups(ZOR_EVENT e)
{
  printf("SourceEvent %s\n", ZorEventId(e));
  fflush(stdout);
  std::vector<std::string> res;
  const struct {
    const std::vector<mip::Var> *list;
    const char *prefix;
  } families[] = {{&s8, "s8("}, {&s9, "s9("}, {&s10, "s10("}};
  for( const auto &family : families )
  {
    size_t skip = strlen(family.prefix);
    for( const mip::Var &v : *family.list )
    {
      if( !(v.get(mip::DoubleAttr::X) > IN_USE) )
        continue;
      std::string name = v.get(mip::StringAttr::VarName);
      MAssert(name.size() > skip, "slack name %s is too short", name.c_str());
      std::vector<std::string> fields = nameFields(name);
      MAssert(fields.size() >= 2, "slack name %s names no event group",
        name.c_str());
      ZOR_EVENT_GROUP eg = NULL;
      if( !ZorInstanceRetrieveEventGroup(instance, fields[1].c_str(), &eg) )
        continue;
      bool holds = false;
      for( int i = 0; i < ZorEventGroupEventCount(eg) && !holds; i++ )
        holds =
          strcmp(ZorEventId(ZorEventGroupEvent(eg, i)), ZorEventId(e)) == 0;
      if( !holds )
        continue;
      for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
      {
        ZOR_EVENT ge = ZorEventGroupEvent(eg, i);
        for( int j = 0; j < ZorEventResourceCount(ge); j++ )
        {
          ZOR_RESOURCE r =
            ZorEventResourcePreassignedResource(ZorEventResource(ge, j));
          if( r == NULL )
            continue;
          res.push_back(ZorResourceId(r));
          printf("Added %s\n", ZorResourceId(r));
          fflush(stdout);
        }
      }
    }
  }
  return res;
}

} // namespace ip

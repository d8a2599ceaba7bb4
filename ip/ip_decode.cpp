/*
 * ip_decode.cpp - turning the values of a solved model into a new engine
 * solution.
 *
 * Everything is read back from the variables' names and values: an x in
 * use names a subevent (event, duration, serial), its start time, the key
 * of a resource slot and the resource filling it.  The first x in use of a
 * subevent makes its meet; later ones add tasks to the meets already made.
 * decodeXVar2 attaches later resources more cautiously and also makes
 * meets from the y variables for events that no x in use gave a meet.
 *
 * The new solution is built aside and stored in soln only once every
 * value has been read, so a model without a solution (the layer raises on
 * the first value) leaves soln as it was.
 *
 * Two slots of one event share a key (the same resource type and role)
 * when no resource can fill both, in which case one x name stands for
 * both.  An x of such a key serves one slot: the first whose preassigned
 * resource is the x's resource, else the first without a preassigned
 * resource that has no task in that meet yet, so that each slot gets one
 * task with its own resource.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_set>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The fields of an x or y name. */
struct ParsedName {
  std::string eventId;
  int d;
  std::string subevent;
  std::string timeId;
  std::string key;        /* x only; as eventResourceKey makes it */
  std::string resourceId; /* x only */
};

ParsedName Parse(const std::string &name, bool isX)
{
  ParsedName res;
  std::vector<std::string> fields = nameFields(name), sub;
  char *end;
  MAssert(fields.size() == (isX ? 4u : 2u),
    "decoding: variable name %s has the wrong number of fields", name.c_str());
  sub = nameParts(fields[0]);
  MAssert(sub.size() == 3, "decoding: variable name %s has a bad subevent",
    name.c_str());
  res.subevent = fields[0];
  res.eventId = sub[0];
  res.d = (int) strtol(sub[1].c_str(), &end, 10);
  MAssert(*end == '\0' && res.d >= 1,
    "decoding: variable name %s has a bad duration", name.c_str());
  res.timeId = fields[1];
  if( isX )
  {
    size_t bars = std::count(fields[2].begin(), fields[2].end(), '|');
    MAssert(bars == 1 || bars == 2, "decoding: variable name %s has a bad key",
      name.c_str());
    res.key = fields[2];
    res.resourceId = fields[3];
  }
  return res;
}

/* Keys are compared as the names hold them: a key with a number serves
   the one slot it was made for. */
bool MatchesKey(ZOR_EVENT_RESOURCE er, const ParsedName &pn)
{
  return pn.key == eventResourceKey(er);
}

bool MeetHasTaskFor(ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  for( int i = 0; i < ZorMeetTaskCount(meet); i++ )
    if( ZorTaskEventResource(ZorMeetTask(meet, i)) == er )
      return true;
  return false;
}

bool MeetHasResource(ZOR_MEET meet, ZOR_RESOURCE r)
{
  for( int i = 0; i < ZorMeetTaskCount(meet); i++ )
    if( ZorTaskAsstResource(ZorMeetTask(meet, i)) == r )
      return true;
  return false;
}

/* The slot of meet's event that an x of pn serves, or NULL. */
ZOR_EVENT_RESOURCE ChosenSlot(ZOR_MEET meet, const ParsedName &pn)
{
  ZOR_EVENT e = ZorMeetEvent(meet);
  std::vector<ZOR_EVENT_RESOURCE> slots;
  for( int i = 0; i < ZorEventResourceCount(e); i++ )
    if( MatchesKey(ZorEventResource(e, i), pn) )
      slots.push_back(ZorEventResource(e, i));
  if( slots.size() <= 1 )
    return slots.empty() ? NULL : slots[0];
  for( ZOR_EVENT_RESOURCE er : slots )
  {
    ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
    if( r != NULL && pn.resourceId == ZorResourceId(r) )
      return er;
  }
  for( ZOR_EVENT_RESOURCE er : slots )
    if( ZorEventResourcePreassignedResource(er) == NULL &&
      !MeetHasTaskFor(meet, er) )
      return er;
  return NULL;
}

ZOR_TASK MakeTask(ZOR_SOLN ns, ZOR_MEET meet, ZOR_EVENT_RESOURCE er)
{
  return ZorTaskMake(ns, ZorEventResourceResourceType(er), meet, er);
}

ZOR_RESOURCE FindResource(const std::string &id)
{
  ZOR_RESOURCE r;
  return ZorInstanceRetrieveResource(instance, id.c_str(), &r) ? r : NULL;
}

/* The first x in use of a subevent: its meet, at its time, with a task
   for the slot it serves. */
void FirstX(ZOR_SOLN ns, const ParsedName &pn)
{
  ZOR_EVENT e;
  ZOR_TIME t;
  ZOR_MEET meet;
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE r;
  if( !ZorInstanceRetrieveEvent(instance, pn.eventId.c_str(), &e) )
    return;
  meet = ZorMeetMake(ns, pn.d, e);
  if( ZorInstanceRetrieveTime(instance, pn.timeId.c_str(), &t) )
    ZorMeetAssignTime(meet, t);
  er = ChosenSlot(meet, pn);
  if( er == NULL )
    return;
  ZOR_TASK task = MakeTask(ns, meet, er);
  if( (r = FindResource(pn.resourceId)) != NULL )
    ZorTaskAssignResource(task, r);
}

bool MeetOfEvent(ZOR_MEET meet, const ParsedName &pn)
{
  ZOR_EVENT e = ZorMeetEvent(meet);
  return e != NULL && pn.eventId == ZorEventId(e) &&
    ZorMeetDuration(meet) == pn.d;
}

/* A later x of a subevent, as decodeXVar reads it: a task in every meet
   of the event at that time and duration, given the resource unless the
   meet already holds it. */
void LaterX(ZOR_SOLN ns, const ParsedName &pn)
{
  ZOR_RESOURCE r = FindResource(pn.resourceId);
  for( int i = 0; i < ZorSolnMeetCount(ns); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(ns, i);
    ZOR_TIME t;
    if( !MeetOfEvent(meet, pn) || (t = ZorMeetAsstTime(meet)) == NULL ||
      pn.timeId != ZorTimeId(t) )
      continue;
    ZOR_EVENT_RESOURCE er = ChosenSlot(meet, pn);
    if( er == NULL )
      continue;
    ZOR_TASK task = MakeTask(ns, meet, er);
    if( r != NULL && !MeetHasResource(meet, r) )
      ZorTaskAssignResource(task, r);
  }
}

/* A later x of a subevent, as decodeXVar2 reads it: every meet of the
   event and duration, whatever its time, gets a task for the slot unless
   it already holds the resource or the slot is already filled. */
void LaterX2(ZOR_SOLN ns, const ParsedName &pn)
{
  ZOR_RESOURCE r = FindResource(pn.resourceId);
  for( int i = 0; i < ZorSolnMeetCount(ns); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(ns, i);
    if( !MeetOfEvent(meet, pn) )
      continue;
    ZOR_EVENT_RESOURCE er = ChosenSlot(meet, pn);
    if( er == NULL || (r != NULL && MeetHasResource(meet, r)) )
      continue;
    bool filled = false;
    for( int j = 0; j < ZorMeetTaskCount(meet) && !filled; j++ )
    {
      ZOR_TASK task = ZorMeetTask(meet, j);
      filled =
        ZorTaskEventResource(task) == er && ZorTaskAsstResource(task) != NULL;
    }
    if( filled )
      continue;
    ZOR_TASK task = MakeTask(ns, meet, er);
    if( r != NULL )
      ZorTaskAssignResource(task, r);
  }
}

/* The x variables in use, in the order of x. */
void DecodeX(ZOR_SOLN ns, bool second)
{
  std::unordered_set<std::string> seen;
  for( size_t i = 0; i < x.size(); i++ )
  {
    const mip::Var &var = x[i];
    double value = decodeFromKept && i < keptX.size() ?
      keptX[i] :
      var.get(mip::DoubleAttr::X);
    if( value <= IN_USE )
      continue;
    ParsedName pn = Parse(var.get(mip::StringAttr::VarName), true);
    if( seen.insert(pn.subevent).second )
      FirstX(ns, pn);
    else if( second )
      LaterX2(ns, pn);
    else
      LaterX(ns, pn);
  }
}

/* The y variables in use: a meet for an event that has none yet, or that
   got its meets from y. */
void DecodeY(ZOR_SOLN ns)
{
  std::unordered_set<std::string> fromY;
  for( size_t i = 0; i < y.size(); i++ )
  {
    const mip::Var &var = y[i];
    double value = decodeFromKept && i < keptY.size() ?
      keptY[i] :
      var.get(mip::DoubleAttr::X);
    if( value <= IN_USE )
      continue;
    ParsedName pn = Parse(var.get(mip::StringAttr::VarName), false);
    ZOR_EVENT e;
    ZOR_TIME t;
    if( !ZorInstanceRetrieveEvent(instance, pn.eventId.c_str(), &e) )
      continue;
    bool make = fromY.count(pn.eventId) > 0;
    if( !make )
    {
      make = true;
      for( int i = 0; i < ZorSolnMeetCount(ns) && make; i++ )
        make = ZorMeetEvent(ZorSolnMeet(ns, i)) != e;
    }
    if( !make )
      continue;
    fromY.insert(pn.eventId);
    ZOR_MEET meet = ZorMeetMake(ns, pn.d, e);
    if( ZorInstanceRetrieveTime(instance, pn.timeId.c_str(), &t) )
      ZorMeetAssignTime(meet, t);
  }
}

} // namespace

void decodeXVar()
{
  ZOR_SOLN ns = ZorSolnMake(instance);
  try
  {
    DecodeX(ns, false);
  }
  catch( ... )
  {
    ZorSolnDelete(ns);
    throw;
  }
  soln = ns;
}

void decodeXVar2()
{
  ZOR_SOLN ns = ZorSolnMake(instance);
  try
  {
    DecodeX(ns, true);
    printf("decode y var\n");
    fflush(stdout);
    DecodeY(ns);
  }
  catch( ... )
  {
    ZorSolnDelete(ns);
    throw;
  }
  soln = ns;
}

} // namespace ip

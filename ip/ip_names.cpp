/*
 * ip_names.cpp - the names of the integer program's variables and rows.
 *
 * Variables are not passed between the parts that build the model: each
 * is created under a name made of instance Ids, and every user builds the
 * same name again and asks the model for it.  Every name is made by
 * varName, every event-resource key by eventResourceKey, so that a format
 * is spelled in one place.  Names are taken apart again with split, at
 * "," between fields and at "|" inside subevent names and keys, which is
 * why an Id holding either character cannot be modelled.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

template <typename Fields>
std::string JoinName(std::string_view prefix, const Fields &fields)
{
  std::string res(prefix);
  bool first = true;
  res += '(';
  for( std::string_view field : fields )
  {
    if( !first )
      res += ',';
    res += field;
    first = false;
  }
  res += ')';
  return res;
}

} // namespace

std::string varName(std::string_view prefix,
  std::initializer_list<std::string_view> fields)
{
  return JoinName(prefix, fields);
}

std::string varName(std::string_view prefix,
  const std::vector<std::string> &fields)
{
  return JoinName(prefix, fields);
}

std::string eventResourceKey(ZOR_EVENT_RESOURCE er)
{
  const char *role = ZorEventResourceRole(er);
  std::string res(ZorResourceTypeId(ZorEventResourceResourceType(er)));
  res += '|';
  if( role != NULL )
    res += role;
  return res;
}

void split(const std::string &text, char delim,
  std::vector<std::string> *pieces)
{
  size_t start = 0;
  while( start < text.size() )
  {
    size_t pos = text.find(delim, start);
    if( pos == std::string::npos )
    {
      pieces->push_back(text.substr(start));
      break;
    }
    pieces->push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string> split(const std::string &text, char delim)
{
  std::vector<std::string> res;
  split(text, delim, &res);
  return res;
}

namespace {

bool BadId(const char *id, std::string *reason)
{
  if( id == NULL || id[strcspn(id, ",|")] == '\0' )
    return false;
  *reason = std::string("Id \"") + id + "\" contains ',' or '|'";
  return true;
}

/* True when an avoid split assignments, spread events or link events
   constraint names eg: only those put an event group's Id into a name. */
bool NamedEventGroup(ZOR_INSTANCE ins, ZOR_EVENT_GROUP eg)
{
  for( int i = 0; i < ZorInstanceConstraintCount(ins); i++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
    int j;
    switch( ZorConstraintTag(c) )
    {
      case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
      {
        ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT ac =
          ZorToAvoidSplitAssignmentsConstraint(c);
        for( j = 0; j < ZorAvoidSplitAssignmentsConstraintEventGroupCount(ac);
             j++ )
          if( ZorAvoidSplitAssignmentsConstraintEventGroup(ac, j) == eg )
            return true;
        break;
      }
      case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      {
        ZOR_SPREAD_EVENTS_CONSTRAINT sc = ZorToSpreadEventsConstraint(c);
        for( j = 0; j < ZorSpreadEventsConstraintEventGroupCount(sc); j++ )
          if( ZorSpreadEventsConstraintEventGroup(sc, j) == eg )
            return true;
        break;
      }
      case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
      {
        ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
        for( j = 0; j < ZorLinkEventsConstraintEventGroupCount(lc); j++ )
          if( ZorLinkEventsConstraintEventGroup(lc, j) == eg )
            return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

/* True when two candidate lists share a resource. */
bool ShareResource(const std::vector<ZOR_RESOURCE> &c1,
  const std::vector<ZOR_RESOURCE> &c2)
{
  for( ZOR_RESOURCE r1 : c1 )
    for( ZOR_RESOURCE r2 : c2 )
      if( r1 == r2 )
        return true;
  return false;
}

} // namespace

std::string ipUnsupportedReason(ZOR_INSTANCE ins)
{
  std::string reason;
  int i, j;
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
    if( BadId(ZorEventId(ZorInstanceEvent(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceEventGroupCount(ins); i++ )
    if( NamedEventGroup(ins, ZorInstanceEventGroup(ins, i)) &&
      BadId(ZorEventGroupId(ZorInstanceEventGroup(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceTimeCount(ins); i++ )
    if( BadId(ZorTimeId(ZorInstanceTime(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceTimeGroupCount(ins); i++ )
    if( BadId(ZorTimeGroupId(ZorInstanceTimeGroup(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceResourceCount(ins); i++ )
    if( BadId(ZorResourceId(ZorInstanceResource(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    if( BadId(ZorResourceTypeId(ZorInstanceResourceType(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
    if( BadId(ZorConstraintId(ZorInstanceConstraint(ins, i)), &reason) )
      return reason;
  for( i = 0; i < ZorInstanceEventResourceCount(ins); i++ )
    if( BadId(ZorEventResourceRole(ZorInstanceEventResource(ins, i)), &reason) )
      return reason;

  /* Two slots of one key share their x, w and row names; that is harmless
     only when no resource can fill both. */
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(ins, i);
    int n = ZorEventResourceCount(e);
    std::vector<std::string> keys;
    for( j = 0; j < n; j++ )
      keys.push_back(eventResourceKey(ZorEventResource(e, j)));
    for( j = 0; j < n; j++ )
      for( int j2 = j + 1; j2 < n; j2++ )
        if( keys[j] == keys[j2] &&
          ShareResource(slotCandidates(ZorEventResource(e, j)),
            slotCandidates(ZorEventResource(e, j2))) )
          return std::string("event \"") + ZorEventId(e) +
            "\" has two resource slots with key \"" + keys[j] +
            "\" that can take the same resource";
  }
  return "";
}

} // namespace ip

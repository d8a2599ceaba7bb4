/*
 * ip_listings.cpp - whether a monitor's constraint names an event, and a
 * listing of the nonzero deviation, auxiliary and column variables of a
 * solved model.
 */
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

// True when some event of group eg has the Id eventId. Events are compared by their Id strings,
// and a group with no events gives false.
bool GroupHolds(ZOR_EVENT_GROUP eg, const std::string &eventId)
{
  for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
    if( eventId == ZorEventId(ZorEventGroupEvent(eg, i)) )
      return true;
  return false;
}

/* True when an event of one of c's groups, or one of the events c names
   directly, has the Id eventId. */
template <typename C>
bool NamesEvent(C c, int (*groupCount)(C), ZOR_EVENT_GROUP (*group)(C, int),
  int (*eventCount)(C), ZOR_EVENT (*event)(C, int), const std::string &eventId)
{
  // Event groups are searched before the directly named events, and the first match of either kind
  // ends the search.
  for( int i = 0; i < groupCount(c); i++ )
    if( GroupHolds(group(c, i), eventId) )
      return true;
  for( int i = 0; i < eventCount(c); i++ )
    if( eventId == ZorEventId(event(c, i)) )
      return true;
  return false;
}

// Prints the heading name and then "name = value" for each variable of list whose solution value X
// exceeds IN_USE. An empty list, or one whose values all stay at or below IN_USE, prints only its
// heading.
void PrintList(const char *name, const std::vector<mip::Var> &list)
{
  printf("\n%s:\n", name);
  for( const mip::Var &v : list )
  {
    double value = v.get(mip::DoubleAttr::X);
    if( value > IN_USE )
      printf("%s = %g\n", v.get(mip::StringAttr::VarName).c_str(), value);
  }
}

} // namespace

// True when the constraint of monitor m names eventId, either directly or through one of its event
// groups. Monitors tagged at or above ZOR_TIMETABLE_MONITOR_TAG, and constraint kinds without a
// case below, give false.
bool appliesTo(ZOR_MONITOR m, const std::string &eventId)
{
  // This check comes before ZorMonitorConstraint, so those monitors never have their constraint
  // fetched.
  if( ZorMonitorTag(m) >= ZOR_TIMETABLE_MONITOR_TAG )
    return false;
  ZOR_CONSTRAINT c = ZorMonitorConstraint(m);
  switch( ZorConstraintTag(c) )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:

      // Each case passes the count and access functions of its own constraint type, so one
      // NamesEvent template does the search for every kind.
      return NamesEvent(ZorToAssignResourceConstraint(c),
        ZorAssignResourceConstraintEventGroupCount,
        ZorAssignResourceConstraintEventGroup,
        ZorAssignResourceConstraintEventCount, ZorAssignResourceConstraintEvent,
        eventId);

    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:

      return NamesEvent(ZorToAssignTimeConstraint(c),
        ZorAssignTimeConstraintEventGroupCount,
        ZorAssignTimeConstraintEventGroup, ZorAssignTimeConstraintEventCount,
        ZorAssignTimeConstraintEvent, eventId);

    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:

      return NamesEvent(ZorToSplitEventsConstraint(c),
        ZorSplitEventsConstraintEventGroupCount,
        ZorSplitEventsConstraintEventGroup, ZorSplitEventsConstraintEventCount,
        ZorSplitEventsConstraintEvent, eventId);

    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:

      return NamesEvent(ZorToDistributeSplitEventsConstraint(c),
        ZorDistributeSplitEventsConstraintEventGroupCount,
        ZorDistributeSplitEventsConstraintEventGroup,
        ZorDistributeSplitEventsConstraintEventCount,
        ZorDistributeSplitEventsConstraintEvent, eventId);

    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:

      return NamesEvent(ZorToPreferResourcesConstraint(c),
        ZorPreferResourcesConstraintEventGroupCount,
        ZorPreferResourcesConstraintEventGroup,
        ZorPreferResourcesConstraintEventCount,
        ZorPreferResourcesConstraintEvent, eventId);

    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:

      return NamesEvent(ZorToPreferTimesConstraint(c),
        ZorPreferTimesConstraintEventGroupCount,
        ZorPreferTimesConstraintEventGroup, ZorPreferTimesConstraintEventCount,
        ZorPreferTimesConstraintEvent, eventId);

    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
    {
      /* only a group of the event alone makes it apply */
      ZOR_SPREAD_EVENTS_CONSTRAINT sc = ZorToSpreadEventsConstraint(c);
      for( int i = 0; i < ZorSpreadEventsConstraintEventGroupCount(sc); i++ )
      {
        ZOR_EVENT_GROUP eg = ZorSpreadEventsConstraintEventGroup(sc, i);
        // The group must hold exactly one event, so a two-event group that contains eventId does
        // not count. Events named directly by a spread constraint are not looked at.
        if( ZorEventGroupEventCount(eg) == 1 &&
          eventId == ZorEventId(ZorEventGroupEvent(eg, 0)) )
          return true;
      }
      return false;
    }

    default:

      return false;
  }
}

// Prints the objective value, then each listed variable family under its name in the table's fixed
// order. ObjVal and X are read from the model, so this runs after a solve.
void printSolution(mip::Model *model)
{
  printf("\nCost: %g\n", model->get(mip::DoubleAttr::ObjVal));
  // Each entry pairs a heading with a pointer to a shared global list, so listing another family
  // takes one more entry here.
  const struct {
    const char *name;
    const std::vector<mip::Var> *list;
  } lists[] = {{"s2", &s2}, {"s3", &s3}, {"s4a", &s4a}, {"s4b", &s4b},
    {"s5", &s5}, {"s6", &s6}, {"s7", &s7}, {"k", &k}, {"s8", &s8}, {"s9", &s9},
    {"o", &o}, {"l", &l}, {"s10", &s10}, {"s12", &s12}, {"s13", &s13},
    {"hfirstRTG", &hfirstRTG}, {"hlastRTG", &hlastRTG}, {"hRTG", &hRTG},
    {"s14", &s14}, {"s15", &s15}, {"s16", &s16}, {"s17", &s17},
    {"lambda", &lambda}};
  for( const auto &list : lists )
    PrintList(list.name, *list.list);
  // Flushing writes the listing out now, before any output that follows.
  fflush(stdout);
}

} // namespace ip

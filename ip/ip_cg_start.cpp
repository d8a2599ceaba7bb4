/*
 * ip_cg_start.cpp - a plain start from an engine solution: the x that the
 * solution's assignments name get the start value 1, and nothing else
 * changes.  Unlike loadSolution it completes nothing and zeroes nothing.
 *
 * Meets are named as loadSolution names them: per event and duration,
 * numbered in order of their start times.  A meet without a time, of an
 * event without a preassigned time, and a task with neither a preassigned
 * nor an assigned resource cannot be named and are passed over; an x name
 * that the model lacks raises the layer's error, which is not caught.
 */
#include <stdio.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

void loadSolutionCG(ZOR_SOLN s, mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    printf("B %s\n", ZorEventId(e));
    fflush(stdout);
    std::vector<ZOR_MEET> meets;
    for( int mi = 0; mi < ZorSolnMeetCount(s); mi++ )
    {
      ZOR_MEET m = ZorSolnMeet(s, mi);
      ZOR_EVENT me = ZorMeetEvent(m);
      if( me != NULL && strcmp(ZorEventId(me), ZorEventId(e)) == 0 )
        meets.push_back(m);
    }
    sortMeetsByStart(&meets);
    /* serial numbers per duration */
    std::vector<std::pair<int, int>> counters;
    for( ZOR_MEET m : meets )
    {
      ZOR_TIME t = ZorMeetAsstTime(m);
      if( t == NULL )
        t = ZorEventPreassignedTime(e);
      if( t == NULL )
        continue;
      int d = ZorMeetDuration(m);
      if( d == 0 )
        d = ZorEventDuration(e);
      int serial = 0;
      for( std::pair<int, int> &c : counters )
        if( c.first == d )
          serial = ++c.second;
      if( serial == 0 )
      {
        counters.push_back(std::make_pair(d, 1));
        serial = 1;
      }
      std::string sub = subeventName(ZorEventId(e), d, serial);
      for( int j = 0; j < ZorMeetTaskCount(m); j++ )
      {
        ZOR_TASK task = ZorMeetTask(m, j);
        ZOR_EVENT_RESOURCE er = ZorTaskEventResource(task);
        if( er == NULL )
          continue;
        ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
        if( r == NULL )
          r = ZorTaskAsstResource(task);
        if( r == NULL )
          continue;
        model
          ->getVarByName(varName("x",
            {sub, ZorTimeId(t), eventResourceKey(er), ZorResourceId(r)}))
          .set(mip::DoubleAttr::Start, 1.0);
      }
    }
  }
}

} // namespace ip

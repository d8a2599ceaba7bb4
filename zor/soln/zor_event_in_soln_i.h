/*
 * zor_event_in_soln_i.h - the solution's record of one event.
 */
#ifndef ZOR_EVENT_IN_SOLN_I_HEADER_FILE
#define ZOR_EVENT_IN_SOLN_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

struct zor_event_in_soln_rec {
  ZOR_SOLN soln;
  ZOR_EVENT event;                                    /* never NULL */
  MArray(ZOR_MEET) meets;                             /* in order of arrival */
  MArray(ZOR_EVENT_RESOURCE_IN_SOLN) event_resources; /* event's order */
  ZOR_TIMETABLE_MONITOR timetable;   /* the event's timetable */
  MArray(ZOR_MONITOR) monitors;      /* registered, making order */
  MArray(ZOR_MONITOR) meet_monitors; /* attached, told of meets */
  MArray(ZOR_MONITOR) time_monitors; /* attached, told of times */
  ZOR_EVENT_IN_SOLN copy;
};

#endif

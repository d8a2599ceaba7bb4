/*
 * zor_event_in_soln_i.h - the solution's record of one event.
 */
#ifndef ZOR_EVENT_IN_SOLN_I_HEADER_FILE
#define ZOR_EVENT_IN_SOLN_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

struct zor_event_in_soln_rec {
  ZOR_SOLN soln;
  ZOR_EVENT event;                            /* never NULL                */
  MArray(ZOR_MEET) meets;                     /* in order of arrival       */
  MArray(ZOR_EVENT_RESOURCE_IN_SOLN) event_resources;  /* event's order   */
  ZOR_EVENT_IN_SOLN copy;
};

#endif

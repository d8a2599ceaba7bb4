/*
 * zor_event_in_soln.cpp - the solution's record of one event: the event's
 * meets in the solution, kept up to date by the meet kernel, the records of
 * its event resources, and the hub through which meet changes reach the
 * event's monitors.
 *
 * Monitors attach to these records through the monitor dispatch, which
 * comes with the event monitors; until then no monitor is attached and the
 * notifications below have nobody to tell.
 */
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_meet_i.h"
#include "zor/soln/zor_event_in_soln_i.h"
#include <limits.h>

ZOR_EVENT_IN_SOLN ZorEventInSolnMake(ZOR_SOLN soln, ZOR_EVENT e)
{
  ZOR_EVENT_IN_SOLN es;  int i;
  MAssert(e != NULL, "ZorEventInSolnMake: internal error (e is NULL)");
  es = (ZOR_EVENT_IN_SOLN) malloc(sizeof(*es));
  MAssert(es != NULL, "ZorEventInSolnMake: out of memory");
  es->soln = soln;
  es->event = e;
  MArrayInit(es->meets);
  MArrayInit(es->event_resources);
  for (i = 0; i < ZorEventResourceCount(e); i++)
    MArrayAddLast(es->event_resources,
      ZorEventResourceInSolnMake(es, ZorEventResource(e, i)));
  es->copy = NULL;
  return es;
}

void ZorEventInSolnDelete(ZOR_EVENT_IN_SOLN es)
{
  int i;
  MAssert(MArraySize(es->meets) == 0, "ZorEventInSolnDelete internal error");
  for (i = 0; i < MArraySize(es->event_resources); i++)
    ZorEventResourceInSolnDelete(MArrayGet(es->event_resources, i));
  MArrayFree(es->event_resources);
  MArrayFree(es->meets);
  free(es);
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

ZOR_SOLN ZorEventInSolnSoln(ZOR_EVENT_IN_SOLN es)
{
  return es->soln;
}

ZOR_EVENT ZorEventInSolnEvent(ZOR_EVENT_IN_SOLN es)
{
  return es->event;
}

const char *ZorEventInSolnId(ZOR_EVENT_IN_SOLN es)
{
  return ZorEventId(es->event) != NULL ? ZorEventId(es->event) : "-";
}

int ZorEventInSolnMeetCount(ZOR_EVENT_IN_SOLN es)
{
  return MArraySize(es->meets);
}

ZOR_MEET ZorEventInSolnMeet(ZOR_EVENT_IN_SOLN es, int i)
{
  return MArrayGet(es->meets, i);
}

int ZorEventInSolnEventResourceInSolnCount(ZOR_EVENT_IN_SOLN es)
{
  return MArraySize(es->event_resources);
}

ZOR_EVENT_RESOURCE_IN_SOLN ZorEventInSolnEventResourceInSoln(
  ZOR_EVENT_IN_SOLN es, int i)
{
  return MArrayGet(es->event_resources, i);
}

int ZorEventInSolnMinTimeIndex(ZOR_EVENT_IN_SOLN es)
{
  int i, res = INT_MAX, index;
  for (i = 0; i < MArraySize(es->meets); i++) {
    index = ZorMeetAssignedTimeIndex(MArrayGet(es->meets, i));
    if (index < res)
      res = index;
  }
  return res;
}

int ZorEventInSolnMaxTimeIndexPlusDuration(ZOR_EVENT_IN_SOLN es)
{
  int i, res = 0, val;  ZOR_MEET meet;
  for (i = 0; i < MArraySize(es->meets); i++) {
    meet = MArrayGet(es->meets, i);
    val = ZorMeetAssignedTimeIndex(meet) + ZorMeetDuration(meet);
    if (val > res)
      res = val;
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Meet events                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorEventInSolnAddMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet)
{
  MAssert(ZorMeetDuration(meet) > 0, "ZorEventInSolnAddMeet internal error");
  MArrayAddLast(es->meets, meet);
}

void ZorEventInSolnDeleteMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet)
{
  int pos;
  MAssert(MArrayContains(es->meets, meet, &pos),
    "ZorEventInSolnDeleteMeet:  meet absent (already deleted?)");
  MArrayRemoveFast(es->meets, pos);
}

void ZorEventInSolnSplitMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET new_meet)
{
  MAssert(ZorMeetDuration(meet) > 0, "ZorEventInSolnSplitMeet internal error 1");
  MAssert(ZorMeetDuration(new_meet) > 0,
    "ZorEventInSolnSplitMeet internal error 2");
  MArrayAddLast(es->meets, new_meet);
}

void ZorEventInSolnMergeMeet(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  ZOR_MEET other)
{
  int pos;
  MAssert(MArrayContains(es->meets, other, &pos),
    "ZorEventInSolnMergeMeet internal error");
  MArrayRemoveFast(es->meets, pos);
}

/* Time events go to the attached monitors that receive them. */
void ZorEventInSolnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index)
{
}

void ZorEventInSolnUnAssignTime(ZOR_EVENT_IN_SOLN es, ZOR_MEET meet,
  int time_index)
{
}

/* Fix events go to the event's link events and order events monitors. */
void ZorEventInSolnMeetAssignFix(ZOR_EVENT_IN_SOLN es)
{
}

void ZorEventInSolnMeetAssignUnFix(ZOR_EVENT_IN_SOLN es)
{
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorEventInSolnDebug(ZOR_EVENT_IN_SOLN es, int verbosity, int indent,
  FILE *fp)
{
  int i;  ZOR_MEET meet;
  if (verbosity <= 0)
    return;
  if (indent < 0) {
    fprintf(fp, "\"%s\"", ZorEventInSolnId(es));
    return;
  }
  fprintf(fp, "%*s[ Event Monitor \"%s\"\n", indent, "", ZorEventInSolnId(es));
  for (i = 0; i < MArraySize(es->meets); i++) {
    meet = MArrayGet(es->meets, i);
    fprintf(fp, "%*s  meet dur %d %p\n", indent, "", ZorMeetDuration(meet),
      (void *) meet);
  }
  for (i = 0; i < MArraySize(es->event_resources); i++)
    ZorEventResourceInSolnDebug(MArrayGet(es->event_resources, i), verbosity,
      indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

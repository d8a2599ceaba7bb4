/*
 * zor_soln_read.cpp - reading an XHSTT Solution element into a solution,
 * and completing a solution's representation: every event gets meets for
 * the whole of its duration and every meet a task per event resource,
 * then preassigned times and resources are assigned.
 *
 * A file lists only the meets and assignments that differ from what
 * completion and preassignment give, so a solution read back from a file
 * the engine wrote is the solution that was written.
 *
 * Every fault of the file is reported through the error record at the
 * element the fault lies in; the first one ends the reading of that
 * solution. With invalid solutions allowed, a solution that fails after it
 * was made is kept as an invalid solution owning the error and, when the
 * reader still holds it, the element's text as it stands in the file.
 */
#include <errno.h>
#include <stdarg.h>
#include <limits.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "zor/zor.h"

/*****************************************************************************/
/*                                                                           */
/*  Completing a solution's representation                                   */
/*                                                                           */
/*****************************************************************************/

bool ZorSolnMakeCompleteRepresentation(ZOR_SOLN soln, ZOR_EVENT *problem_event)
{
  int i;
  for( i = 0; i < ZorInstanceEventCount(ZorSolnInstance(soln)); i++ )
    if( !ZorEventInSolnMakeCompleteRepresentation(ZorSolnEventInSoln(soln, i),
          problem_event) )
      return false;
  return true;
}

/* The first unassigned meet whose event's preassigned time it refuses,
   after assigning the preassigned times of every unassigned meet before
   it; NULL when every one was assigned. */
static ZOR_MEET ZorSolnDoAssignPreassignedTimes(ZOR_SOLN soln)
{
  ZOR_MEET meet;
  ZOR_EVENT e;
  ZOR_TIME t;
  int i;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    meet = ZorSolnMeet(soln, i);
    e = ZorMeetEvent(meet);
    if( e != NULL && ZorMeetAsst(meet) == NULL &&
      (t = ZorEventPreassignedTime(e)) != NULL && !ZorMeetAssignTime(meet, t) )
      return meet;
  }
  return NULL;
}

void ZorSolnAssignPreassignedTimes(ZOR_SOLN soln)
{
  MAssert(ZorSolnDoAssignPreassignedTimes(soln) == NULL,
    "ZorSolnAssignPreassignedTimes failed to assign");
}

void ZorSolnAssignPreassignedResources(ZOR_SOLN soln, ZOR_RESOURCE_TYPE rt)
{
  int i;
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
    ZorMeetAssignPreassignedResources(ZorSolnMeet(soln, i), rt);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading resource assignments                                             */
/*                                                                           */
/*****************************************************************************/

/* Sets *ke to the message at elt's position and returns false. */
static bool ZorEltError(YatErrorRecord *ke, YatElt elt, const char *fmt, ...)
  __attribute__((format(printf, 3, 4)));

static bool ZorEltError(YatErrorRecord *ke, YatElt elt, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  *ke = YatVErrorMake(YatLineNum(elt), YatColNum(elt), fmt, ap);
  va_end(ap);
  return false;
}

static const char *ZorIdShow(const char *id)
{
  return id != NULL ? id : "-";
}

bool ZorTaskMakeFromYat(YatElt resource_elt, ZOR_MEET meet, YatErrorRecord *ke)
{
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_TASK task;
  ZOR_RESOURCE r, pr;
  ZOR_RESOURCE_TYPE rt;
  const char *role, *ref;
  ZOR_SOLN soln = ZorMeetSoln(meet);

  /* the pattern, with R accepted for Reference: an element whose first
     attribute is R is checked against the R form, any other against the
     Reference form, so that the error reported is the one that applies */
  if( YatAttributeCount(resource_elt) > 0 &&
    strcmp(YatAttributeName(resource_elt, 0), "R") == 0 )
  {
    if( !YatCheck(resource_elt, "R : $Role", ke) )
      return false;
  }
  else if( !YatCheck(resource_elt, "Reference : $Role", ke) )
    return false;

  /* the role and its event resource */
  role = YatText(YatChild(resource_elt, 0));
  if( role == NULL )
    role = "";
  e = ZorMeetEvent(meet);
  MAssert(e != NULL, "ZorTaskMakeFromYat: no event (internal error)");
  if( !ZorEventRetrieveEventResource(e, role, &er) )
    return ZorEltError(ke, resource_elt,
      "<Role> \"%s\" unknown in <Event> \"%s\"", role,
      ZorIdShow(ZorEventId(e)));

  /* one task per role */
  if( ZorMeetRetrieveTask(meet, role, &task) )
    return ZorEltError(ke, resource_elt,
      "<Role> \"%s\" already assigned in <Event> \"%s\"", role,
      ZorIdShow(ZorEventId(e)));

  /* the resource, consistent with the event resource */
  ref = YatAttributeValue(resource_elt, 0);
  if( !ZorInstanceRetrieveResource(ZorSolnInstance(soln), ref, &r) )
    return ZorEltError(ke, resource_elt, "<Resource> Reference \"%s\" unknown",
      ref);
  pr = ZorEventResourcePreassignedResource(er);
  if( pr != NULL && pr != r )
    return ZorEltError(ke, resource_elt,
      "<Resource> \"%s\" conflicts with preassigned resource \"%s\"", ref,
      ZorIdShow(ZorResourceId(pr)));
  rt = ZorEventResourceResourceType(er);
  if( ZorResourceResourceType(r) != rt )
    return ZorEltError(ke, resource_elt,
      "<Resource> of type \"%s\" where type \"%s\" expected",
      ZorIdShow(ZorResourceTypeId(ZorResourceResourceType(r))),
      ZorIdShow(ZorResourceTypeId(rt)));

  /* the task, assigned */
  task = ZorTaskMake(soln, rt, meet, er);
  if( !ZorTaskAssignResource(task, r) )
    return ZorEltError(ke, resource_elt, "<Resource> \"%s\" unassignable here",
      ref);
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading meets                                                            */
/*                                                                           */
/*****************************************************************************/

/* The duration of the Duration element, which the pattern check has found
   to hold one integer from 0 to INT_MAX; false when it is none of those. */
static bool ZorDurationValue(YatElt elt, int *durn)
{
  const char *s = YatText(elt);
  char *end;
  long val;
  if( s == NULL )
    return false;
  errno = 0;
  val = strtol(s, &end, 10);
  if( errno != 0 || end == s || val < 0 || val > INT_MAX )
    return false;
  *durn = (int) val;
  return true;
}

bool ZorMeetMakeFromYat(YatElt event_elt, ZOR_SOLN soln, YatErrorRecord *ke)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_EVENT e;
  ZOR_MEET meet;
  ZOR_TIME t, pt;
  YatElt elt, resources_elt;
  const char *ref;
  int durn, i;
  int total;

  /* the pattern and the event */
  if( !YatCheck(event_elt, "Reference : +#Duration +Time +Resources", ke) )
    return false;
  ref = YatAttributeValue(event_elt, 0);
  if( !ZorInstanceRetrieveEvent(ins, ref, &e) )
    return ZorEltError(ke, event_elt, "<Event> Reference \"%s\" unknown", ref);

  /* the duration; a meet that, with the event's meets read before it,
     is longer than its event can never be part of a valid solution, and
     is reported at once as the over-long total it makes, at the Solution
     element (or at this element when it lies in no solution); so the
     meets of an event never sum past its duration */
  durn = ZorEventDuration(e);
  if( YatContainsChild(event_elt, "Duration", &elt) )
  {
    if( !ZorDurationValue(elt, &durn) )
      return ZorEltError(ke, elt,
        "<Duration> \"%s\" in <Event> \"%s\" is "
        "not a duration",
        YatText(elt) != NULL ? YatText(elt) : "", ref);
    if( durn == 0 )
      return ZorEltError(ke, elt, "<Duration> 0 in <Event> \"%s\"", ref);
    if( durn > ZOR_MAX_DURATION )
      return ZorEltError(ke, elt,
        "<Duration> %d in <Event> \"%s\" is too "
        "large (maximum is %d)",
        durn, ref, ZOR_MAX_DURATION);
  }
  total = durn;
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
    total += ZorMeetDuration(ZorEventMeet(soln, e, i));
  if( total > ZorEventDuration(e) )
  {
    elt = YatParent(event_elt) != NULL ? YatParent(YatParent(event_elt)) : NULL;
    return ZorEltError(ke, elt != NULL ? elt : event_elt,
      "<Solution> invalid total duration of meets of event \"%s\"", ref);
  }

  /* the meet */
  meet = ZorMeetMake(soln, durn, e);

  /* its time */
  if( YatContainsChild(event_elt, "Time", &elt) )
  {
    if( !YatCheck(elt, "Reference", ke) )
      return false;
    ref = YatAttributeValue(elt, 0);
    if( !ZorInstanceRetrieveTime(ins, ref, &t) )
      return ZorEltError(ke, elt, "<Time> Reference \"%s\" unknown", ref);
    pt = ZorEventPreassignedTime(e);
    if( pt != NULL && pt != t )
      return ZorEltError(ke, elt,
        "<Time> \"%s\" conflicts with preassigned time \"%s\"", ref,
        ZorIdShow(ZorTimeId(pt)));
    if( !ZorMeetAssignTime(meet, t) )
      return ZorEltError(ke, elt,
        "<Time> \"%s\" not assignable to <Event> "
        "\"%s\"",
        ref, ZorIdShow(ZorEventId(e)));
  }

  /* its resources */
  if( YatContainsChild(event_elt, "Resources", &resources_elt) )
  {
    if( !YatCheck(resources_elt, ": *Resource", ke) )
      return false;
    for( i = 0; i < YatChildCount(resources_elt); i++ )
      if( !ZorTaskMakeFromYat(YatChild(resources_elt, i), meet, ke) )
        return false;
  }
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading solutions                                                        */
/*                                                                           */
/*****************************************************************************/

/* Reads the contents of soln_elt (all but the pattern and the instance)
   into soln: false with *ke when the solution is faulty. */
static bool ZorSolnReadContents(YatElt soln_elt, ZOR_SOLN soln,
  YatErrorRecord *ke)
{
  ZOR_EVENT e;
  ZOR_MEET meet;
  YatElt elt;
  const char *s;
  int i;

  /* description and running time */
  if( YatContainsChild(soln_elt, "Description", &elt) )
    ZorSolnSetDescription(soln, YatText(elt) != NULL ? YatText(elt) : "");
  if( YatContainsChild(soln_elt, "RunningTime", &elt) &&
    (s = YatText(elt)) != NULL )
  {
    /* the checker accepts any run of digits; one too large for a float
       would be kept as infinity and written back as text no reader takes */
    float running_time = strtof(s, NULL);
    if( !isfinite(running_time) )
      return YatError(ke, YatLineNum(elt), YatColNum(elt),
        "<RunningTime> %s is too large", s);
    ZorSolnSetRunningTime(soln, running_time);
  }

  /* the meets written */
  if( YatContainsChild(soln_elt, "Events", &elt) )
  {
    if( !YatCheck(elt, ": *Event", ke) )
      return false;
    for( i = 0; i < YatChildCount(elt); i++ )
      if( !ZorMeetMakeFromYat(YatChild(elt, i), soln, ke) )
        return false;
  }

  /* the meets and tasks not written, and the preassignments */
  if( !ZorSolnMakeCompleteRepresentation(soln, &e) )
    return YatError(ke, YatLineNum(soln_elt), YatColNum(soln_elt),
      "<Solution> invalid total duration of meets of event \"%s\"",
      ZorIdShow(ZorEventId(e)));
  meet = ZorSolnDoAssignPreassignedTimes(soln);
  if( meet != NULL )
    return YatError(ke, YatLineNum(soln_elt), YatColNum(soln_elt),
      "<Solution> preassigned time \"%s\" not assignable to event \"%s\"",
      ZorIdShow(ZorTimeId(ZorEventPreassignedTime(ZorMeetEvent(meet)))),
      ZorIdShow(ZorEventId(ZorMeetEvent(meet))));
  ZorSolnAssignPreassignedResources(soln, NULL);
  return true;
}

/* Whether two element trees hold the same labels, attributes, texts and
   children, in the same order (iteratively: a Report is not checked, and
   may nest as deep as the file likes). */
static bool ZorSameText(const char *a, const char *b)
{
  return a == NULL ? b == NULL : b != NULL && strcmp(a, b) == 0;
}

static bool ZorSameTree(YatElt a, YatElt b)
{
  std::vector<std::pair<YatElt, YatElt>> todo;
  int i;
  todo.emplace_back(a, b);
  while( !todo.empty() )
  {
    a = todo.back().first;
    b = todo.back().second;
    todo.pop_back();
    if( !ZorSameText(YatLabel(a), YatLabel(b)) ||
      YatAttributeCount(a) != YatAttributeCount(b) ||
      YatChildCount(a) != YatChildCount(b) )
      return false;
    for( i = 0; i < YatAttributeCount(a); i++ )
      if( !ZorSameText(YatAttributeName(a, i), YatAttributeName(b, i)) ||
        !ZorSameText(YatAttributeValue(a, i), YatAttributeValue(b, i)) )
        return false;
    if( !ZorSameText(YatText(a), YatText(b)) )
      return false;
    for( i = 0; i < YatChildCount(a); i++ )
      todo.emplace_back(YatChild(a, i), YatChild(b, i));
  }
  return true;
}

/* Gives an invalid solution the text of the element it was read from, so
   that writing the archive again puts the element back as it was.  The
   text is kept only when, read on its own, it gives the element that was
   read: not when it needs what lies outside it (entities declared in the
   document type, an encoding other than UTF-8, attribute defaults). */
static void ZorSolnKeepInvalidText(ZOR_SOLN soln, YatElt soln_elt)
{
  YatErrorRecord ke = NULL;
  YatElt again;
  size_t len;
  const char *text = YatSourceText(soln_elt, &len);
  if( text == NULL || memchr(text, '\0', len) != NULL )
    return;
  std::string copy(text, len);
  if( !YatReadString(copy.c_str(), &again, &ke) )
  {
    YatErrorFree(ke);
    return;
  }
  if( ZorSameTree(again, soln_elt) )
    ZorSolnSetInvalidText(soln, copy.data(), copy.size());
  YatFree(again, true, true);
}

bool ZorSolnMakeFromYat(YatElt soln_elt, ZOR_ARCHIVE archive,
  bool allow_invalid, ZOR_SOLN *soln, YatErrorRecord *ke)
{
  ZOR_INSTANCE ins;
  const char *ref;

  /* the pattern, the instance, an empty solution */
  *soln = NULL;
  if( !YatCheck(soln_elt,
        "Reference : +$Description +%RunningTime +Events +Report", ke) )
    return false;
  ref = YatAttributeValue(soln_elt, 0);
  if( !ZorArchiveRetrieveInstance(archive, ref, &ins) )
    return YatError(ke, YatLineNum(soln_elt), YatColNum(soln_elt),
      "<Solution> Reference \"%s\" unknown", ref);
  *soln = ZorSolnMake(ins);

  /* the contents; a failure keeps an invalid solution when allowed,
     else the solution is deleted and the error goes to the caller */
  if( ZorSolnReadContents(soln_elt, *soln, ke) )
    return true;
  MAssert(*ke != NULL, "ZorSolnMakeFromYat internal error");
  if( allow_invalid )
  {
    ZorSolnReduceToInvalid(*soln, *ke);
    ZorSolnKeepInvalidText(*soln, soln_elt);
    *ke = NULL;
    return true;
  }
  ZorSolnDelete(*soln);
  *soln = NULL;
  return false;
}

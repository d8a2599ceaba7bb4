/*
 * zor_event.cpp - events.
 *
 * An event has a duration, a workload, optionally a preassigned time, and
 * event resources (its slots for resources). It also keeps its event
 * resource groups, the constraints registered with it, the user event
 * groups that hold it and its singleton event group.
 */
#include "zor/zor.h"
#include "zor/model/zor_model_i.h"
#include <errno.h>
#include <limits.h>

/* Member arrays of groups hold 16-bit indexes: at most this many events
   in an instance. */
#define MAX_EVENTS 32768

// An event record. The constructor sets every field, because malloc does not zero the memory. The
// groups arrays start empty and are filled only through the Add functions below.
struct zor_event_rec {
  void *back;
  ZOR_INSTANCE instance;
  const char *id;
  const char *name;
  const char *color;
  int duration;
  int workload;
  ZOR_TIME preassigned_time;
  // The event's position among the instance's events, taken from the event count before
  // registration: the first event gets 0, the second 1.
  int index;
  // Starts false. Only ZorEventPartitionSetAdmissible sets it, and nothing here ever sets it back
  // to false.
  bool partition_admissible;
  MArray(ZOR_EVENT_RESOURCE) event_resources;
  MArray(ZOR_EVENT_RESOURCE_GROUP) event_resource_groups;
  MArray(ZOR_CONSTRAINT) constraints;
  MArray(ZOR_EVENT_GROUP) user_event_groups;
  // Made by the constructor and given this event as its only member.
  ZOR_EVENT_GROUP singleton_event_group;
};

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

bool ZorEventMake(ZOR_INSTANCE ins, const char *id, const char *name,
  const char *color, int duration, int workload, ZOR_TIME preassigned_time,
  ZOR_EVENT *e)
{
  ZOR_EVENT res, other;
  // Aborts, rather than returning false, once the instance is complete.
  MAssert(!ZorInstanceComplete(ins),
    "ZorEventMake called after ZorInstanceMakeEnd");
  // A duplicate Id is refused before anything is allocated, leaving *e NULL. A NULL id skips the
  // lookup, so any number of events may lack an Id.
  if( id != NULL && ZorInstanceRetrieveEvent(ins, id, &other) )
  {
    *e = NULL;
    return false;
  }
  // Aborts when the instance already holds 32768 events, so indexes stay within 0 .. 32767.
  MAssert(ZorInstanceEventCount(ins) < MAX_EVENTS,
    "ZorEventMake: more than %d events", MAX_EVENTS);
  res = (ZOR_EVENT) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorEventMake: out of memory");
  res->back = NULL;
  res->instance = ins;
  res->id = id;
  res->name = name;
  res->color = color;
  res->duration = duration;
  res->workload = workload;
  res->preassigned_time = preassigned_time;
  // Read before ZorInstanceAddEvent below, so it equals the event's own position in the instance.
  res->index = ZorInstanceEventCount(ins);
  res->partition_admissible = false;
  MArrayInit(res->event_resources);
  MArrayInit(res->event_resource_groups);
  MArrayInit(res->constraints);
  MArrayInit(res->user_event_groups);
  // The singleton group receives the event first, then the instance's full event group. The event
  // is registered with the instance last, once every field is set.
  res->singleton_event_group =
    ZorEventGroupMakeInternal(ins, ZOR_EVENT_GROUP_TYPE_SINGLETON, NULL,
      ZOR_EVENT_GROUP_KIND_ORDINARY, NULL, NULL);
  ZorEventGroupAddEventInternal(res->singleton_event_group, res);
  ZorEventGroupAddEventInternal(ZorInstanceFullEventGroup(ins), res);
  ZorInstanceAddEvent(ins, res);
  *e = res;
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Accessors                                                                */
/*                                                                           */
/*****************************************************************************/

void ZorEventSetBack(ZOR_EVENT e, void *back)
{
  // The back pointer may be set only before the instance is complete, but it can be read at any
  // time.
  MAssert(!ZorInstanceComplete(e->instance),
    "ZorEventSetBack called after ZorInstanceMakeEnd");
  e->back = back;
}

void *ZorEventBack(ZOR_EVENT e)
{
  return e->back;
}

ZOR_INSTANCE ZorEventInstance(ZOR_EVENT e)
{
  return e->instance;
}

const char *ZorEventId(ZOR_EVENT e)
{
  return e->id;
}

const char *ZorEventName(ZOR_EVENT e)
{
  return e->name;
}

const char *ZorEventColor(ZOR_EVENT e)
{
  return e->color;
}

int ZorEventDuration(ZOR_EVENT e)
{
  return e->duration;
}

int ZorEventWorkload(ZOR_EVENT e)
{
  return e->workload;
}

ZOR_TIME ZorEventPreassignedTime(ZOR_EVENT e)
{
  return e->preassigned_time;
}

int ZorEventIndex(ZOR_EVENT e)
{
  return e->index;
}

ZOR_EVENT_GROUP ZorEventSingletonEventGroup(ZOR_EVENT e)
{
  return e->singleton_event_group;
}

int ZorEventDemand(ZOR_EVENT e)
{
  // Duration times the number of entries in event_resources, whatever made them. For example,
  // duration 2 with 3 event resources gives 6.
  return e->duration * MArraySize(e->event_resources);
}

// *index receives the position the new event resource takes: 0 for the first, 1 for the second.
void ZorEventAddEventResource(ZOR_EVENT e, ZOR_EVENT_RESOURCE er, int *index)
{
  *index = MArraySize(e->event_resources);
  MArrayAddLast(e->event_resources, er);
}

int ZorEventResourceCount(ZOR_EVENT e)
{
  return MArraySize(e->event_resources);
}

ZOR_EVENT_RESOURCE ZorEventResource(ZOR_EVENT e, int i)
{
  return MArrayGet(e->event_resources, i);
}

// Linear search that returns the first event resource whose role equals role. Event resources with
// a NULL role never match. On a miss, *er is left untouched.
bool ZorEventRetrieveEventResource(ZOR_EVENT e, const char *role,
  ZOR_EVENT_RESOURCE *er)
{
  ZOR_EVENT_RESOURCE er2;
  const char *role2;
  int i;
  MArrayForEach(e->event_resources, er2, i)
  {
    role2 = ZorEventResourceRole(er2);
    if( role2 != NULL && strcmp(role2, role) == 0 )
    {
      *er = er2;
      return true;
    }
  }
  return false;
}

void ZorEventAddEventResourceGroup(ZOR_EVENT e, ZOR_EVENT_RESOURCE_GROUP erg)
{
  MArrayAddLast(e->event_resource_groups, erg);
}

int ZorEventResourceGroupCount(ZOR_EVENT e)
{
  return MArraySize(e->event_resource_groups);
}

ZOR_EVENT_RESOURCE_GROUP ZorEventResourceGroup(ZOR_EVENT e, int i)
{
  return MArrayGet(e->event_resource_groups, i);
}

void ZorEventAddUserEventGroup(ZOR_EVENT e, ZOR_EVENT_GROUP eg)
{
  MArrayAddLast(e->user_event_groups, eg);
}

int ZorEventUserEventGroupCount(ZOR_EVENT e)
{
  return MArraySize(e->user_event_groups);
}

ZOR_EVENT_GROUP ZorEventUserEventGroup(ZOR_EVENT e, int i)
{
  return MArrayGet(e->user_event_groups, i);
}

void ZorEventAddConstraint(ZOR_EVENT e, ZOR_CONSTRAINT c)
{
  MArrayAddLast(e->constraints, c);
}

int ZorEventConstraintCount(ZOR_EVENT e)
{
  return MArraySize(e->constraints);
}

ZOR_CONSTRAINT ZorEventConstraint(ZOR_EVENT e, int i)
{
  return MArrayGet(e->constraints, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Finalisation, partition similarity and mergeability                      */
/*                                                                           */
/*****************************************************************************/

void ZorEventFinalize(ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er;
  int i;
  // Finalises each event resource in creation order.
  MArrayForEach(e->event_resources, er, i)
    ZorEventResourceFinalize(er);
}

void ZorEventPartitionSetAdmissible(ZOR_EVENT e)
{
  ZOR_EVENT_RESOURCE er;
  int i;
  // The flag becomes true when at least one event resource's hard domain is partition-admissible.
  // A later call cannot clear it.
  MArrayForEach(e->event_resources, er, i)
    if( ZorResourceGroupPartitionAdmissible(ZorEventResourceHardDomain(er)) )
      e->partition_admissible = true;
}

bool ZorEventPartitionAdmissible(ZOR_EVENT e)
{
  return e->partition_admissible;
}

/* the partition-admissible hard domains of e's event resources, in order */
static void AdmissibleDomains(ZOR_EVENT e, MArray(ZOR_RESOURCE_GROUP) * res)
{
  ZOR_EVENT_RESOURCE er;
  ZOR_RESOURCE_GROUP rg;
  int i;
  // The caller's array is cleared first, so earlier contents never leak into the result.
  MArrayClear(*res);
  MArrayForEach(e->event_resources, er, i)
  {
    rg = ZorEventResourceHardDomain(er);
    if( ZorResourceGroupPartitionAdmissible(rg) )
      MArrayAddLast(*res, rg);
  }
}

// True when the two are the same event, even if neither is admissible. Otherwise it needs equal
// durations, both events admissible, and the admissible hard domains matched one to one under
// ZorResourceGroupEqual. The caller supplies the scratch arrays, which are overwritten; scratch2
// is emptied entry by entry.
bool ZorEventPartitionSimilar(ZOR_EVENT e1, ZOR_EVENT e2,
  MArray(ZOR_RESOURCE_GROUP) * scratch1, MArray(ZOR_RESOURCE_GROUP) * scratch2)
{
  ZOR_RESOURCE_GROUP rg;
  int i, j;
  if( e1 == e2 )
    return true;
  if( e1->duration != e2->duration || !e1->partition_admissible ||
    !e2->partition_admissible )
    return false;
  AdmissibleDomains(e1, scratch1);
  AdmissibleDomains(e2, scratch2);
  // Unequal counts cannot pair off one to one, so they are refused before the quadratic matching.
  if( MArraySize(*scratch1) != MArraySize(*scratch2) )
    return false;
  // Example: domains {A, B} against {B, A}. A matches at index 1, which is deleted, then B matches
  // at index 0, giving true. With {A, A} against {A, B}, the second A finds nothing and the result
  // is false.
  MArrayForEach(*scratch1, rg, i)
  {
    for( j = 0; j < MArraySize(*scratch2); j++ )
      if( ZorResourceGroupEqual(rg, MArrayGet(*scratch2, j)) )
        break;
    if( j == MArraySize(*scratch2) )
      return false;
    // Deleting the matched entry stops one domain of e2 from pairing with two domains of e1, so
    // duplicates are counted.
    MArrayDeleteAndShift(*scratch2, j);
  }
  return true;
}

// ZorEventPartitionSimilar with scratch arrays of its own, freed before returning.
bool ZorEventSimilar(ZOR_EVENT e1, ZOR_EVENT e2)
{
  MArray(ZOR_RESOURCE_GROUP) scratch1, scratch2;
  bool res;
  MArrayInit(scratch1);
  MArrayInit(scratch2);
  res = ZorEventPartitionSimilar(e1, e2, &scratch1, &scratch2);
  MArrayFree(scratch1);
  MArrayFree(scratch2);
  return res;
}

/* true when er2 could stand in for er1 in a merged event */
static bool EventResourcesMatch(ZOR_EVENT_RESOURCE er1, ZOR_EVENT_RESOURCE er2)
{
  // Resource types and preassigned resources are compared as pointers, so two NULL preassignments
  // match. Both domains are compared with ZorResourceGroupEqual.
  return ZorEventResourceResourceType(er1) ==
    ZorEventResourceResourceType(er2) &&
    ZorEventResourcePreassignedResource(er1) ==
    ZorEventResourcePreassignedResource(er2) &&
    ZorResourceGroupEqual(ZorEventResourceHardDomain(er1),
      ZorEventResourceHardDomain(er2)) &&
    ZorResourceGroupEqual(ZorEventResourceHardAndSoftDomain(er1),
      ZorEventResourceHardAndSoftDomain(er2));
}

// Mismatches start at the difference in event resource counts. Each event resource of the smaller
// event with no match anywhere in the larger one adds one more, and the result is false as soon as
// the total passes slack. Several resources of the smaller event may match the same one in the
// larger.
bool ZorEventMergeable(ZOR_EVENT e1, ZOR_EVENT e2, int slack)
{
  ZOR_EVENT small, large;
  ZOR_EVENT_RESOURCE er, er2;
  int i, j, mismatches;
  bool found;
  // On equal counts, e1 is taken as the smaller event.
  if( MArraySize(e1->event_resources) <= MArraySize(e2->event_resources) )
    small = e1, large = e2;
  else
    small = e2, large = e1;
  mismatches =
    MArraySize(large->event_resources) - MArraySize(small->event_resources);
  // Example: 2 against 3 event resources with slack 1 starts at 1, so a single unmatched resource
  // makes 2 and returns false.
  if( mismatches > slack )
    return false;
  MArrayForEach(small->event_resources, er, i)
  {
    found = false;
    MArrayForEach(large->event_resources, er2, j)
      if( EventResourcesMatch(er, er2) )
      {
        found = true;
        break;
      }
    if( !found && ++mismatches > slack )
      return false;
  }
  return true;
}

// Scans e1's event resources in order and reports the first preassigned resource that some event
// resource of e2 also has preassigned. *r is set to NULL when there is none.
bool ZorEventSharePreassignedResource(ZOR_EVENT e1, ZOR_EVENT e2,
  ZOR_RESOURCE *r)
{
  ZOR_EVENT_RESOURCE er1, er2;
  ZOR_RESOURCE r1;
  int i, j;
  MArrayForEach(e1->event_resources, er1, i)
  {
    r1 = ZorEventResourcePreassignedResource(er1);
    // Preassigned resources whose layer duration is 0 are not counted as shared.
    if( r1 != NULL && ZorResourceLayerDuration(r1) > 0 )
      MArrayForEach(e2->event_resources, er2, j)
        if( ZorEventResourcePreassignedResource(er2) == r1 )
        {
          *r = r1;
          return true;
        }
  }
  *r = NULL;
  return false;
}

/*****************************************************************************/
/*                                                                           */
/*  Reading the Event element                                                */
/*                                                                           */
/*****************************************************************************/

/* Reads the unsigned integer held by child, which has passed the "#" test
   of the pattern check; false with *ke set when it does not fit an int. */
static bool ReadInt(YatElt child, YatElt elt, int *val, YatErrorRecord *ke)
{
  const char *text = YatText(child);
  char *end;
  long v;
  // strtol sets errno only on overflow and never clears it, so it is reset before the call.
  errno = 0;
  v = text != NULL ? strtol(text, &end, 10) : 0;
  // Missing text, overflow of long, a negative value and a value above INT_MAX all give the same
  // message. For example, "3000000000" is refused either by ERANGE or by the INT_MAX test,
  // depending on the width of long.
  if( text == NULL || errno == ERANGE || v < 0 || v > INT_MAX )
    return YatError(ke, YatLineNum(child), YatColNum(child),
      "child <%s> of <%s> does not have integer value", YatLabel(child),
      YatLabel(elt));
  *val = (int) v;
  return true;
}

/* The Reference of child, which must be its only attribute. */
static bool ReadReference(YatElt child, const char **ref, YatErrorRecord *ke)
{
  // After this check, Reference is the child's first and only attribute, read at position 0.
  if( !YatCheck(child, "Reference", ke) )
    return false;
  *ref = YatAttributeValue(child, 0);
  return true;
}

// Duration, Workload and Time are all checked before the event is made, so those errors create
// nothing. Failures after ZorEventMake return false with the event already registered in the
// instance.
bool ZorEventMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  YatElt duration_elt, workload_elt, child, list_elt;
  ZOR_TIME t;
  ZOR_EVENT e;
  ZOR_EVENT_GROUP eg;
  ZOR_RESOURCE_GROUP rg;
  const char *ref;
  char *id, *name, *color;
  int duration, workload, i;

  if( !YatCheck(elt,
        "Id +Color : $Name #Duration +#Workload +Course +Time "
        "+Resources +ResourceGroups +EventGroups",
        ke) )
    return false;

  /* Duration and Workload */
  YatContainsChild(elt, "Duration", &duration_elt);
  // Duration is read without testing YatContainsChild, so the pattern check above is what ensures
  // that it exists.
  if( !ReadInt(duration_elt, elt, &duration, ke) )
    return false;
  // Duration must lie in 1 .. ZOR_MAX_DURATION.
  if( duration < 1 )
    return YatError(ke, YatLineNum(duration_elt), YatColNum(duration_elt),
      "in <Event> \"%s\", <Duration> must be at least 1",
      YatAttributeValue(elt, 0));
  if( duration > ZOR_MAX_DURATION )
    return YatError(ke, YatLineNum(duration_elt), YatColNum(duration_elt),
      "in <Event> \"%s\", <Duration> %d is too large (maximum is %d)",
      YatAttributeValue(elt, 0), duration, ZOR_MAX_DURATION);
  // A missing Workload defaults to the duration, and ZorEventWrite omits Workload when it equals
  // the duration. A Workload of 0 is accepted; only the upper bound ZOR_MAX_LIMIT is checked.
  if( YatContainsChild(elt, "Workload", &workload_elt) )
  {
    if( !ReadInt(workload_elt, elt, &workload, ke) )
      return false;
    if( workload > ZOR_MAX_LIMIT )
      return YatError(ke, YatLineNum(workload_elt), YatColNum(workload_elt),
        "in <Event> \"%s\", <Workload> %d is too large (maximum is %d)",
        YatAttributeValue(elt, 0), workload, ZOR_MAX_LIMIT);
  }
  else
    workload = duration;

  /* preassigned time */
  t = NULL;
  // The preassigned time is resolved by Reference before the event exists. An unknown Reference
  // fails with nothing created.
  if( YatContainsChild(elt, "Time", &child) )
  {
    if( !ReadReference(child, &ref, ke) )
      return false;
    if( !ZorInstanceRetrieveTime(ins, ref, &t) )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "in <Time>, Reference \"%s\" unknown", ref);
  }

  /* the event itself */
  if( ZorInstanceEventCount(ins) >= MAX_EVENTS )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "in <Event>, Id \"%s\": more than 32768 events",
      YatAttributeValue(elt, 0));
  // The extracted strings are stored in the event, not copied. They are freed here only when
  // ZorEventMake refuses them.
  id = YatExtractAttributeValue(elt, 0);
  // A second attribute can only be Color, since Id is always read at position 0.
  color = YatAttributeCount(elt) == 2 ? YatExtractAttributeValue(elt, 1) : NULL;
  name = YatExtractText(YatChild(elt, 0));
  // Reached only after the count test above, so the only refusal ZorEventMake can return here is a
  // reused Id.
  if( !ZorEventMake(ins, id, name, color, duration, workload, t, &e) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "in <Event>, Id \"%s\" used previously", id);
    free(id);
    free(color);
    free(name);
    return false;
  }

  /* Course */
  if( YatContainsChild(elt, "Course", &child) )
  {
    if( !ReadReference(child, &ref, ke) )
      return false;
    if( !ZorInstanceRetrieveEventGroup(ins, ref, &eg) )
      return YatError(ke, YatLineNum(child), YatColNum(child),
        "in <Course>, Reference \"%s\" unknown", ref);
    // The Course's event group receives the event before any of the EventGroups list.
    ZorEventGroupAddEvent(eg, e);
  }

  /* Resources */
  if( YatContainsChild(elt, "Resources", &list_elt) )
  {
    if( !YatCheck(list_elt, ": *Resource", ke) )
      return false;
    // Each Resource child is made in order, and the first failure stops the rest.
    for( i = 0; i < YatChildCount(list_elt); i++ )
      if( !ZorEventResourceMakeFromYat(YatChild(list_elt, i), e, ke) )
        return false;
  }

  /* ResourceGroups: one preassigned event resource per member */
  if( YatContainsChild(elt, "ResourceGroups", &list_elt) )
  {
    if( !YatCheck(list_elt, ": *ResourceGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(list_elt); i++ )
    {
      child = YatChild(list_elt, i);
      if( !ReadReference(child, &ref, ke) )
        return false;
      if( !ZorInstanceRetrieveResourceGroup(ins, ref, &rg) )
        return YatError(ke, YatLineNum(child), YatColNum(child),
          "in <ResourceGroup>, Reference \"%s\" unknown", ref);
      // Each ResourceGroup reference makes one event resource group on e.
      ZorEventResourceGroupMake(e, rg);
    }
  }

  /* EventGroups */
  if( YatContainsChild(elt, "EventGroups", &list_elt) )
  {
    if( !YatCheck(list_elt, ": *EventGroup", ke) )
      return false;
    for( i = 0; i < YatChildCount(list_elt); i++ )
    {
      child = YatChild(list_elt, i);
      if( !ReadReference(child, &ref, ke) )
        return false;
      if( !ZorInstanceRetrieveEventGroup(ins, ref, &eg) )
        return YatError(ke, YatLineNum(child), YatColNum(child),
          "in <EventGroup>, Reference \"%s\" unknown", ref);
      ZorEventGroupAddEvent(eg, e);
    }
  }
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing and debug                                                        */
/*                                                                           */
/*****************************************************************************/

void ZorEventWrite(ZOR_EVENT e, YatFile kf)
{
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT_RESOURCE er;
  ZOR_EVENT_RESOURCE_GROUP erg;
  ZOR_RESOURCE_GROUP rg;
  int i, first_group;
  bool some_plain;

  // Id and Name abort when missing, while Color is written only when set.
  YatBegin(kf, "Event");
  MAssert(e->id != NULL, "ZorArchiveWrite: Id missing from Event");
  YatAttribute(kf, "Id", e->id);
  if( e->color != NULL )
    YatAttribute(kf, "Color", e->color);
  MAssert(e->name != NULL, "ZorArchiveWrite: Name missing from Event");
  YatEltPlainText(kf, "Name", e->name);
  YatEltFmtText(kf, "Duration", "%d", e->duration);
  if( e->workload != e->duration )
    YatEltFmtText(kf, "Workload", "%d", e->workload);

  /* the first user group, when it is a course */
  first_group = 0;
  // The first user group is written as Course only when its kind is course. first_group then skips
  // it in the EventGroups list below, so it is not written twice.
  if( MArraySize(e->user_event_groups) > 0 )
  {
    eg = MArrayFirst(e->user_event_groups);
    if( ZorEventGroupKind(eg) == ZOR_EVENT_GROUP_KIND_COURSE )
    {
      MAssert(ZorEventGroupId(eg) != NULL,
        "ZorArchiveWrite: Id missing from Course referenced by event %s",
        e->id);
      YatEltAttribute(kf, "Course", "Reference", ZorEventGroupId(eg));
      first_group = 1;
    }
  }

  // The time's Id is written without an Id check.
  if( e->preassigned_time != NULL )
    YatEltAttribute(kf, "Time", "Reference", ZorTimeId(e->preassigned_time));

  /* event resources not made by an event resource group */
  some_plain = false;
  // A first pass decides whether any event resource lacks an event resource group, so that no
  // empty Resources element is written. Event resources from an event resource group are left out
  // because the ResourceGroups list makes them again on reading.
  MArrayForEach(e->event_resources, er, i)
    if( ZorEventResourceEventResourceGroup(er) == NULL )
      some_plain = true;
  if( some_plain )
  {
    YatBegin(kf, "Resources");
    MArrayForEach(e->event_resources, er, i)
      if( ZorEventResourceEventResourceGroup(er) == NULL )
        ZorEventResourceWrite(er, kf);
    YatEnd(kf, "Resources");
  }

  /* event resource groups */
  if( MArraySize(e->event_resource_groups) > 0 )
  {
    // Each event resource group is written as a reference to its resource group, which must have
    // an Id.
    YatBegin(kf, "ResourceGroups");
    MArrayForEach(e->event_resource_groups, erg, i)
    {
      rg = ZorEventResourceGroupResourceGroup(erg);
      MAssert(ZorResourceGroupId(rg) != NULL,
        "ZorArchiveWrite: Id missing from resource group referenced by "
        "event %s",
        e->id);
      YatEltAttribute(kf, "ResourceGroup", "Reference", ZorResourceGroupId(rg));
    }
    YatEnd(kf, "ResourceGroups");
  }

  /* the remaining user groups */
  if( MArraySize(e->user_event_groups) > first_group )
  {
    YatBegin(kf, "EventGroups");
    // Starts after the Course, when one was written.
    for( i = first_group; i < MArraySize(e->user_event_groups); i++ )
    {
      eg = MArrayGet(e->user_event_groups, i);
      MAssert(ZorEventGroupId(eg) != NULL,
        "ZorArchiveWrite: Id missing from EventGroup referenced by event %s",
        e->id);
      YatEltAttribute(kf, "EventGroup", "Reference", ZorEventGroupId(eg));
    }
    YatEnd(kf, "EventGroups");
  }
  YatEnd(kf, "Event");
}

void ZorEventDebug(ZOR_EVENT e, int verbosity, int indent, FILE *fp)
{
  // Nothing is printed at verbosity 0 or below. An indent of 0 or more prints the Id on its own
  // indented line. A negative indent prints it inline with no newline. A missing Id appears as
  // "-".
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s%s\n", indent, "", e->id != NULL ? e->id : "-");
  else
    fprintf(fp, "%s", e->id != NULL ? e->id : "-");
}

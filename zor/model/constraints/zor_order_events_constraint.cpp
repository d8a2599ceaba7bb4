/*
 * zor_order_events_constraint.cpp - order events constraints: for each of
 * their ordered pairs of events, the second event starts no fewer than the
 * minimum and no more than the maximum separation times after the first
 * event ends. One point of application per pair.
 */
#include <limits.h>
#include "zor/model/zor_constraint_i.h"

/* one point of application */
typedef struct zor_order_events_pair_rec {
  // The event whose end is measured from; ZorOrderEventsConstraintWrite writes it as a reference
  // by its Id, so it must have one by then.
  ZOR_EVENT first_event;
  ZOR_EVENT second_event;
  // Defaults to 0 when the input gives no MinSeparation, and the writer omits it again when it is
  // 0, so an explicit 0 and an absent element read back the same.
  int32_t min_separation;
  // INT_MAX stands for no upper limit: it is the default when MaxSeparation is absent, and the
  // writer omits the element for that value.
  int32_t max_separation;
} * ZOR_ORDER_EVENTS_PAIR;

struct zor_order_events_constraint_rec {
  struct zor_constraint_rec head;
  // One entry per AddEventPair call, in call order; repeated pairs are kept, and each one counts
  // as a separate point of application.
  MArray(ZOR_ORDER_EVENTS_PAIR) pairs;
};

bool ZorOrderEventsConstraintMake(ZOR_INSTANCE ins, const char *id,
  const char *name, bool required, int weight, zor_cost_function cost_function,
  ZOR_ORDER_EVENTS_CONSTRAINT *c)
{
  ZOR_ORDER_EVENTS_CONSTRAINT res;
  // A rejected id leaves *c NULL and adds nothing to the instance.
  if( !ZorConstraintMakeCheck(ins, id, "ZorOrderEventsConstraintMake") )
  {
    *c = NULL;
    return false;
  }
  res = (ZOR_ORDER_EVENTS_CONSTRAINT) ZorConstraintAlloc(sizeof(*res));
  ZorConstraintInitCommonFields(&res->head, ins,
    ZOR_ORDER_EVENTS_CONSTRAINT_TAG, id, name, required, weight, cost_function);
  MArrayInit(res->pairs);
  ZorInstanceAddConstraint(ins, &res->head);
  *c = res;
  return true;
}

// Stores the separations as given; only the Yat reader checks that the maximum is not below the
// minimum. Unlike the other constraints in this document, it registers the constraint with neither
// event.
void ZorOrderEventsConstraintAddEventPair(ZOR_ORDER_EVENTS_CONSTRAINT c,
  ZOR_EVENT first_event, ZOR_EVENT second_event, int min_separation,
  int max_separation)
{
  ZOR_ORDER_EVENTS_PAIR pair =
    (ZOR_ORDER_EVENTS_PAIR) ZorConstraintAlloc(sizeof(*pair));
  pair->first_event = first_event;
  pair->second_event = second_event;
  pair->min_separation = min_separation;
  pair->max_separation = max_separation;
  MArrayAddLast(c->pairs, pair);
}

int ZorOrderEventsConstraintEventPairCount(ZOR_ORDER_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->pairs);
}

ZOR_EVENT ZorOrderEventsConstraintFirstEvent(ZOR_ORDER_EVENTS_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->pairs, i)->first_event;
}

ZOR_EVENT ZorOrderEventsConstraintSecondEvent(ZOR_ORDER_EVENTS_CONSTRAINT c,
  int i)
{
  return MArrayGet(c->pairs, i)->second_event;
}

int ZorOrderEventsConstraintMinSeparation(ZOR_ORDER_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->pairs, i)->min_separation;
}

int ZorOrderEventsConstraintMaxSeparation(ZOR_ORDER_EVENTS_CONSTRAINT c, int i)
{
  return MArrayGet(c->pairs, i)->max_separation;
}

int ZorOrderEventsConstraintAppliesToCount(ZOR_ORDER_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->pairs);
}

// Equals the applies-to count, one per pair; for example, 3 pairs give 3 for both counts.
int ZorOrderEventsConstraintDensityCount(ZOR_ORDER_EVENTS_CONSTRAINT c)
{
  return MArraySize(c->pairs);
}

void ZorOrderEventsConstraintFinalize(ZOR_ORDER_EVENTS_CONSTRAINT c)
{
  /* nothing is derived */
}

/* Reads the FirstEvent or SecondEvent child of pair_elt at position i. */
static bool ZorOrderEventsPairEventFromYat(YatElt pair_elt, int i,
  ZOR_INSTANCE ins, ZOR_EVENT *e, YatErrorRecord *ke)
{
  // Child 0 is FirstEvent and child 1 is SecondEvent, as the EventPair pattern checked by the
  // caller lists them.
  YatElt ref = YatChild(pair_elt, i);
  const char *val;
  if( !YatCheck(ref, "Reference", ke) )
    return false;
  val = YatAttributeValue(ref, 0);
  if( !ZorInstanceRetrieveEvent(ins, val, e) )
    return YatError(ke, YatLineNum(ref), YatColNum(ref),
      "<%s> Reference \"%s\" unknown", YatLabel(ref), val);
  return true;
}

bool ZorOrderEventsConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins,
  YatErrorRecord *ke)
{
  char *id, *name;
  bool required;
  int weight, i, min_sep, max_sep;
  zor_cost_function cf;
  ZOR_ORDER_EVENTS_CONSTRAINT c;
  ZOR_EVENT first, second;
  YatElt applies_to, pairs_elt, pair_elt, min_elt, max_elt;
  if( !YatCheck(elt, "Id : $Name $Required #Weight $CostFunction AppliesTo",
        ke) ||
    !ZorConstraintCheckYat(elt, &id, &name, &required, &weight, &cf, ke) )
    return false;
  if( !ZorOrderEventsConstraintMake(ins, id, name, required, weight, cf, &c) )
  {
    YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<OrderEventsConstraint> Id \"%s\" used previously", id);
    free(id), free(name);
    return false;
  }
  // After the Id attribute, the children come in pattern order: Name 0, Required 1, Weight 2,
  // CostFunction 3, so AppliesTo is child 4.
  applies_to = YatChild(elt, 4);
  if( !YatCheck(applies_to, ": EventPairs", ke) )
    return false;
  pairs_elt = YatChild(applies_to, 0);
  if( !YatCheck(pairs_elt, ": *EventPair", ke) )
    return false;
  for( i = 0; i < YatChildCount(pairs_elt); i++ )
  {
    pair_elt = YatChild(pairs_elt, i);
    if( !YatCheck(pair_elt,
          ": FirstEvent SecondEvent +#MinSeparation +#MaxSeparation", ke) ||
      !ZorOrderEventsPairEventFromYat(pair_elt, 0, ins, &first, ke) ||
      !ZorOrderEventsPairEventFromYat(pair_elt, 1, ins, &second, ke) )
      return false;
    // For example, an EventPair with MinSeparation 2 and no MaxSeparation gives the pair (2,
    // INT_MAX), and writing it back emits only MinSeparation 2.
    min_sep = 0;
    if( YatContainsChild(pair_elt, "MinSeparation", &min_elt) &&
      !ZorConstraintReadInt(pair_elt, min_elt, &min_sep, ke) )
      return false;
    max_sep = INT_MAX;
    if( YatContainsChild(pair_elt, "MaxSeparation", &max_elt) )
    {
      if( !ZorConstraintReadAnyInt(pair_elt, max_elt, &max_sep, ke) )
        return false;
      // Checked only when MaxSeparation is given, since the INT_MAX default is never below any
      // int. MinSeparation 5 with MaxSeparation 3 is reported at the MaxSeparation element.
      if( max_sep < min_sep )
        return YatError(ke, YatLineNum(max_elt), YatColNum(max_elt),
          "in <EventPair>, <MinSeparation> exceeds <MaxSeparation>");
    }
    ZorOrderEventsConstraintAddEventPair(c, first, second, min_sep, max_sep);
  }
  // An EventPairs element with no EventPair children gets through the loop with nothing added and
  // is rejected here.
  if( ZorOrderEventsConstraintAppliesToCount(c) == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<OrderEventsConstraint> applies to 0 pairs of events");
  return true;
}

void ZorOrderEventsConstraintWrite(ZOR_ORDER_EVENTS_CONSTRAINT c, YatFile kf)
{
  ZOR_ORDER_EVENTS_PAIR pair;
  int i;
  ZorConstraintWriteBegin(&c->head, kf);
  YatBegin(kf, "AppliesTo");
  YatBegin(kf, "EventPairs");
  for( i = 0; i < MArraySize(c->pairs); i++ )
  {
    pair = MArrayGet(c->pairs, i);
    YatBegin(kf, "EventPair");
    // References are written by Id, so an event without one cannot be written out.
    MAssert(ZorEventId(pair->first_event) != NULL,
      "ZorArchiveWrite:  Id  "
      "missing in FirstEvent referenced from OrderEventsConstraint %s",
      c->head.id);
    YatEltAttribute(kf, "FirstEvent", "Reference",
      ZorEventId(pair->first_event));
    MAssert(ZorEventId(pair->second_event) != NULL,
      "ZorArchiveWrite:  Id  "
      "missing in SecondEvent referenced from OrderEventsConstraint %s",
      c->head.id);
    YatEltAttribute(kf, "SecondEvent", "Reference",
      ZorEventId(pair->second_event));
    // Zero and INT_MAX are the reader's defaults, so skipping them keeps the output minimal and
    // still reads back to the same pair.
    if( pair->min_separation != 0 )
      YatEltFmtText(kf, "MinSeparation", "%d", pair->min_separation);
    if( pair->max_separation != INT_MAX )
      YatEltFmtText(kf, "MaxSeparation", "%d", pair->max_separation);
    YatEnd(kf, "EventPair");
  }
  YatEnd(kf, "EventPairs");
  YatEnd(kf, "AppliesTo");
  ZorConstraintWriteEnd(&c->head, kf);
}

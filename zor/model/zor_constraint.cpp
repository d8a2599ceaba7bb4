/*
 * zor_constraint.cpp - what every constraint kind shares: the common head
 * and its accessors, the cost of a deviation, the casts between the head
 * and the kinds, dispatch by tag, and the reading and writing of the
 * children that every XHSTT constraint element has.
 */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "zor/model/zor_constraint_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Names of tags and cost functions                                         */
/*                                                                           */
/*****************************************************************************/

static const char *const tag_names[16] = {"AssignResourceConstraint",
  "AssignTimeConstraint", "SplitEventsConstraint",
  "DistributeSplitEventsConstraint", "PreferResourcesConstraint",
  "PreferTimesConstraint", "AvoidSplitAssignmentsConstraint",
  "SpreadEventsConstraint", "LinkEventsConstraint", "OrderEventsConstraint",
  "AvoidClashesConstraint", "AvoidUnavailableTimesConstraint",
  "LimitIdleTimesConstraint", "ClusterBusyTimesConstraint",
  "LimitBusyTimesConstraint", "LimitWorkloadConstraint"};

// Indexed by tag value in the same order as tag_names, so entry i of each table names the same
// kind. Adding a kind means adding an entry to both tables and raising the bound of 16 used in the
// lookups below.
static const char *const tag_spaced_names[16] = {"Assign Resource Constraint",
  "Assign Time Constraint", "Split Events Constraint",
  "Distribute Split Events Constraint", "Prefer Resources Constraint",
  "Prefer Times Constraint", "Avoid Split Assignments Constraint",
  "Spread Events Constraint", "Link Events Constraint",
  "Order Events Constraint", "Avoid Clashes Constraint",
  "Avoid Unavailable Times Constraint", "Limit Idle Times Constraint",
  "Cluster Busy Times Constraint", "Limit Busy Times Constraint",
  "Limit Workload Constraint"};

const char *ZorConstraintTagShow(zor_constraint_tag tag)
{
  // Casting to unsigned turns a negative tag into a large value, so one comparison rejects both
  // negatives and values past the table. For example, tag 10 gives "AvoidClashesConstraint", while
  // tag -1 or tag 16 gives "?".
  return (unsigned) tag < 16 ? tag_names[tag] : "?";
}

const char *ZorConstraintTagShowSpaced(zor_constraint_tag tag)
{
  // Uses the same bounds test as ZorConstraintTagShow, but reads the table with spaced words,
  // which is meant for display rather than for element labels.
  return (unsigned) tag < 16 ? tag_spaced_names[tag] : "?";
}

// The inverse of ZorConstraintTagShow: a linear search of the 16 element labels with exact,
// case-sensitive matching. A NULL or unlisted string is treated as a programming error, not as bad
// input, so only one of the 16 known labels may reach this call.
zor_constraint_tag ZorStringToConstraintTag(const char *str)
{
  int i;
  for( i = 0; i < 16; i++ )
    if( str != NULL && strcmp(str, tag_names[i]) == 0 )
      return (zor_constraint_tag) i;
  MAssert(false, "ZorStringToConstraintTag: unknown str");
  return ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG; /* not reached */
}

// Gives the exact word written as the CostFunction child. These are the same three words that
// ZorConstraintCheckYat accepts, so a written cost function reads back as the same value.
const char *ZorCostFunctionShow(zor_cost_function cf)
{
  switch( cf )
  {
    case ZOR_STEP_COST_FUNCTION:
      return "Step";
    case ZOR_LINEAR_COST_FUNCTION:
      return "Linear";
    case ZOR_QUADRATIC_COST_FUNCTION:
      return "Quadratic";
  }
  // Only a value outside the three cost functions gets here.
  MAssert(false, "unknown cost function value");
  return NULL; /* not reached */
}

/*****************************************************************************/
/*                                                                           */
/*  Construction                                                             */
/*                                                                           */
/*****************************************************************************/

void ZorConstraintAddResourceGroupTo(ZOR_CONSTRAINT c,
  MArray(ZOR_RESOURCE_GROUP) & resource_groups, ZOR_RESOURCE_GROUP rg)
{
  int i;
  // Appends rg to the kind's array and also registers c with each resource that rg holds at the
  // time of the call, so every resource reached through the group links back to the constraint.
  MArrayAddLast(resource_groups, rg);
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    ZorResourceAddConstraint(ZorResourceGroupResource(rg, i), c);
}

void ZorConstraintAddResourceTo(ZOR_CONSTRAINT c,
  MArray(ZOR_RESOURCE) & resources, ZOR_RESOURCE r)
{
  // The single-resource form of ZorConstraintAddResourceGroupTo: the array entry and the
  // resource's link back to c are made together.
  MArrayAddLast(resources, r);
  ZorResourceAddConstraint(r, c);
}

bool ZorConstraintMakeCheck(ZOR_INSTANCE ins, const char *id,
  const char *make_name)
{
  ZOR_CONSTRAINT other;
  // Constraints may only be made while the instance is still being built; make_name puts the
  // calling constructor's name in the message.
  MAssert(!ZorInstanceComplete(ins), "%s called after ZorInstanceMakeEnd",
    make_name);
  // True when the id is free. A NULL id is always accepted, and an id already held by a constraint
  // of the instance gives false. The retrieved constraint in other is not used.
  return id == NULL || !ZorInstanceRetrieveConstraint(ins, id, &other);
}

void *ZorConstraintAlloc(size_t size)
{
  // calloc zeroes the whole struct, so each kind-specific field that the constructor does not set
  // starts as 0, NULL or false. Running out of memory stops the program through MAssert rather
  // than returning NULL.
  void *res = calloc(1, size);
  MAssert(res != NULL, "ZorConstraintAlloc: out of memory");
  return res;
}

void ZorConstraintInitCommonFields(ZOR_CONSTRAINT c, ZOR_INSTANCE ins,
  zor_constraint_tag tag, const char *id, const char *name, bool required,
  int weight, zor_cost_function cost_function)
{
  // The back pointer starts as NULL and changes only through ZorConstraintSetBack.
  c->back = NULL;
  // The tag and the cost function are stored as bytes; ZorConstraintTag and
  // ZorConstraintCostFunction cast them back to their enum types.
  c->tag = (uint8_t) tag;
  c->cost_function = (uint8_t) cost_function;
  c->required = required;
  c->weight = weight;
  // index is the number of constraints the instance holds before this one. It equals c's position
  // only if c is the next constraint added to ins, so this init has to run before that add and
  // with no other constraint added in between.
  c->index = ZorInstanceConstraintCount(ins);
  c->instance = ins;
  c->id = id;
  c->name = name;
  // The whole weight goes into one half of the cost: the first argument of ZorCost for a required
  // constraint and the second otherwise. For example, a required constraint with weight 5 gets
  // ZorCost(5, 0), and a non-required one gets ZorCost(0, 5).
  c->combined_weight = required ? ZorCost(weight, 0) : ZorCost(0, weight);
}

/*****************************************************************************/
/*                                                                           */
/*  The head's accessors                                                     */
/*                                                                           */
/*****************************************************************************/

void ZorConstraintSetBack(ZOR_CONSTRAINT c, void *back)
{
  // The back pointer may change only while the instance is incomplete. ZorConstraintBack can read
  // it at any time.
  MAssert(!ZorInstanceComplete(c->instance),
    "ZorConstraintSetBack called after ZorInstanceMakeEnd");
  c->back = back;
}

void *ZorConstraintBack(ZOR_CONSTRAINT c)
{
  return c->back;
}

ZOR_INSTANCE ZorConstraintInstance(ZOR_CONSTRAINT c)
{
  return c->instance;
}

const char *ZorConstraintId(ZOR_CONSTRAINT c)
{
  return c->id;
}

const char *ZorConstraintName(ZOR_CONSTRAINT c)
{
  return c->name;
}

bool ZorConstraintRequired(ZOR_CONSTRAINT c)
{
  return c->required;
}

int ZorConstraintWeight(ZOR_CONSTRAINT c)
{
  return c->weight;
}

zor_cost ZorConstraintCombinedWeight(ZOR_CONSTRAINT c)
{
  return c->combined_weight;
}

zor_cost_function ZorConstraintCostFunction(ZOR_CONSTRAINT c)
{
  return (zor_cost_function) c->cost_function;
}

int ZorConstraintIndex(ZOR_CONSTRAINT c)
{
  return c->index;
}

zor_constraint_tag ZorConstraintTag(ZOR_CONSTRAINT c)
{
  return (zor_constraint_tag) c->tag;
}

/* The weighted deviation is worked out in 64 bits from the weight (at
   most 1000 when read, at most INT_MAX otherwise) and capped at the
   instance's ZorInstanceMonitorCostMax for its half, so that no sum of
   monitor costs can leave the range of a cost. The cap keeps the order:
   a larger deviation never costs less. */
zor_cost ZorConstraintCost(ZOR_CONSTRAINT c, int dev)
{
  // max depends on required, because each half of a cost has its own cap; the result below goes
  // into that same half.
  int64_t max = ZorInstanceMonitorCostMax(c->instance, c->required);
  int64_t w = c->weight, d, v;
  switch( c->cost_function )
  {
    case ZOR_STEP_COST_FUNCTION:
      // Step cost ignores the size of the deviation. Any positive dev costs the full weight, and
      // zero or a negative dev costs nothing. For example, with weight 5, dev 3 gives 5 and dev 0
      // gives 0.
      v = dev > 0 ? w : 0;
      break;
    case ZOR_LINEAR_COST_FUNCTION:
      // Linear cost keeps the sign of dev, so a negative dev gives a negative value, which the
      // clamp below bounds at -max. For example, with weight 5, dev -3 gives -15.
      v = (int64_t) dev * w;
      break;
    case ZOR_QUADRATIC_COST_FUNCTION:
      // Quadratic cost works on |dev|, so dev -4 costs the same as dev 4. The widening to 64 bits
      // comes before the negation, so an int dev of INT_MIN still gives a positive d.
      d = dev < 0 ? -(int64_t) dev : (int64_t) dev;
      // When |dev| is already above max, the square would exceed the cap anyway, so max stands in
      // for it. Otherwise d is at most about 2^31, so d*d fits in 64 bits.
      v = d > max ? max : d * d;
      // Tests whether v*|w| would exceed max by dividing instead of multiplying, so an oversized
      // product is never formed. The w != 0 test keeps the division defined, and a weight of 0
      // then gives 0. For example, with max 100 and w 3: dev 6 gives v 36 > 100/3 = 33, so v
      // becomes 100; dev 5 gives 25 <= 33, so v = 75.
      if( w != 0 && v > max / (w < 0 ? -w : w) )
        v = w < 0 ? -max : max;
      else
        v *= w;
      break;
    default:
      MAssert(false, "ZorConstraintCost internal error");
      return 0; /* not reached */
  }
  // A final clamp to [-max, max] applies to all three functions, so v is always inside that range
  // when it is cast to int below. For example, with max 100, a linear dev of 40 at weight 3 gives
  // 120, which is cut to 100.
  if( v > max )
    v = max;
  else if( v < -max )
    v = -max;
  // The result goes into the same half as combined_weight: the first half for a required
  // constraint and the second otherwise.
  return c->required ? ZorCost((int) v, 0) : ZorCost(0, (int) v);
}

// Writes Tag(id, required:weight), for example AvoidClashesConstraint(C1, true:1), with "-" for a
// missing id. A verbosity of 0 or less writes nothing, and every positive verbosity writes the
// same text. A negative indent writes neither the leading spaces nor the newline, so the text can
// sit inside another line.
void ZorConstraintDebug(ZOR_CONSTRAINT c, int verbosity, int indent, FILE *fp)
{
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "%s(%s, %s:%d)", ZorConstraintTagShow(ZorConstraintTag(c)),
    c->id != NULL ? c->id : "-", c->required ? "true" : "false", c->weight);
  if( indent >= 0 )
    fprintf(fp, "\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Upcasts and downcasts                                                    */
/*                                                                           */
/*****************************************************************************/

#define ZOR_CASTS(Kind, HANDLE, TAG)                                           \
  ZOR_CONSTRAINT ZorFrom##Kind##Constraint(HANDLE c)                           \
  {                                                                            \
    return reinterpret_cast<ZOR_CONSTRAINT>(c);                                \
  }                                                                            \
  HANDLE ZorTo##Kind##Constraint(ZOR_CONSTRAINT c)                             \
  {                                                                            \
    MAssert(c->tag == TAG, "ZorTo" #Kind "Constraint: downcast failed");       \
    return reinterpret_cast<HANDLE>(c);                                        \
  }

// Each expansion defines one upcast and one checked downcast for a kind. Both are
// reinterpret_casts between handle types, so they work only because each kind's struct begins with
// the common head. The downcast asserts the tag first, so a cast to the wrong kind stops the
// program instead of yielding a misread pointer; the upcast checks nothing.
ZOR_CASTS(AssignResource, ZOR_ASSIGN_RESOURCE_CONSTRAINT,
  ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG)
ZOR_CASTS(AssignTime, ZOR_ASSIGN_TIME_CONSTRAINT,
  ZOR_ASSIGN_TIME_CONSTRAINT_TAG)
ZOR_CASTS(SplitEvents, ZOR_SPLIT_EVENTS_CONSTRAINT,
  ZOR_SPLIT_EVENTS_CONSTRAINT_TAG)
ZOR_CASTS(DistributeSplitEvents, ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT,
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG)
ZOR_CASTS(PreferResources, ZOR_PREFER_RESOURCES_CONSTRAINT,
  ZOR_PREFER_RESOURCES_CONSTRAINT_TAG)
ZOR_CASTS(PreferTimes, ZOR_PREFER_TIMES_CONSTRAINT,
  ZOR_PREFER_TIMES_CONSTRAINT_TAG)
ZOR_CASTS(AvoidSplitAssignments, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT,
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG)
ZOR_CASTS(SpreadEvents, ZOR_SPREAD_EVENTS_CONSTRAINT,
  ZOR_SPREAD_EVENTS_CONSTRAINT_TAG)
ZOR_CASTS(LinkEvents, ZOR_LINK_EVENTS_CONSTRAINT,
  ZOR_LINK_EVENTS_CONSTRAINT_TAG)
ZOR_CASTS(OrderEvents, ZOR_ORDER_EVENTS_CONSTRAINT,
  ZOR_ORDER_EVENTS_CONSTRAINT_TAG)
ZOR_CASTS(AvoidClashes, ZOR_AVOID_CLASHES_CONSTRAINT,
  ZOR_AVOID_CLASHES_CONSTRAINT_TAG)
ZOR_CASTS(AvoidUnavailableTimes, ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT,
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG)
ZOR_CASTS(LimitIdleTimes, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT,
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG)
ZOR_CASTS(ClusterBusyTimes, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT,
  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG)
ZOR_CASTS(LimitBusyTimes, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT,
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG)
ZOR_CASTS(LimitWorkload, ZOR_LIMIT_WORKLOAD_CONSTRAINT,
  ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG)

/*****************************************************************************/
/*                                                                           */
/*  Dispatch by tag                                                          */
/*                                                                           */
/*****************************************************************************/

void ZorConstraintFinalize(ZOR_CONSTRAINT c)
{
  // Runs a kind's own Finalize only for the six kinds that have one; the other ten return at once.
  // A tag outside the 16 kinds falls out of the switch to the assertion.
  switch( c->tag )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
    case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
    case ZOR_ORDER_EVENTS_CONSTRAINT_TAG:
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
    case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
      /* these kinds derive nothing */
      return;
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
      ZorPreferResourcesConstraintFinalize(ZorToPreferResourcesConstraint(c));
      return;
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
      ZorPreferTimesConstraintFinalize(ZorToPreferTimesConstraint(c));
      return;
    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      ZorSpreadEventsConstraintFinalize(ZorToSpreadEventsConstraint(c));
      return;
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      ZorAvoidUnavailableTimesConstraintFinalize(
        ZorToAvoidUnavailableTimesConstraint(c));
      return;
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      ZorLimitIdleTimesConstraintFinalize(ZorToLimitIdleTimesConstraint(c));
      return;
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      ZorLimitBusyTimesConstraintFinalize(ZorToLimitBusyTimesConstraint(c));
      return;
  }
  MAssert(false, "ZorConstraintFinalize internal error");
}

/* The applies-to count and the density count of every kind, by tag. */
static int ZorConstraintCountByTag(ZOR_CONSTRAINT c, bool density)
{
  // Each case downcasts with the checked cast, which cannot fail because the case has already
  // matched the tag. density picks between the kind's two counts, so the 16-way switch is written
  // only once for both public counts.
  switch( c->tag )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
      return density ? ZorAssignResourceConstraintDensityCount(
                         ZorToAssignResourceConstraint(c)) :
                       ZorAssignResourceConstraintAppliesToCount(
                         ZorToAssignResourceConstraint(c));
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
      return density ?
        ZorAssignTimeConstraintDensityCount(ZorToAssignTimeConstraint(c)) :
        ZorAssignTimeConstraintAppliesToCount(ZorToAssignTimeConstraint(c));
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
      return density ?
        ZorSplitEventsConstraintDensityCount(ZorToSplitEventsConstraint(c)) :
        ZorSplitEventsConstraintAppliesToCount(ZorToSplitEventsConstraint(c));
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
      return density ? ZorDistributeSplitEventsConstraintDensityCount(
                         ZorToDistributeSplitEventsConstraint(c)) :
                       ZorDistributeSplitEventsConstraintAppliesToCount(
                         ZorToDistributeSplitEventsConstraint(c));
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
      return density ? ZorPreferResourcesConstraintDensityCount(
                         ZorToPreferResourcesConstraint(c)) :
                       ZorPreferResourcesConstraintAppliesToCount(
                         ZorToPreferResourcesConstraint(c));
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
      return density ?
        ZorPreferTimesConstraintDensityCount(ZorToPreferTimesConstraint(c)) :
        ZorPreferTimesConstraintAppliesToCount(ZorToPreferTimesConstraint(c));
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
      return density ? ZorAvoidSplitAssignmentsConstraintDensityCount(
                         ZorToAvoidSplitAssignmentsConstraint(c)) :
                       ZorAvoidSplitAssignmentsConstraintAppliesToCount(
                         ZorToAvoidSplitAssignmentsConstraint(c));
    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      return density ?
        ZorSpreadEventsConstraintDensityCount(ZorToSpreadEventsConstraint(c)) :
        ZorSpreadEventsConstraintAppliesToCount(ZorToSpreadEventsConstraint(c));
    case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
      return density ?
        ZorLinkEventsConstraintDensityCount(ZorToLinkEventsConstraint(c)) :
        ZorLinkEventsConstraintAppliesToCount(ZorToLinkEventsConstraint(c));
    case ZOR_ORDER_EVENTS_CONSTRAINT_TAG:
      return density ?
        ZorOrderEventsConstraintDensityCount(ZorToOrderEventsConstraint(c)) :
        ZorOrderEventsConstraintAppliesToCount(ZorToOrderEventsConstraint(c));
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return density ?
        ZorAvoidClashesConstraintDensityCount(ZorToAvoidClashesConstraint(c)) :
        ZorAvoidClashesConstraintAppliesToCount(ZorToAvoidClashesConstraint(c));
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return density ? ZorAvoidUnavailableTimesConstraintDensityCount(
                         ZorToAvoidUnavailableTimesConstraint(c)) :
                       ZorAvoidUnavailableTimesConstraintAppliesToCount(
                         ZorToAvoidUnavailableTimesConstraint(c));
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return density ? ZorLimitIdleTimesConstraintDensityCount(
                         ZorToLimitIdleTimesConstraint(c)) :
                       ZorLimitIdleTimesConstraintAppliesToCount(
                         ZorToLimitIdleTimesConstraint(c));
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return density ? ZorClusterBusyTimesConstraintDensityCount(
                         ZorToClusterBusyTimesConstraint(c)) :
                       ZorClusterBusyTimesConstraintAppliesToCount(
                         ZorToClusterBusyTimesConstraint(c));
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return density ? ZorLimitBusyTimesConstraintDensityCount(
                         ZorToLimitBusyTimesConstraint(c)) :
                       ZorLimitBusyTimesConstraintAppliesToCount(
                         ZorToLimitBusyTimesConstraint(c));
    case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
      return density ? ZorLimitWorkloadConstraintDensityCount(
                         ZorToLimitWorkloadConstraint(c)) :
                       ZorLimitWorkloadConstraintAppliesToCount(
                         ZorToLimitWorkloadConstraint(c));
  }
  // Reached only for a tag outside the 16 kinds; the message names whichever public function was
  // called.
  MAssert(false,
    density ? "ZorConstraintDensityCount internal error" :
              "ZorConstraintAppliesToCount internal error");
  return 0; /* not reached */
}

int ZorConstraintDensityCount(ZOR_CONSTRAINT c)
{
  // Selects the density half of ZorConstraintCountByTag.
  return ZorConstraintCountByTag(c, true);
}

int ZorConstraintAppliesToCount(ZOR_CONSTRAINT c)
{
  // Selects the applies-to half of ZorConstraintCountByTag.
  return ZorConstraintCountByTag(c, false);
}

static bool ZorConstraintKindMakeFromYat(zor_constraint_tag tag, YatElt elt,
  ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  // Maps a tag to its kind's reader. When a reader returns false it must have recorded an error in
  // *ke, which the caller asserts.
  switch( tag )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
      return ZorAssignResourceConstraintMakeFromYat(elt, ins, ke);
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
      return ZorAssignTimeConstraintMakeFromYat(elt, ins, ke);
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
      return ZorSplitEventsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
      return ZorDistributeSplitEventsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
      return ZorPreferResourcesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
      return ZorPreferTimesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
      return ZorAvoidSplitAssignmentsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      return ZorSpreadEventsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
      return ZorLinkEventsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_ORDER_EVENTS_CONSTRAINT_TAG:
      return ZorOrderEventsConstraintMakeFromYat(elt, ins, ke);
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      return ZorAvoidClashesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      return ZorAvoidUnavailableTimesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      return ZorLimitIdleTimesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorClusterBusyTimesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      return ZorLimitBusyTimesConstraintMakeFromYat(elt, ins, ke);
    case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
      return ZorLimitWorkloadConstraintMakeFromYat(elt, ins, ke);
  }
  MAssert(false, "ZorConstraintMakeFromYat: unexpected tag (internal error)");
  return false; /* not reached */
}

bool ZorConstraintMakeFromYat(YatElt elt, ZOR_INSTANCE ins, YatErrorRecord *ke)
{
  // The element's own label chooses the kind, so an element whose label is not one of the 16
  // constraint labels stops inside ZorStringToConstraintTag.
  zor_constraint_tag tag = ZorStringToConstraintTag(YatLabel(elt));
  *ke = NULL;
  // *ke was cleared just above, so after a false return the assertion can tell whether the kind's
  // reader recorded an error. Any false return without one is treated as an internal error that
  // names the kind.
  if( ZorConstraintKindMakeFromYat(tag, elt, ins, ke) )
    return true;
  MAssert(*ke != NULL, "ZorConstraintMakeFromYat internal error 2 (%s)",
    ZorConstraintTagShow(tag));
  return false;
}

void ZorConstraintWrite(ZOR_CONSTRAINT c, YatFile kf)
{
  // One case per kind, each passing the downcast constraint and the output file to that kind's
  // writer. An unknown tag falls through to the assertion.
  switch( c->tag )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
      ZorAssignResourceConstraintWrite(ZorToAssignResourceConstraint(c), kf);
      return;
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
      ZorAssignTimeConstraintWrite(ZorToAssignTimeConstraint(c), kf);
      return;
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
      ZorSplitEventsConstraintWrite(ZorToSplitEventsConstraint(c), kf);
      return;
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
      ZorDistributeSplitEventsConstraintWrite(
        ZorToDistributeSplitEventsConstraint(c), kf);
      return;
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
      ZorPreferResourcesConstraintWrite(ZorToPreferResourcesConstraint(c), kf);
      return;
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
      ZorPreferTimesConstraintWrite(ZorToPreferTimesConstraint(c), kf);
      return;
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
      ZorAvoidSplitAssignmentsConstraintWrite(
        ZorToAvoidSplitAssignmentsConstraint(c), kf);
      return;
    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
      ZorSpreadEventsConstraintWrite(ZorToSpreadEventsConstraint(c), kf);
      return;
    case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
      ZorLinkEventsConstraintWrite(ZorToLinkEventsConstraint(c), kf);
      return;
    case ZOR_ORDER_EVENTS_CONSTRAINT_TAG:
      ZorOrderEventsConstraintWrite(ZorToOrderEventsConstraint(c), kf);
      return;
    case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
      ZorAvoidClashesConstraintWrite(ZorToAvoidClashesConstraint(c), kf);
      return;
    case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
      ZorAvoidUnavailableTimesConstraintWrite(
        ZorToAvoidUnavailableTimesConstraint(c), kf);
      return;
    case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
      ZorLimitIdleTimesConstraintWrite(ZorToLimitIdleTimesConstraint(c), kf);
      return;
    case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
      ZorClusterBusyTimesConstraintWrite(ZorToClusterBusyTimesConstraint(c),
        kf);
      return;
    case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
      ZorLimitBusyTimesConstraintWrite(ZorToLimitBusyTimesConstraint(c), kf);
      return;
    case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
      ZorLimitWorkloadConstraintWrite(ZorToLimitWorkloadConstraint(c), kf);
      return;
  }
  MAssert(false, "ZorConstraintWrite: unknown tag (internal error)");
}

/*****************************************************************************/
/*                                                                           */
/*  Reading the common children                                              */
/*                                                                           */
/*****************************************************************************/

/* the integer of child, which must be a whole int */
static bool ReadWholeInt(YatElt parent, YatElt child, int *res,
  YatErrorRecord *ke)
{
  // YatText gives NULL for a child with no text, and that case gets the same message as malformed
  // text.
  const char *text = YatText(child);
  char *end;
  long val;
  if( text == NULL )
    return YatError(ke, YatLineNum(child), YatColNum(child),
      "child <%s> of <%s> does not have integer value", YatLabel(child),
      YatLabel(parent));
  // errno must be cleared before strtol, because strtol sets it only on overflow, and a leftover
  // value from an earlier call would reject a good number.
  errno = 0;
  // strtol skips leading whitespace itself and leaves end at the first character it did not use.
  val = strtol(text, &end, 10);
  // Trailing whitespace is skipped as well, so text such as " 42\n" reads as 42, while "42x" or "4
  // 2" is refused by the *end test below.
  while( *end == ' ' || *end == '\t' || *end == '\n' || *end == '\r' )
    end++;
  // end == text catches empty or non-numeric text such as "" or "abc". The INT_MIN/INT_MAX test
  // matters where long is wider than int: for example, "3000000000" fits a 64-bit long but is
  // refused here.
  if( errno != 0 || end == text || *end != '\0' || val < INT_MIN ||
    val > INT_MAX )
    return YatError(ke, YatLineNum(child), YatColNum(child),
      "child <%s> of <%s> does not have integer value", YatLabel(child),
      YatLabel(parent));
  *res = (int) val;
  return true;
}

bool ZorConstraintReadAnyInt(YatElt parent, YatElt child, int *res,
  YatErrorRecord *ke)
{
  // Accepts any value in int range, with no ZOR_MAX_LIMIT bound, for children whose range the kind
  // checks itself.
  return ReadWholeInt(parent, child, res, ke);
}

bool ZorConstraintReadInt(YatElt parent, YatElt child, int *res,
  YatErrorRecord *ke)
{
  if( !ReadWholeInt(parent, child, res, ke) )
    return false;
  // Holds the value to [-ZOR_MAX_LIMIT, ZOR_MAX_LIMIT] after the int-range read. A value one past
  // either end gets its own too-large or too-small message giving the bound.
  if( *res > ZOR_MAX_LIMIT )
    return YatError(ke, YatLineNum(child), YatColNum(child),
      "in <%s>, <%s> %d is too large (maximum is %d)", YatLabel(parent),
      YatLabel(child), *res, ZOR_MAX_LIMIT);
  if( *res < -ZOR_MAX_LIMIT )
    return YatError(ke, YatLineNum(child), YatColNum(child),
      "in <%s>, <%s> %d is too small (minimum is %d)", YatLabel(parent),
      YatLabel(child), *res, -ZOR_MAX_LIMIT);
  return true;
}

bool ZorConstraintReadIntChild(YatElt parent, const char *label, int *res,
  YatErrorRecord *ke)
{
  YatElt child;
  // A missing child is treated as an internal error, not as bad input, so elt must already have
  // been checked against a pattern that requires label. The lookup that sets child runs inside
  // this MAssert call.
  MAssert(YatContainsChild(parent, label, &child),
    "ZorConstraintReadIntChild internal error (no <%s>)", label);
  return ZorConstraintReadInt(parent, child, res, ke);
}

bool ZorConstraintCheckYat(YatElt elt, char **id, char **name, bool *required,
  int *weight, zor_cost_function *cost_function, YatErrorRecord *ke)
{
  // The head children are read by position: 0 is Name, 1 is Required, 2 is Weight and 3 is
  // CostFunction, with attribute 0 as the Id. The positions are used unchecked, so elt must
  // already match its kind's pattern.
  YatElt required_elt = YatChild(elt, 1);
  YatElt weight_elt = YatChild(elt, 2);
  YatElt cf_elt = YatChild(elt, 3);
  const char *text;

  /* Required */
  text = YatText(required_elt);
  // Only the exact words true and false are accepted. Any other text, such as True or 1, and a
  // missing text are all errors at the Required child's position.
  if( text != NULL && strcmp(text, "true") == 0 )
    *required = true;
  else if( text != NULL && strcmp(text, "false") == 0 )
    *required = false;
  else
    return YatError(ke, YatLineNum(required_elt), YatColNum(required_elt),
      "<Required> is neither true nor false");

  /* Weight */
  if( !ReadWholeInt(elt, weight_elt, weight, ke) )
    return false;
  // A weight of 0 is allowed and makes every deviation cost 0, while 1001 and above are refused.
  // Because the weight goes through ReadWholeInt rather than ZorConstraintReadInt, ZOR_MAX_LIMIT
  // does not apply to it.
  if( *weight < 0 )
    return YatError(ke, YatLineNum(weight_elt), YatColNum(weight_elt),
      "<Weight> is negative");
  if( *weight > 1000 )
    return YatError(ke, YatLineNum(weight_elt), YatColNum(weight_elt),
      "<Weight> is too large (maximum is 1000)");

  /* CostFunction */
  text = YatText(cf_elt);
  // A missing CostFunction text becomes the empty string, which matches no name and so gets the
  // unknown-value message rather than a NULL strcmp.
  if( text == NULL )
    text = "";
  // The older names SumSteps, StepSum, Sum, SumSquares and SquareSum are recognised only so they
  // get a clearer message than the unknown-value one. Only Step, Linear and Quadratic set
  // *cost_function.
  if( strcmp(text, "SumSteps") == 0 || strcmp(text, "StepSum") == 0 )
    return YatError(ke, YatLineNum(cf_elt), YatColNum(cf_elt),
      "<CostFunction> has obsolete value \"%s\"", text);
  else if( strcmp(text, "Step") == 0 )
    *cost_function = ZOR_STEP_COST_FUNCTION;
  else if( strcmp(text, "Sum") == 0 )
    return YatError(ke, YatLineNum(cf_elt), YatColNum(cf_elt),
      "<CostFunction> has obsolete value \"%s\"", text);
  else if( strcmp(text, "Linear") == 0 )
    *cost_function = ZOR_LINEAR_COST_FUNCTION;
  else if( strcmp(text, "SumSquares") == 0 || strcmp(text, "SquareSum") == 0 )
    return YatError(ke, YatLineNum(cf_elt), YatColNum(cf_elt),
      "<CostFunction> has obsolete value \"%s\"", text);
  else if( strcmp(text, "Quadratic") == 0 )
    *cost_function = ZOR_QUADRATIC_COST_FUNCTION;
  else
    return YatError(ke, YatLineNum(cf_elt), YatColNum(cf_elt),
      "<CostFunction> has unknown value \"%s\"", text);

  /* the strings are taken over only once nothing can fail, so that a
     refused element leaves nothing behind */
  *id = YatExtractAttributeValue(elt, 0);
  *name = YatExtractText(YatChild(elt, 0));
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  The applies-to readers                                                   */
/*                                                                           */
/*****************************************************************************/

/* Looks for the child of elt labelled label and checks it against
   pattern; *list is NULL (and the result true) when there is none. */
static bool ZorConstraintListChild(YatElt elt, const char *label,
  const char *pattern, YatElt *list, YatErrorRecord *ke)
{
  // A missing list is not an error. The callers' loops test list != NULL and simply add nothing.
  if( !YatContainsChild(elt, label, list) )
  {
    *list = NULL;
    return true;
  }
  // A list that is present is checked against pattern, and the check's result becomes the result
  // here.
  return YatCheck(*list, pattern, ke);
}

/* Checks reference element ref against "Reference" and gives its value. */
static bool ZorConstraintRefCheck(YatElt ref, const char **val,
  YatErrorRecord *ke)
{
  // Attribute 0 is read only after ref passes the "Reference" check, so val is the Id being
  // referred to.
  if( !YatCheck(ref, "Reference", ke) )
    return false;
  *val = YatAttributeValue(ref, 0);
  return true;
}

// Reports an error at ref's position and, like YatError, serves as a return value, as in return
// ZorRefError(...).
#define ZorRefError(ref, ke, ...)                                              \
  YatError(ke, YatLineNum(ref), YatColNum(ref), __VA_ARGS__)

bool ZorConstraintAddTimeGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_TIME_GROUP tg;
  int i;
  // The steps are: find the TimeGroups child, check each Reference, look its Id up in the
  // instance, then hand the group to the kind. The first bad entry ends the read with an error,
  // and the groups before it stay added.
  if( !ZorConstraintListChild(elt, "TimeGroups", ": *TimeGroup", &list, ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveTimeGroup(c->instance, val, &tg) )
      return ZorRefError(ref, ke, "<TimeGroup> Reference \"%s\" unknown", val);
    // Only five kinds take time groups. Calling this for any other kind is a programming error,
    // caught by the default case.
    switch( c->tag )
    {
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        ZorPreferTimesConstraintAddTimeGroup(ZorToPreferTimesConstraint(c), tg);
        break;
      case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
        ZorAvoidUnavailableTimesConstraintAddTimeGroup(
          ZorToAvoidUnavailableTimesConstraint(c), tg);
        break;
      case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
        // Limit idle times accepts only compact time groups, so a non-compact group is refused at
        // read time with its Id in the message.
        if( !ZorTimeGroupIsCompact(tg) )
          return ZorRefError(ref, ke, "<TimeGroup> \"%s\" not compact", val);
        ZorLimitIdleTimesConstraintAddTimeGroup(
          ZorToLimitIdleTimesConstraint(c), tg);
        break;
      case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
        ZorClusterBusyTimesConstraintAddTimeGroup(
          ZorToClusterBusyTimesConstraint(c), tg);
        break;
      case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
        ZorLimitBusyTimesConstraintAddTimeGroup(
          ZorToLimitBusyTimesConstraint(c), tg);
        break;
      default:
        MAssert(false, "ZorConstraintAddTimeGroup internal error");
    }
  }
  return true;
}

bool ZorConstraintAddTimesFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_TIME t;
  int i;
  // Follows the same steps as ZorConstraintAddTimeGroupsFromYat for single times. Only Prefer
  // times and Avoid unavailable times accept them.
  if( !ZorConstraintListChild(elt, "Times", ": *Time", &list, ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveTime(c->instance, val, &t) )
      return ZorRefError(ref, ke, "<Time> Reference \"%s\" unknown", val);
    switch( c->tag )
    {
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        ZorPreferTimesConstraintAddTime(ZorToPreferTimesConstraint(c), t);
        break;
      case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
        ZorAvoidUnavailableTimesConstraintAddTime(
          ZorToAvoidUnavailableTimesConstraint(c), t);
        break;
      default:
        MAssert(false, "ZorConstraintAddTime internal error");
    }
  }
  return true;
}

bool ZorConstraintAddResourceGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_RESOURCE_GROUP rg;
  int i;
  // Follows the same steps for resource groups, which seven kinds accept.
  if( !ZorConstraintListChild(elt, "ResourceGroups", ": *ResourceGroup", &list,
        ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveResourceGroup(c->instance, val, &rg) )
      return ZorRefError(ref, ke, "<ResourceGroup> Reference \"%s\" unknown",
        val);
    switch( c->tag )
    {
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
        // The Prefer resources adder can refuse a group, and its false return becomes an input
        // error naming the group. The other adders' results are not checked here.
        if( !ZorPreferResourcesConstraintAddResourceGroup(
              ZorToPreferResourcesConstraint(c), rg) )
          return ZorRefError(ref, ke,
            "<ResourceGroup> \"%s\" has inconsistent <ResourceType>", val);
        break;
      case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
        ZorAvoidClashesConstraintAddResourceGroup(
          ZorToAvoidClashesConstraint(c), rg);
        break;
      case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
        ZorAvoidUnavailableTimesConstraintAddResourceGroup(
          ZorToAvoidUnavailableTimesConstraint(c), rg);
        break;
      case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
        ZorLimitIdleTimesConstraintAddResourceGroup(
          ZorToLimitIdleTimesConstraint(c), rg);
        break;
      case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
        ZorClusterBusyTimesConstraintAddResourceGroup(
          ZorToClusterBusyTimesConstraint(c), rg);
        break;
      case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
        ZorLimitBusyTimesConstraintAddResourceGroup(
          ZorToLimitBusyTimesConstraint(c), rg);
        break;
      case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
        ZorLimitWorkloadConstraintAddResourceGroup(
          ZorToLimitWorkloadConstraint(c), rg);
        break;
      default:
        MAssert(false, "ZorConstraintAddResourceGroup internal error");
    }
  }
  return true;
}

bool ZorConstraintCheckLimitsYat(YatElt elt, char **id, char **name,
  bool *required, int *weight, zor_cost_function *cf, int *minimum,
  int *maximum, YatErrorRecord *ke)
{
  // Minimum and Maximum are read before the common head, and && stops at the first failure.
  // ZorConstraintCheckYat comes last, so the Id and Name strings are taken only when both limits
  // are good.
  return ZorConstraintReadIntChild(elt, "Minimum", minimum, ke) &&
    ZorConstraintReadIntChild(elt, "Maximum", maximum, ke) &&
    ZorConstraintCheckYat(elt, id, name, required, weight, cf, ke);
}

bool ZorConstraintReadResourceAppliesTo(ZOR_CONSTRAINT c, YatElt elt,
  const char *label, const MArray(ZOR_RESOURCE_GROUP) & resource_groups,
  const MArray(ZOR_RESOURCE) & resources, YatErrorRecord *ke)
{
  // Child 4 is AppliesTo. It is checked against a pattern naming a ResourceGroups list and a
  // Resources list, and each list is then read by its own adder.
  YatElt applies_to = YatChild(elt, 4);
  int i, count;
  if( !YatCheck(applies_to, ": +ResourceGroups +Resources", ke) ||
    !ZorConstraintAddResourceGroupsFromYat(c, applies_to, ke) ||
    !ZorConstraintAddResourcesFromYat(c, applies_to, ke) )
    return false;
  // resource_groups and resources are read after the two adders run, so they must be the kind's
  // arrays that those adders fill. The count adds group sizes and single resources without
  // removing duplicates; for example, a group of 3 plus 2 listed resources gives 5 even if the 2
  // are also in the group. Only a total of 0 is refused.
  count = MArraySize(resources);
  for( i = 0; i < MArraySize(resource_groups); i++ )
    count += ZorResourceGroupResourceCount(MArrayGet(resource_groups, i));
  if( count == 0 )
    return YatError(ke, YatLineNum(elt), YatColNum(elt),
      "<%s> applies to 0 resources", label);
  return true;
}

// Follows the same steps as the resource group reader for single resources. It is defined after
// ZorConstraintReadResourceAppliesTo, which calls it, so that call depends on the declaration in
// the included header.
bool ZorConstraintAddResourcesFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_RESOURCE r;
  int i;
  if( !ZorConstraintListChild(elt, "Resources", ": *Resource", &list, ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveResource(c->instance, val, &r) )
      return ZorRefError(ref, ke, "<Resource> Reference \"%s\" unknown", val);
    switch( c->tag )
    {
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
        // As with groups, only the Prefer resources adder can refuse, and its refusal becomes an
        // error naming the resource.
        if( !ZorPreferResourcesConstraintAddResource(
              ZorToPreferResourcesConstraint(c), r) )
          return ZorRefError(ref, ke,
            "<Resource> \"%s\" has inconsistent <ResourceType>", val);
        break;
      case ZOR_AVOID_CLASHES_CONSTRAINT_TAG:
        ZorAvoidClashesConstraintAddResource(ZorToAvoidClashesConstraint(c), r);
        break;
      case ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG:
        ZorAvoidUnavailableTimesConstraintAddResource(
          ZorToAvoidUnavailableTimesConstraint(c), r);
        break;
      case ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG:
        ZorLimitIdleTimesConstraintAddResource(ZorToLimitIdleTimesConstraint(c),
          r);
        break;
      case ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG:
        ZorClusterBusyTimesConstraintAddResource(
          ZorToClusterBusyTimesConstraint(c), r);
        break;
      case ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG:
        ZorLimitBusyTimesConstraintAddResource(ZorToLimitBusyTimesConstraint(c),
          r);
        break;
      case ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG:
        ZorLimitWorkloadConstraintAddResource(ZorToLimitWorkloadConstraint(c),
          r);
        break;
      default:
        MAssert(false, "ZorConstraintAddResource internal error");
    }
  }
  return true;
}

static const char *ZorConstraintEventIdShow(ZOR_EVENT e)
{
  // Falls back to "-" for an event with no Id, so the messages below never pass NULL to a %s.
  return ZorEventId(e) != NULL ? ZorEventId(e) : "-";
}

bool ZorConstraintAddEventGroupsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_EVENT_GROUP eg;
  ZOR_EVENT e;
  int i;
  // Follows the same steps for event groups, which nine kinds accept.
  if( !ZorConstraintListChild(elt, "EventGroups", ": *EventGroup", &list, ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveEventGroup(c->instance, val, &eg) )
      return ZorRefError(ref, ke, "<EventGroup> Reference \"%s\" unknown", val);
    switch( c->tag )
    {
      case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
        ZorAssignResourceConstraintAddEventGroup(
          ZorToAssignResourceConstraint(c), eg);
        break;
      case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
        ZorAssignTimeConstraintAddEventGroup(ZorToAssignTimeConstraint(c), eg);
        break;
      case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorSplitEventsConstraintAddEventGroup(ZorToSplitEventsConstraint(c),
          eg);
        break;
      case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorDistributeSplitEventsConstraintAddEventGroup(
          ZorToDistributeSplitEventsConstraint(c), eg);
        break;
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
        // The Prefer resources and Avoid split assignments adders report through e the event that
        // made them refuse the group, and that event's Id goes into the message next to the
        // group's.
        if( !ZorPreferResourcesConstraintAddEventGroup(
              ZorToPreferResourcesConstraint(c), eg, &e) )
          return ZorRefError(ref, ke,
            "<EventGroup> \"%s\" contains event "
            "\"%s\" whose Resource has inconsistent <ResourceType>",
            val, ZorConstraintEventIdShow(e));
        break;
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        ZorPreferTimesConstraintAddEventGroup(ZorToPreferTimesConstraint(c),
          eg);
        break;
      case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
        if( !ZorAvoidSplitAssignmentsConstraintAddEventGroup(
              ZorToAvoidSplitAssignmentsConstraint(c), eg, &e) )
          return ZorRefError(ref, ke,
            "<EventGroup> \"%s\" contains event "
            "\"%s\" without the given role",
            val, ZorConstraintEventIdShow(e));
        break;
      case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
        ZorSpreadEventsConstraintAddEventGroup(ZorToSpreadEventsConstraint(c),
          eg);
        break;
      case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
        ZorLinkEventsConstraintAddEventGroup(ZorToLinkEventsConstraint(c), eg);
        break;
      default:
        MAssert(false, "ZorConstraintAddEventGroup internal error");
    }
  }
  return true;
}

bool ZorConstraintAddEventsFromYat(ZOR_CONSTRAINT c, YatElt elt,
  YatErrorRecord *ke)
{
  YatElt list, ref;
  const char *val;
  ZOR_EVENT e;
  int i;
  // Follows the same steps for single events, which six kinds accept. The Prefer resources adder
  // is again the only one whose refusal is turned into an error.
  if( !ZorConstraintListChild(elt, "Events", ": *Event", &list, ke) )
    return false;
  for( i = 0; list != NULL && i < YatChildCount(list); i++ )
  {
    ref = YatChild(list, i);
    if( !ZorConstraintRefCheck(ref, &val, ke) )
      return false;
    if( !ZorInstanceRetrieveEvent(c->instance, val, &e) )
      return ZorRefError(ref, ke, "<Event> Reference \"%s\" unknown", val);
    switch( c->tag )
    {
      case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
        ZorAssignResourceConstraintAddEvent(ZorToAssignResourceConstraint(c),
          e);
        break;
      case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
        ZorAssignTimeConstraintAddEvent(ZorToAssignTimeConstraint(c), e);
        break;
      case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorSplitEventsConstraintAddEvent(ZorToSplitEventsConstraint(c), e);
        break;
      case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
        ZorDistributeSplitEventsConstraintAddEvent(
          ZorToDistributeSplitEventsConstraint(c), e);
        break;
      case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
        if( !ZorPreferResourcesConstraintAddEvent(
              ZorToPreferResourcesConstraint(c), e) )
          return ZorRefError(ref, ke,
            "<Event> \"%s\" Resource has inconsistent <ResourceType>", val);
        break;
      case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
        ZorPreferTimesConstraintAddEvent(ZorToPreferTimesConstraint(c), e);
        break;
      default:
        MAssert(false, "ZorConstraintAddEventsFromYat internal error");
    }
  }
  return true;
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

void ZorConstraintWriteCommonFields(ZOR_CONSTRAINT c, YatFile kf)
{
  // Name must be set before writing. The Id in the message falls back to "-" because it may also
  // be missing.
  MAssert(c->name != NULL, "ZorArchiveWrite:  Name missing in constraint %s",
    c->id != NULL ? c->id : "-");
  // The children are written in the order Name, Required, Weight and CostFunction, which are
  // positions 0 to 3, the same positions ZorConstraintCheckYat reads.
  YatEltPlainText(kf, "Name", c->name);
  YatEltPlainText(kf, "Required", c->required ? "true" : "false");
  YatEltFmtText(kf, "Weight", "%d", c->weight);
  YatEltPlainText(kf, "CostFunction",
    ZorCostFunctionShow(ZorConstraintCostFunction(c)));
}

void ZorConstraintWriteBegin(ZOR_CONSTRAINT c, YatFile kf)
{
  // The element label is the tag's unspaced name, the string ZorStringToConstraintTag maps back to
  // the tag when reading.
  const char *label = ZorConstraintTagShow(ZorConstraintTag(c));
  YatBegin(kf, label);
  MAssert(c->id != NULL, "ZorArchiveWrite: Id missing in %s", label);
  // The Id attribute is written right after the begin tag and before any child. Writing requires
  // an Id even though ZorConstraintMakeCheck accepts a NULL one.
  YatAttribute(kf, "Id", c->id);
  ZorConstraintWriteCommonFields(c, kf);
}

void ZorConstraintWriteEnd(ZOR_CONSTRAINT c, YatFile kf)
{
  // Closes with the same label ZorConstraintWriteBegin opened, so a kind's own children go between
  // the two calls.
  YatEnd(kf, ZorConstraintTagShow(ZorConstraintTag(c)));
}

/* One list of references: the list element, then one reference element
   per entity, each holding the entity's Id. */
template <typename T, typename F>
static void ZorConstraintWriteRefs(ZOR_CONSTRAINT c, const MArray(T) & items,
  const char *list_label, const char *ref_label, F id_fn, YatFile kf)
{
  const char *id;
  int i;
  // Writes the list element even when items is empty; the wrappers below decide whether to call
  // this at all.
  YatBegin(kf, list_label);
  for( i = 0; i < MArraySize(items); i++ )
  {
    // id_fn turns one entity into its Id; the wrappers pass accessor pointers such as &ZorEventId.
    id = id_fn(MArrayGet(items, i));
    MAssert(id != NULL,
      "ZorArchiveWrite:  Id missing in %s referenced from %s %s", ref_label,
      ZorConstraintTagShow(ZorConstraintTag(c)), c->id);
    // Each entity becomes one element labelled ref_label with a Reference attribute, the form
    // ZorConstraintRefCheck reads back.
    YatEltAttribute(kf, ref_label, "Reference", id);
  }
  YatEnd(kf, list_label);
}

void ZorConstraintWriteEventGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_EVENT_GROUP) & egs, YatFile kf)
{
  // An empty list is left out entirely rather than written as an empty element, and the readers
  // treat an absent list as empty.
  if( MArraySize(egs) > 0 )
    ZorConstraintWriteRefs(c, egs, "EventGroups", "EventGroup",
      &ZorEventGroupId, kf);
}

void ZorConstraintWriteEvents(ZOR_CONSTRAINT c, const MArray(ZOR_EVENT) & es,
  YatFile kf)
{
  // Like the event group writer, an empty array writes nothing.
  if( MArraySize(es) > 0 )
    ZorConstraintWriteRefs(c, es, "Events", "Event", &ZorEventId, kf);
}

void ZorConstraintWriteResourceGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE_GROUP) & rgs, YatFile kf)
{
  if( MArraySize(rgs) > 0 )
    ZorConstraintWriteRefs(c, rgs, "ResourceGroups", "ResourceGroup",
      &ZorResourceGroupId, kf);
}

void ZorConstraintWriteResources(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE) & rs, YatFile kf)
{
  if( MArraySize(rs) > 0 )
    ZorConstraintWriteRefs(c, rs, "Resources", "Resource", &ZorResourceId, kf);
}

void ZorConstraintWriteResourceAppliesTo(ZOR_CONSTRAINT c,
  const MArray(ZOR_RESOURCE_GROUP) & resource_groups,
  const MArray(ZOR_RESOURCE) & resources, YatFile kf)
{
  // AppliesTo is written even when both arrays are empty, in which case it has no children;
  // reading that back gives the applies-to-0-resources error.
  YatBegin(kf, "AppliesTo");
  ZorConstraintWriteResourceGroups(c, resource_groups, kf);
  ZorConstraintWriteResources(c, resources, kf);
  YatEnd(kf, "AppliesTo");
}

void ZorConstraintWriteTimeGroups(ZOR_CONSTRAINT c,
  const MArray(ZOR_TIME_GROUP) & tgs, bool always, YatFile kf)
{
  // always forces the TimeGroups element even when tgs is empty. Otherwise an empty list is left
  // out, as in the other writers.
  if( always || MArraySize(tgs) > 0 )
    ZorConstraintWriteRefs(c, tgs, "TimeGroups", "TimeGroup", &ZorTimeGroupId,
      kf);
}

void ZorConstraintWriteTimes(ZOR_CONSTRAINT c, const MArray(ZOR_TIME) & ts,
  YatFile kf)
{
  // Like the others, an empty array writes nothing.
  if( MArraySize(ts) > 0 )
    ZorConstraintWriteRefs(c, ts, "Times", "Time", &ZorTimeId, kf);
}

/*****************************************************************************/
/*                                                                           */
/*  Derived time groups                                                      */
/*                                                                           */
/*****************************************************************************/

ZOR_TIME_GROUP ZorConstraintDerivedTimeGroup(ZOR_INSTANCE ins,
  const MArray(ZOR_TIME_GROUP) & tgs, const MArray(ZOR_TIME) & ts)
{
  ZOR_TIME_GROUP res;
  int i;
  // Makes a derived, ordinary time group with no Id and an empty set, to be filled through the
  // internal adders below.
  res = ZorTimeGroupMakeInternal(ins, ZOR_TIME_GROUP_TYPE_DERIVED, NULL,
    ZOR_TIME_GROUP_KIND_ORDINARY, NULL, NULL, LSetNew());
  // Every group in tgs is merged first, then every single time in ts is added, so the result holds
  // the union of both arrays; both empty give an empty group.
  for( i = 0; i < MArraySize(tgs); i++ )
    ZorTimeGroupUnionInternal(res, MArrayGet(tgs, i));
  for( i = 0; i < MArraySize(ts); i++ )
    ZorTimeGroupAddTimeInternal(res, MArrayGet(ts, i));
  // Finalize runs only once every member is in, so anything it derives sees the full union; the
  // arguments are passed as they stand.
  ZorTimeGroupFinalize(res, NULL, NULL, -1);
  return res;
}

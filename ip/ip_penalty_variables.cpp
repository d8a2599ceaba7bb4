/*
 * ip_penalty_variables.cpp - the deviation variables of the constraint
 * kinds: a slack per point where a constraint applies, with what its cost
 * function needs beside it.
 *
 * All seventeen families run one routine.  A family is its constraint
 * kind, its label (2, 3, 4a, ...), its four module vectors and its point
 * walk, which lists the points of one constraint in the order they are
 * visited.  The routine keeps the constraints of the kind that pass the
 * phase gate and applies the per-point step to every point the walk
 * lists.  Points are not de-duplicated: a point reached twice gets its
 * variables twice, under the same names; the rows need only one of them.
 */
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

// A constraint counts in the current phase only when its required flag differs from the global
// feasible flag. For example, with feasible true, only the non-required constraints get deviation
// variables, and with it false only the required ones do.
bool phaseCounts(ZOR_CONSTRAINT c)
{
  return ZorConstraintRequired(c) != feasible;
}

namespace {

// Appends the group's resources in group order, after whatever the vector already holds; it never
// removes duplicates.
void AddGroupResources(ZOR_RESOURCE_GROUP rg, std::vector<ZOR_RESOURCE> *res)
{
  for( int i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    res->push_back(ZorResourceGroupResource(rg, i));
}

} // namespace

// Expands to one switch case that fills groups and direct. It relies on the locals c, i, groups
// and direct of the function it is expanded in, so it works only inside constraintResources.
#define IP_RESOURCE_CASE(TAG, Kind)                                            \
  case TAG:                                                                    \
  {                                                                            \
    auto kc = ZorTo##Kind##Constraint(c);                                      \
    for( i = 0; i < Zor##Kind##ConstraintResourceGroupCount(kc); i++ )         \
      AddGroupResources(Zor##Kind##ConstraintResourceGroup(kc, i), &groups);   \
    for( i = 0; i < Zor##Kind##ConstraintResourceCount(kc); i++ )              \
      direct.push_back(Zor##Kind##ConstraintResource(kc, i));                  \
    break;                                                                     \
  }

// Lists the resources of a resource constraint of the six kinds below. By default the group
// members come first, then the resources named directly; directFirst reverses this. A resource
// that is both named and in a group appears twice.
std::vector<ZOR_RESOURCE> constraintResources(ZOR_CONSTRAINT c,
  bool directFirst)
{
  std::vector<ZOR_RESOURCE> groups, direct;
  int i;
  switch( ZorConstraintTag(c) )
  {
    IP_RESOURCE_CASE(ZOR_AVOID_CLASHES_CONSTRAINT_TAG, AvoidClashes)
    IP_RESOURCE_CASE(ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG,
      AvoidUnavailableTimes)
    IP_RESOURCE_CASE(ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG, LimitIdleTimes)
    IP_RESOURCE_CASE(ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG, ClusterBusyTimes)
    IP_RESOURCE_CASE(ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, LimitBusyTimes)
    IP_RESOURCE_CASE(ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG, LimitWorkload)
    default:
      // Any other tag is a caller's error; after the assertion, an empty list is returned.
      MAssert(false, "constraintResources: %s has no resource list",
        ZorConstraintTagShow(ZorConstraintTag(c)));
  }
  // first and second are references to the two locals. The second list is appended to the first,
  // and the first is returned by value. With groups {r1,r2} and direct {r3}, false gives r1,r2,r3
  // and true gives r3,r1,r2.
  std::vector<ZOR_RESOURCE> &first = directFirst ? direct : groups;
  std::vector<ZOR_RESOURCE> &second = directFirst ? groups : direct;
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

#undef IP_RESOURCE_CASE

namespace {

/* The points of one constraint, each the list of its fields after the
   constraint's Id. */
typedef std::vector<std::vector<std::string>> PointList;
// A walk appends to points without clearing it, so the caller must clear the list between
// constraints.
typedef void (*PointWalk)(ZOR_CONSTRAINT c, PointList *points);

// tag picks the constraints of a family. label is pasted into the names s<label>, u<label>,
// s<label>i and s<label>o. The four vectors receive the created variables in creation order.
struct DeviationFamily {
  zor_constraint_tag tag;
  const char *label;
  std::vector<mip::Var> *slacks;    /* sK  */
  std::vector<mip::Var> *steps;     /* uK  */
  std::vector<mip::Var> *oneHots;   /* sKi */
  std::vector<mip::Var> *overflows; /* sKo */
  PointWalk walk;
};

/*****************************************************************************/
/*                                                                           */
/*  What the walks visit                                                     */
/*                                                                           */
/*****************************************************************************/

void AddGroupEvents(ZOR_EVENT_GROUP eg, std::vector<ZOR_EVENT> *events)
{
  // Appends the events of a group in group order.
  for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
    events->push_back(ZorEventGroupEvent(eg, i));
}

} // namespace

// Maps a null string to the empty one, so a missing role and an empty role compare equal.
const char *OrEmpty(const char *text)
{
  return text != NULL ? text : "";
}

/* The events of an event constraint: those it names directly, in its
   order, then the events of each of its event groups, in group order. */
std::vector<ZOR_EVENT> constraintEvents(ZOR_CONSTRAINT c)
{
  // Events are not de-duplicated. An event named directly and also in one of the groups is listed
  // twice.
  std::vector<ZOR_EVENT> res;
  int i;
  switch( ZorConstraintTag(c) )
  {
    case ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG:
    {
      ZOR_ASSIGN_RESOURCE_CONSTRAINT ac = ZorToAssignResourceConstraint(c);
      for( i = 0; i < ZorAssignResourceConstraintEventCount(ac); i++ )
        res.push_back(ZorAssignResourceConstraintEvent(ac, i));
      for( i = 0; i < ZorAssignResourceConstraintEventGroupCount(ac); i++ )
        AddGroupEvents(ZorAssignResourceConstraintEventGroup(ac, i), &res);
      break;
    }
    case ZOR_ASSIGN_TIME_CONSTRAINT_TAG:
    {
      ZOR_ASSIGN_TIME_CONSTRAINT ac = ZorToAssignTimeConstraint(c);
      for( i = 0; i < ZorAssignTimeConstraintEventCount(ac); i++ )
        res.push_back(ZorAssignTimeConstraintEvent(ac, i));
      for( i = 0; i < ZorAssignTimeConstraintEventGroupCount(ac); i++ )
        AddGroupEvents(ZorAssignTimeConstraintEventGroup(ac, i), &res);
      break;
    }
    case ZOR_SPLIT_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_SPLIT_EVENTS_CONSTRAINT sc = ZorToSplitEventsConstraint(c);
      for( i = 0; i < ZorSplitEventsConstraintEventCount(sc); i++ )
        res.push_back(ZorSplitEventsConstraintEvent(sc, i));
      for( i = 0; i < ZorSplitEventsConstraintEventGroupCount(sc); i++ )
        AddGroupEvents(ZorSplitEventsConstraintEventGroup(sc, i), &res);
      break;
    }
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dc =
        ZorToDistributeSplitEventsConstraint(c);
      for( i = 0; i < ZorDistributeSplitEventsConstraintEventCount(dc); i++ )
        res.push_back(ZorDistributeSplitEventsConstraintEvent(dc, i));
      for( i = 0; i < ZorDistributeSplitEventsConstraintEventGroupCount(dc);
           i++ )
        AddGroupEvents(ZorDistributeSplitEventsConstraintEventGroup(dc, i),
          &res);
      break;
    }
    case ZOR_PREFER_RESOURCES_CONSTRAINT_TAG:
    {
      ZOR_PREFER_RESOURCES_CONSTRAINT pc = ZorToPreferResourcesConstraint(c);
      for( i = 0; i < ZorPreferResourcesConstraintEventCount(pc); i++ )
        res.push_back(ZorPreferResourcesConstraintEvent(pc, i));
      for( i = 0; i < ZorPreferResourcesConstraintEventGroupCount(pc); i++ )
        AddGroupEvents(ZorPreferResourcesConstraintEventGroup(pc, i), &res);
      break;
    }
    case ZOR_PREFER_TIMES_CONSTRAINT_TAG:
    {
      ZOR_PREFER_TIMES_CONSTRAINT pc = ZorToPreferTimesConstraint(c);
      for( i = 0; i < ZorPreferTimesConstraintEventCount(pc); i++ )
        res.push_back(ZorPreferTimesConstraintEvent(pc, i));
      for( i = 0; i < ZorPreferTimesConstraintEventGroupCount(pc); i++ )
        AddGroupEvents(ZorPreferTimesConstraintEventGroup(pc, i), &res);
      break;
    }
    default:
      // Only the six event-list kinds above are accepted; any other tag fails the assertion.
      MAssert(false, "constraintEvents: %s has no event list",
        ZorConstraintTagShow(ZorConstraintTag(c)));
  }
  return res;
}

/* The event groups of an avoid split assignments, spread events or link
   events constraint, in its order. */
std::vector<ZOR_EVENT_GROUP> constraintEventGroups(ZOR_CONSTRAINT c)
{
  // Groups are returned in the constraint's own order, which fixes the order of the points built
  // from them.
  std::vector<ZOR_EVENT_GROUP> res;
  int i;
  switch( ZorConstraintTag(c) )
  {
    case ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG:
    {
      ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT ac =
        ZorToAvoidSplitAssignmentsConstraint(c);
      for( i = 0; i < ZorAvoidSplitAssignmentsConstraintEventGroupCount(ac);
           i++ )
        res.push_back(ZorAvoidSplitAssignmentsConstraintEventGroup(ac, i));
      break;
    }
    case ZOR_SPREAD_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_SPREAD_EVENTS_CONSTRAINT sc = ZorToSpreadEventsConstraint(c);
      for( i = 0; i < ZorSpreadEventsConstraintEventGroupCount(sc); i++ )
        res.push_back(ZorSpreadEventsConstraintEventGroup(sc, i));
      break;
    }
    case ZOR_LINK_EVENTS_CONSTRAINT_TAG:
    {
      ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
      for( i = 0; i < ZorLinkEventsConstraintEventGroupCount(lc); i++ )
        res.push_back(ZorLinkEventsConstraintEventGroup(lc, i));
      break;
    }
    default:
      // Only the three group kinds above are accepted.
      MAssert(false,
        "constraintEventGroups: %s has no event "
        "groups",
        ZorConstraintTagShow(ZorConstraintTag(c)));
  }
  return res;
}

namespace {

/* The points (event, key) of an assign resource or prefer resources
   constraint: per event, each event resource whose role (empty when it
   has none) is the constraint's, and which, when unpreassignedOnly, has
   no preassigned resource. */
void RolePoints(ZOR_CONSTRAINT c, const char *role, bool unpreassignedOnly,
  PointList *points)
{
  for( ZOR_EVENT e : constraintEvents(c) )
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      // An event resource is skipped unless its role equals the constraint's role. Both sides pass
      // through OrEmpty, so two null roles match.
      if( strcmp(OrEmpty(ZorEventResourceRole(er)), OrEmpty(role)) != 0 )
        continue;
      // Prefer resources passes true here, so event resources that already have a preassigned
      // resource give no point.
      if( unpreassignedOnly && ZorEventResourcePreassignedResource(er) != NULL )
        continue;
      // A point here has two fields: the event Id, then the key returned by eventResourceKey.
      points->push_back({ZorEventId(e), eventResourceKey(er)});
    }
}

/*****************************************************************************/
/*                                                                           */
/*  The point walks                                                          */
/*                                                                           */
/*****************************************************************************/

void EventPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // One point per event, holding only the event Id. A repeated event yields a repeated point.
  for( ZOR_EVENT e : constraintEvents(c) )
    points->push_back({ZorEventId(e)});
}

void AssignResourcePoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Assign resource keeps preassigned event resources as well (false).
  RolePoints(c,
    ZorAssignResourceConstraintRole(ZorToAssignResourceConstraint(c)), false,
    points);
}

void PreferResourcesPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Prefer resources keeps only event resources with no preassigned resource (true).
  RolePoints(c,
    ZorPreferResourcesConstraintRole(ZorToPreferResourcesConstraint(c)), true,
    points);
}

void EventGroupPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // One point per event group, holding its group Id.
  for( ZOR_EVENT_GROUP eg : constraintEventGroups(c) )
    points->push_back({ZorEventGroupId(eg)});
}

/* Per event group, each limited time group of the time spread. */
void SpreadEventsPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // When the constraint has no time spread, ts is null. The inner loop condition then stops at
  // once, so no points are made.
  ZOR_TIME_SPREAD ts =
    ZorSpreadEventsConstraintTimeSpread(ZorToSpreadEventsConstraint(c));
  for( ZOR_EVENT_GROUP eg : constraintEventGroups(c) )
    for( int i = 0; ts != NULL && i < ZorTimeSpreadLimitedTimeGroupCount(ts);
         i++ )
      points->push_back({ZorEventGroupId(eg),
        ZorTimeGroupId(
          ZorLimitedTimeGroupTimeGroup(ZorTimeSpreadLimitedTimeGroup(ts, i)))});
}

/* Per event group, each time of the instance. */
void LinkEventsPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Points are groups times instance times. For example, 2 groups and 40 times give 80 points.
  for( ZOR_EVENT_GROUP eg : constraintEventGroups(c) )
    for( int i = 0; i < ZorInstanceTimeCount(instance); i++ )
      points->push_back(
        {ZorEventGroupId(eg), ZorTimeId(ZorInstanceTime(instance, i))});
}

void OrderEventsPoints(ZOR_CONSTRAINT c, PointList *points)
{
  ZOR_ORDER_EVENTS_CONSTRAINT oc = ZorToOrderEventsConstraint(c);
  // One point per event pair, holding first event then second. The same pair listed twice gives
  // two identical points.
  for( int i = 0; i < ZorOrderEventsConstraintEventPairCount(oc); i++ )
    points->push_back({ZorEventId(ZorOrderEventsConstraintFirstEvent(oc, i)),
      ZorEventId(ZorOrderEventsConstraintSecondEvent(oc, i))});
}

void ResourcePoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Group members first (false), then directly named resources.
  for( ZOR_RESOURCE r : constraintResources(c, false) )
    points->push_back({ZorResourceId(r)});
}

/* Per resource, each time of the instance. */
void AvoidClashesPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Each resource is paired with every instance time. For example, 3 resources and 30 times give
  // 90 points.
  for( ZOR_RESOURCE r : constraintResources(c, false) )
    for( int i = 0; i < ZorInstanceTimeCount(instance); i++ )
      points->push_back(
        {ZorResourceId(r), ZorTimeId(ZorInstanceTime(instance, i))});
}

/* Per resource, each time group of the constraint. */
void LimitBusyTimesPoints(ZOR_CONSTRAINT c, PointList *points)
{
  // Each resource is paired with each of the constraint's time groups, in constraint order.
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lc = ZorToLimitBusyTimesConstraint(c);
  for( ZOR_RESOURCE r : constraintResources(c, false) )
    for( int i = 0; i < ZorLimitBusyTimesConstraintTimeGroupCount(lc); i++ )
      points->push_back({ZorResourceId(r),
        ZorTimeGroupId(ZorLimitBusyTimesConstraintTimeGroup(lc, i))});
}

/*****************************************************************************/
/*                                                                           */
/*  The routine all families share                                           */
/*                                                                           */
/*****************************************************************************/

/* The variables of one point: the slack, then the step indicator or the
   one-hot variables and the overflow, as c's cost function needs. */
void PointStep(mip::Model *model, const DeviationFamily &fam,
  zor_cost_function cf, const std::string &sPrefix,
  std::vector<std::string> *fields, bool relaxed)
{
  // The relaxed build keeps every name and count and only switches the variable types to
  // continuous.
  char integer = relaxed ? mip::CONTINUOUS : mip::INTEGER;
  char binary = relaxed ? mip::CONTINUOUS : mip::BINARY;
  // The slack runs from 0 with no upper bound and has a zero objective coefficient. Its cost
  // reaches the model only through rows built elsewhere that find it by this name.
  fam.slacks->push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0, integer,
    varName(sPrefix, *fields)));
  switch( cf )
  {
    // Step cost adds one indicator per point, named u<label> over the same fields as the slack.
    case ZOR_STEP_COST_FUNCTION:
      fam.steps->push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0, binary,
        varName(std::string("u") + fam.label, *fields)));
      break;
    // Quadratic cost adds one variable per entry of iValues, named s<label>i with the index
    // appended, and one overflow named s<label>o. With 4 entries a point gets 6 variables in all.
    case ZOR_QUADRATIC_COST_FUNCTION:
    {
      std::string iPrefix = sPrefix + "i";
      for( size_t i = 0; i < iValues.size(); i++ )
      {
        // The index is pushed then popped, so fields is back to the point's own fields before the
        // overflow is named.
        fields->push_back(std::to_string(i));
        fam.oneHots->push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0,
          binary, varName(iPrefix, *fields)));
        fields->pop_back();
      }
      fam.overflows->push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0,
        integer, varName(sPrefix + "o", *fields)));
      break;
    }
    // Linear cost needs only the slack. Any cost function not listed also leaves just the slack,
    // since the switch has no default.
    case ZOR_LINEAR_COST_FUNCTION:
      break;
  }
}

/* relaxed: the continuous twin, every variable continuous. */
void DeviationBuild(mip::Model *model, const DeviationFamily &fam, bool relaxed)
{
  // For example, label "11" gives the prefix "s11".
  std::string sPrefix = std::string("s") + fam.label;
  PointList points;
  std::vector<std::string> fields;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    // A constraint is kept only if it has the family's tag and passes the phase gate.
    if( ZorConstraintTag(c) != fam.tag || !phaseCounts(c) )
      continue;
    // Needed because the walks append rather than replace.
    points.clear();
    fam.walk(c, &points);
    for( const std::vector<std::string> &point : points )
    {
      // fields is reset each time to the constraint Id followed by the point. For example,
      // constraint C1 with pair (E1,E2) in family 11 gives {C1,E1,E2}, and the slack is named
      // varName("s11", {C1,E1,E2}).
      fields.assign(1, ZorConstraintId(c));
      fields.insert(fields.end(), point.begin(), point.end());
      PointStep(model, fam, ZorConstraintCostFunction(c), sPrefix, &fields,
        relaxed);
    }
  }
}

// #K turns the family key into its label, so 4a gives "4a" and the vectors s4a, u4a, s4ai and
// s4ao.
#define IP_FAMILY(K, TAG, WALK)                                                \
  const DeviationFamily kFamily##K = {TAG, #K, &s##K, &u##K, &s##K##i,         \
    &s##K##o, WALK};

// 4a and 4b share the split events tag and the same walk. Each split events constraint therefore
// gets two separate sets of variables, one under each label.
IP_FAMILY(2, ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG, AssignResourcePoints)
IP_FAMILY(3, ZOR_ASSIGN_TIME_CONSTRAINT_TAG, EventPoints)
IP_FAMILY(4a, ZOR_SPLIT_EVENTS_CONSTRAINT_TAG, EventPoints)
IP_FAMILY(4b, ZOR_SPLIT_EVENTS_CONSTRAINT_TAG, EventPoints)
IP_FAMILY(5, ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG, EventPoints)
IP_FAMILY(6, ZOR_PREFER_RESOURCES_CONSTRAINT_TAG, PreferResourcesPoints)
IP_FAMILY(7, ZOR_PREFER_TIMES_CONSTRAINT_TAG, EventPoints)
IP_FAMILY(8, ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG, EventGroupPoints)
IP_FAMILY(9, ZOR_SPREAD_EVENTS_CONSTRAINT_TAG, SpreadEventsPoints)
IP_FAMILY(10, ZOR_LINK_EVENTS_CONSTRAINT_TAG, LinkEventsPoints)
IP_FAMILY(11, ZOR_ORDER_EVENTS_CONSTRAINT_TAG, OrderEventsPoints)
IP_FAMILY(12, ZOR_AVOID_CLASHES_CONSTRAINT_TAG, AvoidClashesPoints)
IP_FAMILY(13, ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT_TAG, ResourcePoints)
IP_FAMILY(14, ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG, ResourcePoints)
IP_FAMILY(15, ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT_TAG, ResourcePoints)
IP_FAMILY(16, ZOR_LIMIT_BUSY_TIMES_CONSTRAINT_TAG, LimitBusyTimesPoints)
IP_FAMILY(17, ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG, ResourcePoints)

#undef IP_FAMILY

} // namespace

// Defines the integer builder s<K>Var and its relaxed twin s<K>VarR. A kFamily<K> must exist for
// every key IP_PENALTY_KINDS lists.
#define IP_DEFINE_DEVIATION_BUILDER(K)                                         \
  void s##K##Var(mip::Model *model)                                            \
  {                                                                            \
    DeviationBuild(model, kFamily##K, false);                                  \
  }                                                                            \
  void s##K##VarR(mip::Model *model)                                           \
  {                                                                            \
    DeviationBuild(model, kFamily##K, true);                                   \
  }
// Expands once per key in IP_PENALTY_KINDS, the same list PenaltyConstraint uses to find its link
// row vectors.
IP_PENALTY_KINDS(IP_DEFINE_DEVIATION_BUILDER)
#undef IP_DEFINE_DEVIATION_BUILDER

} // namespace ip

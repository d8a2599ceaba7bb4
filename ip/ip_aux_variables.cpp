/*
 * ip_aux_variables.cpp - the variables the constraint rows need beside
 * the deviations: the avoid-split indicators k, the link-events variables
 * o and l, the order-events positions hlastE and hfirstE2 with the piece
 * choices lastE and firstE2 that make them exact, the idle-time
 * variables, the constraint cost variables f and the arcs of the per-day
 * flow network of idle times.
 *
 * Apart from f these have no phase gate: every constraint of the kind
 * gets them in both phases, but that the link events indicators follow
 * the formulation of link events (linkEventsByIndicators).  Every objective coefficient is 0.  The
 * builders only append; which run, and in which order, is the drivers'
 * business.
 */
#include "ip/ip_i.h"

namespace ip {

namespace {

// Callers loop i over 0 .. time count - 1, so i always names an existing time of the instance.
const char *TimeIdAt(int i)
{
  return ZorTimeId(ZorInstanceTime(instance, i));
}

/* The type of a variable whose integer builder gives it type: the same,
   or continuous in the relaxed twin. */
char TypeOf(char type, bool relaxed)
{
  // Only the type changes; bounds stay as each caller sets them, so a relaxed binary keeps
  // whatever upper bound its builder passed.
  return relaxed ? mip::CONTINUOUS : type;
}

// Lower bound 0, no upper bound, objective 0; integer in the exact model, continuous in the
// relaxed one.
mip::Var AddInteger(mip::Model *model, const std::string &name, bool relaxed)
{
  return model->addVar(0.0, mip::INFINITY_BOUND, 0.0,
    TypeOf(mip::INTEGER, relaxed), name);
}

/* prefix(cid,e,s,t), 0-1, for every subevent s of e and every time t:
   which piece of e, starting when, an order events pair measures from. */
void PieceChoices(mip::Model *model, const char *prefix, const char *cid,
  ZOR_EVENT e, std::vector<mip::Var> *vars, bool relaxed)
{
  // An event whose index lies past the subevent table has no pieces, so it gets no choices; the
  // check guards the indexing below.
  size_t ei = ZorEventIndex(e);
  if( ei >= subevents.size() )
    return;
  // One variable per (piece, time): an event with 2 subevents and 30 times adds 60 variables to
  // *vars.
  for( const std::vector<std::string> &rec : subevents[ei] )
    for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
      vars->push_back(model->addVar(0.0, 1.0, 0.0, TypeOf(mip::BINARY, relaxed),
        varName(prefix, {cid, ZorEventId(e), rec[0], TimeIdAt(ti)})));
}

// One k per avoid split assignments constraint, per event group, per resource of the instance,
// whatever its type; linkWKConstr and avoidSplitAssignmentsConstr look up k(c,g,r) by name for
// every instance resource, so each one must exist.
void BuildK(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT_TAG )
      continue;
    ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT ac =
      ZorToAvoidSplitAssignmentsConstraint(c);
    for( int gi = 0; gi < ZorAvoidSplitAssignmentsConstraintEventGroupCount(ac);
         gi++ )
    {
      const char *gid =
        ZorEventGroupId(ZorAvoidSplitAssignmentsConstraintEventGroup(ac, gi));
      for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
        k.push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0,
          TypeOf(mip::BINARY, relaxed),
          varName("k", {ZorConstraintId(c), gid, resourceIdAt(ri)})));
    }
  }
}

// Only link events constraints formulated by indicators get o: one per event of each group and per
// time, in constraint, group, event, time order.
void BuildO(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !linkEventsByIndicators(c) )
      continue;
    ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
    for( int gi = 0; gi < ZorLinkEventsConstraintEventGroupCount(lc); gi++ )
    {
      ZOR_EVENT_GROUP eg = ZorLinkEventsConstraintEventGroup(lc, gi);
      for( int ei = 0; ei < ZorEventGroupEventCount(eg); ei++ )
      {
        const char *eid = ZorEventId(ZorEventGroupEvent(eg, ei));
        for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
          o.push_back(AddInteger(model,
            varName("o", {ZorConstraintId(c), eid, TimeIdAt(ti)}), relaxed));
      }
    }
  }
}

// Same filter as BuildO, but one l per group and time rather than per event.
void BuildL(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_LINK_EVENTS_CONSTRAINT_TAG ||
      !linkEventsByIndicators(c) )
      continue;
    ZOR_LINK_EVENTS_CONSTRAINT lc = ZorToLinkEventsConstraint(c);
    for( int gi = 0; gi < ZorLinkEventsConstraintEventGroupCount(lc); gi++ )
    {
      const char *gid =
        ZorEventGroupId(ZorLinkEventsConstraintEventGroup(lc, gi));
      for( int ti = 0; ti < ZorInstanceTimeCount(instance); ti++ )
        l.push_back(AddInteger(model,
          varName("l", {ZorConstraintId(c), gid, TimeIdAt(ti)}), relaxed));
    }
  }
}

void BuildHlastEHfirstE2(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_ORDER_EVENTS_CONSTRAINT_TAG )
      continue;
    ZOR_ORDER_EVENTS_CONSTRAINT oc = ZorToOrderEventsConstraint(c);
    for( int j = 0; j < ZorOrderEventsConstraintEventPairCount(oc); j++ )
    {
      ZOR_EVENT e1 = ZorOrderEventsConstraintFirstEvent(oc, j);
      ZOR_EVENT e2 = ZorOrderEventsConstraintSecondEvent(oc, j);
      // Each pair adds one hlastE for its first event and one hfirstE2 for its second, so the two
      // vectors grow in step.
      hlastE.push_back(AddInteger(model,
        varName("hlastE", {ZorConstraintId(c), ZorEventId(e1)}), relaxed));
      hfirstE2.push_back(AddInteger(model,
        varName("hfirstE2", {ZorConstraintId(c), ZorEventId(e2)}), relaxed));
      // Piece choices come only when the pair's maximum separation is below the time count: with
      // 30 times, a pair allowing 30 or more gets no lastE or firstE2.
      if( ZorOrderEventsConstraintMaxSeparation(oc, j) <
        ZorInstanceTimeCount(instance) )
      {
        PieceChoices(model, "lastE", ZorConstraintId(c), e1, &lastE, relaxed);
        PieceChoices(model, "firstE2", ZorConstraintId(c), e2, &firstE2,
          relaxed);
      }
    }
  }
}

// Runs over every resource of the instance, not only the constraint's; the three vectors grow
// together, so index i of each refers to the same (resource, time group).
void BuildHRTG(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG )
      continue;
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc = ZorToLimitIdleTimesConstraint(c);
    for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
      for( int gi = 0; gi < ZorLimitIdleTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        const char *rid = resourceIdAt(ri);
        const char *gid =
          ZorTimeGroupId(ZorLimitIdleTimesConstraintTimeGroup(lc, gi));
        hlastRTG.push_back(
          AddInteger(model, varName("hlastRTG", {rid, gid}), relaxed));
        hfirstRTG.push_back(
          AddInteger(model, varName("hfirstRTG", {rid, gid}), relaxed));
        hRTG.push_back(AddInteger(model, varName("hRTG", {rid, gid}), relaxed));
      }
  }
}

void BuildHRTGT(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_LIMIT_IDLE_TIMES_CONSTRAINT_TAG )
      continue;
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT lc = ZorToLimitIdleTimesConstraint(c);
    // Unlike BuildHRTG, only the constraint's own resources, with one variable per time of each of
    // its time groups.
    for( ZOR_RESOURCE r : constraintResources(c, true) )
      for( int gi = 0; gi < ZorLimitIdleTimesConstraintTimeGroupCount(lc);
           gi++ )
      {
        ZOR_TIME_GROUP tg = ZorLimitIdleTimesConstraintTimeGroup(lc, gi);
        for( int ti = 0; ti < ZorTimeGroupTimeCount(tg); ti++ )
          hRTGT.push_back(model->addVar(0.0, mip::INFINITY_BOUND, 0.0,
            TypeOf(mip::BINARY, relaxed),
            varName("hRTGT",
              {ZorResourceId(r), ZorTimeGroupId(tg),
                ZorTimeId(ZorTimeGroupTime(tg, ti))})));
      }
  }
}

// Constraints of any kind get an f, but only those that phaseCounts accepts; this is the one
// builder here with a phase gate.
void BuildF(mip::Model *model, bool relaxed)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( phaseCounts(c) )
      f.push_back(
        AddInteger(model, varName("f", {ZorConstraintId(c)}), relaxed));
  }
}

/* Adds a 0-1 variable of that name unless the model has one already.  The
   lookup's error is the model's way of saying there is none. */
void AddBinaryIfAbsent(mip::Model *model, const std::string &name,
  std::vector<mip::Var> *vars, bool relaxed)
{
  bool absent = false;
  try
  {
    // Only the layer's SolverError is taken to mean absence; any other exception leaves this
    // function.
    model->getVarByName(name);
  }
  catch( const mip::SolverError & )
  {
    absent = true;
  }
  // BuildHRTGT adds without this check, so running it after BuildNetworkArcs would add a second
  // hRTGT under a name already present.
  if( absent )
    vars->push_back(
      model->addVar(0.0, 1.0, 0.0, TypeOf(mip::BINARY, relaxed), name));
}

// No presence check: the SKIPDAY, INPUT and OUTPUT arc names are made only here, once per resource
// and day or time.
void AddBinary(mip::Model *model, const std::string &name,
  std::vector<mip::Var> *vars, bool relaxed)
{
  vars->push_back(
    model->addVar(0.0, 1.0, 0.0, TypeOf(mip::BINARY, relaxed), name));
}

// Per resource and per Day time group: p and one SKIPDAY arc per day; q and an INPUT and an OUTPUT
// arc per time of the day.
void BuildNetworkArcs(mip::Model *model, bool relaxed)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    const char *rid = resourceIdAt(ri);
    for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
    {
      ZOR_TIME_GROUP day = ZorInstanceTimeGroup(instance, gi);
      if( ZorTimeGroupKind(day) != ZOR_TIME_GROUP_KIND_DAY )
        continue;
      const char *did = ZorTimeGroupId(day);
      // A day with no times still gets its p and SKIPDAY arc, and nothing in the loop below.
      int n = ZorTimeGroupTimeCount(day);
      AddBinaryIfAbsent(model, varName("p", {rid, did}), &p, relaxed);
      AddBinary(model, varName("a", {rid, did, "SKIPDAY"}), &a, relaxed);
      for( int m = 0; m < n; m++ )
      {
        const char *tid = ZorTimeId(ZorTimeGroupTime(day, m));
        AddBinaryIfAbsent(model, varName("q", {rid, tid}), &q, relaxed);
        AddBinary(model, varName("a", {rid, tid, "INPUT"}), &a, relaxed);
        AddBinary(model, varName("a", {rid, tid, "OUTPUT"}), &a, relaxed);
        // Only interior times get hRTGT: a day of 5 times gives them to positions 1 to 3, and a
        // day of 1 or 2 times gives none.
        if( m != 0 && m != n - 1 )
          AddBinaryIfAbsent(model, varName("hRTGT", {rid, did, tid}), &hRTGT,
            relaxed);
      }
    }
  }
}

} // namespace

bool linkEventsByIndicators(ZOR_CONSTRAINT c)
{
  // Indicators are used unless the alternative formulation is configured, and always for a
  // constraint that phaseCounts accepts.
  return config.formAlternativeLE == 0 || phaseCounts(c);
}

// Each builder has an exact entry point and an R twin that makes the same variables, under the
// same names, with continuous type.
void kVar(mip::Model *model)
{
  BuildK(model, false);
}

void kVarR(mip::Model *model)
{
  BuildK(model, true);
}

void oVar(mip::Model *model)
{
  BuildO(model, false);
}

void oVarR(mip::Model *model)
{
  BuildO(model, true);
}

void lVar(mip::Model *model)
{
  BuildL(model, false);
}

void lVarR(mip::Model *model)
{
  BuildL(model, true);
}

void hlastEhfirstE2Var(mip::Model *model)
{
  BuildHlastEHfirstE2(model, false);
}

void hlastEhfirstE2VarR(mip::Model *model)
{
  BuildHlastEHfirstE2(model, true);
}

void hRTGVar(mip::Model *model)
{
  BuildHRTG(model, false);
}

void hRTGVarR(mip::Model *model)
{
  BuildHRTG(model, true);
}

void hRTGTVar(mip::Model *model)
{
  BuildHRTGT(model, false);
}

void hRTGTVarR(mip::Model *model)
{
  BuildHRTGT(model, true);
}

void fVar(mip::Model *model)
{
  BuildF(model, false);
}

void fVarR(mip::Model *model)
{
  BuildF(model, true);
}

// The arc builder adds p, q and hRTGT only where absent, so it can run after builders that already
// made some of them.
void networkArcsVar(mip::Model *model)
{
  BuildNetworkArcs(model, false);
}

// Relaxed arcs keep their 0 to 1 bounds, since AddBinary and AddBinaryIfAbsent set them
// explicitly.
void networkArcsVarR(mip::Model *model)
{
  BuildNetworkArcs(model, true);
}

} // namespace ip

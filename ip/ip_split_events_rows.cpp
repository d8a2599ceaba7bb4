/*
 * ip_split_events_rows.cpp - split events and distribute split events
 * constraints: how many pieces an event is used in, and of which
 * durations.
 *
 * The engine's split events monitor adds an event's shortfall or excess
 * of meets and its number of meets of unwanted duration into one
 * deviation before the cost function applies.  So the amount side prices
 * both: its cost step runs per event on s4a + s4b, and it alone ties the
 * constraint's cost to f(c).  The duration side only writes the rows that
 * make s4b the count of unwanted pieces; its own step and one-hot
 * variables enter no row.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

bool IsKind(ZOR_CONSTRAINT c, const char *kind)
{
  return strcmp(ZorConstraintTagShow(ZorConstraintTag(c)), kind) == 0;
}

/* The sum of u(s) over e's subevents s whose duration passes keep. */
template <typename Keep>
mip::LinExpr UsedPieces(mip::Model *model, ZOR_EVENT e, Keep keep)
{
  mip::LinExpr n;
  for( const std::vector<std::string> &rec : subevents[ZorEventIndex(e)] )
    if( keep(RecordDuration(rec)) )
      n.addTerm(1.0, model->getVarByName(varName("u", {rec[0]})));
  return n;
}

/* The two rows of a point that must hold between lo and hi pieces:
   lo - n against the shortfall, n - hi against the excess. */
std::vector<PenaltyRow> AmountRows(const char *lbPrefix, const char *ubPrefix,
  const char *cid, const char *eid, const mip::LinExpr &n, int lo, int hi,
  std::vector<mip::Constr> *lbRows, std::vector<mip::Constr> *ubRows)
{
  mip::LinExpr below((double) lo), above((double) -hi);
  below -= n;
  above += n;
  return {{varName(lbPrefix, {cid, eid}), below, mip::LESS_EQUAL, lbRows},
    {varName(ubPrefix, {cid, eid}), above, mip::LESS_EQUAL, ubRows}};
}

/* The distribute split events rows of every constraint; with only, just
   at the events (once per such event resource) that have an event
   resource preassigned the resource of Id *only. */
void DistributeRows(mip::Model *model, const std::string *only)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsKind(c, "DistributeSplitEventsConstraint") )
      continue;
    ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dc =
      ZorToDistributeSplitEventsConstraint(c);
    PenaltyConstraint pc(model, "5", c);
    if( !pc.skipped() )
      for( ZOR_EVENT e : constraintEvents(c) )
      {
        int times = 1;
        if( only != NULL )
        {
          times = 0;
          for( int j = 0; j < ZorEventResourceCount(e); j++ )
          {
            ZOR_RESOURCE r =
              ZorEventResourcePreassignedResource(ZorEventResource(e, j));
            if( r != NULL && *only == ZorResourceId(r) )
              times++;
          }
        }
        for( int k = 0; k < times; k++ )
        {
          int t = ZorDistributeSplitEventsConstraintDuration(dc);
          mip::LinExpr n = UsedPieces(model, e, [t](int d) { return d == t; });
          pc.Point({ZorEventId(e)},
            AmountRows("distributeSplitEventsAmmountLB",
              "distributeSplitEventsAmmountUB", ZorConstraintId(c),
              ZorEventId(e), n, ZorDistributeSplitEventsConstraintMinimum(dc),
              ZorDistributeSplitEventsConstraintMaximum(dc),
              &distributeSplitEventsLB, &distributeSplitEventsUB));
        }
      }
    pc.Finish();
  }
}

} // namespace

void splitEventsAmountConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsKind(c, "SplitEventsConstraint") )
      continue;
    ZOR_SPLIT_EVENTS_CONSTRAINT sc = ZorToSplitEventsConstraint(c);
    PenaltyConstraint pc(model, "4a", c);
    if( !pc.skipped() )
      for( ZOR_EVENT e : constraintEvents(c) )
      {
        mip::LinExpr n = UsedPieces(model, e, [](int) { return true; });
        pc.Point({ZorEventId(e)},
          AmountRows("splitEventsAmountLB", "splitEventsAmountUB",
            ZorConstraintId(c), ZorEventId(e), n,
            ZorSplitEventsConstraintMinAmount(sc),
            ZorSplitEventsConstraintMaxAmount(sc), &splitEventsAmountLB,
            &splitEventsAmountUB),
          "4b");
      }
    pc.Finish();
  }
}

void splitEventsDurationConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsKind(c, "SplitEventsConstraint") )
      continue;
    ZOR_SPLIT_EVENTS_CONSTRAINT sc = ZorToSplitEventsConstraint(c);
    PenaltyConstraint pc(model, "4b", c);
    if( pc.skipped() )
      continue;
    for( ZOR_EVENT e : constraintEvents(c) )
    {
      int lo = ZorSplitEventsConstraintMinDuration(sc);
      int hi = ZorSplitEventsConstraintMaxDuration(sc);
      pc.RowsOnly({ZorEventId(e)},
        {{varName("splitEventsDuration", {ZorConstraintId(c), ZorEventId(e)}),
          UsedPieces(model, e, [lo, hi](int d) { return d < lo || d > hi; }),
          mip::EQUAL, &splitEventsDuration}});
    }
    /* no Finish: the amount side's cost link prices this side too */
  }
}

void distributeSplitEventsConstr(mip::Model *model)
{
  DistributeRows(model, NULL);
}

void distributeSplitEventsConstrP(mip::Model *model, std::string resourceId)
{
  DistributeRows(model, &resourceId);
}

} // namespace ip

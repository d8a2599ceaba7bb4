/*
 * ip_order_events_rows.cpp - order events constraints: per event pair
 * (E1, E2), E2 should start at least B and at most A times after E1 ends.
 *
 * hlastE(c,E1) measures the position just after the end of E1's
 * latest-ending piece and hfirstE2(c,E2) the position of E2's earliest
 * start (positions count times from 1), so that their difference is the
 * separation the engine's monitor measures.  The rows from the starts y
 * bound hlastE from below and hfirstE2 from above only, which is all the
 * minimum separation needs: the objective pushes the difference up.  A
 * maximum separation pushes it down, so when it can bind (below the
 * number of times) the pair also chooses the piece that ends last and
 * the piece that starts first (lastE, firstE2, each among the pieces
 * that start) and bounds the positions from the other side by them.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

bool IsOrderEvents(ZOR_CONSTRAINT c)
{
  return strcmp(ZorConstraintTagShow(ZorConstraintTag(c)),
           "OrderEventsConstraint") == 0;
}

/* The side of a pair one builder bounds: the first event's end or the
   second event's start. */
struct Side {
  const char *position;   /* hlastE, hfirstE2                          */
  const char *rowPrefix;  /* linkYHLASTE, linkYHFIRSTE2                */
  const char *choice;     /* lastE, firstE2                            */
  const char *choiceRow;  /* linkLastE, linkFirstE2                    */
  const char *choiceYRow; /* linkLastEY, linkFirstE2Y                  */
  const char *exactRow;   /* linkHLASTEUB, linkHFIRSTE2LB              */
  bool first;             /* the first event's end, else the start     */
  std::vector<mip::Constr> *rows;
};

/* The rows of one side of every pair of every order events constraint. */
void BoundSide(mip::Model *model, const Side &side)
{
  int T = ZorInstanceTimeCount(instance);
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsOrderEvents(c) )
      continue;
    ZOR_ORDER_EVENTS_CONSTRAINT oc = ZorToOrderEventsConstraint(c);
    const char *cid = ZorConstraintId(c);
    for( int j = 0; j < ZorOrderEventsConstraintEventPairCount(oc); j++ )
    {
      ZOR_EVENT e = side.first ? ZorOrderEventsConstraintFirstEvent(oc, j) :
                                 ZorOrderEventsConstraintSecondEvent(oc, j);
      const char *eid = ZorEventId(e);
      mip::Var h = model->getVarByName(varName(side.position, {cid, eid}));
      const std::vector<std::vector<std::string>> &subs =
        subevents[ZorEventIndex(e)];
      for( const std::vector<std::string> &rec : subs )
      {
        double d = (double) RecordDuration(rec);
        for( int ti = 0; ti < T; ti++ )
        {
          const char *tid = ZorTimeId(ZorInstanceTime(instance, ti));
          mip::Var y = model->getVarByName(varName("y", {rec[0], tid}));
          std::string name = varName(side.rowPrefix, {cid, eid, rec[0], tid});
          if( side.first )
            side.rows->push_back(model->addConstr(
              (ti + 1.0) * y + mip::LinExpr(d) <= mip::LinExpr(h), name));
          else
            side.rows->push_back(model->addConstr(mip::LinExpr((double) T) -
                  (T - (ti + 1.0)) * y >=
                mip::LinExpr(h),
              name));
        }
      }

      /* the exact side, where the maximum separation can bind */
      if( ZorOrderEventsConstraintMaxSeparation(oc, j) >= T || subs.empty() )
        continue;
      mip::LinExpr chosen, positions;
      for( const std::vector<std::string> &rec : subs )
      {
        double d = side.first ? (double) RecordDuration(rec) : 0.0;
        for( int ti = 0; ti < T; ti++ )
        {
          const char *tid = ZorTimeId(ZorInstanceTime(instance, ti));
          mip::Var ch =
            model->getVarByName(varName(side.choice, {cid, eid, rec[0], tid}));
          chosen.addTerm(1.0, ch);
          positions.addTerm(ti + 1.0 + d, ch);
        }
      }
      side.rows->push_back(model->addConstr(chosen == mip::LinExpr(1.0),
        varName(side.choiceRow, {cid, eid})));
      for( const std::vector<std::string> &rec : subs )
        for( int ti = 0; ti < T; ti++ )
        {
          const char *tid = ZorTimeId(ZorInstanceTime(instance, ti));
          mip::Var ch =
            model->getVarByName(varName(side.choice, {cid, eid, rec[0], tid}));
          mip::Var y = model->getVarByName(varName("y", {rec[0], tid}));
          side.rows->push_back(
            model->addConstr(mip::LinExpr(ch) <= mip::LinExpr(y),
              varName(side.choiceYRow, {cid, eid, rec[0], tid})));
        }
      std::string exact = varName(side.exactRow, {cid, eid});
      if( side.first )
        side.rows->push_back(
          model->addConstr(mip::LinExpr(h) <= positions, exact));
      else
        side.rows->push_back(
          model->addConstr(mip::LinExpr(h) >= positions, exact));
    }
  }
}

} // namespace

void linkYHLASTEConstr(mip::Model *model)
{
  BoundSide(model,
    {"hlastE", "linkYHLASTE", "lastE", "linkLastE", "linkLastEY",
      "linkHLASTEUB", true, &linkYHLASTE});
}

void linkYHFIRSTE2Constr(mip::Model *model)
{
  BoundSide(model,
    {"hfirstE2", "linkYHFIRSTE2", "firstE2", "linkFirstE2", "linkFirstE2Y",
      "linkHFIRSTE2LB", false, &linkYHFIRSTE2});
}

void orderEventsConstr(mip::Model *model)
{
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( !IsOrderEvents(c) )
      continue;
    ZOR_ORDER_EVENTS_CONSTRAINT oc = ZorToOrderEventsConstraint(c);
    PenaltyConstraint pc(model, "11", c);
    const char *cid = ZorConstraintId(c);
    if( !pc.skipped() )
      for( int j = 0; j < ZorOrderEventsConstraintEventPairCount(oc); j++ )
      {
        const char *e1 = ZorEventId(ZorOrderEventsConstraintFirstEvent(oc, j));
        const char *e2 = ZorEventId(ZorOrderEventsConstraintSecondEvent(oc, j));
        mip::Var hl = model->getVarByName(varName("hlastE", {cid, e1}));
        mip::Var hf = model->getVarByName(varName("hfirstE2", {cid, e2}));
        /* the separation hf - hl */
        mip::LinExpr sep(hf);
        sep.addTerm(-1.0, hl);
        mip::LinExpr below(
          (double) ZorOrderEventsConstraintMinSeparation(oc, j));
        below -= sep;
        mip::LinExpr above(sep);
        above -=
          mip::LinExpr((double) ZorOrderEventsConstraintMaxSeparation(oc, j));
        pc.Point({e1, e2},
          {{varName("orderEventsLB", {cid, e1, e2}), below, mip::LESS_EQUAL,
             &orderEventsLB},
            {varName("orderEventsUB", {cid, e1, e2}), above, mip::LESS_EQUAL,
              &orderEventsUB}});
      }
    pc.Finish();
  }
}

} // namespace ip

/*
 * ip_flow_network_rows.cpp - the per-day flow network of each resource,
 * which gives the busy-day indicator p(r,d) and the idle indicators
 * hRTGT(r,d,t) of every Day time group d their meaning.
 *
 * One unit of flow leaves the day source, either straight to the sink
 * (a(r,d,SKIPDAY): r is free all day) or over p(r,d) to the busy node.
 * From there it enters the chain of the day's times just before r's first
 * busy time (a(r,t,INPUT)), passes each later time over an assignment arc
 * (r busy) or an idle arc hRTGT(r,d,t) (r idle), and leaves for the sink
 * just after r's last busy time (a(r,t,OUTPUT)).  Node N_k stands just
 * before the k-th time of the day, N_n just after its last.  The first
 * and last times have no idle arc, and three row families forbid a busy
 * stretch that ends as it begins, starts with an idle time or ends with
 * one.
 *
 * Two forms differ in the assignment arcs only.  The busy-time form uses
 * q(r,t), one time long; it sees every busy time, whatever made r busy.
 * The start form uses the starts x of the subevents of the events that
 * have an event resource preassigned r, each spanning its duration; it
 * sees nothing else, and forbids two of them to overlap within a day.
 */
#include <stdlib.h>
#include <string.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* One assignment arc of the start form: the start variable's name, the
   position in the day where it starts and its duration. */
struct StartArc {
  std::string name;
  int from, length;
};

/* The start arcs of resource r in a day: every subevent of every event
   with an event resource preassigned r, at every time of the day where
   it starts and from which it ends within the day (at its event's
   preassigned time only, when it has one), once per such event
   resource. */
std::vector<StartArc> StartArcs(ZOR_RESOURCE r, ZOR_TIME_GROUP day)
{
  std::vector<StartArc> res;
  int n = ZorTimeGroupTimeCount(day);
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    ZOR_TIME fixed = ZorEventPreassignedTime(e);
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      ZOR_RESOURCE pre = ZorEventResourcePreassignedResource(er);
      if( pre == NULL || strcmp(ZorResourceId(pre), ZorResourceId(r)) != 0 )
        continue;
      std::string key = eventResourceKey(er);
      if( (size_t) ei >= subevents.size() )
        continue;
      for( const std::vector<std::string> &rec : subevents[ei] )
      {
        int d = RecordDuration(rec);
        for( int k = 0; k + d <= n; k++ )
        {
          ZOR_TIME t = ZorTimeGroupTime(day, k);
          if( fixed != NULL && fixed != t )
            continue;
          res.push_back(
            {varName("x", {rec[0], ZorTimeId(t), key, ZorResourceId(r)}), k,
              d});
        }
      }
    }
  }
  return res;
}

/* The network rows of resource r over every Day of the instance; start
   chooses the start form. */
void NetworkRows(mip::Model *model, ZOR_RESOURCE r, bool start)
{
  const char *rId = ZorResourceId(r);
  auto var = [&](std::string_view prefix,
               std::initializer_list<std::string_view> fields) {
    return model->getVarByName(varName(prefix, fields));
  };
  for( int gi = 0; gi < ZorInstanceTimeGroupCount(instance); gi++ )
  {
    ZOR_TIME_GROUP day = ZorInstanceTimeGroup(instance, gi);
    if( ZorTimeGroupKind(day) != ZOR_TIME_GROUP_KIND_DAY )
      continue;
    const char *dId = ZorTimeGroupId(day);
    int n = ZorTimeGroupTimeCount(day);
    std::vector<std::string> tIds;
    for( int k = 0; k < n; k++ )
      tIds.push_back(ZorTimeId(ZorTimeGroupTime(day, k)));
    std::vector<StartArc> arcs;
    if( start )
      arcs = StartArcs(r, day);

    /* the assignment arcs entering and leaving node N_k */
    auto entering = [&](int k) {
      mip::LinExpr res;
      if( !start )
      {
        if( k >= 1 )
          res.addTerm(1.0, var("q", {rId, tIds[k - 1]}));
      }
      else
        for( const StartArc &arc : arcs )
          if( arc.from + arc.length == k )
            res.addTerm(1.0, model->getVarByName(arc.name));
      return res;
    };
    auto leaving = [&](int k) {
      mip::LinExpr res;
      if( !start )
        res.addTerm(1.0, var("q", {rId, tIds[k]}));
      else
        for( const StartArc &arc : arcs )
          if( arc.from == k )
            res.addTerm(1.0, model->getVarByName(arc.name));
      return res;
    };

    mip::Var pv = var("p", {rId, dId});
    mip::Var skip = var("a", {rId, dId, "SKIPDAY"});
    std::string dayRow = varName("flowConservation", {rId, dId});
    flowConservation.push_back(model->addConstr(
      mip::LinExpr(pv) + mip::LinExpr(skip) == mip::LinExpr(1.0), dayRow));
    for( int k = 0; k < n; k++ )
    {
      const std::string &t = tIds[k];
      mip::Var in = var("a", {rId, t, "INPUT"});
      if( k >= 1 )
        flowConservation.push_back(model->addConstr(mip::LinExpr(in) +
              mip::LinExpr(var("a", {rId, tIds[k - 1], "OUTPUT"})) <=
            mip::LinExpr(1.0),
          varName("flowConservationUnmeaningful1", {rId, t})));
      if( k >= 1 && k <= n - 2 )
        flowConservation.push_back(model->addConstr(mip::LinExpr(in) +
              mip::LinExpr(var("hRTGT", {rId, dId, t})) <=
            mip::LinExpr(1.0),
          varName("flowConservationUnmeaningful2a", {rId, t})));
      if( k >= 2 )
        flowConservation.push_back(model->addConstr(
          mip::LinExpr(var("a", {rId, tIds[k - 1], "OUTPUT"})) +
              mip::LinExpr(var("hRTGT", {rId, dId, tIds[k - 1]})) <=
            mip::LinExpr(1.0),
          varName("flowConservationUnmeaningful2b", {rId, t})));
      if( k == n - 1 )
        flowConservation.push_back(model->addConstr(entering(n) ==
            mip::LinExpr(var("a", {rId, t, "OUTPUT"})),
          varName("flowConservationEND", {rId, dId})));
      mip::LinExpr balance(in);
      balance += entering(k);
      if( k >= 2 )
        balance.addTerm(1.0, var("hRTGT", {rId, dId, tIds[k - 1]}));
      balance -= leaving(k);
      if( k >= 1 && k <= n - 2 )
        balance.addTerm(-1.0, var("hRTGT", {rId, dId, t}));
      if( k >= 1 )
        balance.addTerm(-1.0, var("a", {rId, tIds[k - 1], "OUTPUT"}));
      flowConservation.push_back(model->addConstr(balance == mip::LinExpr(0.0),
        varName("flowConservation", {rId, t})));
    }
    mip::LinExpr sink(skip);
    for( int k = 0; k < n; k++ )
      sink.addTerm(1.0, var("a", {rId, tIds[k], "OUTPUT"}));
    flowConservation.push_back(
      model->addConstr(sink == mip::LinExpr(1.0), dayRow));
    mip::LinExpr busy(pv);
    for( int k = 0; k < n; k++ )
      busy.addTerm(-1.0, var("a", {rId, tIds[k], "INPUT"}));
    flowConservation.push_back(model->addConstr(busy == mip::LinExpr(0.0),
      varName("flowConservation3", {rId, dId})));
  }
}

/* The network of every resource, or of the resource of Id *only alone. */
void Network(mip::Model *model, const std::string *only, bool start)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
  {
    ZOR_RESOURCE r = ZorInstanceResource(instance, ri);
    if( only != NULL && *only != ZorResourceId(r) )
      continue;
    NetworkRows(model, r, start);
  }
}

} // namespace

void networkFlowConsevationConstr(mip::Model *model)
{
  Network(model, NULL, false);
}

void networkFlowConsevationConstr2(mip::Model *model)
{
  Network(model, NULL, true);
}

void networkFlowConsevationConstrP(mip::Model *model, std::string resourceId)
{
  Network(model, &resourceId, false);
}

void networkFlowConsevationConstrP2(mip::Model *model, std::string resourceId)
{
  Network(model, &resourceId, true);
}

} // namespace ip

/*
 * ip_pattern_rows.cpp - split patterns: one 0-1 variable per way of
 * cutting an event into pieces, the row that picks one pattern per event
 * and the rows that make the used subevents of each duration match the
 * pieces of the picked pattern.
 *
 * The pattern table eventsPossibleSubevents holds per entry an event Id
 * followed by the durations of the pattern's pieces; an event's patterns
 * are numbered 1, 2, ... in table order.  The program never fills the
 * table (the tests do), so these builders are not on its path; they are
 * kept for a caller that supplies patterns.
 */
#include <errno.h>
#include <stdlib.h>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* The name of the k-th pattern variable of the event of Id eventId. */
std::string LambdaName(const char *eventId, int k)
{
  return varName("lambda", {eventId, std::to_string(k)});
}

/* The positions in the table of the patterns of the event of Id eventId,
   in table order. */
std::vector<size_t> PatternsOf(const char *eventId)
{
  std::vector<size_t> res;
  for( size_t i = 0; i < eventsPossibleSubevents.size(); i++ )
    if( !eventsPossibleSubevents[i].empty() &&
      eventsPossibleSubevents[i][0] == eventId )
      res.push_back(i);
  return res;
}

/* The number of pieces of duration d in a pattern; a piece whose text is
   not a whole decimal number matches no duration. */
int CountOfDuration(const std::vector<std::string> &pattern, int d)
{
  int n = 0;
  for( size_t j = 1; j < pattern.size(); j++ )
  {
    const char *text = pattern[j].c_str();
    char *end = NULL;
    errno = 0;
    long v = strtol(text, &end, 10);
    if( end != text && *end == '\0' && errno == 0 && v == d )
      n++;
  }
  return n;
}

/* Adds the pattern variables of every event, copies times each. */
void AddLambdas(mip::Model *model, int copies)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    const char *id = ZorEventId(ZorInstanceEvent(instance, ei));
    int count = (int) PatternsOf(id).size();
    for( int k = 1; k <= count; k++ )
      for( int c = 0; c < copies; c++ )
        lambda.push_back(
          model->addVar(0.0, 1.0, 0.0, mip::BINARY, LambdaName(id, k)));
  }
}

} // namespace

void lambdaVar(mip::Model *model)
{
  AddLambdas(model, 1);
}

void lambdaVarPenalized(mip::Model *model)
{
  AddLambdas(model, ZorInstanceConstraintCount(instance));
}

void onePatternConst(mip::Model *model)
{
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    const char *id = ZorEventId(ZorInstanceEvent(instance, ei));
    mip::LinExpr expr;
    int count = (int) PatternsOf(id).size();
    for( int k = 1; k <= count; k++ )
      expr.addTerm(1.0, model->getVarByName(LambdaName(id, k)));
    onePattern.push_back(
      model->addConstr(expr == mip::LinExpr(1.0), varName("onePattern", {id})));
  }
}

void linkULambdaConstr(mip::Model *model)
{
  MAssert((int) subevents.size() == ZorInstanceEventCount(instance),
    "linkULambdaConstr: the subevent table has %d entries for %d events",
    (int) subevents.size(), ZorInstanceEventCount(instance));
  for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
  {
    ZOR_EVENT e = ZorInstanceEvent(instance, ei);
    const char *id = ZorEventId(e);
    std::vector<size_t> patterns = PatternsOf(id);
    for( int d = 1; d <= ZorEventDuration(e); d++ )
    {
      mip::LinExpr expr;
      for( const std::vector<std::string> &rec : subevents[ei] )
        if( rec[2] == std::to_string(d) )
          expr.addTerm(1.0, model->getVarByName(varName("u", {rec[0]})));
      for( size_t k = 0; k < patterns.size(); k++ )
        expr.addTerm(
          -(double) CountOfDuration(eventsPossibleSubevents[patterns[k]], d),
          model->getVarByName(LambdaName(id, (int) k + 1)));
      linkULambda.push_back(model->addConstr(expr == mip::LinExpr(0.0),
        varName("linkULambda", {id, std::to_string(d)})));
    }
  }
}

} // namespace ip

/*
 * ip_teardown.cpp - emptying the module data after a model is done with.
 *
 * Every handle in the vectors below belongs to the model about to be
 * destroyed, so a driver empties them all before the next build, which
 * then appends from position 0 again.  What depends on the instance alone
 * or is rebuilt at every entry stays.
 */
#include "ip/ip_i.h"

namespace ip {

namespace {

/* Every variable and row vector of the module, in a fixed order. */
void ForEachVector(void (*varFn)(std::vector<mip::Var> *, void *),
  void (*rowFn)(std::vector<mip::Constr> *, void *), void *arg)
{
  for( std::vector<mip::Var> *vars :
    {&x, &y, &w, &u, &q, &p, &resourceIds, &k, &o, &l, &hlastE, &hfirstE2,
      &lastE, &firstE2, &hlastRTG, &hfirstRTG, &hRTG, &hRTGT, &a, &f, &lambda} )
    varFn(vars, arg);
#define IP_VISIT_PENALTY_MEMBERS(K)                                            \
  varFn(&s##K, arg), varFn(&u##K, arg), varFn(&s##K##i, arg);                  \
  varFn(&s##K##o, arg);                                                        \
  rowFn(&linkS##K##F, arg), rowFn(&linkS##K##U, arg);                          \
  rowFn(&linkS##K##I, arg), rowFn(&linkS##K##I2, arg);                         \
  rowFn(&linkS##K##O, arg);
  IP_PENALTY_KINDS(IP_VISIT_PENALTY_MEMBERS)
#undef IP_VISIT_PENALTY_MEMBERS
  for( std::vector<mip::Constr> *rows :
    {&preassigned, &onlyOneStartingTime, &linkXY, &linkXV, &linkXQ, &linkXW,
      &startingTimes, &linkWU, &linkYU, &subeventsNotActive, &linkVQ,
      &subeventsSumDuration, &linkVQ2, &linkQP, &linkQP2, &assignResource,
      &assignTime, &splitEventsAmountLB, &splitEventsAmountUB,
      &splitEventsDuration, &distributeSplitEventsLB, &distributeSplitEventsUB,
      &preferResources, &preferTimes, &linkWK, &avoidSplitAssignments,
      &spreadEventsLB, &spreadEventsUB, &linkYO, &linkYO2, &linkOL, &linkEvents,
      &linkEventsAlternative, &linkYHLASTE, &linkYHFIRSTE2, &orderEventsLB,
      &orderEventsUB, &avoidClashes, &avoidUnavailableTimes,
      &clusterBusyTimesLB, &clusterBusyTimesUB, &clusterBusyTimesCut,
      &limitBusyTimesLB, &limitBusyTimesUB, &limitWorkloadLB, &limitWorkloadUB,
      &linkQHfirstRTG, &linkQHlastRTG, &linkHRTGHfirstHlast, &linkQHRTGT,
      &limitIdleTimesLB, &limitIdleTimesUB, &flowConservation, &convexity,
      &linkLambdaQ, &linkLambdaX, &onePattern, &linkULambda, &piBetaAux} )
    rowFn(rows, arg);
}

} // namespace

std::vector<size_t> moduleVectorSizes()
{
  std::vector<size_t> sizes;
  ForEachVector(
    [](std::vector<mip::Var> *v, void *arg) {
      ((std::vector<size_t> *) arg)->push_back(v->size());
    },
    [](std::vector<mip::Constr> *v, void *arg) {
      ((std::vector<size_t> *) arg)->push_back(v->size());
    },
    &sizes);
  return sizes;
}

void cutModuleVectors(const std::vector<size_t> &sizes)
{
  struct Cursor {
    const std::vector<size_t> *sizes;
    size_t next;
  } cursor = {&sizes, 0};
  ForEachVector(
    [](std::vector<mip::Var> *v, void *arg) {
      Cursor *c = (Cursor *) arg;
      size_t n = (*c->sizes)[c->next++];
      if( v->size() > n )
        v->resize(n);
    },
    [](std::vector<mip::Constr> *v, void *arg) {
      Cursor *c = (Cursor *) arg;
      size_t n = (*c->sizes)[c->next++];
      if( v->size() > n )
        v->resize(n);
    },
    &cursor);
}

void clearStructures()
{
  /* every variable and row handle */
  ForEachVector([](std::vector<mip::Var> *v, void *) { v->clear(); },
    [](std::vector<mip::Constr> *v, void *) { v->clear(); }, NULL);

  /* positions in x, y and w */
  xIndexByEvent.clear();
  xIndexByResource.clear();
  yIndexByEvent.clear();
  wIndexByResource.clear();

  /* the split-pattern generator's scratch lists */
  eventsPossibleSubevents.clear();
  durations.clear();
  combinations.clear();
  combinations2.clear();

  /* fix-and-optimize's per-resource figures */
  resourcesViolations.clear();
  resourcesProbabilities.clear();

  /* what the start could not name, and the values kept between solves */
  startlessEvents.clear();
  keptX.clear();
  keptY.clear();
  decodeFromKept = false;

  /* the presolved copy dies with the driver's call */
  presolvedModel = NULL;
  presolvedX.clear();
  presolvedY.clear();
}

} // namespace ip

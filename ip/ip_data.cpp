/*
 * ip_data.cpp - the integer program's module data and the step every
 * strategy starts with.
 *
 * Every member is made empty before the program's entry point runs and
 * lives until the process ends; the strategies fill and empty them.
 */
#include "ip/ip_i.h"

namespace ip {

ZOR_INSTANCE instance = NULL;
ZOR_SOLN soln = NULL;
Config config;
bool feasible = false;
// Selects the q-based form over the v variables in the master builders and in the busy-time cuts.
bool alternativeAC = false;
// Filled by enterStrategy with 0 through formIsize inclusive; formIsize 3 gives {0, 1, 2, 3}, and
// a negative value leaves it empty.
std::vector<int> iValues;

std::vector<std::vector<std::vector<std::string>>> subevents;
std::vector<std::vector<std::vector<std::vector<std::string>>>>
  subeventTimeStarts;

std::vector<mip::Var> x, y, w, u, q, p, resourceIds;
std::vector<mip::Var> k, o, l, hlastE, hfirstE2, lastE, firstE2;
std::vector<mip::Var> hlastRTG, hfirstRTG, hRTG, hRTGT, a;
std::vector<mip::Var> f, lambda;

mip::Var z;
mip::Constr zCon, zAuxCon;

// For each penalty kind K listed by IP_PENALTY_KINDS, defines the variable vectors sK, uK, sKi and
// sKo and five linkSK row vectors. For example, K = 2 gives s2, u2, s2i, s2o, linkS2F and so on.
#define IP_DEFINE_PENALTY_MEMBERS(K)                                           \
  std::vector<mip::Var> s##K, u##K, s##K##i, s##K##o;                          \
  std::vector<mip::Constr> linkS##K##F, linkS##K##U, linkS##K##I,              \
    linkS##K##I2, linkS##K##O;
IP_PENALTY_KINDS(IP_DEFINE_PENALTY_MEMBERS)
#undef IP_DEFINE_PENALTY_MEMBERS

std::vector<mip::Constr> preassigned, onlyOneStartingTime, linkXY, linkXV,
  linkXQ, linkXW, startingTimes, linkWU, linkYU, subeventsNotActive, linkVQ,
  subeventsSumDuration, linkVQ2, linkQP, linkQP2;
std::vector<mip::Constr> assignResource, assignTime, splitEventsAmountLB,
  splitEventsAmountUB, splitEventsDuration, distributeSplitEventsLB,
  distributeSplitEventsUB, preferResources, preferTimes, linkWK,
  avoidSplitAssignments, spreadEventsLB, spreadEventsUB, linkYO, linkYO2,
  linkOL, linkEvents, linkEventsAlternative, linkYHLASTE, linkYHFIRSTE2,
  orderEventsLB, orderEventsUB;
std::vector<mip::Constr> avoidClashes, avoidUnavailableTimes,
  clusterBusyTimesLB, clusterBusyTimesUB, clusterBusyTimesCut, limitBusyTimesLB,
  limitBusyTimesUB, limitWorkloadLB, limitWorkloadUB;
std::vector<mip::Constr> linkQHfirstRTG, linkQHlastRTG, linkHRTGHfirstHlast,
  linkQHRTGT, limitIdleTimesLB, limitIdleTimesUB, flowConservation;
std::vector<mip::Constr> convexity, linkLambdaQ, linkLambdaX;

// Together with yIndexByEvent and wIndexByResource, these are restored by PricingModelScope when a
// pricing model is finished.
std::vector<std::vector<int>> xIndexByEvent, xIndexByResource;

std::vector<std::vector<std::pair<std::string, int>>> resourcesGraph;
std::vector<double> resourcesViolations, resourcesProbabilities;

std::vector<std::vector<std::vector<int>>> qPARAM, qNEW;
std::vector<std::vector<int>> cPARAM, cNEW;
std::vector<std::vector<std::vector<std::string>>> xPARAM, xNEW;
std::vector<std::vector<int>> cPARAM2, cNEW2;
std::vector<double> piAlpha, piBeta;
std::vector<mip::Constr> piBetaAux;

std::vector<std::vector<std::string>> eventsPossibleSubevents;
std::vector<int> durations;
std::vector<std::string> combinations;
std::vector<std::vector<std::string>> combinations2;
std::vector<mip::Constr> onePattern, linkULambda;
std::vector<std::vector<int>> yIndexByEvent, wIndexByResource;
mip::Var zHard;

// Sets only the instance, solution, configuration, feasibility and iValues; the variable, row and
// subevent vectors keep whatever they held.
void enterStrategy(ZOR_INSTANCE ins, ZOR_SOLN s, const Config &cfg)
{
  instance = ins;
  soln = s;
  config = cfg;
  feasible = cfg.isFeasible != 0;
  iValues.clear();
  for( int i = 0; i <= cfg.formIsize; i++ )
    iValues.push_back(i);
}

const char *resourceIdAt(int i)
{
  // i is an instance resource index and is not range-checked here.
  return ZorResourceId(ZorInstanceResource(instance, i));
}

// True only when formAlternativeAC is set, the instance is marked feasible, and every resource is
// reached by at least one required avoid-clashes constraint. An instance with no resources passes,
// because there is nothing left unreached.
bool alternativeACApplies()
{
  if( config.formAlternativeAC == 0 || !feasible )
    return false;
  std::vector<bool> reached(ZorInstanceResourceCount(instance), false);
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( ZorConstraintTag(c) != ZOR_AVOID_CLASHES_CONSTRAINT_TAG ||
      !ZorConstraintRequired(c) )
      continue;
    // Each resource of the constraint is marked by its instance index, so a resource met in
    // several constraints is simply marked again.
    for( ZOR_RESOURCE r : constraintResources(c, false) )
      reached[ZorResourceInstanceIndex(r)] = true;
  }
  for( bool b : reached )
    if( !b )
      return false;
  return true;
}

} // namespace ip

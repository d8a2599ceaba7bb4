/*
 * ip_resource_choice.cpp - what fix-and-optimize draws its resources by:
 * the graph of resources that share events, the violation each resource
 * carries in the last solution, the cumulative probabilities made from
 * those violations, and the lookup of a resource by its Id.
 *
 * A resource's violation is the weighted slack of the constraints that
 * concern it.  Only the constraints the current phase prices have slack
 * variables, so the draw favours the resources that carry the cost the
 * model minimises.
 */
#include <string.h>

#include <unordered_map>

#include "ip/ip_i.h"

namespace ip {

namespace {

/* Adds amount to each resource preassigned to an event resource of e
   (twice to one preassigned to two of them). */
void CreditEvent(ZOR_EVENT e, double amount)
{
  for( int j = 0; j < ZorEventResourceCount(e); j++ )
  {
    ZOR_RESOURCE r =
      ZorEventResourcePreassignedResource(ZorEventResource(e, j));
    if( r == NULL )
      continue;
    int ri = getResourceIndex(ZorResourceId(r));
    if( ri >= 0 )
      resourcesViolations[ri] += amount;
  }
}

/* What the resources designated by field 1 of a slack's name receive. */
enum CreditKind {
  BY_EVENT,
  BY_EVENT_GROUP,
  BY_RESOURCE
};

void Credit(CreditKind kind, const std::string &id, double amount)
{
  switch( kind )
  {
    case BY_EVENT:
    {
      ZOR_EVENT e;
      if( ZorInstanceRetrieveEvent(instance, id.c_str(), &e) )
        CreditEvent(e, amount);
      break;
    }
    case BY_EVENT_GROUP:
    {
      ZOR_EVENT_GROUP eg;
      if( ZorInstanceRetrieveEventGroup(instance, id.c_str(), &eg) )
        for( int i = 0; i < ZorEventGroupEventCount(eg); i++ )
          CreditEvent(ZorEventGroupEvent(eg, i), amount);
      break;
    }
    case BY_RESOURCE:
    {
      int ri = getResourceIndex(id);
      if( ri >= 0 )
        resourcesViolations[ri] += amount;
      break;
    }
  }
}

/* The value of v's namesake in the presolved copy that the loop solves;
   0 when its presolve removed it. */
double ValueOnPresolvedModel(const mip::Var &v)
{
  std::string name = v.get(mip::StringAttr::VarName);
  mip::Var copy;
  try
  {
    copy = presolvedModel->getVarByName(name);
  }
  catch( const mip::SolverError & )
  {
    return 0.0;
  }
  return copy.get(mip::DoubleAttr::X);
}

} // namespace

void generateResourcesGraph()
{
  resourcesGraph.clear();
  int n = ZorInstanceResourceCount(instance);
  for( int ri = 0; ri < n; ri++ )
  {
    const char *rid = ZorResourceId(ZorInstanceResource(instance, ri));
    std::vector<std::pair<std::string, int>> list;
    for( int ei = 0; ei < ZorInstanceEventCount(instance); ei++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(instance, ei);
      for( int ki = 0; ki < ZorEventResourceCount(e); ki++ )
      {
        ZOR_RESOURCE kr =
          ZorEventResourcePreassignedResource(ZorEventResource(e, ki));
        if( kr == NULL || strcmp(ZorResourceId(kr), rid) != 0 )
          continue;
        for( int li = 0; li < ZorEventResourceCount(e); li++ )
        {
          ZOR_RESOURCE lr =
            ZorEventResourcePreassignedResource(ZorEventResource(e, li));
          if( lr == NULL || strcmp(ZorResourceId(lr), rid) == 0 )
            continue;
          bool found = false;
          for( std::pair<std::string, int> &p : list )
            if( p.first == ZorResourceId(lr) )
            {
              p.second += ZorEventDuration(e);
              found = true;
              break;
            }
          if( !found )
            list.push_back(std::make_pair(std::string(ZorResourceId(lr)),
              ZorEventDuration(e)));
        }
      }
    }
    resourcesGraph.push_back(list);
  }
}

int getResourceIndex(const std::string &id)
{
  for( int ri = 0; ri < ZorInstanceResourceCount(instance); ri++ )
    if( id == ZorResourceId(ZorInstanceResource(instance, ri)) )
      return ri;
  return -1;
}

void gatherViolations()
{
  int n = ZorInstanceResourceCount(instance);
  resourcesViolations.assign(n, 0.0);

  /* the weight of the first constraint of each Id */
  std::unordered_map<std::string, int> weights;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    weights.emplace(ZorConstraintId(c), ZorConstraintWeight(c));
  }

  const struct {
    const std::vector<mip::Var> *vars;
    CreditKind kind;
  } families[] = {
    {&s2, BY_EVENT},
    {&s3, BY_EVENT},
    {&s4a, BY_EVENT},
    {&s4b, BY_EVENT},
    {&s5, BY_EVENT},
    {&s6, BY_EVENT},
    {&s7, BY_EVENT},
    {&s8, BY_EVENT_GROUP},
    {&s9, BY_EVENT_GROUP},
    {&s10, BY_EVENT_GROUP},
    {&s12, BY_RESOURCE},
    {&s13, BY_RESOURCE},
    {&s14, BY_RESOURCE},
    {&s15, BY_RESOURCE},
    {&s16, BY_RESOURCE},
    {&s17, BY_RESOURCE},
  };
  for( const auto &fam : families )
    for( const mip::Var &v : *fam.vars )
    {
      double value = presolvedModel == NULL ? v.get(mip::DoubleAttr::X) :
                                              ValueOnPresolvedModel(v);
      if( value <= 1e-4 )
        continue;
      std::string name = v.get(mip::StringAttr::VarName);
      std::vector<std::string> fields = nameFields(name);
      if( fields.size() < 2 )
        continue;
      auto it = weights.find(fields[0]);
      int weight = it == weights.end() ? 1 : it->second;
      Credit(fam.kind, fields[1], value * weight);
    }
}

void generateProbabilities()
{
  int n = ZorInstanceResourceCount(instance);
  resourcesProbabilities.resize(n);
  double v = 0.0;
  for( int j = 0; j < n; j++ )
    if( j < (int) resourcesViolations.size() && resourcesViolations[j] > 0 )
      v += resourcesViolations[j];
  double m = config.formfixoptMinviolation;
  double d = n * m + v;
  if( d == 0.0 )
  {
    /* nothing to weigh by: every resource gets an equal interval */
    for( int j = 0; j < n; j++ )
      resourcesProbabilities[j] = (j + 1.0) / n;
    return;
  }
  double cum = 0.0;
  for( int j = 0; j < n; j++ )
  {
    double viol =
      j < (int) resourcesViolations.size() ? resourcesViolations[j] : 0.0;
    double w = (viol + m) / d;
    resourcesProbabilities[j] = cum + w;
    cum += w;
  }
}

void generateProbabilities2(const std::vector<double> &values)
{
  int n = ZorInstanceResourceCount(instance);
  resourcesProbabilities.insert(resourcesProbabilities.end(), n, 0.0);
  double s = 0.0;
  for( int j = 0; j < n && j < (int) values.size(); j++ )
    if( values[j] > 0 )
      s += values[j];
  if( s == 0.0 )
    return; /* no positive value: every entry stays 0 */
  double cum = 0.0;
  for( int j = 0; j < n && j < (int) values.size(); j++ )
    if( values[j] != 0.0 )
    {
      resourcesProbabilities[j] = cum + values[j] / s;
      cum += values[j] / s;
    }
}

} // namespace ip

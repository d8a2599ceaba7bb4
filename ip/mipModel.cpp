/*
 * mipModel.cpp - the entry points of the integer-programming stage.
 *
 * Each entry point takes over the run's settings into the module data.
 * Until the models themselves are built, each then leaves the solution it
 * is given as it is and returns it; the run driver's stage around them
 * (copy, phase flag, reporting) works unchanged.
 */
#include "ip/mipModel.h"
#include "ip/ip_i.h"

ZOR_SOLN mipModel(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config)
{
  ip::enterStrategy(instance, soln, config);
  return soln;
}

ZOR_SOLN linearRelaxation(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  ip::enterStrategy(instance, soln, config);
  return soln;
}

ZOR_SOLN columnGeneration(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  ip::enterStrategy(instance, soln, config);
  return soln;
}

ZOR_SOLN columnGeneration2(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  ip::enterStrategy(instance, soln, config);
  return soln;
}

/*
 * mipModel.cpp - the entry points of the integer-programming stage.
 *
 * Until the integer program itself is built, each entry point leaves the
 * solution it is given as it is and returns it; the run driver's stage
 * around them (copy, phase flag, reporting) works unchanged.
 */
#include "ip/mipModel.h"

ZOR_SOLN mipModel(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config)
{
  return soln;
}

ZOR_SOLN linearRelaxation(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  return soln;
}

ZOR_SOLN columnGeneration(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  return soln;
}

ZOR_SOLN columnGeneration2(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config)
{
  return soln;
}

/*
 * mipModel.h - the entry points of the integer-programming stage.
 *
 * Each takes the instance, the solution to start from and the run's
 * Config (copied whole into the integer program's module data), and
 * returns a solution of the instance: a new one owned by the caller, or
 * the one it was given.  The solution given stays the caller's: an entry
 * point never deletes it, so a caller that receives a new solution owns
 * both and deletes the one it no longer needs.  Each may raise
 * mip::SolverError (mip/model.h), which the run driver catches and
 * reports; the solution given is then still the caller's.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_MIP_MODEL_ENTRY_HEADER_FILE
#define ZOR_MIP_MODEL_ENTRY_HEADER_FILE

#include "config/config.h"
#include "mip/model.h"
#include "zor/zor.h"

/* The whole model with the phase flag taken from config.isFeasible,
   solved ("FULL") or improved by fix-and-optimize ("FIXOPT") and decoded
   into a new solution; when no fix-and-optimize solve finds a solution,
   soln is returned as the start completed it.  Any other formulation builds, writes and starts
   the model but solves nothing, and returns soln as the start completed
   it. */
ZOR_SOLN mipModel(ZOR_INSTANCE instance, ZOR_SOLN soln, const Config &config);

/* mipModel on the older form of the model (buildModelOld), which writes
   no model file but the presolved copy's.  Nothing calls it. */
ZOR_SOLN mipModelOld(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config); /* unreached */

/* The linear relaxation of the model, for a bound: built as mipModel
   builds the model but with every variable continuous, written to
   "<stem>.lp", started from soln (which the start completes in place)
   and solved once in the time left; returns soln.  A solve stopped by
   the time limit is no failure. */
ZOR_SOLN linearRelaxation(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config);

/* The first column-generation scheme, for a bound. */
ZOR_SOLN columnGeneration(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config);

/* The second column-generation scheme.  Every column carries the event
   costs of the whole timetable, so its master's value is no bound of the
   phase's cost.  Returns soln as the start completed it; a run stopped
   by its time is no failure. */
ZOR_SOLN columnGeneration2(ZOR_INSTANCE instance, ZOR_SOLN soln,
  const Config &config);

#endif

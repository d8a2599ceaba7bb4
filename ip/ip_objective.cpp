/*
 * ip_objective.cpp - the objective: one variable "z", the only one with a
 * cost, and the row "z" that makes it the sum of the weighted costs f(c)
 * of the constraints counted in the current phase.
 */
#include "ip/ip_i.h"

namespace ip {

void zVar(mip::Model *model)
{
  z = model->addVar(0.0, mip::INFINITY_BOUND, 1.0, mip::INTEGER, "z");
}

void zVarR(mip::Model *model)
{
  z = model->addVar(0.0, mip::INFINITY_BOUND, 1.0, mip::CONTINUOUS, "z");
}

void zHardVar(mip::Model *model)
{
  zHard = model->addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::INTEGER, "zHard");
}

void zHardVarR(mip::Model *model)
{
  zHard =
    model->addVar(0.0, mip::INFINITY_BOUND, 0.0, mip::CONTINUOUS, "zHard");
}

void zConstr(mip::Model *model)
{
  mip::LinExpr sum;
  for( int ci = 0; ci < ZorInstanceConstraintCount(instance); ci++ )
  {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(instance, ci);
    if( phaseCounts(c) )
      sum.addTerm(1.0, model->getVarByName(varName("f", {ZorConstraintId(c)})));
  }
  zCon = model->addConstr(sum == mip::LinExpr(model->getVarByName("z")), "z");
}

} // namespace ip

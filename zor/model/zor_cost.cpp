/*
 * zor_cost.cpp - the combined cost: hard cost times 2^32 plus soft cost,
 * in one signed 64-bit integer, so that plain comparison ranks costs by
 * hard cost first.
 */
#include "zor/zor.h"

#define ZOR_COST_HARD_UNIT ((int64_t) 1 << 32)

zor_cost ZorCost(int hard, int soft)
{
  /* multiplication, not a shift: hard may be negative */
  return (zor_cost) hard * ZOR_COST_HARD_UNIT + (zor_cost) soft;
}

int ZorHardCost(zor_cost cost)
{
  return (int) (cost / ZOR_COST_HARD_UNIT);
}

int ZorSoftCost(zor_cost cost)
{
  /* the remainder has the sign of cost; for a non-negative cost it is the
     low 32 bits, taken as a 32-bit signed value */
  return (int) (int32_t) (uint32_t) (uint64_t) (cost % ZOR_COST_HARD_UNIT);
}

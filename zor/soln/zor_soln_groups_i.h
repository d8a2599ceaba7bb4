/*
 * zor_soln_groups_i.h - how a solution learns of the groups made for it.
 *
 * The group constructors of zor/model register each group they make on
 * behalf of a solution here, so that the solution owns it and frees it
 * with itself.  These four calls are all the model needs of the solution;
 * solvers never call them.
 */
#ifndef ZOR_SOLN_GROUPS_I_HEADER_FILE
#define ZOR_SOLN_GROUPS_I_HEADER_FILE

#include "zor/zor.h"

void ZorSolnAddTimeGroup(ZOR_SOLN soln, ZOR_TIME_GROUP tg);
void ZorSolnAddTimeNHood(ZOR_SOLN soln, ZOR_TIME_GROUP_NHOOD nhood);
void ZorSolnAddResourceGroup(ZOR_SOLN soln, ZOR_RESOURCE_GROUP rg);
void ZorSolnAddEventGroup(ZOR_SOLN soln, ZOR_EVENT_GROUP eg);

#endif

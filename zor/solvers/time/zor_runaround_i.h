/*
 * zor_runaround_i.h - the records of the runaround node time solver, for
 * the solver and its tests.
 */
#ifndef ZOR_RUNAROUND_I_HEADER_FILE
#define ZOR_RUNAROUND_I_HEADER_FILE

#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

typedef struct zor_runaround_solve_rec *ZOR_RUNAROUND_SOLVE;
typedef struct zor_child_layer_rec *ZOR_CHILD_LAYER;
typedef struct zor_child_node_rec *ZOR_CHILD_NODE;

/* a free run: length offsets of meet from offset on */
typedef struct zor_free_run_rec {
  ZOR_MEET meet;
  int offset;
  int length;
} ZOR_FREE_RUN;

typedef struct zor_child_meet_rec {
  ZOR_CHILD_NODE record;
  ZOR_MEET meet;
} ZOR_CHILD_MEET;

struct zor_runaround_solve_rec {
  ZOR_NODE parent_node;
  MArray(ZOR_CHILD_NODE) child_nodes; /* in the parent's child order */
  MArray(ZOR_CHILD_LAYER) child_layers;
  int max; /* longest unassigned child meet */
};

struct zor_child_layer_rec {
  ZOR_RUNAROUND_SOLVE solve;
  ZOR_LAYER layer;
  MArray(ZOR_CHILD_NODE) child_nodes;
  MArray(ZOR_FREE_RUN) free_runs;
  int durn;        /* iterator: the duration placed */
  bool exhaustive; /* iterator: every offset, not one per run */
  int start;       /* iterator: the layer's position */
  int curr_run;    /* iterator: current run, -1 when none is left */
  int curr_offset; /* iterator: current offset */
  int remaining;   /* iterator: runs left to visit */
};

struct zor_child_node_rec {
  ZOR_RUNAROUND_SOLVE solve;
  MArray(ZOR_CHILD_LAYER) child_layers;
  ZOR_NODE node;
  MArray(ZOR_CHILD_MEET) meets;
};

/* The solve's records over parent_node's current child layers, the
   search (under the caller's mark), and freeing the records */
ZOR_RUNAROUND_SOLVE ZorRunaroundSolveMake(ZOR_NODE parent_node);
bool ZorRunaroundSolveRun(ZOR_RUNAROUND_SOLVE rs);
void ZorRunaroundSolveDelete(ZOR_RUNAROUND_SOLVE rs);

void ZorChildLayerIteratorFirst(ZOR_CHILD_LAYER cl, int durn, bool exhaustive,
  int start);
void ZorChildLayerIteratorNext(ZOR_CHILD_LAYER cl);
void ZorChildNodeRecordAsst(ZOR_CHILD_NODE cn, ZOR_MEET target, int o, int d);
bool ZorTryAsst(ZOR_MEET m, ZOR_MEET target, int offset, bool check_node);
int ZorAsstCmp(const void *t1, const void *t2);

#endif

/*
 * zor_path_i.h - the records of paths and marks, shared by the two
 * modules and their tests.
 */
#ifndef ZOR_PATH_I_HEADER_FILE
#define ZOR_PATH_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

/* One logged kernel operation: value 1 is always the record changed;
   the others hold what the kind needs (a move keeps its two offsets in
   value 4). */
typedef union {
  void *ptr;
  int32_t i;
  bool b;
  struct {
    int32_t old_offset, new_offset;
  } offsets;
} ZOR_PATH_VALUE;

typedef struct {
  int32_t kind; /* a zor_path_op_kind        */
  void *record; /* value 1                   */
  ZOR_PATH_VALUE v2, v3, v4;
} ZOR_PATH_OP;

struct zor_path_rec {
  ZOR_SOLN soln;
  ZOR_MARK mark; /* NULL for the main path    */
  zor_cost soln_cost;
  MArray(ZOR_PATH_OP) ops;
};

struct zor_mark_rec {
  ZOR_SOLN soln;
  int32_t index; /* open marks below this one */
  int32_t start; /* main path length at begin */
  zor_cost soln_cost;
  MArray(ZOR_PATH) paths;
};

/* Drops every operation of the main path, releasing their references
   (zor_path.cpp); used when the outermost mark ends without undo. */
void ZorPathClearMain(ZOR_PATH path);

#endif

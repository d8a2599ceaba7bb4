/*
 * zor_node_i.h - the records of the layer tree (nodes, layers and zones),
 * shared by their three modules, the solution's copy and their tests.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_NODE_I_HEADER_FILE
#define ZOR_NODE_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"

struct zor_node_rec {
  void *back; /* caller's pointer          */
  int32_t visit_num;
  int32_t reference_count; /* 1 in soln + path holds    */
  ZOR_SOLN soln;
  int32_t soln_index;              /* in soln's nodes           */
  int32_t duration;                /* sum of its meets'         */
  ZOR_NODE parent;                 /* or NULL                   */
  MArray(ZOR_LAYER) parent_layers; /* in order of joining       */
  MArray(ZOR_NODE) child_nodes;    /* in order of adding        */
  MArray(ZOR_LAYER) child_layers;  /* each knows its position   */
  MArray(ZOR_MEET) meets;          /* each knows its position   */
  MArray(ZOR_ZONE) zones;          /* each knows its position   */
  ZOR_NODE copy;
};

struct zor_layer_rec {
  void *back; /* caller's pointer          */
  int32_t visit_num;
  int32_t reference_count; /* 1 in node + path holds    */
  ZOR_NODE parent_node;
  int32_t parent_node_index;      /* in parent's child layers  */
  MArray(ZOR_NODE) child_nodes;   /* in order of adding        */
  LSet child_node_set;            /* their soln indexes        */
  MArray(ZOR_RESOURCE) resources; /* no resource twice         */
  int32_t duration;               /* sum of child nodes'       */
  int32_t meet_count;             /* sum of child nodes'       */
  ZOR_LAYER copy;
};

struct zor_zone_rec {
  void *back; /* caller's pointer          */
  int32_t visit_num;
  int32_t reference_count; /* 1 in node + path holds    */
  ZOR_NODE node;
  int32_t node_index;      /* in node's zones           */
  MArray(ZOR_MEET) meets;  /* positions: meets[i] with  */
  MArray(int32_t) offsets; /*   offsets[i]              */
  ZOR_ZONE copy;
};

/* Nodes: bookkeeping called by meets, layers, zones and the solution */
void ZorNodeSetSoln(ZOR_NODE node, ZOR_SOLN soln); /* unreached */
void ZorNodeSetSolnIndex(ZOR_NODE node, int soln_index);
void ZorNodeAddSplitMeet(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeDeleteSplitMeet(ZOR_NODE node, ZOR_MEET meet);
void ZorNodeAddParentLayer(ZOR_NODE node, ZOR_LAYER layer);
void ZorNodeDeleteParentLayer(ZOR_NODE node, ZOR_LAYER layer);
void ZorNodeAddChildLayer(ZOR_NODE node, ZOR_LAYER layer);
void ZorNodeDeleteChildLayer(ZOR_NODE node, ZOR_LAYER layer);
void ZorNodeAddZone(ZOR_NODE node, ZOR_ZONE zone);
void ZorNodeDeleteZone(ZOR_NODE node, ZOR_ZONE zone);
void ZorNodeUnMake(ZOR_NODE node);
int ZorNodeReferenceCount(ZOR_NODE node); /* unreached */
ZOR_NODE ZorNodeCopyPhase1(ZOR_NODE node);
void ZorNodeCopyPhase2(ZOR_NODE node);

/* Layers: bookkeeping called by nodes */
void ZorLayerSetParentNode(ZOR_LAYER layer, ZOR_NODE parent_node);
void ZorLayerSetParentNodeIndex(ZOR_LAYER layer, int index);
void ZorLayerAddDuration(ZOR_LAYER layer, int durn);
void ZorLayerSubtractDuration(ZOR_LAYER layer, int durn);
void ZorLayerChangeChildNodeIndex(ZOR_LAYER layer, int old_index,
  int new_index);
void ZorLayerUnMake(ZOR_LAYER layer);
int ZorLayerReferenceCount(ZOR_LAYER layer); /* unreached */
ZOR_LAYER ZorLayerCopyPhase1(ZOR_LAYER layer);
void ZorLayerCopyPhase2(ZOR_LAYER layer);

/* Zones: bookkeeping called by nodes and by meet splits and merges */
void ZorZoneSetNode(ZOR_ZONE zone, ZOR_NODE node);
void ZorZoneSetNodeIndex(ZOR_ZONE zone, int node_index);
void ZorZoneUpdateMeetOffset(ZOR_ZONE zone, ZOR_MEET meet, int offset,
  ZOR_MEET new_meet, int new_offset);
void ZorZoneUnMake(ZOR_ZONE zone);
int ZorZoneReferenceCount(ZOR_ZONE zone); /* unreached */
ZOR_ZONE ZorZoneCopyPhase1(ZOR_ZONE zone);
void ZorZoneCopyPhase2(ZOR_ZONE zone);

#endif

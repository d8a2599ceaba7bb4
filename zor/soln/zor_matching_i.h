/*
 * zor_matching_i.h - the resource matching: an incremental maximum
 * bipartite matching of demand nodes to supply nodes, its records, and the
 * demand-node part that the two demand monitor kinds (ordinary and
 * workload) share.
 *
 * Supply comes in chunks of consecutive supply nodes; a supply node is
 * named by its index in the matching. Demand comes in chunks too: a demand
 * node of chunk c with domain d is offered the supply nodes
 * c.base + c.increment * t + r for every t of c's domain and every r of d.
 * Domains are arrays of 16-bit indexes owned by somebody else (usually a
 * time group's or a resource group's index array).
 *
 * The matching is lazy: changes only mark nodes unmatched and adjust a
 * lower bound on the number of unmatched nodes; the augmenting-path search
 * runs when a count or a node that depends on it is read.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_MATCHING_I_HEADER_FILE
#define ZOR_MATCHING_I_HEADER_FILE

#include "zor/soln/zor_kernel_i.h"
#include "zor/soln/zor_monitor_i.h"

typedef MArray(int16_t) * ZOR_MATCHING_DOMAIN;
typedef struct zor_demand_monitor_rec *ZOR_DEMAND_MONITOR;

/* How a domain changed: the new one is a subset of the old (0), a superset
   (1), or neither (2). */
#define ZOR_MATCHING_DOMAIN_SHRANK 0
#define ZOR_MATCHING_DOMAIN_GREW 1
#define ZOR_MATCHING_DOMAIN_CHANGED 2

/* The demand-node part of a demand monitor, right after the common head.
   Both demand monitor records begin with this record. The fields that
   unmatching a node reads and writes come together, after its chunk. */
struct zor_demand_monitor_rec {
  struct zor_monitor_rec head;
  ZOR_MATCHING_DEMAND_CHUNK chunk; /* fixed at construction */
  /* The chunk's base, increment and domain, which fix the node's offers
     with its own domain. The chunk keeps them up to date in each node in
     the matching (a node is brought up to date when it is added), so
     that the searches, which read them for node after node, need not
     read the chunk's record. */
  int32_t offer_base;
  int32_t offer_increment;
  ZOR_MATCHING_DOMAIN offer_times;
  ZOR_MATCHING_SUPPLY_NODE demand_asst; /* matched to, or NULL           */
  int32_t asst_index;                   /* demand_asst's index, or -1    */
  uint32_t dead_region;                 /* a failed search's, or 0       */
  int32_t unmatched_position;           /* in unmatched nodes, or -1     */
  int16_t domain_position;              /* of the resource held last     */
  bool in_matching;                     /* added and not deleted since   */
  ZOR_MATCHING_DOMAIN domain;           /* resource indexes              */
  ZOR_DEMAND_MONITOR search_next;       /* queue link of a search        */
  ZOR_DEMAND_MONITOR search_parent;     /* reached from, in a search     */
  ZOR_MATCHING_HALL_SET hall_set;
};

/* The offers of one demand node, which are fixed by its chunk's base,
   increment and domain and by its own domain; a search records the offer
   sets it has scanned in a small hash table of these. */
struct zor_matching_offer_set_rec {
  uint32_t visit_num; /* the search that scanned it    */
  int32_t base;
  int32_t increment;
  ZOR_MATCHING_DOMAIN chunk_domain;
  ZOR_MATCHING_DOMAIN domain;
};
/* Supply node records live in blocks of 1024 that never move, so that a
   record's address follows from its index through a table of blocks a
   thousand times smaller than the matching, not through an array of
   pointers as large as it. */
#define ZOR_MATCHING_SUPPLY_BLOCK_SHIFT 10

struct zor_matching_rec {
  void *owner;     /* the solution, or NULL */
  zor_cost weight; /* cost of an unmatched node */
  MArray(ZOR_MATCHING_SUPPLY_CHUNK) supply_chunks; /* creation order */
  MArray(ZOR_MATCHING_DEMAND_CHUNK) demand_chunks; /* each knows its index */
  MArray(ZOR_MATCHING_SUPPLY_NODE) supply_nodes;   /* by index */
  MArray(ZOR_MATCHING_SUPPLY_NODE) supply_blocks;  /* by index >> shift */
  MArray(uint8_t) supply_taken;         /* by index: 1 when matched */
  int32_t demand_node_count;            /* nodes added */
  uint32_t visit_num;                   /* of the current search */
  MArray(ZOR_DEMAND_MONITOR) unmatched; /* each knows its position */
  /* Parallel to unmatched: each node's dead region, so that the repair
     passes over a node still in a dead region without reading it. */
  MArray(uint32_t) unmatched_regions;
  int32_t unmatched_lower_bound;
  bool busy;                               /* an operation is running */
  MArray(int32_t) mark_stack;              /* unmatched count at each mark */
  MArray(ZOR_MATCHING_HALL_SET) hall_sets; /* cache, empty after changes */
  MArray(ZOR_DEMAND_MONITOR) competitors;  /* the last competitor set */
  uint32_t region_base;                    /* id of dead region 0 */
  MArray(uint32_t) region_parent;          /* by id - base; 0 when revived */
  MArray(uint32_t) region_touched;         /* dead regions a search skipped */
  MArray(struct zor_matching_offer_set_rec) scanned; /* hash table */
  uint32_t scanned_visit_num; /* search the count is for */
  int32_t scanned_count;      /* offer sets it recorded */
  ZOR_MATCHING copy;
};

struct zor_matching_supply_chunk_rec {
  ZOR_MATCHING matching;
  void *owner;  /* the meet, or NULL             */
  int32_t base; /* index of its first node       */
  MArray(ZOR_MATCHING_SUPPLY_NODE) supply_nodes;
  ZOR_MATCHING_SUPPLY_CHUNK copy;
};

struct zor_matching_supply_node_rec {
  ZOR_MATCHING_SUPPLY_CHUNK chunk;
  void *owner;                    /* the resource */
  int32_t index;                  /* in the matching's supply nodes */
  uint32_t visit_num;             /* the search that reached it */
  ZOR_DEMAND_MONITOR demand_node; /* matched to, or NULL */
  ZOR_MATCHING_HALL_SET hall_set;
  int16_t domain_position; /* reached through, in a search  */
  uint32_t dead_region;    /* a failed search's, or 0       */
  ZOR_MATCHING_SUPPLY_NODE copy;
};

struct zor_matching_demand_chunk_rec {
  ZOR_MATCHING matching;
  int32_t index; /* in the matching's demand chunks */
  void *owner;   /* the caller's pointer */
  int32_t base;
  int32_t increment;
  ZOR_MATCHING_DOMAIN domain;              /* chunk domain */
  MArray(ZOR_DEMAND_MONITOR) demand_nodes; /* added nodes, order added */
  ZOR_MATCHING_DEMAND_CHUNK copy;
};

struct zor_matching_hall_set_rec {
  ZOR_MATCHING_HALL_SET parent; /* itself at a root              */
  MArray(ZOR_MATCHING_SUPPLY_NODE) supply_nodes;
  MArray(ZOR_DEMAND_MONITOR) demand_nodes;
  ZOR_MATCHING_HALL_SET copy;
};

/* Conversions between a demand monitor and its common head. */
inline ZOR_MONITOR ZorMonitorOfDemandMonitor(ZOR_DEMAND_MONITOR dn)
{
  return &dn->head;
}

inline ZOR_DEMAND_MONITOR ZorDemandMonitorOfMonitor(ZOR_MONITOR m)
{
  return reinterpret_cast<ZOR_DEMAND_MONITOR>(m);
}

/* Printers of one supply node and one demand node, for the debug prints:
   (node, verbosity, indent, file). */
typedef void (*ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN)(ZOR_MATCHING_SUPPLY_NODE sn,
  int verbosity, int indent, FILE *fp);
typedef void (*ZOR_MATCHING_DEMAND_NODE_DEBUG_FN)(ZOR_DEMAND_MONITOR dn,
  int verbosity, int indent, FILE *fp);

/* The matching */
ZOR_MATCHING ZorMatchingMake(void *owner);
void ZorMatchingDelete(ZOR_MATCHING m);
void *ZorMatchingImpl(ZOR_MATCHING m);                /* unreached */
void ZorMatchingSetImpl(ZOR_MATCHING m, void *owner); /* unreached */
void ZorMatchingSetWeight(ZOR_MATCHING m, zor_cost weight);
zor_cost ZorMatchingWeight(ZOR_MATCHING m);     /* unreached */
int ZorMatchingSupplyNodeCount(ZOR_MATCHING m); /* unreached */
ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNode(ZOR_MATCHING m,
  int i);                                        /* unreached */
int ZorMatchingDemandNodeCount(ZOR_MATCHING m);  /* unreached */
int ZorMatchingSupplyChunkCount(ZOR_MATCHING m); /* unreached */
ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunk(ZOR_MATCHING m,
  int i);                                        /* unreached */
int ZorMatchingDemandChunkCount(ZOR_MATCHING m); /* unreached */
ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunk(ZOR_MATCHING m,
  int i); /* unreached */
int ZorMatchingUnmatchedDemandNodeCount(ZOR_MATCHING m);
ZOR_DEMAND_MONITOR ZorMatchingUnmatchedDemandNode(ZOR_MATCHING m,
  int i);                                           /* unreached */
int ZorMatchingUnmatchedLowerBound(ZOR_MATCHING m); /* unreached */

/* Marks, opened and closed with the solution's marks */
void ZorMatchingMarkBegin(ZOR_MATCHING m);
void ZorMatchingMarkEnd(ZOR_MATCHING m, bool undo);

/* Hall sets: each a set of demand nodes that together reach fewer supply
   nodes than they number, with those supply nodes */
void ZorMatchingEnsureHallSetsUpToDate(ZOR_MATCHING m);          /* unreached */
int ZorMatchingHallSetCount(ZOR_MATCHING m);                     /* unreached */
ZOR_MATCHING_HALL_SET ZorMatchingHallSet(ZOR_MATCHING m, int i); /* unreached */
int ZorMatchingHallSetSupplyNodeCount(ZOR_MATCHING_HALL_SET hs); /* unreached */
ZOR_MATCHING_SUPPLY_NODE ZorMatchingHallSetSupplyNode(ZOR_MATCHING_HALL_SET hs,
  int i);                                                        /* unreached */
int ZorMatchingHallSetDemandNodeCount(ZOR_MATCHING_HALL_SET hs); /* unreached */
ZOR_DEMAND_MONITOR ZorMatchingHallSetDemandNode(ZOR_MATCHING_HALL_SET hs,
  int i); /* unreached */

/* Competitors: an unmatched node and every node reachable from it by
   alternating paths, breadth first */
void ZorMatchingSetCompetitors(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn);
int ZorMatchingCompetitorCount(ZOR_MATCHING m);
ZOR_DEMAND_MONITOR ZorMatchingCompetitor(ZOR_MATCHING m, int i);

/* Debug */
void ZorMatchingDebugBegin(ZOR_MATCHING m, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorMatchingDebugDemandChunk(ZOR_MATCHING_DEMAND_CHUNK dc,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorMatchingDebugEnd(ZOR_MATCHING m, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorMatchingDebug(ZOR_MATCHING m,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorMatchingHallSetDebug(ZOR_MATCHING_HALL_SET hs,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp); /* unreached */

/* Supply */
ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunkMake(ZOR_MATCHING m,
  void *owner);
ZOR_MATCHING ZorMatchingSupplyChunkMatching(
  ZOR_MATCHING_SUPPLY_CHUNK sc);                                /* unreached */
void *ZorMatchingSupplyChunkImpl(ZOR_MATCHING_SUPPLY_CHUNK sc); /* unreached */
void ZorMatchingSupplyChunkSetImpl(ZOR_MATCHING_SUPPLY_CHUNK sc, void *owner);
int ZorMatchingSupplyChunkBase(ZOR_MATCHING_SUPPLY_CHUNK sc);
int ZorMatchingSupplyChunkSupplyNodeCount(
  ZOR_MATCHING_SUPPLY_CHUNK sc); /* unreached */
ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyChunkSupplyNode(
  ZOR_MATCHING_SUPPLY_CHUNK sc, int i); /* unreached */
ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeMake(ZOR_MATCHING_SUPPLY_CHUNK sc,
  void *owner);
ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyNodeChunk(
  ZOR_MATCHING_SUPPLY_NODE sn); /* unreached */
ZOR_MATCHING ZorMatchingSupplyNodeMatching(
  ZOR_MATCHING_SUPPLY_NODE sn);                               /* unreached */
void *ZorMatchingSupplyNodeImpl(ZOR_MATCHING_SUPPLY_NODE sn); /* unreached */
void ZorMatchingSupplyNodeSetImpl(ZOR_MATCHING_SUPPLY_NODE sn,
  void *owner);                                              /* unreached */
int ZorMatchingSupplyNodeIndex(ZOR_MATCHING_SUPPLY_NODE sn); /* unreached */
ZOR_DEMAND_MONITOR ZorMatchingSupplyNodeDemandNode(
  ZOR_MATCHING_SUPPLY_NODE sn); /* unreached */

/* Demand chunks */
ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunkMake(ZOR_MATCHING m,
  void *owner, int base, int increment, ZOR_MATCHING_DOMAIN domain);
void ZorMatchingDemandChunkDelete(ZOR_MATCHING_DEMAND_CHUNK dc);
ZOR_MATCHING ZorMatchingDemandChunkMatching(ZOR_MATCHING_DEMAND_CHUNK dc);
void *ZorMatchingDemandChunkImpl(ZOR_MATCHING_DEMAND_CHUNK dc); /* unreached */
void ZorMatchingDemandChunkSetImpl(ZOR_MATCHING_DEMAND_CHUNK dc,
  void *owner);                                               /* unreached */
int ZorMatchingDemandChunkBase(ZOR_MATCHING_DEMAND_CHUNK dc); /* unreached */
int ZorMatchingDemandChunkIncrement(
  ZOR_MATCHING_DEMAND_CHUNK dc); /* unreached */
ZOR_MATCHING_DOMAIN ZorMatchingDemandChunkDomain(ZOR_MATCHING_DEMAND_CHUNK dc);
int ZorMatchingDemandChunkNodeCount(ZOR_MATCHING_DEMAND_CHUNK dc);
ZOR_DEMAND_MONITOR ZorMatchingDemandChunkNode(ZOR_MATCHING_DEMAND_CHUNK dc,
  int i);
void ZorMatchingDemandChunkSetBase(ZOR_MATCHING_DEMAND_CHUNK dc, int base);
void ZorMatchingDemandChunkSetIncrement(ZOR_MATCHING_DEMAND_CHUNK dc,
  int increment);
void ZorMatchingDemandChunkSetDomain(ZOR_MATCHING_DEMAND_CHUNK dc,
  ZOR_MATCHING_DOMAIN domain, int change_type);

/* Demand nodes. ZorMatchingDemandNodeInit sets up the demand-node part of
   a new demand monitor (not in the matching, domain position 32767). */
void ZorMatchingDemandNodeInit(ZOR_DEMAND_MONITOR dn,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_MATCHING_DOMAIN domain);
ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandNodeChunk(
  ZOR_DEMAND_MONITOR dn); /* unreached */
ZOR_MATCHING_DOMAIN ZorMatchingDemandNodeDomain(
  ZOR_DEMAND_MONITOR dn); /* unreached */
void ZorMatchingDemandNodeSetDomain(ZOR_DEMAND_MONITOR dn,
  ZOR_MATCHING_DOMAIN domain, int change_type);
void ZorMatchingDemandNodeAdd(ZOR_DEMAND_MONITOR dn);
void ZorMatchingDemandNodeDelete(ZOR_DEMAND_MONITOR dn);
ZOR_MATCHING_SUPPLY_NODE ZorMatchingDemandNodeAsst(
  ZOR_DEMAND_MONITOR dn); /* unreached */
bool ZorMatchingDemandNodeIsUnmatched(ZOR_DEMAND_MONITOR dn);
void ZorMatchingDemandNodeSetWeight(ZOR_DEMAND_MONITOR dn, zor_cost weight);

/* Copying, for the solution copy. The domains of chunks and nodes are the
   owners' to translate: the Set...Domain functions below change a copy's
   domain pointer without telling anybody. */
ZOR_MATCHING ZorMatchingCopyPhase1(ZOR_MATCHING m);
void ZorMatchingCopyPhase2(ZOR_MATCHING m);
ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunkCopyPhase1(
  ZOR_MATCHING_SUPPLY_CHUNK sc);
void ZorMatchingSupplyChunkCopyPhase2(ZOR_MATCHING_SUPPLY_CHUNK sc);
ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeCopyPhase1(
  ZOR_MATCHING_SUPPLY_NODE sn);
void ZorMatchingSupplyNodeCopyPhase2(ZOR_MATCHING_SUPPLY_NODE sn);
ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunkCopyPhase1(
  ZOR_MATCHING_DEMAND_CHUNK dc);
void ZorMatchingDemandChunkCopyPhase2(ZOR_MATCHING_DEMAND_CHUNK dc);
ZOR_DEMAND_MONITOR ZorMatchingDemandNodeCopyPhase1(ZOR_DEMAND_MONITOR dn);
void ZorMatchingDemandNodeCopyPhase2(ZOR_DEMAND_MONITOR dn);
ZOR_MATCHING_HALL_SET ZorMatchingHallSetCopyPhase1(ZOR_MATCHING_HALL_SET hs);
void ZorMatchingHallSetCopyPhase2(ZOR_MATCHING_HALL_SET hs);
void ZorMatchingDemandNodeCopyFields(ZOR_DEMAND_MONITOR copy,
  ZOR_DEMAND_MONITOR dn);
void ZorMatchingDemandNodeCopyFieldsPhase2(ZOR_DEMAND_MONITOR dn);
void ZorMatchingDemandChunkCopySetDomain(ZOR_MATCHING_DEMAND_CHUNK copy,
  ZOR_MATCHING_DOMAIN domain);

/* The two demand monitor kinds (tags 18 and 19), in zor/monitor */
ZOR_ORDINARY_DEMAND_MONITOR ZorOrdinaryDemandMonitorMake(ZOR_SOLN soln,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_TASK task, int offset);
void ZorOrdinaryDemandMonitorSetTaskAndOffset(ZOR_ORDINARY_DEMAND_MONITOR m,
  ZOR_TASK task, int offset);
void ZorOrdinaryDemandMonitorAttachToSoln(ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorDetachFromSoln(ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorDelete(ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorSetDomain(ZOR_ORDINARY_DEMAND_MONITOR m,
  ZOR_RESOURCE_GROUP rg, int change_type);
ZOR_RESOURCE_GROUP ZorOrdinaryDemandMonitorDomain(
  ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorSetWeight(ZOR_ORDINARY_DEMAND_MONITOR m,
  zor_cost weight);
int ZorOrdinaryDemandMonitorDeviation(ZOR_ORDINARY_DEMAND_MONITOR m);
char *ZorOrdinaryDemandMonitorDeviationDescription(
  ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorDebug(ZOR_ORDINARY_DEMAND_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_ORDINARY_DEMAND_MONITOR ZorOrdinaryDemandMonitorCopyPhase1(
  ZOR_ORDINARY_DEMAND_MONITOR m);
void ZorOrdinaryDemandMonitorCopyPhase2(ZOR_ORDINARY_DEMAND_MONITOR m);

ZOR_WORKLOAD_DEMAND_MONITOR ZorWorkloadDemandMonitorMake(ZOR_SOLN soln,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_RESOURCE_IN_SOLN rs, ZOR_TIME_GROUP tg,
  ZOR_MONITOR originating_monitor);
void ZorWorkloadDemandMonitorAttachToSoln(ZOR_WORKLOAD_DEMAND_MONITOR m);
void ZorWorkloadDemandMonitorDetachFromSoln(ZOR_WORKLOAD_DEMAND_MONITOR m);
void ZorWorkloadDemandMonitorDelete(ZOR_WORKLOAD_DEMAND_MONITOR m);
void ZorWorkloadDemandMonitorSetWeight(ZOR_WORKLOAD_DEMAND_MONITOR m,
  zor_cost weight);
int ZorWorkloadDemandMonitorDeviation(ZOR_WORKLOAD_DEMAND_MONITOR m);
char *ZorWorkloadDemandMonitorDeviationDescription(
  ZOR_WORKLOAD_DEMAND_MONITOR m);
void ZorWorkloadDemandMonitorDebug(ZOR_WORKLOAD_DEMAND_MONITOR m, int verbosity,
  int indent, FILE *fp);
ZOR_WORKLOAD_DEMAND_MONITOR ZorWorkloadDemandMonitorCopyPhase1(
  ZOR_WORKLOAD_DEMAND_MONITOR m);
void ZorWorkloadDemandMonitorCopyPhase2(ZOR_WORKLOAD_DEMAND_MONITOR m);

#endif

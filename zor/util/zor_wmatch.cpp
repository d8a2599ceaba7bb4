/*
 * zor_wmatch.cpp - incremental minimum-cost bipartite matching.
 *
 * The matching is a flow network: source -> demand nodes -> supply nodes
 * -> sink, every edge of capacity 1. Each edge is a pair of records, the
 * forward edge in its origin's list and its reverse (negated cost, negated
 * flow) in its target's list. Edges between demand and supply nodes come
 * from the caller's edge_fn and are kept from one solve to the next; only
 * nodes declared dirty have theirs asked for again. A solve starts from an
 * empty flow and runs successive shortest augmenting paths (Dijkstra over
 * reduced costs with node potentials).
 *
 * Categories: an augmenting step that would give a category of demand
 * nodes two matches in one category of supply nodes is "tabu" and costs
 * the category cost extra.
 *
 * Special mode keeps edges of dirty nodes aside instead of deleting them,
 * and puts back those that edge_fn still accepts, at their old costs.
 *
 * A solve whose network turns out, once cleaned, to be the one the last
 * solve ran on (the same edges in the same order at the same costs, and
 * the same nodes, categories and fixes) gives that solve's matching back
 * without searching: the searches are deterministic, so they would find
 * it again. Callers often make nodes dirty whose edges then come back
 * unchanged.
 *
 * Records are reused through free lists; every record ever allocated is
 * also kept in a registry, so that deleting the matching frees them all.
 */
#include <cstddef>

#include "zor/zor.h"

typedef struct zor_wmatch_edge_rec *ZOR_WMATCH_EDGE;
typedef struct zor_wmatch_hall_set_rec *ZOR_WMATCH_HALL_SET;

#define ZOR_WMATCH_SOURCE 0
#define ZOR_WMATCH_SINK 1
#define ZOR_WMATCH_SUPPLY 2
#define ZOR_WMATCH_DEMAND 3

#define ZOR_WMATCH_CLEAN 0
#define ZOR_WMATCH_DIRTY 1
#define ZOR_WMATCH_FIXED 2

/* The search's sums (distances, potentials, the potential offset) and the
   matching's cost add up edge costs along paths and over the matching.
   While the edge costs are small enough, the sums are held in the nodes'
   int64_t fields; a solve whose edge costs could take them out of that
   range holds them in 128 bits instead, in a table beside the nodes,
   where they cannot overflow. The two kinds of solve do the same
   arithmetic, exactly, so they find the same matching. */
__extension__ typedef __int128 zor_wmatch_wide;

struct zor_wmatch_edge_rec {
  ZOR_WMATCH_EDGE prev, next; /* place in a node's edge list */
  ZOR_WMATCH_NODE target;
  ZOR_WMATCH_EDGE reverse;
  int64_t cost;
  int32_t capacity; /* +1 forward, -1 reverse */
  int32_t flow;
};

/* One entry of a node's copy of its ordinary edge list: the edge with
   its target and cost, so that the search reads them without visiting
   the edge record. */
struct zor_wmatch_arc_rec {
  ZOR_WMATCH_NODE target;
  ZOR_WMATCH_EDGE edge;
  int64_t cost;
};

/* The fields the search reads and writes come first, so that they share
   one cache line (records are allocated on cache line boundaries). */
struct zor_wmatch_node_rec {
  int32_t visit;
  int32_t heap_pos;
  int64_t distance;
  int64_t potential; /* less the matching's potential offset */
  ZOR_WMATCH_EDGE pred;
  int32_t flow;
  uint16_t kind;
  bool adj_stale; /* an edge of adj came or went since it was copied */
  /* a matched demand node's used forward edge, set by the augment */
  ZOR_WMATCH_EDGE out_edge;
  MArray(struct zor_wmatch_arc_rec) adj; /* the ordinary edges, in order */
  int32_t source_arc;         /* a demand node's place in the source's copy */
  ZOR_WMATCH_NODE prev, next; /* place in its list (or free list) */
  ZOR_WMATCH wmatch;
  void *back;
  ZOR_WMATCH_CATEGORY category;
  int32_t category_strength;
  ZOR_WMATCH_NODE cat_prev, cat_next;
  int32_t state;
  struct zor_wmatch_edge_rec edges;     /* head of the ordinary edges */
  struct zor_wmatch_edge_rec set_aside; /* head of the set-aside edges */
  ZOR_WMATCH_NODE partner;
  int32_t index; /* place in all_nodes, and in wide_sums */
  int64_t forced_mark;
  ZOR_WMATCH_HALL_SET hall_set;
  ZOR_WMATCH_NODE equivalent;
  bool rebuild;              /* built bare in special mode */
  bool frozen;               /* demand node held by a freeze */
  ZOR_WMATCH_NODE frozen_to; /* the supply node it is held to */
  ZOR_WMATCH_EDGE end_edge;  /* a supply node's edge to the sink */
  /* a matched supply node's residual reverse edge, set by the augment */
  ZOR_WMATCH_EDGE in_edge;
};

/* An entry of the search heap: a node with its distance, so that the
   heap is ordered without visiting the node records. */
static_assert(offsetof(struct zor_wmatch_node_rec, adj) +
      sizeof(MArray(struct zor_wmatch_arc_rec)) <=
    64,
  "the search's fields of a node fit in one cache line");

/* A match of the last solve: the demand node's place in the source's
   copy of its edges, and the place of the edge it is matched along in the
   demand node's own copy. Places rather than records, since a node made
   dirty gets new edge records even when its edges come back the same. */
struct zor_wmatch_last_match_rec {
  int32_t source_arc;
  int32_t arc;
};

template <typename S> struct zor_wmatch_heap_entry_rec {
  S distance;
  ZOR_WMATCH_NODE node;
};

/* a node's distance and potential in a wide solve */
struct zor_wmatch_wide_sums_rec {
  zor_wmatch_wide distance;
  zor_wmatch_wide potential;
};

/* An edge of the path to the node whose edges the search is taking, with
   its demand end in that node's category: the supply end's category, and
   what the edge adds to the count and to the strength of the matches
   between the two categories (forward edges add, reverse ones take). */
struct zor_wmatch_tabu_step_rec {
  ZOR_WMATCH_CATEGORY supply_category;
  int32_t count;
  int64_t strength;
};

/* Another member of that node's category, by its strength and the supply
   node it is matched or fixed to. */
struct zor_wmatch_tabu_held_rec {
  int32_t strength;
  ZOR_WMATCH_NODE supply;
};

struct zor_wmatch_category_rec {
  uint32_t index;
  ZOR_WMATCH_CATEGORY next;
  ZOR_WMATCH wmatch;
  ZOR_WMATCH_NODE nodes;
};

struct zor_wmatch_hall_set_rec {
  ZOR_WMATCH_HALL_SET parent;
  MArray(void *) demand_objs;
  MArray(void *) supply_objs;
  ZOR_WMATCH_HALL_SET next_free;
};

struct zor_wmatch_rec {
  void *back;
  ZOR_WMATCH_DEBUG_FN back_debug;
  ZOR_WMATCH_DEBUG_FN demand_back_debug;
  ZOR_WMATCH_DEBUG_FN supply_back_debug;
  bool dirty;
  int32_t unmatched;
  zor_wmatch_wide cost;
  ZOR_WMATCH_EDGE_FN edge_fn;
  ZOR_WMATCH_COST_DEBUG_FN cost_debug;
  bool special_mode;
  bool use_categories;
  int64_t category_cost;
  ZOR_WMATCH_CATEGORY categories;
  uint32_t category_count;
  int32_t search_counter;
  int64_t work;                     /* edges looked at by all searches */
  zor_wmatch_wide potential_offset; /* added to every node's potential */
  int64_t max_edge_cost;            /* at least every edge's cost */
  MArray(struct zor_wmatch_wide_sums_rec) wide_sums; /* by node index */
  MArray(ZOR_WMATCH_NODE) taken_out; /* nodes the search took out, in order */
  MArray(ZOR_WMATCH_NODE) dirty_supply; /* while cleaning: the dirty supply
                                           nodes, in list order */
  MArray(ZOR_WMATCH_EDGE) flowed_edges; /* edges whose flow the augments
                                           changed since the last reset */
  /* parallel to the source's copy of its edges: 1 when that edge carries
     flow, so that the search skips matched demand nodes unvisited */
  MArray(uint8_t) source_arc_used;
  /* the nodes whose tabu steps and held supply nodes are gathered below */
  ZOR_WMATCH_NODE tabu_path_origin;
  ZOR_WMATCH_NODE tabu_held_origin;
  MArray(struct zor_wmatch_tabu_step_rec) tabu_path;
  MArray(struct zor_wmatch_tabu_held_rec) tabu_held;
  int32_t demand_count;
  struct zor_wmatch_node_rec demand_nodes; /* list heads */
  int32_t supply_count;
  struct zor_wmatch_node_rec supply_nodes;
  struct zor_wmatch_node_rec fixed_nodes; /* fixed nodes, out of the network */
  int32_t matched;
  int32_t dirty_count;
  MArray(struct zor_wmatch_heap_entry_rec<int64_t>) heap;
  MArray(struct zor_wmatch_heap_entry_rec<zor_wmatch_wide>) wide_heap;
  ZOR_WMATCH_NODE source, sink;
  bool forced_test_begun;
  MArray(ZOR_WMATCH_NODE) forced_test_nodes;
  bool hall_sets_known;
  MArray(ZOR_WMATCH_HALL_SET) hall_sets;
  ZOR_WMATCH_NODE free_nodes;
  ZOR_WMATCH_EDGE free_edges;
  ZOR_WMATCH_CATEGORY free_categories;
  ZOR_WMATCH_HALL_SET free_hall_sets;
  MArray(ZOR_WMATCH_NODE) all_nodes;
  MArray(ZOR_WMATCH_EDGE) all_edges;
  MArray(ZOR_WMATCH_CATEGORY) all_categories;
  MArray(ZOR_WMATCH_HALL_SET) all_hall_sets;
  /* The last solve, to be given back when the next one has its network.
     Every node whose copy of its edges is stale is in stale_nodes, so
     only they need comparing; a change that the copies do not show (a
     node made or deleted, a category, an equivalence, a fix or a freeze)
     sets shape_changed, and the next solve searches. */
  MArray(ZOR_WMATCH_NODE) stale_nodes;
  MArray(struct zor_wmatch_arc_rec) old_adj; /* scratch, for comparing */
  bool shape_changed;
  bool last_known; /* the fields below hold the last solve */
  MArray(struct zor_wmatch_last_match_rec) last_matches;
  zor_wmatch_wide last_cost;
  int32_t last_searches; /* the searches it made, and their work */
  int64_t last_work;
};

#define ForEachNode(head, n)                                                   \
  for( (n) = (head)->next; (n) != (head); (n) = (n)->next )
#define ForEachEdge(head, e)                                                   \
  for( (e) = (head)->next; (e) != (head); (e) = (e)->next )

static void ZorWMatchSolve(ZOR_WMATCH wm);

/* The lowest and highest values of a solve's sums, which the search heap
   keeps as sentinels at its two ends. */
template <typename S> static inline S HeapLowest(void);
template <typename S> static inline S HeapHighest(void);

template <> inline int64_t HeapLowest<int64_t>(void)
{
  return INT64_MIN;
}

template <> inline int64_t HeapHighest<int64_t>(void)
{
  return INT64_MAX;
}

template <> inline zor_wmatch_wide HeapHighest<zor_wmatch_wide>(void)
{
  return (zor_wmatch_wide) (~(unsigned __int128) 0 >> 1);
}

template <> inline zor_wmatch_wide HeapLowest<zor_wmatch_wide>(void)
{
  return -HeapHighest<zor_wmatch_wide>() - 1;
}

/*****************************************************************************/
/*                                                                           */
/*  Edges                                                                    */
/*                                                                           */
/*****************************************************************************/

static void EdgeListInit(ZOR_WMATCH_EDGE head)
{
  head->prev = head->next = head;
  head->target = NULL;
  head->reverse = NULL;
  head->cost = 0;
  head->capacity = 0;
  head->flow = 0;
}

static bool EdgeListEmpty(ZOR_WMATCH_EDGE head)
{
  return head->next == head;
}

static int EdgeListCount(ZOR_WMATCH_EDGE head)
{
  ZOR_WMATCH_EDGE e;
  int res = 0;
  ForEachEdge(head, e)
    res++;
  return res;
}

/* Marks n's copy of its edges stale, listing n the first time. */
static void NodeMarkAdjStale(ZOR_WMATCH_NODE n)
{
  if( !n->adj_stale )
  {
    n->adj_stale = true;
    MArrayAddLast(n->wmatch->stale_nodes, n);
  }
}

/* Every edge lies in a list of its origin, the target of its reverse;
   a change there makes the origin's copy of its edges stale. A supply
   node's copy is its edge to the sink alone, so only that edge's coming
   or going makes it stale, not the many reverse edges of demand nodes
   that come and go. */
static void EdgeListNoteChange(ZOR_WMATCH_EDGE e)
{
  ZOR_WMATCH_NODE origin = e->reverse->target;
  if( origin->kind != ZOR_WMATCH_SUPPLY || e->target->kind == ZOR_WMATCH_SINK )
    NodeMarkAdjStale(origin);
}

static void EdgeListAddLast(ZOR_WMATCH_EDGE head, ZOR_WMATCH_EDGE e)
{
  EdgeListNoteChange(e);
  e->prev = head->prev;
  e->next = head;
  head->prev->next = e;
  head->prev = e;
}

static void EdgeListDeleteEdge(ZOR_WMATCH_EDGE e)
{
  MAssert(e->prev->next == e && e->next->prev == e,
    "EdgeListDeleteEdge internal error");
  EdgeListNoteChange(e);
  e->prev->next = e->next;
  e->next->prev = e->prev;
  e->prev = e->next = e;
}

static ZOR_WMATCH_NODE EdgeOrigin(ZOR_WMATCH_EDGE e)
{
  return e->reverse->target;
}

static ZOR_WMATCH_EDGE EdgeGet(ZOR_WMATCH wm)
{
  ZOR_WMATCH_EDGE e;
  if( wm->free_edges != NULL )
  {
    e = wm->free_edges;
    wm->free_edges = e->next;
  }
  else
  {
    e = (ZOR_WMATCH_EDGE) malloc(sizeof(*e));
    MAssert(e != NULL, "ZorWMatch: out of memory");
    MArrayAddLast(wm->all_edges, e);
  }
  return e;
}

static void EdgePut(ZOR_WMATCH wm, ZOR_WMATCH_EDGE e)
{
  e->next = wm->free_edges;
  wm->free_edges = e;
}

/* Makes an edge of the given cost from origin to target, with its
   reverse, each at the end of its list. */
static void InsertEdge(ZOR_WMATCH wm, ZOR_WMATCH_NODE origin,
  ZOR_WMATCH_NODE target, int64_t cost)
{
  ZOR_WMATCH_EDGE fwd, rev;
  MAssert(cost >= 0, "InsertEdge internal error");
  if( cost > wm->max_edge_cost )
    wm->max_edge_cost = cost;
  fwd = EdgeGet(wm);
  rev = EdgeGet(wm);
  fwd->target = target;
  fwd->reverse = rev;
  fwd->cost = cost;
  fwd->capacity = 1;
  fwd->flow = 0;
  rev->target = origin;
  rev->reverse = fwd;
  rev->cost = -cost;
  rev->capacity = -1;
  rev->flow = 0;
  EdgeListAddLast(&origin->edges, fwd);
  EdgeListAddLast(&target->edges, rev);
}

/* Deletes e and its reverse, from whichever lists they are in. */
static void EdgeDeletePair(ZOR_WMATCH wm, ZOR_WMATCH_EDGE e)
{
  ZOR_WMATCH_EDGE rev = e->reverse;
  EdgeListDeleteEdge(e);
  EdgeListDeleteEdge(rev);
  EdgePut(wm, e);
  EdgePut(wm, rev);
}

/* Moves e from its origin's edges to its origin's set-aside edges, and
   its reverse likewise at the other end. */
static void EdgeSetAside(ZOR_WMATCH_EDGE e)
{
  EdgeListDeleteEdge(e);
  EdgeListDeleteEdge(e->reverse);
  EdgeListAddLast(&EdgeOrigin(e)->set_aside, e);
  EdgeListAddLast(&e->target->set_aside, e->reverse);
}

/* The reverse of EdgeSetAside; both halves get flow 0. */
static void EdgePutBack(ZOR_WMATCH_EDGE e)
{
  EdgeListDeleteEdge(e);
  EdgeListDeleteEdge(e->reverse);
  e->flow = e->reverse->flow = 0;
  EdgeListAddLast(&EdgeOrigin(e)->edges, e);
  EdgeListAddLast(&e->target->edges, e->reverse);
}

/* Makes an edge from demand node d to supply node s; when d is held to
   another supply node by a freeze, the edge waits set aside for the
   unfreeze. */
static void InsertDemandEdge(ZOR_WMATCH wm, ZOR_WMATCH_NODE d,
  ZOR_WMATCH_NODE s, int64_t cost)
{
  InsertEdge(wm, d, s, cost);
  if( d->frozen && s != d->frozen_to )
    EdgeSetAside(d->edges.prev);
}

/* The residual capacity of e. */
static int EdgeResidual(ZOR_WMATCH_EDGE e)
{
  return e->capacity > 0 ? e->capacity - e->flow : -e->flow;
}

/*****************************************************************************/
/*                                                                           */
/*  Node lists, category rings and equivalence rings                         */
/*                                                                           */
/*****************************************************************************/

static void NodeListInit(ZOR_WMATCH_NODE head)
{
  memset(head, 0, sizeof(*head));
  head->prev = head->next = head;
  head->cat_prev = head->cat_next = head;
  head->equivalent = head;
  EdgeListInit(&head->edges);
  EdgeListInit(&head->set_aside);
}

static void NodeListAddLast(ZOR_WMATCH_NODE head, ZOR_WMATCH_NODE n)
{
  n->prev = head->prev;
  n->next = head;
  head->prev->next = n;
  head->prev = n;
}

static void NodeListDeleteNode(ZOR_WMATCH_NODE n)
{
  MAssert(n->prev->next == n && n->next->prev == n,
    "NodeListDeleteNode internal error");
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->prev = n->next = n;
}

/* True when n is the only node of its category ring (or has none). */
static bool NodeAloneInCategory(ZOR_WMATCH_NODE n)
{
  return n->cat_next == n;
}

static void CategoryAddNode(ZOR_WMATCH_CATEGORY cat, ZOR_WMATCH_NODE n)
{
  MAssert(n->cat_next == n && n->cat_prev == n,
    "CategoryAddNode internal error 1");
  MAssert(n->category == NULL, "CategoryAddNode internal error 2");
  cat->wmatch->shape_changed = true;
  n->category = cat;
  if( cat->nodes == NULL )
    cat->nodes = n;
  else
  {
    /* at the end of the ring, just before its first node */
    n->cat_next = cat->nodes;
    n->cat_prev = cat->nodes->cat_prev;
    cat->nodes->cat_prev->cat_next = n;
    cat->nodes->cat_prev = n;
  }
}

static void CategoryDeleteNode(ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH_CATEGORY cat = n->category;
  MAssert(cat != NULL && cat->nodes != NULL,
    "CategoryDeleteNode internal error 1");
  MAssert(n->cat_prev->cat_next == n && n->cat_next->cat_prev == n,
    "CategoryDeleteNode internal error 2");
  cat->wmatch->shape_changed = true;
  if( n->cat_next == n )
  {
    MAssert(cat->nodes == n, "CategoryDeleteNode internal error 3");
    cat->nodes = NULL;
  }
  else
  {
    if( cat->nodes == n )
      cat->nodes = n->cat_next;
    n->cat_prev->cat_next = n->cat_next;
    n->cat_next->cat_prev = n->cat_prev;
  }
  n->cat_prev = n->cat_next = n;
  n->category = NULL;
}

static bool EquivalentRingContains(ZOR_WMATCH_NODE ring, ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH_NODE m = ring;
  do
  {
    if( m == n )
      return true;
    m = m->equivalent;
  } while( m != ring );
  return false;
}

static int EquivalentRingSize(ZOR_WMATCH_NODE ring)
{
  ZOR_WMATCH_NODE m = ring;
  int res = 0;
  do
  {
    res++;
    m = m->equivalent;
  } while( m != ring );
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Node states                                                              */
/*                                                                           */
/*****************************************************************************/

/* Deletes every edge of n, set-aside ones included, with their pairs.
   Edges set aside and forgotten would otherwise come back beside the
   fresh ones that replace them. */
static void NodeDeleteAllEdges(ZOR_WMATCH wm, ZOR_WMATCH_NODE n)
{
  while( !EdgeListEmpty(&n->edges) )
    EdgeDeletePair(wm, n->edges.next);
  while( !EdgeListEmpty(&n->set_aside) )
    EdgeDeletePair(wm, n->set_aside.next);
}

static void NodeSetAsideAllEdges(ZOR_WMATCH_NODE n)
{
  while( !EdgeListEmpty(&n->edges) )
    EdgeSetAside(n->edges.next);
}

/* Makes a clean node dirty; no effect on a dirty or fixed node. */
static void NodeMakeDirty(ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH wm = n->wmatch;
  if( n->state != ZOR_WMATCH_CLEAN )
    return;
  if( wm->special_mode )
    NodeSetAsideAllEdges(n);
  else
  {
    /* rebuilt from edge_fn, so no longer held by a freeze */
    NodeDeleteAllEdges(wm, n);
    n->frozen = false;
    n->frozen_to = NULL;
  }
  wm->dirty_count++;
  n->state = ZOR_WMATCH_DIRTY;
  wm->dirty = true;
}

static void NodeMakeNotDirty(ZOR_WMATCH_NODE n)
{
  MAssert(n->state != ZOR_WMATCH_FIXED, "MakeNotDirty internal error");
  if( n->state == ZOR_WMATCH_DIRTY )
  {
    n->state = ZOR_WMATCH_CLEAN;
    n->wmatch->dirty_count--;
  }
}

static ZOR_WMATCH_NODE NodeMake(ZOR_WMATCH wm, void *back, uint32_t kind)
{
  ZOR_WMATCH_NODE n;
  MArray(struct zor_wmatch_arc_rec) adj;
  int32_t index;
  bool stale;
  if( wm->free_nodes != NULL )
  {
    n = wm->free_nodes;
    wm->free_nodes = n->next;
  }
  else
  {
    n = (ZOR_WMATCH_NODE) aligned_alloc(64, (sizeof(*n) + 63) / 64 * 64);
    MAssert(n != NULL, "ZorWMatch: out of memory");
    n->index = MArraySize(wm->all_nodes);
    MArrayAddLast(wm->all_nodes, n);
    MArrayInit(n->adj);
    n->adj_stale = false;
  }
  adj = n->adj;         /* a reused record keeps its array's storage */
  index = n->index;     /* and its place */
  stale = n->adj_stale; /* and whether it is in the list of stale copies */
  NodeListInit(n);
  n->adj = adj;
  n->index = index;
  n->adj_stale = stale;
  MArrayClear(n->adj);
  n->end_edge = n->in_edge = n->out_edge = NULL;
  n->wmatch = wm;
  NodeMarkAdjStale(n);
  wm->shape_changed = true;
  n->back = back;
  n->category = NULL;
  n->category_strength = 0;
  n->kind = kind;
  n->state = ZOR_WMATCH_CLEAN;
  n->heap_pos = 0;
  n->visit = 0;
  n->distance = 0;
  n->potential = 0;
  n->flow = 0;
  n->pred = NULL;
  n->partner = NULL;
  n->forced_mark = -1;
  n->hall_set = NULL;
  n->rebuild = false;
  n->frozen = false;
  n->frozen_to = NULL;
  return n;
}

static void NodePut(ZOR_WMATCH wm, ZOR_WMATCH_NODE n)
{
  wm->shape_changed = true;
  n->state = ZOR_WMATCH_FIXED; /* the mark of a deleted record */
  n->next = wm->free_nodes;
  wm->free_nodes = n;
}

/* The forward edge of n that carries flow, or NULL. */
static ZOR_WMATCH_EDGE NodeUsedForwardEdge(ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH_EDGE e;
  ForEachEdge(&n->edges, e)
    if( e->capacity > 0 && e->flow > 0 )
      return e;
  return NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Making and deleting                                                      */
/*                                                                           */
/*****************************************************************************/

static void ZorWMatchDefaultDebug(void *back, int verbosity, int indent,
  FILE *fp)
{
  fprintf(fp, "-");
}

ZOR_WMATCH ZorWMatchMake(void *back, ZOR_WMATCH_DEBUG_FN back_debug,
  ZOR_WMATCH_DEBUG_FN demand_back_debug, ZOR_WMATCH_DEBUG_FN supply_back_debug,
  ZOR_WMATCH_EDGE_FN edge_fn, ZOR_WMATCH_COST_DEBUG_FN cost_debug,
  int64_t category_cost)
{
  ZOR_WMATCH wm = (ZOR_WMATCH) malloc(sizeof(*wm));
  MAssert(wm != NULL, "ZorWMatchMake: out of memory");
  wm->back = back;
  wm->back_debug = back_debug != NULL ? back_debug : &ZorWMatchDefaultDebug;
  wm->demand_back_debug =
    demand_back_debug != NULL ? demand_back_debug : &ZorWMatchDefaultDebug;
  wm->supply_back_debug =
    supply_back_debug != NULL ? supply_back_debug : &ZorWMatchDefaultDebug;
  wm->dirty = false;
  wm->unmatched = 0;
  wm->cost = 0;
  wm->edge_fn = edge_fn;
  wm->cost_debug = cost_debug;
  wm->special_mode = false;
  wm->use_categories = category_cost > 0;
  wm->category_cost = category_cost;
  wm->categories = NULL;
  wm->category_count = 0;
  wm->search_counter = 0;
  wm->work = 0;
  wm->potential_offset = 0;
  wm->max_edge_cost = 0;
  MArrayInit(wm->wide_sums);
  MArrayInit(wm->taken_out);
  MArrayInit(wm->dirty_supply);
  MArrayInit(wm->flowed_edges);
  MArrayInit(wm->source_arc_used);
  wm->tabu_path_origin = wm->tabu_held_origin = NULL;
  MArrayInit(wm->tabu_path);
  MArrayInit(wm->tabu_held);
  wm->demand_count = 0;
  NodeListInit(&wm->demand_nodes);
  wm->supply_count = 0;
  NodeListInit(&wm->supply_nodes);
  NodeListInit(&wm->fixed_nodes);
  wm->matched = 0;
  wm->dirty_count = 0;
  MArrayInit(wm->heap);
  MArrayAddLast(wm->heap,
    zor_wmatch_heap_entry_rec<int64_t>{HeapLowest<int64_t>(), NULL});
  MArrayInit(wm->wide_heap);
  MArrayAddLast(wm->wide_heap,
    zor_wmatch_heap_entry_rec<zor_wmatch_wide>{HeapLowest<zor_wmatch_wide>(),
      NULL});
  wm->forced_test_begun = false;
  MArrayInit(wm->forced_test_nodes);
  wm->hall_sets_known = false;
  MArrayInit(wm->hall_sets);
  wm->free_nodes = NULL;
  wm->free_edges = NULL;
  wm->free_categories = NULL;
  wm->free_hall_sets = NULL;
  MArrayInit(wm->all_nodes);
  MArrayInit(wm->all_edges);
  MArrayInit(wm->all_categories);
  MArrayInit(wm->all_hall_sets);
  MArrayInit(wm->stale_nodes);
  MArrayInit(wm->old_adj);
  wm->shape_changed = true;
  wm->last_known = false;
  MArrayInit(wm->last_matches);
  wm->last_cost = 0;
  wm->last_searches = 0;
  wm->last_work = 0;
  wm->source = NodeMake(wm, NULL, ZOR_WMATCH_SOURCE);
  wm->sink = NodeMake(wm, NULL, ZOR_WMATCH_SINK);
  return wm;
}

void ZorWMatchDelete(ZOR_WMATCH wm)
{
  int i;
  ZOR_WMATCH_HALL_SET hs;
  for( i = 0; i < MArraySize(wm->all_nodes); i++ )
  {
    MArrayFree(MArrayGet(wm->all_nodes, i)->adj);
    free(MArrayGet(wm->all_nodes, i));
  }
  for( i = 0; i < MArraySize(wm->all_edges); i++ )
    free(MArrayGet(wm->all_edges, i));
  for( i = 0; i < MArraySize(wm->all_categories); i++ )
    free(MArrayGet(wm->all_categories, i));
  for( i = 0; i < MArraySize(wm->all_hall_sets); i++ )
  {
    hs = MArrayGet(wm->all_hall_sets, i);
    MArrayFree(hs->demand_objs);
    MArrayFree(hs->supply_objs);
    free(hs);
  }
  MArrayFree(wm->all_nodes);
  MArrayFree(wm->all_edges);
  MArrayFree(wm->all_categories);
  MArrayFree(wm->all_hall_sets);
  MArrayFree(wm->heap);
  MArrayFree(wm->wide_heap);
  MArrayFree(wm->wide_sums);
  MArrayFree(wm->taken_out);
  MArrayFree(wm->dirty_supply);
  MArrayFree(wm->flowed_edges);
  MArrayFree(wm->source_arc_used);
  MArrayFree(wm->tabu_path);
  MArrayFree(wm->tabu_held);
  MArrayFree(wm->forced_test_nodes);
  MArrayFree(wm->hall_sets);
  MArrayFree(wm->stale_nodes);
  MArrayFree(wm->old_adj);
  MArrayFree(wm->last_matches);
  free(wm);
}

bool ZorWMatchUseCategories(ZOR_WMATCH wm)
{
  return wm->use_categories;
}

ZOR_WMATCH_CATEGORY ZorWMatchNewCategory(ZOR_WMATCH wm)
{
  ZOR_WMATCH_CATEGORY cat;
  MAssert(wm->use_categories, "ZorWMatchNewCategory: categories not in use");
  if( wm->free_categories != NULL )
  {
    cat = wm->free_categories;
    wm->free_categories = cat->next;
  }
  else
  {
    cat = (ZOR_WMATCH_CATEGORY) malloc(sizeof(*cat));
    MAssert(cat != NULL, "ZorWMatchNewCategory: out of memory");
    MArrayAddLast(wm->all_categories, cat);
  }
  cat->index = wm->category_count++;
  cat->wmatch = wm;
  wm->shape_changed = true;
  cat->nodes = NULL;
  cat->next = wm->categories;
  wm->categories = cat;
  return cat;
}

void ZorWMatchCategoryDelete(ZOR_WMATCH_CATEGORY cat)
{
  ZOR_WMATCH wm = cat->wmatch;
  ZOR_WMATCH_CATEGORY *pc;
  while( cat->nodes != NULL )
    CategoryDeleteNode(cat->nodes);
  for( pc = &wm->categories; *pc != cat; pc = &(*pc)->next )
    MAssert(*pc != NULL, "ZorWMatchCategoryDelete internal error");
  *pc = cat->next;
  cat->next = wm->free_categories;
  wm->free_categories = cat;
  /* tabu steps depend on the categories */
  wm->dirty = true;
  wm->shape_changed = true;
}

ZOR_WMATCH ZorWMatchCategoryWMatch(ZOR_WMATCH_CATEGORY cat)
{
  return cat->wmatch;
}

/*****************************************************************************/
/*                                                                           */
/*  Demand and supply nodes                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_WMATCH_NODE ZorWMatchDemandNodeMake(ZOR_WMATCH wm, void *back,
  ZOR_WMATCH_CATEGORY cat, int category_strength)
{
  ZOR_WMATCH_NODE n;
  MAssert(!wm->special_mode, "ZorWMatchDemandNodeMake internal error 1");
  MAssert(cat == NULL || wm->use_categories, "NodeMake: categories not in use");
  n = NodeMake(wm, back, ZOR_WMATCH_DEMAND);
  n->category_strength = category_strength;
  NodeListAddLast(&wm->demand_nodes, n);
  wm->demand_count++;
  if( cat != NULL )
    CategoryAddNode(cat, n);
  NodeMakeDirty(n);
  return n;
}

ZOR_WMATCH ZorWMatchDemandNodeWMatch(ZOR_WMATCH_NODE node)
{
  return node->wmatch;
}

void *ZorWMatchDemandNodeBack(ZOR_WMATCH_NODE node)
{
  return node->back;
}

ZOR_WMATCH_CATEGORY ZorWMatchDemandNodeCategory(ZOR_WMATCH_NODE node)
{
  return node->category;
}

int ZorWMatchDemandNodeCategoryStrength(ZOR_WMATCH_NODE node)
{
  return node->category_strength;
}

void ZorWMatchDemandNodeNotifyDirty(ZOR_WMATCH_NODE node)
{
  NodeMakeDirty(node);
}

void ZorWMatchDemandNodeDelete(ZOR_WMATCH_NODE node)
{
  ZOR_WMATCH wm = node->wmatch;
  MAssert(!wm->special_mode, "ZorWMatchDemandNodeDelete internal error");
  ZorWMatchDemandNodeDeleteEquivalent(node);
  if( node->state == ZOR_WMATCH_FIXED )
    ZorWMatchEdgeUnFix(node);
  wm->demand_count--;
  NodeMakeNotDirty(node);
  wm->dirty = true;
  NodeDeleteAllEdges(wm, node);
  NodeListDeleteNode(node);
  if( node->category != NULL )
    CategoryDeleteNode(node);
  NodePut(wm, node);
}

void ZorWMatchDemandNodeAddToCategory(ZOR_WMATCH_NODE node,
  ZOR_WMATCH_CATEGORY cat, int category_strength)
{
  node->category_strength = category_strength;
  CategoryAddNode(cat, node);
  NodeMakeDirty(node);
}

void ZorWMatchDemandNodeDeleteFromCategory(ZOR_WMATCH_NODE node)
{
  CategoryDeleteNode(node);
  NodeMakeDirty(node);
}

void ZorWMatchDemandNodeEquivalent(ZOR_WMATCH_NODE node1, ZOR_WMATCH_NODE node2)
{
  ZOR_WMATCH_NODE tmp;
  MAssert(node1 != node2, "ZorWMatchDemandNodeEquivalent internal error");
  node1->wmatch->shape_changed = true;
  if( !EquivalentRingContains(node1, node2) )
  {
    /* swapping the successors of members of two rings joins them */
    tmp = node1->equivalent;
    node1->equivalent = node2->equivalent;
    node2->equivalent = tmp;
  }
}

void ZorWMatchDemandNodeDeleteEquivalent(ZOR_WMATCH_NODE node)
{
  ZOR_WMATCH_NODE pred;
  if( node->equivalent == node )
    return;
  node->wmatch->shape_changed = true;
  for( pred = node; pred->equivalent != node; pred = pred->equivalent )
    ;
  pred->equivalent = node->equivalent;
  node->equivalent = node;
}

void *ZorWMatchDemandNodeAssignedTo(ZOR_WMATCH_NODE node, int64_t *cost)
{
  ZOR_WMATCH_EDGE e;
  if( node->state == ZOR_WMATCH_FIXED )
  {
    if( cost != NULL )
      *cost = 0;
    return node->partner->back;
  }
  ZorWMatchSolve(node->wmatch);
  e = NodeUsedForwardEdge(node);
  if( e == NULL )
    return NULL;
  if( cost != NULL )
    *cost = e->cost;
  return e->target->back;
}

int64_t ZorWMatchDemandNodeAverageEdgeCost(ZOR_WMATCH_NODE node)
{
  ZOR_WMATCH_EDGE e;
  zor_wmatch_wide total = 0;
  int count = 0;
  ZorWMatchSolve(node->wmatch);
  ForEachEdge(&node->edges, e)
    if( e->capacity > 0 )
    {
      total += e->cost;
      count++;
    }
  return count == 0 ? 0 : (int64_t) (total / count);
}

ZOR_WMATCH_NODE ZorWMatchSupplyNodeMake(ZOR_WMATCH wm, void *back,
  ZOR_WMATCH_CATEGORY cat)
{
  ZOR_WMATCH_NODE n;
  MAssert(!wm->special_mode, "ZorWMatchSupplyNodeMake internal error 1");
  MAssert(cat == NULL || wm->use_categories, "NodeMake: categories not in use");
  n = NodeMake(wm, back, ZOR_WMATCH_SUPPLY);
  NodeListAddLast(&wm->supply_nodes, n);
  wm->supply_count++;
  if( cat != NULL )
    CategoryAddNode(cat, n);
  NodeMakeDirty(n);
  return n;
}

ZOR_WMATCH ZorWMatchSupplyNodeWMatch(ZOR_WMATCH_NODE node)
{
  return node->wmatch;
}

void *ZorWMatchSupplyNodeBack(ZOR_WMATCH_NODE node)
{
  return node->back;
}

ZOR_WMATCH_CATEGORY ZorWMatchSupplyNodeCategory(ZOR_WMATCH_NODE node)
{
  return node->category;
}

void ZorWMatchSupplyNodeNotifyDirty(ZOR_WMATCH_NODE node)
{
  NodeMakeDirty(node);
}

/* Demand nodes frozen to supply node s stay frozen, held to no node. */
static void SupplyNodeForgetFreezes(ZOR_WMATCH_NODE s)
{
  ZOR_WMATCH_NODE d;
  ForEachNode(&s->wmatch->demand_nodes, d)
    if( d->frozen_to == s )
      d->frozen_to = NULL;
}

void ZorWMatchSupplyNodeDelete(ZOR_WMATCH_NODE node)
{
  ZOR_WMATCH wm = node->wmatch;
  MAssert(!wm->special_mode, "ZorWMatchSupplyNodeDelete internal error");
  SupplyNodeForgetFreezes(node);
  if( node->state == ZOR_WMATCH_FIXED )
    ZorWMatchEdgeUnFix(node->partner);
  wm->supply_count--;
  NodeMakeNotDirty(node);
  wm->dirty = true;
  NodeDeleteAllEdges(wm, node);
  NodeListDeleteNode(node);
  if( node->category != NULL )
    CategoryDeleteNode(node);
  NodePut(wm, node);
}

void ZorWMatchSupplyNodeAddToCategory(ZOR_WMATCH_NODE node,
  ZOR_WMATCH_CATEGORY cat)
{
  CategoryAddNode(cat, node);
  NodeMakeDirty(node);
}

void ZorWMatchSupplyNodeDeleteFromCategory(ZOR_WMATCH_NODE node)
{
  CategoryDeleteNode(node);
  NodeMakeDirty(node);
}

/*****************************************************************************/
/*                                                                           */
/*  Fixing and freezing                                                      */
/*                                                                           */
/*****************************************************************************/

/* Takes n out of the network: no dirty state, no edges, no list place. */
static void NodeFix(ZOR_WMATCH_NODE n, ZOR_WMATCH_NODE partner)
{
  ZOR_WMATCH wm = n->wmatch;
  wm->shape_changed = true;
  NodeMakeNotDirty(n);
  if( wm->special_mode )
    NodeSetAsideAllEdges(n);
  else
    NodeDeleteAllEdges(wm, n);
  NodeListDeleteNode(n);
  if( n->kind == ZOR_WMATCH_DEMAND )
    wm->demand_count--;
  else
    wm->supply_count--;
  NodeListAddLast(&wm->fixed_nodes, n);
  n->state = ZOR_WMATCH_FIXED;
  n->partner = partner;
  n->rebuild = false;
  n->frozen = false;
  n->frozen_to = NULL;
}

void ZorWMatchEdgeFix(ZOR_WMATCH_NODE demand_node, ZOR_WMATCH_NODE supply_node)
{
  ZOR_WMATCH wm = demand_node->wmatch;
  if( demand_node->state == ZOR_WMATCH_FIXED )
    return;
  ZorWMatchDemandNodeDeleteEquivalent(demand_node);
  SupplyNodeForgetFreezes(supply_node);
  NodeFix(demand_node, supply_node);
  NodeFix(supply_node, demand_node);
  wm->dirty = true;
}

/* Brings a fixed node back to the end of its list, dirty. In special mode
   the edges it set aside when it was fixed are dropped: pairs may have
   gone and nodes may have come since, so it is built afresh instead. */
static void NodeUnFix(ZOR_WMATCH_NODE n, const char *msg)
{
  ZOR_WMATCH wm = n->wmatch;
  wm->shape_changed = true;
  NodeListDeleteNode(n);
  MAssert(EdgeListEmpty(&n->edges), "%s", msg);
  if( wm->special_mode )
    NodeDeleteAllEdges(wm, n);
  n->distance = n->potential = 0;
  n->flow = 0;
  n->partner = NULL;
  if( n->kind == ZOR_WMATCH_DEMAND )
  {
    NodeListAddLast(&wm->demand_nodes, n);
    wm->demand_count++;
  }
  else
  {
    NodeListAddLast(&wm->supply_nodes, n);
    wm->supply_count++;
  }
  n->state = ZOR_WMATCH_CLEAN;
  NodeMakeDirty(n);
}

void ZorWMatchEdgeUnFix(ZOR_WMATCH_NODE demand_node)
{
  ZOR_WMATCH_NODE s;
  if( demand_node->state != ZOR_WMATCH_FIXED )
    return;
  s = demand_node->partner;
  MAssert(s != NULL && s->state == ZOR_WMATCH_FIXED,
    "ZorWMatchEdgeUnFix internal error 1");
  MAssert(s->partner == demand_node, "ZorWMatchEdgeUnFix internal error 2");
  NodeUnFix(demand_node, "ZorWMatchDemandNodeUnFix internal error");
  NodeUnFix(s, "ZorWMatchSupplyNodeUnFix internal error");
}

bool ZorWMatchEdgeFreeze(ZOR_WMATCH_NODE demand_node,
  ZOR_WMATCH_NODE supply_node)
{
  ZOR_WMATCH wm = demand_node->wmatch;
  ZOR_WMATCH_EDGE e, to_supply = NULL, to_source = NULL;
  ForEachEdge(&demand_node->edges, e)
  {
    if( e->target == supply_node && to_supply == NULL )
      to_supply = e;
    else if( e->target == wm->source && to_source == NULL )
      to_source = e;
  }
  if( to_supply == NULL || to_source == NULL )
    return false;
  wm->dirty = true;
  wm->shape_changed = true;
  NodeMakeNotDirty(demand_node);
  NodeMakeNotDirty(supply_node);
  NodeSetAsideAllEdges(demand_node);
  EdgePutBack(to_source);
  EdgePutBack(to_supply);
  demand_node->frozen = true;
  demand_node->frozen_to = supply_node;
  return true;
}

/* True when a set-aside edge may return: never into a fixed node, which
   is out of the network until it is unfixed. */
static bool EdgeMayReturn(ZOR_WMATCH_EDGE e)
{
  return e->target->state != ZOR_WMATCH_FIXED;
}

void ZorWMatchEdgeUnFreeze(ZOR_WMATCH_NODE demand_node)
{
  ZOR_WMATCH wm = demand_node->wmatch;
  ZOR_WMATCH_EDGE e, next;
  MAssert(demand_node->state != ZOR_WMATCH_FIXED,
    "MakeNotDirty internal error");
  wm->dirty = true;
  wm->shape_changed = true;
  demand_node->frozen = false;
  demand_node->frozen_to = NULL;
  /* a dirty node keeps its state: its edges are rebuilt when it is cleaned */
  if( demand_node->state == ZOR_WMATCH_DIRTY )
    return;
  /* in special mode an edge comes back only while edge_fn accepts it */
  for( e = demand_node->set_aside.next; e != &demand_node->set_aside; e = next )
  {
    next = e->next;
    if( EdgeMayReturn(e) &&
      (!wm->special_mode || e->target == wm->source ||
        wm->edge_fn(demand_node->back, e->target->back, NULL)) )
      EdgePutBack(e);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Cleaning                                                                 */
/*                                                                           */
/*****************************************************************************/

/* Asks edge_fn about the ring of d and s, adding an edge from every
   member of the ring when it answers yes. */
static void AddRingEdges(ZOR_WMATCH wm, ZOR_WMATCH_NODE d, ZOR_WMATCH_NODE s)
{
  ZOR_WMATCH_NODE m;
  int64_t cost = 0;
  if( wm->edge_fn(d->back, s->back, &cost) )
  {
    m = d;
    do
    {
      InsertDemandEdge(wm, m, s, cost);
      m = m->equivalent;
    } while( m != d );
  }
}

/* Clean demand nodes are asked only about dirty supply nodes, which are
   collected first, in list order, so that each clean ring costs the
   number of dirty supply nodes rather than a walk of the whole list. */
static void CleanNormal(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE d, s, m;
  int32_t c;
  int i;
  MArrayClear(wm->dirty_supply);
  ForEachNode(&wm->supply_nodes, s)
    if( s->state == ZOR_WMATCH_DIRTY )
      MArrayAddLast(wm->dirty_supply, s);
  c = ++wm->search_counter;
  ForEachNode(&wm->demand_nodes, d)
  {
    if( d->visit >= c )
      continue;
    m = d;
    do
    {
      m->visit = c;
      MAssert(m->state == d->state, "UmatchMakeNodesClean internal error 1");
      m = m->equivalent;
    } while( m != d );
    if( d->state == ZOR_WMATCH_CLEAN )
    {
      MArrayForEach(wm->dirty_supply, s, i)
        AddRingEdges(wm, d, s);
    }
    else if( d->state == ZOR_WMATCH_DIRTY )
    {
      m = d;
      do
      {
        NodeMakeNotDirty(m);
        InsertEdge(wm, wm->source, m, 0);
        m = m->equivalent;
      } while( m != d );
      ForEachNode(&wm->supply_nodes, s)
        if( s->state != ZOR_WMATCH_FIXED )
          AddRingEdges(wm, d, s);
    }
  }
  MArrayForEach(wm->dirty_supply, s, i)
  {
    NodeMakeNotDirty(s);
    InsertEdge(wm, s, wm->sink, 0);
  }
  MArrayClear(wm->dirty_supply);
  MAssert(wm->dirty_count == 0, "UmatchMakeNodesClean internal error 1");
}

/* Puts back the set-aside edges of a dirty node that still exist. */
static void CleanSpecialNode(ZOR_WMATCH wm, ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH_EDGE e, next;
  ZOR_WMATCH_NODE t;
  bool ok;
  for( e = n->set_aside.next; e != &n->set_aside; e = next )
  {
    next = e->next;
    t = e->target;
    if( t == wm->source || t == wm->sink )
      ok = true;
    else if( !EdgeMayReturn(e) )
      ok = false;
    else if( n->kind == ZOR_WMATCH_DEMAND ? n->frozen && t != n->frozen_to :
                                            t->frozen && n != t->frozen_to )
      ok = false; /* held aside by a freeze */
    else if( n->kind == ZOR_WMATCH_DEMAND )
      ok = wm->edge_fn(n->back, t->back, NULL);
    else
      ok = wm->edge_fn(t->back, n->back, NULL);
    if( ok )
      EdgePutBack(e);
  }
  NodeMakeNotDirty(n);
}

/* True when n has its edge from the source (demand) or to the sink
   (supply), in use or set aside. */
static bool NodeHasEndEdge(ZOR_WMATCH_NODE n)
{
  ZOR_WMATCH_EDGE e;
  ZOR_WMATCH_NODE end =
    n->kind == ZOR_WMATCH_DEMAND ? n->wmatch->source : n->wmatch->sink;
  ForEachEdge(&n->edges, e)
    if( e->target == end )
      return true;
  ForEachEdge(&n->set_aside, e)
    if( e->target == end )
      return true;
  return false;
}

/* A node unfixed in special mode has no edges at all, set aside or not,
   so nothing could be put back: it is built afresh, as outside special
   mode, with the edges that edge_fn accepts now. Each pair is asked about
   once. The edges refused now are not set aside, so such a node is built
   once more when special mode ends. */
static void CleanSpecialBuildBare(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE d, s;
  int64_t cost;
  ForEachNode(&wm->demand_nodes, d)
    if( d->state == ZOR_WMATCH_DIRTY && !NodeHasEndEdge(d) )
    {
      NodeMakeNotDirty(d);
      d->rebuild = true;
      InsertEdge(wm, wm->source, d, 0);
      ForEachNode(&wm->supply_nodes, s)
      {
        cost = 0;
        if( wm->edge_fn(d->back, s->back, &cost) )
          InsertEdge(wm, d, s, cost);
      }
      d->visit = wm->search_counter; /* built: not asked about again below */
    }
  ForEachNode(&wm->supply_nodes, s)
    if( s->state == ZOR_WMATCH_DIRTY && !NodeHasEndEdge(s) )
    {
      NodeMakeNotDirty(s);
      s->rebuild = true;
      InsertEdge(wm, s, wm->sink, 0);
      ForEachNode(&wm->demand_nodes, d)
        if( d->visit != wm->search_counter )
        {
          cost = 0;
          if( wm->edge_fn(d->back, s->back, &cost) )
            InsertDemandEdge(wm, d, s, cost);
        }
    }
}

static void CleanSpecial(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE n;
  wm->search_counter++;
  CleanSpecialBuildBare(wm);
  ForEachNode(&wm->demand_nodes, n)
    if( n->state == ZOR_WMATCH_DIRTY )
      CleanSpecialNode(wm, n);
  ForEachNode(&wm->supply_nodes, n)
    if( n->state == ZOR_WMATCH_DIRTY )
      CleanSpecialNode(wm, n);
}

static void ZorWMatchMakeNodesClean(ZOR_WMATCH wm)
{
  if( wm->dirty_count == 0 )
    return;
  if( wm->special_mode )
    CleanSpecial(wm);
  else
    CleanNormal(wm);
}

void ZorWMatchSpecialModeBegin(ZOR_WMATCH wm)
{
  MAssert(!wm->special_mode,
    "ZorWMatchSpecialModeBegin: already in special mode");
  ZorWMatchMakeNodesClean(wm);
  wm->special_mode = true;
  wm->shape_changed = true;
}

void ZorWMatchSpecialModeEnd(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE n, m;
  MAssert(wm->special_mode, "ZorWMatchSpecialModeEnd: not in special mode");
  ZorWMatchMakeNodesClean(wm);
  wm->special_mode = false;
  wm->shape_changed = true;
  /* nodes built bare in special mode get the edges refused then */
  ForEachNode(&wm->demand_nodes, n)
    if( n->rebuild )
    {
      m = n;
      do
      {
        m->rebuild = false;
        NodeMakeDirty(m);
        m = m->equivalent;
      } while( m != n );
    }
  ForEachNode(&wm->supply_nodes, n)
    if( n->rebuild )
    {
      n->rebuild = false;
      NodeMakeDirty(n);
    }
}

/*****************************************************************************/
/*                                                                           */
/*  The search heap, ordered by distance                                     */
/*                                                                           */
/*****************************************************************************/

/* A node's distance and potential, and the heap, of a solve whose sums
   are of type S */
template <typename S>
static inline S &NodeDistance(ZOR_WMATCH wm, ZOR_WMATCH_NODE n);
template <typename S>
static inline S &NodePotential(ZOR_WMATCH wm, ZOR_WMATCH_NODE n);
template <typename S>
  static inline MArray(struct zor_wmatch_heap_entry_rec<S>) &
  Heap(ZOR_WMATCH wm);

template <>
inline int64_t &NodeDistance<int64_t>(ZOR_WMATCH wm, ZOR_WMATCH_NODE n)
{
  return n->distance;
}

template <>
inline int64_t &NodePotential<int64_t>(ZOR_WMATCH wm, ZOR_WMATCH_NODE n)
{
  return n->potential;
}

template <>
  inline MArray(struct zor_wmatch_heap_entry_rec<int64_t>) &
  Heap<int64_t>(ZOR_WMATCH wm)
{
  return wm->heap;
}

template <>
inline zor_wmatch_wide &NodeDistance<zor_wmatch_wide>(ZOR_WMATCH wm,
  ZOR_WMATCH_NODE n)
{
  return wm->wide_sums.items[n->index].distance;
}

template <>
inline zor_wmatch_wide &NodePotential<zor_wmatch_wide>(ZOR_WMATCH wm,
  ZOR_WMATCH_NODE n)
{
  return wm->wide_sums.items[n->index].potential;
}

template <>
  inline MArray(struct zor_wmatch_heap_entry_rec<zor_wmatch_wide>) &
  Heap<zor_wmatch_wide>(ZOR_WMATCH wm)
{
  return wm->wide_heap;
}

/* Entry 0 of the heap, which holds no node, has the lowest distance of
   all, so that a node moving up stops below it without a test of its
   place. */
template <typename S>
static void HeapMoveUp(ZOR_WMATCH wm, ZOR_WMATCH_NODE n, int i)
{
  struct zor_wmatch_heap_entry_rec<S> *h = &MArrayGet(Heap<S>(wm), 0);
  S key = NodeDistance<S>(wm, n);
  while( h[i / 2].distance > key )
  {
    h[i] = h[i / 2];
    h[i].node->heap_pos = i;
    i = i / 2;
  }
  h[i].distance = key;
  h[i].node = n;
  n->heap_pos = i;
}

/* The slot just past the last entry holds the highest distance (see
   HeapDeleteMin), so that a last entry without a right sibling is never
   passed over for that sibling, without a test of its place. */
template <typename S>
static void HeapMoveDown(ZOR_WMATCH wm, ZOR_WMATCH_NODE n, int i)
{
  struct zor_wmatch_heap_entry_rec<S> *h = &MArrayGet(Heap<S>(wm), 0);
  int c, size = MArraySize(Heap<S>(wm));
  S key = NodeDistance<S>(wm, n);
  while( 2 * i < size )
  {
    c = 2 * i;
    if( h[c + 1].distance < h[c].distance )
      c++;
    if( h[c].distance >= key )
      break;
    h[i] = h[c];
    h[i].node->heap_pos = i;
    i = c;
  }
  h[i].distance = key;
  h[i].node = n;
  n->heap_pos = i;
}

template <typename S>
static inline __attribute__((always_inline)) void HeapInsert(ZOR_WMATCH wm,
  ZOR_WMATCH_NODE n)
{
  MArrayAddLast(Heap<S>(wm),
    zor_wmatch_heap_entry_rec<S>{NodeDistance<S>(wm, n), n});
  HeapMoveUp<S>(wm, n, MArraySize(Heap<S>(wm)) - 1);
}

template <typename S>
static inline __attribute__((always_inline)) ZOR_WMATCH_NODE HeapDeleteMin(
  ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE res = MArrayGet(Heap<S>(wm), 1).node, last;
  res->heap_pos = 0;
  last = MArrayRemoveLast(Heap<S>(wm)).node;
  if( MArraySize(Heap<S>(wm)) > 1 )
  {
    /* the slot of the entry just removed, still within the array's
       storage, becomes the highest-distance sentinel */
    MArrayGet(Heap<S>(wm), MArraySize(Heap<S>(wm))).distance = HeapHighest<S>();
    HeapMoveDown<S>(wm, last, 1);
  }
  return res;
}

/* Empties the heap. The nodes left in it keep their positions: a search
   reads a node's position only after it has reached the node, and that
   sets the position afresh. */
template <typename S> static void HeapClear(ZOR_WMATCH wm)
{
  MArrayDropFromEnd(Heap<S>(wm), MArraySize(Heap<S>(wm)) - 1);
}

/*****************************************************************************/
/*                                                                           */
/*  Solving                                                                  */
/*                                                                           */
/*****************************************************************************/

/* Gathers what the tabu test of the forward edges leaving demand node u
   needs from u's path, fixed while the search takes u's edges: the edges
   of the path from the source to u whose demand end is in u's category. */
static void TabuPathSet(ZOR_WMATCH wm, ZOR_WMATCH_NODE u)
{
  ZOR_WMATCH_NODE n, o;
  ZOR_WMATCH_CATEGORY A = u->category, dc, sc;
  ZOR_WMATCH_EDGE p;
  MArrayClear(wm->tabu_path);
  for( n = u; n->pred != NULL; n = EdgeOrigin(p) )
  {
    p = n->pred;
    o = EdgeOrigin(p);
    if( NodeAloneInCategory(o) || NodeAloneInCategory(p->target) )
      continue;
    if( p->capacity > 0 )
    {
      dc = o->category;
      sc = p->target->category;
    }
    else
    {
      dc = p->target->category;
      sc = o->category;
    }
    if( dc == A )
    {
      if( p->capacity > 0 )
        MArrayAddLast(wm->tabu_path,
          zor_wmatch_tabu_step_rec{sc, 1, o->category_strength});
      else
        MArrayAddLast(wm->tabu_path,
          zor_wmatch_tabu_step_rec{sc, -1, -(int64_t) o->category_strength});
    }
  }
  wm->tabu_path_origin = u;
}

/* The same for u's category, fixed while the search runs: the supply node
   held by each other member of u's category, matched or fixed. */
static void TabuHeldSet(ZOR_WMATCH wm, ZOR_WMATCH_NODE u)
{
  ZOR_WMATCH_NODE w;
  ZOR_WMATCH_EDGE f;
  MArrayClear(wm->tabu_held);
  for( w = u->cat_next; w != u; w = w->cat_next )
  {
    if( w->state == ZOR_WMATCH_FIXED )
    {
      if( w->partner != NULL )
        MArrayAddLast(wm->tabu_held,
          zor_wmatch_tabu_held_rec{w->category_strength, w->partner});
    }
    else if( w->flow >= 1 )
    {
      f = w->out_edge != NULL ? w->out_edge : NodeUsedForwardEdge(w);
      MAssert(f != NULL, "EdgeIsTabu internal error");
      MArrayAddLast(wm->tabu_held,
        zor_wmatch_tabu_held_rec{w->category_strength, f->target});
    }
  }
  wm->tabu_held_origin = u;
}

/* True when the forward edge from u to v, leaving a node that the current
   search took out, would give a category of demand nodes a second match
   in one category of supply nodes, counting the matches the path so far
   makes and undoes and the matches the category's other members hold. */
static bool EdgeIsTabuInCategories(ZOR_WMATCH wm, ZOR_WMATCH_NODE u,
  ZOR_WMATCH_NODE v)
{
  ZOR_WMATCH_CATEGORY B;
  struct zor_wmatch_tabu_step_rec *step;
  struct zor_wmatch_tabu_held_rec *held;
  int i, c;
  int64_t t;
  if( wm->tabu_path_origin != u )
    TabuPathSet(wm, u);
  B = v->category;
  c = 1;
  t = u->category_strength;
  for( i = 0; i < MArraySize(wm->tabu_path); i++ )
  {
    step = &MArrayGet(wm->tabu_path, i);
    if( step->supply_category == B )
    {
      c += step->count;
      t += step->strength;
    }
  }
  if( c <= 0 )
    return false;
  if( c != 1 && t > 0 )
    return true;
  if( wm->tabu_held_origin != u )
    TabuHeldSet(wm, u);
  for( i = 0; i < MArraySize(wm->tabu_held); i++ )
  {
    held = &MArrayGet(wm->tabu_held, i);
    if( held->strength + t < 1 )
      continue;
    /* a fixed member's partner is out of the network, so never v */
    if( held->supply->category == B && held->supply != v )
      return true;
  }
  return false;
}

/* The test of the forward edge from u to v, quick when either end is
   alone in its category, as most are. */
static inline bool EdgeIsTabu(ZOR_WMATCH wm, ZOR_WMATCH_NODE u,
  ZOR_WMATCH_NODE v)
{
  if( NodeAloneInCategory(u) || NodeAloneInCategory(v) )
    return false;
  return EdgeIsTabuInCategories(wm, u, v);
}

/* Resets a node to an empty flow with zero potential. Its edges are
   reset apart, from the list of the edges the augments gave flow to.
   A supply node's in_edge is left as it is: it is read only while the
   node is matched, and the augment that matches it sets it. Leaving it
   keeps the reset within the node's first cache line and its links. */
static void NodeResetFlow(ZOR_WMATCH_NODE n)
{
  n->potential = 0;
  n->flow = 0;
  n->out_edge = NULL;
}

/* Gives every edge zero flow. Only the edges recorded by the augments
   since the last reset can have any; those among them that are now set
   aside or deleted are reset too, which nothing can see, since an edge
   gets zero flow whenever it is made or put back. */
static void ResetEdgeFlows(ZOR_WMATCH wm)
{
  ZOR_WMATCH_EDGE e;
  int i;
  MArrayForEach(wm->flowed_edges, e, i)
    e->flow = e->reverse->flow = 0;
  MArrayClear(wm->flowed_edges);
  if( MArraySize(wm->source_arc_used) > 0 )
    memset(wm->source_arc_used.items, 0,
      (size_t) MArraySize(wm->source_arc_used));
}

/* The copy of v's ordinary edges that the search reads, in the order of
   v's edge list. It is made again only after some edge of v came or
   went, which happens between solves, not within one.
   A supply node has at most one residual edge: while unmatched, its edge
   to the sink (its reverse edges carry no flow); once matched, the sink
   edge is full and the reverse of its one used edge is the only residual
   edge, recorded by the augment. So the search looks at that edge alone,
   and a supply node's copy holds just its edge to the sink. */
static void NodeAdjUpdate(ZOR_WMATCH wm, ZOR_WMATCH_NODE v)
{
  ZOR_WMATCH_EDGE e;
  if( !v->adj_stale )
    return;
  MArrayClear(v->adj);
  v->end_edge = NULL;
  if( v->kind == ZOR_WMATCH_SUPPLY )
  {
    ForEachEdge(&v->edges, e)
      if( e->target == wm->sink )
        v->end_edge = e;
  }
  else
  {
    ForEachEdge(&v->edges, e)
      MArrayAddLast(v->adj, zor_wmatch_arc_rec{e->target, e, e->cost});
    if( v == wm->source )
    {
      MArrayClear(wm->source_arc_used);
      ForEachEdge(&v->edges, e)
      {
        e->target->source_arc = MArraySize(wm->source_arc_used);
        MArrayAddLast(wm->source_arc_used, (uint8_t) (e->flow > 0));
      }
    }
  }
  v->adj_stale = false;
}

/* Reaches w from v along e during search r. The reduced cost of e is
   its cost plus v's potential less w's, and w's distance through e is
   v's distance plus that: base, which is v's distance plus v's potential,
   is fixed while v's edges are taken, so the caller works it out once
   and gives base plus e's cost. C is whether the matching uses
   categories, fixed for the whole solve; without them no reduced cost is
   negative. */
template <typename S, bool C>
static inline void SearchRelax(ZOR_WMATCH wm, ZOR_WMATCH_NODE v,
  ZOR_WMATCH_NODE w, ZOR_WMATCH_EDGE e, bool forward, S base_plus_cost,
  int32_t r)
{
  S cand = base_plus_cost - NodePotential<S>(wm, w);
  MAssert(C || cand >= NodeDistance<S>(wm, v),
    "EdgeAdjustedCost internal error");
  if( w->visit < r )
  {
    w->visit = r;
    if( C && forward && EdgeIsTabu(wm, v, w) )
      cand += wm->category_cost;
    NodeDistance<S>(wm, w) = cand;
    w->pred = e;
    HeapInsert<S>(wm, w);
  }
  else if( w->heap_pos > 0 && cand < NodeDistance<S>(wm, w) )
  {
    if( C && forward && EdgeIsTabu(wm, v, w) )
      cand += wm->category_cost;
    if( cand < NodeDistance<S>(wm, w) )
    {
      NodeDistance<S>(wm, w) = cand;
      w->pred = e;
      HeapMoveUp<S>(wm, w, w->heap_pos);
    }
  }
}

/* One shortest-path search from the source over reduced costs; true when
   it reached the sink.
   The residual capacity of an edge is read from the nodes, not from the
   edge: the flow is a matching, so an edge from the source to demand node
   w has room exactly when w is unmatched (w->flow is 0); the reverse edge
   from demand node v back to the source has room exactly when v is
   matched; and v's forward edges all have room except the one it is
   matched along, v->out_edge (NULL while v is unmatched). C is whether
   the matching uses categories. */
template <typename S, bool C> static bool ZorWMatchSearch(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE v, w, source = wm->source;
  ZOR_WMATCH_EDGE e;
  struct zor_wmatch_arc_rec *arc, *arc_end;
  uint8_t *used;
  S base;
  int32_t r = ++wm->search_counter;
  HeapClear<S>(wm);
  source->visit = r;
  NodePotential<S>(wm, source) = (S) -wm->potential_offset;
  MArrayClear(wm->taken_out);
  NodeDistance<S>(wm, source) = 0;
  source->pred = NULL;
  HeapInsert<S>(wm, source);
  wm->tabu_path_origin = wm->tabu_held_origin = NULL;
  while( MArraySize(Heap<S>(wm)) > 1 )
  {
    v = HeapDeleteMin<S>(wm);
    MArrayAddLast(wm->taken_out, v);
    if( v == wm->sink )
      break;
    NodeAdjUpdate(wm, v);
    if( v->kind == ZOR_WMATCH_SUPPLY )
    {
      if( v->flow == 0 )
        e = v->end_edge;
      else
      {
        e = v->in_edge;
        MAssert(e != NULL && EdgeResidual(e) > 0 && e->reverse->target == v,
          "ZorWMatchSearch internal error");
      }
      if( e != NULL )
      {
        wm->work += 1;
        if( EdgeResidual(e) > 0 )
          SearchRelax<S, C>(wm, v, e->target, e, e->capacity > 0,
            NodeDistance<S>(wm, v) + NodePotential<S>(wm, v) + e->cost, r);
      }
    }
    else
    {
      arc = v->adj.items; /* NULL while v has no edges */
      arc_end = arc + MArraySize(v->adj);
      wm->work += arc_end - arc;
      base = NodeDistance<S>(wm, v) + NodePotential<S>(wm, v);
      if( v == source )
      {
        used = wm->source_arc_used.items;
        for( ; arc < arc_end; arc++, used++ )
          if( !*used )
          {
            w = arc->target;
            SearchRelax<S, C>(wm, v, w, arc->edge, true, base + arc->cost, r);
          }
      }
      else if( v->out_edge == NULL )
      {
        /* unmatched: every forward edge has room, the reverse one none */
        for( ; arc < arc_end; arc++ )
        {
          w = arc->target;
          if( w != source )
            SearchRelax<S, C>(wm, v, w, arc->edge, true, base + arc->cost, r);
        }
      }
      else
      {
        /* v's used edge, read once: the relaxations write only to
           other nodes */
        e = v->out_edge;
        for( ; arc < arc_end; arc++ )
        {
          w = arc->target;
          if( arc->edge != e )
            SearchRelax<S, C>(wm, v, w, arc->edge, w != source,
              base + arc->cost, r);
        }
      }
    }
  }
  return wm->sink->visit == r;
}

/* Raises the potentials by the distances just found and sends flow along
   the path to the sink.
   The search stops as soon as it takes the sink out of the heap, so only
   the nodes it took out have final distances, all at most the sink's, d.
   They rise by their distance; every other node, whether still in the
   heap or not reached at all, rises by d.  This keeps every residual
   edge's reduced cost non-negative, as rising by full distances would.
   The common rise d goes into the matching's potential offset, and the
   nodes taken out are corrected by their distance less d, so the work is
   in proportion to the search, not to the network. */
template <typename S> static void ZorWMatchAugment(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE n;
  ZOR_WMATCH_EDGE in = NULL, out;
  S d = NodeDistance<S>(wm, wm->sink);
  zor_wmatch_wide J;
  int i, L;
  MArrayForEach(wm->taken_out, n, i)
    NodePotential<S>(wm, n) += NodeDistance<S>(wm, n) - d;
  wm->potential_offset += d;
  J = NodePotential<S>(wm, wm->sink) + wm->potential_offset;

  L = INT32_MAX;
  for( n = wm->sink; n != wm->source; n = EdgeOrigin(n->pred) )
    if( EdgeResidual(n->pred) < L )
      L = EdgeResidual(n->pred);

  out = NULL;
  for( n = wm->sink; n != wm->source; n = EdgeOrigin(in) )
  {
    in = n->pred;
    if( out != NULL )
    {
      if( in->capacity > 0 && out->capacity > 0 )
        n->flow += L;
      else if( in->capacity < 0 && out->capacity < 0 )
        n->flow -= L;
    }
    in->flow += L;
    in->reverse->flow -= L;
    MArrayAddLast(wm->flowed_edges, in);
    if( in->capacity > 0 && in->target->kind == ZOR_WMATCH_SUPPLY )
    {
      in->target->in_edge = in->reverse;
      EdgeOrigin(in)->out_edge = in;
    }
    out = in;
  }
  /* in is the path's first edge, from the source */
  MAssert(MArrayGet(wm->source->adj, in->target->source_arc).edge == in,
    "ZorWMatchAugment internal error");
  MArrayPut(wm->source_arc_used, in->target->source_arc, 1);
  wm->sink->flow += L;
  wm->source->flow += L;
  wm->matched += L;
  wm->cost += J * L;
}

static void HallSetsClear(ZOR_WMATCH wm);

/* Brings every stale copy of a node's edges up to date. When compare is
   true, the result is whether each copy came out as it was (the same
   targets at the same costs in the same order), that is, whether the
   network is the one the last solve ran on; a supply node's copy is its
   edge to the sink, which always costs 0, so only its presence counts.
   The sink's edges are never searched, so its copy is left alone. */
static bool RefreshStaleCopies(ZOR_WMATCH wm, bool compare)
{
  ZOR_WMATCH_NODE n;
  struct zor_wmatch_arc_rec *a, *b;
  MArray(struct zor_wmatch_arc_rec) tmp;
  bool same = compare, had;
  int i, j;
  MArrayForEach(wm->stale_nodes, n, i)
  {
    if( !n->adj_stale || n->kind == ZOR_WMATCH_SINK )
      continue;
    if( !same )
      NodeAdjUpdate(wm, n);
    else if( n->kind == ZOR_WMATCH_SUPPLY )
    {
      had = n->end_edge != NULL;
      NodeAdjUpdate(wm, n);
      same = had == (n->end_edge != NULL);
    }
    else
    {
      /* the old copy goes to old_adj, and old_adj's storage to the node */
      tmp = n->adj;
      n->adj = wm->old_adj;
      wm->old_adj = tmp;
      NodeAdjUpdate(wm, n);
      if( MArraySize(n->adj) != MArraySize(wm->old_adj) )
        same = false;
      else
      {
        a = n->adj.items;
        b = wm->old_adj.items;
        for( j = 0; j < MArraySize(n->adj) && same; j++ )
          same = a[j].target == b[j].target && a[j].cost == b[j].cost;
      }
    }
  }
  MArrayClear(wm->stale_nodes);
  return same;
}

/* Records the matching just found, by places in the copies of the edges,
   with its cost and the searches and work it took. */
static void LastSolveRecord(ZOR_WMATCH wm, int32_t searches, int64_t work)
{
  ZOR_WMATCH_NODE d;
  int i, j;
  MArrayClear(wm->last_matches);
  for( i = 0; i < MArraySize(wm->source->adj); i++ )
  {
    d = MArrayGet(wm->source->adj, i).target;
    if( d->out_edge == NULL )
      continue;
    for( j = 0; MArrayGet(d->adj, j).edge != d->out_edge; j++ )
      MAssert(j + 1 < MArraySize(d->adj), "LastSolveRecord internal error");
    MArrayAddLast(wm->last_matches, zor_wmatch_last_match_rec{i, j});
  }
  MAssert(MArraySize(wm->last_matches) == wm->matched,
    "LastSolveRecord internal error 2");
  wm->last_cost = wm->cost;
  wm->last_searches = searches;
  wm->last_work = work;
  wm->last_known = true;
  wm->shape_changed = false;
}

/* Gives e one unit of flow, as an augment along it does. */
static void EdgeSetFlow(ZOR_WMATCH wm, ZOR_WMATCH_EDGE e)
{
  e->flow = 1;
  e->reverse->flow = -1;
  MArrayAddLast(wm->flowed_edges, e);
}

/* Sets up, on the network of the last solve, the flow that solve ended
   with, as its searches would find it again: each matched demand node
   carries one unit from the source to its supply node and on to the sink.
   The counts of searches and work advance as if they had run. The nodes'
   potentials stay at zero; nothing reads them between solves. */
static void LastSolveRestore(ZOR_WMATCH wm)
{
  struct zor_wmatch_last_match_rec lm;
  struct zor_wmatch_arc_rec *from_source;
  ZOR_WMATCH_NODE d, s;
  ZOR_WMATCH_EDGE e;
  int i;
  MArrayForEach(wm->last_matches, lm, i)
  {
    from_source = &MArrayGet(wm->source->adj, lm.source_arc);
    d = from_source->target;
    e = MArrayGet(d->adj, lm.arc).edge;
    s = e->target;
    MAssert(s->kind == ZOR_WMATCH_SUPPLY && s->end_edge != NULL,
      "LastSolveRestore internal error");
    EdgeSetFlow(wm, from_source->edge);
    EdgeSetFlow(wm, e);
    EdgeSetFlow(wm, s->end_edge);
    d->flow = s->flow = 1;
    d->out_edge = e;
    s->in_edge = e->reverse;
    MArrayPut(wm->source_arc_used, lm.source_arc, 1);
  }
  wm->matched = MArraySize(wm->last_matches);
  wm->source->flow = wm->sink->flow = wm->matched;
  wm->cost = wm->last_cost;
  wm->search_counter += wm->last_searches;
  wm->work += wm->last_work;
}

/* Whether this solve's sums may leave the int64_t range. A simple path
   has fewer edges than the network has nodes, each costing at most the
   largest edge cost plus the category cost; every sum the search forms
   stays within a few such path costs, and sixteen of them leave ample
   room. The largest edge cost is never lowered, so a matching that has
   once had very dear edges keeps solving wide. */
static bool SumsNeedWide(ZOR_WMATCH wm)
{
  zor_wmatch_wide c = (zor_wmatch_wide) wm->max_edge_cost + wm->category_cost;
  zor_wmatch_wide nodes =
    (zor_wmatch_wide) wm->demand_count + wm->supply_count + 2;
  return c * nodes * 16 > INT64_MAX;
}

static void ZorWMatchSearchAll(ZOR_WMATCH wm);

/* Brings the matching up to date. */
static void ZorWMatchSolve(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE n;
  int32_t searches;
  int64_t work;
  if( !wm->dirty )
    return;
  ZorWMatchMakeNodesClean(wm);
  HallSetsClear(wm);
  ResetEdgeFlows(wm);
  NodeResetFlow(wm->source);
  NodeResetFlow(wm->sink);
  ForEachNode(&wm->demand_nodes, n)
    NodeResetFlow(n);
  ForEachNode(&wm->supply_nodes, n)
    NodeResetFlow(n);
  wm->matched = 0;
  wm->potential_offset = 0;
  wm->cost = 0;
  if( RefreshStaleCopies(wm, wm->last_known && !wm->shape_changed) )
    LastSolveRestore(wm);
  else
  {
    searches = wm->search_counter;
    work = wm->work;
    ZorWMatchSearchAll(wm);
    LastSolveRecord(wm, wm->search_counter - searches, wm->work - work);
  }
  wm->dirty = false;
  wm->unmatched = wm->demand_count - wm->matched;
}

/* The searches and augments of a solve, from an empty flow. */
static void ZorWMatchSearchAll(ZOR_WMATCH wm)
{
  if( SumsNeedWide(wm) )
  {
    /* every node's wide distance and potential start at zero */
    MArrayClear(wm->wide_sums);
    MArrayFill(wm->wide_sums, MArraySize(wm->all_nodes),
      zor_wmatch_wide_sums_rec{0, 0});
    if( wm->use_categories )
      while( ZorWMatchSearch<zor_wmatch_wide, true>(wm) )
        ZorWMatchAugment<zor_wmatch_wide>(wm);
    else
      while( ZorWMatchSearch<zor_wmatch_wide, false>(wm) )
        ZorWMatchAugment<zor_wmatch_wide>(wm);
  }
  else if( wm->use_categories )
  {
    while( ZorWMatchSearch<int64_t, true>(wm) )
      ZorWMatchAugment<int64_t>(wm);
  }
  else
  {
    while( ZorWMatchSearch<int64_t, false>(wm) )
      ZorWMatchAugment<int64_t>(wm);
  }
}

int64_t ZorWMatchWork(ZOR_WMATCH wm)
{
  return wm->work;
}

/* The matching's cost as an int64_t: exact when it fits, else the
   nearest end of the range, so that order is kept */
static int64_t SumToCost(zor_wmatch_wide sum)
{
  return sum > INT64_MAX ? INT64_MAX :
    sum < INT64_MIN      ? INT64_MIN :
                           (int64_t) sum;
}

void ZorWMatchEval(ZOR_WMATCH wm, int *unmatched, int64_t *cost)
{
  ZorWMatchSolve(wm);
  *unmatched = wm->demand_count - wm->matched;
  *cost = SumToCost(wm->cost);
}

bool ZorWMatchFullyMatchable(ZOR_WMATCH wm, int64_t *cost)
{
  ZorWMatchSolve(wm);
  *cost = SumToCost(wm->cost);
  return wm->matched == wm->demand_count;
}

/*****************************************************************************/
/*                                                                           */
/*  The forced-assignment test                                               */
/*                                                                           */
/*****************************************************************************/

void ZorWMatchForcedAsstTestBegin(ZOR_WMATCH wm)
{
  MAssert(!wm->forced_test_begun,
    "ZorWMatchForcedAsstTestBegin: already begun");
  wm->forced_test_begun = true;
  MArrayClear(wm->forced_test_nodes);
}

void ZorWMatchForcedAsstTestAddNode(ZOR_WMATCH wm, ZOR_WMATCH_NODE node)
{
  MAssert(wm->forced_test_begun,
    "ZorWMatchForcedAsstTestAddNode: forced test not begun");
  MArrayAddLast(wm->forced_test_nodes, node);
}

/* The answer is true when every tested node is matched and none of them
   has another edge, no dearer than its own, to a supply node that no
   tested node uses. */
bool ZorWMatchForcedAsstTestEnd(ZOR_WMATCH wm)
{
  ZOR_WMATCH_NODE d;
  ZOR_WMATCH_EDGE e;
  bool res;
  int i;
  MAssert(wm->forced_test_begun,
    "ZorWMatchForcedAsstTestEnd: forced test not begun");
  wm->forced_test_begun = false;
  if( MArraySize(wm->forced_test_nodes) == 0 )
    return false;
  ZorWMatchSolve(wm);
  res = true;
  for( i = 0; i < MArraySize(wm->forced_test_nodes) && res; i++ )
  {
    d = MArrayGet(wm->forced_test_nodes, i);
    e = NodeUsedForwardEdge(d);
    if( e == NULL )
      res = false;
    else
    {
      e->target->forced_mark = 1;
      d->forced_mark = e->cost;
    }
  }
  for( i = 0; i < MArraySize(wm->forced_test_nodes) && res; i++ )
  {
    d = MArrayGet(wm->forced_test_nodes, i);
    ForEachEdge(&d->edges, e)
      if( e->capacity > 0 && e->target->forced_mark < 0 &&
        e->cost <= d->forced_mark )
        res = false;
  }
  for( i = 0; i < MArraySize(wm->forced_test_nodes); i++ )
  {
    d = MArrayGet(wm->forced_test_nodes, i);
    e = NodeUsedForwardEdge(d);
    if( e != NULL )
      e->target->forced_mark = -1;
    d->forced_mark = -1;
  }
  MArrayClear(wm->forced_test_nodes);
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Hall sets                                                                */
/*                                                                           */
/*****************************************************************************/

static ZOR_WMATCH_HALL_SET HallSetMake(ZOR_WMATCH wm)
{
  ZOR_WMATCH_HALL_SET hs;
  if( wm->free_hall_sets != NULL )
  {
    hs = wm->free_hall_sets;
    wm->free_hall_sets = hs->next_free;
  }
  else
  {
    hs = (ZOR_WMATCH_HALL_SET) malloc(sizeof(*hs));
    MAssert(hs != NULL, "ZorWMatchHallSetCount: out of memory");
    MArrayInit(hs->demand_objs);
    MArrayInit(hs->supply_objs);
    MArrayAddLast(wm->all_hall_sets, hs);
  }
  hs->parent = hs;
  hs->next_free = NULL;
  MArrayClear(hs->demand_objs);
  MArrayClear(hs->supply_objs);
  return hs;
}

static void HallSetPut(ZOR_WMATCH wm, ZOR_WMATCH_HALL_SET hs)
{
  MArrayClear(hs->demand_objs);
  MArrayClear(hs->supply_objs);
  hs->next_free = wm->free_hall_sets;
  wm->free_hall_sets = hs;
}

static void HallSetsClear(ZOR_WMATCH wm)
{
  int i;
  for( i = 0; i < MArraySize(wm->hall_sets); i++ )
    HallSetPut(wm, MArrayGet(wm->hall_sets, i));
  MArrayClear(wm->hall_sets);
  wm->hall_sets_known = false;
}

static ZOR_WMATCH_HALL_SET HallSetRoot(ZOR_WMATCH_HALL_SET hs)
{
  ZOR_WMATCH_HALL_SET root = hs, next;
  while( root->parent != root )
  {
    root = root->parent;
    MAssert(root != NULL, "HallSetRoot internal error");
  }
  while( hs != root )
  {
    next = hs->parent;
    hs->parent = root;
    hs = next;
  }
  return root;
}

static void HallSetJoin(ZOR_WMATCH_HALL_SET hs, ZOR_WMATCH_HALL_SET s)
{
  ZOR_WMATCH_HALL_SET root = HallSetRoot(hs);
  if( root != s )
    root->parent = s;
}

/* The demand node that supply node y is matched to, or NULL. */
static ZOR_WMATCH_NODE SupplyMatchedDemand(ZOR_WMATCH_NODE y)
{
  ZOR_WMATCH_EDGE e;
  ForEachEdge(&y->edges, e)
    if( e->capacity < 0 && e->flow < 0 && e->target->kind == ZOR_WMATCH_DEMAND )
      return e->target;
  return NULL;
}

/* Gives set s to every node reachable from demand node x by alternating
   paths, joining under s the sets met on the way. */
static void HallSetAssign(ZOR_WMATCH_HALL_SET s, ZOR_WMATCH_NODE x,
  MArray(ZOR_WMATCH_NODE) * stack)
{
  ZOR_WMATCH_NODE y, z;
  ZOR_WMATCH_EDGE e;
  MArrayClear(*stack);
  MArrayAddLast(*stack, x);
  while( MArraySize(*stack) > 0 )
  {
    x = MArrayRemoveLast(*stack);
    if( x->state == ZOR_WMATCH_FIXED )
      continue;
    if( x->hall_set == NULL )
    {
      x->hall_set = s;
      ForEachEdge(&x->edges, e)
      {
        if( e->capacity <= 0 )
          continue;
        y = e->target;
        if( y->state == ZOR_WMATCH_FIXED )
          continue;
        if( y->hall_set == NULL )
        {
          y->hall_set = s;
          z = SupplyMatchedDemand(y);
          MAssert(z != NULL, "HallSetAssign internal error");
          MArrayAddLast(*stack, z);
        }
        else if( y->hall_set != s )
          HallSetJoin(y->hall_set, s);
      }
    }
    else if( x->hall_set != s )
      HallSetJoin(x->hall_set, s);
  }
}

static void BuildHallSets(ZOR_WMATCH wm)
{
  MArray(ZOR_WMATCH_HALL_SET) made;
  MArray(ZOR_WMATCH_NODE) stack;
  ZOR_WMATCH_HALL_SET hs;
  ZOR_WMATCH_NODE n;
  int i;
  ForEachNode(&wm->demand_nodes, n)
    n->hall_set = NULL;
  ForEachNode(&wm->supply_nodes, n)
    n->hall_set = NULL;
  ForEachNode(&wm->fixed_nodes, n)
    n->hall_set = NULL;
  MArrayInit(made);
  MArrayInit(stack);
  ForEachNode(&wm->demand_nodes, n)
    if( n->hall_set == NULL && NodeUsedForwardEdge(n) == NULL )
    {
      hs = HallSetMake(wm);
      MArrayAddLast(made, hs);
      HallSetAssign(hs, n, &stack);
    }
  ForEachNode(&wm->demand_nodes, n)
    if( n->hall_set != NULL )
      MArrayAddLast(HallSetRoot(n->hall_set)->demand_objs, n->back);
  ForEachNode(&wm->supply_nodes, n)
    if( n->hall_set != NULL )
      MArrayAddLast(HallSetRoot(n->hall_set)->supply_objs, n->back);
  for( i = 0; i < MArraySize(made); i++ )
  {
    hs = MArrayGet(made, i);
    if( hs->parent == hs )
    {
      MAssert(MArraySize(hs->demand_objs) > 0,
        "BuildHallSets internal error 1");
      MArrayAddLast(wm->hall_sets, hs);
    }
    else
    {
      MAssert(MArraySize(hs->demand_objs) == 0,
        "BuildHallSets internal error 2");
      MAssert(MArraySize(hs->supply_objs) == 0,
        "BuildHallSets internal error 3");
      HallSetPut(wm, hs);
    }
  }
  MArrayFree(made);
  MArrayFree(stack);
  wm->hall_sets_known = true;
}

int ZorWMatchHallSetCount(ZOR_WMATCH wm)
{
  ZorWMatchSolve(wm);
  if( !wm->hall_sets_known )
    BuildHallSets(wm);
  return MArraySize(wm->hall_sets);
}

int ZorWMatchHallSetDemandNodeCount(ZOR_WMATCH wm, int i)
{
  return MArraySize(MArrayGet(wm->hall_sets, i)->demand_objs);
}

void *ZorWMatchHallSetDemandNode(ZOR_WMATCH wm, int i, int j)
{
  return MArrayGet(MArrayGet(wm->hall_sets, i)->demand_objs, j);
}

int ZorWMatchHallSetSupplyNodeCount(ZOR_WMATCH wm, int i)
{
  return MArraySize(MArrayGet(wm->hall_sets, i)->supply_objs);
}

void *ZorWMatchHallSetSupplyNode(ZOR_WMATCH wm, int i, int j)
{
  return MArrayGet(MArrayGet(wm->hall_sets, i)->supply_objs, j);
}

void ZorWMatchHallSetDebug(ZOR_WMATCH wm, int verbosity, int indent, FILE *fp)
{
  ZOR_WMATCH_HALL_SET hs;
  int i, j, count;
  if( verbosity <= 0 || indent < 0 )
    return;
  count = ZorWMatchHallSetCount(wm);
  fprintf(fp, "%*s[ Hall Sets (%d)\n", indent, "", count);
  for( i = 0; i < count; i++ )
  {
    hs = MArrayGet(wm->hall_sets, i);
    fprintf(fp, "%*s  %dD ", indent, "", i + 1);
    for( j = 0; j < MArraySize(hs->demand_objs); j++ )
    {
      if( j > 0 )
        fprintf(fp, " ");
      wm->demand_back_debug(MArrayGet(hs->demand_objs, j), 1, 0, fp);
    }
    fprintf(fp, "\n");
    fprintf(fp, "%*s  %dS ", indent, "", i + 1);
    for( j = 0; j < MArraySize(hs->supply_objs); j++ )
    {
      if( j > 0 )
        fprintf(fp, " ");
      wm->supply_back_debug(MArrayGet(hs->supply_objs, j), 1, 0, fp);
    }
    fprintf(fp, "\n");
  }
  fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static void CostDebug(ZOR_WMATCH wm, int64_t cost, FILE *fp)
{
  if( wm->cost_debug != NULL )
    wm->cost_debug(cost, fp);
  else
    fprintf(fp, "%ld", (long) cost);
}

static void NodeDebug(ZOR_WMATCH_NODE n, FILE *fp)
{
  ZOR_WMATCH wm = n->wmatch;
  switch( n->kind )
  {
    case ZOR_WMATCH_SOURCE:
      fprintf(fp, "Source");
      break;

    case ZOR_WMATCH_SINK:
      fprintf(fp, "Sink");
      break;

    case ZOR_WMATCH_SUPPLY:
      wm->supply_back_debug(n->back, 1, -1, fp);
      break;

    case ZOR_WMATCH_DEMAND:
      wm->demand_back_debug(n->back, 1, -1, fp);
      break;
  }
}

static void EdgeDebug(ZOR_WMATCH wm, ZOR_WMATCH_EDGE e, FILE *fp)
{
  fprintf(fp, "--c%df%d(", e->capacity, e->flow);
  CostDebug(wm, e->cost, fp);
  fprintf(fp, ")->");
}

static void CategoryDebug(ZOR_WMATCH_NODE n, FILE *fp)
{
  if( !n->wmatch->use_categories || n->category == NULL )
    return;
  if( n->category_strength > 0 )
    fprintf(fp, " c%ds%d", (int) n->category->index, n->category_strength);
  else
    fprintf(fp, " c%d", (int) n->category->index);
}

void ZorWMatchDebug(ZOR_WMATCH wm, int verbosity, int indent, FILE *fp)
{
  ZOR_WMATCH_EDGE se, e;
  ZOR_WMATCH_NODE d;
  if( verbosity <= 0 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ ZorWMatch ");
  wm->back_debug(wm->back, 1, -1, fp);
  fprintf(fp, " (%s%si%ds", wm->dirty ? "DIRTY " : "",
    wm->special_mode ? "special_mode " : "", wm->unmatched);
  CostDebug(wm, SumToCost(wm->cost), fp);
  fprintf(fp, ")");
  if( verbosity == 1 || indent < 0 )
  {
    fprintf(fp, " ]");
    return;
  }
  fprintf(fp, ":\n");
  if( verbosity == 2 )
  {
    ForEachEdge(&wm->source->edges, se)
    {
      d = se->target;
      ForEachEdge(&d->edges, e)
        if( e->capacity > 0 && e->flow > 0 && e->cost > 0 )
        {
          fprintf(fp, "%*s  ", indent, "");
          NodeDebug(d, fp);
          fprintf(fp, "\n");
        }
    }
  }
  else if( verbosity == 3 )
  {
    ForEachEdge(&wm->source->edges, se)
    {
      d = se->target;
      fprintf(fp, "%*s  ", indent, "");
      NodeDebug(d, fp);
      ForEachEdge(&d->edges, e)
        if( e->capacity > 0 && e->flow > 0 )
        {
          fprintf(fp, " -");
          CostDebug(wm, e->cost, fp);
          fprintf(fp, "-> ");
          NodeDebug(e->target, fp);
        }
      fprintf(fp, "\n");
    }
  }
  else
  {
    ForEachEdge(&wm->source->edges, e)
      MAssert(e->capacity > 0, "ZorWMatchDebug internal error 1");
    ForEachEdge(&wm->sink->edges, e)
      MAssert(e->capacity < 0, "ZorWMatchDebug internal error 2");
    fprintf(fp, "%*s  ", indent, "");
    NodeDebug(wm->source, fp);
    fprintf(fp, "\n");
    ForEachEdge(&wm->source->edges, se)
    {
      d = se->target;
      fprintf(fp, "%*s    ", indent, "");
      EdgeDebug(wm, se, fp);
      fprintf(fp, " ");
      NodeDebug(d, fp);
      CategoryDebug(d, fp);
      if( d->equivalent != d )
        fprintf(fp, " E%d", EquivalentRingSize(d));
      fprintf(fp, " s%d:\n", EdgeListCount(&d->set_aside));
      ForEachEdge(&d->edges, e)
        if( e->target != wm->source )
        {
          fprintf(fp, "%*s      ", indent, "");
          EdgeDebug(wm, e, fp);
          fprintf(fp, " ");
          NodeDebug(e->target, fp);
          CategoryDebug(e->target, fp);
          fprintf(fp, " s%d\n", EdgeListCount(&e->target->set_aside));
        }
    }
  }
  fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  Self-tests                                                               */
/*                                                                           */
/*****************************************************************************/

static int zor_wmatch_test_edges_given;

static void ZorWMatchTestNameDebug(void *back, int verbosity, int indent,
  FILE *fp)
{
  fprintf(fp, "%s", (const char *) back);
}

static void ZorWMatchTestCostDebug(int64_t cost, FILE *fp)
{
  fprintf(fp, "%ld", (long) cost);
}

/* An edge when the two names share a character; the costs cycle 0, 1, 2
   in the order the edges are given. */
static bool ZorWMatchTestEdgeFn(void *demand_back, void *supply_back,
  int64_t *cost)
{
  const char *d = (const char *) demand_back, *s = (const char *) supply_back;
  if( strpbrk(d, s) == NULL )
    return false;
  if( cost != NULL )
    *cost = zor_wmatch_test_edges_given % 3;
  zor_wmatch_test_edges_given++;
  return true;
}

bool ZorWMatchTest(FILE *fp)
{
  static const char *demand_names[] = {"A1234", "B12"};
  static const char *supply_names[] = {"1", "2", "3", "4"};
  ZOR_WMATCH_NODE demand[2];
  ZOR_WMATCH wm;
  bool res;
  int i;
  zor_wmatch_test_edges_given = 0;
  wm = ZorWMatchMake(NULL, NULL, &ZorWMatchTestNameDebug,
    &ZorWMatchTestNameDebug, &ZorWMatchTestEdgeFn, &ZorWMatchTestCostDebug, 10);
  for( i = 0; i < 2; i++ )
    demand[i] = ZorWMatchDemandNodeMake(wm, (void *) demand_names[i], NULL, 0);
  for( i = 0; i < 4; i++ )
    ZorWMatchSupplyNodeMake(wm, (void *) supply_names[i], NULL);
  ZorWMatchSolve(wm);
  fprintf(fp, "After solving:\n");
  ZorWMatchDebug(wm, 2, 2, fp);
  fprintf(fp, "In brief:\n");
  ZorWMatchDebug(wm, 1, 2, fp);
  fprintf(fp, "\n");
  fprintf(fp, "Forced asst test:\n");
  ZorWMatchForcedAsstTestBegin(wm);
  for( i = 0; i < 2; i++ )
    ZorWMatchForcedAsstTestAddNode(wm, demand[i]);
  res = ZorWMatchForcedAsstTestEnd(wm);
  ZorWMatchDelete(wm);
  return res;
}

void ZorWMatchTest2(void) {}

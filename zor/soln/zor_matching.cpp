/*
 * zor_matching.cpp - the resource matching: a maximum bipartite matching
 * of demand nodes (demand monitors) to supply nodes, kept up to date
 * lazily.
 *
 * A change only marks the nodes it concerns unmatched (each then costs the
 * weight) and adjusts a lower bound on the number of unmatched nodes in a
 * maximum matching. MakeClean, run when a count or an unmatched node is
 * read, tries each unmatched node from the most recently added, first on
 * the resource it held last and then by a breadth-first search for an
 * augmenting path, and stops as soon as the lower bound is reached.
 *
 * A failed search reached a set of nodes closed under offers and matches
 * that holds no free supply node: a dead region. Its nodes keep the
 * region's id, and later searches, in this MakeClean or a later one, skip
 * its supply nodes, and an unmatched node that started it is not searched
 * again, for nothing there can lead to a free supply node. Skipping them
 * changes no search's outcome or path, only its cost. A region stays dead
 * until one of its demand nodes changes its offers or lets its supply node
 * go; then it revives, with every region whose search skipped it (they
 * are joined in a union-find forest of region ids).
 */
#include "zor/zor.h"
#include "zor/soln/zor_matching_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Guarding against re-entry                                                */
/*                                                                           */
/*****************************************************************************/

/* Every operation that changes the matching or searches it runs with the
   busy flag set; a call back into the matching from inside one (through a
   cost change, say) is a fault of the caller. */
static void ZorMatchingEnter(ZOR_MATCHING m, const char *op)
{
  MAssert(!m->busy, "%s reentry in %p", op, m->owner);
  m->busy = true;
}

static void ZorMatchingLeave(ZOR_MATCHING m)
{
  m->busy = false;
}

/*****************************************************************************/
/*                                                                           */
/*  Hall sets (freeing; building is further down)                            */
/*                                                                           */
/*****************************************************************************/

static void ZorMatchingHallSetFree(ZOR_MATCHING_HALL_SET hs)
{
  MArrayFree(hs->supply_nodes);
  MArrayFree(hs->demand_nodes);
  free(hs);
}

/* Frees every Hall set, clearing the references of their members (after
   a build every member refers to a root, which lists it). */
static void ZorMatchingHallSetsClear(ZOR_MATCHING m)
{
  ZOR_MATCHING_HALL_SET hs;
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_DEMAND_MONITOR dn;
  int i, j;
  if( MArraySize(m->hall_sets) == 0 )
    return;
  MArrayForEach(m->hall_sets, hs, i)
  {
    MArrayForEach(hs->supply_nodes, sn, j)
      sn->hall_set = NULL;
    MArrayForEach(hs->demand_nodes, dn, j)
      dn->hall_set = NULL;
    ZorMatchingHallSetFree(hs);
  }
  MArrayClear(m->hall_sets);
}

/*****************************************************************************/
/*                                                                           */
/*  The matching                                                             */
/*                                                                           */
/*****************************************************************************/

ZOR_MATCHING ZorMatchingMake(void *owner)
{
  ZOR_MATCHING m = (ZOR_MATCHING) calloc(1, sizeof(*m));
  MAssert(m != NULL, "ZorMatchingMake: out of memory");
  m->owner = owner;
  m->weight = 0;
  MArrayInit(m->supply_chunks);
  MArrayInit(m->demand_chunks);
  MArrayInit(m->supply_nodes);
  MArrayInit(m->supply_blocks);
  MArrayInit(m->supply_taken);
  m->demand_node_count = 0;
  m->visit_num = 0;
  MArrayInit(m->unmatched);
  MArrayInit(m->unmatched_regions);
  m->unmatched_lower_bound = 0;
  m->busy = false;
  MArrayInit(m->mark_stack);
  MArrayInit(m->hall_sets);
  MArrayInit(m->competitors);
  m->region_base = 1;
  MArrayInit(m->region_parent);
  MArrayInit(m->region_touched);
  MArrayInit(m->scanned);
  m->scanned_visit_num = 0;
  m->scanned_count = 0;
  m->copy = NULL;
  return m;
}

/* Its supply nodes are freed with the matching's blocks. */
static void ZorMatchingSupplyChunkFree(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  MArrayFree(sc->supply_nodes);
  free(sc);
}

void ZorMatchingDelete(ZOR_MATCHING m)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  int i;
  MAssert(MArraySize(m->demand_chunks) == 0,
    "ZorMatchingDelete internal error 1");
  MAssert(MArraySize(m->unmatched) == 0, "ZorMatchingDelete internal error 2");
  ZorMatchingHallSetsClear(m);
  MArrayForEach(m->supply_chunks, sc, i)
    ZorMatchingSupplyChunkFree(sc);
  for( i = 0; i < MArraySize(m->supply_blocks); i++ )
    free(MArrayGet(m->supply_blocks, i));
  MArrayFree(m->supply_blocks);
  MArrayFree(m->supply_chunks);
  MArrayFree(m->demand_chunks);
  MArrayFree(m->supply_nodes);
  MArrayFree(m->supply_taken);
  MArrayFree(m->unmatched);
  MArrayFree(m->unmatched_regions);
  MArrayFree(m->mark_stack);
  MArrayFree(m->hall_sets);
  MArrayFree(m->competitors);
  MArrayFree(m->region_parent);
  MArrayFree(m->region_touched);
  MArrayFree(m->scanned);
  free(m);
}

void *ZorMatchingImpl(ZOR_MATCHING m)
{
  return m->owner;
}

void ZorMatchingSetImpl(ZOR_MATCHING m, void *owner)
{
  m->owner = owner;
}

void ZorMatchingSetWeight(ZOR_MATCHING m, zor_cost weight)
{
  m->weight = weight;
}

zor_cost ZorMatchingWeight(ZOR_MATCHING m)
{
  return m->weight;
}

int ZorMatchingSupplyNodeCount(ZOR_MATCHING m)
{
  return MArraySize(m->supply_nodes);
}

ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNode(ZOR_MATCHING m, int i)
{
  return MArrayGet(m->supply_nodes, i);
}

int ZorMatchingDemandNodeCount(ZOR_MATCHING m)
{
  return m->demand_node_count;
}

int ZorMatchingSupplyChunkCount(ZOR_MATCHING m)
{
  return MArraySize(m->supply_chunks);
}

ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunk(ZOR_MATCHING m, int i)
{
  return MArrayGet(m->supply_chunks, i);
}

int ZorMatchingDemandChunkCount(ZOR_MATCHING m)
{
  return MArraySize(m->demand_chunks);
}

ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunk(ZOR_MATCHING m, int i)
{
  return MArrayGet(m->demand_chunks, i);
}

int ZorMatchingUnmatchedLowerBound(ZOR_MATCHING m)
{
  return m->unmatched_lower_bound;
}

/*****************************************************************************/
/*                                                                           */
/*  Unmatched nodes                                                          */
/*                                                                           */
/*****************************************************************************/

/* Exactly one of "costs something" and "is matched" holds for a node in
   the matching after each of its steps, so the weight must be positive
   while nodes are in it. */
static void ZorDemandNodeCheck(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  bool costly = dn->head.cost > 0, matched = dn->demand_asst != NULL;
  MAssert(costly != matched,
    "ZorDemandNodeCheck(weight %.5f, dn->demand_asst %s NULL, dn->cost %.5f)",
    ZorCostShow(m->weight), matched ? "!=" : "==", ZorCostShow(dn->head.cost));
}

/* Brings dn's copy of its chunk's offer fields up to date. */
static inline void ZorDemandNodeTakeOffers(ZOR_DEMAND_MONITOR dn,
  ZOR_MATCHING_DEMAND_CHUNK dc)
{
  dn->offer_base = dc->base;
  dn->offer_increment = dc->increment;
  dn->offer_times = dc->domain;
}

static void AddUnMatchedDemandNode(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  ZOR_MATCHING_DEMAND_CHUNK dc = dn->chunk;
  MAssert(dc->matching == m, "AddUnMatchedDemandNode sanity");
  MAssert(dn->offer_base == dc->base && dn->offer_increment == dc->increment &&
      dn->offer_times == dc->domain,
    "AddUnMatchedDemandNode: the node's offers are not its chunk's");
  MAssert(dn->demand_asst == NULL && dn->head.cost == 0,
    "AddUnMatchedDemandNode internal error");
  dn->unmatched_position = MArraySize(m->unmatched);
  MArrayAddLast(m->unmatched, dn);
  MArrayAddLast(m->unmatched_regions, dn->dead_region);
  if( m->weight > 0 )
    ZorMonitorChangeCost(&dn->head, m->weight);
  ZorDemandNodeCheck(m, dn);
}

static void RemoveUnMatchedDemandNode(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  int pos = dn->unmatched_position;
  ZOR_DEMAND_MONITOR last;
  MAssert(pos >= 0 && pos < MArraySize(m->unmatched) &&
      MArrayGet(m->unmatched, pos) == dn,
    "RemoveUnMatchedDemandNode internal error");
  MArrayRemoveFast(m->unmatched, pos);
  MArrayRemoveFast(m->unmatched_regions, pos);
  if( pos < MArraySize(m->unmatched) )
  {
    last = MArrayGet(m->unmatched, pos);
    last->unmatched_position = pos;
  }
  dn->unmatched_position = -1;
  if( dn->head.cost > 0 )
    ZorMonitorChangeCost(&dn->head, 0);
}

bool ZorMatchingDemandNodeIsUnmatched(ZOR_DEMAND_MONITOR dn)
{
  return dn->unmatched_position >= 0;
}

/* An unmatched node's cost becomes weight; a matched one costs nothing. */
void ZorMatchingDemandNodeSetWeight(ZOR_DEMAND_MONITOR dn, zor_cost weight)
{
  if( dn->unmatched_position >= 0 )
    ZorMonitorChangeCost(&dn->head, weight);
}

/*****************************************************************************/
/*                                                                           */
/*  Dead regions                                                             */
/*                                                                           */
/*****************************************************************************/

/* Region ids count up from region_base; region_parent holds, for each
   id, its parent in the forest (itself at a root), or 0 once it revived.
   A parent always has a larger id than its child. A region that revived
   stays so (an id is never reused, and ids below the base count as
   revived), so a node whose region has revived may forget its id. */
#define ZOR_MATCHING_REGION_TABLE_MAX (1 << 16)

/* The root of region id, or 0 when id names no region that is still dead. */
static uint32_t ZorMatchingRegionRoot(ZOR_MATCHING m, uint32_t id)
{
  uint32_t root, next, pos = id - m->region_base;
  /* an id below the base wraps around to a large pos */
  if( pos >= (uint32_t) MArraySize(m->region_parent) )
    return 0;
  /* most ids are roots or revived: answer those without the walk */
  next = MArrayGet(m->region_parent, pos);
  if( next == id || next == 0 )
    return next;
  root = id;
  for( ;; )
  {
    next = MArrayGet(m->region_parent, root - m->region_base);
    if( next == root || next == 0 )
    {
      if( next == 0 )
        root = 0;
      break;
    }
    root = next;
  }
  while( id != root && id != 0 )
  {
    next = MArrayGet(m->region_parent, id - m->region_base);
    MArrayPut(m->region_parent, id - m->region_base, root);
    id = next;
  }
  return root;
}

/* Region id, and every region joined with it, is dead no longer. */
static void ZorMatchingRegionRevive(ZOR_MATCHING m, uint32_t id)
{
  uint32_t root;
  if( id == 0 )
    return;
  root = ZorMatchingRegionRoot(m, id);
  if( root != 0 )
    MArrayPut(m->region_parent, root - m->region_base, 0);
}

/* Dn's offers or match are about to change: its region revives, and so
   does that of its supply node, which is the same region. A matched pair
   always has the same region id, or two ids of which neither is still
   dead: a pair is made only from nodes outside every dead region (a
   repair's node is outside, or it would have been passed over, and so is
   every node a search reaches), and a failed search gives its new id to
   each node it reached and to that node's supply node together. So
   reviving dn's region revives its supply node's as well, and the supply
   node's record, seldom in the cache when a meet moves, is not read. */
static void ZorMatchingDemandNodeRevive(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  ZorMatchingRegionRevive(m, dn->dead_region);
}

/* Every region revives and the table starts again, beyond every id handed
   out so far (or, when ids run short, from 1 with every node's id reset). */
static void ZorMatchingRegionsForget(ZOR_MATCHING m)
{
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_DEMAND_MONITOR dn;
  int i, j;
  m->region_base += (uint32_t) MArraySize(m->region_parent);
  MArrayClear(m->region_parent);
  if( m->region_base > UINT32_MAX / 2 )
  {
    MArrayForEach(m->supply_nodes, sn, i)
      sn->dead_region = 0;
    MArrayForEach(m->demand_chunks, dc, i)
      MArrayForEach(dc->demand_nodes, dn, j)
        dn->dead_region = 0;
    for( i = 0; i < MArraySize(m->unmatched_regions); i++ )
      MArrayPut(m->unmatched_regions, i, 0);
    m->region_base = 1;
  }
}

/* The search from dn just failed: every node it reached joins a new dead
   region, which takes in the dead regions the search skipped. */
static void ZorMatchingRegionMake(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  uint32_t r, u, root;
  ZOR_DEMAND_MONITOR d;
  int i;
  r = m->region_base + (uint32_t) MArraySize(m->region_parent);
  MArrayAddLast(m->region_parent, r);
  for( d = dn; d != NULL; d = d->search_next )
  {
    d->dead_region = r;
    if( d->demand_asst != NULL )
      d->demand_asst->dead_region = r;
    else
      MArrayPut(m->unmatched_regions, d->unmatched_position, r);
  }
  MArrayForEach(m->region_touched, u, i)
  {
    root = ZorMatchingRegionRoot(m, u);
    if( root != 0 && root != r )
      MArrayPut(m->region_parent, root - m->region_base, r);
  }
  MArrayClear(m->region_touched);
}

/*****************************************************************************/
/*                                                                           */
/*  Making the matching maximum                                              */
/*                                                                           */
/*****************************************************************************/

/* The record of supply node index, which must exist. */
static inline ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeAt(ZOR_MATCHING m,
  int index)
{
  return &MArrayGet(m->supply_blocks,
    index >> ZOR_MATCHING_SUPPLY_BLOCK_SHIFT)[index &
    ((1 << ZOR_MATCHING_SUPPLY_BLOCK_SHIFT) - 1)];
}

/* The record of supply node index, with its block and every block
   before it made when missing: a matching makes its nodes in index order,
   but a solution copy may copy them in any order. Its fields are zero
   until its maker sets them. */
static ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeSlot(ZOR_MATCHING m,
  int index)
{
  ZOR_MATCHING_SUPPLY_NODE block;
  while(
    MArraySize(m->supply_blocks) <= (index >> ZOR_MATCHING_SUPPLY_BLOCK_SHIFT) )
  {
    block = (ZOR_MATCHING_SUPPLY_NODE) calloc((size_t) 1
        << ZOR_MATCHING_SUPPLY_BLOCK_SHIFT,
      sizeof(struct zor_matching_supply_node_rec));
    MAssert(block != NULL, "ZorMatchingSupplyNodeMake: out of memory");
    MArrayAddLast(m->supply_blocks, block);
  }
  return ZorMatchingSupplyNodeAt(m, index);
}

/* The supply node offered to dn for chunk-domain element t and resource
   r. */
static ZOR_MATCHING_SUPPLY_NODE ZorMatchingOffer(ZOR_MATCHING m,
  ZOR_DEMAND_MONITOR dn, int t, int r)
{
  int index = dn->offer_base + dn->offer_increment * t + r;
  MAssert(index >= 0 && index < MArraySize(m->supply_nodes),
    "MakeClean internal error (supply node %d of %d)", index,
    MArraySize(m->supply_nodes));
  return ZorMatchingSupplyNodeAt(m, index);
}

/* The index of the first free supply node offered for the resource dn
   held last, or -1 when there is none. It reads the flat array of taken
   flags, not the supply nodes themselves. */
static int ZorMatchingQuickTry(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  ZOR_MATCHING_DOMAIN times = dn->offer_times;
  int p = dn->domain_position, base, increment, count, index, i;
  if( p >= MArraySize(*dn->domain) )
    return -1;
  base = dn->offer_base + MArrayGet(*dn->domain, p);
  increment = dn->offer_increment;
  count = MArraySize(m->supply_taken);
  for( i = 0; i < MArraySize(*times); i++ )
  {
    index = base + increment * MArrayGet(*times, i);
    MAssert(index >= 0 && index < count,
      "MakeClean internal error (supply node %d of %d)", index, count);
    if( MArrayGet(m->supply_taken, index) == 0 )
      return index;
  }
  return -1;
}

/* Slots of the table of scanned offer sets; at most half are used by one
   search, beyond which further sets are simply scanned again. */
#define ZOR_MATCHING_SCANNED_SLOTS 256

/* True when the current search (numbered m->visit_num) has already
   scanned the offers of d, all of which were then marked visited: a
   scan only ends early when the search ends. Otherwise d's offer set is
   recorded as scanned, when the table has room. In a large instance many
   demand nodes of the meets at one time share their offer sets (the same
   teachers, say), so a search that reaches several of them scans each
   set once. Sets of fewer than four offers are cheaper to scan again than
   to look up, and are not recorded. */
static bool ZorMatchingOffersScanned(ZOR_MATCHING m, ZOR_DEMAND_MONITOR d)
{
  struct zor_matching_offer_set_rec *e;
  uint64_t h;
  int slot;
  if( MArraySize(*d->offer_times) * MArraySize(*d->domain) < 4 )
    return false;
  if( MArraySize(m->scanned) == 0 )
  {
    struct zor_matching_offer_set_rec empty = {0, 0, 0, NULL, NULL};
    MArrayFill(m->scanned, ZOR_MATCHING_SCANNED_SLOTS, empty);
  }
  if( m->scanned_visit_num != m->visit_num )
  {
    m->scanned_visit_num = m->visit_num;
    m->scanned_count = 0;
  }
  h = (uint64_t) (uint32_t) d->offer_base * 0x9E3779B97F4A7C15ULL;
  h ^= (uint64_t) (uint32_t) d->offer_increment * 0xC2B2AE3D27D4EB4FULL;
  h ^= (uint64_t) (uintptr_t) d->offer_times * 0x165667B19E3779F9ULL;
  h ^= (uint64_t) (uintptr_t) d->domain * 0x27D4EB2F165667C5ULL;
  slot = (int) ((h >> 32) & (ZOR_MATCHING_SCANNED_SLOTS - 1));
  for( ;; )
  {
    e = &MArrayGet(m->scanned, slot);
    if( e->visit_num != m->visit_num )
      break;
    if( e->base == d->offer_base && e->increment == d->offer_increment &&
      e->chunk_domain == d->offer_times && e->domain == d->domain )
      return true;
    slot = (slot + 1) & (ZOR_MATCHING_SCANNED_SLOTS - 1);
  }
  if( m->scanned_count >= ZOR_MATCHING_SCANNED_SLOTS / 2 )
    return false;
  m->scanned_count++;
  e->visit_num = m->visit_num;
  e->base = d->offer_base;
  e->increment = d->offer_increment;
  e->chunk_domain = d->offer_times;
  e->domain = d->domain;
  return false;
}

/* Breadth-first search from the unmatched node dn for a free supply node,
   and the augmentation along the path found; true when dn is matched. */
static bool ZorMatchingSearch(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  ZOR_DEMAND_MONITOR d, tail, x, p;
  ZOR_MATCHING_SUPPLY_NODE sn, prev, held;
  const int16_t *times, *resources;
  const uint32_t visit_num = m->visit_num;
  const int count = MArraySize(m->supply_nodes);
  int i, j, time_count, resource_count, offset, index, prev_index, held_index;
  uint32_t root;
  dn->search_next = NULL;
  dn->search_parent = NULL;
  tail = dn;
  for( d = dn; d != NULL; d = d->search_next )
  {
    if( ZorMatchingOffersScanned(m, d) )
      continue;
    times = d->offer_times->items;
    time_count = MArraySize(*d->offer_times);
    resources = d->domain->items;
    resource_count = MArraySize(*d->domain);
    for( i = 0; i < time_count; i++ )
    {
      offset = d->offer_base + d->offer_increment * times[i];
      for( j = 0; j < resource_count; j++ )
      {
        index = offset + resources[j];
        MAssert(index >= 0 && index < count,
          "MakeClean internal error (supply node %d of %d)", index, count);
        sn = ZorMatchingSupplyNodeAt(m, index);
        if( sn->visit_num >= visit_num )
          continue;
        sn->visit_num = visit_num;
        if( sn->dead_region != 0 )
        {
          root = ZorMatchingRegionRoot(m, sn->dead_region);
          if( root != 0 )
          {
            /* a free supply node is never in a dead region, or a search
               could pass over the augmenting path that it ends */
            MAssert(sn->demand_node != NULL,
              "MakeClean internal error (free supply node %d in a dead "
              "region)",
              index);
            if( MArraySize(m->region_touched) == 0 ||
              MArrayLast(m->region_touched) != root )
              MArrayAddLast(m->region_touched, root);
            continue;
          }
          /* a region that revived never dies again: forget it */
          sn->dead_region = 0;
        }
        sn->domain_position = (int16_t) j;
        if( sn->demand_node == NULL )
        {
          /* augment: d takes sn, and each node on the way back takes the
             supply node its child held */
          prev = d->demand_asst;
          prev_index = d->asst_index;
          sn->demand_node = d;
          MArrayPut(m->supply_taken, index, 1);
          d->demand_asst = sn;
          d->asst_index = index;
          d->domain_position = (int16_t) j;
          while( d->search_parent != NULL )
          {
            p = d->search_parent;
            held = prev;
            held_index = prev_index;
            prev = p->demand_asst;
            prev_index = p->asst_index;
            held->demand_node = p;
            p->demand_asst = held;
            p->asst_index = held_index;
            p->domain_position = held->domain_position;
            d = p;
          }
          return true;
        }
        x = sn->demand_node;
        x->search_parent = d;
        x->search_next = NULL;
        tail->search_next = x;
        tail = x;
      }
    }
  }
  return false;
}

static void ZorMatchingMakeClean(ZOR_MATCHING m)
{
  ZOR_DEMAND_MONITOR dn;
  ZOR_MATCHING_SUPPLY_NODE sn;
  uint32_t region;
  int i, index;
  if( m->unmatched_lower_bound >= MArraySize(m->unmatched) )
    return;
  if( MArraySize(m->region_parent) >= ZOR_MATCHING_REGION_TABLE_MAX )
    ZorMatchingRegionsForget(m);
  for( i = MArraySize(m->unmatched) - 1; i >= 0; i-- )
  {
    /* A node whose dead region is still dead has every offer matched
       within the region, and nothing about it has changed since it was
       last checked (a change of its offers or match revives its region),
       so it is passed over without reading it. In a large instance most
       unmatched nodes are like that at most repairs. */
    region = MArrayGet(m->unmatched_regions, i);
    if( region != 0 && ZorMatchingRegionRoot(m, region) != 0 )
      continue;
    dn = MArrayGet(m->unmatched, i);
    MAssert(dn->demand_asst == NULL && dn->dead_region == region,
      "MakeClean internal error");
    if( region != 0 )
    {
      dn->dead_region = 0;
      MArrayPut(m->unmatched_regions, i, 0);
    }
    /* the quick try gives the index, so the supply node's record, which
       is seldom in the cache, is written but never read, and its address
       follows from the index */
    index = ZorMatchingQuickTry(m, dn);
    if( index >= 0 )
    {
      sn = ZorMatchingSupplyNodeAt(m, index);
      sn->demand_node = dn;
      MArrayPut(m->supply_taken, index, 1);
      dn->demand_asst = sn;
      dn->asst_index = index;
    }
    else
    {
      m->visit_num++;
      MArrayClear(m->region_touched);
      if( !ZorMatchingSearch(m, dn) )
        ZorMatchingRegionMake(m, dn);
    }
    if( dn->demand_asst != NULL )
    {
      RemoveUnMatchedDemandNode(m, dn);
      if( MArraySize(m->unmatched) == m->unmatched_lower_bound )
        break;
    }
    else
      ZorDemandNodeCheck(m, dn);
  }
  m->unmatched_lower_bound = MArraySize(m->unmatched);
  ZorMatchingHallSetsClear(m);
}

int ZorMatchingUnmatchedDemandNodeCount(ZOR_MATCHING m)
{
  ZorMatchingEnter(m, "ZorMatchingUnmatchedDemandNodeCount");
  ZorMatchingMakeClean(m);
  ZorMatchingLeave(m);
  return MArraySize(m->unmatched);
}

ZOR_DEMAND_MONITOR ZorMatchingUnmatchedDemandNode(ZOR_MATCHING m, int i)
{
  ZorMatchingEnter(m, "ZorMatchingUnmatchedDemandNode");
  ZorMatchingMakeClean(m);
  ZorMatchingLeave(m);
  return MArrayGet(m->unmatched, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Marks                                                                    */
/*                                                                           */
/*****************************************************************************/

void ZorMatchingMarkBegin(ZOR_MATCHING m)
{
  MArrayAddLast(m->mark_stack, ZorMatchingUnmatchedDemandNodeCount(m));
}

/* After an undo the graph is the one of the mark, whose maximum matching
   left v nodes unmatched, so v is a lower bound and the repair stops as
   soon as it is reached. Fewer than v unmatched nodes now means the graph
   is not the mark's (some change escaped the undo log); v is then no bound
   at all, and the repair starts from nothing. A mark opened before the
   matching was made has no entry, and its end changes nothing here. */
void ZorMatchingMarkEnd(ZOR_MATCHING m, bool undo)
{
  int v;
  if( MArraySize(m->mark_stack) == 0 )
    return;
  v = MArrayRemoveLast(m->mark_stack);
  if( !undo )
    return;
  ZorMatchingEnter(m, "ZorMatchingMarkEnd");
  if( MArraySize(m->unmatched) < v )
  {
    m->unmatched_lower_bound = 0;
    ZorMatchingMakeClean(m);
  }
  else
  {
    m->unmatched_lower_bound = v;
    ZorMatchingMakeClean(m);
    MAssert(m->unmatched_lower_bound == v,
      "ZorMatchingMarkEnd: true undo parameter but state is different");
  }
  ZorMatchingLeave(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Supply                                                                   */
/*                                                                           */
/*****************************************************************************/

ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunkMake(ZOR_MATCHING m,
  void *owner)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  sc = (ZOR_MATCHING_SUPPLY_CHUNK) calloc(1, sizeof(*sc));
  MAssert(sc != NULL, "ZorMatchingSupplyChunkMake: out of memory");
  sc->matching = m;
  sc->owner = owner;
  sc->base = MArraySize(m->supply_nodes);
  MArrayInit(sc->supply_nodes);
  sc->copy = NULL;
  MArrayAddLast(m->supply_chunks, sc);
  return sc;
}

ZOR_MATCHING ZorMatchingSupplyChunkMatching(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  return sc->matching;
}

void *ZorMatchingSupplyChunkImpl(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  return sc->owner;
}

void ZorMatchingSupplyChunkSetImpl(ZOR_MATCHING_SUPPLY_CHUNK sc, void *owner)
{
  sc->owner = owner;
}

int ZorMatchingSupplyChunkBase(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  return sc->base;
}

int ZorMatchingSupplyChunkSupplyNodeCount(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  return MArraySize(sc->supply_nodes);
}

ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyChunkSupplyNode(
  ZOR_MATCHING_SUPPLY_CHUNK sc, int i)
{
  return MArrayGet(sc->supply_nodes, i);
}

/* A chunk's nodes must follow it directly: its base names the first. */
ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeMake(ZOR_MATCHING_SUPPLY_CHUNK sc,
  void *owner)
{
  ZOR_MATCHING m = sc->matching;
  ZOR_MATCHING_SUPPLY_NODE sn;
  MAssert(sc->base + MArraySize(sc->supply_nodes) ==
      MArraySize(m->supply_nodes),
    "ZorMatchingSupplyNodeMake: chunk's nodes would not be consecutive");
  sn = ZorMatchingSupplyNodeSlot(m, MArraySize(m->supply_nodes));
  sn->chunk = sc;
  sn->owner = owner;
  sn->index = MArraySize(m->supply_nodes);
  sn->visit_num = 0;
  sn->demand_node = NULL;
  sn->hall_set = NULL;
  sn->domain_position = 0;
  sn->dead_region = 0;
  sn->copy = NULL;
  MArrayAddLast(m->supply_nodes, sn);
  MArrayAddLast(m->supply_taken, 0);
  MArrayAddLast(sc->supply_nodes, sn);
  return sn;
}

ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyNodeChunk(
  ZOR_MATCHING_SUPPLY_NODE sn)
{
  return sn->chunk;
}

ZOR_MATCHING ZorMatchingSupplyNodeMatching(ZOR_MATCHING_SUPPLY_NODE sn)
{
  return sn->chunk->matching;
}

void *ZorMatchingSupplyNodeImpl(ZOR_MATCHING_SUPPLY_NODE sn)
{
  return sn->owner;
}

void ZorMatchingSupplyNodeSetImpl(ZOR_MATCHING_SUPPLY_NODE sn, void *owner)
{
  sn->owner = owner;
}

int ZorMatchingSupplyNodeIndex(ZOR_MATCHING_SUPPLY_NODE sn)
{
  return sn->index;
}

ZOR_DEMAND_MONITOR ZorMatchingSupplyNodeDemandNode(ZOR_MATCHING_SUPPLY_NODE sn)
{
  return sn->demand_node;
}

/*****************************************************************************/
/*                                                                           */
/*  Demand chunks                                                            */
/*                                                                           */
/*****************************************************************************/

ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunkMake(ZOR_MATCHING m,
  void *owner, int base, int increment, ZOR_MATCHING_DOMAIN domain)
{
  ZOR_MATCHING_DEMAND_CHUNK dc;
  dc = (ZOR_MATCHING_DEMAND_CHUNK) calloc(1, sizeof(*dc));
  MAssert(dc != NULL, "ZorMatchingDemandChunkMake: out of memory");
  dc->matching = m;
  dc->index = MArraySize(m->demand_chunks);
  dc->owner = owner;
  dc->base = base;
  dc->increment = increment;
  dc->domain = domain;
  MArrayInit(dc->demand_nodes);
  dc->copy = NULL;
  MArrayAddLast(m->demand_chunks, dc);
  return dc;
}

void ZorMatchingDemandChunkDelete(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  ZOR_MATCHING m = dc->matching;
  ZOR_MATCHING_DEMAND_CHUNK last;
  int pos = dc->index;
  MAssert(MArraySize(dc->demand_nodes) == 0,
    "ZorMatchingDemandChunkDelete: dc contains demand nodes");
  MAssert(pos >= 0 && pos < MArraySize(m->demand_chunks) &&
      MArrayGet(m->demand_chunks, pos) == dc,
    "ZorMatchingDemandChunkDelete internal error");
  MArrayRemoveFast(m->demand_chunks, pos);
  if( pos < MArraySize(m->demand_chunks) )
  {
    last = MArrayGet(m->demand_chunks, pos);
    last->index = pos;
  }
  MArrayFree(dc->demand_nodes);
  free(dc);
}

ZOR_MATCHING ZorMatchingDemandChunkMatching(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return dc->matching;
}

void *ZorMatchingDemandChunkImpl(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return dc->owner;
}

void ZorMatchingDemandChunkSetImpl(ZOR_MATCHING_DEMAND_CHUNK dc, void *owner)
{
  dc->owner = owner;
}

int ZorMatchingDemandChunkBase(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return dc->base;
}

int ZorMatchingDemandChunkIncrement(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return dc->increment;
}

ZOR_MATCHING_DOMAIN ZorMatchingDemandChunkDomain(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return dc->domain;
}

int ZorMatchingDemandChunkNodeCount(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  return MArraySize(dc->demand_nodes);
}

ZOR_DEMAND_MONITOR ZorMatchingDemandChunkNode(ZOR_MATCHING_DEMAND_CHUNK dc,
  int i)
{
  return MArrayGet(dc->demand_nodes, i);
}

/* What a change of dn's offers does: an offer may have appeared (the
   lower bound may no longer hold), or dn's supply node may no longer be
   offered (dn lets it go and waits, unmatched, for the next repair). */
static void ZorMatchingDemandNodeDomainHasChanged(ZOR_MATCHING m,
  ZOR_DEMAND_MONITOR dn, int change_type)
{
  ZorMatchingHallSetsClear(m);
  ZorMatchingDemandNodeRevive(m, dn);
  if( change_type != ZOR_MATCHING_DOMAIN_SHRANK &&
    m->unmatched_lower_bound > 0 )
    m->unmatched_lower_bound--;
  if( change_type != ZOR_MATCHING_DOMAIN_GREW && dn->demand_asst != NULL )
  {
    dn->demand_asst->demand_node = NULL;
    MArrayPut(m->supply_taken, dn->asst_index, 0);
    dn->demand_asst = NULL;
    dn->asst_index = -1;
    AddUnMatchedDemandNode(m, dn);
  }
}

static void ZorMatchingDemandChunkNodesHaveChanged(ZOR_MATCHING_DEMAND_CHUNK dc,
  int change_type)
{
  ZOR_DEMAND_MONITOR dn;
  int i;
  MArrayForEach(dc->demand_nodes, dn, i)
  {
    ZorDemandNodeTakeOffers(dn, dc);
    ZorMatchingDemandNodeDomainHasChanged(dc->matching, dn, change_type);
  }
}

void ZorMatchingDemandChunkSetBase(ZOR_MATCHING_DEMAND_CHUNK dc, int base)
{
  if( dc->base == base )
    return;
  ZorMatchingEnter(dc->matching, "ZorMatchingDemandChunkSetBase");
  dc->base = base;
  ZorMatchingDemandChunkNodesHaveChanged(dc, ZOR_MATCHING_DOMAIN_CHANGED);
  ZorMatchingLeave(dc->matching);
}

void ZorMatchingDemandChunkSetIncrement(ZOR_MATCHING_DEMAND_CHUNK dc,
  int increment)
{
  if( dc->increment == increment )
    return;
  ZorMatchingEnter(dc->matching, "ZorMatchingDemandChunkSetIncrement");
  dc->increment = increment;
  ZorMatchingDemandChunkNodesHaveChanged(dc, ZOR_MATCHING_DOMAIN_CHANGED);
  ZorMatchingLeave(dc->matching);
}

void ZorMatchingDemandChunkSetDomain(ZOR_MATCHING_DEMAND_CHUNK dc,
  ZOR_MATCHING_DOMAIN domain, int change_type)
{
  ZorMatchingEnter(dc->matching, "ZorMatchingDemandChunkSetDomain");
  dc->domain = domain;
  ZorMatchingDemandChunkNodesHaveChanged(dc, change_type);
  ZorMatchingLeave(dc->matching);
}

void ZorMatchingDemandChunkCopySetDomain(ZOR_MATCHING_DEMAND_CHUNK copy,
  ZOR_MATCHING_DOMAIN domain)
{
  ZOR_DEMAND_MONITOR dn;
  int i;
  copy->domain = domain;
  MArrayForEach(copy->demand_nodes, dn, i)
    ZorDemandNodeTakeOffers(dn, copy);
}

/*****************************************************************************/
/*                                                                           */
/*  Demand nodes                                                             */
/*                                                                           */
/*****************************************************************************/

void ZorMatchingDemandNodeInit(ZOR_DEMAND_MONITOR dn,
  ZOR_MATCHING_DEMAND_CHUNK dc, ZOR_MATCHING_DOMAIN domain)
{
  dn->chunk = dc;
  ZorDemandNodeTakeOffers(dn, dc);
  dn->domain = domain;
  dn->demand_asst = NULL;
  dn->asst_index = -1;
  dn->domain_position = INT16_MAX;
  dn->in_matching = false;
  dn->unmatched_position = -1;
  dn->search_next = NULL;
  dn->search_parent = NULL;
  dn->hall_set = NULL;
  dn->dead_region = 0;
}

ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandNodeChunk(ZOR_DEMAND_MONITOR dn)
{
  return dn->chunk;
}

ZOR_MATCHING_DOMAIN ZorMatchingDemandNodeDomain(ZOR_DEMAND_MONITOR dn)
{
  return dn->domain;
}

ZOR_MATCHING_SUPPLY_NODE ZorMatchingDemandNodeAsst(ZOR_DEMAND_MONITOR dn)
{
  return dn->demand_asst;
}

/* A node outside the matching just takes the new domain. */
void ZorMatchingDemandNodeSetDomain(ZOR_DEMAND_MONITOR dn,
  ZOR_MATCHING_DOMAIN domain, int change_type)
{
  ZOR_MATCHING m = dn->chunk->matching;
  if( !dn->in_matching )
  {
    dn->domain = domain;
    return;
  }
  ZorMatchingEnter(m, "ZorMatchingDemandNodeSetDomain");
  dn->domain = domain;
  ZorMatchingDemandNodeDomainHasChanged(m, dn, change_type);
  ZorMatchingLeave(m);
}

void ZorMatchingDemandNodeAdd(ZOR_DEMAND_MONITOR dn)
{
  ZOR_MATCHING m = dn->chunk->matching;
  MAssert(!dn->in_matching, "ZorMatchingDemandNodeAdd: node already added");
  ZorMatchingEnter(m, "ZorMatchingDemandNodeAdd");
  ZorMatchingHallSetsClear(m);
  ZorDemandNodeTakeOffers(dn, dn->chunk);
  MArrayAddLast(dn->chunk->demand_nodes, dn);
  m->demand_node_count++;
  dn->in_matching = true;
  dn->dead_region = 0;
  AddUnMatchedDemandNode(m, dn);
  ZorMatchingLeave(m);
}

/* A node leaving the matching also leaves the competitor list, which may
   outlive it. */
void ZorMatchingDemandNodeDelete(ZOR_DEMAND_MONITOR dn)
{
  ZOR_MATCHING m = dn->chunk->matching;
  MAssert(dn->in_matching, "ZorMatchingDemandNodeDelete internal error");
  ZorMatchingEnter(m, "ZorMatchingDemandNodeDelete");
  ZorMatchingHallSetsClear(m);
  ZorMatchingDemandNodeRevive(m, dn);
  dn->dead_region = 0;
  m->demand_node_count--;
  if( dn->demand_asst != NULL )
  {
    dn->demand_asst->demand_node = NULL;
    MArrayPut(m->supply_taken, dn->asst_index, 0);
    dn->demand_asst = NULL;
    dn->asst_index = -1;
  }
  else
    RemoveUnMatchedDemandNode(m, dn);
  MAssert(MArrayRemove(dn->chunk->demand_nodes, dn),
    "ZorMatchingDemandNodeDelete internal error");
  MArrayRemove(m->competitors, dn);
  dn->in_matching = false;
  if( m->unmatched_lower_bound > 0 )
    m->unmatched_lower_bound--;
  ZorMatchingLeave(m);
}

/*****************************************************************************/
/*                                                                           */
/*  Hall sets                                                                */
/*                                                                           */
/*****************************************************************************/

static ZOR_MATCHING_HALL_SET ZorMatchingHallSetMake(ZOR_MATCHING m)
{
  ZOR_MATCHING_HALL_SET hs;
  hs = (ZOR_MATCHING_HALL_SET) calloc(1, sizeof(*hs));
  MAssert(hs != NULL, "ZorMatchingHallSetMake: out of memory");
  hs->parent = hs;
  MArrayInit(hs->supply_nodes);
  MArrayInit(hs->demand_nodes);
  hs->copy = NULL;
  MArrayAddLast(m->hall_sets, hs);
  return hs;
}

/* The root of hs's tree, every set on the way made a child of it. */
static ZOR_MATCHING_HALL_SET HallSetRoot(ZOR_MATCHING_HALL_SET hs)
{
  ZOR_MATCHING_HALL_SET root, next;
  MAssert(hs != NULL, "HallSetRoot internal error");
  for( root = hs; root->parent != root; root = root->parent )
    ;
  while( hs != root )
  {
    next = hs->parent;
    hs->parent = root;
    hs = next;
  }
  return root;
}

/* A node already in a set whose root is not hs: its tree joins hs's. */
static void HallSetUnion(ZOR_MATCHING_HALL_SET hs, ZOR_MATCHING_HALL_SET other)
{
  ZOR_MATCHING_HALL_SET root = HallSetRoot(other);
  if( root != hs )
    root->parent = hs;
}

/* Walks from the unmatched node start through its offers, each matched,
   and their nodes, putting everything reached into hs (a root). */
static void HallSetAssign(ZOR_MATCHING m, ZOR_DEMAND_MONITOR start,
  ZOR_MATCHING_HALL_SET hs)
{
  MArray(ZOR_DEMAND_MONITOR) stack;
  ZOR_DEMAND_MONITOR dn;
  ZOR_MATCHING_SUPPLY_NODE sn;
  int i, j;
  MArrayInit(stack);
  start->hall_set = hs;
  MArrayAddLast(stack, start);
  while( MArraySize(stack) > 0 )
  {
    dn = MArrayRemoveLast(stack);
    for( i = 0; i < MArraySize(*dn->offer_times); i++ )
      for( j = 0; j < MArraySize(*dn->domain); j++ )
      {
        sn = ZorMatchingOffer(m, dn, MArrayGet(*dn->offer_times, i),
          MArrayGet(*dn->domain, j));
        MAssert(sn->demand_node != NULL, "HallSetAssign internal error");
        if( sn->hall_set != NULL )
        {
          HallSetUnion(hs, sn->hall_set);
          continue;
        }
        sn->hall_set = hs;
        if( sn->demand_node->hall_set != NULL )
          HallSetUnion(hs, sn->demand_node->hall_set);
        else
        {
          sn->demand_node->hall_set = hs;
          MArrayAddLast(stack, sn->demand_node);
        }
      }
  }
  MArrayFree(stack);
}

static void ZorMatchingBuildHallSets(ZOR_MATCHING m)
{
  ZOR_DEMAND_MONITOR dn;
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_MATCHING_HALL_SET hs;
  int i, j;

  /* every reference clear (they are, outside a build: see the clear) */
  MArrayForEach(m->supply_nodes, sn, i)
    sn->hall_set = NULL;
  MArrayForEach(m->demand_chunks, dc, i)
    MArrayForEach(dc->demand_nodes, dn, j)
      dn->hall_set = NULL;

  /* one set per unmatched node not yet reached, joined where walks meet */
  MArrayForEach(m->unmatched, dn, i)
    if( dn->hall_set == NULL )
    {
      MAssert(dn->demand_asst == NULL, "BuildHallSets internal error 1");
      HallSetAssign(m, dn, ZorMatchingHallSetMake(m));
    }

  /* members go to their roots */
  MArrayForEach(m->supply_nodes, sn, i)
    if( sn->hall_set != NULL )
    {
      sn->hall_set = HallSetRoot(sn->hall_set);
      MArrayAddLast(sn->hall_set->supply_nodes, sn);
    }
  MArrayForEach(m->demand_chunks, dc, i)
    MArrayForEach(dc->demand_nodes, dn, j)
      if( dn->hall_set != NULL )
      {
        dn->hall_set = HallSetRoot(dn->hall_set);
        MArrayAddLast(dn->hall_set->demand_nodes, dn);
      }

  /* the sets that were joined into others go */
  i = 0;
  while( i < MArraySize(m->hall_sets) )
  {
    hs = MArrayGet(m->hall_sets, i);
    if( hs->parent != hs )
    {
      MAssert(MArraySize(hs->demand_nodes) == 0,
        "ZorMatchingBuildHallSets internal error 3");
      MAssert(MArraySize(hs->supply_nodes) == 0,
        "ZorMatchingBuildHallSets internal error 4");
      MArrayRemoveFast(m->hall_sets, i);
      ZorMatchingHallSetFree(hs);
    }
    else
    {
      MAssert(MArraySize(hs->supply_nodes) < MArraySize(hs->demand_nodes),
        "ZorMatchingBuildHallSets internal error 2");
      i++;
    }
  }
}

void ZorMatchingEnsureHallSetsUpToDate(ZOR_MATCHING m)
{
  ZorMatchingEnter(m, "ZorMatchingEnsureHallSetsUpToDate");
  ZorMatchingMakeClean(m);
  if( MArraySize(m->hall_sets) == 0 && MArraySize(m->unmatched) > 0 )
    ZorMatchingBuildHallSets(m);
  ZorMatchingLeave(m);
}

int ZorMatchingHallSetCount(ZOR_MATCHING m)
{
  ZorMatchingEnsureHallSetsUpToDate(m);
  return MArraySize(m->hall_sets);
}

ZOR_MATCHING_HALL_SET ZorMatchingHallSet(ZOR_MATCHING m, int i)
{
  ZorMatchingEnsureHallSetsUpToDate(m);
  return MArrayGet(m->hall_sets, i);
}

int ZorMatchingHallSetSupplyNodeCount(ZOR_MATCHING_HALL_SET hs)
{
  return MArraySize(hs->supply_nodes);
}

ZOR_MATCHING_SUPPLY_NODE ZorMatchingHallSetSupplyNode(ZOR_MATCHING_HALL_SET hs,
  int i)
{
  return MArrayGet(hs->supply_nodes, i);
}

int ZorMatchingHallSetDemandNodeCount(ZOR_MATCHING_HALL_SET hs)
{
  return MArraySize(hs->demand_nodes);
}

ZOR_DEMAND_MONITOR ZorMatchingHallSetDemandNode(ZOR_MATCHING_HALL_SET hs, int i)
{
  return MArrayGet(hs->demand_nodes, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Competitors                                                              */
/*                                                                           */
/*****************************************************************************/

void ZorMatchingSetCompetitors(ZOR_MATCHING m, ZOR_DEMAND_MONITOR dn)
{
  ZOR_DEMAND_MONITOR d;
  ZOR_MATCHING_SUPPLY_NODE sn;
  int k, i, j;
  ZorMatchingEnter(m, "ZorMatchingSetCompetitors");
  ZorMatchingMakeClean(m);
  MAssert(dn->in_matching && dn->demand_asst == NULL,
    "ZorMatchingSetCompetitors: demand node is not unmatched");
  m->visit_num++;
  MArrayClear(m->competitors);
  MArrayAddLast(m->competitors, dn);
  for( k = 0; k < MArraySize(m->competitors); k++ )
  {
    d = MArrayGet(m->competitors, k);
    if( ZorMatchingOffersScanned(m, d) )
      continue;
    for( i = 0; i < MArraySize(*d->offer_times); i++ )
      for( j = 0; j < MArraySize(*d->domain); j++ )
      {
        sn = ZorMatchingOffer(m, d, MArrayGet(*d->offer_times, i),
          MArrayGet(*d->domain, j));
        if( sn->visit_num >= m->visit_num )
          continue;
        sn->visit_num = m->visit_num;
        MAssert(sn->demand_node != NULL,
          "ZorMatchingSetCompetitors internal error");
        MArrayAddLast(m->competitors, sn->demand_node);
      }
  }
  ZorMatchingLeave(m);
}

int ZorMatchingCompetitorCount(ZOR_MATCHING m)
{
  return MArraySize(m->competitors);
}

ZOR_DEMAND_MONITOR ZorMatchingCompetitor(ZOR_MATCHING m, int i)
{
  return MArrayGet(m->competitors, i);
}

/*****************************************************************************/
/*                                                                           */
/*  Debug                                                                    */
/*                                                                           */
/*****************************************************************************/

static void ZorMatchingDomainDebug(ZOR_MATCHING_DOMAIN domain, FILE *fp)
{
  int i;
  for( i = 0; i < MArraySize(*domain); i++ )
    fprintf(fp, "%s%d", i > 0 ? ", " : "", MArrayGet(*domain, i));
}

void ZorMatchingDebugBegin(ZOR_MATCHING m, int verbosity, int indent, FILE *fp)
{
  if( verbosity < 1 )
    return;
  if( indent >= 0 )
    fprintf(fp, "%*s", indent, "");
  fprintf(fp, "[ Matching (%slower bound %d, unmatched %d)",
    verbosity == 2 ? "unmatched demand nodes only, " : "",
    m->unmatched_lower_bound, MArraySize(m->unmatched));
  if( indent >= 0 )
    fprintf(fp, "\n");
}

void ZorMatchingDebugDemandChunk(ZOR_MATCHING_DEMAND_CHUNK dc,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp)
{
  ZOR_DEMAND_MONITOR dn;
  int i;
  if( verbosity < 2 || indent < 0 )
    return;
  if( verbosity > 3 )
  {
    fprintf(fp, "%*s  chunk: %d + %d*[", indent, "", dc->base, dc->increment);
    ZorMatchingDomainDebug(dc->domain, fp);
    fprintf(fp, "]\n");
  }
  MArrayForEach(dc->demand_nodes, dn, i)
  {
    if( verbosity == 2 && dn->demand_asst != NULL )
      continue;
    fprintf(fp, "%*s  ", indent, "");
    demand_debug(dn, verbosity, -1, fp);
    if( dn->demand_asst != NULL )
    {
      fprintf(fp, " -> ");
      if( verbosity > 3 )
        fprintf(fp, "[%d] ", dn->demand_asst->index);
      supply_debug(dn->demand_asst, verbosity, -1, fp);
    }
    fprintf(fp, "\n");
    if( verbosity > 3 )
    {
      fprintf(fp, "%*s    node: [", indent, "");
      ZorMatchingDomainDebug(dn->domain, fp);
      fprintf(fp, "]\n");
    }
  }
}

void ZorMatchingDebugEnd(ZOR_MATCHING m, int verbosity, int indent, FILE *fp)
{
  if( verbosity < 1 )
    return;
  if( indent < 0 )
    fprintf(fp, " ]");
  else
    fprintf(fp, "%*s]\n", indent, "");
}

void ZorMatchingDebug(ZOR_MATCHING m,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp)
{
  ZOR_MATCHING_DEMAND_CHUNK dc;
  int i;
  if( verbosity < 1 )
    return;
  ZorMatchingDebugBegin(m, verbosity, indent, fp);
  MArrayForEach(m->demand_chunks, dc, i)
    ZorMatchingDebugDemandChunk(dc, supply_debug, demand_debug, verbosity,
      indent, fp);
  ZorMatchingDebugEnd(m, verbosity, indent, fp);
}

void ZorMatchingHallSetDebug(ZOR_MATCHING_HALL_SET hs,
  ZOR_MATCHING_SUPPLY_NODE_DEBUG_FN supply_debug,
  ZOR_MATCHING_DEMAND_NODE_DEBUG_FN demand_debug, int verbosity, int indent,
  FILE *fp)
{
  int i;
  if( verbosity < 1 || indent < 0 )
    return;
  fprintf(fp, "%*s[ Hall set (demand %d, supply %d)\n", indent, "",
    MArraySize(hs->demand_nodes), MArraySize(hs->supply_nodes));
  MAssert(MArraySize(hs->supply_nodes) < MArraySize(hs->demand_nodes),
    "ZorMatchingHallSetDebug internal error");
  for( i = 0; i < MArraySize(hs->demand_nodes); i++ )
  {
    fprintf(fp, "%*s  ", indent, "");
    demand_debug(MArrayGet(hs->demand_nodes, i), verbosity, -1, fp);
    if( i < MArraySize(hs->supply_nodes) )
    {
      fprintf(fp, "  |  ");
      supply_debug(MArrayGet(hs->supply_nodes, i), verbosity, -1, fp);
    }
    fprintf(fp, "\n");
  }
  fprintf(fp, "%*s]\n", indent, "");
}

/*****************************************************************************/
/*                                                                           */
/*  Copying                                                                  */
/*                                                                           */
/*****************************************************************************/

ZOR_MATCHING ZorMatchingCopyPhase1(ZOR_MATCHING m)
{
  ZOR_MATCHING copy;
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_DEMAND_MONITOR dn;
  ZOR_MATCHING_HALL_SET hs;
  int i;
  if( m->copy != NULL )
    return m->copy;
  MAssert(!m->busy, "ZorMatchingCopyPhase1 internal error");
  copy = (ZOR_MATCHING) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMatchingCopyPhase1: out of memory");
  m->copy = copy;
  /* first of all: copying the supply chunks below makes supply node
     copies, which take their places in these blocks */
  MArrayInit(copy->supply_blocks);
  copy->owner =
    m->owner == NULL ? NULL : (void *) ZorSolnCopyPhase1((ZOR_SOLN) m->owner);
  copy->weight = m->weight;
  MArrayInit(copy->supply_chunks);
  MArrayForEach(m->supply_chunks, sc, i)
    MArrayAddLast(copy->supply_chunks, ZorMatchingSupplyChunkCopyPhase1(sc));
  MArrayInit(copy->demand_chunks);
  MArrayForEach(m->demand_chunks, dc, i)
    MArrayAddLast(copy->demand_chunks, ZorMatchingDemandChunkCopyPhase1(dc));
  MArrayInit(copy->supply_nodes);
  MArrayForEach(m->supply_nodes, sn, i)
    MArrayAddLast(copy->supply_nodes, ZorMatchingSupplyNodeCopyPhase1(sn));
  MArrayInit(copy->supply_taken);
  MArrayAppend(copy->supply_taken, m->supply_taken);
  copy->demand_node_count = m->demand_node_count;
  copy->visit_num = m->visit_num;
  MArrayInit(copy->unmatched);
  MArrayInit(copy->unmatched_regions);
  MArrayForEach(m->unmatched, dn, i)
  {
    MArrayAddLast(copy->unmatched, ZorMatchingDemandNodeCopyPhase1(dn));
    MArrayAddLast(copy->unmatched_regions, 0);
  }
  copy->unmatched_lower_bound = m->unmatched_lower_bound;
  copy->busy = false;
  MArrayInit(copy->mark_stack);
  MArrayAppend(copy->mark_stack, m->mark_stack);
  MArrayInit(copy->hall_sets);
  MArrayForEach(m->hall_sets, hs, i)
    MArrayAddLast(copy->hall_sets, ZorMatchingHallSetCopyPhase1(hs));
  MArrayInit(copy->competitors);
  MArrayForEach(m->competitors, dn, i)
    MArrayAddLast(copy->competitors, ZorMatchingDemandNodeCopyPhase1(dn));
  /* the copy knows no dead region: its ids start beyond the original's */
  copy->region_base = m->region_base + (uint32_t) MArraySize(m->region_parent);
  MArrayInit(copy->region_parent);
  MArrayInit(copy->region_touched);
  MArrayInit(copy->scanned);
  copy->scanned_visit_num = 0;
  copy->scanned_count = 0;
  copy->copy = NULL;
  return copy;
}

void ZorMatchingCopyPhase2(ZOR_MATCHING m)
{
  ZOR_MATCHING_SUPPLY_CHUNK sc;
  ZOR_MATCHING_DEMAND_CHUNK dc;
  ZOR_DEMAND_MONITOR dn;
  ZOR_MATCHING_HALL_SET hs;
  int i;
  if( m->copy == NULL )
    return;
  m->copy = NULL;
  MArrayForEach(m->supply_chunks, sc, i)
    ZorMatchingSupplyChunkCopyPhase2(sc);
  MArrayForEach(m->demand_chunks, dc, i)
    ZorMatchingDemandChunkCopyPhase2(dc);
  MArrayForEach(m->unmatched, dn, i)
    ZorMatchingDemandNodeCopyPhase2(dn);
  MArrayForEach(m->hall_sets, hs, i)
    ZorMatchingHallSetCopyPhase2(hs);
  MArrayForEach(m->competitors, dn, i)
    ZorMatchingDemandNodeCopyPhase2(dn);
}

/* The owner (a meet) is left as it is: the meet's own copy phase names
   its copy, and the solution's copy clears it on the free list. */
ZOR_MATCHING_SUPPLY_CHUNK ZorMatchingSupplyChunkCopyPhase1(
  ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  ZOR_MATCHING_SUPPLY_CHUNK copy;
  ZOR_MATCHING_SUPPLY_NODE sn;
  int i;
  if( sc->copy != NULL )
    return sc->copy;
  copy = (ZOR_MATCHING_SUPPLY_CHUNK) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMatchingSupplyChunkCopyPhase1: out of memory");
  sc->copy = copy;
  copy->matching = ZorMatchingCopyPhase1(sc->matching);
  copy->owner = sc->owner;
  copy->base = sc->base;
  MArrayInit(copy->supply_nodes);
  MArrayForEach(sc->supply_nodes, sn, i)
    MArrayAddLast(copy->supply_nodes, ZorMatchingSupplyNodeCopyPhase1(sn));
  copy->copy = NULL;
  return copy;
}

void ZorMatchingSupplyChunkCopyPhase2(ZOR_MATCHING_SUPPLY_CHUNK sc)
{
  ZOR_MATCHING_SUPPLY_NODE sn;
  int i;
  if( sc->copy == NULL )
    return;
  sc->copy = NULL;
  ZorMatchingCopyPhase2(sc->matching);
  MArrayForEach(sc->supply_nodes, sn, i)
    ZorMatchingSupplyNodeCopyPhase2(sn);
}

ZOR_MATCHING_SUPPLY_NODE ZorMatchingSupplyNodeCopyPhase1(
  ZOR_MATCHING_SUPPLY_NODE sn)
{
  ZOR_MATCHING_SUPPLY_NODE copy;
  ZOR_MATCHING mc;
  if( sn->copy != NULL )
    return sn->copy;
  /* the copy's record lies in its matching's blocks, at the same index;
     copying the matching may copy sn itself */
  mc = ZorMatchingCopyPhase1(sn->chunk->matching);
  if( sn->copy != NULL )
    return sn->copy;
  copy = ZorMatchingSupplyNodeSlot(mc, sn->index);
  sn->copy = copy;
  copy->chunk = ZorMatchingSupplyChunkCopyPhase1(sn->chunk);
  copy->owner = sn->owner;
  copy->index = sn->index;
  copy->visit_num = sn->visit_num;
  copy->demand_node = sn->demand_node == NULL ?
    NULL :
    ZorMatchingDemandNodeCopyPhase1(sn->demand_node);
  copy->hall_set =
    sn->hall_set == NULL ? NULL : ZorMatchingHallSetCopyPhase1(sn->hall_set);
  copy->domain_position = sn->domain_position;
  copy->dead_region = 0;
  copy->copy = NULL;
  return copy;
}

void ZorMatchingSupplyNodeCopyPhase2(ZOR_MATCHING_SUPPLY_NODE sn)
{
  if( sn->copy == NULL )
    return;
  sn->copy = NULL;
  ZorMatchingSupplyChunkCopyPhase2(sn->chunk);
  if( sn->demand_node != NULL )
    ZorMatchingDemandNodeCopyPhase2(sn->demand_node);
  if( sn->hall_set != NULL )
    ZorMatchingHallSetCopyPhase2(sn->hall_set);
}

ZOR_MATCHING_DEMAND_CHUNK ZorMatchingDemandChunkCopyPhase1(
  ZOR_MATCHING_DEMAND_CHUNK dc)
{
  ZOR_MATCHING_DEMAND_CHUNK copy;
  ZOR_DEMAND_MONITOR dn;
  int i;
  if( dc->copy != NULL )
    return dc->copy;
  copy = (ZOR_MATCHING_DEMAND_CHUNK) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMatchingDemandChunkCopyPhase1: out of memory");
  dc->copy = copy;
  copy->matching = ZorMatchingCopyPhase1(dc->matching);
  copy->index = dc->index;
  copy->owner = dc->owner;
  copy->base = dc->base;
  copy->increment = dc->increment;
  copy->domain = dc->domain;
  MArrayInit(copy->demand_nodes);
  MArrayForEach(dc->demand_nodes, dn, i)
    MArrayAddLast(copy->demand_nodes, ZorMatchingDemandNodeCopyPhase1(dn));
  copy->copy = NULL;
  return copy;
}

void ZorMatchingDemandChunkCopyPhase2(ZOR_MATCHING_DEMAND_CHUNK dc)
{
  ZOR_DEMAND_MONITOR dn;
  int i;
  if( dc->copy == NULL )
    return;
  /* the copy's fields are final now: its nodes take them */
  MArrayForEach(dc->copy->demand_nodes, dn, i)
    ZorDemandNodeTakeOffers(dn, dc->copy);
  dc->copy = NULL;
  ZorMatchingCopyPhase2(dc->matching);
  MArrayForEach(dc->demand_nodes, dn, i)
    ZorMatchingDemandNodeCopyPhase2(dn);
}

ZOR_DEMAND_MONITOR ZorMatchingDemandNodeCopyPhase1(ZOR_DEMAND_MONITOR dn)
{
  switch( dn->head.tag )
  {
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      return ZorDemandMonitorOfMonitor(
        (ZOR_MONITOR) ZorOrdinaryDemandMonitorCopyPhase1(
          (ZOR_ORDINARY_DEMAND_MONITOR) dn));
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return ZorDemandMonitorOfMonitor(
        (ZOR_MONITOR) ZorWorkloadDemandMonitorCopyPhase1(
          (ZOR_WORKLOAD_DEMAND_MONITOR) dn));
    default:
      MAssert(false, "ZorMatchingDemandNodeCopyPhase1 internal error");
      return NULL;
  }
}

void ZorMatchingDemandNodeCopyPhase2(ZOR_DEMAND_MONITOR dn)
{
  switch( dn->head.tag )
  {
    case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
      ZorOrdinaryDemandMonitorCopyPhase2((ZOR_ORDINARY_DEMAND_MONITOR) dn);
      break;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      ZorWorkloadDemandMonitorCopyPhase2((ZOR_WORKLOAD_DEMAND_MONITOR) dn);
      break;
    default:
      MAssert(false, "ZorMatchingDemandNodeCopyPhase2 internal error");
  }
}

/* The demand-node part of a demand monitor's copy; the kind has set the
   copy link already. The domain is the kind's to translate. */
void ZorMatchingDemandNodeCopyFields(ZOR_DEMAND_MONITOR copy,
  ZOR_DEMAND_MONITOR dn)
{
  copy->chunk = ZorMatchingDemandChunkCopyPhase1(dn->chunk);
  ZorDemandNodeTakeOffers(copy, copy->chunk);
  copy->domain = dn->domain;
  copy->demand_asst = dn->demand_asst == NULL ?
    NULL :
    ZorMatchingSupplyNodeCopyPhase1(dn->demand_asst);
  copy->asst_index = dn->asst_index;
  copy->domain_position = dn->domain_position;
  copy->in_matching = dn->in_matching;
  copy->unmatched_position = dn->unmatched_position;
  copy->search_next = NULL;
  copy->search_parent = NULL;
  copy->hall_set =
    dn->hall_set == NULL ? NULL : ZorMatchingHallSetCopyPhase1(dn->hall_set);
  copy->dead_region = 0;
}

void ZorMatchingDemandNodeCopyFieldsPhase2(ZOR_DEMAND_MONITOR dn)
{
  ZorMatchingDemandChunkCopyPhase2(dn->chunk);
  if( dn->demand_asst != NULL )
    ZorMatchingSupplyNodeCopyPhase2(dn->demand_asst);
  if( dn->hall_set != NULL )
    ZorMatchingHallSetCopyPhase2(dn->hall_set);
}

ZOR_MATCHING_HALL_SET ZorMatchingHallSetCopyPhase1(ZOR_MATCHING_HALL_SET hs)
{
  ZOR_MATCHING_HALL_SET copy;
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_DEMAND_MONITOR dn;
  int i;
  if( hs->copy != NULL )
    return hs->copy;
  copy = (ZOR_MATCHING_HALL_SET) calloc(1, sizeof(*copy));
  MAssert(copy != NULL, "ZorMatchingHallSetCopyPhase1: out of memory");
  hs->copy = copy;
  copy->parent = ZorMatchingHallSetCopyPhase1(hs->parent);
  MArrayInit(copy->supply_nodes);
  MArrayForEach(hs->supply_nodes, sn, i)
    MArrayAddLast(copy->supply_nodes, ZorMatchingSupplyNodeCopyPhase1(sn));
  MArrayInit(copy->demand_nodes);
  MArrayForEach(hs->demand_nodes, dn, i)
    MArrayAddLast(copy->demand_nodes, ZorMatchingDemandNodeCopyPhase1(dn));
  copy->copy = NULL;
  return copy;
}

void ZorMatchingHallSetCopyPhase2(ZOR_MATCHING_HALL_SET hs)
{
  ZOR_MATCHING_SUPPLY_NODE sn;
  ZOR_DEMAND_MONITOR dn;
  int i;
  if( hs->copy == NULL )
    return;
  hs->copy = NULL;
  ZorMatchingHallSetCopyPhase2(hs->parent);
  MArrayForEach(hs->supply_nodes, sn, i)
    ZorMatchingSupplyNodeCopyPhase2(sn);
  MArrayForEach(hs->demand_nodes, dn, i)
    ZorMatchingDemandNodeCopyPhase2(dn);
}

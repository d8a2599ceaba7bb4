/*
 * zor_part_graph.cpp - the caller's nodes under a relation (unrelated,
 * must differ, must be the same), divided into connected components,
 * each of which may be split into two parts that obey every relation.
 */
#include "zor/zor.h"

// rel_fn gives the relation of two caller nodes. nodes holds them in the order added, with no
// duplicates. Once components_found is set by ZorPartGraphFindConnectedComponents, adding nodes is
// refused and components may be read.
struct zor_part_graph_rec {
  ZOR_PART_GRAPH_REL_FN rel_fn;
  MArray(void *) nodes;
  bool components_found;
  MArray(ZOR_PART_GRAPH_COMPONENT) components;
};

// nodes is one connected component, later permuted by ZorPartGraphComponentFindParts. part1 and
// part2 are both set when the split succeeded, and both NULL before ZorPartGraphComponentFindParts
// runs or when it fails.
struct zor_part_graph_component_rec {
  ZOR_PART_GRAPH graph;
  MArray(void *) nodes;
  bool parts_found;
  ZOR_PART_GRAPH_PART part1;
  ZOR_PART_GRAPH_PART part2;
};

struct zor_part_graph_part_rec {
  ZOR_PART_GRAPH_COMPONENT component;
  MArray(void *) nodes;
};

/*****************************************************************************/
/*                                                                           */
/*  Parts                                                                    */
/*                                                                           */
/*****************************************************************************/

static ZOR_PART_GRAPH_PART ZorPartGraphPartMake(ZOR_PART_GRAPH_COMPONENT comp)
{
  // A part starts empty; only ZorPartGraphComponentFindParts fills it, and its component frees it.
  ZOR_PART_GRAPH_PART res = (ZOR_PART_GRAPH_PART) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorPartGraphPartMake: out of memory");
  res->component = comp;
  MArrayInit(res->nodes);
  return res;
}

static void ZorPartGraphPartFree(ZOR_PART_GRAPH_PART part)
{
  MArrayFree(part->nodes);
  free(part);
}

ZOR_PART_GRAPH_COMPONENT ZorPartGraphPartComponent(ZOR_PART_GRAPH_PART part)
{
  return part->component;
}

int ZorPartGraphPartNodeCount(ZOR_PART_GRAPH_PART part)
{
  return MArraySize(part->nodes);
}

void *ZorPartGraphPartNode(ZOR_PART_GRAPH_PART part, int i)
{
  return MArrayGet(part->nodes, i);
}

/* How x relates to the nodes of part: NONE when unrelated to all, else
   DIFFERENT or SAME when all related nodes agree; *conflict is set when
   they do not. */
static zor_part_graph_rel ZorPartGraphPartRelateNode(ZOR_PART_GRAPH_PART part,
  void *x, bool *conflict)
{
  // rel_fn is called with x first and the part's node second, so the code needs no symmetry of
  // rel_fn here.
  ZOR_PART_GRAPH g = part->component->graph;
  zor_part_graph_rel res = ZOR_PART_GRAPH_REL_NONE, rel;
  int i;
  *conflict = false;
  // The first related node fixes res; a later disagreement only raises *conflict. Example: SAME to
  // node a, then DIFFERENT to node b gives SAME with *conflict true.
  for( i = 0; i < MArraySize(part->nodes); i++ )
  {
    rel = g->rel_fn(x, MArrayGet(part->nodes, i));
    switch( rel )
    {
      case ZOR_PART_GRAPH_REL_NONE:
        break;

      case ZOR_PART_GRAPH_REL_DIFFERENT:
      case ZOR_PART_GRAPH_REL_SAME:
        if( res == ZOR_PART_GRAPH_REL_NONE )
          res = rel;
        else if( res != rel )
          *conflict = true;
        break;

      default:
        MAssert(false, "ZorPartGraphPartRelateNode: unknown rel_fn result");
    }
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Components                                                               */
/*                                                                           */
/*****************************************************************************/

static ZOR_PART_GRAPH_COMPONENT ZorPartGraphComponentMake(ZOR_PART_GRAPH g)
{
  ZOR_PART_GRAPH_COMPONENT res =
    (ZOR_PART_GRAPH_COMPONENT) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorPartGraphComponentMake: out of memory");
  res->graph = g;
  MArrayInit(res->nodes);
  res->parts_found = false;
  res->part1 = res->part2 = NULL;
  return res;
}

static void ZorPartGraphComponentFree(ZOR_PART_GRAPH_COMPONENT comp)
{
  if( comp->part1 != NULL )
    ZorPartGraphPartFree(comp->part1);
  if( comp->part2 != NULL )
    ZorPartGraphPartFree(comp->part2);
  MArrayFree(comp->nodes);
  free(comp);
}

ZOR_PART_GRAPH ZorPartGraphComponentGraph(ZOR_PART_GRAPH_COMPONENT comp)
{
  return comp->graph;
}

int ZorPartGraphComponentNodeCount(ZOR_PART_GRAPH_COMPONENT comp)
{
  return MArraySize(comp->nodes);
}

void *ZorPartGraphComponentNode(ZOR_PART_GRAPH_COMPONENT comp, int i)
{
  return MArrayGet(comp->nodes, i);
}

/* True when rel_fn relates x to some node of comp. */
static bool ZorPartGraphComponentRelated(ZOR_PART_GRAPH_COMPONENT comp, void *x)
{
  // A component here is related to x when some node of it relates to x; rel_fn is asked only with
  // x as first argument.
  int i;
  for( i = 0; i < MArraySize(comp->nodes); i++ )
    if( comp->graph->rel_fn(x, MArrayGet(comp->nodes, i)) !=
      ZOR_PART_GRAPH_REL_NONE )
      return true;
  return false;
}

// Splits the component in two by propagation. It seeds p1 with the last node, then repeatedly
// scans the unplaced nodes and places each one that some placed node relates to. It stops when all
// are placed or one cannot be placed consistently.
void ZorPartGraphComponentFindParts(ZOR_PART_GRAPH_COMPONENT comp)
{
  ZOR_PART_GRAPH_PART p1, p2;
  zor_part_graph_rel r1, r2;
  bool c1, c2, failed, placed_any;
  int i, u;
  void *x;
  MAssert(!comp->parts_found,
    "ZorPartGraphComponentFindParts called twice on same component");
  comp->parts_found = true;
  MAssert(MArraySize(comp->nodes) > 0,
    "ZorPartGraphComponentSolve internal error");
  p1 = ZorPartGraphPartMake(comp);
  p2 = ZorPartGraphPartMake(comp);
  // The seed needs no check, since both parts are empty when it is placed.
  MArrayAddLast(p1->nodes, MArrayLast(comp->nodes));

  /* the unplaced nodes are at positions 0 .. u - 1 of comp->nodes */
  u = MArraySize(comp->nodes) - 1;
  failed = false;
  while( u > 0 && !failed )
  {
    placed_any = false;
    for( i = 0; i < u && !failed; i++ )
    {
      x = MArrayGet(comp->nodes, i);
      r1 = ZorPartGraphPartRelateNode(p1, x, &c1);
      r2 = ZorPartGraphPartRelateNode(p2, x, &c2);
      // A split is impossible when a part holds nodes x must match and nodes x must differ from,
      // or when x relates the same way to both parts. SAME to both would join the parts; DIFFERENT
      // from both leaves no third part.
      if( c1 || c2 || (r1 == r2 && r1 != ZOR_PART_GRAPH_REL_NONE) )
        failed = true;
      else if( r1 != ZOR_PART_GRAPH_REL_NONE || r2 != ZOR_PART_GRAPH_REL_NONE )
      {
        // SAME to p1 or DIFFERENT from p2 puts x in p1. The remaining related cases, DIFFERENT
        // from p1 or SAME to p2 with the other side NONE or agreeing, put x in p2. Example: r1
        // NONE and r2 SAME puts x in p2.
        if( r1 == ZOR_PART_GRAPH_REL_SAME ||
          r2 == ZOR_PART_GRAPH_REL_DIFFERENT )
          MArrayAddLast(p1->nodes, x);
        else
          MArrayAddLast(p2->nodes, x);
        /* the node moved into position i waits for the next pass */
        MArrayPut(comp->nodes, i, MArrayGet(comp->nodes, u - 1));
        // Placed nodes gather at the end of comp->nodes, so the indices that
        // ZorPartGraphComponentNode uses change after this call.
        MArrayPut(comp->nodes, u - 1, x);
        u--;
        placed_any = true;
      }
    }
    // Each pass must place at least one node or fail; otherwise the outer loop would never end.
    MAssert(failed || placed_any,
      "ZorPartGraphComponentHasParts internal error");
  }
  if( failed )
  {
    ZorPartGraphPartFree(p1);
    ZorPartGraphPartFree(p2);
    comp->part1 = comp->part2 = NULL;
  }
  else
  {
    comp->part1 = p1;
    comp->part2 = p2;
  }
}

// Returns false when ZorPartGraphComponentFindParts found no split, with both outputs NULL. It
// must follow ZorPartGraphComponentFindParts.
bool ZorPartGraphComponentParts(ZOR_PART_GRAPH_COMPONENT comp,
  ZOR_PART_GRAPH_PART *part1, ZOR_PART_GRAPH_PART *part2)
{
  MAssert(comp->parts_found,
    "ZorPartGraphComponentHasParts called before "
    "ZorPartGraphComponentFindParts");
  *part1 = comp->part1;
  *part2 = comp->part2;
  return comp->part1 != NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Graphs                                                                   */
/*                                                                           */
/*****************************************************************************/

ZOR_PART_GRAPH ZorPartGraphMake(ZOR_PART_GRAPH_REL_FN rel_fn)
{
  ZOR_PART_GRAPH res = (ZOR_PART_GRAPH) malloc(sizeof(*res));
  MAssert(res != NULL, "ZorPartGraphMake: out of memory");
  res->rel_fn = rel_fn;
  MArrayInit(res->nodes);
  res->components_found = false;
  MArrayInit(res->components);
  return res;
}

void ZorPartGraphDelete(ZOR_PART_GRAPH graph)
{
  int i;
  // Freeing each component also frees its parts. The caller's node pointers themselves are never
  // freed here.
  for( i = 0; i < MArraySize(graph->components); i++ )
    ZorPartGraphComponentFree(MArrayGet(graph->components, i));
  MArrayFree(graph->components);
  MArrayFree(graph->nodes);
  free(graph);
}

void ZorPartGraphAddNode(ZOR_PART_GRAPH graph, void *node)
{
  int pos;
  MAssert(!graph->components_found, "ZorPartGraphAddNode called after solving");
  // The duplicate check scans every node, so adding n nodes costs time quadratic in n.
  MAssert(!MArrayContains(graph->nodes, node, &pos),
    "ZorPartGraphAddNode: node already present");
  MArrayAddLast(graph->nodes, node);
}

int ZorPartGraphNodeCount(ZOR_PART_GRAPH graph)
{
  return MArraySize(graph->nodes);
}

void *ZorPartGraphNode(ZOR_PART_GRAPH graph, int i)
{
  return MArrayGet(graph->nodes, i);
}

// Groups the nodes by connectivity. Each node, in order, is tested against every existing
// component, and all components it relates to are merged into the earliest one. Example: a and b
// are unrelated, and c relates to both. a makes component 0 and b makes component 1; c selects
// component 0, merges component 1 into it, and ends in it, giving {a, b, c}.
void ZorPartGraphFindConnectedComponents(ZOR_PART_GRAPH graph)
{
  ZOR_PART_GRAPH_COMPONENT comp, first;
  int i, j;
  void *x;
  MAssert(!graph->components_found,
    "ZorPartGraphFindConnectedComponents called twice");
  graph->components_found = true;
  for( i = 0; i < MArraySize(graph->nodes); i++ )
  {
    x = MArrayGet(graph->nodes, i);
    first = NULL;
    // j is not advanced after a merge, because the deletion shifts the next component into
    // position j.
    for( j = 0; j < MArraySize(graph->components); )
    {
      comp = MArrayGet(graph->components, j);
      if( !ZorPartGraphComponentRelated(comp, x) )
        j++;
      else if( first == NULL )
      {
        first = comp;
        j++;
      }
      else
      {
        /* x joins two components: merge the later one into the first */
        MArrayAppend(first->nodes, comp->nodes);
        ZorPartGraphComponentFree(comp);
        MArrayDeleteAndShift(graph->components, j);
      }
    }
    // A node related to no component starts a new one at the end.
    if( first == NULL )
    {
      first = ZorPartGraphComponentMake(graph);
      MArrayAddLast(graph->components, first);
    }
    MArrayAddLast(first->nodes, x);
  }
}

int ZorPartGraphComponentCount(ZOR_PART_GRAPH graph)
{
  // Both accessors require ZorPartGraphFindConnectedComponents to have run first; until then there
  // are no components.
  MAssert(graph->components_found,
    "ZorPartGraphComponentCount called "
    "before ZorPartGraphFindConnectedComponents");
  return MArraySize(graph->components);
}

ZOR_PART_GRAPH_COMPONENT ZorPartGraphComponent(ZOR_PART_GRAPH graph, int i)
{
  MAssert(graph->components_found,
    "ZorPartGraphComponent called before "
    "ZorPartGraphFindConnectedComponents");
  return MArrayGet(graph->components, i);
}

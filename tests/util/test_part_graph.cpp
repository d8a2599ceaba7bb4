// Tests of part graphs: connected components and two-part splits.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "zor/zor.h"

namespace {

// The relation of the graph under test, a matrix over node numbers; the
// nodes are pointers into a node array.
const int kMaxNodes = 10;
// The relation matrix shared by every test, indexed by node number; SetRel keeps it symmetric, and
// an entry of 0 stands for no relation, which the random test relies on when it asserts 0 between
// components. Each test must call ClearRel first, since values from the previous test persist.
int g_rel[kMaxNodes][kMaxNodes];
// Only the addresses of these ints matter: they are the node pointers given to the graph, and Num
// turns one back into its index. The values are never read.
int g_node[kMaxNodes];

int Num(void *node)
{
  // Pointer subtraction gives the index, e.g. &g_node[3] gives 3; it is meaningful only for
  // pointers into g_node.
  return (int) ((int *) node - g_node);
}

zor_part_graph_rel Rel(void *a, void *b)
{
  // The callback handed to ZorPartGraphMake: the graph asks it how two nodes relate, and it reads
  // the matrix by their numbers, so a pair never set yields the cast of 0.
  return (zor_part_graph_rel) g_rel[Num(a)][Num(b)];
}

void SetRel(int a, int b, zor_part_graph_rel r)
{
  // Both orders are written so that Rel(a, b) and Rel(b, a) agree, whichever order the graph asks
  // in.
  g_rel[a][b] = g_rel[b][a] = (int) r;
}

void ClearRel()
{
  for( auto &row : g_rel )
    for( int &r : row )
      r = 0;
}

std::vector<int> PartNodes(ZOR_PART_GRAPH_PART part)
{
  std::vector<int> res;
  // The node numbers are kept in the order the part reports them, so tests comparing vectors also
  // fix that order.
  for( int i = 0; i < ZorPartGraphPartNodeCount(part); i++ )
    res.push_back(Num(ZorPartGraphPartNode(part, i)));
  return res;
}

std::vector<int> ComponentNodes(ZOR_PART_GRAPH_COMPONENT comp)
{
  std::vector<int> res;
  for( int i = 0; i < ZorPartGraphComponentNodeCount(comp); i++ )
    res.push_back(Num(ZorPartGraphComponentNode(comp, i)));
  return res;
}

ZOR_PART_GRAPH MakeGraph(int n)
{
  // Nodes are added in the order 0 to n-1, and the expected node orders in the tests below depend
  // on that.
  ZOR_PART_GRAPH g = ZorPartGraphMake(&Rel);
  for( int i = 0; i < n; i++ )
    ZorPartGraphAddNode(g, &g_node[i]);
  return g;
}

// a, b, c (0, 1, 2): a and b differ, b and c are the same
TEST(PartGraph, SplitFollowsTheRelations)
{
  ClearRel();
  SetRel(0, 1, ZOR_PART_GRAPH_REL_DIFFERENT);
  SetRel(1, 2, ZOR_PART_GRAPH_REL_SAME);
  ZOR_PART_GRAPH g = MakeGraph(3);
  EXPECT_EQ(3, ZorPartGraphNodeCount(g));
  EXPECT_EQ(&g_node[1], ZorPartGraphNode(g, 1));
  ZorPartGraphFindConnectedComponents(g);
  ASSERT_EQ(1, ZorPartGraphComponentCount(g));
  ZOR_PART_GRAPH_COMPONENT comp = ZorPartGraphComponent(g, 0);
  EXPECT_EQ(g, ZorPartGraphComponentGraph(comp));
  ZorPartGraphComponentFindParts(comp);
  ZOR_PART_GRAPH_PART p1, p2;
  ASSERT_TRUE(ZorPartGraphComponentParts(comp, &p1, &p2));
  // The test fixes which side lands in p1 and the node order within it: 2 then 1 in p1, the lone 0
  // in p2.
  EXPECT_EQ((std::vector<int>{2, 1}), PartNodes(p1));
  EXPECT_EQ((std::vector<int>{0}), PartNodes(p2));
  EXPECT_EQ(comp, ZorPartGraphPartComponent(p1));
  ZorPartGraphDelete(g);
}

TEST(PartGraph, OddCycleOfDifferencesCannotBeSplit)
{
  ClearRel();
  SetRel(0, 1, ZOR_PART_GRAPH_REL_DIFFERENT);
  SetRel(1, 2, ZOR_PART_GRAPH_REL_DIFFERENT);
  SetRel(0, 2, ZOR_PART_GRAPH_REL_DIFFERENT);
  ZOR_PART_GRAPH g = MakeGraph(3);
  ZorPartGraphFindConnectedComponents(g);
  ASSERT_EQ(1, ZorPartGraphComponentCount(g));
  ZOR_PART_GRAPH_COMPONENT comp = ZorPartGraphComponent(g, 0);
  ZorPartGraphComponentFindParts(comp);
  // Both outputs are preset to a non-null value so that the checks below show a failed split
  // actually writes NULL into them.
  ZOR_PART_GRAPH_PART p1 = (ZOR_PART_GRAPH_PART) 1,
                      p2 = (ZOR_PART_GRAPH_PART) 1;
  EXPECT_FALSE(ZorPartGraphComponentParts(comp, &p1, &p2));
  EXPECT_EQ(NULL, p1);
  EXPECT_EQ(NULL, p2);
  ZorPartGraphDelete(g);
}

// Nodes 0 and 1 are unrelated components until node 2 relates to both:
// the second merges into the first, its nodes after the first's.
TEST(PartGraph, ANodeRelatedToTwoComponentsMergesThem)
{
  ClearRel();
  // Node 4 gets no relation at all, so it must end up as a component of its own.
  SetRel(3, 0, ZOR_PART_GRAPH_REL_SAME);
  SetRel(2, 1, ZOR_PART_GRAPH_REL_SAME);
  SetRel(2, 3, ZOR_PART_GRAPH_REL_DIFFERENT);
  ZOR_PART_GRAPH g = MakeGraph(5);
  ZorPartGraphFindConnectedComponents(g);
  ASSERT_EQ(2, ZorPartGraphComponentCount(g));
  // nodes 0, 1, 2, 3 in order: {0}, {1, 2}, then 3 joins {0} and {1, 2}
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}),
    ComponentNodes(ZorPartGraphComponent(g, 0)));
  EXPECT_EQ((std::vector<int>{4}), ComponentNodes(ZorPartGraphComponent(g, 1)));
  ZorPartGraphDelete(g);
}

// Each EXPECT_DEATH runs its call in a child process, so the graph in this process is untouched by
// the fatal calls, and the later steps still see two nodes and no parts.
TEST(PartGraphDeathTest, CallsOutOfOrderAreFatal)
{
  ClearRel();
  ZOR_PART_GRAPH g = MakeGraph(2);
  EXPECT_DEATH(ZorPartGraphAddNode(g, &g_node[0]),
    "ZOR error: ZorPartGraphAddNode: node already present");
  EXPECT_DEATH(ZorPartGraphComponentCount(g),
    "ZOR error: ZorPartGraphComponentCount "
    "called before ZorPartGraphFindConnectedComponents");
  EXPECT_DEATH(ZorPartGraphComponent(g, 0),
    "ZOR error: ZorPartGraphComponent "
    "called before ZorPartGraphFindConnectedComponents");
  ZorPartGraphFindConnectedComponents(g);
  EXPECT_DEATH(ZorPartGraphFindConnectedComponents(g),
    "ZOR error: ZorPartGraphFindConnectedComponents called twice");
  EXPECT_DEATH(ZorPartGraphAddNode(g, &g_node[5]),
    "ZOR error: ZorPartGraphAddNode called after solving");
  ZOR_PART_GRAPH_COMPONENT comp = ZorPartGraphComponent(g, 0);
  ZOR_PART_GRAPH_PART p1, p2;
  EXPECT_DEATH(ZorPartGraphComponentParts(comp, &p1, &p2),
    "ZOR error: "
    "ZorPartGraphComponentHasParts called before "
    "ZorPartGraphComponentFindParts");
  ZorPartGraphComponentFindParts(comp);
  EXPECT_DEATH(ZorPartGraphComponentFindParts(comp),
    "ZOR error: "
    "ZorPartGraphComponentFindParts called twice on same component");
  ZorPartGraphDelete(g);
}

// Union-find root lookup with path halving: each step points x at its grandparent. With parent {1,
// 2, 2}, Find(0) sets parent[0] to 2 and returns 2.
int Find(std::vector<int> &parent, int x)
{
  while( parent[x] != x )
    x = parent[x] = parent[parent[x]];
  return x;
}

// On small random graphs: the components are those of a union-find, and a
// split is found exactly when an exhaustive search finds one; the parts
// found obey every relation.
TEST(PartGraph, RandomGraphsAgreeWithReferences)
{
  for( unsigned seed = 1; seed <= 800; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // n is 1 to 8, and each pair of nodes gets a relation with chance density/6, density being 1
    // to 4.
    int n = 1 + (int) (rng() % 8);
    int density = 1 + (int) (rng() % 4);
    ClearRel();
    std::vector<int> parent(n);
    for( int i = 0; i < n; i++ )
      parent[i] = i;
    for( int a = 0; a < n; a++ )
      for( int b = a + 1; b < n; b++ )
        if( (int) (rng() % 6) < density )
        {
          SetRel(a, b,
            rng() % 2 ? ZOR_PART_GRAPH_REL_DIFFERENT : ZOR_PART_GRAPH_REL_SAME);
          // Every related pair is merged in the union-find, so its groups are the reference
          // components.
          parent[Find(parent, a)] = Find(parent, b);
        }
    ZOR_PART_GRAPH g = MakeGraph(n);
    ZorPartGraphFindConnectedComponents(g);
    // comp_of records each node's component index, used for the disjointness check and the
    // unrelated-pairs check at the end.
    std::vector<int> comp_of(n, -1);
    int total = 0;
    for( int c = 0; c < ZorPartGraphComponentCount(g); c++ )
    {
      ZOR_PART_GRAPH_COMPONENT comp = ZorPartGraphComponent(g, c);
      std::vector<int> nodes = ComponentNodes(comp);
      ASSERT_FALSE(nodes.empty());
      for( int x : nodes )
      {
        // A node seen in two components fails here; with total == n below, every node is in
        // exactly one.
        ASSERT_EQ(-1, comp_of[x]);
        comp_of[x] = c;
        ASSERT_EQ(Find(parent, nodes[0]), Find(parent, x));
      }
      total += (int) nodes.size();

      // exhaustive: colourings of the component's nodes
      bool exists = false;
      int k = (int) nodes.size();
      // Bit i of mask is the side of nodes[i]; k is at most 8, so at most 256 colourings are
      // tried, stopping at the first one that keeps every relation.
      for( int mask = 0; mask < (1 << k) && !exists; mask++ )
      {
        bool ok = true;
        for( int i = 0; i < k && ok; i++ )
          for( int j = i + 1; j < k && ok; j++ )
          {
            int r = g_rel[nodes[i]][nodes[j]];
            bool same = ((mask >> i) & 1) == ((mask >> j) & 1);
            // An unrelated pair (0) constrains nothing; SAME needs equal bits, DIFFERENT needs
            // unequal ones.
            if( (r == ZOR_PART_GRAPH_REL_SAME && !same) ||
              (r == ZOR_PART_GRAPH_REL_DIFFERENT && same) )
              ok = false;
          }
        exists = ok;
      }
      ZorPartGraphComponentFindParts(comp);
      ZOR_PART_GRAPH_PART p1, p2;
      bool found = ZorPartGraphComponentParts(comp, &p1, &p2);
      ASSERT_EQ(exists, found);
      if( found )
      {
        // side holds 1 for nodes of p1, 2 for nodes of p2, and -1 for nodes in neither.
        std::vector<int> side(n, -1);
        for( int x : PartNodes(p1) )
          side[x] = 1;
        for( int x : PartNodes(p2) )
        {
          ASSERT_EQ(-1, side[x]);
          side[x] = 2;
        }
        // The two parts must not overlap (checked above) and must hold k nodes between them; the
        // check below that every component node has a side then makes them exactly the component.
        ASSERT_EQ(k,
          ZorPartGraphPartNodeCount(p1) + ZorPartGraphPartNodeCount(p2));
        for( int x : nodes )
          for( int y : nodes )
          {
            ASSERT_NE(-1, side[x]);
            // All ordered pairs are visited, including x == y, whose entry is never set by SetRel
            // and so imposes nothing.
            if( g_rel[x][y] == ZOR_PART_GRAPH_REL_SAME )
            {
              ASSERT_EQ(side[x], side[y]);
            }
            if( g_rel[x][y] == ZOR_PART_GRAPH_REL_DIFFERENT )
            {
              ASSERT_NE(side[x], side[y]);
            }
          }
      }
    }
    ASSERT_EQ(n, total);
    // nodes of different components are never related
    for( int a = 0; a < n; a++ )
      for( int b = 0; b < n; b++ )
        if( comp_of[a] != comp_of[b] )
        {
          // Relations are only set within union-find groups, so any relation across components
          // would show the graph split a related pair.
          ASSERT_EQ(0, g_rel[a][b]);
        }
    ZorPartGraphDelete(g);
  }
}

} // namespace

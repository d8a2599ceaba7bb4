// Tests of the weighted bipartite matching and its diagnostics.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zor/zor.h"

namespace {

// The world behind edge_fn: demand object i belongs to class cls[i], and
// row[class][j] is the cost of an edge to supply object j, or -1 for none.
// Objects are small integers disguised as pointers.
struct World {
  std::vector<int> cls;
  std::vector<std::vector<int64_t>> row;
  std::vector<std::pair<int, int>> calls; // (demand, supply) asked
  int null_cost_calls = 0;
  int64_t base = 0; // added to the cost of every edge
};
World *g_world;

void *DBack(int i)
{
  return (void *) (intptr_t) (i + 1);
}
void *SBack(int j)
{
  return (void *) (intptr_t) (100000 + j);
}
int DNum(void *back)
{
  return (int) (intptr_t) back - 1;
}
int SNum(void *back)
{
  return (int) (intptr_t) back - 100000;
}

int64_t Cost(int i, int j)
{
  const auto &r = g_world->row[g_world->cls[i]];
  if( j >= (int) r.size() || r[j] == -1 )
    return -1;
  return r[j] + g_world->base;
}

bool EdgeFn(void *d, void *s, int64_t *cost)
{
  int i = DNum(d), j = SNum(s);
  g_world->calls.push_back({i, j});
  int64_t c = Cost(i, j);
  if( c == -1 )
    return false;
  if( cost != NULL )
    *cost = c;
  else
    g_world->null_cost_calls++;
  return true;
}

void DemandDebug(void *back, int verbosity, int indent, FILE *fp)
{
  fprintf(fp, "d%d", DNum(back));
}

void SupplyDebug(void *back, int verbosity, int indent, FILE *fp)
{
  fprintf(fp, "s%d", SNum(back));
}

template <typename F> std::string Capture(F f)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  f(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

ZOR_WMATCH MakeWMatch(int64_t category_cost = 0)
{
  return ZorWMatchMake(NULL, NULL, &DemandDebug, &SupplyDebug, &EdgeFn, NULL,
    category_cost);
}

// A small fixture: a world and a matching over it.
class WMatchTest : public ::testing::Test {
protected:
  World world;
  ZOR_WMATCH wm = NULL;
  std::vector<ZOR_WMATCH_NODE> d, s;

  void SetUp() override { g_world = &world; }
  void TearDown() override
  {
    if( wm != NULL )
      ZorWMatchDelete(wm);
    g_world = NULL;
  }

  // one class per demand node, rows given in full
  void Build(const std::vector<std::vector<int64_t>> &rows, int supplies,
    int64_t category_cost = 0)
  {
    wm = MakeWMatch(category_cost);
    world.row = rows;
    for( size_t i = 0; i < rows.size(); i++ )
    {
      world.cls.push_back((int) i);
      d.push_back(ZorWMatchDemandNodeMake(wm, DBack((int) i), NULL, 0));
    }
    for( int j = 0; j < supplies; j++ )
      s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(j), NULL));
  }

  std::pair<int, int64_t> Eval()
  {
    int unmatched = -1;
    int64_t cost = -1;
    ZorWMatchEval(wm, &unmatched, &cost);
    return {unmatched, cost};
  }

  int AssignedTo(int i, int64_t *cost = NULL)
  {
    int64_t c = -1;
    void *back = ZorWMatchDemandNodeAssignedTo(d[i], &c);
    if( cost != NULL )
      *cost = c;
    return back == NULL ? -1 : SNum(back);
  }
};

// The least-cost maximum matching by exhaustive search: demands[k] may go
// to any supply in allowed[k] (supply, cost); the result is the pair
// (matched, cost), most matched first, then least cost.
std::pair<int, int64_t> BruteForce(
  const std::vector<std::vector<std::pair<int, int64_t>>> &allowed, size_t k,
  std::set<int> &used)
{
  if( k == allowed.size() )
    return {0, 0};
  std::pair<int, int64_t> best = BruteForce(allowed, k + 1, used);
  for( auto &a : allowed[k] )
    if( !used.count(a.first) )
    {
      used.insert(a.first);
      auto r = BruteForce(allowed, k + 1, used);
      used.erase(a.first);
      r.first += 1;
      r.second += a.second;
      if( r.first > best.first ||
        (r.first == best.first && r.second < best.second) )
        best = r;
    }
  return best;
}

TEST_F(WMatchTest, EmptyMatchingIsCleanAndFullyMatchable)
{
  wm = MakeWMatch();
  EXPECT_EQ(std::make_pair(0, (int64_t) 0), Eval());
  int64_t cost = -1;
  EXPECT_TRUE(ZorWMatchFullyMatchable(wm, &cost));
  EXPECT_EQ(0, cost);
  EXPECT_FALSE(ZorWMatchUseCategories(wm));
  EXPECT_EQ(0, ZorWMatchHallSetCount(wm));
  EXPECT_EQ("[ ZorWMatch - (i0s0) ]",
    Capture([&](FILE *fp) { ZorWMatchDebug(wm, 1, 0, fp); }));
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(WMatchTest, TwoDemandsForOneSupplyLeaveOneUnmatchedInOneHallSet)
{
  Build({{3}, {5}}, 1);
  EXPECT_EQ("    [ ZorWMatch - (DIRTY i0s0) ]",
    Capture([&](FILE *fp) { ZorWMatchDebug(wm, 1, 4, fp); }));
  EXPECT_EQ(std::make_pair(1, (int64_t) 3), Eval());
  int64_t cost = -1;
  EXPECT_FALSE(ZorWMatchFullyMatchable(wm, &cost));
  EXPECT_EQ(3, cost);
  EXPECT_EQ(0, AssignedTo(0, &cost));
  EXPECT_EQ(3, cost);
  EXPECT_EQ(-1, AssignedTo(1));
  ASSERT_EQ(1, ZorWMatchHallSetCount(wm));
  ASSERT_EQ(1, ZorWMatchHallSetCount(wm)); // asked twice, no change
  ASSERT_EQ(2, ZorWMatchHallSetDemandNodeCount(wm, 0));
  ASSERT_EQ(1, ZorWMatchHallSetSupplyNodeCount(wm, 0));
  EXPECT_EQ(0, DNum(ZorWMatchHallSetDemandNode(wm, 0, 0)));
  EXPECT_EQ(1, DNum(ZorWMatchHallSetDemandNode(wm, 0, 1)));
  EXPECT_EQ(0, SNum(ZorWMatchHallSetSupplyNode(wm, 0, 0)));
  EXPECT_EQ("  [ Hall Sets (1)\n    1D d0 d1\n    1S s0\n  ]\n",
    Capture([&](FILE *fp) { ZorWMatchHallSetDebug(wm, 1, 2, fp); }));
  EXPECT_EQ("[ ZorWMatch - (i1s3) ]",
    Capture([&](FILE *fp) { ZorWMatchDebug(wm, 1, 0, fp); }));

  // a second supply node makes the matching dirty; the sets are rebuilt
  world.row[1].push_back(1);
  world.row[0].push_back(-1);
  s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(1), NULL));
  EXPECT_EQ(0, ZorWMatchHallSetCount(wm));
  EXPECT_EQ(std::make_pair(0, (int64_t) 4), Eval());
  EXPECT_EQ(1, AssignedTo(1));
}

TEST_F(WMatchTest, EdgeFnIsAskedOnlyAboutDirtyNodes)
{
  Build({{1, 2, 3}, {4, -1, 6}, {-1, 8, 9}}, 3);
  Eval();
  EXPECT_EQ(9u, world.calls.size()); // every pair once
  world.calls.clear();
  Eval();
  EXPECT_TRUE(world.calls.empty());
  // a dirty supply node: asked once per demand node about it, and nothing else
  ZorWMatchSupplyNodeNotifyDirty(s[1]);
  ZorWMatchSupplyNodeNotifyDirty(s[1]);
  Eval();
  std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}};
  EXPECT_EQ(expected, world.calls);
  // a demand node made and deleted before any result is never asked about
  world.calls.clear();
  world.cls.push_back(0);
  ZOR_WMATCH_NODE x = ZorWMatchDemandNodeMake(wm, DBack(3), NULL, 0);
  ZorWMatchDemandNodeDelete(x);
  Eval();
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(WMatchTest, EquivalentDemandNodesShareOneQuestion)
{
  world.row = {{2, 5}};
  world.cls = {0, 0, 0};
  wm = MakeWMatch();
  for( int i = 0; i < 3; i++ )
    d.push_back(ZorWMatchDemandNodeMake(wm, DBack(i), NULL, 0));
  ZorWMatchDemandNodeEquivalent(d[0], d[1]);
  ZorWMatchDemandNodeEquivalent(d[1], d[2]);
  ZorWMatchDemandNodeEquivalent(d[2], d[0]); // already in one ring
  for( int j = 0; j < 2; j++ )
    s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(j), NULL));
  EXPECT_EQ(std::make_pair(1, (int64_t) 7), Eval());
  EXPECT_EQ(2u, world.calls.size());
  std::string dbg = Capture([&](FILE *fp) { ZorWMatchDebug(wm, 4, 0, fp); });
  EXPECT_NE(std::string::npos, dbg.find(" d0 E3 s0:\n")) << dbg;
  // one node leaves the ring: the ring asks once, the node once
  ZorWMatchDemandNodeDeleteEquivalent(d[1]);
  for( auto x : d )
    ZorWMatchDemandNodeNotifyDirty(x);
  world.calls.clear();
  EXPECT_EQ(std::make_pair(1, (int64_t) 7), Eval());
  EXPECT_EQ(4u, world.calls.size());
}

// Category cost 10; demand nodes of one category (strength 1) and supply
// nodes of another, each demand node with a single edge of cost 0 to its
// own supply node: the second augmenting step is tabu.
TEST_F(WMatchTest, CategoryExampleCostsTheCategoryCost)
{
  world.row = {{0, -1}, {-1, 0}};
  world.cls = {0, 1};
  wm = MakeWMatch(10);
  ASSERT_TRUE(ZorWMatchUseCategories(wm));
  ZOR_WMATCH_CATEGORY dc = ZorWMatchNewCategory(wm);
  ZOR_WMATCH_CATEGORY sc = ZorWMatchNewCategory(wm);
  EXPECT_EQ(wm, ZorWMatchCategoryWMatch(dc));
  for( int i = 0; i < 2; i++ )
    d.push_back(ZorWMatchDemandNodeMake(wm, DBack(i), dc, 1));
  for( int j = 0; j < 2; j++ )
    s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(j), sc));
  EXPECT_EQ(dc, ZorWMatchDemandNodeCategory(d[0]));
  EXPECT_EQ(1, ZorWMatchDemandNodeCategoryStrength(d[0]));
  EXPECT_EQ(sc, ZorWMatchSupplyNodeCategory(s[1]));
  EXPECT_EQ(std::make_pair(0, (int64_t) 10), Eval());
  EXPECT_EQ(0, AssignedTo(0));
  EXPECT_EQ(1, AssignedTo(1));
  std::string dbg = Capture([&](FILE *fp) { ZorWMatchDebug(wm, 4, 0, fp); });
  EXPECT_NE(std::string::npos, dbg.find(" d0 c0s1 s0:\n")) << dbg;
  EXPECT_NE(std::string::npos, dbg.find("--c1f1(0)-> s0 c1 s0\n")) << dbg;
  // without the supply category the step is not tabu
  ZorWMatchSupplyNodeDeleteFromCategory(s[1]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 0), Eval());
  ZorWMatchSupplyNodeAddToCategory(s[1], sc);
  EXPECT_EQ(std::make_pair(0, (int64_t) 10), Eval());
  ZorWMatchDemandNodeDeleteFromCategory(d[1]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 0), Eval());
  ZorWMatchDemandNodeAddToCategory(d[1], dc, 1);
  EXPECT_EQ(std::make_pair(0, (int64_t) 10), Eval());
  ZorWMatchCategoryDelete(sc);
  EXPECT_EQ(std::make_pair(0, (int64_t) 0), Eval());
  EXPECT_EQ(NULL, ZorWMatchSupplyNodeCategory(s[0]));
  // a fixed member of the category counts too
  ZOR_WMATCH_CATEGORY sc2 = ZorWMatchNewCategory(wm);
  ZorWMatchSupplyNodeAddToCategory(s[0], sc2);
  ZorWMatchSupplyNodeAddToCategory(s[1], sc2);
  ZorWMatchEdgeFix(d[0], s[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 10), Eval());
}

TEST_F(WMatchTest, FixedNodesLeaveTheNetwork)
{
  Build({{1, 2}, {3, 9}}, 2);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval()); // d0-s1 and d1-s0
  ZorWMatchEdgeFix(d[1], s[1]);
  world.calls.clear();
  // the fixed node's partner, cost 0, without solving
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  int64_t cost = -1;
  EXPECT_EQ(1, AssignedTo(1, &cost));
  EXPECT_EQ(0, cost);
  EXPECT_TRUE(world.calls.empty());
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  ZorWMatchEdgeUnFix(d[1]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  // deleting a fixed supply node unfixes its partner first
  ZorWMatchEdgeFix(d[0], s[0]);
  ZorWMatchSupplyNodeDelete(s[0]);
  EXPECT_EQ(std::make_pair(1, (int64_t) 2), Eval());
}

TEST_F(WMatchTest, FreezingHoldsADemandNodeToOneSupplyNode)
{
  Build({{1, 5}, {2, 100}}, 2);
  EXPECT_EQ(std::make_pair(0, (int64_t) 7), Eval());
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[0]));
  EXPECT_EQ(std::make_pair(0, (int64_t) 101), Eval());
  EXPECT_EQ(0, AssignedTo(0));
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 7), Eval());
  // no edge, no freeze
  world.row[0][1] = -1;
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  Eval();
  EXPECT_FALSE(ZorWMatchEdgeFreeze(d[0], s[1]));
}

// A frozen node stays held to its supply node while other supply nodes
// are added, made dirty or deleted; their edges wait, set aside, for the
// unfreeze.
TEST_F(WMatchTest, FreezeHoldsWhileOtherSupplyNodesChange)
{
  Build({{5, 9, 1}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[1]));
  ASSERT_EQ(std::make_pair(0, (int64_t) 9), Eval());
  s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(2), NULL)); // cost 1 from d0
  EXPECT_EQ(std::make_pair(0, (int64_t) 9), Eval());
  ZorWMatchSupplyNodeNotifyDirty(s[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 9), Eval());
  ZorWMatchSupplyNodeNotifyDirty(s[1]); // its own supply node comes back
  EXPECT_EQ(std::make_pair(0, (int64_t) 9), Eval());
  EXPECT_EQ(1, AssignedTo(0));
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  // its supply node deleted, a frozen node has nowhere to go until unfrozen
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[1]));
  ZorWMatchSupplyNodeDelete(s[1]);
  s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(1), NULL)); // a new record
  EXPECT_EQ(std::make_pair(1, (int64_t) 0), Eval());
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  // in special mode an unfreeze brings back only edges edge_fn accepts
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[0]));
  ZorWMatchSpecialModeBegin(wm);
  world.row[0][2] = -1;
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  world.row[0][2] = 1;
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  // in special mode, a frozen node made dirty gets back only its own edge
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[0]));
  ZorWMatchSpecialModeBegin(wm);
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchSupplyNodeNotifyDirty(s[2]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  ZorWMatchEdgeUnFreeze(d[0]);
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
}

// A frozen node made dirty is rebuilt from edge_fn; unfreezing it later
// must not bring back the edges it had set aside, beside the new ones
// (with them it could take two supply nodes at once).
TEST_F(WMatchTest, UnfreezeAfterRebuildDoesNotDuplicateEdges)
{
  Build({{1, 1}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[0]));
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  // one source edge, one edge to each supply node, nothing set aside
  EXPECT_EQ("[ ZorWMatch - (i0s1):\n"
            "  Source\n"
            "    --c1f1(0)-> d0 s0:\n"
            "      --c1f1(1)-> s0 s0\n"
            "      --c1f0(1)-> s1 s0\n"
            "]\n",
    Capture([&](FILE *fp) { ZorWMatchDebug(wm, 4, 0, fp); }));
}

// Unfreezing a node that is dirty keeps it dirty, so that its edges are
// still rebuilt; made clean, it would have none and never be matched.
TEST_F(WMatchTest, UnfreezeOfADirtyNodeKeepsItDirty)
{
  Build({{4, 2}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 2), Eval());
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 2), Eval());
  EXPECT_EQ(1, AssignedTo(0));
}

// Unfreezing in special mode must not put an edge back into a fixed supply
// node, which is out of the network: unfixing it later would fail.
TEST_F(WMatchTest, UnfreezeLeavesEdgesOfFixedNodesAside)
{
  Build({{1, 2}, {5, 3}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 4), Eval());
  ZorWMatchSpecialModeBegin(wm);
  ASSERT_TRUE(ZorWMatchEdgeFreeze(d[0], s[0]));
  ZorWMatchEdgeFix(d[1], s[1]);
  ZorWMatchEdgeUnFreeze(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 1), Eval());
  ZorWMatchEdgeUnFix(d[1]);
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_EQ(std::make_pair(0, (int64_t) 4), Eval());
}

// Special mode: a dirty node's edges are set aside and come back only
// while edge_fn accepts them, asked without a cost (the old one is kept).
TEST_F(WMatchTest, SpecialModeSetsEdgesAsideAndRestoresThem)
{
  Build({{1, 5}, {5, 2}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 3), Eval());
  ZorWMatchSpecialModeBegin(wm);
  EXPECT_EQ("[ ZorWMatch - (special_mode i0s3) ]",
    Capture([&](FILE *fp) { ZorWMatchDebug(wm, 1, 0, fp); }));
  world.row[1][1] = -1;
  ZorWMatchDemandNodeNotifyDirty(d[1]);
  world.calls.clear();
  EXPECT_EQ(std::make_pair(0, (int64_t) 10), Eval()); // d0-s1, d1-s0
  EXPECT_EQ(2u, world.calls.size());
  EXPECT_EQ(1, world.null_cost_calls);
  world.row[1][1] = 7; // accepted again, at its old cost
  ZorWMatchDemandNodeNotifyDirty(d[1]);
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_EQ(std::make_pair(0, (int64_t) 3), Eval());
  int64_t cost;
  EXPECT_EQ(1, AssignedTo(1, &cost));
  EXPECT_EQ(2, cost);
  // outside special mode, a dirty node's edges are asked for afresh
  ZorWMatchDemandNodeNotifyDirty(d[1]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 8), Eval());
}

// A pair unfixed in special mode is built afresh: fixed outside special
// mode it has no edges left, and fixed inside it, the edges it set aside
// may have lost pairs since.
TEST_F(WMatchTest, UnfixInSpecialModeRebuildsNodesThatHaveNoEdges)
{
  Build({{1, 2}, {3, 4}}, 2);
  ASSERT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  ZorWMatchEdgeFix(d[0], s[0]);
  ASSERT_EQ(std::make_pair(0, (int64_t) 4), Eval());
  ZorWMatchSpecialModeBegin(wm);
  ZorWMatchEdgeUnFix(d[0]);
  world.calls.clear();
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  // d0 about both supply nodes, d1 about s0 only: each pair once
  std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}};
  std::sort(world.calls.begin(), world.calls.end());
  EXPECT_EQ(expected, world.calls);
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  // and it is restricted like any other node in special mode
  ZorWMatchSpecialModeBegin(wm);
  world.row[0][1] = -1;
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  EXPECT_EQ(0, AssignedTo(0));
  ZorWMatchSpecialModeEnd(wm);
  // an edge refused while it was built bare comes when special mode ends
  world.row[0][1] = 2;
  ZorWMatchEdgeFix(d[0], s[0]);
  ZorWMatchSpecialModeBegin(wm);
  world.row[0][1] = -1;
  ZorWMatchEdgeUnFix(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  world.row[0][1] = 2;
  ZorWMatchSpecialModeEnd(wm);
  world.row[1] = {3, -1}; // d1 can only take s0 now, so d0 needs s1
  ZorWMatchDemandNodeNotifyDirty(d[1]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 5), Eval());
  EXPECT_EQ(1, AssignedTo(0));
  // fixed in special mode; outside it s1 is rebuilt and s2 comes; unfixed
  // in special mode again, d0 has its edges to both
  world.row[0].push_back(1);
  world.row[1].push_back(-1);
  ZorWMatchSpecialModeBegin(wm);
  ZorWMatchEdgeFix(d[0], s[0]);
  ZorWMatchSpecialModeEnd(wm);
  ZorWMatchSupplyNodeNotifyDirty(s[1]);
  s.push_back(ZorWMatchSupplyNodeMake(wm, SBack(2), NULL));
  EXPECT_EQ(std::make_pair(1, (int64_t) 0), Eval()); // d1 has no edge left
  ZorWMatchSpecialModeBegin(wm);
  ZorWMatchEdgeUnFix(d[0]);
  EXPECT_EQ(std::make_pair(0, (int64_t) 4), Eval()); // d0 to s2, d1 to s0
  world.row[1][0] = -1;
  ZorWMatchDemandNodeNotifyDirty(d[1]);
  EXPECT_EQ(std::make_pair(1, (int64_t) 1), Eval());
  ZorWMatchSpecialModeEnd(wm);
}

TEST_F(WMatchTest, AverageEdgeCost)
{
  Build({{1, 4, 6}, {-1, -1, -1}}, 3);
  EXPECT_EQ(3, ZorWMatchDemandNodeAverageEdgeCost(d[0])); // 11 / 3
  EXPECT_EQ(0, ZorWMatchDemandNodeAverageEdgeCost(d[1]));
}

// Edge costs anywhere in the int64_t range: the matching sums them along
// paths and over the matching without overflow, finds the least-cost
// matching, and reports a cost that does not fit as the top of the range.
// Every edge is a large base plus a small part, so the best matching is
// the best one of the small parts; that one needs an augmenting path
// through matched nodes, which exercises the distances and potentials.
TEST_F(WMatchTest, EdgeCostsNearTheTopOfTheRangeAreSummedExactly)
{
  const std::vector<std::vector<int64_t>> small = {{1, 2, 9, 9}, {1, 9, 9, 9},
    {9, 1, 2, 9}, {9, 9, 1, 3}};
  std::vector<std::vector<std::pair<int, int64_t>>> allowed(small.size());
  for( size_t i = 0; i < small.size(); i++ )
    for( size_t j = 0; j < small[i].size(); j++ )
      allowed[i].push_back({(int) j, small[i][j]});
  std::set<int> used;
  const int64_t best_small = BruteForce(allowed, 0, used).second;
  ASSERT_EQ(8, best_small); // d0-s1, d1-s0, d2-s2, d3-s3
  const int64_t bases[] = {0, (int64_t) 1 << 60, (int64_t) 1 << 62,
    INT64_MAX - 100};
  for( int64_t base : bases )
  {
    SCOPED_TRACE(base);
    std::vector<std::vector<int64_t>> rows = small;
    for( auto &row : rows )
      for( auto &c : row )
        c += base;
    world = World();
    d.clear();
    s.clear();
    if( wm != NULL )
      ZorWMatchDelete(wm);
    Build(rows, 4);
    __extension__ __int128 total = 0, want = (__int128) base * 4 + best_small;
    for( int i = 0; i < 4; i++ )
    {
      int64_t c = -1;
      ASSERT_NE(-1, AssignedTo(i, &c));
      total += c;
    }
    EXPECT_TRUE(total == want);
    EXPECT_EQ(0, Eval().first);
    EXPECT_EQ(want > INT64_MAX ? INT64_MAX : (int64_t) want, Eval().second);
  }
}

TEST_F(WMatchTest, ForcedAssignmentTest)
{
  // no nodes added: false
  Build({{1, -1, 1}, {-1, 0, 3}}, 3);
  ZorWMatchForcedAsstTestBegin(wm);
  EXPECT_FALSE(ZorWMatchForcedAsstTestEnd(wm));
  // d0 is at cost 1 with another edge of cost 1 to a supply node unused
  ZorWMatchForcedAsstTestBegin(wm);
  ZorWMatchForcedAsstTestAddNode(wm, d[0]);
  ZorWMatchForcedAsstTestAddNode(wm, d[1]);
  EXPECT_FALSE(ZorWMatchForcedAsstTestEnd(wm));
  // d1 alone: its other edge, to s2, is dearer
  ZorWMatchForcedAsstTestBegin(wm);
  ZorWMatchForcedAsstTestAddNode(wm, d[1]);
  EXPECT_TRUE(ZorWMatchForcedAsstTestEnd(wm));
  // d0's other supply node is used by d1, a tested node: forced
  world.row[0] = {1, 0, -1};
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchForcedAsstTestBegin(wm);
  ZorWMatchForcedAsstTestAddNode(wm, d[0]);
  ZorWMatchForcedAsstTestAddNode(wm, d[1]);
  EXPECT_TRUE(ZorWMatchForcedAsstTestEnd(wm));
  // an unmatched node: false
  world.row[0] = {-1, -1, -1};
  ZorWMatchDemandNodeNotifyDirty(d[0]);
  ZorWMatchForcedAsstTestBegin(wm);
  ZorWMatchForcedAsstTestAddNode(wm, d[0]);
  EXPECT_FALSE(ZorWMatchForcedAsstTestEnd(wm));
}

TEST_F(WMatchTest, DebugAtHigherVerbosity)
{
  Build({{1, 4}, {2, -1}}, 2);
  Eval();
  std::string v2 = Capture([&](FILE *fp) { ZorWMatchDebug(wm, 2, 2, fp); });
  EXPECT_EQ("  [ ZorWMatch - (i0s6):\n    d0\n    d1\n  ]\n", v2);
  std::string v3 = Capture([&](FILE *fp) { ZorWMatchDebug(wm, 3, 0, fp); });
  EXPECT_EQ("[ ZorWMatch - (i0s6):\n  d0 -4-> s1\n  d1 -2-> s0\n]\n", v3);
  std::string v4 = Capture([&](FILE *fp) { ZorWMatchDebug(wm, 4, 0, fp); });
  EXPECT_EQ("[ ZorWMatch - (i0s6):\n"
            "  Source\n"
            "    --c1f1(0)-> d0 s0:\n"
            "      --c1f0(1)-> s0 s0\n"
            "      --c1f1(4)-> s1 s0\n"
            "    --c1f1(0)-> d1 s0:\n"
            "      --c1f1(2)-> s0 s0\n"
            "]\n",
    v4);
}

TEST(WMatchSelfTest, RunsAndAnswers)
{
  std::string out;
  bool res = false;
  out = Capture([&](FILE *fp) { res = ZorWMatchTest(fp); });
  // A1234 against 1, 2, 3, 4 at costs 0, 1, 2, 0 and B12 against 1, 2 at
  // 1, 2: the least cost is A to 4 and B to 1, and neither has another
  // edge as cheap as its own to a supply node that the other does not use.
  EXPECT_EQ("After solving:\n  [ ZorWMatch - (i0s1):\n    B12\n  ]\n"
            "In brief:\n  [ ZorWMatch - (i0s1) ]\nForced asst test:\n",
    out);
  EXPECT_TRUE(res);
  ZorWMatchTest2();
}

TEST(WMatchDeathTest, MisuseIsFatal)
{
  World world;
  g_world = &world;
  world.row = {{-5}};
  world.cls = {0};
  ZOR_WMATCH wm = MakeWMatch(), wc = MakeWMatch(3);
  EXPECT_DEATH(ZorWMatchNewCategory(wm),
    "ZOR error: ZorWMatchNewCategory: categories not in use");
  ZOR_WMATCH_CATEGORY cat = ZorWMatchNewCategory(wc);
  EXPECT_DEATH(ZorWMatchDemandNodeMake(wm, DBack(0), cat, 1),
    "ZOR error: NodeMake: categories not in use");
  ZOR_WMATCH_NODE x = ZorWMatchDemandNodeMake(wm, DBack(0), NULL, 0);
  EXPECT_DEATH(ZorWMatchDemandNodeEquivalent(x, x),
    "ZOR error: ZorWMatchDemandNodeEquivalent internal error");
  ZOR_WMATCH_NODE y = ZorWMatchSupplyNodeMake(wm, SBack(0), NULL);
  int unmatched;
  int64_t cost;
  EXPECT_DEATH(ZorWMatchEval(wm, &unmatched, &cost),
    "ZOR error: InsertEdge internal error");
  world.row = {{5}};
  ZorWMatchSpecialModeBegin(wm);
  EXPECT_DEATH(ZorWMatchSpecialModeBegin(wm),
    "ZOR error: ZorWMatchSpecialModeBegin: already in special mode");
  EXPECT_DEATH(ZorWMatchDemandNodeMake(wm, DBack(0), NULL, 0),
    "ZOR error: ZorWMatchDemandNodeMake internal error 1");
  EXPECT_DEATH(ZorWMatchSupplyNodeMake(wm, SBack(1), NULL),
    "ZOR error: ZorWMatchSupplyNodeMake internal error 1");
  EXPECT_DEATH(ZorWMatchDemandNodeDelete(x),
    "ZOR error: ZorWMatchDemandNodeDelete internal error");
  EXPECT_DEATH(ZorWMatchSupplyNodeDelete(y),
    "ZOR error: ZorWMatchSupplyNodeDelete internal error");
  ZorWMatchSpecialModeEnd(wm);
  EXPECT_DEATH(ZorWMatchSpecialModeEnd(wm),
    "ZOR error: ZorWMatchSpecialModeEnd: not in special mode");
  EXPECT_DEATH(ZorWMatchForcedAsstTestAddNode(wm, x),
    "ZOR error: ZorWMatchForcedAsstTestAddNode: forced test not begun");
  EXPECT_DEATH(ZorWMatchForcedAsstTestEnd(wm),
    "ZOR error: ZorWMatchForcedAsstTestEnd: forced test not begun");
  ZorWMatchForcedAsstTestBegin(wm);
  EXPECT_DEATH(ZorWMatchForcedAsstTestBegin(wm),
    "ZOR error: ZorWMatchForcedAsstTestBegin: already begun");
  ZOR_WMATCH_NODE z = ZorWMatchSupplyNodeMake(wc, SBack(0), cat);
  EXPECT_DEATH(ZorWMatchSupplyNodeAddToCategory(z, cat),
    "ZOR error: CategoryAddNode internal error 2");
  ZorWMatchDelete(wm);
  ZorWMatchDelete(wc);
  g_world = NULL;
}

// The state of a randomised run: which objects have live nodes, which
// demand nodes are fixed to which supply nodes, and the rings.
struct Run {
  World world;
  ZOR_WMATCH wm;
  bool categories;
  std::vector<ZOR_WMATCH_NODE> dn, sn; // NULL once deleted
  std::vector<int> dfix;               // supply, or -1
  std::vector<int> ring;               // class of the ring, or -1
  std::vector<bool> frozen;            // held by a freeze
  std::vector<int> frozen_to;          // to this supply, or -1
  std::set<int> dirty_d, dirty_s;      // dirty since the last solve
  std::vector<ZOR_WMATCH_CATEGORY> dcats, scats;
  bool special = false;
  std::vector<std::vector<int64_t>>
    row_at_begin;         // rows when special mode began
  int last_notified = -1; // the demand object last told it is dirty

  bool DLive(int i) const { return dn[i] != NULL; }
  bool DFree(int i) const { return dn[i] != NULL && dfix[i] < 0; }
  bool SLive(int j) const { return sn[j] != NULL; }
  bool SFixed(int j) const
  {
    for( size_t i = 0; i < dfix.size(); i++ )
      if( dfix[i] == j && dn[i] != NULL )
        return true;
    return false;
  }
  bool SFree(int j) const { return SLive(j) && !SFixed(j); }
  // whether free demand i may go to free supply j
  bool Allowed(int i, int j) const
  {
    return SFree(j) && Cost(i, j) >= 0 && (!frozen[i] || frozen_to[i] == j);
  }
  void Notified(int i)
  { // demand node i told it is dirty
    last_notified = i;
    if( DFree(i) )
    {
      dirty_d.insert(i);
      if( !special )
      { // rebuilt, so no longer frozen
        frozen[i] = false;
        frozen_to[i] = -1;
      }
    }
  }
  void SupplyGone(int j)
  { // deleted or fixed: freezes to it hold to nothing
    for( size_t i = 0; i < frozen_to.size(); i++ )
      if( frozen_to[i] == j )
        frozen_to[i] = -1;
  }
  int LiveCount(bool demand) const
  {
    int n = 0;
    for( auto x : (demand ? dn : sn) )
      n += x != NULL;
    return n;
  }
  // the members of i's ring (i alone when it has none)
  std::vector<int> RingOf(int i) const
  {
    if( ring[i] < 0 )
      return {i};
    std::vector<int> res;
    for( size_t k = 0; k < ring.size(); k++ )
      if( ring[k] == ring[i] && DFree((int) k) )
        res.push_back((int) k);
    return res;
  }
};

void AddDemand(Run &r, std::mt19937 &rng)
{
  int i = (int) r.dn.size();
  int nclasses = (int) r.world.row.size();
  int c = (int) (rng() % (nclasses + 1));
  if( c == nclasses )
  {
    std::vector<int64_t> row;
    for( int j = 0; j < 8; j++ )
      row.push_back(rng() % 3 == 0 ? -1 : (int64_t) (rng() % 6));
    r.world.row.push_back(row);
  }
  r.world.cls.push_back(c);
  ZOR_WMATCH_CATEGORY cat = NULL;
  if( r.categories && rng() % 4 != 0 )
    cat = r.dcats[rng() % r.dcats.size()];
  r.dn.push_back(ZorWMatchDemandNodeMake(r.wm, DBack(i), cat, 1));
  r.dfix.push_back(-1);
  r.ring.push_back(-1);
  r.frozen.push_back(false);
  r.frozen_to.push_back(-1);

  r.dirty_d.insert(i);
  // join the ring of its class, its members made dirty first
  if( rng() % 2 == 0 )
  {
    int member = -1;
    for( int k = 0; k < i; k++ )
      if( r.ring[k] == c && r.DFree(k) )
        member = k;
    if( member >= 0 )
      for( int k : r.RingOf(member) )
      {
        ZorWMatchDemandNodeNotifyDirty(r.dn[k]);
        r.Notified(k);
      }
    if( member >= 0 )
      ZorWMatchDemandNodeEquivalent(r.dn[i], r.dn[member]);
    r.ring[i] = c;
  }
}

void AddSupply(Run &r, std::mt19937 &rng)
{
  int j = (int) r.sn.size();
  ZOR_WMATCH_CATEGORY cat = NULL;
  if( r.categories && rng() % 4 != 0 )
    cat = r.scats[rng() % r.scats.size()];
  r.sn.push_back(ZorWMatchSupplyNodeMake(r.wm, SBack(j), cat));
  r.dirty_s.insert(j);
}

void UnfixDemand(Run &r, int i)
{
  int j = r.dfix[i];
  ZorWMatchEdgeUnFix(r.dn[i]);
  r.dfix[i] = -1;
  r.dirty_d.insert(i);
  r.dirty_s.insert(j);
}

void CheckCalls(const Run &r);

// One random change to the matching and the world behind it.
void RandomChange(Run &r, std::mt19937 &rng)
{
  std::vector<int> free_d, free_s, fixed_d;
  for( size_t i = 0; i < r.dn.size(); i++ )
  {
    if( r.DFree((int) i) )
      free_d.push_back((int) i);
    else if( r.DLive((int) i) )
      fixed_d.push_back((int) i);
  }
  for( size_t j = 0; j < r.sn.size(); j++ )
    if( r.SFree((int) j) )
      free_s.push_back((int) j);
  int op = (int) (rng() % 13);
  if( r.special && op <= 3 )
    return; // no nodes are made or deleted in special mode
  if( r.special && (op == 4 || op == 5) )
  {
    // in special mode edges are only refused and accepted again, at their
    // old costs: entries toggle between their value at the start and -1
    if( op == 4 && !r.world.row.empty() )
    {
      int c = (int) (rng() % r.world.row.size()), j = (int) (rng() % 8);
      if( r.row_at_begin[c][j] < 0 )
        return;
      r.world.row[c][j] = r.world.row[c][j] < 0 ? r.row_at_begin[c][j] : -1;
      for( size_t i = 0; i < r.dn.size(); i++ )
        if( r.DLive((int) i) && r.world.cls[i] == c )
        {
          ZorWMatchDemandNodeNotifyDirty(r.dn[i]);
          r.Notified((int) i);
        }
    }
    if( op == 5 && !free_s.empty() )
    {
      int j = free_s[rng() % free_s.size()];
      for( size_t c = 0; c < r.world.row.size(); c++ )
        if( r.row_at_begin[c][j] >= 0 && rng() % 2 == 0 )
          r.world.row[c][j] = r.world.row[c][j] < 0 ? r.row_at_begin[c][j] : -1;
      ZorWMatchSupplyNodeNotifyDirty(r.sn[j]);
      r.dirty_s.insert(j);
    }
    return;
  }
  switch( op )
  {
    case 0:
      if( r.LiveCount(true) < 7 )
        AddDemand(r, rng);
      break;
    case 1:
      if( r.LiveCount(false) < 7 && r.sn.size() < 8 )
        AddSupply(r, rng);
      break;
    case 2:
      if( !free_d.empty() || !fixed_d.empty() )
      {
        std::vector<int> all = free_d;
        all.insert(all.end(), fixed_d.begin(), fixed_d.end());
        int i = all[rng() % all.size()];
        if( r.dfix[i] >= 0 )
          r.dirty_s.insert(r.dfix[i]); // the partner is unfixed first
        ZorWMatchDemandNodeDelete(r.dn[i]);
        r.frozen[i] = false;
        r.dn[i] = NULL;
        r.dirty_d.erase(i);
        r.dfix[i] = -1;
        r.ring[i] = -1;
      }
      break;
    case 3:
      if( !r.sn.empty() )
      {
        int j = (int) (rng() % r.sn.size());
        if( !r.SLive(j) )
          break;
        for( size_t i = 0; i < r.dn.size(); i++ )
          if( r.DLive((int) i) && r.dfix[i] == j )
          {
            r.dfix[i] = -1;
            r.dirty_d.insert((int) i);
          }
        ZorWMatchSupplyNodeDelete(r.sn[j]);
        r.SupplyGone(j);
        r.sn[j] = NULL;
        r.dirty_s.erase(j);
      }
      break;
    case 4:
      // one entry of a class row changes: its demand nodes are dirty
      if( !r.world.row.empty() )
      {
        int c = (int) (rng() % r.world.row.size());
        int j = (int) (rng() % 8);
        r.world.row[c][j] = rng() % 3 == 0 ? -1 : (int64_t) (rng() % 6);
        for( size_t i = 0; i < r.dn.size(); i++ )
          if( r.DLive((int) i) && r.world.cls[i] == c )
          {
            ZorWMatchDemandNodeNotifyDirty(r.dn[i]);
            r.Notified((int) i);
          }
      }
      break;
    case 5:
      // one supply object's column changes: it is dirty
      if( !free_s.empty() )
      {
        int j = free_s[rng() % free_s.size()];
        for( auto &row : r.world.row )
          if( rng() % 2 == 0 )
            row[j] = rng() % 3 == 0 ? -1 : (int64_t) (rng() % 6);
        ZorWMatchSupplyNodeNotifyDirty(r.sn[j]);
        r.dirty_s.insert(j);
      }
      break;
    case 6:
      if( !free_d.empty() && !free_s.empty() )
      {
        int i = free_d[rng() % free_d.size()],
            j = free_s[rng() % free_s.size()];
        ZorWMatchEdgeFix(r.dn[i], r.sn[j]);
        r.SupplyGone(j);
        r.frozen[i] = false;
        r.frozen_to[i] = -1;
        r.dfix[i] = j;
        r.ring[i] = -1;
        r.dirty_d.erase(i);
        r.dirty_s.erase(j);
      }
      break;
    case 7:
      // unfixing in special mode builds the nodes bare, with no set-aside
      // edges for edge_fn to accept again later (tested on its own)
      if( !fixed_d.empty() && !r.special )
        UnfixDemand(r, fixed_d[rng() % fixed_d.size()]);
      break;
    case 8:
      // categories change, when in use
      if( r.categories && !free_d.empty() )
      {
        int i = free_d[rng() % free_d.size()];
        if( ZorWMatchDemandNodeCategory(r.dn[i]) != NULL )
          ZorWMatchDemandNodeDeleteFromCategory(r.dn[i]);
        else
          ZorWMatchDemandNodeAddToCategory(r.dn[i],
            r.dcats[rng() % r.dcats.size()], 1 + (int) (rng() % 2));
        r.Notified(i);
        for( int k : r.RingOf(i) )
        { // its ring must stay all dirty or all clean
          ZorWMatchDemandNodeNotifyDirty(r.dn[k]);
          r.Notified(k);
        }
      }
      break;
    case 9:
      // a freeze holds when both nodes are clean and the edge is in use
      // (or the node is already held to that supply node)
      if( !free_d.empty() && !free_s.empty() )
      {
        int i = free_d[rng() % free_d.size()],
            j = free_s[rng() % free_s.size()];
        bool expected = !r.dirty_d.count(i) && !r.dirty_s.count(j) &&
          Cost(i, j) >= 0 && (!r.frozen[i] || r.frozen_to[i] == j);
        ASSERT_EQ(expected, ZorWMatchEdgeFreeze(r.dn[i], r.sn[j]))
          << "d" << i << " s" << j;
        if( expected )
        {
          r.frozen[i] = true;
          r.frozen_to[i] = j;
        }
      }
      break;
    case 11:
      if( !r.special )
      {
        ZorWMatchSpecialModeBegin(r.wm); // cleans as a solve would
        if( !r.categories )
          CheckCalls(r);
        r.world.calls.clear();
        r.dirty_d.clear();
        r.dirty_s.clear();
        r.special = true;
        r.row_at_begin = r.world.row;
      }
      else
      {
        // every refused edge of a free demand node is accepted again
        for( size_t c = 0; c < r.world.row.size(); c++ )
          if( r.world.row[c] != r.row_at_begin[c] )
          {
            r.world.row[c] = r.row_at_begin[c];
            for( size_t i = 0; i < r.dn.size(); i++ )
              if( r.DLive((int) i) && r.world.cls[i] == (int) c )
              {
                ZorWMatchDemandNodeNotifyDirty(r.dn[i]);
                r.Notified((int) i);
              }
          }
        ZorWMatchSpecialModeEnd(r.wm);
        r.special = false;
        r.world.calls.clear();
        r.dirty_d.clear();
        r.dirty_s.clear();
      }
      break;
    case 10:
      if( !free_d.empty() )
      {
        int i = free_d[rng() % free_d.size()];
        ZorWMatchEdgeUnFreeze(r.dn[i]);
        r.frozen[i] = false;
        r.frozen_to[i] = -1;
      }
      break;
    case 12:
      // a node told it is dirty although nothing behind it changed, as
      // callers often do: when it is the node told last time, its edges
      // come back in the same places and the network is the last solve's
      if( !free_d.empty() && rng() % 2 == 0 )
      {
        int i = r.last_notified >= 0 && r.DFree(r.last_notified) ?
          r.last_notified :
          free_d[rng() % free_d.size()];
        for( int k : r.RingOf(i) )
        {
          ZorWMatchDemandNodeNotifyDirty(r.dn[k]);
          r.Notified(k);
        }
        r.last_notified = i;
      }
      else if( !free_s.empty() )
      {
        int j = free_s[rng() % free_s.size()];
        ZorWMatchSupplyNodeNotifyDirty(r.sn[j]);
        r.dirty_s.insert(j);
      }
      break;
  }
}

// The least-cost maximum matching of the free nodes, by exhaustive search.
std::pair<int, int64_t> Reference(const Run &r)
{
  std::vector<std::vector<std::pair<int, int64_t>>> allowed;
  for( size_t i = 0; i < r.dn.size(); i++ )
    if( r.DFree((int) i) )
    {
      std::vector<std::pair<int, int64_t>> a;
      for( size_t j = 0; j < r.sn.size(); j++ )
        if( r.Allowed((int) i, (int) j) )
          a.push_back({(int) j, Cost((int) i, (int) j)});
      allowed.push_back(a);
    }
  std::set<int> used;
  return BruteForce(allowed, 0, used);
}

// Checks edge_fn's questions since the last solve: each ring of equivalent
// demand nodes was asked exactly once about each supply node when the ring
// or the supply node was dirty, and nothing else was asked.
void CheckCalls(const Run &r)
{
  std::map<std::pair<std::vector<int>, int>, int> asked, expected;
  for( auto &c : r.world.calls )
    asked[{r.RingOf(c.first), c.second}]++;
  std::set<std::vector<int>> rings;
  for( size_t i = 0; i < r.dn.size(); i++ )
    if( r.DFree((int) i) )
      rings.insert(r.RingOf((int) i));
  for( auto &ring : rings )
  {
    bool ring_dirty = r.dirty_d.count(ring[0]) > 0;
    for( int i : ring )
      ASSERT_EQ(ring_dirty, r.dirty_d.count(i) > 0) << "ring member " << i;
    for( size_t j = 0; j < r.sn.size(); j++ )
      if( r.SFree((int) j) && (ring_dirty || r.dirty_s.count((int) j)) )
        expected[{ring, (int) j}] = 1;
  }
  ASSERT_EQ(expected, asked);
}

// Every unmatched demand object lies in a Hall set; each set holds more
// demand than supply objects, and every free supply object that one of its
// demand objects may use.
void CheckHallSets(Run &r, std::set<int> &unmatched)
{
  int n = ZorWMatchHallSetCount(r.wm);
  std::set<int> in_sets;
  for( int h = 0; h < n; h++ )
  {
    int nd = ZorWMatchHallSetDemandNodeCount(r.wm, h);
    int ns = ZorWMatchHallSetSupplyNodeCount(r.wm, h);
    ASSERT_GT(nd, ns);
    std::set<int> sup;
    for( int k = 0; k < ns; k++ )
      sup.insert(SNum(ZorWMatchHallSetSupplyNode(r.wm, h, k)));
    for( int k = 0; k < nd; k++ )
    {
      int i = DNum(ZorWMatchHallSetDemandNode(r.wm, h, k));
      ASSERT_TRUE(in_sets.insert(i).second);
      for( size_t j = 0; j < r.sn.size(); j++ )
      {
        if( r.Allowed(i, (int) j) )
        {
          ASSERT_TRUE(sup.count((int) j)) << "d" << i << " s" << j;
        }
      }
    }
  }
  for( int i : unmatched )
    ASSERT_TRUE(in_sets.count(i)) << "unmatched d" << i;
}

void RunRandom(unsigned seed, bool categories, int64_t base = 0)
{
  std::mt19937 rng(seed);
  Run r;
  g_world = &r.world;
  r.world.base = base;
  r.categories = categories;
  r.wm = MakeWMatch(categories ? 10 : 0);
  if( categories )
    for( int k = 0; k < 2; k++ )
    {
      r.dcats.push_back(ZorWMatchNewCategory(r.wm));
      r.scats.push_back(ZorWMatchNewCategory(r.wm));
    }
  int nd = (int) (rng() % 6), ns = (int) (rng() % 6);
  for( int k = 0; k < nd; k++ )
    AddDemand(r, rng);
  for( int k = 0; k < ns; k++ )
    AddSupply(r, rng);
  for( int step = 0; step < 40; step++ )
  {
    SCOPED_TRACE("step " + std::to_string(step));
    int changes = (int) (rng() % 3);
    for( int k = 0; k < changes; k++ )
    {
      RandomChange(r, rng);
      if( ::testing::Test::HasFatalFailure() )
        return;
    }
    int unmatched = -1;
    int64_t cost = -1;
    ZorWMatchEval(r.wm, &unmatched, &cost);
    auto ref = Reference(r);
    int free_count = 0;
    for( size_t i = 0; i < r.dn.size(); i++ )
      free_count += r.DFree((int) i);
    ASSERT_EQ(free_count - ref.first, unmatched);
    if( !categories )
    {
      ASSERT_EQ(ref.second, cost);
      if( !r.special )
        CheckCalls(r);
    }
    r.world.calls.clear();
    r.dirty_d.clear();
    r.dirty_s.clear();

    // what each node is assigned to agrees with the totals
    std::set<int> used, unmatched_set;
    int64_t total = 0;
    for( size_t i = 0; i < r.dn.size(); i++ )
    {
      if( !r.DLive((int) i) )
        continue;
      int64_t c = -1;
      void *back = ZorWMatchDemandNodeAssignedTo(r.dn[i], &c);
      if( r.dfix[i] >= 0 )
      {
        ASSERT_EQ(r.dfix[i], SNum(back));
        ASSERT_EQ(0, c);
        continue;
      }
      if( back == NULL )
      {
        unmatched_set.insert((int) i);
        continue;
      }
      int j = SNum(back);
      ASSERT_TRUE(r.SFree(j));
      ASSERT_TRUE(used.insert(j).second);
      ASSERT_EQ(Cost((int) i, j), c);
      total += c;
    }
    ASSERT_EQ(unmatched, (int) unmatched_set.size());
    if( !categories )
    {
      ASSERT_EQ(cost, total);
    }
    CheckHallSets(r, unmatched_set);
    ASSERT_TRUE(r.world.calls.empty());
  }
  ZorWMatchDelete(r.wm);
  g_world = NULL;
}

TEST(WMatchRandom, AgreesWithBruteForceUnderIncrementalChanges)
{
  for( unsigned seed = 1; seed <= 300; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunRandom(seed, false);
    if( HasFatalFailure() )
      return;
  }
}

// Every edge 2^56 dearer: the solves of the larger networks hold their
// sums in 128 bits, the smaller ones in 64, through the same incremental
// changes, with nodes and edges freed and made again.
TEST(WMatchRandom, LargeCostsAgreeWithBruteForce)
{
  for( unsigned seed = 1; seed <= 300; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunRandom(seed, false, (int64_t) 1 << 56);
    if( HasFatalFailure() )
      return;
  }
}

TEST(WMatchRandom, WithCategoriesAgreesInCardinality)
{
  for( unsigned seed = 1; seed <= 300; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunRandom(seed, true);
    if( HasFatalFailure() )
      return;
  }
}

} // namespace

namespace {

// The work count is what callers budget their trials by: it must grow with
// every solve that searches, and only then.
TEST_F(WMatchTest, WorkCountsTheEdgesOfEachSolve)
{
  Build({{1, 2, 3}, {4, -1, 6}, {-1, 8, 9}}, 3);
  EXPECT_EQ(0, ZorWMatchWork(wm));
  std::pair<int, int64_t> best = Eval();
  EXPECT_EQ(std::make_pair(0, (int64_t) 15), best);
  int64_t first = ZorWMatchWork(wm);
  EXPECT_GT(first, 0);
  Eval();
  EXPECT_EQ(first, ZorWMatchWork(wm)); // clean: nothing solved
  ZorWMatchSupplyNodeNotifyDirty(s[1]);
  Eval();
  EXPECT_GT(ZorWMatchWork(wm), first);

  // a node record reused after a solve keeps no stale edges of its
  // predecessor (and, under the leak checker, loses none of its storage)
  ZorWMatchSupplyNodeDelete(s[2]);
  s[2] = ZorWMatchSupplyNodeMake(wm, SBack(2), NULL);
  EXPECT_EQ(best, Eval());
}

// Nodes told they are dirty whose edges come back the same, in the same
// places, leave the network of the last solve: the next solve gives the
// same matching, with the same work, and what is read from it afterwards
// (assignments, Hall sets, the forced-assignment test, the next real
// change) agrees with it.
TEST_F(WMatchTest, UnchangedNetworkGivesTheSameMatchingAndWork)
{
  // d2 may take only s1 or s2, and s3 is a spare that d1 alone may take
  Build({{1, 2, 3, -1}, {4, -1, 6, 7}, {-1, 8, 9, -1}, {5, 5, -1, -1}}, 4);
  const std::pair<int, int64_t> best = Eval();
  auto assignment = [&]() {
    std::vector<std::pair<int, int64_t>> res;
    for( int i = 0; i < (int) d.size(); i++ )
    {
      int64_t c = -1;
      int j = AssignedTo(i, &c);
      res.push_back({j, c});
    }
    return res;
  };
  const auto first = assignment();
  const int64_t work = ZorWMatchWork(wm);
  ASSERT_GT(work, 0);

  struct Case {
    const char *name;
    std::vector<int> demands, supplies; // told they are dirty
  };
  // each demand node's edges lie in the order of the supply nodes, and its
  // edge from the source in the order of the demand nodes; a rebuilt edge
  // goes to the end of its lists, so these changes keep every place
  const std::vector<Case> cases = {
    {"the last demand node", {3}, {}},
    {"the same again", {3}, {}},
    {"the last supply node", {}, {3}},
    {"every supply node", {}, {0, 1, 2, 3}},
    {"both kinds", {3}, {3}},
  };
  int64_t before = work;
  for( const Case &c : cases )
  {
    SCOPED_TRACE(c.name);
    for( int i : c.demands )
      ZorWMatchDemandNodeNotifyDirty(d[i]);
    for( int j : c.supplies )
      ZorWMatchSupplyNodeNotifyDirty(s[j]);
    EXPECT_EQ(best, Eval());
    EXPECT_EQ(first, assignment());
    EXPECT_EQ(work, ZorWMatchWork(wm) - before);
    before = ZorWMatchWork(wm);
    EXPECT_EQ(0, ZorWMatchHallSetCount(wm));
  }

  // the forced-assignment test reads the matching given back
  ZorWMatchForcedAsstTestBegin(wm);
  for( size_t i = 0; i < d.size(); i++ )
    ZorWMatchForcedAsstTestAddNode(wm, d[i]);
  bool forced = ZorWMatchForcedAsstTestEnd(wm);
  ZorWMatchDemandNodeNotifyDirty(d[3]);
  ZorWMatchForcedAsstTestBegin(wm);
  for( size_t i = 0; i < d.size(); i++ )
    ZorWMatchForcedAsstTestAddNode(wm, d[i]);
  EXPECT_EQ(forced, ZorWMatchForcedAsstTestEnd(wm));

  // a real change after matchings given back: d3 loses s0, and the least
  // cost is found on the matching's flow as it stands
  world.row[3] = {-1, 5, -1, -1};
  ZorWMatchDemandNodeNotifyDirty(d[3]);
  std::vector<std::vector<std::pair<int, int64_t>>> allowed;
  for( int i = 0; i < (int) d.size(); i++ )
  {
    std::vector<std::pair<int, int64_t>> a;
    for( int j = 0; j < (int) s.size(); j++ )
      if( Cost(i, j) >= 0 )
        a.push_back({j, Cost(i, j)});
    allowed.push_back(a);
  }
  std::set<int> used;
  std::pair<int, int64_t> ref = BruteForce(allowed, 0, used);
  EXPECT_EQ(std::make_pair((int) d.size() - ref.first, ref.second), Eval());
  used.clear();
  int64_t total = 0;
  for( int i = 0; i < (int) d.size(); i++ )
  {
    int64_t c = -1;
    int j = AssignedTo(i, &c);
    ASSERT_GE(j, 0);
    EXPECT_TRUE(used.insert(j).second);
    EXPECT_EQ(Cost(i, j), c);
    total += c;
  }
  EXPECT_EQ(ref.second, total);
}

} // namespace

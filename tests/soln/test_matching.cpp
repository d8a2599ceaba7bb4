/*
 * test_matching.cpp - the resource matching on its own: hand-made supply
 * chunks and demand nodes, no solution. The edge cases of the lazy
 * maximum matching (shared supply, domain growth and shrinking, long
 * augmenting paths, competitors, Hall sets, the fatal deletes), and random
 * graphs whose unmatched count is checked against an exhaustive search
 * after adds, deletes, domain changes and undone marks.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_matching_i.h"

namespace {

const zor_cost kWeight = 7;

/* A matching with one supply chunk of n nodes (indexes 0 .. n-1) and
   demand nodes made by hand: each node sits in a chunk of its own that
   offers exactly the supply nodes of its domain (base 0, increment 0,
   chunk domain {0}), unless a test makes its own chunks. */
class Graph {
public:
  explicit Graph(int supply)
  {
    m = ZorMatchingMake(NULL);
    ZorMatchingSetWeight(m, kWeight);
    ZOR_MATCHING_SUPPLY_CHUNK sc = ZorMatchingSupplyChunkMake(m, NULL);
    for( int i = 0; i < supply; i++ )
      ZorMatchingSupplyNodeMake(sc, NULL);
  }

  ~Graph()
  {
    for( auto &n : nodes_ )
      if( n->in_matching )
        ZorMatchingDemandNodeDelete(n.get());
    for( auto &n : nodes_ )
      MArrayFree(n->head.parent_links);
    for( auto dc : chunks_ )
      ZorMatchingDemandChunkDelete(dc);
    ZorMatchingDelete(m);
    for( auto &d : domains_ )
      MArrayFree(*d);
  }

  ZOR_MATCHING m;

  /* A domain array that lives as long as the graph. */
  ZOR_MATCHING_DOMAIN NewDomain(const std::vector<int> &v)
  {
    domains_.emplace_back(new MArray(int16_t));
    ZOR_MATCHING_DOMAIN d = domains_.back().get();
    MArrayInit(*d);
    for( int x : v )
      MArrayAddLast(*d, (int16_t) x);
    return d;
  }

  ZOR_MATCHING_DEMAND_CHUNK Chunk(int base, int increment,
    const std::vector<int> &domain)
  {
    ZOR_MATCHING_DEMAND_CHUNK dc =
      ZorMatchingDemandChunkMake(m, NULL, base, increment, NewDomain(domain));
    chunks_.push_back(dc);
    return dc;
  }

  /* A new demand node offered the supply nodes of offers, added to the
     matching unless add is false; in chunk dc when given. */
  ZOR_DEMAND_MONITOR Node(const std::vector<int> &offers, bool add = true,
    ZOR_MATCHING_DEMAND_CHUNK dc = NULL)
  {
    return NodeWithDomain(NewDomain(offers), add, dc);
  }

  /* The same with a domain array that other nodes may share. */
  ZOR_DEMAND_MONITOR NodeWithDomain(ZOR_MATCHING_DOMAIN domain, bool add,
    ZOR_MATCHING_DEMAND_CHUNK dc)
  {
    nodes_.emplace_back(new zor_demand_monitor_rec());
    ZOR_DEMAND_MONITOR dn = nodes_.back().get();
    dn->head.tag = ZOR_ORDINARY_DEMAND_MONITOR_TAG;
    MArrayInit(dn->head.parent_links);
    if( dc == NULL )
      dc = Chunk(0, 0, {0});
    ZorMatchingDemandNodeInit(dn, dc, domain);
    if( add )
      ZorMatchingDemandNodeAdd(dn);
    return dn;
  }

  int Unmatched() { return ZorMatchingUnmatchedDemandNodeCount(m); }

  /* The supply node index dn holds, -1 when unmatched. */
  static int Held(ZOR_DEMAND_MONITOR dn)
  {
    ZOR_MATCHING_SUPPLY_NODE sn = ZorMatchingDemandNodeAsst(dn);
    return sn == NULL ? -1 : ZorMatchingSupplyNodeIndex(sn);
  }

private:
  std::vector<std::unique_ptr<zor_demand_monitor_rec>> nodes_;
  std::vector<std::unique_ptr<MArray(int16_t)>> domains_;
  std::vector<ZOR_MATCHING_DEMAND_CHUNK> chunks_;
};

TEST(Matching, NodeCostsTheWeightUntilTheNextReadThenNothing)
{
  Graph g(1);
  ZOR_DEMAND_MONITOR dn = g.Node({0});
  EXPECT_EQ(dn->head.cost, kWeight);
  EXPECT_EQ(Graph::Held(dn), -1);
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(dn->head.cost, 0);
  EXPECT_EQ(Graph::Held(dn), 0);
}

TEST(Matching, TwoNodesOnOneSupplyNode)
{
  Graph g(1);
  ZOR_DEMAND_MONITOR a = g.Node({0}), b = g.Node({0});
  ASSERT_EQ(g.Unmatched(), 1);
  ZOR_DEMAND_MONITOR matched = Graph::Held(a) == 0 ? a : b;
  ZOR_DEMAND_MONITOR other = matched == a ? b : a;
  EXPECT_EQ(Graph::Held(other), -1);
  EXPECT_EQ(other->head.cost, kWeight);
  EXPECT_EQ(matched->head.cost, 0);
  EXPECT_EQ(ZorMatchingUnmatchedDemandNode(g.m, 0), other);
  ZorMatchingDemandNodeDelete(matched);
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(Graph::Held(other), 0);
  EXPECT_EQ(other->head.cost, 0);
}

/* Growing keeps the supply node; shrinking releases it, and the next
   repair offers the resource held last before any other. Two times (chunk
   domain {0, 1}) of two resources: supply node 2t + r. */
TEST(Matching, GrowingKeepsShrinkingReleasesAndPrefersTheOldResource)
{
  Graph g(4);
  ZOR_MATCHING_DEMAND_CHUNK dc = g.Chunk(0, 2, {0, 1});
  ZOR_DEMAND_MONITOR blocker = g.Node({0});
  ASSERT_EQ(g.Unmatched(), 0);
  ZOR_DEMAND_MONITOR dn = g.Node({0, 1}, true, dc);
  ASSERT_EQ(g.Unmatched(), 0);
  ASSERT_EQ(Graph::Held(dn), 1) << "time 0 of resource 1: 0 is blocked";

  /* growth: the node keeps its supply node without a repair */
  ZorMatchingDemandNodeSetDomain(dn, g.NewDomain({0, 1}),
    ZOR_MATCHING_DOMAIN_GREW);
  EXPECT_EQ(Graph::Held(dn), 1);
  EXPECT_EQ(dn->head.cost, 0);

  /* shrinking releases it at once; with supply node 0 free again, the
     repair still gives it resource 1 */
  ZorMatchingDemandNodeDelete(blocker);
  ZorMatchingDemandNodeSetDomain(dn, g.NewDomain({0, 1}),
    ZOR_MATCHING_DOMAIN_SHRANK);
  EXPECT_EQ(Graph::Held(dn), -1);
  EXPECT_EQ(dn->head.cost, kWeight);
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(Graph::Held(dn), 1);

  /* a change of any kind releases too, and a chunk change reaches every
     node of the chunk */
  ZorMatchingDemandChunkSetBase(dc, 0);
  EXPECT_EQ(Graph::Held(dn), 1) << "an unchanged base changes nothing";
  ZorMatchingDemandChunkSetDomain(dc, g.NewDomain({1}),
    ZOR_MATCHING_DOMAIN_SHRANK);
  EXPECT_EQ(Graph::Held(dn), -1);
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(Graph::Held(dn), 3) << "time 1, resource 1";
}

/* n1 wants only 0, held by n2, which can move to 1, held by n3, which
   can move to 2: the repair re-matches n2 and n3 on the way, and neither
   costs anything meanwhile. */
TEST(Matching, AugmentingPathOfLengthThree)
{
  Graph g(3);
  ZOR_DEMAND_MONITOR n2 = g.Node({0, 1});
  ASSERT_EQ(g.Unmatched(), 0);
  ZOR_DEMAND_MONITOR n3 = g.Node({1, 2});
  ASSERT_EQ(g.Unmatched(), 0);
  ASSERT_EQ(Graph::Held(n2), 0);
  ASSERT_EQ(Graph::Held(n3), 1);
  ZOR_DEMAND_MONITOR n1 = g.Node({0});
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(Graph::Held(n1), 0);
  EXPECT_EQ(Graph::Held(n2), 1);
  EXPECT_EQ(Graph::Held(n3), 2);
  for( ZOR_DEMAND_MONITOR dn : {n1, n2, n3} )
    EXPECT_EQ(dn->head.cost, 0);
}

struct CompetitorCase {
  const char *name;
  std::vector<std::vector<int>> offers; /* one node each, added in order */
  int supply;
  int competitors; /* of the one unmatched node */
};

/* The competitors of the unmatched node: itself first, then each node
   reachable by alternating paths, once. */
TEST(Matching, CompetitorsAreTheUnmatchedNodeAndWhatItReaches)
{
  const CompetitorCase cases[] = {
    {"chain of holders without alternative", {{0, 1}, {1}, {0}}, 2, 3},
    {"one holder", {{0}, {0}}, 1, 2},
    {"others elsewhere are no competitors", {{0}, {2}, {1, 2}, {0}}, 3, 2},
  };
  for( const CompetitorCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    Graph g(c.supply);
    std::vector<ZOR_DEMAND_MONITOR> nodes;
    for( auto &o : c.offers )
      nodes.push_back(g.Node(o));
    ASSERT_EQ(g.Unmatched(), 1);
    ZOR_DEMAND_MONITOR u = ZorMatchingUnmatchedDemandNode(g.m, 0);
    ZorMatchingSetCompetitors(g.m, u);
    ASSERT_EQ(ZorMatchingCompetitorCount(g.m), c.competitors);
    EXPECT_EQ(ZorMatchingCompetitor(g.m, 0), u);
    std::set<ZOR_DEMAND_MONITOR> seen;
    for( int i = 0; i < ZorMatchingCompetitorCount(g.m); i++ )
      EXPECT_TRUE(seen.insert(ZorMatchingCompetitor(g.m, i)).second);
  }
}

struct HallCase {
  const char *name;
  std::vector<std::vector<int>> offers;
  int supply;
  std::vector<std::pair<int, int>> sets; /* (demand, supply) sizes */
};

/* Every Hall set holds fewer supply nodes than demand nodes: the demand
   nodes of a shortage with the supply they share. */
TEST(Matching, HallSetsWitnessEachShortage)
{
  const HallCase cases[] = {
    {"three on two", {{0, 1}, {0, 1}, {1, 0}}, 2, {{3, 2}}},
    {"a matched node apart is in no set", {{0, 1}, {0, 1}, {0}, {2}}, 3,
      {{3, 2}}},
    {"two shortages apart", {{0}, {0}, {1}, {1}, {1}}, 2, {{2, 1}, {3, 1}}},
    {"two unmatched nodes joined through a chain", {{0}, {0, 1}, {1}, {1}}, 2,
      {{4, 2}}},
    {"no shortage, no set", {{0}, {1}}, 2, {}},
  };
  for( const HallCase &c : cases )
  {
    SCOPED_TRACE(c.name);
    Graph g(c.supply);
    for( auto &o : c.offers )
      g.Node(o);
    std::vector<std::pair<int, int>> got;
    for( int i = 0; i < ZorMatchingHallSetCount(g.m); i++ )
    {
      ZOR_MATCHING_HALL_SET hs = ZorMatchingHallSet(g.m, i);
      EXPECT_LT(ZorMatchingHallSetSupplyNodeCount(hs),
        ZorMatchingHallSetDemandNodeCount(hs));
      got.push_back({ZorMatchingHallSetDemandNodeCount(hs),
        ZorMatchingHallSetSupplyNodeCount(hs)});
    }
    std::vector<std::pair<int, int>> want = c.sets;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

/* The Hall sets go with the next change, and come back when asked for. */
TEST(Matching, HallSetsFollowChanges)
{
  Graph g(1);
  ZOR_DEMAND_MONITOR a = g.Node({0});
  g.Node({0});
  ASSERT_EQ(ZorMatchingHallSetCount(g.m), 1);
  ZorMatchingDemandNodeDelete(a);
  EXPECT_EQ(ZorMatchingHallSetCount(g.m), 0);
  g.Node({0});
  g.Node({0});
  ASSERT_EQ(ZorMatchingHallSetCount(g.m), 1);
  EXPECT_EQ(ZorMatchingHallSetDemandNodeCount(ZorMatchingHallSet(g.m, 0)), 3);
}

/* A node left unmatched by a failed search is passed over until its
   region revives, even when the region table fills and starts again in
   between: tens of thousands of failed searches elsewhere (a node added
   and deleted beside a matched one) must not lose it. */
TEST(Matching, DeadNodeOutlivesAFullRegionTable)
{
  Graph g(2);
  ZOR_DEMAND_MONITOR a = g.Node({0});
  ZOR_DEMAND_MONITOR b = g.Node({0});
  g.Node({1});
  ASSERT_EQ(g.Unmatched(), 1);
  ZOR_DEMAND_MONITOR dead = Graph::Held(a) == -1 ? a : b;
  ZOR_DEMAND_MONITOR holder = dead == a ? b : a;
  ZOR_DEMAND_MONITOR c = g.Node({1}, false);
  for( int round = 0; round < 70000; round++ )
  {
    ZorMatchingDemandNodeAdd(c);
    ASSERT_EQ(g.Unmatched(), 2) << "round " << round;
    ZorMatchingDemandNodeDelete(c);
    ASSERT_EQ(g.Unmatched(), 1) << "round " << round;
  }
  ZorMatchingDemandNodeDelete(holder);
  EXPECT_EQ(g.Unmatched(), 0);
  EXPECT_EQ(Graph::Held(dead), 0);
}

/* Undo to a mark: the graph of the mark comes back, and so does its
   number of unmatched nodes, exactly. */
TEST(Matching, UndoneMarkRestoresTheUnmatchedCount)
{
  Graph g(2);
  ZOR_DEMAND_MONITOR a = g.Node({0, 1});
  g.Node({0});
  g.Node({0});
  ASSERT_EQ(g.Unmatched(), 1);
  ZorMatchingMarkBegin(g.m);
  ZorMatchingDemandNodeDelete(a);
  EXPECT_EQ(g.Unmatched(), 1);
  ZorMatchingDemandNodeAdd(a);
  ZorMatchingMarkEnd(g.m, true);
  EXPECT_EQ(ZorMatchingUnmatchedLowerBound(g.m), 1);
  EXPECT_EQ(g.Unmatched(), 1);
}

/* Supply node records live in blocks of 1024, found from the index.
   Three nodes compete for two supply nodes on both sides of each block
   boundary: each trio leaves one node unmatched
   after a failed search, and once a holder is deleted, its dead region
   revives and the waiting node takes the freed supply node. */
TEST(Matching, SupplyNodesAcrossBlockBoundariesMatchLikeTheFirst)
{
  const int boundaries[] = {1024, 2048, 3072};
  Graph g(4000);
  for( int i = 0; i < ZorMatchingSupplyNodeCount(g.m); i++ )
  {
    ZOR_MATCHING_SUPPLY_NODE sn = ZorMatchingSupplyNode(g.m, i);
    ASSERT_EQ(ZorMatchingSupplyNodeIndex(sn), i);
    ASSERT_EQ(ZorMatchingSupplyNodeDemandNode(sn), (ZOR_DEMAND_MONITOR) NULL);
  }
  std::vector<std::vector<ZOR_DEMAND_MONITOR>> trios;
  for( int b : boundaries )
    trios.push_back({g.Node({b - 1, b}), g.Node({b - 1}), g.Node({b})});
  EXPECT_EQ(g.Unmatched(), 3);
  for( size_t t = 0; t < trios.size(); t++ )
  {
    const std::vector<ZOR_DEMAND_MONITOR> &trio = trios[t];
    int b = boundaries[t];
    std::set<int> held;
    ZOR_DEMAND_MONITOR waiting = NULL;
    for( ZOR_DEMAND_MONITOR dn : trio )
    {
      int h = Graph::Held(dn);
      if( h == -1 )
        waiting = dn;
      else
      {
        EXPECT_TRUE(h == b - 1 || h == b) << "boundary " << b;
        EXPECT_TRUE(held.insert(h).second) << "boundary " << b;
        EXPECT_EQ(
          ZorMatchingSupplyNodeDemandNode(ZorMatchingSupplyNode(g.m, h)), dn);
        EXPECT_NE(MArrayGet(g.m->supply_taken, h), 0);
      }
    }
    ASSERT_NE(waiting, (ZOR_DEMAND_MONITOR) NULL) << "boundary " << b;
    ZOR_DEMAND_MONITOR holder = trio[0] == waiting ? trio[1] : trio[0];
    int freed = Graph::Held(holder);
    ZorMatchingDemandNodeDelete(holder);
    EXPECT_EQ(MArrayGet(g.m->supply_taken, freed), 0);
    EXPECT_EQ(g.Unmatched(), (int) (trios.size() - t - 1)) << "boundary " << b;
    EXPECT_NE(Graph::Held(waiting), -1) << "boundary " << b;
  }
}

TEST(MatchingDeathTest, DeletingAChunkWithNodes)
{
  EXPECT_DEATH(
    {
      Graph g(1);
      ZOR_MATCHING_DEMAND_CHUNK dc = g.Chunk(0, 0, {0});
      g.Node({0}, true, dc);
      ZorMatchingDemandChunkDelete(dc);
    },
    "ZOR error: ZorMatchingDemandChunkDelete: dc contains demand nodes");
}

TEST(MatchingDeathTest, DeletingAMatchingWithChunks)
{
  EXPECT_DEATH(
    {
      ZOR_MATCHING m = ZorMatchingMake(NULL);
      MArray(int16_t) zero;
      MArrayInit(zero);
      MArrayAddLast(zero, (int16_t) 0);
      ZorMatchingDemandChunkMake(m, NULL, 0, 0, &zero);
      ZorMatchingDelete(m);
    },
    "ZOR error: ZorMatchingDelete internal error 1");
}

TEST(MatchingDeathTest, ZeroWeightWithNodesInTheMatching)
{
  EXPECT_DEATH(
    {
      Graph g(1);
      ZorMatchingSetWeight(g.m, 0);
      g.Node({0});
    },
    "ZOR error: ZorDemandNodeCheck\\(weight 0.00000, dn->demand_asst == "
    "NULL, dn->cost 0.00000\\)");
}

/* ---- random graphs against an exhaustive search ------------------------- */

/* The largest number of nodes that can be matched, by trying every
   assignment of the nodes (each to a free offered supply node, or to
   none), memoised on the set of supply nodes taken. */
int MaxMatched(const std::vector<std::vector<int>> &offers, size_t i,
  unsigned used, std::map<std::pair<size_t, unsigned>, int> &memo)
{
  if( i == offers.size() )
    return 0;
  auto key = std::make_pair(i, used);
  auto it = memo.find(key);
  if( it != memo.end() )
    return it->second;
  int best = MaxMatched(offers, i + 1, used, memo);
  for( int s : offers[i] )
    if( !(used & (1u << s)) )
      best =
        std::max(best, 1 + MaxMatched(offers, i + 1, used | (1u << s), memo));
  memo[key] = best;
  return best;
}

/* A random run on one graph of at most 8 demand and 8 supply nodes. The
   offers of a node are its domain, or t * increment + r over a chunk
   domain of times when the node sits in the graph's timed chunk, whose
   domain of times (some of 0 and 1) changes too. Every change is read
   back at once, so the regions that failed searches leave behind live
   across many repairs before a change revives them. Some nodes share one
   chunk and one domain array with another node, as the nodes of one
   event do, so that a search meets offer sets it has already scanned. */
class RandomRun {
public:
  RandomRun(unsigned seed)
    : rng_(seed),
      g_(1 + (int) (seed % 8))
  {
    supply_ = ZorMatchingSupplyNodeCount(g_.m);
    if( supply_ >= 4 )
      timed_ = g_.Chunk(0, supply_ / 2, {0, 1});
    plain_ = g_.Chunk(0, 0, {0});
  }

  void Run()
  {
    int n = 1 + Pick(8);
    for( int i = 0; i < n; i++ )
      NewNode();
    Check("start");
    for( int step = 0; step < 25 && !::testing::Test::HasFailure(); step++ )
    {
      if( Pick(5) == 0 )
        MarkRound();
      else
        Change();
      Check("step " + std::to_string(step));
    }
  }

private:
  struct Node {
    ZOR_DEMAND_MONITOR dn;
    std::vector<int> domain;
    ZOR_MATCHING_DOMAIN array; /* the domain as the matching has it */
    bool timed;
    bool added;
  };
  std::mt19937 rng_;
  Graph g_;
  int supply_;
  ZOR_MATCHING_DEMAND_CHUNK timed_ = NULL;
  ZOR_MATCHING_DEMAND_CHUNK plain_ = NULL; /* shared by untimed nodes */
  std::vector<int> times_ = {0, 1};
  std::vector<Node> nodes_;

  int Pick(int n) { return (int) (rng_() % (unsigned) n); }

  std::vector<int> RandomDomain(int limit)
  {
    std::vector<int> d;
    for( int r = 0; r < limit; r++ )
      if( Pick(3) == 0 )
        d.push_back(r);
    return d;
  }

  /* A node that shares the chunk and the domain array of the node at
     position i, or -1 when none is picked. */
  int SharedWith(bool timed)
  {
    std::vector<int> like;
    for( size_t i = 0; i < nodes_.size(); i++ )
      if( nodes_[i].timed == timed )
        like.push_back((int) i);
    if( like.empty() || Pick(2) == 0 )
      return -1;
    return like[Pick((int) like.size())];
  }

  void NewNode()
  {
    Node n;
    n.timed = timed_ != NULL && Pick(2) == 0;
    int other = SharedWith(n.timed);
    if( other >= 0 )
    {
      n.domain = nodes_[other].domain;
      n.array = nodes_[other].array;
    }
    else
    {
      n.domain = RandomDomain(n.timed ? supply_ / 2 : supply_);
      n.array = g_.NewDomain(n.domain);
    }
    n.dn = g_.NodeWithDomain(n.array, true, n.timed ? timed_ : plain_);
    n.added = true;
    nodes_.push_back(n);
  }

  std::vector<int> Offers(const Node &n)
  {
    std::vector<int> res;
    if( !n.timed )
      return n.domain;
    for( int t : times_ )
      for( int r : n.domain )
        res.push_back(t * (supply_ / 2) + r);
    return res;
  }

  static bool Subset(const std::vector<int> &a, const std::vector<int> &b)
  {
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
  }

  /* n's domain becomes d, in an array of its own or, when given, in the
     array another node has. */
  void SetDomain(Node &n, const std::vector<int> &d,
    ZOR_MATCHING_DOMAIN array = NULL)
  {
    int type = Subset(d, n.domain) ? ZOR_MATCHING_DOMAIN_SHRANK :
      Subset(n.domain, d)          ? ZOR_MATCHING_DOMAIN_GREW :
                                     ZOR_MATCHING_DOMAIN_CHANGED;
    n.domain = d;
    n.array = array != NULL ? array : g_.NewDomain(d);
    ZorMatchingDemandNodeSetDomain(n.dn, n.array, type);
  }

  void SetTimes(const std::vector<int> &times)
  {
    int type = Subset(times, times_) ? ZOR_MATCHING_DOMAIN_SHRANK :
      Subset(times_, times)          ? ZOR_MATCHING_DOMAIN_GREW :
                                       ZOR_MATCHING_DOMAIN_CHANGED;
    times_ = times;
    ZorMatchingDemandChunkSetDomain(timed_, g_.NewDomain(times), type);
  }

  void Change()
  {
    static const std::vector<int> kTimes[3] = {{0}, {1}, {0, 1}};
    int r = Pick(5);
    if( r == 4 && timed_ != NULL )
      SetTimes(kTimes[Pick(3)]);
    else if( r == 0 && (int) nodes_.size() < 8 )
      NewNode();
    else if( r == 1 && !nodes_.empty() )
    {
      Node &n = nodes_[Pick((int) nodes_.size())];
      if( n.added )
        ZorMatchingDemandNodeDelete(n.dn);
      else
        ZorMatchingDemandNodeAdd(n.dn);
      n.added = !n.added;
    }
    else if( !nodes_.empty() )
    {
      Node &n = nodes_[Pick((int) nodes_.size())];
      int other = SharedWith(n.timed);
      if( n.added && other >= 0 )
        SetDomain(n, nodes_[other].domain, nodes_[other].array);
      else if( n.added )
        SetDomain(n, RandomDomain(n.timed ? supply_ / 2 : supply_));
    }
  }

  /* A mark, changes without reading, then the changes taken back by hand
     and the mark ended with undo. */
  void MarkRound()
  {
    std::vector<Node> saved = nodes_;
    std::vector<int> saved_times = times_;
    ZorMatchingMarkBegin(g_.m);
    int k = 1 + Pick(4);
    for( int i = 0; i < k; i++ )
      if( !nodes_.empty() )
      {
        Node &n = nodes_[Pick((int) nodes_.size())];
        if( !n.added )
          continue;
        if( Pick(2) == 0 )
        {
          ZorMatchingDemandNodeDelete(n.dn);
          n.added = false;
        }
        else
          SetDomain(n, RandomDomain(n.timed ? supply_ / 2 : supply_));
      }
    if( Pick(2) == 0 )
      g_.Unmatched();
    for( size_t i = 0; i < saved.size(); i++ )
    {
      Node &n = nodes_[i];
      if( !n.added && saved[i].added )
      {
        ZorMatchingDemandNodeAdd(n.dn);
        n.added = true;
      }
      if( n.array != saved[i].array )
        SetDomain(n, saved[i].domain, saved[i].array);
    }
    if( times_ != saved_times )
      SetTimes(saved_times);
    ZorMatchingMarkEnd(g_.m, true);
  }

  void Check(const std::string &when)
  {
    std::vector<std::vector<int>> offers;
    int added = 0;
    for( const Node &n : nodes_ )
      if( n.added )
      {
        offers.push_back(Offers(n));
        added++;
      }
    std::map<std::pair<size_t, unsigned>, int> memo;
    int expected = added - MaxMatched(offers, 0, 0, memo);
    ASSERT_EQ(g_.Unmatched(), expected) << when;
    std::set<int> taken;
    for( const Node &n : nodes_ )
    {
      int held = Graph::Held(n.dn);
      if( !n.added )
      {
        EXPECT_EQ(held, -1) << when;
        EXPECT_EQ(n.dn->head.cost, 0) << when;
        continue;
      }
      EXPECT_EQ(n.dn->head.cost, held == -1 ? kWeight : 0) << when;
      if( held != -1 )
      {
        std::vector<int> o = Offers(n);
        EXPECT_NE(std::find(o.begin(), o.end(), held), o.end()) << when;
        EXPECT_TRUE(taken.insert(held).second) << when;
        EXPECT_EQ(
          ZorMatchingSupplyNodeDemandNode(ZorMatchingSupplyNode(g_.m, held)),
          n.dn)
          << when;
      }
    }
    for( int i = 0; i < supply_; i++ )
      EXPECT_EQ(MArrayGet(g_.m->supply_taken, i) != 0,
        ZorMatchingSupplyNodeDemandNode(ZorMatchingSupplyNode(g_.m, i)) != NULL)
        << when << ", supply node " << i;
  }
};

TEST(Matching, RandomGraphsMatchAnExhaustiveSearch)
{
  for( unsigned seed = 1; seed <= 300 && !HasFailure(); seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRun(seed).Run();
  }
}

} // namespace

// Times the weighted bipartite matching on a random graph of 2,000 demand
// and 2,000 supply nodes with about ten edges of random cost per demand
// node: the first solve, and a re-solve after 1% of the nodes (20 demand
// and 20 supply nodes) are made dirty, each with its number of edge_fn
// calls; then the same with categories in use.
//
// Usage: bench_wmatch [seed]   (default 1)
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "zor/zor.h"

namespace {

const int kDemand = 2000, kSupply = 2000, kEdgesPerDemand = 10;
const int kMaxCost = 100;
const int64_t kCategoryCost = 1000;
const int kCategorySize = 5; // nodes per category on each side

// cost[i * kSupply + j] is the cost of demand i to supply j, or -1
std::vector<int32_t> g_cost;
long g_calls;

intptr_t Num(void *back)
{
  return (intptr_t) back - 1;
}

bool EdgeFn(void *demand_back, void *supply_back, int64_t *cost)
{
  g_calls++;
  int32_t c =
    g_cost[(size_t) Num(demand_back) * kSupply + (size_t) Num(supply_back)];
  if( c < 0 )
    return false;
  if( cost != NULL )
    *cost = c;
  return true;
}

void RandomGraph(std::mt19937 &rng)
{
  g_cost.assign((size_t) kDemand * kSupply, -1);
  for( int i = 0; i < kDemand; i++ )
    for( int k = 0; k < kEdgesPerDemand; k++ )
    {
      int j = (int) (rng() % kSupply);
      g_cost[(size_t) i * kSupply + j] = (int32_t) (rng() % (kMaxCost + 1));
    }
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
    .count();
}

void Solve(ZOR_WMATCH wm, const char *what)
{
  int unmatched;
  int64_t cost;
  g_calls = 0;
  auto t0 = std::chrono::steady_clock::now();
  ZorWMatchEval(wm, &unmatched, &cost);
  double secs = Seconds(t0);
  printf("  %-28s %8.3f s  edge_fn calls %9ld  unmatched %4d  cost %lld\n",
    what, secs, g_calls, unmatched, (long long) cost);
}

void Run(unsigned seed, bool categories)
{
  std::mt19937 rng(seed);
  RandomGraph(rng);
  ZOR_WMATCH wm = ZorWMatchMake(NULL, NULL, NULL, NULL, &EdgeFn, NULL,
    categories ? kCategoryCost : 0);
  std::vector<ZOR_WMATCH_NODE> demand, supply;
  std::vector<ZOR_WMATCH_CATEGORY> dcats, scats;
  if( categories )
  {
    for( int k = 0; k < kDemand / kCategorySize; k++ )
      dcats.push_back(ZorWMatchNewCategory(wm));
    for( int k = 0; k < kSupply / kCategorySize; k++ )
      scats.push_back(ZorWMatchNewCategory(wm));
  }
  for( int i = 0; i < kDemand; i++ )
    demand.push_back(ZorWMatchDemandNodeMake(wm, (void *) (intptr_t) (i + 1),
      categories ? dcats[i / kCategorySize] : NULL, 1));
  for( int j = 0; j < kSupply; j++ )
    supply.push_back(ZorWMatchSupplyNodeMake(wm, (void *) (intptr_t) (j + 1),
      categories ? scats[j / kCategorySize] : NULL));
  printf("%s:\n",
    categories ? "with categories (cost 1000, 5 nodes each)" :
                 "without categories");
  Solve(wm, "first solve");
  // 1% of the nodes made dirty, their edges changed at random
  for( int k = 0; k < kDemand / 100; k++ )
  {
    int i = (int) (rng() % kDemand);
    int j = (int) (rng() % kSupply);
    g_cost[(size_t) i * kSupply + j] = (int32_t) (rng() % (kMaxCost + 1));
    ZorWMatchDemandNodeNotifyDirty(demand[i]);
  }
  for( int k = 0; k < kSupply / 100; k++ )
  {
    int j = (int) (rng() % kSupply);
    ZorWMatchSupplyNodeNotifyDirty(supply[j]);
  }
  Solve(wm, "re-solve after 1% dirty");
  ZorWMatchDelete(wm);
}

} // namespace

int main(int argc, char **argv)
{
  unsigned seed = 1;
  if( argc > 2 )
  {
    fprintf(stderr, "usage: bench_wmatch [seed]\n");
    return 1;
  }
  if( argc == 2 )
  {
    char *end;
    errno = 0;
    long v = strtol(argv[1], &end, 10);
    if( errno != 0 || end == argv[1] || *end != '\0' || v < 0 || v > INT_MAX )
    {
      fprintf(stderr, "bench_wmatch: bad seed \"%s\"\n", argv[1]);
      return 1;
    }
    seed = (unsigned) v;
  }
  printf(
    "bench_wmatch: %d demand and %d supply nodes, about %d edges per demand "
    "node, costs 0..%d, seed %u\n",
    kDemand, kSupply, kEdgesPerDemand, kMaxCost, seed);
  Run(seed, false);
  Run(seed, true);
  return 0;
}

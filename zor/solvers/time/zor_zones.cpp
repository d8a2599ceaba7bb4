/*
 * zor_zones.cpp - installing a node's zones from one assigned child layer,
 * and extending them until every offset of the node's meets lies in one.
 */
#include <limits.h>
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

// Clears the parent's zones, then gives each child of layer with positive assigned duration at
// most one new zone. That zone holds every offset of the target meets, covered through the child's
// assigned meets, that no zone held yet. A child whose covered offsets are all zoned already, for
// example by an earlier child sharing the same target meet, gets no zone at all.
void ZorLayerInstallZonesInParent(ZOR_LAYER layer)
{
  ZOR_NODE parent = ZorLayerParentNode(layer), child;
  ZOR_MEET meet, target;
  ZOR_ZONE zone;
  int i, j, k, offset;
  // Deletes from the last zone down until none are left, so the children's zones are the parent's
  // only zones.
  while( ZorNodeZoneCount(parent) > 0 )
    ZorZoneDelete(ZorNodeZone(parent, ZorNodeZoneCount(parent) - 1));
  for( i = 0; i < ZorLayerChildNodeCount(layer); i++ )
  {
    child = ZorLayerChildNode(layer, i);
    // Children with zero or negative assigned duration are skipped and get no zone.
    if( ZorNodeAssignedDuration(child) <= 0 )
      continue;
    // Reset for each child, so a zone is made only when this child finds an unzoned offset.
    zone = NULL;
    for( j = 0; j < ZorNodeMeetCount(child); j++ )
    {
      meet = ZorNodeMeet(child, j);
      // Meets with no assignment cover no target offsets and are skipped.
      target = ZorMeetAsst(meet);
      if( target == NULL )
        continue;
      offset = ZorMeetAsstOffset(meet);
      // A meet of duration d assigned at offset o covers target offsets o .. o+d-1; for example,
      // duration 2 at offset 3 covers 3 and 4.
      for( k = 0; k < ZorMeetDuration(meet); k++ )
        if( ZorMeetOffsetZone(target, offset + k) == NULL )
        {
          /* the child's zone is made at its first free position */
          if( zone == NULL )
            zone = ZorZoneMake(parent);
          ZorZoneAddMeetOffset(zone, target, offset + k);
        }
    }
  }
}

// Fills run with the maximal stretch, starting at offset, of consecutive offsets of meet that lie
// in one zone, or in no zone (zone NULL). Callers walk a meet by passing the previous run's stop
// as the next offset. For zones [Z,Z,-,-,Z] the runs are [0,2) Z, [2,4) NULL and [4,5) Z. At or
// past the duration it returns false with an empty run.
bool ZorRunNext(ZOR_RUN *run, ZOR_MEET meet, int offset)
{
  int durn = ZorMeetDuration(meet), stop;
  ZOR_ZONE zone;
  run->meet = meet;
  run->start = offset;
  if( offset >= durn )
  {
    run->stop = offset;
    run->zone = NULL;
    return false;
  }
  zone = ZorMeetOffsetZone(meet, offset);
  stop = offset + 1;
  while( stop < durn && ZorMeetOffsetZone(meet, stop) == zone )
    stop++;
  run->stop = stop;
  run->zone = zone;
  return true;
}

/* the number of runs of meet that lie in zone */
static int ZorMeetZoneRunCount(ZOR_MEET meet, ZOR_ZONE zone)
{
  ZOR_RUN run;
  int res = 0, offset = 0;
  while( ZorRunNext(&run, meet, offset) )
  {
    if( run.zone == zone )
      res++;
    offset = run.stop;
  }
  return res;
}

// Rounds a/b up, and gives 0 for a non-positive divisor; for example 7 and 3 give 3.
static int ZorCeilDiv(int a, int b)
{
  return b <= 0 ? 0 : (a + b - 1) / b;
}

// Over every unzoned run of every meet of node and every zone of node, picks the cheapest way to
// put offsets of that run into that zone. It sets res->meet to NULL when there is no such run or
// no zone. The target length e is ceil(node duration / (zones * meets)). The cost is |E-e| + E + n
// + 4*(g+F). Here n is the zone's current offset count and g is the meet's runs in that zone. F is
// -1 when the gap joins two such runs, 0 when it extends one, and 1 when it starts a new run.
void ZorNodeBestOption(ZOR_ZONE_OPTION *res, ZOR_NODE node)
{
  ZOR_MEET meet;
  ZOR_ZONE zone, prev_zone;
  ZOR_RUN run, prev, next;
  int i, j, e, g, n, L, E, F, start, offset, cost, prev_len;
  bool have_prev, next_in_z;
  res->meet = NULL;
  res->offset = -1;
  res->durn = 0;
  res->zone = NULL;
  res->cost = INT_MAX;
  for( i = 0; i < ZorNodeMeetCount(node); i++ )
  {
    meet = ZorNodeMeet(node, i);
    for( j = 0; j < ZorNodeZoneCount(node); j++ )
    {
      zone = ZorNodeZone(node, j);
      // For example, node duration 10 with 2 zones and 2 meets gives e = ceil(10/4) = 3.
      e = ZorCeilDiv(ZorNodeDuration(node),
        ZorNodeZoneCount(node) * ZorNodeMeetCount(node));
      g = ZorMeetZoneRunCount(meet, zone);
      n = ZorZoneMeetOffsetCount(zone);
      offset = 0;
      have_prev = false;
      prev_len = 0;
      while( ZorRunNext(&run, meet, offset) )
      {
        // Only unzoned runs are candidates; zoned runs are only remembered as prev for the next
        // gap.
        if( run.zone == NULL )
        {
          L = run.stop - run.start;
          prev_zone =
            run.start == 0 ? NULL : ZorMeetOffsetZone(meet, run.start - 1);
          // prev_len is used only when the offset before the gap is in zone, and then prev is
          // exactly that zoned run.
          prev_len = have_prev ? prev.stop - prev.start : 0;
          next_in_z = ZorRunNext(&next, meet, run.stop) && next.zone == zone;
          if( prev_zone == zone && next_in_z )
          {
            // A gap with zone on both sides is filled whole, merging the two runs into one, which
            // is why F is -1.
            E = L;
            start = run.start;
            F = -1;
          }
          else if( prev_zone == zone )
          {
            // Extends the preceding run of zone so that it reaches about e offsets, clamped to
            // 1..L. For example, e=3, a previous run of 1 and a gap of 5 give E=2 at the gap's
            // start.
            E = e - prev_len;
            if( E > L )
              E = L;
            if( E <= 0 )
              E = 1;
            start = run.start;
            F = 0;
          }
          else if( next_in_z )
          {
            E = e - (next.stop - next.start);
            if( E > L )
              E = L;
            if( E <= 0 )
              E = 1;
            // Places the E new offsets at the end of the gap, so they join the following run of
            // zone.
            start = run.stop - E;
            F = 0;
          }
          else
          {
            // An isolated gap starts a new run of zone at its start, of length min(e, L) and at
            // least 1.
            E = e;
            if( E > L )
              E = L;
            if( E <= 0 )
              E = 1;
            start = run.start;
            F = 1;
          }
          cost = abs(E - e) + E + n + 4 * (g + F);
          // Strict less-than keeps the first option found among equal costs.
          if( cost < res->cost )
          {
            res->meet = meet;
            res->offset = start;
            res->durn = E;
            res->zone = zone;
            res->cost = cost;
          }
        }
        prev = run;
        have_prev = true;
        offset = run.stop;
      }
    }
  }
}

// Repeatedly applies the best option until ZorNodeBestOption finds no unzoned run. Each round
// zones at least one offset (E >= 1, inside an unzoned run), so the loop ends with every offset of
// every meet of node in some zone. A node with no zones is left as it is.
void ZorNodeExtendZones(ZOR_NODE node)
{
  ZOR_ZONE_OPTION opt;
  int k;
  if( ZorNodeZoneCount(node) == 0 )
    return;
  for( ;; )
  {
    ZorNodeBestOption(&opt, node);
    if( opt.meet == NULL )
      return;
    for( k = opt.offset; k < opt.offset + opt.durn; k++ )
      ZorZoneAddMeetOffset(opt.zone, opt.meet, k);
  }
}

/*
 * zor_split_analyser.cpp - the split analyser: one event's current meets
 * measured against the limits of its split events and distribute split
 * events monitors, giving suggestions to split a meet in two or to merge
 * two meets into one.
 */
#include <climits>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* a split (merged duration, first piece) or merge (first, second) pair */
typedef struct zor_split_pair_rec {
  // For a split, first is the merged duration and second the first piece; for a merge, the two
  // durations to combine.
  int first;
  int second;
} * ZOR_SPLIT_PAIR;

/* the limits and current count of the meets of one duration */
typedef struct zor_split_durn_rec {
  // min_amount starts at 0 and max_amount at INT_MAX in each analysis and monitors only tighten
  // them; count is the number of the event's meets with this duration.
  int duration;
  int min_amount;
  int max_amount;
  int count;
} * ZOR_SPLIT_DURN;

struct zor_split_analyser_rec {
  ZOR_SOLN soln;
  ZOR_EVENT event;
  MArray(ZOR_SPLIT_PAIR) split_suggestions;
  // The free lists keep records released by earlier analyses or removed as repeats, reused before
  // any fresh allocation.
  MArray(ZOR_SPLIT_PAIR) free_split_suggestions;
  MArray(ZOR_SPLIT_PAIR) merge_suggestions;
  MArray(ZOR_SPLIT_PAIR) free_merge_suggestions;
  MArray(ZOR_SPLIT_DURN) durations; /* index d - 1 for duration d */
  MArray(ZOR_SPLIT_DURN) free_durations;
  // Bounds on the event's total meet count from split events monitors; ZorSplitAnalyserAnalyse
  // starts them at 1 and the event's duration.
  int min_total;
  int max_total;
  // The number of the event's meets at the last analysis.
  int meet_count;
};

// Until the first analysis the analyser has no event, which ZorSplitAnalyserDebug reports.
ZOR_SPLIT_ANALYSER ZorSplitAnalyserMake(void)
{
  ZOR_SPLIT_ANALYSER res =
    (ZOR_SPLIT_ANALYSER) malloc(sizeof(struct zor_split_analyser_rec));
  MAssert(res != NULL, "ZorSplitAnalyserMake: out of memory");
  res->soln = NULL;
  res->event = NULL;
  MArrayInit(res->split_suggestions);
  MArrayInit(res->free_split_suggestions);
  MArrayInit(res->merge_suggestions);
  MArrayInit(res->free_merge_suggestions);
  MArrayInit(res->durations);
  MArrayInit(res->free_durations);
  res->min_total = 1;
  res->max_total = 0;
  res->meet_count = 0;
  return res;
}

// Frees each element the array holds, then the array.
template <typename T> static void ZorFreeAll(MArray(T) & a)
{
  T x;
  int i;
  MArrayForEach(a, x, i)
    free(x);
  MArrayFree(a);
}

// Records on the free lists are freed too.
void ZorSplitAnalyserDelete(ZOR_SPLIT_ANALYSER sa)
{
  ZorFreeAll(sa->split_suggestions);
  ZorFreeAll(sa->free_split_suggestions);
  ZorFreeAll(sa->merge_suggestions);
  ZorFreeAll(sa->free_merge_suggestions);
  ZorFreeAll(sa->durations);
  ZorFreeAll(sa->free_durations);
  free(sa);
}

// Takes a record from free_list when it has one, otherwise allocates one.
static ZOR_SPLIT_PAIR ZorSplitPairMake(MArray(ZOR_SPLIT_PAIR) & free_list,
  int first, int second)
{
  ZOR_SPLIT_PAIR res;
  if( MArraySize(free_list) > 0 )
    res = MArrayRemoveLast(free_list);
  else
  {
    res = (ZOR_SPLIT_PAIR) malloc(sizeof(struct zor_split_pair_rec));
    MAssert(res != NULL, "ZorSplitPairMake: out of memory");
  }
  res->first = first;
  res->second = second;
  return res;
}

// Pairs order by first, then by second.
static int ZorSplitPairCmp(const void *t1, const void *t2)
{
  ZOR_SPLIT_PAIR p1 = *(ZOR_SPLIT_PAIR *) t1;
  ZOR_SPLIT_PAIR p2 = *(ZOR_SPLIT_PAIR *) t2;
  if( p1->first != p2->first )
    return p1->first - p2->first;
  return p1->second - p2->second;
}

/* sorts the pairs and moves every repeat to the free list */
static void ZorSplitPairsUniqSort(MArray(ZOR_SPLIT_PAIR) & pairs,
  MArray(ZOR_SPLIT_PAIR) & free_list)
{
  int i, kept;
  ZOR_SPLIT_PAIR p;
  // E.g. (4, 1), (3, 1), (4, 1) sort to (3, 1), (4, 1), (4, 1); the second (4, 1) goes to
  // free_list and pairs keeps two.
  MArraySort(pairs, &ZorSplitPairCmp);
  kept = 0;
  for( i = 0; i < MArraySize(pairs); i++ )
  {
    p = MArrayGet(pairs, i);
    if( kept > 0 && ZorSplitPairCmp(&MArrayGet(pairs, kept - 1), &p) == 0 )
      MArrayAddLast(free_list, p);
    else
      MArrayPut(pairs, kept++, p);
  }
  while( MArraySize(pairs) > kept )
    MArrayRemoveLast(pairs);
}

// d must lie between 1 and the duration of the event last analysed.
static ZOR_SPLIT_DURN ZorSplitDurn(ZOR_SPLIT_ANALYSER sa, int d)
{
  return MArrayGet(sa->durations, d - 1);
}

/* splitting a meet of duration d into pieces d1 and d - d1 */
static void ZorSplitAnalyserTrySplit(ZOR_SPLIT_ANALYSER sa, int d, int d1)
{
  // Splitting adds one meet and removes one of duration d, so it needs room below max_total and a
  // count for d above its min_amount; d1 must lie between 1 and d - 1.
  ZOR_SPLIT_DURN rd = ZorSplitDurn(sa, d), r1 = ZorSplitDurn(sa, d1),
                 r2 = ZorSplitDurn(sa, d - d1);
  if( sa->meet_count >= sa->max_total || rd->count <= rd->min_amount )
    return;
  // Equal halves add two meets of duration d1, so its count must stay at least two below
  // max_amount; otherwise each piece's duration needs room for one.
  if( d1 == d - d1 )
  {
    if( !(r1->count < r1->max_amount - 1) )
      return;
  }
  else if( !(r1->count < r1->max_amount && r2->count < r2->max_amount) )
    return;
  MArrayAddLast(sa->split_suggestions,
    ZorSplitPairMake(sa->free_split_suggestions, d, d1));
}

/* merging meets of durations d1 and d2 into one of d1 + d2 */
static void ZorSplitAnalyserTryMerge(ZOR_SPLIT_ANALYSER sa, int d1, int d2)
{
  // Merging lowers the total by one, so meet_count must exceed min_total, and the merged duration
  // needs room below its max_amount; d1 + d2 must not exceed the event's duration.
  ZOR_SPLIT_DURN r1 = ZorSplitDurn(sa, d1), r2 = ZorSplitDurn(sa, d2),
                 rm = ZorSplitDurn(sa, d1 + d2);
  if( sa->min_total >= sa->meet_count || rm->count >= rm->max_amount )
    return;
  // Equal durations remove two meets of duration d1, so its count must exceed min_amount by at
  // least two.
  if( d1 == d2 )
  {
    if( !(r1->count > r1->min_amount + 1) )
      return;
  }
  else if( !(r1->count > r1->min_amount && r2->count > r2->min_amount) )
    return;
  MArrayAddLast(sa->merge_suggestions,
    ZorSplitPairMake(sa->free_merge_suggestions, d1, d2));
}

// Rebuilds every limit, count and suggestion for event e of soln, recycling the records of the
// previous analysis. Suggestions come from each duration whose count lies outside its limits and
// from a total count outside min_total and max_total.
void ZorSplitAnalyserAnalyse(ZOR_SPLIT_ANALYSER sa, ZOR_SOLN soln, ZOR_EVENT e)
{
  ZOR_SPLIT_DURN rd;
  ZOR_MONITOR m;
  ZOR_MEET meet;
  int D, d, d1, d2, e2, g, k, i, min_durn, max_durn, min_amount, max_amount,
    durn, minimum, maximum, meet_count;

  /* the previous analysis goes to the free lists */
  MArrayAppend(sa->free_split_suggestions, sa->split_suggestions);
  MArrayClear(sa->split_suggestions);
  MArrayAppend(sa->free_merge_suggestions, sa->merge_suggestions);
  MArrayClear(sa->merge_suggestions);
  MArrayAppend(sa->free_durations, sa->durations);
  MArrayClear(sa->durations);
  sa->soln = soln;
  sa->event = e;
  D = ZorEventDuration(e);
  // Every duration from 1 to D gets a record reset to no limits and no meets.
  for( d = 1; d <= D; d++ )
  {
    if( MArraySize(sa->free_durations) > 0 )
      rd = MArrayRemoveLast(sa->free_durations);
    else
    {
      rd = (ZOR_SPLIT_DURN) malloc(sizeof(struct zor_split_durn_rec));
      MAssert(rd != NULL, "ZorSplitAnalyserAnalyse: out of memory");
    }
    rd->duration = d;
    rd->min_amount = 0;
    rd->max_amount = INT_MAX;
    rd->count = 0;
    MArrayAddLast(sa->durations, rd);
  }
  // Since every counted meet lasts at least 1, D meets are the most the event can hold.
  sa->min_total = 1;
  sa->max_total = D;

  /* the limits of the monitors that carry weight */
  for( i = 0; i < ZorSolnEventMonitorCount(soln, e); i++ )
  {
    m = ZorSolnEventMonitor(soln, e, i);
    switch( ZorMonitorTag(m) )
    {
      case ZOR_SPLIT_EVENTS_MONITOR_TAG:

        // Monitors of constraints without positive combined weight are ignored.
        if( ZorConstraintCombinedWeight(ZorMonitorConstraint(m)) <= 0 )
          break;
        ZorSplitEventsMonitorLimits((ZOR_SPLIT_EVENTS_MONITOR) m, &min_durn,
          &max_durn, &min_amount, &max_amount);
        // Durations outside the monitor's range may not be used at all.
        for( d = 1; d <= D; d++ )
          if( d < min_durn || d > max_durn )
            ZorSplitDurn(sa, d)->max_amount = 0;
        // Several monitors combine into the tightest bounds: the largest minimum and the smallest
        // maximum.
        if( min_amount > sa->min_total )
          sa->min_total = min_amount;
        if( max_amount < sa->max_total )
          sa->max_total = max_amount;
        break;

      case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:

        if( ZorConstraintCombinedWeight(ZorMonitorConstraint(m)) <= 0 )
          break;
        ZorDistributeEventsMonitorLimits(
          (ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR) m, &durn, &minimum, &maximum,
          &meet_count);
        // A distribute monitor for a duration outside 1 to D is ignored.
        if( durn >= 1 && durn <= D )
        {
          rd = ZorSplitDurn(sa, durn);
          if( minimum > rd->min_amount )
            rd->min_amount = minimum;
          if( maximum < rd->max_amount )
            rd->max_amount = maximum;
        }
        break;

      default:

        break;
    }
  }

  /* the event's meets by duration */
  sa->meet_count = ZorEventMeetCount(soln, e);
  for( i = 0; i < sa->meet_count; i++ )
  {
    meet = ZorEventMeet(soln, e, i);
    d = ZorMeetDuration(meet);
    // Meets outside 1 to D are counted in meet_count but under no duration.
    if( d >= 1 && d <= D )
      ZorSplitDurn(sa, d)->count++;
  }

  /* too few or too many meets of one duration */
  for( d = 1; d <= D; d++ )
  {
    rd = ZorSplitDurn(sa, d);
    // Too few meets of duration d: split a longer meet e2 into d and e2 - d, or merge two meets
    // whose durations sum to d; d = 2 with D = 4 tries splits (3, 2) and (4, 2) and merge (1, 1).
    if( rd->count < rd->min_amount )
    {
      for( e2 = d + 1; e2 <= D; e2++ )
        ZorSplitAnalyserTrySplit(sa, e2, d);
      for( g = 1; g <= d - 1; g++ )
        ZorSplitAnalyserTryMerge(sa, g, d - g);
    }
    // Too many meets of duration d: split one into k and d - k, or merge it with a meet of g - d
    // into one of g.
    if( rd->max_amount < rd->count )
    {
      for( k = 1; k <= d - 1; k++ )
        ZorSplitAnalyserTrySplit(sa, d, k);
      for( g = d + 1; g <= D; g++ )
        ZorSplitAnalyserTryMerge(sa, d, g - d);
    }
  }

  /* too few or too many meets in all */
  if( sa->meet_count < sa->min_total )
    for( d = 2; d <= D; d++ )
      if( ZorSplitDurn(sa, d)->min_amount < ZorSplitDurn(sa, d)->count )
        for( k = 1; k <= d - 1; k++ )
          ZorSplitAnalyserTrySplit(sa, d, k);
  // For too few meets in all, only durations holding more meets than their minimum are split; for
  // too many, every pair d1 <= d2 with d1 + d2 at most D is tried as a merge.
  if( sa->meet_count > sa->max_total )
    for( d1 = 1; d1 <= D - 1; d1++ )
      for( d2 = d1; d2 <= D - d1; d2++ )
        ZorSplitAnalyserTryMerge(sa, d1, d2);

  // Repeats arise when several checks suggest the same pair; they go to the free lists.
  ZorSplitPairsUniqSort(sa->split_suggestions, sa->free_split_suggestions);
  ZorSplitPairsUniqSort(sa->merge_suggestions, sa->free_merge_suggestions);
}

// Suggestions stay until the next ZorSplitAnalyserAnalyse.
int ZorSplitAnalyserSplitSuggestionCount(ZOR_SPLIT_ANALYSER sa)
{
  return MArraySize(sa->split_suggestions);
}

// i must be below ZorSplitAnalyserSplitSuggestionCount; the meet to split has duration
// *merged_durn, its first piece *split1_durn and its second the rest.
void ZorSplitAnalyserSplitSuggestion(ZOR_SPLIT_ANALYSER sa, int i,
  int *merged_durn, int *split1_durn)
{
  ZOR_SPLIT_PAIR p = MArrayGet(sa->split_suggestions, i);
  *merged_durn = p->first;
  *split1_durn = p->second;
}

int ZorSplitAnalyserMergeSuggestionCount(ZOR_SPLIT_ANALYSER sa)
{
  return MArraySize(sa->merge_suggestions);
}

// i must be below ZorSplitAnalyserMergeSuggestionCount; the outputs are the durations of the two
// meets to merge.
void ZorSplitAnalyserMergeSuggestion(ZOR_SPLIT_ANALYSER sa, int i,
  int *split1_durn, int *split2_durn)
{
  ZOR_SPLIT_PAIR p = MArrayGet(sa->merge_suggestions, i);
  *split1_durn = p->first;
  *split2_durn = p->second;
}

// Prints the event's meets and every suggestion, the second split piece computed as the merged
// duration minus the first.
void ZorSplitAnalyserDebug(ZOR_SPLIT_ANALYSER sa, int verbosity, int indent,
  FILE *fp)
{
  ZOR_SPLIT_PAIR p;
  int i;
  if( verbosity < 1 || indent < 0 )
    return;
  if( sa->event == NULL )
  {
    fprintf(fp, "%*s[ SplitAnalyser(no event) ]\n", indent, "");
    return;
  }
  fprintf(fp, "%*s[ SplitAnalyser(%s)\n", indent, "",
    ZorEventName(sa->event) != NULL ? ZorEventName(sa->event) : "-");
  for( i = 0; i < ZorEventMeetCount(sa->soln, sa->event); i++ )
    ZorMeetDebug(ZorEventMeet(sa->soln, sa->event, i), 2, indent + 2, fp);
  MArrayForEach(sa->split_suggestions, p, i)
    fprintf(fp, "%*s  Split(%d -> %d + %d)\n", indent, "", p->first, p->second,
      p->first - p->second);
  MArrayForEach(sa->merge_suggestions, p, i)
    fprintf(fp, "%*s  Merge(%d + %d -> %d)\n", indent, "", p->first, p->second,
      p->first + p->second);
  fprintf(fp, "%*s]\n", indent, "");
}

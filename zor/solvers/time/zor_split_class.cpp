/*
 * zor_split_class.cpp - split classes: sets of events split into meets
 * alike, with the limits the granted split jobs place on that split, and
 * the classes whose meets will lie inside theirs.
 *
 * Every change is made inside a trial.  TryBegin saves the state of the
 * class and of each ancestor not yet in the trial; the trial steps narrow
 * limits or rearrange the tree; TryAlive looks for a partition of each
 * class's duration that meets all its limits, from the changed class up
 * to the root; TryEnd keeps the change or restores the saved state.
 *
 * Split layers change hands within trials.  A layer made during a trial
 * is released when that trial fails; a layer emptied during a trial, or
 * absorbed into another by a merge, is released when the trial succeeds
 * (a failed trial finds it in its old list again).  Outside trials an
 * emptied layer is released at once.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zor/zor.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

// Holds one split class as a node in a tree: its events and leader, its duration, limits on how
// many parts its duration may be cut into and how many of each size, per-size time domains, the
// partitions it must pack into, and one split layer per resource that gathers the child classes on
// that resource. ZorSplitClassMake builds a leaf from a single event, or the root from the cycle
// meets when no event is given. Trial steps narrow limits or move classes between parents, and
// ZorSplitClassAlive then searches depth first for a partition of the duration that meets every
// limit, storing it as the min partition and reporting the change to the parent's layers. After
// the search, ZorSplitClassFinalize walks the tree from the root, splits each event's meets as the
// min partition says, and builds one node per event with its parent node and meet bounds.
struct zor_split_class_rec {
  // Used only to reach the solution and its instance.
  ZOR_SPLIT_FOREST forest;
  // Used only in debug output.
  int number;
  // NULL for the root and for a class detached from its parent.
  ZOR_SPLIT_CLASS parent;
  MArray(ZOR_SPLIT_CLASS) children;
  // One layer per resource: every path that adds a layer first checks
  // ZorSplitClassContainsResource, so a resource never gets a second layer here.
  MArray(ZOR_SPLIT_LAYER) layers;
  MArray(ZOR_EVENT) events;
  // NULL for the root; a merge sets it to NULL when two events must both lead, which makes
  // ZorSplitClassAlive fail.
  ZOR_EVENT leader;
  int duration;
  // Bounds on the number of parts in the partition; the search prunes on max_total and checks
  // min_total at the end.
  int min_total;
  int max_total;
  MArray(int) min_amount; /* entry i - 1 for duration i */
  // Same indexing as min_amount: entry i - 1 bounds the number of parts of size i.
  MArray(int) max_amount;
  // Each entry is a partition the class's partition must pack into; equal partitions are stored
  // once.
  MArray(ZOR_PARTITION) packable_into; /* not owned */
  // Owned; a leaf starts with one part covering its whole duration, the root with the cycle meet
  // durations, and ZorSplitClassAlive overwrites it in place with each partition it finds.
  ZOR_PARTITION min_partition;
  // Entry i - 1 is the time group allowed for parts of size i; all start as the full time group
  // and are only ever intersected.
  MArray(ZOR_TIME_GROUP) domains;

  /* the open trial */
  bool in_trial;
  // The saved_ fields are copies taken by ZorSplitClassTryBegin and put back by
  // ZorSplitClassTryEnd when the trial fails.
  ZOR_SPLIT_CLASS saved_parent;
  MArray(ZOR_SPLIT_CLASS) saved_children;
  MArray(ZOR_SPLIT_LAYER) saved_layers;
  MArray(ZOR_EVENT) saved_events;
  ZOR_EVENT saved_leader;
  int saved_min_total;
  int saved_max_total;
  MArray(int) saved_min_amount;
  MArray(int) saved_max_amount;
  MArray(ZOR_PARTITION) saved_packable_into;
  // An owned copy while a trial is open, NULL otherwise; the free routine tests for NULL.
  ZOR_PARTITION saved_min_partition;
  MArray(ZOR_TIME_GROUP) saved_domains;
  // Layers that left this class's list during the trial; freed only if it succeeds, since a failed
  // trial puts them back in the restored list.
  MArray(ZOR_SPLIT_LAYER) release_on_success;
  // Layers made during the trial; freed only if it fails, since they are absent from the restored
  // list.
  MArray(ZOR_SPLIT_LAYER) release_on_failure;

  /* the partition search */
  ZOR_PARTITION working;
  // Holds at most one partition: the search returns as soon as this array is non-empty.
  MArray(ZOR_PARTITION) generated;
};

/* ==== Making and freeing ================================================= */

ZOR_SPLIT_CLASS ZorSplitClassMake(ZOR_SPLIT_FOREST forest, int number,
  ZOR_EVENT e)
{
  ZOR_SPLIT_CLASS res;
  ZOR_SOLN soln;
  ZOR_INSTANCE ins;
  ZOR_MEET meet;
  int i, sum;
  // calloc zeroes every field, so the fields not set below start as NULL, zero or false.
  res = (ZOR_SPLIT_CLASS) calloc(1, sizeof(struct zor_split_class_rec));
  MAssert(res != NULL, "ZorSplitClassMake: out of memory");
  soln = ZorSplitForestSoln(forest);
  ins = ZorSolnInstance(soln);
  res->forest = forest;
  res->number = number;
  res->parent = NULL;
  MArrayInit(res->children);
  MArrayInit(res->layers);
  MArrayInit(res->events);
  MArrayInit(res->min_amount);
  MArrayInit(res->max_amount);
  MArrayInit(res->packable_into);
  MArrayInit(res->domains);
  MArrayInit(res->saved_children);
  MArrayInit(res->saved_layers);
  MArrayInit(res->saved_events);
  MArrayInit(res->saved_min_amount);
  MArrayInit(res->saved_max_amount);
  MArrayInit(res->saved_packable_into);
  MArrayInit(res->saved_domains);
  MArrayInit(res->release_on_success);
  MArrayInit(res->release_on_failure);
  MArrayInit(res->generated);
  res->working = ZorPartitionMake();
  res->saved_min_partition = NULL;
  res->in_trial = false;
  if( e != NULL )
  {
    MArrayAddLast(res->events, e);
    res->leader = e;
    res->duration = ZorEventDuration(e);
    // A leaf may keep its event whole (one part) or cut it into as many as duration parts of size
    // 1.
    res->min_total = 1;
    res->max_total = res->duration;
    for( i = 1; i <= res->duration; i++ )
    {
      MArrayAddLast(res->min_amount, 0);
      // At most duration / i parts of size i fit; for duration 5, size 2 allows 2 parts and size 3
      // allows 1.
      MArrayAddLast(res->max_amount, res->duration / i);
    }
    res->min_partition = ZorPartitionUnitary(res->duration);
  }
  else
  {
    /* the root: the cycle meets, up to the time count */
    res->min_partition = ZorPartitionMake();
    // Cycle meets are collected until their durations reach the instance's time count; the last
    // one added may take the sum past it.
    sum = 0;
    for( i = 0; i < ZorSolnMeetCount(soln) && sum < ZorInstanceTimeCount(ins);
         i++ )
    {
      meet = ZorSolnMeet(soln, i);
      if( ZorMeetIsCycleMeet(meet) )
      {
        ZorPartitionAdd(res->min_partition, ZorMeetDuration(meet));
        sum += ZorMeetDuration(meet);
      }
    }
    res->leader = NULL;
    // The root's duration is the total of the cycle meets taken, not the instance's time count.
    res->duration = ZorPartitionSize(res->min_partition);
    res->min_total = res->max_total = ZorPartitionParts(res->min_partition);
    for( i = 1; i <= res->duration; i++ )
    {
      // Min and max are both the count of cycle meets of each size, so the root's partition is
      // pinned: with cycle meets 5, 5, 5 the duration is 15 and size 5 needs exactly 3 parts.
      MArrayAddLast(res->min_amount,
        ZorPartitionPartsWithSize(res->min_partition, i));
      MArrayAddLast(res->max_amount,
        ZorPartitionPartsWithSize(res->min_partition, i));
    }
  }
  // Runs for the leaf and the root alike, giving one full domain per possible part size.
  for( i = 1; i <= res->duration; i++ )
    MArrayAddLast(res->domains, ZorInstanceFullTimeGroup(ins));
  return res;
}

static void ZorSplitClassFreeGenerated(ZOR_SPLIT_CLASS sc)
{
  int i;
  for( i = 0; i < MArraySize(sc->generated); i++ )
    ZorPartitionFree(MArrayGet(sc->generated, i));
  // The generated partitions are owned, so they are freed before the array is emptied.
  MArrayClear(sc->generated);
}

void ZorSplitClassFree(ZOR_SPLIT_CLASS sc, bool recursive)
{
  int i;
  // With recursive false the children are left alive, for callers that still hold them.
  if( recursive )
    for( i = 0; i < MArraySize(sc->children); i++ )
      ZorSplitClassFree(MArrayGet(sc->children, i), true);
  MArrayFree(sc->children);
  MArrayFree(sc->layers);
  MArrayFree(sc->events);
  MArrayFree(sc->min_amount);
  MArrayFree(sc->max_amount);
  MArrayFree(sc->packable_into);
  MArrayFree(sc->domains);
  MArrayFree(sc->saved_children);
  MArrayFree(sc->saved_layers);
  MArrayFree(sc->saved_events);
  MArrayFree(sc->saved_min_amount);
  MArrayFree(sc->saved_max_amount);
  MArrayFree(sc->saved_packable_into);
  MArrayFree(sc->saved_domains);
  MArrayFree(sc->release_on_success);
  MArrayFree(sc->release_on_failure);
  ZorPartitionFree(sc->min_partition);
  if( sc->saved_min_partition != NULL )
    ZorPartitionFree(sc->saved_min_partition);
  ZorPartitionFree(sc->working);
  ZorSplitClassFreeGenerated(sc);
  MArrayFree(sc->generated);
  free(sc);
}

/* ==== Readers ============================================================ */

ZOR_SPLIT_CLASS ZorSplitClassParentClass(ZOR_SPLIT_CLASS sc)
{
  return sc->parent;
}
int ZorSplitClassChildClassCount(ZOR_SPLIT_CLASS sc)
{
  return MArraySize(sc->children);
}
ZOR_SPLIT_CLASS ZorSplitClassChildClass(ZOR_SPLIT_CLASS sc, int i)
{
  return MArrayGet(sc->children, i);
}
int ZorSplitClassEventCount(ZOR_SPLIT_CLASS sc)
{
  return MArraySize(sc->events);
}
ZOR_EVENT ZorSplitClassEvent(ZOR_SPLIT_CLASS sc, int i)
{
  return MArrayGet(sc->events, i);
}
ZOR_EVENT ZorSplitClassLeader(ZOR_SPLIT_CLASS sc)
{
  return sc->leader;
}
int ZorSplitClassDuration(ZOR_SPLIT_CLASS sc)
{
  return sc->duration;
}
int ZorSplitClassMinTotalAmount(ZOR_SPLIT_CLASS sc)
{
  return sc->min_total;
}
int ZorSplitClassMaxTotalAmount(ZOR_SPLIT_CLASS sc)
{
  return sc->max_total;
}
// durn runs from 1 to the duration; the arrays are stored from index 0.
int ZorSplitClassMinAmount(ZOR_SPLIT_CLASS sc, int durn)
{
  return MArrayGet(sc->min_amount, durn - 1);
}
int ZorSplitClassMaxAmount(ZOR_SPLIT_CLASS sc, int durn)
{
  return MArrayGet(sc->max_amount, durn - 1);
}
ZOR_TIME_GROUP ZorSplitClassDomain(ZOR_SPLIT_CLASS sc, int durn)
{
  return MArrayGet(sc->domains, durn - 1);
}
ZOR_PARTITION ZorSplitClassMinPartition(ZOR_SPLIT_CLASS sc)
{
  return sc->min_partition;
}
int ZorSplitClassSplitLayerCount(ZOR_SPLIT_CLASS sc)
{
  return MArraySize(sc->layers);
}
ZOR_SPLIT_LAYER ZorSplitClassSplitLayer(ZOR_SPLIT_CLASS sc, int i)
{
  return MArrayGet(sc->layers, i);
}
bool ZorSplitClassInTrial(ZOR_SPLIT_CLASS sc)
{
  return sc->in_trial;
}

// Linear scan of the layers; pos is the layer's index when found and -1 otherwise.
bool ZorSplitClassContainsResource(ZOR_SPLIT_CLASS sc, ZOR_RESOURCE r, int *pos)
{
  int i;
  for( i = 0; i < MArraySize(sc->layers); i++ )
    if( ZorSplitLayerResource(MArrayGet(sc->layers, i)) == r )
    {
      *pos = i;
      return true;
    }
  *pos = -1;
  return false;
}

bool ZorSplitClassContainsEvent(ZOR_SPLIT_CLASS sc, ZOR_EVENT e)
{
  int pos;
  return MArrayContains(sc->events, e, &pos);
}

// Walks up from sc through parents, so a class counts as its own ancestor.
bool ZorSplitClassAncestor(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS other)
{
  for( ; sc != NULL; sc = sc->parent )
    if( sc == other )
      return true;
  return false;
}

/* ==== Layers changing hands ============================================== */

void ZorSplitClassNoteLayerMade(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_LAYER sl)
{
  // A layer made inside a trial is put into its own trial so the later ZorSplitLayerTryEnd on this
  // class's layers pairs with it; outside a trial nothing is recorded.
  if( sc->in_trial )
  {
    ZorSplitLayerTryBegin(sl);
    MArrayAddLast(sc->release_on_failure, sl);
  }
}

/* sl has left sc's list: released now, or when sc's trial succeeds */
static void ZorSplitClassReleaseLayer(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_LAYER sl)
{
  if( sc->in_trial )
    MArrayAddLast(sc->release_on_success, sl);
  else
    ZorSplitLayerFree(sl);
}

/* ==== Tree operations ==================================================== */

void ZorSplitClassAddChildClass(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child)
{
  int i;
  // A child must be detached before it is attached, so it is never under two parents.
  MAssert(child->parent == NULL, "ZorSplitClassAddChildClass internal error");
  MArrayAddLast(sc->children, child);
  child->parent = sc;
  // Each resource of the child is registered in this class's layers, which in turn registers this
  // class with its own parent wherever a layer is new.
  for( i = 0; i < MArraySize(child->layers); i++ )
    ZorSplitClassAddChildToResource(sc, child,
      ZorSplitLayerResource(MArrayGet(child->layers, i)));
}

void ZorSplitClassDeleteChildClass(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child)
{
  int i;
  MAssert(child->parent == sc, "ZorSplitClassDeleteChildClass internal error");
  MAssert(MArrayRemove(sc->children, child),
    "ZorSplitClassDeleteChildClass internal error 2");
  child->parent = NULL;
  // Reverses the registration made by ZorSplitClassAddChildClass, so layers left empty are dropped
  // here and in ancestors.
  for( i = 0; i < MArraySize(child->layers); i++ )
    ZorSplitClassDeleteChildFromResource(sc, child,
      ZorSplitLayerResource(MArrayGet(child->layers, i)));
}

void ZorSplitClassAddChildToResource(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child,
  ZOR_RESOURCE r)
{
  ZOR_SPLIT_LAYER sl;
  int pos;
  // When this class already has a layer for r, the child joins it and nothing further up changes.
  if( ZorSplitClassContainsResource(sc, r, &pos) )
  {
    ZorSplitLayerAddSplitClass(MArrayGet(sc->layers, pos), child);
    return;
  }
  // A layer made to gather children starts with an empty partition, unlike the unitary one
  // ZorSplitClassTryAddToResource gives a class's own layer.
  sl = ZorSplitLayerMake(r, ZorPartitionMake());
  MArrayAddLast(sc->layers, sl);
  // Recorded before the child is added so a failed trial frees the layer.
  ZorSplitClassNoteLayerMade(sc, sl);
  ZorSplitLayerAddSplitClass(sl, child);
  // A new resource here is new to the parent's view too, so the registration repeats upward until
  // an ancestor already has a layer for r.
  if( sc->parent != NULL )
    ZorSplitClassAddChildToResource(sc->parent, sc, r);
}

void ZorSplitClassDeleteChildFromResource(ZOR_SPLIT_CLASS sc,
  ZOR_SPLIT_CLASS child, ZOR_RESOURCE r)
{
  ZOR_SPLIT_LAYER sl;
  int pos;
  MAssert(ZorSplitClassContainsResource(sc, r, &pos),
    "ZorSplitClassDeleteChildFromLayer internal error");
  sl = MArrayGet(sc->layers, pos);
  ZorSplitLayerDeleteSplitClass(sl, child);
  // Removing the last class empties the layer; it is dropped, and this class is removed from its
  // parent's layer for r, which may cascade to the root.
  if( ZorSplitLayerSplitClassCount(sl) == 0 )
  {
    MArrayDeleteAndShift(sc->layers, pos);
    ZorSplitClassReleaseLayer(sc, sl);
    if( sc->parent != NULL )
      ZorSplitClassDeleteChildFromResource(sc->parent, sc, r);
  }
}

/* ==== The trial protocol ================================================= */

void ZorSplitClassTryBegin(ZOR_SPLIT_CLASS sc)
{
  int i;
  // Saves this class and then each ancestor, stopping at the first class already in the trial,
  // whose saved state must not be overwritten.
  for( ; sc != NULL && !sc->in_trial; sc = sc->parent )
  {
    sc->saved_parent = sc->parent;
    MArrayClear(sc->saved_children);
    MArrayAppend(sc->saved_children, sc->children);
    MArrayClear(sc->saved_layers);
    MArrayAppend(sc->saved_layers, sc->layers);
    MArrayClear(sc->saved_events);
    MArrayAppend(sc->saved_events, sc->events);
    sc->saved_leader = sc->leader;
    sc->saved_min_total = sc->min_total;
    sc->saved_max_total = sc->max_total;
    MArrayClear(sc->saved_min_amount);
    MArrayAppend(sc->saved_min_amount, sc->min_amount);
    MArrayClear(sc->saved_max_amount);
    MArrayAppend(sc->saved_max_amount, sc->max_amount);
    MArrayClear(sc->saved_packable_into);
    MArrayAppend(sc->saved_packable_into, sc->packable_into);
    // A copy is needed because ZorSplitClassAlive changes min_partition in place.
    sc->saved_min_partition = ZorPartitionCopy(sc->min_partition);
    MArrayClear(sc->saved_domains);
    MArrayAppend(sc->saved_domains, sc->domains);
    MArrayClear(sc->release_on_success);
    MArrayClear(sc->release_on_failure);
    sc->in_trial = true;
    // Every layer in the list enters the trial with its class.
    for( i = 0; i < MArraySize(sc->layers); i++ )
      ZorSplitLayerTryBegin(MArrayGet(sc->layers, i));
  }
}

void ZorSplitClassTryEnd(ZOR_SPLIT_CLASS sc, bool success)
{
  int i;
  // A class outside any trial ends the call, which also stops the upward walk at the first such
  // ancestor.
  if( !sc->in_trial )
    return;
  if( success )
  {
    // Layers that left the list are no longer reachable from it, so they are freed now.
    for( i = 0; i < MArraySize(sc->release_on_success); i++ )
      ZorSplitLayerFree(MArrayGet(sc->release_on_success, i));
    ZorPartitionFree(sc->saved_min_partition);
  }
  else
  {
    for( i = 0; i < MArraySize(sc->release_on_failure); i++ )
      ZorSplitLayerFree(MArrayGet(sc->release_on_failure, i));
    // On failure every saved field is put back, and layers made during the trial are freed because
    // the restored list does not hold them.
    sc->parent = sc->saved_parent;
    MArrayClear(sc->children);
    MArrayAppend(sc->children, sc->saved_children);
    /* a child handed over by a failed merge comes back */
    for( i = 0; i < MArraySize(sc->children); i++ )
      MArrayGet(sc->children, i)->parent = sc;
    MArrayClear(sc->layers);
    MArrayAppend(sc->layers, sc->saved_layers);
    MArrayClear(sc->events);
    MArrayAppend(sc->events, sc->saved_events);
    sc->leader = sc->saved_leader;
    sc->min_total = sc->saved_min_total;
    sc->max_total = sc->saved_max_total;
    MArrayClear(sc->min_amount);
    MArrayAppend(sc->min_amount, sc->saved_min_amount);
    MArrayClear(sc->max_amount);
    MArrayAppend(sc->max_amount, sc->saved_max_amount);
    MArrayClear(sc->packable_into);
    MArrayAppend(sc->packable_into, sc->saved_packable_into);
    // The working min partition is dropped and the saved copy becomes the current one;
    // saved_min_partition is then set to NULL in both branches.
    ZorPartitionFree(sc->min_partition);
    sc->min_partition = sc->saved_min_partition;
    MArrayClear(sc->domains);
    MArrayAppend(sc->domains, sc->saved_domains);
  }
  sc->saved_min_partition = NULL;
  MArrayClear(sc->release_on_success);
  MArrayClear(sc->release_on_failure);
  sc->in_trial = false;
  // Ends the trial on the list as it now stands: the restored list after a failure, the current
  // one after success.
  for( i = 0; i < MArraySize(sc->layers); i++ )
    ZorSplitLayerTryEnd(MArrayGet(sc->layers, i), success);
  // Uses the parent as restored, so after a failed merge the walk follows the class's old parent.
  if( sc->parent != NULL )
    ZorSplitClassTryEnd(sc->parent, success);
}

/* ZorPartitionBinPack, settling the common easy cases at once: nothing
   to pack, too much to pack, an item larger than every bin, and items
   of size 1 only (which pack whenever their total fits) */
static bool ZorSplitPacks(ZOR_PARTITION items, ZOR_PARTITION bins)
{
  if( ZorPartitionIsEmpty(items) )
    return true;
  if( ZorPartitionSize(items) > ZorPartitionSize(bins) ||
    ZorPartitionMax(items) > ZorPartitionMax(bins) )
    return false;
  if( ZorPartitionMax(items) == 1 )
    return true;
  return ZorPartitionBinPack(items, bins);
}

/* true when the working partition passes every packing test of sc */
static bool ZorSplitClassPackingTestsPass(ZOR_SPLIT_CLASS sc)
{
  int i;
  // The working partition must pack into every packable_into partition.
  for( i = 0; i < MArraySize(sc->packable_into); i++ )
    if( !ZorSplitPacks(sc->working, MArrayGet(sc->packable_into, i)) )
      return false;
  // Each layer's min partition and each child's min partition must pack into the working
  // partition, since their meets lie inside this class's parts.
  for( i = 0; i < MArraySize(sc->layers); i++ )
    if( !ZorSplitPacks(ZorSplitLayerMinPartition(MArrayGet(sc->layers, i)),
          sc->working) )
      return false;
  for( i = 0; i < MArraySize(sc->children); i++ )
    if( !ZorSplitPacks(MArrayGet(sc->children, i)->min_partition, sc->working) )
      return false;
  return true;
}

/* Depth first over the number of parts of each size, largest sizes
   first and fewest additional parts first; keeps the first partition
   that passes every test. */
static void ZorSplitClassGenPartitions(ZOR_SPLIT_CLASS sc, int index, int size,
  int parts)
{
  // index is the part size being decided, counting down from the duration to 1; size and parts are
  // the total and count of the working partition so far.
  int lo, hi, x, k;
  // Prunes once a partition is kept, once the total passes the duration, or once there are more
  // parts than max_total.
  if( MArraySize(sc->generated) > 0 || size > sc->duration ||
    parts > sc->max_total )
    return;
  if( index > 0 )
  {
    // The working partition already holds min_amount parts of this size, so x counts only the
    // extra parts, from 0 up to hi - lo.
    lo = MArrayGet(sc->min_amount, index - 1);
    hi = MArrayGet(sc->max_amount, index - 1);
    if( lo > hi )
      return;
    // With no limits and duration 4, sizes 4, 3 and 2 each take x = 0 first, so size 1 tries x = 0
    // to 4 and {1,1,1,1} is the first partition tested.
    for( x = 0; x <= hi - lo; x++ )
    {
      // Adds x parts, searches the smaller sizes, then takes the same parts away so working is
      // unchanged on return.
      for( k = 0; k < x; k++ )
        ZorPartitionAdd(sc->working, index);
      ZorSplitClassGenPartitions(sc, index - 1, size + x * index, parts + x);
      for( k = 0; k < x; k++ )
        ZorPartitionSub(sc->working, index);
      // A larger x only adds more, so once the total passes the duration no later x can succeed.
      if( MArraySize(sc->generated) > 0 || size + x * index > sc->duration )
        break;
    }
  }
  else if( parts >= sc->min_total && size == sc->duration &&
    ZorSplitClassPackingTestsPass(sc) )
    MArrayAddLast(sc->generated, ZorPartitionCopy(sc->working));
}

/* true when sc admits some partition; on success the min partition is
   that partition and the parent's layers hold it */
static bool ZorSplitClassAlive(ZOR_SPLIT_CLASS sc)
{
  int i, j, sum_min, sum_max, s0, c0;
  ZOR_PARTITION gen;
  ZOR_SPLIT_LAYER sl;
  int D = sc->duration;
  // A class with events needs a leader; a merge leaves it NULL when two events both must lead.
  if( MArraySize(sc->events) > 0 && sc->leader == NULL )
    return false;
  // Quick rejections before any search: contradictory total limits, or more required parts than
  // units of duration.
  if( sc->max_total < sc->min_total || D < sc->min_total )
    return false;
  sum_min = sum_max = 0;
  for( i = 1; i <= D; i++ )
  {
    if( MArrayGet(sc->min_amount, i - 1) > MArrayGet(sc->max_amount, i - 1) )
      return false;
    sum_min += MArrayGet(sc->min_amount, i - 1);
    sum_max += MArrayGet(sc->max_amount, i - 1);
  }
  // The minimum counts must fit within max_total and the duration, and the maximum counts must be
  // able to reach min_total.
  if( sc->max_total < sum_min || D < sum_min || sum_max < sc->min_total )
    return false;
  ZorPartitionClear(sc->working);
  s0 = c0 = 0;
  // Seeds the working partition with the required parts of each size; s0 is their total and c0
  // their count, the starting point of the search.
  for( i = 1; i <= D; i++ )
    for( j = 0; j < MArrayGet(sc->min_amount, i - 1); j++ )
    {
      ZorPartitionAdd(sc->working, i);
      s0 += i;
      c0++;
    }
  // Drops any partition kept by an earlier call, so the search's check for a kept partition starts
  // false.
  ZorSplitClassFreeGenerated(sc);
  ZorSplitClassGenPartitions(sc, D, s0, c0);
  if( MArraySize(sc->generated) == 0 )
    return false;
  gen = MArrayGet(sc->generated, 0);
  // When the partition found differs, each parent layer holding this class is told the old and the
  // new partition before min_partition is overwritten, since the old one is passed in.
  if( !ZorPartitionEqual(gen, sc->min_partition) )
  {
    if( sc->parent != NULL )
      for( i = 0; i < MArraySize(sc->parent->layers); i++ )
      {
        sl = MArrayGet(sc->parent->layers, i);
        if( ZorSplitLayerContainsSplitClass(sl, sc) )
          ZorSplitLayerTryMinPartitionChange(sl, sc->min_partition, gen);
      }
    ZorPartitionAssign(sc->min_partition, gen);
  }
  return true;
}

bool ZorSplitClassTryAlive(ZOR_SPLIT_CLASS sc)
{
  // Checks from sc up to the root and stops at the first class with no partition; classes below sc
  // are not rechecked.
  for( ; sc != NULL; sc = sc->parent )
    if( !ZorSplitClassAlive(sc) )
      return false;
  return true;
}

/* ==== Trial steps ======================================================== */

void ZorSplitClassTryTotalAmount(ZOR_SPLIT_CLASS sc, int min, int max)
{
  MAssert(sc->in_trial, "ZorSplitClassTryTotalAmount internal error");
  // Only narrows: with limits 1 to 5, a call with 2 and 8 leaves 2 to 5; no call widens them.
  if( min > sc->min_total )
    sc->min_total = min;
  if( max < sc->max_total )
    sc->max_total = max;
}

void ZorSplitClassTryDurnAmount(ZOR_SPLIT_CLASS sc, int durn, int min, int max)
{
  MAssert(sc->in_trial, "ZorSplitClassTryDurnAmount internal error");
  // A size outside 1 to the duration is ignored.
  if( durn > sc->duration || durn < 1 )
    return;
  if( min > MArrayGet(sc->min_amount, durn - 1) )
    MArrayPut(sc->min_amount, durn - 1, min);
  if( max < MArrayGet(sc->max_amount, durn - 1) )
    MArrayPut(sc->max_amount, durn - 1, max);
}

void ZorSplitClassTryUnsplittable(ZOR_SPLIT_CLASS sc)
{
  int i;
  MAssert(sc->in_trial, "ZorSplitClassTryUnsplittable internal error");
  // Allows exactly one part, of the whole duration: for duration 3, sizes 1 and 2 allow 0 parts
  // and size 3 exactly 1.
  ZorSplitClassTryTotalAmount(sc, 1, 1);
  for( i = 1; i < sc->duration; i++ )
    ZorSplitClassTryDurnAmount(sc, i, 0, 0);
  ZorSplitClassTryDurnAmount(sc, sc->duration, 1, 1);
}

void ZorSplitClassTryPackableInto(ZOR_SPLIT_CLASS sc, ZOR_PARTITION p)
{
  int i, mx;
  MAssert(sc->in_trial, "ZorSplitClassTryPackableInto internal error");
  // An equal partition is already stored, so nothing is added and no limit changes.
  for( i = 0; i < MArraySize(sc->packable_into); i++ )
    if( ZorPartitionEqual(MArrayGet(sc->packable_into, i), p) )
      return;
  MArrayAddLast(sc->packable_into, p);
  // No part can be larger than the largest bin, and parts of that largest size need a whole bin
  // each: for p = {3,2,2} and duration 5, sizes 4 and 5 allow 0 parts and size 3 at most 1.
  mx = ZorPartitionMax(p);
  for( i = mx + 1; i <= sc->duration; i++ )
    ZorSplitClassTryDurnAmount(sc, i, 0, 0);
  if( !ZorPartitionIsEmpty(p) )
    ZorSplitClassTryDurnAmount(sc, mx, 0, ZorPartitionPartsWithSize(p, mx));
}

void ZorSplitClassTryEventDomain(ZOR_SPLIT_CLASS sc, ZOR_TIME_GROUP tg,
  int durn)
{
  ZOR_SOLN soln = ZorSplitForestSoln(sc->forest);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_TIME_GROUP dom, res;
  int D = sc->duration;
  // Narrows the domain for durn here and in each ancestor of the same duration D, stopping at the
  // first ancestor whose duration differs.
  while( sc != NULL && durn >= 1 && durn <= D )
  {
    dom = MArrayGet(sc->domains, durn - 1);
    // The subset and disjoint cases pick an existing group without building a new one; only a
    // partial overlap builds the intersection in the solution.
    if( ZorTimeGroupSubset(tg, dom) )
      res = tg;
    else if( ZorTimeGroupSubset(dom, tg) )
      res = dom;
    else if( ZorTimeGroupDisjoint(tg, dom) )
      res = ZorInstanceEmptyTimeGroup(ins);
    else
    {
      ZorSolnTimeGroupBegin(soln);
      ZorSolnTimeGroupUnion(soln, dom);
      ZorSolnTimeGroupIntersect(soln, tg);
      res = ZorSolnTimeGroupEnd(soln);
    }
    MArrayPut(sc->domains, durn - 1, res);
    // An empty domain leaves no time for parts of that size, so none are allowed.
    if( ZorTimeGroupTimeCount(res) == 0 )
      ZorSplitClassTryDurnAmount(sc, durn, 0, 0);
    if( sc->parent != NULL && sc->parent->duration == D )
      sc = sc->parent;
    else
      sc = NULL;
  }
}

void ZorSplitClassTryAddToResource(ZOR_SPLIT_CLASS sc, ZOR_RESOURCE r)
{
  ZOR_SPLIT_LAYER sl;
  int pos;
  if( ZorSplitClassContainsResource(sc, r, &pos) )
    return;
  // The class's own layer for r starts with one part covering the class's whole duration.
  sl = ZorSplitLayerMake(r, ZorPartitionUnitary(sc->duration));
  MArrayAddLast(sc->layers, sl);
  ZorSplitClassNoteLayerMade(sc, sl);
  // The parent, and its ancestors as needed, gather this class under r.
  if( sc->parent != NULL )
    ZorSplitClassAddChildToResource(sc->parent, sc, r);
}

bool ZorSplitClassEventMustBeLeader(ZOR_SOLN soln, ZOR_EVENT e,
  ZOR_SPLIT_CLASS sc1, ZOR_SPLIT_CLASS sc2)
{
  ZOR_MEET meet, target;
  ZOR_EVENT te;
  int i;
  // Only the first assigned meet of e decides: true when its target has no event or an event
  // outside both classes; false when no meet of e is assigned.
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
  {
    meet = ZorEventMeet(soln, e, i);
    target = ZorMeetAsst(meet);
    if( target != NULL )
    {
      te = ZorMeetEvent(target);
      return te == NULL ||
        (!ZorSplitClassContainsEvent(sc1, te) &&
          !ZorSplitClassContainsEvent(sc2, te));
    }
  }
  return false;
}

void ZorSplitClassTryMerge(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS other)
{
  ZOR_SOLN soln = ZorSplitForestSoln(sc->forest);
  ZOR_SPLIT_LAYER sl;
  ZOR_RESOURCE r;
  MArray(ZOR_RESOURCE) gained;
  int i, pos;
  MAssert(sc->in_trial, "ZorSplitClassTryMerge internal error 1");
  MAssert(other->in_trial, "ZorSplitClassTryMerge internal error 2");
  MAssert(sc->duration == other->duration,
    "ZorSplitClassTryMerge internal error 3");

  /* the leader */
  if( other->leader != NULL &&
    ZorSplitClassEventMustBeLeader(soln, other->leader, sc, other) )
  {
    if( sc->leader != NULL &&
      ZorSplitClassEventMustBeLeader(soln, sc->leader, sc, other) )
      sc->leader = NULL;
    else
      sc->leader = other->leader;
  }

  /* the limits */
  ZorSplitClassTryTotalAmount(sc, other->min_total, other->max_total);
  for( i = 1; i <= sc->duration; i++ )
    ZorSplitClassTryDurnAmount(sc, i, MArrayGet(other->min_amount, i - 1),
      MArrayGet(other->max_amount, i - 1));
  for( i = 0; i < MArraySize(other->packable_into); i++ )
    ZorSplitClassTryPackableInto(sc, MArrayGet(other->packable_into, i));
  // Domain narrowing also reaches sc's ancestors of the same duration.
  for( i = 1; i <= sc->duration; i++ )
    ZorSplitClassTryEventDomain(sc, MArrayGet(other->domains, i - 1), i);

  /* other leaves its parent, and with it its ancestors' layers */
  MAssert(other->parent != NULL &&
      MArrayContains(other->parent->children, other, &pos),
    "ZorSplitClassTryMerge internal error 3");
  // Detaching other drops its resources from its ancestors' layers, releasing any layer that
  // becomes empty.
  ZorSplitClassDeleteChildClass(other->parent, other);

  /* children and events */
  for( i = 0; i < MArraySize(other->children); i++ )
  {
    // Each child is re-parented to sc; a failed trial points it back at other when other's
    // children are restored.
    MArrayAddLast(sc->children, MArrayGet(other->children, i));
    MArrayGet(other->children, i)->parent = sc;
  }
  MArrayAppend(sc->events, other->events);

  /* layers: merged into sc's layer of the same resource, else taken */
  MArrayInit(gained);
  // A layer of a resource sc already has is merged into sc's layer and queued for release on
  // success; any other layer moves to sc.
  for( i = 0; i < MArraySize(other->layers); i++ )
  {
    sl = MArrayGet(other->layers, i);
    r = ZorSplitLayerResource(sl);
    if( ZorSplitClassContainsResource(sc, r, &pos) )
    {
      ZorSplitLayerTryMerge(MArrayGet(sc->layers, pos), sl);
      MArrayAddLast(sc->release_on_success, sl);
    }
    else
    {
      MArrayAddLast(sc->layers, sl);
      MArrayAddLast(gained, r);
    }
  }
  // Resources new to sc are registered with sc's parent only after every layer has moved.
  if( sc->parent != NULL )
    for( i = 0; i < MArraySize(gained); i++ )
      ZorSplitClassAddChildToResource(sc->parent, sc, MArrayGet(gained, i));
  MArrayFree(gained);
}

void ZorSplitClassTryAssign(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS target)
{
  ZOR_SPLIT_CLASS parent = sc->parent;
  // The move happens only when the current parent has no leader, as with the root; otherwise the
  // call does nothing.
  if( parent != NULL && parent->leader == NULL )
  {
    ZorSplitClassDeleteChildClass(parent, sc);
    ZorSplitClassAddChildClass(target, sc);
  }
}

/* ==== Finalization ======================================================= */

static void ZorSplitAddEventDurationsToPartition(ZOR_SOLN soln, ZOR_EVENT e,
  ZOR_PARTITION p)
{
  int i, d;
  for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
  {
    d = ZorMeetDuration(ZorEventMeet(soln, e, i));
    // Every meet of the event must have a positive duration to be a bin.
    MAssert(d >= 1, "ZorSplitAddEventDurationsToPartition internal error");
    ZorPartitionAdd(p, d);
  }
}

/* splits e's meets as the min partition says, when it packs into them */
static void ZorSplitSplitEvent(ZOR_SOLN soln, ZOR_EVENT e,
  ZOR_PARTITION min_partition)
{
  ZOR_PARTITION bins, p;
  MArray(ZOR_PARTITION) how;
  MArray(ZOR_MEET) meets;
  ZOR_MEET m, m1, m2;
  int i, j, part;
  bins = ZorPartitionMake();
  ZorSplitAddEventDurationsToPartition(soln, e, bins);
  MArrayInit(how);
  MArrayInit(meets);
  // Each entry of how is matched to a meet by size, then consumed, so two meets of the same
  // duration take different entries.
  if( ZorPartitionBinPackAndHow(min_partition, bins, &how) )
  {
    // The meets are listed before any split, so the loop walks only the meets e had before
    // splitting.
    for( i = 0; i < ZorEventMeetCount(soln, e); i++ )
      MArrayAddLast(meets, ZorEventMeet(soln, e, i));
    for( i = 0; i < MArraySize(meets); i++ )
    {
      m = MArrayGet(meets, i);
      for( j = 0; j < MArraySize(how); j++ )
        if( ZorPartitionSize(MArrayGet(how, j)) == ZorMeetDuration(m) )
          break;
      MAssert(j < MArraySize(how), "ZorSplitSplitEvent internal error");
      p = MArrayGet(how, j);
      // Cuts the largest part off each time, continuing with m1, which keeps duration minus part:
      // a meet of 5 with {3,2} splits once at 2 and stops when one part is left.
      while( ZorPartitionParts(p) >= 2 )
      {
        part = ZorPartitionMax(p);
        ZorPartitionSub(p, part);
        MAssert(ZorMeetSplit(m, ZorMeetDuration(m) - part, false, &m1, &m2),
          "ZorSplitSplitEvent internal error");
        m = m1;
      }
      ZorPartitionFree(p);
      MArrayDeleteAndShift(how, j);
    }
  }
  // Frees any entries not consumed, including all of them when packing failed and no meet was
  // split.
  for( i = 0; i < MArraySize(how); i++ )
    ZorPartitionFree(MArrayGet(how, i));
  MArrayFree(how);
  MArrayFree(meets);
  ZorPartitionFree(bins);
}

ZOR_NODE ZorSplitClassFinalize(ZOR_SPLIT_CLASS sc, ZOR_NODE parent_node)
{
  ZOR_SOLN soln = ZorSplitForestSoln(sc->forest);
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_NODE node, leader_node, pnode;
  ZOR_MEET meet, target;
  ZOR_MEET_BOUND mb;
  ZOR_EVENT e, te;
  int i, j, sum, pos;
  bool differs;
  MArray(ZOR_NODE) nodes;
  MArray(ZOR_MEET_BOUND) bounds;

  // The root with no parent node gets a node holding the cycle meets, taken with the same stopping
  // rule as ZorSplitClassMake.
  if( sc->parent == NULL && parent_node == NULL )
  {
    MAssert(MArraySize(sc->events) == 0, "ZorLayerTreeMake internal error 1");
    MAssert(sc->leader == NULL, "ZorLayerTreeMake internal error 2");
    node = ZorNodeMake(soln);
    sum = 0;
    for( i = 0; i < ZorSolnMeetCount(soln) && sum < ZorInstanceTimeCount(ins);
         i++ )
    {
      meet = ZorSolnMeet(soln, i);
      if( ZorMeetIsCycleMeet(meet) )
      {
        MAssert(ZorNodeAddMeet(node, meet),
          "ZorLayerTreeMake internal error 3");
        sum += ZorMeetDuration(meet);
      }
    }
    leader_node = node;
  }
  else
  {
    MAssert(MArraySize(sc->events) > 0, "ZorLayerTreeMake internal error 4");
    MAssert(sc->leader != NULL, "ZorLayerTreeMake internal error 5");
    MArrayInit(nodes);
    MArrayInit(bounds);
    // For each event the meets are split first, then a meet bound is made only when some size's
    // domain is not the full time group.
    for( i = 0; i < MArraySize(sc->events); i++ )
    {
      e = MArrayGet(sc->events, i);
      ZorSplitSplitEvent(soln, e, sc->min_partition);

      /* the domains that differ from the full time group */
      differs = false;
      for( j = 1; j <= sc->duration; j++ )
        if( !ZorTimeGroupEqual(MArrayGet(sc->domains, j - 1),
              ZorInstanceFullTimeGroup(ins)) )
          differs = true;
      mb = NULL;
      if( differs )
      {
        // Only sizes whose domain is narrowed get a time group in the bound.
        mb = ZorMeetBoundMake(soln, false, ZorInstanceFullTimeGroup(ins));
        for( j = 1; j <= sc->duration; j++ )
          if( !ZorTimeGroupEqual(MArrayGet(sc->domains, j - 1),
                ZorInstanceFullTimeGroup(ins)) )
            ZorMeetBoundAddTimeGroup(mb, j, MArrayGet(sc->domains, j - 1));
      }
      MArrayAddLast(bounds, mb);
      // nodes, bounds and events are kept parallel, index for index.
      MArrayAddLast(nodes, ZorNodeMake(soln));
    }

    /* the parents of the event nodes, before their meets arrive, since a
       meet assigned already may only join a node below its target's */
    MAssert(sc->leader != NULL, "ZorLayerTreeMake internal error 9");
    MArrayContains(sc->events, sc->leader, &pos);
    leader_node = MArrayGet(nodes, pos);
    // The leader's node goes under parent_node; any other event's node goes under the node of the
    // event its first assigned meet's target belongs to, or under the leader's node.
    for( i = 0; i < MArraySize(sc->events); i++ )
    {
      e = MArrayGet(sc->events, i);
      node = MArrayGet(nodes, i);
      if( e == sc->leader )
        pnode = parent_node;
      else
      {
        pnode = NULL;
        for( j = 0; j < ZorEventMeetCount(soln, e) && pnode == NULL; j++ )
        {
          target = ZorMeetAsst(ZorEventMeet(soln, e, j));
          if( target != NULL && ZorMeetEvent(target) != NULL )
          {
            te = ZorMeetEvent(target);
            if( MArrayContains(sc->events, te, &pos) )
              pnode = MArrayGet(nodes, pos);
            else
              pnode = ZorMeetNode(ZorEventMeet(soln, te, 0));
          }
        }
        /* an event whose target has no node goes below the leader */
        if( pnode == NULL || pnode == node )
          pnode = leader_node;
      }
      // pnode is NULL only for the leader when no parent node was given.
      if( pnode != NULL )
        MAssert(ZorNodeAddParent(node, pnode),
          "ZorLayerTreeMake internal error 10");
    }

    /* the meets; an assignment that cannot stand in the tree goes */
    for( i = 0; i < MArraySize(sc->events); i++ )
    {
      e = MArrayGet(sc->events, i);
      node = MArrayGet(nodes, i);
      mb = MArrayGet(bounds, i);
      for( j = 0; j < ZorEventMeetCount(soln, e); j++ )
      {
        meet = ZorEventMeet(soln, e, j);
        // Every meet of the event carries the event's bound.
        if( mb != NULL )
          MAssert(ZorMeetAddMeetBound(meet, mb),
            "ZorLayerTreeMake internal error 6");
        // An assigned meet that the node cannot take has its assignment unfixed and removed, after
        // which adding it is asserted to succeed.
        if( !ZorNodeAddMeetCheck(node, meet) && ZorMeetAsst(meet) != NULL )
        {
          ZorMeetAssignUnFix(meet);
          ZorMeetUnAssign(meet);
        }
        MAssert(ZorNodeAddMeet(node, meet),
          "ZorLayerTreeMake internal error 7");
      }
    }
    MArrayFree(nodes);
    MArrayFree(bounds);
  }

  // Children hang below this class's leader node.
  for( i = 0; i < MArraySize(sc->children); i++ )
    ZorSplitClassFinalize(MArrayGet(sc->children, i), leader_node);
  // For the root this is the node of the cycle meets.
  return leader_node;
}

/* ==== Debug ============================================================== */

void ZorSplitClassDebugBrief(ZOR_SPLIT_CLASS sc, FILE *fp)
{
  fprintf(fp, "Split Class %d", sc->number);
}

void ZorSplitClassDebug(ZOR_SPLIT_CLASS sc, int indent, FILE *fp)
{
  int i;
  const char *sep = "";
  char *str;
  ZOR_EVENT e;
  fprintf(fp, "%*s[ Split Class %d (duration %d)\n", indent, "", sc->number,
    sc->duration);
  fprintf(fp, "%*s  require %d-%d(", indent, "", sc->min_total, sc->max_total);
  // Only sizes with a nonzero limit are printed, as size:min-max.
  for( i = 1; i <= sc->duration; i++ )
    if( MArrayGet(sc->min_amount, i - 1) != 0 ||
      MArrayGet(sc->max_amount, i - 1) != 0 )
    {
      fprintf(fp, "%s%d:%d-%d", sep, i, MArrayGet(sc->min_amount, i - 1),
        MArrayGet(sc->max_amount, i - 1));
      sep = ", ";
    }
  fprintf(fp, ")");
  for( i = 0; i < MArraySize(sc->packable_into); i++ )
  {
    str = ZorPartitionShow(MArrayGet(sc->packable_into, i));
    fprintf(fp, " %s", str);
    free(str);
  }
  fprintf(fp, "\n");
  str = ZorPartitionShow(sc->min_partition);
  fprintf(fp, "%*s  min partition %s\n", indent, "", str);
  free(str);
  for( i = 0; i < MArraySize(sc->events); i++ )
  {
    e = MArrayGet(sc->events, i);
    // An event with no id prints as a dash, and the leader is marked.
    fprintf(fp, "%*s  %s%s\n", indent, "",
      ZorEventId(e) != NULL ? ZorEventId(e) : "-",
      e == sc->leader ? " (leader)" : "");
  }
  for( i = 0; i < MArraySize(sc->layers); i++ )
    ZorSplitLayerDebugBrief(MArrayGet(sc->layers, i), indent + 2, fp);
  for( i = 0; i < MArraySize(sc->children); i++ )
    ZorSplitClassDebug(MArrayGet(sc->children, i), indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

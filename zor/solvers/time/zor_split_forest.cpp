/*
 * zor_split_forest.cpp - the split forest, the workspace of one layer-tree
 * build: the tree of split classes below the class of the cycle meets,
 * the class of each event, one complete trial per kind of wish, and the
 * finalization into nodes.  Also the split layers: inside one class,
 * everything that occupies one resource during that class's meets.
 */
#include <stdio.h>
#include <stdlib.h>
#include <limits.h>
#include "zor/zor.h"
#include "zor/solvers/time/zor_layer_tree_i.h"

// One build's workspace. The root is class 0 and has no event, and event_class maps each event's
// index to the class that currently holds it; merges keep this map current.
struct zor_split_forest_rec {
  ZOR_SOLN soln;
  ZOR_SPLIT_CLASS root;
  MArray(ZOR_SPLIT_CLASS) event_class; /* indexed by event index */
};

// Holds one resource's occupancy inside a class. classes lists the child classes placed on the
// resource. partition starts as the p given to ZorSplitLayerMake, then gains each added class's
// min partition and loses each deleted class's.
struct zor_split_layer_rec {
  ZOR_RESOURCE resource;
  MArray(ZOR_SPLIT_CLASS) classes;
  ZOR_PARTITION partition;
  // While in_trial is set, saved_classes and saved_partition hold the state as of the first
  // ZorSplitLayerTryBegin, so a failed trial can put it back. saved_partition is NULL outside a
  // trial.
  bool in_trial;
  MArray(ZOR_SPLIT_CLASS) saved_classes;
  ZOR_PARTITION saved_partition;
};

/* ==== Split layers ======================================================= */

ZOR_SPLIT_LAYER ZorSplitLayerMake(ZOR_RESOURCE r, ZOR_PARTITION p)
{
  ZOR_SPLIT_LAYER res;
  res = (ZOR_SPLIT_LAYER) calloc(1, sizeof(struct zor_split_layer_rec));
  MAssert(res != NULL, "ZorSplitLayerMake: out of memory");
  res->resource = r;
  MArrayInit(res->classes);
  // The layer takes p as its own: ZorSplitLayerFree frees it along with the layer.
  res->partition = p;
  res->in_trial = false;
  MArrayInit(res->saved_classes);
  res->saved_partition = NULL;
  return res;
}

void ZorSplitLayerFree(ZOR_SPLIT_LAYER sl)
{
  MArrayFree(sl->classes);
  MArrayFree(sl->saved_classes);
  ZorPartitionFree(sl->partition);
  // Non-NULL only when the layer is freed in the middle of a trial.
  if( sl->saved_partition != NULL )
    ZorPartitionFree(sl->saved_partition);
  free(sl);
}

ZOR_RESOURCE ZorSplitLayerResource(ZOR_SPLIT_LAYER sl)
{
  return sl->resource;
}
ZOR_PARTITION ZorSplitLayerMinPartition(ZOR_SPLIT_LAYER sl)
{
  return sl->partition;
}
int ZorSplitLayerSplitClassCount(ZOR_SPLIT_LAYER sl)
{
  return MArraySize(sl->classes);
}
ZOR_SPLIT_CLASS ZorSplitLayerSplitClass(ZOR_SPLIT_LAYER sl, int i)
{
  return MArrayGet(sl->classes, i);
}
bool ZorSplitLayerInTrial(ZOR_SPLIT_LAYER sl)
{
  return sl->in_trial;
}

void ZorSplitLayerAddSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc)
{
  MArrayAddLast(sl->classes, sc);
  // Adds sc's min partition to the layer's running sum. ZorSplitLayerDeleteSplitClass subtracts
  // the same amount, so the two stay in step as long as sc's min partition only changes through
  // ZorSplitLayerTryMinPartitionChange.
  ZorPartitionSum(sl->partition, ZorSplitClassMinPartition(sc));
}

void ZorSplitLayerDeleteSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc)
{
  // sc must be on the layer; it is removed and its min partition is subtracted from the running
  // sum.
  MAssert(MArrayRemove(sl->classes, sc),
    "ZorSplitLayerDeleteChildClass internal error");
  ZorPartitionDifference(sl->partition, ZorSplitClassMinPartition(sc));
}

bool ZorSplitLayerContainsSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc)
{
  int pos;
  return MArrayContains(sl->classes, sc, &pos);
}

void ZorSplitLayerTryBegin(ZOR_SPLIT_LAYER sl)
{
  // A second begin within one trial is ignored, so the snapshot always shows the state at the
  // first begin. Several classes of one trial may therefore begin the same layer.
  if( sl->in_trial )
    return;
  MArrayClear(sl->saved_classes);
  MArrayAppend(sl->saved_classes, sl->classes);
  // The copy belongs to the layer until ZorSplitLayerTryEnd either frees it or adopts it.
  sl->saved_partition = ZorPartitionCopy(sl->partition);
  sl->in_trial = true;
}

void ZorSplitLayerTryMinPartitionChange(ZOR_SPLIT_LAYER sl, ZOR_PARTITION old_p,
  ZOR_PARTITION new_p)
{
  MAssert(sl->in_trial, "ZorSplitLayerTryMinPartitionChange internal error");
  // Takes old_p out of the sum and adds new_p, so a class whose min partition changed during the
  // trial keeps the layer's sum right. It is allowed only mid-trial, so a failure restores the
  // pre-trial sum.
  ZorPartitionDifference(sl->partition, old_p);
  ZorPartitionSum(sl->partition, new_p);
}

void ZorSplitLayerTryMerge(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_LAYER other)
{
  // Absorbs other's classes and partition into sl, leaving other itself unchanged. A failed trial
  // undoes the absorption only when sl was begun.
  ZorPartitionSum(sl->partition, other->partition);
  MArrayAppend(sl->classes, other->classes);
}

void ZorSplitLayerTryEnd(ZOR_SPLIT_LAYER sl, bool success)
{
  // Ending a layer that is not in a trial does nothing, matching the ignored nested begins.
  if( !sl->in_trial )
    return;
  sl->in_trial = false;
  if( success )
    ZorPartitionFree(sl->saved_partition);
  else
  {
    MArrayClear(sl->classes);
    MArrayAppend(sl->classes, sl->saved_classes);
    ZorPartitionFree(sl->partition);
    sl->partition = sl->saved_partition;
  }
  sl->saved_partition = NULL;
}

void ZorSplitLayerDebug(ZOR_SPLIT_LAYER sl, int indent, FILE *fp)
{
  // The shown string is freed as soon as it has been printed.
  char *str = ZorPartitionShow(sl->partition);
  int i;
  fprintf(fp, "%*s[ Split Layer %s\n", indent, "", str);
  free(str);
  for( i = 0; i < MArraySize(sl->classes); i++ )
    ZorSplitClassDebug(MArrayGet(sl->classes, i), indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

void ZorSplitLayerDebugBrief(ZOR_SPLIT_LAYER sl, int indent, FILE *fp)
{
  char *str = ZorPartitionShow(sl->partition);
  int i;
  // Brief form: all classes go on one line, separated by commas, instead of one nested block per
  // class.
  fprintf(fp, "%*s[ Split Layer %s: ", indent, "", str);
  free(str);
  for( i = 0; i < MArraySize(sl->classes); i++ )
  {
    if( i > 0 )
      fprintf(fp, ", ");
    ZorSplitClassDebugBrief(MArrayGet(sl->classes, i), fp);
  }
  fprintf(fp, " ]\n");
}

/* ==== The forest ========================================================= */

ZOR_SPLIT_FOREST ZorSplitForestMake(ZOR_SOLN soln)
{
  ZOR_SPLIT_FOREST res;
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  ZOR_SPLIT_CLASS sc;
  int i;
  res = (ZOR_SPLIT_FOREST) calloc(1, sizeof(struct zor_split_forest_rec));
  MAssert(res != NULL, "ZorSplitForestMake: out of memory");
  res->soln = soln;
  MArrayInit(res->event_class);
  // The root is class 0 with no event. Each event i becomes class i + 1 directly under the root,
  // so every event starts alone in its own class.
  res->root = ZorSplitClassMake(res, 0, NULL);
  for( i = 0; i < ZorInstanceEventCount(ins); i++ )
  {
    sc = ZorSplitClassMake(res, i + 1, ZorInstanceEvent(ins, i));
    ZorSplitClassAddChildClass(res->root, sc);
    // event_class is filled in instance order, so lookups by ZorEventIndex rely on event i having
    // index i.
    MArrayAddLast(res->event_class, sc);
  }
  return res;
}

/* every layer that sc and its descendants still hold */
static void ZorSplitClassFreeLayers(ZOR_SPLIT_CLASS sc)
{
  int i;
  for( i = 0; i < ZorSplitClassSplitLayerCount(sc); i++ )
    ZorSplitLayerFree(ZorSplitClassSplitLayer(sc, i));
  for( i = 0; i < ZorSplitClassChildClassCount(sc); i++ )
    ZorSplitClassFreeLayers(ZorSplitClassChildClass(sc, i));
}

void ZorSplitForestFree(ZOR_SPLIT_FOREST forest)
{
  // Layers are freed first, by walking the whole class tree while it still exists. The classes,
  // the map and the record follow.
  ZorSplitClassFreeLayers(forest->root);
  ZorSplitClassFree(forest->root, true);
  MArrayFree(forest->event_class);
  free(forest);
}

ZOR_SOLN ZorSplitForestSoln(ZOR_SPLIT_FOREST forest)
{
  return forest->soln;
}
ZOR_SPLIT_CLASS ZorSplitForestRootClass(ZOR_SPLIT_FOREST forest)
{
  return forest->root;
}

ZOR_SPLIT_CLASS ZorSplitForestEventClass(ZOR_SPLIT_FOREST forest, ZOR_EVENT e)
{
  // Returns the class currently holding e; after a merge this is the surviving class.
  return MArrayGet(forest->event_class, ZorEventIndex(e));
}

void ZorSplitForestSetEventClass(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_SPLIT_CLASS sc)
{
  MArrayPut(forest->event_class, ZorEventIndex(e), sc);
}

/* ==== Single-class trials ================================================ */

static bool ZorSplitForestTryEnd(ZOR_SPLIT_CLASS sc)
{
  // Commits the trial when the class is still alive after its changes, and rolls everything back
  // otherwise. The result tells which happened.
  bool success = ZorSplitClassTryAlive(sc);
  ZorSplitClassTryEnd(sc, success);
  return success;
}

void ZorSplitForestTryAddToResource(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_RESOURCE r)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  ZorSplitClassTryBegin(sc);
  ZorSplitClassTryAddToResource(sc, r);
  // The outcome is dropped: a failed add simply leaves the class as it was.
  ZorSplitForestTryEnd(sc);
}

bool ZorSplitForestTryTotalAmount(ZOR_SPLIT_FOREST forest, ZOR_EVENT e, int min,
  int max)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  ZorSplitClassTryBegin(sc);
  ZorSplitClassTryTotalAmount(sc, min, max);
  return ZorSplitForestTryEnd(sc);
}

void ZorSplitForestTryDurnAmount(ZOR_SPLIT_FOREST forest, ZOR_EVENT e, int durn,
  int min, int max)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  ZorSplitClassTryBegin(sc);
  ZorSplitClassTryDurnAmount(sc, durn, min, max);
  ZorSplitForestTryEnd(sc);
}

void ZorSplitForestTryPackableInto(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_PARTITION p)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  ZorSplitClassTryBegin(sc);
  ZorSplitClassTryPackableInto(sc, p);
  ZorSplitForestTryEnd(sc);
}

bool ZorSplitForestTryEventDomain(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_TIME_GROUP tg, int durn)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  ZorSplitClassTryBegin(sc);
  ZorSplitClassTryEventDomain(sc, tg, durn);
  return ZorSplitForestTryEnd(sc);
}

void ZorSplitForestTryPreassignedTime(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_TIME t)
{
  ZOR_SPLIT_CLASS sc = ZorSplitForestEventClass(forest, e);
  int d;
  ZorSplitClassTryBegin(sc);
  // Within one trial, the domain for each meet duration d from 1 to the event's duration is
  // limited to the singleton group of t; a duration-3 event gets three calls, d = 1, 2 and 3. The
  // class is then made unsplittable, and either all of this commits or none of it does.
  for( d = 1; d <= ZorEventDuration(e); d++ )
    ZorSplitClassTryEventDomain(sc, ZorTimeSingletonTimeGroup(t), d);
  ZorSplitClassTryUnsplittable(sc);
  ZorSplitForestTryEnd(sc);
}

/* ==== Merge, assign and spread =========================================== */

bool ZorSplitForestTryEventMerge(ZOR_SPLIT_FOREST forest, ZOR_EVENT e1,
  ZOR_EVENT e2)
{
  ZOR_SPLIT_CLASS c1, c2, tmp;
  int i;
  // Only events of equal duration may be merged; the link job groups its pairs by duration for
  // this reason.
  MAssert(ZorEventDuration(e1) == ZorEventDuration(e2),
    "ZorSplitForestTryEventMerge internal error 0");
  c1 = ZorSplitForestEventClass(forest, e1);
  c2 = ZorSplitForestEventClass(forest, e2);
  // Events that already share a class count as merged.
  if( c1 == c2 )
    return true;
  MAssert(ZorSplitClassParentClass(c1) != NULL,
    "ZorSplitForestTryEventMerge internal error 1");
  MAssert(ZorSplitClassParentClass(c2) != NULL,
    "ZorSplitForestTryEventMerge internal error 2");
  // One class must be an ancestor of the other's parent, or the merge is refused. After the swap,
  // c1 is always the ancestor side, and c2 is merged into it.
  if( !ZorSplitClassAncestor(c1, ZorSplitClassParentClass(c2)) )
  {
    if( !ZorSplitClassAncestor(c2, ZorSplitClassParentClass(c1)) )
      return false;
    tmp = c1, c1 = c2, c2 = tmp;
  }
  ZorSplitClassTryBegin(c1);
  ZorSplitClassTryBegin(c2);
  ZorSplitClassTryMerge(c1, c2);
  // If the merged class is dead, both classes roll back and the forest is unchanged.
  if( !ZorSplitClassTryAlive(c1) )
  {
    ZorSplitClassTryEnd(c1, false);
    ZorSplitClassTryEnd(c2, false);
    return false;
  }
  ZorSplitClassTryEnd(c1, true);
  // c2 is freed instead of ended. Every event that c1 now holds is re-pointed to c1, so no
  // event_class entry names the freed class.
  ZorSplitClassFree(c2, false);
  for( i = 0; i < ZorSplitClassEventCount(c1); i++ )
    ZorSplitForestSetEventClass(forest, ZorSplitClassEvent(c1, i), c1);
  return true;
}

bool ZorSplitForestTryEventAssign(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_EVENT target)
{
  ZOR_SPLIT_CLASS c, ct;
  bool success;
  // e can only go inside a target at least as long as itself. A duration-2 event is refused a
  // duration-1 target at once, before any trial.
  if( ZorEventDuration(target) < ZorEventDuration(e) )
    return false;
  c = ZorSplitForestEventClass(forest, e);
  ct = ZorSplitForestEventClass(forest, target);
  MAssert(ZorSplitClassParentClass(c) != NULL,
    "ZorSplitForestTryEventAssign internal error 1");
  MAssert(ZorSplitClassParentClass(ct) != NULL,
    "ZorSplitForestTryEventAssign internal error 2");
  if( c == ct )
    return true;
  ZorSplitClassTryBegin(c);
  ZorSplitClassTryBegin(ct);
  ZorSplitClassTryAssign(c, ct);
  // Both classes must survive; they commit together or roll back together.
  success = ZorSplitClassTryAlive(c) && ZorSplitClassTryAlive(ct);
  ZorSplitClassTryEnd(c, success);
  ZorSplitClassTryEnd(ct, success);
  return success;
}

bool ZorSplitForestTrySpread(ZOR_SPLIT_FOREST forest, ZOR_EVENT_GROUP eg,
  int min, int max)
{
  ZOR_SPLIT_CLASS sc;
  ZOR_EVENT e;
  int i, sum, total;
  bool granted;
  // sum is the group's total of minimum amounts and total its total of maximum amounts. The loops
  // below move them toward [min, max] one unit at a time.
  sum = total = 0;
  for( i = 0; i < ZorEventGroupEventCount(eg); i++ )
  {
    sc = ZorSplitForestEventClass(forest, ZorEventGroupEvent(eg, i));
    sum += ZorSplitClassMinTotalAmount(sc);
    total += ZorSplitClassMaxTotalAmount(sc);
  }
  granted = true;
  // Round-robin: each pass raises by one the minimum of every class with slack whose trial
  // succeeds. It stops when sum reaches min or a whole pass grants nothing. Example: min 5 and
  // three events at minimum 1, maximum 3. The first pass lifts events 0 and 1 to 2, sum reaches 5,
  // and the inner loop stops.
  while( sum < min && granted )
  {
    granted = false;
    for( i = 0; i < ZorEventGroupEventCount(eg) && sum < min; i++ )
    {
      e = ZorEventGroupEvent(eg, i);
      sc = ZorSplitForestEventClass(forest, e);
      if( ZorSplitClassMinTotalAmount(sc) < ZorSplitClassMaxTotalAmount(sc) &&
        ZorSplitForestTryTotalAmount(forest, e,
          ZorSplitClassMinTotalAmount(sc) + 1,
          ZorSplitClassMaxTotalAmount(sc)) )
      {
        sum++;
        granted = true;
      }
    }
  }
  granted = true;
  // The same round-robin lowers maxima by one until total falls to max or no class gives way.
  while( total > max && granted )
  {
    granted = false;
    for( i = 0; i < ZorEventGroupEventCount(eg) && total > max; i++ )
    {
      e = ZorEventGroupEvent(eg, i);
      sc = ZorSplitForestEventClass(forest, e);
      if( ZorSplitClassMinTotalAmount(sc) < ZorSplitClassMaxTotalAmount(sc) &&
        ZorSplitForestTryTotalAmount(forest, e, ZorSplitClassMinTotalAmount(sc),
          ZorSplitClassMaxTotalAmount(sc) - 1) )
      {
        total--;
        granted = true;
      }
    }
  }
  // True only when both bounds were met; any partial progress stays committed either way.
  return total <= max && sum >= min;
}

/* ==== Finalization ======================================================= */

ZOR_NODE ZorSplitForestFinalize(ZOR_SPLIT_FOREST forest)
{
  // The root class becomes a node with no parent node, and its trivial descendants are then folded
  // into their parents.
  ZOR_NODE root = ZorSplitClassFinalize(forest->root, NULL);
  ZorSplitForestMakeTrivialAssignmentsOrLayers(root);
  return root;
}

/* true when s is a copy of node in shape whose meets may go straight
   into node's meets */
static bool ZorNodeIsTrivialChild(ZOR_NODE node, ZOR_NODE s)
{
  ZOR_MEET cm, nm;
  int j;
  // Meets are paired by position j. Matching shape means no children, equal duration and equal
  // meet count. Also, at each position the meet must be unassigned, have the same duration, and be
  // accepted by ZorMeetAssignCheck into the parent's meet.
  if( ZorNodeChildCount(s) != 0 ||
    ZorNodeDuration(s) != ZorNodeDuration(node) ||
    ZorNodeMeetCount(s) != ZorNodeMeetCount(node) )
    return false;
  for( j = 0; j < ZorNodeMeetCount(s); j++ )
  {
    cm = ZorNodeMeet(s, j);
    nm = ZorNodeMeet(node, j);
    if( ZorMeetAsst(cm) != NULL || ZorMeetDuration(cm) != ZorMeetDuration(nm) ||
      !ZorMeetAssignCheck(cm, nm, 0) )
      return false;
  }
  return true;
}

void ZorSplitForestMakeTrivialAssignmentsOrLayers(ZOR_NODE node)
{
  ZOR_NODE s;
  ZOR_MEET cm;
  int i, j;
  i = 0;
  // i advances only when the child is kept, because after ZorNodeDelete the loop expects the next
  // child to be in slot i.
  while( i < ZorNodeChildCount(node) )
  {
    s = ZorNodeChild(node, i);
    if( ZorNodeIsTrivialChild(node, s) )
    {
      for( j = 0; j < ZorNodeMeetCount(s); j++ )
      {
        cm = ZorNodeMeet(s, j);
        // ZorNodeIsTrivialChild already checked each of these assignments, so a failure here is an
        // internal error.
        MAssert(ZorMeetAssign(cm, ZorNodeMeet(node, j), 0),
          "ZorLayerTreeMake internal error A");
        ZorMeetAssignFix(cm);
      }
      MAssert(ZorNodeDelete(s),
        "ZorSplitForestMakeTrivialAssignmentsOrLayers internal error");
    }
    else
      i++;
  }
  // Recursion reaches only the children that survived; deleted ones had no children anyway.
  for( i = 0; i < ZorNodeChildCount(node); i++ )
    ZorSplitForestMakeTrivialAssignmentsOrLayers(ZorNodeChild(node, i));
}

void ZorSplitForestDebug(ZOR_SPLIT_FOREST forest, int indent, FILE *fp)
{
  ZOR_INSTANCE ins = ZorSolnInstance(forest->soln);
  // An instance without an id prints as "-".
  const char *id = ZorInstanceId(ins) != NULL ? ZorInstanceId(ins) : "-";
  fprintf(fp, "%*s[ Split Forest (soln to %.*s%s)\n", indent, "",
    MNameCutLen(id), id, MNameCutTail(id));
  ZorSplitClassDebug(forest->root, indent + 2, fp);
  fprintf(fp, "%*s]\n", indent, "");
}

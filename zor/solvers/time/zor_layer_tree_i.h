/*
 * zor_layer_tree_i.h - the private records of the layer-tree builder:
 * split classes, the split forest with its split layers, and split jobs.
 * Only the builder and its tests use them.
 *
 * A declaration that ends in an "unreached" comment names a function the
 * program never reaches (nothing reachable from app/main.cpp calls it);
 * it is kept for the design's other callers, the tests and the benchmark
 * programs.
 */
#ifndef ZOR_LAYER_TREE_I_HEADER_FILE
#define ZOR_LAYER_TREE_I_HEADER_FILE

#include <stdio.h>
#include <stdint.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"

/* Each split record is an incomplete struct type here, so code that includes only this header
   reaches its fields through the functions declared below and never directly. */
typedef struct zor_split_class_rec *ZOR_SPLIT_CLASS;
typedef struct zor_split_forest_rec *ZOR_SPLIT_FOREST;
typedef struct zor_split_layer_rec *ZOR_SPLIT_LAYER;
typedef struct zor_split_job_rec *ZOR_SPLIT_JOB;

/* ==== Split classes ====================================================== */

ZOR_SPLIT_CLASS ZorSplitClassMake(ZOR_SPLIT_FOREST forest, int number,
  ZOR_EVENT e);
void ZorSplitClassFree(ZOR_SPLIT_CLASS sc, bool recursive);

void ZorSplitClassAddChildClass(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child);
void ZorSplitClassDeleteChildClass(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child);
void ZorSplitClassAddChildToResource(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS child,
  ZOR_RESOURCE r);
void ZorSplitClassDeleteChildFromResource(ZOR_SPLIT_CLASS sc,
  ZOR_SPLIT_CLASS child, ZOR_RESOURCE r);
bool ZorSplitClassContainsResource(ZOR_SPLIT_CLASS sc, ZOR_RESOURCE r,
  int *pos);
bool ZorSplitClassContainsEvent(ZOR_SPLIT_CLASS sc, ZOR_EVENT e);
bool ZorSplitClassAncestor(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS other);
ZOR_SPLIT_CLASS ZorSplitClassParentClass(ZOR_SPLIT_CLASS sc);
int ZorSplitClassChildClassCount(ZOR_SPLIT_CLASS sc);
ZOR_SPLIT_CLASS ZorSplitClassChildClass(ZOR_SPLIT_CLASS sc, int i);
int ZorSplitClassEventCount(ZOR_SPLIT_CLASS sc);
ZOR_EVENT ZorSplitClassEvent(ZOR_SPLIT_CLASS sc, int i);
ZOR_EVENT ZorSplitClassLeader(ZOR_SPLIT_CLASS sc); /* unreached */
int ZorSplitClassDuration(ZOR_SPLIT_CLASS sc);     /* unreached */
int ZorSplitClassMinTotalAmount(ZOR_SPLIT_CLASS sc);
int ZorSplitClassMaxTotalAmount(ZOR_SPLIT_CLASS sc);
int ZorSplitClassMinAmount(ZOR_SPLIT_CLASS sc, int durn); /* unreached */
int ZorSplitClassMaxAmount(ZOR_SPLIT_CLASS sc, int durn); /* unreached */
ZOR_TIME_GROUP ZorSplitClassDomain(ZOR_SPLIT_CLASS sc,
  int durn); /* unreached */
ZOR_PARTITION ZorSplitClassMinPartition(ZOR_SPLIT_CLASS sc);
int ZorSplitClassSplitLayerCount(ZOR_SPLIT_CLASS sc);
ZOR_SPLIT_LAYER ZorSplitClassSplitLayer(ZOR_SPLIT_CLASS sc, int i);
bool ZorSplitClassInTrial(ZOR_SPLIT_CLASS sc); /* unreached */

/* The class trial functions come as a bracket: TryBegin opens a trial, the Try... calls below act
   inside it, and TryEnd closes it with the caller's success flag. ZorSplitClassNoteLayerMade is
   the hook a class's split layers use while a trial is open. */
void ZorSplitClassTryBegin(ZOR_SPLIT_CLASS sc);
bool ZorSplitClassTryAlive(ZOR_SPLIT_CLASS sc);
void ZorSplitClassTryEnd(ZOR_SPLIT_CLASS sc, bool success);

void ZorSplitClassTryAddToResource(ZOR_SPLIT_CLASS sc, ZOR_RESOURCE r);
void ZorSplitClassTryTotalAmount(ZOR_SPLIT_CLASS sc, int min, int max);
void ZorSplitClassTryDurnAmount(ZOR_SPLIT_CLASS sc, int durn, int min, int max);
void ZorSplitClassTryEventDomain(ZOR_SPLIT_CLASS sc, ZOR_TIME_GROUP tg,
  int durn);
void ZorSplitClassTryUnsplittable(ZOR_SPLIT_CLASS sc);
void ZorSplitClassTryPackableInto(ZOR_SPLIT_CLASS sc, ZOR_PARTITION p);
bool ZorSplitClassEventMustBeLeader(ZOR_SOLN soln, ZOR_EVENT e,
  ZOR_SPLIT_CLASS sc1, ZOR_SPLIT_CLASS sc2);
void ZorSplitClassTryMerge(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS other);
void ZorSplitClassTryAssign(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_CLASS target);

ZOR_NODE ZorSplitClassFinalize(ZOR_SPLIT_CLASS sc, ZOR_NODE parent_node);

void ZorSplitClassDebug(ZOR_SPLIT_CLASS sc, int indent,
  FILE *fp);                                                /* unreached */
void ZorSplitClassDebugBrief(ZOR_SPLIT_CLASS sc, FILE *fp); /* unreached */

/* what a class's split layers tell their class while a trial is open:
   a layer made, emptied or absorbed by a merge */
void ZorSplitClassNoteLayerMade(ZOR_SPLIT_CLASS sc, ZOR_SPLIT_LAYER sl);

/* ==== Split forest ======================================================= */

ZOR_SPLIT_FOREST ZorSplitForestMake(ZOR_SOLN soln);
void ZorSplitForestFree(ZOR_SPLIT_FOREST forest);
ZOR_SOLN ZorSplitForestSoln(ZOR_SPLIT_FOREST forest);
ZOR_SPLIT_CLASS ZorSplitForestRootClass(
  ZOR_SPLIT_FOREST forest); /* unreached */
ZOR_SPLIT_CLASS ZorSplitForestEventClass(ZOR_SPLIT_FOREST forest, ZOR_EVENT e);
void ZorSplitForestSetEventClass(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_SPLIT_CLASS sc);

/* Of the forest's Try functions, those for total amount, event domain, event merge, event assign
   and spread return a bool. The ones for add-to-resource, durn amount, packable-into and
   preassigned time return nothing. */
void ZorSplitForestTryAddToResource(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_RESOURCE r);
bool ZorSplitForestTryTotalAmount(ZOR_SPLIT_FOREST forest, ZOR_EVENT e, int min,
  int max);
void ZorSplitForestTryDurnAmount(ZOR_SPLIT_FOREST forest, ZOR_EVENT e, int durn,
  int min, int max);
void ZorSplitForestTryPackableInto(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_PARTITION p);
bool ZorSplitForestTryEventDomain(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_TIME_GROUP tg, int durn);
void ZorSplitForestTryPreassignedTime(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_TIME t);
bool ZorSplitForestTryEventMerge(ZOR_SPLIT_FOREST forest, ZOR_EVENT e1,
  ZOR_EVENT e2);
bool ZorSplitForestTryEventAssign(ZOR_SPLIT_FOREST forest, ZOR_EVENT e,
  ZOR_EVENT target);
bool ZorSplitForestTrySpread(ZOR_SPLIT_FOREST forest, ZOR_EVENT_GROUP eg,
  int min, int max);

ZOR_NODE ZorSplitForestFinalize(ZOR_SPLIT_FOREST forest);
/* This one takes a node rather than the forest, so it can run on the node tree that
   ZorSplitForestFinalize returns. */
void ZorSplitForestMakeTrivialAssignmentsOrLayers(ZOR_NODE node);
void ZorSplitForestDebug(ZOR_SPLIT_FOREST forest, int indent,
  FILE *fp); /* unreached */

/* ==== Split layers ======================================================= */

ZOR_SPLIT_LAYER ZorSplitLayerMake(ZOR_RESOURCE r, ZOR_PARTITION p);
void ZorSplitLayerFree(ZOR_SPLIT_LAYER sl);
ZOR_RESOURCE ZorSplitLayerResource(ZOR_SPLIT_LAYER sl);
ZOR_PARTITION ZorSplitLayerMinPartition(ZOR_SPLIT_LAYER sl);
void ZorSplitLayerAddSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc);
void ZorSplitLayerDeleteSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc);
bool ZorSplitLayerContainsSplitClass(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_CLASS sc);
int ZorSplitLayerSplitClassCount(ZOR_SPLIT_LAYER sl);
ZOR_SPLIT_CLASS ZorSplitLayerSplitClass(ZOR_SPLIT_LAYER sl,
  int i);                                      /* unreached */
bool ZorSplitLayerInTrial(ZOR_SPLIT_LAYER sl); /* unreached */

void ZorSplitLayerTryBegin(ZOR_SPLIT_LAYER sl);
void ZorSplitLayerTryMinPartitionChange(ZOR_SPLIT_LAYER sl, ZOR_PARTITION old_p,
  ZOR_PARTITION new_p);
void ZorSplitLayerTryMerge(ZOR_SPLIT_LAYER sl, ZOR_SPLIT_LAYER other);
void ZorSplitLayerTryEnd(ZOR_SPLIT_LAYER sl, bool success);

void ZorSplitLayerDebug(ZOR_SPLIT_LAYER sl, int indent,
  FILE *fp); /* unreached */
void ZorSplitLayerDebugBrief(ZOR_SPLIT_LAYER sl, int indent,
  FILE *fp); /* unreached */

/* ==== Split jobs ========================================================= */

typedef enum : int32_t {
  /* Every tag has an explicit value in a 32-bit signed underlying type, so reordering the
     constants cannot renumber them. Each tag has one Make function and one Try function below with
     the matching name. */
  ZOR_SPLIT_JOB_AVOID_CLASHES = 0,
  ZOR_SPLIT_JOB_PACK = 1,
  ZOR_SPLIT_JOB_PREASSIGNED = 2,
  ZOR_SPLIT_JOB_ASSIGNED = 3,
  ZOR_SPLIT_JOB_LINK = 4,
  ZOR_SPLIT_JOB_SPLIT = 5,
  ZOR_SPLIT_JOB_DISTRIBUTE = 6,
  ZOR_SPLIT_JOB_SPREAD = 7,
  ZOR_SPLIT_JOB_DOMAIN = 8
} zor_split_job_tag;

ZOR_SPLIT_JOB ZorAvoidClashesSplitJobMake(ZOR_CONSTRAINT c);
ZOR_SPLIT_JOB ZorPackSplitJobMake(ZOR_EVENT e, ZOR_PARTITION p);
ZOR_SPLIT_JOB ZorPreassignedSplitJobMake(ZOR_EVENT e);
ZOR_SPLIT_JOB ZorAssignedSplitJobMake(ZOR_EVENT e, ZOR_EVENT target);
ZOR_SPLIT_JOB ZorLinkSplitJobMake(ZOR_CONSTRAINT c);
ZOR_SPLIT_JOB ZorSplitSplitJobMake(ZOR_CONSTRAINT c);
ZOR_SPLIT_JOB ZorDistributeSplitJobMake(ZOR_CONSTRAINT c);
ZOR_SPLIT_JOB ZorSpreadSplitJobMake(ZOR_CONSTRAINT c);
ZOR_SPLIT_JOB ZorDomainSplitJobMake(ZOR_CONSTRAINT c);

zor_split_job_tag ZorSplitJobTag(ZOR_SPLIT_JOB job);
zor_cost ZorSplitJobPriority(ZOR_SPLIT_JOB job);
ZOR_PARTITION ZorPackSplitJobPartition(ZOR_SPLIT_JOB job);
ZOR_EVENT ZorSplitJobEvent(ZOR_SPLIT_JOB job);           /* unreached */
ZOR_CONSTRAINT ZorSplitJobConstraint(ZOR_SPLIT_JOB job); /* unreached */
/* It has the qsort comparator form, taking two const void * arguments and returning a negative,
   zero or positive int. */
int ZorSplitJobDecreasingPriorityCmp(const void *t1, const void *t2);

/* Each per-tag Try function receives the whole job array, a start and a stop index and the forest,
   so one call can see a span of jobs rather than a single job. */
void ZorAvoidClashesSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start,
  int stop, ZOR_SPLIT_FOREST forest);
void ZorPackSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorPreassignedSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start,
  int stop, ZOR_SPLIT_FOREST forest);
void ZorAssignedSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorLinkSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorSplitSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorDistributeSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorSpreadSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorDomainSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);

/* It has the same parameters as the per-tag Try functions above. */
void ZorSplitJobTry(MArray(ZOR_SPLIT_JOB) * jobs, int start, int stop,
  ZOR_SPLIT_FOREST forest);
void ZorSplitJobFree(ZOR_SPLIT_JOB job);
void ZorSplitJobDebug(ZOR_SPLIT_JOB job, int indent, FILE *fp);

/* ==== The builder ======================================================== */

void ZorLayerTreeMergeEventNodes(ZOR_SOLN soln, ZOR_EVENT e1, ZOR_EVENT e2,
  MArray(ZOR_RESOURCE) * scratch1, MArray(ZOR_RESOURCE) * scratch2);
void ZorLayerTreeAddPreassignedResources(ZOR_MEET meet,
  MArray(ZOR_RESOURCE) * res);
/* It has the qsort comparator form, like the other ...Cmp functions in this header. */
int ZorLayerTreeResourceCmp(const void *t1, const void *t2);

/* the first steps of ZorLayerTreeMake: the solution's assignments made
   consistent per event, meets longer than the cycle split, and the jobs
   made and sorted but not tried (the caller frees them, and the pack
   jobs' partitions) */
void ZorLayerTreeMakeJobs(ZOR_SOLN soln, MArray(ZOR_SPLIT_JOB) * jobs);

/* ==== Zones ============================================================= */

/* a run of a meet: offsets start .. stop - 1, all in zone (or all in none) */
typedef struct zor_run_rec {
  ZOR_MEET meet;
  int start;
  int stop;
  ZOR_ZONE zone;
} ZOR_RUN;

/* the cheapest way of giving a zoneless stretch to a zone */
typedef struct zor_zone_option_rec {
  ZOR_MEET meet;
  int offset;
  int durn;
  ZOR_ZONE zone;
  int cost;
} ZOR_ZONE_OPTION;

bool ZorRunNext(ZOR_RUN *run, ZOR_MEET meet, int offset);
void ZorNodeBestOption(ZOR_ZONE_OPTION *res, ZOR_NODE node);

/* ==== Layer matching ===================================================== */

typedef struct zor_elm_rec *ZOR_ELM;
typedef struct zor_elm_supply_group_rec *ZOR_ELM_SUPPLY_GROUP;
typedef struct zor_elm_supply_rec *ZOR_ELM_SUPPLY;
typedef struct zor_elm_demand_group_rec *ZOR_ELM_DEMAND_GROUP;
typedef struct zor_elm_demand_rec *ZOR_ELM_DEMAND;
typedef struct zor_elm_even_time_group_rec *ZOR_ELM_EVEN_TIME_GROUP;
typedef struct zor_elm_time_rec *ZOR_ELM_TIME;

ZOR_ELM ZorElmMake(ZOR_LAYER layer, ZOR_OPTIONS options);
void ZorElmDelete(ZOR_ELM elm);

ZOR_LAYER ZorElmLayer(ZOR_ELM elm);
bool ZorElmTrialsExhausted(ZOR_ELM elm);
ZOR_OPTIONS ZorElmOptions(ZOR_ELM elm);
int ZorElmSupplyGroupCount(ZOR_ELM elm);
ZOR_ELM_SUPPLY_GROUP ZorElmSupplyGroup(ZOR_ELM elm, int i);
int ZorElmDemandGroupCount(ZOR_ELM elm);
ZOR_ELM_DEMAND_GROUP ZorElmDemandGroup(ZOR_ELM elm, int i);
ZOR_ELM ZorElmSupplyGroupElm(ZOR_ELM_SUPPLY_GROUP sg); /* unreached */
ZOR_MEET ZorElmSupplyGroupMeet(ZOR_ELM_SUPPLY_GROUP sg);
int ZorElmSupplyGroupSupplyCount(ZOR_ELM_SUPPLY_GROUP sg);
ZOR_ELM_SUPPLY ZorElmSupplyGroupSupply(ZOR_ELM_SUPPLY_GROUP sg, int i);
ZOR_ELM_SUPPLY_GROUP ZorElmSupplySupplyGroup(ZOR_ELM_SUPPLY s); /* unreached */
ZOR_MEET ZorElmSupplyMeet(ZOR_ELM_SUPPLY s);
int ZorElmSupplyOffset(ZOR_ELM_SUPPLY s);
int ZorElmSupplyDuration(ZOR_ELM_SUPPLY s);
int ZorElmSupplyZoneCount(ZOR_ELM_SUPPLY s);
ZOR_ZONE ZorElmSupplyZone(ZOR_ELM_SUPPLY s, int i);
ZOR_ELM_DEMAND ZorElmSupplyFixedDemand(ZOR_ELM_SUPPLY s);
bool ZorElmSupplyIsRemoved(ZOR_ELM_SUPPLY s);
ZOR_ELM ZorElmDemandGroupElm(ZOR_ELM_DEMAND_GROUP dg); /* unreached */
ZOR_NODE ZorElmDemandGroupNode(ZOR_ELM_DEMAND_GROUP dg);
int ZorElmDemandGroupDemandCount(ZOR_ELM_DEMAND_GROUP dg);
ZOR_ELM_DEMAND ZorElmDemandGroupDemand(ZOR_ELM_DEMAND_GROUP dg, int i);
int ZorElmDemandGroupZoneCount(ZOR_ELM_DEMAND_GROUP dg);
ZOR_ZONE ZorElmDemandGroupZone(ZOR_ELM_DEMAND_GROUP dg, int i);
ZOR_ELM_DEMAND_GROUP ZorElmDemandDemandGroup(ZOR_ELM_DEMAND d); /* unreached */
ZOR_MEET ZorElmDemandMeet(ZOR_ELM_DEMAND d);
int ZorElmUnevenness(ZOR_ELM elm);

int ZorElmIrregularMonitorCount(ZOR_ELM elm);
ZOR_MONITOR ZorElmIrregularMonitor(ZOR_ELM elm, int i); /* unreached */
bool ZorElmIrregularMonitorsAttached(ZOR_ELM elm);
void ZorElmDetachIrregularMonitors(ZOR_ELM elm);
void ZorElmAttachIrregularMonitors(ZOR_ELM elm);
void ZorElmSortIrregularMonitors(ZOR_ELM elm,
  int (*cmp)(const void *, const void *)); /* unreached */

/* It receives a demand and a supply as untyped back pointers and writes a 64-bit cost through its
   last parameter, alongside its bool result. */
bool ZorElmDemandEdgeFn(void *demand_back, void *supply_back, int64_t *cost);

void ZorElmSupplyRemove(ZOR_ELM_SUPPLY s);
void ZorElmSupplyUnRemove(ZOR_ELM_SUPPLY s);
void ZorElmSupplySetFixedDemand(ZOR_ELM_SUPPLY s, ZOR_ELM_DEMAND d);
bool ZorElmSupplySplitCheck(ZOR_ELM_SUPPLY s, int offset, int durn,
  int *pieces);
bool ZorElmSupplySplit(ZOR_ELM_SUPPLY s, int offset, int durn, int *pieces,
  ZOR_ELM_SUPPLY *ls, ZOR_ELM_SUPPLY *rs);
void ZorElmSupplyMerge(ZOR_ELM_SUPPLY ls, ZOR_ELM_SUPPLY s, ZOR_ELM_SUPPLY rs);

void ZorElmDemandGroupAddZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone);
void ZorElmDemandGroupDeleteZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone);
bool ZorElmDemandGroupContainsZone(ZOR_ELM_DEMAND_GROUP dg, ZOR_ZONE zone);
void ZorElmDemandGroupHasChanged(ZOR_ELM_DEMAND_GROUP dg);
void ZorElmDemandHasChanged(ZOR_ELM_DEMAND d);

void ZorElmUnevennessTimeGroupAdd(ZOR_ELM elm, ZOR_TIME_GROUP tg);

int ZorElmBestUnmatched(ZOR_ELM elm);
zor_cost ZorElmBestCost(ZOR_ELM elm);
bool ZorElmDemandBestSupply(ZOR_ELM_DEMAND d, ZOR_ELM_SUPPLY *s,
  zor_cost *cost);
bool ZorElmBestAssignMeets(ZOR_ELM elm);
void ZorElmSpecialModeBegin(ZOR_ELM elm);
void ZorElmSpecialModeEnd(ZOR_ELM elm);

void ZorElmSupplyDebug(void *back, int verbosity, int indent, FILE *fp);
void ZorElmDemandDebug(void *back, int verbosity, int indent, FILE *fp);
void ZorElmSupplyGroupDebug(ZOR_ELM_SUPPLY_GROUP sg, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorElmDemandGroupDebug(ZOR_ELM_DEMAND_GROUP dg, int verbosity, int indent,
  FILE *fp); /* unreached */
void ZorElmBestCostDebug(int64_t cost, FILE *fp);
void ZorElmDebug(ZOR_ELM elm, int verbosity, int indent,
  FILE *fp);                                           /* unreached */
void ZorElmDebugSegmentation(ZOR_ELM elm, int indent); /* unreached */

/* the phases and the entry point */
bool ZorElmLayerAssign(ZOR_LAYER layer, ZOR_CONSTRAINT spread,
  ZOR_OPTIONS options);
zor_cost ZorElmTestBest(ZOR_ELM elm);
void ZorElmSplitSupplies(ZOR_ELM elm, ZOR_CONSTRAINT spread);
bool ZorElmRepair(ZOR_ELM elm, ZOR_ELM_DEMAND d, bool at_end, int zone_rule,
  int start);
bool ZorElmSplitHasZoneType(ZOR_ELM_SUPPLY s, int offset, int durn,
  int zone_rule);
void ZorElmReduceIrregularMonitors(ZOR_ELM elm);
void ZorElmImproveNodeRegularity(ZOR_ELM elm);
int ZorElmDemandNoDiversifyCmp(const void *t1, const void *t2);
int ZorElmDemandDiversifyCmp(const void *t1, const void *t2);
int ZorElmZoneDecreasingDurationCmp(const void *t1, const void *t2);

/* ==== Layer assignment records ========================================== */

typedef struct zor_layer_asst_rec *ZOR_LAYER_ASST;

/* ZorNodeLayeredAssignTimes makes four records only when layer swapping is on, and it deletes all
   four before it returns. */
ZOR_LAYER_ASST ZorLayerAsstMake(void);
void ZorLayerAsstDelete(ZOR_LAYER_ASST la);
/* In the layered solver, Begin is called on a layer just before that layer is matched and End just
   after its repair. A record therefore spans both steps, and ZorLayerSwapTrial's Undo and Redo
   calls move the solution between the two layer orders it compares. */
void ZorLayerAsstBegin(ZOR_LAYER_ASST la, ZOR_LAYER layer);
void ZorLayerAsstEnd(ZOR_LAYER_ASST la);
void ZorLayerAsstUndo(ZOR_LAYER_ASST la);
void ZorLayerAsstRedo(ZOR_LAYER_ASST la);
int ZorLayerAsstItemCount(ZOR_LAYER_ASST la); /* unreached */
void ZorLayerAsstDebug(ZOR_LAYER_ASST la, int verbosity, int indent,
  FILE *fp); /* unreached */

/* ==== Layered time assignment ============================================ */

bool ZorLayerParallelAssignTimes(ZOR_LAYER layer);
/* It does nothing unless the layer-repair option is on. A NULL bk, or the backoff option being
   off, makes repair run on every call. */
void ZorLayerRepair(ZOR_LAYER layer, ZOR_OPTIONS options, ZOR_BACKOFF bk);
/* On success, meets holds one distinct meet of node for each assigned meet of other, in other's
   order. ZorNodeMatch depends on that order. */
bool ZorNodeMatches(ZOR_NODE node, ZOR_NODE other, MArray(ZOR_MEET) * meets);
/* It must follow a successful ZorNodeMatches for the same other with the same meets array, because
   it pairs entries by position. */
bool ZorNodeMatch(ZOR_NODE other, MArray(ZOR_MEET) * meets);
/* Only the limit-idle-times and limit-busy-times monitors of the layer's resources are touched.
   Each monitor's attachment is tested first, so calling either function twice changes nothing the
   second time. */
void ZorLayerDetachNonLocalResourceMonitors(ZOR_LAYER layer);
void ZorLayerAttachNonLocalResourceMonitors(ZOR_LAYER layer);
/* Both comparators take pointers to ZOR_LAYER handles, as ZorNodeChildLayersSort passes them. */
int ZorNodeLayeredLayerCmp(const void *t1, const void *t2);
int ZorNodeLayeredLayerDiversifyCmp(const void *t1, const void *t2);
/* It returns NULL when node regularity is off or the instance has no spread-events constraint. */
ZOR_CONSTRAINT ZorLayeredSpreadConstraint(ZOR_SOLN soln, ZOR_OPTIONS options);

#endif

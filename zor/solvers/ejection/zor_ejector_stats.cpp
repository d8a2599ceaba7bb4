/*
 * zor_ejector_stats.cpp - what an ejector records about its chains.
 *
 * Per solve: one improvement record per successful top-level chain, with
 * the cost and start group defects when the solve began.  Over every
 * solve of the ejector: two histograms over successful chains (by repairs
 * and by augments), and repair counts by augment type and repair type.
 * The declared augment and repair types give those counts their labels.
 *
 * The count arrays grow on demand with zeroed entries, so a reader asking
 * about a type that was never counted, declared or not, gets 0.
 */
#include <stdlib.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/ejection/zor_ejector_i.h"

/*****************************************************************************/
/*                                                                           */
/*  Making and freeing                                                       */
/*                                                                           */
/*****************************************************************************/

void ZorEjectorStatsInit(ZOR_EJECTOR ej)
{
  // Every array starts empty, so before the first solve each repair count reads 0, each histogram
  // maximum is 0 and the improvement count is 0.
  MArrayInit(ej->augment_types);
  MArrayInit(ej->repair_types);
  MArrayInit(ej->improvements);
  // The timer made here is the one improvement times are read from; ZorEjectorStatsFree deletes
  // it.
  ej->timer = ZorStatsTimerMake();
  ej->initial_cost = 0;
  ej->initial_defects = 0;
  MArrayInit(ej->repair_histo);
  MArrayInit(ej->augment_histo);
  MArrayInit(ej->repair_stats);
}

void ZorEjectorStatsFree(ZOR_EJECTOR ej)
{
  ZOR_TYPE_INFO ti;
  ZOR_AUGMENT_STATS as;
  int i;
  // Labels are owned copies made by TypeInfoMake, so each one is freed before the array that holds
  // the records pointing to it.
  MArrayForEach(ej->augment_types, ti, i)
    free(ti.label);
  MArrayFree(ej->augment_types);
  MArrayForEach(ej->repair_types, ti, i)
    free(ti.label);
  MArrayFree(ej->repair_types);
  MArrayFree(ej->improvements);
  ZorStatsTimerDelete(ej->timer);
  MArrayFree(ej->repair_histo);
  MArrayFree(ej->augment_histo);
  // Each augment type's entry owns its own by_repair_type array, which must be freed before the
  // outer array is.
  MArrayForEach(ej->repair_stats, as, i)
    MArrayFree(as.by_repair_type);
  MArrayFree(ej->repair_stats);
}

/*****************************************************************************/
/*                                                                           */
/*  Recording                                                                */
/*                                                                           */
/*****************************************************************************/

void ZorEjectorStatsSolveBegin(ZOR_EJECTOR ej, zor_cost init_cost,
  int init_defects)
{
  // Only the per-solve record restarts here: after this call ZorEjectorImprovementCount is 0 until
  // the next successful chain, while the histograms and repair counts keep accumulating.
  MArrayClear(ej->improvements);
  ej->initial_cost = init_cost;
  ej->initial_defects = init_defects;
}

/* Adds 1 to entry count - 1 of histo, growing it with zeros as needed. */
static void HistoAdd(MArray(int) & histo, int count)
{
  // Growing to count entries makes index count - 1 valid. Example: with histo holding 2 entries
  // and count 4, entries 2 and 3 are added as 0 and entry 3 becomes 1. A count of 0 would index
  // entry -1.
  MArrayFill(histo, count, 0);
  MArrayGet(histo, count - 1)++;
}

void ZorEjectorStatsSuccessfulChain(ZOR_EJECTOR ej, int repairs, int augments,
  zor_cost cost, int defects)
{
  ZOR_IMPROVEMENT imp;
  // The assertion keeps HistoAdd away from index -1 for the repair histogram. Example: a chain of
  // 3 repairs over 2 augments adds 1 to repair_histo entry 2 and to augment_histo entry 1.
  MAssert(repairs > 0, "ZorEjectorStatsSuccessfulEnd internal error 1");
  imp.repairs = repairs;
  imp.time = ZorStatsTimerNow(ej->timer);
  imp.cost = cost;
  imp.defects = defects;
  MArrayAddLast(ej->improvements, imp);
  HistoAdd(ej->repair_histo, repairs);
  HistoAdd(ej->augment_histo, augments);
}

void ZorEjectorStatsOneRepair(ZOR_EJECTOR ej, int augment_type, int repair_type,
  bool successful)
{
  ZOR_AUGMENT_STATS zero_as, *as;
  ZOR_REPAIR_COUNT zero_rc, *rc;
  MAssert(augment_type >= 0,
    "ZorEjectorStatsOneRepair: augment_type (%d) is negative", augment_type);
  MAssert(repair_type >= 0,
    "ZorEjectorStatsOneRepair: repair_type (%d) is negative", repair_type);
  // zero_as starts with an empty by_repair_type, so every augment type added by the fill gets an
  // empty inner array that the next fill grows.
  zero_as.total_repairs = zero_as.successful_repairs = 0;
  MArrayInit(zero_as.by_repair_type);
  // Example: with 2 entries and augment_type 3, entries 2 and 3 are added zeroed; the pointer into
  // the array is taken only after the fill.
  MArrayFill(ej->repair_stats, augment_type + 1, zero_as);
  as = &MArrayGet(ej->repair_stats, augment_type);
  zero_rc.total = zero_rc.successful = 0;
  MArrayFill(as->by_repair_type, repair_type + 1, zero_rc);
  rc = &MArrayGet(as->by_repair_type, repair_type);
  // Every repair is counted both in the augment type's total and in its repair type's total, so
  // total_repairs equals the sum of the totals in by_repair_type, and the same holds for the
  // successful counts.
  as->total_repairs++;
  rc->total++;
  if( successful )
  {
    as->successful_repairs++;
    rc->successful++;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Improvements                                                             */
/*                                                                           */
/*****************************************************************************/

int ZorEjectorImprovementCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->improvements);
}

static ZOR_IMPROVEMENT *Improvement(ZOR_EJECTOR ej, int i, const char *who)
{
  // Indexes run from 0 to ZorEjectorImprovementCount(ej) - 1, in the order the chains were
  // recorded during the current solve; who names the public caller in the assertion message.
  MAssert(i >= 0 && i < MArraySize(ej->improvements), "%s: i (%d) out of range",
    who, i);
  return &MArrayGet(ej->improvements, i);
}

int ZorEjectorImprovementNumberOfRepairs(ZOR_EJECTOR ej, int i)
{
  return Improvement(ej, i, "ZorEjectorImprovementNumberOfRepairs")->repairs;
}

float ZorEjectorImprovementTime(ZOR_EJECTOR ej, int i)
{
  return Improvement(ej, i, "ZorEjectorImprovementTime")->time;
}

zor_cost ZorEjectorImprovementCost(ZOR_EJECTOR ej, int i)
{
  return Improvement(ej, i, "ZorEjectorImprovementCost")->cost;
}

int ZorEjectorImprovementDefects(ZOR_EJECTOR ej, int i)
{
  return Improvement(ej, i, "ZorEjectorImprovementDefects")->defects;
}

zor_cost ZorEjectorInitCost(ZOR_EJECTOR ej)
{
  // Both initial values are those passed to the latest ZorEjectorStatsSolveBegin, or 0 before any
  // solve.
  return ej->initial_cost;
}

int ZorEjectorInitDefects(ZOR_EJECTOR ej)
{
  return ej->initial_defects;
}

/*****************************************************************************/
/*                                                                           */
/*  Histograms                                                               */
/*                                                                           */
/*****************************************************************************/

static int HistoTotal(const MArray(int) & histo)
{
  int i, res = 0;
  // The sum of the frequencies is the number of successful chains recorded.
  for( i = 0; i < MArraySize(histo); i++ )
    res += MArrayGet(histo, i);
  return res;
}

/* The mean count of a histogram whose total is known to be positive. */
static float HistoAverage(const MArray(int) & histo, int total)
{
  int i;
  double sum = 0.0;
  // Entry i stands for chains of i + 1, so the weighted sum over the total is the mean length.
  // Example: entries [3, 1] give (1*3 + 2*1) / 4 = 1.25. The sum is kept in double and converted
  // to float once.
  for( i = 0; i < MArraySize(histo); i++ )
    sum += (double) (i + 1) * MArrayGet(histo, i);
  return (float) (sum / total);
}

int ZorEjectorImprovementRepairHistoMax(ZOR_EJECTOR ej)
{
  // HistoAdd grows the array exactly to the count it adds, so its length is the longest chain
  // recorded.
  return MArraySize(ej->repair_histo);
}

int ZorEjectorImprovementRepairHistoFrequency(ZOR_EJECTOR ej, int repair_count)
{
  // Valid counts run from 1 to the maximum; a count inside that range that no chain had reads 0
  // from the zero fill.
  MAssert(repair_count >= 1,
    "ZorEjectorImprovementRepairHistoFrequency: repair_count < 1");
  MAssert(repair_count <= MArraySize(ej->repair_histo),
    "ZorEjectorImprovementRepairHistoFrequency: repair_count > "
    "ZorEjectorImprovementRepairHistoMax(ej)");
  return MArrayGet(ej->repair_histo, repair_count - 1);
}

int ZorEjectorImprovementRepairHistoTotal(ZOR_EJECTOR ej)
{
  return HistoTotal(ej->repair_histo);
}

float ZorEjectorImprovementRepairHistoAverage(ZOR_EJECTOR ej)
{
  int total = HistoTotal(ej->repair_histo);
  // A positive total keeps HistoAverage from dividing by zero; callers can check
  // ZorEjectorImprovementRepairHistoTotal first.
  MAssert(total > 0, "ZorEjectorChainHistoAverage: no chains");
  return HistoAverage(ej->repair_histo, total);
}

int ZorEjectorImprovementAugmentHistoMax(ZOR_EJECTOR ej)
{
  return MArraySize(ej->augment_histo);
}

int ZorEjectorImprovementAugmentHistoFrequency(ZOR_EJECTOR ej,
  int augment_count)
{
  // Same bounds as the repair histogram: 1 up to ZorEjectorImprovementAugmentHistoMax(ej).
  MAssert(augment_count >= 1,
    "ZorEjectorImprovementAugmentHistoFrequency: repair_count < 1");
  MAssert(augment_count <= MArraySize(ej->augment_histo),
    "ZorEjectorImprovementAugmentHistoFrequency: augment_count > "
    "ZorEjectorImprovementAugmentHistoMax(ej)");
  return MArrayGet(ej->augment_histo, augment_count - 1);
}

int ZorEjectorImprovementAugmentHistoTotal(ZOR_EJECTOR ej)
{
  return HistoTotal(ej->augment_histo);
}

float ZorEjectorImprovementAugmentHistoAverage(ZOR_EJECTOR ej)
{
  int total = HistoTotal(ej->augment_histo);
  MAssert(total > 0, "ZorEjectorChainAugmentHistoAverage: no chains");
  return HistoAverage(ej->augment_histo, total);
}

/*****************************************************************************/
/*                                                                           */
/*  Repair counts                                                            */
/*                                                                           */
/*****************************************************************************/

/* The counts of augment_type, or NULL when it was never counted. */
static ZOR_AUGMENT_STATS *AugmentStats(ZOR_EJECTOR ej, int augment_type)
{
  // Unlike the improvement and histogram readers, the repair count readers do not assert: a
  // negative augment type or one beyond the grown array gives NULL, which the public readers turn
  // into 0.
  return augment_type >= 0 && augment_type < MArraySize(ej->repair_stats) ?
    &MArrayGet(ej->repair_stats, augment_type) :
    NULL;
}

static ZOR_REPAIR_COUNT *RepairCount(ZOR_EJECTOR ej, int augment_type,
  int repair_type)
{
  ZOR_AUGMENT_STATS *as = AugmentStats(ej, augment_type);
  // Both indexes must fall within the grown arrays. Example: repair_stats with 4 entries, where
  // entry 3 holds 6 repair counts, makes (3, 5) valid and both (3, 6) and (4, 0) NULL.
  return as != NULL && repair_type >= 0 &&
      repair_type < MArraySize(as->by_repair_type) ?
    &MArrayGet(as->by_repair_type, repair_type) :
    NULL;
}

int ZorEjectorTotalRepairs(ZOR_EJECTOR ej, int augment_type)
{
  ZOR_AUGMENT_STATS *as = AugmentStats(ej, augment_type);
  return as != NULL ? as->total_repairs : 0;
}

int ZorEjectorSuccessfulRepairs(ZOR_EJECTOR ej, int augment_type)
{
  ZOR_AUGMENT_STATS *as = AugmentStats(ej, augment_type);
  return as != NULL ? as->successful_repairs : 0;
}

int ZorEjectorTotalRepairsByType(ZOR_EJECTOR ej, int augment_type,
  int repair_type)
{
  ZOR_REPAIR_COUNT *rc = RepairCount(ej, augment_type, repair_type);
  return rc != NULL ? rc->total : 0;
}

int ZorEjectorSuccessfulRepairsByType(ZOR_EJECTOR ej, int augment_type,
  int repair_type)
{
  ZOR_REPAIR_COUNT *rc = RepairCount(ej, augment_type, repair_type);
  return rc != NULL ? rc->successful : 0;
}

/*****************************************************************************/
/*                                                                           */
/*  Declared types and their labels                                          */
/*                                                                           */
/*****************************************************************************/

static bool TypeDeclared(const MArray(ZOR_TYPE_INFO) & types, int type,
  const char **label)
{
  int i;
  // Linear search over the declared types; label is written only on a match, so callers that
  // assert a match preset it to NULL.
  for( i = 0; i < MArraySize(types); i++ )
    if( MArrayGet(types, i).type == type )
    {
      *label = MArrayGet(types, i).label;
      return true;
    }
  return false;
}

static ZOR_TYPE_INFO TypeInfoMake(int type, const char *label)
{
  ZOR_TYPE_INFO res;
  res.type = type;
  // The label is copied, so callers may free or reuse their string; ZorEjectorStatsFree frees the
  // copy.
  res.label = MStringCopy(label);
  return res;
}

void ZorEjectorAddAugmentType(ZOR_EJECTOR ej, int augment_type,
  const char *augment_label)
{
  const char *label;
  // Types may be declared only while the ejector is being made, and each type value at most once;
  // label only receives the found label and is not read here.
  MAssert(ej->state == ZOR_EJECTOR_MAKING,
    "ZorEjectorAddAugmentType called out of order");
  MAssert(!TypeDeclared(ej->augment_types, augment_type, &label),
    "ZorEjectorAddAugmentType: augment_type already declared");
  MAssert(augment_label != NULL, "ZorAugmentInfoMake: augment_label == NULL");
  MArrayAddLast(ej->augment_types, TypeInfoMake(augment_type, augment_label));
}

void ZorEjectorAddRepairType(ZOR_EJECTOR ej, int repair_type,
  const char *repair_label)
{
  const char *label;
  MAssert(ej->state == ZOR_EJECTOR_MAKING,
    "ZorEjectorAddRepairType called out of order");
  MAssert(!TypeDeclared(ej->repair_types, repair_type, &label),
    "ZorEjectorAddRepairType: repair_type already declared");
  MAssert(repair_label != NULL, "ZorRepairInfoMake: repair_label == NULL");
  MArrayAddLast(ej->repair_types, TypeInfoMake(repair_type, repair_label));
}

int ZorEjectorAugmentTypeCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->augment_types);
}

int ZorEjectorAugmentType(ZOR_EJECTOR ej, int i)
{
  // i is a position in declaration order, not a type value: after declaring types 7 and 2, index 0
  // gives 7 and index 1 gives 2.
  MAssert(i >= 0 && i < MArraySize(ej->augment_types),
    "ZorEjectorAugmentType: i (%d) out of range", i);
  return MArrayGet(ej->augment_types, i).type;
}

const char *ZorEjectorAugmentTypeLabel(ZOR_EJECTOR ej, int augment_type)
{
  const char *label = NULL;
  // Takes a type value, not a position; an undeclared type fails the assertion, unlike the repair
  // counts, which read 0 for it.
  MAssert(TypeDeclared(ej->augment_types, augment_type, &label),
    "ZorAugmentTypeLabel: augment_type not declared");
  return label;
}

int ZorEjectorRepairTypeCount(ZOR_EJECTOR ej)
{
  return MArraySize(ej->repair_types);
}

int ZorEjectorRepairType(ZOR_EJECTOR ej, int i)
{
  MAssert(i >= 0 && i < MArraySize(ej->repair_types),
    "ZorEjectorRepairType: i (%d) out of range", i);
  return MArrayGet(ej->repair_types, i).type;
}

const char *ZorEjectorRepairTypeLabel(ZOR_EJECTOR ej, int repair_type)
{
  const char *label = NULL;
  MAssert(TypeDeclared(ej->repair_types, repair_type, &label),
    "ZorEjectorRepairTypeLabel: repair_type not declared");
  return label;
}

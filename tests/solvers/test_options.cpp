// Tests of the solvers' options record: defaults, independence of the
// fields, the ejector slots, the schedules string's ownership, and copies.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/ejection/zor_ejector_i.h"

namespace {

/* A ready ejector with the schedules of the given string. */
ZOR_EJECTOR ReadyEjector(const char *schedules)
{
  ZOR_EJECTOR ej = ZorEjectorMakeBegin();
  ZorEjectorSetSchedulesFromString(ej, schedules);
  ZorEjectorMakeEnd(ej);
  return ej;
}

/* The schedules of ej written as a schedules string. */
std::string SchedulesOf(ZOR_EJECTOR ej)
{
  std::string res;
  for( int i = 0; i < ZorEjectorMajorScheduleCount(ej); i++ )
  {
    ZOR_EJECTOR_MAJOR_SCHEDULE ejm = ZorEjectorMajorSchedule(ej, i);
    if( i > 0 )
      res += ",";
    for( int j = 0; j < ZorEjectorMajorScheduleMinorScheduleCount(ejm); j++ )
    {
      ZOR_EJECTOR_MINOR_SCHEDULE ejms =
        ZorEjectorMajorScheduleMinorSchedule(ejm, j);
      int d = ZorEjectorMinorScheduleMaxDepth(ejms);
      res += d == INT_MAX ? std::string("u") : std::to_string(d);
      res += ZorEjectorScheduleMayRevisit(ejms) ? "+" : "-";
    }
  }
  return res;
}

/* One bool option: its name, accessor pair and default. */
struct BoolOption {
  const char *name;
  bool (*get)(ZOR_OPTIONS);
  void (*set)(ZOR_OPTIONS, bool);
  bool def;
};

#define BOOL_OPTION(Word, def)                                                 \
  {                                                                            \
#Word, &ZorOptions##Word, &ZorOptionsSet##Word, def                        \
  }

const BoolOption kBoolOptions[] = {
  BOOL_OPTION(Diversify, true),
  BOOL_OPTION(MonitorEvenness, false),
  BOOL_OPTION(TimeAssignmentOnly, false),
  BOOL_OPTION(TimeClusterMeetDomains, true),
  BOOL_OPTION(TimeTightenDomains, true),
  BOOL_OPTION(TimeNodeRepair, true),
  BOOL_OPTION(TimeNodeRegularity, true),
  BOOL_OPTION(TimeLayerSwap, false),
  BOOL_OPTION(TimeLayerRepair, true),
  BOOL_OPTION(TimeLayerRepairBackoff, false),
  BOOL_OPTION(TimeLayerRepairLong, false),
  BOOL_OPTION(ResourceInvariant, false),
  BOOL_OPTION(ResourceRematch, true),
  BOOL_OPTION(EjectorPromoteDefects, true),
  BOOL_OPTION(EjectorFreshVisits, true),
  BOOL_OPTION(EjectorRepairTimes, true),
  BOOL_OPTION(EjectorVizierNode, false),
  BOOL_OPTION(EjectorNodesBeforeMeets, false),
  BOOL_OPTION(EjectorUseFuzzyMoves, false),
  BOOL_OPTION(EjectorUseSplitMoves, false),
  BOOL_OPTION(EjectorEjectingNotBasic, true),
  BOOL_OPTION(EjectorRepairResources, true),
};

#undef BOOL_OPTION

/* One int option (modes and counters). */
struct IntOption {
  const char *name;
  int (*get)(ZOR_OPTIONS);
  void (*set)(ZOR_OPTIONS, int);
  int def;
};

#define INT_OPTION(Word, def)                                                  \
  {                                                                            \
#Word, &ZorOptions##Word, &ZorOptionsSet##Word, def                        \
  }

const IntOption kIntOptions[] = {
  INT_OPTION(ResourcePair, 1),
  INT_OPTION(ResourcePairCalls, 0),
  INT_OPTION(ResourcePairSuccesses, 0),
  INT_OPTION(ResourcePairTruncs, 0),
  INT_OPTION(EjectorUseKempeMoves, 1),
  INT_OPTION(EjectorLimitDefects, INT_MAX),
};

#undef INT_OPTION

/* Every bool and int option equals its default, except the one named
   `changed` (nullptr for none), which must hold the opposite / 77. */
void ExpectDefaultsExcept(ZOR_OPTIONS o, const char *changed)
{
  for( const BoolOption &b : kBoolOptions )
  {
    bool expected =
      changed != nullptr && strcmp(changed, b.name) == 0 ? !b.def : b.def;
    EXPECT_EQ(b.get(o), expected)
      << b.name << " (changed: " << (changed ? changed : "none") << ")";
  }
  for( const IntOption &n : kIntOptions )
  {
    int expected =
      changed != nullptr && strcmp(changed, n.name) == 0 ? 77 : n.def;
    EXPECT_EQ(n.get(o), expected)
      << n.name << " (changed: " << (changed ? changed : "none") << ")";
  }
}

TEST(Options, MakeHoldsTheDefaults)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ExpectDefaultsExcept(o, nullptr);
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(o), "1+,u-");
  EXPECT_EQ(ZorOptionsEjectorLimitNode(o), nullptr);
  EXPECT_NE(ZorOptionsStructuralTimeEquiv(o), nullptr);
  EXPECT_NE(ZorOptionsStructuralSplitAnalyser(o), nullptr);
  EXPECT_NE(ZorOptionsTimeKempeStats(o), nullptr);
  EXPECT_EQ(ZorOptionsEjector(o, 0), nullptr);
  ZorOptionsDelete(o);
}

/* Each setter changes its own field and no other: a field wired to the
   wrong member shows up here. */
TEST(Options, EachSetterChangesOnlyItsOwnField)
{
  for( const BoolOption &b : kBoolOptions )
  {
    ZOR_OPTIONS o = ZorOptionsMake();
    b.set(o, !b.def);
    ExpectDefaultsExcept(o, b.name);
    ZorOptionsDelete(o);
  }
  for( const IntOption &n : kIntOptions )
  {
    ZOR_OPTIONS o = ZorOptionsMake();
    n.set(o, 77);
    ExpectDefaultsExcept(o, n.name);
    ZorOptionsDelete(o);
  }
}

/* The setters of the owned objects replace without deleting. */
TEST(Options, OwnedObjectSettersDoNotDeleteTheOldObject)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ZOR_TIME_EQUIV te = ZorOptionsStructuralTimeEquiv(o);
  ZOR_SPLIT_ANALYSER sa = ZorOptionsStructuralSplitAnalyser(o);
  ZOR_KEMPE_STATS ks = ZorOptionsTimeKempeStats(o);
  ZOR_TIME_EQUIV te2 = ZorTimeEquivMake();
  ZOR_SPLIT_ANALYSER sa2 = ZorSplitAnalyserMake();
  ZOR_KEMPE_STATS ks2 = ZorKempeStatsMake();
  ZorOptionsSetStructuralTimeEquiv(o, te2);
  ZorOptionsSetStructuralSplitAnalyser(o, sa2);
  ZorOptionsSetTimeKempeStats(o, ks2);
  EXPECT_EQ(ZorOptionsStructuralTimeEquiv(o), te2);
  EXPECT_EQ(ZorOptionsStructuralSplitAnalyser(o), sa2);
  EXPECT_EQ(ZorOptionsTimeKempeStats(o), ks2);
  ZorOptionsDelete(o); /* frees the new three */

  /* the old three are still the caller's (the sanitizer sees any double
     free or leak) */
  ZorTimeEquivDelete(te);
  ZorSplitAnalyserDelete(sa);
  ZorKempeStatsDelete(ks);
}

/*****************************************************************************/
/*  Ejector slots                                                            */
/*****************************************************************************/

TEST(OptionsEjectors, SlotsGrowWithEmptySlotsAndReplaceWithoutDeleting)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ZOR_EJECTOR a = ReadyEjector("1+"), b = ReadyEjector("u-");

  /* slot 2 on a record with no slots: 0 and 1 stay empty */
  ZorOptionsSetEjector(o, 2, a);
  EXPECT_EQ(ZorOptionsEjector(o, 0), nullptr);
  EXPECT_EQ(ZorOptionsEjector(o, 1), nullptr);
  EXPECT_EQ(ZorOptionsEjector(o, 2), a);

  /* at and beyond the slot count, and far beyond it */
  EXPECT_EQ(ZorOptionsEjector(o, 3), nullptr);
  EXPECT_EQ(ZorOptionsEjector(o, 1000), nullptr);

  /* replacing and emptying a slot leaves the ejector alive */
  ZorOptionsSetEjector(o, 2, b);
  EXPECT_EQ(ZorOptionsEjector(o, 2), b);
  ZorOptionsSetEjector(o, 2, nullptr);
  EXPECT_EQ(ZorOptionsEjector(o, 2), nullptr);

  /* many slots at once, then an earlier one */
  ZorOptionsSetEjector(o, 40, a);
  ZorOptionsSetEjector(o, 7, b);
  for( int i = 0; i <= 41; i++ )
    EXPECT_EQ(ZorOptionsEjector(o, i),
      i == 40  ? a :
        i == 7 ? b :
                 nullptr)
      << "slot " << i;

  /* deleting the record leaves its ejectors alive */
  ZorOptionsDelete(o);
  ZorEjectorDelete(a);
  ZorEjectorDelete(b);
}

/* The copy's ejectors are new ready ejectors with their sources'
   schedules, one per distinct source ejector; neither record owns them. */
TEST(OptionsEjectors, CopyMakesOneNewEjectorPerDistinctEjector)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ZOR_EJECTOR a = ReadyEjector("1+,u-"), b = ReadyEjector("9+1-");

  /* slots: a, a, b, empty, a */
  ZorOptionsSetEjector(o, 0, a);
  ZorOptionsSetEjector(o, 1, a);
  ZorOptionsSetEjector(o, 2, b);
  ZorOptionsSetEjector(o, 4, a);
  ZOR_OPTIONS c = ZorOptionsCopy(o);
  ZOR_EJECTOR ca = ZorOptionsEjector(c, 0), cb = ZorOptionsEjector(c, 2);
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_NE(ca, b);
  EXPECT_NE(cb, a);
  EXPECT_NE(cb, b);
  EXPECT_NE(ca, cb);
  EXPECT_EQ(ZorOptionsEjector(c, 1), ca);
  EXPECT_EQ(ZorOptionsEjector(c, 3), nullptr);
  EXPECT_EQ(ZorOptionsEjector(c, 4), ca);
  EXPECT_EQ(ZorOptionsEjector(c, 5), nullptr);
  EXPECT_EQ(ZorEjectorState(ca), ZOR_EJECTOR_READY);
  EXPECT_EQ(ZorEjectorState(cb), ZOR_EJECTOR_READY);
  EXPECT_EQ(SchedulesOf(ca), "1+,u-");
  EXPECT_EQ(SchedulesOf(cb), "9+1-");

  /* the source is unchanged */
  EXPECT_EQ(ZorOptionsEjector(o, 0), a);
  EXPECT_EQ(ZorOptionsEjector(o, 2), b);
  EXPECT_EQ(ZorEjectorState(a), ZOR_EJECTOR_READY);

  /* deleting the records leaves every ejector alive (the sanitizer sees
     any use after free); the ejectors belong to the caller */
  ZorOptionsDelete(c);
  ZorOptionsDelete(o);
  for( ZOR_EJECTOR ej : {a, b, ca, cb} )
  {
    EXPECT_EQ(ZorEjectorState(ej), ZOR_EJECTOR_READY);
    EXPECT_FALSE(SchedulesOf(ej).empty());
    ZorEjectorDelete(ej);
  }
}

/* ZorEjectorsCopyUnique replaces whatever slots the copy held. */
TEST(OptionsEjectors, CopyUniqueReplacesTheCopysSlots)
{
  ZOR_OPTIONS o = ZorOptionsMake(), c = ZorOptionsMake();
  ZOR_EJECTOR a = ReadyEjector("1+"), old = ReadyEjector("2-");
  ZorOptionsSetEjector(o, 1, a);
  ZorOptionsSetEjector(c, 0, old);
  ZorOptionsSetEjector(c, 5, old);
  ZorEjectorsCopyUnique(o, c);
  EXPECT_EQ(ZorOptionsEjector(c, 0), nullptr);
  ZOR_EJECTOR ca = ZorOptionsEjector(c, 1);
  EXPECT_NE(ca, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ZorOptionsEjector(c, 2), nullptr);
  EXPECT_EQ(ZorOptionsEjector(c, 5), nullptr);
  ZorOptionsDelete(c);
  ZorOptionsDelete(o);
  ZorEjectorDelete(ca);
  ZorEjectorDelete(a);
  ZorEjectorDelete(old);
}

TEST(OptionsEjectorsDeathTest, NegativeIndexIsFatal)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  EXPECT_DEATH(ZorOptionsEjector(o, -1), "ZOR error: ZorOptionsEjector");
  EXPECT_DEATH(ZorOptionsSetEjector(o, -1, nullptr),
    "ZOR error: ZorOptionsSetEjector");
  ZorOptionsDelete(o);
}

/*****************************************************************************/
/*  Copies and the schedules string                                          */
/*****************************************************************************/

TEST(OptionsCopy, CopiesValuesAndMakesFreshOwnedObjects)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  ZorOptionsSetDiversify(o, false);
  ZorOptionsSetResourcePairCalls(o, 12);
  ZorOptionsSetEjectorUseKempeMoves(o, 2);
  ZOR_NODE node = (ZOR_NODE) &o; /* never dereferenced: not owned */
  ZorOptionsSetEjectorLimitNode(o, node);

  ZOR_OPTIONS c = ZorOptionsCopy(o);
  EXPECT_FALSE(ZorOptionsDiversify(c));
  EXPECT_EQ(ZorOptionsResourcePairCalls(c), 12);
  EXPECT_EQ(ZorOptionsEjectorUseKempeMoves(c), 2);
  EXPECT_EQ(ZorOptionsEjectorLimitNode(c), node);
  EXPECT_NE(ZorOptionsStructuralTimeEquiv(c), ZorOptionsStructuralTimeEquiv(o));
  EXPECT_NE(ZorOptionsStructuralSplitAnalyser(c),
    ZorOptionsStructuralSplitAnalyser(o));
  EXPECT_NE(ZorOptionsTimeKempeStats(c), ZorOptionsTimeKempeStats(o));

  /* the two records are independent from now on */
  ZorOptionsSetResourcePairCalls(c, 13);
  EXPECT_EQ(ZorOptionsResourcePairCalls(o), 12);
  ZorOptionsDelete(o);
  EXPECT_EQ(ZorOptionsResourcePairCalls(c), 13);
  ZorOptionsDelete(c);
}

/* A stored string is the record's own: changing the caller's buffer, or
   deleting the record a copy came from, does not affect it. */
TEST(OptionsCopy, SchedulesStringBelongsToEachRecord)
{
  ZOR_OPTIONS o = ZorOptionsMake();
  char buf[] = "2+,3-";
  ZorOptionsSetEjectorSchedulesString(o, buf);
  buf[0] = '9';
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(o), "2+,3-");

  /* setting again releases the earlier copy (the sanitizer checks) */
  ZorOptionsSetEjectorSchedulesString(o, "1-");
  ZOR_OPTIONS c = ZorOptionsCopy(o);
  ZorOptionsDelete(o);
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(c), "1-");

  /* a copy of a copy, and a record back on its own string */
  ZOR_OPTIONS cc = ZorOptionsCopy(c);
  ZorOptionsSetEjectorSchedulesString(c, "u+");
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(cc), "1-");
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(c), "u+");
  ZorOptionsDelete(c);
  ZorOptionsDelete(cc);

  /* the default is shared by copies and survives its record */
  ZOR_OPTIONS d = ZorOptionsMake();
  ZOR_OPTIONS dc = ZorOptionsCopy(d);
  ZorOptionsDelete(d);
  EXPECT_STREQ(ZorOptionsEjectorSchedulesString(dc), "1+,u-");
  ZorOptionsDelete(dc);
}

} // namespace

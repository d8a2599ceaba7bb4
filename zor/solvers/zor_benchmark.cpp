/*
 * zor_benchmark.cpp - experiments: a general solver run over every
 * instance of an archive under varying options, with the costs, run times
 * and repair statistics written as tables and graphs into "stats".
 *
 * Each test makes its own options record and deletes it at the end.  The
 * option-variant tests (B, G, I) solve through the archive parallel solve,
 * one solution per instance on 4 threads; tests C, D, E, F, H and J solve
 * each instance on the calling thread, passing the test's options record
 * itself, so that the statistics it owns (Kempe moves, ejectors) build up
 * over the whole archive.  Test A compares one solve with the best of 8
 * on 4 threads and also writes both sets of solutions as XHSTT files.
 *
 * Progress lines go to standard error, one write each.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/zor_stats_i.h"

/* the shape of every table unless a test says otherwise */
#define ZOR_BENCH_COL_WIDTH 12
// Heading of the row-label column in every per-instance table.
#define ZOR_BENCH_CORNER "Instance"

/* the option-variant tests: how many variants are counted at most, and
   how long a variant's name may be */
#define ZOR_BENCH_MAX_VARIANTS 1000
// Variant names longer than this many characters stop the option-variant test with an assertion.
#define ZOR_BENCH_MAX_VARIANT_NAME 20

/*****************************************************************************/
/*                                                                           */
/*  Helpers                                                                  */
/*                                                                           */
/*****************************************************************************/

char *ZorInsId(ZOR_INSTANCE ins, int index)
{
  // Returns a new string that the caller frees: a copy of the instance's Id, or "Instance
  // <index+1>" when it has none. For example, index 0 gives "Instance 1".
  MString ms;
  if( ZorInstanceId(ins) != NULL )
    return MStringCopy(ZorInstanceId(ins));
  MStringInit(ms);
  MStringAddString(ms, "Instance ");
  MStringAddInt(ms, index + 1);
  return MStringVal(ms);
}

// Accepts every instance; the argument is not read.
bool ZorBenchmarkTryInstance(ZOR_INSTANCE ins)
{
  return true;
}

// Maps a resource pair mode to the character used in column names: 0 '-', 1 '+', 2 '!', 3 '*'.
// Test F uses modes 0, 1 and 3, giving -PR, +PR and *PR. Any other value fails the assertion.
char ZorResourcePairChar(int rp)
{
  switch( rp )
  {
    case 0:
      return '-';
    case 1:
      return '+';
    case 2:
      return '!';
    case 3:
      return '*';
    default:
      MAssert(false, "ZorResourcePairChar; unknown rp %d", rp);
      return '?';
  }
}

/* the archive's Id for captions */
static const char *ZorBenchArchiveId(ZOR_ARCHIVE archive)
{
  // Captions always receive a non-NULL string, even for an archive without an Id.
  return ZorArchiveId(archive) != NULL ? ZorArchiveId(archive) : "(no Id)";
}

/* a new string formatted from fmt, which the caller frees */
static char *ZorBenchFmt(const char *fmt, ...)
  __attribute__((format(printf, 1, 2)));

// Formats in two passes. vsnprintf with a NULL buffer measures the length, then a buffer of len+1
// bytes receives the text and its terminator. For example, "C:%s" with "abc" measures 5 and
// allocates 6. The va_list is restarted between the passes because the first pass consumes it.
static char *ZorBenchFmt(const char *fmt, ...)
{
  va_list ap;
  int len;
  char *res;
  va_start(ap, fmt);
  len = vsnprintf(NULL, 0, fmt, ap);
  va_end(ap);
  MAssert(len >= 0, "ZorBenchFmt internal error");
  res = (char *) malloc(len + 1);
  MAssert(res != NULL, "ZorBenchFmt: out of memory");
  va_start(ap, fmt);
  vsnprintf(res, len + 1, fmt, ap);
  va_end(ap);
  return res;
}

/* a table of the usual shape: one row per instance after the header */
static void ZorBenchTableBegin(const char *file_name, int table_type,
  bool with_average, bool highlight_cost)
{
  // Only with_average and highlight_cost vary between callers; the column width, corner text and
  // remaining flags are the same for every per-instance table.
  ZorStatsTableBegin(file_name, table_type, ZOR_BENCH_COL_WIDTH,
    ZOR_BENCH_CORNER, with_average, false, highlight_cost, false, false);
}

/* a fresh solution of ins solved by solver with options on the calling
   thread, timed on a timer of its own */
static ZOR_SOLN ZorBenchSolve(ZOR_INSTANCE ins, zor_general_solver solver,
  ZOR_OPTIONS options, float *secs)
{
  ZOR_STATS_TIMER timer;
  ZOR_SOLN soln;
  // The timer starts before ZorSolnMake, so the recorded time includes making the empty solution
  // as well as solving it.
  timer = ZorStatsTimerMake();
  soln = solver(ZorSolnMake(ins), options);
  *secs = ZorStatsTimerNow(timer);
  ZorStatsTimerDelete(timer);
  return soln;
}

static void ZorBenchBegin(char test_label, const char *name)
{
  // Opens a progress bracket on standard error; ZorBenchEnd closes it with the same test letter.
  fprintf(stderr, "[ ZorBenchmarkTest%c(archive, solver, \"%s\")\n", test_label,
    name);
}

static void ZorBenchEnd(char test_label)
{
  fprintf(stderr, "] ZorBenchmarkTest%c returning\n", test_label);
}

/*****************************************************************************/
/*                                                                           */
/*  Test A: one solve against the best of 8                                  */
/*                                                                           */
/*****************************************************************************/

/* the event constraint types and the event resource and resource ones,
   as the defect tables show them */
typedef struct {
  // Column heading in the defect table.
  const char *label;
  // Monitor tag whose defect count fills the column; it is also compared with constraint tags to
  // decide between a number and "-".
  zor_monitor_tag tag;
} ZOR_BENCH_DEFECT_COL;

// Event constraint kinds, in the order their columns appear in the first defect table.
static const ZOR_BENCH_DEFECT_COL zor_bench_defects_a[] = {
  {"SS", ZOR_SPLIT_EVENTS_MONITOR_TAG},
  {"DS", ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG},
  {"AT", ZOR_ASSIGN_TIME_MONITOR_TAG},
  {"PT", ZOR_PREFER_TIMES_MONITOR_TAG},
  {"SE", ZOR_SPREAD_EVENTS_MONITOR_TAG},
  {"LE", ZOR_LINK_EVENTS_MONITOR_TAG},
  {"OE", ZOR_ORDER_EVENTS_MONITOR_TAG},
};

// Event resource and resource constraint kinds, in column order for the second defect table.
static const ZOR_BENCH_DEFECT_COL zor_bench_defects_b[] = {
  {"AR", ZOR_ASSIGN_RESOURCE_MONITOR_TAG},
  {"PR", ZOR_PREFER_RESOURCES_MONITOR_TAG},
  {"AS", ZOR_AVOID_SPLIT_ASSIGNMENTS_MONITOR_TAG},
  {"AC", ZOR_AVOID_CLASHES_MONITOR_TAG},
  {"AU", ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG},
  {"LI", ZOR_LIMIT_IDLE_TIMES_MONITOR_TAG},
  {"CB", ZOR_CLUSTER_BUSY_TIMES_MONITOR_TAG},
  {"LB", ZOR_LIMIT_BUSY_TIMES_MONITOR_TAG},
  {"LW", ZOR_LIMIT_WORKLOAD_MONITOR_TAG},
};

/* true when ins has a constraint whose kind is that of monitor tag */
static bool ZorBenchInstanceHasConstraint(ZOR_INSTANCE ins, zor_monitor_tag tag)
{
  int i;
  // The constraint tag and the monitor tag are compared as plain ints, so a column matches a
  // constraint only when the two enum values are equal.
  for( i = 0; i < ZorInstanceConstraintCount(ins); i++ )
    if( (int) ZorConstraintTag(ZorInstanceConstraint(ins, i)) == (int) tag )
      return true;
  return false;
}

static void ZorBenchDefectTableBegin(const char *file_name, int table_type,
  const ZOR_BENCH_DEFECT_COL *cols, int col_count)
{
  int i;
  // Begins the file before the table; the file name then serves as the key for every later call on
  // this table.
  ZorStatsFileBegin(file_name);
  ZorStatsTableBegin(file_name, table_type, ZOR_BENCH_COL_WIDTH,
    ZOR_BENCH_CORNER, false, true, false, false, false);
  for( i = 0; i < col_count; i++ )
    ZorStatsColAdd(file_name, cols[i].label, false);
}

/* one row of a defect table: soln's defects of each type the instance
   has constraints of, "-" for the others */
static void ZorBenchDefectRow(const char *file_name, const char *row_label,
  ZOR_SOLN soln, const ZOR_BENCH_DEFECT_COL *cols, int col_count,
  const char *err)
{
  ZOR_INSTANCE ins = ZorSolnInstance(soln);
  int i, count;
  ZorStatsRowAdd(file_name, row_label, false);
  for( i = 0; i < col_count; i++ )
  {
    // Only the defect count is kept; the cost part of the result is not used.
    ZorSolnCostByType(soln, cols[i].tag, &count);
    // A type with no constraints in the instance gets "-", and its count must be zero or the
    // assertion reports err.
    if( ZorBenchInstanceHasConstraint(ins, cols[i].tag) )
      ZorStatsEntryAddInt(file_name, row_label, cols[i].label, count);
    else
    {
      MAssert(count == 0, "%s", err);
      ZorStatsEntryAddString(file_name, row_label, cols[i].label, "-");
    }
  }
}

/* a solution group of archive with its Id and metadata, which the
   archive keeps */
static ZOR_SOLN_GROUP ZorBenchTestASolnGroup(ZOR_ARCHIVE archive,
  const char *id, const char *contributor)
{
  ZOR_SOLN_GROUP_METADATA md;
  ZOR_SOLN_GROUP res;
  char *description;
  // The description is handed to the metadata without a copy, while the other strings are copied
  // with MStringCopy.
  description = ZorBenchFmt("Produced by %s", id);
  md = ZorSolnGroupMetaDataMake(MStringCopy(contributor),
    MStringCopy(ZorStatsDateToday()), description, NULL, NULL);
  // A failure to make the group stops the benchmark with the group's Id in the message.
  if( !ZorSolnGroupMake(archive, MStringCopy(id), md, &res) )
    MAssert(false, "ZorBenchmarkTestA: cannot make soln group %s", id);
  return res;
}

/* archive with soln_group as its only solution group, as an XHSTT
   archive; false when a write to fp failed */
static bool ZorBenchWriteSolnGroup(ZOR_ARCHIVE archive,
  ZOR_SOLN_GROUP soln_group, FILE *fp)
{
  YatFile kf;
  int i;
  bool res;
  kf = YatMakeFile(fp, 0, 2);
  YatBegin(kf, "HighSchoolTimetableArchive");
  // The Id attribute is written only when the archive has one.
  if( ZorArchiveId(archive) != NULL )
    YatAttribute(kf, "Id", ZorArchiveId(archive));
  if( ZorArchiveMetaData(archive) != NULL )
    ZorArchiveMetaDataWrite(ZorArchiveMetaData(archive), kf);
  // The Instances element is left out entirely for an archive with no instances.
  if( ZorArchiveInstanceCount(archive) > 0 )
  {
    YatBegin(kf, "Instances");
    for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
      ZorInstanceWrite(ZorArchiveInstance(archive, i), kf);
    YatEnd(kf, "Instances");
  }
  // Only soln_group is written, even when the archive holds other solution groups, so each file
  // carries one group.
  YatBegin(kf, "SolutionGroups");
  ZorSolnGroupWrite(soln_group, true, kf);
  YatEnd(kf, "SolutionGroups");
  YatEnd(kf, "HighSchoolTimetableArchive");
  // The failure state is read before the Yat file is freed.
  res = !YatFileFailed(kf);
  YatFileFree(kf);
  return res;
}

/* soln_group written to "stats/<id>_solns.xml", through a temporary file
   in "stats" that takes that name only after a checked write and close */
static void ZorBenchTestAWriteSolnGroup(ZOR_ARCHIVE archive,
  ZOR_SOLN_GROUP soln_group, const char *id)
{
  char *path, *temp_path;
  FILE *fp;
  bool ok;
  path = ZorBenchFmt("stats/%s_solns.xml", id);
  fp = ZorStatsTempFileOpen(&temp_path);
  MAssert(fp != NULL, "ZorBenchmarkTestA: cannot write file \"%s\"", path);
  ok = ZorBenchWriteSolnGroup(archive, soln_group, fp);
  // The flush and the close each run even when an earlier step failed, so fp is always closed; ok
  // remembers any failure.
  ok = fflush(fp) == 0 && ok;
  ok = fclose(fp) == 0 && ok;
  // Rename runs only after every step succeeded, so the final path never receives a partly written
  // file.
  ok = ok && rename(temp_path, path) == 0;
  if( !ok )
  {
    // On failure the temporary file is removed before the assertion stops the run.
    unlink(temp_path);
    MAssert(false, "ZorBenchmarkTestA: cannot write file \"%s\"", path);
  }
  free(temp_path);
  free(path);
}

// For each instance, makes one solution on the calling thread into the group named name. It then
// makes the best of 8 solutions on 4 threads into the group name with "x8" appended. Costs and
// times of both go into one table, and defects of the best-of-8 solution into two tables. Both
// groups are written as XHSTT archives after the last instance.
static void ZorBenchmarkTestA(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, const char *contributor, int table_type)
{
  char *tab, *tab_a, *tab_b, *c1, *c8, *t1, *t8, *id8, *row_label;
  ZOR_OPTIONS options;
  ZOR_SOLN_GROUP group1, group8;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  ZOR_STATS_TIMER timer;
  float secs;
  int i;
  const char *aid = ZorBenchArchiveId(archive);
  // Number of entries in the first defect table, 7, so the count follows the array if columns are
  // added.
  int count_a =
    (int) (sizeof(zor_bench_defects_a) / sizeof(zor_bench_defects_a[0]));
  int count_b =
    (int) (sizeof(zor_bench_defects_b) / sizeof(zor_bench_defects_b[0]));

  ZorBenchBegin('A', name);
  options = ZorOptionsMake();
  // For example, name "zor" gives the group "zorx8" and the columns "C:zor", "C:zorx8", "T:zor"
  // and "T:zorx8".
  id8 = ZorBenchFmt("%sx8", name);

  /* the cost and time table */
  tab = ZorBenchFmt("tab:%s", name);
  c1 = ZorBenchFmt("C:%s", name);
  c8 = ZorBenchFmt("C:%s", id8);
  t1 = ZorBenchFmt("T:%s", name);
  t8 = ZorBenchFmt("T:%s", id8);
  ZorStatsFileBegin(tab);
  ZorBenchTableBegin(tab, table_type, true, true);
  ZorStatsCaptionAdd(tab,
    "Costs (C) and run times (T) of zor on archive %s "
    "when each instance is solved once (%s) and when the best of 8 "
    "solutions made on 4 threads is kept (%s).",
    aid, name, id8);
  ZorStatsColAdd(tab, c1, false);
  ZorStatsColAdd(tab, c8, true);
  ZorStatsColAdd(tab, t1, false);
  ZorStatsColAdd(tab, t8, false);

  /* the defect tables */
  tab_a = ZorBenchFmt("tab:%s:defects:a", id8);
  tab_b = ZorBenchFmt("tab:%s:defects:b", id8);
  ZorBenchDefectTableBegin(tab_a, table_type, zor_bench_defects_a, count_a);
  ZorStatsCaptionAdd(tab_a,
    "Defects of event constraints (SS, DS, AT, PT, "
    "SE, LE, OE) in the solutions of zor (%s) on archive %s, with - for "
    "the types an instance has no constraints of.",
    id8, aid);
  ZorBenchDefectTableBegin(tab_b, table_type, zor_bench_defects_b, count_b);
  ZorStatsCaptionAdd(tab_b,
    "Defects of event resource and resource "
    "constraints (AR, PR, AS, AC, AU, LI, CB, LB, LW) in the solutions of "
    "zor (%s) on archive %s, with - for the types an instance has no "
    "constraints of.",
    id8, aid);

  /* the solution groups */
  group1 = ZorBenchTestASolnGroup(archive, name, contributor);
  group8 = ZorBenchTestASolnGroup(archive, id8, contributor);

  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    ZorStatsRowAdd(tab, row_label, false);

    fprintf(stderr, "solving instance \"%s\" single-threaded:\n", row_label);
    // The same options record serves both solves of each instance and every instance.
    soln = ZorBenchSolve(ins, solver, options, &secs);
    ZorStatsEntryAddCost(tab, row_label, c1, ZorSolnCost(soln));
    ZorStatsEntryAddTime(tab, row_label, t1, secs);
    ZorSolnGroupAddSoln(group1, soln);

    fprintf(stderr, "solving instance \"%s\" multi-threaded:\n", row_label);
    timer = ZorStatsTimerMake();
    // Times the whole parallel solve on a separate timer, since ZorBenchSolve is not used here;
    // the solution it returns fills the defect rows.
    soln = ZorInstanceParallelSolve(ins, 4, 8, solver, options);
    secs = ZorStatsTimerNow(timer);
    ZorStatsTimerDelete(timer);
    ZorStatsEntryAddCost(tab, row_label, c8, ZorSolnCost(soln));
    ZorStatsEntryAddTime(tab, row_label, t8, secs);
    ZorBenchDefectRow(tab_a, row_label, soln, zor_bench_defects_a, count_a,
      "ZorBenchmarkTestA internal error 1");
    ZorBenchDefectRow(tab_b, row_label, soln, zor_bench_defects_b, count_b,
      "ZorBenchmarkTestA internal error 2");
    ZorSolnGroupAddSoln(group8, soln);
    // The row label is freed after its last use in this iteration.
    free(row_label);
  }

  // Each table is ended before its file.
  ZorStatsTableEnd(tab);
  ZorStatsFileEnd(tab);
  ZorStatsTableEnd(tab_a);
  ZorStatsFileEnd(tab_a);
  ZorStatsTableEnd(tab_b);
  ZorStatsFileEnd(tab_b);
  // Written after all instances, so each file holds one solution per instance.
  ZorBenchTestAWriteSolnGroup(archive, group1, name);
  ZorBenchTestAWriteSolnGroup(archive, group8, id8);

  free(tab);
  free(tab_a);
  free(tab_b);
  free(c1);
  free(c8);
  free(t1);
  free(t8);
  free(id8);
  ZorOptionsDelete(options);
  ZorBenchEnd('A');
}

/*****************************************************************************/
/*                                                                           */
/*  Option-variant tests (B, G, I)                                           */
/*                                                                           */
/*****************************************************************************/

bool ZorTestBOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name)
{
  // Index 0 turns node regularity off (-RF) and index 1 turns it on (+RF). Any other index returns
  // false, which ends the enumeration of variants.
  switch( index )
  {
    case 0:
      ZorOptionsSetTimeNodeRegularity(options, false);
      *variant_name = "-RF";
      return true;

    case 1:
      ZorOptionsSetTimeNodeRegularity(options, true);
      *variant_name = "+RF";
      return true;

    default:
      return false;
  }
}

bool ZorTestGOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name)
{
  // Each schedule string is both the option value and the variant name; index 3 or more returns
  // false.
  static const char *const schedules[] = {"u-", "1+,u-", "1+,2+,u-"};
  if( index < 0 || index >= (int) (sizeof(schedules) / sizeof(schedules[0])) )
    return false;
  ZorOptionsSetEjectorSchedulesString(options, schedules[index]);
  *variant_name = schedules[index];
  return true;
}

bool ZorTestIOptionsFn(ZOR_OPTIONS options, int index,
  const char **variant_name)
{
  static const char *const names[] = {"KE", "KB", "XE", "XB"};
  if( index < 0 || index >= (int) (sizeof(names) / sizeof(names[0])) )
    return false;
  // Indexes 0 and 1 (KE, KB) pass 2 and indexes 2 and 3 (XE, XB) pass 0 for Kempe moves. Even
  // indexes (KE, XE) turn ejecting moves on and odd ones (KB, XB) turn them off.
  ZorOptionsSetEjectorUseKempeMoves(options, index < 2 ? 2 : 0);
  ZorOptionsSetEjectorEjectingNotBasic(options, index % 2 == 0);
  *variant_name = names[index];
  return true;
}

// Counts the variants by calling options_fn until it returns false, then builds one cost column
// and one time column per variant. For each variant it reapplies options_fn to the shared options
// record, solves the whole archive in parallel into a new group, and records each solution against
// its instance's Id. It then deletes the solutions, leaving the group empty in the archive. A
// variant inherits earlier settings of any option its options_fn does not set.
void ZorBenchmarkTestOptions(ZOR_ARCHIVE archive, zor_general_solver solver,
  char test_label, const char *file_name, const char *subject,
  zor_test_options_fn options_fn, int table_type)
{
  ZOR_OPTIONS options;
  ZOR_SOLN_GROUP group;
  ZOR_SOLN soln;
  const char *vname;
  char *col, *group_id;
  MString names;
  char *names_text;
  int i, j, count;

  /* the variants, each name short enough */
  options = ZorOptionsMake();
  MStringInit(names);
  // Counting applies each variant to options as a side effect; the solve loop below reapplies the
  // right variant before it is used.
  for( count = 0;
       count < ZOR_BENCH_MAX_VARIANTS && options_fn(options, count, &vname);
       count++ )
  {
    MAssert(strlen(vname) <= ZOR_BENCH_MAX_VARIANT_NAME,
      "ZorBenchmarkTestOptions: id \"%s\" too long", vname);
    if( count > 0 )
      MStringAddString(names, ", ");
    MStringAddString(names, vname);
  }
  names_text = MStringVal(names);

  /* the rows are labelled by the instances' Ids */
  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
    MAssert(ZorInstanceId(ZorArchiveInstance(archive, i)) != NULL,
      "ZorBenchmarkTestOptions: NULL instance id");

  ZorStatsFileBegin(file_name);
  ZorBenchTableBegin(file_name, table_type, true, true);
  ZorStatsCaptionAdd(file_name,
    "Costs (C) and run times (T) of zor on "
    "archive %s under the variants %s of %s, each the best of 1 solution "
    "per instance on 4 threads.",
    ZorBenchArchiveId(archive), names_text, subject);
  for( j = 0; j < count; j++ )
  {
    // Called here only for the name; the options it sets are overwritten before any solve.
    options_fn(options, j, &vname);
    col = ZorBenchFmt("C:%s", vname);
    // The last cost column is the only one passed true.
    ZorStatsColAdd(file_name, col, j == count - 1);
    free(col);
  }
  for( j = 0; j < count; j++ )
  {
    options_fn(options, j, &vname);
    col = ZorBenchFmt("T:%s", vname);
    ZorStatsColAdd(file_name, col, false);
    free(col);
  }
  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
    ZorStatsRowAdd(file_name, ZorInstanceId(ZorArchiveInstance(archive, i)),
      false);

  for( j = 0; j < count; j++ )
  {
    options_fn(options, j, &vname);

    /* the group's Id stays with the archive */
    group_id = ZorBenchFmt("%c:%s", test_label, vname);
    if( !ZorSolnGroupMake(archive, group_id, NULL, &group) )
      MAssert(false, "ZorBenchmarkTestOptions internal error 1");
    // Per the caption, 4 threads and the best of 1 solution per instance; all solutions land in
    // group.
    ZorArchiveParallelSolve(archive, 4, 1, solver, options, 1, group);

    for( i = 0; i < ZorSolnGroupSolnCount(group); i++ )
    {
      soln = ZorSolnGroupSoln(group, i);
      const char *row = ZorInstanceId(ZorSolnInstance(soln));
      col = ZorBenchFmt("C:%s", vname);
      ZorStatsEntryAddCost(file_name, row, col, ZorSolnCost(soln));
      free(col);
      col = ZorBenchFmt("T:%s", vname);
      // The time comes from the solution's own running time, not from a benchmark timer.
      ZorStatsEntryAddTime(file_name, row, col, ZorSolnRunningTime(soln));
      free(col);
    }

    // Deletes from the end of the group, so each index stays valid until the group is empty.
    while( ZorSolnGroupSolnCount(group) > 0 )
    {
      soln = ZorSolnGroupSoln(group, ZorSolnGroupSolnCount(group) - 1);
      ZorSolnGroupDeleteSoln(group, soln);
      ZorSolnDelete(soln);
    }
  }

  ZorStatsTableEnd(file_name);
  ZorStatsFileEnd(file_name);
  free(names_text);
  ZorOptionsDelete(options);
}

/*****************************************************************************/
/*                                                                           */
/*  Tests of options varied on the calling thread (C, E, F, J)               */
/*                                                                           */
/*****************************************************************************/

static void ZorBenchmarkTestC(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  // File names are fixed, so a second run of test C writes to the same tables whatever name is.
  static const char *const cost_file = "tab:frvz:cost";
  static const char *const time_file = "tab:frvz:runtime";
  ZOR_OPTIONS options;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  float secs;
  // "-FR-VZ" is 6 characters plus its terminator, and "C:" plus that is 9 bytes, both inside their
  // buffers.
  char vname[8], col[16], *row_label;
  int i, v;
  const char *aid = ZorBenchArchiveId(archive);

  ZorBenchBegin('C', name);
  options = ZorOptionsMake();
  ZorStatsFileBegin(cost_file);
  ZorBenchTableBegin(cost_file, table_type, true, true);
  ZorStatsCaptionAdd(cost_file,
    "Costs of zor on archive %s without and "
    "with the long form of layer repair (FR) and vizier nodes (VZ), in the "
    "variants -FR-VZ, -FR+VZ, +FR-VZ and +FR+VZ.",
    aid);
  ZorStatsFileBegin(time_file);
  ZorBenchTableBegin(time_file, table_type, true, false);
  ZorStatsCaptionAdd(time_file,
    "Run times of zor on archive %s without "
    "and with the long form of layer repair (FR) and vizier nodes (VZ), in "
    "the variants -FR-VZ, -FR+VZ, +FR-VZ and +FR+VZ.",
    aid);
  // The two bits of v encode the variant: v < 2 gives -FR and v >= 2 gives +FR, even v gives -VZ
  // and odd v gives +VZ. For example, v = 2 gives "+FR-VZ".
  for( v = 0; v < 4; v++ )
  {
    snprintf(vname, sizeof(vname), "%cFR%cVZ", v < 2 ? '-' : '+',
      v % 2 == 0 ? '-' : '+');
    snprintf(col, sizeof(col), "C:%s", vname);
    ZorStatsColAdd(cost_file, col, false);
    snprintf(col, sizeof(col), "T:%s", vname);
    ZorStatsColAdd(time_file, col, false);
  }

  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    ZorStatsRowAdd(cost_file, row_label, false);
    ZorStatsRowAdd(time_file, row_label, false);
    for( v = 0; v < 4; v++ )
    {
      snprintf(vname, sizeof(vname), "%cFR%cVZ", v < 2 ? '-' : '+',
        v % 2 == 0 ? '-' : '+');
      // Both options are set before every solve, so no variant inherits settings from the previous
      // one.
      ZorOptionsSetTimeLayerRepairLong(options, v >= 2);
      ZorOptionsSetEjectorVizierNode(options, v % 2 == 1);
      soln = ZorBenchSolve(ins, solver, options, &secs);
      snprintf(col, sizeof(col), "C:%s", vname);
      ZorStatsEntryAddCost(cost_file, row_label, col, ZorSolnCost(soln));
      snprintf(col, sizeof(col), "T:%s", vname);
      ZorStatsEntryAddTime(time_file, row_label, col, secs);
      // Each solution is deleted as soon as its cost is recorded.
      ZorSolnDelete(soln);
    }
    free(row_label);
  }

  ZorStatsTableEnd(cost_file);
  ZorStatsFileEnd(cost_file);
  ZorStatsTableEnd(time_file);
  ZorStatsFileEnd(time_file);
  ZorOptionsDelete(options);
  ZorBenchEnd('C');
}

/* A table of one row per instance comparing two settings of one option:
   set_option(options, false) gives the first cost and time columns,
   set_option(options, true) the second; the caption's format takes the
   archive's Id. */
static void ZorBenchTwoSettingsTable(char letter, ZOR_ARCHIVE archive,
  zor_general_solver solver, const char *name, int table_type, const char *file,
  const char *const cost_cols[2], const char *const time_cols[2],
  const char *caption_fmt, void (*set_option)(ZOR_OPTIONS, bool))
{
  // Options are made once and the option is set again before every solve, so the two settings
  // alternate across all instances.
  ZOR_OPTIONS options;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  float secs;
  char *row_label;
  int i, v;

  ZorBenchBegin(letter, name);
  options = ZorOptionsMake();
  ZorStatsFileBegin(file);
  ZorBenchTableBegin(file, table_type, true, true);
  // caption_fmt receives exactly one argument, the archive's Id, so it must contain one %s.
  ZorStatsCaptionAdd(file, caption_fmt, ZorBenchArchiveId(archive));
  ZorStatsColAdd(file, cost_cols[0], false);
  // Only the second cost column is passed true.
  ZorStatsColAdd(file, cost_cols[1], true);
  ZorStatsColAdd(file, time_cols[0], false);
  ZorStatsColAdd(file, time_cols[1], false);

  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    ZorStatsRowAdd(file, row_label, false);
    for( v = 0; v < 2; v++ )
    {
      // v = 0 runs with the option false and v = 1 with it true, matching cost_cols and time_cols
      // by index.
      set_option(options, v == 1);
      soln = ZorBenchSolve(ins, solver, options, &secs);
      ZorStatsEntryAddCost(file, row_label, cost_cols[v], ZorSolnCost(soln));
      ZorStatsEntryAddTime(file, row_label, time_cols[v], secs);
      ZorSolnDelete(soln);
    }
    free(row_label);
  }

  ZorStatsTableEnd(file);
  ZorStatsFileEnd(file);
  ZorOptionsDelete(options);
  ZorBenchEnd(letter);
}

static void ZorBenchmarkTestE(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  // Column 0 is without resource rematching and column 1 with it.
  static const char *const cost_cols[] = {"C:-RM", "C:+RM"};
  static const char *const time_cols[] = {"T:-RM", "T:+RM"};
  ZorBenchTwoSettingsTable('E', archive, solver, name, table_type, "tab:rm",
    cost_cols, time_cols,
    "Costs (C) and run times (T) of zor on archive "
    "%s without (-RM) and with (+RM) resource rematching.",
    &ZorOptionsSetResourceRematch);
}

static void ZorBenchmarkTestF(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  static const char *const file = "tab:pr";
  // The modes map through ZorResourcePairChar to the column suffixes -PR, +PR and *PR.
  static const int modes[] = {0, 1, 3};
  ZOR_OPTIONS options;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  float secs;
  char col[16], *row_label;
  int i, v, mode, calls;

  ZorBenchBegin('F', name);
  options = ZorOptionsMake();
  ZorStatsFileBegin(file);
  ZorBenchTableBegin(file, table_type, true, true);
  ZorStatsCaptionAdd(file,
    "Costs (C), run times (T) and the percentage of "
    "truncated calls (X) of zor on archive %s without resource pair repair "
    "(-PR), with it for avoid split assignments defects (+PR), and with it "
    "for all pairs of resources of a type (*PR).",
    ZorBenchArchiveId(archive));
  for( v = 0; v < 3; v++ )
  {
    snprintf(col, sizeof(col), "C:%cPR", ZorResourcePairChar(modes[v]));
    ZorStatsColAdd(file, col, v == 2);
  }
  for( v = 0; v < 3; v++ )
  {
    snprintf(col, sizeof(col), "T:%cPR", ZorResourcePairChar(modes[v]));
    ZorStatsColAdd(file, col, v == 2);
  }
  // Truncation columns exist only for modes 1 and 3, since v starts at 1.
  for( v = 1; v < 3; v++ )
  {
    snprintf(col, sizeof(col), "X:%cPR", ZorResourcePairChar(modes[v]));
    ZorStatsColAdd(file, col, false);
  }

  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    ZorStatsRowAdd(file, row_label, false);
    for( v = 0; v < 3; v++ )
    {
      mode = modes[v];
      ZorOptionsSetResourcePair(options, mode);
      // The pair counters are zeroed before each solve, so the truncation percentage covers that
      // solve alone.
      ZorOptionsSetResourcePairCalls(options, 0);
      ZorOptionsSetResourcePairSuccesses(options, 0);
      ZorOptionsSetResourcePairTruncs(options, 0);
      soln = ZorBenchSolve(ins, solver, options, &secs);
      snprintf(col, sizeof(col), "C:%cPR", ZorResourcePairChar(mode));
      ZorStatsEntryAddCost(file, row_label, col, ZorSolnCost(soln));
      snprintf(col, sizeof(col), "T:%cPR", ZorResourcePairChar(mode));
      ZorStatsEntryAddTime(file, row_label, col, secs);
      calls = ZorOptionsResourcePairCalls(options);
      // Recorded only for modes with an X column and only when calls is positive, which avoids
      // dividing by zero. For example, 50 truncated calls out of 200 give 25.0.
      if( (mode == 1 || mode == 3) && calls > 0 )
      {
        snprintf(col, sizeof(col), "X:%cPR", ZorResourcePairChar(mode));
        ZorStatsEntryAddTime(file, row_label, col,
          (float) ZorOptionsResourcePairTruncs(options) / calls * 100.0f);
      }
      ZorSolnDelete(soln);
    }
    free(row_label);
  }

  ZorStatsTableEnd(file);
  ZorStatsFileEnd(file);
  ZorOptionsDelete(options);
  ZorBenchEnd('F');
}

static void ZorBenchmarkTestJ(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  static const char *const cost_cols[] = {"C:MN", "C:NM"};
  static const char *const time_cols[] = {"T:MN", "T:NM"};
  ZorBenchTwoSettingsTable('J', archive, solver, name, table_type,
    "tab:nodesfirst", cost_cols, time_cols,
    "Costs (C) and run times (T) of "
    "zor on archive %s when time repairs try meet moves before node swaps "
    "(MN) and node swaps before meet moves (NM).",
    &ZorOptionsSetEjectorNodesBeforeMeets);
}

/*****************************************************************************/
/*                                                                           */
/*  Test D: bounds on room assignment                                        */
/*                                                                           */
/*****************************************************************************/

static bool ZorBenchTypeWithoutSplit(ZOR_RESOURCE_TYPE rt)
{
  // A type counts only when it has zero avoid split assignments constraints.
  return ZorResourceTypeAvoidSplitAssignmentsCount(rt) == 0;
}

static bool ZorBenchHasTypeWithoutSplit(ZOR_INSTANCE ins)
{
  int i;
  for( i = 0; i < ZorInstanceResourceTypeCount(ins); i++ )
    if( ZorBenchTypeWithoutSplit(ZorInstanceResourceType(ins, i)) )
      return true;
  return false;
}

/* the unmatched demand nodes of soln whose resource type has no avoid
   split assignments constraints */
static int ZorTestDLowerBound(ZOR_SOLN soln)
{
  // Counts the matching defects whose resource type has no avoid split assignments constraints. An
  // ordinary demand is traced to its task's type and a workload demand to its resource's type.
  ZOR_MONITOR m;
  ZOR_RESOURCE_TYPE rt;
  int i, res;
  res = 0;
  for( i = 0; i < ZorSolnMatchingDefectCount(soln); i++ )
  {
    m = ZorSolnMatchingDefect(soln, i);
    switch( ZorMonitorTag(m) )
    {
      case ZOR_ORDINARY_DEMAND_MONITOR_TAG:
        rt = ZorTaskResourceType(
          ZorOrdinaryDemandMonitorTask((ZOR_ORDINARY_DEMAND_MONITOR) m));
        break;

      case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
        rt = ZorResourceResourceType(
          ZorWorkloadDemandMonitorResource((ZOR_WORKLOAD_DEMAND_MONITOR) m));
        break;

      default:
        MAssert(false, "ZorTestDLowerBound internal error");
        rt = NULL;
    }
    // rt is NULL only after the assertion in the default case.
    if( rt != NULL && ZorBenchTypeWithoutSplit(rt) )
      res++;
  }
  return res;
}

/* the resource type that monitor m, of one of the kinds counted by the
   upper bound, is about; NULL for other kinds */
static ZOR_RESOURCE_TYPE ZorTestDMonitorResourceType(ZOR_MONITOR m)
{
  // Only these four kinds yield a type; every other monitor returns NULL and is skipped by the
  // upper bound.
  switch( ZorMonitorTag(m) )
  {
    case ZOR_ASSIGN_RESOURCE_MONITOR_TAG:
      return ZorEventResourceResourceType(
        ZorAssignResourceMonitorEventResource((ZOR_ASSIGN_RESOURCE_MONITOR) m));

    case ZOR_PREFER_RESOURCES_MONITOR_TAG:
      return ZorEventResourceResourceType(
        ZorPreferResourcesMonitorEventResource(
          (ZOR_PREFER_RESOURCES_MONITOR) m));

    case ZOR_AVOID_CLASHES_MONITOR_TAG:
      return ZorResourceResourceType(
        ZorAvoidClashesMonitorResource((ZOR_AVOID_CLASHES_MONITOR) m));

    case ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR_TAG:
      return ZorResourceResourceType(ZorAvoidUnavailableTimesMonitorResource(
        (ZOR_AVOID_UNAVAILABLE_TIMES_MONITOR) m));

    default:
      return NULL;
  }
}

/* the deviations of soln's required defects of those kinds whose
   resource type has no avoid split assignments constraints */
static int ZorTestDUpperBound(ZOR_SOLN soln)
{
  ZOR_MONITOR m;
  ZOR_RESOURCE_TYPE rt;
  ZOR_CONSTRAINT c;
  int i, res;
  res = 0;
  for( i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    m = ZorSolnMonitor(soln, i);
    rt = ZorTestDMonitorResourceType(m);
    // Skips monitors of other kinds, those whose type has split constraints, detached monitors,
    // and monitors with no cost.
    if( rt == NULL || !ZorBenchTypeWithoutSplit(rt) ||
      !ZorMonitorAttachedToSoln(m) || ZorMonitorCost(m) <= 0 )
      continue;
    c = ZorMonitorConstraint(m);
    // Adds the deviation, not 1, and only for monitors that have a constraint and whose constraint
    // is required.
    if( c != NULL && ZorConstraintRequired(c) )
      res += ZorMonitorDeviation(m);
  }
  return res;
}

// For each instance with at least one resource type free of avoid split assignments constraints,
// solves twice. The first solve assigns times only and gives the lower bound. The second runs with
// the saved setting and gives the upper bound.
static void ZorBenchmarkTestD(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  static const char *const file = "tab:room:lbub";
  ZOR_OPTIONS options;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  float secs;
  char *row_label;
  int i, lb;
  bool time_only;

  ZorBenchBegin('D', name);
  options = ZorOptionsMake();
  ZorStatsFileBegin(file);
  ZorBenchTableBegin(file, table_type, false, false);
  ZorStatsCaptionAdd(file,
    "A lower bound (LB) on the unmatched demands for "
    "resources of types without avoid split assignments constraints after "
    "time assignment, and the required defects of those types (UB) after "
    "a full solve, of zor on archive %s.",
    ZorBenchArchiveId(archive));
  ZorStatsColAdd(file, "LB", false);
  ZorStatsColAdd(file, "UB", false);

  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    ZorStatsRowAdd(file, row_label, false);
    fprintf(stderr, "solving instance \"%s\":\n", row_label);
    // Instances with no such type get "-" in both columns and are not solved.
    if( ZorBenchHasTypeWithoutSplit(ins) )
    {
      // The previous setting is saved and restored around the time-only solve, so the second solve
      // does not inherit it.
      time_only = ZorOptionsTimeAssignmentOnly(options);
      ZorOptionsSetTimeAssignmentOnly(options, true);
      soln = ZorBenchSolve(ins, solver, options, &secs);
      ZorOptionsSetTimeAssignmentOnly(options, time_only);
      // The bound is read before the solution is deleted.
      lb = ZorTestDLowerBound(soln);
      ZorSolnDelete(soln);
      ZorStatsEntryAddInt(file, row_label, "LB", lb);

      soln = ZorBenchSolve(ins, solver, options, &secs);
      ZorStatsEntryAddInt(file, row_label, "UB", ZorTestDUpperBound(soln));
      ZorSolnDelete(soln);
    }
    else
    {
      ZorStatsEntryAddString(file, row_label, "LB", "-");
      ZorStatsEntryAddString(file, row_label, "UB", "-");
    }
    free(row_label);
  }

  ZorStatsTableEnd(file);
  ZorStatsFileEnd(file);
  ZorOptionsDelete(options);
  ZorBenchEnd('D');
}

/*****************************************************************************/
/*                                                                           */
/*  Test H: Kempe moves and ejector statistics                               */
/*                                                                           */
/*****************************************************************************/

/* frequencies of a histogram, 1 .. max */
typedef int (*ZOR_BENCH_FREQ_FN)(void *obj, int count);

static int ZorBenchKempeSteps(void *obj, int count)
{
  // These adapters cast obj back to the type their histogram accessor needs, so ZorBenchHistoGraph
  // can serve Kempe stats and ejectors alike.
  return ZorKempeStatsStepHistoFrequency((ZOR_KEMPE_STATS) obj, count);
}

static int ZorBenchKempePhases(void *obj, int count)
{
  return ZorKempeStatsPhaseHistoFrequency((ZOR_KEMPE_STATS) obj, count);
}

static int ZorBenchEjectorRepairs(void *obj, int count)
{
  return ZorEjectorImprovementRepairHistoFrequency((ZOR_EJECTOR) obj, count);
}

static int ZorBenchEjectorAugments(void *obj, int count)
{
  return ZorEjectorImprovementAugmentHistoFrequency((ZOR_EJECTOR) obj, count);
}

/* a graph of one histogram: a bar for each count 1 .. bars, and one at
   bars + 1 for all larger counts; caption is one sentence */
static void ZorBenchHistoGraph(const char *file_name, const char *caption,
  const char *below, int bars, int max, ZOR_BENCH_FREQ_FN freq, void *obj)
{
  // Bars 1..bars show the frequency of each count, or 0 beyond max, and bar bars+1 sums every
  // count above bars. For example, bars 19 and max 25 put counts 20..25 together in bar 20. When
  // max <= bars, that last bar is 0.
  int k, rest;
  ZorStatsFileBegin(file_name);
  ZorStatsGraphBegin(file_name);
  ZorStatsCaptionAdd(file_name, "%s", caption);
  ZorStatsGraphSetBelowCaption(file_name, below);
  // The x range ends one past the overflow bar.
  ZorStatsGraphSetXMax(file_name, (float) (bars + 2));
  ZorStatsGraphSetWidth(file_name, 8.0);
  ZorStatsDataSetAdd(file_name, "all", 0);
  for( k = 1; k <= bars; k++ )
    ZorStatsPointAdd(file_name, "all", (float) k,
      (float) (k <= max ? freq(obj, k) : 0));
  rest = 0;
  for( k = bars + 1; k <= max; k++ )
    rest += freq(obj, k);
  ZorStatsPointAdd(file_name, "all", (float) (bars + 1), (float) rest);
  ZorStatsGraphEnd(file_name);
  ZorStatsFileEnd(file_name);
}

/* the repairs by augment type of ej */
static void ZorBenchAugmentTable(const char *file_name, int table_type,
  ZOR_EJECTOR ej, const char *which, const char *aid)
{
  // Lists only the augment types that have at least one repair, labelled by the type's label.
  // Percent is successful * 100 / total; for example, 3 of 12 gives 25.0.
  const char *label;
  int i, type, total, successful;
  ZorStatsFileBegin(file_name);
  ZorStatsTableBegin(file_name, table_type, ZOR_BENCH_COL_WIDTH,
    "Augment function", false, false, true, false, false);
  ZorStatsCaptionAdd(file_name,
    "Repairs tried (Total) and repairs whose "
    "chain succeeded (Successful) per augment function of the %s ejector "
    "of zor on archive %s.",
    which, aid);
  ZorStatsColAdd(file_name, "Total", false);
  ZorStatsColAdd(file_name, "Successful", false);
  ZorStatsColAdd(file_name, "Percent", false);
  for( i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
  {
    type = ZorEjectorAugmentType(ej, i);
    total = ZorEjectorTotalRepairs(ej, type);
    if( total <= 0 )
      continue;
    successful = ZorEjectorSuccessfulRepairs(ej, type);
    label = ZorEjectorAugmentTypeLabel(ej, type);
    ZorStatsRowAdd(file_name, label, false);
    ZorStatsEntryAddInt(file_name, label, "Total", total);
    ZorStatsEntryAddInt(file_name, label, "Successful", successful);
    ZorStatsEntryAddTime(file_name, label, "Percent",
      (float) successful * 100.0f / total);
  }
  ZorStatsTableEnd(file_name);
  ZorStatsFileEnd(file_name);
}

/* the repairs by augment type and repair type of ej */
static void ZorBenchRepairTable(const char *file_name, int table_type,
  ZOR_EJECTOR ej, const char *which, const char *aid)
{
  // Each row label joins the augment and repair labels with " : ". It is freed after its entries
  // are added, and total must be positive to reach the division.
  char *label;
  int i, j, atype, rtype, total, successful;
  ZorStatsFileBegin(file_name);
  ZorStatsTableBegin(file_name, table_type, ZOR_BENCH_COL_WIDTH,
    "Augment function : Repair operation", false, false, true, false, false);
  ZorStatsCaptionAdd(file_name,
    "Repairs tried (Total) and repairs whose "
    "chain succeeded (Successful) per augment function and repair "
    "operation of the %s ejector of zor on archive %s.",
    which, aid);
  ZorStatsColAdd(file_name, "Total", false);
  ZorStatsColAdd(file_name, "Successful", false);
  ZorStatsColAdd(file_name, "Percent", false);
  for( i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
  {
    atype = ZorEjectorAugmentType(ej, i);
    for( j = 0; j < ZorEjectorRepairTypeCount(ej); j++ )
    {
      rtype = ZorEjectorRepairType(ej, j);
      total = ZorEjectorTotalRepairsByType(ej, atype, rtype);
      if( total <= 0 )
        continue;
      successful = ZorEjectorSuccessfulRepairsByType(ej, atype, rtype);
      label = ZorBenchFmt("%s : %s", ZorEjectorAugmentTypeLabel(ej, atype),
        ZorEjectorRepairTypeLabel(ej, rtype));
      ZorStatsRowAdd(file_name, label, false);
      ZorStatsEntryAddInt(file_name, label, "Total", total);
      ZorStatsEntryAddInt(file_name, label, "Successful", successful);
      ZorStatsEntryAddTime(file_name, label, "Percent",
        (float) successful * 100.0f / total);
      free(label);
    }
  }
  ZorStatsTableEnd(file_name);
  ZorStatsFileEnd(file_name);
}

static void ZorBenchmarkTestH(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, int table_type)
{
  // Solves every instance on the calling thread with one options record and deletes each solution
  // at once. Only the statistics gathered in the ejectors and the options' Kempe stats survive the
  // loop to fill the graphs and tables.
  ZOR_OPTIONS options;
  ZOR_EJECTOR time_ej, resource_ej;
  ZOR_KEMPE_STATS ks;
  ZOR_INSTANCE ins;
  ZOR_SOLN soln;
  char *row_label, *caption;
  float secs;
  int i;
  const char *aid = ZorBenchArchiveId(archive);

  ZorBenchBegin('H', name);
  options = ZorOptionsMake();

  /* the node and layer repairs share one ejector, the resource repair
     has another; both keep their statistics over every instance */
  time_ej = ZorEjectionChainEjectorMake(options);
  resource_ej = ZorEjectionChainEjectorMake(options);
  // Slots 0 and 1 share time_ej and slot 2 has resource_ej, so the time statistics combine both
  // slots.
  ZorOptionsSetEjector(options, 0, time_ej);
  ZorOptionsSetEjector(options, 1, time_ej);
  ZorOptionsSetEjector(options, 2, resource_ej);
  for( i = 0; i < ZorArchiveInstanceCount(archive); i++ )
  {
    ins = ZorArchiveInstance(archive, i);
    row_label = ZorInsId(ins, i);
    fprintf(stderr, "solving instance \"%s\":\n", row_label);
    soln = ZorBenchSolve(ins, solver, options, &secs);
    ZorSolnDelete(soln);
    free(row_label);
  }

  /* the Kempe meet moves */
  ks = ZorOptionsTimeKempeStats(options);
  caption = ZorBenchFmt("Kempe meet moves made by zor on archive %s, by "
                        "number of steps (20: 20 or more).",
    aid);
  // 19 bars put "20 or more" in bar 20, as the caption says.
  ZorBenchHistoGraph("figure:kempe:steps", caption, "Number of steps", 19,
    ZorKempeStatsStepHistoMax(ks), &ZorBenchKempeSteps, (void *) ks);
  free(caption);
  caption = ZorBenchFmt("Kempe meet moves made by zor on archive %s, by "
                        "number of phases (20: 20 or more).",
    aid);
  ZorBenchHistoGraph("figure:kempe:phases", caption, "Number of phases", 19,
    ZorKempeStatsPhaseHistoMax(ks), &ZorBenchKempePhases, (void *) ks);
  free(caption);

  /* the successful chains of each ejector */
  caption = ZorBenchFmt("Successful chains of the time ejector of zor on "
                        "archive %s, by number of repairs (39: 39 or more).",
    aid);
  // 38 bars put "39 or more" in bar 39, as the caption says.
  ZorBenchHistoGraph("figure:chainlength:time", caption, "Number of repairs",
    38, ZorEjectorImprovementRepairHistoMax(time_ej), &ZorBenchEjectorRepairs,
    (void *) time_ej);
  free(caption);
  caption = ZorBenchFmt("Successful chains of the resource ejector of zor "
                        "on archive %s, by number of repairs (39: 39 or more).",
    aid);
  ZorBenchHistoGraph("figure:chainlength:resource", caption,
    "Number of repairs", 38, ZorEjectorImprovementRepairHistoMax(resource_ej),
    &ZorBenchEjectorRepairs, (void *) resource_ej);
  free(caption);
  caption = ZorBenchFmt("Successful chains of the time ejector of zor on "
                        "archive %s, by number of augments (39: 39 or more).",
    aid);
  ZorBenchHistoGraph("figure:augment:time", caption, "Number of augments", 38,
    ZorEjectorImprovementAugmentHistoMax(time_ej), &ZorBenchEjectorAugments,
    (void *) time_ej);
  free(caption);
  caption =
    ZorBenchFmt("Successful chains of the resource ejector of zor "
                "on archive %s, by number of augments (39: 39 or more).",
      aid);
  ZorBenchHistoGraph("figure:augment:resource", caption, "Number of augments",
    38, ZorEjectorImprovementAugmentHistoMax(resource_ej),
    &ZorBenchEjectorAugments, (void *) resource_ej);
  free(caption);

  /* the repairs by augment function, and by repair operation */
  ZorBenchAugmentTable("tab:chainaugment:time", table_type, time_ej, "time",
    aid);
  ZorBenchAugmentTable("tab:chainaugment:resource", table_type, resource_ej,
    "resource", aid);
  ZorBenchRepairTable("tab:chainrepair:time", table_type, time_ej, "time", aid);
  ZorBenchRepairTable("tab:chainrepair:resource", table_type, resource_ej,
    "resource", aid);

  ZorEjectorDelete(time_ej);
  ZorEjectorDelete(resource_ej);
  ZorOptionsDelete(options);
  ZorBenchEnd('H');
}

/*****************************************************************************/
/*                                                                           */
/*  The entry point                                                          */
/*                                                                           */
/*****************************************************************************/

void ZorBenchmark(ZOR_ARCHIVE archive, zor_general_solver solver,
  const char *name, const char *contributor, char test_label, int table_type)
{
  MAssert(archive != NULL, "ZorBenchmark: archive == NULL");
  MAssert(solver != NULL, "ZorBenchmark: solver == NULL");
  MAssert(name != NULL, "ZorBenchmark: name == NULL");
  MAssert(contributor != NULL, "ZorBenchmark: contributor == NULL");
  switch( test_label )
  {
    case 'A':
      ZorBenchmarkTestA(archive, solver, name, contributor, table_type);
      break;

    case 'B':
      ZorBenchBegin('B', name);
      ZorBenchmarkTestOptions(archive, solver, 'B', "tab:nodereg",
        "node regularity (-RF without, +RF with)", &ZorTestBOptionsFn,
        table_type);
      ZorBenchEnd('B');
      break;

    case 'C':
      ZorBenchmarkTestC(archive, solver, name, table_type);
      break;

    case 'D':
      ZorBenchmarkTestD(archive, solver, name, table_type);
      break;

    case 'E':
      ZorBenchmarkTestE(archive, solver, name, table_type);
      break;

    case 'F':
      ZorBenchmarkTestF(archive, solver, name, table_type);
      break;

    case 'G':
      ZorBenchBegin('G', name);
      ZorBenchmarkTestOptions(archive, solver, 'G', "tab:chaintype",
        "the ejector's schedules", &ZorTestGOptionsFn, table_type);
      ZorBenchEnd('G');
      break;

    case 'H':
      ZorBenchmarkTestH(archive, solver, name, table_type);
      break;

    case 'I':
      ZorBenchBegin('I', name);
      ZorBenchmarkTestOptions(archive, solver, 'I', "tab:moves",
        "meet moves (KE and KB Kempe moves always, XE and XB never; KE and "
        "XE ejecting, KB and XB basic moves)",
        &ZorTestIOptionsFn, table_type);
      ZorBenchEnd('I');
      break;

    case 'J':
      ZorBenchmarkTestJ(archive, solver, name, table_type);
      break;

    default:
      // Any label other than 'A' to 'J' fails the assertion.
      MAssert(false, "ZorBenchmark: unknown test_label '%c'", test_label);
  }
}

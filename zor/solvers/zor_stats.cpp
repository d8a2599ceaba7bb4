/*
 * zor_stats.cpp - statistics files: tables and graphs of experimental
 * results, written into the directory "stats".
 *
 * Every operation names the file it works on; the open files live in a
 * private table keyed by that name, made on first use.  A file holds at
 * most one table or graph at a time.  A table is built row by row and
 * entry by entry, completed (average and total rows, highlighted minima)
 * and written in plain text, Typox or LaTeX by ZorStatsTableEnd; a graph
 * is written in Typox by ZorStatsGraphEnd.
 *
 * Our Typox markup is an s-expression form that carries the whole table
 * or figure: a table is
 *
 *   (table (tag "t") (keep page) (size -2) (rowgap 0.5)
 *     (caption "...")
 *     (format data (A left nomargin) (B right rule) (C right nomarginright))
 *     (format header (A left nomargin) (B centre rule) (C centre nomarginright))
 *     (row header (A "Instance") (B "x") (C "y") rule)
 *     (row data (A "i1") (B (bold "1")) (C "2"))
 *   )
 *
 * and a figure
 *
 *   (figure (tag "f") (keep page) (size -2)
 *     (caption "...")
 *     (graph (nospace) (width 8.00) (xmax 21.00) (below (gap 0.20) "...")
 *       (histogram "all" (0.50 3.00) (1.50 0.00) (2.50 0.00))
 *     )
 *   )
 *
 * with the optional items present only when set, texts in double quotes
 * with '"' and '\' escaped, and one row or data set per line.
 *
 * A file is written to a temporary file in "stats" and renamed to its name
 * only by ZorStatsFileEnd, after every write and the close succeeded, so
 * that a failed run never leaves a truncated file under the final name.
 * Names are plain file names, so nothing is written outside "stats".
 *
 * The table of open files is not locked: one thread at a time writes
 * statistics.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "zor/solvers/zor_stats_i.h"

/* the longest entry text and caption piece, terminator included */
#define ZOR_STATS_ENTRY_LEN 100
#define ZOR_STATS_CAPTION_LEN 2000

/* Typox tables have at most this many columns */
#define ZOR_STATS_TYPOX_MAX_COLS 12

typedef enum {
  ZOR_STATS_EMPTY = 0,
  ZOR_STATS_STRING = 1,
  ZOR_STATS_COST = 2,
  ZOR_STATS_TIME = 3,
  ZOR_STATS_INT = 4
} ZOR_STATS_KIND;

typedef struct {
  int kind;        /* a ZOR_STATS_KIND */
  bool rule_after; /* header row: a rule after this column */
  bool highlight;
  char *str_val; /* owned, kind ZOR_STATS_STRING            */
  zor_cost cost_val;
  float time_val;
  int int_val;
} ZOR_STATS_ENTRY;

typedef struct zor_stats_row_rec {
  bool rule_below;
  MArray(ZOR_STATS_ENTRY) entries; /* entry 0 is the row's label         */
} * ZOR_STATS_ROW;

typedef struct zor_stats_table_rec {
  int type; /* 0 plain text, 1 Typox, 2 LaTeX          */
  int col_width;
  bool average, total;
  bool highlight_cost, highlight_time, highlight_int;
  MArray(ZOR_STATS_ROW) rows; /* row 0 is the header row                 */
  MArray(char *) caption;     /* owned pieces                            */
} * ZOR_STATS_TABLE;

typedef struct {
  float x, y;
} ZOR_STATS_POINT;

typedef struct zor_stats_dataset_rec {
  char *name; /* owned                                   */
  int type;   /* only a filled y histogram, 0, so far    */
  MArray(ZOR_STATS_POINT) points;
} * ZOR_STATS_DATASET;

typedef struct zor_stats_graph_rec {
  float width, height, xmax, ymax;    /* -1 when unset */
  char *above, *below, *left, *right; /* owned, NULL when unset */
  MArray(ZOR_STATS_DATASET) datasets;
  MArray(char *) caption;
} * ZOR_STATS_GRAPH;

typedef struct zor_stats_file_rec {
  char *name;      /* owned; also the key in the table */
  char *path;      /* "stats/" and the name */
  char *temp_path; /* where the file is written until its end */
  FILE *fp;
  ZOR_STATS_TABLE table; /* the table in progress, or NULL          */
  ZOR_STATS_GRAPH graph; /* the graph in progress, or NULL          */
  int count;             /* tables and graphs begun in the file     */
} * ZOR_STATS_FILE;

static bool zor_stats_files_made = false;
static MTable(ZOR_STATS_FILE) zor_stats_files;

/*****************************************************************************/
/*                                                                           */
/*  Finding files, tables and graphs                                         */
/*                                                                           */
/*****************************************************************************/

static void ZorStatsFilesInit(void)
{
  if( !zor_stats_files_made )
  {
    MTableInit(zor_stats_files);
    zor_stats_files_made = true;
  }
}

static bool ZorStatsFileRetrieve(const char *file_name, ZOR_STATS_FILE *file,
  int *pos)
{
  ZorStatsFilesInit();
  return MTableRetrieve(zor_stats_files, file_name, file, pos);
}

static ZOR_STATS_FILE ZorStatsFindFile(const char *op, const char *file_name)
{
  ZOR_STATS_FILE file;
  int pos;
  MAssert(file_name != NULL, "%s: file_name == NULL", op);
  MAssert(ZorStatsFileRetrieve(file_name, &file, &pos),
    "%s: unknown file name \"%s\"", op, file_name);
  return file;
}

static ZOR_STATS_TABLE ZorStatsFindTable(const char *op, const char *file_name)
{
  ZOR_STATS_FILE file = ZorStatsFindFile(op, file_name);
  MAssert(file->table != NULL, "%s: no table in file \"%s\"", op, file_name);
  return file->table;
}

static ZOR_STATS_GRAPH ZorStatsFindGraph(const char *op, const char *file_name)
{
  ZOR_STATS_FILE file = ZorStatsFindFile(op, file_name);
  MAssert(file->graph != NULL, "%s: no graph in file \"%s\"", op, file_name);
  return file->graph;
}

/* the tag or label suffix of the file's latest table or graph: 0 when it
   is the file's first, else its number in the file */
static int ZorStatsFileNumber(ZOR_STATS_FILE file)
{
  return file->count <= 1 ? 0 : file->count;
}

/*****************************************************************************/
/*                                                                           */
/*  Files                                                                    */
/*                                                                           */
/*****************************************************************************/

/* true when name is one file name: not empty, not "." or "..", and
   without a '/' */
static bool ZorStatsPlainFileName(const char *name)
{
  return name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 &&
    strchr(name, '/') == NULL;
}

FILE *ZorStatsTempFileOpen(char **temp_path)
{
  char *path;
  int fd;
  mode_t mask;
  FILE *res;
  path = MStringCopy("stats/.zor_stats_XXXXXX");
  fd = mkstemp(path);
  res = NULL;
  if( fd >= 0 )
  {
    /* mkstemp makes the file private; give it the usual permissions */
    mask = umask(0);
    umask(mask);
    if( fchmod(fd, 0666 & ~mask) == 0 )
      res = fdopen(fd, "w");
    if( res == NULL )
    {
      close(fd);
      unlink(path);
    }
  }
  if( res == NULL )
  {
    free(path);
    path = NULL;
  }
  *temp_path = path;
  return res;
}

void ZorStatsFileBegin(const char *file_name)
{
  ZOR_STATS_FILE file;
  int pos;
  MString ms;
  MAssert(file_name != NULL, "ZorStatsFileBegin: file_name == NULL");
  MAssert(!ZorStatsFileRetrieve(file_name, &file, &pos),
    "ZorStatsFileBegin: file_name \"%s\" already in use", file_name);
  MAssert(ZorStatsPlainFileName(file_name),
    "ZorStatsFileBegin: file_name \"%s\" is not a plain file name", file_name);

  file = (ZOR_STATS_FILE) calloc(1, sizeof(struct zor_stats_file_rec));
  MAssert(file != NULL, "ZorStatsFileBegin: out of memory");
  file->name = MStringCopy(file_name);
  MStringInit(ms);
  MStringAddString(ms, "stats/");
  MStringAddString(ms, file_name);
  file->path = MStringVal(ms);

  /* the temporary name does not depend on the name, so it always fits */
  file->fp = ZorStatsTempFileOpen(&file->temp_path);
  MAssert(file->fp != NULL, "ZorStatsFileMake: cannot open file \"%s\"",
    file->path);
  file->table = NULL;
  file->graph = NULL;
  file->count = 0;
  MTableInsert(zor_stats_files, file->name, file);
}

static void ZorStatsTableFree(ZOR_STATS_TABLE table);
static void ZorStatsGraphFree(ZOR_STATS_GRAPH graph);

void ZorStatsFileEnd(const char *file_name)
{
  ZOR_STATS_FILE file;
  int pos;
  bool ok;
  MAssert(file_name != NULL, "ZorStatsFileEnd: file_name == NULL");
  MAssert(ZorStatsFileRetrieve(file_name, &file, &pos),
    "ZorStatsFileEnd: unknown file \"%s\"", file_name);
  MAssert(file->table == NULL,
    "ZorStatsFileDelete: cannot delete file \"%s\" (it has an open table)",
    file_name);
  MTableDelete(zor_stats_files, pos);

  /* a graph still in progress is dropped unwritten */
  if( file->graph != NULL )
  {
    ZorStatsGraphFree(file->graph);
    file->graph = NULL;
  }

  /* a checked write and close, then the file takes its name */
  ok = !ferror(file->fp);
  ok = fflush(file->fp) == 0 && ok;
  ok = fclose(file->fp) == 0 && ok;
  ok = ok && rename(file->temp_path, file->path) == 0;
  if( !ok )
  {
    unlink(file->temp_path);
    MAssert(false, "ZorStatsFileEnd: cannot write file \"%s\"", file->path);
  }
  free(file->temp_path);
  free(file->path);
  free(file->name);
  free(file);
}

/*****************************************************************************/
/*                                                                           */
/*  Tables: building                                                         */
/*                                                                           */
/*****************************************************************************/

static ZOR_STATS_ENTRY ZorStatsEntryEmpty(void)
{
  ZOR_STATS_ENTRY res;
  res.kind = ZOR_STATS_EMPTY;
  res.rule_after = false;
  res.highlight = false;
  res.str_val = NULL;
  res.cost_val = 0;
  res.time_val = 0.0;
  res.int_val = 0;
  return res;
}

static ZOR_STATS_ENTRY ZorStatsEntryString(const char *str)
{
  ZOR_STATS_ENTRY res = ZorStatsEntryEmpty();
  res.kind = ZOR_STATS_STRING;
  res.str_val = MStringCopy(str);
  return res;
}

static ZOR_STATS_ROW ZorStatsRowMake(const char *label, bool rule_below)
{
  ZOR_STATS_ROW res = (ZOR_STATS_ROW) malloc(sizeof(struct zor_stats_row_rec));
  MAssert(res != NULL, "ZorStatsRowMake: out of memory");
  res->rule_below = rule_below;
  MArrayInit(res->entries);
  MArrayAddLast(res->entries, ZorStatsEntryString(label));
  return res;
}

static void ZorStatsRowFree(ZOR_STATS_ROW row)
{
  ZOR_STATS_ENTRY e;
  int i;
  MArrayForEach(row->entries, e, i)
    free(e.str_val);
  MArrayFree(row->entries);
  free(row);
}

/* row extended with empty entries until it has an entry at col */
static void ZorStatsRowExtend(ZOR_STATS_ROW row, int col)
{
  while( MArraySize(row->entries) <= col )
    MArrayAddLast(row->entries, ZorStatsEntryEmpty());
}

static void ZorStatsTableFree(ZOR_STATS_TABLE table)
{
  ZOR_STATS_ROW row;
  char *piece;
  int i;
  MArrayForEach(table->rows, row, i)
    ZorStatsRowFree(row);
  MArrayFree(table->rows);
  MArrayForEach(table->caption, piece, i)
    free(piece);
  MArrayFree(table->caption);
  free(table);
}

void ZorStatsTableBegin(const char *file_name, int table_type, int col_width,
  const char *corner, bool with_average_row, bool with_total_row,
  bool highlight_cost_minima, bool highlight_time_minima,
  bool highlight_int_minima)
{
  ZOR_STATS_FILE file;
  ZOR_STATS_TABLE table;
  file = ZorStatsFindFile("ZorStatsTableBegin", file_name);
  MAssert(file->table == NULL, "ZorStatsTableBegin: table already begun");
  MAssert(file->graph == NULL, "ZorStatsTableBegin: graph already begun");
  MAssert(table_type >= 0 && table_type <= 2,
    "ZorStatsTableMake: unknown table type %d", table_type);
  MAssert(table_type != 0 || col_width >= 1,
    "ZorStatsTableMake: col_width out of range (%d)", col_width);
  MAssert(corner != NULL, "ZorStatsTableMake: corner == NULL");

  table = (ZOR_STATS_TABLE) malloc(sizeof(struct zor_stats_table_rec));
  MAssert(table != NULL, "ZorStatsTableMake: out of memory");
  table->type = table_type;
  table->col_width = col_width;
  table->average = with_average_row;
  table->total = with_total_row;
  table->highlight_cost = highlight_cost_minima;
  table->highlight_time = highlight_time_minima;
  table->highlight_int = highlight_int_minima;
  MArrayInit(table->rows);
  MArrayAddLast(table->rows, ZorStatsRowMake(corner, true));
  MArrayInit(table->caption);
  file->table = table;
  file->count++;
}

/* the index of the column labelled label, or -1 */
static int ZorStatsColIndex(ZOR_STATS_TABLE table, const char *label)
{
  ZOR_STATS_ROW header = MArrayFirst(table->rows);
  int i;
  for( i = 1; i < MArraySize(header->entries); i++ )
    if( strcmp(MArrayGet(header->entries, i).str_val, label) == 0 )
      return i;
  return -1;
}

/* the row labelled label among the rows after the header, or NULL */
static ZOR_STATS_ROW ZorStatsRowFind(ZOR_STATS_TABLE table, const char *label)
{
  ZOR_STATS_ROW row;
  int i;
  for( i = 1; i < MArraySize(table->rows); i++ )
  {
    row = MArrayGet(table->rows, i);
    if( strcmp(MArrayFirst(row->entries).str_val, label) == 0 )
      return row;
  }
  return NULL;
}

void ZorStatsColAdd(const char *file_name, const char *col_label,
  bool rule_after)
{
  ZOR_STATS_TABLE table;
  ZOR_STATS_ENTRY e;
  table = ZorStatsFindTable("ZorStatsMakeCol", file_name);
  MAssert(col_label != NULL, "ZorStatsMakeCol: col_label == NULL");
  MAssert(ZorStatsColIndex(table, col_label) < 0,
    "ZorStatsMakeCol: col \"%s\" of table \"%s\" exists", col_label, file_name);
  e = ZorStatsEntryString(col_label);
  e.rule_after = rule_after;
  MArrayAddLast(MArrayFirst(table->rows)->entries, e);
}

void ZorStatsRowAdd(const char *file_name, const char *row_label,
  bool rule_below)
{
  ZOR_STATS_TABLE table;
  table = ZorStatsFindTable("ZorStatsMakeRow", file_name);
  MAssert(row_label != NULL, "ZorStatsMakeRow: row_label == NULL");
  MAssert(ZorStatsRowFind(table, row_label) == NULL,
    "ZorStatsMakeRow: row \"%s\" of table \"%s\" exists", row_label, file_name);
  MArrayAddLast(table->rows, ZorStatsRowMake(row_label, rule_below));
}

/* the empty entry at row_label and col_label, ready to be filled */
static ZOR_STATS_ENTRY *ZorStatsFindEntry(const char *file_name,
  const char *row_label, const char *col_label)
{
  ZOR_STATS_TABLE table;
  ZOR_STATS_ROW row;
  ZOR_STATS_ENTRY *e;
  int col;
  table = ZorStatsFindTable("ZorStatsFindEntry", file_name);
  MAssert(row_label != NULL, "ZorStatsFindEntry: row_label == NULL");
  MAssert(col_label != NULL, "ZorStatsFindEntry: col_label == NULL");
  row = ZorStatsRowFind(table, row_label);
  MAssert(row != NULL, "ZorStats: no row \"%s\" in table \"%s\"", row_label,
    file_name);
  col = ZorStatsColIndex(table, col_label);
  MAssert(col >= 0, "ZorStats: no col \"%s\" in table \"%s\"", col_label,
    file_name);
  ZorStatsRowExtend(row, col);
  e = &MArrayGet(row->entries, col);
  MAssert(e->kind == ZOR_STATS_EMPTY,
    "ZorStatsFindEntry(\"%s\", \"%s\", \"%s\") already has a value", file_name,
    row_label, col_label);
  return e;
}

void ZorStatsEntryAddString(const char *file_name, const char *row_label,
  const char *col_label, const char *str)
{
  ZOR_STATS_ENTRY *e = ZorStatsFindEntry(file_name, row_label, col_label);
  MAssert(str != NULL, "ZorStatsEntryAddString: str == NULL");
  e->kind = ZOR_STATS_STRING;
  e->str_val = MStringCopy(str);
}

void ZorStatsEntryAddCost(const char *file_name, const char *row_label,
  const char *col_label, zor_cost cost)
{
  ZOR_STATS_ENTRY *e = ZorStatsFindEntry(file_name, row_label, col_label);
  e->kind = ZOR_STATS_COST;
  e->cost_val = cost;
}

void ZorStatsEntryAddTime(const char *file_name, const char *row_label,
  const char *col_label, float time)
{
  ZOR_STATS_ENTRY *e = ZorStatsFindEntry(file_name, row_label, col_label);
  e->kind = ZOR_STATS_TIME;
  e->time_val = time;
}

void ZorStatsEntryAddInt(const char *file_name, const char *row_label,
  const char *col_label, int val)
{
  ZOR_STATS_ENTRY *e = ZorStatsFindEntry(file_name, row_label, col_label);
  e->kind = ZOR_STATS_INT;
  e->int_val = val;
}

void ZorStatsCaptionAdd(const char *file_name, const char *fmt, ...)
{
  ZOR_STATS_FILE file;
  char buf[ZOR_STATS_CAPTION_LEN];
  va_list ap;
  file = ZorStatsFindFile("ZorStatsCaptionAdd", file_name);
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  if( file->table != NULL )
    MArrayAddLast(file->table->caption, MStringCopy(buf));
  else if( file->graph != NULL )
    MArrayAddLast(file->graph->caption, MStringCopy(buf));
  else
    MAssert(false, "%s: no table or graph in file \"%s\"", "ZorStatsCaptionAdd",
      file_name);
}

/*****************************************************************************/
/*                                                                           */
/*  Tables: the average and total rows and the highlighted minima            */
/*                                                                           */
/*****************************************************************************/

/* the kind of row's entry at col; a row shorter than that is empty there
   (it is not extended, so that it is still written as short as it is) */
static int ZorStatsEntryKind(ZOR_STATS_ROW row, int col)
{
  return col < MArraySize(row->entries) ? MArrayGet(row->entries, col).kind :
                                          ZOR_STATS_EMPTY;
}

/* the one numeric kind found in column col over every row of table, or
   ZOR_STATS_EMPTY when there is none or more than one */
static int ZorStatsColNumericKind(ZOR_STATS_TABLE table, int col)
{
  ZOR_STATS_ROW row;
  int i, kind, res = ZOR_STATS_EMPTY;
  MArrayForEach(table->rows, row, i)
  {
    kind = ZorStatsEntryKind(row, col);
    if( kind == ZOR_STATS_COST || kind == ZOR_STATS_TIME ||
      kind == ZOR_STATS_INT )
    {
      if( res == ZOR_STATS_EMPTY )
        res = kind;
      else if( res != kind )
        return ZOR_STATS_EMPTY;
    }
  }
  return res;
}

/* the entry of row at col for the average (when average) or total of the
   rows of table before row */
static void ZorStatsSummarize(ZOR_STATS_TABLE table, ZOR_STATS_ROW row, int col,
  bool average)
{
  ZOR_STATS_ROW r;
  ZOR_STATS_ENTRY *e, *res;
  int i, kind, n;
  int64_t hard_sum, soft_sum, int_sum;
  zor_cost cost_sum;
  float time_sum;
  kind = ZorStatsColNumericKind(table, col);
  if( kind == ZOR_STATS_EMPTY )
    return;
  n = 0;
  hard_sum = soft_sum = int_sum = 0;
  cost_sum = 0;
  time_sum = 0.0;
  MArrayForEach(table->rows, r, i)
    if( r != row && ZorStatsEntryKind(r, col) == kind )
    {
      e = &MArrayGet(r->entries, col);
      n++;
      hard_sum += ZorHardCost(e->cost_val);
      soft_sum += ZorSoftCost(e->cost_val);
      cost_sum += e->cost_val;
      time_sum += e->time_val;
      int_sum += e->int_val;
    }
  res = &MArrayGet(row->entries, col);
  res->kind = kind;
  switch( kind )
  {
    case ZOR_STATS_COST:
      res->cost_val = average ?
        ZorCost((int) (hard_sum / n), (int) (soft_sum / n)) :
        cost_sum;
      break;

    case ZOR_STATS_TIME:
      res->time_val = average ? time_sum / n : time_sum;
      break;

    case ZOR_STATS_INT:
      res->int_val = (int) (average ? int_sum / n : int_sum);
      break;

    default:
      MAssert(false, "ZorStatsSummarize internal error");
  }
}

/* a row labelled label whose entries summarize the rows above it */
static void ZorStatsAddSummaryRow(ZOR_STATS_TABLE table, const char *label,
  bool average)
{
  ZOR_STATS_ROW header = MArrayFirst(table->rows), row;
  int col;
  row = ZorStatsRowMake(label, false);
  ZorStatsRowExtend(row, MArraySize(header->entries) - 1);
  MArrayAddLast(table->rows, row);
  for( col = 1; col < MArraySize(header->entries); col++ )
    ZorStatsSummarize(table, row, col, average);
}

/* marks the entries of row of kind that equal the row's minimum of kind */
static void ZorStatsHighlightRow(ZOR_STATS_ROW row, int kind)
{
  ZOR_STATS_ENTRY *e, *min_e;
  int i;
  min_e = NULL;
  for( i = 1; i < MArraySize(row->entries); i++ )
  {
    e = &MArrayGet(row->entries, i);
    if( e->kind != kind )
      continue;
    if( min_e == NULL ||
      (kind == ZOR_STATS_COST &&
        ZorCostCmp(e->cost_val, min_e->cost_val) < 0) ||
      (kind == ZOR_STATS_TIME && e->time_val < min_e->time_val) ||
      (kind == ZOR_STATS_INT && e->int_val < min_e->int_val) )
      min_e = e;
  }
  if( min_e == NULL )
    return;
  for( i = 1; i < MArraySize(row->entries); i++ )
  {
    e = &MArrayGet(row->entries, i);
    if( e->kind == kind &&
      ((kind == ZOR_STATS_COST && e->cost_val == min_e->cost_val) ||
        (kind == ZOR_STATS_TIME && e->time_val == min_e->time_val) ||
        (kind == ZOR_STATS_INT && e->int_val == min_e->int_val)) )
      e->highlight = true;
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Tables: writing                                                          */
/*                                                                           */
/*****************************************************************************/

/* the text of e, cut to fit buf */
static void ZorStatsEntryText(const ZOR_STATS_ENTRY *e,
  char buf[ZOR_STATS_ENTRY_LEN])
{
  switch( e->kind )
  {
    case ZOR_STATS_EMPTY:
      buf[0] = '\0';
      break;

    case ZOR_STATS_STRING:
      snprintf(buf, ZOR_STATS_ENTRY_LEN, "%s", e->str_val);
      break;

    case ZOR_STATS_COST:
      snprintf(buf, ZOR_STATS_ENTRY_LEN, "%.5f", ZorCostShow(e->cost_val));
      break;

    case ZOR_STATS_TIME:
      snprintf(buf, ZOR_STATS_ENTRY_LEN, "%.1f", e->time_val);
      break;

    case ZOR_STATS_INT:
      snprintf(buf, ZOR_STATS_ENTRY_LEN, "%d", e->int_val);
      break;

    default:
      MAssert(false, "ZorStatsEntryText internal error");
  }
}

/* s in double quotes, with '"' and '\' escaped */
static void ZorStatsQuoted(FILE *fp, const char *s)
{
  putc('"', fp);
  for( ; *s != '\0'; s++ )
  {
    if( *s == '"' || *s == '\\' )
      putc('\\', fp);
    putc(*s, fp);
  }
  putc('"', fp);
}

/* the caption pieces in a row */
static void ZorStatsCaptionWrite(FILE *fp, MArray(char *) & caption)
{
  char *piece;
  int i;
  MArrayForEach(caption, piece, i)
    fputs(piece, fp);
}

/* the caption pieces as one quoted text */
static void ZorStatsCaptionWriteQuoted(FILE *fp, MArray(char *) & caption)
{
  MString ms;
  char *piece, *s;
  int i;
  MStringInit(ms);
  MArrayForEach(caption, piece, i)
    MStringAddString(ms, piece);
  s = MStringVal(ms);
  ZorStatsQuoted(fp, s);
  free(s);
}

static void ZorStatsTagWrite(ZOR_STATS_FILE file, FILE *fp)
{
  fputs("(tag ", fp);
  if( ZorStatsFileNumber(file) == 0 )
    ZorStatsQuoted(fp, file->name);
  else
  {
    MString ms;
    char *s;
    MStringInit(ms);
    MStringAddString(ms, file->name);
    MStringAddChar(ms, '_');
    MStringAddInt(ms, file->count);
    s = MStringVal(ms);
    ZorStatsQuoted(fp, s);
    free(s);
  }
  fputs(")", fp);
}

static void ZorStatsTableWritePlain(ZOR_STATS_TABLE table, FILE *fp)
{
  ZOR_STATS_ROW row;
  ZOR_STATS_ENTRY *e;
  int i, j, w, width;
  char buf[ZOR_STATS_ENTRY_LEN];
  w = table->col_width;
  if( MArraySize(table->caption) > 0 )
  {
    ZorStatsCaptionWrite(fp, table->caption);
    fputs("\n", fp);
  }
  width = w * MArraySize(MArrayFirst(table->rows)->entries);
  MArrayForEach(table->rows, row, i)
  {
    for( j = 0; j < MArraySize(row->entries); j++ )
    {
      e = &MArrayGet(row->entries, j);
      ZorStatsEntryText(e, buf);
      if( j == 0 )
      {
        if( e->highlight )
          fprintf(fp, "*%-*s", w - 1, buf);
        else
          fprintf(fp, "%-*s", w, buf);
      }
      else
      {
        if( e->highlight )
          fprintf(fp, "%*s*", w - 1, buf);
        else
          fprintf(fp, "%*s", w, buf);
      }
    }
    fputs("\n", fp);
    if( row->rule_below )
    {
      for( j = 0; j < width; j++ )
        putc('-', fp);
      fputs("\n", fp);
    }
  }
}

/* one column format of a Typox table */
static void ZorStatsTypoxColFormat(FILE *fp, int col, int col_count,
  bool rule_after, bool header)
{
  fprintf(fp, " (%c %s", 'A' + col,
    col == 0 ? "left nomargin" :
      header ? "centre" :
               "right");
  if( rule_after )
    fputs(" rule", fp);
  if( col == col_count - 1 )
    fputs(" nomarginright", fp);
  fputs(")", fp);
}

static void ZorStatsTableWriteTypox(ZOR_STATS_FILE file, ZOR_STATS_TABLE table,
  FILE *fp)
{
  ZOR_STATS_ROW header = MArrayFirst(table->rows), row;
  ZOR_STATS_ENTRY *e;
  int i, j, col_count;
  char buf[ZOR_STATS_ENTRY_LEN];
  col_count = MArraySize(header->entries);
  MAssert(col_count <= ZOR_STATS_TYPOX_MAX_COLS,
    "ZorStatsTableWriteBegin: too many cols for table in file \"%s\"",
    file->name);
  fputs("(table ", fp);
  ZorStatsTagWrite(file, fp);
  fputs(" (keep page) (size -2) (rowgap 0.5)\n", fp);
  if( MArraySize(table->caption) > 0 )
  {
    fputs("  (caption ", fp);
    ZorStatsCaptionWriteQuoted(fp, table->caption);
    fputs(")\n", fp);
  }
  fputs("  (format data", fp);
  for( j = 0; j < col_count; j++ )
    ZorStatsTypoxColFormat(fp, j, col_count,
      MArrayGet(header->entries, j).rule_after, false);
  fputs(")\n", fp);
  fputs("  (format header", fp);
  for( j = 0; j < col_count; j++ )
    ZorStatsTypoxColFormat(fp, j, col_count,
      MArrayGet(header->entries, j).rule_after, true);
  fputs(")\n", fp);
  MArrayForEach(table->rows, row, i)
  {
    MAssert(MArraySize(row->entries) <= ZOR_STATS_TYPOX_MAX_COLS,
      "ZorStatsEntry: too many columns in Typox table");
    fprintf(fp, "  (row %s", i == 0 ? "header" : "data");
    for( j = 0; j < MArraySize(row->entries); j++ )
    {
      e = &MArrayGet(row->entries, j);
      ZorStatsEntryText(e, buf);
      fprintf(fp, " (%c ", 'A' + j);
      if( e->highlight )
      {
        fputs("(bold ", fp);
        ZorStatsQuoted(fp, buf);
        fputs(")", fp);
      }
      else
        ZorStatsQuoted(fp, buf);
      fputs(")", fp);
    }
    if( row->rule_below )
      fputs(" rule", fp);
    fputs(")\n", fp);
  }
  fputs(")\n", fp);
}

static void ZorStatsTableWriteLatex(ZOR_STATS_FILE file, ZOR_STATS_TABLE table,
  FILE *fp)
{
  ZOR_STATS_ROW header = MArrayFirst(table->rows), row;
  ZOR_STATS_ENTRY *e;
  int i, j;
  char buf[ZOR_STATS_ENTRY_LEN];
  fputs("\\begin{table}\n", fp);
  fputs("\\caption{", fp);
  ZorStatsCaptionWrite(fp, table->caption);
  fputs("}\n", fp);
  if( ZorStatsFileNumber(file) == 0 )
    fprintf(fp, "\\label{%s}\n", file->name);
  else
    fprintf(fp, "\\label{%s:%d}\n", file->name, file->count);
  fputs("\\center\\begin{tabular}{", fp);
  for( j = 0; j < MArraySize(header->entries); j++ )
  {
    putc(j == 0 ? 'l' : 'r', fp);
    if( MArrayGet(header->entries, j).rule_after )
      putc('|', fp);
  }
  fputs("}\n", fp);
  MArrayForEach(table->rows, row, i)
  {
    for( j = 0; j < MArraySize(row->entries); j++ )
    {
      e = &MArrayGet(row->entries, j);
      ZorStatsEntryText(e, buf);
      if( j > 0 )
        fputs(" & ", fp);
      if( e->highlight )
        fprintf(fp, "{\\bf %s}", buf);
      else
        fputs(buf, fp);
    }
    if( i < MArraySize(table->rows) - 1 || row->rule_below )
      fputs(" \\\\", fp);
    fputs("\n", fp);
    if( row->rule_below )
      fputs("\\noalign{}\\hline\\noalign{}\n", fp);
  }
  fputs("\\end{tabular}\n", fp);
  fputs("\\end{table}\n", fp);
}

void ZorStatsTableEnd(const char *file_name)
{
  ZOR_STATS_FILE file;
  ZOR_STATS_TABLE table;
  ZOR_STATS_ROW row;
  int i;
  file = ZorStatsFindFile("ZorStatsTableEnd", file_name);
  MAssert(file->table != NULL, "%s: no table in file \"%s\"",
    "ZorStatsTableEnd", file_name);
  table = file->table;

  /* the summary rows, below a rule */
  MArrayLast(table->rows)->rule_below = true;
  if( table->average )
    ZorStatsAddSummaryRow(table, "Average", true);
  if( table->total )
    ZorStatsAddSummaryRow(table, "Total", false);

  /* the minima */
  for( i = 1; i < MArraySize(table->rows); i++ )
  {
    row = MArrayGet(table->rows, i);
    if( table->highlight_cost )
      ZorStatsHighlightRow(row, ZOR_STATS_COST);
    if( table->highlight_time )
      ZorStatsHighlightRow(row, ZOR_STATS_TIME);
    if( table->highlight_int )
      ZorStatsHighlightRow(row, ZOR_STATS_INT);
  }

  switch( table->type )
  {
    case 0:
      ZorStatsTableWritePlain(table, file->fp);
      break;

    case 1:
      ZorStatsTableWriteTypox(file, table, file->fp);
      break;

    case 2:
      ZorStatsTableWriteLatex(file, table, file->fp);
      break;

    default:
      MAssert(false, "ZorStatsTableEnd internal error");
  }
  ZorStatsTableFree(table);
  file->table = NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Graphs                                                                   */
/*                                                                           */
/*****************************************************************************/

static void ZorStatsGraphFree(ZOR_STATS_GRAPH graph)
{
  ZOR_STATS_DATASET ds;
  char *piece;
  int i;
  free(graph->above);
  free(graph->below);
  free(graph->left);
  free(graph->right);
  MArrayForEach(graph->datasets, ds, i)
  {
    free(ds->name);
    MArrayFree(ds->points);
    free(ds);
  }
  MArrayFree(graph->datasets);
  MArrayForEach(graph->caption, piece, i)
    free(piece);
  MArrayFree(graph->caption);
  free(graph);
}

void ZorStatsGraphBegin(const char *file_name)
{
  ZOR_STATS_FILE file;
  ZOR_STATS_GRAPH graph;
  file = ZorStatsFindFile("ZorStatsGraphBegin", file_name);
  MAssert(file->table == NULL, "ZorStatsGraphBegin: table already begun");
  MAssert(file->graph == NULL, "ZorStatsGraphBegin: graph already begun");
  graph = (ZOR_STATS_GRAPH) malloc(sizeof(struct zor_stats_graph_rec));
  MAssert(graph != NULL, "ZorStatsGraphBegin: out of memory");
  graph->width = graph->height = graph->xmax = graph->ymax = -1.0;
  graph->above = graph->below = graph->left = graph->right = NULL;
  MArrayInit(graph->datasets);
  MArrayInit(graph->caption);
  file->graph = graph;
  file->count++;
}

void ZorStatsGraphSetWidth(const char *file_name, float width)
{
  ZOR_STATS_GRAPH graph = ZorStatsFindGraph("ZorStatsGraphSetWidth", file_name);
  MAssert(width > 0, "ZorStatsGraphSetWidth: width out of range");
  graph->width = width;
}

void ZorStatsGraphSetHeight(const char *file_name, float height)
{
  ZOR_STATS_GRAPH graph =
    ZorStatsFindGraph("ZorStatsGraphSetHeight", file_name);
  MAssert(height > 0, "ZorStatsGraphSetHeight: height out of range");
  graph->height = height;
}

void ZorStatsGraphSetXMax(const char *file_name, float xmax)
{
  ZOR_STATS_GRAPH graph = ZorStatsFindGraph("ZorStatsGraphSetXMax", file_name);
  MAssert(xmax > 0, "ZorStatsGraphSetXMax: xmax out of range");
  graph->xmax = xmax;
}

void ZorStatsGraphSetYMax(const char *file_name, float ymax)
{
  ZOR_STATS_GRAPH graph = ZorStatsFindGraph("ZorStatsGraphSetYMax", file_name);
  MAssert(ymax > 0, "ZorStatsGraphSetYMax: ymax out of range");
  graph->ymax = ymax;
}

/* stores a copy of caption in *field, which must be unset */
static void ZorStatsGraphSetCaption(const char *op, const char *what,
  char **field, const char *caption)
{
  MAssert(caption != NULL, "%s: %s == NULL", op, what);
  MAssert(*field == NULL, "%s: %s already set", op, what);
  *field = MStringCopy(caption);
}

void ZorStatsGraphSetAboveCaption(const char *file_name, const char *caption)
{
  ZOR_STATS_GRAPH graph =
    ZorStatsFindGraph("ZorStatsGraphSetAboveCaption", file_name);
  ZorStatsGraphSetCaption("ZorStatsGraphSetAboveCaption", "above_caption",
    &graph->above, caption);
}

void ZorStatsGraphSetBelowCaption(const char *file_name, const char *caption)
{
  ZOR_STATS_GRAPH graph =
    ZorStatsFindGraph("ZorStatsGraphSetBelowCaption", file_name);
  ZorStatsGraphSetCaption("ZorStatsGraphSetBelowCaption", "below_caption",
    &graph->below, caption);
}

void ZorStatsGraphSetLeftCaption(const char *file_name, const char *caption)
{
  ZOR_STATS_GRAPH graph =
    ZorStatsFindGraph("ZorStatsGraphSetLeftCaption", file_name);
  ZorStatsGraphSetCaption("ZorStatsGraphSetLeftCaption", "left_caption",
    &graph->left, caption);
}

void ZorStatsGraphSetRightCaption(const char *file_name, const char *caption)
{
  ZOR_STATS_GRAPH graph =
    ZorStatsFindGraph("ZorStatsGraphSetRightCaption", file_name);
  ZorStatsGraphSetCaption("ZorStatsGraphSetRightCaption", "right_caption",
    &graph->right, caption);
}

static ZOR_STATS_DATASET ZorStatsDataSetFind(ZOR_STATS_GRAPH graph,
  const char *dataset_name)
{
  ZOR_STATS_DATASET ds;
  int i;
  MArrayForEach(graph->datasets, ds, i)
    if( strcmp(ds->name, dataset_name) == 0 )
      return ds;
  return NULL;
}

void ZorStatsDataSetAdd(const char *file_name, const char *dataset_name,
  int dataset_type)
{
  ZOR_STATS_GRAPH graph;
  ZOR_STATS_DATASET ds;
  graph = ZorStatsFindGraph("ZorStatsDataSetAdd", file_name);
  MAssert(dataset_name != NULL, "ZorStatsDataSetAdd: dataset_name == NULL");
  MAssert(ZorStatsDataSetFind(graph, dataset_name) == NULL,
    "ZorStatsDataSetAdd: dataset \"%s\" of graph \"%s\" exists", dataset_name,
    file_name);
  MAssert(dataset_type == 0, "ZorStatsDataSetMake: illegal dataset_type %d",
    dataset_type);
  ds = (ZOR_STATS_DATASET) malloc(sizeof(struct zor_stats_dataset_rec));
  MAssert(ds != NULL, "ZorStatsDataSetMake: out of memory");
  ds->name = MStringCopy(dataset_name);
  ds->type = dataset_type;
  MArrayInit(ds->points);
  MArrayAddLast(graph->datasets, ds);
}

void ZorStatsPointAdd(const char *file_name, const char *dataset_name, float x,
  float y)
{
  ZOR_STATS_GRAPH graph;
  ZOR_STATS_DATASET ds;
  ZOR_STATS_POINT p;
  graph = ZorStatsFindGraph("ZorStatsPointAdd", file_name);
  MAssert(dataset_name != NULL, "ZorStatsPointAdd: dataset_name == NULL");
  ds = ZorStatsDataSetFind(graph, dataset_name);
  MAssert(ds != NULL,
    "ZorStatsPointAdd: dataset \"%s\" of graph \"%s\" does not exist",
    dataset_name, file_name);
  p.x = x;
  p.y = y;
  MArrayAddLast(ds->points, p);
}

/* one filled histogram: a bar per point, centred on its x, and a closing
   pair at the last bar's right edge */
static void ZorStatsDataSetWrite(ZOR_STATS_DATASET ds, FILE *fp)
{
  ZOR_STATS_POINT p;
  int i;
  fputs("    (histogram ", fp);
  ZorStatsQuoted(fp, ds->name);
  MArrayForEach(ds->points, p, i)
    fprintf(fp, " (%.2f %.2f)", p.x - 0.5, p.y);
  if( MArraySize(ds->points) > 0 )
    fprintf(fp, " (%.2f %.2f)", MArrayLast(ds->points).x + 0.5, 0.0);
  fputs(")\n", fp);
}

static void ZorStatsGraphWrite(ZOR_STATS_FILE file, ZOR_STATS_GRAPH graph,
  FILE *fp)
{
  ZOR_STATS_DATASET ds;
  int i;
  fputs("(figure ", fp);
  ZorStatsTagWrite(file, fp);
  fputs(" (keep page) (size -2)\n", fp);
  if( MArraySize(graph->caption) > 0 )
  {
    fputs("  (caption ", fp);
    ZorStatsCaptionWriteQuoted(fp, graph->caption);
    fputs(")\n", fp);
  }
  fputs("  (graph (nospace)", fp);
  if( graph->width > 0 )
    fprintf(fp, " (width %.2f)", graph->width);
  if( graph->height > 0 )
    fprintf(fp, " (height %.2f)", graph->height);
  if( graph->xmax > 0 )
    fprintf(fp, " (xmax %.2f)", graph->xmax);
  if( graph->ymax > 0 )
    fprintf(fp, " (ymax %.2f)", graph->ymax);
  if( graph->above != NULL )
  {
    fputs(" (above ", fp);
    ZorStatsQuoted(fp, graph->above);
    fputs(")", fp);
  }
  if( graph->below != NULL )
  {
    fputs(" (below (gap 0.20) ", fp);
    ZorStatsQuoted(fp, graph->below);
    fputs(")", fp);
  }
  if( graph->left != NULL )
  {
    fputs(" (left ", fp);
    ZorStatsQuoted(fp, graph->left);
    fputs(")", fp);
  }
  if( graph->right != NULL )
  {
    fputs(" (right ", fp);
    ZorStatsQuoted(fp, graph->right);
    fputs(")", fp);
  }
  fputs("\n", fp);
  MArrayForEach(graph->datasets, ds, i)
    ZorStatsDataSetWrite(ds, fp);
  fputs("  )\n", fp);
  fputs(")\n", fp);
}

void ZorStatsGraphEnd(const char *file_name)
{
  ZOR_STATS_FILE file;
  file = ZorStatsFindFile("ZorStatsGraphEnd", file_name);
  MAssert(file->graph != NULL, "%s: no graph in file \"%s\"",
    "ZorStatsGraphEnd", file_name);
  ZorStatsGraphWrite(file, file->graph, file->fp);
  ZorStatsGraphFree(file->graph);
  file->graph = NULL;
}

/*****************************************************************************/
/*                                                                           */
/*  Today's date                                                             */
/*                                                                           */
/*****************************************************************************/

const char *ZorStatsDateToday(void)
{
  static char buf[100];
  static const char *const months[] = {"January", "February", "March", "April",
    "May", "June", "July", "August", "September", "October", "November",
    "December"};
  time_t now = time(NULL);
  struct tm tm;
  MAssert(localtime_r(&now, &tm) != NULL,
    "ZorStatsDateToday: cannot read the local time");
  snprintf(buf, sizeof(buf), "%d %s %d", tm.tm_mday, months[tm.tm_mon],
    tm.tm_year + 1900);
  return buf;
}

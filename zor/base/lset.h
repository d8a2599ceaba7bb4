/*
 * lset.h - sets of small non-negative integers, and hash tables keyed by
 * such sets.
 *
 * An LSet points to a block of 32-bit words: word 0 holds n, the number
 * of data words (at least 1); element i is present when bit i % 32 of data
 * word 1 + i / 32 is set. Sets never shrink. Operations that may need more
 * words take the address of the caller's set and may replace it:
 *
 *   LSet s = LSetNew();
 *   LSetInsert(&s, 100);            // s now has 4 data words
 *   if (LSetContains(s, 100)) ...
 *   printf("%s\n", LSetShow(s));    // {100}
 *   LSetFree(s);
 *
 * An LSetTable maps sets (the caller's, not copied, not to be changed
 * while they are keys) to untyped pointers; there is no deletion.
 */
#ifndef ZOR_LSET_HEADER_FILE
#define ZOR_LSET_HEADER_FILE

#include <stdio.h>
#include <stdint.h>
#include "zor/base/m.h"

typedef uint32_t *LSet;

LSet LSetNew(void);
LSet LSetCopy(LSet s);
void LSetFree(LSet s);
void LSetClear(LSet s);
void LSetInsert(LSet *s, int i); /* i >= 0, else fatal */
void LSetDelete(LSet s, int i);
bool LSetContains(LSet s, int i);
bool LSetEmpty(LSet s);
bool LSetEqual(LSet s1, LSet s2);
bool LSetSubset(LSet s1, LSet s2);
bool LSetDisjoint(LSet s1, LSet s2);
void LSetUnion(LSet *s1, LSet s2);
void LSetIntersection(LSet s1, LSet s2);
void LSetDifference(LSet s1, LSet s2);
void LSetAssign(LSet *s1, LSet s2);
void LSetShift(LSet s, LSet *res, int delta, int limit);
int LSetMin(LSet s);                  /* s non-empty, else fatal */
int LSetMax(LSet s);                  /* s non-empty, else fatal */
int LSetLexicalCmp(LSet s1, LSet s2); /* -1, 0 or 1 */
uint32_t LSetHash(LSet s);
void LSetExpand(LSet s, MArrayT<int16_t> *array);

/* The set as text, e.g. "{1-3, 5, 7-9}", in one of four static buffers
   used in turn; not thread-safe, for debug output. */
const char *LSetShow(LSet s);

void LSetTest(FILE *fp);

/* Set tables */
typedef struct lset_table_rec {
  int32_t trigger;        /* insertions left before a rebuild */
  MArrayT<LSet> keys;     /* NULL for an empty slot */
  MArrayT<void *> values; /* parallel to keys */
} * LSetTable;

LSetTable LSetTableMake(void);
void LSetTableInsert(LSetTable table, LSet s, void *value);
bool LSetTableRetrieve(LSetTable table, LSet s, void **value);
void LSetTableFree(LSetTable table);

#endif

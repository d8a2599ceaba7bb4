/*
 * zor_lset.cpp - sets of small non-negative integers and tables keyed by
 * them (see lset.h).
 */
#include "zor/base/lset.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

/* number of data words, and data word w (0-based) */
#define WORDS(s) ((int) (s)[0])
// Each set is a word array: word 0 holds the count of data words, and element i is bit i % 32 of
// data word i / 32.
#define WORD(s, w) ((s)[(w) + 1])

// Returns a set with `words` zeroed data words and the count stored in word 0; calloc's zero fill
// is what makes every new word start empty.
static LSet LSetAlloc(int words)
{
  LSet res = (LSet) calloc((size_t) words + 1, sizeof(uint32_t));
  MAssert(res != NULL, "LSet: out of memory");
  res[0] = (uint32_t) words;
  return res;
}

/* gives *s at least m data words, the new ones zero */
static void LSetEnlarge(LSet *s, int m)
{
  LSet res;
  // Any other pointer to the old block is left dangling after the free below, so callers pass
  // `LSet *` and must use only the updated pointer.
  int n = WORDS(*s);
  if( m <= n )
    return;
  res = LSetAlloc(m);
  memcpy(&res[1], &(*s)[1], (size_t) n * sizeof(uint32_t));
  free(*s);
  *s = res;
}

// One data word holds elements 0 to 31 without any growth.
LSet LSetNew(void)
{
  return LSetAlloc(1);
}

LSet LSetCopy(LSet s)
{
  LSet res = LSetAlloc(WORDS(s));
  memcpy(&res[1], &s[1], (size_t) WORDS(s) * sizeof(uint32_t));
  return res;
}

void LSetFree(LSet s)
{
  free(s);
}

void LSetClear(LSet s)
{
  memset(&s[1], 0, (size_t) WORDS(s) * sizeof(uint32_t));
}

// The set grows as needed. For example, i = 70 gives w = 2, so the set is enlarged to 3 data words
// and bit 6 of word 2 is set.
void LSetInsert(LSet *s, int i)
{
  MAssert(i >= 0, "LSetInsert: negative element %d", i);
  int w = i / 32;
  if( w >= WORDS(*s) )
    LSetEnlarge(s, w + 1);
  WORD(*s, w) |= (uint32_t) 1 << (i % 32);
}

void LSetDelete(LSet s, int i)
{
  // A negative i becomes a very large unsigned word index, so the bounds test fails and nothing
  // changes. Elements beyond the stored words are already absent, so the set never grows here.
  uint32_t w = (uint32_t) i / 32;
  if( w < (uint32_t) WORDS(s) )
    WORD(s, w) &= ~((uint32_t) 1 << ((uint32_t) i % 32));
}

bool LSetContains(LSet s, int i)
{
  // Uses the same unsigned trick as LSetDelete, so a negative or out-of-range i just gives false.
  uint32_t w = (uint32_t) i / 32;
  return w < (uint32_t) WORDS(s) &&
    (WORD(s, w) & ((uint32_t) 1 << ((uint32_t) i % 32))) != 0;
}

bool LSetEmpty(LSet s)
{
  int w;
  for( w = 0; w < WORDS(s); w++ )
    if( WORD(s, w) != 0 )
      return false;
  return true;
}

/* true when the data words of s from w on are all zero */
static bool ZeroFrom(LSet s, int w)
{
  for( ; w < WORDS(s); w++ )
    if( WORD(s, w) != 0 )
      return false;
  return true;
}

static int MinInt(int a, int b)
{
  return a < b ? a : b;
}

// Sets with different word counts can still be equal when the longer one's extra words are zero,
// for example a set enlarged and then cleared versus LSetNew().
bool LSetEqual(LSet s1, LSet s2)
{
  int w, common = MinInt(WORDS(s1), WORDS(s2));
  for( w = 0; w < common; w++ )
    if( WORD(s1, w) != WORD(s2, w) )
      return false;
  return ZeroFrom(s1, common) && ZeroFrom(s2, common);
}

// Inside the common words, s1 may have no bit missing from s2. Beyond them, s2's extra words
// cannot matter, but s1's must be zero.
bool LSetSubset(LSet s1, LSet s2)
{
  int w, common = MinInt(WORDS(s1), WORDS(s2));
  for( w = 0; w < common; w++ )
    if( (WORD(s1, w) & ~WORD(s2, w)) != 0 )
      return false;
  return ZeroFrom(s1, common);
}

// Words past the shorter set cannot share an element, so only the common words are checked.
bool LSetDisjoint(LSet s1, LSet s2)
{
  int w, common = MinInt(WORDS(s1), WORDS(s2));
  for( w = 0; w < common; w++ )
    if( (WORD(s1, w) & WORD(s2, w)) != 0 )
      return false;
  return true;
}

// May reallocate *s1 so it has at least as many words as s2.
void LSetUnion(LSet *s1, LSet s2)
{
  int w;
  LSetEnlarge(s1, WORDS(s2));
  for( w = 0; w < WORDS(s2); w++ )
    WORD(*s1, w) |= WORD(s2, w);
}

// Words of s1 beyond s2's length meet no element of s2, so they are cleared. s1 never grows.
void LSetIntersection(LSet s1, LSet s2)
{
  int w, common = MinInt(WORDS(s1), WORDS(s2));
  for( w = 0; w < common; w++ )
    WORD(s1, w) &= WORD(s2, w);
  for( ; w < WORDS(s1); w++ )
    WORD(s1, w) = 0;
}

// Beyond the common words s2 has no elements, so those words of s1 are left unchanged.
void LSetDifference(LSet s1, LSet s2)
{
  int w, common = MinInt(WORDS(s1), WORDS(s2));
  for( w = 0; w < common; w++ )
    WORD(s1, w) &= ~WORD(s2, w);
}

// May reallocate *s1. Only its first WORDS(s2) data words are overwritten.
void LSetAssign(LSet *s1, LSet s2)
{
  LSetEnlarge(s1, WORDS(s2));
  memcpy(&(*s1)[1], &s2[1], (size_t) WORDS(s2) * sizeof(uint32_t));
}

// Each element x of s becomes x + delta in *res, kept only when 0 <= x + delta < limit. For
// example, s = {3, 40}, delta = -5, limit = 100 gives {35}. *res is cleared first, so s must not
// be the same set as *res.
void LSetShift(LSet s, LSet *res, int delta, int limit)
{
  int w;
  LSetClear(*res);
  for( w = 0; w < WORDS(s); w++ )
  {
    uint32_t bits = WORD(s, w);
    while( bits != 0 )
    {
      int b = __builtin_ctz(bits);
      // The sum is formed in 64 bits so that a large delta cannot overflow int before the range
      // test.
      int64_t y = (int64_t) w * 32 + b + delta;
      // Clears the lowest set bit, which __builtin_ctz just found, so each element is visited once
      // in increasing order.
      bits &= bits - 1;
      if( y >= 0 && y < limit )
        LSetInsert(res, (int) y);
    }
  }
}

// Scans from the lowest word. For example, element 40 is bit 8 of word 1, giving 32 + 8.
int LSetMin(LSet s)
{
  int w;
  for( w = 0; w < WORDS(s); w++ )
    if( WORD(s, w) != 0 )
      return 32 * w + __builtin_ctz(WORD(s, w));
  MAssertFail("LSetMin: empty set");
}

int LSetMax(LSet s)
{
  int w;
  for( w = WORDS(s) - 1; w >= 0; w-- )
    if( WORD(s, w) != 0 )
      return 32 * w + 31 - __builtin_clz(WORD(s, w));
  MAssertFail("LSetMax: empty set");
}

// Orders sets by their smallest differing element: the set that contains it compares greater. For
// example, {1,5} vs {1,3} differ first at 3, which only s2 has, giving -1. Missing words count as
// zero.
int LSetLexicalCmp(LSet s1, LSet s2)
{
  int w, n1 = WORDS(s1), n2 = WORDS(s2), n = n1 > n2 ? n1 : n2;
  for( w = 0; w < n; w++ )
  {
    uint32_t w1 = w < n1 ? WORD(s1, w) : 0;
    uint32_t w2 = w < n2 ? WORD(s2, w) : 0;
    uint32_t diff = w1 ^ w2;
    if( diff != 0 )
      return (w1 >> __builtin_ctz(diff)) & 1 ? 1 : -1;
  }
  return 0;
}

// Summing the words means trailing zero words do not change the hash, which matches LSetEqual, as
// the set table needs.
uint32_t LSetHash(LSet s)
{
  uint32_t res = 0;
  int w;
  for( w = 0; w < WORDS(s); w++ )
    res += WORD(s, w);
  return res;
}

// Appends the elements in increasing order after whatever the array already holds.
void LSetExpand(LSet s, MArrayT<int16_t> *array)
{
  int w;
  for( w = 0; w < WORDS(s); w++ )
  {
    uint32_t bits = WORD(s, w);
    while( bits != 0 )
    {
      int x = 32 * w + __builtin_ctz(bits);
      bits &= bits - 1;
      MAssert(x <= 32767, "LSetExpand: element %d does not fit in 16 bits", x);
      MArrayAddLast(*array, (int16_t) x);
    }
  }
}

#define LSET_SHOW_BUFS 4
#define LSET_SHOW_LEN 200

// Results rotate through four static buffers, so up to four texts from separate calls can be used
// at once, for example in one printf. A fifth call reuses the first buffer.
const char *LSetShow(LSet s)
{
  static char bufs[LSET_SHOW_BUFS][LSET_SHOW_LEN];
  static int next = 0;
  char *buf = bufs[next];
  char piece[40];
  std::vector<std::pair<int, int>> runs;
  size_t len, plen, r;
  int w;
  next = (next + 1) % LSET_SHOW_BUFS;

  /* the maximal runs of consecutive elements */
  for( w = 0; w < WORDS(s); w++ )
  {
    uint32_t bits = WORD(s, w);
    while( bits != 0 )
    {
      int x = 32 * w + __builtin_ctz(bits);
      bits &= bits - 1;
      // Elements arrive in increasing order, so an element one past the last run's end extends
      // that run. For example, {1,2,3,7} gives runs 1-3 and 7 and the text "{1-3, 7}".
      if( !runs.empty() && runs.back().second == x - 1 )
        runs.back().second = x;
      else
        runs.push_back(std::make_pair(x, x));
    }
  }

  /* write them; a text that will not fit ends in "...}" */
  strcpy(buf, "{");
  len = 1;
  for( r = 0; r < runs.size(); r++ )
  {
    const char *sep = r == 0 ? "" : ", ";
    if( runs[r].first == runs[r].second )
      snprintf(piece, sizeof(piece), "%s%d", sep, runs[r].first);
    else
      snprintf(piece, sizeof(piece), "%s%d-%d", sep, runs[r].first,
        runs[r].second);
    plen = strlen(piece);
    /* room for the piece and then either "}" (last) or "...}", plus NUL */
    if( plen + (r + 1 == runs.size() ? 2 : 5) > LSET_SHOW_LEN - len )
    {
      snprintf(buf + len, LSET_SHOW_LEN - len, "...}");
      return buf;
    }
    snprintf(buf + len, LSET_SHOW_LEN - len, "%s", piece);
    len += plen;
  }
  snprintf(buf + len, LSET_SHOW_LEN - len, "}");
  return buf;
}

/*****************************************************************************/
/*                                                                           */
/*  Self-test                                                                */
/*                                                                           */
/*****************************************************************************/

static const char *Bool(bool b)
{
  return b ? "true" : "false";
}

// Prints each operation's result for a reader to compare. Nothing is checked here. s2 equals s1,
// because 10, 20 and 30 are already in s1.
void LSetTest(FILE *fp)
{
  LSet s0, s1, s2, s3, s;
  int i;
  fprintf(fp, "[ LSetTest()\n");
  s0 = LSetNew();
  s1 = LSetNew();
  for( i = 0; i < 100; i += 10 )
    LSetInsert(&s1, i);
  s2 = LSetCopy(s1);
  LSetInsert(&s2, 10);
  LSetInsert(&s2, 20);
  LSetInsert(&s2, 30);
  s3 = LSetCopy(s2);
  LSetInsert(&s3, 80);
  LSetInsert(&s3, 85);
  LSetInsert(&s3, 90);
  LSetInsert(&s3, 95);
  fprintf(fp, "  s0 := %s\n", LSetShow(s0));
  fprintf(fp, "  s1 := %s\n", LSetShow(s1));
  fprintf(fp, "  s2 := %s\n", LSetShow(s2));
  fprintf(fp, "  s3 := %s\n", LSetShow(s3));
  fprintf(fp, "\n");
  fprintf(fp, "  LSetEmpty(s0) == %s\n", Bool(LSetEmpty(s0)));
  fprintf(fp, "  LSetEmpty(s1) == %s\n", Bool(LSetEmpty(s1)));
  fprintf(fp, "\n");
  fprintf(fp, "  LSetEqual(s0, s1) == %s\n", Bool(LSetEqual(s0, s1)));
  fprintf(fp, "  LSetEqual(s1, s2) == %s\n", Bool(LSetEqual(s1, s2)));
  fprintf(fp, "  LSetEqual(s2, s3) == %s\n", Bool(LSetEqual(s2, s3)));
  fprintf(fp, "\n");
  fprintf(fp, "  LSetSubset(s0, s1) == %s\n", Bool(LSetSubset(s0, s1)));
  fprintf(fp, "  LSetSubset(s1, s2) == %s\n", Bool(LSetSubset(s1, s2)));
  fprintf(fp, "  LSetSubset(s2, s3) == %s\n", Bool(LSetSubset(s2, s3)));
  fprintf(fp, "  LSetSubset(s3, s2) == %s\n", Bool(LSetSubset(s3, s2)));
  fprintf(fp, "\n");
  fprintf(fp, "  LSetDisjoint(s0, s1) == %s\n", Bool(LSetDisjoint(s0, s1)));
  fprintf(fp, "  LSetDisjoint(s1, s3) == %s\n", Bool(LSetDisjoint(s1, s3)));
  fprintf(fp, "\n");
  fprintf(fp, "  LSetContains(s3, 0) == %s\n", Bool(LSetContains(s3, 0)));
  fprintf(fp, "  LSetContains(s3, 3) == %s\n", Bool(LSetContains(s3, 3)));
  fprintf(fp, "  LSetContains(s3, 94) == %s\n", Bool(LSetContains(s3, 94)));
  fprintf(fp, "  LSetContains(s3, 95) == %s\n", Bool(LSetContains(s3, 95)));
  fprintf(fp, "  LSetContains(s3, 96) == %s\n", Bool(LSetContains(s3, 96)));
  fprintf(fp, "\n");
  s = LSetCopy(s1);
  fprintf(fp, "  LSetCopy(s1) = %s\n", LSetShow(s));
  LSetFree(s);
  s = LSetCopy(s0);
  LSetUnion(&s, s3);
  fprintf(fp, "  LSetUnion(s0, s3) = %s\n", LSetShow(s));
  LSetFree(s);
  s = LSetCopy(s3);
  LSetIntersection(s, s1);
  fprintf(fp, "  LSetIntersection(s3, s1) = %s\n", LSetShow(s));
  LSetFree(s);
  s = LSetCopy(s3);
  LSetDifference(s, s1);
  fprintf(fp, "  LSetDifference(s3, s1) = %s\n", LSetShow(s));
  LSetFree(s);
  fprintf(fp, "\n");
  fprintf(fp, "  LSetMin(s1) == %d\n", LSetMin(s1));
  fprintf(fp, "  LSetMax(s1) == %d\n", LSetMax(s1));
  fprintf(fp, "  LSetMin(s3) == %d\n", LSetMin(s3));
  fprintf(fp, "  LSetMax(s3) == %d\n", LSetMax(s3));
  LSetFree(s0);
  LSetFree(s1);
  LSetFree(s2);
  LSetFree(s3);
  fprintf(fp, "] LSetTest()\n");
}

/*****************************************************************************/
/*                                                                           */
/*  Set tables                                                               */
/*                                                                           */
/*****************************************************************************/

static void LSetTableRehash(LSetTable table)
{
  // Builds a new slot array of size 2 * old + 5, all NULL, then reinserts the old entries. trigger
  // is set before reinsertion, so it ends up counting the inserts still allowed.
  MArrayT<LSet> old_keys = table->keys;
  MArrayT<void *> old_values = table->values;
  int i, size = 2 * MArraySize(old_keys) + 5;
  MArrayInit(table->keys);
  MArrayInit(table->values);
  for( i = 0; i < size; i++ )
  {
    MArrayAddLast(table->keys, (LSet) NULL);
    MArrayAddLast(table->values, (void *) NULL);
  }
  // For example, the first call gives size 5 and trigger 4. Inserts then rehash once trigger is 1,
  // so at most 4 of the 5 slots are ever filled. An empty slot always remains, which lets both
  // probe loops end.
  table->trigger = 4 * size / 5;
  for( i = 0; i < MArraySize(old_keys); i++ )
    if( MArrayGet(old_keys, i) != NULL )
      LSetTableInsert(table, MArrayGet(old_keys, i), MArrayGet(old_values, i));
  MArrayFree(old_keys);
  MArrayFree(old_values);
}

LSetTable LSetTableMake(void)
{
  LSetTable res = (LSetTable) malloc(sizeof(*res));
  MAssert(res != NULL, "LSetTableMake: out of memory");
  res->trigger = 0;
  MArrayInit(res->keys);
  MArrayInit(res->values);
  // The rehash of an empty table creates the first 5 slots.
  LSetTableRehash(res);
  return res;
}

// Uses open addressing with linear probing. The pointer s itself is stored as the key. Duplicates
// are not checked: an equal set inserted twice takes two slots, and a lookup finds whichever comes
// first in probe order.
void LSetTableInsert(LSetTable table, LSet s, void *value)
{
  int size, i;
  if( table->trigger < 2 )
    LSetTableRehash(table);
  size = MArraySize(table->keys);
  i = (int) (LSetHash(s) % (uint32_t) size);
  while( MArrayGet(table->keys, i) != NULL )
    i = (i + 1) % size;
  MArrayPut(table->keys, i, s);
  MArrayPut(table->values, i, value);
  table->trigger--;
}

// Probes from the hash slot until it reaches an empty slot. On a miss, *value is set to NULL.
bool LSetTableRetrieve(LSetTable table, LSet s, void **value)
{
  int size = MArraySize(table->keys);
  int i = (int) (LSetHash(s) % (uint32_t) size);
  while( MArrayGet(table->keys, i) != NULL )
  {
    if( LSetEqual(MArrayGet(table->keys, i), s) )
    {
      *value = MArrayGet(table->values, i);
      return true;
    }
    i = (i + 1) % size;
  }
  *value = NULL;
  return false;
}

// Only the table's own arrays are freed. The key sets and values stay with the caller.
void LSetTableFree(LSetTable table)
{
  MArrayFree(table->keys);
  MArrayFree(table->values);
  free(table);
}

/*
 * m.cpp - fatal assertions, the out-of-line parts of arrays, the string
 * buffers and the hash tables (see m.h).
 */
#include "zor/base/m.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>
#include <errno.h>

#include <atomic>
#include <type_traits>

/*****************************************************************************/
/*                                                                           */
/*  Assertions                                                               */
/*                                                                           */
/*****************************************************************************/

/* A failed check aborts. Running out of memory is no fault of the
   program but of its surroundings: the message is the same, and the
   process then ends with status 1 through quick_exit, which runs the
   handlers the program registered with at_quick_exit (they remove its
   unfinished files) and nothing that other threads may still be using.

   Several threads may fail at once (all of them short of memory, say):
   only the first reports and ends the process, the others wait for that
   end, and the message goes out in one write, so that it never shares a
   line with another. */
void MAssertFail(const char *fmt, ...)
{
  // Only one thread ever reads 0 from the atomic exchange; each later caller, in this thread or
  // another, sleeps in pause() until the process ends.
  static std::atomic<int> failing(0);
  va_list ap;
  char text[4096];
  const char *prefix = "ZOR error: ";
  size_t plen = strlen(prefix), len;
  bool out_of_memory;
  if( failing.exchange(1) != 0 )
    for( ;; )
      pause();
  // Pending standard output is flushed first: neither abort nor quick_exit flushes stdio buffers,
  // so normal output written before the failure would otherwise be lost.
  fflush(stdout);
  memcpy(text, prefix, plen);
  va_start(ap, fmt);
  // The size given to vsnprintf leaves one byte beyond its NUL free for the newline appended
  // below; a longer message is cut rather than overflowing text.
  vsnprintf(text + plen, sizeof(text) - plen - 1, fmt, ap);
  va_end(ap);
  len = strlen(text);
  // Out of memory is recognised by the message's ending: "MStringCopy: out of memory" after the
  // 11-character prefix ends in the 13 characters "out of memory". The length check keeps text +
  // len - 13 inside the formatted text.
  out_of_memory =
    len >= plen + 13 && strcmp(text + len - 13, "out of memory") == 0;
  // The newline overwrites the NUL, so text is no longer a C string from here on, and the write is
  // bounded by len alone.
  text[len++] = '\n';
  // write may accept only part of the text; the loop resumes after the written bytes and retries
  // an interrupted call, giving up on any other error or a zero result.
  for( size_t done = 0; done < len; )
  {
    ssize_t n = write(STDERR_FILENO, text + done, len - done);
    if( n <= 0 && errno != EINTR )
      break;
    if( n > 0 )
      done += (size_t) n;
  }
  if( out_of_memory )
    quick_exit(1);
  abort();
}

/*****************************************************************************/
/*                                                                           */
/*  Arrays                                                                   */
/*                                                                           */
/*****************************************************************************/

void MArrayImplFind(const void *items, size_t elt_size, int count, int *pos)
{
  const char *p = (const char *) items;
  const char *last;
  int i;
  if( count <= 0 )
  {
    *pos = 0;
    return;
  }
  // The element at count - 1 is the value searched for and also a sentinel: the loop stops at the
  // first equal element, else ends at count - 1. So *pos == count - 1 means no earlier match,
  // which MArrayContains relies on after appending x.
  last = p + (size_t) (count - 1) * elt_size;
  for( i = 0; i < count - 1; i++ )
    if( memcmp(p + (size_t) i * elt_size, last, elt_size) == 0 )
      break;
  *pos = i;
}

int MArrayUniqSort(void *items, int count, size_t elt_size,
  int (*cmp)(const void *, const void *))
{
  char *p = (char *) items;
  int i, kept;
  if( count <= 0 )
    return 0;
  // Each element is compared with the last one kept, not with its neighbour. E.g. {3, 1, 3, 2}
  // sorts to {1, 2, 3, 3}: the second 3 equals kept[2], so 3 is returned, leaving {1, 2, 3}.
  qsort(items, (size_t) count, elt_size, cmp);
  kept = 1;
  for( i = 1; i < count; i++ )
    if( cmp(p + (size_t) (kept - 1) * elt_size, p + (size_t) i * elt_size) !=
      0 )
    {
      // The move is skipped while nothing has been dropped yet, since the element is then already
      // in place.
      if( kept != i )
        memcpy(p + (size_t) kept * elt_size, p + (size_t) i * elt_size,
          elt_size);
      kept++;
    }
  return kept;
}

/*****************************************************************************/
/*                                                                           */
/*  String buffers                                                           */
/*                                                                           */
/*****************************************************************************/

void MStringImplInit(MString *ms)
{
  MArrayInit(*ms);
}

void MStringImplAddString(MString *ms, const char *s)
{
  // Characters are appended without a terminator; one is added only by MStringImplVal.
  for( ; *s != '\0'; s++ )
    MArrayAddLast(*ms, *s);
}

void MStringImplAddChar(MString *ms, char c)
{
  // A NUL character formats to an empty string, so adding '\0' leaves the buffer unchanged.
  char buf[5];
  snprintf(buf, sizeof(buf), "%c", c);
  MStringImplAddString(ms, buf);
}

void MStringImplAddInt(MString *ms, int i)
{
  char buf[50];
  snprintf(buf, sizeof(buf), "%d", i);
  MStringImplAddString(ms, buf);
}

void MStringImplPrintf(MString *ms, size_t size, const char *fmt, ...)
{
  char stack_buf[200];
  char *buf;
  va_list ap;
  // size counts the terminating NUL, so at most size - 1 characters are appended and longer output
  // is cut; a size of 0 appends nothing.
  if( size == 0 )
    return;
  // Up to 200 bytes are formatted on the stack; larger sizes use a heap buffer that is freed
  // before returning.
  buf = size <= sizeof(stack_buf) ? stack_buf : (char *) malloc(size);
  MAssert(buf != NULL, "MStringPrintf: out of memory");
  va_start(ap, fmt);
  vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  MStringImplAddString(ms, buf);
  if( buf != stack_buf )
    free(buf);
}

char *MStringImplVal(MString *ms)
{
  // The terminator is appended and the array's own storage is handed to the caller; freeing the
  // result releases the buffer, so the MString must not be used afterwards.
  MArrayAddLast(*ms, '\0');
  return ms->items;
}

char *MStringCopy(const char *s)
{
  char *res;
  size_t len;
  if( s == NULL )
    return NULL;
  len = strlen(s);
  res = (char *) malloc(len + 1);
  MAssert(res != NULL, "MStringCopy: out of memory");
  memcpy(res, s, len + 1);
  return res;
}

void MWStringImplInit(MWString *ms)
{
  MArrayInit(*ms);
}

void MWStringImplAddString(MWString *ms, const wchar_t *s)
{
  for( ; *s != L'\0'; s++ )
    MArrayAddLast(*ms, *s);
}

void MWStringImplAddChar(MWString *ms, wchar_t c)
{
  wchar_t buf[5];
  buf[0] = L'\0';
  // A character swprintf cannot convert leaves buf empty, so nothing is appended.
  if( swprintf(buf, 5, L"%lc", (wint_t) c) < 0 )
    buf[0] = L'\0';
  buf[4] = L'\0';
  MWStringImplAddString(ms, buf);
}

void MWStringImplAddInt(MWString *ms, int i)
{
  wchar_t buf[50];
  buf[0] = L'\0';
  swprintf(buf, 50, L"%d", i);
  buf[49] = L'\0';
  MWStringImplAddString(ms, buf);
}

void MWStringImplPrintf(MWString *ms, size_t size, const wchar_t *fmt, ...)
{
  wchar_t stack_buf[200];
  wchar_t *buf;
  va_list ap;
  if( size == 0 )
    return;
  // Here size counts wide characters, not bytes; 200 is the length of stack_buf.
  buf = size <= 200 ? stack_buf : (wchar_t *) malloc(size * sizeof(wchar_t));
  MAssert(buf != NULL, "MWStringPrintf: out of memory");
  buf[0] = L'\0';
  va_start(ap, fmt);
  vswprintf(buf, size, fmt, ap); /* on overflow: cut, result ignored */
  va_end(ap);
  // The last character is forced to NUL whatever vswprintf left in the buffer after cutting long
  // output.
  buf[size - 1] = L'\0';
  MWStringImplAddString(ms, buf);
  if( buf != stack_buf )
    free(buf);
}

wchar_t *MWStringImplVal(MWString *ms)
{
  // As with the narrow form, the returned buffer is the array's storage and becomes the caller's
  // to free.
  MArrayAddLast(*ms, L'\0');
  return ms->items;
}

wchar_t *MWStringCopy(const wchar_t *s)
{
  wchar_t *res;
  size_t len;
  if( s == NULL )
    return NULL;
  len = wcslen(s);
  res = (wchar_t *) malloc((len + 1) * sizeof(wchar_t));
  MAssert(res != NULL, "MWStringCopy: out of memory");
  memcpy(res, s, (len + 1) * sizeof(wchar_t));
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Hash tables. The algorithms are written once over the key's character    */
/*  type and instantiated for char and wchar_t keys.                         */
/*                                                                           */
/*****************************************************************************/

static inline int KeyCmp(const char *a, const char *b)
{
  return strcmp(a, b);
}
static inline int KeyCmp(const wchar_t *a, const wchar_t *b)
{
  return wcscmp(a, b);
}

/* the value of a character as an unsigned number of its own width */
static inline uint32_t CharVal(char c)
{
  return (uint32_t) (unsigned char) c;
}
static inline uint32_t CharVal(wchar_t c)
{
  return (uint32_t) c;
}

/* FNV-1a over the characters (one step per character, a wide one taken
   whole), then the final mix of MurmurHash3, so that keys differing only
   in their last characters, as numbered Ids do ("G0" .. "G199999"),
   spread over the whole range; the slot is the hash modulo the table
   size, so its low bits matter most */
template <typename C> static uint32_t HashImpl(const C *key)
{
  uint32_t h = 2166136261u;
  for( ; *key != 0; key++ )
  {
    h ^= CharVal(*key);
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

uint32_t MTableHash(const char *key)
{
  return HashImpl(key);
}
uint32_t MTableHash(const wchar_t *key)
{
  return HashImpl(key);
}

/* a slot holds a key when it is neither empty (0) nor deleted (1) */
template <typename C> static inline bool IsKey(const C *k)
{
  return (uintptr_t) k > 1;
}

template <typename C> static inline int HomeSlot(int size, const C *key)
{
  // size must be positive; MTableInit's first rebuild sets it to 5 before any key is hashed.
  return (int) (HashImpl(key) % (uint32_t) size);
}

template <typename B, typename C> static void InsertImpl(B *t, const C *key)
{
  // No duplicate check: a key already present gets another slot further along the same probe run,
  // and MTableForEachWithKey later visits both. The first empty or deleted slot is taken.
  int i = HomeSlot(t->size, key);
  while( IsKey(t->keys[i]) )
    i = (i + 1) % t->size;
  // Only taking an empty slot uses up trigger; reusing a deleted marker leaves the number of empty
  // slots unchanged.
  if( t->keys[i] == NULL )
    t->trigger--;
  t->keys[i] = key;
  t->pos = i;
}

template <typename B, typename C>
static bool InsertUniqueImpl(B *t, const C *key)
{
  // The whole probe run up to an empty slot is scanned, since an equal key may lie past any
  // deleted marker; deleted ends as the last marker passed, which is reused so the run does not
  // grow.
  int i = HomeSlot(t->size, key), deleted = -1;
  while( t->keys[i] != NULL )
  {
    if( IsKey(t->keys[i]) )
    {
      if( KeyCmp(t->keys[i], key) == 0 )
      {
        t->pos = i;
        return false;
      }
    }
    else
      deleted = i;
    i = (i + 1) % t->size;
  }
  if( deleted >= 0 )
    i = deleted;
  else
    t->trigger--;
  t->keys[i] = key;
  t->pos = i;
  return true;
}

template <typename B, typename C>
static bool ContainsHashedImpl(const B *t, uint32_t hash, const C *key,
  int *pos)
{
  // The caller supplies the hash, so MTableRetrieve computes it once per lookup.
  int i = (int) (hash % (uint32_t) t->size);
  while( t->keys[i] != NULL )
  {
    if( IsKey(t->keys[i]) && KeyCmp(t->keys[i], key) == 0 )
    {
      *pos = i;
      return true;
    }
    i = (i + 1) % t->size;
  }
  *pos = i;
  return false;
}

template <typename B> static bool ContainsNextImpl(const B *t, int *pos)
{
  // Precondition: *pos holds a key. Probing continues past it for another slot with an equal
  // string; duplicates from InsertImpl lie further along the same run.
  auto key = t->keys[*pos];
  int i = (*pos + 1) % t->size;
  while( t->keys[i] != NULL )
  {
    if( IsKey(t->keys[i]) && KeyCmp(t->keys[i], key) == 0 )
    {
      *pos = i;
      return true;
    }
    i = (i + 1) % t->size;
  }
  *pos = i;
  return false;
}

template <typename B, typename C>
static void *CheckRehashImpl(B *t, void *values)
{
  const C **old_keys;
  char *old_values, *new_values;
  int old_size, i;
  size_t vs;
  // Rebuilding when trigger drops below 2 keeps empty slots in the table, so every probe loop
  // ends. E.g. a 5-slot table starts with trigger 4; three insertions bring it to 1, and the
  // fourth rebuilds to 15 slots first.
  if( t->trigger >= 2 )
    return values;
  old_keys = t->keys;
  old_values = (char *) values;
  old_size = t->size;
  vs = (size_t) t->value_size;
  // Sizes go 5, 15, 35, 75, ...; trigger is four fifths of the new size, e.g. 12 for 15 slots.
  t->size = 2 * old_size + 5;
  t->trigger = 4 * t->size / 5;
  t->pos = -1;
  t->keys = (const C **) calloc((size_t) t->size, sizeof(const C *));
  // calloc gets at least 1 byte per slot, so a zero value_size still yields storage rather than a
  // zero-size request.
  new_values = (char *) calloc((size_t) t->size, vs > 0 ? vs : 1);
  MAssert(t->keys != NULL && new_values != NULL,
    "MTableImplCheckRehash: out of memory");
  // Only real keys are reinserted, so deleted markers vanish in the rebuild; each value follows
  // its key to the slot InsertImpl recorded in t->pos.
  for( i = 0; i < old_size; i++ )
    if( IsKey(old_keys[i]) )
    {
      InsertImpl(t, old_keys[i]);
      memcpy(new_values + (size_t) t->pos * vs, old_values + (size_t) i * vs,
        vs);
    }
  free((void *) old_keys);
  free(old_values);
  // The old values block is freed, so the caller must replace its values pointer with the one
  // returned, as MTableInit and the insert functions do.
  return new_values;
}

template <typename B> static void DeleteImpl(B *t, int pos, const char *msg)
{
  // pos must name a slot holding a key, normally one just found by retrieval.
  MAssert(pos >= 0 && pos < t->size && IsKey(t->keys[pos]), "%s", msg);
  // When the next slot is empty, no probe can go past pos, so the slot may become empty and counts
  // as free again. Otherwise a deleted marker keeps later keys of the run reachable: with a run in
  // slots 3 and 4 and slot 5 empty, deleting 4 empties it but deleting 3 leaves a marker.
  if( t->keys[(pos + 1) % t->size] == NULL )
  {
    t->keys[pos] = NULL;
    t->trigger++;
  }
  else
    t->keys[pos] =
      (typename std::remove_reference<decltype(t->keys[pos])>::type) 1;
}

template <typename B> static void ClearImpl(B *t)
{
  // Storage and size are kept; values are left as they are but become unreachable once their keys
  // are gone.
  int i;
  for( i = 0; i < t->size; i++ )
    t->keys[i] = NULL;
  t->pos = -1;
  t->trigger = 4 * t->size / 5;
}

void *MTableImplCheckRehash(MTableBase *table, void *values)
{
  // The non-template entry points declared in m.h; each forwards to the shared template with char
  // keys.
  return CheckRehashImpl<MTableBase, char>(table, values);
}

void MTableImplInsert(MTableBase *table, const char *key)
{
  InsertImpl(table, key);
}

bool MTableImplInsertUnique(MTableBase *table, const char *key)
{
  return InsertUniqueImpl(table, key);
}

bool MTableImplContainsHashed(const MTableBase *table, uint32_t hash,
  const char *key, int *pos)
{
  return ContainsHashedImpl(table, hash, key, pos);
}

bool MTableImplContainsNext(const MTableBase *table, int *pos)
{
  return ContainsNextImpl(table, pos);
}

void MTableImplDelete(MTableBase *table, int pos)
{
  DeleteImpl(table, pos, "MTableDelete: no entry at pos");
}

void MTableImplClear(MTableBase *table)
{
  ClearImpl(table);
}

void *MTableImplCheckRehash(MWTableBase *table, void *values)
{
  // The same entry points for wchar_t keys.
  return CheckRehashImpl<MWTableBase, wchar_t>(table, values);
}

void MTableImplInsert(MWTableBase *table, const wchar_t *key)
{
  InsertImpl(table, key);
}

bool MTableImplInsertUnique(MWTableBase *table, const wchar_t *key)
{
  return InsertUniqueImpl(table, key);
}

bool MTableImplContainsHashed(const MWTableBase *table, uint32_t hash,
  const wchar_t *key, int *pos)
{
  return ContainsHashedImpl(table, hash, key, pos);
}

bool MTableImplContainsNext(const MWTableBase *table, int *pos)
{
  return ContainsNextImpl(table, pos);
}

void MTableImplDelete(MWTableBase *table, int pos)
{
  DeleteImpl(table, pos, "MWTableDelete: no entry at pos");
}

void MTableImplClear(MWTableBase *table)
{
  ClearImpl(table);
}

/*****************************************************************************/
/*                                                                           */
/*  Self-test                                                                */
/*                                                                           */
/*****************************************************************************/

typedef struct {
  int a, b;
} MTEST_VAL;

// Each helper performs one table operation and prints the call and its result, so the trace
// records both.
static void MTestInsert(FILE *fp, MTable(MTEST_VAL) * table, const char *key,
  int a, int b)
{
  MTEST_VAL v = {a, b};
  MTableInsert(*table, key, v);
  fprintf(fp, "  MTableInsert(table, \"%s\", (%d,%d))\n", key, a, b);
}

static void MTestInsertUnique(FILE *fp, MTable(MTEST_VAL) * table,
  const char *key, int a, int b)
{
  MTEST_VAL v = {a, b};
  bool res = MTableInsertUnique(*table, key, v);
  fprintf(fp, "  MTestInsertUnique(table, \"%s\", (%d,%d)) = %s\n", key, a, b,
    res ? "true" : "false");
}

static void MTestRetrieve(FILE *fp, MTable(MTEST_VAL) * table, const char *key,
  int *pos)
{
  MTEST_VAL mt;
  fprintf(fp, "  MTableRetrieve(table, \"%s\", &mt, &pos) = ", key);
  if( MTableRetrieve(*table, key, &mt, pos) )
    fprintf(fp, "true, mt = (%d,%d), pos = %d\n", mt.a, mt.b, *pos);
  else
    fprintf(fp, "false\n");
}

/* the next slot holding the key at *pos */
static void MTestRetrieveNext(FILE *fp, MTable(MTEST_VAL) * table, int *pos)
{
  MTEST_VAL mt;
  fprintf(fp, "  MTableRetrieveNext(table, &mt, &pos %d) = ", *pos);
  if( MTableRetrieveNext(*table, &mt, pos) )
    fprintf(fp, " true, mt = (%d,%d), pos = %d\n", mt.a, mt.b, *pos);
  else
    fprintf(fp, " false\n");
}

static void MTestForEach(FILE *fp, MTable(MTEST_VAL) * table)
{
  const char *key;
  MTEST_VAL v;
  int pos;
  fprintf(fp, "  MTableForEach(table, key, value, pos):\n");
  MTableForEach(*table, key, v, pos)
    fprintf(fp, "    %d: (\"%s\", (%d,%d))\n", pos, key, v.a, v.b);
}

static void MTestForEachWithKey(FILE *fp, MTable(MTEST_VAL) * table,
  const char *key)
{
  MTEST_VAL v = {0, 0};
  int pos;
  fprintf(fp, "  MTableForEachWithKey(table, %s, value, pos):\n", key);
  // Only the found branch prints the key, read from the table slot, so equal keys in different
  // slots show their own positions.
  MTableForEachWithKey(*table, key, v, pos)
    fprintf(fp, "    %d: (\"%s\", (%d,%d))\n", pos, table->keys[pos], v.a, v.b);
}

static void MWTestInsert(FILE *fp, MWTable(MTEST_VAL) * table,
  const wchar_t *key, int a, int b)
{
  MTEST_VAL v = {a, b};
  MWTableInsert(*table, key, v);
  fprintf(fp, "  MWTableInsert(table, L\"%ls\", (%d,%d))\n", key, a, b);
}

static void MWTestInsertUnique(FILE *fp, MWTable(MTEST_VAL) * table,
  const wchar_t *key, int a, int b)
{
  MTEST_VAL v = {a, b};
  bool res = MWTableInsertUnique(*table, key, v);
  fprintf(fp, "  MWTestInsertUnique(table, L\"%ls\", (%d,%d)) = %s\n", key, a,
    b, res ? "true" : "false");
}

static void MWTestRetrieve(FILE *fp, MWTable(MTEST_VAL) * table,
  const wchar_t *key, int *pos)
{
  MTEST_VAL mt;
  fprintf(fp, "  MWTableRetrieve(table, L\"%ls\", &mt, &pos) = ", key);
  if( MWTableRetrieve(*table, key, &mt, pos) )
    fprintf(fp, "true, mt = (%d,%d), pos = %d\n", mt.a, mt.b, *pos);
  else
    fprintf(fp, "false\n");
}

static void MWTestRetrieveNext(FILE *fp, MWTable(MTEST_VAL) * table, int *pos)
{
  MTEST_VAL mt;
  fprintf(fp, "  MWTableRetrieveNext(table, &mt, &pos %d) = ", *pos);
  if( MWTableRetrieveNext(*table, &mt, pos) )
    fprintf(fp, " true, mt = (%d,%d), pos = %d\n", mt.a, mt.b, *pos);
  else
    fprintf(fp, " false\n");
}

static void MWTestForEach(FILE *fp, MWTable(MTEST_VAL) * table)
{
  const wchar_t *key;
  MTEST_VAL v;
  int pos;
  fprintf(fp, "  MWTableForEach(table, key, value, pos):\n");
  MWTableForEach(*table, key, v, pos)
    fprintf(fp, "    %d: (L\"%ls\", (%d,%d))\n", pos, key, v.a, v.b);
}

static void MWTestForEachWithKey(FILE *fp, MWTable(MTEST_VAL) * table,
  const wchar_t *key)
{
  MTEST_VAL v = {0, 0};
  int pos;
  fprintf(fp, "  MWTableForEachWithKey(table, L\"%ls\", value, pos):\n", key);
  MWTableForEachWithKey(*table, key, v, pos)
    fprintf(fp, "    %d: (L\"%ls\", (%d,%d))\n", pos, table->keys[pos], v.a,
      v.b);
}

void MTest(FILE *fp)
{
  MString ms;
  MWString mws;
  char *s;
  wchar_t *ws;
  int i, pos;
  MTable(MTEST_VAL) table;
  MWTable(MTEST_VAL) wtable;

  fprintf(fp, "[ MTest(fp)\n");

  /* string buffers */
  fprintf(fp, "string factory test (char * form):\n");
  // The Impl functions are called directly here; they are what the MString macros expand to.
  MStringImplInit(&ms);
  for( i = 1; i <= 100; i++ )
    MStringImplPrintf(&ms, 10, "%s%d", i == 1 ? "{" : ", ", i);
  MStringImplAddString(&ms, "}");
  s = MStringImplVal(&ms);
  fprintf(fp, "  %s\n", s);
  // The string was handed over by MStringImplVal, so freeing it also releases the buffer.
  free(s);

  fprintf(fp, "string factory test (wchar_t * form):\n");
  MWStringImplInit(&mws);
  for( i = 1; i <= 100; i++ )
    MWStringImplPrintf(&mws, 10, L"%ls%d", i == 1 ? L"{" : L", ", i);
  MWStringImplAddString(&mws, L"}");
  ws = MWStringImplVal(&mws);
  fprintf(fp, "  %ls\n", ws);
  free(ws);

  /* char tables */
  fprintf(fp, "\n  symbol table test (char * form):\n");
  fprintf(fp, "  MTableInit(table)\n");
  MTableInit(table);
  MTestInsertUnique(fp, &table, "12", 1, 2);
  MTestInsertUnique(fp, &table, "23", 2, 3);
  MTestInsertUnique(fp, &table, "34", 3, 4);
  // A second unique insertion of "12" returns false and keeps the value (1,2).
  MTestInsertUnique(fp, &table, "12", 1, 20);
  // Plain insertion adds a second "23" entry beside the first, which MTestForEachWithKey(.., "23")
  // then shows twice.
  MTestInsert(fp, &table, "23", 2, 30);
  MTestInsert(fp, &table, "45", 4, 5);
  MTestInsert(fp, &table, "56", 5, 6);
  MTestInsert(fp, &table, "67", 6, 7);
  MTestInsert(fp, &table, "45", 4, 50);
  MTestForEach(fp, &table);
  MTestRetrieve(fp, &table, "56", &pos);
  // The retrieval leaves pos at an empty slot on a miss, so this check meets MTableRetrieveNext's
  // need for a key at pos; a single "56" makes the next lookup report false.
  if( IsKey(table.keys[pos]) )
    MTestRetrieveNext(fp, &table, &pos);
  MTestRetrieve(fp, &table, "67", &pos);
  if( IsKey(table.keys[pos]) )
  {
    fprintf(fp, "  MTableDelete(table, %d)\n", pos);
    MTableDelete(table, pos);
  }
  // "78" was never inserted, so this lookup and the "78" loop below print only their misses.
  MTestRetrieve(fp, &table, "78", &pos);
  MTestForEachWithKey(fp, &table, "23");
  MTestForEachWithKey(fp, &table, "67");
  MTestForEachWithKey(fp, &table, "78");
  fprintf(fp, "  MTableClear(table)\n");
  MTableClear(table);
  // After the clear every slot is empty, so only the header line is printed.
  MTestForEach(fp, &table);
  MTableFree(table);

  /* wide tables */
  fprintf(fp, "\n  symbol table test (wchar_t * form):\n");
  fprintf(fp, "  MWTableInit(table)\n");
  MWTableInit(wtable);
  MWTestInsertUnique(fp, &wtable, L"12", 1, 2);
  MWTestInsertUnique(fp, &wtable, L"23", 2, 3);
  MWTestInsertUnique(fp, &wtable, L"34", 3, 4);
  MWTestInsertUnique(fp, &wtable, L"12", 1, 20);
  MWTestInsert(fp, &wtable, L"23", 2, 30);
  MWTestInsert(fp, &wtable, L"45", 4, 5);
  MWTestInsert(fp, &wtable, L"56", 5, 6);
  MWTestInsert(fp, &wtable, L"67", 6, 7);
  MWTestInsert(fp, &wtable, L"45", 4, 50);
  MWTestForEach(fp, &wtable);
  MWTestRetrieve(fp, &wtable, L"56", &pos);
  // The same checks as for the narrow table, on wide keys.
  if( IsKey(wtable.keys[pos]) )
    MWTestRetrieveNext(fp, &wtable, &pos);
  MWTestRetrieve(fp, &wtable, L"67", &pos);
  if( IsKey(wtable.keys[pos]) )
  {
    fprintf(fp, "  MWTableDelete(table, %d)\n", pos);
    MWTableDelete(wtable, pos);
  }
  MWTestRetrieve(fp, &wtable, L"78", &pos);
  MWTestForEachWithKey(fp, &wtable, L"23");
  MWTestForEachWithKey(fp, &wtable, L"67");
  MWTestForEachWithKey(fp, &wtable, L"78");
  fprintf(fp, "  MWTableClear(table)\n");
  MWTableClear(wtable);
  MWTestForEach(fp, &wtable);
  MWTableFree(wtable);

  fprintf(fp, "]\n");
}

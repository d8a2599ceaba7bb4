/*
 * m.h - the engine's base layer: fatal assertions, growable arrays,
 * growable character buffers and string-keyed hash tables.
 *
 * Usage in brief:
 *
 *   MAssert(cond, "ZorFooBar: bad index %d", i);   // fatal when !cond
 *
 *   struct zor_foo_rec {
 *     MArray(ZOR_TIME) times;            // { int32_t asize, csize; T *items; }
 *     MTable(ZOR_TIME) time_table;       // string key -> ZOR_TIME
 *   };
 *   MArrayInit(foo->times);  MArrayAddLast(foo->times, t);
 *   for (i = 0; i < MArraySize(foo->times); i++)  t = MArrayGet(foo->times, i);
 *   MArrayForEach(foo->times, t, i) { ... }         // t, i are variables
 *   if (MArrayContains(foo->times, t, &pos)) ...
 *   MAssert(MArrayRemove(foo->times, t), "ZorFooDeleteTime: t not present");
 *   MArraySort(foo->times, &cmp);     // int cmp(const void *, const void *)
 *   MArrayFree(foo->times);
 *
 *   MTableInit(foo->time_table);
 *   MTableInsert(foo->time_table, id, t);             // key not copied
 *   if (!MTableInsertUnique(foo->time_table, id, t)) ... // id already there
 *   if (MTableRetrieve(foo->time_table, id, &t, &pos)) ...
 *   MTableForEach(foo->time_table, key, t, pos) { ... } // const char *key
 *   MTableForEachWithKey(foo->time_table, id, t, pos) { ... }
 *   MTableDelete(foo->time_table, pos);  MTableClear(..);  MTableFree(..);
 *
 *   MString ms;  MStringInit(ms);  MStringAddString(ms, "x = ");
 *   MStringAddInt(ms, 5);  MStringPrintf(ms, 50, "%s", s);
 *   char *res = MStringVal(ms);    // NUL-terminated, caller frees
 *
 * Arrays and tables are embedded by value in their owning records and
 * must be initialised (MArrayInit, MTableInit) before use. Elements and
 * values are copied bytewise, so they must be trivially copyable (record
 * pointers, integers, small plain records). Array operations do no bounds
 * checks; callers keep indexes in 0 .. MArraySize(a) - 1.
 */
#ifndef ZOR_M_HEADER_FILE
#define ZOR_M_HEADER_FILE

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
#include <stdarg.h>
#include <wchar.h>

#include <type_traits>

/*****************************************************************************/
/*                                                                           */
/*  Assertions                                                               */
/*                                                                           */
/*****************************************************************************/

/* Writes "", the formatted message and a newline to stderr,
   then aborts. Never returns. */
[[noreturn]] void MAssertFail(const char *fmt, ...)
  __attribute__((format(printf, 1, 2)));

/* MAssert(cond, fmt, args...): no effect when cond holds; otherwise the
   process ends through MAssertFail. Always compiled in. An expression. */
#define MAssert(cond, ...) ((cond) ? (void) 0 : MAssertFail(__VA_ARGS__))

/*****************************************************************************/
/*                                                                           */
/*  Growable arrays                                                          */
/*                                                                           */
/*****************************************************************************/

template <typename T> struct MArrayT {
  int32_t asize; /* elements allocated */
  int32_t csize; /* elements in use    */
  T *items;      /* NULL while asize is 0 */
};

#define MArray(T) MArrayT<T>

/* pos = the first index in 0 .. count - 1 whose element's bytes equal
   those of the element at count - 1 (0 when count is 0). */
void MArrayImplFind(const void *items, size_t elt_size, int count, int *pos);

/* Sorts items[0 .. count-1] with qsort and cmp, then keeps only the first
   of each run of equal elements; returns the number kept. */
int MArrayUniqSort(void *items, int count, size_t elt_size,
  int (*cmp)(const void *, const void *));

/* Grows a full array to 2 * csize + 5 elements. */
template <typename T> inline void MArrayImplGrow(MArrayT<T> &a)
{
  a.asize = 2 * a.csize + 5;
  a.items = (T *) realloc((void *) a.items, (size_t) a.asize * sizeof(T));
  MAssert(a.items != NULL, "MArrayAddLast: out of memory");
}

template <typename T> inline void MArrayInit(MArrayT<T> &a)
{
  a.asize = 0;
  a.csize = 0;
  a.items = NULL;
}

template <typename T> inline int MArraySize(const MArrayT<T> &a)
{
  return a.csize;
}

/* true when the next add must grow the array */
template <typename T> inline bool MArrayIsFull(const MArrayT<T> &a)
{
  return a.csize == a.asize;
}

template <typename T, typename X>
inline void MArrayAddLast(MArrayT<T> &a, const X &x)
{
  T v = (T) x; /* converted first: x may be an element of a itself */
  if( MArrayIsFull(a) )
    MArrayImplGrow(a);
  a.items[a.csize++] = v;
}

/* get, put: no bounds check */
template <typename T> inline T &MArrayGet(const MArrayT<T> &a, int i)
{
  return a.items[i];
}

template <typename T, typename X>
inline void MArrayPut(MArrayT<T> &a, int i, const X &x)
{
  a.items[i] = (T) x;
}

template <typename T> inline T &MArrayFirst(const MArrayT<T> &a)
{
  return a.items[0];
}

template <typename T> inline T &MArrayLast(const MArrayT<T> &a)
{
  return a.items[a.csize - 1];
}

/* removes the last element and returns it */
template <typename T> inline T MArrayRemoveLast(MArrayT<T> &a)
{
  return a.items[--a.csize];
}

template <typename T> inline void MArrayDropFromEnd(MArrayT<T> &a, int n)
{
  a.csize -= n;
}

/* csize = 0; storage kept */
template <typename T> inline void MArrayClear(MArrayT<T> &a)
{
  a.csize = 0;
}

/* releases the storage (not what the elements point to); the array is
   left empty and may be used again */
template <typename T> inline void MArrayFree(MArrayT<T> &a)
{
  free((void *) a.items);
  a.items = NULL;
  a.asize = a.csize = 0;
}

/* true when x is present; *pos is then its first position */
/* Pointers, integers and enums compare equal exactly when their bytes do,
   so they are searched by value, without a call per element; other
   element types are compared byte by byte. */
template <typename T, typename X>
inline bool MArrayContains(MArrayT<T> &a, const X &x, int *pos)
{
  if constexpr( std::is_pointer<T>::value || std::is_integral<T>::value ||
    std::is_enum<T>::value )
  {
    T v = (T) x;
    int i;
    for( i = 0; i < a.csize; i++ )
      if( a.items[i] == v )
        break;
    *pos = i;
    return i < a.csize;
  }
  else
  {
    MArrayAddLast(a, x);
    MArrayImplFind((const void *) a.items, sizeof(T), a.csize, pos);
    a.csize--;
    return *pos < a.csize;
  }
}

/* removes the element at i, keeping the order of the others */
template <typename T> inline void MArrayDeleteAndShift(MArrayT<T> &a, int i)
{
  memmove((void *) &a.items[i], (void *) &a.items[i + 1],
    (size_t) (a.csize - i - 1) * sizeof(T));
  a.csize--;
}

/* removes the first x, keeping order; returns false (changing nothing)
   when x is missing, which callers treat as their own fatal error:
   MAssert(MArrayRemove(a, x), "ZorFooDelete: ...") */
template <typename T, typename X>
inline bool MArrayRemove(MArrayT<T> &a, const X &x)
{
  int pos;
  if( !MArrayContains(a, x, &pos) )
    return false;
  MArrayDeleteAndShift(a, pos);
  return true;
}

/* removes the element at i by moving the last element into its place */
template <typename T> inline void MArrayRemoveFast(MArrayT<T> &a, int i)
{
  a.items[i] = a.items[a.csize - 1];
  a.csize--;
}

/* inserts x at i (0 <= i <= csize), moving later elements up one place */
template <typename T, typename X>
inline void MArrayInsert(MArrayT<T> &a, int i, const X &x)
{
  T v = (T) x;
  MArrayAddLast(a, v);
  memmove((void *) &a.items[i + 1], (void *) &a.items[i],
    (size_t) (a.csize - 1 - i) * sizeof(T));
  a.items[i] = v;
}

/* appends x until csize = n */
template <typename T, typename X>
inline void MArrayFill(MArrayT<T> &a, int n, const X &x)
{
  T v = (T) x;
  while( a.csize < n )
    MArrayAddLast(a, v);
}

/* appends every element of b, in order (b may be a itself) */
template <typename T>
inline void MArrayAppend(MArrayT<T> &a, const MArrayT<T> &b)
{
  int i, n = b.csize;
  for( i = 0; i < n; i++ )
    MArrayAddLast(a, b.items[i]);
}

template <typename T>
inline void MArraySort(MArrayT<T> &a, int (*cmp)(const void *, const void *))
{
  if( a.csize > 1 )
    qsort((void *) a.items, (size_t) a.csize, sizeof(T), cmp);
}

template <typename T>
inline void MArraySortUnique(MArrayT<T> &a,
  int (*cmp)(const void *, const void *))
{
  a.csize = MArrayUniqSort((void *) a.items, a.csize, sizeof(T), cmp);
}

/* for-each loop header: MArrayForEach(a, x, i) { ... } with x and i
   variables of the caller; x is set to items[i] before each visit */
#define MArrayForEach(a, x, i)                                                 \
  for( (i) = 0; (i) < MArraySize(a) && ((x) = MArrayGet(a, i), true); (i)++ )

/* the same, last to first */
#define MArrayForEachReverse(a, x, i)                                          \
  for( (i) = MArraySize(a) - 1; (i) >= 0 && ((x) = MArrayGet(a, i), true);     \
       (i)-- )

/*****************************************************************************/
/*                                                                           */
/*  Growable character buffers                                               */
/*                                                                           */
/*****************************************************************************/

typedef MArrayT<char> MString; /* not NUL-terminated until MStringVal */
typedef MArrayT<wchar_t> MWString;

void MStringImplInit(MString *ms);
void MStringImplAddString(MString *ms, const char *s);
void MStringImplAddChar(MString *ms, char c);
void MStringImplAddInt(MString *ms, int i);
void MStringImplPrintf(MString *ms, size_t size, const char *fmt, ...)
  __attribute__((format(printf, 3, 4)));
char *MStringImplVal(MString *ms); /* caller frees the result */
char *MStringCopy(const char *s);  /* NULL for NULL */

/* A name (an Id) printed in a trace or report header is cut to its first
   MNAME_CUT characters followed by "...", so that a huge Id cannot flood
   the trace; print it with "%.*s%s" and the arguments
   MNameCutLen(s), s, MNameCutTail(s). Written files keep the whole name. */
#define MNAME_CUT 200
inline int MNameCutLen(const char *s)
{
  size_t len = strnlen(s, MNAME_CUT + 1);
  return (int) (len > MNAME_CUT ? MNAME_CUT : len);
}
inline const char *MNameCutTail(const char *s)
{
  return strnlen(s, MNAME_CUT + 1) > MNAME_CUT ? "..." : "";
}

#define MStringInit(ms) MStringImplInit(&(ms))
#define MStringAddString(ms, s) MStringImplAddString(&(ms), (s))
#define MStringAddChar(ms, c) MStringImplAddChar(&(ms), (c))
#define MStringAddInt(ms, i) MStringImplAddInt(&(ms), (i))
#define MStringPrintf(ms, size, ...)                                           \
  MStringImplPrintf(&(ms), (size), __VA_ARGS__)
#define MStringVal(ms) MStringImplVal(&(ms))

void MWStringImplInit(MWString *ms);
void MWStringImplAddString(MWString *ms, const wchar_t *s);
void MWStringImplAddChar(MWString *ms, wchar_t c);
void MWStringImplAddInt(MWString *ms, int i);
void MWStringImplPrintf(MWString *ms, size_t size, const wchar_t *fmt, ...);
wchar_t *MWStringImplVal(MWString *ms);  /* caller frees the result */
wchar_t *MWStringCopy(const wchar_t *s); /* NULL for NULL */

#define MWStringInit(ms) MWStringImplInit(&(ms))
#define MWStringAddString(ms, s) MWStringImplAddString(&(ms), (s))
#define MWStringAddChar(ms, c) MWStringImplAddChar(&(ms), (c))
#define MWStringAddInt(ms, i) MWStringImplAddInt(&(ms), (i))
#define MWStringPrintf(ms, size, ...)                                          \
  MWStringImplPrintf(&(ms), (size), __VA_ARGS__)
#define MWStringVal(ms) MWStringImplVal(&(ms))

/*****************************************************************************/
/*                                                                           */
/*  String-keyed hash tables (open addressing, linear probing)               */
/*                                                                           */
/*  keys[i] is MTABLE_EMPTY, MTABLE_DELETED or the caller's key string       */
/*  (not copied). values[i] is parallel to keys[i].                          */
/*                                                                           */
/*****************************************************************************/

#define MTABLE_EMPTY ((const char *) 0)
#define MTABLE_DELETED ((const char *) 1)
#define MWTABLE_EMPTY ((const wchar_t *) 0)
#define MWTABLE_DELETED ((const wchar_t *) 1)

/* The untyped part of a table over keys of character type C, which the
   out-of-line functions use: MTableBase for char keys, MWTableBase for
   wchar_t keys. */
template <typename C> struct MTableBaseT {
  int32_t size;       /* number of slots */
  int32_t trigger;    /* empty slots that may still be taken before a rebuild */
  int32_t pos;        /* slot of the last insertion; -1 after a clear */
  int32_t value_size; /* bytes in one value */
  const C **keys;
};

typedef MTableBaseT<char> MTableBase;
typedef MTableBaseT<wchar_t> MWTableBase;

template <typename C, typename V> struct MTableKT : MTableBaseT<C> {
  V *values;
};

#define MTable(V) MTableKT<char, V>
#define MWTable(V) MTableKT<wchar_t, V>

/* The out-of-line operations, one overload per key type. MTableHash is
   FNV-1a with a final mix, which spreads numbered Ids over the slots. */
uint32_t MTableHash(const char *key);
uint32_t MTableHash(const wchar_t *key);
void *MTableImplCheckRehash(MTableBase *table, void *values);
void *MTableImplCheckRehash(MWTableBase *table, void *values);
void MTableImplInsert(MTableBase *table, const char *key);
void MTableImplInsert(MWTableBase *table, const wchar_t *key);
bool MTableImplInsertUnique(MTableBase *table, const char *key);
bool MTableImplInsertUnique(MWTableBase *table, const wchar_t *key);
bool MTableImplContainsHashed(const MTableBase *table, uint32_t hash,
  const char *key, int *pos);
bool MTableImplContainsHashed(const MWTableBase *table, uint32_t hash,
  const wchar_t *key, int *pos);
bool MTableImplContainsNext(const MTableBase *table, int *pos);
bool MTableImplContainsNext(const MWTableBase *table, int *pos);
void MTableImplDelete(MTableBase *table, int pos);
void MTableImplDelete(MWTableBase *table, int pos);
void MTableImplClear(MTableBase *table);
void MTableImplClear(MWTableBase *table);

inline uint32_t MWTableHash(const wchar_t *key)
{
  return MTableHash(key);
}

/* advances *pos to the first slot at or after *pos holding a key; false
   when there is none (used by MTableForEach) */
template <typename B> inline bool MTableImplNextFull(const B &table, int *pos)
{
  while( *pos < table.size )
  {
    if( (uintptr_t) table.keys[*pos] > 1 )
      return true;
    (*pos)++;
  }
  return false;
}

/* The typed operations, written once for narrow and wide keys; the MW
   names below are the same operations under the wide tables' names. */
template <typename C, typename V> inline void MTableInit(MTableKT<C, V> &t)
{
  t.size = t.trigger = t.pos = 0;
  t.value_size = (int32_t) sizeof(V);
  t.keys = NULL;
  t.values = (V *) MTableImplCheckRehash(&t, NULL);
}

template <typename C, typename V, typename X>
inline void MTableInsert(MTableKT<C, V> &t, const C *key, const X &value)
{
  t.values = (V *) MTableImplCheckRehash(&t, (void *) t.values);
  MTableImplInsert(&t, key);
  t.values[t.pos] = (V) value;
}

/* inserts only when key is absent; returns false (t.pos at the present
   key, nothing inserted) when it is there */
template <typename C, typename V, typename X>
inline bool MTableInsertUnique(MTableKT<C, V> &t, const C *key, const X &value)
{
  t.values = (V *) MTableImplCheckRehash(&t, (void *) t.values);
  if( !MTableImplInsertUnique(&t, key) )
    return false;
  t.values[t.pos] = (V) value;
  return true;
}

template <typename C, typename V>
inline bool MTableRetrieve(const MTableKT<C, V> &t, const C *key, V *value,
  int *pos)
{
  if( !MTableImplContainsHashed(&t, MTableHash(key), key, pos) )
    return false;
  *value = t.values[*pos];
  return true;
}

template <typename C, typename V>
inline bool MTableRetrieveNext(const MTableKT<C, V> &t, V *value, int *pos)
{
  if( !MTableImplContainsNext(&t, pos) )
    return false;
  *value = t.values[*pos];
  return true;
}

template <typename C, typename V>
inline void MTableDelete(MTableKT<C, V> &t, int pos)
{
  MTableImplDelete(&t, pos);
}

template <typename C, typename V> inline void MTableClear(MTableKT<C, V> &t)
{
  MTableImplClear(&t);
}

/* releases keys and values (the key strings are the caller's) */
template <typename C, typename V> inline void MTableFree(MTableKT<C, V> &t)
{
  free((void *) t.keys);
  free((void *) t.values);
  t.keys = NULL;
  t.values = NULL;
  t.size = t.trigger = 0;
  t.pos = -1;
}

/* MTableForEach(t, key, value, pos) { ... }: every slot holding a key, in
   slot order; key (const char * or const wchar_t *), value and pos are
   caller's variables */
#define MTableForEach(t, key, value, pos)                                      \
  for( (pos) = 0; MTableImplNextFull(t, &(pos)) &&                             \
       ((key) = (t).keys[pos], (value) = (t).values[pos], true);               \
       (pos)++ )

/* MTableForEachWithKey(t, key, value, pos) { ... }: every slot holding a
   key equal to key, in probe order */
#define MTableForEachWithKey(t, key, value, pos)                               \
  for( bool mtable_found_ = MTableRetrieve(t, key, &(value), &(pos));          \
       mtable_found_;                                                          \
       mtable_found_ = MTableRetrieveNext(t, &(value), &(pos)) )

#define MWTableInit MTableInit
#define MWTableInsert MTableInsert
#define MWTableInsertUnique MTableInsertUnique
#define MWTableRetrieve MTableRetrieve
#define MWTableRetrieveNext MTableRetrieveNext
#define MWTableDelete MTableDelete
#define MWTableClear MTableClear
#define MWTableFree MTableFree
#define MWTableForEach MTableForEach
#define MWTableForEachWithKey MTableForEachWithKey

/*****************************************************************************/
/*                                                                           */
/*  Self-test (prints a trace of string and table operations to fp)          */
/*                                                                           */
/*****************************************************************************/

void MTest(FILE *fp);

#endif

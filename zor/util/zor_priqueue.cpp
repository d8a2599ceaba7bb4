/*
 * zor_priqueue.cpp - a binary min-heap whose entries know their places.
 *
 * The heap is 1-based: slot 0 of the entries array holds NULL and is never
 * used, so the parent of slot i is i/2 and its children are 2i and 2i+1.
 * Every entry stores its own slot through the caller's index_set function,
 * which lets an entry be removed from the middle or moved after a key
 * change without any search. The key function is called afresh at every
 * comparison with a neighbour; only the moving entry's key is kept.
 */
#include "zor/zor.h"

struct zor_priqueue_rec {
  ZOR_PRIQUEUE_KEY_FN key;
  ZOR_PRIQUEUE_INDEX_GET_FN index_get;
  ZOR_PRIQUEUE_INDEX_SET_FN index_set;
  MArray(void *) entries;
};

ZOR_PRIQUEUE ZorPriQueueMake(ZOR_PRIQUEUE_KEY_FN key,
  ZOR_PRIQUEUE_INDEX_GET_FN index_get, ZOR_PRIQUEUE_INDEX_SET_FN index_set)
{
  ZOR_PRIQUEUE p = (ZOR_PRIQUEUE) malloc(sizeof(*p));
  MAssert(p != NULL, "ZorPriQueueMake: out of memory");
  p->key = key;
  p->index_get = index_get;
  p->index_set = index_set;
  MArrayInit(p->entries);
  MArrayAddLast(p->entries, (void *) NULL);
  return p;
}

void ZorPriQueueDelete(ZOR_PRIQUEUE p)
{
  MArrayFree(p->entries);
  free(p);
}

bool ZorPriQueueEmpty(ZOR_PRIQUEUE p)
{
  return MArraySize(p->entries) <= 1;
}

/* Moves entry up from slot i: it never passes a parent with an equal key. */
static void ZorPriQueueMoveUp(ZOR_PRIQUEUE p, void *entry, int i)
{
  int64_t k = p->key(entry);
  void *parent;
  while( i / 2 >= 1 )
  {
    parent = MArrayGet(p->entries, i / 2);
    if( p->key(parent) <= k )
      break;
    MArrayPut(p->entries, i, parent);
    p->index_set(parent, i);
    i = i / 2;
  }
  MArrayPut(p->entries, i, entry);
  p->index_set(entry, i);
}

/* Moves entry down from slot i, taking the right child only when it is
   strictly smaller than the left, and stopping at a child whose key is
   not below the entry's. */
static void ZorPriQueueMoveDown(ZOR_PRIQUEUE p, void *entry, int i)
{
  int64_t k = p->key(entry);
  int n = MArraySize(p->entries), c;
  void *child;
  while( 2 * i < n )
  {
    c = 2 * i;
    if( c + 1 < n &&
      p->key(MArrayGet(p->entries, c + 1)) < p->key(MArrayGet(p->entries, c)) )
      c = c + 1;
    child = MArrayGet(p->entries, c);
    if( p->key(child) >= k )
      break;
    MArrayPut(p->entries, i, child);
    p->index_set(child, i);
    i = c;
  }
  MArrayPut(p->entries, i, entry);
  p->index_set(entry, i);
}

void ZorPriQueueInsert(ZOR_PRIQUEUE p, void *entry)
{
  MArrayAddLast(p->entries, entry);
  ZorPriQueueMoveUp(p, entry, MArraySize(p->entries) - 1);
}

void *ZorPriQueueFindMin(ZOR_PRIQUEUE p)
{
  MAssert(MArraySize(p->entries) > 1, "ZorPriQueueFindMin: p is empty");
  return MArrayGet(p->entries, 1);
}

void *ZorPriQueueDeleteMin(ZOR_PRIQUEUE p)
{
  void *res, *last;
  res = ZorPriQueueFindMin(p);
  p->index_set(res, 0);
  last = MArrayRemoveLast(p->entries);
  if( MArraySize(p->entries) > 1 )
    ZorPriQueueMoveDown(p, last, 1);
  return res;
}

/* The checked stored position of entry; fn names the caller in messages. */
static int ZorPriQueueCheckedIndex(ZOR_PRIQUEUE p, void *entry, const char *fn)
{
  int i = p->index_get(entry);
  MAssert(i >= 1 && i < MArraySize(p->entries),
    "%s: index returned by index_get out of range", fn);
  MAssert(MArrayGet(p->entries, i) == entry,
    "%s: index returned by index_get is inconsistent", fn);
  return i;
}

void ZorPriQueueDeleteEntry(ZOR_PRIQUEUE p, void *entry)
{
  int i = ZorPriQueueCheckedIndex(p, entry, "ZorPriQueueDeleteEntry");
  void *last;
  if( i == MArraySize(p->entries) - 1 )
    MArrayRemoveLast(p->entries);
  else
  {
    last = MArrayRemoveLast(p->entries);
    ZorPriQueueMoveDown(p, last, i);
    ZorPriQueueMoveUp(p, last, p->index_get(last));
  }
  p->index_set(entry, 0);
}

void ZorPriQueueNotifyKeyChange(ZOR_PRIQUEUE p, void *entry)
{
  int i = ZorPriQueueCheckedIndex(p, entry, "ZorPriQueueNotifyKeyChange");
  ZorPriQueueMoveDown(p, entry, i);
  ZorPriQueueMoveUp(p, entry, p->index_get(entry));
}

/* The self-test's entries: a key and a stored position. */
typedef struct zor_priqueue_test_entry_rec {
  int64_t key;
  int index;
} * ZOR_PRIQUEUE_TEST_ENTRY;

int64_t ZorPriQueueTestKey(void *entry)
{
  return ((ZOR_PRIQUEUE_TEST_ENTRY) entry)->key;
}

int ZorPriQueueTestIndex(void *entry)
{
  return ((ZOR_PRIQUEUE_TEST_ENTRY) entry)->index;
}

void ZorPriQueueTestIndexSet(void *entry, int index)
{
  ((ZOR_PRIQUEUE_TEST_ENTRY) entry)->index = index;
}

void ZorPriQueueTest(FILE *fp)
{
  static const int64_t keys[] = {50, 25, 60, 17, 80, 30};
  const int n = (int) (sizeof(keys) / sizeof(keys[0]));
  struct zor_priqueue_test_entry_rec entries[sizeof(keys) / sizeof(keys[0])];
  ZOR_PRIQUEUE_TEST_ENTRY e;
  ZOR_PRIQUEUE p;
  int i;
  fprintf(fp, "[ ZorPriQueueTest()\n");
  p = ZorPriQueueMake(&ZorPriQueueTestKey, &ZorPriQueueTestIndex,
    &ZorPriQueueTestIndexSet);
  for( i = 0; i < n; i++ )
  {
    entries[i].key = keys[i];
    entries[i].index = 0;
    ZorPriQueueInsert(p, &entries[i]);
  }
  entries[n - 1].key = 40;
  ZorPriQueueNotifyKeyChange(p, &entries[n - 1]);
  for( i = 0; i < n; i++ )
  {
    e = (ZOR_PRIQUEUE_TEST_ENTRY) ZorPriQueueDeleteMin(p);
    fprintf(fp, "  del %ld\n", (long) e->key);
  }
  fprintf(fp, "  empty %s\n", ZorPriQueueEmpty(p) ? "true" : "false");
  ZorPriQueueDelete(p);
  fprintf(fp, "] ZorPriQueueTest returning\n");
}

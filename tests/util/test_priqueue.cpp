// Tests of the priority queue whose entries know their heap positions.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zor/zor.h"

namespace {

// Key feeds the ordering; index is the entry's 1-based slot in the heap, written by the queue
// through IndexSet and 0 while the entry is out; id only lets the tests tell entries apart.
struct Entry {
  int64_t key;
  int index;
  int id;
};

// Key, Index and IndexSet are the three callbacks handed to ZorPriQueueMake; each casts the void
// pointer back to the Entry that was inserted.
int64_t Key(void *e)
{
  return ((Entry *) e)->key;
}
int Index(void *e)
{
  return ((Entry *) e)->index;
}
void IndexSet(void *e, int i)
{
  ((Entry *) e)->index = i;
}

// open_memstream collects everything written to fp in a growing buffer; buf and len are only final
// after fclose, so the string is built after closing, and the buffer is then the caller's to free.
template <typename F> std::string Capture(F f)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  f(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

ZOR_PRIQUEUE MakeQueue()
{
  return ZorPriQueueMake(&Key, &Index, &IndexSet);
}

TEST(PriQueue, SelfTestPrintsKeysInOrder)
{
  std::string out = Capture([](FILE *fp) { ZorPriQueueTest(fp); });
  EXPECT_EQ("[ ZorPriQueueTest()\n"
            "  del 17\n  del 25\n  del 40\n  del 50\n  del 60\n  del 80\n"
            "  empty true\n"
            "] ZorPriQueueTest returning\n",
    out);
}

TEST(PriQueue, DeletingTheOnlyEntryEmptiesTheQueue)
{
  ZOR_PRIQUEUE p = MakeQueue();
  Entry a{7, 0, 0};
  EXPECT_TRUE(ZorPriQueueEmpty(p));
  ZorPriQueueInsert(p, &a);
  // Slots count from 1, so the first entry lands in slot 1 and 0 can mean out of the queue.
  EXPECT_EQ(1, a.index);
  EXPECT_FALSE(ZorPriQueueEmpty(p));
  EXPECT_EQ(&a, ZorPriQueueFindMin(p));
  ZorPriQueueDeleteEntry(p, &a);
  EXPECT_EQ(0, a.index);
  EXPECT_TRUE(ZorPriQueueEmpty(p));
  ZorPriQueueInsert(p, &a);
  EXPECT_EQ(&a, ZorPriQueueDeleteMin(p));
  EXPECT_EQ(0, a.index);
  EXPECT_TRUE(ZorPriQueueEmpty(p));
  ZorPriQueueDelete(p);
}

// Equal keys: a new entry never passes an equal parent, and a moving-down
// entry stops at an equal child, so A, B, C with one key come out A, C, B.
TEST(PriQueue, EqualKeysComeOutInTheOrderTheMovesFix)
{
  ZOR_PRIQUEUE p = MakeQueue();
  Entry e[3] = {{5, 0, 0}, {5, 0, 1}, {5, 0, 2}};
  for( auto &x : e )
    ZorPriQueueInsert(p, &x);
  // Equal keys never pass their parent, so inserts keep their arrival slots 1, 2, 3.
  EXPECT_EQ(1, e[0].index);
  EXPECT_EQ(2, e[1].index);
  EXPECT_EQ(3, e[2].index);
  // Deleting A moves C from slot 3 to slot 1, where it stops at its equal child B in slot 2, so C
  // comes out before B.
  EXPECT_EQ(0, ((Entry *) ZorPriQueueDeleteMin(p))->id);
  EXPECT_EQ(2, ((Entry *) ZorPriQueueDeleteMin(p))->id);
  EXPECT_EQ(1, ((Entry *) ZorPriQueueDeleteMin(p))->id);
  ZorPriQueueDelete(p);
}

TEST(PriQueue, DeletingTheLastSlotMovesNothingElse)
{
  ZOR_PRIQUEUE p = MakeQueue();
  Entry e[4] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}};
  for( auto &x : e )
    ZorPriQueueInsert(p, &x);
  // e[3] holds the last slot (4), so removing it needs no entry moved and the others keep slots 1
  // to 3.
  ZorPriQueueDeleteEntry(p, &e[3]);
  EXPECT_EQ(0, e[3].index);
  EXPECT_EQ(1, e[0].index);
  EXPECT_EQ(2, e[1].index);
  EXPECT_EQ(3, e[2].index);
  ZorPriQueueDelete(p);
}

// Keys 10, 20, 30, 40, 50 sit in slots 1 to 5; the entry in slot 2 gets a
// new key and the notification moves it up, down or nowhere.
TEST(PriQueue, KeyChangeMovesUpDownOrNowhere)
{
  // Traces: 5 is below parent 10, so it rises to slot 1; 45 exceeds children 40 and 50, so it
  // swaps with the smaller, 40, into slot 4; 20 and 25 lie between parent 10 and children 40, 50,
  // so they stay in slot 2.
  struct {
    int64_t new_key;
    int slot;
  } cases[] = {
    {5, 1},
    {45, 4},
    {20, 2},
    {25, 2},
  };
  for( auto c : cases )
  {
    ZOR_PRIQUEUE p = MakeQueue();
    Entry e[5] = {{10, 0, 0}, {20, 0, 1}, {30, 0, 2}, {40, 0, 3}, {50, 0, 4}};
    for( auto &x : e )
      ZorPriQueueInsert(p, &x);
    ASSERT_EQ(2, e[1].index);
    e[1].key = c.new_key;
    ZorPriQueueNotifyKeyChange(p, &e[1]);
    EXPECT_EQ(c.slot, e[1].index) << "new key " << c.new_key;
    ZorPriQueueDelete(p);
  }
}

TEST(PriQueueDeathTest, MisuseIsFatal)
{
  ZOR_PRIQUEUE p = MakeQueue();
  Entry a{1, 0, 0}, b{2, 0, 1};
  EXPECT_DEATH(ZorPriQueueFindMin(p),
    "ZOR error: ZorPriQueueFindMin: p is empty");
  // DeleteMin fails with FindMin's message, so an empty DeleteMin reports through FindMin's check.
  EXPECT_DEATH(ZorPriQueueDeleteMin(p),
    "ZOR error: ZorPriQueueFindMin: p is empty");
  ZorPriQueueInsert(p, &a);
  // b was never inserted, so its index 0 is outside slots 1 to 1.
  EXPECT_DEATH(ZorPriQueueDeleteEntry(p, &b),
    "ZOR error: ZorPriQueueDeleteEntry: "
    "index returned by index_get out of range");
  EXPECT_DEATH(ZorPriQueueNotifyKeyChange(p, &b),
    "ZOR error: "
    "ZorPriQueueNotifyKeyChange: index returned by index_get out of range");
  // Slot 1 is in range but holds a, so the queue finds the entry there is not b.
  b.index = 1; // claims a's slot
  EXPECT_DEATH(ZorPriQueueDeleteEntry(p, &b),
    "ZOR error: ZorPriQueueDeleteEntry: "
    "index returned by index_get is inconsistent");
  EXPECT_DEATH(ZorPriQueueNotifyKeyChange(p, &b),
    "ZOR error: "
    "ZorPriQueueNotifyKeyChange: index returned by index_get is inconsistent");
  ZorPriQueueDelete(p);
}

// Random inserts, delete-mins, entry deletions and key changes over few
// distinct keys, against a plain list: every delete-min gives a least key,
// and every entry's stored position is its slot (0 when out).
TEST(PriQueue, RandomOperationsAgreeWithASortedReference)
{
  // Keys drawn from 0 to 5 make ties frequent, exercising the equal-key paths.
  for( unsigned seed = 1; seed <= 40; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int n = 60;
    std::vector<Entry> e(n);
    for( int i = 0; i < n; i++ )
      e[i] = Entry{0, 0, i};
    std::vector<bool> in(n, false);
    ZOR_PRIQUEUE p = MakeQueue();
    int in_count = 0;
    for( int step = 0; step < 2000; step++ )
    {
      // An op that does not apply, such as inserting an entry already in, changes nothing, but the
      // checks below still run.
      int op = (int) (rng() % 4);
      int i = (int) (rng() % n);
      if( op == 0 && !in[i] )
      {
        e[i].key = (int64_t) (rng() % 6);
        ZorPriQueueInsert(p, &e[i]);
        in[i] = true;
        in_count++;
      }
      else if( op == 1 && in_count > 0 )
      {
        // The least key is found by a plain scan of the entries marked in.
        int64_t least = INT64_MAX;
        for( int j = 0; j < n; j++ )
          if( in[j] )
            least = std::min(least, e[j].key);
        Entry *x = (Entry *) ZorPriQueueDeleteMin(p);
        ASSERT_EQ(least, x->key) << "step " << step;
        ASSERT_TRUE(in[x->id]);
        in[x->id] = false;
        in_count--;
      }
      else if( op == 2 && in[i] )
      {
        ZorPriQueueDeleteEntry(p, &e[i]);
        in[i] = false;
        in_count--;
      }
      else if( op == 3 && in[i] )
      {
        e[i].key = (int64_t) (rng() % 6);
        ZorPriQueueNotifyKeyChange(p, &e[i]);
      }
      // positions: distinct slots 1 .. in_count, heap order, 0 when out
      std::vector<Entry *> slots(in_count + 1, nullptr);
      for( int j = 0; j < n; j++ )
      {
        if( !in[j] )
        {
          ASSERT_EQ(0, e[j].index) << "step " << step;
          continue;
        }
        ASSERT_GE(e[j].index, 1);
        ASSERT_LE(e[j].index, in_count);
        ASSERT_EQ(nullptr, slots[e[j].index]);
        slots[e[j].index] = &e[j];
      }
      // The parent of slot s is s / 2, for example slot 5's parent is slot 2, so this checks every
      // parent-child pair once.
      for( int s = 2; s <= in_count; s++ )
        ASSERT_LE(slots[s / 2]->key, slots[s]->key) << "step " << step;
      ASSERT_EQ(in_count == 0, ZorPriQueueEmpty(p));
    }
    ZorPriQueueDelete(p);
  }
}

} // namespace

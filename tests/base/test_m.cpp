// Tests of the base layer: assertions, arrays, string buffers, hash tables.
#include <gtest/gtest.h>

#include <signal.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zor/base/m.h"

namespace {

// Three-way comparator in the qsort style passed to MArraySortUnique; it compares rather than
// subtracting, since x - y overflows for pairs such as INT_MIN and 1.
int IntCmp(const void *a, const void *b)
{
  int x = *(const int *) a, y = *(const int *) b;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Copies only the csize live items, not all asize allocated slots, so EXPECT_EQ can compare and
// print whole contents.
std::vector<int> Items(const MArray(int) & a)
{
  return std::vector<int>(a.items, a.items + a.csize);
}

// Appends each value in order to a freshly initialised array; the caller owns the returned array
// and must MArrayFree it.
MArray(int) Make(const std::vector<int> &v)
{
  MArray(int) a;
  MArrayInit(a);
  for( int x : v )
    MArrayAddLast(a, x);
  return a;
}

// Captures what a function writes to a FILE *.
template <typename F> std::string Capture(F f)
{
  char *buf = NULL;
  size_t len = 0;
  // The stream grows buf as f writes, and buf and len are settled only once the stream is closed,
  // so fclose comes before the string is built and buf is released with free afterwards.
  FILE *fp = open_memstream(&buf, &len);
  f(fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

TEST(MAssertDeathTest, FailureWritesPrefixedMessageAndAborts)
{
  // A check that holds prints nothing and goes on; EXPECT_DEATH then runs the failing one in a
  // child process and matches its standard error.
  MAssert(1 + 1 == 2, "never %d", 1);
  EXPECT_DEATH(MAssert(false, "ZorThing: bad index %d", 7),
    "ZOR error: ZorThing: bad index 7\n");
}

// Running out of memory is the surroundings' fault, not a failed check:
// the same message, then exit status 1 instead of an abort.
TEST(MAssertDeathTest, OutOfMemoryExitsWithStatusOne)
{
  // The formatted text decides, not the format string: the second case builds the words from %s
  // arguments and still exits with 1, while in the third the words are not at the end and the
  // process aborts.
  EXPECT_EXIT(MAssert(false, "MArrayAddLast: out of memory"),
    ::testing::ExitedWithCode(1), "ZOR error: MArrayAddLast: out of memory\n");
  EXPECT_EXIT(MAssert(false, "%s: out of %s", "YatMakeElt", "memory"),
    ::testing::ExitedWithCode(1), "ZOR error: YatMakeElt: out of memory\n");
  EXPECT_EXIT(MAssert(false, "out of memory in %s", "ZorThing"),
    ::testing::KilledBySignal(SIGABRT), "ZOR error: out of memory in");
}

TEST(MArray, GrowsGeometricallyFromNothing)
{
  // Each row gives an append count and the capacity expected after it. Capacity starts at 0 and
  // grows only when an append finds csize equal to asize, each time to twice the old size plus 5:
  // the 1st append gives 5, the 6th 15, the 16th 35 and the 36th 75.
  struct {
    int appends, asize;
  } cases[] = {
    {0, 0},
    {1, 5},
    {5, 5},
    {6, 15},
    {15, 15},
    {16, 35},
    {36, 75},
  };
  for( auto c : cases )
  {
    MArray(int) a;
    MArrayInit(a);
    for( int i = 0; i < c.appends; i++ )
      MArrayAddLast(a, i);
    EXPECT_EQ(a.asize, c.asize) << c.appends << " appends";
    EXPECT_EQ(a.csize, c.appends);
    // Nothing is allocated before the first append, so an array never appended to keeps a NULL
    // items pointer.
    EXPECT_EQ(a.items == NULL, c.asize == 0);
    MArrayFree(a);
  }
}

TEST(MArray, ImplFindStopsAtTheSentinel)
{
  // The scan stops on the first element equal to the sentinel value, so it needs no bound of its
  // own; pos is that element's index.
  int items[] = {4, 7, 7, 9};
  int pos = -1;
  MArrayImplFind(items, sizeof(int), 0, &pos);
  EXPECT_EQ(pos, 0);
  MArrayImplFind(items, sizeof(int), 3, &pos); // 7 first at 1
  EXPECT_EQ(pos, 1);
  MArrayImplFind(items, sizeof(int), 4, &pos); // 9 only at the sentinel
  EXPECT_EQ(pos, 3);
}

TEST(MArray, ContainsAndRemoveLeaveTheArrayIntact)
{
  MArray(int) a = Make({4, 7, 2, 7});
  int pos = -1;
  // pos is the index of the first match, 1, not that of the later 7 at 3.
  EXPECT_TRUE(MArrayContains(a, 7, &pos));
  EXPECT_EQ(pos, 1);
  // An absent value leaves pos at csize, 4, the slot just past the items where the sentinel goes;
  // the next check shows the visible items are unchanged by it.
  EXPECT_FALSE(MArrayContains(a, 5, &pos));
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(Items(a), (std::vector<int>{4, 7, 2, 7}));

  EXPECT_TRUE(MArrayRemove(a, 7)); // the first 7, order kept
  EXPECT_EQ(Items(a), (std::vector<int>{4, 2, 7}));
  // Removing an absent value returns false and leaves the array as it was.
  EXPECT_FALSE(MArrayRemove(a, 5));
  EXPECT_EQ(Items(a), (std::vector<int>{4, 2, 7}));
  MArrayFree(a);
}

TEST(MArray, ContainsWhenTheSentinelForcesGrowth)
{
  MArray(int) a = Make({1, 2, 3, 4, 5}); // full: asize 5
  int pos;
  // With csize equal to asize there is no slot at index 5 for the sentinel, so the search has to
  // make room; it still finds the real 5 at 4 and leaves csize at 5.
  EXPECT_TRUE(MArrayContains(a, 5, &pos));
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(a.csize, 5);
  MArrayFree(a);
}

TEST(MArray, PositionalEdits)
{
  MArray(int) a = Make({1, 2, 3, 4, 5}); // full, so insert must grow
  // Inserting at 0 into the full array grows it from 5 to 15 slots and shifts all five items up
  // one.
  MArrayInsert(a, 0, 0);
  MArrayInsert(a, 3, 9);
  // A position equal to csize is allowed and appends.
  MArrayInsert(a, a.csize, 6);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 9, 3, 4, 5, 6}));
  // Deleting at 3 shifts the later items down, keeping their order.
  MArrayDeleteAndShift(a, 3);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // The fast removal fills the hole with the last item instead of shifting: removing index 1 of
  // {0,1,2,3,4,5,6} moves the 6 into it.
  MArrayRemoveFast(a, 1);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 6, 2, 3, 4, 5}));
  MArrayRemoveFast(a, a.csize - 1); // the last removes itself
  EXPECT_EQ(Items(a), (std::vector<int>{0, 6, 2, 3, 4}));
  // Returns the removed value, leaving {0,6,2,3}.
  EXPECT_EQ(MArrayRemoveLast(a), 4);
  // Drops the last 2 items.
  MArrayDropFromEnd(a, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 6}));
  EXPECT_EQ(MArrayFirst(a), 0);
  EXPECT_EQ(MArrayLast(a), 6);
  // Pads with 8 until csize is 4, so {0,6} becomes {0,6,8,8}; the next call asks for 2 and adds
  // nothing.
  MArrayFill(a, 4, 8);
  MArrayFill(a, 2, 9); // already long enough
  EXPECT_EQ(Items(a), (std::vector<int>{0, 6, 8, 8}));
  // Clearing resets only the count, so MArrayFree is still needed to release the storage.
  MArrayClear(a);
  EXPECT_EQ(a.csize, 0);
  EXPECT_EQ(a.asize, 15); // storage kept
  MArrayFree(a);
}

TEST(MArray, AppendOfItselfDoublesIt)
{
  MArray(int) a = Make({1, 2, 3, 4, 5}); // full, so it grows mid-append
  // Source and destination are one array, which the append has to grow part way through; the
  // expected result holds the original five items exactly twice, which a copy reading through the
  // items pointer from before the growth, or running on while csize rises, would not give.
  MArrayAppend(a, a);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
  MArrayFree(a);
}

TEST(MArray, UniqSort)
{
  struct {
    std::vector<int> in, out;
  } cases[] = {
    {{}, {}},
    {{7}, {7}},
    {{3, 1, 3, 2, 1}, {1, 2, 3}},
    {{5, 5, 5}, {5}},
    {{9, 8, 7}, {7, 8, 9}},
  };
  for( auto &c : cases )
  {
    MArray(int) a = Make(c.in);
    // Sorts with IntCmp and keeps one of each run of equal values, so every result is strictly
    // increasing.
    MArraySortUnique(a, &IntCmp);
    EXPECT_EQ(Items(a), c.out);
    MArrayFree(a);
  }
  // with no elements nothing is touched, not even a NULL items pointer
  EXPECT_EQ(MArrayUniqSort(NULL, 0, sizeof(int), &IntCmp), 0);
}

TEST(MArray, ForEachVisitsInOrderAndStopsAtBreak)
{
  MArray(int) a = Make({3, 1, 2});
  std::vector<int> seen;
  int x, i;
  // The macro binds x to each item and i to its index; break leaves it as it would a plain for
  // loop, so the 2 is never seen.
  MArrayForEach(a, x, i)
  {
    seen.push_back(x);
    if( x == 1 )
      break;
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
  seen.clear();
  // Visits from index csize - 1 down to 0.
  MArrayForEachReverse(a, x, i)
    seen.push_back(x);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 3}));
  MArrayFree(a);
}

TEST(MString, BuildingAndValue)
{
  MString ms;
  MStringInit(ms);
  char *s = MStringVal(ms); // empty: just the NUL
  // csize counts the terminating NUL, so an empty string has csize 1; s is a heap string released
  // with free.
  EXPECT_EQ(ms.csize, 1);
  EXPECT_STREQ(s, "");
  free(s);

  // ms is initialised afresh before the second build rather than reused as it stands.
  MStringInit(ms);
  MStringAddString(ms, "a=");
  MStringAddInt(ms, -42);
  MStringAddChar(ms, '\0'); // appends nothing
  MStringAddChar(ms, ';');
  // The limit counts the terminating NUL, as snprintf's size does, so 10 leaves room for 9
  // characters.
  MStringPrintf(ms, 10, "%s", "abcdefghijkl"); // cut to 9 characters
  s = MStringVal(ms);
  EXPECT_STREQ(s, "a=-42;abcdefghi");
  // After every kind of append csize stays one more than the visible length.
  EXPECT_EQ(ms.csize, (int) strlen(s) + 1);
  free(s);
}

TEST(MString, PrintfLargerThanTheStackBuffer)
{
  std::string text(250, 'x');
  MString ms;
  MStringInit(ms);
  // 251 characters fit within the limit of 300 and are written whole; the 400 y's of the next call
  // are cut to 200 by its limit of 201.
  MStringPrintf(ms, 300, "%s!", text.c_str());
  MStringPrintf(ms, 201, "%s", std::string(400, 'y').c_str());
  char *s = MStringVal(ms);
  EXPECT_EQ(std::string(s), text + "!" + std::string(200, 'y'));
  free(s);
}

TEST(MString, Copies)
{
  // A NULL source gives NULL rather than a copy; any other source gives a heap copy that the
  // caller frees.
  EXPECT_EQ(MStringCopy(NULL), (char *) NULL);
  char *c = MStringCopy("abc");
  EXPECT_STREQ(c, "abc");
  free(c);
  EXPECT_EQ(MWStringCopy(NULL), (wchar_t *) NULL);
  wchar_t *w = MWStringCopy(L"abc");
  EXPECT_EQ(wcscmp(w, L"abc"), 0);
  free(w);
}

TEST(MWString, BuildingAndValue)
{
  MWString ms;
  MWStringInit(ms);
  MWStringAddString(ms, L"n=");
  MWStringAddInt(ms, 12);
  // As in the narrow form, a NUL character appends nothing.
  MWStringAddChar(ms, L'\0');
  MWStringAddChar(ms, L'!');
  MWStringPrintf(ms, 4, L"%ls", L"abcdef"); // cut to 3 characters
  wchar_t *s = MWStringVal(ms);
  EXPECT_EQ(wcscmp(s, L"n=12!abc"), 0);
  free(s);
}

TEST(MTableHash, KnownValuesAndWideKeys)
{
  // FNV-1a, then MurmurHash3's final mix; a wide key of characters below
  // 256 hashes as its narrow twin
  struct {
    const char *key;
    const wchar_t *wkey;
  } cases[] = {{"", L""}, {"12", L"12"}, {"G199999", L"G199999"}};
  for( auto &c : cases )
    EXPECT_EQ(MTableHash(c.key), MWTableHash(c.wkey)) << c.key;
  EXPECT_EQ(MTableHash(""), 0xab3e7c0bu); // the mix of the offset basis
  EXPECT_EQ(MTableHash("G0"), 0x55f51225u);
  // Order counts: the two permutations hash apart.
  EXPECT_NE(MTableHash("12"), MTableHash("21"));
  // characters are unsigned bytes: no two single-byte keys collide
  std::vector<uint32_t> seen;
  // Starts at 1 because a 0 byte would end the key at once and make it the empty key.
  for( int c = 1; c < 256; c++ )
  {
    char key[2] = {(char) c, 0};
    seen.push_back(MTableHash(key));
  }
  std::sort(seen.begin(), seen.end());
  // After sorting, std::unique returns end only if no two neighbours are equal, that is, if no two
  // keys collided.
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// Numbered Ids, which the old recurrence h = 2h + c mapped onto a few
// thousand values, spread over the slots: in a table of 200000 of them the
// longest walk from a home slot to its key stays short.
TEST(MTableHash, NumberedIdsSpread)
{
  const int n = 200000;
  // The key strings live in this vector for the whole test, as the table keeps the caller's key
  // pointers.
  std::vector<std::string> keys;
  keys.reserve(n);
  for( int i = 0; i < n; i++ )
    keys.push_back("G" + std::to_string(i));
  MTable(int) t;
  MTableInit(t);
  for( int i = 0; i < n; i++ )
    MTableInsert(t, keys[i].c_str(), i);
  int longest = 0;
  for( int i = 0; i < n; i++ )
  {
    int v = -1, pos;
    ASSERT_TRUE(MTableRetrieve(t, keys[i].c_str(), &v, &pos));
    ASSERT_EQ(v, i);
    // A key's home slot is its hash modulo the current table size.
    int home = (int) (MTableHash(keys[i].c_str()) % (uint32_t) t.size);
    // Forward distance with wraparound: in 35 slots, a key with home 33 found at 1 walked (1 - 33
    // + 35) % 35 = 3 slots.
    longest = std::max(longest, (pos - home + t.size) % t.size);
  }
  EXPECT_LT(longest, 200) << "table of " << t.size << " slots";
  MTableFree(t);
}

// Three single-letter keys with one home slot in a table of 5 slots.
std::vector<std::string> ThreeSharingAHomeSlot(int *home)
{
  // One bucket per slot of a 5-slot table; letters are tried in order and the first bucket to
  // reach three is returned, in that order, with its slot in *home.
  std::vector<std::string> by_slot[5];
  for( char c = 'a'; c <= 'z'; c++ )
  {
    std::string key(1, c);
    int slot = (int) (MTableHash(key.c_str()) % 5u);
    by_slot[slot].push_back(key);
    if( by_slot[slot].size() == 3 )
    {
      *home = slot;
      return by_slot[slot];
    }
  }
  ADD_FAILURE() << "no three letters share a home slot";
  // Lets the callers go on with three keys after the failure is recorded.
  return {"a", "b", "c"};
}

TEST(MTable, InitAndRebuildPoints)
{
  MTable(int) t;
  MTableInit(t);
  EXPECT_EQ(t.size, 5);
  // The trigger is four fifths of the slots less the keys placed in empty ones; an insertion that
  // finds it at 1 rebuilds first, so the 4th key of a fresh table causes the first rebuild.
  EXPECT_EQ(t.trigger, 4);
  EXPECT_EQ(t.value_size, (int) sizeof(int));

  // fresh keys: the 4th insertion rebuilds to 15, the 12th to 35
  std::vector<std::string> keys;
  for( int i = 0; i < 12; i++ )
    keys.push_back("k" + std::to_string(i));
  struct {
    int inserted, size;
  } expect[] = {
    {3, 5},
    {4, 15},
    {11, 15},
    {12, 35},
  };
  // Inserts keys up to each row's count and checks the size there: the 4th key grows 5 slots to
  // 15, and the 12th, when 15 slots hold 11 keys against a limit of 12, grows them to 35, each new
  // size being twice the old plus 5.
  int done = 0;
  for( auto e : expect )
  {
    for( ; done < e.inserted; done++ )
      EXPECT_TRUE(MTableInsertUnique(t, keys[done].c_str(), done));
    EXPECT_EQ(t.size, e.size) << e.inserted << " keys";
  }
  // 35 slots allow 28 keys; 12 keys in empty slots leave 16.
  EXPECT_EQ(t.trigger, 4 * 35 / 5 - 12); // each key took an empty slot

  // every value survived the rebuilds
  for( int i = 0; i < 12; i++ )
  {
    int v = -1, pos;
    EXPECT_TRUE(MTableRetrieve(t, keys[i].c_str(), &v, &pos));
    EXPECT_EQ(v, i);
    // The table keeps the caller's key pointer, not a copy, so the pointers compare equal and the
    // key strings must outlive the table.
    EXPECT_EQ(t.keys[pos], keys[i].c_str());
  }
  MTableFree(t);
}

TEST(MTable, DuplicateKeys)
{
  MTable(int) t;
  MTableInit(t);
  // A plain insertion accepts a second entry for a key already present.
  MTableInsert(t, "x", 1);
  MTableInsert(t, "x", 2);
  std::vector<int> seen;
  int v, pos;
  // Visits every entry for the key along its probe walk, here in insertion order.
  MTableForEachWithKey(t, "x", v, pos)
    seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));

  EXPECT_TRUE(MTableRetrieve(t, "x", &v, &pos));
  int first = pos;
  // The unique insertion refuses, sets t.pos to the existing entry and leaves its value, 1, in
  // place.
  EXPECT_FALSE(MTableInsertUnique(t, "x", 3));
  EXPECT_EQ(t.pos, first);
  EXPECT_EQ(t.values[first], 1);

  // A failed retrieval leaves pos at the empty slot that ended the walk.
  EXPECT_FALSE(MTableRetrieve(t, "y", &v, &pos));
  EXPECT_EQ(t.keys[pos], MTABLE_EMPTY);
  seen.clear();
  MTableForEachWithKey(t, "y", v, pos)
    seen.push_back(v);
  EXPECT_TRUE(seen.empty());
  MTableFree(t);
}

TEST(MTable, DeletionMarksAndTheirReuse)
{
  // a, f and k: three keys of one home slot h of 5; n is the next slot
  int h = -1;
  std::vector<std::string> trio = ThreeSharingAHomeSlot(&h);
  const char *a = trio[0].c_str(), *f = trio[1].c_str(), *k = trio[2].c_str();
  const int n = (h + 1) % 5;
  MTable(int) t;
  MTableInit(t);
  MTableInsert(t, a, 1);
  MTableInsert(t, f, 2);
  // Two keys in 5 slots: 4 - 2.
  ASSERT_EQ(t.trigger, 2);
  int v, pos;
  ASSERT_TRUE(MTableRetrieve(t, a, &v, &pos));
  ASSERT_EQ(pos, h);

  MTableDelete(t, h); // next slot occupied: marked
  EXPECT_EQ(t.keys[h], MTABLE_DELETED);
  // A deletion mark does not give the slot back, so the trigger stays at 2.
  EXPECT_EQ(t.trigger, 2);
  EXPECT_TRUE(MTableRetrieve(t, f, &v, &pos)); // walks past the mark
  EXPECT_EQ(pos, n);
  // The walk for a starts at h, passes the mark and f at n, and stops at an empty slot.
  EXPECT_FALSE(MTableRetrieve(t, a, &v, &pos));

  EXPECT_TRUE(MTableInsertUnique(t, k, 3)); // reuses the mark
  EXPECT_EQ(t.pos, h);
  // Taking a marked slot does not use up an empty one, so the trigger is unchanged.
  EXPECT_EQ(t.trigger, 2);

  MTableDelete(t, n); // next slot empty: given back
  EXPECT_EQ(t.keys[n], MTABLE_EMPTY);
  // The freed slot counts again: 2 + 1.
  EXPECT_EQ(t.trigger, 3);

  // a plain insertion takes a deleted slot too
  MTableDelete(t, h);
  EXPECT_EQ(t.keys[h], MTABLE_EMPTY); // slot n is empty now
  MTableInsert(t, a, 4);
  MTableInsert(t, f, 5);
  // n holds f again, so this deletion leaves a mark at h, which the plain insertion of k then
  // takes.
  MTableDelete(t, h);
  MTableInsert(t, k, 6);
  EXPECT_EQ(t.pos, h);

  // the walk is in slot order
  std::vector<std::pair<std::string, int>> seen, expected = {{k, 6}, {f, 5}};
  // When h is the last slot, n wraps to 0 and f, at n, comes first in slot order.
  if( n < h )
    std::swap(expected[0], expected[1]);
  const char *key;
  MTableForEach(t, key, v, pos)
    seen.push_back({key, v});
  EXPECT_EQ(seen, expected);
  MTableFree(t);
}

TEST(MTable, RebuildDropsDeletionMarks)
{
  int h = -1;
  std::vector<std::string> trio = ThreeSharingAHomeSlot(&h);
  const char *a = trio[0].c_str(), *f = trio[1].c_str();

  // two more keys whose home is not the marked slot
  std::vector<std::string> others;
  // Only letters whose home differs from h are taken, so neither insertion can land on the marked
  // slot and reuse it.
  for( char c = 'a'; c <= 'z' && others.size() < 2; c++ )
  {
    std::string key(1, c);
    if( (int) (MTableHash(key.c_str()) % 5u) != h )
      others.push_back(key);
  }
  ASSERT_EQ(others.size(), 2u);

  MTable(int) t;
  MTableInit(t);
  MTableInsert(t, a, 1);
  MTableInsert(t, f, 2);
  MTableDelete(t, h);                    // deleted mark at slot h
  MTableInsert(t, others[0].c_str(), 3); // trigger 1 now
  EXPECT_EQ(t.trigger, 1);
  MTableInsert(t, others[1].c_str(), 4); // rebuilds first
  // 5 slots grow to 15; only live entries are carried over, so no mark survives and a stays
  // deleted.
  EXPECT_EQ(t.size, 15);
  int marks = 0;
  for( int i = 0; i < t.size; i++ )
    marks += t.keys[i] == MTABLE_DELETED;
  EXPECT_EQ(marks, 0);
  int v, pos;
  EXPECT_FALSE(MTableRetrieve(t, a, &v, &pos));
  EXPECT_TRUE(MTableRetrieve(t, f, &v, &pos));
  EXPECT_EQ(v, 2);
  MTableFree(t);
}

TEST(MTable, ClearKeepsTheSlots)
{
  MTable(int) t;
  MTableInit(t);
  // Four entries for one key: the 4th insertion grows the table to 15 slots, as distinct keys
  // would.
  for( int i = 0; i < 4; i++ )
    MTableInsert(t, "z", i);
  ASSERT_EQ(t.size, 15);
  MTableClear(t);
  EXPECT_EQ(t.size, 15);
  // No last position is held after clearing.
  EXPECT_EQ(t.pos, -1);
  // The cleared 15 slots start again at their full trigger, 4 * 15 / 5 = 12.
  EXPECT_EQ(t.trigger, 12);
  const char *key;
  int v, pos, n = 0;
  MTableForEach(t, key, v, pos)
    n += key != NULL;
  EXPECT_EQ(n, 0);
  MTableInsert(t, "z", 9);
  EXPECT_TRUE(MTableRetrieve(t, "z", &v, &pos));
  EXPECT_EQ(v, 9);
  MTableFree(t);
}

TEST(MTableDeathTest, DeletingAnEmptySlot)
{
  MTable(int) t;
  MTableInit(t);
  // Deleting a slot that holds no entry is a failed check, in both the narrow and the wide form.
  EXPECT_DEATH(MTableDelete(t, 0), "ZOR error: MTableDelete: no entry at pos");
  MWTable(int) w;
  MWTableInit(w);
  EXPECT_DEATH(MWTableDelete(w, 0),
    "ZOR error: MWTableDelete: no entry at pos");
  MTableFree(t);
  MWTableFree(w);
}

TEST(MWTable, SameBehaviourOverWideKeys)
{
  MWTable(int) t;
  MWTableInit(t);
  EXPECT_TRUE(MWTableInsertUnique(t, L"a", 1));
  EXPECT_FALSE(MWTableInsertUnique(t, L"a", 2));
  MWTableInsert(t, L"a", 3);
  MWTableInsert(t, L"f", 4);
  std::vector<int> seen;
  int v, pos;
  MWTableForEachWithKey(t, L"a", v, pos)
    seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_TRUE(MWTableRetrieve(t, L"f", &v, &pos));
  EXPECT_EQ(v, 4);
  MWTableDelete(t, pos);
  EXPECT_FALSE(MWTableRetrieve(t, L"f", &v, &pos));
  MWTableClear(t);
  EXPECT_FALSE(MWTableRetrieve(t, L"a", &v, &pos));
  MWTableFree(t);
}

TEST(MTest, TraceOfTheSelfTest)
{
  // The self-test writes a line to fp for each call it makes, and that trace is checked here as
  // text.
  std::string out = Capture([](FILE *fp) { MTest(fp); });
  // rfind from position 0 can only match at the start, so this checks that the trace begins with
  // the prefix.
  EXPECT_EQ(out.rfind("[ MTest(fp)\nstring factory test (char * form):\n"
                      "  {1, 2, 3, ",
              0),
    0u);
  EXPECT_EQ(out.substr(out.size() - 2), "]\n");
  const char *lines[] = {
    " 98, 99, 100}\nstring factory test (wchar_t * form):\n  {1, 2, ",
    "\n  symbol table test (char * form):\n  MTableInit(table)\n",
    "  MTestInsertUnique(table, \"12\", (1,20)) = false\n",
    "  MTableInsert(table, \"45\", (4,50))\n",
    "  MTableRetrieve(table, \"56\", &mt, &pos) = true, mt = (5,6), pos = ",
    "  MTableRetrieve(table, \"78\", &mt, &pos) = false\n",
    "  MTableForEachWithKey(table, 23, value, pos):\n",
    "  MTableClear(table)\n  MTableForEach(table, key, value, pos):\n\n",
    "\n  symbol table test (wchar_t * form):\n  MWTableInit(table)\n",
    "  MWTestInsertUnique(table, L\"12\", (1,20)) = false\n",
    "  MWTableForEachWithKey(table, L\"67\", value, pos):\n",
    "  MWTableClear(table)\n  MWTableForEach(table, key, value, pos):\n]\n",
  };
  // These fragments may appear anywhere in the trace, in any order.
  for( const char *l : lines )
    EXPECT_NE(out.find(l), std::string::npos) << l;
  // the deleted 67 is gone: its walk visits nothing
  EXPECT_NE(out.find("MTableForEachWithKey(table, 67, value, pos):\n"
                     "  MTableForEachWithKey(table, 78"),
    std::string::npos);
  // only the retrieval of 56 asks for the next slot; 67 is retrieved and
  // then deleted, in both forms
  for( const char *form : {"MTable", "MWTable"} )
  {
    // For each form, the first retrieval of a next entry after that form's first plain retrieval
    // must come before the retrieval of 67.
    std::string next = std::string("  ") + form + "RetrieveNext(table, ";
    size_t first = out.find(next, out.find(std::string(form) + "Retrieve("));
    EXPECT_NE(first, std::string::npos) << form;
    // The wide form is told apart by its second letter, W, and its keys are quoted with an L
    // prefix.
    size_t at67 = out.find(std::string("  ") + form + "Retrieve(table, " +
      (form[1] == 'W' ? "L" : "") + "\"67\"");
    ASSERT_NE(at67, std::string::npos) << form;
    EXPECT_LT(first, at67) << form;
    size_t eol = out.find('\n', at67);
    // The line right after the retrieval of 67 must start with two blanks, the form and "Delete(":
    // for MTable that is 2 + 6 + 7 = 15 characters, strlen(form) + 9.
    EXPECT_EQ(out.compare(eol + 1, strlen(form) + 9,
                std::string("  ") + form + "Delete("),
      0)
      << form;
  }
}

} // namespace

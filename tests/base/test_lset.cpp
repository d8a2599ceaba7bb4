// Tests of bit sets and set tables.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zor/base/lset.h"

namespace {

// Builds a fresh set holding every value of v. The caller owns the result and must release it with
// LSetFree.
LSet Of(const std::vector<int> &v)
{
  LSet s = LSetNew();
  for( int x : v )
    LSetInsert(&s, x);
  return s;
}

// a set of the given elements with at least `words` data words
LSet OfWords(const std::vector<int> &v, int words)
{
  LSet s = Of(v);
  // s[0] is the data word count. Inserting bit 32*words-1 forces at least that many words, and
  // deleting it keeps the padding, since sets never shrink. For example, words 4 inserts and
  // removes 127.
  if( (int) s[0] < words )
  {
    LSetInsert(&s, 32 * words - 1);
    LSetDelete(s, 32 * words - 1);
  }
  return s;
}

std::vector<int> Members(LSet s)
{
  // LSetExpand appends members in ascending order to an int16_t array, which is copied into the
  // vector and then freed.
  MArray(int16_t) a;
  MArrayInit(a);
  LSetExpand(s, &a);
  std::vector<int> res(a.items, a.items + a.csize);
  MArrayFree(a);
  return res;
}

TEST(LSet, InsertEnlargesAndLookupsStayInside)
{
  LSet s = LSetNew();
  EXPECT_EQ(s[0], 1u);
  LSetInsert(&s, 100);
  // Value 100 lies in data word 100/32 = 3 counting from zero. With s[0] holding the count and
  // data in s[1..], the set needs 4 words.
  EXPECT_EQ(s[0], 4u);
  EXPECT_TRUE(LSetContains(s, 100));
  EXPECT_FALSE(LSetContains(s, 99));
  EXPECT_FALSE(LSetContains(s, 1000)); // beyond the words: no read there
  EXPECT_FALSE(LSetContains(s, -1));   // taken as unsigned: beyond too
  LSetDelete(s, 5000);                 // beyond: unchanged
  LSetDelete(s, -3);
  EXPECT_EQ(Members(s), (std::vector<int>{100}));
  LSetDelete(s, 100);
  EXPECT_TRUE(LSetEmpty(s));
  // Deleting 100 clears its bit but keeps all four words, so word counts only ever grow.
  EXPECT_EQ(s[0], 4u); // sets never shrink
  LSetInsert(&s, 31);
  LSetInsert(&s, 32);
  EXPECT_EQ(Members(s), (std::vector<int>{31, 32}));
  LSetClear(s);
  EXPECT_TRUE(LSetEmpty(s));
  EXPECT_EQ(s[0], 4u);
  LSetFree(s);
}

TEST(LSetDeathTest, FatalMisuse)
{
  LSet s = LSetNew();
  // Each call must end the process with a message containing the given text: a negative insert, or
  // the min or max of an empty set.
  EXPECT_DEATH(LSetInsert(&s, -1), "ZOR error: LSetInsert");
  EXPECT_DEATH(LSetMin(s), "ZOR error: LSetMin");
  EXPECT_DEATH(LSetMax(s), "ZOR error: LSetMax");
  LSetFree(s);
}

TEST(LSet, ComparisonsAcrossWordCounts)
{
  // aw and bw pad each side to that many words, so that every relation is checked between sets of
  // unequal lengths. lex is the expected sign of LSetLexicalCmp(a, b).
  struct {
    std::vector<int> a;
    int aw;
    std::vector<int> b;
    int bw;
    bool equal, subset, superset, disjoint;
    int lex;
  } cases[] = {
    {{}, 1, {}, 4, true, true, true, true, 0},
    {{3}, 1, {3}, 4, true, true, true, false, 0},
    {{3}, 1, {3, 100}, 4, false, true, false, false, -1},
    {{3, 100}, 4, {3}, 1, false, false, true, false, 1},
    {{100}, 4, {3}, 1, false, false, false, true, -1},
    {{1, 5}, 1, {1, 4}, 1, false, false, false, false, -1}, // 4 decides
    {{0}, 1, {}, 1, false, false, true, true, 1},
  };
  for( auto &c : cases )
  {
    LSet a = OfWords(c.a, c.aw), b = OfWords(c.b, c.bw);
    std::string what = std::string(LSetShow(a)) + " vs " + LSetShow(b);
    EXPECT_EQ(LSetEqual(a, b), c.equal) << what;
    EXPECT_EQ(LSetEqual(b, a), c.equal) << what;
    EXPECT_EQ(LSetSubset(a, b), c.subset) << what;
    // Superset is checked as the subset relation with the arguments swapped.
    EXPECT_EQ(LSetSubset(b, a), c.superset) << what;
    EXPECT_EQ(LSetDisjoint(a, b), c.disjoint) << what;
    EXPECT_EQ(LSetLexicalCmp(a, b), c.lex) << what;
    EXPECT_EQ(LSetLexicalCmp(b, a), -c.lex) << what;
    if( c.equal )
    {
      // Equal sets with different word counts, such as {3} in 1 word versus 4 words, must hash
      // alike, so zero high words cannot affect the hash.
      EXPECT_EQ(LSetHash(a), LSetHash(b)) << what;
    }
    LSetFree(a);
    LSetFree(b);
  }
}

TEST(LSet, CombiningOperations)
{
  // union enlarges the first set
  LSet a = Of({1, 2}), b = Of({2, 70});
  LSetUnion(&a, b);
  // b needs 3 words because of 70, so a grows from 1 word to 3.
  EXPECT_EQ(a[0], 3u);
  EXPECT_EQ(Members(a), (std::vector<int>{1, 2, 70}));

  // intersection with a shorter set zeroes the longer one's extra words
  LSet c = Of({1, 40, 70, 127}), d = Of({1, 5});
  // c has 4 words because of 127 and d has one. Words 2 to 4 of c are zeroed, but its count stays
  // 4.
  LSetIntersection(c, d);
  EXPECT_EQ(c[0], 4u);
  EXPECT_EQ(c[2], 0u);
  EXPECT_EQ(c[3], 0u);
  EXPECT_EQ(c[4], 0u);
  EXPECT_EQ(Members(c), (std::vector<int>{1}));

  // difference over the common words only
  LSet e = Of({1, 2, 70}), f = Of({2, 3});
  LSetDifference(e, f);
  EXPECT_EQ(Members(e), (std::vector<int>{1, 70}));
  // e is now {1, 70}. f has only one word, so only e's first word, bit 1, is removed from f.
  LSetDifference(f, e);
  EXPECT_EQ(Members(f), (std::vector<int>{2, 3}));

  // assignment overwrites only the source's word count
  LSet g = Of({1, 40, 70}), h = Of({5});
  // h has one word, so only g's first word is replaced: 1 becomes 5, while 40 and 70 in words 2
  // and 3 remain.
  LSetAssign(&g, h);
  EXPECT_EQ(Members(g), (std::vector<int>{5, 40, 70}));
  LSet i = LSetNew();
  LSetAssign(&i, g); // enlarges
  EXPECT_EQ(Members(i), (std::vector<int>{5, 40, 70}));

  LSet j = LSetCopy(g);
  EXPECT_EQ(j[0], g[0]);
  EXPECT_TRUE(LSetEqual(j, g));
  for( LSet s : {a, b, c, d, e, f, g, h, i, j} )
    LSetFree(s);
}

TEST(LSet, MinAndMax)
{
  struct {
    std::vector<int> s;
    int min, max;
  } cases[] = {
    {{37, 70}, 37, 70},
    {{0}, 0, 0},
    {{31}, 31, 31},
    {{24, 7}, 7, 24},
    {{8, 200, 95}, 8, 200},
  };
  for( auto &c : cases )
  {
    LSet s = Of(c.s);
    EXPECT_EQ(LSetMin(s), c.min) << LSetShow(s);
    EXPECT_EQ(LSetMax(s), c.max) << LSetShow(s);
    LSetFree(s);
  }
  // Words 2 to 6 are zero, so LSetMax must skip them rather than read the top word.
  LSet wide = OfWords({3}, 6); // zero words above the maximum
  EXPECT_EQ(LSetMax(wide), 3);
  LSetFree(wide);
}

TEST(LSet, Shift)
{
  struct {
    std::vector<int> s;
    int delta, limit;
    std::vector<int> res;
  } cases[] = {
    {{0, 5, 9}, -2, 6, {3}},
    {{0, 5, 9}, 100, 200, {100, 105, 109}}, // enlarges the result
    {{1, 2}, 0, 2, {1}},
    {{}, 3, 10, {}},
  };
  for( auto &c : cases )
  {
    LSet s = Of(c.s);
    // None of 1, 2 or 3 appears in any expected result, so LSetShift empties res before filling
    // it.
    LSet res = Of({1, 2, 3}); // cleared first
    // Members are moved by delta and kept only in [0, limit). For example, {0, 5, 9} by -2 gives
    // {-2, 3, 7}, and only 3 is below 6. {1, 2} by 0 with limit 2 drops 2.
    LSetShift(s, &res, c.delta, c.limit);
    EXPECT_EQ(Members(res), c.res) << LSetShow(s) << " by " << c.delta;
    LSetFree(s);
    LSetFree(res);
  }
}

TEST(LSet, HashWrapsAndExpandAppends)
{
  LSet s = Of({31, 63}); // 2^31 + 2^31 wraps to 0
  // Bit 31 of word 1 and bit 63 in word 2 are each worth 2^31 within their word. The expected 0
  // needs their sum taken modulo 2^32.
  EXPECT_EQ(LSetHash(s), 0u);
  LSetFree(s);

  MArray(int16_t) a;
  MArrayInit(a);
  MArrayAddLast(a, (int16_t) -1);
  s = Of({32767, 0, 64});
  // The existing -1 stays first, so LSetExpand appends rather than clears. 32767 is the largest
  // int16_t value.
  LSetExpand(s, &a);
  EXPECT_EQ(std::vector<int>(a.items, a.items + a.csize),
    (std::vector<int>{-1, 0, 64, 32767}));
  MArrayFree(a);
  LSetFree(s);
}

TEST(LSet, Show)
{
  struct {
    std::vector<int> s;
    const char *text;
  } cases[] = {
    {{}, "{}"},
    {{4}, "{4}"},
    {{1, 2, 3, 5, 7, 8, 9}, "{1-3, 5, 7-9}"},
    {{3, 4}, "{3-4}"},
  };
  for( auto &c : cases )
  {
    LSet s = Of(c.s);
    EXPECT_STREQ(LSetShow(s), c.text);
    LSetFree(s);
  }
  LSet s = Of({});
  for( int i = 0; i < 32; i++ )
    LSetInsert(&s, i);
  // The run 0-31 fills word 1 exactly. The gap at 32 then separates it from 33 in word 2.
  LSetInsert(&s, 33);
  EXPECT_STREQ(LSetShow(s), "{0-31, 33}");
  LSetFree(s);
}

TEST(LSet, ShowUsesFourBuffersInTurn)
{
  // Five shows share four rotating buffers, so t[0] has been overwritten by the fifth and is not
  // checked for text.
  LSet s[5];
  const char *t[5];
  for( int i = 0; i < 5; i++ )
  {
    s[i] = Of({i});
    t[i] = LSetShow(s[i]);
  }
  EXPECT_STREQ(t[1], "{1}"); // the last four stay valid
  EXPECT_STREQ(t[2], "{2}");
  EXPECT_STREQ(t[3], "{3}");
  EXPECT_STREQ(t[4], "{4}");
  EXPECT_EQ(t[4], t[0]); // the fifth took the first buffer
  for( LSet x : s )
    LSetFree(x);
}

TEST(LSet, ShowCutsLongTexts)
{
  // n four-digit singletons take 6n characters with braces and
  // separators; 199 characters fit in the buffer, more are cut to "...}"
  auto singletons = [](int n, int last) {
    std::vector<int> v;
    for( int i = 0; i < n; i++ )
      v.push_back(1000 + 2 * i);
    if( last > 0 )
      v.push_back(last);
    return v;
  };
  struct {
    std::vector<int> s;
    size_t len;
    bool cut;
  } cases[] = {
    {singletons(33, 0), 198, false},
    {singletons(32, 10000), 199, false}, // exactly full
    {singletons(32, 100000), 0, true},   // one character too many
    {singletons(500, 0), 0, true},
  };
  // 33 singletons give 1 + 132 digits + 32 separators of 2 + 1 = 198. 32 singletons plus 10000 add
  // one more digit for 199. 100000 would need 200 and is cut.
  for( auto &c : cases )
  {
    LSet s = Of(c.s);
    const char *t = LSetShow(s);
    size_t len = strlen(t);
    EXPECT_LE(len, 199u);
    EXPECT_EQ(t[len - 1], '}');
    // A cut text is recognised by its "...}" ending. Only uncut texts have their exact length
    // checked.
    bool cut = len >= 4 && strcmp(t + len - 4, "...}") == 0;
    EXPECT_EQ(cut, c.cut) << t;
    if( !c.cut )
    {
      EXPECT_EQ(len, c.len) << t;
    }
    LSetFree(s);
  }
}

TEST(LSetTable, RetrieveAndRebuild)
{
  LSetTable t = LSetTableMake();
  // A new table starts with 5 key slots and trigger 4.
  EXPECT_EQ(t->keys.csize, 5);
  EXPECT_EQ(t->trigger, 4);
  // {2} has hash 4: its home is the last of 5 slots, so an equal set
  // inserted after it wraps to slot 0
  LSet a = Of({2}), b = Of({2}), wide = OfWords({2}, 3);
  int va = 1, vb = 2, vx = 3;
  void *v;
  LSetTableInsert(t, a, &va);
  LSetTableInsert(t, b, &vb);
  // Insert kept both equal keys. Lookup reaches a at its home slot 4 first, so it returns &va.
  EXPECT_TRUE(LSetTableRetrieve(t, wide, &v)); // equal, more words
  EXPECT_EQ(v, &va);

  LSet x = Of({10}), y = Of({11});
  EXPECT_FALSE(LSetTableRetrieve(t, x, &v));
  // A failed retrieve also sets the value to nullptr.
  EXPECT_EQ(v, nullptr);
  LSetTableInsert(t, x, &vx);
  EXPECT_EQ(t->keys.csize, 5);
  LSetTableInsert(t, y, &vx); // the fourth: rebuilt first
  EXPECT_EQ(t->keys.csize, 15);
  EXPECT_EQ(t->trigger, 12 - 4);

  // the rebuild reinserted slot 0 (b) before slot 4 (a)
  EXPECT_TRUE(LSetTableRetrieve(t, a, &v));
  EXPECT_EQ(v, &vb);
  EXPECT_TRUE(LSetTableRetrieve(t, x, &v));
  EXPECT_EQ(v, &vx);
  LSetTableFree(t);
  for( LSet s : {a, b, wide, x, y} )
    LSetFree(s);
}

TEST(LSetTest, TraceOfTheSelfTest)
{
  char *buf = NULL;
  size_t len = 0;
  // open_memstream collects the trace in a growing buffer. buf and len are valid only after
  // fclose.
  FILE *fp = open_memstream(&buf, &len);
  LSetTest(fp);
  fclose(fp);
  std::string out(buf, len);
  free(buf);
  // rfind from position 0 returns 0 only when out starts with the given text.
  EXPECT_EQ(out.rfind("[ LSetTest()\n  s0 := {}\n", 0), 0u);
  // 13 is the length of "] LSetTest()\n", the closing line of the trace.
  EXPECT_EQ(out.substr(out.size() - 13), "] LSetTest()\n");
  for( const char *l :
    {"  s3 := {0, 10, 20, 30, 40, 50, 60, 70, 80, 85, 90, 95}\n",
      "  LSetEqual(s1, s2) == true\n", "  LSetContains(s3, 95) == true\n",
      "  LSetContains(s3, 96) == false\n", "  LSetMax(s3) == 95\n"} )
    EXPECT_NE(out.find(l), std::string::npos) << l;
}

} // namespace

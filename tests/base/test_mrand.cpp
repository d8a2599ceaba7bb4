// The state-record random number generator: it must give the C library's
// rand sequence for every seed (the searches' results for a seed depend
// on it), a copied state must go on with the same numbers, and a thread's
// own state must leave the shared one alone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <thread>
#include <vector>

#include "zor/base/mrand.h"

TEST(MRand, GivesTheSequenceOfRandForEachSeed)
{
  const unsigned seeds[] = {0u, 1u, 2u, 12u, 31u, 127773u, 2147483647u,
    2147483648u, 4294967295u};
  for( unsigned seed : seeds )
  {
    MRandState s;
    MRandSeed(&s, seed);
    srand(seed);
    for( int i = 0; i < 20000; i++ )
      ASSERT_EQ(MRandNext(&s), rand()) << "seed " << seed << ", draw " << i;
  }
}

/* Without a state of its own a thread draws the C library's numbers, and
   the shadow follows them: a copy of it goes on as rand does. */
TEST(MRand, ShadowFollowsTheCLibrary)
{
  MSRand(41);
  for( int i = 0; i < 100; i++ )
    MRand();
  MRandState copy = *MRandCurrent();
  EXPECT_EQ(copy.draws, 100);
  for( int i = 0; i < 1000; i++ )
    ASSERT_EQ(MRandNext(&copy), rand()) << "draw " << i;
}

TEST(MRand, CopiedStateGoesOnAlike)
{
  MRandState a;
  MRandSeed(&a, 77);
  for( int i = 0; i < 45; i++ ) // past a wrap of both indexes
    MRandNext(&a);
  MRandState b = a;
  for( int i = 0; i < 1000; i++ )
    ASSERT_EQ(MRandNext(&a), MRandNext(&b)) << "draw " << i;
}

TEST(MRand, ThreadStateLeavesTheSharedOneAlone)
{
  MSRand(5);
  MRandState expected;
  MRandSeed(&expected, 5);
  std::vector<int> got(100);
  std::thread t([&] {
    MRandState own;
    MRandSeed(&own, 9);
    MRandSetCurrent(&own);
    for( int &x : got )
      x = MRand();
    MRandSetCurrent(NULL);
  });
  t.join();
  MRandState nine;
  MRandSeed(&nine, 9);
  for( int x : got )
    EXPECT_EQ(x, MRandNext(&nine));
  for( int i = 0; i < 100; i++ )
    ASSERT_EQ(MRand(), MRandNext(&expected)) << "draw " << i;
}

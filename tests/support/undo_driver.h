/*
 * undo_driver.h - a randomised run of nested marks over one solution,
 * checking that undo and redo bring back exactly the state that was
 * there: random operations (supplied by the harness), inner marks, saved
 * best paths and undos inside a mark, then an end that undoes, redoes its
 * best path or keeps what was done.
 *
 * What "the state" is comes from the snapshot type S, which supplies
 *
 *   static S Capture(ZOR_SOLN soln);          the state that undo must restore
 *   bool operator==(const S &other) const;
 *   static std::string Diff(const S &expected, const S &got);
 *                                             the first difference, for messages
 *
 * A harness derives from UndoDriver<S> and supplies Step(), one random
 * operation. CheckStep() is the one place where per-step checks run: after
 * every action inside a mark (an operation, an inner mark, a saved path or
 * an undo) and after each mark's end.
 */
#ifndef ZOR_TEST_UNDO_DRIVER_H
#define ZOR_TEST_UNDO_DRIVER_H

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include "zor/zor.h"
#include "zor/soln/zor_monitor_i.h"

namespace zor_test {

template <typename S> class UndoDriver {
public:
  /* The driver adds a child monitor to the solution's root, whose cost it
     sets before saving a path, so that saved paths carry different costs. */
  UndoDriver(ZOR_SOLN soln, unsigned seed)
    : soln_(soln),
      rng_(seed)
  {
    ins_ = ZorSolnInstance(soln);
    ZOR_GROUP_MONITOR gm = ZorGroupMonitorMake(soln, 0, "stand-in");
    ZorGroupMonitorAddChildMonitor(ZorSolnAsGroupMonitor(soln),
      ZorMonitorOfGroup(gm));
    cost_ = ZorMonitorOfGroup(gm);
  }
  virtual ~UndoDriver() {}

  int ops = 0, undos = 0, redos = 0;

  /* Runs marks outermost marks, stopping at the first fatal failure. */
  void Run(int marks)
  {
    for( int i = 0; i < marks && !::testing::Test::HasFatalFailure(); i++ )
      Explore(0);
  }

  /* One mark: random actions, then an end that checks the state against
     the one the mark or its best path recorded. */
  void Explore(int depth)
  {
    ZOR_MARK mark = ZorMarkBegin(soln_);
    S start = S::Capture(soln_);
    std::map<ZOR_PATH, S> saved;
    int steps = 10 + Pick(30), k = 1 + Pick(3), i;
    for( i = 0; i < steps; i++ )
    {
      int r = Pick(100);
      if( r < 6 && depth < 4 )
        Explore(depth + 1);
      else if( r < 12 )
        SavePath(mark, k, saved);
      else if( r < 14 )
      {
        ZorMarkUndo(mark);
        undos++;
        ExpectState(start, "undo", depth);
      }
      else
        Step();
      if( ::testing::Test::HasFatalFailure() )
        return;
      CheckStep();
      if( ::testing::Test::HasFatalFailure() )
        return;
    }
    int end = Pick(3);
    if( end == 0 || (end == 1 && ZorMarkPathCount(mark) == 0) )
    {
      ZorMarkEnd(mark, true);
      undos++;
      ExpectState(start, "end", depth);
    }
    else if( end == 1 )
    {
      ZOR_PATH best = ZorMarkPath(mark, 0);
      ZorMarkUndo(mark);
      ExpectState(start, "undo before redo", depth);
      if( ::testing::Test::HasFatalFailure() )
        return;
      ZorPathRedo(best);
      redos++;
      ASSERT_TRUE(saved.count(best) == 1);
      ExpectState(saved[best], "redo", depth);
      if( ::testing::Test::HasFatalFailure() )
        return;
      ZorMarkEnd(mark, false);
    }
    else
      ZorMarkEnd(mark, false);
    if( ::testing::Test::HasFatalFailure() )
      return;
    CheckStep();
  }

protected:
  ZOR_SOLN soln_;
  ZOR_INSTANCE ins_;
  ZOR_MONITOR cost_;
  std::mt19937 rng_;

  /* One random operation. */
  virtual void Step() = 0;

  /* Checks run after every action inside a mark and after each mark's
     end; a fatal failure stops the run. */
  virtual void CheckStep() {}

  int Pick(int n) { return (int) (rng_() % (unsigned) n); }

  ZOR_MEET AnyMeet()
  {
    return ZorSolnMeet(soln_, Pick(ZorSolnMeetCount(soln_)));
  }

  ZOR_TASK AnyTask()
  {
    return ZorSolnTask(soln_, Pick(ZorSolnTaskCount(soln_)));
  }

  ZOR_TIME AnyTime()
  {
    return ZorInstanceTime(ins_, Pick(ZorInstanceTimeCount(ins_)));
  }

  ZOR_TIME_GROUP AnyTimeGroup()
  {
    int n = ZorInstanceTimeGroupCount(ins_);
    if( n == 0 || Pick(3) == 0 )
      return ZorTimeSingletonTimeGroup(AnyTime());
    return ZorInstanceTimeGroup(ins_, Pick(n));
  }

  ZOR_RESOURCE AnyResourceOf(ZOR_RESOURCE_TYPE rt)
  {
    return ZorResourceTypeResource(rt, Pick(ZorResourceTypeResourceCount(rt)));
  }

  ZOR_RESOURCE_GROUP AnyGroupOf(ZOR_RESOURCE_TYPE rt)
  {
    int n = ZorResourceTypeResourceGroupCount(rt);
    if( n == 0 || Pick(3) == 0 )
      return ZorResourceSingletonResourceGroup(AnyResourceOf(rt));
    return ZorResourceTypeResourceGroup(rt, Pick(n));
  }

private:
  /* The solution's state now must be expected; what names the moment. */
  void ExpectState(const S &expected, const char *what, int depth)
  {
    S now = S::Capture(soln_);
    ASSERT_TRUE(now == expected)
      << what << " at depth " << depth << ": " << S::Diff(expected, now);
  }

  /* Saves the state as a best path of mark, keeping the snapshots of the
     paths the mark still holds. */
  void SavePath(ZOR_MARK mark, int k, std::map<ZOR_PATH, S> &saved)
  {
    ZorMonitorChangeCost(cost_, Pick(50));
    ZOR_PATH path = ZorMarkAddBestPath(mark, k);
    std::map<ZOR_PATH, S> kept;
    for( int i = 0; i < ZorMarkPathCount(mark); i++ )
    {
      ZOR_PATH p = ZorMarkPath(mark, i);
      if( p == path )
        kept[p] = S::Capture(soln_);
      else
      {
        ASSERT_TRUE(saved.count(p) == 1);
        kept[p] = saved[p];
      }
    }
    saved.swap(kept);
  }
};

} // namespace zor_test

#endif

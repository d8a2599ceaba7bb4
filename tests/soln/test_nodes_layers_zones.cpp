/*
 * test_nodes_layers_zones.cpp - zones, nodes and layers: their edge cases on a
 * small instance (with death tests of the messages), the node timetable
 * print, copying and deleting solutions that hold a tree, and a randomised
 * run of tree operations mixed with meet moves, splits and merges in
 * nested marks on a real instance, checking that undo and redo restore the
 * tree.
 */
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/soln/zor_soln_i.h"
#include "zor/soln/zor_node_i.h"
#include "tests/support/soln_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/undo_driver.h"
#include "tests/support/xhstt_data.h"

namespace {

using zor_test::kTimeIds;

/* Six times; teachers A and B, who must not clash; events E (duration 4,
   teacher A preassigned), F (duration 4, teacher B preassigned), G
   (duration 2) and H (duration 1), all with Ids. */
struct TreeFixture {
  ZOR_INSTANCE ins;
  // Six times, with ids taken in order from kTimeIds; the tests assign meets to t[0], t[1], t[2]
  // and t[4] only.
  ZOR_TIME t[6];
  ZOR_RESOURCE_TYPE teacher;
  ZOR_RESOURCE a, b;
  ZOR_EVENT e, f, g, h;
};

// Fills a TreeFixture by building the instance between ZorInstanceMakeBegin and
// ZorInstanceMakeEnd. Each maker is checked with EXPECT rather than ASSERT, so one failed maker is
// reported but the rest of the build still runs.
void BuildTree(TreeFixture &f)
{
  ZOR_EVENT_RESOURCE er;
  int i;
  f.ins = ZorInstanceMakeBegin("Tree", NULL);
  for( i = 0; i < 6; i++ )
    EXPECT_TRUE(ZorTimeMake(f.ins, kTimeIds[i], NULL, false, &f.t[i]));
  EXPECT_TRUE(ZorResourceTypeMake(f.ins, "Teacher", NULL, false, &f.teacher));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "A", NULL, NULL, &f.a));
  EXPECT_TRUE(ZorResourceMake(f.teacher, "B", NULL, NULL, &f.b));
  EXPECT_TRUE(ZorEventMake(f.ins, "E", NULL, NULL, 4, 4, NULL, &f.e));
  // Preassigns teacher A to E. ChildLayersFromResourcesCoverEveryChild relies on this to put E's
  // child node into A's layer, and it relies on the same for F and B two lines down.
  EXPECT_TRUE(ZorEventResourceMake(f.e, f.teacher, f.a, "T", 4, &er));
  EXPECT_TRUE(ZorEventMake(f.ins, "F", NULL, NULL, 4, 4, NULL, &f.f));
  EXPECT_TRUE(ZorEventResourceMake(f.f, f.teacher, f.b, "T", 4, &er));
  EXPECT_TRUE(ZorEventMake(f.ins, "G", NULL, NULL, 2, 2, NULL, &f.g));
  EXPECT_TRUE(ZorEventMake(f.ins, "H", NULL, NULL, 1, 1, NULL, &f.h));
  // The avoid-clashes constraint over both teachers, as the fixture note requires. It is attached
  // before ZorInstanceMakeEnd, like every other part of the instance.
  ZOR_AVOID_CLASHES_CONSTRAINT ac;
  EXPECT_TRUE(ZorAvoidClashesConstraintMake(f.ins, "AC", NULL, true, 1,
    ZOR_LINEAR_COST_FUNCTION, &ac));
  ZorAvoidClashesConstraintAddResource(ac, f.a);
  ZorAvoidClashesConstraintAddResource(ac, f.b);
  ZorInstanceMakeEnd(f.ins, false);
}

// Passes BuildTree to zor_test::BuiltOnce and returns the fixture it yields. SolnTest takes this
// function as a template argument and reaches the fixture through the member f.
const TreeFixture &Tree()
{
  return zor_test::BuiltOnce(&BuildTree);
}

// The base for the tree tests. Each test uses soln, the cycle meet cycle and the fixture f from
// SolnTest, plus two helpers that build the usual root-and-children shape.
class TreeTest : public zor_test::SolnTest<TreeFixture, Tree> {
protected:
  /* A root node holding the cycle meet. */
  ZOR_NODE Root()
  {
    // A parentless node can take the cycle meet. The many tests that call ZorMeetAssignTime on a
    // child's meet depend on the cycle meet lying in this root.
    ZOR_NODE root = ZorNodeMake(soln);
    EXPECT_TRUE(ZorNodeAddMeet(root, cycle));
    return root;
  }

  /* A child of parent holding one new meet of e. */
  ZOR_NODE ChildWith(ZOR_NODE parent, ZOR_EVENT e, ZOR_MEET *meet)
  {
    ZOR_NODE n = ZorNodeMake(soln);
    *meet = ZorMeetMake(soln, ZorEventDuration(e), e);
    // The child is linked under parent before it gets its meet. The new meet is unassigned, so
    // ZorNodeAddMeet has no assignment for the parent to account for.
    EXPECT_TRUE(ZorNodeAddParent(n, parent));
    EXPECT_TRUE(ZorNodeAddMeet(n, *meet));
    return n;
  }
};

/*****************************************************************************/
/*                                                                           */
/*  Zones                                                                    */
/*                                                                           */
/*****************************************************************************/

TEST_F(TreeTest, ZonePositionsFollowTheirChecks)
{
  ZOR_NODE root = Root(), other = ZorNodeMake(soln);
  // m has duration 4, so its valid offsets are 0 to 3. loose is never added to a node, so it has
  // no node for a zone to match.
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e), loose = ZorMeetMake(soln, 2, f.g);
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ZOR_ZONE z = ZorZoneMake(n), z2 = ZorZoneMake(n), zo = ZorZoneMake(other);
  // Offset 4 is one past m's last offset, 3, and the message gives the valid range 0 .. 3.
  EXPECT_DEATH(ZorZoneAddMeetOffset(z, m, 4),
    "ZOR error: ZorZoneAddMeetOffset: offset \\(4\\) out of range "
    "\\(0 \\.\\. 3\\)");
  ZorZoneAddMeetOffset(z, m, 3);
  EXPECT_EQ(ZorMeetOffsetZone(m, 3), z);
  // Each (meet, offset) pair holds at most one zone. z already owns (m, 3), so z2 cannot take it
  // until z releases it.
  EXPECT_DEATH(ZorZoneAddMeetOffset(z2, m, 3),
    "ZOR error: ZorZoneAddMeetOffset: \\(meet, 3\\) already has a zone");
  // Releasing the slot from z is what lets z2 claim the same offset in the next call.
  ZorZoneDeleteMeetOffset(z, m, 3);
  ZorZoneAddMeetOffset(z2, m, 3);
  EXPECT_EQ(ZorMeetOffsetZone(m, 3), z2);
  // loose lies in no node, so this fails the membership check before any comparison of nodes.
  EXPECT_DEATH(ZorZoneAddMeetOffset(z, loose, 0),
    "ZOR error: ZorZoneAddMeetOffset: meet not in node");
  // zo belongs to other while m lies in n, so the zone's node and the meet's node differ.
  EXPECT_DEATH(ZorZoneAddMeetOffset(zo, m, 0),
    "ZOR error: ZorZoneAddMeetOffset: zone's node and meet's node are "
    "different");
  // Offset 0 of m was never given to z, so there is nothing to delete.
  EXPECT_DEATH(ZorZoneDeleteMeetOffset(z, m, 0),
    "ZOR error: ZorZoneDeleteMeetOffset: \\(meet, 0\\) not in zone");
  // The delete call range-checks its offset like the add call, so -1 fails before any zone lookup.
  EXPECT_DEATH(ZorZoneDeleteMeetOffset(z, m, -1),
    "ZOR error: ZorZoneDeleteMeetOffset: offset \\(-1\\) out of range");
  // The lookup enforces the same range as ZorZoneAddMeetOffset: 0 .. 3 for a meet of duration 4.
  EXPECT_DEATH(ZorMeetOffsetZone(m, 4),
    "ZOR error: ZorMeetOffsetZone: offset \\(4\\) out of range "
    "\\(0 \\.\\. 3\\)");
  (void) root;
}

TEST_F(TreeTest, ZoneDeleteClearsSlotsAndUndoBringsThemBack)
{
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e), m2 = ZorMeetMake(soln, 2, f.g);
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ASSERT_TRUE(ZorNodeAddMeet(n, m2));
  ZOR_ZONE z = ZorZoneMake(n), keep = ZorZoneMake(n);
  // z takes three slots across two meets, (m,0), (m,1) and (m2,1), while keep takes (m,2). This
  // shows that deleting a zone clears only its own slots.
  ZorZoneAddMeetOffset(z, m, 0);
  ZorZoneAddMeetOffset(z, m, 1);
  ZorZoneAddMeetOffset(z, m2, 1);
  ZorZoneAddMeetOffset(keep, m, 2);
  ZorZoneSetBack(z, (void *) this);
  // The deletion is done under a mark so that ZorMarkEnd(mark, true) below can roll it back and
  // the restored state can be checked.
  ZOR_MARK mark = ZorMarkBegin(soln);
  ZorZoneDelete(z);
  EXPECT_EQ(ZorMeetOffsetZone(m, 0), (ZOR_ZONE) NULL);
  EXPECT_EQ(ZorMeetOffsetZone(m2, 1), (ZOR_ZONE) NULL);
  // Removing z from index 0 moves keep down from index 1 to index 0, and the zone's own node index
  // follows.
  EXPECT_EQ(ZorNodeZoneCount(n), 1);
  EXPECT_EQ(ZorNodeZone(n, 0), keep);
  EXPECT_EQ(ZorZoneNodeIndex(keep), 0);
  // The deleted zone is still referenced while the mark is open, so its record survives for the
  // undo to bring back.
  EXPECT_GT(ZorZoneReferenceCount(z), 0);
  ZorMarkEnd(mark, true);
  // After the undo, z is in n again, with all three of its slots and its back pointer.
  ASSERT_EQ(ZorNodeZoneCount(n), 2);
  EXPECT_EQ(ZorMeetOffsetZone(m, 0), z);
  EXPECT_EQ(ZorMeetOffsetZone(m, 1), z);
  EXPECT_EQ(ZorMeetOffsetZone(m2, 1), z);
  EXPECT_EQ(ZorZoneMeetOffsetCount(z), 3);
  EXPECT_EQ(ZorZoneNode(z), n);
  /* the back pointer comes back too */
  EXPECT_EQ(ZorZoneBack(z), (void *) this);
  // Once the undo has put z back, its count returns to the single reference it had before the
  // mark.
  EXPECT_EQ(ZorZoneReferenceCount(z), 1);
}

TEST_F(TreeTest, MovePreservesZonesComparesSetsOfZones)
{
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e), m2 = ZorMeetMake(soln, 4, f.f);
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ASSERT_TRUE(ZorNodeAddMeet(n, m2));
  ZOR_ZONE z1 = ZorZoneMake(n), z2 = ZorZoneMake(n);
  /* m: z1 _ z1 z1;  m2: _ z1 z1 z2 */
  ZorZoneAddMeetOffset(z1, m, 0);
  ZorZoneAddMeetOffset(z1, m, 2);
  ZorZoneAddMeetOffset(z1, m, 3);
  ZorZoneAddMeetOffset(z1, m2, 1);
  ZorZoneAddMeetOffset(z1, m2, 2);
  ZorZoneAddMeetOffset(z2, m2, 3);
  struct {
    int o1, o2, durn;
    bool res;
  } cases[] = {
    {0, 0, 0, true},  /* nothing to compare */
    {0, 0, 2, true},  /* {z1, none} against {none, z1} */
    {2, 2, 2, false}, /* {z1, z1} against {z1, z2} */
    {2, 1, 2, true},  /* {z1, z1} against {z1, z1} */
    {0, 0, 4, false},
  };
  // Each case compares durn offsets of m starting at o1 with durn offsets of m2 starting at o2.
  // For example, {2, 1, 2} compares m's offsets 2 and 3 (z1, z1) with m2's offsets 1 and 2 (z1,
  // z1), and returns true. The full {0, 0, 4} case compares z1 _ z1 z1 with _ z1 z1 z2, and z2
  // appears on one side only, so it returns false.
  for( auto &c : cases )
    EXPECT_EQ(ZorMeetMovePreservesZones(m, c.o1, m2, c.o2, c.durn), c.res)
      << c.o1 << " " << c.o2 << " " << c.durn;
  // Starting at offset 3 with durn 2 reaches offset 4 of m. The failure comes from
  // ZorMeetOffsetZone, so the check looks up each offset through that function rather than
  // checking the range first.
  EXPECT_DEATH(ZorMeetMovePreservesZones(m, 3, m2, 0, 2),
    "ZOR error: ZorMeetOffsetZone: offset \\(4\\) out of range");
}

TEST_F(TreeTest, ZoneSlotsFollowSplitsAndMerges)
{
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e), m1, m2, res, pm;
  int off;
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ZOR_LAYER layer = ZorLayerMake(n);
  ZOR_NODE child = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddParent(child, n));
  // z1 takes offsets 1 and 2 of m and z2 takes offset 3, added in the order 1, 3, 2. So z1's
  // position 1 is (m,2), which is the position checked after the split.
  ZOR_ZONE z1 = ZorZoneMake(n), z2 = ZorZoneMake(n);
  ZorZoneAddMeetOffset(z1, m, 1);
  ZorZoneAddMeetOffset(z2, m, 3);
  ZorZoneAddMeetOffset(z1, m, 2);
  ZOR_NODE p = ZorNodeMake(soln);
  ZOR_LAYER pl = ZorLayerMake(p);
  ASSERT_TRUE(ZorNodeAddParent(n, p));
  // Putting n into a layer of its parent p lets the split and merge be seen to change the layer's
  // meet count while leaving its duration alone.
  ZorLayerAddChildNode(pl, n);
  EXPECT_EQ(ZorLayerMeetCount(pl), 1);
  // Splitting m at 2 leaves m with old offsets 0 and 1 (m1 is m). The new m2 takes old offsets 2
  // and 3 as its offsets 0 and 1, and it joins n at index 1.
  ASSERT_TRUE(ZorMeetSplit(m, 2, false, &m1, &m2));
  EXPECT_EQ(ZorMeetNode(m2), n);
  EXPECT_EQ(ZorNodeMeetCount(n), 2);
  EXPECT_EQ(ZorMeetNodeIndex(m2), 1);
  // A split changes how many meets there are, not their total duration. Node and layer stay at 4
  // while the layer's meet count rises from 1 to 2.
  EXPECT_EQ(ZorNodeDuration(n), 4);
  EXPECT_EQ(ZorLayerDuration(pl), 4);
  EXPECT_EQ(ZorLayerMeetCount(pl), 2);
  // Old offset 2 (z1) is now m2's offset 0, and old offset 3 (z2) is now m2's offset 1.
  EXPECT_EQ(ZorMeetOffsetZone(m2, 0), z1);
  EXPECT_EQ(ZorMeetOffsetZone(m2, 1), z2);
  // The zones' own position lists are rewritten in place. z2's only position becomes (m2, 1), and
  // z1's second position becomes (m2, 0).
  ZorZoneMeetOffset(z2, 0, &pm, &off);
  EXPECT_EQ(pm, m2);
  EXPECT_EQ(off, 1);
  ZorZoneMeetOffset(z1, 1, &pm, &off);
  EXPECT_EQ(pm, m2);
  EXPECT_EQ(off, 0);
  // Merging m1 and m2 puts m back at duration 4 and shifts m2's offsets back up by 2. So z2's
  // position returns to (m, 3), and the layer's meet count drops back to 1.
  ASSERT_TRUE(ZorMeetMerge(m1, m2, false, &res));
  EXPECT_EQ(ZorNodeMeetCount(n), 1);
  EXPECT_EQ(ZorLayerMeetCount(pl), 1);
  EXPECT_EQ(ZorMeetOffsetZone(m, 3), z2);
  ZorZoneMeetOffset(z2, 0, &pm, &off);
  EXPECT_EQ(pm, m);
  EXPECT_EQ(off, 3);

  /* once split, both parts can leave the node without the layer's meet
     count going below zero */
  ASSERT_TRUE(ZorMeetSplit(m, 2, false, &m1, &m2));
  // Deleting each half from n subtracts it from the layer. Both deletions bring the count from 2
  // to 0, and the zone slots of both halves go with them.
  ASSERT_TRUE(ZorNodeDeleteMeet(n, m1));
  ASSERT_TRUE(ZorNodeDeleteMeet(n, m2));
  EXPECT_EQ(ZorLayerMeetCount(pl), 0);
  EXPECT_EQ(ZorLayerDuration(pl), 0);
  EXPECT_EQ(ZorZoneMeetOffsetCount(z1), 0);
  (void) layer;
}

TEST_F(TreeTest, MeetChangingNodeLeavesItsZones)
{
  ZOR_MEET m = ZorMeetMake(soln, 2, f.g);
  ZOR_NODE n = ZorNodeMake(soln), n2 = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ZOR_ZONE z = ZorZoneMake(n);
  ZorZoneAddMeetOffset(z, m, 0);
  ZorZoneAddMeetOffset(z, m, 1);
  // Leaving its node takes a meet out of every zone of that node. Both of z's positions go, and
  // m's offsets read NULL again.
  ASSERT_TRUE(ZorNodeDeleteMeet(n, m));
  EXPECT_EQ(ZorZoneMeetOffsetCount(z), 0);
  EXPECT_EQ(ZorMeetOffsetZone(m, 0), (ZOR_ZONE) NULL);
  // With no node and no assignment, m can then join another parentless node, n2.
  ASSERT_TRUE(ZorNodeAddMeet(n2, m));
  EXPECT_EQ(ZorMeetNode(m), n2);
}

TEST_F(TreeTest, ZoneDebug)
{
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e), m2 = ZorMeetMake(soln, 2, f.g);
  ZOR_NODE n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ASSERT_TRUE(ZorNodeAddMeet(n, m2));
  ZOR_ZONE z = ZorZoneMake(n);
  ZorZoneAddMeetOffset(z, m, 0);
  ZorZoneAddMeetOffset(z, m, 1);
  ZorZoneAddMeetOffset(z, m2, 1);
  // At verbosity 1 with indent 2, the print lists each meet once, followed by the offsets it holds
  // in the zone: E's offsets 0 and 1, then G's offset 1.
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorZoneDebug(z, 1, 2, fp); }),
    "  [ Zone 0 of Node " + std::to_string(ZorNodeSolnIndex(n)) +
      ": \"E\"d4+0+1, \"G\"d2+1 ]\n");
  // A negative indent gives the one-line form, with no spaces added and no newline.
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorZoneDebug(z, 1, -1, fp); }),
    "[Zone 0 of Node " + std::to_string(ZorNodeSolnIndex(n)) + "]");
  // Verbosity 0 prints nothing for a zone.
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorZoneDebug(z, 0, 2, fp); }),
    "");
  std::string meet3 =
    zor_test::Capture([&](FILE *fp) { ZorMeetDebug(m, 3, -1, fp); });
  // At verbosity 3 the meet print lists m's four offsets. The first two show z, which is zone 0 of
  // n, and the last two show no zone as _.
  EXPECT_NE(meet3.find(" 0:0:_:_"), std::string::npos) << meet3;
}

/*****************************************************************************/
/*                                                                           */
/*  Nodes                                                                    */
/*                                                                           */
/*****************************************************************************/

TEST_F(TreeTest, ParentsRefuseCyclesAndAssignedMeets)
{
  ZOR_NODE root = Root(), a = ZorNodeMake(soln), b = ZorNodeMake(soln);
  ZOR_MEET m;
  // A node as its own parent is refused with false rather than a fatal error.
  EXPECT_FALSE(ZorNodeAddParent(a, a));
  ASSERT_TRUE(ZorNodeAddParent(a, root));
  ASSERT_TRUE(ZorNodeAddParent(b, a));
  // b lies below root (root, then a, then b), so making b root's parent would close a cycle. The
  // check and the operation both return false.
  EXPECT_FALSE(ZorNodeAddParentCheck(root, b));
  EXPECT_FALSE(ZorNodeAddParent(root, b));
  // A second parent is a fatal error, not a refusal. The message names ZorNodeAddParentCheck, so
  // ZorNodeAddParent reports through its check.
  EXPECT_DEATH(ZorNodeAddParent(b, root),
    "ZOR error: ZorNodeAddParentCheck: child_node already has a parent");
  // Descendant includes the node itself, while proper descendant excludes it.
  EXPECT_TRUE(ZorNodeIsDescendant(b, root));
  EXPECT_TRUE(ZorNodeIsDescendant(b, b));
  EXPECT_FALSE(ZorNodeIsProperDescendant(b, b));
  EXPECT_DEATH(ZorNodeDeleteParent(root),
    "ZOR error: ZorNodeDeleteParentCheck: child_node has no parent");

  /* a child's meet may go only into its parent's meets */
  ZOR_NODE c = ChildWith(root, f.g, &m);
  ZOR_MEET other = ZorMeetMake(soln, 4, f.e);
  // m's node c has root as its parent, and other lies in no node, so moving m into other is
  // refused.
  EXPECT_FALSE(ZorMeetMoveCheck(m, other, 0));
  // Assigning a time goes through root's cycle meet, which the existing comment's rule allows.
  // While m stays assigned into root, c cannot leave root.
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[1]));
  EXPECT_FALSE(ZorNodeDeleteParent(c));
  ZOR_LAYER layer = ZorLayerMake(root);
  // c is put into a layer of root so that the later parent deletion can be seen to take c out of
  // that layer.
  ZorLayerAddChildNode(layer, c);
  ZorMeetUnAssign(m);
  // With m unassigned, the parent link can go. Deleting it also removes c from every layer of its
  // old parent.
  ASSERT_TRUE(ZorNodeDeleteParent(c));
  EXPECT_EQ(ZorNodeParent(c), (ZOR_NODE) NULL);
  EXPECT_EQ(ZorLayerChildNodeCount(layer), 0);
  EXPECT_EQ(ZorNodeParentLayerCount(c), 0);
  /* a meet of a node without parent cannot be assigned */
  EXPECT_FALSE(ZorMeetAssignTimeCheck(m, f.t[1]));
}

TEST_F(TreeTest, NodeMeetChecks)
{
  // m is assigned a time before it lies in any node. n gets root as parent before taking m, and
  // lone never gets a parent.
  ZOR_NODE root = Root(), n = ZorNodeMake(soln), lone = ZorNodeMake(soln);
  ZOR_MEET m = ZorMeetMake(soln, 2, f.g), h = ZorMeetMake(soln, 1, f.h);
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  // lone has no parent, so it cannot hold m, which is assigned into root's cycle meet.
  EXPECT_FALSE(ZorNodeAddMeetCheck(lone, m)); /* no parent */
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  // Now n's parent is root, and m's target lies in root, so the meet is accepted.
  EXPECT_TRUE(ZorNodeAddMeet(n, m)); /* target in parent */
  // A meet lying in a node cannot be added to a second one. This is fatal, not a refusal.
  EXPECT_DEATH(ZorNodeAddMeet(lone, m),
    "ZOR error: ZorNodeAddMeetCheck: meet already lies in a node");
  EXPECT_DEATH(ZorNodeDeleteMeet(lone, m),
    "ZOR error: ZorNodeDeleteMeetCheck: meet does not lie in node");
  /* a meet with a meet of a node below it cannot leave its node */
  ZOR_NODE below = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddParent(below, n));
  ASSERT_TRUE(ZorNodeAddMeet(below, h));
  // h, in the node below n, is assigned into m at offset 1. That assignment pins m to n and pins n
  // as a whole.
  ASSERT_TRUE(ZorMeetAssign(h, m, 1));
  EXPECT_FALSE(ZorNodeDeleteMeet(n, m));
  EXPECT_FALSE(ZorNodeDeleteCheck(n));
  EXPECT_FALSE(ZorNodeDelete(n));
  // Neither refusal changed anything: n still holds m and still has root as its parent.
  EXPECT_EQ(ZorNodeMeetCount(n), 1);
  EXPECT_EQ(ZorNodeParent(n), root);
}

TEST_F(TreeTest, MeetsAddTheirDurationToNodeAndLayers)
{
  ZOR_NODE root = Root(), n = ZorNodeMake(soln);
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  ZOR_LAYER l1 = ZorLayerMake(root), l2 = ZorLayerMake(root);
  // n belongs to two layers of root at once. Its meet's duration must then reach each layer
  // separately.
  ZorLayerAddChildNode(l1, n);
  ZorLayerAddChildNode(l2, n);
  ZOR_MEET m = ZorMeetMake(soln, 4, f.e);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  // Adding the duration-4 meet raises n and both layers to 4. Deleting it takes each layer back to
  // 0 and its meet count to 0.
  EXPECT_EQ(ZorNodeDuration(n), 4);
  EXPECT_EQ(ZorLayerDuration(l1), 4);
  EXPECT_EQ(ZorLayerDuration(l2), 4);
  EXPECT_EQ(ZorLayerMeetCount(l2), 1);
  ASSERT_TRUE(ZorNodeDeleteMeet(n, m));
  EXPECT_EQ(ZorLayerDuration(l1), 0);
  EXPECT_EQ(ZorLayerMeetCount(l1), 0);
}

TEST_F(TreeTest, DeletingANodeOrphansChildrenAndDeletesChildLayers)
{
  ZOR_NODE root = Root(), n = ZorNodeMake(soln);
  ZOR_MEET m1, m2;
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  // n gets two children, c1 and c2, and a child layer holding only c1. A back pointer is set on n
  // so that the undo can be checked to restore it.
  ZOR_NODE c1 = ChildWith(n, f.g, &m1), c2 = ChildWith(n, f.h, &m2);
  ZOR_LAYER layer = ZorLayerMake(n);
  ZorLayerAddChildNode(layer, c1);
  ZorNodeSetBack(n, (void *) this);
  int nodes = ZorSolnNodeCount(soln);
  ZOR_MARK mark = ZorMarkBegin(soln);
  // Deleting n orphans both children, removes the layer, and takes n out of root's children. It
  // also lowers the solution's node count by one.
  ASSERT_TRUE(ZorNodeDelete(n));
  EXPECT_EQ(ZorNodeParent(c1), (ZOR_NODE) NULL);
  EXPECT_EQ(ZorNodeParent(c2), (ZOR_NODE) NULL);
  EXPECT_EQ(ZorNodeParentLayerCount(c1), 0);
  EXPECT_EQ(ZorNodeChildCount(root), 0);
  EXPECT_EQ(ZorSolnNodeCount(soln), nodes - 1);
  // The undo brings all of this back: n's place under root, c1's parent, the same layer record
  // with c1 in it, and n's back pointer.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorSolnNodeCount(soln), nodes);
  EXPECT_EQ(ZorNodeParent(n), root);
  EXPECT_EQ(ZorNodeParent(c1), n);
  ASSERT_EQ(ZorNodeChildLayerCount(n), 1);
  EXPECT_EQ(ZorNodeChildLayer(n, 0), layer);
  EXPECT_TRUE(ZorLayerContains(layer, c1));
  EXPECT_EQ(ZorNodeBack(n), (void *) this);
}

TEST_F(TreeTest, SwapExchangesChildrenAndLayersAndUnassignsChildMeets)
{
  ZOR_NODE root = Root(), n1 = ZorNodeMake(soln), n2 = ZorNodeMake(soln);
  ZOR_MEET m1 = ZorMeetMake(soln, 4, f.e), m2 = ZorMeetMake(soln, 4, f.f);
  ZOR_MEET c;
  ASSERT_TRUE(ZorNodeAddParent(n1, root));
  ASSERT_TRUE(ZorNodeAddParent(n2, root));
  ASSERT_TRUE(ZorNodeAddMeet(n1, m1));
  ASSERT_TRUE(ZorNodeAddMeet(n2, m2));
  ZOR_NODE child = ChildWith(n1, f.g, &c);
  ZOR_LAYER layer = ZorLayerMake(n1);
  ZorLayerAddChildNode(layer, child);
  // c, in n1's child, is assigned into n1's meet m1 at offset 1.
  ASSERT_TRUE(ZorMeetAssign(c, m1, 1));
  ZOR_MARK mark = ZorMarkBegin(soln);
  // The swap moves n1's child and layer to n2. c's target m1 stays in n1, which is no longer its
  // node's parent, so c is unassigned.
  ZorNodeSwapChildNodesAndLayers(n1, n2);
  EXPECT_EQ(ZorMeetAsst(c), (ZOR_MEET) NULL);
  EXPECT_EQ(ZorNodeParent(child), n2);
  EXPECT_EQ(ZorNodeChildCount(n1), 0);
  ASSERT_EQ(ZorNodeChildLayerCount(n2), 1);
  EXPECT_EQ(ZorLayerParentNode(layer), n2);
  // Undoing the swap returns the child and layer to n1 and restores c's assignment to m1 at its
  // old offset.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorNodeParent(child), n1);
  EXPECT_EQ(ZorLayerParentNode(layer), n1);
  EXPECT_EQ(ZorMeetAsst(c), m1);
  EXPECT_DEATH(ZorNodeSwapChildNodesAndLayers(n1, n1),
    "ZOR error: ZorNodeSwapChildNodesAndLayers: node1 == node2");
  /* a node below the other would become its own ancestor */
  EXPECT_DEATH(ZorNodeSwapChildNodesAndLayers(root, n1),
    "ZOR error: ZorNodeSwapChildNodesAndLayers: one node lies below the "
    "other");
}

TEST_F(TreeTest, SimilarNeedsWholeEvents)
{
  ZOR_NODE n1 = ZorNodeMake(soln), n2 = ZorNodeMake(soln);
  ZOR_NODE e1 = ZorNodeMake(soln), e2 = ZorNodeMake(soln);
  ZOR_MEET a, b, p1, p2;
  // Two nodes with no meets count as similar.
  EXPECT_TRUE(ZorNodeSimilar(e1, e2)); /* no meets */
  ASSERT_TRUE(ZorNodeAddMeet(n1, ZorMeetMake(soln, 4, f.e)));
  ASSERT_TRUE(ZorNodeAddMeet(n2, ZorMeetMake(soln, 4, f.e)));
  EXPECT_TRUE(ZorNodeSimilar(n1, n2));
  /* meets covering part of their events */
  a = ZorMeetMake(soln, 4, f.e);
  b = ZorMeetMake(soln, 4, f.e);
  // Each duration-4 E meet is split at 2, and the first half goes into e1 or e2. Each node then
  // holds a duration-2 meet that covers only part of E, so the two count as not similar. A node
  // still counts as similar to itself.
  ASSERT_TRUE(ZorMeetSplit(a, 2, false, &a, &p1));
  ASSERT_TRUE(ZorMeetSplit(b, 2, false, &b, &p2));
  ASSERT_TRUE(ZorNodeAddMeet(e1, a));
  ASSERT_TRUE(ZorNodeAddMeet(e2, b));
  EXPECT_FALSE(ZorNodeSimilar(e1, e2));
  EXPECT_TRUE(ZorNodeSimilar(e1, e1));
}

TEST_F(TreeTest, RegularPairsMeetsAndArrangesThePrefix)
{
  ZOR_NODE n1 = ZorNodeMake(soln), n2 = ZorNodeMake(soln);
  ZOR_MEET g1 = ZorMeetMake(soln, 2, f.g), h1 = ZorMeetMake(soln, 1, f.h);
  ZOR_MEET e1 = ZorMeetMake(soln, 4, f.e);
  ZOR_MEET g2 = ZorMeetMake(soln, 2, f.g), h2 = ZorMeetMake(soln, 1, f.h);
  int count, i;
  // n1 holds e1 (4), h1 (1) and g1 (2), in that order. n2 holds g2 (2) and h2 (1).
  ASSERT_TRUE(ZorNodeAddMeet(n1, e1));
  ASSERT_TRUE(ZorNodeAddMeet(n1, h1));
  ASSERT_TRUE(ZorNodeAddMeet(n1, g1));
  ASSERT_TRUE(ZorNodeAddMeet(n2, g2));
  ASSERT_TRUE(ZorNodeAddMeet(n2, h2));
  // Only G with G and H with H pair up, so the count is 2. E has no partner in n2, so the nodes
  // are not regular. The paired meets are moved to the front of n1 in n2's order, G then H, which
  // leaves e1 at index 2.
  EXPECT_FALSE(ZorNodeRegular(n1, n2, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ZorMeetDuration(ZorNodeMeet(n1, 0)),
    ZorMeetDuration(ZorNodeMeet(n2, 0)));
  EXPECT_EQ(ZorMeetDuration(ZorNodeMeet(n1, 1)),
    ZorMeetDuration(ZorNodeMeet(n2, 1)));
  EXPECT_EQ(ZorNodeMeet(n1, 2), e1);
  // After the reordering, each meet's stored node index must match its new position in both nodes.
  for( i = 0; i < ZorNodeMeetCount(n1); i++ )
    EXPECT_EQ(ZorMeetNodeIndex(ZorNodeMeet(n1, i)), i);
  for( i = 0; i < ZorNodeMeetCount(n2); i++ )
    EXPECT_EQ(ZorMeetNodeIndex(ZorNodeMeet(n2, i)), i);
  /* an automatic domain never pairs */
  ASSERT_TRUE(ZorMeetSetAutoDomain(h2, true));
  EXPECT_FALSE(ZorNodeRegular(n1, n2, &count));
  EXPECT_EQ(count, 1);
  // The decreasing-duration sort puts n1 in the order e1 (4), g1 (2), h1 (1), and renumbers each
  // meet's node index.
  ZorNodeMeetSort(n1, &ZorMeetDecreasingDurationCmp);
  EXPECT_EQ(ZorNodeMeet(n1, 0), e1);
  EXPECT_EQ(ZorNodeMeet(n1, 2), h1);
  for( i = 0; i < ZorNodeMeetCount(n1); i++ )
    EXPECT_EQ(ZorMeetNodeIndex(ZorNodeMeet(n1, i)), i);
}

TEST_F(TreeTest, MeetSortByAssignmentPutsUnassignedLast)
{
  ZOR_NODE root = Root(), n = ZorNodeMake(soln);
  ZOR_MEET a = ZorMeetMake(soln, 1, f.h), b = ZorMeetMake(soln, 2, f.g);
  ZOR_MEET c = ZorMeetMake(soln, 4, f.e);
  ASSERT_TRUE(ZorNodeAddParent(n, root));
  ASSERT_TRUE(ZorNodeAddMeet(n, a));
  ASSERT_TRUE(ZorNodeAddMeet(n, b));
  ASSERT_TRUE(ZorNodeAddMeet(n, c));
  // c is at t[0] and b at t[4], while a stays unassigned. The sort gives c, then b, then a:
  // assigned meets by increasing assignment, then unassigned meets last.
  ASSERT_TRUE(ZorMeetAssignTime(c, f.t[0]));
  ASSERT_TRUE(ZorMeetAssignTime(b, f.t[4]));
  ZorNodeMeetSort(n, &ZorMeetIncreasingAsstCmp);
  EXPECT_EQ(ZorNodeMeet(n, 0), c);
  EXPECT_EQ(ZorNodeMeet(n, 1), b);
  EXPECT_EQ(ZorNodeMeet(n, 2), a);
}

TEST_F(TreeTest, IrregularityCountsDistinctParentZones)
{
  ZOR_NODE p = ZorNodeMake(soln), n = ZorNodeMake(soln);
  ZOR_MEET big = ZorMeetMake(soln, 4, f.e), m = ZorMeetMake(soln, 2, f.g);
  ASSERT_TRUE(ZorNodeAddMeet(p, big));
  ASSERT_TRUE(ZorNodeAddParent(n, p));
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ZOR_ZONE z1 = ZorZoneMake(p);
  // Zone z1 covers offsets 0 and 1 of big.
  ZorZoneAddMeetOffset(z1, big, 0);
  ZorZoneAddMeetOffset(z1, big, 1);
  // m has duration 2 at offset 1, so it covers big's offsets 1 and 2, which are z1 and none. With
  // only z1 in p this counts as 0.
  ASSERT_TRUE(ZorMeetAssign(m, big, 1));
  EXPECT_EQ(ZorNodeIrregularity(n), 0); /* one zone in the parent */
  ZOR_ZONE z2 = ZorZoneMake(p);
  // After z2 is added at offset 3, the same covered offsets 1 and 2 give irregularity 1. This
  // holds even though m's covered offsets themselves have not changed.
  ZorZoneAddMeetOffset(z2, big, 3);
  EXPECT_EQ(ZorNodeIrregularity(n), 1); /* z1 and no zone */
  ZorMeetUnAssign(m);
  EXPECT_EQ(ZorNodeIrregularity(n), 0); /* nothing assigned */
  // At offset 0, m covers offsets 0 and 1, both in z1, which gives 0.
  ASSERT_TRUE(ZorMeetAssign(m, big, 0));
  EXPECT_EQ(ZorNodeIrregularity(n), 0); /* z1 only */
  EXPECT_EQ(ZorNodeZoneCount(p), 2);
}

TEST_F(TreeTest, NodeDebug)
{
  ZOR_NODE root = Root();
  ZOR_MEET m, loose = ZorMeetMake(soln, 1, f.h);
  ZOR_NODE n = ChildWith(root, f.e, &m);
  // m is assigned into the cycle meet. loose, which lies in no node, is assigned into m at offset
  // 2 so that it appears among m's assigned meets in the verbose print.
  ASSERT_TRUE(ZorMeetAssignTime(m, f.t[0]));
  ASSERT_TRUE(ZorMeetAssign(loose, m, 2));
  std::string s = std::to_string(ZorNodeSolnIndex(n));
  // The short form names the node by its soln index followed by its first meet, E of duration 4,
  // with a newline at indent 0.
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorNodeDebug(n, 1, 0, fp); }),
    "Node_" + s + "_\"E\"d4\n");
  // root holds only the cycle meet, yet it prints as E d4. The cycle meet's named meet is m, as
  // the last line of this test checks.
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorNodeDebug(root, 1, -1, fp); }),
    "Node_" + std::to_string(ZorNodeSolnIndex(root)) + "_\"E\"d4");
  std::string v4 =
    zor_test::Capture([&](FILE *fp) { ZorNodeDebug(root, 4, 0, fp); });
  // At verbosity 4 the print shows the child node with its duration, H's meet indented under the
  // meet it is assigned to, and root's child count.
  EXPECT_NE(v4.find("[ Node " + s + " (duration 4):"), std::string::npos) << v4;
  EXPECT_NE(v4.find("    <- [ Meet \"H\""), std::string::npos) << v4;
  EXPECT_NE(v4.find("] (1 child)\n"), std::string::npos) << v4;
  EXPECT_EQ(ZorMeetNamedMeet(cycle), m);
}

/*****************************************************************************/
/*                                                                           */
/*  Layers                                                                   */
/*                                                                           */
/*****************************************************************************/

TEST_F(TreeTest, LayerChildNodesAndResources)
{
  ZOR_NODE root = Root();
  ZOR_MEET m1, m2;
  ZOR_NODE c1 = ChildWith(root, f.e, &m1), c2 = ChildWith(root, f.g, &m2);
  ZOR_LAYER layer = ZorLayerMake(root);
  ZorLayerAddChildNode(layer, c1);
  // Adding the same child twice is fatal. Deleting a node the layer does not hold is fatal too.
  EXPECT_DEATH(ZorLayerAddChildNode(layer, c1),
    "ZOR error: ZorLayerAddChildNode: child_node already in layer");
  EXPECT_DEATH(ZorLayerDeleteChildNode(layer, c2),
    "ZOR error: ZorLayerDeleteChildNode: layer does not contain n");
  // Adding a resource twice is silently kept as one, unlike adding a child twice.
  ZorLayerAddResource(layer, f.a);
  ZorLayerAddResource(layer, f.a);
  EXPECT_EQ(ZorLayerResourceCount(layer), 1);
  EXPECT_DEATH(ZorLayerDeleteResource(layer, f.b),
    "ZOR error: ZorLayerDeleteResource: layer does not contain r");
  ZorLayerDeleteResource(layer, f.a);
  EXPECT_EQ(ZorLayerResourceCount(layer), 0);
  // The layer's duration comes from its child nodes alone. Here that is c1's E meet of 4; c2 was
  // never added.
  EXPECT_EQ(ZorLayerDuration(layer), 4);
  EXPECT_EQ(ZorLayerSoln(layer), soln);
  // This is the first child layer of root, so its index among root's child layers is 0.
  EXPECT_EQ(ZorLayerParentNodeIndex(layer), 0);
}

TEST_F(TreeTest, MergeUnitesLayersAndUndoSeparatesThem)
{
  ZOR_NODE root = Root(), other = ZorNodeMake(soln);
  ZOR_MEET m1, m2, m3;
  ZOR_NODE c1 = ChildWith(root, f.e, &m1), c2 = ChildWith(root, f.g, &m2);
  ZOR_NODE c3 = ChildWith(root, f.h, &m3);
  ZOR_LAYER l1 = ZorLayerMake(root), l2 = ZorLayerMake(root), res = NULL;
  ZOR_LAYER lo = ZorLayerMake(other);
  // l1 holds c1 and c2 with resource A. l2 holds c2 and c3 with resources B and A. They share c2
  // and A, so the merge has to deduplicate both.
  ZorLayerAddChildNode(l1, c1);
  ZorLayerAddChildNode(l1, c2);
  ZorLayerAddResource(l1, f.a);
  ZorLayerAddChildNode(l2, c2);
  ZorLayerAddChildNode(l2, c3);
  ZorLayerAddResource(l2, f.b);
  ZorLayerAddResource(l2, f.a);
  ZorLayerSetBack(l2, (void *) this);
  // Merging a layer with itself is fatal, and so is merging layers that have different parents.
  EXPECT_DEATH(ZorLayerMerge(l1, l1, &res),
    "ZOR error: ZorLayerMerge: layer1 and layer2 are the same layer");
  EXPECT_DEATH(ZorLayerMerge(l1, lo, &res),
    "ZOR error: ZorLayerMerge: layer1 and layer2 have different parent "
    "nodes");
  ZOR_MARK mark = ZorMarkBegin(soln);
  // The merge keeps l1 and removes l2. l1 ends with c1, c2 and c3, with c2 only once, so its
  // duration is 4 + 2 + 1 = 7. Its resources are A, then B, since l2's A is already there.
  ZorLayerMerge(l1, l2, &res);
  EXPECT_EQ(res, l1);
  EXPECT_EQ(ZorNodeChildLayerCount(root), 1);
  EXPECT_EQ(ZorLayerChildNodeCount(l1), 3);
  EXPECT_EQ(ZorLayerDuration(l1), 7);
  ASSERT_EQ(ZorLayerResourceCount(l1), 2);
  EXPECT_EQ(ZorLayerResource(l1, 0), f.a);
  EXPECT_EQ(ZorLayerResource(l1, 1), f.b);
  // c2 drops from two parent layers to one when l2 goes.
  EXPECT_EQ(ZorNodeParentLayerCount(c2), 1);
  // The undo restores l2 with its two children, its two resources, its parent and its place as the
  // second child layer of root.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorNodeChildLayerCount(root), 2);
  EXPECT_EQ(ZorLayerChildNodeCount(l1), 2);
  EXPECT_EQ(ZorLayerChildNodeCount(l2), 2);
  EXPECT_EQ(ZorLayerParentNode(l2), root);
  EXPECT_EQ(ZorLayerResourceCount(l2), 2);
  EXPECT_TRUE(ZorLayerContains(l2, c3));
  EXPECT_EQ(ZorNodeParentLayerCount(c2), 2);
  /* the back pointer, cleared by the deletion, comes back */
  EXPECT_EQ(ZorLayerBack(l2), (void *) this);
  EXPECT_EQ(ZorLayerReferenceCount(l2), 1);
}

TEST_F(TreeTest, SetTestsAndRenumberedNodes)
{
  ZOR_NODE root = Root();
  ZOR_MEET m1, m2;
  ZOR_NODE first = ZorNodeMake(soln);
  // first is made before c1 and c2, so c2 is the last node in the solution's list when first is
  // deleted.
  ZOR_NODE c1 = ChildWith(root, f.e, &m1), c2 = ChildWith(root, f.g, &m2);
  ZOR_LAYER l1 = ZorLayerMake(root), l2 = ZorLayerMake(root);
  ZorLayerAddChildNode(l1, c1);
  ZorLayerAddChildNode(l2, c2);
  EXPECT_TRUE(ZorLayerDisjoint(l1, l2));
  // l2 now holds c2 and c1. l1, holding c1, is its proper subset, and l2 is not a subset of l1.
  ZorLayerAddChildNode(l2, c1);
  EXPECT_TRUE(ZorLayerSubset(l1, l2));
  EXPECT_FALSE(ZorLayerSubset(l2, l1));
  EXPECT_FALSE(ZorLayerEqual(l1, l2));
  /* deleting an earlier node moves the last node, c2, into its index */
  int old = ZorNodeSolnIndex(c2);
  ASSERT_TRUE(ZorNodeDelete(first));
  EXPECT_NE(ZorNodeSolnIndex(c2), old);
  // c2's soln index changed, yet each layer still reports c2 correctly, so layer membership
  // follows the node rather than its old index.
  EXPECT_TRUE(ZorLayerContains(l2, c2));
  EXPECT_FALSE(ZorLayerContains(l1, c2));
  ZorLayerDeleteChildNode(l2, c2);
  // With c2 gone from l2, both layers hold exactly c1 and compare equal.
  EXPECT_TRUE(ZorLayerEqual(l1, l2));
}

TEST_F(TreeTest, AlignPairsNodesPositionByPosition)
{
  ZOR_NODE root = Root();
  ZOR_MEET m1, m2, m3, m4;
  ZOR_NODE c1 = ChildWith(root, f.e, &m1), c2 = ChildWith(root, f.g, &m2);
  ZOR_NODE c3 = ChildWith(root, f.h, &m3), c4 = ChildWith(root, f.f, &m4);
  ZOR_LAYER l1 = ZorLayerMake(root), l2 = ZorLayerMake(root);
  ZOR_LAYER l3 = ZorLayerMake(root);
  int count, i;
  // l1 is filled in the order c3, c1, c2, and l2 in the order c2, c3, c1. Their contents are the
  // same but in different orders.
  ZorLayerAddChildNode(l1, c3);
  ZorLayerAddChildNode(l1, c1);
  ZorLayerAddChildNode(l1, c2);
  ZorLayerAddChildNode(l2, c2);
  ZorLayerAddChildNode(l2, c3);
  ZorLayerAddChildNode(l2, c1);
  // Same pairs all three nodes and reorders both layers to one common order. That order starts
  // with c1, whose E meet has duration 4.
  EXPECT_TRUE(ZorLayerSame(l1, l2, &count));
  EXPECT_EQ(count, 3);
  for( i = 0; i < 3; i++ )
    EXPECT_EQ(ZorLayerChildNode(l1, i), ZorLayerChildNode(l2, i));
  EXPECT_EQ(ZorLayerChildNode(l1, 0), c1); /* longest first */
  /* E and H find no partner among F and G; G pairs with G */
  ZorLayerAddChildNode(l3, c4);
  ZorLayerAddChildNode(l3, c2);
  // Only G pairs with G, so the count is 1. The paired node c2 is moved to the front of both l1
  // and l3.
  EXPECT_FALSE(ZorLayerSimilar(l1, l3, &count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ZorLayerChildNode(l1, 0), c2);
  EXPECT_EQ(ZorLayerChildNode(l3, 0), c2);
  // A layer compared with itself pairs every node: 3 of 3.
  EXPECT_TRUE(ZorLayerRegular(l1, l1, &count));
  EXPECT_EQ(count, 3);
}

TEST_F(TreeTest, LayerDebug)
{
  // root holds a meet G of duration 2 and has no parent. The layer made on it starts with no
  // children and resource A.
  ZOR_NODE root = ZorNodeMake(soln);
  ZOR_MEET small = ZorMeetMake(soln, 2, f.g), m;
  ASSERT_TRUE(ZorNodeAddMeet(root, small));
  ZOR_NODE c = ChildWith(root, f.e, &m);
  ZOR_LAYER layer = ZorLayerMake(root);
  ZorLayerAddResource(layer, f.a);
  // An empty layer prints zero nodes, duration and meet count, followed by its resources in
  // parentheses.
  EXPECT_EQ(
    zor_test::Capture([&](FILE *fp) { ZorLayerDebug(layer, 2, 0, fp); }),
    "[ Layer: 0 nodes, durn 0 meet 0 adur 0 (A) ]\n");
  // c's E meet has duration 4, more than the 2 of root's only meet. After c is added, the print
  // carries the [OVERSIZE] tag.
  ZorLayerAddChildNode(layer, c);
  std::string s =
    zor_test::Capture([&](FILE *fp) { ZorLayerDebug(layer, 2, 0, fp); });
  // rfind with a start position of 0 returns 0 only when s begins with the expected first two
  // lines, so this is a prefix check.
  EXPECT_EQ(s.rfind("[ Layer: 1 nodes, durn 4 meet 1 adur 0 [OVERSIZE] (A)\n"
                    "  parent:\n",
              0),
    0u)
    << s;
  EXPECT_NE(s.find("  child:\n"), std::string::npos) << s;
  // A negative indent gives the same header on one line, closed with ] and no newline.
  EXPECT_EQ(
    zor_test::Capture([&](FILE *fp) { ZorLayerDebug(layer, 2, -1, fp); }),
    "[ Layer: 1 nodes, durn 4 meet 1 adur 0 [OVERSIZE] (A) ]");
}

/*****************************************************************************/
/*                                                                           */
/*  Layers from resources and the timetable print                            */
/*                                                                           */
/*****************************************************************************/

TEST_F(TreeTest, ChildLayersFromResourcesCoverEveryChild)
{
  ZOR_NODE root = Root();
  ZOR_MEET me, mf, mg;
  ZOR_NODE ce = ChildWith(root, f.e, &me), cf = ChildWith(root, f.f, &mf);
  ZOR_NODE cg = ChildWith(root, f.g, &mg);
  // Three children give three layers: A's layer holding ce, B's layer holding cf, and a layer
  // without resources for cg. G has no preassigned resource, so every child still lands in some
  // layer.
  ZorNodeChildLayersMake(root);
  ASSERT_EQ(ZorNodeChildLayerCount(root), 3);
  ZOR_LAYER la = ZorNodeChildLayer(root, 0), lb = ZorNodeChildLayer(root, 1);
  ASSERT_EQ(ZorLayerResourceCount(la), 1);
  EXPECT_EQ(ZorLayerResource(la, 0), f.a);
  EXPECT_TRUE(ZorLayerContains(la, ce));
  EXPECT_EQ(ZorLayerResource(lb, 0), f.b);
  EXPECT_TRUE(ZorLayerContains(lb, cf));
  EXPECT_EQ(ZorLayerResourceCount(ZorNodeChildLayer(root, 2)), 0);
  EXPECT_TRUE(ZorLayerContains(ZorNodeChildLayer(root, 2), cg));
  // A NULL resource is fatal rather than making a layer without resources.
  EXPECT_DEATH(ZorLayerMakeFromResource(root, NULL),
    "ZOR error: ZorLayerMakeFromResource: r is NULL");
  /* making them again replaces them */
  ZorNodeChildLayersMake(root);
  EXPECT_EQ(ZorNodeChildLayerCount(root), 3);
}

TEST_F(TreeTest, PrintTimetableShowsEachLayerRow)
{
  ZOR_NODE root = ZorNodeMake(soln);
  ZOR_MEET big = ZorMeetMake(soln, 4, f.e), mg, mh;
  ASSERT_TRUE(ZorNodeAddMeet(root, big));
  ZOR_NODE cg = ChildWith(root, f.g, &mg), ch = ChildWith(root, f.h, &mh);
  // G's meet sits at offset 0, covering offsets 0 and 1 of big. H's meet sits at offset 3.
  ASSERT_TRUE(ZorMeetAssign(mg, big, 0));
  ASSERT_TRUE(ZorMeetAssign(mh, big, 3));
  std::string out =
    zor_test::Capture([&](FILE *fp) { ZorNodePrintTimetable(root, 8, 2, fp); });
  // With width 8, each column is a + followed by 7 characters. There is one label column and four
  // columns for big's offsets, and the line starts with the indent of 2.
  std::string heavy = "  +=======+=======+=======+=======+=======+\n";
  std::string light = "  +-------+-------+-------+-------+-------+\n";
  /* the label is cut to four characters; G's row merges its two empty
     units into one cell */
  EXPECT_EQ(out,
    heavy + "  | Node  | E                             |\n" + heavy +
      "  |       | G             |               |\n" + light +
      "  |       |                       | H     |\n" + heavy)
    << out;
  /* the layers made for the print are gone again */
  EXPECT_EQ(ZorNodeChildLayerCount(root), 0);
  (void) cg;
  (void) ch;
}

TEST_F(TreeTest, PrintTimetableHasNoWidthLimit)
{
  ZOR_NODE root = ZorNodeMake(soln);
  ZOR_MEET big = ZorMeetMake(soln, 4, f.e);
  ASSERT_TRUE(ZorNodeAddMeet(root, big));
  /* a cell of span 4 and width 60 is 240 characters wide */
  std::string out = zor_test::Capture(
    [&](FILE *fp) { ZorNodePrintTimetable(root, 60, 0, fp); });
  // With indent 0, a rule line is five columns of 60 characters plus a closing +, so its newline
  // falls at index 301.
  size_t first = out.find('\n');
  EXPECT_EQ(first, (size_t) (5 * 60 + 1));
  // E's cell spans 4 columns: 4 * 60 - 1 = 239 characters between the bars. That is " E" followed
  // by 237 spaces.
  EXPECT_NE(out.find("| E" + std::string(240 - 3, ' ') + "|\n"),
    std::string::npos);
}

/*****************************************************************************/
/*                                                                           */
/*  Copying and deleting solutions with a tree                               */
/*                                                                           */
/*****************************************************************************/

/* A tree of every kind of record: root with the cycle meet and a zone,
   children with meets assigned below the root, child layers with
   resources, and zones with positions. */
class TreeCopyTest : public TreeTest {
protected:
  // Builds a tree with every kind of record. ce and cf hang under root, and a G node hangs under
  // ce with its meet assigned into me at offset 2. root gets child layers made from resources, a
  // zone at two cycle offsets, and ce a zone at one offset. Evenness monitoring is then switched
  // on, so copies must carry it too.
  void BuildTreeAndEvenness()
  {
    ZOR_MEET me, mf, mg;
    root = Root();
    ZOR_NODE ce = ChildWith(root, f.e, &me), cf = ChildWith(root, f.f, &mf);
    ChildWith(ce, f.g, &mg);
    ASSERT_TRUE(ZorMeetAssignTime(me, f.t[0]));
    ASSERT_TRUE(ZorMeetAssignTime(mf, f.t[2]));
    ASSERT_TRUE(ZorMeetAssign(mg, me, 2));
    ZorNodeChildLayersMake(root);
    ZOR_ZONE z = ZorZoneMake(root);
    ZorZoneAddMeetOffset(z, cycle, 1);
    ZorZoneAddMeetOffset(z, cycle, 3);
    ZOR_ZONE zc = ZorZoneMake(ce);
    ZorZoneAddMeetOffset(zc, me, 2);
    ZorSolnEvennessBegin(soln);
    ZorSolnAttachAllEvennessMonitors(soln);
    (void) cf;
  }
  // Set by BuildTreeAndEvenness and used by the tests to find the matching root in a copy through
  // its soln index.
  ZOR_NODE root = NULL;
};

/* The tree of soln and of its copy agree, node by node (by index). */
void ExpectSameTree(ZOR_SOLN soln, ZOR_SOLN copy)
{
  int i, j, k;
  ASSERT_EQ(ZorSolnNodeCount(copy), ZorSolnNodeCount(soln));
  for( i = 0; i < ZorSolnNodeCount(soln); i++ )
  {
    ZOR_NODE n = ZorSolnNode(soln, i), c = ZorSolnNode(copy, i);
    // The same index must hold a different record, so the copy cannot share node records with the
    // source.
    ASSERT_NE(n, c);
    EXPECT_EQ(ZorNodeSoln(c), copy);
    EXPECT_EQ(ZorNodeSolnIndex(c), i);
    EXPECT_EQ(ZorNodeDuration(c), ZorNodeDuration(n));
    // Parents are compared by soln index, with -1 standing for no parent on both sides.
    EXPECT_EQ(ZorNodeParent(n) == NULL ? -1 :
                                         ZorNodeSolnIndex(ZorNodeParent(n)),
      ZorNodeParent(c) == NULL ? -1 : ZorNodeSolnIndex(ZorNodeParent(c)));
    ASSERT_EQ(ZorNodeMeetCount(c), ZorNodeMeetCount(n));
    for( j = 0; j < ZorNodeMeetCount(n); j++ )
    {
      EXPECT_EQ(ZorMeetSolnIndex(ZorNodeMeet(c, j)),
        ZorMeetSolnIndex(ZorNodeMeet(n, j)));
      EXPECT_EQ(ZorMeetNode(ZorNodeMeet(c, j)), c);
    }
    ASSERT_EQ(ZorNodeZoneCount(c), ZorNodeZoneCount(n));
    for( j = 0; j < ZorNodeZoneCount(n); j++ )
    {
      ZOR_ZONE zn = ZorNodeZone(n, j), zc = ZorNodeZone(c, j);
      ASSERT_EQ(ZorZoneMeetOffsetCount(zc), ZorZoneMeetOffsetCount(zn));
      EXPECT_EQ(ZorZoneNode(zc), c);
      for( k = 0; k < ZorZoneMeetOffsetCount(zn); k++ )
      {
        ZOR_MEET mn, mc;
        int on, oc;
        ZorZoneMeetOffset(zn, k, &mn, &on);
        ZorZoneMeetOffset(zc, k, &mc, &oc);
        EXPECT_EQ(ZorMeetSolnIndex(mc), ZorMeetSolnIndex(mn));
        EXPECT_EQ(ZorMeetSoln(mc), copy);
        EXPECT_EQ(oc, on);
        // Each copied zone position must lead back to the copied zone, not only list the same meet
        // and offset.
        EXPECT_EQ(ZorMeetOffsetZone(mc, oc), zc);
      }
    }
    ASSERT_EQ(ZorNodeChildLayerCount(c), ZorNodeChildLayerCount(n));
    for( j = 0; j < ZorNodeChildLayerCount(n); j++ )
    {
      ZOR_LAYER ln = ZorNodeChildLayer(n, j), lc = ZorNodeChildLayer(c, j);
      EXPECT_NE(ln, lc);
      EXPECT_EQ(ZorLayerParentNode(lc), c);
      ASSERT_EQ(ZorLayerChildNodeCount(lc), ZorLayerChildNodeCount(ln));
      for( k = 0; k < ZorLayerChildNodeCount(ln); k++ )
      {
        EXPECT_EQ(ZorNodeSolnIndex(ZorLayerChildNode(lc, k)),
          ZorNodeSolnIndex(ZorLayerChildNode(ln, k)));
        EXPECT_TRUE(ZorLayerContains(lc, ZorLayerChildNode(lc, k)));
      }
      ASSERT_EQ(ZorLayerResourceCount(lc), ZorLayerResourceCount(ln));
      // Resources are expected to be the same records in both solutions, so they are compared by
      // pointer, unlike nodes, meets and layers.
      for( k = 0; k < ZorLayerResourceCount(ln); k++ )
        EXPECT_EQ(ZorLayerResource(lc, k), ZorLayerResource(ln, k));
      EXPECT_EQ(ZorLayerDuration(lc), ZorLayerDuration(ln));
      EXPECT_EQ(ZorLayerMeetCount(lc), ZorLayerMeetCount(ln));
    }
  }
}

TEST_F(TreeCopyTest, CopyHasTheSameTreeAndChangesIndependently)
{
  BuildTreeAndEvenness();
  // The copy must have the same tree and the same cost. Deleting the copy root's layers and zones
  // then has to leave the source root's records untouched.
  ZOR_SOLN copy = ZorSolnCopy(soln);
  ExpectSameTree(soln, copy);
  EXPECT_EQ(ZorSolnCost(copy), ZorSolnCost(soln));
  ZOR_NODE croot = ZorSolnNode(copy, ZorNodeSolnIndex(root));
  ZorNodeChildLayersDelete(croot);
  ZorNodeDeleteZones(croot);
  EXPECT_EQ(ZorNodeChildLayerCount(croot), 0);
  EXPECT_GT(ZorNodeChildLayerCount(root), 0);
  EXPECT_EQ(ZorNodeZoneCount(root), 1);
  ZorSolnDelete(copy);
}

TEST_F(TreeCopyTest, SecondCopyOutlivesSourceAndFirstCopy)
{
  BuildTreeAndEvenness();
  int root_index = ZorNodeSolnIndex(root);
  zor_cost cost = ZorSolnCost(soln);
  // Two copies of one source. After the source and the first copy are deleted, the second copy
  // must still print its tree and keep the source's cost.
  ZOR_SOLN copy1 = ZorSolnCopy(soln);
  ZOR_SOLN copy2 = ZorSolnCopy(soln);
  ExpectSameTree(soln, copy2);
  /* the second copy has layers of its own, not the first copy's */
  ZOR_NODE r1 = ZorSolnNode(copy1, root_index);
  ZOR_NODE r2 = ZorSolnNode(copy2, root_index);
  ASSERT_GT(ZorNodeChildLayerCount(r2), 0);
  // The two copies' first child layers of root are different records, and the second copy's layer
  // has that copy's root as its parent.
  EXPECT_NE(ZorNodeChildLayer(r1, 0), ZorNodeChildLayer(r2, 0));
  EXPECT_EQ(ZorLayerParentNode(ZorNodeChildLayer(r2, 0)), r2);
  ZorSolnDelete(soln);
  // soln is set to NULL after its deletion so that nothing later reaches the deleted solution
  // through it.
  soln = NULL;
  ZorSolnDelete(copy1);
  std::string out =
    zor_test::Capture([&](FILE *fp) { ZorNodeDebug(r2, 4, 0, fp); });
  EXPECT_NE(out.find("[ Node"), std::string::npos);
  EXPECT_EQ(ZorSolnCost(copy2), cost);
  ZorSolnDelete(copy2);
}

TEST_F(TreeCopyTest, DeleteAndPlaceholderWithOpenMarksAndRecycledRecords)
{
  BuildTreeAndEvenness();
  /* records deleted before a mark (recycled), and under open marks (held
     by the paths) */
  ZOR_NODE spare = ZorNodeMake(soln);
  ZorLayerMake(spare);
  ZorZoneMake(spare);
  ASSERT_TRUE(ZorNodeDelete(spare));
  ZorMarkBegin(soln);
  ZOR_NODE held = ZorNodeMake(soln);
  ZorLayerMake(root);
  ZorZoneMake(held);
  ZorMarkBegin(soln);
  ASSERT_TRUE(ZorNodeDelete(held));
  ZorNodeChildLayersDelete(root);
  ZOR_SOLN copy = ZorSolnCopy(soln);
  zor_cost cost = ZorSolnCost(copy);
  // On the copy, a node is deleted under a fresh mark before the copy is reduced to a placeholder.
  // The cost is expected to stay what it was when the copy was made.
  ZorMarkBegin(copy);
  ZorNodeDelete(ZorSolnNode(copy, ZorSolnNodeCount(copy) - 1));
  ZorSolnReduceToPlaceholder(copy);
  EXPECT_EQ(ZorSolnCost(copy), cost);
  ZorSolnDelete(copy);
}

/*****************************************************************************/
/*                                                                           */
/*  Randomised undo and redo of tree operations                              */
/*                                                                           */
/*****************************************************************************/

struct NodeState {
  ZOR_NODE parent;
  void *back;
  int duration;
  std::set<ZOR_LAYER> parent_layers, child_layers;
  std::set<ZOR_NODE> children;
  std::set<ZOR_MEET> meets;
  std::set<ZOR_ZONE> zones;
  bool operator==(const NodeState &o) const
  {
    return parent == o.parent && back == o.back && duration == o.duration &&
      parent_layers == o.parent_layers && child_layers == o.child_layers &&
      children == o.children && meets == o.meets && zones == o.zones;
  }
};

struct LayerState {
  ZOR_NODE parent;
  void *back;
  int duration, meet_count;
  std::set<ZOR_NODE> children;
  std::set<ZOR_RESOURCE> resources;
  bool operator==(const LayerState &o) const
  {
    return parent == o.parent && back == o.back && duration == o.duration &&
      meet_count == o.meet_count && children == o.children &&
      resources == o.resources;
  }
};

struct ZoneState {
  ZOR_NODE node;
  void *back;
  std::set<std::pair<ZOR_MEET, int>> positions;
  bool operator==(const ZoneState &o) const
  {
    return node == o.node && back == o.back && positions == o.positions;
  }
};

// zones is a vector indexed by offset, so here, unlike in the set-based states, the order of the
// zone slots matters.
struct MeetState {
  ZOR_NODE node;
  ZOR_MEET target;
  int offset, duration;
  std::vector<ZOR_ZONE> zones;
  bool operator==(const MeetState &o) const
  {
    return node == o.node && target == o.target && offset == o.offset &&
      duration == o.duration && zones == o.zones;
  }
};

// The maps are keyed by record pointers, so two snapshots compare equal only when undo or redo
// brings back the very same records, not merely equal copies.
struct TreeSnapshot {
  std::map<ZOR_NODE, NodeState> nodes;
  std::map<ZOR_LAYER, LayerState> layers;
  std::map<ZOR_ZONE, ZoneState> zones;
  std::map<ZOR_MEET, MeetState> meets;
  bool operator==(const TreeSnapshot &o) const
  {
    return nodes == o.nodes && layers == o.layers && zones == o.zones &&
      meets == o.meets;
  }

  // Layers and zones are reached only through the child layers and zones of nodes that are in the
  // solution. A meet's state covers every meet in the solution, including those in no node.
  static TreeSnapshot Capture(ZOR_SOLN soln)
  {
    TreeSnapshot st;
    int i, j;
    for( i = 0; i < ZorSolnNodeCount(soln); i++ )
    {
      ZOR_NODE n = ZorSolnNode(soln, i);
      NodeState &ns = st.nodes[n];
      ns.parent = ZorNodeParent(n);
      ns.back = ZorNodeBack(n);
      ns.duration = ZorNodeDuration(n);
      for( j = 0; j < ZorNodeParentLayerCount(n); j++ )
        ns.parent_layers.insert(ZorNodeParentLayer(n, j));
      for( j = 0; j < ZorNodeChildCount(n); j++ )
        ns.children.insert(ZorNodeChild(n, j));
      for( j = 0; j < ZorNodeMeetCount(n); j++ )
        ns.meets.insert(ZorNodeMeet(n, j));
      for( j = 0; j < ZorNodeZoneCount(n); j++ )
      {
        ZOR_ZONE z = ZorNodeZone(n, j);
        ns.zones.insert(z);
        ZoneState &zs = st.zones[z];
        zs.node = ZorZoneNode(z);
        zs.back = ZorZoneBack(z);
        for( int k = 0; k < ZorZoneMeetOffsetCount(z); k++ )
        {
          ZOR_MEET m;
          int o;
          ZorZoneMeetOffset(z, k, &m, &o);
          zs.positions.insert(std::make_pair(m, o));
        }
      }
      for( j = 0; j < ZorNodeChildLayerCount(n); j++ )
      {
        ZOR_LAYER l = ZorNodeChildLayer(n, j);
        ns.child_layers.insert(l);
        LayerState &ls = st.layers[l];
        ls.parent = ZorLayerParentNode(l);
        ls.back = ZorLayerBack(l);
        ls.duration = ZorLayerDuration(l);
        ls.meet_count = ZorLayerMeetCount(l);
        for( int k = 0; k < ZorLayerChildNodeCount(l); k++ )
          ls.children.insert(ZorLayerChildNode(l, k));
        for( int k = 0; k < ZorLayerResourceCount(l); k++ )
          ls.resources.insert(ZorLayerResource(l, k));
      }
    }
    for( i = 0; i < ZorSolnMeetCount(soln); i++ )
    {
      ZOR_MEET m = ZorSolnMeet(soln, i);
      MeetState &ms = st.meets[m];
      ms.node = ZorMeetNode(m);
      ms.target = ZorMeetAsst(m);
      ms.offset = ZorMeetAsstOffset(m);
      ms.duration = ZorMeetDuration(m);
      for( j = 0; j < ZorMeetDuration(m); j++ )
        ms.zones.push_back(ZorMeetOffsetZone(m, j));
    }
    return st;
  }

  // Returns the first kind of difference found, in a fixed order: node count, then nodes, layers,
  // zones, and meets last. The final return assumes the two snapshots are already known to differ.
  static std::string Diff(const TreeSnapshot &a, const TreeSnapshot &b)
  {
    if( a.nodes.size() != b.nodes.size() )
      return "node count " + std::to_string(a.nodes.size()) + " vs " +
        std::to_string(b.nodes.size());
    if( !(a.nodes == b.nodes) )
      return "some node differs";
    if( !(a.layers == b.layers) )
      return "layers differ (" + std::to_string(a.layers.size()) + " vs " +
        std::to_string(b.layers.size()) + ")";
    if( !(a.zones == b.zones) )
      return "zones differ";
    return "meets differ";
  }
};

/* The tree's invariants, checked after every step. */
void CheckTreeInvariants(ZOR_SOLN soln)
{
  int i, j, k, durn, meets;
  for( i = 0; i < ZorSolnNodeCount(soln); i++ )
  {
    ZOR_NODE n = ZorSolnNode(soln, i);
    ASSERT_EQ(ZorNodeSolnIndex(n), i);
    // Every node still in the solution must hold at least one reference.
    ASSERT_GT(ZorNodeReferenceCount(n), 0);
    durn = 0;
    for( j = 0; j < ZorNodeMeetCount(n); j++ )
    {
      ZOR_MEET m = ZorNodeMeet(n, j);
      ASSERT_EQ(ZorMeetNode(m), n);
      ASSERT_EQ(ZorMeetNodeIndex(m), j);
      durn += ZorMeetDuration(m);
      // An assigned meet's target must lie in the parent of the meet's node, the same rule the
      // node tests enforce through their checks.
      if( ZorMeetAsst(m) != NULL )
      {
        ASSERT_EQ(ZorMeetNode(ZorMeetAsst(m)), ZorNodeParent(n));
      }
    }
    // A node's duration is the sum of its meets' durations, and the same holds for split halves.
    ASSERT_EQ(ZorNodeDuration(n), durn);
    for( j = 0; j < ZorNodeChildCount(n); j++ )
      ASSERT_EQ(ZorNodeParent(ZorNodeChild(n, j)), n);
    for( j = 0; j < ZorNodeParentLayerCount(n); j++ )
    {
      ZOR_LAYER l = ZorNodeParentLayer(n, j);
      ASSERT_TRUE(ZorLayerContains(l, n));
      ASSERT_EQ(ZorLayerParentNode(l), ZorNodeParent(n));
    }
    for( j = 0; j < ZorNodeZoneCount(n); j++ )
    {
      ZOR_ZONE z = ZorNodeZone(n, j);
      ASSERT_EQ(ZorZoneNode(z), n);
      ASSERT_EQ(ZorZoneNodeIndex(z), j);
      // Each zone position must point to a meet in the same node, whose slot at that offset names
      // this zone.
      for( k = 0; k < ZorZoneMeetOffsetCount(z); k++ )
      {
        ZOR_MEET m;
        int o;
        ZorZoneMeetOffset(z, k, &m, &o);
        ASSERT_EQ(ZorMeetNode(m), n);
        ASSERT_EQ(ZorMeetOffsetZone(m, o), z);
      }
    }
    for( j = 0; j < ZorNodeChildLayerCount(n); j++ )
    {
      ZOR_LAYER l = ZorNodeChildLayer(n, j);
      ASSERT_EQ(ZorLayerParentNode(l), n);
      ASSERT_EQ(ZorLayerParentNodeIndex(l), j);
      durn = meets = 0;
      // A layer's duration and meet count are the sums over its child nodes, counting each child's
      // meet count and duration once.
      for( k = 0; k < ZorLayerChildNodeCount(l); k++ )
      {
        ZOR_NODE c = ZorLayerChildNode(l, k);
        ASSERT_TRUE(ZorLayerContains(l, c));
        durn += ZorNodeDuration(c);
        meets += ZorNodeMeetCount(c);
      }
      ASSERT_EQ(ZorLayerDuration(l), durn);
      ASSERT_EQ(ZorLayerMeetCount(l), meets);
    }
  }
  for( i = 0; i < ZorSolnMeetCount(soln); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(soln, i);
    // A meet in no node must report node index -1.
    if( ZorMeetNode(m) == NULL )
    {
      ASSERT_EQ(ZorMeetNodeIndex(m), -1);
    }
    for( j = 0; j < ZorMeetDuration(m); j++ )
    {
      ZOR_ZONE z = ZorMeetOffsetZone(m, j);
      if( z != NULL )
      {
        ASSERT_EQ(ZorZoneNode(z), ZorMeetNode(m));
        int found = 0;
        for( k = 0; k < ZorZoneMeetOffsetCount(z); k++ )
        {
          ZOR_MEET pm;
          int po;
          ZorZoneMeetOffset(z, k, &pm, &po);
          // found counts how often (m, j) appears among z's positions. It must be exactly 1: never
          // missing and never listed twice.
          found += pm == m && po == j;
        }
        ASSERT_EQ(found, 1);
      }
    }
  }
}

// Drives random steps under the UndoDriver. It checks the tree's invariants after each step and
// counts, in done, each kind of operation that succeeded. Snapshots of type TreeSnapshot are what
// the driver compares across undo and redo.
class TreeRun : public zor_test::UndoDriver<TreeSnapshot> {
public:
  TreeRun(ZOR_SOLN soln, unsigned seed, ZOR_NODE root)
    : UndoDriver(soln, seed),
      root_(root)
  {}

  std::map<std::string, int> done;

private:
  ZOR_NODE root_;

  /* Now and then a copy must hold the same tree (apart from the random
     choices, so that the run's course stays as it was). */
  int checks_ = 0;
  // Every 250th check also copies the solution and compares the copy's tree with the source's. The
  // copy is skipped once a fatal failure has been recorded, since the tree may then be
  // inconsistent.
  void CheckStep() override
  {
    CheckTreeInvariants(soln_);
    if( ++checks_ % 250 == 0 && !::testing::Test::HasFatalFailure() )
    {
      ZOR_SOLN copy = ZorSolnCopy(soln_);
      ExpectSameTree(soln_, copy);
      ZorSolnDelete(copy);
    }
  }

  // Pick needs a count of at least 1. root_ is never deleted by NodeStep, so the solution always
  // has a node to pick.
  ZOR_NODE AnyNode()
  {
    return ZorSolnNode(soln_, Pick(ZorSolnNodeCount(soln_)));
  }

  /* Some layer of some node, or NULL. */
  ZOR_LAYER AnyLayer()
  {
    ZOR_NODE n = AnyNode();
    if( ZorNodeChildLayerCount(n) == 0 )
      return NULL;
    // A layer is chosen by first picking a node. Layers of nodes that have fewer layers are
    // therefore picked more often.
    return ZorNodeChildLayer(n, Pick(ZorNodeChildLayerCount(n)));
  }

  /* A meet that is not a cycle meet. */
  ZOR_MEET AnyEventMeet()
  {
    ZOR_MEET m = AnyMeet();
    // Cycle meets are never returned, so no step adds, deletes, moves, splits or merges them.
    return ZorMeetIsCycleMeet(m) ? NULL : m;
  }

  void Count(const char *what) { done[what]++; }

  void NodeStep()
  {
    // n and p are picked independently and may be the same node. The checks are left to refuse the
    // bad pairs.
    ZOR_NODE n = AnyNode(), p = AnyNode();
    ZOR_MEET m;
    bool check;
    switch( Pick(8) )
    {
      case 0:
        // The node count is capped at 40 so that node making does not outrun deletion.
        if( ZorSolnNodeCount(soln_) < 40 )
        {
          ZorNodeMake(soln_);
          Count("node make");
        }
        break;
      case 1:
        // Deletion is tried on one in three picks and never on root_. Whatever the check says, the
        // operation must return the same answer, here and in every other case that pairs a check
        // with its operation.
        if( n != root_ && Pick(3) == 0 )
        {
          check = ZorNodeDeleteCheck(n);
          ASSERT_EQ(ZorNodeDelete(n), check);
          if( check )
            Count("node delete");
        }
        break;
      case 2:
        // Only parentless non-root nodes get a parent. p may be n itself or one of its
        // descendants, which the check refuses.
        if( ZorNodeParent(n) == NULL && n != root_ )
        {
          check = ZorNodeAddParentCheck(n, p);
          ASSERT_EQ(ZorNodeAddParent(n, p), check);
          if( check )
            Count("add parent");
        }
        break;
      case 3:
        if( ZorNodeParent(n) != NULL )
        {
          check = ZorNodeDeleteParentCheck(n);
          ASSERT_EQ(ZorNodeDeleteParent(n), check);
          if( check )
            Count("delete parent");
        }
        break;
      case 4:
        m = AnyEventMeet();
        if( m != NULL && ZorMeetNode(m) == NULL )
        {
          // n is any node, with or without a parent, so the check may refuse the add.
          check = ZorNodeAddMeetCheck(n, m);
          ASSERT_EQ(ZorNodeAddMeet(n, m), check);
          if( check )
            Count("add meet");
        }
        break;
      case 5:
        m = AnyEventMeet();
        if( m != NULL && ZorMeetNode(m) != NULL )
        {
          check = ZorNodeDeleteMeetCheck(ZorMeetNode(m), m);
          ASSERT_EQ(ZorNodeDeleteMeet(ZorMeetNode(m), m), check);
          if( check )
            Count("delete meet");
        }
        break;
      case 6:
        // Swapping a node with itself, or with a node above or below it, is fatal rather than
        // refused, so only unrelated pairs are swapped.
        if( n != p && !ZorNodeIsDescendant(n, p) && !ZorNodeIsDescendant(p, n) )
        {
          ZorNodeSwapChildNodesAndLayers(n, p);
          Count("swap");
        }
        break;
      default:
        // The back pointer is flipped between NULL and this, so snapshots see changes to the back
        // pointer as well.
        ZorNodeSetBack(n, Pick(2) == 0 ? NULL : (void *) this);
        break;
    }
  }

  void LayerStep()
  {
    ZOR_LAYER l = AnyLayer(), l2, res;
    ZOR_NODE n, c;
    int i;
    switch( Pick(8) )
    {
      case 0:
        n = AnyNode();
        // New layers are made only on nodes that have children, so case 3 can later fill them.
        if( ZorNodeChildCount(n) > 0 )
        {
          ZorLayerMake(n);
          Count("layer make");
        }
        break;
      case 1:
        if( l != NULL && Pick(2) == 0 )
        {
          ZorLayerDelete(l);
          Count("layer delete");
        }
        break;
      case 2:
        if( l != NULL )
        {
          n = ZorLayerParentNode(l);
          l2 = ZorNodeChildLayer(n, Pick(ZorNodeChildLayerCount(n)));
          // Merging a layer with itself is fatal, so a merge is done only when the layer picked
          // from the same parent is a different one.
          if( l2 != l )
          {
            ZorLayerMerge(l, l2, &res);
            Count("layer merge");
          }
        }
        break;
      case 3:
        if( l != NULL )
        {
          n = ZorLayerParentNode(l);
          if( ZorNodeChildCount(n) > 0 )
          {
            c = ZorNodeChild(n, Pick(ZorNodeChildCount(n)));
            // Adding a child twice is fatal, so only a child of the layer's parent that is missing
            // from the layer is added.
            if( !ZorLayerContains(l, c) )
            {
              ZorLayerAddChildNode(l, c);
              Count("layer add child");
            }
          }
        }
        break;
      case 4:
        if( l != NULL && ZorLayerChildNodeCount(l) > 0 )
        {
          ZorLayerDeleteChildNode(l,
            ZorLayerChildNode(l, Pick(ZorLayerChildNodeCount(l))));
          Count("layer delete child");
        }
        break;
      case 5:
        if( l != NULL )
        {
          // Any resource of the instance may be added. A duplicate is absorbed, as
          // LayerChildNodesAndResources shows.
          ZorLayerAddResource(l,
            ZorInstanceResource(ins_, Pick(ZorInstanceResourceCount(ins_))));
          Count("layer add resource");
        }
        break;
      case 6:
        if( l != NULL && ZorLayerResourceCount(l) > 0 )
        {
          i = Pick(ZorLayerResourceCount(l));
          ZorLayerDeleteResource(l, ZorLayerResource(l, i));
          Count("layer delete resource");
        }
        break;
      default:
        if( l != NULL )
          ZorLayerSetBack(l, Pick(2) == 0 ? NULL : (void *) this);
        break;
    }
  }

  void ZoneStep()
  {
    ZOR_NODE n = AnyNode();
    ZOR_ZONE z;
    ZOR_MEET m;
    int o;
    // z is picked before the operation is chosen, so case 0 can still make a new zone on a node
    // that has none.
    z = ZorNodeZoneCount(n) > 0 ? ZorNodeZone(n, Pick(ZorNodeZoneCount(n))) :
                                  NULL;
    switch( Pick(5) )
    {
      case 0:
        // Each node is held to at most 4 zones.
        if( ZorNodeZoneCount(n) < 4 )
        {
          ZorZoneMake(n);
          Count("zone make");
        }
        break;
      case 1:
        if( z != NULL && Pick(2) == 0 )
        {
          ZorZoneDelete(z);
          Count("zone delete");
        }
        break;
      case 2:
      case 3:
        if( z != NULL && ZorNodeMeetCount(n) > 0 )
        {
          m = ZorNodeMeet(n, Pick(ZorNodeMeetCount(n)));
          o = Pick(ZorMeetDuration(m));
          // Toggles one slot. A free offset is given to z, while an occupied one is released from
          // whichever zone holds it, which may not be z.
          if( ZorMeetOffsetZone(m, o) == NULL )
          {
            ZorZoneAddMeetOffset(z, m, o);
            Count("zone add position");
          }
          else
          {
            ZorZoneDeleteMeetOffset(ZorMeetOffsetZone(m, o), m, o);
            Count("zone delete position");
          }
        }
        break;
      default:
        if( z != NULL )
          ZorZoneSetBack(z, Pick(2) == 0 ? NULL : (void *) this);
        break;
    }
  }

  void MeetStep()
  {
    ZOR_MEET m = AnyEventMeet(), target, m1, m2;
    ZOR_EVENT e;
    bool check;
    int i, d, o;
    if( m == NULL )
      return;
    switch( Pick(5) )
    {
      case 0:
      {
        ZOR_TIME t = AnyTime();
        check = ZorMeetMoveTimeCheck(m, t);
        ASSERT_EQ(ZorMeetMoveTime(m, t), check);
        if( check )
          Count("meet move time");
        break;
      }
      case 1:
        /* into a meet of the parent node, when there is one */
        if( ZorMeetNode(m) != NULL && ZorNodeParent(ZorMeetNode(m)) != NULL &&
          ZorNodeMeetCount(ZorNodeParent(ZorMeetNode(m))) > 0 )
        {
          ZOR_NODE p = ZorNodeParent(ZorMeetNode(m));
          target = ZorNodeMeet(p, Pick(ZorNodeMeetCount(p)));
          // The offset keeps m inside its target. For example, a target of 4 and m of 2 gives
          // Pick(3), so offsets 0 to 2. When m is longer than the target, offset 0 is tried and
          // the check decides.
          o = ZorMeetDuration(target) >= ZorMeetDuration(m) ?
            Pick(ZorMeetDuration(target) - ZorMeetDuration(m) + 1) :
            0;
          check = ZorMeetMoveCheck(m, target, o);
          ASSERT_EQ(ZorMeetMove(m, target, o), check);
          if( check )
            Count("meet move");
        }
        else
        {
          // With no parent meet to aim at, an arbitrary target exercises the refusals. That is why
          // this branch adds no count.
          target = AnyMeet();
          check = ZorMeetMoveCheck(m, target, 0);
          ASSERT_EQ(ZorMeetMove(m, target, 0), check);
        }
        break;
      case 2:
        check = ZorMeetUnAssignCheck(m);
        ASSERT_EQ(ZorMeetUnAssign(m), check);
        break;
      case 3:
        if( ZorMeetDuration(m) >= 2 )
        {
          // d is between 1 and the duration minus 1, so both halves are non-empty. For example, a
          // duration of 4 gives d in 1 .. 3.
          d = 1 + Pick(ZorMeetDuration(m) - 1);
          check = ZorMeetSplitCheck(m, d, true);
          ASSERT_EQ(ZorMeetSplit(m, d, true, &m1, &m2), check);
          if( check )
            Count("split");
        }
        break;
      default:
        e = ZorMeetEvent(m);
        if( e != NULL )
          for( i = 0; i < ZorEventMeetCount(soln_, e); i++ )
          {
            m2 = ZorEventMeet(soln_, e, i);
            if( ZorMeetMergeCheck(m, m2) )
            {
              ASSERT_TRUE(ZorMeetMerge(m, m2, true, &m1));
              Count("merge");
              break;
            }
          }
        break;
    }
  }

  void Step() override
  {
    ops++;
    // Node, layer, zone and meet steps are each chosen with probability one in four.
    switch( Pick(4) )
    {
      case 0:
        NodeStep();
        break;
      case 1:
        LayerStep();
        break;
      case 2:
        ZoneStep();
        break;
      default:
        MeetStep();
        break;
    }
  }
};

TEST(TreeRandom, NestedMarksUndoAndRedoTheTreeExactly)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE("BrazilInstance1.xml");
  ZOR_INSTANCE ins = zor_test::XhsttInstance("BrazilInstance1.xml");
  ASSERT_NE(ins, (ZOR_INSTANCE) NULL);
  // Four fixed seeds in sequence, each with a fresh solution from the same instance. The run stops
  // at the first seed that has a fatal failure.
  for( unsigned seed = 20261221; seed < 20261221 + 4; seed++ )
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ZOR_SOLN soln = ZorSolnMake(ins);
    ZOR_NODE root = ZorNodeMake(soln);
    int i, j;
    // Every meet already in the fresh solution goes into root. This loop runs before the event
    // meets are made, so those new meets do not go into root.
    for( i = 0; i < ZorSolnMeetCount(soln); i++ )
      ASSERT_TRUE(ZorNodeAddMeet(root, ZorSolnMeet(soln, i)));
    for( i = 0; i < ZorInstanceEventCount(ins); i++ )
    {
      ZOR_EVENT e = ZorInstanceEvent(ins, i);
      ZOR_MEET m = ZorMeetMake(soln, ZorEventDuration(e), e);
      // Each new meet gets a task for each of its event's resources.
      for( j = 0; j < ZorEventResourceCount(e); j++ )
        ZorTaskMake(soln, ZorEventResourceResourceType(ZorEventResource(e, j)),
          m, ZorEventResource(e, j));
      // Two events in three get their own child node under root. The remaining meets stay outside
      // every node, ready for the "add meet" steps.
      if( i % 3 != 0 )
      {
        ZOR_NODE n = ZorNodeMake(soln);
        ASSERT_TRUE(ZorNodeAddParent(n, root));
        ASSERT_TRUE(ZorNodeAddMeet(n, m));
      }
    }
    ZorNodeChildLayersMake(root);
    TreeRun run(soln, seed, root);
    run.Run(40);
    // Every kind of operation must have succeeded at least once across the run, and at least one
    // redo must have happened, so no part of the tree goes unexercised by undo and redo.
    for( const char *kind :
      {"node make", "node delete", "add parent", "delete parent", "add meet",
        "delete meet", "swap", "layer make", "layer delete", "layer merge",
        "layer add child", "layer delete child", "layer add resource",
        "layer delete resource", "zone make", "zone delete",
        "zone add position", "zone delete position", "meet move",
        "meet move time", "split", "merge"} )
      EXPECT_GT(run.done[kind], 0) << kind;
    EXPECT_GT(run.redos, 0);
    ZorSolnDelete(soln);
    if( ::testing::Test::HasFatalFailure() )
      break;
  }
}

} // namespace

namespace {

/* Internal inconsistencies of the tree's bookkeeping are fatal with their
   messages. */
class TreeInternal : public TreeTest {};

// Each case passes an inconsistent argument to an internal bookkeeping call: a meet, layer or zone
// that the given node does not own, a parent layer that n lacks, a zone position that does not
// exist, a duration the empty layer cannot give up, or a second reference-count decrement.
// EXPECT_DEATH runs each case in its own child process, so the cases do not disturb each other.
TEST_F(TreeInternal, BookkeepingErrorsAreFatal)
{
  ZOR_NODE n = ZorNodeMake(soln), other = ZorNodeMake(soln);
  ZOR_MEET m = ZorMeetMake(soln, 2, f.g), loose = ZorMeetMake(soln, 1, f.h);
  ASSERT_TRUE(ZorNodeAddMeet(n, m));
  ZOR_LAYER layer = ZorLayerMake(n);
  ZOR_ZONE zone = ZorZoneMake(n);
  struct {
    const char *what;
    std::function<void()> call;
  } cases[] = {
    {"ZorNodeDeleteSplitMeet internal error",
      [&] { ZorNodeDeleteSplitMeet(other, m); }},
    {"ZorNodeDeleteChildLayer internal error",
      [&] { ZorNodeDeleteChildLayer(other, layer); }},
    {"ZorNodeDeleteZone internal error",
      [&] { ZorNodeDeleteZone(other, zone); }},
    {"ZorNodeDeleteParentLayer internal error",
      [&] { ZorNodeDeleteParentLayer(n, layer); }},
    {"ZorZoneUpdateMeetOffset internal error",
      [&] { ZorZoneUpdateMeetOffset(zone, m, 0, loose, 0); }},
    {"ZorLayerSubtractDuration internal error 1",
      [&] { ZorLayerSubtractDuration(layer, 1); }},
    {"ZorLayerSubtractDuration internal error 2",
      [&] { ZorLayerSubtractDuration(layer, 0); }},
    {"ZorNodeReferenceCountDecrement internal error",
      [&] {
        ZorNodeReferenceCountDecrement(n);
        ZorNodeReferenceCountDecrement(n);
      }},
    {"ZorLayerReferenceCountDecrement internal error",
      [&] {
        ZorLayerReferenceCountDecrement(layer);
        ZorLayerReferenceCountDecrement(layer);
      }},
    {"ZorZoneReferenceCountDecrement internal error",
      [&] {
        ZorZoneReferenceCountDecrement(zone);
        ZorZoneReferenceCountDecrement(zone);
      }},
  };
  for( auto &c : cases )
    EXPECT_DEATH(c.call(), std::string("ZOR error: ") + c.what) << c.what;
}

TEST_F(TreeInternal, PathDebugNamesTheNodesOfParentChanges)
{
  ZOR_NODE p = ZorNodeMake(soln), c = ZorNodeMake(soln);
  ZOR_MARK mark = ZorMarkBegin(soln);
  ASSERT_TRUE(ZorNodeAddParent(c, p));
  ASSERT_TRUE(ZorNodeDeleteParent(c));
  // The path records both operations. The parent deletion also names the parent it removed, so
  // undoing it can restore that parent.
  ZOR_PATH path = ZorMarkAddBestPath(mark, 1);
  std::string sp = std::to_string(ZorNodeSolnIndex(p));
  std::string sc = std::to_string(ZorNodeSolnIndex(c));
  EXPECT_EQ(zor_test::Capture([&](FILE *fp) { ZorPathDebug(path, 2, -1, fp); }),
    "[ Path NodeAddParent(Node_" + sc + ", Node_" + sp +
      "), "
      "NodeDeleteParent(Node_" +
      sc + ") was Node_" + sp + " ]");
  // The mark began before c had a parent, so undoing both steps leaves c without one, just as
  // before.
  ZorMarkEnd(mark, true);
  EXPECT_EQ(ZorNodeParent(c), (ZOR_NODE) NULL);
}

} // namespace

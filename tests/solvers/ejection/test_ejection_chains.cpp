/*
 * test_ejection_chains.cpp - the monitor regrouping around an ejection-chain
 * repair (primary groups and their removal), the start groups, the ejector
 * the repairs use, and the repairs themselves on small fixtures and on the
 * archives.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"
#include "zor/solvers/zor_solvers_i.h"
#include "tests/support/test_support.h"
#include "tests/support/time_prep.h"
#include "tests/support/xhstt_data.h"

namespace {

/*****************************************************************************/
/*                                                                           */
/*  Snapshots of the monitor structure                                       */
/*                                                                           */
/*****************************************************************************/

struct MonitorState {
  // True only for a non-group monitor attached to the solution; group monitors record false
  // whatever their attachment, so only non-group attachment is compared between snapshots.
  bool attached;
  // A set, so the order in which parents are listed does not matter when two snapshots are
  // compared.
  std::set<ZOR_GROUP_MONITOR> parents;
  // Two states match only when both the attachment flag and the full parent set are equal.
  bool operator==(const MonitorState &o) const
  {
    return attached == o.attached && parents == o.parents;
  }
};

// The cost plus, index-aligned, every monitor of the solution and its state: monitors[i] pairs
// with states[i].
struct Snapshot {
  zor_cost cost;
  std::vector<ZOR_MONITOR> monitors;
  std::vector<MonitorState> states;
};

// Walks the solution's monitors in index order, so two snapshots compare monitor by monitor only
// while the solution's monitor list and its order are unchanged.
Snapshot Take(ZOR_SOLN soln)
{
  Snapshot s;
  s.cost = ZorSolnCost(soln);
  for( int i = 0; i < ZorSolnMonitorCount(soln); i++ )
  {
    ZOR_MONITOR m = ZorSolnMonitor(soln, i);
    MonitorState st;
    st.attached =
      ZorMonitorTag(m) != ZOR_GROUP_MONITOR_TAG && ZorMonitorAttachedToSoln(m);
    for( int j = 0; j < ZorMonitorParentMonitorCount(m); j++ )
      st.parents.insert(ZorMonitorParentMonitor(m, j));
    s.monitors.push_back(m);
    s.states.push_back(st);
  }
  return s;
}

// Cost, the monitor list, and each monitor's attachment and parents must all be as they were; a
// mismatch names the monitor by index and label.
void ExpectSameStructure(const Snapshot &before, const Snapshot &after)
{
  EXPECT_EQ(before.cost, after.cost);
  // ASSERT returns from this helper when the lists differ; the loop below indexes after.states by
  // before's size and would run past its end otherwise.
  ASSERT_EQ(before.monitors, after.monitors);
  for( size_t i = 0; i < before.monitors.size(); i++ )
    EXPECT_TRUE(before.states[i] == after.states[i])
      << "monitor " << i << " " << ZorMonitorLabel(before.monitors[i]);
}

/* true when gm is a primary group: a group child of the solution with the
   sub-tag of a monitor kind (0 to 16) */
bool IsPrimaryGroup(ZOR_SOLN soln, ZOR_GROUP_MONITOR gm)
{
  // The solution is cast to a group monitor to ask whether gm is one of its direct children.
  return ZorGroupMonitorSubTag(gm) <= ZOR_SUBTAG_ORDINARY_DEMAND &&
    ZorGroupMonitorHasChildMonitor((ZOR_GROUP_MONITOR) soln, (ZOR_MONITOR) gm);
}

/* the sub-tags a primary group holding a monitor of m's kind may have */
bool SubTagFits(ZOR_MONITOR m, int sub_tag)
{
  // Split events distribute monitors belong under the split events sub-tag, and workload demand
  // monitors fit no primary group, so one found inside a primary group fails the check; every
  // other kind needs the sub-tag derived from its own tag.
  switch( ZorMonitorTag(m) )
  {
    case ZOR_DISTRIBUTE_SPLIT_EVENTS_MONITOR_TAG:
      return sub_tag == ZOR_SUBTAG_SPLIT_EVENTS;
    case ZOR_WORKLOAD_DEMAND_MONITOR_TAG:
      return false;
    default:
      return sub_tag == ZorSubTagFromTag(ZorMonitorTag(m));
  }
}

/* between prepare and unprepare: every child of a primary group has
   exactly that one parent, the group has its child's kind's sub-tag, and
   it has at least two children */
void ExpectPrimaryGroupsSound(ZOR_SOLN soln)
{
  // The solution's direct children are the top-level monitors; primary groups are looked for only
  // there.
  ZOR_GROUP_MONITOR sgm = (ZOR_GROUP_MONITOR) soln;
  for( int i = 0; i < ZorGroupMonitorChildMonitorCount(sgm); i++ )
  {
    ZOR_MONITOR c = ZorGroupMonitorChildMonitor(sgm, i);
    if( ZorMonitorTag(c) != ZOR_GROUP_MONITOR_TAG )
      continue;
    ZOR_GROUP_MONITOR gm = (ZOR_GROUP_MONITOR) c;
    if( !IsPrimaryGroup(soln, gm) )
      continue;
    EXPECT_GE(ZorGroupMonitorChildMonitorCount(gm), 2);
    // The group itself, being a child of the solution, must have no other parent.
    EXPECT_EQ(ZorMonitorParentMonitorCount(c), 1);
    for( int j = 0; j < ZorGroupMonitorChildMonitorCount(gm); j++ )
    {
      ZOR_MONITOR m = ZorGroupMonitorChildMonitor(gm, j);
      EXPECT_EQ(ZorMonitorParentMonitorCount(m), 1) << ZorMonitorLabel(m);
      EXPECT_TRUE(SubTagFits(m, ZorGroupMonitorSubTag(gm)))
        << ZorMonitorLabel(m) << " in " << ZorGroupMonitorSubTagLabel(gm);
    }
  }
}

// Counts the direct children of the solution that are groups passing IsPrimaryGroup; zero after
// unprepare shows every primary group was taken away.
int PrimaryGroupCount(ZOR_SOLN soln)
{
  int res = 0;
  ZOR_GROUP_MONITOR sgm = (ZOR_GROUP_MONITOR) soln;
  for( int i = 0; i < ZorGroupMonitorChildMonitorCount(sgm); i++ )
  {
    ZOR_MONITOR c = ZorGroupMonitorChildMonitor(sgm, i);
    if( ZorMonitorTag(c) == ZOR_GROUP_MONITOR_TAG &&
      IsPrimaryGroup(soln, (ZOR_GROUP_MONITOR) c) )
      res++;
  }
  return res;
}

// The snapshot is taken before prepare, so the final comparison checks that unprepare restores the
// cost, the monitor list and every parent and attachment exactly.
void PrepareCheckUnprepare(ZOR_SOLN soln)
{
  Snapshot before = Take(soln);
  ZorEjectionChainPrepareMonitors(soln);
  ExpectPrimaryGroupsSound(soln);
  ZorEjectionChainUnPrepareMonitors(soln);
  EXPECT_EQ(PrimaryGroupCount(soln), 0);
  ExpectSameStructure(before, Take(soln));
}

/*****************************************************************************/
/*                                                                           */
/*  A small fixture: events fixed into one another                           */
/*                                                                           */
/*****************************************************************************/

/* E1 (duration 2), E2, E3 and E4 (duration 1); assign time on all; spread
   events over {E2} and over {E3}; prefer times on E2 and E3 */
const char *const kTimes =
  "<TimeGroups><TimeGroup Id=\"TG\"><Name>TG</Name></TimeGroup></TimeGroups>"
  "<Time Id=\"T0\"><Name>T0</Name><TimeGroups><TimeGroup Reference=\"TG\"/>"
  "</TimeGroups></Time>"
  "<Time Id=\"T1\"><Name>T1</Name></Time>"
  "<Time Id=\"T2\"><Name>T2</Name></Time>"
  "<Time Id=\"T3\"><Name>T3</Name></Time>\n";

// E1 (duration 2) and E4 are in no group; E2 alone is in G2 and E3 alone in G3, so each spread
// constraint below covers a single event.
const char *const kEvents =
  "<EventGroups><EventGroup Id=\"G2\"><Name>G2</Name></EventGroup>"
  "<EventGroup Id=\"G3\"><Name>G3</Name></EventGroup></EventGroups>\n"
  "<Event Id=\"E1\"><Name>E1</Name><Duration>2</Duration></Event>\n"
  "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration><EventGroups>"
  "<EventGroup Reference=\"G2\"/></EventGroups></Event>\n"
  "<Event Id=\"E3\"><Name>E3</Name><Duration>1</Duration><EventGroups>"
  "<EventGroup Reference=\"G3\"/></EventGroups></Event>\n"
  "<Event Id=\"E4\"><Name>E4</Name><Duration>1</Duration></Event>\n";

// A required spread events constraint over one event group, allowing between 0 and 1 of its meets
// in TG, which holds only T0.
std::string Spread(const char *id, const char *group)
{
  return std::string("<SpreadEventsConstraint Id=\"") + id + "\"><Name>" + id +
    "</Name><Required>true</Required><Weight>1</Weight>"
    "<CostFunction>Linear</CostFunction><AppliesTo><EventGroups>"
    "<EventGroup Reference=\"" +
    group +
    "\"/></EventGroups></AppliesTo>"
    "<TimeGroups><TimeGroup Reference=\"TG\"><Minimum>0</Minimum>"
    "<Maximum>1</Maximum></TimeGroup></TimeGroups>"
    "</SpreadEventsConstraint>\n";
}

// One assign time constraint over all four events, so each event gets the assign time monitor that
// EventMonitor looks up.
const char *const kAssignTime =
  "<AssignTimeConstraint Id=\"AT\"><Name>AT</Name><Required>true</Required>"
  "<Weight>1</Weight><CostFunction>Linear</CostFunction><AppliesTo><Events>"
  "<Event Reference=\"E1\"/><Event Reference=\"E2\"/><Event Reference=\"E3\"/>"
  "<Event Reference=\"E4\"/></Events></AppliesTo></AssignTimeConstraint>\n";

// Static: the instance is read once and shared by every test below, and the resource type has no
// resources.
ZOR_INSTANCE FixedEventsInstance()
{
  static ZOR_INSTANCE ins = zor_test::MustRead(zor_test::InstanceXml(kTimes,
    "<ResourceTypes><ResourceType Id=\"RT\"><Name>RT</Name></ResourceType>"
    "</ResourceTypes>\n",
    kEvents,
    std::string(kAssignTime) + Spread("S2", "G2") + Spread("S3", "G3")));
  return ins;
}

// Events are indexed in the order kEvents lists them: 0 is E1, 1 is E2, 2 is E3, 3 is E4.
ZOR_EVENT Event(ZOR_INSTANCE ins, int i)
{
  return ZorInstanceEvent(ins, i);
}

// The first monitor of e with the given tag, or NULL when e has none; callers assert on the result
// before use.
ZOR_MONITOR EventMonitor(ZOR_SOLN soln, ZOR_EVENT e, zor_monitor_tag tag)
{
  for( int i = 0; i < ZorSolnEventMonitorCount(soln, e); i++ )
    if( ZorMonitorTag(ZorSolnEventMonitor(soln, e, i)) == tag )
      return ZorSolnEventMonitor(soln, e, i);
  return NULL;
}

/* the one parent of m, or NULL when it has none or several */
ZOR_GROUP_MONITOR OnlyParent(ZOR_MONITOR m)
{
  return ZorMonitorParentMonitorCount(m) == 1 ? ZorMonitorParentMonitor(m, 0) :
                                                NULL;
}

// One way of placing E2's and E3's meets inside E1's meet, and the grouping it should produce.
struct FixCase {
  const char *name;
  int offset2, offset3; /* offsets of E2's and E3's meets in E1's */
  bool same_class;      /* E2 and E3 in one refined class */
};

TEST(PrimaryGroups, EventsFixedIntoOneMeet)
{
  const FixCase cases[] = {
    {"equal offsets", 0, 0, true},
    {"different offsets", 0, 1, false},
  };
  ZOR_INSTANCE ins = FixedEventsInstance();
  ASSERT_NE(ins, nullptr);
  for( const FixCase &fc : cases )
  {
    SCOPED_TRACE(fc.name);
    ZOR_SOLN soln = ZorSolnMake(ins);
    ZOR_EVENT problem;
    // A complete representation gives every event its meets, so meet 0 of each event exists below.
    ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
    ZOR_MEET m1 = ZorEventMeet(soln, Event(ins, 0), 0);
    ZOR_MEET m2 = ZorEventMeet(soln, Event(ins, 1), 0);
    ZOR_MEET m3 = ZorEventMeet(soln, Event(ins, 2), 0);
    // E1's meet has duration 2, so offsets 0 and 1 both lie inside it; offsets 0 and 0 put E2 and
    // E3 at the same time, 0 and 1 at different times.
    ASSERT_TRUE(ZorMeetAssign(m2, m1, fc.offset2));
    ASSERT_TRUE(ZorMeetAssign(m3, m1, fc.offset3));
    ZorMeetAssignFix(m2);
    ZorMeetAssignFix(m3);
    // Taken after the assignments are fixed, so unprepare is compared against the fixed solution.
    Snapshot before = Take(soln);
    ZorEjectionChainPrepareMonitors(soln);
    ExpectPrimaryGroupsSound(soln);

    ZOR_GROUP_MONITOR sgm = (ZOR_GROUP_MONITOR) soln;
    ZOR_MONITOR at2 =
      EventMonitor(soln, Event(ins, 1), ZOR_ASSIGN_TIME_MONITOR_TAG);
    ZOR_MONITOR at3 =
      EventMonitor(soln, Event(ins, 2), ZOR_ASSIGN_TIME_MONITOR_TAG);
    ZOR_MONITOR at4 =
      EventMonitor(soln, Event(ins, 3), ZOR_ASSIGN_TIME_MONITOR_TAG);
    ZOR_MONITOR se2 =
      EventMonitor(soln, Event(ins, 1), ZOR_SPREAD_EVENTS_MONITOR_TAG);
    ZOR_MONITOR se3 =
      EventMonitor(soln, Event(ins, 2), ZOR_SPREAD_EVENTS_MONITOR_TAG);
    ASSERT_TRUE(at2 && at3 && at4 && se2 && se3);

    /* a single-meet event fixed to nothing: straight under the solution */
    EXPECT_EQ(OnlyParent(at4), sgm);
    // Equal offsets: E2's and E3's assign time monitors share one assign-time primary group, and
    // their spread events monitors one spread-events group, each group holding two children.
    if( fc.same_class )
    {
      // ASSERT, because the parent is dereferenced in the checks that follow.
      ASSERT_NE(OnlyParent(at2), nullptr);
      EXPECT_NE(OnlyParent(at2), sgm);
      EXPECT_EQ(OnlyParent(at2), OnlyParent(at3));
      EXPECT_EQ(ZorGroupMonitorSubTag(OnlyParent(at2)), ZOR_SUBTAG_ASSIGN_TIME);
      ASSERT_NE(OnlyParent(se2), nullptr);
      EXPECT_EQ(OnlyParent(se2), OnlyParent(se3));
      EXPECT_EQ(ZorGroupMonitorSubTag(OnlyParent(se2)),
        ZOR_SUBTAG_SPREAD_EVENTS);
    }
    else
    {
      /* one event class, but E1, E2 and E3 in three refined classes, each
         holding a single assign time monitor */
      EXPECT_EQ(OnlyParent(at2), sgm);
      EXPECT_EQ(OnlyParent(at3), sgm);
      // The spread events monitors, one per refined class, also stay directly under the solution.
      EXPECT_EQ(OnlyParent(se2), sgm);
      EXPECT_EQ(OnlyParent(se3), sgm);
    }
    ZorEjectionChainUnPrepareMonitors(soln);
    EXPECT_EQ(PrimaryGroupCount(soln), 0);
    ExpectSameStructure(before, Take(soln));
    // Each case builds and deletes its own solution; the shared instance outlives them all.
    ZorSolnDelete(soln);
  }
}

/*****************************************************************************/
/*                                                                           */
/*  The ejector of the repairs                                               */
/*                                                                           */
/*****************************************************************************/

TEST(EjectionChainEjector, AugmentAndRepairTypeLabels)
{
  // Augment types in the order the ejector reports them; type 6 is absent, so from position 6 on
  // the type is one more than the position (position 6 holds type 7).
  const std::vector<std::pair<int, std::string>> augment_types = {
    {0, "Ordinary demand"}, {1, "Workload demand"}, {2, "Split events"},
    {3, "Assign time"}, {4, "Prefer times"}, {5, "Spread events"},
    {7, "Order events"}, {8, "Assign resource"}, {9, "Prefer resources"},
    {10, "Avoid split assts"}, {11, "Avoid clashes"},
    {12, "Avoid unavailable times"}, {13, "Limit idle times"},
    {14, "Cluster busy times"}, {15, "Limit busy times"},
    {16, "Limit workload"}};
  // Nineteen repair types, where position i holds type i, as checked below.
  const std::vector<std::string> repair_types = {"Kempe meet move",
    "Ejecting meet move", "Basic meet move", "Fuzzy meet move",
    "Ejecting meet assignment", "Basic meet assignment", "Ejecting task move",
    "Ejecting task assignment", "Node swap", "Meet split", "Split move",
    "Merge move", "Kempe meet move + ejecting task assignment",
    "Kempe meet move + ejecting task move", "Split tasks unassign and reduce",
    "Complex idle move", "Cluster unassign and reduce",
    "Limit busy unassign and reduce", "Limit idle unassign and reduce"};
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
  ASSERT_EQ(ZorEjectorAugmentTypeCount(ej), (int) augment_types.size());
  for( int i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
  {
    EXPECT_EQ(ZorEjectorAugmentType(ej, i), augment_types[i].first);
    // The label is looked up by type, not by position, so the gap at type 6 is exercised.
    EXPECT_EQ(ZorEjectorAugmentTypeLabel(ej, augment_types[i].first),
      augment_types[i].second);
  }
  ASSERT_EQ(ZorEjectorRepairTypeCount(ej), (int) repair_types.size());
  for( int i = 0; i < ZorEjectorRepairTypeCount(ej); i++ )
  {
    EXPECT_EQ(ZorEjectorRepairType(ej, i), i);
    EXPECT_EQ(ZorEjectorRepairTypeLabel(ej, i), repair_types[i]);
  }
  // The ejector is deleted before the options it was made from.
  ZorEjectorDelete(ej);
  ZorOptionsDelete(options);
}

/*****************************************************************************/
/*                                                                           */
/*  The archives                                                             */
/*                                                                           */
/*****************************************************************************/

/* the archive's solution that LOAD takes, the first of the file's last
   solution group, or NULL (the program adds its own group before it
   loads, so there the file's last group is the last but one) */
ZOR_SOLN LoadedSoln(ZOR_ARCHIVE archive)
{
  int groups = ZorArchiveSolnGroupCount(archive);
  // An archive without solution groups gives nothing to load.
  if( groups < 1 )
    return NULL;
  ZOR_SOLN_GROUP sg = ZorArchiveSolnGroup(archive, groups - 1);
  if( ZorSolnGroupSolnCount(sg) == 0 )
    return NULL;
  ZOR_SOLN soln = ZorSolnGroupSoln(sg, 0);
  // Invalid and placeholder solutions are not prepared; the test skips instead.
  if( ZorSolnIsInvalid(soln) || ZorSolnIsPlaceholder(soln) )
    return NULL;
  return soln;
}

// The fixture supplies Path() and the archive-name parameter.
class PrimaryGroupsArchiveTest : public zor_test::XhsttArchiveTest {};

TEST_P(PrimaryGroupsArchiveTest, PrepareThenUnprepareOnLoadedSoln)
{
  ZOR_SKIP_WITHOUT_XHSTT_ARCHIVE(GetParam());
  FILE *fp = fopen(Path().c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ZOR_ARCHIVE archive = NULL;
  YatErrorRecord ke = NULL;
  bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
  // Closed before the ASSERT, so a failed read does not leave the file open.
  fclose(fp);
  ASSERT_TRUE(ok);
  ZOR_SOLN soln = LoadedSoln(archive);
  if( soln == NULL )
    GTEST_SKIP() << "no solution for LOAD to take";
  PrepareCheckUnprepare(soln);
  /* twice, so that what the first round left is checked too */
  PrepareCheckUnprepare(soln);
}

INSTANTIATE_TEST_SUITE_P(Archives, PrimaryGroupsArchiveTest,
  ::testing::ValuesIn(zor_test::XhsttArchiveParams()),
  zor_test::XhsttParamName);

/* a time-assignment-only solve, then prepare and unprepare */
class TimeAsstPrimaryGroupsTest : public ::testing::TestWithParam<std::string> {
};

// Solves with time assignment only, then checks prepare and unprepare on the result.
TEST_P(TimeAsstPrimaryGroupsTest, PrepareThenUnprepareAfterTimeAsst)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZorOptionsSetTimeAssignmentOnly(options, true);
  ZOR_SOLN soln = ZorSolnMake(ins);
  // stderr is captured so that any "ZOR error:" message printed during the solve fails the test
  // even when the solve carries on.
  testing::internal::CaptureStderr();
  ZorGeneralSolve2014(soln, options);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ZOR error:"), std::string::npos) << err;
  PrepareCheckUnprepare(soln);
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

// The name lambda drops the extension and turns '-' into '_', since test names allow only letters,
// digits and underscores; "BrazilInstance1.xml" becomes "BrazilInstance1".
INSTANTIATE_TEST_SUITE_P(SmallArchives, TimeAsstPrimaryGroupsTest,
  ::testing::Values("ArtificialSudoku4x4.xml", "BrazilInstance1.xml",
    "DenmarkSmallSchool.xml"),
  [](const ::testing::TestParamInfo<std::string> &info) {
    std::string s = info.param.substr(0, info.param.find('.'));
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
  });

/*****************************************************************************/
/*                                                                           */
/*  The repairs on a solution prepared for time assignment                   */
/*                                                                           */
/*****************************************************************************/

int TotalRepairs(ZOR_EJECTOR ej)
{
  // Sums the repair counts over every declared augment type; the node repair rounds below require
  // this never to fall.
  int res = 0;
  for( int i = 0; i < ZorEjectorAugmentTypeCount(ej); i++ )
    res += ZorEjectorTotalRepairs(ej, ZorEjectorAugmentType(ej, i));
  return res;
}

/* each repair returns true exactly when the cost fell, never raises it,
   leaves the monitor structure as it found it, and leaves the three option
   settings it makes */
class RepairsArchiveTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RepairsArchiveTest, RepairsKeepStructureAndReportCostFalls)
{
  ZOR_SKIP_WITHOUT_XHSTT_FILE(GetParam());
  ZOR_INSTANCE ins = zor_test::XhsttInstance(GetParam());
  ASSERT_NE(ins, nullptr);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_SOLN soln = ZorSolnMake(ins);
  // Returns the root node prepared for time assignment, or NULL on failure.
  ZOR_NODE root = zor_test::PrepareForTimeAssignment(soln, options);
  ASSERT_NE(root, nullptr);

  /* the node repair of the root, with an ejector in slot 0 that keeps its
     statistics across calls */
  ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
  // Slot 0 holds this ejector across both rounds, so its statistics carry over from round 0 to
  // round 1.
  ZorOptionsSetEjector(options, 0, ej);
  for( int round = 0; round < 2; round++ )
  {
    SCOPED_TRACE("node repair, round " + std::to_string(round));
    Snapshot before = Take(soln);
    int repairs_before = TotalRepairs(ej);
    bool res = ZorEjectionChainNodeRepairTimes(root, options);
    Snapshot after = Take(soln);
    // The returned flag must be true exactly when the cost fell.
    EXPECT_EQ(res, after.cost < before.cost);
    EXPECT_LE(after.cost, before.cost);
    // Cost may legitimately fall, so the cost is copied across and ExpectSameStructure then checks
    // only monitors, parents and attachment.
    before.cost = after.cost;
    ExpectSameStructure(before, after);
    EXPECT_EQ(PrimaryGroupCount(soln), 0);
    EXPECT_EQ(ZorOptionsEjector(options, 0), ej);
    EXPECT_GE(TotalRepairs(ej), repairs_before);
    // The node repair leaves times on, resources off, and the limit node at the root unless the
    // root is a cycle node, when it is NULL.
    EXPECT_TRUE(ZorOptionsEjectorRepairTimes(options));
    EXPECT_FALSE(ZorOptionsEjectorRepairResources(options));
    EXPECT_EQ(ZorOptionsEjectorLimitNode(options),
      ZorNodeIsCycleNode(root) ? NULL : root);
  }
  // Slot 0 is cleared before the ejector is deleted, so the options never hold a deleted ejector.
  ZorOptionsSetEjector(options, 0, NULL);
  ZorEjectorDelete(ej);

  /* the layer repair of each of the root's child layers, slot 1 empty */
  for( int i = 0; i < ZorNodeChildLayerCount(root); i++ )
  {
    SCOPED_TRACE("layer repair " + std::to_string(i));
    ZOR_LAYER layer = ZorNodeChildLayer(root, i);
    Snapshot before = Take(soln);
    bool res = ZorEjectionChainLayerRepairTimes(layer, options);
    Snapshot after = Take(soln);
    EXPECT_EQ(res, after.cost < before.cost);
    EXPECT_LE(after.cost, before.cost);
    before.cost = after.cost;
    ExpectSameStructure(before, after);
    // Slot 1 was never set and the layer repair leaves it empty.
    EXPECT_EQ(ZorOptionsEjector(options, 1), nullptr);
    EXPECT_TRUE(ZorOptionsEjectorRepairTimes(options));
    EXPECT_FALSE(ZorOptionsEjectorRepairResources(options));
    EXPECT_EQ(ZorOptionsEjectorLimitNode(options),
      ZorNodeIsCycleNode(root) ? NULL : root);
  }

  /* the resource repair of each tasking */
  for( int i = 0; i < ZorSolnTaskingCount(soln); i++ )
  {
    SCOPED_TRACE("resource repair " + std::to_string(i));
    Snapshot before = Take(soln);
    bool res =
      ZorEjectionChainRepairResources(ZorSolnTasking(soln, i), options);
    Snapshot after = Take(soln);
    EXPECT_EQ(res, after.cost < before.cost);
    EXPECT_LE(after.cost, before.cost);
    before.cost = after.cost;
    ExpectSameStructure(before, after);
    // The resource repair flips the flags: times off, resources on, and no limit node.
    EXPECT_FALSE(ZorOptionsEjectorRepairTimes(options));
    EXPECT_TRUE(ZorOptionsEjectorRepairResources(options));
    EXPECT_EQ(ZorOptionsEjectorLimitNode(options), nullptr);
  }
  ZorSolnDelete(soln);
  ZorOptionsDelete(options);
}

// Only two small archives, since each one runs every repair.
INSTANTIATE_TEST_SUITE_P(SmallArchives, RepairsArchiveTest,
  ::testing::Values("ArtificialSudoku4x4.xml", "BrazilInstance1.xml"),
  [](const ::testing::TestParamInfo<std::string> &info) {
    std::string s = info.param.substr(0, info.param.find('.'));
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
  });

/*****************************************************************************/
/*                                                                           */
/*  Meet move tests and the augment functions' checks                        */
/*                                                                           */
/*****************************************************************************/

struct MoveTestCase {
  const char *name;
  zor_meet_move_fn fn;
  int new_time;  /* index of the new start time */
  bool expected; /* E4's meet starts at T1; TG is {T0} */
};

TEST(MeetMoveTests, DomainAndOverlapTests)
{
  // E4 starts at T1, outside TG: T0 is in the domain and T2 is not; moving T1 to T0 raises overlap
  // with TG from 0 to 1, so increase is true and decrease false; T1 to T2 leaves it at 0, so both
  // overlap tests are false.
  const MoveTestCase cases[] = {
    {"in domain, to T0", &ZorInDomainMeetMoveFn, 0, true},
    {"in domain, to T2", &ZorInDomainMeetMoveFn, 2, false},
    {"not in domain, to T0", &ZorNotInDomainMeetMoveFn, 0, false},
    {"not in domain, to T2", &ZorNotInDomainMeetMoveFn, 2, true},
    {"increase overlap, to T0", &ZorIncreaseOverlapMeetMoveFn, 0, true},
    {"increase overlap, to T2", &ZorIncreaseOverlapMeetMoveFn, 2, false},
    {"decrease overlap, to T0", &ZorDecreaseOverlapMeetMoveFn, 0, false},
    {"decrease overlap, to T2", &ZorDecreaseOverlapMeetMoveFn, 2, false},
  };
  ZOR_INSTANCE ins = FixedEventsInstance();
  ASSERT_NE(ins, nullptr);
  ZOR_TIME_GROUP tg;
  // TG is passed to each move function as its untyped extra argument.
  ASSERT_TRUE(ZorInstanceRetrieveTimeGroup(ins, "TG", &tg));
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_EVENT problem;
  ASSERT_TRUE(ZorSolnMakeCompleteRepresentation(soln, &problem));
  ZOR_MEET m4 = ZorEventMeet(soln, Event(ins, 3), 0);
  // E4's meet must have a time for the move functions to compare old and new.
  ASSERT_TRUE(ZorMeetAssignTime(m4, ZorInstanceTime(ins, 1)));
  for( const MoveTestCase &c : cases )
    EXPECT_EQ(c.fn(m4, ZorInstanceTime(ins, c.new_time), (void *) tg),
      c.expected)
      << c.name;
  ZorSolnDelete(soln);
}

struct AugmentCheckCase {
  const char *name;
  zor_augment_fn fn;
  bool group_monitor; /* call on a group monitor rather than assign time */
  const char *message;
};

TEST(AugmentFunctionsDeathTest, WrongMonitorsAreFatal)
{
  // Each augment is called on a monitor it does not handle; the group case uses a fresh, childless
  // prefer times group, which has no defects.
  const AugmentCheckCase cases[] = {
    {"order events on assign time", &ZorOrderEventsAugment, false,
      "ZorOrderEventsAugment internal error 1"},
    {"spread events on assign time", &ZorSpreadEventsAugment, false,
      "ZorSpreadEventsAugment internal error 1"},
    {"demand on assign time", &ZorDemandAugment, false,
      "ZorDemandAugment internal error 1"},
    {"group form on a plain monitor", &ZorAssignTimeGroupAugment, false,
      "ZorAssignTimeGroupAugment internal error 1"},
    {"group form on a group without defects", &ZorPreferTimesGroupAugment, true,
      "ZorPreferTimesGroupAugment internal error 2"},
    {"avoid clashes, never called", &ZorAvoidClashesAugment, false,
      "ZorAvoidClashesAugment: unexpected call"},
  };
  ZOR_INSTANCE ins = FixedEventsInstance();
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN soln = ZorSolnMake(ins);
  ZOR_OPTIONS options = ZorOptionsMake();
  ZOR_EJECTOR ej = ZorEjectionChainEjectorMake(options);
  // E4's assign time monitor is the plain monitor given to every case not marked group_monitor.
  ZOR_MONITOR at =
    EventMonitor(soln, Event(ins, 3), ZOR_ASSIGN_TIME_MONITOR_TAG);
  ASSERT_NE(at, nullptr);
  // Made with the prefer times sub-tag and never given children, so its cost stays 0.
  ZOR_GROUP_MONITOR gm =
    ZorGroupMonitorMake(soln, ZOR_SUBTAG_PREFER_TIMES, "g");
  for( const AugmentCheckCase &c : cases )
    EXPECT_DEATH(c.fn(ej, c.group_monitor ? (ZOR_MONITOR) gm : at),
      std::string("ZOR error: ") + c.message)
      << c.name;
  // The group is deleted before the solution it was made in.
  ZorGroupMonitorDelete(gm);
  ZorEjectorDelete(ej);
  ZorOptionsDelete(options);
  ZorSolnDelete(soln);
}

} // namespace

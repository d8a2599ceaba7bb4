/*
 * test_constraint.cpp - costs and the sixteen constraint kinds: the cost
 * of a deviation, reading (with its error messages), points of
 * application, registration, derived data and writing, on a small
 * instance written out below.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "zor/zor.h"

/* Instances live until the program ends, by design; keeping every one
   reachable from here keeps LeakSanitizer from reporting them. */
static std::vector<ZOR_INSTANCE> kept_instances;

/*****************************************************************************/
/*                                                                           */
/*  The fixture: four times, two teachers and a room, four events            */
/*                                                                           */
/*  Times T1..T4; Day D1 = Early = {T1,T2}, Mid = {T2,T3}, Late = {T3,T4},   */
/*  Gap = {T1,T3} (not compact).                                             */
/*  Teachers R1, R2 (group AllTeachers; NoTeachers is empty); Room1 (Rooms). */
/*  E1 (duration 2): teacher open, room preassigned Room1.                  */
/*  E2 (duration 1, time T1): teacher preassigned R1, room open.             */
/*  E3 (duration 1): role "teacher" but of type Room, open.                  */
/*  E4 (duration 1): no event resources.                                     */
/*  Course C1 = {E1,E2}, EventGroup Odd = {E1,E3}, EventGroup None = {}.     */
/*                                                                           */
/*****************************************************************************/

static const char *fixture_head =
  "<Instance Id=\"I\">\n"
  "<MetaData><Name>n</Name><Contributor>c</Contributor><Date>d</Date>"
  "<Country>x</Country><Description>d</Description></MetaData>\n"
  "<Times>\n"
  "<TimeGroups>\n"
  "<Day Id=\"D1\"><Name>D1</Name></Day>\n"
  "<TimeGroup Id=\"Gap\"><Name>Gap</Name></TimeGroup>\n"
  "<TimeGroup Id=\"Early\"><Name>Early</Name></TimeGroup>\n"
  "<TimeGroup Id=\"Mid\"><Name>Mid</Name></TimeGroup>\n"
  "<TimeGroup Id=\"Late\"><Name>Late</Name></TimeGroup>\n"
  "</TimeGroups>\n"
  "<Time Id=\"T1\"><Name>T1</Name><Day Reference=\"D1\"/><TimeGroups>"
  "<TimeGroup Reference=\"Gap\"/><TimeGroup Reference=\"Early\"/>"
  "</TimeGroups></Time>\n"
  "<Time Id=\"T2\"><Name>T2</Name><Day Reference=\"D1\"/><TimeGroups>"
  "<TimeGroup Reference=\"Early\"/><TimeGroup Reference=\"Mid\"/>"
  "</TimeGroups></Time>\n"
  "<Time Id=\"T3\"><Name>T3</Name><TimeGroups>"
  "<TimeGroup Reference=\"Gap\"/><TimeGroup Reference=\"Mid\"/>"
  "<TimeGroup Reference=\"Late\"/></TimeGroups></Time>\n"
  "<Time Id=\"T4\"><Name>T4</Name><TimeGroups>"
  "<TimeGroup Reference=\"Late\"/></TimeGroups></Time>\n"
  "</Times>\n"
  "<Resources>\n"
  "<ResourceTypes>"
  "<ResourceType Id=\"Teacher\"><Name>Teacher</Name></ResourceType>"
  "<ResourceType Id=\"Room\"><Name>Room</Name></ResourceType>"
  "</ResourceTypes>\n"
  "<ResourceGroups>\n"
  "<ResourceGroup Id=\"AllTeachers\"><Name>AT</Name>"
  "<ResourceType Reference=\"Teacher\"/></ResourceGroup>\n"
  "<ResourceGroup Id=\"NoTeachers\"><Name>NT</Name>"
  "<ResourceType Reference=\"Teacher\"/></ResourceGroup>\n"
  "<ResourceGroup Id=\"Rooms\"><Name>Rooms</Name>"
  "<ResourceType Reference=\"Room\"/></ResourceGroup>\n"
  "</ResourceGroups>\n"
  "<Resource Id=\"R1\"><Name>R1</Name><ResourceType Reference=\"Teacher\"/>"
  "<ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
  "</ResourceGroups></Resource>\n"
  "<Resource Id=\"R2\"><Name>R2</Name><ResourceType Reference=\"Teacher\"/>"
  "<ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
  "</ResourceGroups></Resource>\n"
  "<Resource Id=\"Room1\"><Name>Room1</Name>"
  "<ResourceType Reference=\"Room\"/><ResourceGroups>"
  "<ResourceGroup Reference=\"Rooms\"/></ResourceGroups></Resource>\n"
  "</Resources>\n"
  "<Events>\n"
  "<EventGroups>"
  "<Course Id=\"C1\"><Name>C1</Name></Course>"
  "<EventGroup Id=\"Odd\"><Name>Odd</Name></EventGroup>"
  "<EventGroup Id=\"None\"><Name>None</Name></EventGroup>"
  "</EventGroups>\n"
  "<Event Id=\"E1\"><Name>E1</Name><Duration>2</Duration>"
  "<Course Reference=\"C1\"/><Resources>"
  "<Resource><Role>teacher</Role><ResourceType Reference=\"Teacher\"/>"
  "</Resource>"
  "<Resource Reference=\"Room1\"><Role>room</Role>"
  "<ResourceType Reference=\"Room\"/></Resource>"
  "</Resources><EventGroups><EventGroup Reference=\"Odd\"/></EventGroups>"
  "</Event>\n"
  "<Event Id=\"E2\"><Name>E2</Name><Duration>1</Duration>"
  "<Course Reference=\"C1\"/><Time Reference=\"T1\"/><Resources>"
  "<Resource Reference=\"R1\"><Role>teacher</Role>"
  "<ResourceType Reference=\"Teacher\"/></Resource>"
  "<Resource><Role>room</Role><ResourceType Reference=\"Room\"/></Resource>"
  "</Resources></Event>\n"
  "<Event Id=\"E3\"><Name>E3</Name><Duration>1</Duration><Resources>"
  "<Resource><Role>teacher</Role><ResourceType Reference=\"Room\"/>"
  "</Resource></Resources>"
  "<EventGroups><EventGroup Reference=\"Odd\"/></EventGroups></Event>\n"
  "<Event Id=\"E4\"><Name>E4</Name><Duration>1</Duration></Event>\n"
  "</Events>\n"
  "<Constraints>\n";

// Closes the Constraints element that fixture_head leaves open, so whatever constraint text
// ReadFixture splices between the two becomes the instance's constraint list.
static const char *fixture_tail = "</Constraints>\n</Instance>\n";

/* The common children of a constraint element. */
static std::string Common(const char *id, const char *required = "true",
  const char *weight = "1", const char *cf = "Linear")
{
  // Returns text that completes an opening tag the caller has begun, such as
  // "<AssignTimeConstraint ". Common("A") yields Id="A"> followed by Name A, Required true, Weight
  // 1 and CostFunction Linear. The Name always repeats the Id, and the caller appends AppliesTo
  // and the kind's own children after it.
  return std::string("Id=\"") + id + "\"><Name>" + id + "</Name><Required>" +
    required + "</Required><Weight>" + weight + "</Weight><CostFunction>" + cf +
    "</CostFunction>";
}

// Set from ZorInstanceMakeFromYat's return value; msg and line are meaningful only when this is
// false.
struct ReadResult {
  bool ok;
  // Kept even when ok is false if the build handed one back; ReadFixture records any non-NULL
  // instance either way.
  ZOR_INSTANCE ins;
  std::string msg;
  // Stays 0 on success; on failure it is the line the error record reports, counted over the whole
  // fixture text.
  int line;
};

/* Reads the fixture with the given constraints. */
static ReadResult ReadFixture(const std::string &constraints,
  bool infer_partitions = false)
{
  // The constraints sit between fixture_head and fixture_tail, so error lines are counted from the
  // first line of the head, which LineOf repeats when it works out the expected line.
  std::string text = std::string(fixture_head) + constraints + fixture_tail;
  YatElt elt;
  YatErrorRecord ke = NULL;
  ReadResult res;
  // The XML itself must parse: these tests aim only at errors found while building the instance,
  // so a parse failure is reported as a test failure rather than stored in the result.
  EXPECT_TRUE(YatReadString(text.c_str(), &elt, &ke)) << YatErrorString(ke);
  res.ins = NULL;
  // infer_partitions is passed through untouched; only PartitionInferenceRunsAfterTheConstraints
  // sets it.
  res.ok = ZorInstanceMakeFromYat(elt, infer_partitions, &res.ins, &ke);
  if( res.ins != NULL )
    kept_instances.push_back(res.ins);
  res.line = 0;
  // The error record is read and freed only on the failure path; a successful build leaves nothing
  // to free here.
  if( !res.ok )
  {
    res.msg = YatErrorString(ke);
    res.line = YatErrorLineNum(ke);
    YatErrorFree(ke);
  }
  // The element tree is no longer needed once the build has returned, so it is freed on both
  // paths.
  YatFree(elt, true, true);
  return res;
}

/* Reads the fixture and expects success. */
static ZOR_INSTANCE ReadOk(const std::string &constraints)
{
  // Returns NULL on failure after reporting the message and line, which is why callers follow with
  // ASSERT_NE(ins, nullptr) before touching the instance.
  ReadResult r = ReadFixture(constraints);
  EXPECT_TRUE(r.ok) << r.msg << " at line " << r.line;
  return r.ok ? r.ins : NULL;
}

// Writes the whole instance into a growable in-memory stream and returns it as a string, so tests
// can search the XML the writer produces or compare two writes.
static std::string WriteInstance(ZOR_INSTANCE ins)
{
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  YatFile kf = YatMakeFile(fp, 0, 2);
  ZorInstanceWrite(ins, kf);
  // The Yat file is freed and the stream closed before buf and len are used, because
  // open_memstream only brings both up to date on a flush or fclose.
  YatFileFree(kf);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

/* The text between <Constraints> and </Constraints> with all blanks and
   line ends removed. */
static std::string ConstraintsText(const std::string &text)
{
  // Both tags are expected in written text; the EXPECT_NE calls report which one is absent.
  size_t b = text.find("<Constraints>"), e = text.find("</Constraints>");
  EXPECT_NE(b, std::string::npos);
  EXPECT_NE(e, std::string::npos);
  std::string res;
  bool in_tag = false;
  // 13 is the length of "<Constraints>", so the slice runs from just after the opening tag up to
  // the closing one.
  for( char ch : text.substr(b + 13, e - b - 13) )
  {
    // Line ends are dropped everywhere and spaces only outside tags, since inside a tag a space
    // separates its name from its attributes. For example, "<Event Reference=\"E1\"/> \n</Events>"
    // becomes "<Event Reference=\"E1\"/></Events>". The brackets themselves are always kept: '<'
    // sets in_tag before the test and '>' clears it, but '>' is not a space.
    if( ch == '<' )
      in_tag = true;
    if( ch == '>' )
      in_tag = false;
    if( ch != '\n' && (in_tag || ch != ' ') )
      res += ch;
  }
  return res;
}

// Looks a constraint up by Id; a missing Id is reported through the EXPECT and a NULL handle is
// returned, so later checks fail instead of the test stopping here.
static ZOR_CONSTRAINT Retrieve(ZOR_INSTANCE ins, const char *id)
{
  ZOR_CONSTRAINT c = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveConstraint(ins, id, &c)) << id;
  return c;
}

// Same pattern as Retrieve, for events; Tg and Res below follow it too.
static ZOR_EVENT Ev(ZOR_INSTANCE ins, const char *id)
{
  ZOR_EVENT e = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveEvent(ins, id, &e)) << id;
  return e;
}

static ZOR_TIME_GROUP Tg(ZOR_INSTANCE ins, const char *id)
{
  ZOR_TIME_GROUP tg = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveTimeGroup(ins, id, &tg)) << id;
  return tg;
}

static ZOR_RESOURCE Res(ZOR_INSTANCE ins, const char *id)
{
  ZOR_RESOURCE r = NULL;
  EXPECT_TRUE(ZorInstanceRetrieveResource(ins, id, &r)) << id;
  return r;
}

// Looks the event up through Ev first, so an unknown event is reported there as well as by the
// role lookup.
static ZOR_EVENT_RESOURCE Er(ZOR_INSTANCE ins, const char *e, const char *role)
{
  ZOR_EVENT_RESOURCE er = NULL;
  EXPECT_TRUE(ZorEventRetrieveEventResource(Ev(ins, e), role, &er));
  return er;
}

/* The times of tg as "T1,T3". */
static std::string Times(ZOR_TIME_GROUP tg)
{
  // Joins the Ids of tg's times with commas in the group's own order, so the expected strings
  // below also fix that order; an empty group gives "".
  std::string res;
  int i;
  for( i = 0; i < ZorTimeGroupTimeCount(tg); i++ )
    res += std::string(i > 0 ? "," : "") + ZorTimeId(ZorTimeGroupTime(tg, i));
  return res;
}

static std::string Resources(ZOR_RESOURCE_GROUP rg)
{
  // Same as Times, for the resources of a resource group.
  std::string res;
  int i;
  for( i = 0; i < ZorResourceGroupResourceCount(rg); i++ )
    res += std::string(i > 0 ? "," : "") +
      ZorResourceId(ZorResourceGroupResource(rg, i));
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Costs                                                                    */
/*                                                                           */
/*****************************************************************************/

TEST(Cost, CombinedCostSplitsIntoHardAndSoft)
{
  // The hard part sits above bit 32: ZorCost(1, 5) is 4294967296 + 5 = 4294967301.
  EXPECT_EQ(ZorCost(1, 5), ((int64_t) 1 << 32) + 5);
  EXPECT_EQ(ZorHardCost(ZorCost(1, 5)), 1);
  EXPECT_EQ(ZorSoftCost(ZorCost(1, 5)), 5);
  EXPECT_EQ(ZorHardCost(ZorCost(0, 99)), 0);
  // A hard part of 70000, wider than 16 bits, still splits back exactly.
  EXPECT_EQ(ZorHardCost(ZorCost(70000, 0)), 70000);
  /* a negative soft part borrows from the hard part; the split takes the
     remainder with the sign of the whole */
  EXPECT_EQ(ZorCost(2, -1), ((int64_t) 2 << 32) - 1);
  // Soft -7 with hard 0 combines to -7 and splits back into 0 and -7 rather than into -1 and a
  // large positive soft part.
  EXPECT_EQ(ZorHardCost(ZorCost(0, -7)), 0);
  EXPECT_EQ(ZorSoftCost(ZorCost(0, -7)), -7);
  // A negative hard part with no soft part comes back unchanged.
  EXPECT_EQ(ZorHardCost(ZorCost(-3, 0)), -3);
  // Any hard unit outweighs a soft part below 2^32: 2000000000 is less than 4294967296, so the
  // soft-only cost is the smaller one.
  EXPECT_LT(ZorCost(0, 2000000000), ZorCost(1, 0));
}

// One row: the head fields of a constraint, the deviation handed to ZorConstraintCost and the
// combined cost expected back.
struct CostCase {
  bool required;
  int weight;
  zor_cost_function cf;
  int dev;
  zor_cost expected;
};

TEST(Cost, ConstraintCostOfADeviation)
{
  // Traced rows: linear 7×2 = 14, in the hard half when required and the soft half otherwise;
  // quadratic 5×3² = 45; step gives the weight, 5, for any nonzero deviation and 0 for none;
  // weight 0 gives 0 whatever the deviation. 1000×100² = 10000000 and 2×3000000 = 6000000 stay
  // under the cap. Capped rows: 50000² = 2500000000 exceeds 2^30 = 1073741824, 32768² equals it
  // exactly, 32767² = 1073676289 is kept, and linear -2147483647×1000 stops at -2^30.
  static const CostCase cases[] = {
    {true, 7, ZOR_LINEAR_COST_FUNCTION, 2, ZorCost(14, 0)},
    {false, 7, ZOR_LINEAR_COST_FUNCTION, 2, ZorCost(0, 14)},
    {false, 5, ZOR_QUADRATIC_COST_FUNCTION, 3, ZorCost(0, 45)},
    {false, 5, ZOR_STEP_COST_FUNCTION, 3, ZorCost(0, 5)},
    {false, 5, ZOR_STEP_COST_FUNCTION, 0, 0},
    {true, 5, ZOR_STEP_COST_FUNCTION, 1, ZorCost(5, 0)},
    {false, 0, ZOR_QUADRATIC_COST_FUNCTION, 9, 0},
    {true, 0, ZOR_LINEAR_COST_FUNCTION, 9, 0},
    {false, 3, ZOR_LINEAR_COST_FUNCTION, 0, 0},
    {true, 1000, ZOR_QUADRATIC_COST_FUNCTION, 100, ZorCost(10000000, 0)},
    {true, 2, ZOR_LINEAR_COST_FUNCTION, 3000000, ZorCost(6000000, 0)},
    /* costs past the share of one monitor (2^30 while the instance is
       being built) stop there, in their own half: the square of 50000, a
       hard quadratic at weight 1000 and deviation 1466, and deviations
       whose product with the weight leaves 64 bits */
    {false, 1, ZOR_QUADRATIC_COST_FUNCTION, 50000, ZorCost(0, 1 << 30)},
    {false, 1, ZOR_QUADRATIC_COST_FUNCTION, -50000, ZorCost(0, 1 << 30)},
    {false, 1, ZOR_QUADRATIC_COST_FUNCTION, 32768, ZorCost(0, 1 << 30)},
    {false, 1, ZOR_QUADRATIC_COST_FUNCTION, 32767, ZorCost(0, 1073676289)},
    {true, 1000, ZOR_QUADRATIC_COST_FUNCTION, 1466, ZorCost(1 << 30, 0)},
    {true, 1000, ZOR_QUADRATIC_COST_FUNCTION, 2147483647, ZorCost(1 << 30, 0)},
    {true, 1000, ZOR_LINEAR_COST_FUNCTION, 2147483647, ZorCost(1 << 30, 0)},
    {false, 1000, ZOR_LINEAR_COST_FUNCTION, -2147483647,
      ZorCost(0, -(1 << 30))},
    {true, 2147483647, ZOR_QUADRATIC_COST_FUNCTION, 2, ZorCost(1 << 30, 0)},
    {false, 1000, ZOR_STEP_COST_FUNCTION, 2147483647, ZorCost(0, 1000)},
  };
  // The instance is never passed to ZorInstanceMakeEnd, so every cost here is computed in the
  // building phase that the cap comment refers to.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("CostInstance", NULL);
  kept_instances.push_back(ins);
  for( const CostCase &cc : cases )
  {
    ZOR_ASSIGN_TIME_CONSTRAINT c;
    // Each row makes a fresh Id-less AssignTime constraint in the same instance; constraints
    // without Id never clash, so all rows can share it.
    ASSERT_TRUE(ZorAssignTimeConstraintMake(ins, NULL, "c", cc.required,
      cc.weight, cc.cf, &c));
    EXPECT_EQ(ZorConstraintCost(ZorFromAssignTimeConstraint(c), cc.dev),
      cc.expected)
      << "required " << cc.required << " weight " << cc.weight << " cf "
      << ZorCostFunctionShow(cc.cf) << " dev " << cc.dev;
    // The combined weight is the weight alone, placed in the hard half when required and the soft
    // half otherwise, whatever the cost function or deviation.
    EXPECT_EQ(ZorConstraintCombinedWeight(ZorFromAssignTimeConstraint(c)),
      cc.required ? ZorCost(cc.weight, 0) : ZorCost(0, cc.weight));
  }
}

/*****************************************************************************/
/*                                                                           */
/*  Names, casts and the head                                                */
/*                                                                           */
/*****************************************************************************/

TEST(ConstraintNames, TagsAndCostFunctionsShowAndParse)
{
  int i;
  // Tags 0 to 15 are the sixteen kinds; each must survive a show-then-parse round trip, which ties
  // the shown names to the parser.
  for( i = 0; i < 16; i++ )
  {
    zor_constraint_tag tag = (zor_constraint_tag) i;
    EXPECT_EQ(ZorStringToConstraintTag(ZorConstraintTagShow(tag)), tag);
  }
  EXPECT_STREQ(ZorConstraintTagShow(ZOR_ASSIGN_RESOURCE_CONSTRAINT_TAG),
    "AssignResourceConstraint");
  EXPECT_STREQ(ZorConstraintTagShow(ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG),
    "LimitWorkloadConstraint");
  EXPECT_STREQ(
    ZorConstraintTagShowSpaced(ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT_TAG),
    "Distribute Split Events Constraint");
  // One past the last tag shows as "?" in both forms instead of aborting, unlike
  // ZorCostFunctionShow on an unknown value below.
  EXPECT_STREQ(ZorConstraintTagShow((zor_constraint_tag) 16), "?");
  EXPECT_STREQ(ZorConstraintTagShowSpaced((zor_constraint_tag) 16), "?");
  EXPECT_STREQ(ZorCostFunctionShow(ZOR_STEP_COST_FUNCTION), "Step");
  EXPECT_STREQ(ZorCostFunctionShow(ZOR_LINEAR_COST_FUNCTION), "Linear");
  EXPECT_STREQ(ZorCostFunctionShow(ZOR_QUADRATIC_COST_FUNCTION), "Quadratic");
}

TEST(ConstraintDeathTest, MisuseAborts)
{
  // EXPECT_DEATH runs each statement in a child process, so the aborts leave this instance as it
  // was for the calls after MakeEnd.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("Misuse", NULL);
  kept_instances.push_back(ins);
  ZOR_AVOID_CLASHES_CONSTRAINT ac;
  ZOR_PREFER_TIMES_CONSTRAINT pt;
  ZOR_LIMIT_BUSY_TIMES_CONSTRAINT lbt;
  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT aut;
  ASSERT_TRUE(ZorAvoidClashesConstraintMake(ins, "AC", "AC", true, 1,
    ZOR_LINEAR_COST_FUNCTION, &ac));
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "PT", "PT", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, &pt));
  ASSERT_TRUE(ZorLimitBusyTimesConstraintMake(ins, "LBT", "LBT", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, 1, &lbt));
  ASSERT_TRUE(ZorAvoidUnavailableTimesConstraintMake(ins, "AUT", "AUT", true, 1,
    ZOR_LINEAR_COST_FUNCTION, &aut));
  // The handle is an AvoidClashes constraint, so the checked downcast to PreferTimes aborts
  // instead of handing back a mis-typed pointer.
  EXPECT_DEATH(ZorToPreferTimesConstraint(ZorFromAvoidClashesConstraint(ac)),
    "ZOR error: ZorToPreferTimesConstraint: downcast failed");
  // Tag parsing is case sensitive: only the lower-case r differs from the real name.
  EXPECT_DEATH(ZorStringToConstraintTag("Assignresourceconstraint"),
    "ZOR error: ZorStringToConstraintTag: unknown str");
  // These domains are derived at MakeEnd, so asking before it aborts; the three messages are
  // worded differently and each is matched as written.
  EXPECT_DEATH(ZorPreferTimesConstraintDomain(pt),
    "ZorPreferTimesConstraintDomain called before ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorLimitBusyTimesConstraintDomain(lbt),
    "ZorLimitBusyTimesConstraintDomain called before instance ends");
  EXPECT_DEATH(ZorAvoidUnavailableTimesConstraintAvailableTimes(aut),
    "ZorAvoidUnavailableTimesConstraintAvailableTimes called before "
    "ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorCostFunctionShow((zor_cost_function) 3),
    "unknown cost function value");

  // From here the instance is finished, which reverses the rules: making a constraint or setting a
  // back pointer now aborts.
  ZorInstanceMakeEnd(ins, false);
  ZOR_LIMIT_WORKLOAD_CONSTRAINT lw;
  EXPECT_DEATH(ZorLimitWorkloadConstraintMake(ins, "LW", "LW", true, 1,
                 ZOR_LINEAR_COST_FUNCTION, 0, 1, &lw),
    "ZorLimitWorkloadConstraintMake called after ZorInstanceMakeEnd");
  EXPECT_DEATH(ZorConstraintSetBack(ZorFromAvoidClashesConstraint(ac), NULL),
    "ZorConstraintSetBack called after ZorInstanceMakeEnd");
}

TEST(ConstraintDeathTest, WritingWithoutIdsAborts)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("NoIds", NULL);
  kept_instances.push_back(ins);
  ZOR_LINK_EVENTS_CONSTRAINT le;
  ZOR_ASSIGN_RESOURCE_CONSTRAINT ar;
  ZOR_SPLIT_EVENTS_CONSTRAINT se;
  // No Id: a LinkEvents constraint cannot be written without one.
  ASSERT_TRUE(ZorLinkEventsConstraintMake(ins, NULL, "le", true, 1,
    ZOR_STEP_COST_FUNCTION, &le));
  // The role argument is NULL, which the writer reports by kind and Id.
  ASSERT_TRUE(ZorAssignResourceConstraintMake(ins, "AR", "ar", true, 1,
    ZOR_STEP_COST_FUNCTION, NULL, &ar));
  // Id "SE" but a NULL name, reported by Id only.
  ASSERT_TRUE(ZorSplitEventsConstraintMake(ins, "SE", NULL, true, 1,
    ZOR_STEP_COST_FUNCTION, 1, 2, 1, 2, &se));
  // Writing goes to stderr, where EXPECT_DEATH looks for the abort message, so any partial output
  // before the abort lands in the same stream.
  YatFile kf = YatMakeFile(stderr, 0, 2);
  EXPECT_DEATH(ZorConstraintWrite(ZorFromLinkEventsConstraint(le), kf),
    "ZorArchiveWrite: Id missing in LinkEventsConstraint");
  EXPECT_DEATH(ZorConstraintWrite(ZorFromAssignResourceConstraint(ar), kf),
    "ZorArchiveWrite: Role missing in AssignResourceConstraint AR");
  // The expected text has two spaces after the colon and is matched as written.
  EXPECT_DEATH(ZorConstraintWrite(ZorFromSplitEventsConstraint(se), kf),
    "ZorArchiveWrite:  Name missing in constraint SE");
  YatFileFree(kf);
}

TEST(Constraint, HeadFieldsAndIdUniqueness)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("Head", NULL);
  kept_instances.push_back(ins);
  ZOR_PREFER_TIMES_CONSTRAINT pt, pt2;
  ZOR_ASSIGN_TIME_CONSTRAINT at;
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "X", "x name", false, 9,
    ZOR_QUADRATIC_COST_FUNCTION, 2, &pt));
  /* an Id is unique among all kinds */
  EXPECT_FALSE(ZorAssignTimeConstraintMake(ins, "X", "other", true, 1,
    ZOR_STEP_COST_FUNCTION, &at));
  // A failed Make leaves its out parameter NULL.
  EXPECT_EQ(at, nullptr);
  EXPECT_FALSE(ZorPreferTimesConstraintMake(ins, "X", "other", true, 1,
    ZOR_STEP_COST_FUNCTION, 0, &pt2));
  /* constraints without Id never clash */
  ASSERT_TRUE(ZorAssignTimeConstraintMake(ins, NULL, "a", true, 1,
    ZOR_STEP_COST_FUNCTION, &at));
  // Both Id-less constraints are made; at now holds the second of them.
  ASSERT_TRUE(ZorAssignTimeConstraintMake(ins, NULL, "b", true, 1,
    ZOR_STEP_COST_FUNCTION, &at));
  ZOR_CONSTRAINT c = ZorFromPreferTimesConstraint(pt);
  EXPECT_EQ(ZorConstraintTag(c), ZOR_PREFER_TIMES_CONSTRAINT_TAG);
  EXPECT_STREQ(ZorConstraintId(c), "X");
  EXPECT_STREQ(ZorConstraintName(c), "x name");
  EXPECT_FALSE(ZorConstraintRequired(c));
  EXPECT_EQ(ZorConstraintWeight(c), 9);
  EXPECT_EQ(ZorConstraintCostFunction(c), ZOR_QUADRATIC_COST_FUNCTION);
  // Indexes count only successful Makes: pt is 0 and the two Id-less AssignTime constraints are 1
  // and 2, while the two failed Makes with Id "X" took none, which also gives the count of 3
  // below.
  EXPECT_EQ(ZorConstraintIndex(c), 0);
  EXPECT_EQ(ZorConstraintIndex(ZorFromAssignTimeConstraint(at)), 2);
  EXPECT_EQ(ZorConstraintInstance(c), ins);
  EXPECT_EQ(ZorToPreferTimesConstraint(c), pt);
  EXPECT_EQ(ZorPreferTimesConstraintDuration(pt), 2);
  // The back pointer starts NULL and holds whatever the caller sets; this is allowed only before
  // MakeEnd, as MisuseAborts shows.
  EXPECT_EQ(ZorConstraintBack(c), nullptr);
  int x;
  ZorConstraintSetBack(c, &x);
  EXPECT_EQ(ZorConstraintBack(c), &x);
  EXPECT_EQ(ZorInstanceConstraintCount(ins), 3);
}

TEST(Constraint, DebugPrints)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("Debug", NULL);
  kept_instances.push_back(ins);
  ZOR_SPLIT_EVENTS_CONSTRAINT se;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT dse;
  // Duration range 1 to 2 and amount range 3 to 4, all visible in the kind-specific print below.
  ASSERT_TRUE(ZorSplitEventsConstraintMake(ins, "S", "S", true, 4,
    ZOR_LINEAR_COST_FUNCTION, 1, 2, 3, 4, &se));
  // No Id and not required, with duration 2 and amount range 0 to 5.
  ASSERT_TRUE(ZorDistributeSplitEventsConstraintMake(ins, NULL, "D", false, 6,
    ZOR_LINEAR_COST_FUNCTION, 2, 0, 5, &dse));
  char *buf = NULL;
  size_t len = 0;
  FILE *fp = open_memstream(&buf, &len);
  // At verbosity 1 the generic print gives the kind name, the Id and required:weight, indented by
  // the indent argument and ended with a line end; indent -1 gives neither indent nor line end,
  // and verbosity 0 prints nothing, so nothing appears before the "|".
  ZorConstraintDebug(ZorFromSplitEventsConstraint(se), 1, 2, fp);
  ZorConstraintDebug(ZorFromDistributeSplitEventsConstraint(dse), 1, -1, fp);
  ZorConstraintDebug(ZorFromSplitEventsConstraint(se), 0, 2, fp);
  fprintf(fp, "|");
  // The kind-specific prints are bracketed: "r" before the weight marks a required constraint, a
  // missing Id shows as "-", split events give two ranges and distribute split events one
  // duration; indent 0 ends the line while -1 does not.
  ZorSplitEventsConstraintDebug(se, 1, 0, fp);
  ZorDistributeSplitEventsConstraintDebug(dse, 2, -1, fp);
  fclose(fp);
  EXPECT_EQ(std::string(buf, len),
    "  SplitEventsConstraint(S, true:4)\n"
    "DistributeSplitEventsConstraint(-, false:6)|"
    "[ S r4: duration 1-2, amount 3-4 ]\n"
    "[ - 6: duration 2, amount 0-5 ]");
  free(buf);
}

/*****************************************************************************/
/*                                                                           */
/*  Reading errors                                                           */
/*                                                                           */
/*****************************************************************************/

struct ErrorCase {
  // Shown by SCOPED_TRACE; message must equal the error string exactly, not merely contain it.
  const char *name;
  std::string constraints;
  const char *message;
  const char *at; /* text starting the element the error is at */
};

// Applies a constraint to E1 alone, whose time and teacher are open, so every event kind using it
// has at least one point.
static const std::string events_e1 =
  "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>";
// Applies a constraint to the single resource R1.
static const std::string teachers =
  "<AppliesTo><Resources><Resource Reference=\"R1\"/></Resources>"
  "</AppliesTo>";

// Each case is one or more constraint elements that must fail to build with the given message,
// located at the first occurrence of at. Every case reads a fresh instance, so their order does
// not matter.
static std::vector<ErrorCase> ErrorCases()
{
  // Where at begins a whole constraint, the error is on the constraint's own line; elsewhere it
  // points inside it. UnknownEvent puts a line end before the bad Event, so its line is one past
  // the constraint's, and IdUsedPreviously matches on the second element's Name to skip the first
  // constraint's identical opening. Negative and overlong weights fail the integer pattern before
  // any range check; Required and CostFunction values are compared case-sensitively.
  return {
    {"WeightTooLarge",
      "<AssignTimeConstraint " + Common("A", "true", "1001") + events_e1 +
        "</AssignTimeConstraint>\n",
      "<Weight> is too large (maximum is 1000)", "<Weight>1001"},
    {"WeightNegativeFailsThePattern",
      "<AssignTimeConstraint " + Common("A", "true", "-1") + events_e1 +
        "</AssignTimeConstraint>\n",
      "child <Weight> of <AssignTimeConstraint> does not have integer value",
      "<Weight>-1"},
    {"WeightOverlong",
      "<AssignTimeConstraint " + Common("A", "true", "99999999999") +
        events_e1 + "</AssignTimeConstraint>\n",
      "child <Weight> of <AssignTimeConstraint> does not have integer value",
      "<Weight>9"},
    {"RequiredCapitalised",
      "<AssignTimeConstraint " + Common("A", "True") + events_e1 +
        "</AssignTimeConstraint>\n",
      "<Required> is neither true nor false", "<Required>"},
    {"CostFunctionObsoleteSum",
      "<AssignTimeConstraint " + Common("A", "true", "1", "Sum") + events_e1 +
        "</AssignTimeConstraint>\n",
      "<CostFunction> has obsolete value \"Sum\"", "<CostFunction>"},
    {"CostFunctionObsoleteSquareSum",
      "<AssignTimeConstraint " + Common("A", "true", "1", "SquareSum") +
        events_e1 + "</AssignTimeConstraint>\n",
      "<CostFunction> has obsolete value \"SquareSum\"", "<CostFunction>"},
    {"CostFunctionUnknown",
      "<AssignTimeConstraint " + Common("A", "true", "1", "SumOfSquares") +
        events_e1 + "</AssignTimeConstraint>\n",
      "<CostFunction> has unknown value \"SumOfSquares\"", "<CostFunction>"},
    {"CostFunctionLowerCase",
      "<AssignTimeConstraint " + Common("A", "true", "1", "step") + events_e1 +
        "</AssignTimeConstraint>\n",
      "<CostFunction> has unknown value \"step\"", "<CostFunction>"},
    {"IdUsedPreviously",
      "<AssignTimeConstraint " + Common("A") + events_e1 +
        "</AssignTimeConstraint>\n"
        "<AssignTimeConstraint Id=\"A\"><Name>second</Name><Required>true"
        "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>" +
        events_e1 + "</AssignTimeConstraint>\n",
      "<AssignTimeConstraint> Id \"A\" used previously",
      "<AssignTimeConstraint Id=\"A\"><Name>second"},
    {"UnknownEvent",
      "<SplitEventsConstraint " + Common("S") +
        "<AppliesTo><Events>\n<Event Reference=\"Nope\"/></Events></AppliesTo>"
        "<MinimumDuration>1</MinimumDuration><MaximumDuration>1"
        "</MaximumDuration><MinimumAmount>1</MinimumAmount><MaximumAmount>1"
        "</MaximumAmount></SplitEventsConstraint>\n",
      "<Event> Reference \"Nope\" unknown", "<Event Reference=\"Nope\""},
    {"UnknownEventGroup",
      "<LinkEventsConstraint " + Common("L") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"Nope\"/>"
        "</EventGroups></AppliesTo></LinkEventsConstraint>\n",
      "<EventGroup> Reference \"Nope\" unknown", "<EventGroup Reference"},
    {"UnknownTimeGroup",
      "<PreferTimesConstraint " + Common("P") + events_e1 +
        "<TimeGroups><TimeGroup Reference=\"Nope\"/></TimeGroups>"
        "</PreferTimesConstraint>\n",
      "<TimeGroup> Reference \"Nope\" unknown", "<TimeGroup Reference"},
    {"UnknownTime",
      "<AvoidUnavailableTimesConstraint " + Common("U") + teachers +
        "<Times><Time Reference=\"T9\"/></Times>"
        "</AvoidUnavailableTimesConstraint>\n",
      "<Time> Reference \"T9\" unknown", "<Time Reference"},
    {"UnknownResource",
      "<AvoidClashesConstraint " + Common("C") +
        "<AppliesTo><Resources><Resource Reference=\"R1\"/>"
        "<Resource Reference=\"R9\"/></Resources></AppliesTo>"
        "</AvoidClashesConstraint>\n",
      "<Resource> Reference \"R9\" unknown", "<Resource Reference=\"R9\""},
    {"UnknownResourceGroup",
      "<LimitWorkloadConstraint " + Common("W") +
        "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"Nope\"/>"
        "</ResourceGroups></AppliesTo><Minimum>0</Minimum><Maximum>1</Maximum>"
        "</LimitWorkloadConstraint>\n",
      "<ResourceGroup> Reference \"Nope\" unknown", "<ResourceGroup Ref"},
    {"LimitIdleTimesNonCompactGroup",
      "<LimitIdleTimesConstraint " + Common("LI") + teachers +
        "<TimeGroups><TimeGroup Reference=\"Early\"/>"
        "<TimeGroup Reference=\"Gap\"/></TimeGroups>"
        "<Minimum>0</Minimum><Maximum>0</Maximum>"
        "</LimitIdleTimesConstraint>\n",
      "<TimeGroup> \"Gap\" not compact", "<TimeGroup Reference=\"Gap\""},
    {"LimitIdleTimesNegativeMinimum",
      "<LimitIdleTimesConstraint " + Common("LI") + teachers +
        "<TimeGroups/><Minimum>-1</Minimum><Maximum>0</Maximum>"
        "</LimitIdleTimesConstraint>\n",
      "child <Minimum> of <LimitIdleTimesConstraint> does not have integer "
      "value",
      "<Minimum>"},
    {"AssignResourceAppliesToNothing",
      /* E2's teacher is preassigned and E4 has no teacher */
      "<AssignResourceConstraint " + Common("AR") +
        "<AppliesTo><Events><Event Reference=\"E2\"/><Event Reference=\"E4\"/>"
        "</Events></AppliesTo><Role>teacher</Role>"
        "</AssignResourceConstraint>\n",
      "<AssignResourceConstraint> applies to 0 event resources",
      "<AssignResourceConstraint"},
    {"AssignTimeAppliesToNothing",
      "<AssignTimeConstraint " + Common("AT") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"None\"/>"
        "</EventGroups></AppliesTo></AssignTimeConstraint>\n",
      "<AssignTimeConstraint> applies to 0 events", "<AssignTimeConstraint"},
    {"DistributeSplitEventsAppliesToNothing",
      "<DistributeSplitEventsConstraint " + Common("D") +
        "<AppliesTo/><Duration>1</Duration><Minimum>0</Minimum>"
        "<Maximum>1</Maximum></DistributeSplitEventsConstraint>\n",
      "<DistributeSplitEventsConstraint> applies to 0 events",
      "<DistributeSplitEventsConstraint"},
    {"PreferResourcesAppliesToNothing",
      "<PreferResourcesConstraint " + Common("PR") +
        "<AppliesTo><Events><Event Reference=\"E2\"/></Events></AppliesTo>"
        "<Role>teacher</Role></PreferResourcesConstraint>\n",
      "<PreferResourcesConstraint> Id \"PR\" applies to 0 event resources",
      "<PreferResourcesConstraint"},
    {"PreferResourcesEventOfSecondType",
      "<PreferResourcesConstraint " + Common("PR") +
        "<AppliesTo><Events><Event Reference=\"E1\"/><Event Reference=\"E3\"/>"
        "</Events></AppliesTo><Role>teacher</Role>"
        "</PreferResourcesConstraint>\n",
      "<Event> \"E3\" Resource has inconsistent <ResourceType>",
      "<Event Reference=\"E3\""},
    {"PreferResourcesEventGroupOfTwoTypes",
      "<PreferResourcesConstraint " + Common("PR") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"Odd\"/></EventGroups>"
        "</AppliesTo><Role>teacher</Role></PreferResourcesConstraint>\n",
      "<EventGroup> \"Odd\" contains event \"E3\" whose Resource has "
      "inconsistent <ResourceType>",
      "<EventGroup Reference=\"Odd\""},
    {"PreferResourcesResourceOfOtherType",
      "<PreferResourcesConstraint " + Common("PR") + events_e1 +
        "<Resources><Resource Reference=\"Room1\"/></Resources>"
        "<Role>teacher</Role></PreferResourcesConstraint>\n",
      "<Resource> \"Room1\" has inconsistent <ResourceType>",
      "<Resource Reference=\"Room1\""},
    {"PreferResourcesGroupOfOtherType",
      "<PreferResourcesConstraint " + Common("PR") + events_e1 +
        "<ResourceGroups><ResourceGroup Reference=\"Rooms\"/></ResourceGroups>"
        "<Role>teacher</Role></PreferResourcesConstraint>\n",
      "<ResourceGroup> \"Rooms\" has inconsistent <ResourceType>",
      "<ResourceGroup Reference=\"Rooms\""},
    {"AvoidSplitAssignmentsEventWithoutRole",
      "<AvoidSplitAssignmentsConstraint " + Common("AS") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/>"
        "<EventGroup Reference=\"Odd\"/></EventGroups></AppliesTo>"
        "<Role>room</Role></AvoidSplitAssignmentsConstraint>\n",
      "<EventGroup> \"Odd\" contains event \"E3\" without the given role",
      "<EventGroup Reference=\"Odd\""},
    {"AvoidSplitAssignmentsNoGroups",
      "<AvoidSplitAssignmentsConstraint " + Common("AS") +
        "<AppliesTo><EventGroups/></AppliesTo>"
        "<Role>room</Role></AvoidSplitAssignmentsConstraint>\n",
      "<AvoidSplitAssignmentsConstraint> applies to 0 event groups",
      "<AvoidSplitAssignmentsConstraint"},
    {"SpreadEventsMinimumAboveMaximum",
      "<SpreadEventsConstraint " + Common("SP") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
        "</AppliesTo><TimeGroups><TimeGroup Reference=\"Early\">"
        "<Minimum>2</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
        "</SpreadEventsConstraint>\n",
      "<TimeGroup> Minimum exceeds Maximum", "<TimeGroup Reference"},
    {"SpreadEventsUnknownTimeGroup",
      "<SpreadEventsConstraint " + Common("SP") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
        "</AppliesTo><TimeGroups><TimeGroup Reference=\"Nope\">"
        "<Minimum>0</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
        "</SpreadEventsConstraint>\n",
      "<TimeGroup> Reference Nope unknown", "<TimeGroup Reference"},
    /* the common children are read before the time spread, so a bad
       weight is reported even when a time group is bad too */
    {"SpreadEventsWeightBeforeTimeGroups",
      "<SpreadEventsConstraint " + Common("SP", "true", "1001") +
        "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
        "</AppliesTo><TimeGroups><TimeGroup Reference=\"Nope\">"
        "<Minimum>0</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
        "</SpreadEventsConstraint>\n",
      "<Weight> is too large (maximum is 1000)", "<Weight>1001"},
    {"SpreadEventsNoGroups",
      "<SpreadEventsConstraint " + Common("SP") +
        "<AppliesTo><EventGroups/></AppliesTo><TimeGroups/>"
        "</SpreadEventsConstraint>\n",
      "<SpreadEventsConstraint> applies to 0 event groups",
      "<SpreadEventsConstraint"},
    {"OrderEventsMaxBelowMin",
      "<OrderEventsConstraint " + Common("O") +
        "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
        "<SecondEvent Reference=\"E2\"/><MinSeparation>3</MinSeparation>"
        "<MaxSeparation>2</MaxSeparation></EventPair></EventPairs></AppliesTo>"
        "</OrderEventsConstraint>\n",
      "in <EventPair>, <MinSeparation> exceeds <MaxSeparation>",
      "<MaxSeparation>"},
    {"OrderEventsUnknownSecondEvent",
      "<OrderEventsConstraint " + Common("O") +
        "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
        "<SecondEvent Reference=\"E9\"/></EventPair></EventPairs></AppliesTo>"
        "</OrderEventsConstraint>\n",
      "<SecondEvent> Reference \"E9\" unknown", "<SecondEvent"},
    {"OrderEventsNoPairs",
      "<OrderEventsConstraint " + Common("O") +
        "<AppliesTo><EventPairs/></AppliesTo></OrderEventsConstraint>\n",
      "<OrderEventsConstraint> applies to 0 pairs of events",
      "<OrderEventsConstraint"},
    {"AvoidClashesEmptyResourceGroups",
      "<AvoidClashesConstraint " + Common("C") +
        "<AppliesTo><ResourceGroups/></AppliesTo></AvoidClashesConstraint>\n",
      "<AvoidClashesConstraint> applies to 0 resources",
      "<AvoidClashesConstraint"},
    {"ClusterBusyTimesEmptyGroupOnly",
      "<ClusterBusyTimesConstraint " + Common("CB") +
        "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"NoTeachers\"/>"
        "</ResourceGroups></AppliesTo><TimeGroups/><Minimum>0</Minimum>"
        "<Maximum>1</Maximum></ClusterBusyTimesConstraint>\n",
      "<ClusterBusyTimesConstraint> applies to 0 resources",
      "<ClusterBusyTimesConstraint"},
    {"ConstraintsOutOfOrder",
      "<PreferTimesConstraint " + Common("P") + events_e1 +
        "</PreferTimesConstraint>\n<AssignTimeConstraint " + Common("A") +
        events_e1 + "</AssignTimeConstraint>\n",
      "unexpected (out of order?) child <AssignTimeConstraint> in "
      "<Constraints>",
      "<AssignTimeConstraint"},
  };
}

/* The line, in the whole fixture, of the first occurrence of at within
   constraints. */
static int LineOf(const std::string &constraints, const char *at)
{
  // Counts line ends in the head and in the part of constraints before at, plus 1 because lines
  // are numbered from 1; an at at the very start of constraints therefore lands on the line just
  // after "<Constraints>".
  std::string head(fixture_head);
  size_t pos = constraints.find(at);
  EXPECT_NE(pos, std::string::npos) << at;
  int line = 1;
  for( char ch : head + constraints.substr(0, pos) )
    if( ch == '\n' )
      line++;
  return line;
}

// Every error case must fail to build, with the exact message, at the line of its element; the
// trace names the failing case.
TEST(ConstraintRead, ErrorsAreReportedAtTheirElement)
{
  for( const ErrorCase &ec : ErrorCases() )
  {
    SCOPED_TRACE(ec.name);
    ReadResult r = ReadFixture(ec.constraints);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.msg, ec.message);
    EXPECT_EQ(r.line, LineOf(ec.constraints, ec.at));
  }
}

TEST(ConstraintRead, BoundaryValuesAreAccepted)
{
  /* Weight 1000, a minimum above its maximum, Minimum equal to Maximum in
     a time spread, MaxSeparation equal to MinSeparation, an event paired
     with itself */
  ZOR_INSTANCE ins = ReadOk("<AssignTimeConstraint " +
    Common("A", "false", "1000", "Quadratic") + events_e1 +
    "</AssignTimeConstraint>\n"
    "<SplitEventsConstraint " +
    Common("S") + events_e1 +
    "<MinimumDuration>3</MinimumDuration><MaximumDuration>1"
    "</MaximumDuration><MinimumAmount>5</MinimumAmount><MaximumAmount>0"
    "</MaximumAmount></SplitEventsConstraint>\n"
    "<SpreadEventsConstraint " +
    Common("SP") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
    "</AppliesTo><TimeGroups><TimeGroup Reference=\"Early\">"
    "<Minimum>1</Minimum><Maximum>1</Maximum></TimeGroup></TimeGroups>"
    "</SpreadEventsConstraint>\n"
    "<OrderEventsConstraint " +
    Common("O") +
    "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
    "<SecondEvent Reference=\"E1\"/><MinSeparation>2</MinSeparation>"
    "<MaxSeparation>2</MaxSeparation></EventPair></EventPairs></AppliesTo>"
    "</OrderEventsConstraint>\n"
    "<LimitWorkloadConstraint " +
    Common("W") + teachers +
    "<Minimum>9</Minimum><Maximum>2</Maximum></LimitWorkloadConstraint>\n");
  // Weight 1000 is the largest accepted; as a soft constraint its combined weight is ZorCost(0,
  // 1000).
  ASSERT_NE(ins, nullptr);
  ZOR_CONSTRAINT a = Retrieve(ins, "A");
  EXPECT_EQ(ZorConstraintWeight(a), 1000);
  EXPECT_FALSE(ZorConstraintRequired(a));
  EXPECT_EQ(ZorConstraintCombinedWeight(a), ZorCost(0, 1000));
  EXPECT_EQ(ZorConstraintCostFunction(a), ZOR_QUADRATIC_COST_FUNCTION);
  ZOR_SPLIT_EVENTS_CONSTRAINT s =
    ZorToSplitEventsConstraint(Retrieve(ins, "S"));
  // Split-event bounds are stored as read even when a minimum exceeds its maximum; among the error
  // cases only SpreadEvents and OrderEvents reject that order.
  EXPECT_EQ(ZorSplitEventsConstraintMinDuration(s), 3);
  EXPECT_EQ(ZorSplitEventsConstraintMaxDuration(s), 1);
  EXPECT_EQ(ZorSplitEventsConstraintMinAmount(s), 5);
  EXPECT_EQ(ZorSplitEventsConstraintMaxAmount(s), 0);
  ZOR_ORDER_EVENTS_CONSTRAINT o =
    ZorToOrderEventsConstraint(Retrieve(ins, "O"));
  // An event paired with itself is kept as one pair whose two events are the same handle.
  EXPECT_EQ(ZorOrderEventsConstraintFirstEvent(o, 0),
    ZorOrderEventsConstraintSecondEvent(o, 0));
  EXPECT_EQ(ZorOrderEventsConstraintMinSeparation(o, 0), 2);
  EXPECT_EQ(ZorOrderEventsConstraintMaxSeparation(o, 0), 2);
  ZOR_LIMIT_WORKLOAD_CONSTRAINT w =
    ZorToLimitWorkloadConstraint(Retrieve(ins, "W"));
  EXPECT_EQ(ZorLimitWorkloadConstraintMinimum(w), 9);
  EXPECT_EQ(ZorLimitWorkloadConstraintMaximum(w), 2);
}

/*****************************************************************************/
/*                                                                           */
/*  Points of application and registration                                   */
/*                                                                           */
/*****************************************************************************/

TEST(ConstraintPoints, EventKindsCountRepeatsAndRegisterOpenEvents)
{
  /* E1 and E2, directly and again through C1: four points a constraint */
  std::string applies = "<AppliesTo><EventGroups>"
                        "<EventGroup Reference=\"C1\"/></EventGroups><Events>"
                        "<Event Reference=\"E1\"/>"
                        "<Event Reference=\"E2\"/></Events></AppliesTo>";
  // All three constraints take the same AppliesTo; SE and PT then add their own children, and PT's
  // Duration 0 is read as given.
  ZOR_INSTANCE ins = ReadOk("<AssignTimeConstraint " + Common("AT") + applies +
    "</AssignTimeConstraint>\n"
    "<SplitEventsConstraint " +
    Common("SE") + applies +
    "<MinimumDuration>1</MinimumDuration><MaximumDuration>2"
    "</MaximumDuration><MinimumAmount>1</MinimumAmount><MaximumAmount>2"
    "</MaximumAmount></SplitEventsConstraint>\n"
    "<PreferTimesConstraint " +
    Common("PT") + applies +
    "<Duration>0</Duration></PreferTimesConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_ASSIGN_TIME_CONSTRAINT at =
    ZorToAssignTimeConstraint(Retrieve(ins, "AT"));
  // Repeats are not merged: the kind-specific count, the generic count and SE's density count all
  // give 4, while the events list holds only the two named events and the groups list the one
  // group.
  EXPECT_EQ(ZorAssignTimeConstraintAppliesToCount(at), 4);
  EXPECT_EQ(ZorConstraintAppliesToCount(Retrieve(ins, "AT")), 4);
  EXPECT_EQ(ZorConstraintDensityCount(Retrieve(ins, "SE")), 4);
  EXPECT_EQ(ZorAssignTimeConstraintEventCount(at), 2);
  EXPECT_EQ(ZorAssignTimeConstraintEvent(at, 1), Ev(ins, "E2"));
  EXPECT_EQ(ZorAssignTimeConstraintEventGroupCount(at), 1);
  /* E1 (open): AT twice, SE twice, PT twice; E2 (preassigned T1): SE
     twice only */
  EXPECT_EQ(ZorEventConstraintCount(Ev(ins, "E1")), 6);
  EXPECT_EQ(ZorEventConstraintCount(Ev(ins, "E2")), 2);
  // E2's only registrations come from SE, so its first entry is SE.
  EXPECT_EQ(ZorEventConstraint(Ev(ins, "E2"), 0), Retrieve(ins, "SE"));
  // Duration 0 is stored as 0 after reading; the writer leaves it out, as checked below.
  EXPECT_EQ(ZorPreferTimesConstraintDuration(
              ZorToPreferTimesConstraint(Retrieve(ins, "PT"))),
    0);
  /* Duration 0 is not written back */
  EXPECT_EQ(WriteInstance(ins).find("<Duration>0"), std::string::npos);
}

TEST(ConstraintPoints, AssignAndPreferResourcesApplyToOpenEventResources)
{
  ZOR_INSTANCE ins = ReadOk(
    /* E1's teacher is open, E2's preassigned, E4 has none: one point */
    "<AssignResourceConstraint " + Common("AR") +
    "<AppliesTo><Events><Event Reference=\"E4\"/><Event Reference=\"E1\"/>"
    "<Event Reference=\"E2\"/></Events></AppliesTo><Role>teacher</Role>"
    "</AssignResourceConstraint>\n"
    /* the rooms of C1: E1's is preassigned, E2's open */
    "<AssignResourceConstraint " +
    Common("AR2") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
    "<Events><Event Reference=\"E2\"/></Events></AppliesTo><Role>room"
    "</Role></AssignResourceConstraint>\n"
    "<PreferResourcesConstraint " +
    Common("PR") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
    "<Events><Event Reference=\"E4\"/><Event Reference=\"E2\"/>"
    "<Event Reference=\"E1\"/></Events></AppliesTo>"
    "<ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
    "</ResourceGroups><Resources><Resource Reference=\"R2\"/></Resources>"
    "<Role>teacher</Role></PreferResourcesConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_ASSIGN_RESOURCE_CONSTRAINT ar =
    ZorToAssignResourceConstraint(Retrieve(ins, "AR"));
  EXPECT_STREQ(ZorAssignResourceConstraintRole(ar), "teacher");
  // Only E1's teacher becomes a point, since E4 has no teacher and E2's is preassigned; mixed with
  // E1 the constraint builds, where E2 and E4 alone failed among the error cases.
  EXPECT_EQ(ZorAssignResourceConstraintAppliesToCount(ar), 1);
  EXPECT_EQ(ZorAssignResourceConstraintEventResource(ar, 0),
    Er(ins, "E1", "teacher"));
  /* events that give no point stay in the events list */
  EXPECT_EQ(ZorAssignResourceConstraintEventCount(ar), 3);
  ZOR_ASSIGN_RESOURCE_CONSTRAINT ar2 =
    ZorToAssignResourceConstraint(Retrieve(ins, "AR2"));
  // AR2 reaches E2's room twice, through C1 and directly, and E1's preassigned room not at all, so
  // both points are E2's room.
  ASSERT_EQ(ZorAssignResourceConstraintEventResourceCount(ar2), 2);
  EXPECT_EQ(ZorAssignResourceConstraintEventResource(ar2, 1),
    Er(ins, "E2", "room"));
  // Both points register on the same event resource, so it lists AR2 twice; for this kind its
  // first entry's index is -1, unlike AvoidSplitAssignments below, where the index is a point's.
  EXPECT_EQ(ZorEventResourceConstraintCount(Er(ins, "E2", "room")), 2);
  EXPECT_EQ(ZorEventResourceConstraintEventGroupIndex(Er(ins, "E2", "room"), 0),
    -1);

  ZOR_PREFER_RESOURCES_CONSTRAINT pr =
    ZorToPreferResourcesConstraint(Retrieve(ins, "PR"));
  /* points: E1's teacher through C1, then again directly */
  EXPECT_EQ(ZorPreferResourcesConstraintEventResourceCount(pr), 2);
  /* only E1 of the direct events applies */
  ASSERT_EQ(ZorPreferResourcesConstraintEventCount(pr), 1);
  // Of the directly named E4, E2 and E1, the events list keeps only E1, the one that gives a
  // point.
  EXPECT_EQ(ZorPreferResourcesConstraintEvent(pr, 0), Ev(ins, "E1"));
  EXPECT_EQ(ZorPreferResourcesConstraintEventGroupCount(pr), 1);
  EXPECT_EQ(ZorPreferResourcesConstraintResourceGroupCount(pr), 1);
  EXPECT_EQ(ZorPreferResourcesConstraintResource(pr, 0), Res(ins, "R2"));
  /* one group and one resource: a new group holding their union */
  ZOR_RESOURCE_GROUP dom = ZorPreferResourcesConstraintDomain(pr);
  // The union is a new group, not AllTeachers, even though R2 already belongs to it.
  EXPECT_NE(dom, ZorPreferResourcesConstraintResourceGroup(pr, 0));
  EXPECT_EQ(Resources(dom), "R1,R2");
  /* every directly named event is written back, in input order */
  std::string text = ConstraintsText(WriteInstance(ins));
  size_t pr_pos = text.find("<PreferResourcesConstraint");
  ASSERT_NE(pr_pos, std::string::npos);
  EXPECT_NE(
    text.find("<Events><Event Reference=\"E4\"/>"
              "<Event Reference=\"E2\"/><Event Reference=\"E1\"/></Events>",
      pr_pos),
    std::string::npos)
    << text.substr(pr_pos);
}

TEST(ConstraintPoints, EventGroupKinds)
{
  // AS names C1 twice with the empty None between, giving point 0 for C1, point 1 for None and
  // point 2 for C1 again.
  ZOR_INSTANCE ins = ReadOk("<AvoidSplitAssignmentsConstraint " + Common("AS") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/>"
    "<EventGroup Reference=\"None\"/><EventGroup Reference=\"C1\"/>"
    "</EventGroups></AppliesTo><Role>room</Role>"
    "</AvoidSplitAssignmentsConstraint>\n"
    "<SpreadEventsConstraint " +
    Common("SP") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/>"
    "<EventGroup Reference=\"Odd\"/></EventGroups></AppliesTo>"
    "<TimeGroups/></SpreadEventsConstraint>\n"
    "<LinkEventsConstraint " +
    Common("LE") +
    "<AppliesTo><EventGroups><EventGroup Reference=\"None\"/>"
    "<EventGroup Reference=\"Odd\"/></EventGroups></AppliesTo>"
    "</LinkEventsConstraint>\n"
    "<OrderEventsConstraint " +
    Common("OE") +
    "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
    "<SecondEvent Reference=\"E2\"/></EventPair><EventPair>"
    "<FirstEvent Reference=\"E3\"/><SecondEvent Reference=\"E4\"/>"
    "<MaxSeparation>2147483647</MaxSeparation></EventPair></EventPairs>"
    "</AppliesTo></OrderEventsConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_AVOID_SPLIT_ASSIGNMENTS_CONSTRAINT as =
    ZorToAvoidSplitAssignmentsConstraint(Retrieve(ins, "AS"));
  ASSERT_EQ(ZorAvoidSplitAssignmentsConstraintAppliesToCount(as), 3);
  /* the preassigned room of E1 is part of the point */
  EXPECT_EQ(ZorAvoidSplitAssignmentsConstraintEventResourceCount(as, 0), 2);
  EXPECT_EQ(ZorAvoidSplitAssignmentsConstraintEventResource(as, 0, 0),
    Er(ins, "E1", "room"));
  // The point for None holds no event resources.
  EXPECT_EQ(ZorAvoidSplitAssignmentsConstraintEventResourceCount(as, 1), 0);
  // Density sums the event resources over the points: 2 + 0 + 2 = 4.
  EXPECT_EQ(
    ZorConstraintDensityCount(ZorFromAvoidSplitAssignmentsConstraint(as)), 4);
  /* two non-empty points of type Room; the empty one raises nothing */
  ZOR_RESOURCE_TYPE room, teacher;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "Room", &room));
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "Teacher", &teacher));
  // Room's count matches the two non-empty points; Teacher gets none, since the role is room.
  EXPECT_EQ(ZorResourceTypeAvoidSplitAssignmentsCount(room), 2);
  EXPECT_EQ(ZorResourceTypeAvoidSplitAssignmentsCount(teacher), 0);
  /* each event resource knows the point through which it is reached */
  ZOR_EVENT_RESOURCE er = Er(ins, "E2", "room");
  ASSERT_EQ(ZorEventResourceConstraintCount(er), 2);
  // The indexes are the points' positions, 0 and 2, skipping the empty point 1.
  EXPECT_EQ(ZorEventResourceConstraintEventGroupIndex(er, 0), 0);
  EXPECT_EQ(ZorEventResourceConstraintEventGroupIndex(er, 1), 2);
  ZOR_EVENT_GROUP c1;
  ASSERT_TRUE(ZorInstanceRetrieveEventGroup(ins, "C1", &c1));
  EXPECT_EQ(ZorEventGroupConstraintCount(c1), 3); /* AS twice, SP */

  ZOR_SPREAD_EVENTS_CONSTRAINT sp =
    ZorToSpreadEventsConstraint(Retrieve(ins, "SP"));
  // SP's groups, C1 and Odd, hold two events each: 2 points and density 2 + 2 = 4; LE's None and
  // Odd give density 0 + 2 = 2.
  EXPECT_EQ(ZorSpreadEventsConstraintAppliesToCount(sp), 2);
  EXPECT_EQ(ZorSpreadEventsConstraintDensityCount(sp), 4);
  ZOR_LINK_EVENTS_CONSTRAINT le =
    ZorToLinkEventsConstraint(Retrieve(ins, "LE"));
  EXPECT_EQ(ZorLinkEventsConstraintAppliesToCount(le), 2);
  EXPECT_EQ(ZorLinkEventsConstraintDensityCount(le), 2);
  // The second group of both constraints is Odd, and both return the same handle for it.
  EXPECT_EQ(ZorLinkEventsConstraintEventGroup(le, 1),
    ZorSpreadEventsConstraintEventGroup(sp, 1));

  ZOR_ORDER_EVENTS_CONSTRAINT oe =
    ZorToOrderEventsConstraint(Retrieve(ins, "OE"));
  ASSERT_EQ(ZorOrderEventsConstraintEventPairCount(oe), 2);
  // Pair 0 names no separations and gets 0 and INT_MAX; pair 1's explicit 2147483647 equals
  // INT_MAX.
  EXPECT_EQ(ZorOrderEventsConstraintMinSeparation(oe, 0), 0);
  EXPECT_EQ(ZorOrderEventsConstraintMaxSeparation(oe, 0), INT_MAX);
  EXPECT_EQ(ZorOrderEventsConstraintMaxSeparation(oe, 1), INT_MAX);
  EXPECT_EQ(ZorOrderEventsConstraintSecondEvent(oe, 1), Ev(ins, "E4"));
  // Being the second event of a pair registers nothing on E4.
  EXPECT_EQ(ZorEventConstraintCount(Ev(ins, "E4")), 0);
  /* neither default separation is written back */
  std::string text = ConstraintsText(WriteInstance(ins));
  // Pair 1's explicit maximum equals the default, so it is left out too and "Separation" appears
  // nowhere.
  EXPECT_EQ(text.find("Separation"), std::string::npos);
  /* an empty time spread is written as an empty TimeGroups element */
  EXPECT_NE(text.find("</AppliesTo><TimeGroups/></SpreadEventsConstraint>"),
    std::string::npos)
    << text;
}

TEST(ConstraintPoints, ResourceKindsCountRepeats)
{
  /* R1 through AllTeachers and directly, R2 through AllTeachers */
  std::string applies =
    "<AppliesTo><ResourceGroups>"
    "<ResourceGroup Reference=\"AllTeachers\"/></ResourceGroups><Resources>"
    "<Resource Reference=\"R1\"/></Resources></AppliesTo>";
  // The points are R1 and R2 through AllTeachers, then R1 again directly: 3 for AC and the same 3
  // for the soft LW.
  ZOR_INSTANCE ins =
    ReadOk("<AvoidClashesConstraint " + Common("AC") + applies +
      "</AvoidClashesConstraint>\n"
      "<LimitWorkloadConstraint " +
      Common("LW", "false") + applies +
      "<Minimum>1</Minimum><Maximum>3</Maximum></LimitWorkloadConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_AVOID_CLASHES_CONSTRAINT ac =
    ZorToAvoidClashesConstraint(Retrieve(ins, "AC"));
  EXPECT_EQ(ZorAvoidClashesConstraintAppliesToCount(ac), 3);
  EXPECT_EQ(ZorAvoidClashesConstraintDensityCount(ac), 3);
  EXPECT_EQ(ZorAvoidClashesConstraintResourceGroupCount(ac), 1);
  EXPECT_EQ(ZorAvoidClashesConstraintResourceCount(ac), 1);
  // Each point naming a resource registers once: R1 twice by AC and twice by LW, R2 once by each
  // with AC first, so R2's entry 1 is LW.
  EXPECT_EQ(ZorResourceConstraintCount(Res(ins, "R1")), 4);
  EXPECT_EQ(ZorResourceConstraintCount(Res(ins, "R2")), 2);
  EXPECT_EQ(ZorResourceConstraint(Res(ins, "R2"), 1), Retrieve(ins, "LW"));
  // Per tag, the density counts of that tag's constraints are added up; each tag here has one
  // constraint of density 3.
  EXPECT_EQ(
    ZorInstanceConstraintDensityCount(ins, ZOR_AVOID_CLASHES_CONSTRAINT_TAG),
    3);
  EXPECT_EQ(
    ZorInstanceConstraintDensityCount(ins, ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG),
    3);
  EXPECT_EQ(
    ZorInstanceConstraintDensityTotal(ins, ZOR_LIMIT_WORKLOAD_CONSTRAINT_TAG),
    3);
  /* the layer events of R1 are its preassigned events (E2) */
  ASSERT_EQ(ZorResourceLayerEventCount(Res(ins, "R1")), 1);
  EXPECT_EQ(ZorResourceLayerEvent(Res(ins, "R1"), 0), Ev(ins, "E2"));
  // AC is required with weight 1, so its combined weight is ZorCost(1, 0); the query is true for
  // the smaller ZorCost(0, 5) and false for the equal cost, and Room1, under no AvoidClashes
  // constraint, gives false even for 0.
  EXPECT_TRUE(
    ZorResourceHasAvoidClashesConstraint(Res(ins, "R2"), ZorCost(0, 5)));
  EXPECT_FALSE(
    ZorResourceHasAvoidClashesConstraint(Res(ins, "R2"), ZorCost(1, 0)));
  EXPECT_FALSE(ZorResourceHasAvoidClashesConstraint(Res(ins, "Room1"), 0));
}

/* One constraint of every kind, as the writer writes them. */
static const char *all_kinds =
  "<AssignResourceConstraint Id=\"AR\"><Name>AR</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
  "</AppliesTo><Role>teacher</Role></AssignResourceConstraint>\n"
  "<AssignTimeConstraint Id=\"AT\"><Name>AT</Name><Required>true</Required>"
  "<Weight>1</Weight><CostFunction>Step</CostFunction><AppliesTo><Events>"
  "<Event Reference=\"E1\"/></Events></AppliesTo></AssignTimeConstraint>\n"
  "<SplitEventsConstraint Id=\"SE\"><Name>SE</Name><Required>false"
  "</Required><Weight>3</Weight><CostFunction>Quadratic</CostFunction>"
  "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>"
  "<MinimumDuration>1</MinimumDuration><MaximumDuration>2</MaximumDuration>"
  "<MinimumAmount>1</MinimumAmount><MaximumAmount>2</MaximumAmount>"
  "</SplitEventsConstraint>\n"
  "<DistributeSplitEventsConstraint Id=\"DS\"><Name>DS</Name><Required>"
  "true</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>"
  "<Duration>1</Duration><Minimum>0</Minimum><Maximum>2</Maximum>"
  "</DistributeSplitEventsConstraint>\n"
  "<PreferResourcesConstraint Id=\"PR\"><Name>PR</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>"
  "<ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
  "</ResourceGroups><Role>teacher</Role></PreferResourcesConstraint>\n"
  "<PreferTimesConstraint Id=\"PT\"><Name>PT</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Events><Event Reference=\"E1\"/></Events></AppliesTo>"
  "<TimeGroups><TimeGroup Reference=\"Early\"/></TimeGroups><Times>"
  "<Time Reference=\"T4\"/></Times><Duration>2</Duration>"
  "</PreferTimesConstraint>\n"
  "<AvoidSplitAssignmentsConstraint Id=\"AS\"><Name>AS</Name><Required>"
  "true</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
  "</AppliesTo><Role>room</Role></AvoidSplitAssignmentsConstraint>\n"
  "<SpreadEventsConstraint Id=\"SP\"><Name>SP</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
  "</AppliesTo><TimeGroups><TimeGroup Reference=\"D1\"><Minimum>1"
  "</Minimum><Maximum>2</Maximum></TimeGroup></TimeGroups>"
  "</SpreadEventsConstraint>\n"
  "<LinkEventsConstraint Id=\"LE\"><Name>LE</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><EventGroups><EventGroup Reference=\"Odd\"/></EventGroups>"
  "</AppliesTo></LinkEventsConstraint>\n"
  "<OrderEventsConstraint Id=\"OE\"><Name>OE</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><EventPairs><EventPair><FirstEvent Reference=\"E1\"/>"
  "<SecondEvent Reference=\"E3\"/><MinSeparation>1</MinSeparation>"
  "<MaxSeparation>4</MaxSeparation></EventPair></EventPairs></AppliesTo>"
  "</OrderEventsConstraint>\n"
  "<AvoidClashesConstraint Id=\"AC\"><Name>AC</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
  "</ResourceGroups><Resources><Resource Reference=\"Room1\"/></Resources>"
  "</AppliesTo></AvoidClashesConstraint>\n"
  "<AvoidUnavailableTimesConstraint Id=\"AU\"><Name>AU</Name><Required>"
  "true</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Resources><Resource Reference=\"R1\"/></Resources>"
  "</AppliesTo><Times><Time Reference=\"T3\"/></Times>"
  "</AvoidUnavailableTimesConstraint>\n"
  "<LimitIdleTimesConstraint Id=\"LI\"><Name>LI</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Resources><Resource Reference=\"R1\"/></Resources>"
  "</AppliesTo><TimeGroups><TimeGroup Reference=\"D1\"/></TimeGroups>"
  "<Minimum>0</Minimum><Maximum>1</Maximum></LimitIdleTimesConstraint>\n"
  "<ClusterBusyTimesConstraint Id=\"CB\"><Name>CB</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Resources><Resource Reference=\"R2\"/></Resources>"
  "</AppliesTo><TimeGroups><TimeGroup Reference=\"Early\"/><TimeGroup "
  "Reference=\"Late\"/></TimeGroups><Minimum>0</Minimum><Maximum>1"
  "</Maximum></ClusterBusyTimesConstraint>\n"
  "<LimitBusyTimesConstraint Id=\"LB\"><Name>LB</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><Resources><Resource Reference=\"R2\"/></Resources>"
  "</AppliesTo><TimeGroups><TimeGroup Reference=\"Late\"/></TimeGroups>"
  "<Minimum>0</Minimum><Maximum>1</Maximum></LimitBusyTimesConstraint>\n"
  "<LimitWorkloadConstraint Id=\"LW\"><Name>LW</Name><Required>true"
  "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
  "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
  "</ResourceGroups></AppliesTo><Minimum>0</Minimum><Maximum>10</Maximum>"
  "</LimitWorkloadConstraint>\n";

/*****************************************************************************/
/*                                                                           */
/*  Derived data                                                             */
/*                                                                           */
/*****************************************************************************/

struct TimesCase {
  // Case label shown by SCOPED_TRACE.
  const char *name;
  std::string refs;    /* TimeGroups and Times children */
  const char *times;   /* the derived group's times */
  const char *same_as; /* the handle it must be, or NULL for a new one */
};

TEST(ConstraintDerived, PreferTimesDomain)
{
  // Rows trace the choice of domain: no times give the instance's empty group, one time that
  // time's singleton group, one group that group's own handle, and more than one source a new
  // derived group, for example Early plus T4 giving T1,T2,T4.
  static const TimesCase cases[] = {
    {"Nothing", "", "", "empty"},
    {"OneTime", "<Times><Time Reference=\"T2\"/></Times>", "T2", "singleton"},
    {"OneGroup", "<TimeGroups><TimeGroup Reference=\"Gap\"/></TimeGroups>",
      "T1,T3", "Gap"},
    {"GroupAndTime",
      "<TimeGroups><TimeGroup Reference=\"Early\"/>"
      "</TimeGroups><Times><Time Reference=\"T4\"/></Times>",
      "T1,T2,T4", NULL},
    {"TwoGroups",
      "<TimeGroups><TimeGroup Reference=\"Early\"/>"
      "<TimeGroup Reference=\"Mid\"/></TimeGroups>",
      "T1,T2,T3", NULL},
  };
  for( const TimesCase &tc : cases )
  {
    SCOPED_TRACE(tc.name);
    // Each row reads a fresh instance, so handles from one row never meet another's.
    ZOR_INSTANCE ins = ReadOk("<PreferTimesConstraint " + Common("P") +
      events_e1 + tc.refs + "</PreferTimesConstraint>\n");
    ASSERT_NE(ins, nullptr);
    ZOR_TIME_GROUP dom = ZorPreferTimesConstraintDomain(
      ZorToPreferTimesConstraint(Retrieve(ins, "P")));
    EXPECT_EQ(Times(dom), tc.times);
    ZOR_TIME t2;
    ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T2", &t2));
    // NULL marks a new group: it has no Id and is of the derived type.
    if( tc.same_as == NULL )
    {
      EXPECT_EQ(ZorTimeGroupId(dom), nullptr);
      EXPECT_EQ(ZorTimeGroupType(dom), ZOR_TIME_GROUP_TYPE_DERIVED);
    }
    else if( std::string(tc.same_as) == "empty" )
      EXPECT_EQ(dom, ZorInstanceEmptyTimeGroup(ins));
    else if( std::string(tc.same_as) == "singleton" )
      EXPECT_EQ(dom, ZorTimeSingletonTimeGroup(t2));
    else
      EXPECT_EQ(dom, Tg(ins, tc.same_as));
  }
}

TEST(ConstraintDerived, AvoidUnavailableTimes)
{
  static const TimesCase cases[] = {
    {"Nothing", "", "", "empty"},
    {"OneTime", "<Times><Time Reference=\"T2\"/></Times>", "T2", "singleton"},
    {"OneGroup", "<TimeGroups><TimeGroup Reference=\"Late\"/></TimeGroups>",
      "T3,T4", "Late"},
    {"GroupAndTime",
      "<TimeGroups><TimeGroup Reference=\"Late\"/>"
      "</TimeGroups><Times><Time Reference=\"T1\"/></Times>",
      "T1,T3,T4", NULL},
  };
  // The complement of each row's unavailable times within T1..T4, in row order; for example Late
  // plus T1 is T1,T3,T4, which leaves T2.
  static const char *available[] = {"T1,T2,T3,T4", "T1,T3,T4", "T1,T2", "T2"};
  int i = 0;
  for( const TimesCase &tc : cases )
  {
    SCOPED_TRACE(tc.name);
    // Soft with weight 3, so of R1's two unavailable-time groups only the hard-and-soft one grows.
    ZOR_INSTANCE ins =
      ReadOk("<AvoidUnavailableTimesConstraint " + Common("U", "false", "3") +
        teachers + tc.refs + "</AvoidUnavailableTimesConstraint>\n");
    ASSERT_NE(ins, nullptr);
    ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c =
      ZorToAvoidUnavailableTimesConstraint(Retrieve(ins, "U"));
    ZOR_TIME_GROUP un = ZorAvoidUnavailableTimesConstraintUnavailableTimes(c);
    ZOR_TIME_GROUP av = ZorAvoidUnavailableTimesConstraintAvailableTimes(c);
    EXPECT_EQ(Times(un), tc.times);
    EXPECT_EQ(Times(av), available[i++]);
    // Even with nothing unavailable, the available group is a separate group of all four times,
    // not the instance's full group.
    EXPECT_NE(av, ZorInstanceFullTimeGroup(ins));
    ZOR_TIME t2;
    ASSERT_TRUE(ZorInstanceRetrieveTime(ins, "T2", &t2));
    if( tc.same_as == NULL )
      EXPECT_EQ(ZorTimeGroupType(un), ZOR_TIME_GROUP_TYPE_DERIVED);
    else if( std::string(tc.same_as) == "empty" )
      EXPECT_EQ(un, ZorInstanceEmptyTimeGroup(ins));
    else if( std::string(tc.same_as) == "singleton" )
      EXPECT_EQ(un, ZorTimeSingletonTimeGroup(t2));
    else
      EXPECT_EQ(un, Tg(ins, tc.same_as));
    /* the resource's unavailable times follow: soft, so hard stays empty */
    EXPECT_EQ(Times(ZorResourceHardAndSoftUnavailableTimeGroup(Res(ins, "R1"))),
      tc.times);
    EXPECT_EQ(ZorResourceHardUnavailableTimeGroup(Res(ins, "R1")),
      ZorInstanceEmptyTimeGroup(ins));
  }
}

TEST(ConstraintDerived, LimitBusyTimesDomainIsAlwaysNew)
{
  // B1 names one group, B0 none and B2 two.
  ZOR_INSTANCE ins =
    ReadOk("<LimitBusyTimesConstraint " + Common("B1") + teachers +
      "<TimeGroups><TimeGroup Reference=\"Mid\"/></TimeGroups>"
      "<Minimum>0</Minimum><Maximum>1</Maximum></LimitBusyTimesConstraint>\n"
      "<LimitBusyTimesConstraint " +
      Common("B0") + teachers +
      "<TimeGroups/><Minimum>0</Minimum><Maximum>1</Maximum>"
      "</LimitBusyTimesConstraint>\n"
      "<LimitBusyTimesConstraint " +
      Common("B2") + teachers +
      "<TimeGroups><TimeGroup Reference=\"Early\"/><TimeGroup Reference="
      "\"Late\"/></TimeGroups><Minimum>0</Minimum><Maximum>1</Maximum>"
      "</LimitBusyTimesConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_TIME_GROUP d1 = ZorLimitBusyTimesConstraintDomain(
    ZorToLimitBusyTimesConstraint(Retrieve(ins, "B1")));
  // Unlike PreferTimes, a single group is copied into a new group, no groups give a new empty
  // group rather than the instance's, and Early plus Late is a new group of all four times.
  EXPECT_NE(d1, Tg(ins, "Mid"));
  EXPECT_EQ(Times(d1), "T2,T3");
  ZOR_TIME_GROUP d0 = ZorLimitBusyTimesConstraintDomain(
    ZorToLimitBusyTimesConstraint(Retrieve(ins, "B0")));
  EXPECT_NE(d0, ZorInstanceEmptyTimeGroup(ins));
  EXPECT_EQ(Times(d0), "");
  EXPECT_EQ(Times(ZorLimitBusyTimesConstraintDomain(
              ZorToLimitBusyTimesConstraint(Retrieve(ins, "B2")))),
    "T1,T2,T3,T4");
  /* an empty TimeGroups element is written back empty */
  EXPECT_NE(WriteInstance(ins).find("<TimeGroups/>"), std::string::npos);
}

// Groups are named by Id; disjoint and cover are the flags expected for them.
struct FlagsCase {
  const char *name;
  std::vector<const char *> groups;
  bool disjoint;
  bool cover;
};

// Traced on T1..T4: Early {T1,T2} and Late {T3,T4} share nothing and hold all four; Early alone
// misses T3 and T4; Early, Mid and Late cover all, but Mid overlaps both; Mid and Late share T3
// and miss T1; a group named twice overlaps itself. No groups count as disjoint but not covering
// here, since this instance has times.
static const FlagsCase flags_cases[] = {
  {"NoGroups", {}, true, false},
  {"DisjointCovering", {"Early", "Late"}, true, true},
  {"DisjointNotCovering", {"Early"}, true, false},
  {"OverlappingCovering", {"Early", "Mid", "Late"}, false, true},
  {"OverlappingNotCovering", {"Mid", "Late"}, false, false},
  {"SameGroupTwice", {"Late", "Late"}, false, false},
};

// limited adds Minimum 0 and Maximum 1 to each group, as a time spread's groups carry them;
// otherwise the references are self-closing. An empty list gives "<TimeGroups></TimeGroups>".
static std::string TimeGroupRefs(const std::vector<const char *> &groups,
  bool limited)
{
  std::string res = "<TimeGroups>";
  for( const char *g : groups )
    res += std::string("<TimeGroup Reference=\"") + g + "\"" +
      (limited ? "><Minimum>0</Minimum><Maximum>1</Maximum></TimeGroup>" :
                 "/>");
  return res + "</TimeGroups>";
}

TEST(ConstraintDerived, LimitIdleTimesFlags)
{
  for( const FlagsCase &fc : flags_cases )
  {
    SCOPED_TRACE(fc.name);
    // LimitIdleTimes accepts only compact groups; Early, Mid and Late are compact, unlike Gap, so
    // every row builds.
    ZOR_INSTANCE ins = ReadOk("<LimitIdleTimesConstraint " + Common("LI") +
      teachers + TimeGroupRefs(fc.groups, false) +
      "<Minimum>0</Minimum><Maximum>0</Maximum>"
      "</LimitIdleTimesConstraint>\n");
    ASSERT_NE(ins, nullptr);
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c =
      ZorToLimitIdleTimesConstraint(Retrieve(ins, "LI"));
    // A group named twice is counted twice.
    EXPECT_EQ(ZorLimitIdleTimesConstraintTimeGroupCount(c),
      (int) fc.groups.size());
    EXPECT_EQ(ZorLimitIdleTimesConstraintTimeGroupsDisjoint(c), fc.disjoint);
    EXPECT_EQ(ZorLimitIdleTimesConstraintTimeGroupsCoverWholeCycle(c),
      fc.cover);
  }
}

TEST(ConstraintDerived, TimeSpreadFlags)
{
  for( const FlagsCase &fc : flags_cases )
  {
    SCOPED_TRACE(fc.name);
    // The same rows and expected flags, read through a time spread.
    ZOR_INSTANCE ins = ReadOk("<SpreadEventsConstraint " + Common("SP") +
      "<AppliesTo><EventGroups><EventGroup Reference=\"C1\"/></EventGroups>"
      "</AppliesTo>" +
      TimeGroupRefs(fc.groups, true) + "</SpreadEventsConstraint>\n");
    ASSERT_NE(ins, nullptr);
    ZOR_TIME_SPREAD ts = ZorSpreadEventsConstraintTimeSpread(
      ZorToSpreadEventsConstraint(Retrieve(ins, "SP")));
    EXPECT_EQ(ZorTimeSpreadLimitedTimeGroupCount(ts), (int) fc.groups.size());
    EXPECT_EQ(ZorTimeSpreadTimeGroupsDisjoint(ts), fc.disjoint);
    EXPECT_EQ(ZorTimeSpreadCoversWholeCycle(ts), fc.cover);
  }
}

TEST(ConstraintDerived, LimitIdleTimesFlagsWithoutTimes)
{
  /* no groups in an instance without times covers the whole cycle */
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("NoTimes", NULL);
  kept_instances.push_back(ins);
  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT li;
  // The spread is made and given no time groups.
  ZOR_TIME_SPREAD ts = ZorTimeSpreadMake(ins);
  ZOR_SPREAD_EVENTS_CONSTRAINT sp;
  ASSERT_TRUE(ZorLimitIdleTimesConstraintMake(ins, "LI", "LI", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, 0, &li));
  ASSERT_TRUE(ZorSpreadEventsConstraintMake(ins, "SP", "SP", true, 1,
    ZOR_LINEAR_COST_FUNCTION, ts, &sp));
  // The flags are derived at MakeEnd; before it, disjoint reads false.
  EXPECT_FALSE(ZorLimitIdleTimesConstraintTimeGroupsDisjoint(li));
  ZorInstanceMakeEnd(ins, false);
  // With no times, the empty union equals the whole empty cycle, so no groups are both disjoint
  // and covering, unlike in the fixture.
  EXPECT_TRUE(ZorLimitIdleTimesConstraintTimeGroupsDisjoint(li));
  EXPECT_TRUE(ZorLimitIdleTimesConstraintTimeGroupsCoverWholeCycle(li));
  EXPECT_TRUE(ZorTimeSpreadCoversWholeCycle(ts));
}

TEST(ConstraintDerived, EventResourceDomains)
{
  ZOR_INSTANCE ins = ReadOk(
    /* required: narrows both domains of E1's teacher */
    "<PreferResourcesConstraint " + Common("PRH") + events_e1 +
    "<Resources><Resource Reference=\"R1\"/></Resources>"
    "<Role>teacher</Role></PreferResourcesConstraint>\n"
    /* soft: narrows only the hard-and-soft domain */
    "<PreferResourcesConstraint " +
    Common("PRS", "false") + events_e1 +
    "<Resources><Resource Reference=\"R2\"/></Resources>"
    "<Role>teacher</Role></PreferResourcesConstraint>\n"
    /* weight 0: narrows nothing */
    "<PreferResourcesConstraint " +
    Common("PRZ", "true", "0") +
    "<AppliesTo><Events><Event Reference=\"E3\"/></Events></AppliesTo>"
    "<Resources><Resource Reference=\"Room1\"/></Resources>"
    "<Role>teacher</Role></PreferResourcesConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_PREFER_RESOURCES_CONSTRAINT prh =
    ZorToPreferResourcesConstraint(Retrieve(ins, "PRH"));
  ZOR_EVENT_RESOURCE er = Er(ins, "E1", "teacher");
  /* a single resource's domain is its singleton group, which the event
     resource shares; with the soft constraint too, the domains meet in
     a new, empty group */
  EXPECT_EQ(ZorPreferResourcesConstraintDomain(prh),
    ZorResourceSingletonResourceGroup(Res(ins, "R1")));
  EXPECT_EQ(ZorEventResourceHardDomain(er),
    ZorPreferResourcesConstraintDomain(prh));
  // R1 from PRH and R2 from PRS meet in an empty group.
  EXPECT_EQ(Resources(ZorEventResourceHardAndSoftDomain(er)), "");
  EXPECT_EQ(ZorPreferResourcesConstraintDomain(
              ZorToPreferResourcesConstraint(Retrieve(ins, "PRS"))),
    ZorResourceSingletonResourceGroup(Res(ins, "R2")));
  ZOR_RESOURCE_TYPE room;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(ins, "Room", &room));
  // PRZ has weight 0, so E3's teacher, whose type is Room, keeps its type's full group.
  EXPECT_EQ(ZorEventResourceHardAndSoftDomain(Er(ins, "E3", "teacher")),
    ZorResourceTypeFullResourceGroup(room));
}

TEST(ConstraintDerived, ResourceUnavailableTimes)
{
  ZOR_INSTANCE ins =
    ReadOk("<AvoidUnavailableTimesConstraint " + Common("U1") + teachers +
      "<TimeGroups><TimeGroup Reference=\"Early\"/></TimeGroups>"
      "</AvoidUnavailableTimesConstraint>\n"
      "<AvoidUnavailableTimesConstraint " +
      Common("U2") +
      "<AppliesTo><ResourceGroups><ResourceGroup Reference=\"AllTeachers\"/>"
      "</ResourceGroups></AppliesTo><TimeGroups><TimeGroup Reference="
      "\"Late\"/></TimeGroups></AvoidUnavailableTimesConstraint>\n"
      "<AvoidUnavailableTimesConstraint " +
      Common("U3", "false") +
      "<AppliesTo><Resources><Resource Reference=\"R2\"/></Resources>"
      "</AppliesTo><TimeGroups><TimeGroup Reference=\"Mid\"/></TimeGroups>"
      "</AvoidUnavailableTimesConstraint>\n"
      "<AvoidUnavailableTimesConstraint " +
      Common("U4", "false", "0") +
      "<AppliesTo><Resources><Resource Reference=\"R2\"/></Resources>"
      "</AppliesTo><Times><Time Reference=\"T1\"/></Times>"
      "</AvoidUnavailableTimesConstraint>\n");
  ASSERT_NE(ins, nullptr);
  ZOR_RESOURCE r1 = Res(ins, "R1"), r2 = Res(ins, "R2");
  /* R1: two hard groups united into a new one */
  EXPECT_EQ(Times(ZorResourceHardUnavailableTimeGroup(r1)), "T1,T2,T3,T4");
  EXPECT_EQ(Times(ZorResourceHardAndSoftUnavailableTimeGroup(r1)),
    "T1,T2,T3,T4");
  /* R2: one hard group, shared; the soft one widens only the other group,
     and the weight-0 one changes nothing */
  EXPECT_EQ(ZorResourceHardUnavailableTimeGroup(r2), Tg(ins, "Late"));
  // Late and Mid united give T2,T3,T4, without U4's T1.
  EXPECT_EQ(Times(ZorResourceHardAndSoftUnavailableTimeGroup(r2)), "T2,T3,T4");
  // Room1 is named by no constraint, so it gets the instance's empty group.
  EXPECT_EQ(ZorResourceHardUnavailableTimeGroup(Res(ins, "Room1")),
    ZorInstanceEmptyTimeGroup(ins));
}

TEST(ConstraintDerived, PartitionInferenceRunsAfterTheConstraints)
{
  /* two teachers are too few for a partition of their own: each ends in
     its singleton group */
  ReadResult r = ReadFixture(all_kinds, true);
  // The build with all sixteen kinds must succeed with inference switched on.
  ASSERT_TRUE(r.ok) << r.msg;
  ZOR_RESOURCE_TYPE teacher;
  ASSERT_TRUE(ZorInstanceRetrieveResourceType(r.ins, "Teacher", &teacher));
  // Inference marks Teacher as partitioned and gives each teacher its own singleton group as its
  // partition.
  EXPECT_TRUE(ZorResourceTypeHasPartitions(teacher));
  EXPECT_EQ(ZorResourcePartition(Res(r.ins, "R1")),
    ZorResourceSingletonResourceGroup(Res(r.ins, "R1")));
  EXPECT_EQ(ZorResourcePartition(Res(r.ins, "R2")),
    ZorResourceSingletonResourceGroup(Res(r.ins, "R2")));
}

/*****************************************************************************/
/*                                                                           */
/*  Writing                                                                  */
/*                                                                           */
/*****************************************************************************/

TEST(ConstraintWrite, EveryKindWritesBackWhatWasRead)
{
  // all_kinds is written in the writer's own format and order, so reading and writing it returns
  // the same text apart from line ends.
  ZOR_INSTANCE ins = ReadOk(all_kinds);
  ASSERT_NE(ins, nullptr);
  std::string text = WriteInstance(ins);
  std::string expected;
  // Only line ends are removed; all_kinds has them between elements only, and ConstraintsText
  // strips them and spaces between tags from the written text.
  for( const char *p = all_kinds; *p; p++ )
    if( *p != '\n' )
      expected += *p;
  /* the fixture's Resources references of AvoidClashes mix types; they
     come back exactly as written */
  EXPECT_EQ(ConstraintsText(text), expected);
  /* and the written text reads again into the same text */
  ReadResult again = ReadFixture(ConstraintsText(text));
  ASSERT_TRUE(again.ok) << again.msg;
  EXPECT_EQ(WriteInstance(again.ins), text);
}

TEST(ConstraintWrite, WritingSortsByTagAndKeepsIndexes)
{
  // Built through the API instead of read: metadata, one event E, and four constraints made in the
  // order P1, A, P2, D.
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("Sort", NULL);
  kept_instances.push_back(ins);
  ZOR_INSTANCE_METADATA md =
    ZorInstanceMetaDataMake("n", "c", "d", "x", "d", NULL);
  ZorInstanceSetMetaData(ins, md);
  ZOR_EVENT e;
  ASSERT_TRUE(ZorEventMake(ins, "E", "E", NULL, 1, 1, NULL, &e));
  ZOR_PREFER_TIMES_CONSTRAINT p1, p2;
  ZOR_ASSIGN_TIME_CONSTRAINT a;
  ZOR_DISTRIBUTE_SPLIT_EVENTS_CONSTRAINT d;
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "P1", "P1", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, &p1));
  ASSERT_TRUE(ZorAssignTimeConstraintMake(ins, "A", "A", true, 1,
    ZOR_LINEAR_COST_FUNCTION, &a));
  ASSERT_TRUE(ZorPreferTimesConstraintMake(ins, "P2", "P2", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 0, &p2));
  ASSERT_TRUE(ZorDistributeSplitEventsConstraintMake(ins, "D", "D", true, 1,
    ZOR_LINEAR_COST_FUNCTION, 1, 0, 1, &d));
  // Each constraint applies to E alone.
  ZorPreferTimesConstraintAddEvent(p1, e);
  ZorAssignTimeConstraintAddEvent(a, e);
  ZorPreferTimesConstraintAddEvent(p2, e);
  ZorDistributeSplitEventsConstraintAddEvent(d, e);
  ZorInstanceMakeEnd(ins, false);
  std::string text = WriteInstance(ins);
  // Written order is by tag, AssignTime, then DistributeSplitEvents, then PreferTimes, and within
  // one tag by creation, P1 before P2.
  size_t pa = text.find("Id=\"A\""), pd = text.find("Id=\"D\""),
         pp1 = text.find("Id=\"P1\""), pp2 = text.find("Id=\"P2\"");
  EXPECT_LT(pa, pd);
  EXPECT_LT(pd, pp1);
  EXPECT_LT(pp1, pp2);
  // After MakeEnd and a write, the instance's list holds A at position 0, yet A's index stays 1,
  // its creation position, and P2 keeps 2.
  EXPECT_EQ(ZorInstanceConstraint(ins, 0), ZorFromAssignTimeConstraint(a));
  EXPECT_EQ(ZorConstraintIndex(ZorInstanceConstraint(ins, 0)), 1);
  EXPECT_EQ(ZorConstraintIndex(ZorFromPreferTimesConstraint(p2)), 2);
  // A second write gives the same text as the first.
  EXPECT_EQ(WriteInstance(ins), text);
}

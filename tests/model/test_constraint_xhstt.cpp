/*
 * test_constraint_xhstt.cpp - the constraints of every public XHSTT
 * archive: each archive reads in full; per kind, the number of
 * constraints and each constraint's number of points of application equal
 * those counted directly from the file's XML; reading, writing and
 * re-reading gives the same model, and two writes give identical bytes.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"

/* Archives live until the program ends, by design; kept reachable here. */
static std::vector<ZOR_ARCHIVE> *kept_archives =
  new std::vector<ZOR_ARCHIVE>();

// Gives the bare file names, not paths, of the .xml files in ZOR_SHARED_DATA_DIR. An unopenable
// directory gives an empty list, which the test turns into a failure through its ASSERT_GT.
static std::vector<std::string> ArchiveFiles()
{
  std::vector<std::string> res;
  DIR *dir = opendir(ZOR_SHARED_DATA_DIR);
  struct dirent *de;
  if (dir == NULL)
    return res;
  while ((de = readdir(dir)) != NULL) {
    size_t len = strlen(de->d_name);
    // The len > 4 test keeps the pointer arithmetic inside the name and leaves out a file called
    // just ".xml". For example, "a.xml" has len 5, so the comparison starts at index 1.
    if (len > 4 && strcmp(de->d_name + len - 4, ".xml") == 0)
      res.push_back(de->d_name);
  }
  closedir(dir);
  // readdir returns entries in no fixed order, so the list is sorted to make each run visit the
  // archives in the same order.
  std::sort(res.begin(), res.end());
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  Counting from the XML                                                    */
/*                                                                           */
/*****************************************************************************/

static YatElt Child(YatElt elt, const char *label)
{
  YatElt res = NULL;
  // A NULL elt gives NULL, so lookups can be chained through optional elements such as a missing
  // AppliesTo or Resources without checks at each step.
  if (elt == NULL || !YatContainsChild(elt, label, &res))
    return NULL;
  return res;
}

/* The Reference attribute of a reference element. */
static std::string Ref(YatElt elt)
{
  int i;
  // The attribute is found by name, not by position. The empty string returned when it is absent
  // is what EventResourcePoints reads as "not preassigned".
  for (i = 0; i < YatAttributeCount(elt); i++)
    if (strcmp(YatAttributeName(elt, i), "Reference") == 0)
      return YatAttributeValue(elt, i);
  return "";
}

/* The references held by the list child label of elt. */
static std::vector<std::string> Refs(YatElt elt, const char *label)
{
  std::vector<std::string> res;
  YatElt list = Child(elt, label);
  int i;
  // When the list child is absent, list is NULL and the result is empty. Otherwise each child adds
  // its Reference attribute, and a child without one adds an empty string.
  for (i = 0; list != NULL && i < YatChildCount(list); i++)
    res.push_back(Ref(YatChild(list, i)));
  return res;
}

static std::string Text(YatElt elt)
{
  // Turns a NULL element and an element without text into "", so a missing Role compares as the
  // empty role instead of failing.
  return elt != NULL && YatText(elt) != NULL ? YatText(elt) : "";
}

/* What the XML says about the instance, and the points it expects. */
struct XmlInstance {
  // Maps a group Id to the Ids of the events that name it. Membership is read from the events'
  // side, through a Course reference or an EventGroups list.
  std::map<std::string, std::set<std::string>> event_groups;
  // Maps a resource group Id to the Ids of the resources whose ResourceGroups list names it.
  std::map<std::string, std::set<std::string>> resource_groups;
  // Maps an event Id to its element, so EventResourcePoints can inspect each named event's
  // Resources.
  std::map<std::string, YatElt> events;
  std::map<std::string, int> kinds;             /* constraints per kind */
  // Keyed by Id, so the test can require that each constraint the model reads has exactly one
  // entry here.
  std::map<std::string, int> points;            /* per constraint Id    */

  explicit XmlInstance(YatElt ins_elt);

  /* the events named by applies_to, directly and through groups */
  std::vector<std::string> NamedEvents(YatElt applies_to);
  // Counts the resources named directly plus the members of each named resource group. A resource
  // reached both ways is counted each time.
  int ResourcePoints(YatElt applies_to);
  int EventResourcePoints(YatElt applies_to, const std::string &role);
};

// Events and resources are read before constraints because the constraint counts look up the group
// membership maps built from them.
XmlInstance::XmlInstance(YatElt ins_elt)
{
  YatElt evs = Child(ins_elt, "Events"), rss = Child(ins_elt, "Resources");
  YatElt cons = Child(ins_elt, "Constraints");
  int i;
  for (i = 0; i < YatChildCount(evs); i++) {
    YatElt e = YatChild(evs, i);
    // Event children with any other label are skipped.
    if (strcmp(YatLabel(e), "Event") != 0)
      continue;
    // The first attribute is taken as the event's Id.
    std::string id = YatAttributeValue(e, 0);
    events[id] = e;
    // A Course is recorded like an event group, so a constraint that names the course in its
    // EventGroups reaches the course's events.
    if (Child(e, "Course") != NULL)
      event_groups[Ref(Child(e, "Course"))].insert(id);
    for (const std::string &g : Refs(e, "EventGroups"))
      event_groups[g].insert(id);
  }
  for (i = 0; i < YatChildCount(rss); i++) {
    YatElt r = YatChild(rss, i);
    if (strcmp(YatLabel(r), "Resource") != 0)
      continue;
    // Only group membership is kept for resources; counting resource points needs nothing else
    // about them.
    for (const std::string &g : Refs(r, "ResourceGroups"))
      resource_groups[g].insert(YatAttributeValue(r, 0));
  }
  // The cons NULL check lets an instance without Constraints leave kinds and points empty.
  for (i = 0; cons != NULL && i < YatChildCount(cons); i++) {
    YatElt c = YatChild(cons, i);
    // The element label is the kind key that the test compares with ZorConstraintTagShow's names
    // for the model's constraints.
    std::string kind = YatLabel(c), id = YatAttributeValue(c, 0);
    YatElt applies_to = Child(c, "AppliesTo");
    int n;
    kinds[kind]++;
    // Sets the expected number of points by kind. Event-resource kinds count unpreassigned event
    // resources of the role; event kinds count named events; the group kinds count named event
    // groups; order events counts event pairs; every other kind counts resources.
    if (kind == "AssignResourceConstraint" ||
        kind == "PreferResourcesConstraint")
      n = EventResourcePoints(applies_to, Text(Child(c, "Role")));
    else if (kind == "AssignTimeConstraint" ||
        kind == "SplitEventsConstraint" ||
        kind == "DistributeSplitEventsConstraint" ||
        kind == "PreferTimesConstraint")
      n = (int) NamedEvents(applies_to).size();
    else if (kind == "AvoidSplitAssignmentsConstraint" ||
        kind == "SpreadEventsConstraint" || kind == "LinkEventsConstraint")
      n = (int) Refs(applies_to, "EventGroups").size();
    else if (kind == "OrderEventsConstraint")
      n = YatChildCount(Child(applies_to, "EventPairs"));
    else
      n = ResourcePoints(applies_to);
    points[id] = n;
  }
}

// Group members come first, each group in its std::set's sorted Id order, then the directly named
// events. For example, group G = {E1, E2} plus direct E3 gives E1, E2, E3. An unknown group Id is
// inserted with an empty set by operator[] and adds nothing.
std::vector<std::string> XmlInstance::NamedEvents(YatElt applies_to)
{
  std::vector<std::string> res;
  for (const std::string &g : Refs(applies_to, "EventGroups"))
    for (const std::string &e : event_groups[g])
      res.push_back(e);
  for (const std::string &e : Refs(applies_to, "Events"))
    res.push_back(e);
  return res;
}

// For example, Resources {R1} plus group G = {R1, R2} gives 1 + 2 = 3.
int XmlInstance::ResourcePoints(YatElt applies_to)
{
  int res = (int) Refs(applies_to, "Resources").size();
  for (const std::string &g : Refs(applies_to, "ResourceGroups"))
    res += (int) resource_groups[g].size();
  return res;
}

/* An event gives a point when it has an event resource of the role
   without a preassigned resource. */
int XmlInstance::EventResourcePoints(YatElt applies_to,
  const std::string &role)
{
  int res = 0, i;
  // An Id missing from events makes operator[] insert a NULL element, and Child then returns NULL,
  // so that event adds no point.
  for (const std::string &id : NamedEvents(applies_to)) {
    YatElt ers = Child(events[id], "Resources");
    for (i = 0; ers != NULL && i < YatChildCount(ers); i++) {
      YatElt er = YatChild(ers, i);
      // Only the first event resource with a matching role is looked at, and the break stops the
      // scan. So each event gives at most one point, and none when that event resource carries a
      // Reference.
      if (Text(Child(er, "Role")) == role) {
        if (Ref(er) == "")
          res++;
        break;
      }
    }
  }
  return res;
}

/*****************************************************************************/
/*                                                                           */
/*  The model                                                                */
/*                                                                           */
/*****************************************************************************/

/* One line per constraint, in the instance's order, with everything the
   model knows about it that reading and writing must keep. */
static std::string Signature(ZOR_INSTANCE ins)
{
  std::string res;
  char buf[400];
  int i;
  for (i = 0; i < ZorInstanceConstraintCount(ins); i++) {
    ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
    // Each line holds the tag name, Id, name, required as 0 or 1, weight, cost function as an int,
    // the applies-to count and the density count, in that order.
    snprintf(buf, sizeof(buf), "%s %s %s %d %d %d %d %d\n",
      ZorConstraintTagShow(ZorConstraintTag(c)), ZorConstraintId(c),
      ZorConstraintName(c), (int) ZorConstraintRequired(c),
      ZorConstraintWeight(c), (int) ZorConstraintCostFunction(c),
      ZorConstraintAppliesToCount(c), ZorConstraintDensityCount(c));
    res += buf;
  }
  return res;
}

static std::string WriteArchive(ZOR_ARCHIVE archive)
{
  char *buf = NULL;
  size_t len = 0;
  // open_memstream sets buf and len only when the stream is flushed or closed, so the string is
  // built after fclose, and buf is freed once it has been copied.
  FILE *fp = open_memstream(&buf, &len);
  ZorArchiveWrite(archive, false, fp);
  fclose(fp);
  std::string res(buf, len);
  free(buf);
  return res;
}

// Each archive is read twice, once as a raw Yat tree for counting and once into the model. The
// model's counts are then compared, and the model is written, re-read and written again.
TEST(ConstraintXhstt, EveryArchiveReadsCountsAndRoundTrips)
{
  std::vector<std::string> files = ArchiveFiles();
  ASSERT_GT(files.size(), 0u) << "no archives in " ZOR_SHARED_DATA_DIR;
  for (const std::string &name : files) {
    SCOPED_TRACE(name);
    std::string path = std::string(ZOR_SHARED_DATA_DIR) + "/" + name;

    /* the XML itself */
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    YatElt root;
    YatErrorRecord ke = NULL;
    ASSERT_TRUE(YatReadFile(fp, &root, &ke, NULL, NULL, NULL, NULL));
    fclose(fp);
    // Only the first child of Instances is counted. The model is required to hold exactly one
    // instance below.
    YatElt ins_elt = YatChild(Child(root, "Instances"), 0);
    XmlInstance xml(ins_elt);

    /* the model */
    ZOR_ARCHIVE archive = NULL;
    fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    bool ok = ZorArchiveRead(fp, &archive, &ke, false, true, NULL, NULL,
      NULL);
    fclose(fp);
    ASSERT_TRUE(ok) << YatErrorString(ke) << " at line " <<
      YatErrorLineNum(ke);
    // Pushed before the assertions that follow, so the archive stays reachable even if one of them
    // ends this test.
    kept_archives->push_back(archive);
    ASSERT_EQ(ZorArchiveInstanceCount(archive), 1);
    ZOR_INSTANCE ins = ZorArchiveInstance(archive, 0);

    std::map<std::string, int> kinds;
    int i;
    for (i = 0; i < ZorInstanceConstraintCount(ins); i++) {
      ZOR_CONSTRAINT c = ZorInstanceConstraint(ins, i);
      kinds[ZorConstraintTagShow(ZorConstraintTag(c))]++;
      // ASSERT stops this archive's checks when the model holds a constraint Id that the XML
      // counting never saw, instead of reading a default 0 out of points.
      ASSERT_EQ(xml.points.count(ZorConstraintId(c)), 1u);
      EXPECT_EQ(ZorConstraintAppliesToCount(c),
        xml.points[ZorConstraintId(c)]) << ZorConstraintId(c);
    }
    // Map equality checks both the set of kinds and the count of each.
    EXPECT_EQ(kinds, xml.kinds);
    // The raw tree is freed once its counts are held in xml. xml is not used after this line.
    YatFree(root, true, true);

    /* writing, re-reading and writing again */
    std::string text = WriteArchive(archive);
    // The signature is taken from the model as first read, so the re-read model below is compared
    // with it and not with itself.
    std::string sig = Signature(ins);
    // Two writes of one archive must match byte for byte.
    EXPECT_EQ(WriteArchive(archive), text);
    ZOR_ARCHIVE again = NULL;
    ASSERT_TRUE(ZorArchiveReadFromString(text.c_str(), &again, &ke, false,
      true)) << YatErrorString(ke) << " at line " << YatErrorLineNum(ke);
    kept_archives->push_back(again);
    ASSERT_EQ(ZorArchiveInstanceCount(again), 1);
    // The re-read constraints must agree field by field and in the same order.
    EXPECT_EQ(Signature(ZorArchiveInstance(again, 0)), sig);
    // Writing the re-read archive must reproduce the first text, so the written form is a fixed
    // point of reading and writing.
    EXPECT_EQ(WriteArchive(again), text);
  }
}

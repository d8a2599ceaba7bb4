/*
 * test_resource_event_xhstt.cpp - every benchmark archive reads, and the
 * resources, events and event resources the engine builds match what
 * the XML holds, counted here straight from the element tree; writing
 * each instance and reading it back gives the same counts again.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "zor/zor.h"

namespace {

/* The counts that one instance should give. */
struct Counts {
  // Keyed by resource type Id; CountXml first sets every declared type to 0, so a type with no
  // resources still has a key and compares equal to the engine's count of 0.
  std::map<std::string, int> resources_per_type;
  int events = 0;
  // Counts each direct Resource of an event as one, plus every member of each group the event
  // names.
  int event_resources = 0;
  // Sum of the events' Duration values; long so that large archives cannot overflow an int total.
  long total_duration = 0;
};

// Map equality needs the same keys with the same values, so a type known on only one side fails
// even when its count is 0.
bool operator==(const Counts &a, const Counts &b)
{
  return a.resources_per_type == b.resources_per_type &&
    a.events == b.events && a.event_resources == b.event_resources &&
    a.total_duration == b.total_duration;
}

// Lets gtest print both sides of a failed EXPECT_EQ on Counts.
std::ostream &operator<<(std::ostream &os, const Counts &c)
{
  os << "{types:";
  for( auto &p : c.resources_per_type )
    os << " " << p.first << "=" << p.second;
  return os << "; events " << c.events << ", event resources "
    << c.event_resources << ", duration " << c.total_duration << "}";
}

// res starts NULL, so a NULL elt gives NULL, and chains such as Child(Child(x, "A"), "B") need no
// check in between.
YatElt Child(YatElt elt, const char *label)
{
  YatElt res = NULL;
  if( elt != NULL )
    YatContainsChild(elt, label, &res);
  return res;
}

// Matching direct children in document order; a NULL elt gives an empty vector, so the loops that
// use it simply do nothing.
std::vector<YatElt> Children(YatElt elt, const char *label)
{
  std::vector<YatElt> res;
  if( elt != NULL )
    for( int i = 0;  i < YatChildCount(elt);  i++ )
      if( strcmp(YatLabel(YatChild(elt, i)), label) == 0 )
	res.push_back(YatChild(elt, i));
  return res;
}

// The default name serves reference elements such as <ResourceType Reference="..."/>; an absent
// attribute gives "".
std::string Ref(YatElt elt, const char *name = "Reference")
{
  for( int i = 0;  i < YatAttributeCount(elt);  i++ )
    if( strcmp(YatAttributeName(elt, i), name) == 0 )
      return YatAttributeValue(elt, i);
  return "";
}

/* The counts computed from an Instance element alone. */
Counts CountXml(YatElt ins_elt)
{
  Counts res;
  YatElt resources = Child(ins_elt, "Resources");
  // Declaration order of the types, used further down to settle which type an event's group
  // reference means.
  std::vector<std::string> type_order;
  for( YatElt t : Children(Child(resources, "ResourceTypes"),
	 "ResourceType") )
  {
    type_order.push_back(Ref(t, "Id"));
    res.resources_per_type[Ref(t, "Id")] = 0;
  }

  /* group (type, Id) -> members; a resource joins its own type's group */
  std::set<std::pair<std::string, std::string>> groups;
  for( YatElt g : Children(Child(resources, "ResourceGroups"),
	 "ResourceGroup") )
    groups.insert({Ref(Child(g, "ResourceType")), Ref(g, "Id")});
  // A set per group, so a resource that lists the same group twice is counted once.
  std::map<std::pair<std::string, std::string>, std::set<std::string>>
    members;
  for( YatElt r : Children(resources, "Resource") )
  {
    std::string type = Ref(Child(r, "ResourceType"));
    // operator[] also creates an entry for a type that was never declared, which then shows up as
    // a mismatch against the engine.
    res.resources_per_type[type]++;
    for( YatElt g : Children(Child(r, "ResourceGroups"), "ResourceGroup") )
      members[{type, Ref(g)}].insert(Ref(r, "Id"));
  }

  for( YatElt e : Children(Child(ins_elt, "Events"), "Event") )
  {
    res.events++;
    // Duration text is parsed as base-10.
    res.total_duration += strtol(YatText(Child(e, "Duration")), NULL, 10);
    res.event_resources += (int) Children(Child(e, "Resources"),
      "Resource").size();
    /* an event's group reference names the group of the first type, in
       type order, that has the Id */
    for( YatElt g : Children(Child(e, "ResourceGroups"), "ResourceGroup") )
      for( const std::string &type : type_order )
	if( groups.count({type, Ref(g)}) )
	{
	  // members[] makes an empty set for a declared group that no resource joined, which adds 0.
	  // For example, with types ordered Teacher then Room and "X" declared under both, a reference
	  // to "X" adds only the Teacher group's members.
	  res.event_resources += (int) members[{type, Ref(g)}].size();
	  break;
	}
  }
  return res;
}

// The engine side of the comparison; its event resource count must already include those that come
// from group references.
Counts CountInstance(ZOR_INSTANCE ins)
{
  Counts res;
  for( int i = 0;  i < ZorInstanceResourceTypeCount(ins);  i++ )
  {
    ZOR_RESOURCE_TYPE rt = ZorInstanceResourceType(ins, i);
    res.resources_per_type[ZorResourceTypeId(rt)] =
      ZorResourceTypeResourceCount(rt);
  }
  res.events = ZorInstanceEventCount(ins);
  res.event_resources = ZorInstanceEventResourceCount(ins);
  for( int i = 0;  i < res.events;  i++ )
    res.total_duration += ZorEventDuration(ZorInstanceEvent(ins, i));
  return res;
}

/* Writes ins and reads the written element back. */
ZOR_INSTANCE WriteAndRead(ZOR_INSTANCE ins)
{
  char *buf = NULL;  size_t len = 0;
  // open_memstream grows buf as the writer writes; buf and len are final only after fclose, so the
  // reader below must come after it.
  FILE *fp = open_memstream(&buf, &len);
  YatFile kf = YatMakeFile(fp, 0, 2);
  ZorInstanceWrite(ins, kf);
  YatFileFree(kf);
  fclose(fp);
  YatElt elt;  YatErrorRecord ke;  ZOR_INSTANCE res = NULL;
  bool ok = YatReadString(buf, &elt, &ke);
  free(buf);
  // EXPECT rather than ASSERT, so the function can still return NULL and the caller then skips the
  // second comparison.
  EXPECT_TRUE(ok) << YatErrorString(ke);
  if( !ok )
    return NULL;
  ok = ZorInstanceMakeFromYat(elt, false, &res, &ke);
  EXPECT_TRUE(ok) << YatErrorString(ke) << " at line " << YatErrorLineNum(ke);
  // The element tree is freed once the instance is made, so the second count runs on the instance
  // alone.
  YatFree(elt, true, true);
  return ok ? res : NULL;
}

/* Partition inference leaves every resource in exactly one partition of
   its own type. */
void CheckPartitions(ZOR_INSTANCE ins)
{
  for( int i = 0;  i < ZorInstanceResourceTypeCount(ins);  i++ )
  {
    ZOR_RESOURCE_TYPE rt = ZorInstanceResourceType(ins, i);
    // An ASSERT in a void helper returns only from this helper, leaving the other instances to be
    // checked.
    ASSERT_TRUE(ZorResourceTypeHasPartitions(rt));
    int total = 0;
    for( int j = 0;  j < ZorResourceTypePartitionCount(rt);  j++ )
    {
      ZOR_RESOURCE_GROUP p = ZorResourceTypePartition(rt, j);
      for( int k = 0;  k < ZorResourceGroupResourceCount(p);  k++ )
	ASSERT_EQ(ZorResourcePartition(ZorResourceGroupResource(p, k)), p);
      total += ZorResourceGroupResourceCount(p);
    }
    // The sum catches a resource left out of every partition.
    EXPECT_EQ(total, ZorResourceTypeResourceCount(rt)) << ZorResourceTypeId(rt);
  }
}

// Bare file names, not paths; ".xml" alone is excluded by the size check. Sorting fixes the order
// whatever readdir returns, and a directory that cannot be opened gives an empty list.
std::vector<std::string> ArchiveFiles()
{
  std::vector<std::string> res;
  DIR *dir = opendir(ZOR_SHARED_DATA_DIR);
  if( dir == NULL )
    return res;
  while( struct dirent *d = readdir(dir) )
  {
    std::string name = d->d_name;
    if( name.size() > 4 && name.substr(name.size() - 4) == ".xml" )
      res.push_back(name);
  }
  closedir(dir);
  std::sort(res.begin(), res.end());
  return res;
}

// Each file is read twice: once as a raw tree for the expected counts, and once by the engine.
TEST(Xhstt, EveryArchiveReadsWithTheCountsOfItsXml)
{
  std::vector<std::string> files = ArchiveFiles();
  ASSERT_FALSE(files.empty()) << "no archives in " << ZOR_SHARED_DATA_DIR;
  for( const std::string &name : files )
  {
    SCOPED_TRACE(name);
    std::string path = std::string(ZOR_SHARED_DATA_DIR) + "/" + name;

    /* the expected counts, from the tree */
    std::vector<Counts> expected;
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    YatElt elt;  YatErrorRecord ke;
    ASSERT_TRUE(YatReadFile(fp, &elt, &ke, NULL, NULL, NULL, NULL))
      << YatErrorString(ke);
    fclose(fp);
    for( YatElt ins_elt : Children(Child(elt, "Instances"), "Instance") )
      expected.push_back(CountXml(ins_elt));
    YatFree(elt, true, true);

    /* the archive, read by the engine with partitions inferred */
    fp = fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    ZOR_ARCHIVE archive;
    bool ok = ZorArchiveRead(fp, &archive, &ke, true, true, NULL, NULL, NULL);
    fclose(fp);
    ASSERT_TRUE(ok) << YatErrorString(ke) << " at line "
      << YatErrorLineNum(ke);
    // expected is indexed by position, so the engine must keep the instances in the order the file
    // gives.
    ASSERT_EQ(ZorArchiveInstanceCount(archive), (int) expected.size());
    for( int i = 0;  i < ZorArchiveInstanceCount(archive);  i++ )
    {
      ZOR_INSTANCE ins = ZorArchiveInstance(archive, i);
      EXPECT_EQ(CountInstance(ins), expected[i]);
      CheckPartitions(ins);
      // Round trip: the rewritten instance must count the same as the original XML.
      ZOR_INSTANCE again = WriteAndRead(ins);
      if( again != NULL )
      {
	EXPECT_EQ(CountInstance(again), expected[i]) << "after writing";
      }
    }
  }
}

}  // namespace

/*
 * test_ip_resource_rows.cpp - the rows of the assign resource and prefer
 * resources kinds: which slots are points, the deviation of each, and
 * the rows in each phase.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

std::string Constraint(const std::string &kind, const std::string &id,
  const std::string &appliesTo, const std::string &tail)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>true</Required><Weight>1</Weight><CostFunction>"
    "Linear</CostFunction><AppliesTo>" +
    appliesTo + "</AppliesTo>" + tail + "</" + kind + "Constraint>\n";
}

/* Time t1; teachers R1, R2 (group RG) and R3.  E1 (duration 2) has a
   slot preassigned R1 with role P and an open slot with role T; E2
   (duration 1) an open slot with role T and one with role X.
     AR  assign resource, role T: E1, E2;
     PR  prefer resources, role T: E2, preferring RG and R1 (again);
     PA  prefer resources, role T: E2, preferring RG and R3 (all). */
ZOR_INSTANCE ResourceRowsFixture()
{
  static ZOR_INSTANCE ins = NULL;
  if( ins != NULL )
    return ins;
  std::string resources =
    "<ResourceTypes><ResourceType Id=\"Teacher\">"
    "<Name>Teacher</Name></ResourceType></ResourceTypes>"
    "<ResourceGroups><ResourceGroup Id=\"RG\"><Name>RG</Name>"
    "<ResourceType Reference=\"Teacher\"/></ResourceGroup></ResourceGroups>\n";
  for( const char *r : {"R1", "R2", "R3"} )
    resources += std::string("<Resource Id=\"") + r + "\"><Name>" + r +
      "</Name><ResourceType Reference=\"Teacher\"/>" +
      (r[1] != '3' ? "<ResourceGroups><ResourceGroup Reference=\"RG\"/>"
                     "</ResourceGroups>" :
                     "") +
      "</Resource>\n";
  std::string events = EventXml("E1", 2,
                         "<Resources><Resource Reference=\"R1\"><Role>P</Role>"
                         "</Resource>" +
                           TeacherSlot("T") + "</Resources>") +
    EventXml("E2", 1,
      "<Resources>" + TeacherSlot("T") + TeacherSlot("X") + "</Resources>");
  const std::string e2 = "<Events><Event Reference=\"E2\"/></Events>";
  std::string constraints = Constraint("AssignResource", "AR",
                              "<Events><Event Reference=\"E1\"/>"
                              "<Event Reference=\"E2\"/></Events>",
                              "<Role>T</Role>") +
    Constraint("PreferResources", "PR", e2,
      "<ResourceGroups>"
      "<ResourceGroup Reference=\"RG\"/></ResourceGroups><Resources>"
      "<Resource Reference=\"R1\"/></Resources><Role>T</Role>") +
    Constraint("PreferResources", "PA", e2,
      "<ResourceGroups>"
      "<ResourceGroup Reference=\"RG\"/></ResourceGroups><Resources>"
      "<Resource Reference=\"R3\"/></Resources><Role>T</Role>");
  ins = zor_test::MustRead(
    zor_test::InstanceXml("<Time Id=\"t1\"><Name>t1</Name></Time>\n", resources,
      events, constraints));
  return ins;
}

class IpResourceRows : public ::testing::Test {
protected:
  void TearDown() override
  {
    ip::clearStructures();
    ResetIp();
  }
};

TEST_F(IpResourceRows, RowsInEachPhase)
{
  ASSERT_NE(ResourceRowsFixture(), nullptr);
  const std::string e2w = "-1 w(E2|1|1,Teacher|T,R1) -1 w(E2|1|1,Teacher|T,R2) "
                          "-1 w(E2|1|1,Teacher|T,R3)";
  const struct {
    bool feasible;
    std::vector<std::string> assign, prefer;
    std::vector<std::string> costLinks;
  } cases[] = {
    {false,
      {"assignResources(AR,E2,Teacher|T): " + e2w +
        " -1 s2(AR,E2,Teacher|T) = -1"},
      {"preferResources(PR,E2,Teacher|T): +1 w(E2|1|1,Teacher|T,R3) "
       "-1 s6(PR,E2,Teacher|T) = 0",
        "preferResources(PA,E2,Teacher|T): -1 s6(PA,E2,Teacher|T) = 0"},
      {"linkS6F(PR): +1 s6(PR,E2,Teacher|T) -1 f(PR) = 0",
        "linkS6F(PA): +1 s6(PA,E2,Teacher|T) -1 f(PA) = 0"}},
    {true, {"assignResources(AR,E2,Teacher|T): " + e2w + " = -1"},
      {"preferResources(PR,E2,Teacher|T): +1 w(E2|1|1,Teacher|T,R3) = 0",
        "preferResources(PA,E2,Teacher|T): = 0"},
      {}},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.feasible ? "feasible" : "infeasible");
    ResetIp();
    ip::clearStructures();
    Config cfg;
    cfg.isFeasible = c.feasible ? 1 : 0;
    ip::enterStrategy(ResourceRowsFixture(), NULL, cfg);
    StdoutOf([] {
      ip::generateSubevents();
      ip::generateSubeventsTimeStarts();
    });
    mip::Model model(QuietEnv());
    ip::wVar(&model);
    ip::s2Var(&model);
    ip::s6Var(&model);
    ip::fVar(&model);
    model.update();
    ip::assignResourceConstr(&model);
    ip::preferResourcesConstr(&model);
    /* E1: only its open slot with role T is a point; its three pieces
       cover it with any of the three teachers */
    std::vector<std::string> e1 =
      RowsNamed(model, ip::assignResource, "assignResources(AR,E1,");
    ASSERT_EQ(e1.size(), 1u);
    EXPECT_EQ(e1[0].substr(0, e1[0].find(':')),
      "assignResources(AR,E1,Teacher|T)");
    EXPECT_NE(e1[0].find("-2 w(E1|2|1,Teacher|T,R3)"), std::string::npos)
      << e1[0];
    EXPECT_EQ(e1[0].find("Teacher|P"), std::string::npos) << e1[0];
    EXPECT_EQ(RowsNamed(model, ip::assignResource, "assignResources(AR,E2,"),
      c.assign);
    EXPECT_EQ(RowsNamed(model, ip::preferResources, ""), c.prefer);
    EXPECT_EQ(RowsNamed(model, ip::linkS6F, ""), c.costLinks);
    EXPECT_EQ(ip::linkS2F.size(), c.feasible ? 0u : 1u);
  }
}

} // namespace

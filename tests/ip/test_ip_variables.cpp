/*
 * test_ip_variables.cpp - the start variables x with their index maps and
 * the core families, on the hand-built instance.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

class IpVariables : public ::testing::Test {
protected:
  void SetUp() override
  {
    ins_ = Fixture();
    ASSERT_NE(ins_, nullptr);
    EnterAndGenerate(ins_, false);
  }
  void TearDown() override { ResetIp(); }

  /* The names of the x variables of one event, from the index map. */
  std::vector<std::string> XNamesOf(const char *eventId)
  {
    std::vector<std::string> res;
    for( int pos : ip::xIndexByEvent[ZorEventIndex(Event(ins_, eventId))] )
      res.push_back(ip::x[pos].get(mip::StringAttr::VarName));
    return res;
  }

  /* The names of the variables of a family that start with prefix. */
  static std::vector<std::string> NamesWith(const std::vector<mip::Var> &vars,
    const std::string &prefix)
  {
    std::vector<std::string> res;
    for( const mip::Var &v : vars )
    {
      std::string name = v.get(mip::StringAttr::VarName);
      if( name.rfind(prefix, 0) == 0 )
        res.push_back(name);
    }
    return res;
  }

  int ResourceIndex(const char *id)
  {
    ZOR_RESOURCE r = NULL;
    EXPECT_TRUE(ZorInstanceRetrieveResource(ins_, id, &r));
    return ZorResourceInstanceIndex(r);
  }

  ZOR_INSTANCE ins_ = NULL;
};

TEST_F(IpVariables, StartVariablesOfEachKindOfEvent)
{
  mip::Model model{mip::Env()};
  ip::xVar(&model);
  /* no slots, or a slot whose type has no resource: no x for it */
  EXPECT_TRUE(XNamesOf("N1").empty());
  /* a preassigned time and a preassigned resource: that time and resource
     alone, filed under the resource */
  EXPECT_EQ(XNamesOf("R1"),
    (std::vector<std::string>{"x(R1|1|1,b,Teacher|Tp,T2)"}));
  int pos = ip::xIndexByEvent[ZorEventIndex(Event(ins_, "R1"))][0];
  const std::vector<int> &t2 = ip::xIndexByResource[ResourceIndex("T2")];
  EXPECT_NE(std::find(t2.begin(), t2.end(), pos), t2.end());
  /* nesting: subevent, time, slot, resource; role-less keys end in "|" */
  std::vector<std::string> p2 = XNamesOf("P2");
  ASSERT_EQ(p2.size(), 3u * 6u * 2u);
  EXPECT_EQ(p2[0], "x(P2|1|1,a,Class|,C1)");
  EXPECT_EQ(p2[1], "x(P2|1|1,a,Class|,C2)");
  EXPECT_EQ(p2[2], "x(P2|1|1,b,Class|,C1)");
  std::vector<std::string> d2 = XNamesOf("D2");
  ASSERT_EQ(d2.size(), 3u * 6u * 4u);
  EXPECT_EQ(d2[0], "x(D2|1|1,a,Teacher|Teacher,T1)");
  EXPECT_EQ(d2[1], "x(D2|1|1,a,Teacher|Teacher,T2)");
  EXPECT_EQ(d2[2], "x(D2|1|1,a,Teacher|Assistant,T1)");
  for( const mip::Var &v : ip::x )
  {
    EXPECT_EQ(v.get(mip::CharAttr::VType), mip::BINARY);
    EXPECT_EQ(v.get(mip::DoubleAttr::LB), 0.0);
    EXPECT_EQ(v.get(mip::DoubleAttr::UB), 1.0);
    EXPECT_EQ(v.get(mip::DoubleAttr::Obj), 0.0);
  }
}

/* The relaxed twin makes the same names and maps; a second build leaves
   the maps describing the second model alone. */
TEST_F(IpVariables, RelaxedTwinAndSecondBuild)
{
  mip::Model model{mip::Env()};
  ip::xVar(&model);
  std::vector<std::string> names;
  for( const mip::Var &v : ip::x )
    names.push_back(v.get(mip::StringAttr::VarName));
  std::vector<std::vector<int>> byEvent = ip::xIndexByEvent;
  std::vector<std::vector<int>> byResource = ip::xIndexByResource;

  ip::x.clear();
  mip::Model relaxed{mip::Env()};
  ip::xVarR(&relaxed);
  ASSERT_EQ(ip::x.size(), names.size());
  for( size_t i = 0; i < ip::x.size(); i++ )
  {
    EXPECT_EQ(ip::x[i].get(mip::StringAttr::VarName), names[i]);
    EXPECT_EQ(ip::x[i].get(mip::CharAttr::VType), mip::CONTINUOUS);
    EXPECT_EQ(ip::x[i].get(mip::DoubleAttr::UB), 1.0);
  }
  EXPECT_EQ(ip::xIndexByEvent, byEvent);
  EXPECT_EQ(ip::xIndexByResource, byResource);
}

/* The lists come from the subevent table alone. */
TEST_F(IpVariables, EmptySubeventListGivesNoVariables)
{
  ip::subevents[ZorEventIndex(Event(ins_, "E4"))].clear();
  mip::Model model{mip::Env()};
  ip::xVar(&model);
  ip::yVar(&model);
  ip::wVar(&model);
  ip::uVar(&model);
  EXPECT_TRUE(XNamesOf("E4").empty());
  EXPECT_TRUE(NamesWith(ip::y, "y(E4|").empty());
  EXPECT_TRUE(NamesWith(ip::w, "w(E4|").empty());
  EXPECT_TRUE(NamesWith(ip::u, "u(E4|").empty());
  EXPECT_FALSE(NamesWith(ip::u, "u(S4|").empty());
}

TEST_F(IpVariables, CoreFamilies)
{
  mip::Model model{mip::Env()};
  ip::yVar(&model);
  ip::wVar(&model);
  ip::uVar(&model);
  ip::vVar(&model);
  ip::qVar(&model);
  ip::pVar(&model);
  /* y for every time, also at a preassigned time */
  EXPECT_EQ(NamesWith(ip::y, "y(R1|"),
    (std::vector<std::string>{"y(R1|1|1,a)", "y(R1|1|1,b)", "y(R1|1|1,c)",
      "y(R1|1|1,d)", "y(R1|1|1,e)", "y(R1|1|1,f)"}));
  /* no rooms: no w for the room slot; one w for the preassigned slot */
  EXPECT_EQ(NamesWith(ip::w, "w(R1|"),
    (std::vector<std::string>{"w(R1|1|1,Teacher|Tp,T2)"}));
  EXPECT_EQ(NamesWith(ip::w, "w(P2|2|1"),
    (std::vector<std::string>{"w(P2|2|1,Class|,C1)", "w(P2|2|1,Class|,C2)"}));
  EXPECT_EQ(NamesWith(ip::u, "u(E4|"),
    (std::vector<std::string>{"u(E4|1|1)", "u(E4|1|2)", "u(E4|1|3)",
      "u(E4|1|4)", "u(E4|2|1)", "u(E4|2|2)", "u(E4|3|1)", "u(E4|4|1)"}));
  EXPECT_EQ(ip::resourceIds[1].get(mip::StringAttr::VarName), "v(a,T2)");
  EXPECT_EQ(ip::resourceIds[1].get(mip::DoubleAttr::UB), mip::INFINITY_BOUND);
  EXPECT_EQ(ip::resourceIds[1].get(mip::CharAttr::VType), mip::INTEGER);
  EXPECT_EQ(ip::q[1].get(mip::StringAttr::VarName), "q(T1,b)");
  /* an instance without time groups gets no p */
  EXPECT_EQ(ZorInstanceTimeGroupCount(ins_), 0);
  EXPECT_TRUE(ip::p.empty());
}

/* No events: empty tables and event map, one empty list per resource. */
TEST(IpModuleData, InstanceWithoutEvents)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_TIME t;
  ZOR_RESOURCE_TYPE rt;
  ZOR_RESOURCE r;
  ASSERT_TRUE(ZorTimeMake(ins, "t", "t", false, &t));
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T", "T", false, &rt));
  ASSERT_TRUE(ZorResourceMake(rt, "R", "R", NULL, &r));
  ZorInstanceMakeEnd(ins, false);
  EXPECT_EQ(EnterAndGenerate(ins, true), "Subevents: 0\n");
  EXPECT_TRUE(ip::subevents.empty());
  EXPECT_TRUE(ip::subeventTimeStarts.empty());
  mip::Model model{mip::Env()};
  ip::xVar(&model);
  EXPECT_TRUE(ip::x.empty());
  EXPECT_TRUE(ip::xIndexByEvent.empty());
  EXPECT_EQ(ip::xIndexByResource, (std::vector<std::vector<int>>{{}}));
  ResetIp();
}

/* Strategy entry: the settings are copied whole, every time. */
TEST(IpModuleData, EnterStrategy)
{
  Config cfg;
  cfg.formIsize = 9;
  cfg.isFeasible = 0;
  cfg.xml = "some/Australia.xml";
  for( int round = 0; round < 2; round++ )
  {
    ip::enterStrategy(NULL, NULL, cfg);
    EXPECT_EQ(ip::iValues, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(ip::feasible);
    EXPECT_EQ(ip::config.xml, "some/Australia.xml");
  }
  cfg.isFeasible = 1;
  cfg.formIsize = -1;
  ip::enterStrategy(NULL, NULL, cfg);
  EXPECT_TRUE(ip::feasible);
  EXPECT_TRUE(ip::iValues.empty());
}

} // namespace

/*
 * ip_event_rows_support.h - helpers of the event constraint row tests:
 * constraints as XHSTT text, and the price the model puts on a small
 * solution against the engine's cost.
 */
#ifndef ZOR_IP_EVENT_ROWS_SUPPORT_H
#define ZOR_IP_EVENT_ROWS_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_linking_support.h"
#include "tests/ip/ip_test_support.h"

namespace ip_test {

/* A constraint of kind (the element name less "Constraint"). */
inline std::string Constraint(const std::string &kind, const std::string &id,
  bool required, int weight, const std::string &cost,
  const std::string &appliesTo, const std::string &tail)
{
  return "<" + kind + "Constraint Id=\"" + id + "\"><Name>" + id +
    "</Name><Required>" + (required ? "true" : "false") +
    "</Required>"
    "<Weight>" +
    std::to_string(weight) + "</Weight><CostFunction>" + cost +
    "</CostFunction><AppliesTo>" + appliesTo + "</AppliesTo>" + tail + "</" +
    kind + "Constraint>\n";
}

/* One meet of a solution: its event, duration, time, and the resource of
   the event's first slot when it has an open one. */
struct MeetPlan {
  const char *event;
  int duration;
  const char *time;
  const char *resource;
};

/* How PriceAsTheEngine builds its model: the link events formulation,
   and the phase (-1: infeasible for a required constraint, feasible for
   a soft one; else config.isFeasible). */
struct PriceSettings {
  int alternativeLE = 1;
  int phase = -1;
};

/* Builds the solution of ins that the meets describe (each event's meets
   in the order given), checks that the engine costs it expected (hard
   when required, else soft), and prices it as the model driver would in
   its phase, with every candidate subevent and every x fixed to the
   start: the model must be solved, and the objective, and f(C) when C is
   priced, must equal the engine's cost. */
inline void PriceAsTheEngine(ZOR_INSTANCE ins,
  const std::vector<MeetPlan> &meets, bool required, int expected,
  const PriceSettings &settings = PriceSettings())
{
  ASSERT_NE(ins, nullptr);
  ZOR_SOLN s = ZorSolnMake(ins);
  for( const MeetPlan &ms : meets )
  {
    ZOR_EVENT e = Event(ins, ms.event);
    ZOR_TIME t = NULL;
    ASSERT_TRUE(ZorInstanceRetrieveTime(ins, ms.time, &t));
    ZOR_MEET m = ZorMeetMake(s, ms.duration, e);
    ASSERT_TRUE(ZorMeetAssignTime(m, t));
    for( int j = 0; j < ZorEventResourceCount(e); j++ )
    {
      ZOR_EVENT_RESOURCE er = ZorEventResource(e, j);
      ZOR_TASK task = ZorTaskMake(s, ZorEventResourceResourceType(er), m, er);
      ZOR_RESOURCE r = ZorEventResourcePreassignedResource(er);
      if( r == NULL )
      {
        ASSERT_TRUE(ZorInstanceRetrieveResource(ins, ms.resource, &r));
      }
      ASSERT_TRUE(ZorTaskAssignResource(task, r));
    }
  }
  zor_cost engine = ZorSolnCost(s);
  EXPECT_EQ(required ? ZorHardCost(engine) : ZorSoftCost(engine), expected);
  EXPECT_EQ(required ? ZorSoftCost(engine) : ZorHardCost(engine), 0);

  ResetIp();
  ip::clearStructures();
  Config cfg;
  cfg.isFeasible = settings.phase >= 0 ? settings.phase : required ? 0 : 1;
  cfg.formAlternativeLE = settings.alternativeLE;
  cfg.formIsize = ZorInstanceTimeCount(ins);
  /* every candidate piece, so that a meet a required split events
     constraint forbids is still a subevent of the model */
  cfg.formCutinfeasiblesubevents = 0;
  cfg.setPresenceFlags(ins);
  ip::enterStrategy(ins, s, cfg);
  ip::alternativeAC = ip::alternativeACApplies();
  mip::Model model(QuietEnv());
  std::string out = StdoutOf([&] {
    ip::buildModel(&model);
    ip::loadSolution(s, &model);
  });
  EXPECT_EQ(out.find("Asst "), std::string::npos) << out;
  for( const mip::Var &v : ip::x )
  {
    mip::Var fixed = v;
    fixed.set(mip::DoubleAttr::LB, v.get(mip::DoubleAttr::Start));
    fixed.set(mip::DoubleAttr::UB, v.get(mip::DoubleAttr::Start));
  }
  model.optimize();
  EXPECT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
  if( model.get(mip::IntAttr::Status) == mip::STATUS_OPTIMAL )
  {
    if( required != ip::feasible )
    {
      EXPECT_EQ(model.getVarByName("f(C)").get(mip::DoubleAttr::X), expected);
    }
    EXPECT_EQ(model.get(mip::DoubleAttr::ObjVal), expected);
  }
  ip::clearStructures();
  ZorSolnDelete(s);
}

inline const char *const kCosts[] = {"Linear", "Step", "Quadratic"};

inline std::string FourTimes()
{
  std::string res = "<TimeGroups><TimeGroup Id=\"A\"><Name>A</Name>"
                    "</TimeGroup><TimeGroup Id=\"B\"><Name>B</Name></TimeGroup>"
                    "</TimeGroups>\n";
  for( int i = 1; i <= 4; i++ )
    res += "<Time Id=\"t" + std::to_string(i) + "\"><Name>t" +
      std::to_string(i) + "</Name><TimeGroups><TimeGroup Reference=\"" +
      (i <= 2 ? "A" : "B") + "\"/></TimeGroups></Time>\n";
  return res;
}

inline std::string Teachers()
{
  return "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>T</Name>"
         "</ResourceType></ResourceTypes>"
         "<Resource Id=\"R1\"><Name>R1</Name><ResourceType "
         "Reference=\"Teacher\"/>"
         "</Resource><Resource Id=\"R2\"><Name>R2</Name><ResourceType "
         "Reference=\"Teacher\"/></Resource>";
}

} // namespace ip_test

#endif

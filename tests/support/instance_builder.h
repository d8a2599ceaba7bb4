/*
 * instance_builder.h - building small instances through the model's
 * operations: times (optionally cut into days), resource types and
 * resources, events with preassigned resources, and the constraints the
 * time solvers' tests use.  Texts get static storage, as the instance
 * keeps them without copying.
 */
#ifndef ZOR_TEST_INSTANCE_BUILDER_H
#define ZOR_TEST_INSTANCE_BUILDER_H

#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>
#include "zor/zor.h"

namespace zor_test {

/* a text that lives until the program ends */
inline const char *Keep(const std::string &s)
{
  static std::deque<std::string> texts;
  texts.push_back(s);
  return texts.back().c_str();
}

struct InstanceBuilder {
  ZOR_INSTANCE ins;
  std::vector<ZOR_TIME> t;
  std::vector<ZOR_TIME_GROUP> day;
  int count = 0;

  explicit InstanceBuilder(const char *id)
  {
    ins = ZorInstanceMakeBegin(Keep(id), NULL);
  }

  /* times T0 .. Tn-1, and days D0, D1, ... of day_len times when positive */
  void Times(int n, int day_len = 0)
  {
    for( int i = 0; i < n; i++ )
    {
      ZOR_TIME time;
      EXPECT_TRUE(
        ZorTimeMake(ins, Keep("T" + std::to_string(i)), NULL, false, &time));
      t.push_back(time);
    }
    for( int d = 0; day_len > 0 && d * day_len < n; d++ )
      day.push_back(Group("D" + std::to_string(d), d * day_len,
        std::min(n, (d + 1) * day_len)));
  }

  /* a time group of the times first .. end - 1 */
  ZOR_TIME_GROUP Group(const std::string &id, int first, int end)
  {
    ZOR_TIME_GROUP tg;
    EXPECT_TRUE(
      ZorTimeGroupMake(ins, ZOR_TIME_GROUP_KIND_ORDINARY, Keep(id), NULL, &tg));
    for( int i = first; i < end; i++ )
      ZorTimeGroupAddTime(tg, t[i]);
    return tg;
  }

  ZOR_RESOURCE_TYPE Type(const std::string &id, bool partitions = false)
  {
    ZOR_RESOURCE_TYPE rt;
    EXPECT_TRUE(ZorResourceTypeMake(ins, Keep(id), NULL, partitions, &rt));
    return rt;
  }

  ZOR_RESOURCE Resource(ZOR_RESOURCE_TYPE rt, const std::string &id,
    ZOR_RESOURCE_GROUP partition = NULL)
  {
    ZOR_RESOURCE r;
    EXPECT_TRUE(ZorResourceMake(rt, Keep(id), NULL, partition, &r));
    return r;
  }

  ZOR_RESOURCE_GROUP Partition(ZOR_RESOURCE_TYPE rt, const std::string &id)
  {
    ZOR_RESOURCE_GROUP rg;
    EXPECT_TRUE(ZorResourceGroupMake(rt, Keep(id), NULL, true, &rg));
    return rg;
  }

  /* an event of duration durn, at time (when not NULL), with one event
     resource per entry of rs: its type and preassigned resource (or NULL) */
  ZOR_EVENT Event(int durn, ZOR_TIME time,
    const std::vector<std::pair<ZOR_RESOURCE_TYPE, ZOR_RESOURCE>> &rs = {})
  {
    ZOR_EVENT e;
    ZOR_EVENT_RESOURCE er;
    std::string id = "E" + std::to_string(count++);
    EXPECT_TRUE(ZorEventMake(ins, Keep(id), NULL, NULL, durn, durn, time, &e));
    for( size_t i = 0; i < rs.size(); i++ )
      EXPECT_TRUE(ZorEventResourceMake(e, rs[i].first, rs[i].second,
        Keep("r" + std::to_string(i)), durn, &er));
    return e;
  }

  std::string NextId(const char *prefix)
  {
    return prefix + std::to_string(count++);
  }

  /* a required avoid clashes constraint: it gives the resources their
     layer events */
  void AvoidClashes(const std::vector<ZOR_RESOURCE> &rs)
  {
    ZOR_AVOID_CLASHES_CONSTRAINT c;
    EXPECT_TRUE(ZorAvoidClashesConstraintMake(ins, Keep(NextId("A")), NULL,
      true, 1, ZOR_LINEAR_COST_FUNCTION, &c));
    for( ZOR_RESOURCE r : rs )
      ZorAvoidClashesConstraintAddResource(c, r);
  }

  ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT Unavailable(ZOR_RESOURCE r,
    const std::vector<int> &times, bool required = true, int weight = 1)
  {
    ZOR_AVOID_UNAVAILABLE_TIMES_CONSTRAINT c;
    EXPECT_TRUE(ZorAvoidUnavailableTimesConstraintMake(ins, Keep(NextId("U")),
      NULL, required, weight, ZOR_LINEAR_COST_FUNCTION, &c));
    ZorAvoidUnavailableTimesConstraintAddResource(c, r);
    for( int i : times )
      ZorAvoidUnavailableTimesConstraintAddTime(c, t[i]);
    return c;
  }

  ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT Cluster(ZOR_RESOURCE r,
    const std::vector<ZOR_TIME_GROUP> &tgs, int maximum, bool required = true,
    int weight = 1)
  {
    ZOR_CLUSTER_BUSY_TIMES_CONSTRAINT c;
    EXPECT_TRUE(ZorClusterBusyTimesConstraintMake(ins, Keep(NextId("C")), NULL,
      required, weight, ZOR_LINEAR_COST_FUNCTION, 0, maximum, &c));
    ZorClusterBusyTimesConstraintAddResource(c, r);
    for( ZOR_TIME_GROUP tg : tgs )
      ZorClusterBusyTimesConstraintAddTimeGroup(c, tg);
    return c;
  }

  ZOR_LIMIT_IDLE_TIMES_CONSTRAINT Idle(ZOR_RESOURCE r,
    const std::vector<ZOR_TIME_GROUP> &tgs, int maximum, bool required = true,
    int weight = 1)
  {
    ZOR_LIMIT_IDLE_TIMES_CONSTRAINT c;
    EXPECT_TRUE(ZorLimitIdleTimesConstraintMake(ins, Keep(NextId("L")), NULL,
      required, weight, ZOR_LINEAR_COST_FUNCTION, 0, maximum, &c));
    ZorLimitIdleTimesConstraintAddResource(c, r);
    for( ZOR_TIME_GROUP tg : tgs )
      ZorLimitIdleTimesConstraintAddTimeGroup(c, tg);
    return c;
  }

  ZOR_INSTANCE End(bool infer_partitions = false)
  {
    static std::vector<ZOR_INSTANCE> kept; /* instances live on */
    ZorInstanceMakeEnd(ins, infer_partitions);
    kept.push_back(ins);
    return ins;
  }
};

} // namespace zor_test

#endif

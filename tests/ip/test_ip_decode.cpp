/*
 * test_ip_decode.cpp - decoding solved values into a new solution.
 *
 * Each case builds a model whose x and y variables carry the given names,
 * each fixed to its value, solves it, and compares the decoded solution
 * with a description: per meet of an event, in solution order,
 * "event/duration@time[resource#slot ...]", with "?" for no time and "-"
 * for no resource.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;

struct Value {
  const char *name;
  double value;
};

std::string Describe(ZOR_SOLN s)
{
  std::string res;
  for( int i = 0; i < ZorSolnMeetCount(s); i++ )
  {
    ZOR_MEET meet = ZorSolnMeet(s, i);
    if( ZorMeetEvent(meet) == NULL )
      continue;
    ZOR_TIME t = ZorMeetAsstTime(meet);
    if( !res.empty() )
      res += ' ';
    res += std::string(ZorEventId(ZorMeetEvent(meet))) + "/" +
      std::to_string(ZorMeetDuration(meet)) + "@" +
      (t != NULL ? ZorTimeId(t) : "?") + "[";
    for( int j = 0; j < ZorMeetTaskCount(meet); j++ )
    {
      ZOR_TASK task = ZorMeetTask(meet, j);
      ZOR_RESOURCE r = ZorTaskAsstResource(task);
      if( j > 0 )
        res += ' ';
      res += std::string(r != NULL ? ZorResourceId(r) : "-") + "#" +
        std::to_string(ZorEventResourceEventIndex(ZorTaskEventResource(task)));
    }
    res += "]";
  }
  return res;
}

/* Adds fixed variables of the given names and values to model. */
void AddFixed(mip::Model *model, const std::vector<Value> &values,
  std::vector<mip::Var> *vars)
{
  for( const Value &v : values )
    vars->push_back(
      model->addVar(v.value, v.value, 0.0, mip::CONTINUOUS, v.name));
}

struct DecodeCase {
  const char *what;
  std::vector<Value> xs, ys;
  const char *first;  /* decodeXVar */
  const char *second; /* decodeXVar2 */
};

std::vector<DecodeCase> DecodeCases()
{
  return {
    {"no x in use", {{"x(E4|4|1,a,Teacher|Teacher,T1)", 0.0}}, {}, "", ""},
    {"two pieces of one event",
      {{"x(E4|2|1,a,Teacher|Teacher,T1)", 1.0},
        {"x(E4|2|2,d,Teacher|Teacher,T2)", 1.0}},
      {}, "E4/2@a[T1#0] E4/2@d[T2#0]", "E4/2@a[T1#0] E4/2@d[T2#0]"},
    {"0.0001 is not in use, 0.0002 is",
      {{"x(E4|4|1,a,Teacher|Teacher,T1)", 0.0001},
        {"x(S4|4|1,b,Teacher|Teacher,T2)", 0.0002}},
      {}, "S4/4@b[T2#0]", "S4/4@b[T2#0]"},
    /* decodeXVar adds a task that cannot take the resource the meet
       already holds; decodeXVar2 adds none */
    {"a repeated resource",
      {{"x(D2|2|1,a,Teacher|Teacher,T1)", 1.0},
        {"x(D2|2|1,a,Teacher|Assistant,T1)", 1.0}},
      {}, "D2/2@a[T1#0 -#1]", "D2/2@a[T1#0]"},
    {"two slots of two keys",
      {{"x(D2|2|1,a,Teacher|Teacher,T1)", 1.0},
        {"x(D2|2|1,a,Teacher|Assistant,T2)", 1.0}},
      {}, "D2/2@a[T1#0 T2#1]", "D2/2@a[T1#0 T2#1]"},
    /* one key for two slots preassigned C1 and C2: one task per slot */
    {"two slots of one key",
      {{"x(P2|2|1,a,Class|,C1)", 1.0}, {"x(P2|2|1,a,Class|,C2)", 1.0}}, {},
      "P2/2@a[C1#0 C2#1]", "P2/2@a[C1#0 C2#1]"},
    {"two slots of one key, second first",
      {{"x(P2|2|1,a,Class|,C2)", 1.0}, {"x(P2|2|1,a,Class|,C1)", 1.0}}, {},
      "P2/2@a[C2#1 C1#0]", "P2/2@a[C2#1 C1#0]"},
    /* an empty role matches role-less slots only */
    {"empty role", {{"x(R1|1|1,b,Teacher|,T2)", 1.0}}, {}, "R1/1@b[]",
      "R1/1@b[]"},
    {"unknown Ids",
      {{"x(ZZ|1|1,a,Teacher|Teacher,T1)", 1.0},
        {"x(E4|4|1,zz,Teacher|Teacher,T1)", 1.0},
        {"x(S4|4|1,a,Teacher|Teacher,ZZ)", 1.0}},
      {}, "E4/4@?[T1#0] S4/4@a[-#0]", "E4/4@?[T1#0] S4/4@a[-#0]"},
    /* decodeXVar2 takes the meets of events without an x in use from y,
       every y in use of an event that got its meets from y, and none of
       an event that got meets from x */
    {"meets from y", {{"x(E4|4|1,a,Teacher|Teacher,T1)", 1.0}},
      {{"y(E4|4|1,a)", 1.0}, {"y(N1|1|1,c)", 1.0}, {"y(B2|1|1,a)", 1.0},
        {"y(B2|1|2,d)", 1.0}, {"y(B3|3|1,a)", 0.0001}},
      "E4/4@a[T1#0]", "E4/4@a[T1#0] N1/1@c[] B2/1@a[] B2/1@d[]"},
  };
}

class IpDecode : public ::testing::Test {
protected:
  void SetUp() override
  {
    ins_ = Fixture();
    ASSERT_NE(ins_, nullptr);
    ResetIp();
    ip::enterStrategy(ins_, NULL, Config());
  }
  void TearDown() override { ResetIp(); }
  ZOR_INSTANCE ins_ = NULL;
};

TEST_F(IpDecode, Cases)
{
  for( const DecodeCase &c : DecodeCases() )
    for( int second = 0; second < 2; second++ )
    {
      ip::x.clear();
      ip::y.clear();
      mip::Model model{mip::Env()};
      model.getEnv().set(mip::IntParam::OutputFlag, 0);
      AddFixed(&model, c.xs, &ip::x);
      AddFixed(&model, c.ys, &ip::y);
      model.optimize();
      ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
      ip::soln = NULL;
      std::string out = StdoutOf([second] {
        if( second )
          ip::decodeXVar2();
        else
          ip::decodeXVar();
      });
      ASSERT_NE(ip::soln, nullptr);
      EXPECT_EQ(ZorSolnInstance(ip::soln), ins_);
      EXPECT_EQ(Describe(ip::soln), second ? c.second : c.first)
        << c.what << (second ? " (second decoder)" : "");
      EXPECT_EQ(out, second ? "decode y var\n" : "");
      ZorSolnDelete(ip::soln);
    }
}

/* Without a solution the layer's error passes on and soln stays. */
TEST_F(IpDecode, NoSolution)
{
  for( int second = 0; second < 2; second++ )
  {
    mip::Model model{mip::Env()};
    ip::x.clear();
    ip::y.clear();
    AddFixed(&model, {{"x(E4|4|1,a,Teacher|Teacher,T1)", 1.0}}, &ip::x);
    AddFixed(&model, {{"y(N1|1|1,c)", 1.0}}, &ip::y);
    ZOR_SOLN input = ZorSolnMake(ins_);
    ip::soln = input;
    try
    {
      if( second )
        ip::decodeXVar2();
      else
        ip::decodeXVar();
      ADD_FAILURE() << "decoded without a solution";
    }
    catch( const mip::SolverError &err )
    {
      EXPECT_EQ(err.getErrorCode(), 10005);
    }
    EXPECT_EQ(ip::soln, input);
    ZorSolnDelete(input);
  }
}

/* The y values are read after the x values: a y without a value fails
   the second decoder after its x values were read. */
TEST_F(IpDecode, NoSolutionForY)
{
  mip::Model model{mip::Env()};
  model.getEnv().set(mip::IntParam::OutputFlag, 0);
  AddFixed(&model, {{"x(E4|4|1,a,Teacher|Teacher,T1)", 1.0}}, &ip::x);
  model.optimize();
  AddFixed(&model, {{"y(N1|1|1,c)", 1.0}}, &ip::y);
  ip::soln = NULL;
  std::string out;
  testing::internal::CaptureStdout();
  EXPECT_THROW(ip::decodeXVar2(), mip::SolverError);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "decode y var\n");
  EXPECT_EQ(ip::soln, nullptr);
}

/* An instance made through the engine, whose Ids hold the bytes names
   join by, and whose event has two role-less slots of one type open to
   both resources (which the reader would refuse): its x names, made as
   the builders make them, decode to the event, time, slot and resource
   they name, whatever their order. */
TEST(IpDecodeIds, SpecialIdsAndNumberedKeys)
{
  ZOR_INSTANCE ins = ZorInstanceMakeBegin("I", NULL);
  ZOR_RESOURCE_TYPE type;
  ZOR_RESOURCE r0, r1;
  ZOR_EVENT e;
  ZOR_EVENT_RESOURCE er;
  ZOR_TIME t;
  ASSERT_TRUE(ZorTimeMake(ins, "Mo 1:2", "t", false, &t));
  ASSERT_TRUE(ZorResourceTypeMake(ins, "T|%,", "T", false, &type));
  ASSERT_TRUE(ZorResourceMake(type, "R,0", "R0", NULL, &r0));
  ASSERT_TRUE(ZorResourceMake(type, "R|1 \xc3\xbc", "R1", NULL, &r1));
  ASSERT_TRUE(ZorEventMake(ins, "E|1|1,%41", "E", NULL, 1, 1, NULL, &e));
  ASSERT_TRUE(ZorEventResourceMake(e, type, NULL, NULL, 1, &er));
  ASSERT_TRUE(ZorEventResourceMake(e, type, NULL, NULL, 1, &er));
  ZorInstanceMakeEnd(ins, false);
  std::string sub = ip::subeventName(ZorEventId(e), 1, 1);
  std::string key0 = ip::eventResourceKey(ZorEventResource(e, 0));
  std::string key1 = ip::eventResourceKey(ZorEventResource(e, 1));
  ASSERT_NE(key0, key1);
  auto X = [&](const std::string &key, ZOR_RESOURCE r) {
    return ip::varName("x", {sub, ZorTimeId(t), key, ZorResourceId(r)});
  };
  const struct {
    const char *what;
    std::vector<std::string> xs;
    const char *expected;
  } cases[] = {
    {"in slot order", {X(key0, r0), X(key1, r1)},
      "E|1|1,%41/1@Mo 1:2[R,0#0 R|1 \xc3\xbc#1]"},
    {"second slot first", {X(key1, r0), X(key0, r1)},
      "E|1|1,%41/1@Mo 1:2[R,0#1 R|1 \xc3\xbc#0]"},
  };
  for( const auto &c : cases )
    for( int second = 0; second < 2; second++ )
    {
      SCOPED_TRACE(std::string(c.what) + (second ? " (second decoder)" : ""));
      ResetIp();
      ip::enterStrategy(ins, NULL, Config());
      mip::Model model{mip::Env()};
      model.getEnv().set(mip::IntParam::OutputFlag, 0);
      for( const std::string &name : c.xs )
        ip::x.push_back(model.addVar(1.0, 1.0, 0.0, mip::CONTINUOUS, name));
      model.optimize();
      ASSERT_EQ(model.get(mip::IntAttr::Status), mip::STATUS_OPTIMAL);
      StdoutOf([second] {
        if( second )
          ip::decodeXVar2();
        else
          ip::decodeXVar();
      });
      ASSERT_NE(ip::soln, nullptr);
      EXPECT_EQ(Describe(ip::soln), c.expected);
      ZorSolnDelete(ip::soln);
      ResetIp();
    }
}

} // namespace

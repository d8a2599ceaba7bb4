/*
 * test_ip_model_driver.cpp - the model driver called directly: its ways
 * out (no time left after the build, a failure of the layer, a
 * formulation that solves nothing) all leave the module data empty; the
 * model files' names; and the choice of decoder, which must not lose the
 * meets of events without event resources.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ip/ip_i.h"
#include "ip/mipModel.h"
#include "tests/ip/ip_test_support.h"

namespace {

using namespace ip_test;
namespace fs = std::filesystem;

/* Times t1, t2; teacher R; event E (duration 1, a slot preassigned R,
   which needs a room when noRoom: no room exists) and N (duration 1, no
   event resources); a required assign time constraint on both. */
ZOR_INSTANCE DriverInstance(bool noRoom)
{
  std::string slots = noRoom ? "<Resource><Role>Room</Role><ResourceType "
                               "Reference=\"Room\"/></Resource>" :
                               "<Resource Reference=\"R\"/>";
  return zor_test::MustRead(
    zor_test::InstanceXml("<Time Id=\"t1\"><Name>t1</Name></Time>"
                          "<Time Id=\"t2\"><Name>t2</Name></Time>",
      "<ResourceTypes><ResourceType Id=\"Teacher\"><Name>T</Name>"
      "</ResourceType><ResourceType Id=\"Room\"><Name>Ro</Name></ResourceType>"
      "</ResourceTypes><Resource Id=\"R\"><Name>R</Name>"
      "<ResourceType Reference=\"Teacher\"/></Resource>",
      EventXml("E", 1, "<Resources>" + slots + "</Resources>") +
        EventXml("N", 1, ""),
      "<AssignTimeConstraint Id=\"AT\"><Name>AT</Name><Required>true"
      "</Required><Weight>1</Weight><CostFunction>Linear</CostFunction>"
      "<AppliesTo><Events><Event Reference=\"E\"/><Event Reference=\"N\"/>"
      "</Events></AppliesTo></AssignTimeConstraint>"));
}

class IpModelDriver : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override
  {
    std::string templ =
      (fs::temp_directory_path() / "zor_driver_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }

  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
    ip::clearStructures();
    ResetIp();
  }

  Config Settings(const std::string &formulation)
  {
    Config cfg;
    cfg.xml = (dir / "inst.xml").string();
    cfg.formulation = formulation;
    cfg.timeLimit = 600;
    cfg.isFeasible = 0;
    return cfg;
  }

  void ExpectEmptied()
  {
    EXPECT_TRUE(ip::x.empty() && ip::y.empty() && ip::f.empty() &&
      ip::assignTime.empty() && ip::linkXY.empty() &&
      ip::xIndexByEvent.empty());
  }

  std::vector<std::string> Files()
  {
    std::vector<std::string> res;
    for( const auto &e : fs::directory_iterator(dir) )
      res.push_back(e.path().filename().string());
    std::sort(res.begin(), res.end());
    return res;
  }
};

/* No whole second left once the model is built: the input comes back,
   nothing is written, and the module data is emptied all the same. */
TEST_F(IpModelDriver, NoTimeLeftReturnsTheInput)
{
  ZOR_INSTANCE ins = DriverInstance(false);
  ZOR_SOLN s = ZorSolnMake(ins);
  Config cfg = Settings("FULL");
  cfg.timeLimit = 0;
  ZOR_SOLN res = NULL;
  std::string out = StdoutOf([&] { res = mipModel(ins, s, cfg); });
  EXPECT_EQ(res, s);
  EXPECT_NE(out.find("\n40\n"), std::string::npos);
  EXPECT_TRUE(Files().empty());
  ExpectEmptied();
  ZorSolnDelete(s);
}

/* A formulation that solves nothing writes the model, hands the start
   back and decodes nothing. */
TEST_F(IpModelDriver, OtherFormulationsSolveNothing)
{
  for( const char *form : {"CG", "full", "NONE"} )
  {
    SCOPED_TRACE(form);
    ZOR_INSTANCE ins = DriverInstance(false);
    ZOR_SOLN s = ZorSolnMake(ins);
    ZOR_SOLN res = NULL;
    std::string out = StdoutOf([&] { res = mipModel(ins, s, Settings(form)); });
    EXPECT_EQ(res, s);
    EXPECT_EQ(out.find("Decoding soln"), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{"inst.lp"});
    ExpectEmptied();
    ZorSolnDelete(s);
    fs::remove(dir / "inst.lp");
  }
}

/* A model without solution: the subset beside the model file, the
   layer's failure out of the driver, the module data emptied. */
TEST_F(IpModelDriver, FailureStillTearsDown)
{
  ZOR_INSTANCE ins = DriverInstance(true);
  ZOR_SOLN s = ZorSolnMake(ins);
  bool raised = false;
  StdoutOf([&] {
    try
    {
      mipModel(ins, s, Settings("FULL"));
    }
    catch( const mip::SolverError & )
    {
      raised = true;
    }
  });
  EXPECT_TRUE(raised);
  EXPECT_EQ(Files(), (std::vector<std::string>{"inst.ilp", "inst.lp"}));
  ExpectEmptied();
  ZorSolnDelete(s);
}

/* N has no event resources, so only its y variables place it: the
   driver decodes with them, and N keeps a meet with a time. */
TEST_F(IpModelDriver, EventWithoutResourcesKeepsItsMeet)
{
  ZOR_INSTANCE ins = DriverInstance(false);
  ZOR_SOLN s = ZorSolnMake(ins);
  ZOR_SOLN res = NULL;
  StdoutOf([&] { res = mipModel(ins, s, Settings("FULL")); });
  ASSERT_NE(res, nullptr);
  ASSERT_NE(res, s);
  int timed = 0;
  for( int i = 0; i < ZorSolnMeetCount(res); i++ )
  {
    ZOR_MEET m = ZorSolnMeet(res, i);
    if( ZorMeetEvent(m) != NULL && ZorMeetAsstTime(m) != NULL )
      timed++;
  }
  EXPECT_EQ(timed, 2);
  EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), 0);
  ZorSolnDelete(res);
  ZorSolnDelete(s);

  /* the test behind the choice */
  ResetIp();
  ip::enterStrategy(ins, NULL, Config());
  StdoutOf([] { ip::generateSubevents(); });
  EXPECT_TRUE(ip::slotlessEventHasSubevent());
  ip::subevents[ZorEventIndex(Event(ins, "N"))].clear();
  EXPECT_FALSE(ip::slotlessEventHasSubevent());
}

/* A model file that cannot be written (its path a folder, or under a
   file, which holds for root too) is a warning that names it and its
   reason; the model is not touched and the caller goes on.  An error of
   the layer that is no file's (a subset asked for before any was found)
   still passes on. */
TEST_F(IpModelDriver, UnwritableModelFileWarns)
{
  fs::create_directory(dir / "folder.lp");
  {
    std::ofstream(dir / "file") << "x";
  }
  mip::Model model{mip::Env()};
  model.addVar(0.0, 1.0, 1.0, mip::BINARY, "x(a,b)");
  model.update();
  const struct {
    std::string path;
    const char *reason;
  } cases[] = {
    {(dir / "folder.lp").string(), "Is a directory"},
    {(dir / "file" / "m.lp").string(), "Not a directory"},
  };
  for( const auto &c : cases )
  {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(ip::writeModelFile(&model, c.path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
      "zor: warning: cannot write model file \"" + c.path + "\": " + c.reason +
        "; the solve goes on\n");
    EXPECT_EQ(model.get(mip::IntAttr::NumVars), 1);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"file", "folder.lp"}));
  try
  {
    ip::writeModelFile(&model, (dir / "m.ilp").string());
    ADD_FAILURE() << "a subset was written without being found";
  }
  catch( const mip::SolverError &err )
  {
    EXPECT_EQ(err.getErrorCode(), mip::ERROR_DATA_NOT_AVAILABLE);
  }
}

/* The driver's model file and the subset beside it are written through
   the warning: with "inst.lp" a folder the model is solved and decoded
   all the same; with "inst.ilp" a folder the model without solution
   ends as it does when the subset is written. */
TEST_F(IpModelDriver, UnwritableFilesDoNotStopTheDriver)
{
  fs::create_directory(dir / "inst.lp");
  ZOR_INSTANCE ins = DriverInstance(false);
  ZOR_SOLN s = ZorSolnMake(ins);
  ZOR_SOLN res = NULL;
  testing::internal::CaptureStderr();
  StdoutOf([&] { res = mipModel(ins, s, Settings("FULL")); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zor: warning: cannot write model file \"" +
              (dir / "inst.lp").string() + "\": Is a directory"),
    std::string::npos)
    << err;
  ASSERT_NE(res, nullptr);
  ASSERT_NE(res, s);
  EXPECT_EQ(ZorHardCost(ZorSolnCost(res)), 0);
  ZorSolnDelete(res);
  ZorSolnDelete(s);
  ExpectEmptied();

  fs::remove(dir / "inst.lp");
  fs::create_directory(dir / "inst.ilp");
  ins = DriverInstance(true);
  s = ZorSolnMake(ins);
  bool raised = false;
  testing::internal::CaptureStderr();
  StdoutOf([&] {
    try
    {
      mipModel(ins, s, Settings("FULL"));
    }
    catch( const mip::SolverError &e )
    {
      raised = e.getErrorCode() == mip::ERROR_DATA_NOT_AVAILABLE;
    }
  });
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(raised);
  EXPECT_NE(err.find("cannot write model file \"" +
              (dir / "inst.ilp").string() + "\": Is a directory"),
    std::string::npos)
    << err;
  EXPECT_EQ(Files(), (std::vector<std::string>{"inst.ilp", "inst.lp"}));
  EXPECT_TRUE(fs::is_directory(dir / "inst.ilp"));
  ExpectEmptied();
  ZorSolnDelete(s);
}

TEST(IpModelFiles, StemIsTheInputLessItsSuffix)
{
  const struct {
    const char *xml, *stem;
  } cases[] = {
    {"data/x.xml", "data/x"},
    {"data/inst", "data/inst"},
    {"a.b.xml", "a.b"},
    {"x.XML", "x.XML"},
    {".xml", ""},
    {"xml", "xml"},
    {"d.xml/in", "d.xml/in"},
  };
  for( const auto &c : cases )
    EXPECT_EQ(ip::modelFileStem(c.xml), c.stem) << c.xml;
}

} // namespace

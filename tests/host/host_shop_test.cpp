// The ship shop in host runs: entered with --scene QFShop, a ship bought
// and another equipped by scripted taps, and what was stored found by a
// second run on the same writable directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::matching;
using testing_support::runHost;

// Where the rows' select buttons and the prompt's confirm button are on a
// 480 x 320 view: the list shows rows 0 to 2 from the top.
constexpr const char* kRow0 = "90 203";
constexpr const char* kRow1 = "90 133";
constexpr const char* kRow2 = "90 63";
constexpr const char* kConfirm = "290 65";

class HostShopTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-shop-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::string writable() const { return dir + "/w"; }
  HostRun run(const std::string& script, double seconds) const {
    const std::string input = dir + "/input.txt";
    std::ofstream(input) << script;
    return runHost("--start-time 2026-03-01T08:00:00Z --log-frames --frame 480x320 --resources " +
                   std::string(KITE_DEMO_RESOURCES) + " --writable " + writable() +
                   " --scene QFShop --input " + input + " --seconds " + std::to_string(seconds));
  }
  // The stored settings as the next run finds them.
  struct Stored {
    int coins = -1;
    bool owned0 = false, owned1 = false, owned2 = false;
    int inUse = -1;
  };
  Stored stored() const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(writable()));
    Stored out;
    out.coins = s.getIntegerForKey("mKey", -1);
    out.owned0 = s.getBoolForKey("sU:0", false);
    out.owned1 = s.getBoolForKey("sU:1", false);
    out.owned2 = s.getBoolForKey("sU:2", false);
    out.inUse = s.getIntegerForKey("sIndex", -1);
    s.close();
    return out;
  }
  void storeCoins(int coins) const {
    ::mkdir(writable().c_str(), 0700);
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(writable()));
    s.setIntegerForKey("mKey", coins);
    s.close();
  }
  std::string dir;
};

TEST_F(HostShopTest, ShipBoughtAndEquippedIsStoredAcrossARestart) {
  storeCoins(300);
  // Buy the Kestrel (120), then equip the first ship again.
  const std::string first = std::string("1.0 tap ") + kRow1 + "\n1.6 tap " + kConfirm +
                            "\n2.4 tap " + kRow0 + "\n3.0 tap " + kConfirm + "\n";
  HostRun r = run(first, 4);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  EXPECT_NE(r.output.find("I/host: first scene QFShop"), std::string::npos) << r.output;
  auto lines = framedLines(r.output);
  ASSERT_EQ(matching(lines, "D/QFShop: ship 1 bought for 120 coins, 180 left").size(), 1u)
      << r.output;
  ASSERT_EQ(matching(lines, "D/QFShop: ship 0 in use").size(), 1u) << r.output;
  Stored s = stored();
  EXPECT_EQ(s.coins, 180);
  EXPECT_TRUE(s.owned0);  // the launch step's
  EXPECT_TRUE(s.owned1);
  EXPECT_EQ(s.inUse, 0);

  // Second run: the Kestrel is owned, so its prompt equips it; the Heron
  // (250) is more than the 180 coins left.
  const std::string second = std::string("1.0 tap ") + kRow1 + "\n1.6 tap " + kConfirm +
                             "\n2.4 tap " + kRow2 + "\n3.0 tap " + kConfirm + "\n";
  r = run(second, 4);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  lines = framedLines(r.output);
  EXPECT_EQ(matching(lines, "D/QFShop: ship 1 in use").size(), 1u) << r.output;
  EXPECT_TRUE(matching(lines, "bought").empty()) << r.output;
  s = stored();
  EXPECT_EQ(s.coins, 180);
  EXPECT_TRUE(s.owned1);
  EXPECT_FALSE(s.owned2);
  EXPECT_EQ(s.inUse, 1);
}

}  // namespace

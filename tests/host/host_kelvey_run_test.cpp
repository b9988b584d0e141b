// The real host running Kelvey on the tovin root on an upright phone: the
// dot circling the first circle of "l1", shot upward (it flies on, turning
// back in the side bands, and never falls out), shot sideways (band after
// band at about one height), and shot downward: it falls out of the view,
// the shared panel opens with 0 and the stored best, its share and rate
// buttons talk to the platform side, and replay starts a new scene. The
// outcomes come from the log, the audio log, the bridge transcript,
// the stored settings and a screenshot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;
using testing_support::Step;
using testing_support::stepsOf;

constexpr const char* kBestKey = "bKey";

class HostKelveyRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-kelvey-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> run(const std::string& script, double seconds, const std::string& shotAt) {
    const std::string args =
        "--scene CirclesMain --resources " + std::string(KITE_DEMO_RESOURCES) +
        "-tovin --frame 640x960 --start-time 2026-03-01T08:00:00Z --audio-log --log-frames "
        "--writable " +
        dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script + " --seconds " +
        std::to_string(seconds) + " --screenshots " + dir + "/shots --screenshot-at " + shotAt;
    const HostRun r = runHost(args);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }
  std::vector<std::string> transcript() const {
    std::vector<std::string> out;
    std::ifstream in(dir + "/w/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The angle of the one "dot shot at A degrees" line.
  static double shotAngle(const std::vector<Line>& lines) {
    const std::vector<Line> shots = matching(lines, "D/CirclesMain: dot shot at ");
    EXPECT_EQ(shots.size(), 1u);
    if (shots.empty()) return 1e9;
    return std::atof(shots[0].text.c_str() + std::string("D/CirclesMain: dot shot at ").size());
  }

  std::string dir;
};

TEST_F(HostKelveyRunTest, ShotUpwardItFliesOnWithoutEnd) {
  const std::vector<Line> lines = run("kelvey_up.txt", 12, "11.9");
  // Put on the first circle of the first chunk, the stack topped up to four.
  EXPECT_EQ(matching(lines, "D/CirclesMain: dot circles (200.0, 160.0)").size(), 1u);
  EXPECT_EQ(matching(lines, "D/CirclesMain: chunk ").size(), 4u);
  EXPECT_EQ(matching(lines, "D/CirclesMain: chunk 4 \"l1\"").size(), 1u);
  const double angle = shotAngle(lines);
  EXPECT_GT(angle, 45);
  EXPECT_LT(angle, 90);
  // The second tap, in flight, shoots nothing.
  EXPECT_EQ(matching(lines, "roation is").size(), 1u);
  const std::vector<Step> bands =
      stepsOf(lines, {"D/CirclesMain: dot turns back", "D/CirclesMain: dot fell out"});
  // Up and to the right at about 120 units a second across: right, left, ...
  ASSERT_GE(bands.size(), 2u);
  for (size_t i = 0; i < bands.size(); ++i)
    EXPECT_NE(bands[i].text.find(i % 2 == 0 ? "right band" : "left band"), std::string::npos)
        << bands[i].text;
  EXPECT_TRUE(matching(lines, "game over").empty());
  EXPECT_TRUE(transcript().empty());
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00714.png").good());
}

TEST_F(HostKelveyRunTest, ShotSidewaysItTurnsBackBandAfterBand) {
  const std::vector<Line> lines = run("kelvey_side.txt", 10, "9.9");
  EXPECT_NEAR(shotAngle(lines), 0, 1);
  const std::vector<Line> bands = matching(lines, "D/CirclesMain: dot turns back in the ");
  ASSERT_GE(bands.size(), 5u);
  double firstY = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE(bands[i].text);
    // Right, left, right, ...: 460 units between the bands at 380 a second.
    EXPECT_NE(bands[i].text.find(i % 2 == 0 ? "right band" : "left band"), std::string::npos);
    const size_t comma = bands[i].text.rfind(", ");
    ASSERT_NE(comma, std::string::npos);
    const double y = std::atof(bands[i].text.c_str() + comma + 2);
    if (i == 0) firstY = y;
    EXPECT_NEAR(y, firstY, 30);
    if (i > 0) {
      EXPECT_NEAR(bands[i].frame - bands[i - 1].frame, 460.0 / 380 * 60, 2);
    }
  }
  EXPECT_TRUE(matching(lines, "D/CirclesMain: dot fell out").empty());
}

TEST_F(HostKelveyRunTest, ShotDownwardTheSharedPanelShowsZeroAndTheStoredBest) {
  {
    // A best made earlier, in whichever game.
    ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    s.setIntegerForKey(kBestKey, 31);
    s.close();
  }
  const std::vector<Line> lines = run("kelvey_down.txt", 7, "5.9");
  const double angle = shotAngle(lines);
  EXPECT_NEAR(angle, -90, 1);
  const std::vector<Line> fell = matching(lines, "D/CirclesMain: dot fell out");
  ASSERT_EQ(fell.size(), 1u);
  // The panel 0.5 s after the fall.
  const std::vector<Line> over = matching(lines, "D/CirclesMain: game over: score 0, best 31");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].frame, fell[0].frame + 30);
  const std::vector<Line> fail = matching(lines, "audio> effect fail.mp3 gain 1.00");
  ASSERT_EQ(fail.size(), 1u);
  EXPECT_EQ(fail[0].frame, over[0].frame);

  const std::string page = "https://play.google.com/store/apps/details?id=com.quillfen.kelvey";
  const std::vector<std::string> expected = {
      R"({"calling_method_name":"showFullScreenAds","calling_method_params":{}})",
      R"({"calling_method_name":"popShare","calling_method_params":{"word":"Oh my GOD!I get 0 pts in #Kelvey# Download NOW:)" +
          page + R"("}})",
      R"({"calling_method_name":"popRate"})",
  };
  EXPECT_EQ(transcript(), expected);
  // Replay: a new scene puts a new dot on the first circle.
  const std::vector<Step> steps =
      stepsOf(lines, {"D/CirclesMain: replay", "D/CirclesMain: dot circles"});
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].text, "D/CirclesMain: replay");
  EXPECT_EQ(steps[2].frame, steps[1].frame);
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00354.png").good());

  kite::Settings& s = kite::Settings::shared();
  s.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_EQ(s.getIntegerForKey(kBestKey, 0), 31);
  s.reset();
}

}  // namespace

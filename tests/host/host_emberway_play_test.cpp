// The real host playing the first Emberway level from launch, through the
// title and the opening story, with scripted taps on the shape buttons:
// one run to the goal, one that dies from a wrong tap and one that dies
// when the darkness takes her block. Each run writes screenshots on the way.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

class HostEmberwayPlayTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-ewplay-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  // Runs a script of tests/host/scripts for seconds, with screenshots at
  // the given times.
  std::vector<Line> play(const std::string& script, double seconds, const std::string& shotsAt) {
    const HostRun r = runHost(
        "--start-time 2026-03-01T08:00:00Z --utc-offset 0 --audio-log --log-frames --resources " +
        std::string(KITE_DEMO_RESOURCES) + " --writable " + dir + "/w --input " +
        std::string(HOST_SCRIPTS_DIR) + "/" + script + " --seconds " + std::to_string(seconds) +
        " --screenshots " + dir + "/shots --screenshot-at " + shotsAt);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }

  // Every screenshot the run reported is a readable picture of the frame.
  void expectScreenshots(const std::vector<Line>& lines, size_t count) const {
    const std::vector<Line> shots = matching(lines, "I/host: wrote ");
    ASSERT_EQ(shots.size(), count);
    for (const Line& l : shots) {
      const std::string path = l.text.substr(l.text.find("wrote ") + 6);
      kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
      ASSERT_TRUE(image->initWithFile(path)) << path;
      EXPECT_EQ(image->getWidth(), 960) << path;
      EXPECT_EQ(image->getHeight(), 640) << path;
    }
  }

  std::string dir;
};

TEST_F(HostEmberwayPlayTest, FirstLevelPlayedToTheGoal) {
  const std::vector<Line> lines = play("emberway_goal.txt", 49, "12,25,40.5,42.5,44.0,47,48.5");
  const std::vector<Line> taps = matching(lines, "audio> effect ");
  // Five shape taps (star 2.mp3, moon 1.mp3) before the goal.
  std::vector<std::string> shapes;
  for (const Line& l : taps)
    if (l.text.find(" 1.mp3") != std::string::npos || l.text.find(" 2.mp3") != std::string::npos)
      shapes.push_back(l.text.substr(l.text.find("effect ") + 7, 5));
  EXPECT_EQ(shapes, (std::vector<std::string>{"2.mp3", "1.mp3", "2.mp3", "1.mp3", "2.mp3"}));

  const std::vector<Line> reached = matching(lines, "audio> effect reach_end.mp3");
  const std::vector<Line> complete = matching(lines, "showGameCompleteDelay(1.50)");
  ASSERT_EQ(reached.size(), 1u);
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_EQ(reached[0].frame, complete[0].frame);
  // The tap after the goal found input off: nothing played after it.
  EXPECT_LT(matching(lines, "audio> effect 2.mp3").back().frame, reached[0].frame);
  EXPECT_TRUE(matching(lines, "die from").empty());
  expectScreenshots(lines, 7);
}

TEST_F(HostEmberwayPlayTest, WrongShapeForTheOnlyNextBlockKills) {
  const std::vector<Line> lines = play("emberway_tap_wrong.txt", 45, "42.5,43.2,44.5");
  const std::vector<Line> died = matching(lines, "die from tap wrong");
  ASSERT_EQ(died.size(), 1u);
  const std::vector<Line> moon = matching(lines, "audio> effect 1.mp3");
  ASSERT_EQ(moon.size(), 1u);
  EXPECT_EQ(moon[0].frame, died[0].frame);
  EXPECT_EQ(matching(lines, "hero die").size(), 1u);
  EXPECT_TRUE(matching(lines, "reach_end").empty());
  EXPECT_TRUE(matching(lines, "die from drop").empty());
  expectScreenshots(lines, 3);
}

TEST_F(HostEmberwayPlayTest, DarknessTakesHerBlockAndSheFalls) {
  const std::vector<Line> lines = play("emberway_drop.txt", 47, "42.5,43.5,45.5,46.5");
  const std::vector<Line> star = matching(lines, "audio> effect 2.mp3");
  const std::vector<Line> died = matching(lines, "die from drop");
  ASSERT_EQ(star.size(), 1u);
  ASSERT_EQ(died.size(), 1u);
  // The first collapse comes 2 s after the first right tap; she falls 0.8 s.
  EXPECT_EQ(died[0].frame - star[0].frame, 120 + 48);
  EXPECT_EQ(matching(lines, "hero die").size(), 1u);
  EXPECT_TRUE(matching(lines, "die from tap wrong").empty());
  EXPECT_TRUE(matching(lines, "reach_end").empty());
  expectScreenshots(lines, 4);
}

}  // namespace

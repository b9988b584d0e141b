// The real host playing Emberway with scripted taps on the shape buttons.
// The first level from launch, through the title and the opening story: one
// run to the goal, one that dies from a wrong tap and one that dies when the
// darkness takes her block; and the second level, entered with --level, to
// its goal. Each run is checked step by step: every sound, bridge message
// and play line, in the frame the play gives it. Each run writes
// screenshots on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::framesToRunOut;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;
using testing_support::Step;

std::vector<Step> steps(const std::vector<Line>& lines) {
  return testing_support::stepsOf(lines, {"audio> ", "bridge> ", "D/EWGame: ", "die from ",
                                          "hero die", "EWGame: show", "show game com"});
}

// The play scene's first steps, from the frame it enters: the attempt is
// reported, the music starts and the analytics event is sent at once; the
// level title shows for 1.8 s before the file is read; the heroine appears
// 0.8 s later (and lands 0.5 s after that).
std::vector<Step> playEntry(long enters, const std::string& level, const std::string& file,
                            int activeBlocks) {
  const long read = enters + 108;
  return {
      {enters,
       R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{"attempts":"1"}})"},
      {enters, "audio> music bgm_01.mp3 loop"},
      {enters,
       R"(bridge> {"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":")" +
           level + R"("}})"},
      {read, "D/EWGame: level file \"" + file + "\" read: " + std::to_string(activeBlocks) +
                 " active blocks"},
      {read + 48, "audio> effect disappear.mp3 gain 1.00"},
  };
}

constexpr const char* kStar = "audio> effect 2.mp3 gain 2.00";
constexpr const char* kMoon = "audio> effect 1.mp3 gain 2.00";
constexpr const char* kRelife = "EWGame: show revive offer (level 1)";
constexpr const char* kComplete = "show game com delay";
constexpr const char* kTransit = "audio> music transit.mp3";
// Jumps of more than 1.5 block widths take 0.4 s.
constexpr long kLongJump = 24;
// The death's 0.4 s before the revive offer.
constexpr long kAfterDeath = 24;

// The title takes the tap at 10 s and fades to the opening story, which
// enters the first level 28 s later; the loading overlay preloads the 14
// forest pictures, one every 5 frames. The story and the play scene each
// enter in the frame after they are asked for.
const long kFirstLevelEnters = frameAt(10) + 28 * 60 + 14 * 5 + 2;

// From launch: the title's music when the logo hands over (frame 140) and
// again when the opening story enters, then the first level's entry.
std::vector<Step> firstLevelFromLaunch() {
  std::vector<Step> steps = {{140, "audio> music home.mp3 loop"},
                             {frameAt(10) + 1, "audio> music home.mp3 loop"}};
  const std::vector<Step> entry = playEntry(kFirstLevelEnters, "1", "level_1", 6);
  steps.insert(steps.end(), entry.begin(), entry.end());
  return steps;
}

class HostEmberwayPlayTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-ewplay-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  // Runs a script of tests/host/scripts for seconds, with screenshots at
  // the given times.
  std::vector<Line> play(const std::string& script, double seconds, const std::string& shotsAt,
                         const std::string& extra = "") {
    const HostRun r = runHost(
        extra + " " +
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
  std::vector<Step> expected = firstLevelFromLaunch();
  // Star, moon, star, moon, star: each tap sounds in its touch-down frame.
  const long taps[] = {frameAt(43.0), frameAt(43.6), frameAt(44.2), frameAt(44.8), frameAt(45.4)};
  for (int i = 0; i < 5; ++i) expected.push_back({taps[i], i % 2 ? kMoon : kStar});
  // The first correct jump starts the darkness: 2 s later it drops the first
  // block she visited (the start block is not listed); the next would come
  // 1 s later, after the goal has switched input off.
  const long collapse = taps[0] + framesToRunOut(2.0f) - 1;
  expected.insert(expected.begin() + 11, {collapse, "D/EWGame: block collapses at (-60.0, 10.0)"});
  // The last jump is a long one; its landing on the goal sounds and starts
  // the completion. The tap at 47.5 s finds input off and plays nothing.
  const long goal = taps[4] + kLongJump;
  expected.push_back({goal, "audio> effect reach_end.mp3 gain 1.00"});
  expected.push_back({goal, kComplete});
  expected.push_back({goal, kTransit});
  EXPECT_EQ(steps(lines), expected);
  expectScreenshots(lines, 7);
}

TEST_F(HostEmberwayPlayTest, WrongShapeForTheOnlyNextBlockKills) {
  const std::vector<Line> lines = play("emberway_tap_wrong.txt", 45, "42.5,43.2,44.5");
  std::vector<Step> expected = firstLevelFromLaunch();
  // The moon where only a star block comes next: the tap sounds, she dies
  // (the death's sound), then the wrong tap is punished; the revive offer
  // follows 0.4 s later. No darkness: there was no correct jump.
  const long tap = frameAt(43.0);
  expected.insert(expected.end(), {{tap, kMoon},
                                   {tap, "die from tap wrong"},
                                   {tap, "hero die"},
                                   {tap, "audio> effect disappear.mp3 gain 1.00"},
                                   {tap, "audio> effect error1.mp3 gain 1.00"},
                                   {tap + kAfterDeath, kRelife}});
  EXPECT_EQ(steps(lines), expected);
  expectScreenshots(lines, 3);
}

TEST_F(HostEmberwayPlayTest, DarknessTakesHerBlockAndSheFalls) {
  const std::vector<Line> lines = play("emberway_drop.txt", 47, "42.5,43.5,45.5,46.5");
  std::vector<Step> expected = firstLevelFromLaunch();
  // One right tap starts the darkness; 2 s later it takes the block she
  // waits on; she falls after 0.2 s for 0.6 s and dies; the revive offer
  // follows 0.4 s later.
  const long tap = frameAt(43.0);
  const long collapse = tap + framesToRunOut(2.0f) - 1;
  const long died = collapse + 48;
  expected.insert(expected.end(), {{tap, kStar},
                                   {collapse, "D/EWGame: block collapses at (-60.0, 10.0)"},
                                   {died, "die from drop"},
                                   {died, "hero die"},
                                   {died, "audio> effect disappear.mp3 gain 1.00"},
                                   {died + kAfterDeath, kRelife}});
  EXPECT_EQ(steps(lines), expected);
  expectScreenshots(lines, 4);
}

// "level_2" follows its blocks in file order (up, left and back right over
// two arrow blocks), and its darkness drops a block every 0.8 s.
TEST_F(HostEmberwayPlayTest, SecondLevelEnteredWithLevelPlayedToTheGoal) {
  const std::vector<Line> lines = play("emberway_level2_ordered.txt", 10, "4.4,6.5,9", "--level 1");
  // Entered after the launch step: the loading overlay is the first scene
  // (frame 1) and preloads the 14 forest pictures, one every 5 frames.
  std::vector<Step> expected = playEntry(1 + 14 * 5 + 1, "2", "level_2", 7);
  std::vector<long> taps;
  for (int i = 0; i < 6; ++i) {
    taps.push_back(frameAt(4.5 + 0.8 * i));
    expected.push_back({taps.back(), i % 2 ? kMoon : kStar});
  }
  // The darkness takes the blocks she has visited, oldest first, while she
  // is already further on.
  const long first = taps[0] + framesToRunOut(2.0f) - 1;
  const long every = framesToRunOut(0.8f);
  const Step collapses[] = {{first, "D/EWGame: block collapses at (-60.0, 0.0)"},
                            {first + every, "D/EWGame: block collapses at (0.0, 10.0)"},
                            {first + 2 * every, "D/EWGame: block collapses at (-60.0, 60.0)"}};
  for (const Step& c : collapses) {
    auto at = std::find_if(expected.begin(), expected.end(),
                           [&c](const Step& s) { return s.frame > c.frame; });
    expected.insert(at, c);
  }
  // The last jump is a long one onto the goal, at the level of the block
  // before it; the goal switches input off before the next collapse.
  const long goal = taps[5] + kLongJump;
  expected.push_back({goal, "audio> effect reach_end.mp3 gain 1.00"});
  expected.push_back({goal, kComplete});
  expected.push_back({goal, kTransit});
  EXPECT_EQ(steps(lines), expected);
  expectScreenshots(lines, 3);
}

}  // namespace

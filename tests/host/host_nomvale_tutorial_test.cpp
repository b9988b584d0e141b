// The real host playing Nomvale's tutorial on the game's own resource root:
// a first-time player's tap to play starts it (the prelude, the first
// step's lines on time, the first tutorial wave); SKIP stores that it was
// seen, so the next tap to play, in this run and the next, starts the waves;
// a player who holds the hero where the tutorial waves' enemies are in its
// reach clears all four, and play starts.
// Outcomes come from the log, the audio log, screenshots and the stored settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "QFHelper.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

long firstFrame(const std::vector<Line>& lines, const std::string& part, long from = 0) {
  for (const Line& l : matching(lines, part))
    if (l.frame >= from) return l.frame;
  return -1;
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

class HostNomvaleTutorialTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-nomtut-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> play(const std::string& script, double seconds, const std::string& shotsAt) {
    const std::string args =
        "--scene NomGameScene --resources " + std::string(KITE_DEMO_RESOURCES) +
        "-nomvale --frame 640x960 --start-time 2026-03-01T08:00:00Z --audio-log --log-frames "
        "--writable " +
        dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script + " --seconds " +
        std::to_string(seconds) + " --screenshots " + dir + "/shots --screenshot-at " + shotsAt;
    const HostRun r = runHost(args);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }
  int tutWontShow() const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    const int value = s.getIntegerForKey(QFHelper::kTutWontShowKey, 0);
    s.reset();
    return value;
  }

  std::string dir;
};

TEST_F(HostNomvaleTutorialTest, AFirstTapToPlayStartsTheTutorialAndItsLinesComeOnTime) {
  const std::vector<Line> lines = play("nomvale_tutorial.txt", 20.5, "5,17");
  const long tap = frameAt(1.0);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: play starts with the tutorial"), tap);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial step 0"), tap);
  const std::vector<Line> music = matching(lines, "audio> music");
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.back().frame, tap);
  EXPECT_EQ(music.back().text, "audio> music prelude.mp3");  // once, not looped

  struct Expected {
    double after;  // seconds after the tap
    const char* line;
  };
  const Expected step0[] = {{0, "HEY"},
                            {3, "THIS IS NOMVALE"},
                            {6, "YOU CAN MOVE AROUND WITH YOUR FINGER"},
                            {10, "YOU ARE NOT ALONE...."},
                            {13, "YOU LIVE BY ABSORBING ENEMIES"},
                            {16, "MOVE CLOSE TO ABSORB FROM THE ENEMY"},
                            {19, "BUT DONT HIT ENEMIES OR THE WALLS"}};
  for (const Expected& e : step0)
    EXPECT_EQ(firstFrame(lines, std::string("D/NomGame: tutorial line \"") + e.line + "\""),
              tap + static_cast<long>(e.after * 60))
        << e.line;
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial wave \"tut_1\""), tap + 16 * 60);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: play starts with the waves"), -1);
  EXPECT_TRUE(fileExists(dir + "/shots/frame-00300.png"));
  EXPECT_TRUE(fileExists(dir + "/shots/frame-01020.png"));
  EXPECT_EQ(tutWontShow(), 0);
}

TEST_F(HostNomvaleTutorialTest, SkipLeavesForANewHomeScreenAndTheTutorialIsNotShownAgain) {
  std::vector<Line> lines = play("nomvale_tutorial_skip.txt", 4, "2.5");
  // SKIP acts on release, one frame after the tap.
  const long skip = frameAt(2.0) + 1;
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial skipped"), skip);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: new scene on the home screen"), skip);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: play starts with the waves"), frameAt(3.0));
  EXPECT_EQ(matching(lines, "D/NomGame: tutorial starts").size(), 1u);
  EXPECT_EQ(firstFrame(lines, "audio> music bgm_01.mp3"), frameAt(3.0));
  EXPECT_EQ(tutWontShow(), 1);

  // A later launch of the same installation.
  lines = play("nomvale_play.txt", 2, "1.5");
  EXPECT_EQ(firstFrame(lines, "D/NomGame: play starts with the waves"), frameAt(1.0));
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial starts"), -1);
}

TEST_F(HostNomvaleTutorialTest, ClearingTheFourTutorialWavesEndsItAndPlayStarts) {
  const std::vector<Line> lines = play("nomvale_tutorial_play.txt", 46, "25,45.5");
  const long tap = frameAt(1.0);
  EXPECT_TRUE(matching(lines, "D/NomGame: run ended").empty());

  // Each later step starts once the last wave's enemies are gone, shows its
  // lines at the table's delays and loads its wave.
  struct Wave {
    const char* file;
    size_t enemies;
    std::set<int> kinds;
  };
  const Wave waves[] = {
      {"tut_1", 2, {1}}, {"tut_2", 3, {1}}, {"tut_3", 4, {1, 4}}, {"tut_4", 2, {3}}};
  struct StepLine {
    int step;
    double after;  // seconds after the step starts
    const char* line;
  };
  const StepLine later[] = {{1, 0, "GET SCORE FASTER BY ABSORBING MORE AT THE SAME TIME"},
                            {2, 0, "SOME ENEMIES HAVE SPECIAL POWERS"},
                            {2, 2, "THIS ONE WILL DETONATE OTHERS NEAR BY"},
                            {3, 2, "SOME WILL HIDE THEMSELVES UNTIL YOU FIND THEM"},
                            {4, 1, "THAT IS THE WAY THIS GAME IS"},
                            {4, 2.4, "LET THE GAME BEGIN"}};
  const double waveAfter[] = {16, 1, 3, 3};  // the step's wave, after its start
  long steps[5] = {tap, 0, 0, 0, 0};
  for (int n = 1; n <= 4; ++n) {
    steps[n] = firstFrame(lines, "D/NomGame: tutorial step " + std::to_string(n));
    ASSERT_GT(steps[n], steps[n - 1]) << n;
  }
  for (const StepLine& l : later)
    EXPECT_EQ(firstFrame(lines, std::string("D/NomGame: tutorial line \"") + l.line + "\""),
              steps[l.step] + static_cast<long>(l.after * 60 + 0.5))
        << l.line;
  long loads[5] = {0, 0, 0, 0, 0};
  for (int n = 0; n < 4; ++n) {
    loads[n] = firstFrame(
        lines, std::string("D/NomGame: wave 0 loads \"") + waves[n].file + "\": 1002.0 s");
    EXPECT_EQ(loads[n], steps[n] + static_cast<long>(waveAfter[n] * 60)) << waves[n].file;
  }
  loads[4] = firstFrame(lines, "D/NomGame: tutorial finished");
  for (int n = 0; n < 4; ++n) {
    const Wave& w = waves[n];
    EXPECT_EQ(
        firstFrame(lines, "D/NomGame: wave 0 spawned " + std::to_string(w.enemies) + " enemies",
                   loads[n]),
        loads[n] + 30)
        << w.file;  // the layouts' 0.5 s delay
    // Every enemy of the wave is absorbed and dies before the next loads.
    std::set<int> kinds;
    size_t died = 0;
    for (const Line& l : lines) {
      int kind = 0;
      if (l.frame < loads[n] || l.frame >= loads[n + 1]) continue;
      if (l.text.find(" died at ") == std::string::npos ||
          std::sscanf(l.text.c_str(), "D/NomGame: enemy of kind %d", &kind) != 1)
        continue;
      kinds.insert(kind);
      ++died;
    }
    EXPECT_EQ(died, w.enemies) << w.file;
    EXPECT_EQ(kinds, w.kinds) << w.file;
  }

  // The end: 4.4 s after step 4 began, play starts in the same scene with
  // the first track and the first wave, and the tutorial is stored as seen.
  const long end = steps[4] + static_cast<long>(4.4 * 60 + 0.5);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial finished"), end);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: play starts with the waves"), end);
  EXPECT_EQ(firstFrame(lines, "audio> music bgm_01.mp3"), end);
  EXPECT_EQ(matching(lines, "D/NomGame: wave 1 loads \"").size(), 1u);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: tutorial skipped"), -1);
  EXPECT_EQ(tutWontShow(), 1);
  EXPECT_TRUE(fileExists(dir + "/shots/frame-01500.png"));
  EXPECT_TRUE(fileExists(dir + "/shots/frame-02730.png"));
}

}  // namespace

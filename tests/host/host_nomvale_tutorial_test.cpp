// The real host playing Nomvale's tutorial on the game's own resource root:
// a first-time player's tap to play starts it (the prelude, the first
// step's lines on time, the first tutorial wave); SKIP stores that it was
// seen, so the next tap to play, in this run and the next, starts the waves.
// Outcomes come from the log, the audio log, screenshots and settings.dat.
#include <gtest/gtest.h>

#include <fstream>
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

long firstFrame(const std::vector<Line>& lines, const std::string& part) {
  const std::vector<Line> found = matching(lines, part);
  return found.empty() ? -1 : found.front().frame;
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
    s.open(dir + "/w/settings.dat");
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

}  // namespace

// The real host pausing Nomvale on the game's own resource root: the pause
// menu's music and sound switches stored in the settings and read by the
// next scene's menu, the play frozen while the menu is open and going on
// after continue (seen in the frame hashes), home from the menu, and the
// about page's back button arriving in this game.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
using testing_support::Step;
using testing_support::stepsOf;

class HostNomvalePauseTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-nompause-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> run(const std::string& scene, const std::string& script, double seconds) {
    const std::string args =
        "--scene " + scene + " --resources " + std::string(KITE_DEMO_RESOURCES) +
        "-nomvale --frame 640x960 --start-time 2026-03-01T08:00:00Z --audio-log --log-frames "
        "--writable " +
        dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script + " --seconds " +
        std::to_string(seconds) + " --frame-hashes " + dir + "/hashes.txt --screenshots " + dir +
        "/shots --screenshot-at 5.8";
    const HostRun r = runHost(args);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }
  std::map<long, std::string> hashes() const {
    std::map<long, std::string> out;
    std::ifstream in(dir + "/hashes.txt");
    long frame = 0;
    for (std::string hash; in >> frame >> hash;) out[frame] = hash;
    return out;
  }

  std::string dir;
};

TEST_F(HostNomvalePauseTest, SwitchesAreStoredAndTheNextScenesMenuShowsThem) {
  const std::vector<Line> lines = run("NomGameScene", "nomvale_pause.txt", 12);
  // Menu buttons act on release, one frame after each tap.
  const auto released = [](double at) { return frameAt(at) + 1; };
  const std::vector<Step> expected = {
      {released(2.0), "D/NomGame: new scene on the home screen"},  // SKIP
      {frameAt(3.0), "D/NomGame: play starts with the waves"},
      {released(4.0), "D/NomGame: paused: music on, sound on"},
      {released(5.0), "D/NomGame: music switched off"},
      {released(5.5), "D/NomGame: sound switched off"},
      {released(6.0), "D/NomGame: play goes on"},
      {released(7.0), "D/NomGame: paused: music off, sound off"},
      {released(8.0), "D/NomGame: new scene on the home screen"},  // home
      {frameAt(9.0), "D/NomGame: play starts with the waves"},
      {released(10.0), "D/NomGame: paused: music off, sound off"},
      {released(11.0), "D/NomGame: play goes on"},
  };
  EXPECT_EQ(stepsOf(lines, {"D/NomGame: paused", "D/NomGame: music switched",
                            "D/NomGame: sound switched", "D/NomGame: play goes on",
                            "D/NomGame: new scene", "D/NomGame: play starts with the waves"}),
            expected);
  // Home left the music paused: the new scene's home screen starts the prelude.
  const std::vector<Line> prelude = matching(lines, "audio> music prelude.mp3");
  ASSERT_FALSE(prelude.empty());
  EXPECT_EQ(prelude.back().frame, released(8.0));
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00348.png").good());

  kite::Settings& s = kite::Settings::shared();
  s.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_FALSE(s.getBoolForKey("musicOn", true));
  EXPECT_FALSE(s.getBoolForKey("soundOn", true));
  EXPECT_EQ(s.getIntegerForKey(QFHelper::kTutWontShowKey, 0), 1);
  s.reset();
}

TEST_F(HostNomvalePauseTest, ThePlayIsFrozenUnderTheMenuAndGoesOnAfterContinue) {
  run("NomGameScene", "nomvale_pause.txt", 12);
  const std::map<long, std::string> h = hashes();
  ASSERT_FALSE(h.empty());
  // Paused from frame 242 (the release) to 362 (continue); the button's
  // press zoom has settled a few frames later.
  const long pausedFrom = frameAt(4.0) + 10, pausedTo = frameAt(5.0) - 1;
  for (long f = pausedFrom; f <= pausedTo; ++f)
    EXPECT_EQ(h.at(f), h.at(pausedFrom)) << "frame " << f;
  // After continue the hero turns again: every frame differs from the last.
  const long resumed = frameAt(6.0) + 2;
  for (long f = resumed; f < resumed + 20; ++f) EXPECT_NE(h.at(f), h.at(f - 1)) << "frame " << f;
}

TEST_F(HostNomvalePauseTest, TheAboutPagesBackButtonArrivesInThisGame) {
  const std::vector<Line> lines = run("QFAboutUs", "nomvale_about_back.txt", 3);
  // The back button acts on release; the 0.3 s fade follows, and the tap to
  // play reaches the game's home screen.
  EXPECT_EQ(matching(lines, "D/NomGame: play starts with the tutorial").size(), 1u);
  const std::vector<Line> play = matching(lines, "D/NomGame: play starts");
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].frame, frameAt(2.0));
  const std::vector<Line> prelude = matching(lines, "audio> music prelude.mp3");
  ASSERT_FALSE(prelude.empty());
  EXPECT_EQ(prelude.front().frame, frameAt(1.0) + 1);
}

}  // namespace

// Scripted host runs of Nomvale's enemies and rocks, past the tutorial: a
// drag parks the hero where the first wave's rock slides in, and the rock
// ends the run; a hero left where it stands is crossed by the cut line of
// the first wave's two liners; a hero steered round an ellipse absorbs its
// way through three waves until a cut line ends the run. The start instant picks the first wave
// (the scene seeds the generator from the clock). Outcomes come from the debug lines, the audio log
// and the screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "QFHelper.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::Line;
using testing_support::matching;
using testing_support::Step;
using testing_support::stepsOf;

constexpr long kTap = 61;  // "1.0 tap": frame 61
constexpr const char* kCrash = "audio> effect yello_crash.mp3 gain 1.00";
constexpr const char* kPrelude = "audio> music prelude.mp3";
// The game-over panel follows the crash once its timer passes 0.6 s.
constexpr long kPanelDelay = 36;

struct PlayRun {
  std::vector<Line> lines;
  std::vector<Step> steps;
  long frameOf(const std::string& prefix) const {
    for (const Step& s : steps)
      if (s.text.rfind(prefix, 0) == 0) return s.frame;
    return -1;
  }
};

class HostNomvaleEnemiesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-host-nom-enemies-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  // A run of `seconds` from `start` with the script, past the tutorial, one
  // screenshot at frame shot.
  PlayRun play(long start, const std::string& script, int seconds, long shot) {
    const std::string writable = dir + "/w" + std::to_string(start);
    EXPECT_TRUE(kite::FileUtils::shared().createDirectory(writable));
    kite::Settings& store = kite::Settings::shared();
    store.open(testing_support::storeFileIn(writable));
    store.setIntegerForKey(QFHelper::kTutWontShowKey, 1);
    store.close();
    const testing_support::HostRun r = testing_support::runHost(
        "--scene NomGameScene --seconds " + std::to_string(seconds) + " --start-time " +
        std::to_string(start) + " --audio-log --log-frames --resources " +
        std::string(KITE_DEMO_RESOURCES) + "-nomvale --writable " + writable + " --input " +
        script + " --screenshots " + dir + "/shots --screenshot-at f" + std::to_string(shot));
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    PlayRun run;
    run.lines = framedLines(r.output);
    run.steps = stepsOf(run.lines, {"D/NomGame: ", kCrash, kPrelude});
    const std::vector<Line> shots = matching(run.lines, "I/host: wrote ");
    EXPECT_EQ(shots.size(), 1u);
    for (const Line& l : shots) {
      kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
      EXPECT_TRUE(image->initWithFile(l.text.substr(l.text.find("wrote ") + 6))) << l.text;
    }
    return run;
  }

  std::string dir;
};

TEST_F(HostNomvaleEnemiesTest, ASlidingWaveRockEndsTheRun) {
  const PlayRun run = play(1767225600, std::string(HOST_SCRIPTS_DIR) + "/nomvale_rock.txt", 5, 150);
  const long end = run.frameOf("D/NomGame: run ended by");
  // The wave's rocks start sliding 1 s after it loads; the right-hand one
  // that reaches the hero is the third rock (0.2 s later) and takes 0.8 s.
  const long slideStart = kTap + 60 + 12;
  const std::vector<Step> expected = {
      {0, kPrelude},  // the home screen's
      {kTap, "D/NomGame: play starts with the waves"},
      {kTap, "D/NomGame: wave 1 loads \"l9\": 18.0 s"},
      {kTap + 36, "D/NomGame: wave 1 spawned 5 enemies"},
      // The Basic coming down beside the parked hero.
      {kTap + 44, "D/NomGame: enemy of kind 1 absorbed at (420.0, 322.7)"},
      {end, kCrash},
      {end, kPrelude},
      {end, "D/NomGame: run ended by rock at (465.0, 268.1), score 0"},
      {end + kPanelDelay, "D/NomGame: game over: score 0, final 0, best 0"},
  };
  EXPECT_EQ(run.steps, expected);
  EXPECT_GT(end, slideStart);
  EXPECT_LE(end, slideStart + 48);
}

TEST_F(HostNomvaleEnemiesTest, TheCutLineOfTwoLinersEndsTheRun) {
  const std::string script = dir + "/tap.txt";
  std::ofstream(script) << "1.0 tap 240 100\n";
  const PlayRun run = play(1767225605, script, 5, 150);
  const long end = run.frameOf("D/NomGame: run ended by");
  const long spawned = kTap + 30;
  const std::vector<Step> expected = {
      {0, kPrelude},  // the home screen's
      {kTap, "D/NomGame: play starts with the waves"},
      {kTap, "D/NomGame: wave 1 loads \"l7\": 16.0 s"},
      {spawned, "D/NomGame: wave 1 spawned 4 enemies"},
      {spawned + 51, "D/NomGame: enemy of kind 5 absorbed at (150.0, 237.3)"},
      {end, kCrash},
      {end, kPrelude},
      {end, "D/NomGame: run ended by cut line at (210.0, 160.0), score 0"},
      {end + kPanelDelay, "D/NomGame: game over: score 0, final 0, best 0"},
  };
  EXPECT_EQ(run.steps, expected);
  // The liners come in 53 units above the screen at 160 units a second and
  // slow down within the hero's reach: the line meets it within 2 s.
  EXPECT_GT(end, spawned + 60);
  EXPECT_LT(end, spawned + 120);
}

TEST_F(HostNomvaleEnemiesTest, ThreeWavesSteeredByDragsUntilACutLine) {
  const PlayRun run =
      play(1767225600, std::string(HOST_SCRIPTS_DIR) + "/nomvale_waves.txt", 27, 1500);
  std::vector<std::string> waves;
  for (const Step& s : run.steps)
    if (s.text.find(" loads \"") != std::string::npos ||
        s.text.find(" spawned ") != std::string::npos)
      waves.push_back(s.text);
  const std::vector<std::string> expected = {
      "D/NomGame: wave 1 loads \"l9\": 18.0 s",  "D/NomGame: wave 1 spawned 5 enemies",
      "D/NomGame: wave 2 loads \"l1\": 16.0 s",  "D/NomGame: wave 2 spawned 4 enemies",
      "D/NomGame: wave 3 loads \"l33\": 24.0 s", "D/NomGame: wave 3 spawned 6 enemies"};
  EXPECT_EQ(waves, expected);

  // Wave 1 ends when its 18 s (16 + 2) are up, wave 2 once the field is
  // nearly clear; every death is logged with the kind, and the Boom's
  // blast takes neighbours with it.
  std::set<int> absorbed, died;
  for (const Step& s : run.steps) {
    int kind = 0;
    if (std::sscanf(s.text.c_str(), "D/NomGame: enemy of kind %d", &kind) != 1) continue;
    if (s.text.find(" absorbed at ") != std::string::npos) absorbed.insert(kind);
    if (s.text.find(" died at ") != std::string::npos) died.insert(kind);
  }
  EXPECT_EQ(absorbed, (std::set<int>{1, 4, 5}));
  EXPECT_EQ(died, (std::set<int>{1, 4}));
  EXPECT_EQ(matching(run.lines, " died at ").size(), 8u);

  const long third = run.frameOf("D/NomGame: wave 3 spawned");
  const long end = run.frameOf("D/NomGame: run ended by");
  EXPECT_GT(end, third);
  EXPECT_EQ(run.frameOf(kCrash), end);
  const std::vector<Line> ended = matching(run.lines, "D/NomGame: run ended by cut line at");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_NE(ended[0].text.find(", score 13"), std::string::npos) << ended[0].text;
}

}  // namespace

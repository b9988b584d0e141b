// Scripted host runs of Nomvale's enemies and rocks, past the tutorial: a
// drag parks the hero where the first wave's rock slides in, and the rock
// ends the run; a hero left where it stands is crossed by the cut line of
// the first wave's two liners. The start instant picks the first wave (the
// scene seeds the generator from the clock). Outcomes come from the debug
// lines, the audio log and the screenshots.
#include <gtest/gtest.h>

#include <fstream>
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
    store.open(writable + "/settings.dat");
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
      {end, kCrash},
      {end, kPrelude},
      {end, "D/NomGame: run ended by rock at (465.0, 268.1), score 0"},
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
      {end, kCrash},
      {end, kPrelude},
      {end, "D/NomGame: run ended by cut line at (210.0, 160.0), score 0"},
  };
  EXPECT_EQ(run.steps, expected);
  // The liners come in 53 units above the screen at 160 units a second and
  // slow down within the hero's reach: the line meets it within 2 s.
  EXPECT_GT(end, spawned + 60);
  EXPECT_LT(end, spawned + 120);
}

}  // namespace

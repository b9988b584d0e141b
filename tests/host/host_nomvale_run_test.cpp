// End-to-end host runs of Nomvale past the tutorial. Every wave layout the
// wave order can draw ("l1" to "l34") is replaced by one test layout,
// scripts/nomvale_ring_wave.scene: one enemy of each of the five kinds
// standing still round the hero's start (210, 360), within its reach, no
// rocks, 8 s long. The first run absorbs its way through three such waves
// and is ended by a drag into the left edge wall; its game over stores a new
// best score in "bKey". A second run on the same writable directory is
// ended at once by a drag into an enemy and its game over shows that best.
// Outcomes come from the log, the audio log, the bridge transcript,
// the stored settings and screenshots of both game-over screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "NomWaveLayout.h"
#include "PauseMenu.h"
#include "QFHelper.h"
#include "host_nomvale_root.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Settings.h"

namespace {

using testing_support::fileText;
using testing_support::framedLines;
using testing_support::Line;
using testing_support::matching;

constexpr const char* kCrash = "audio> effect yello_crash.mp3 gain 1.00";
constexpr const char* kPrelude = "audio> music prelude.mp3";
constexpr const char* kReportBest =
    R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{"best":"76"}})";
constexpr const char* kReportNoRecord =
    R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{}})";
// The game-over panel follows the crash once its timer passes 0.6 s.
constexpr long kPanelDelay = 36;
constexpr int kKinds[] = {NomWaveLayout::kKindBasic, NomWaveLayout::kKindSpliter,
                          NomWaveLayout::kKindNinja, NomWaveLayout::kKindBoom,
                          NomWaveLayout::kKindLiner};

long firstFrame(const std::vector<Line>& lines, const std::string& text) {
  for (const Line& l : lines)
    if (l.text == text) return l.frame;
  return -1;
}

// The kinds named by "enemy of kind K <what> at" lines in [from, to).
std::set<int> kindsThat(const std::vector<Line>& lines, const std::string& what, long from,
                        long to) {
  std::set<int> kinds;
  for (const Line& l : lines) {
    int kind = 0;
    if (l.frame < from || l.frame >= to) continue;
    if (std::sscanf(l.text.c_str(), "D/NomGame: enemy of kind %d", &kind) != 1) continue;
    if (l.text.find(" " + what + " at ") != std::string::npos) kinds.insert(kind);
  }
  return kinds;
}

class HostNomvaleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-host-nom-run-");
    writable = dir + "/w";
    ASSERT_TRUE(kite::FileUtils::shared().createDirectory(writable));
    kite::Settings& store = kite::Settings::shared();
    store.open(testing_support::storeFileIn(writable));
    store.setIntegerForKey(QFHelper::kTutWontShowKey, 1);
    store.close();
    std::vector<std::string> waves;
    for (const std::string& name : NomWaveLayout::allFiles())
      if (name[0] == 'l') waves.push_back(name);
    root = testing_support::nomvaleRootWith(
        dir, waves, fileText(std::string(HOST_SCRIPTS_DIR) + "/nomvale_ring_wave.scene"));
  }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> play(const std::string& script, int seconds, long shot) {
    const testing_support::HostRun r = testing_support::runHost(
        "--scene NomGameScene --frame 640x960 --seconds " + std::to_string(seconds) +
        " --start-time 2026-03-01T10:00:00Z --audio-log --log-frames --resources " + root +
        " --writable " + writable + " --input " + HOST_SCRIPTS_DIR + "/" + script +
        " --screenshots " + dir + "/shots --screenshot-at f" + std::to_string(shot));
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> lines = framedLines(r.output);
    const std::vector<Line> shots = matching(lines, "I/host: wrote ");
    EXPECT_EQ(shots.size(), 1u);
    for (const Line& l : shots) {
      kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
      EXPECT_TRUE(image->initWithFile(l.text.substr(l.text.find("wrote ") + 6))) << l.text;
      EXPECT_EQ(image->getWidth(), 640);
      EXPECT_EQ(image->getHeight(), 960);
    }
    return lines;
  }
  int storedBest() const {
    kite::Settings& store = kite::Settings::shared();
    store.open(testing_support::storeFileIn(writable));
    const int best = store.getIntegerForKey(PauseMenu::kBestKey, -1);
    store.reset();
    return best;
  }

  std::string dir, writable, root;
};

TEST_F(HostNomvaleRunTest, ThreeWavesOfEveryKindACrashANewBestShownOnTheNextRun) {
  const std::vector<Line> lines = play("nomvale_run.txt", 16, 900);

  // Each wave absorbs and kills one enemy of every kind (the Spliter's
  // pieces too) before the next loads; waves 1 and 2 last 8 + 2 s.
  // The files the seeded draw picks; every one holds the ring layout.
  const struct {
    const char* file;
    const char* length;
  } waves[] = {{"l5", "10.0"}, {"l9", "10.0"}, {"l29", "8.0"}};
  std::vector<long> spawned;
  for (size_t i = 0; i < 3; ++i) {
    const std::string wave = "D/NomGame: wave " + std::to_string(i + 1);
    const long loads =
        firstFrame(lines, wave + " loads \"" + waves[i].file + "\": " + waves[i].length + " s");
    ASSERT_GT(loads, 0) << wave;
    spawned.push_back(firstFrame(lines, wave + " spawned 5 enemies"));
    EXPECT_EQ(spawned.back(), loads + 30) << wave;  // the layout's 0.5 s delay
  }
  EXPECT_EQ(spawned[0], 91);
  const long end = firstFrame(lines, "D/NomGame: run ended by rock at (6.0, 360.0), score 38");
  ASSERT_GT(end, spawned[2]);
  EXPECT_TRUE(matching(lines, "D/NomGame: wave 4 ").empty());
  const std::set<int> all(std::begin(kKinds), std::end(kKinds));
  for (size_t i = 0; i < spawned.size(); ++i) {
    const long next = i + 1 < spawned.size() ? spawned[i + 1] : end;
    EXPECT_EQ(kindsThat(lines, "absorbed", spawned[i], next), all) << "wave " << i + 1;
    EXPECT_EQ(kindsThat(lines, "died", spawned[i], next), all) << "wave " << i + 1;
  }

  // The crash, then the panel with the run's final score (38 x 2) as a new
  // record, reported to the platform and stored.
  EXPECT_EQ(firstFrame(lines, kCrash), end);
  EXPECT_EQ(matching(lines, kPrelude).back().frame, end);
  EXPECT_EQ(firstFrame(lines, "D/NomGame: game over: score 38, final 76, best 76 (new record)"),
            end + kPanelDelay);
  EXPECT_EQ(firstFrame(lines, kReportBest), end + kPanelDelay);
  EXPECT_NE(
      fileText(writable + "/bridge-transcript.jsonl").find(std::string(kReportBest).substr(8)),
      std::string::npos);
  EXPECT_EQ(storedBest(), 76);

  // The next launch: a drag into the Basic beside the hero ends the run at
  // once; its panel shows the stored best, which stays.
  const std::vector<Line> next = play("nomvale_crash.txt", 4, 200);
  const long crash = firstFrame(next, kCrash);
  ASSERT_GT(crash, 91);
  const std::vector<Line> ended = matching(next, "D/NomGame: run ended by enemy at ");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].frame, crash);
  EXPECT_NE(ended[0].text.find(", score 0"), std::string::npos) << ended[0].text;
  EXPECT_EQ(firstFrame(next, "D/NomGame: game over: score 0, final 0, best 76"),
            crash + kPanelDelay);
  EXPECT_EQ(firstFrame(next, kReportNoRecord), crash + kPanelDelay);
  EXPECT_EQ(storedBest(), 76);
}

}  // namespace

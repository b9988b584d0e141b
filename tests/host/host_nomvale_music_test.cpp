// A scripted host run of Nomvale's play past its first music phase: the
// tap to play starts the first track, the inverted phase begins 2 s before
// the phase change and plays its own music once its overlay has faded in,
// and the next phase's track starts when the overlay has gone (12 s). The
// run must last that long: it plays on a copy of the root whose opening
// waves are one empty untimed layout, so no enemy or rock ends it (the
// music of an ended run's inverted phase goes on by design).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "NomGameScene.h"
#include "NomWaveLayout.h"
#include "QFHelper.h"
#include "host_nomvale_root.h"
#include "kite/FileUtils.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::Line;
using testing_support::stepsOf;

std::string music(const char* file) { return std::string("audio> music ") + file; }

// The opening waves read an untimed layout without enemies or rocks, so
// that no other wave follows.
std::string rootWithoutEnemies(const std::string& dir) {
  return testing_support::nomvaleRootWith(
      dir, NomWaveLayout::openingList(),
      R"({"version":1,"root":{"kind":"node","children":[{"kind":"node","tag":900,)"
      R"("position":[1000,0],"rotation":50}]}})");
}

long frameOf(const std::vector<testing_support::Step>& steps, const std::string& text) {
  for (const auto& s : steps)
    if (s.text == text) return s.frame;
  return -1;
}

TEST(HostNomvaleMusicTest, FirstPhaseChangeWithItsInvertedPhase) {
  const std::string dir = testing_support::makeTempDir("kite-host-nom-music-");
  const std::string writable = dir + "/w";
  ASSERT_TRUE(kite::FileUtils::shared().createDirectory(writable));
  kite::Settings& store = kite::Settings::shared();
  store.open(testing_support::storeFileIn(writable));
  store.setIntegerForKey(QFHelper::kTutWontShowKey, 1);  // past the tutorial
  store.close();

  const testing_support::HostRun r = testing_support::runHost(
      "--scene NomGameScene --frame 640x960 --seconds 52 --start-time 2026-03-01T10:00:00Z "
      "--audio-log --log-frames --resources " +
      rootWithoutEnemies(dir) + " --writable " + writable +
      " --input " HOST_SCRIPTS_DIR "/nomvale_play.txt --screenshots " + dir +
      "/shots --screenshot-at 0.9,2,42");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  const std::vector<testing_support::Step> steps =
      stepsOf(lines, {"audio> music", "D/NomGame: play starts", "D/NomGame: music phase",
                      "D/NomGame: inverted phase", "D/NomGame: run ended"});

  const std::string started = "D/NomGame: inverted phase started in music phase 0";
  const std::string changed = "D/NomGame: music phase 1 (bgm_02.mp3) after 39.2 s";
  const std::string ended = "D/NomGame: inverted phase ended";
  std::vector<std::string> texts;
  for (const auto& s : steps) texts.push_back(s.text);
  const std::vector<std::string> expected = {
      music(NomGameScene::kPreludeMusic),      music(NomGameScene::kBgmTracks[0]),
      "D/NomGame: play starts with the waves", started,
      music(NomGameScene::kInverseMusic),      changed,
      music(NomGameScene::kBgmTracks[1]),      ended};
  ASSERT_EQ(texts, expected) << r.output;

  // Counted from the tap's frame: 37.2 s to the start, 39.2 s to the change,
  // 2 s of fade-in to the inverse music, 12 s in all to the next track.
  const long tap = frameAt(1.0);
  EXPECT_EQ(frameOf(steps, music(NomGameScene::kBgmTracks[0])), tap);
  const long start = frameOf(steps, started);
  EXPECT_NEAR(start, tap + 37.2 * 60, 1.5);
  EXPECT_NEAR(frameOf(steps, changed), tap + 39.2 * 60, 1.5);
  EXPECT_NEAR(frameOf(steps, music(NomGameScene::kInverseMusic)), start + 2 * 60, 1.5);
  EXPECT_NEAR(frameOf(steps, music(NomGameScene::kBgmTracks[1])), start + 12 * 60, 1.5);
  EXPECT_EQ(frameOf(steps, ended), frameOf(steps, music(NomGameScene::kBgmTracks[1])));
  EXPECT_EQ(testing_support::matching(lines, "I/host: wrote " + dir + "/shots/").size(), 3u);
  testing_support::removeTree(dir);
}

}  // namespace

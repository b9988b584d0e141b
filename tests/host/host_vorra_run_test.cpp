// The real host running Vorra on the vorra root: the title scene's play
// button into the play scene, taps that steer the bird through four rows of
// hammers, a hit on the fifth, the fall to the floor brought near, the crash
// and the shared game-over panel with a new best, then replay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "PauseMenu.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

const std::string kScript = std::string(HOST_SCRIPTS_DIR) + "/vorra_run.txt";

// The steering taps of the script after the first one.
int laterTaps() {
  std::ifstream in(kScript);
  int taps = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(" tap 240 100") != std::string::npos) ++taps;
  return taps - 1;
}

// "x, y" of a line "... at (x, y), ...".
bool pointOf(const std::string& text, float& x, float& y) {
  const size_t at = text.find(" at (");
  return at != std::string::npos && std::sscanf(text.c_str() + at, " at (%f, %f)", &x, &y) == 2;
}

TEST(HostVorraRunTest, TheTitleLeadsIntoAFlightThroughFourRowsAHitAFallAndThePanel) {
  const std::string dir = testing_support::makeTempDir("kite-vorra-run-");
  ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  const HostRun r =
      runHost("--scene VorraOpenScene --resources " + std::string(KITE_DEMO_RESOURCES) +
              "-vorra --frame 640x1136 --start-time 2026-03-01T08:00:00Z "
              "--audio-log --log-frames --writable " +
              dir + "/w --input " + kScript + " --seconds 17.5 --screenshots " + dir +
              "/shots --screenshot-at f400,f950");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  // The play button (down at 0.5 s, up a frame later) fades into play.
  const std::vector<Line> play = matching(lines, "D/VorraOpen: play");
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].frame, testing_support::frameAt(0.5) + 1);
  const std::vector<Line> first = matching(lines, "D/VorraGame: first tap: to the right");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(matching(lines, "audio> effect bladeloop.mp3").size(), 1u);

  // Four rows passed in order, one point each.
  const std::vector<Line> passed = matching(lines, "D/VorraGame: passed the row at y ");
  const std::vector<std::string> expected = {"D/VorraGame: passed the row at y 576, score 1",
                                             "D/VorraGame: passed the row at y 776, score 2",
                                             "D/VorraGame: passed the row at y 976, score 3",
                                             "D/VorraGame: passed the row at y 1176, score 4"};
  ASSERT_EQ(passed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(passed[i].text, expected[i]);

  // One hit at the fifth row; the floor is brought to one view height
  // (852) below the bird, so the crash lies on its top edge (floor 60 high).
  const std::vector<Line> hit = matching(lines, "D/VorraGame: hit at ");
  const std::vector<Line> crash = matching(lines, "D/VorraGame: crash at ");
  ASSERT_EQ(hit.size(), 1u);
  ASSERT_EQ(crash.size(), 1u);
  EXPECT_NE(hit[0].text.find("score 4"), std::string::npos);
  float hx = 0, hy = 0, cx = 0, cy = 0;
  ASSERT_TRUE(pointOf(hit[0].text, hx, hy));
  ASSERT_TRUE(pointOf(crash[0].text, cx, cy));
  EXPECT_GT(hy, 1376 - 80);
  EXPECT_LT(hy, 1376 + 18);
  EXPECT_FLOAT_EQ(cx, hx);
  EXPECT_NEAR(cy, hy - 852 + 30, 0.05);
  EXPECT_GT(crash[0].frame, hit[0].frame);
  EXPECT_EQ(matching(lines, "audio> effect hit.mp3").size(), 1u);
  EXPECT_EQ(matching(lines, "audio> effect crash.mp3").size(), 1u);
  EXPECT_EQ(static_cast<int>(matching(lines, "audio> effect jump.mp3").size()), laterTaps());

  // The panel 0.4 s after the crash, with the new best.
  const std::vector<Line> over =
      matching(lines, "D/VorraGame: game over: score 4, best 4 (new best)");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].frame, crash[0].frame + 24);
  const std::vector<Line> ads =
      matching(lines, "bridge> {\"calling_method_name\":\"showFullScreenAds\"");
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0].frame, over[0].frame + 60);

  // Replay starts a new play scene.
  const std::vector<Line> replay = matching(lines, "D/VorraGame: replay");
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].frame, 1001);
  EXPECT_EQ(matching(lines, "D/VorraGame: background ").size(), 2u);

  std::vector<std::string> sent;
  std::ifstream in(dir + "/w/bridge-transcript.jsonl");
  for (std::string line; std::getline(in, line);) sent.push_back(line);
  EXPECT_EQ(
      sent,
      (std::vector<std::string>{
          R"({"calling_method_name":"showBanner"})", R"({"calling_method_name":"hideBanner"})",
          R"({"calling_method_name":"hideBanner"})", R"({"calling_method_name":"showBanner"})",
          R"({"calling_method_name":"reportScore","calling_method_params":{"best":"4"}})",
          R"({"calling_method_name":"showFullScreenAds"})",
          R"({"calling_method_name":"hideBanner"})"}));
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00400.png").good());
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00950.png").good());

  kite::Settings& s = kite::Settings::shared();
  s.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_EQ(s.getIntegerForKey(PauseMenu::kBestKey, 0), 4);
  s.reset();
  testing_support::removeTree(dir);
}

}  // namespace

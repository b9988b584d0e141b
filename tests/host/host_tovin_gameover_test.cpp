// The real host running Tovin on the tovin root: a run that ends on its
// first circle, the shared game-over panel with the stored best (no new
// best: the advertisement message without a best, the best left as it was)
// and the replay button starting a new scene.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

TEST(HostTovinGameOverTest, ThePanelShowsTheStoredBestAndReplayStartsAgain) {
  const std::string dir = testing_support::makeTempDir("kite-tovin-over-");
  ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  kite::Settings& s = kite::Settings::shared();
  s.open(testing_support::storeFileIn(dir + "/w"));
  s.setIntegerForKey("bKey", 12);
  s.close();
  const HostRun r = runHost(
      "--scene CircleGame --resources " + std::string(KITE_DEMO_RESOURCES) +
      "-tovin --frame 640x960 --start-time 2026-03-01T08:00:00Z --audio-log --log-frames "
      "--writable " +
      dir + "/w --input " + HOST_SCRIPTS_DIR + "/tovin_gameover.txt --seconds 11 --screenshots " +
      dir + "/shots --screenshot-at 9.9");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  const std::vector<Line> died = matching(lines, "D/CircleGame: dies by");
  ASSERT_EQ(died.size(), 1u);
  const std::vector<Line> over = matching(lines, "D/CircleGame: game over: score 0, best 12");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].frame, died[0].frame + 30);
  EXPECT_TRUE(matching(lines, "(new best)").empty());
  // The game-over music, once, with the panel (the new scene loops it).
  std::vector<std::string> musicThen;
  for (const Line& l : matching(lines, "audio> music "))
    if (l.frame == over[0].frame) musicThen.push_back(l.text);
  EXPECT_EQ(musicThen, std::vector<std::string>{"audio> music home_and_gameover.mp3"});

  std::vector<std::string> sent;
  std::ifstream in(dir + "/w/bridge-transcript.jsonl");
  for (std::string line; std::getline(in, line);) sent.push_back(line);
  EXPECT_EQ(sent, std::vector<std::string>{
                      R"({"calling_method_name":"showFullScreenAds","calling_method_params":{}})"});

  const std::vector<Line> replay = matching(lines, "D/CircleGame: replay");
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].frame, testing_support::frameAt(10.0) + 1);
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00594.png").good());

  s.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_EQ(s.getIntegerForKey("bKey", 0), 12);
  s.reset();
  testing_support::removeTree(dir);
}

}  // namespace

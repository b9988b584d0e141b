// The real host running Quibbly on the quibbly root, on a portrait phone:
// the home screen on Android (hidden leaderboard and carrot buttons, no
// online parameters, the first start's carrots, share, rate and play) and
// on another target (the carrot window: a return from rating within 16 s,
// one after it, a share, the used options, the close and play); and the
// play scene's carrot shop, opened by the save-me without carrots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "QuibMain.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

constexpr const char* kShareWord =
    "Let's play Quibbly. FREE DOWNLOAD: "
    "https://play.google.com/store/apps/details?id=com.quillfen.quibbly";

std::vector<std::string> transcript(const std::string& dir) {
  std::vector<std::string> sent;
  std::ifstream in(dir + "/bridge-transcript.jsonl");
  for (std::string line; std::getline(in, line);) sent.push_back(line);
  return sent;
}

std::string hostArgs(const std::string& dir, int os, const std::string& script,
                     const std::string& extra) {
  return "--scene QuibMain --resources " + std::string(KITE_DEMO_RESOURCES) +
         "-quibbly --frame 640x1136 --os " + std::to_string(os) +
         " --start-time 2026-03-01T08:00:00Z --audio-log --log-frames --writable " + dir +
         "/w --input " + HOST_SCRIPTS_DIR + "/" + script + " --screenshots " + dir + "/shots " +
         extra;
}

TEST(HostQuibblyHomeTest, OnAndroidTheHomeScreenSharesRatesAndStartsPlay) {
  const std::string dir = testing_support::makeTempDir("kite-quib-home-");
  ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  const HostRun r =
      runHost(hostArgs(dir, 3, "quibbly_home_android.txt", "--seconds 7 --screenshot-at 2.5"));
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  const std::vector<Line> first = matching(lines, "D/QuibMain: first start: 3 carrots");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].frame, 0);
  // The tap on the play button ends, and replaces the scene, one frame in.
  const std::vector<Line> play = matching(lines, "D/QuibMain: play");
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].frame, frameAt(6.0) + 1);
  EXPECT_TRUE(matching(lines, "D/QuibMain: carrot window").empty());
  // The hidden buttons took no tap: share and rate only, no parameters.
  EXPECT_EQ(transcript(dir + "/w"),
            (std::vector<std::string>{
                R"({"calling_method_name":"popShare","calling_method_params":{"word":")" +
                    std::string(kShareWord) + R"("}})",
                R"({"calling_method_name":"popRate"})"}));
  // The button click of each tap that reached a button.
  EXPECT_EQ(matching(lines, "audio> effect button.mp3").size(), 3u);
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00150.png").good());

  kite::Settings& s = kite::Settings::shared();
  s.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_EQ(s.getIntegerForKey(QuibMain::kHeartKey, -1), 3);
  EXPECT_EQ(s.getIntegerForKey(QuibMain::kFirstEnterKey, -1), 1);
  s.reset();
  testing_support::removeTree(dir);
}

TEST(HostQuibblyHomeTest, OffAndroidTheCarrotWindowRewardsRatingAndSharingOnce) {
  const std::string dir = testing_support::makeTempDir("kite-quib-carrots-");
  ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  const HostRun r =
      runHost(hostArgs(dir, 4, "quibbly_home_carrots.txt",
                       "--seconds 33 --screenshot-at 3,30.5 --bridge-replies " +
                           std::string(HOST_SCRIPTS_DIR) + "/quibbly_home_carrots.replies"));
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  const std::vector<Line> params =
      matching(lines, "D/QuibMain: online parameters: 1, shop options offered");
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(matching(lines, "D/QuibMain: carrot window").size(), 2u);
  // Back 6 s after the first tap: nothing. Back 21 s after it (13 s after
  // the second): one grant.
  std::vector<std::string> carrots;
  for (const Line& l : matching(lines, "D/QuibCarrots: ")) carrots.push_back(l.text);
  EXPECT_EQ(carrots,
            (std::vector<std::string>{"D/QuibCarrots: back from rating after 6 s: no carrots",
                                      "D/QuibCarrots: back from rating after 13 s: no carrots",
                                      "D/QuibCarrots: back from rating after 21 s",
                                      "D/QuibCarrots: 2 carrots for \"rated\": 5 carrots",
                                      "D/QuibCarrots: shared",
                                      "D/QuibCarrots: 2 carrots for \"shared\": 7 carrots"}));
  const std::vector<Line> rated = matching(lines, "for \"rated\"");
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0].frame, frameAt(24.5));
  const std::vector<Line> play = matching(lines, "D/QuibMain: play");
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].frame, frameAt(32.0) + 1);

  // The used options took no tap: two ratings and one share in all.
  std::vector<std::string> sent = transcript(dir + "/w");
  ASSERT_GE(sent.size(), 4u);
  sent.resize(4);
  EXPECT_EQ(
      sent,
      (std::vector<std::string>{
          R"({"calling_method_name":"getOnlineParams"})", R"({"calling_method_name":"popRate"})",
          R"({"calling_method_name":"popRate"})",
          R"({"calling_method_name":"popShare","calling_method_params":{"successCallBack":"shareDoneCallBack","word":")" +
              std::string(kShareWord) + R"("}})"}));
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-01830.png").good());

  // The counters are scrambled off Android: a new run on the same store
  // reads them back.
  const HostRun again =
      runHost("--scene QuibMain --resources " + std::string(KITE_DEMO_RESOURCES) +
              "-quibbly --frame 640x1136 --os 4 --writable " + dir + "/w --frames 2");
  ASSERT_EQ(again.exitCode(), 0) << again.output;
  EXPECT_NE(again.output.find("D/QuibMain: home screen: 7 carrots"), std::string::npos);
  EXPECT_EQ(again.output.find("first start"), std::string::npos);
  testing_support::removeTree(dir);
}

TEST(HostQuibblyHomeTest, WithoutCarrotsTheSaveMeOpensTheShopWhoseShareEarnsTheSave) {
  const std::string dir = testing_support::makeTempDir("kite-quib-shop-");
  ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  std::string args = hostArgs(dir, 4, "quibbly_shop.txt",
                              "--seconds 14 --screenshot-at 9.2 --bridge-replies " +
                                  std::string(HOST_SCRIPTS_DIR) + "/quibbly_shop.replies");
  const std::string scene = "--scene QuibMain";
  args.replace(args.find(scene), scene.size(), "--scene QuibGame");
  const HostRun r = runHost(args);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  const std::vector<Line> shop = matching(lines, "D/QuibPopShop: carrot shop, options offered");
  ASSERT_EQ(shop.size(), 1u);
  const std::vector<Line> shared =
      matching(lines, "D/QuibCarrots: 2 carrots for \"shared\": 2 carrots");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_GT(shared[0].frame, frameAt(9.5));
  // The close hands back to the play scene 0.7 s after the close tap: the
  // save-me alert again, now with the two carrots, one of which is spent.
  const std::vector<Line> again = matching(lines, "D/QuibGame: save me? 2 carrots");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].frame, frameAt(10.5) + 1 + 42);
  EXPECT_EQ(matching(lines, "D/QuibGame: saved: 1 carrots left").size(), 1u);
  // The shop's share went out with the home screen's text.
  std::vector<std::string> shares;
  for (const std::string& m : transcript(dir + "/w"))
    if (m.find("popShare") != std::string::npos) shares.push_back(m);
  EXPECT_EQ(
      shares,
      std::vector<std::string>{
          R"({"calling_method_name":"popShare","calling_method_params":{"successCallBack":"shareDoneCallBack","word":")" +
          std::string(kShareWord) + R"("}})"});
  EXPECT_TRUE(std::ifstream(dir + "/shots/frame-00552.png").good());
  testing_support::removeTree(dir);
}

}  // namespace

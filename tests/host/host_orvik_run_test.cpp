// The real host running Orvik on its own root with the real headless
// renderer on an upright 640x1136 frame: the dot steered along the path by
// the pad while the pieces scroll and the score rises, then onto white: the
// run ends on the 6th white frame and the best is stored once; the test
// button's message and its reply. On the default 960x640 frame the dot
// stands above the visible top, its samples clamp to the top bar's rows and
// never read white. Outcomes from the log, the bridge transcript,
// settings.dat and screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "OrvikMain.h"
#include "ScreenPixels.h"
#include "kite/Image.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

class HostOrvikRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-orvik-");
    ASSERT_EQ(::mkdir((dir + "/w").c_str(), 0755), 0);
  }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> run(const std::string& frame, double seconds, const std::string& shotAt) {
    const std::string scripts = HOST_SCRIPTS_DIR;
    const std::string args = "--scene OrvikMain --resources " + std::string(KITE_DEMO_RESOURCES) +
                             "-orvik --frame " + frame +
                             " --start-time 2026-03-01T08:00:00Z --log-frames --writable " + dir +
                             "/w --input " + scripts + "/orvik_steer.txt --bridge-replies " +
                             scripts + "/orvik_steer.replies --seconds " + std::to_string(seconds) +
                             " --screenshots " + dir + "/shots --screenshot-at " + shotAt;
    const HostRun r = runHost(args);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }
  void storeBest(int best) const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    s.setIntegerForKey(OrvikMain::kBestKey, best);
    s.close();
  }
  int storedBest() const {
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(dir + "/w"));
    const int best = s.getIntegerForKey(OrvikMain::kBestKey, -1);
    s.close();
    return best;
  }
  std::vector<std::string> transcript() const {
    std::vector<std::string> out;
    std::ifstream in(dir + "/w/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The pixel at a design point of the screenshot of a frame.
  kite::Color4B shotPixel(long frame, float x, float y) const {
    kite::Image image;
    char name[32];
    std::snprintf(name, sizeof name, "/shots/frame-%05ld.png", frame);
    EXPECT_TRUE(image.initWithFile(dir + name)) << name;
    return image.getWidth() > 0 ? testing_support::pixelAt(image, x, y) : kite::Color4B();
  }
  static int numberAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
  }

  std::string dir;
};

TEST_F(HostOrvikRunTest, SteeredAlongThePathThenOntoWhiteTheRunEndsAndTheBestIsStoredOnce) {
  storeBest(10);
  const std::vector<Line> lines = run("640x1136", 6.5, "2.5,5.0");

  const std::vector<Line> started = matching(lines, "D/OrvikMain: started at x 240.0");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].frame, frameAt(0.5));
  // The first piece and the stack topped up, one a frame, then one each
  // time a piece drops out below the view.
  const std::vector<Line> pieces = matching(lines, "D/OrvikMain: path piece ");
  ASSERT_GE(pieces.size(), 8u);
  EXPECT_NE(pieces[0].text.find("\"other/path0.png\" at y 310.0"), std::string::npos);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(pieces[i].frame, pieces[0].frame + long(i) - 1);
  for (size_t i = 5; i < pieces.size(); ++i) EXPECT_GT(pieces[i].frame, frameAt(0.5));

  // Steering along the path never reads white; the move onto white at 3.0 s
  // ends the run on its 6th white frame, the move at 4.5 s turns the dot
  // red again without a second end.
  const std::vector<Line> off = matching(lines, "D/OrvikMain: off the path for 6 frames");
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0].frame, frameAt(3.0) + 5);
  EXPECT_NE(off[0].text.find("at x 60.0"), std::string::npos);
  EXPECT_EQ(off[1].frame, frameAt(4.5) + 5);
  const std::vector<Line> over = matching(lines, "D/OrvikMain: run over: ");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].frame, off[0].frame);
  // Tenths of a second from the first touch to the end.
  const int score = numberAfter(over[0].text, "score ");
  EXPECT_NEAR(score, (off[0].frame - frameAt(0.5)) / 6.0, 1.0);
  EXPECT_NE(over[0].text.find("best " + std::to_string(score) + " (stored)"), std::string::npos);
  EXPECT_EQ(storedBest(), score);

  // The test button: "hey", one "popWindow" and its reply reached the layer.
  EXPECT_EQ(matching(lines, "hey").size(), 1u);
  EXPECT_EQ(transcript(), std::vector<std::string>{"{\"calling_method_name\":\"popWindow\"}"});
  EXPECT_TRUE(matching(lines, "dropped").empty());

  // At 2.5 s the green dot rides the path over a dark piece, white beside it;
  // at 5.0 s it is tinted red over white (points off its pale highlight).
  using testing_support::describe;
  using testing_support::near;
  const kite::Color4B riding = shotPixel(150, 245, 355);
  EXPECT_TRUE(near(riding, 47, 208, 90, 40)) << describe(riding);
  EXPECT_TRUE(near(shotPixel(150, 100, 500), 255, 255, 255, 4));
  const kite::Color4B red = shotPixel(300, 435, 355);
  EXPECT_GT(red.r, 2 * red.g) << describe(red);
  EXPECT_TRUE(near(shotPixel(300, 400, 360), 255, 255, 255, 4));
}

TEST_F(HostOrvikRunTest, ABestAboveTheScoreIsKept) {
  storeBest(1000);
  const std::vector<Line> lines = run("640x1136", 4, "4");
  const std::vector<Line> over = matching(lines, "D/OrvikMain: run over: ");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_NE(over[0].text.find("best 1000"), std::string::npos);
  EXPECT_EQ(over[0].text.find("(stored)"), std::string::npos);
  EXPECT_EQ(storedBest(), 1000);
}

TEST_F(HostOrvikRunTest, OnTheDefaultFrameTheSamplesNeverReachWhite) {
  const std::vector<Line> lines = run("960x640", 6.5, "5.0");
  EXPECT_EQ(matching(lines, "D/OrvikMain: started at x 240.0").size(), 1u);
  EXPECT_TRUE(matching(lines, "D/OrvikMain: off the path").empty());
  EXPECT_TRUE(matching(lines, "D/OrvikMain: run over").empty());
  EXPECT_EQ(storedBest(), -1);
}

}  // namespace

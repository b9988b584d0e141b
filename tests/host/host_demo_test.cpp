// The main job as scripts/run-demo plays it headless: the demo's own input
// script and its own screenshot times (the "# screenshot-at:" line of
// scripts/demo-input.txt), on the demo resources and a fresh writable
// directory, at a small frame (240 x 160, half a pixel a unit) to keep it
// short. Each screenshot the demo writes is a real picture, not one flat
// colour, with a known element of its screen where that screen puts it: the
// studio picture, the title's black bars, logo and second image, the
// opening story's moon and dream sky, the play scene's shape buttons and the
// complete page's stars.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "ScreenPixels.h"
#include "kite/Image.h"

namespace {

using testing_support::describe;
using testing_support::near;
using testing_support::pixelAt;

const std::string kDemoInput = std::string(HOST_SCRIPTS_DIR) + "/../../../scripts/demo-input.txt";

std::string screenshotTimes() {
  std::ifstream in(kDemoInput);
  const std::string marker = "# screenshot-at:";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(marker, 0) == 0) {
      const size_t start = line.find_first_not_of(' ', marker.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  return "";
}

// What a screenshot of the demo must show, by its time in the script.
struct Expectation {
  const char* time;
  const char* screen;
  std::function<void(const kite::Image&)> check;
};

void expectColour(const kite::Image& image, float x, float y, int r, int g, int b,
                  const char* what) {
  const kite::Color4B c = pixelAt(image, x, y);
  EXPECT_TRUE(near(c, r, g, b)) << what << " at (" << x << ", " << y << ") is " << describe(c);
}

const std::vector<Expectation>& expectations() {
  static const std::vector<Expectation> table = {
      {"1", "studio logo",
       [](const kite::Image& image) {
         expectColour(image, 2, 318, 255, 255, 255, "the white ground");
         expectColour(image, 240, 160, 0x2b, 0x5f, 0xb8, "the studio picture");
       }},
      {"9.6", "title after its intro",
       [](const kite::Image& image) {
         expectColour(image, 240, 300, 0, 0, 0, "the top black bar");
         expectColour(image, 10, 10, 0, 0, 0, "the bottom black bar");
         expectColour(image, 240, 160, 0xf4, 0xe2, 0xb0, "the title logo");
         expectColour(image, 240, 30, 0xf8, 0xf4, 0xe8, "the second image");
       }},
      {"12", "opening story, first part",
       [](const kite::Image& image) {
         // The moon of "wisp_begin", rising at (110, 40..80) of the story
         // node, which sits at the centre scaled by 320 / 271.
         expectColour(image, 370, 220, 0xf2, 0xef, 0xd8, "the moon");
         const kite::Color4B sky = pixelAt(image, 240, 300);
         EXPECT_GT(sky.b, sky.r + 30) << "the night sky is " << describe(sky);
       }},
      {"25", "opening story, second part",
       [](const kite::Image& image) {
         // The dream sky of "wisp_begin_01" over the first part.
         const kite::Color4B sky = pixelAt(image, 240, 300);
         EXPECT_GT(sky.b, sky.g + 30) << "the dream sky is " << describe(sky);
         EXPECT_GT(sky.r, sky.g + 10) << "the dream sky is " << describe(sky);
         const kite::Color4B moon = pixelAt(image, 370, 240);
         EXPECT_FALSE(near(moon, 0xf2, 0xef, 0xd8)) << "the moon still shows";
       }},
      {"42.5", "the first level",
       [](const kite::Image& image) {
         // The star button, bottom right, where the script taps it.
         const kite::Color4B star = pixelAt(image, 438, 42);
         EXPECT_GT(star.r, star.b + 60) << "the star button is " << describe(star);
         EXPECT_GT(star.g, star.b + 40) << "the star button is " << describe(star);
       }},
      {"44.4", "the first level in play",
       [](const kite::Image& image) {
         const kite::Color4B star = pixelAt(image, 438, 42);
         EXPECT_GT(star.r, star.b + 60) << "the star button is " << describe(star);
       }},
      {"53.5", "the complete page",
       [](const kite::Image& image) {
         // The middle of the three time stars at (135 + 50 i, 145).
         const kite::Color4B star = pixelAt(image, 185, 145);
         EXPECT_TRUE(near(star, 0xff, 0xd2, 0x3a, 40)) << "the star is " << describe(star);
       }},
  };
  return table;
}

TEST(HostDemoTest, EveryScreenshotOfTheDemoShowsItsScreen) {
  const std::string times = screenshotTimes();
  ASSERT_FALSE(times.empty()) << kDemoInput << " has no \"# screenshot-at:\" line";
  std::vector<long> frames;
  ASSERT_TRUE(parseFrameList(times, frames)) << times;
  // Every time of the demo is checked here, and nothing else.
  std::map<long, const Expectation*> byFrame;
  for (const Expectation& e : expectations()) {
    std::vector<long> one;
    ASSERT_TRUE(parseFrameList(e.time, one));
    byFrame[one.front()] = &e;
  }
  std::vector<long> checked;
  for (const auto& entry : byFrame) checked.push_back(entry.first);
  ASSERT_EQ(frames, checked) << "the demo's screenshot times changed: " << times;

  const std::string dir = testing_support::makeTempDir("kite-demo-");
  const testing_support::HostRun run = testing_support::runHost(
      "--resources " + std::string(KITE_DEMO_RESOURCES) + " --writable " + dir + "/w --input " +
      kDemoInput + " --seconds 54 --frame 240x160 --quiet --screenshots " + dir +
      "/shots --screenshot-at " + times);
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  for (const long frame : frames) {
    const Expectation& e = *byFrame[frame];
    SCOPED_TRACE(std::string(e.time) + " s: " + e.screen);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05ld.png", frame);
    kite::Image image;
    ASSERT_TRUE(image.initWithFile(dir + "/shots/" + name));
    EXPECT_FALSE(testing_support::isFlat(image));
    e.check(image);
  }
  testing_support::removeTree(dir);
}

}  // namespace

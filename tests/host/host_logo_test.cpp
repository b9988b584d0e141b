// The host's main job on the demo resources: the start-up logo scene shows
// the studio picture on white, then hands over to the title scene in frame
// 140 (2.3 s after the scene started in frame 1), without a fade.
#include <gtest/gtest.h>

#include <string>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

struct Shot {
  const char* file;
  kite::Color4B corner;
  kite::Color4B centre;
};

TEST(HostLogo, ShowsTheStudioPictureOnWhiteThenHandsOverToTheTitle) {
  const std::string dir = testing_support::makeTempDir("kite-logo-");
  const testing_support::HostRun run = testing_support::runHost(
      "--seconds 2.5 --frame 960x640 --resources " + std::string(KITE_DEMO_RESOURCES) +
      " --writable " + dir + "/w --screenshots " + dir + "/shots --screenshot-at 1.0,f139,f140");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const kite::Color4B white(255, 255, 255, 255);
  const kite::Color4B black(0, 0, 0, 255);
  const kite::Color4B blue(0x2b, 0x5f, 0xb8, 255);  // the studio picture's ground
  const Shot shots[] = {
      {"frame-00060.png", white, blue},
      {"frame-00139.png", white, blue},  // the last frame of the logo
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    kite::Image image;
    ASSERT_TRUE(image.initWithFile(dir + "/shots/" + s.file)) << run.output;
    EXPECT_EQ(image.getPixel(4, 4), s.corner);
    EXPECT_EQ(image.getPixel(480, 320), s.centre);
  }
  // The next frame is the title, with no fade between: its top black bar in
  // the corner and, the title logo not faded in yet, its forest at the centre.
  kite::Image title;
  ASSERT_TRUE(title.initWithFile(dir + "/shots/frame-00140.png")) << run.output;
  EXPECT_EQ(title.getPixel(4, 4), black);
  const kite::Color4B centre = title.getPixel(480, 320);
  EXPECT_NE(centre, white);
  EXPECT_NE(centre, blue);
  EXPECT_NE(centre, black);
  EXPECT_GT(centre.g, centre.r);  // green
  testing_support::removeTree(dir);
}

}  // namespace

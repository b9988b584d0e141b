// Headless host runs that write screenshots of chosen frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "Harness.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

// The exit code; the output goes to `output` when given.
int runHost(const std::string& args, std::string* output = nullptr) {
  testing_support::HostRun r = testing_support::runHost(args);
  if (output) *output = r.output;
  return r.exitCode();
}

TEST(HostScreenshots, TimesNameFramesByNumberOrBySeconds) {
  struct Case {
    const char* text;
    std::vector<long> frames;
  };
  // Frame k completes at k / 60 s; seconds pick the first frame done by then.
  const Case cases[] = {
      {"f5", {5}}, {"0.5", {30}},         {"1", {60}},        {"0.51", {31}},
      {"0", {1}},  {"f9,0.1,f9", {6, 9}}, {"2,f1", {1, 120}},
  };
  for (const Case& c : cases) {
    std::vector<long> frames;
    EXPECT_TRUE(parseFrameList(c.text, frames)) << c.text;
    EXPECT_EQ(frames, c.frames) << c.text;
  }
  for (const char* bad : {"", "f0", "x", "1,", "-1", "f"}) {
    std::vector<long> frames;
    EXPECT_FALSE(parseFrameList(bad, frames)) << bad;
  }
}

TEST(HostScreenshots, WritesTheChosenFramesAsPng) {
  const std::string dir = testing_support::makeTempDir("kite-shots-");
  std::string out;
  ASSERT_EQ(runHost("--frames 40 --frame 320x200 --writable " + dir + "/w --resources " + dir +
                        " --screenshots " + dir + "/shots --screenshot-at f3,0.5",
                    &out),
            0)
      << out;
  for (const char* name : {"frame-00003.png", "frame-00030.png"}) {
    kite::Image image;
    EXPECT_TRUE(image.initWithFile(dir + "/shots/" + name)) << name << "\n" << out;
    EXPECT_EQ(image.getWidth(), 320);
    EXPECT_EQ(image.getHeight(), 200);
  }
  // Without times, the last frame is written.
  ASSERT_EQ(runHost("--frames 7 --frame 64x64 --writable " + dir + "/w --resources " + dir +
                    " --screenshots " + dir + "/last"),
            0);
  kite::Image last;
  EXPECT_TRUE(last.initWithFile(dir + "/last/frame-00007.png"));
  // Times without a directory are refused.
  EXPECT_EQ(runHost("--frames 1 --screenshot-at f1 --writable " + dir + "/w", &out), 2);
  EXPECT_NE(out.find("--screenshot-at needs --screenshots"), std::string::npos) << out;
  testing_support::removeTree(dir);
}

}  // namespace

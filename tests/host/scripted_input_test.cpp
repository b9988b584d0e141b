// The input script's bounds: times, touch ids and coordinates out of range,
// or followed by stray bytes, make a bad script that names its line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "ScriptedInput.h"

namespace {

using namespace std::string_literals;

// Frame N starts at (N-1)/60 s, so 0.5 s is exactly the start of frame 31. For 999999.98 s the
// product with 60 is 59999998.8, which rounds up to 59999999 and, counted from one, gives frame
// 60000000, the last one allowed.
TEST(ScriptedInputTest, TimesAtTheBoundsAreAccepted) {
  const std::vector<std::pair<std::string, long>> cases = {
      {"f1", 1},
      {"f60000000", kMaxScriptFrame},
      {"0", 1},
      {"0.5", 31},
      // The first frame starting at or after the time: frame N starts at (N-1)/60 s.
      {"999999.98", kMaxScriptFrame},
  };
  for (const auto& c : cases) {
    long frame = 0;
    EXPECT_TRUE(parseScriptTime(c.first, frame)) << c.first;
    EXPECT_EQ(frame, c.second) << c.first;
  }
}

TEST(ScriptedInputTest, OutOfRangeOrTrailingBytesAreABadLine) {
  // The s suffix matters for the entries with a zero byte: it keeps the bytes after it in the
  // string, while a plain literal would be cut there and leave "10", a good time.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"f99999999999999999999 tap 1 1", "bad time"},
      {"f60000001 tap 1 1", "bad time"},
      {"f0 quit", "bad time"},
      {"f-3 quit", "bad time"},
      {"f+3 quit", "bad time"},
      {"1000000 quit", "bad time"},
      {"1e300 quit", "bad time"},
      {"-0.5 quit", "bad time"},
      {"nan quit", "bad time"},
      {"10\0garbage tap 1 1"s, "bad time"},
      {"f10\0garbage quit"s, "bad time"},
      {"1 tap 1e39 1", "bad coordinates"},
      {"1 tap 1 -1e39", "bad coordinates"},
      {"1 tap inf 1", "bad coordinates"},
      {"1 tap 1 nan", "bad coordinates"},
      {"1 tap 240\0x 1"s, "bad coordinates"},
      {"1 down 1001 1 1", "bad touch id"},
      {"1 down 99999999999999999999 1 1", "bad touch id"},
      {"1 down 1\0 1 1"s, "bad touch id"},
  };
  for (const auto& c : cases) {
    const std::string text = "# header\n" + c.first + "\n";
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(parseScript(text, "s.txt", events, error)) << c.first;
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(error.rfind("s.txt:2: " + c.second, 0), 0u) << c.first << " -> " << error;
  }
}

TEST(ScriptedInputTest, TapAtTheLastFrameLiftsOneFrameLater) {
  std::vector<ScriptEvent> events;
  std::string error;
  // 3.4e38 still fits a float, whose largest value is about 3.403e38; the 1e39 refused above does
  // not.
  ASSERT_TRUE(parseScript("f60000000 tap 3.4e38 -3.4e38\n", "s.txt", events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frame, kMaxScriptFrame);
  // The limit holds for the time written in the script, not for the lift made from a tap, which
  // may lie one frame past it.
  EXPECT_EQ(events[1].frame, kMaxScriptFrame + 1);
  EXPECT_FLOAT_EQ(events[0].x, 3.4e38f);
}

TEST(ScriptedInputTest, HostRefusesASaturatingFrameWithExitTwo) {
  const std::string dir = testing_support::makeTempDir("kite-host-script-");
  // The first line is good and the second is not: one bad line is enough to refuse the whole
  // script.
  std::ofstream(dir + "/s.txt") << "f10 tap 1 1\nf99999999999999999999 tap 1 1\n";
  const testing_support::HostRun r =
      testing_support::runHost("--frames 5 --input " + dir + "/s.txt --writable " + dir + "/w");
  EXPECT_EQ(r.exitCode(), 2) << r.output;
  EXPECT_NE(r.output.find("s.txt:2: bad time"), std::string::npos) << r.output;
  testing_support::removeTree(dir);
}

}  // namespace

// The real host playing the hazard course, the demo level "hazards", entered
// with --level: a crashing stone on its third block, a ground spike riding on
// its fourth, a block that launches a flying stone at the heroine's height,
// and a falling stone resting over one of the two ways on. One scripted run
// dies by each, and every sound, death line and the revive offer is checked
// in the frame the play gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;
using testing_support::Step;

std::vector<Step> steps(const std::vector<Line>& lines) {
  return testing_support::stepsOf(
      lines, {"audio> ", "bridge> ", "D/EWGame: ", "die from ", "hero die", "EWGame: show"});
}

constexpr const char* kLevelEntry = "hazards";
constexpr const char* kStar = "audio> effect 2.mp3 gain 2.00";
constexpr const char* kMoon = "audio> effect 1.mp3 gain 2.00";
constexpr const char* kPuff = "audio> effect disappear.mp3 gain 1.00";
constexpr const char* kCrash = "audio> effect crash.mp3 gain 0.20";
constexpr const char* kSpikeOut = "audio> effect stab_out.mp3 gain 0.40";
constexpr long kAfterDeath = 24;  // 0.4 s from the death to the revive offer
// The preload lists of the forest, the temple and the lake; the scripts are
// written for the lake's, one picture every 5 frames.
constexpr int kPreloadCounts[] = {14, 12, 7};
constexpr int kScriptPreload = 7;

// The entries of the demo level list.
std::vector<std::string> demoLevels() {
  std::ifstream in(std::string(KITE_DEMO_RESOURCES) + "/publish/lv.plist");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> entries;
  const std::string s = text.str();
  for (size_t at = s.find("<string>"); at != std::string::npos; at = s.find("<string>", at)) {
    at += 8;
    entries.push_back(s.substr(at, s.find("</string>", at) - at));
  }
  return entries;
}

// A script of tests/host/scripts with every "fNNN" time moved by shift.
std::string shiftedScript(const std::string& name, long shift) {
  std::ifstream in(std::string(HOST_SCRIPTS_DIR) + "/" + name);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('f', 0) == 0) {
      const size_t space = line.find(' ');
      line =
          "f" + std::to_string(std::stol(line.substr(1, space - 1)) + shift) + line.substr(space);
    }
    out += line + "\n";
  }
  return out;
}

class HostEmberwayHazardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-ewhazards-");
    const std::vector<std::string> levels = demoLevels();
    const auto at = std::find(levels.begin(), levels.end(), kLevelEntry);
    ASSERT_NE(at, levels.end()) << "lv.plist lists no \"" << kLevelEntry << "\"";
    level = static_cast<int>(at - levels.begin());
    const int third = std::max(1, static_cast<int>(levels.size()) / 3);
    const int preload = kPreloadCounts[std::min(level / third, 2)];
    shift = 5L * (preload - kScriptPreload);
    // The loading overlay is the first scene (frame 1); the play scene
    // enters in the frame after its last picture; the level title shows for
    // 1.8 s before the file is read.
    enters = 1 + 5L * preload + 1;
    read = enters + 108;
    hazardsStart = read + 60;
  }
  void TearDown() override { testing_support::removeTree(dir); }

  // Runs a script for frames after the level file is read, with one
  // screenshot at the frame shotAt.
  std::vector<Line> play(const std::string& script, long frames, long shotAt) {
    const std::string input = dir + "/" + script;
    std::ofstream(input) << shiftedScript(script, shift);
    const HostRun r = runHost(
        "--level " + std::to_string(level) +
        " --start-time 2026-03-01T08:00:00Z --utc-offset 0 --audio-log --log-frames --resources " +
        std::string(KITE_DEMO_RESOURCES) + " --writable " + dir + "/w --input " + input +
        " --frames " + std::to_string(read + frames) + " --screenshots " + dir +
        "/shots --screenshot-at f" + std::to_string(shotAt));
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> lines = framedLines(r.output);
    const std::vector<Line> shots = matching(lines, "I/host: wrote ");
    EXPECT_EQ(shots.size(), 1u);
    for (const Line& l : shots) {
      kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
      EXPECT_TRUE(image->initWithFile(l.text.substr(l.text.find("wrote ") + 6))) << l.text;
    }
    return lines;
  }

  // The revive offer of the demo configuration, on the hazard level.
  std::string relife() const {
    return "EWGame: show revive offer (level " + std::to_string(level + 1) + ")";
  }

  // A frame of the scripts, as shipped, in this run.
  long scripted(long frame) const { return frame + shift; }

  // The play scene's entry, the level read, the heroine shown on the start
  // block 0.8 s later; then every tap of the scripts, which share their
  // first taps: star, moon, star, moon, star, moon, moon.
  std::vector<Step> entryAndTaps(int taps) const {
    std::vector<Step> s = {
        {enters,
         R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{"attempts":"1"}})"},
        {enters, "audio> music bgm_01.mp3 loop"},
        {enters,
         R"(bridge> {"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":")" +
             std::to_string(level + 1) + R"("}})"},
        {read, "D/EWGame: level file \"level_hazards\" read: 10 active blocks"},
        {read + 48, kPuff},
    };
    const long frames[] = {230, 250, 280, 300, 320, 355, 380};
    const char* sounds[] = {kStar, kMoon, kStar, kMoon, kStar, kMoon, kMoon};
    for (int i = 0; i < taps; ++i) s.push_back({scripted(frames[i]), sounds[i]});
    return s;
  }

  // The hazards' sounds up to frame last: the crashing stone's impact 0.2 s
  // into each 1.7 s cycle, the spike's coming out 0.1 s into each 2.2 s
  // cycle that starts by spikeUntil (a spike switched off starts no new
  // cycle); both start 1 s after the read.
  void addHazardSounds(std::vector<Step>& s, long last, long spikeUntil) const {
    for (long f = hazardsStart + 12; f <= last; f += 102) s.push_back({f, kCrash});
    for (long start = hazardsStart; start + 6 <= last; start += 132) {
      if (start > spikeUntil) break;
      s.push_back({start + 6, kSpikeOut});
    }
  }

  // The death lines of one frame.
  static void addDeath(std::vector<Step>& s, long frame, const std::string& cause, bool first) {
    s.push_back({frame, "die from " + cause});
    s.push_back({frame, "hero die"});
    if (first) s.push_back({frame, kPuff});
  }

  // Ordered by frame, each frame's lines kept in the order given.
  static std::vector<Step> byFrame(std::vector<Step> s) {
    std::stable_sort(s.begin(), s.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return s;
  }

  std::string dir;
  int level = -1;
  long shift = 0;
  long enters = 0;
  long read = 0;
  long hazardsStart = 0;
};

// She waits under the crashing stone: its second slam comes within 15 units
// of her in the tenth frame of its 0.2 s fall. The stone stays active, so
// while it rests on her place (0.3 s) and until the fourth frame of its rise
// the line and the call repeat every frame; she dies only once.
TEST_F(HostEmberwayHazardsTest, CrashingStoneSlamsOntoHer) {
  const long died = hazardsStart + 102 + 10;
  const long last = died + kAfterDeath + 5;
  const std::vector<Line> lines = play("emberway_hazard_crash.txt", last - read, died + 1);
  std::vector<Step> expected = entryAndTaps(2);
  addHazardSounds(expected, last, last);
  for (long f = died; f <= died + 24; ++f) addDeath(expected, f, "crashing stone", f == died);
  expected.push_back({died + kAfterDeath, relife()});
  expected = byFrame(expected);
  // Within a frame the actions (the impact's sound, the revive offer's
  // call) come before the per-frame steps (the kill test).
  for (long f : {hazardsStart + 102 + 12, died + kAfterDeath}) {
    auto first =
        std::find_if(expected.begin(), expected.end(), [f](const Step& s) { return s.frame == f; });
    auto action = std::find_if(first, expected.end(), [this, f](const Step& s) {
      return s.frame == f && (s.text == kCrash || s.text == relife());
    });
    std::rotate(first, action, action + 1);
  }
  EXPECT_EQ(steps(lines), expected);
}

// Past the stone while it hovers, onto the spike's block while it is down:
// the spike's second rise brings its centre within 12 units of her test
// point in its second frame.
TEST_F(HostEmberwayHazardsTest, GroundSpikeRisesUnderHer) {
  const long died = hazardsStart + 132 + 2;
  const long last = died + kAfterDeath + 5;
  const std::vector<Line> lines = play("emberway_hazard_spike.txt", last - read, died + 1);
  std::vector<Step> expected = entryAndTaps(3);
  addHazardSounds(expected, last, last);
  addDeath(expected, died, "stab", true);
  expected.push_back({died + kAfterDeath, relife()});
  EXPECT_EQ(steps(lines), byFrame(expected));
}

// The landing on the launching block (0.2 s after the tap) sends a stone in
// from world x 580 at her height; its tip enters her body box 56 frames
// later, 280 units on at 300 units a second. Leaving the spike's block
// switched the spike off: its running cycle ends and it sounds no more.
TEST_F(HostEmberwayHazardsTest, FlyingStoneHitsHer) {
  const long landed = scripted(300) + 12;
  const long died = landed + 56;
  const long last = died + kAfterDeath + 5;
  const std::vector<Line> lines = play("emberway_hazard_fly.txt", last - read, landed + 6);
  std::vector<Step> expected = entryAndTaps(4);
  addHazardSounds(expected, last, scripted(300));
  // The darkness took the first block she visited, 2 s after her first jump.
  expected.push_back({scripted(230) + 120, "D/EWGame: block collapses at (-120.0, 0.0)"});
  addDeath(expected, died, "fly stab", true);
  expected.push_back({died + kAfterDeath, relife()});
  EXPECT_EQ(steps(lines), byFrame(expected));
}

// Up over the flying stone's path, then the moon where the level block
// ahead lies under a resting falling stone: the long 0.4 s jump enters the
// 40 x 40 square around the stone 16 frames in.
TEST_F(HostEmberwayHazardsTest, RestingFallingStoneKillsOnTheWrongWay) {
  const long died = scripted(380) + 16;
  const long last = died + kAfterDeath + 5;
  const std::vector<Line> lines = play("emberway_hazard_fall.txt", last - read, died - 4);
  std::vector<Step> expected = entryAndTaps(7);
  addHazardSounds(expected, last, scripted(300));
  expected.push_back({scripted(230) + 120, "D/EWGame: block collapses at (-120.0, 0.0)"});
  addDeath(expected, died, "fall stone", true);
  expected.push_back({died + kAfterDeath, relife()});
  EXPECT_EQ(steps(lines), byFrame(expected));
}

}  // namespace

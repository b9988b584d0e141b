// The real host playing the seventh Emberway level, entered with --level 6
// in French: the start block's triggers show the hint of a signpost, closed
// by its back button once it has popped in, and then a story dialog of two
// lines, read through by taps on its panel, after which the translated
// tutorial word slides in; the fourth block's trigger shows a word of the
// level file, read while the darkness takes the first blocks behind her.
// Checked step by step from
// the log and the audio log, in the frame the play gives each step, and
// from the bridge transcript, with screenshots on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Image.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::framesToRunOut;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;
using testing_support::Step;

// Sounds, bridge messages, the play's lines and the dialog lines.
std::vector<Step> steps(const std::vector<Line>& lines) {
  return testing_support::stepsOf(lines, {"audio> ", "bridge> ", "D/EWGame: ", "D/EWDialogs: ",
                                          "die from ", "touch dialog", "EWGame: show"});
}

std::string word(const std::string& text) { return "D/EWDialogs: tutorial word: \"" + text + "\""; }

constexpr const char* kStar = "audio> effect 2.mp3 gain 2.00";
constexpr const char* kMoon = "audio> effect 1.mp3 gain 2.00";
constexpr const char* kTouch = "touch dialog";
// The word after a dialog, in French.
constexpr const char* kAfterDialog = "Touchez la forme du prochain pas pour la guider.";

// The seventh level, its art set's preload lists (forest, temple, lake)
// and the list the script's times are written for.
constexpr int kLevel = 6;
constexpr int kPreloadCounts[] = {14, 12, 7};
constexpr int kScriptPreload = 7;

// The pictures the loading overlay preloads for a level of the demo list:
// the first third of the list is the forest, the second the temple, the
// rest the lake.
int preloadCount(int level) {
  const int third = std::max(1, testing_support::demoLevelCount() / 3);
  return kPreloadCounts[std::min(level / third, 2)];
}

// A script of tests/host/scripts with every time in seconds turned into its
// frame, moved by shift.
std::string scriptInFrames(const std::string& name, long shift) {
  std::ifstream in(std::string(HOST_SCRIPTS_DIR) + "/" + name);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') {
      const size_t space = line.find(' ');
      line = "f" + std::to_string(frameAt(std::stod(line.substr(0, space))) + shift) +
             line.substr(space);
    }
    out += line + "\n";
  }
  return out;
}

class HostEmberwayDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-ewdialogs-"); }
  void TearDown() override { testing_support::removeTree(dir); }
  std::string dir;
};

TEST_F(HostEmberwayDialogsTest, HintDialogAndWordsOnTheSeventhLevel) {
  // The loading overlay is the first scene and preloads the pictures of
  // the level's art set, one every 5 frames; the script is written for the
  // lake's 7 and moves with the set that index 6 falls in on the demo list.
  const int preload = preloadCount(kLevel);
  const long shift = 5L * (preload - kScriptPreload);
  const std::string script = dir + "/script.txt";
  std::ofstream(script) << scriptInFrames("emberway_story_dialog.txt", shift);
  // A time of the script as written, in the frame it falls in on this list.
  const auto at = [shift](double seconds) { return frameAt(seconds) + shift; };
  const HostRun r =
      runHost("--level " + std::to_string(kLevel) +
              " --language fr --start-time 2026-03-01T08:00:00Z --utc-offset 0 --audio-log "
              "--log-frames --resources " +
              std::string(KITE_DEMO_RESOURCES) + " --writable " + dir + "/w --input " + script +
              " --frames " + std::to_string(at(15.5)) + " --screenshots " + dir +
              "/shots --screenshot-at 5.5,7.6,9.7,11.5,14.2");
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);

  // The title shows 1.8 s, the heroine comes 0.8 s after the file is read.
  const long enters = 1 + preload * 5 + 1;
  const long read = enters + 108;
  const long shown = read + 48;
  // She is inside the start block's triggers as soon as she shows: the
  // hint comes 0.3 s later, the dialog 4 s later.
  const long hint = shown + 18;
  const long dialog = shown + 240;
  // Taps: down in the frame of the script time, up in the next; the back
  // button and the panel act on the release.
  const long early = at(5.0);  // the back button is still popping in
  const long back = at(6.0) + 1;
  ASSERT_LT(early, hint + 144);
  ASSERT_GT(back, hint + 144);
  const long secondLine = at(8.6);
  const long lastTap = at(10.4);
  ASSERT_GT(secondLine, dialog + 60);       // the marker shows 1.0 s after a first line
  ASSERT_GT(lastTap, secondLine + 1 + 96);  // and 1.6 s after a later one
  const long taps[] = {at(12.0), at(12.6), at(13.2), at(14.4)};
  // A correct tap clears the word: it slides out and the empty text is set
  // 0.33 s later.
  const long clear = 21;
  // The fourth block's trigger sees her as she comes down onto it, three
  // frames before the landing of the long jump; its word comes 0.33 s
  // after the event.
  const long fourthWord = taps[2] + 24 - 3 + 1 + 20;
  const long firstCollapse = taps[0] + framesToRunOut(2.0f) - 1;
  const long secondCollapse = firstCollapse + framesToRunOut(1.0f);

  const std::vector<Step> expected = {
      {enters,
       R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{"attempts":"1"}})"},
      {enters, "audio> music bgm_01.mp3 loop"},
      {enters,
       R"(bridge> {"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":"7"}})"},
      {read, "D/EWGame: level file \"level_7\" read: 6 active blocks"},
      {shown, "audio> effect disappear.mp3 gain 1.00"},
      {hint, "D/EWDialogs: hint of the node tagged 501"},
      {back, "D/EWDialogs: hint closed"},
      {dialog, "D/EWDialogs: dialog line 0: \"The lights went out one by one.\""},
      {secondLine, kTouch},
      {secondLine + 1, "D/EWDialogs: dialog line 1: \"Follow them before the dark comes.\""},
      {lastTap, kTouch},
      {lastTap + 1 + 61, word(kAfterDialog)},
      {taps[0], kStar},
      {taps[0] + clear, word("")},
      {taps[1], kMoon},
      {taps[1] + clear, word("")},
      {taps[2], kStar},
      {taps[2] + clear, word("")},
      {fourthWord, word("Follow the sign to the last light.")},
      {firstCollapse, "D/EWGame: block collapses at (-60.0, 0.0)"},
      {taps[3], kMoon},
      {taps[3] + clear, word("")},
      {secondCollapse, "D/EWGame: block collapses at (0.0, 10.0)"},
  };
  EXPECT_EQ(steps(lines), expected);

  // The dialogs and hints send nothing over the bridge.
  std::ifstream transcript(dir + "/w/bridge-transcript.jsonl");
  std::vector<std::string> messages;
  for (std::string line; std::getline(transcript, line);) messages.push_back(line);
  EXPECT_EQ(
      messages,
      (std::vector<std::string>{
          R"({"calling_method_name":"reportScore","calling_method_params":{"attempts":"1"}})",
          R"({"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":"7"}})"}));

  const std::vector<Line> shots = matching(lines, "I/host: wrote ");
  ASSERT_EQ(shots.size(), 5u);
  for (const Line& l : shots) {
    const std::string path = l.text.substr(l.text.find("wrote ") + 6);
    kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
    ASSERT_TRUE(image->initWithFile(path)) << path;
    EXPECT_EQ(image->getWidth(), 960) << path;
    EXPECT_EQ(image->getHeight(), 640) << path;
  }
}

}  // namespace

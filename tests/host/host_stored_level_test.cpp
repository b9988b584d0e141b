// The title's tap with a stored "currentLevel": a level of the list is
// entered at once; one below 0 or past the list reads as 0, so the tap plays
// the opening story, which then enters the first level.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/FileUtils.h"
#include "kite/Settings.h"
// The stored key's one definition; host_tests do not link the studio.
#include "QFHelper.h"

namespace {

using testing_support::framedLines;
using testing_support::Line;
using testing_support::matching;

// The title takes taps from 9.4 s on; the opening story lasts 28 s.
constexpr long kTapFrame = 601;  // "10 tap" starts in frame 601
constexpr long kStoryFrames = 28 * 60;

TEST(HostStoredLevelTest, TheTitlePlaysOnlyAStoredLevelOfTheList) {
  struct Case {
    const char* stored;
    const char* levelFile;  // read when the play starts
    const char* sub;        // the analytics event's 1-based level
    const char* played;     // the level index played
    bool story;
  };
  // One past the demo level list reads as the first level too.
  const std::string pastTheList = std::to_string(testing_support::demoLevelCount());
  const Case cases[] = {
      {"2147483647", "level_1", "1", "0", true},
      {"-1", "level_1", "1", "0", true},
      {pastTheList.c_str(), "level_1", "1", "0", true},
      {"3", "level_4", "4", "3", false},
  };
  const std::string dir = testing_support::makeTempDir("kite-host-level-");
  std::ofstream(dir + "/tap.txt") << "10 tap 240 160\n";
  for (const Case& c : cases) {
    const std::string writable = dir + "/w" + c.stored;
    const std::string settingsPath = testing_support::storeFileIn(writable);
    kite::Settings& store = kite::Settings::shared();
    ASSERT_TRUE(kite::FileUtils::shared().createDirectory(writable));
    store.open(settingsPath);
    store.setIntegerForKey(QFHelper::kCurrentLevelKey, std::stoi(c.stored));
    store.close();
    const testing_support::HostRun r = testing_support::runHost(
        "--frames 2500 --frame 240x160 --start-time 1767225600 --log-frames --resources " +
        std::string(KITE_DEMO_RESOURCES) + " --writable " + writable + " --input " + dir +
        "/tap.txt");
    ASSERT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> lines = framedLines(r.output);

    const std::vector<Line> read =
        matching(lines, std::string("level file \"") + c.levelFile + "\" read");
    ASSERT_EQ(read.size(), 1u) << c.stored << "\n" << r.output;
    const std::vector<Line> event = matching(lines, "\"event\":\"playLevel\"");
    ASSERT_EQ(event.size(), 1u) << c.stored << "\n" << r.output;
    EXPECT_NE(event[0].text.find(std::string("\"sub\":\"") + c.sub + "\""), std::string::npos)
        << c.stored << ": " << event[0].text;
    if (c.story) {
      EXPECT_GE(event[0].frame, kTapFrame + kStoryFrames) << c.stored;
    } else {
      EXPECT_LT(event[0].frame, kTapFrame + kStoryFrames) << c.stored;
    }
    // The attempt is counted for the level played, never for the stored one.
    const std::string stored = "\n" + testing_support::dumpSettings(writable);
    EXPECT_NE(stored.find(std::string("\nint attempt_lv_") + c.played + " 1\n"), std::string::npos)
        << c.stored << "\n"
        << stored;
    if (c.story) {
      EXPECT_EQ(stored.find(std::string("attempt_lv_") + c.stored + " 1\n"), std::string::npos)
          << c.stored;
    }
  }
  testing_support::removeTree(dir);
}

}  // namespace

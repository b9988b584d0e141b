// The real host playing the end of an Emberway attempt, each run entered
// with --level on a resource root of the demo resources with a two-level
// list and thresholds of its own: a level passed to its complete page with
// one, two and three stars (Next and Home from the page), the revive offer
// accepted and refused, the settings page and the share of a failed
// attempt, and the goal of the last level. Outcomes come from the log, the
// audio log, the bridge transcript and the stored settings.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

// Frames from the goal landing to the complete page: 1.5 s, the 0.4 s dim
// and the jar's 4 s.
constexpr long kGoalToPage = 354;

// What the next process would read of the stored settings.
struct Stored {
  int latest = -1;
  int rate0 = -1;
  int rate1 = -1;
  int best0 = -1;
  int currentLevel = -1;
  int attempts1 = -1;
  std::string lastPos0 = "absent";
  bool musicStored = true;
  bool soundStored = true;
};

Stored readStored(const std::string& path) {
  kite::Settings& s = kite::Settings::shared();
  s.open(path);
  Stored out;
  // Counters never written read 0.
  out.latest = s.getIntegerForKey("latestLevelIndex", 0);
  out.rate0 = s.getIntegerForKey("lv_rate:0", 0);
  out.rate1 = s.getIntegerForKey("lv_rate:1", 0);
  out.best0 = s.getIntegerForKey("lv_pc_count:0", -1);
  out.currentLevel = s.getIntegerForKey("currentLevel", -1);
  out.attempts1 = s.getIntegerForKey("attempt_lv_1", -1);
  out.lastPos0 = s.getStringForKey("lv_lastpos:0", "absent");
  out.musicStored = s.hasKey("musicOn");
  out.soundStored = s.hasKey("soundOn");
  s.reset();
  return out;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string plist(const std::vector<std::string>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  for (const std::string& e : entries) xml += "  <string>" + e + "</string>\n";
  return xml + "</array>\n</plist>\n";
}

long firstFrame(const std::vector<Line>& lines, const std::string& part) {
  const std::vector<Line> found = matching(lines, part);
  return found.empty() ? -1 : found.front().frame;
}

// A run of the first level to its complete page: five taps, the last at
// lastTap; then Next, Home or nothing on the page.
struct PassRun {
  const char* script;
  double seconds;
  double lastTap;
  int stars;
  const char* then;  // "next", "home" or ""
  double thenAt;
};

class HostEmberwayCompleteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::makeTempDir("kite-ewcomplete-");
    makeRoot();
  }
  void TearDown() override { testing_support::removeTree(dir); }

  // The demo resources by links, but for a level list of the first two
  // demo levels and first-level thresholds of 3.5 s and 4.6 s.
  void makeRoot() {
    const std::string demo = KITE_DEMO_RESOURCES;
    root = dir + "/res";
    ::mkdir(root.c_str(), 0700);
    ::mkdir((root + "/publish").c_str(), 0700);
    ASSERT_EQ(::symlink((demo + "/config.json").c_str(), (root + "/config.json").c_str()), 0);
    ASSERT_EQ(::symlink((demo + "/misc_res").c_str(), (root + "/misc_res").c_str()), 0);
    DIR* publish = ::opendir((demo + "/publish").c_str());
    ASSERT_TRUE(publish);
    while (dirent* entry = ::readdir(publish)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "lv.plist" || name == "times.plist") continue;
      ASSERT_EQ(::symlink((demo + "/publish/" + name).c_str(), (root + "/publish/" + name).c_str()),
                0);
    }
    ::closedir(publish);
    writeFile(root + "/publish/lv.plist", plist({"1", "2"}));
    writeFile(root + "/publish/times.plist", plist({"0,0", "3.5,4.6", "8,14"}));
  }

  std::vector<Line> play(const std::string& script, int level, double seconds,
                         const std::string& shotsAt, const std::string& replies = "") {
    std::string args =
        "--level " + std::to_string(level) +
        " --frame 480x320 --start-time 2026-03-01T08:00:00Z --utc-offset 0 --audio-log "
        "--log-frames --resources " +
        root + " --writable " + dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script +
        " --seconds " + std::to_string(seconds) + " --screenshots " + dir +
        "/shots --screenshot-at " + shotsAt;
    if (!replies.empty())
      args += std::string(" --bridge-replies ") + HOST_SCRIPTS_DIR + "/" + replies;
    const HostRun r = runHost(args);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> lines = framedLines(r.output);
    // Each screenshot asked for was written.
    const size_t shots = 1 + static_cast<size_t>(std::count(shotsAt.begin(), shotsAt.end(), ','));
    EXPECT_EQ(matching(lines, "I/host: wrote ").size(), shots);
    return lines;
  }
  Stored stored() const { return readStored(testing_support::storeFileIn(dir + "/w")); }
  std::vector<std::string> transcript() const {
    std::vector<std::string> out;
    std::ifstream in(dir + "/w/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  size_t sent(const std::string& json) const {
    size_t n = 0;
    for (const std::string& line : transcript())
      if (line == json) ++n;
    return n;
  }

  void expectPass(const PassRun& run);

  std::string dir;
  std::string root;
};

const char* const kFirstPass =
    R"({"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"0","pass":"1"}})";
const char* const kBestLevel1 =
    R"({"calling_method_name":"reportScore","calling_method_params":{"bestLevel":"1"}})";

void HostEmberwayCompleteTest::expectPass(const PassRun& run) {
  const std::vector<Line> lines = play(run.script, 0, run.seconds, "f700,f870");
  // The last jump is a long one (0.4 s) onto the goal.
  const long goal = frameAt(run.lastTap) + 24;
  EXPECT_EQ(firstFrame(lines, "audio> effect reach_end.mp3"), goal);
  EXPECT_EQ(firstFrame(lines, "show game com delay"), goal);
  EXPECT_EQ(firstFrame(lines, "audio> music transit.mp3"), goal);
  const long page = goal + kGoalToPage;
  EXPECT_EQ(firstFrame(lines, std::string("bridge> ") + kBestLevel1), page);
  EXPECT_EQ(firstFrame(lines, R"("event":"bestLevel","sub":"1")"), page);
  EXPECT_EQ(firstFrame(lines, std::string("bridge> ") + kFirstPass), page);
  EXPECT_EQ(matching(lines, "show game com").size(), 2u);  // with "delay"
  EXPECT_EQ(sent(kFirstPass), 1u);
  EXPECT_EQ(sent(kBestLevel1), 1u);

  const Stored s = stored();
  EXPECT_EQ(s.rate0, run.stars);
  EXPECT_EQ(s.latest, 1);
  EXPECT_EQ(s.currentLevel, 1);
  const std::string playLevel2 = R"("event":"playLevel","sub":"2")";
  const std::string ad = R"(bridge> {"calling_method_name":"ShowFullScreenAd"})";
  const long tap = frameAt(run.thenAt) + 1;  // buttons act on release
  const long entered = firstFrame(lines, playLevel2);
  if (std::string(run.then) == "next") {
    // A new play scene for the second level, counted as an attempt.
    EXPECT_GE(entered, tap);
    EXPECT_LT(entered, tap + 30);
    EXPECT_EQ(firstFrame(lines, ad), -1);
    EXPECT_EQ(s.attempts1, 1);
  } else if (std::string(run.then) == "home") {
    // The second level opens on its home page: the ad, no attempt counted.
    EXPECT_GE(entered, tap);
    EXPECT_LT(entered, tap + 30);
    EXPECT_EQ(firstFrame(lines, ad), entered);
    EXPECT_EQ(s.attempts1, 0);  // the launch reset it
  } else {
    EXPECT_EQ(entered, -1);
  }
}

TEST_F(HostEmberwayCompleteTest, FastPassRatesThreeStarsAndNextStartsTheNextLevel) {
  expectPass({"emberway_complete_fast.txt", 14.6, 6.9, 3, "next", 14.0});
}

TEST_F(HostEmberwayCompleteTest, MediumPassRatesTwoStarsAndHomeOpensTheNextLevelOnItsHomePage) {
  expectPass({"emberway_complete_medium.txt", 16.1, 8.1, 2, "home", 15.5});
}

TEST_F(HostEmberwayCompleteTest, SlowPassRatesOneStar) {
  expectPass({"emberway_complete_slow.txt", 16.0, 9.3, 1, "", 0});
}

TEST_F(HostEmberwayCompleteTest, AcceptedReviveStandsHerOnHerBlockWithTheDarknessStopped) {
  const std::vector<Line> lines =
      play("emberway_revive_yes.txt", 0, 16.5, "8.6,10,16", "emberway_revive_yes.replies");
  const long died = firstFrame(lines, "die from drop");
  ASSERT_GT(died, 0);
  const long offer = firstFrame(lines, "EWGame: show revive offer (level 1)");
  EXPECT_EQ(offer, died + 24);
  const long ok = frameAt(8.5) + 1;  // on release
  EXPECT_EQ(firstFrame(lines, R"(bridge> {"calling_method_name":"showVideoAd"})"), ok);
  EXPECT_GT(firstFrame(lines, "bridge< "), ok);
  // Back on her block: no collapse, no death until her next jump, and the
  // first collapse after it comes 2 s later, as at the start.
  const long moon = frameAt(12.5);
  EXPECT_EQ(firstFrame(lines, "audio> effect 1.mp3 gain 2.00"), moon);
  const std::vector<Line> collapses = matching(lines, "D/EWGame: block collapses");
  ASSERT_EQ(collapses.size(), 2u);
  EXPECT_LT(collapses[0].frame, died);
  EXPECT_NEAR(collapses[1].frame, moon + 120, 1);
  // Her block falls again and this time no offer follows: the failed page.
  const std::vector<Line> deaths = matching(lines, "hero die");
  ASSERT_EQ(deaths.size(), 2u);
  EXPECT_GT(deaths[1].frame, collapses[1].frame);
  EXPECT_EQ(matching(lines, "EWGame: show revive offer").size(), 1u);
  EXPECT_EQ(firstFrame(lines, "show game com"), deaths[1].frame + 24);
  EXPECT_EQ(
      sent(
          R"({"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"0","pass":"0"}})"),
      1u);
}

TEST_F(HostEmberwayCompleteTest, RefusedReviveShowsTheFailedPageWithTheRecordAndShares) {
  const std::vector<Line> lines = play("emberway_revive_no.txt", 0, 8.5, "6.2,7.2,8.4");
  const long died = firstFrame(lines, "die from tap wrong");
  EXPECT_EQ(died, frameAt(5.3));
  EXPECT_EQ(firstFrame(lines, "EWGame: show revive offer (level 1)"), died + 24);
  // The touch outside cancels; the page follows the offer's exit.
  const long page = firstFrame(lines, "show game com");
  EXPECT_GT(page, frameAt(6.5));
  EXPECT_LT(page, frameAt(6.5) + 20);
  EXPECT_EQ(
      firstFrame(
          lines,
          R"(bridge> {"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"0","pass":"0"}})"),
      page);
  EXPECT_EQ(matching(lines, R"("calling_method_name":"showVideoAd")").size(), 0u);
  // One correct jump of the five after the start block: 20 %, a new record.
  const Stored s = stored();
  EXPECT_EQ(s.best0, 20);
  EXPECT_EQ(s.rate0, 0);
  EXPECT_EQ(s.latest, 0);
  EXPECT_NE(s.lastPos0, "absent");
  EXPECT_NE(s.lastPos0, "");
  const std::vector<std::string> all = transcript();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(
      all.back(),
      R"({"calling_method_name":"share","calling_method_params":{"text":"I complete 20% in LEVEL 1 of #Emberway https://play.google.com/store/apps/details?id=com.quillfen.emberway"}})");
}

TEST_F(HostEmberwayCompleteTest, SettingsPageSwitchesMusicAndSoundForTheRun) {
  const std::vector<Line> lines = play("emberway_settings.txt", 0, 8, "5.8,8");
  EXPECT_EQ(firstFrame(lines, R"(bridge> {"calling_method_name":"ShowFullScreenAd"})"),
            frameAt(4.5) + 1);
  const std::vector<Line> changes = matching(lines, "EWGame: settings: ");
  ASSERT_EQ(changes.size(), 4u);
  const char* const texts[] = {
      "music volume 0.00, effect volume 1.50", "music volume 0.10, effect volume 1.50",
      "music volume 0.10, effect volume 0.00", "music volume 0.10, effect volume 1.50"};
  const double at[] = {6.0, 6.5, 7.0, 7.5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[i].text, std::string("EWGame: settings: ") + texts[i]);
    EXPECT_EQ(changes[i].frame, frameAt(at[i]) + 1);  // on release
  }
  const Stored s = stored();
  EXPECT_FALSE(s.musicStored);
  EXPECT_FALSE(s.soundStored);
}

TEST_F(HostEmberwayCompleteTest, LastLevelGoalShowsTheFinalLineAndStartsOverNextTime) {
  const std::vector<Line> lines = play("emberway_level2_ordered.txt", 1, 15, "9,14.9");
  const long goal = firstFrame(lines, "show game com delay");
  ASSERT_GT(goal, 0);
  EXPECT_EQ(
      firstFrame(
          lines,
          R"(bridge> {"calling_method_name":"reportScore","calling_method_params":{"bestLevel":"2"}})"),
      goal + kGoalToPage);
  // No complete page after the last level.
  EXPECT_EQ(matching(lines, "show game com").size(), 1u);
  EXPECT_EQ(matching(lines, "showFullScreenAds").size(), 0u);
  const Stored s = stored();
  EXPECT_EQ(s.currentLevel, 0);
  EXPECT_EQ(s.latest, 2);
  EXPECT_GE(s.rate1, 1);
}

}  // namespace

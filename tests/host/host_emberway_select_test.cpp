// The real host opening the Emberway level select from the play layer's
// home page, with stored records prepared before the run: the first page
// with its stars, progress and locks and the one lock that bursts, paging
// to the second and third pages and back, a locked button that takes no
// tap, the select closed and opened again without a burst, and the sixth
// level entered from its button. Outcomes come from the log, the audio log,
// the stored settings and screenshots. A second run wins a generated demo
// level, the first level's shape-swapped variant, with the other button at
// each step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWLevelSelect.h"
#include "Harness.h"
#include "HostProcess.h"
#include "QFHelper.h"
#include "kite/Image.h"
#include "kite/Settings.h"

namespace {

using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;
using testing_support::Step;

std::string keyOf(const char* format, int level) {
  char key[48];
  std::snprintf(key, sizeof key, format, level);
  return key;
}

constexpr const char* kClick = "audio> effect button.mp3";
const std::string kPage = "D/EWLevelSelect: page index ";
const std::string kUnlock = "D/EWLevelSelect: unlock animation of level ";

// A screenshot of a 480 x 320 frame: one design unit a pixel, y up.
struct Shot {
  kite::Image image;
  bool load(const std::string& path) { return image.initWithFile(path); }
  const unsigned char* at(int x, int y) const {
    const int row = image.getHeight() - 1 - y;
    return image.getData() + (static_cast<size_t>(row) * image.getWidth() + x) * 4;
  }
  // The lock's gold body, the star's yellow, the knob's pale yellow.
  bool gold(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] > 200 && p[1] > 160 && p[1] < 215 && p[2] < 110;
  }
  bool yellow(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] > 230 && p[1] > 200 && p[2] < 140;
  }
  bool pale(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] > 235 && p[1] > 225 && p[2] > 150 && p[2] < 215;
  }
  // The arrows of the page buttons.
  bool white(int x, int y) const {
    const unsigned char* p = at(x, y);
    return p[0] > 230 && p[1] > 230 && p[2] > 230;
  }
};

// The centre of the button of slot (0 to 17) on a 480 x 320 view.
int slotX(int slot) { return 90 + (slot % 6) * 60; }
int slotY(int slot) { return 215 - (slot / 6) * 50; }

class HostEmberwaySelectTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-ewselect-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::string settingsPath() const { return testing_support::storeFileIn(dir + "/w"); }

  // Records of an earlier player: levels 1 to 5 passed (3, 2, 1 and no
  // stars, then 1 star), 40 % into the sixth, whose lock has not burst yet.
  void prepareRecords() const {
    ::mkdir((dir + "/w").c_str(), 0700);
    kite::Settings& s = kite::Settings::shared();
    s.open(settingsPath());
    s.setIntegerForKey(EWGame::kKeyLatestLevel, 5);
    const int rates[] = {3, 2, 1, 0, 1};
    for (int n = 0; n < 5; ++n) {
      s.setIntegerForKey(keyOf(EWGame::kKeyLevelRate, n), rates[n]);
      s.setIntegerForKey(keyOf(EWLevelSelect::kKeyLevelUnlock, n), 1);
    }
    s.setIntegerForKey(keyOf(EWGame::kKeyLevelBest, 5), 40);
    s.flush();
    s.reset();
  }

  int storedInt(const std::string& key, int def) const {
    kite::Settings& s = kite::Settings::shared();
    s.open(settingsPath());
    const int value = s.getIntegerForKey(key, def);
    s.reset();
    return value;
  }

  std::vector<Line> play(const std::string& args, const std::string& script, double seconds,
                         const std::string& shotsAt) {
    const HostRun r = runHost(
        args + " --frame 480x320 --start-time 2026-03-01T08:00:00Z " +
        "--utc-offset 0 --audio-log --log-frames --resources " + KITE_DEMO_RESOURCES +
        " --writable " + dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script + " --seconds " +
        std::to_string(seconds) + " --screenshots " + dir + "/shots --screenshot-at " + shotsAt);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }

  // Loads the screenshot of a frame into shot.
  void load(long frame, Shot& shot) const {
    char name[32];
    std::snprintf(name, sizeof name, "/shots/frame-%05ld.png", frame);
    EXPECT_TRUE(shot.load(dir + name)) << name;
  }

  std::string dir;
};

long firstFrame(const std::vector<Line>& lines, const std::string& part) {
  const std::vector<Line> found = matching(lines, part);
  return found.empty() ? -1 : found.front().frame;
}

TEST_F(HostEmberwaySelectTest, PagesLocksRecordsAndTheSixthLevelEntered) {
  prepareRecords();
  const std::vector<Line> lines =
      play("--level 0", "emberway_select.txt", 16.5, "5.4,6.3,7.3,8.3,10.5,11.4");

  // Buttons click on the touch and act on its release, a frame later.
  const long pause = frameAt(4.5);
  const long dreams = frameAt(5.0);
  const long nextTaps[] = {frameAt(6.5), frameAt(7.5)};
  const long locked = frameAt(8.5);
  const long previousTaps[] = {frameAt(9.0), frameAt(9.5)};
  const long home = frameAt(10.0);
  const long dreamsAgain = frameAt(11.0);
  const long sixth = frameAt(12.0);

  // Each page shown, in order: the first on opening, the second and the
  // third, back to the first, and the first again on the second opening.
  std::vector<Step> pages;
  for (const Line& l : matching(lines, kPage)) pages.push_back({l.frame, l.text});
  const std::vector<Step> expectedPages = {
      {dreams + 1, kPage + "0 of 3 pages"},          {nextTaps[0] + 1, kPage + "1 of 3 pages"},
      {nextTaps[1] + 1, kPage + "2 of 3 pages"},     {previousTaps[0] + 1, kPage + "1 of 3 pages"},
      {previousTaps[1] + 1, kPage + "0 of 3 pages"}, {dreamsAgain + 1, kPage + "0 of 3 pages"},
  };
  EXPECT_EQ(pages, expectedPages);

  // The sixth level's lock bursts once, on the first opening only.
  const std::vector<Line> unlocks = matching(lines, kUnlock);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0].frame, dreams + 1);
  EXPECT_EQ(unlocks[0].text, kUnlock + "5");

  // Every button tapped clicks; the locked one takes no touch: the dim
  // layer under it does, silently.
  std::vector<long> clicks;
  for (const Line& l : matching(lines, kClick)) clicks.push_back(l.frame);
  const std::vector<long> expectedClicks = {pause,       dreams,          nextTaps[0],
                                            nextTaps[1], previousTaps[0], previousTaps[1],
                                            home,        dreamsAgain,     sixth};
  EXPECT_EQ(clicks, expectedClicks);
  const std::vector<Line> dimTouches = matching(lines, "touch lv select");
  ASSERT_EQ(dimTouches.size(), 1u);
  EXPECT_EQ(dimTouches[0].frame, locked);

  // The sixth level's button enters level index 5 over the play scene.
  EXPECT_EQ(firstFrame(lines, "EWLevelSelect: entering level 5"), sixth + 1);
  const long entered =
      firstFrame(lines, R"("calling_method_params":{"event":"playLevel","sub":"6"})");
  EXPECT_GT(entered, sixth + 1);
  EXPECT_GT(firstFrame(lines, "D/EWGame: level file \"level_6\" read"), entered);
  EXPECT_EQ(matching(lines, "EWLevelSelect: entering level").size(), 1u);

  // What the next process reads: the burst recorded, nothing else opened.
  EXPECT_EQ(storedInt(keyOf(EWLevelSelect::kKeyLevelUnlock, 5), -1), 1);
  EXPECT_EQ(storedInt(keyOf(EWLevelSelect::kKeyLevelUnlock, 6), -1), -1);
  EXPECT_EQ(storedInt(EWGame::kKeyLatestLevel, -1), 5);
  EXPECT_EQ(storedInt(QFHelper::kCurrentLevelKey, -1), 5);

  // The first page, faded in, before the burst: stars under levels 1 to 5
  // (3, 2, 1, 1 for a passed level without a rating, 1), the sixth's lock
  // still whole, 40 % under it, locks on the second and third rows, the
  // knob on the first place and no previous button.
  Shot first;
  load(frameAt(5.4) - 1, first);
  const int starXs[] = {80, 90, 100, 140, 160, 210, 270, 330};
  for (int x : starXs) EXPECT_TRUE(first.yellow(x, 190)) << x;
  EXPECT_FALSE(first.yellow(150, 190));
  for (int slot = 0; slot < 18; ++slot)
    EXPECT_EQ(first.gold(slotX(slot) - 6, slotY(slot) - 5), slot >= 5) << slot;
  bool progressShown = false;
  for (int x = 380; x <= 400; ++x)
    for (int y = 186; y <= 194; ++y) {
      const unsigned char* p = first.at(x, y);
      progressShown = progressShown || (p[0] > 200 && p[1] > 200 && p[2] > 200);
    }
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(first.pale(197, 50));
  EXPECT_FALSE(first.pale(219, 50));
  EXPECT_TRUE(first.white(452, 160));
  EXPECT_FALSE(first.white(28, 160));

  // Burst: the sixth's lock is gone.
  Shot burst;
  load(frameAt(6.3) - 1, burst);
  EXPECT_FALSE(burst.gold(slotX(5) - 6, slotY(5) - 5));
  EXPECT_TRUE(burst.gold(slotX(6) - 6, slotY(6) - 5));

  // The second page: all 18 levels locked, the knob on the second place.
  Shot second;
  load(frameAt(7.3) - 1, second);
  for (int slot = 0; slot < 18; ++slot)
    EXPECT_TRUE(second.gold(slotX(slot) - 6, slotY(slot) - 5)) << slot;
  EXPECT_TRUE(second.pale(219, 50));
  EXPECT_TRUE(second.white(452, 160));
  EXPECT_TRUE(second.white(28, 160));

  // The third page: levels 37 to 40 in the top row, no next button.
  Shot third;
  load(frameAt(8.3) - 1, third);
  for (int slot = 0; slot < 18; ++slot)
    EXPECT_EQ(third.gold(slotX(slot) - 6, slotY(slot) - 5), slot < 4) << slot;
  EXPECT_TRUE(third.pale(240, 50));
  EXPECT_FALSE(third.white(452, 160));
  EXPECT_TRUE(third.white(28, 160));

  // Closed: the home page is back, no lock shows.
  Shot closed;
  load(frameAt(10.5) - 1, closed);
  for (int slot : {6, 12, 17}) EXPECT_FALSE(closed.gold(slotX(slot) - 6, slotY(slot) - 5)) << slot;

  // Opened again: the sixth level shows without its lock.
  Shot again;
  load(frameAt(11.4) - 1, again);
  EXPECT_FALSE(again.gold(slotX(5) - 6, slotY(5) - 5));
  EXPECT_TRUE(again.gold(slotX(6) - 6, slotY(6) - 5));
  EXPECT_TRUE(again.pale(197, 50));
}

// The first generated level is the first level with its shapes swapped:
// the first level's taps with the other button win it.
TEST_F(HostEmberwaySelectTest, GeneratedVariantIsWonWithTheOtherButtons) {
  const std::vector<Line> lines = play("--level 10", "emberway_level11_swapped.txt", 8, "7.9");
  EXPECT_EQ(firstFrame(lines, "D/EWGame: level file \"level_11\" read"), 180);
  EXPECT_EQ(matching(lines, "die from").size(), 0u);
  // The last jump is a long one (0.4 s) onto the goal.
  EXPECT_EQ(firstFrame(lines, "audio> effect reach_end.mp3"), frameAt(6.9) + 24);
  EXPECT_EQ(firstFrame(lines, "show game com delay"), frameAt(6.9) + 24);
}

}  // namespace

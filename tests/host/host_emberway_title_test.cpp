// The real host on the Emberway title: a new install through the title's
// intro, its locked tap and the opening story into the first level; a
// stored level entered at once through the loading overlay; the last level
// of the demo list passed, its ending story and the title again with the
// stored level back at 0; the store-channel pop-up of --promo-at-start with
// its three messages and its close; and the translated name under the logo
// in every language. Outcomes come from the log, the audio log, the bridge
// transcript, the stored settings and screenshots.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "ScreenPixels.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Settings.h"
// The stored key's one definition.
#include "QFHelper.h"

namespace {

using testing_support::describe;
using testing_support::frameAt;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::near;
using testing_support::pixelAt;
using testing_support::runHost;

constexpr const char* kTitleMusic = "audio> music home.mp3 loop";
// The logo hands over to the title in frame 140; the intro takes 7.1 s.
constexpr long kTitleEnters = 140;
constexpr long kIntroFrames = 426;
// The opening story enters the first level 28 s after it enters; the
// loading overlay preloads the 14 forest pictures, one every 5 frames, and
// the play scene enters in the frame after it is asked for.
constexpr long kStoryFrames = 28 * 60;
constexpr long kForestLoad = 14 * 5 + 1;
// The ending story returns to the title 29 s after it enters.
constexpr long kEndingFrames = 29 * 60;

std::vector<long> framesOf(const std::vector<Line>& lines, const std::string& part) {
  std::vector<long> frames;
  for (const Line& l : matching(lines, part)) frames.push_back(l.frame);
  return frames;
}

std::string playLevel(int level) {
  return R"("event":"playLevel","sub":")" + std::to_string(level + 1) + "\"";
}

int storedInt(const std::string& settings, const char* key, int absent) {
  kite::Settings& s = kite::Settings::shared();
  s.open(settings);
  const int value = s.getIntegerForKey(key, absent);
  s.reset();
  return value;
}

class HostEmberwayTitleTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-ewtitle-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::vector<Line> run(const std::string& options, double seconds) {
    const HostRun r = runHost(options + " --start-time 2026-03-01T08:00:00Z --utc-offset 0" +
                              " --audio-log --log-frames --writable " + dir + "/w --seconds " +
                              std::to_string(seconds));
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    return framedLines(r.output);
  }
  static std::string script(const char* name) {
    return std::string(" --input ") + HOST_SCRIPTS_DIR + "/" + name;
  }
  std::string demo() const { return std::string(" --resources ") + KITE_DEMO_RESOURCES; }
  std::string shots(const std::string& at) const {
    return " --screenshots " + dir + "/shots --screenshot-at " + at;
  }
  kite::RefPtr<kite::Image> shot(long frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "/shots/frame-%05ld.png", frame);
    kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
    EXPECT_TRUE(image->initWithFile(dir + name)) << name;
    return image;
  }
  std::string settings() const { return testing_support::storeFileIn(dir + "/w"); }
  std::vector<std::string> transcript() const {
    std::vector<std::string> out;
    std::ifstream in(dir + "/w/bridge-transcript.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::string dir;
};

TEST_F(HostEmberwayTitleTest, NewInstallTapsThroughTheOpeningStoryIntoTheFirstLevel) {
  const long early = frameAt(9.3);
  const long tap = frameAt(10) + 1;  // the tap acts when the touch ends
  const std::vector<Line> lines =
      run(demo() + script("emberway_title_fresh.txt") + " --frame 240x160" + shots("f565,12"), 40);
  // The title and then the story play the title music as they enter; the
  // tap before the intro's end changes nothing.
  ASSERT_GT(early + 1, kTitleEnters);
  ASSERT_LT(early + 1, kTitleEnters + kIntroFrames);
  EXPECT_EQ(framesOf(lines, kTitleMusic), (std::vector<long>{kTitleEnters, tap}));
  // The story enters level 0 28 s after it entered.
  EXPECT_EQ(framesOf(lines, playLevel(0)), std::vector<long>{tap + kStoryFrames + kForestLoad});
  EXPECT_EQ(matching(lines, "\"event\":\"playLevel\"").size(), 1u);
  EXPECT_EQ(storedInt(settings(), QFHelper::kCurrentLevelKey, -1), 0);

  // Just before the intro's end the title shows its bars and logo.
  const kite::RefPtr<kite::Image> titleShot = shot(565);
  EXPECT_TRUE(near(pixelAt(*titleShot, 240, 300), 0, 0, 0));
  EXPECT_TRUE(near(pixelAt(*titleShot, 240, 160), 0xf4, 0xe2, 0xb0))
      << describe(pixelAt(*titleShot, 240, 160));
  // The story: its night sky, no bars.
  const kite::RefPtr<kite::Image> storyShot = shot(720);
  const kite::Color4B sky = pixelAt(*storyShot, 240, 300);
  EXPECT_GT(sky.b, sky.r + 30) << describe(sky);
}

TEST_F(HostEmberwayTitleTest, StoredLevelIsEnteredAtOnceThroughTheLoadingOverlay) {
  ASSERT_GT(testing_support::demoLevelCount(), 5);
  ASSERT_TRUE(kite::FileUtils::shared().createDirectory(dir + "/w"));
  kite::Settings& store = kite::Settings::shared();
  store.open(settings());
  store.setIntegerForKey(QFHelper::kCurrentLevelKey, 5);
  store.close();
  const long tap = frameAt(10) + 1;
  const std::vector<Line> lines =
      run(demo() + script("emberway_title_tap.txt") + " --frame 240x160", 15);
  // No story: the title's music plays once, and the sixth level's file is
  // read shortly after the tap.
  EXPECT_EQ(framesOf(lines, kTitleMusic), std::vector<long>{kTitleEnters});
  const std::vector<long> entered = framesOf(lines, playLevel(5));
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_GT(entered[0], tap);
  EXPECT_LT(entered[0], tap + 120);
  EXPECT_EQ(matching(lines, "level file \"level_6\" read").size(), 1u);
  EXPECT_EQ(matching(lines, "\"event\":\"playLevel\"").size(), 1u);
}

// A resource root of the demo resources by links, but for the last level of
// the demo list: a start block and a star goal.
class HostEmberwayEndingTest : public HostEmberwayTitleTest {
 protected:
  void SetUp() override {
    HostEmberwayTitleTest::SetUp();
    const std::string demoRoot = KITE_DEMO_RESOURCES;
    root = dir + "/res";
    ::mkdir(root.c_str(), 0700);
    ::mkdir((root + "/publish").c_str(), 0700);
    ASSERT_EQ(::symlink((demoRoot + "/config.json").c_str(), (root + "/config.json").c_str()), 0);
    ASSERT_EQ(::symlink((demoRoot + "/misc_res").c_str(), (root + "/misc_res").c_str()), 0);
    const std::string lastFile = "level_" + lastEntry(demoRoot + "/publish/lv.plist") + ".scene";
    DIR* publish = ::opendir((demoRoot + "/publish").c_str());
    ASSERT_TRUE(publish);
    while (dirent* entry = ::readdir(publish)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == lastFile) continue;
      ASSERT_EQ(
          ::symlink((demoRoot + "/publish/" + name).c_str(), (root + "/publish/" + name).c_str()),
          0);
    }
    ::closedir(publish);
    const std::string fixture = std::string(HOST_SCRIPTS_DIR) + "/emberway_last_level.scene";
    ASSERT_EQ(::symlink(fixture.c_str(), (root + "/publish/" + lastFile).c_str()), 0);
  }
  static std::string lastEntry(const std::string& plist) {
    std::ifstream in(plist);
    std::string last;
    for (std::string line; std::getline(in, line);) {
      const size_t open = line.find("<string>");
      const size_t close = line.find("</string>");
      if (open != std::string::npos && close != std::string::npos)
        last = line.substr(open + 8, close - open - 8);
    }
    return last;
  }
  std::string root;
};

TEST_F(HostEmberwayEndingTest, LastLevelPassedPlaysTheEndingAndTheTitleFollows) {
  const int last = testing_support::demoLevelCount() - 1;
  ASSERT_GT(last, 0);
  const long dialogTap = frameAt(13) + 1;
  const long titleBack = dialogTap + kEndingFrames + 1;
  const double seconds = (titleBack + 60) / 60.0;
  const std::vector<Line> lines = run("--level " + std::to_string(last) + " --resources " + root +
                                          script("emberway_last_level.txt") + " --frame 480x320" +
                                          shots("35," + std::to_string(seconds - 0.2)),
                                      seconds);
  const std::string best = R"("bestLevel":")" + std::to_string(last + 1) + "\"";
  ASSERT_EQ(framesOf(lines, best).size(), 1u);
  EXPECT_LT(framesOf(lines, best)[0], dialogTap);
  // The ending leaves the play's music on; 29 s after it entered, the title
  // enters (its fade has started) and plays its own.
  const std::vector<long> music = framesOf(lines, "audio> music ");
  ASSERT_FALSE(music.empty());
  EXPECT_LT(music[music.size() - 2], dialogTap);
  EXPECT_EQ(music.back(), titleBack);
  EXPECT_EQ(matching(lines, "audio> music home.mp3").size(), 1u);
  EXPECT_EQ(storedInt(settings(), QFHelper::kCurrentLevelKey, -1), 0);

  // The ending at 35 s: its pale sky, the closing text in black at the centre.
  const kite::RefPtr<kite::Image> endingShot = shot(frameAt(35) - 1);
  const kite::Color4B sky = pixelAt(*endingShot, 20, 300);
  EXPECT_GT(sky.r, 180) << describe(sky);
  EXPECT_GT(testing_support::darkPixels(*endingShot, kite::Rect(40, 140, 400, 40), 40), 30);
  // The title again, with its black bars.
  const std::vector<Line> written = matching(lines, "I/host: wrote ");
  ASSERT_EQ(written.size(), 2u);
  kite::Image title;
  ASSERT_TRUE(title.initWithFile(written[1].text.substr(written[1].text.find("wrote ") + 6)));
  EXPECT_TRUE(near(pixelAt(title, 240, 300), 0, 0, 0)) << describe(pixelAt(title, 240, 300));
  EXPECT_TRUE(near(pixelAt(title, 240, 10), 0, 0, 0));
}

TEST_F(HostEmberwayTitleTest, PromoAtStartOpensThePopUpOverTheTitleUntilItIsClosed) {
  const std::vector<Line> lines = run(demo() + script("emberway_title_promo.txt") +
                                          " --promo-at-start --frame 480x320" + shots("6.5,8"),
                                      15.5);
  EXPECT_EQ(matching(lines, "I/host: show-promotion flag set").size(), 1u);
  // Each action button sends its message on touch-down, every time.
  const std::vector<std::string> sent = transcript();
  const std::vector<std::string> expected = {
      R"({"calling_method_name":"tslRate"})", R"({"calling_method_name":"tslFollow"})",
      R"({"calling_method_name":"tslShare"})", R"({"calling_method_name":"tslRate"})"};
  std::vector<std::string> promo;
  for (const std::string& line : sent)
    if (line.find("\"tsl") != std::string::npos) promo.push_back(line);
  EXPECT_EQ(promo, expected);
  const double at[] = {4.0, 4.5, 5.0, 5.5};
  const std::vector<long> frames = framesOf(lines, "bridge> {\"calling_method_name\":\"tsl");
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(frames[i], frameAt(at[i])) << i;

  // Open at 6.5 s (the touch beside the buttons changed nothing): the
  // picture over the whole title. Closed at 8 s: the title again.
  const kite::RefPtr<kite::Image> openShot = shot(frameAt(6.5) - 1);
  EXPECT_TRUE(near(pixelAt(*openShot, 240, 160), 210, 60, 90))
      << describe(pixelAt(*openShot, 240, 160));
  EXPECT_FALSE(near(pixelAt(*openShot, 240, 300), 0, 0, 0));
  const kite::RefPtr<kite::Image> closedShot = shot(frameAt(8) - 1);
  EXPECT_TRUE(near(pixelAt(*closedShot, 240, 300), 0, 0, 0))
      << describe(pixelAt(*closedShot, 240, 300));

  // The intro ran only once the pop-up had gone: the tap at 14 s is still
  // in it, the one at 15 s plays the opening story.
  const long closeTouch = frameAt(7.0);
  const long resumed = closeTouch + 24;
  ASSERT_GT(frameAt(14) + 1, kTitleEnters + kIntroFrames);
  ASSERT_LT(frameAt(14) + 1, resumed + kIntroFrames);
  EXPECT_EQ(framesOf(lines, kTitleMusic), (std::vector<long>{kTitleEnters, frameAt(15) + 1}));
}

TEST_F(HostEmberwayTitleTest, TranslatedNameStandsUnderTheLogoInEveryLanguageButEnglish) {
  struct Case {
    const char* language;
    bool named;
  };
  const Case cases[] = {{"en", false}, {"zh", true}, {"fr", true}, {"es", true},
                        {"ko", true},  {"ja", true}, {"de", false}};
  // The runs go side by side.
  std::vector<FILE*> runs;
  for (const Case& c : cases) {
    const std::string out = dir + "/" + c.language;
    const std::string cmd = std::string(HOST_BINARY) + demo() + " --language " + c.language +
                            " --quiet --frame 480x320 --seconds 6 --writable " + out +
                            "/w --screenshots " + out + " --screenshot-at 6 2>&1";
    runs.push_back(popen(cmd.c_str(), "r"));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].language);
    ASSERT_TRUE(runs[i]);
    std::string output;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, runs[i])) > 0;) output.append(buf, n);
    const int status = pclose(runs[i]);
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    kite::Image image;
    ASSERT_TRUE(image.initWithFile(dir + "/" + cases[i].language + "/frame-00360.png"));
    // The logo (240 x 80 at the centre) has faded in; the name's right end
    // is the logo's, its line 15 units under the logo's lower edge.
    EXPECT_TRUE(near(pixelAt(image, 240, 160), 0xf4, 0xe2, 0xb0));
    const int black = testing_support::darkPixels(image, kite::Rect(250, 97, 110, 16), 12);
    if (cases[i].named) {
      EXPECT_GT(black, 20);
    } else {
      EXPECT_EQ(black, 0);
    }
  }
}

}  // namespace

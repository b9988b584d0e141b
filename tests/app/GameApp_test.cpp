// GameApp: the launch step (resolution choice, launch count, attempt
// counters, sound switches, the first scene and the scenes that follow the
// shared logo and about page) and the background and foreground calls,
// with the application-creation entry.
#include "GameApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWLogoScene.h"
#include "Harness.h"
#include "NomGameScene.h"
#include "QFAboutUs.h"
#include "QFHelper.h"
#include "QFLogoScene.h"
#include "kite/Application.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

using kite::SceneManager;
using kite::Settings;
using testing_support::Harness;
using testing_support::HarnessOptions;

std::string attemptKey(int level) { return EWGame::levelAttemptsKey(level); }

HarnessOptions withFrame(float width, float height) {
  HarnessOptions o;
  o.frame = kite::Size(width, height);
  return o;
}

// Each test is a fresh process as far as QFHelper is concerned.
class GameAppTest : public ::testing::Test {
 protected:
  // QFHelper's state outlives a test, so it is cleared both before and after each one.
  explicit GameAppTest(HarnessOptions options = HarnessOptions()) : h(options) {
    QFHelper::resetForTesting();
  }
  ~GameAppTest() override {
    QFHelper::resetForTesting();
    // The launch gives the logo and about page their successors through static setters; clearing
    // them keeps one test's scenes out of the next.
    QFLogoScene::setNextScene(nullptr);
    QFAboutUs::setBackScene(nullptr);
  }

  // A later launch: the process restarts with the same stored settings.
  void relaunch() {
    // The helper and the settings are restarted before the new GameApp launches, so that the
    // launch meets stored values only. That GameApp is gone on return, and callers look at what it
    // left in the settings.
    QFHelper::resetForTesting();
    h.restartSettings();
    GameApp again;
    again.onLaunch();
  }

  // Declared before `app`, so the harness is built first and destroyed last.
  Harness h;
  GameApp app;
};

// Runs one full launch per case, each with a harness of its own. Widths 1331 and 1332 pin the
// threshold between the two folders. Frames 480 and 1331 wide share scale 2, and 1332 and 2048
// share scale 4, so the scale goes with the folder and not with the exact frame width.
TEST(GameAppResolution, TheFrameWidthChoosesTheFolderAndTheContentScale) {
  struct Case {
    kite::Size frame;
    kite::Size designBefore;  // what the view had before the launch
    const char* folder;
    float scale;
  };
  const Case cases[] = {
      {{1332, 888}, {480, 320}, "resources-ipadhd/", 4.0f},
      {{1331, 888}, {480, 320}, "resources-iphonehd/", 2.0f},
      {{2048, 1536}, {480, 320}, "resources-ipadhd/", 4.0f},
      {{480, 320}, {480, 320}, "resources-iphonehd/", 2.0f},
      // The launch sets the design size before it divides by its width.
      {{960, 640}, {320, 480}, "resources-iphonehd/", 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
    HarnessOptions o = withFrame(c.frame.width, c.frame.height);
    o.design = c.designBefore;
    Harness h(o);
    QFHelper::resetForTesting();
    GameApp app;
    SceneManager& sm = SceneManager::shared();
    // Both values differ from what is expected after the launch, so the checks below show that the
    // launch itself sets them.
    sm.setFrameInterval(0.5);
    sm.setDisplayStats(true);

    EXPECT_TRUE(app.onLaunch());

    // Comparing the whole list also proves that no second folder is searched.
    EXPECT_EQ(kite::FileUtils::shared().getResolutionDirectories(),
              std::vector<std::string>{c.folder});
    EXPECT_FLOAT_EQ(sm.getContentScaleFactor(), c.scale);
    EXPECT_EQ(sm.getView()->getDesignResolutionSize(), kite::Size(480, 320));
    EXPECT_EQ(sm.getView()->getFrameSize(), c.frame);
    EXPECT_DOUBLE_EQ(sm.getFrameInterval(), 1.0 / 60);
    EXPECT_FALSE(sm.isDisplayStats());
    // This test has no fixture to clear the helper, so each case does it before and after its
    // launch.
    QFHelper::resetForTesting();
  }
}

// Stored settings keep these names across versions.
TEST(GameAppNames, StoredNamesKeepTheirNames) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {GameApp::kBootTimesKey, "bootTimes"},  {GameApp::kSoundOnKey, "soundOn"},
      {GameApp::kMusicOnKey, "musicOn"},      {GameApp::kFirstShipOwnedKey, "sU:0"},
      {QFHelper::kRateBackEvent, "rateBack"}, {GameApp::kPublishPath, "publish"},
      {GameApp::kMiscResPath, "misc_res"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name, c.expected);
}

// The order matters because a file present in both folders is taken from the one listed first.
TEST_F(GameAppTest, SearchPathsArePublishThenMiscRes) {
  app.onLaunch();
  const std::vector<std::string> paths = kite::FileUtils::shared().getSearchPaths();
  ASSERT_EQ(paths.size(), 3u);  // the resource root first
  EXPECT_EQ(paths[1], h.resourceDir() + GameApp::kPublishPath + "/");
  EXPECT_EQ(paths[2], h.resourceDir() + GameApp::kMiscResPath + "/");
}

TEST_F(GameAppTest, WithoutAViewTheLaunchMakesItsOwn) {
  // Takes away the harness's view, so the one found afterwards can only come from the launch.
  SceneManager::shared().setView(nullptr);
  EXPECT_TRUE(app.onLaunch());
  const kite::View* view = SceneManager::shared().getView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->getTitle(), "My Game");
  EXPECT_EQ(view->getDesignResolutionSize(), kite::Size(480, 320));
}

TEST_F(GameAppTest, TheLogoSceneRunsFromTheFirstFrameWithoutATransition) {
  app.onLaunch();
  // The running scene is read after one frame, since the scene manager switches scenes as part of
  // its frame.
  h.step(1);
  kite::Scene* running = SceneManager::shared().getRunningScene();
  ASSERT_TRUE(running);
  EXPECT_FALSE(SceneManager::shared().isInTransition());
  // The scene is a container with the page as its one child, so the class is checked on the child.
  // The count is asserted first because at(0) needs an element.
  ASSERT_EQ(running->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<QFLogoScene*>(running->getChildren().at(0)));
}

// The shared scenes name no game; the launch gives them their successors.
TEST_F(GameAppTest, TheLogoHandsOverToTheEmberwayTitle) {
  app.onLaunch();
  // The added 0.1 s is six frames at 1/60 s, enough to be past the end of the logo's time without
  // relying on the exact frame of the change.
  h.stepSeconds(QFLogoScene::kShowSeconds + 0.1);
  kite::Scene* running = SceneManager::shared().getRunningScene();
  ASSERT_TRUE(running);
  EXPECT_FALSE(SceneManager::shared().isInTransition());
  ASSERT_EQ(running->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<EWLogoScene*>(running->getChildren().at(0)));
}

// Puts the about page up by hand after the launch, which is what sets the scene its back button
// leads to, then waits out the fade.
TEST_F(GameAppTest, TheAboutPageLeavesForTheNomvaleGame) {
  app.onLaunch();
  kite::Scene* about = QFAboutUs::createScene();
  ASSERT_TRUE(about);
  SceneManager::shared().replaceScene(about);
  h.step(1);
  auto* page = dynamic_cast<QFAboutUs*>(about->getChildren().at(0));
  ASSERT_TRUE(page);
  // Calls the button's handler directly, so the test depends on neither the button's position nor
  // touch delivery.
  page->backButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  h.stepSeconds(QFAboutUs::kBackFade + 0.1);
  kite::Scene* running = SceneManager::shared().getRunningScene();
  ASSERT_TRUE(running);
  // Makes sure the scene has changed at all before its content is checked.
  EXPECT_NE(running, about);
  ASSERT_EQ(running->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<NomGameScene*>(running->getChildren().at(0)));
  EXPECT_TRUE(running->getPhysicsWorld());
}

// The key is absent at first, so the first launch counts from 0 to 1; the two relaunches show that
// the count is carried on from the stored value.
TEST_F(GameAppTest, EachLaunchAddsOneToBootTimes) {
  EXPECT_FALSE(Settings::shared().hasKey(GameApp::kBootTimesKey));
  app.onLaunch();
  h.step(1);
  EXPECT_EQ(Settings::shared().getIntegerForKey(GameApp::kBootTimesKey), 1);
  relaunch();
  EXPECT_EQ(Settings::shared().getIntegerForKey(GameApp::kBootTimesKey), 2);
  relaunch();
  EXPECT_EQ(Settings::shared().getIntegerForKey(GameApp::kBootTimesKey), 3);
}

TEST_F(GameAppTest, AttemptCountersZeroToNinetyEightAreResetAndNinetyNineKept) {
  // Each counter gets its own nonzero value, so a reset shows and a mix-up of keys would too:
  // level 99 holds 7 + 99 = 106 and level 100 holds 107.
  for (int i = 0; i <= 100; ++i) Settings::shared().setIntegerForKey(attemptKey(i), 7 + i);
  app.onLaunch();
  // The default of -1 tells a counter stored as 0 from one that was removed.
  for (int i = 0; i <= 98; ++i)
    EXPECT_EQ(Settings::shared().getIntegerForKey(attemptKey(i), -1), 0) << i;
  EXPECT_EQ(Settings::shared().getIntegerForKey(attemptKey(99)), 106);
  EXPECT_EQ(Settings::shared().getIntegerForKey(attemptKey(100)), 107);
}

TEST_F(GameAppTest, AttemptCountersStayWhenTheQuillfenVersionIsSet) {
  Settings::shared().setIntegerForKey(attemptKey(0), 5);
  // Has to be set before the launch, which reads it. The launch count is checked as well, to show
  // that the flag holds back the reset and not the rest of the launch.
  QFHelper::getInstance()->setQuillfenVersion(true);
  app.onLaunch();
  EXPECT_EQ(Settings::shared().getIntegerForKey(attemptKey(0)), 5);
  EXPECT_EQ(Settings::shared().getIntegerForKey(GameApp::kBootTimesKey), 1);
}

TEST_F(GameAppTest, TheShopsFirstShipIsStoredAsOwned) {
  app.onLaunch();
  // The key's presence is checked apart from its value, so a default cannot pass for a stored
  // setting.
  EXPECT_TRUE(Settings::shared().hasKey(GameApp::kFirstShipOwnedKey));
  EXPECT_TRUE(Settings::shared().getBoolForKey(GameApp::kFirstShipOwnedKey, false));
}

// An absent switch counts as on: it gives the same 1.5 for effects and 0.1 for music as a stored
// true. The cases with one switch off show that each affects its own volume alone.
TEST(GameAppSound, TheStoredSwitchesSetTheVolumes) {
  enum Stored { Absent, On, Off };
  struct Case {
    Stored sound, music;
    float effects, background;
  };
  const Case cases[] = {
      {Absent, Absent, 1.5f, 0.1f}, {Off, Absent, 0.0f, 0.1f}, {Absent, Off, 1.5f, 0.0f},
      {On, On, 1.5f, 0.1f},         {Off, Off, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sound " << c.sound << ", music " << c.music);
    Harness h;
    QFHelper::resetForTesting();
    // Absent writes nothing, which leaves the launch to its default. The switches are stored
    // before the launch because that is when they are read.
    if (c.sound != Absent) Settings::shared().setBoolForKey(GameApp::kSoundOnKey, c.sound == On);
    if (c.music != Absent) Settings::shared().setBoolForKey(GameApp::kMusicOnKey, c.music == On);
    GameApp app;
    app.onLaunch();
    EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), c.effects);
    EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), c.background);
    QFHelper::resetForTesting();
  }
}

// --- background and foreground ---

class GameAppLifeCycleTest : public GameAppTest {
 protected:
  // The recording backend goes in after the launch and the first frame, so its list starts empty
  // of their audio calls and the tests can compare it whole.
  void SetUp() override {
    app.onLaunch();
    h.step(1);
    audio = &kite::Audio::shared().useRecordingBackend();
    SceneManager::shared().getEventDispatcher().addCustomListener(
        QFHelper::kRateBackEvent,
        [this](kite::EventCustom*) { rateBackAt.push_back(audio->calls().size()); }, nullptr);
  }
  std::vector<std::string> ops() const {
    std::vector<std::string> names;
    for (const kite::AudioCall& call : audio->calls()) names.push_back(call.op);
    return names;
  }

  kite::RecordingAudioBackend* audio = nullptr;
  std::vector<size_t> rateBackAt;  // audio calls made before each event
};

// The recorded list is never cleared, so the second comparison holds the two pauses again,
// followed by the two resumes.
TEST_F(GameAppLifeCycleTest, BackgroundStopsTheLoopAndPausesMusicThenEffects) {
  h.background();
  h.step(1);
  EXPECT_FALSE(SceneManager::shared().isFrameLoopRunning());
  EXPECT_EQ(ops(), (std::vector<std::string>{"pauseMusic", "pauseAllEffects"}));
  h.foreground();
  h.step(1);
  EXPECT_TRUE(SceneManager::shared().isFrameLoopRunning());
  EXPECT_EQ(ops(), (std::vector<std::string>{"pauseMusic", "pauseAllEffects", "resumeMusic",
                                             "resumeAllEffects"}));
}

// Both calls are made before a single frame runs. The count of 4 is two pauses and two resumes, so
// the round trip did happen although no event came.
TEST_F(GameAppLifeCycleTest, ForegroundWithoutThePopToRateFlagDispatchesNothing) {
  h.background();
  h.foreground();
  h.step(1);
  EXPECT_TRUE(rateBackAt.empty());
  EXPECT_EQ(ops().size(), 4u);
}

// Makes two round trips with the flag set only before the first, to show that the event is sent
// once and that sending it uses up the flag.
TEST_F(GameAppLifeCycleTest, ThePopToRateFlagGivesOneRateBackBeforeTheAudioResumes) {
  QFHelper::getInstance()->setIsPopToRate(true);
  h.background();
  h.step(1);
  h.foreground();
  h.step(1);
  // Both pauses were made, neither resume yet, when the event ran.
  EXPECT_EQ(rateBackAt, std::vector<size_t>{2});
  EXPECT_EQ(ops(), (std::vector<std::string>{"pauseMusic", "pauseAllEffects", "resumeMusic",
                                             "resumeAllEffects"}));
  EXPECT_FALSE(QFHelper::getInstance()->getIsPopToRate());

  // The flag is now clear, so this round trip must leave the count at 1.
  h.background();
  h.foreground();
  h.step(1);
  EXPECT_EQ(rateBackAt.size(), 1u);
}

// --- the application-creation entry ---

// The entry creates the process's one application, so it runs in a child
// process of its own: other tests here make and destroy applications.
int runEntryTwice() {
  // Each failed check returns a number of its own, which becomes the child's exit code and tells
  // which check it was.
  Harness h;
  QFHelper::resetForTesting();
  kite_application_create();
  kite::Application* app = kite::Application::getInstance();
  if (!dynamic_cast<GameApp*>(app)) return 1;
  kite_application_create();  // a repeated call makes no second application
  if (kite::Application::getInstance() != app) return 2;
  std::vector<kite::LogLine> tagged;
  // Plain lines are left out, so other output does not disturb the count. Two calls must give two
  // tagged lines: the second call still logs, though it creates nothing.
  for (const kite::LogLine& line : h.log().lines())
    if (line.level != kite::LogLevel::Plain) tagged.push_back(line);
  if (tagged.size() != 2) return 3;
  for (const kite::LogLine& line : tagged) {
    if (line.level != kite::LogLevel::Debug || line.tag != "main") return 4;
    if (line.text.find("kite_application_create") == std::string::npos) return 5;
  }
  QFHelper::resetForTesting();
  return 0;
}

// EXPECT_EXIT runs the statement in a child process, and std::exit turns the returned number into
// its status, so the application made there never exists in the test process.
TEST(ApplicationEntry, LogsOneTaggedDebugLineAndCreatesOneGameApp) {
  // 1: no GameApp; 2: a second one; 3-5: not one "D/main" line a call.
  EXPECT_EXIT(std::exit(runEntryTwice()), testing::ExitedWithCode(0), "");
}

}  // namespace

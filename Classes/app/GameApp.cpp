#include "GameApp.h"

#include <cstdio>

#include "EWGame.h"
#include "EWLogoScene.h"
#include "NomGameScene.h"
#include "QFAboutUs.h"
#include "QFAdManager.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "QFLogoScene.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

const kite::Size kDesignSize(480, 320);
// The frame of a view the launch makes itself (the platform normally gives
// one before the entry is called).
const kite::Size kOwnViewFrame(960, 640);
constexpr const char* kOwnViewTitle = "My Game";

// Frames at least this wide take the large art at base width 1920.
constexpr float kLargeFrameWidth = 1332.0f;
constexpr float kLargeBaseWidth = 1920.0f;
constexpr float kSmallBaseWidth = kLargeBaseWidth / 2;
constexpr const char* kLargeResolutionFolder = "resources-ipadhd";
constexpr const char* kSmallResolutionFolder = "resources-iphonehd";

constexpr double kFrameInterval = 1.0 / 60;

kite::View* viewOrOwn(kite::SceneManager& sm) {
  if (!sm.getView()) sm.setView(kite::View::create(kOwnViewTitle, kOwnViewFrame));
  return sm.getView();
}

// Resolution folder and content scale from the physical frame width.
void chooseResolution(kite::SceneManager& sm, const kite::View& view, const kite::Size& frame) {
  kite::FileUtils& files = kite::FileUtils::shared();
  float baseWidth = kSmallBaseWidth;
  if (frame.width >= kLargeFrameWidth) {
    files.addResolutionDirectory(kLargeResolutionFolder);
    baseWidth = kLargeBaseWidth;
  } else {
    files.addResolutionDirectory(kSmallResolutionFolder);
  }
  sm.setContentScaleFactor(baseWidth / view.getDesignResolutionSize().width);
}

// The shared scenes name no game: the logo hands over to the Emberway title
// and the about page leaves for the Nomvale game, each scene built only when
// it is needed.
void setSharedSceneFactories() {
  QFLogoScene::setNextScene(&EWLogoScene::createScene);
  QFAboutUs::setBackScene(&NomGameScene::createScene);
}

void resetAttemptCounters(QFHelper& helper) {
  // The attempt counts shown on the complete page count from the last launch.
  for (int i = 0; i < GameApp::kAttemptCountersReset; ++i)
    helper.setCountOfThings(EWGame::levelAttemptsKey(i), 0);
}

void applySoundSwitches(const QFHelper& helper) {
  const kite::Settings& settings = kite::Settings::shared();
  kite::Audio& audio = kite::Audio::shared();
  audio.setEffectsVolume(
      settings.getBoolForKey(GameApp::kSoundOnKey, true) ? helper.getMaxSoundEffectVolume() : 0.0f);
  audio.setBackgroundMusicVolume(
      settings.getBoolForKey(GameApp::kMusicOnKey, true) ? helper.getMaxBackgroundVolume() : 0.0f);
}

}  // namespace

bool GameApp::onLaunch() {
  kite::SceneManager& sm = kite::SceneManager::shared();
  kite::View* view = viewOrOwn(sm);
  const kite::Size frame = view->getFrameSize();
  view->setDesignResolutionSize(kDesignSize.width, kDesignSize.height,
                                kite::ResolutionPolicy::FixedWidth);

  kite::FileUtils& files = kite::FileUtils::shared();
  files.addSearchPath(kPublishPath);
  files.addSearchPath(kMiscResPath);
  chooseResolution(sm, *view, frame);

  sm.setDisplayStats(false);
  sm.setFrameInterval(kFrameInterval);

  setupQFLoaderLibrary();
  // Every push button clicks on touch-down, the scene-file ones included.
  QFButton::installTouchDownClick();
  setSharedSceneFactories();

  // Building the first scene brings QFHelper into being, so every later
  // step finds it initialised.
  kite::Scene* scene = QFLogoScene::createScene();
  QFHelper* helper = QFHelper::getInstance();
  helper->changeCountOfThings(kBootTimesKey, 1);
  // A replacement is built once QFHelper exists, like the logo scene.
  if (kite::Scene* other = firstSceneFactory ? firstSceneFactory() : nullptr) scene = other;
  sm.runWithScene(scene);

  if (!helper->getQuillfenVersion()) resetAttemptCounters(*helper);
  applySoundSwitches(*helper);
  // The shop's first ship is always owned.
  kite::Settings::shared().setBoolForKey(kFirstShipOwnedKey, true);

  QFAdManager::getInstance()->fetchAdsInfo();
  return true;
}

void GameApp::onEnterBackground() {
  kite::SceneManager::shared().stopFrameLoop();
  kite::Audio::shared().pauseBackgroundMusic();
  kite::Audio::shared().pauseAllEffects();
  // What is stored so far goes into the database, synced: a backgrounded
  // app may be stopped at any time.
  kite::Settings::shared().flush();
  kite::Settings::shared().checkpoint();
}

void GameApp::onEnterForeground() {
  kite::SceneManager& sm = kite::SceneManager::shared();
  sm.startFrameLoop();
  // A rating asked for before leaving turns into one "rateBack" on return.
  QFHelper* helper = QFHelper::getInstance();
  if (helper->getIsPopToRate()) {
    sm.getEventDispatcher().dispatchCustomEvent(QFHelper::kRateBackEvent);
    helper->setIsPopToRate(false);
  }
  kite::Audio::shared().resumeBackgroundMusic();
  kite::Audio::shared().resumeAllEffects();
}

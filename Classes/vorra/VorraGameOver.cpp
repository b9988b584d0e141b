// VorraGameScene: the game-over panel, its buttons and the pause menu.
#include <string>

#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "PlatformBridge.h"
#include "QFHelper.h"
#include "SafeFormat.h"
#include "VorraGameScene.h"
#include "kite/Actions.h"
#include "kite/Config.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"

const kite::Color3B VorraGameScene::kPanelDimColor(29, 17, 40);
const kite::Color3B VorraGameScene::kPanelTextColor(140, 191, 94);

namespace {

// Fallbacks handed to Config for the title and store page of the share text.
constexpr const char* kDefaultChineseTitle = "沃拉";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.vorra";
constexpr const char* kDefaultStorePageOther = "https://apps.apple.com/app/vorra/id0000000000";

}  // namespace

// Runs once per play, from the delayed call that crash() queues. The scene supplies its score,
// colours and button handlers; GameOverPanel builds the panel and settles the best.
void VorraGameScene::showGameOver() {
  sendBridgeMessage(kShowBannerMessage);
  GameOverPanel::Options options;
  options.score = score;
  options.scoreColor = kPanelTextColor;
  options.scoreSize = kPanelLabelSize;
  options.bestColor = kPanelTextColor;
  // PauseMenu's own key, so the best score is kept in one place for both.
  options.bestKey = PauseMenu::kBestKey;
  options.dimColor = kPanelDimColor;
  options.scoreMessage = kReportScoreMessage;
  options.adsDelay = kAdsDelay;
  options.handlers.replay = PauseMenu::handler(this, &VorraGameScene::replayButtonTapped);
  options.handlers.share = PauseMenu::handler(this, &VorraGameScene::shareButtonTapped);
  options.handlers.rank = PauseMenu::handler(this, &VorraGameScene::rankButtonTapped);
  options.handlers.rate = PauseMenu::handler(this, &VorraGameScene::rateButtonTapped);
  options.handlers.home = PauseMenu::handler(this, &VorraGameScene::backToHomeTapped);
  const GameOverPanel::Shown shown = GameOverPanel::show(this, options);
  gameOverPanel = shown.panel;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "game over: score %d, best %d%s", score,
                  shown.best, shown.newBest ? " (new best)" : "");
  // Null when the panel file could not be read. The best has been settled by then, so only the
  // work on the panel's children is skipped.
  if (!gameOverPanel) return;

  GameOverPanel::revealNewBestStamp(gameOverPanel, shown.newBest);
  // A missing button is passed over without a log line. The new order ranks a button among the
  // panel's own children only.
  for (int tag : {GameOverPanel::kShareTag, GameOverPanel::kRankTag, GameOverPanel::kRateTag})
    if (kite::Node* button = gameOverPanel->getChildByTag(tag))
      button->setLocalZOrder(kPanelButtonDepth);
  popInPanel(gameOverPanel);
}

void VorraGameScene::popInPanel(kite::Node* panel) const { GameOverPanel::popInChildren(panel); }

void VorraGameScene::replayButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "replay");
  // Replay builds a whole new scene instead of resetting this one. If that fails, the current
  // scene stays up with its panel.
  kite::Scene* scene = createScene();
  if (!scene) return;
  kite::SceneManager::shared().replaceSceneWithFade(scene, kReplayFade, kite::Color3B::black());
}

// Serves both the game-over panel and the pause menu. It fades to a fresh play scene just as the
// replay tap does, then sends the ads message whether or not that scene could be made.
void VorraGameScene::backToHomeTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "home");
  if (kite::Scene* scene = createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kReplayFade, kite::Color3B::black());
  sendBridgeMessage(kFullScreenAdsMessage);
}

// Two independent choices: the language picks the title and the platform picks the store page. A
// Chinese-language Android device gets the configured Chinese title with the Android page; an
// English device on another platform gets kTitle with the other page.
std::string VorraGameScene::shareText() const {
  const kite::Config& config = kite::Config::shared();
  const std::string title = kite::Platform::currentLanguage() == kite::LanguageType::Chinese
                                ? config.getString(kChineseTitleSetting, kDefaultChineseTitle)
                                : std::string(kTitle);
  const std::string page = kite::Platform::targetPlatform() == kite::TargetPlatform::Android
                               ? config.getString(kStorePageSetting, kDefaultStorePage)
                               : config.getString(kStorePageOtherSetting, kDefaultStorePageOther);
  // The values go in as score, title, page, the order the translated text has to follow.
  return SafeFormat::format(QFHelper::getInstance()->localizedString(kShareTextKey),
                            {score, title, page});
}

void VorraGameScene::shareButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendShare(shareText());
}

void VorraGameScene::rateButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRate();
}

void VorraGameScene::rankButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRank();
}

void VorraGameScene::pauseButtonTapped(kite::Object*, kite::Control::EventType) {
  PauseMenu::Options options;
  options.musicVolume = kPauseMusicVolume;
  options.effectsVolume = kPauseEffectsVolume;
  PauseMenu* menu = PauseMenu::kept(pauseControl, this, options);
  if (!menu) return;
  // Filled by position, so the order here has to match the fields of PauseMenu::Handlers.
  const PauseMenu::Handlers handlers{
      PauseMenu::handler(this, &VorraGameScene::musicButtonTapped),
      PauseMenu::handler(this, &VorraGameScene::soundButtonTapped),
      PauseMenu::handler(this, &VorraGameScene::backToHomeTapped),
      PauseMenu::handler(this, &VorraGameScene::continueButtonTapped)};
  // The dim and menu pointers are taken only after a successful open, so a refused one leaves both
  // members unchanged.
  if (!menu->open(handlers)) return;
  pauseDim = menu->getDim();
  pauseMenu = menu->getMenu();
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "paused");
}

void VorraGameScene::musicButtonTapped(kite::Object* sender, kite::Control::EventType) {
  // Without a pause control there is no menu to pass the sender on to.
  if (pauseControl) PauseMenu::in(pauseControl)->switchMusic(sender);
}

void VorraGameScene::soundButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (pauseControl) PauseMenu::in(pauseControl)->switchSound(sender);
}

void VorraGameScene::continueButtonTapped(kite::Object*, kite::Control::EventType) {
  // The same guard as for the music and sound taps, here also keeping the two members below
  // untouched.
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->close();
  // Cleared after the close, so neither member names a part of a closed menu. The next pause sets
  // them again.
  pauseDim = nullptr;
  pauseMenu = nullptr;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "play goes on");
}

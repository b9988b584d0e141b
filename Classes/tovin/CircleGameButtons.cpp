// CircleGame: game over, the panel's buttons and the pause menu.
#include <string>

#include "CircleGame.h"
#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "kite/Audio.h"
#include "kite/Config.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"

const kite::Color3B CircleGame::kFinalScoreColor(252, 0, 67);

namespace {

constexpr const char* kButtonsLogTag = "CircleGame";
constexpr const char* kDefaultChineseTitle = "托文";
constexpr const char* kDefaultJapaneseTitle = "トビン";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.tovin";
constexpr const char* kDefaultStorePageOther = "https://apps.apple.com/app/tovin/id0000000000";

}  // namespace

// Runs from the delayed call that runDeathSequence queues. It fills one options object with the
// score, the keys and the four button handlers, and leaves the drawing and the best-score result
// to the panel.
void CircleGame::showGameOver() {
  kite::Audio::shared().playBackgroundMusic(kHomeMusic, false);
  // With isStarted false, stepInverseTimer stops counting, so no new inverted phase begins behind
  // the panel.
  isStarted = false;
  GameOverPanel::Options options;
  options.score = score;
  options.scoreColor = kFinalScoreColor;
  options.bestKey = PauseMenu::kBestKey;
  options.bestFormat = kBestFormat;
  options.newBestParticles = kNewBestParticles;
  options.noBestPicture = kNoBestPicture;
  options.handlers.replay = PauseMenu::handler(this, &CircleGame::replayButtonTapped);
  options.handlers.share = PauseMenu::handler(this, &CircleGame::shareButtonTapped);
  options.handlers.rank = PauseMenu::handler(this, &CircleGame::rankButtonTapped);
  options.handlers.rate = PauseMenu::handler(this, &CircleGame::rateButtonTapped);
  const GameOverPanel::Shown shown = GameOverPanel::show(this, options);
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "game over: score %d, best %d%s", score,
                  shown.best, shown.newBest ? " (new best)" : "");
}

// Serves both the game-over panel and the pause menu. The new scene is built before anything is
// replaced, so if createScene gives null the player stays where they are.
void CircleGame::replayButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "replay");
  kite::Scene* scene = createScene();
  if (!scene) return;
  kite::SceneManager::shared().replaceSceneWithFade(scene, kReplayFade, kite::Color3B::black());
}

// The title starts as kTitle and is swapped only for Chinese or Japanese, where the config setting
// comes first and the built-in name is the fallback. The score, the title and a store page then go
// to the panel, which words the message.
std::string CircleGame::shareText() const {
  const kite::Config& config = kite::Config::shared();
  std::string title = kTitle;
  switch (kite::Platform::currentLanguage()) {
    case kite::LanguageType::Chinese:
      title = config.getString(kChineseTitleSetting, kDefaultChineseTitle);
      break;
    case kite::LanguageType::Japanese:
      title = config.getString(kJapaneseTitleSetting, kDefaultJapaneseTitle);
      break;
    default:
      break;
  }
  // Android has its own setting and fallback; every other platform shares the second pair.
  const std::string page = kite::Platform::targetPlatform() == kite::TargetPlatform::Android
                               ? config.getString(kStorePageSetting, kDefaultStorePage)
                               : config.getString(kStorePageOtherSetting, kDefaultStorePageOther);
  return GameOverPanel::shareText(score, title, page);
}

void CircleGame::shareButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendShare(shareText());
}

void CircleGame::rankButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRank();
}

void CircleGame::rateButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRate();
}

// Gets the menu kept with pauseControl, then opens it with handlers bound to this layer. The
// replay entry is the same method the game-over panel uses.
void CircleGame::pauseButtonTapped(kite::Object*, kite::Control::EventType) {
  PauseMenu::Options options;
  options.musicVolume = kPauseMusicVolume;
  options.effectsVolume = kPauseEffectsVolume;
  PauseMenu* menu = PauseMenu::kept(pauseControl, this, options);
  if (!menu) return;
  const PauseMenu::Handlers handlers{PauseMenu::handler(this, &CircleGame::musicButtonTapped),
                                     PauseMenu::handler(this, &CircleGame::soundButtonTapped),
                                     PauseMenu::handler(this, &CircleGame::replayButtonTapped),
                                     PauseMenu::handler(this, &CircleGame::continueButtonTapped)};
  // The two pointers below are filled in only after a successful open, so a refused open leaves
  // them as they were.
  if (!menu->open(handlers, isStarted)) return;
  pauseDimLayer = menu->getDim();
  pauseMenu = menu->getMenu();
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "paused: music %s, sound %s",
                  PauseMenu::isMusicOn() ? "on" : "off", PauseMenu::isSoundOn() ? "on" : "off");
}

// The tapped control is handed on to the menu, which does the switching. The log line reads the
// state afterwards, so it shows the new setting. Without a pauseControl there is no menu to ask,
// and the tap does nothing.
void CircleGame::musicButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->switchMusic(sender);
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "music switched %s",
                  PauseMenu::isMusicOn() ? "on" : "off");
}

void CircleGame::soundButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->switchSound(sender);
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "sound switched %s",
                  PauseMenu::isSoundOn() ? "on" : "off");
}

// Undoes pauseButtonTapped. The menu is closed first, then both pointers are cleared so that this
// layer keeps no reference to nodes of a closed menu.
void CircleGame::continueButtonTapped(kite::Object*, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->close();
  pauseDimLayer = nullptr;
  pauseMenu = nullptr;
  kite::logTagged(kite::LogLevel::Debug, kButtonsLogTag, "play goes on");
}

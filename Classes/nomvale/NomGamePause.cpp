// The scene's side of the pause menu: the shared menu with Nomvale's
// volumes, its physics world frozen and all effects paused while it is open.
#include "NomGameScene.h"
#include "PauseMenu.h"
#include "QFHelper.h"
#include "kite/Log.h"

namespace {

PauseMenu* controlOf(const kite::RefPtr<kite::Object>& control) {
  return static_cast<PauseMenu*>(control.get());
}

}  // namespace

void NomGameScene::pauseButtonTapped(kite::Object*, kite::Control::EventType) {
  if (!pauseControl) {
    PauseMenu::Options options;
    options.musicVolume = QFHelper::getInstance()->getMaxBackgroundVolume();
    options.effectsVolume = kPauseEffectsVolume;
    options.world = world;
    options.pauseEffects = true;
    options.soundSwitchResumesEffects = true;
    pauseControl = PauseMenu::create(this, options);
    if (!pauseControl) return;
  }
  PauseMenu* control = controlOf(pauseControl);
  const PauseMenu::Handlers handlers{PauseMenu::handler(this, &NomGameScene::musicButtonTapped),
                                     PauseMenu::handler(this, &NomGameScene::soundButtonTapped),
                                     PauseMenu::handler(this, &NomGameScene::backToHomeTapped),
                                     PauseMenu::handler(this, &NomGameScene::continueButtonTapped)};
  if (!control->open(handlers)) return;
  pauseDim = control->getDim();
  pauseMenu = control->getMenu();
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "paused: music %s, sound %s",
                  PauseMenu::isMusicOn() ? "on" : "off", PauseMenu::isSoundOn() ? "on" : "off");
}

void NomGameScene::musicButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  controlOf(pauseControl)->switchMusic(sender);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "music switched %s",
                  PauseMenu::isMusicOn() ? "on" : "off");
}

void NomGameScene::soundButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  controlOf(pauseControl)->switchSound(sender);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "sound switched %s",
                  PauseMenu::isSoundOn() ? "on" : "off");
}

void NomGameScene::continueButtonTapped(kite::Object*, kite::Control::EventType) {
  if (!pauseControl) return;
  controlOf(pauseControl)->close();
  pauseDim = nullptr;
  pauseMenu = nullptr;
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "play goes on");
}

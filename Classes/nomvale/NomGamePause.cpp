// The scene's side of the pause menu: the shared menu with Nomvale's
// volumes, its physics world frozen and all effects paused while it is open.
#include "NomGameScene.h"
#include "PauseMenu.h"
#include "QFHelper.h"
#include "kite/Log.h"

// Opens the shared pause menu and passes its button taps on to it. pauseButtonTapped fetches the
// menu through pauseControl with this scene's options, and the music, sound and continue handlers
// do nothing until pauseControl is set. pauseDim and pauseMenu mirror the menu's nodes from a
// successful open until continueButtonTapped closes it.
void NomGameScene::pauseButtonTapped(kite::Object*, kite::Control::EventType) {
  PauseMenu::Options options;
  options.musicVolume = QFHelper::getInstance()->getMaxBackgroundVolume();
  options.effectsVolume = kPauseEffectsVolume;
  options.world = world;
  options.pauseEffects = true;
  options.soundSwitchResumesEffects = true;
  PauseMenu* control = PauseMenu::kept(pauseControl, this, options);
  if (!control) return;
  // The handlers go by position: music, sound, home, continue. Home leads to restart and so leaves
  // through a new scene, without closing the menu first.
  const PauseMenu::Handlers handlers{PauseMenu::handler(this, &NomGameScene::musicButtonTapped),
                                     PauseMenu::handler(this, &NomGameScene::soundButtonTapped),
                                     PauseMenu::handler(this, &NomGameScene::backToHomeTapped),
                                     PauseMenu::handler(this, &NomGameScene::continueButtonTapped)};
  // When the menu does not open, pauseDim and pauseMenu keep their earlier values.
  if (!control->open(handlers)) return;
  pauseDim = control->getDim();
  pauseMenu = control->getMenu();
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "paused: music %s, sound %s",
                  PauseMenu::isMusicOn() ? "on" : "off", PauseMenu::isSoundOn() ? "on" : "off");
}

void NomGameScene::musicButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->switchMusic(sender);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "music switched %s",
                  PauseMenu::isMusicOn() ? "on" : "off");
}

void NomGameScene::soundButtonTapped(kite::Object* sender, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->switchSound(sender);
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "sound switched %s",
                  PauseMenu::isSoundOn() ? "on" : "off");
}

void NomGameScene::continueButtonTapped(kite::Object*, kite::Control::EventType) {
  if (!pauseControl) return;
  PauseMenu::in(pauseControl)->close();
  // Cleared along with the close, so the scene keeps no pointers to nodes of a menu that is no
  // longer open.
  pauseDim = nullptr;
  pauseMenu = nullptr;
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "play goes on");
}

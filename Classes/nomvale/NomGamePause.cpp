// The scene's side of the pause menu.
#include "NomGameScene.h"

void NomGameScene::pauseButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::musicButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::soundButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::continueButtonTapped(kite::Object*, kite::Control::EventType) {}

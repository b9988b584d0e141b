// Game over and the restarts.
#include "NomGameScene.h"

void NomGameScene::showGameOver() {}

void NomGameScene::updateGameOverButtonsPosition() {}

void NomGameScene::shareButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::rankButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::rateButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::replayButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::backToHomeTapped(kite::Object*, kite::Control::EventType) {}

// Home screen, settings alert and about alert.
#include "NomGameScene.h"

void NomGameScene::setupBeforeGameUIs() {}

void NomGameScene::moveHomeLayers() {}

void NomGameScene::startGame() {}

void NomGameScene::showHomeLayerSettings(kite::Object*, kite::Control::EventType) {}

void NomGameScene::updateHomeSettings() {}

void NomGameScene::homeLayerMusicTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::homeLayerSoundTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::showHint(kite::Object*, kite::Control::EventType) {}

void NomGameScene::aboutButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::fbButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::weiboButtonTapped(kite::Object*, kite::Control::EventType) {}

void NomGameScene::ourAppsButtonTapped(kite::Object*, kite::Control::EventType) {}

bool NomGameScene::homeTouchBegan(kite::Touch*) { return true; }

void NomGameScene::beginPlay() {}

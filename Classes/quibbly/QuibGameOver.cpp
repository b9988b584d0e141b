// The end of a Quibbly run: game over, the save-me alert and its countdown,
// the online parameters, the game-over panel and its buttons, and the pause
// handlers.
#include "QuibGame.h"

void QuibGame::gameOver() {}

void QuibGame::letsSaveMe(kite::Object*) {}

void QuibGame::dontSaveMe(kite::Object*) {}

void QuibGame::shopBack(kite::Node*) {}

void QuibGame::resumeAfter3Counts() {}

void QuibGame::showGameOver() {}

void QuibGame::receiveOnlinParams(kite::Node*, kite::Dictionary*) {}

void QuibGame::shareButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::rateButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::rankButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::backToHomeTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::replayButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::pauseButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::musicButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::soundButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::continueButtonTapped(kite::Object*, kite::Control::EventType) {}

// CircleGame: game over, the panel's buttons and the pause menu.
#include "CircleGame.h"

void CircleGame::showGameOver() {}

void CircleGame::replayButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::shareButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::rankButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::rateButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::pauseButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::musicButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::soundButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::continueButtonTapped(kite::Object* /*sender*/,
                                      kite::Control::EventType /*event*/) {}

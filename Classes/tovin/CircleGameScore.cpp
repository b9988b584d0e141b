// CircleGame: score, level table, pickups and the inverted phase.
#include "CircleGame.h"

void CircleGame::showScoreNearPos(int /*n*/, const kite::Vec2& /*p*/) {}

void CircleGame::absorbAllDots() {}

void CircleGame::letUsDoInverse() {}

void CircleGame::letUsRestoreInverse() {}

void CircleGame::updateLabels() {}

void CircleGame::climbStep(float /*height*/) {}

void CircleGame::takePickups() {}

void CircleGame::stepInverseTimer(float /*dt*/) {}

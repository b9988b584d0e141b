// CircleGame: the per-frame call: chunk stream, turning, flight, landing and
// launchers, camera, deaths, chunk removal and trail.
#include "CircleGame.h"
#include "GameCircle.h"
#include "GameDot.h"

void CircleGame::update(float /*dt*/) {}

void CircleGame::putDotOnCircle(GameDot* /*dot*/, GameCircle* /*circle*/) {}

void CircleGame::absorbDotOnCircleAndShoot(GameDot* /*dot*/, GameCircle* /*circle*/) {}

std::vector<GameCircle*> CircleGame::allExistCircles() const { return {}; }

void CircleGame::streamChunks() {}

void CircleGame::turnCircles(float /*dt*/) {}

void CircleGame::stepDot(float /*dt*/, bool& /*deathFlag*/) {}

void CircleGame::followDot(float /*dt*/) {}

void CircleGame::checkSideWalls(bool& /*deathFlag*/) const {}

void CircleGame::runDeathSequence() {}

void CircleGame::removePassedChunks() {}

void CircleGame::stepTrail(float /*dt*/) {}

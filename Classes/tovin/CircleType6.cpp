/*
 * Gives the base its speed and radius after the base init and answers kContactDeadly for a plain
 * hit; bonus 10 makes the turn 90 degrees per second.
 */
#include "CircleType6.h"

CircleType6* CircleType6::create() { return kite::create<CircleType6>(); }

bool CircleType6::init() { return GameCircle::init() && initData(); }

bool CircleType6::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType6::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType6::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactDeadly);
}

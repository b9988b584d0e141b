/*
 * Puts its speed and radius into the base, whose plain helpers do the rest; with bonus 10 it turns
 * at 160 degrees per second.
 */
#include "CircleType2.h"

CircleType2* CircleType2::create() { return kite::create<CircleType2>(); }

bool CircleType2::init() { return GameCircle::init() && initData(); }

bool CircleType2::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType2::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType2::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactDeadly);
}

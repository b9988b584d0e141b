/*
 * Replaces the base's default speed and radius after its init, then relies on plainRotate and
 * plainCollision; with bonus 10 it turns at 90 degrees per second.
 */
#include "CircleType12.h"

CircleType12* CircleType12::create() { return kite::create<CircleType12>(); }

bool CircleType12::init() { return GameCircle::init() && initData(); }

bool CircleType12::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType12::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType12::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

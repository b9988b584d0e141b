/*
 * Stores its speed and radius in the base after the base init, where plainRotate and
 * plainCollision read them; a hit answers kContactLand.
 */
#include "CircleType13.h"

CircleType13* CircleType13::create() { return kite::create<CircleType13>(); }

bool CircleType13::init() { return GameCircle::init() && initData(); }

bool CircleType13::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType13::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType13::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

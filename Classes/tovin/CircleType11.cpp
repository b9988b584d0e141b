/*
 * Sets its own speed and radius once the base init has succeeded, then turns and tests hits
 * through GameCircle's plain helpers, answering kContactLand.
 */
#include "CircleType11.h"

CircleType11* CircleType11::create() { return kite::create<CircleType11>(); }

bool CircleType11::init() { return GameCircle::init() && initData(); }

bool CircleType11::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType11::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType11::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

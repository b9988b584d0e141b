/*
 * Takes its turn and hit test from the base's plain helpers, which read the speed and radius set
 * here; a hit answers kContactLand.
 */
#include "CircleType9.h"

CircleType9* CircleType9::create() { return kite::create<CircleType9>(); }

bool CircleType9::init() { return GameCircle::init() && initData(); }

bool CircleType9::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType9::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType9::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

/*
 * Sets its speed and radius only if the base init succeeds, then lets plainRotate and
 * plainCollision use them; a hit answers kContactLand.
 */
#include "CircleType7.h"

CircleType7* CircleType7::create() { return kite::create<CircleType7>(); }

bool CircleType7::init() { return GameCircle::init() && initData(); }

bool CircleType7::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType7::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType7::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

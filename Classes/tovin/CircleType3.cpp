/*
 * Overwrites the base's default speed and radius after its init; the plain hit test then kills
 * strictly inside 70 times the node's scale.
 */
#include "CircleType3.h"

CircleType3* CircleType3::create() { return kite::create<CircleType3>(); }

bool CircleType3::init() { return GameCircle::init() && initData(); }

bool CircleType3::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType3::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType3::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactDeadly);
}

/*
 * Sets its speed and radius on creation, then leaves turning to plainRotate and has plainCollision
 * report a contact as a landing.
 */
#include "CircleType1.h"

CircleType1* CircleType1::create() { return kite::create<CircleType1>(); }

bool CircleType1::init() { return GameCircle::init() && initData(); }

bool CircleType1::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType1::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType1::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

/*
 * Hands its speed and radius to the base after the base init; plainRotate and plainCollision work
 * from those, and a hit answers kContactLand.
 */
#include "CircleType8.h"

CircleType8* CircleType8::create() { return kite::create<CircleType8>(); }

bool CircleType8::init() { return GameCircle::init() && initData(); }

bool CircleType8::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType8::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType8::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

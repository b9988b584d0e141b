/*
 * Behaves as a plain landing circle: initData fixes speed and radius, and the shared plainRotate
 * and plainCollision do the rest.
 */
#include "CircleType10.h"

CircleType10* CircleType10::create() { return kite::create<CircleType10>(); }

bool CircleType10::init() { return GameCircle::init() && initData(); }

bool CircleType10::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType10::doRotate(float dt, float bonus) { plainRotate(dt, bonus); }

int CircleType10::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLand);
}

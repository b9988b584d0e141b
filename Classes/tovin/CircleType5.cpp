#include "CircleType5.h"

#include "kite/Sprite.h"

CircleType5* CircleType5::create() { return kite::create<CircleType5>(); }

bool CircleType5::init() { return GameCircle::init(); }

bool CircleType5::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType5::doRotate(float /*dt*/, float /*bonus*/) {}

int CircleType5::checkCollisionType(const kite::Vec2& /*point*/) { return kContactNone; }

void CircleType5::findChildren() {}

#include "CircleType4.h"

#include "kite/Sprite.h"

CircleType4* CircleType4::create() { return kite::create<CircleType4>(); }

bool CircleType4::init() { return GameCircle::init(); }

bool CircleType4::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType4::doRotate(float /*dt*/, float /*bonus*/) {}

int CircleType4::checkCollisionType(const kite::Vec2& /*point*/) { return kContactNone; }

kite::Sprite* CircleType4::ring() { return outter; }

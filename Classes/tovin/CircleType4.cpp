/*
 * Turns a disc and its ring in opposite senses and tests the ring before the disc, since the
 * ring's square overlies it. Without a ring only the disc is turned and tested.
 */
#include "CircleType4.h"

#include "kite/Sprite.h"

CircleType4* CircleType4::create() { return kite::create<CircleType4>(); }

bool CircleType4::init() { return GameCircle::init() && initData(); }

bool CircleType4::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType4::doRotate(float dt, float bonus) {
  const int speed = getFinalSpeed(bonus);
  setRotation(getRotation() + static_cast<float>(speed) * dt);
  // The ring is a child, so the circle's turn carries it too: at speed 150 and dt 0.1 the circle
  // gains 15 degrees, the ring loses 10.5 of its own and nets 4.5 on screen.
  if (kite::Sprite* r = ring())
    r->setRotation(static_cast<float>(r->getRotation() - speed * double(dt) * kRingCounterTurn));
}

int CircleType4::checkCollisionType(const kite::Vec2& point) {
  if (!isVisible()) return kContactNone;
  if (kite::Sprite* r = ring()) {
    // The ring's own space turns with it, so the gap stays a fixed quarter here. Its edges still
    // kill: (63, 100) is deadly, (64, 100) goes on to the disc test.
    const kite::Vec2 p = r->convertToNodeSpace(point);
    const bool inSquare = p.x >= 0 && p.x <= kRingSize && p.y >= 0 && p.y <= kRingSize;
    const bool inGap = p.x > kRingHalf && p.y > kRingHalf;
    if (inSquare && !inGap) return kContactDeadly;
  }
  return withinRadius(toParentSpace(point)) ? kContactLand : kContactNone;
}

kite::Sprite* CircleType4::ring() {
  if (!outter) outter = getChildByTag<kite::Sprite>(kTagRing);
  if (!outter) logMissingChild(kTagRing, "ring: no ring turn or ring test");
  return outter;
}

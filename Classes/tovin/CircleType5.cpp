/*
 * Turns only the inner circle, at the base's final speed, and reports a plain hit as
 * kContactLauncher. The children are looked up on use, since init runs before the scene file's
 * children are attached.
 */
#include "CircleType5.h"

#include "kite/Sprite.h"

CircleType5* CircleType5::create() { return kite::create<CircleType5>(); }

bool CircleType5::init() { return GameCircle::init() && initData(); }

bool CircleType5::initData() {
  setRotatingSpeed(kSpeed);
  setRadius(kHitRadius);
  return true;
}

void CircleType5::doRotate(float dt, float bonus) {
  // Runs on each turn, so a child missing at first is still picked up later. The aiming sprite is
  // not turned here, but looking it up as well gets its absence logged.
  findChildren();
  if (insideCircle)
    insideCircle->setRotation(insideCircle->getRotation() +
                              static_cast<float>(getFinalSpeed(bonus)) * dt);
}

int CircleType5::checkCollisionType(const kite::Vec2& point) {
  return plainCollision(point, kContactLauncher);
}

void CircleType5::findChildren() {
  if (!insideCircle) insideCircle = getChildByTag<kite::Sprite>(kTagInsideCircle);
  if (!insideCircle) logMissingChild(kTagInsideCircle, "inner circle: nothing turns");
  if (!shootingSprite) shootingSprite = getChildByTag<kite::Sprite>(kTagShootingSprite);
  if (!shootingSprite)
    logMissingChild(kTagShootingSprite, "aiming sprite: shoots straight out from the centre");
}

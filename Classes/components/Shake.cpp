/*
 * Turns the progress of an interval action into random displacement of its target. startWithTarget
 * records the resting position, update measures each offset from that record, and stop writes the
 * record back.
 */
#include "Shake.h"

#include <new>

#include "QFHelper.h"
#include "kite/Log.h"
#include "kite/Node.h"

Shake* Shake::create(float duration, float strength) {
  return createWithStrength(duration, strength, strength);
}

Shake* Shake::createWithStrength(float duration, float strengthX, float strengthY) {
  auto* shake = new (std::nothrow) Shake();
  if (shake && shake->initWithDuration(duration, strengthX, strengthY)) {
    shake->autorelease();
    return shake;
  }
  kite::log("Shake: createWithStrength(%g, %g, %g) failed", static_cast<double>(duration),
            static_cast<double>(strengthX), static_cast<double>(strengthY));
  delete shake;
  return nullptr;
}

bool Shake::initWithDuration(float duration, float sx, float sy) {
  if (!ActionInterval::initWithDuration(duration)) return false;
  strengthX = sx;
  strengthY = sy;
  return true;
}

Shake* Shake::clone() const { return createWithStrength(duration_, strengthX, strengthY); }

Shake* Shake::reverse() const { return clone(); }

void Shake::startWithTarget(kite::Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) startPosition = target->getPosition();
}

void Shake::update(float t) {
  if (!target_) return;
  // Two draws in this order every step, so a seeded run shakes the same way.
  const float dx = QFHelper::random(-strengthX, strengthX) * t;
  // The factor t widens the range: with strengthY 10 the offset is at most 5 either way at t =
  // 0.5, and 10 at t = 1.
  const float dy = QFHelper::random(-strengthY, strengthY) * t;
  target_->setPosition(startPosition + kite::Vec2(dx, dy));
}

void Shake::stop() {
  // The target is put back before the base class stops, so the restore does not depend on what
  // that leaves in target_.
  if (target_) target_->setPosition(startPosition);
  ActionInterval::stop();
}

/*
 * Shows a ratio as a ring-like sweep over a fixed background. Building goes on without a picture
 * that fails to load, so either pointer may stay null and setProgress checks for that.
 */
#include "NomObjectProgresser.h"

#include "kite/ProgressTimer.h"
#include "kite/Sprite.h"

NomObjectProgresser* NomObjectProgresser::create() { return kite::create<NomObjectProgresser>(); }

bool NomObjectProgresser::init() {
  if (!kite::Node::init()) return false;
  return initData();
}

bool NomObjectProgresser::initData() {
  bgSprite = kite::Sprite::create(kBackImage);
  if (bgSprite) addChild(bgSprite, 0);
  kite::Sprite* front = kite::Sprite::create(kFrontImage);
  // The timer draws this sprite itself, so only the timer is added as a child.
  frontSprite = front ? kite::ProgressTimer::create(front) : nullptr;
  if (frontSprite) {
    frontSprite->setType(kite::ProgressTimer::Type::Radial);
    frontSprite->setReverseDirection(true);
    addChild(frontSprite, 1);
  }
  return true;
}

bool NomObjectProgresser::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void NomObjectProgresser::onTouchMoved(kite::Touch*, kite::Event*) {}
void NomObjectProgresser::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomObjectProgresser::setProgress(float ratio) {
  // The timer counts in percent: 0.25 becomes 25.
  if (frontSprite) frontSprite->setPercentage(ratio * 100);
}

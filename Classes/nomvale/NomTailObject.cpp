/*
 * Moves, shrinks and fades a small white square by one step per updateObject call. Flight depends
 * on dt, while shrinking and fading go by the number of calls.
 */
#include "NomTailObject.h"

#include "kite/Scene.h"

NomTailObject* NomTailObject::create() { return kite::create<NomTailObject>(); }

bool NomTailObject::init() {
  if (!kite::Node::init()) return false;
  return initData();
}

bool NomTailObject::initData() {
  TailBody = kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), kSize, kSize);
  if (!TailBody) return true;
  TailBody->setIgnoreAnchorPointForPosition(false);
  // Centring the layer on the node makes it shrink about its middle.
  TailBody->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  addChild(TailBody, 0);
  return true;
}

bool NomTailObject::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void NomTailObject::onTouchMoved(kite::Touch*, kite::Event*) {}
void NomTailObject::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomTailObject::updateObject(float dt) {
  setPosition(getPosition() + Speed * dt);
  const float s = getScale() - kShrinkPerUpdate;
  // From 255, the 85th update reaches 0 and the 86th removes the square; without a TailBody the
  // first does.
  const int o = (TailBody ? TailBody->getOpacity() : 0) - kFadePerUpdate;
  if (o < 0) {
    removeFromParent();
  } else if (TailBody) {
    TailBody->setOpacity(static_cast<uint8_t>(o));
  }
  if (s > 0) setScale(s);
}

/*
 * Builds the record and, as part of that, places the sprite it describes. The shorter overloads
 * pass a zero own velocity to the full ones, and the work is done in the five-argument
 * initWithNode. A record from create() has no sprite until setTheChild is called.
 */
#include "ParallaxScrollOffset.h"

ParallaxScrollOffset* ParallaxScrollOffset::create() {
  return kite::create<ParallaxScrollOffset>();
}

ParallaxScrollOffset* ParallaxScrollOffset::scrollWithNode(kite::Node* node,
                                                           const kite::Vec2& ratio,
                                                           const kite::Vec2& position,
                                                           const kite::Vec2& scrollOffset) {
  return scrollWithNode(node, ratio, position, scrollOffset, kite::Vec2::zero());
}

ParallaxScrollOffset* ParallaxScrollOffset::scrollWithNode(kite::Node* node,
                                                           const kite::Vec2& ratio,
                                                           const kite::Vec2& position,
                                                           const kite::Vec2& scrollOffset,
                                                           const kite::Vec2& relVelocity) {
  // adopt() takes over the reference from new, so a failed init frees the record on return.
  auto record = kite::RefPtr<ParallaxScrollOffset>::adopt(new ParallaxScrollOffset());
  if (!record->initWithNode(node, ratio, position, scrollOffset, relVelocity)) return nullptr;
  // This second reference is the one autorelease() gives up later; without it the record would die
  // with the local pointer. A caller that wants to keep the record must hold it, as
  // ParallaxScrollNode does in its list.
  record->retain();
  record->autorelease();
  return record.get();
}

bool ParallaxScrollOffset::init() { return kite::Layer::init(); }

bool ParallaxScrollOffset::initWithNode(kite::Node* node, const kite::Vec2& ratio,
                                        const kite::Vec2& position,
                                        const kite::Vec2& scrollOffset) {
  return initWithNode(node, ratio, position, scrollOffset, kite::Vec2::zero());
}

bool ParallaxScrollOffset::initWithNode(kite::Node* node, const kite::Vec2& ratio,
                                        const kite::Vec2& position, const kite::Vec2& scrollOffset,
                                        const kite::Vec2& relVelocity) {
  // Fails on a null node before anything is stored or moved.
  if (!kite::Layer::init() || !node) return false;
  this->ratio = ratio;
  this->scrollOffset = scrollOffset;
  this->relVelocity = relVelocity;
  // Stays at the placed position while the sprite scrolls; updateWithYPosition measures from it.
  origPosition = position;
  node->setPosition(position);
  node->setAnchorPoint(kite::Vec2(0, 0));
  theChild = node;
  return true;
}

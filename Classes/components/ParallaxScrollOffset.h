// ParallaxScrollOffset: the record ParallaxScrollNode keeps for one of its
// sprites: the wrap distance of the sprite's set, where it was placed, its
// own velocity and its per-axis ratio of the layer's scroll. A layer only in
// name: it is never shown.
#pragma once

#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Scene.h"

class ParallaxScrollOffset : public kite::Layer {
 public:
  // Every point zero, no sprite.
  static ParallaxScrollOffset* create();
  // Places node at position with the anchor (0, 0) and keeps it.
  static ParallaxScrollOffset* scrollWithNode(kite::Node* node, const kite::Vec2& ratio,
                                              const kite::Vec2& position,
                                              const kite::Vec2& scrollOffset);
  static ParallaxScrollOffset* scrollWithNode(kite::Node* node, const kite::Vec2& ratio,
                                              const kite::Vec2& position,
                                              const kite::Vec2& scrollOffset,
                                              const kite::Vec2& relVelocity);
  bool init() override;
  virtual bool initWithNode(kite::Node* node, const kite::Vec2& ratio, const kite::Vec2& position,
                            const kite::Vec2& scrollOffset);
  virtual bool initWithNode(kite::Node* node, const kite::Vec2& ratio, const kite::Vec2& position,
                            const kite::Vec2& scrollOffset, const kite::Vec2& relVelocity);

  virtual kite::Vec2 getScrollOffset() const { return scrollOffset; }
  virtual void setScrollOffset(const kite::Vec2& v) { scrollOffset = v; }
  virtual kite::Vec2 getOrigPosition() const { return origPosition; }
  virtual void setOrigPosition(const kite::Vec2& v) { origPosition = v; }
  virtual kite::Vec2 getRelVelocity() const { return relVelocity; }
  virtual void setRelVelocity(const kite::Vec2& v) { relVelocity = v; }
  virtual kite::Vec2 getRatio() const { return ratio; }
  virtual void setRatio(const kite::Vec2& v) { ratio = v; }
  virtual kite::Vec2 getBuffer() const { return buffer; }
  virtual void setBuffer(const kite::Vec2& v) { buffer = v; }
  virtual kite::Node* getTheChild() const { return theChild.get(); }
  virtual void setTheChild(kite::Node* node) { theChild = node; }

 private:
  kite::Vec2 scrollOffset;
  kite::Vec2 origPosition;
  kite::Vec2 relVelocity;
  kite::Vec2 ratio;
  kite::Vec2 buffer;
  // Held so a record never points at a freed sprite.
  kite::RefPtr<kite::Node> theChild;
};

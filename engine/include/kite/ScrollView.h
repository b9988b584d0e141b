// ScrollView: a layer that shows a window (the view rectangle, from its
// origin to the view size) onto a larger container node and lets a touch
// drag the container. The container is the scroll view's only own child:
// children added to the scroll view go into the container, and the scroll
// view's content size is the container's. The content offset is the
// container's position.
//
// Offsets: the minimum is (view width - container width, view height -
// container height) with the container's scale, the maximum (0, 0); along an
// axis where the container is smaller than the view both are the offset that
// puts its top-left corner at the view's top-left. A scroll view that does
// not bounce clamps every offset (set or dragged) into that range; one that
// bounces lets a drag pull past it and slides back inside over 0.15 s when
// the touch ends. An animated offset change is a 0.15 s move of the
// container; a drag stops it.
//
// Touch: through the layer's touch handling, on from creation, it claims a
// touch that lies inside the view rectangle while the scroll view and every
// ancestor are visible; each move drags the container by the touch's
// movement along the scroll directions. Controls inside the container are
// drawn later and so are asked first.
//
// Drawing: with clipping on (the default) the container is cut to the view
// rectangle through a scissor box in the target's pixels (the axis-aligned
// box around the view rectangle when the scroll view is rotated). The
// scissor keeps the container the scroll view's own child, which a clipping
// node in between would not. Clipping is visual only: touches on controls
// outside the view still reach them. Without a live GL context it draws
// unclipped. It does not decelerate after a drag, page or zoom.
#pragma once

#include "kite/EventDispatcher.h"
#include "kite/Scene.h"

namespace kite {

class ScrollView : public Layer {
 public:
  enum class Direction { Horizontal, Vertical, Both };

  static constexpr float kAnimationDuration = 0.15f;
  static constexpr int kOffsetActionTag = 0x5c4011;

  ScrollView();
  ~ScrollView() override;
  // A 200 x 200 view onto an empty container.
  static ScrollView* create();
  // A null container: a new empty node of the view's size.
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  bool init() override;
  virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

  void onExit() override;

  // --- geometry ---
  void setViewSize(const Size& size);
  const Size& getViewSize() const { return viewSize_; }
  // The view rectangle in world space (its bounding box when rotated).
  Rect getViewRect() const;
  // Replaces the container (the old one is removed with cleanup); it keeps
  // its position and is anchored at its bottom-left corner. Null is logged
  // and ignored.
  void setContainer(Node* container);
  Node* getContainer() const { return container_.get(); }
  // Sets the container's size (and the scroll view's own, which mirrors it).
  void setContentSize(const Size& size) override;

  // --- offset ---
  void setContentOffset(const Vec2& offset, bool animated = false);
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;

  void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }
  void setBounceable(bool bounceable) { bounceable_ = bounceable; }
  bool isBounceable() const { return bounceable_; }

  // --- touch ---
  // Switching off also ends a drag.
  void setTouchEnabled(bool enabled) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  // A claimed touch is down.
  bool isDragging() const { return dragging_; }
  // The claimed touch has moved the container since it began.
  bool isTouchMoved() const { return touchMoved_; }

  // --- drawing ---
  void setClippingToBounds(bool clipping) { clipping_ = clipping; }
  bool isClippingToBounds() const { return clipping_; }
  using Node::visit;
  void visit(DrawContext& context) override;

  // --- children go into the container ---
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

 private:
  // The touch let go: slides back inside when it was pulled past the edge.
  void endDrag();
  Vec2 clamped(const Vec2& offset) const;
  bool hasVisibleParents() const;
  void visitClipped(DrawContext& context);

  Size viewSize_;
  RefPtr<Node> container_;
  Direction direction_ = Direction::Both;
  bool bounceable_ = true;
  bool dragging_ = false;
  bool touchMoved_ = false;
  bool clipping_ = true;
};

}  // namespace kite

/*
 * Shows a window of viewSize_ onto one container node, moves that container as a touch drags, and
 * clips drawing to the window with the GL scissor. Children added to the view are passed on to the
 * container, so scrolling only has to change the container's position. The content offset is that
 * position, and its range is worked out afresh from the container's size and scale whenever it is
 * needed. A touch runs through began, moved, and ended or cancelled, sharing dragging_; one that
 * ends out of range starts a slide back. The offset code dereferences container_, so
 * initialization must have succeeded first.
 */
#include "kite/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/ActionsInterval.h"
#include "kite/DrawContext.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

// A scissor box in framebuffer pixels.
struct PixelBox {
  // glGetIntegerv fills a box through the address of x, so the four fields must stay in GL's
  // order: x, y, width, height.
  GLint x = 0, y = 0;
  GLsizei width = 0, height = 0;
};

// Boxes that do not meet give a size of 0, never a negative one, which glScissor would reject.
// Spans 0..100 and 150..200 give x0 = 150, x1 = 100 and width 0.
PixelBox intersect(const PixelBox& a, const PixelBox& b) {
  const GLint x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const GLint x1 = std::min(a.x + a.width, b.x + b.width);
  const GLint y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The pixels of the target that `rect` (node space) covers under `toTarget`.
PixelBox pixelBoxOf(const Rect& rect, const AffineTransform& toTarget, const DrawTarget& target) {
  // The result is again a Rect, so a rotated view is clipped to an upright box, not to its slanted
  // outline.
  const Rect box = toTarget.applyToRect(rect);
  // Pixels per target unit: 960 pixels over a width of 480 give 2, so a box from 10 to 110 covers
  // pixels 20 to 220. An empty target falls back to 1 instead of dividing by zero.
  const float sx = target.size.width > 0 ? target.pixelWidth / target.size.width : 1;
  const float sy = target.size.height > 0 ? target.pixelHeight / target.size.height : 1;
  const auto px = [](float v) { return static_cast<GLint>(std::lround(v)); };
  // The edges are rounded, not the width, so two views that share an edge also share its pixel
  // position.
  const GLint x0 = px(box.getMinX() * sx), x1 = px(box.getMaxX() * sx);
  const GLint y0 = px(box.getMinY() * sy), y1 = px(box.getMaxY() * sy);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() { return kite::create<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  auto* view = new (std::nothrow) ScrollView();
  if (view && view->initWithViewSize(viewSize, container)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200)); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  if (!Layer::init()) return false;
  viewSize_ = viewSize;
  if (!container) {
    container = Node::create();
    container->setContentSize(viewSize);
  }
  setContainer(container);
  // setContainer refuses a node that already has a parent and then leaves container_ null, so
  // initialization has to fail here.
  if (!container_) return false;
  setTouchEnabled(true);
  return true;
}

void ScrollView::onExit() {
  // A drag flag that outlived the exit would make onTouchBegan refuse every later touch.
  dragging_ = touchMoved_ = false;
  Layer::onExit();
}

// --- geometry ---

void ScrollView::setViewSize(const Size& size) { viewSize_ = size; }

Rect ScrollView::getViewRect() const {
  return getNodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

void ScrollView::setContainer(Node* container) {
  if (!container) {
    log("kite: ScrollView::setContainer got a null container");
    return;
  }
  // Without this, setting the present container again would be refused below, as its parent is
  // this view.
  if (container == container_.get()) return;
  if (container->getParent()) {
    log("kite: ScrollView::setContainer: the container (tag %d) already has a parent",
        container->getTag());
    return;
  }
  // Layer's version is named because this class's own removeChild refuses to remove the container.
  if (container_) Layer::removeChild(container_.get(), true);
  container_ = container;
  // With anchor (0, 0) the position is that of the container's origin corner, which scaling leaves
  // in place. The offset range relies on both.
  container->setIgnoreAnchorPointForPosition(false);
  container->setAnchorPoint(Vec2(0, 0));
  Layer::addChild(container);
  Layer::setContentSize(container->getContentSize());
}

void ScrollView::setContentSize(const Size& size) {
  if (container_) container_->setContentSize(size);
  Layer::setContentSize(size);
}

// --- offset ---

Vec2 ScrollView::minContainerOffset() const {
  const Size& s = container_->getContentSize();
  const float w = s.width * container_->getScaleX();
  const float h = s.height * container_->getScaleY();
  // Content 500 wide in a view of 200 may go to x = -300; narrower content is pinned at 0. On y,
  // content 150 high in a view of 200 gives 50 here and in the maximum, which pins it to the
  // high-y edge.
  return Vec2(std::min(0.f, viewSize_.width - w), viewSize_.height - h);
}

Vec2 ScrollView::maxContainerOffset() const {
  const float h = container_->getContentSize().height * container_->getScaleY();
  return Vec2(0, std::max(0.f, viewSize_.height - h));
}

Vec2 ScrollView::clamped(const Vec2& offset) const {
  const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  return Vec2(std::min(std::max(offset.x, lo.x), hi.x), std::min(std::max(offset.y, lo.y), hi.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  const Vec2 target = bounceable_ ? offset : clamped(offset);
  // An earlier slide would otherwise go on moving the container away from the new offset.
  container_->stopActionByTag(kOffsetActionTag);
  if (!animated) {
    container_->setPosition(target);
    return;
  }
  if (Action* move = MoveTo::create(kAnimationDuration, target)) {
    move->setTag(kOffsetActionTag);
    container_->runAction(move);
  }
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

// --- touch ---

void ScrollView::setTouchEnabled(bool enabled) {
  Layer::setTouchEnabled(enabled);
  if (!enabled) dragging_ = touchMoved_ = false;
}

bool ScrollView::hasVisibleParents() const {
  for (const Node* n = getParent(); n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
  // One touch drags at a time. isVisible() is asked of the ancestors too, so a view under a hidden
  // parent takes no touches.
  if (dragging_ || !isVisible() || !hasVisibleParents()) return false;
  const Rect view(Vec2(), viewSize_);
  Vec2 p;
  if (!view.hasArea() || !tryConvertToNodeSpace(touch->getLocation(), p) || !view.containsPoint(p))
    return false;
  container_->stopActionByTag(kOffsetActionTag);
  dragging_ = true;
  touchMoved_ = false;
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
  if (!dragging_) return;
  Vec2 now, before;
  // Collapsed since the touch began: nothing to drag by.
  if (!tryConvertToNodeSpace(touch->getLocation(), now) ||
      !tryConvertToNodeSpace(touch->getPreviousLocation(), before))
    return;
  // Both points are in node space, so in a view scaled by 2 a touch that moves 10 shifts the
  // container by 5, which shows as 10.
  Vec2 delta = now - before;
  if (direction_ == Direction::Horizontal) delta.y = 0;
  if (direction_ == Direction::Vertical) delta.x = 0;
  if (delta == Vec2()) return;
  touchMoved_ = true;
  const Vec2 next = getContentOffset() + delta;
  container_->setPosition(bounceable_ ? next : clamped(next));
}

void ScrollView::onTouchEnded(Touch*, Event*) { endDrag(); }

void ScrollView::onTouchCancelled(Touch*, Event*) { endDrag(); }

void ScrollView::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  touchMoved_ = false;
  const Vec2 inside = clamped(getContentOffset());
  // The target is already clamped, so the slide ends in range even when bounceable_ lets
  // setContentOffset take offsets as they are.
  if (inside != getContentOffset()) setContentOffset(inside, true);
}

// --- drawing ---

void ScrollView::visit(DrawContext& context) {
  const bool canClip = clipping_ && context.getRenderer() && GLContext::currentGeneration() != 0;
  if (!canClip || !isVisible()) {
    Layer::visit(context);
    return;
  }
  // visitClipped reads this node's transform back from the context, so the push must come first.
  context.pushNode(*this);
  visitClipped(context);
  context.pop();
}

void ScrollView::visitClipped(DrawContext& context) {
  context.flush();  // what came before is drawn unclipped
  const GLboolean wasOn = glIsEnabled(GL_SCISSOR_TEST);
  PixelBox before;
  glGetIntegerv(GL_SCISSOR_BOX, &before.x);
  const DrawTarget& target = context.getTarget();
  PixelBox box =
      pixelBoxOf(Rect(0, 0, viewSize_.width, viewSize_.height), context.getTransform(), target);
  // Nested scroll views clip to what the outer one left.
  if (wasOn) box = intersect(box, before);
  glEnable(GL_SCISSOR_TEST);
  glScissor(box.x, box.y, box.width, box.height);
  visitContents(context);
  // Batched draws must reach GL while the box is still set, or they would be clipped by the outer
  // one.
  context.flush();
  glScissor(before.x, before.y, before.width, before.height);
  if (!wasOn) glDisable(GL_SCISSOR_TEST);
}

// --- children go into the container ---

void ScrollView::addChild(Node* child) {
  if (container_ && child != container_.get())
    container_->addChild(child);
  else
    Layer::addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
  if (container_ && child != container_.get())
    container_->addChild(child, localZOrder);
  else
    Layer::addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  if (container_ && child != container_.get())
    container_->addChild(child, localZOrder, tag);
  else
    Layer::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  if (container_ && child != container_.get())
    container_->addChild(child, localZOrder, name);
  else
    Layer::addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
  if (container_ && child == container_.get()) {
    log("kite: ScrollView::removeChild: the container stays (replace it with setContainer)");
    return;
  }
  if (container_ && child && child->getParent() == container_.get())
    container_->removeChild(child, cleanup);
  else
    Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
  // The container itself stays, so container_ remains valid.
  if (container_) container_->removeAllChildrenWithCleanup(cleanup);
}

}  // namespace kite

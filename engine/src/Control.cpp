/*
 * Keeps a control's enabled, selected and highlighted flags, hooks it up to touches and tells
 * registered handlers about its events. Handlers are stored in one list per event bit, and
 * sendActionsForControlEvents walks the lists for the bits in its mask. Handlers may add or remove
 * others, or drop the control itself, while a send is running. The state setters end in
 * needsLayout so the look can follow the flags, and the touch callbacks here take no touch by
 * themselves.
 */
#include "kite/Control.h"

#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

// Each event type is one bit, so types combine into masks: index 3 gives 1 << 3 = 8. The same
// index picks the list in invocations_.
constexpr Control::EventType eventAt(int index) {
  return static_cast<Control::EventType>(1u << index);
}

}  // namespace

Control::Control() = default;

Control::~Control() = default;

bool Control::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  listener_ = TouchListener::create();
  listener_->setSwallowTouches(true);
  // The dispatcher retains the node around each call and stops calling a
  // listener whose node has died, so `this` is valid whenever these run.
  listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  return true;
}

// Registered per entry rather than once, because removing a node with
// cleanup takes its listeners away and the node may be added again.
void Control::onEnter() {
  Node::onEnter();
  // The getNode test keeps a listener that is still attached from being registered a second time.
  if (listener_ && !listener_->getNode())
    SceneManager::shared().getEventDispatcher().addTouchListener(listener_.get(), this);
}

void Control::onExit() {
  if (listener_) SceneManager::shared().getEventDispatcher().removeListener(listener_.get());
  Node::onExit();
}

// --- state ---

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  needsLayout();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  needsLayout();
}

void Control::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  needsLayout();
}

// The first match wins: disabled hides everything else, and a selected control that is being
// pressed counts as highlighted.
Control::State Control::getState() const {
  if (!enabled_) return State::Disabled;
  if (highlighted_) return State::Highlighted;
  if (selected_) return State::Selected;
  return State::Normal;
}

// --- target-action ---

void Control::logMissingTarget() {
  log("kite: Control: addTargetWithActionForControlEvents needs a target and an action");
}

void Control::addTargetWithActionForControlEvents(Object* target, Handler handler,
                                                  EventType events) {
  if (!handler) {
    log("kite: Control: addTargetWithActionForControlEvents got no handler (events 0x%x)",
        static_cast<unsigned>(events));
    return;
  }
  // Handlers added this way carry an empty key.
  addInvocation(target, std::string(), std::move(handler), events);
}

// Makes a separate Invocation for each event in the mask. A shared one would carry a single
// removed flag, so removing the handler for one event would silence it for the others during a
// send.
void Control::addInvocation(Object* target, std::string key, Handler handler, EventType events) {
  for (int i = 0; i < kEventTypeCount; ++i) {
    if (!hasEvent(events, eventAt(i))) continue;
    auto invocation = std::make_shared<Invocation>();
    invocation->target = target;
    invocation->key = key;
    invocation->handler = handler;
    invocations_[static_cast<size_t>(i)].push_back(std::move(invocation));
  }
}

void Control::removeTargetWithActionForControlEvents(Object* target, EventType events) {
  removeInvocations(target, nullptr, events);
}

// A null target matches every target and a null key every key. The rest are collected in order and
// swapped in, so the remaining handlers keep their calling order.
void Control::removeInvocations(Object* target, const std::string* key, EventType events) {
  for (int i = 0; i < kEventTypeCount; ++i) {
    if (!hasEvent(events, eventAt(i))) continue;
    InvocationList& list = invocations_[static_cast<size_t>(i)];
    InvocationList kept;
    for (auto& invocation : list) {
      const bool matches =
          (!target || invocation->target == target) && (!key || invocation->key == *key);
      if (matches)
        invocation->removed = true;  // a dispatch in flight skips it
      else
        kept.push_back(invocation);
    }
    list.swap(kept);
  }
}

// A handler registered for two events of the mask counts twice.
size_t Control::getHandlerCount(EventType event) const {
  size_t count = 0;
  for (int i = 0; i < kEventTypeCount; ++i)
    if (hasEvent(event, eventAt(i))) count += invocations_[static_cast<size_t>(i)].size();
  return count;
}

void Control::sendActionsForControlEvents(EventType events) {
  // A handler may release the last outside reference to the control, while the loop still reads
  // invocations_.
  RefPtr<Node> keepAlive(this);
  for (int i = 0; i < kEventTypeCount; ++i) {
    const EventType event = eventAt(i);
    if (!hasEvent(events, event)) continue;
    // Iterates over a copy because handlers may change the list. One added meanwhile for this
    // event waits for the next send, and one removed meanwhile is skipped through its flag.
    const InvocationList snapshot = invocations_[static_cast<size_t>(i)];
    for (const auto& invocation : snapshot) {
      if (invocation->removed) continue;
      // A copy: the handler may remove itself, and with it the original.
      const Handler handler = invocation->handler;
      handler(this, event);
    }
  }
}

// --- touch helpers ---

bool Control::isTouchInside(const Touch* touch) const {
  // A collapsed control, or one under a collapsed ancestor, has no inside.
  if (!touch || !getNodeToParentTransform().isInvertible()) return false;
  Vec2 local = touch->getLocation();
  // The bounding box lies in the parent's space, so the touch is converted to that space and not
  // to the control's own. Without a parent the location is used as it is.
  if (getParent() && !getParent()->tryConvertToNodeSpace(local, local)) return false;
  const Rect box = getBoundingBox();
  return box.hasArea() && box.containsPoint(local);
}

bool Control::hasVisibleParents() const {
  // Starts at the parent, so callers must check the control's own visibility themselves.
  for (const Node* n = getParent(); n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool Control::onTouchBegan(Touch*, Event*) { return false; }

void Control::onTouchMoved(Touch*, Event*) {}

void Control::onTouchEnded(Touch*, Event*) {}

void Control::onTouchCancelled(Touch*, Event*) {}

}  // namespace kite

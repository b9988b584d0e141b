/*
 * Actions that do their work in a single call and take no time: run a function, change a node's
 * visibility, remove it or set its position. The work sits in update(), which ignores the progress
 * value; ActionInstant::advance() calls it, and so do composites driven by a fraction.
 */
#include "kite/ActionsInstant.h"

#include <utility>

#include "ActionCreate.h"
#include "kite/Node.h"

namespace kite {

// --- CallFunc ---

CallFunc* CallFunc::create(std::function<void()> func) {
  // Capturing func by reference holds because createAction() runs the init before it returns.
  return createAction<CallFunc>([&](CallFunc& a) { return a.initWithFunction(std::move(func)); });
}

bool CallFunc::initWithFunction(std::function<void()> func) {
  func_ = std::move(func);
  return true;
}

void CallFunc::update(float) {
  if (func_) func_();
}

CallFunc* CallFunc::clone() const { return CallFunc::create(func_); }

// A call has no opposite, so a reversed sequence makes the same call at the mirrored place.
CallFunc* CallFunc::reverse() const { return clone(); }

// --- CallFuncN ---

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
  return createAction<CallFuncN>([&](CallFuncN& a) { return a.initWithFunction(std::move(func)); });
}

bool CallFuncN::initWithFunction(std::function<void(Node*)> func) {
  func_ = std::move(func);
  return true;
}

void CallFuncN::update(float) {
  // Without a target there is no node to pass, so the call is skipped.
  if (func_ && target_) func_(target_);
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(func_); }

CallFuncN* CallFuncN::reverse() const { return clone(); }

// --- visibility ---

Show* Show::create() {
  return createAction<Show>([](Show&) { return true; });
}

void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return Show::create(); }

ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() {
  return createAction<Hide>([](Hide&) { return true; });
}

void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return Hide::create(); }

ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() {
  return createAction<ToggleVisibility>([](ToggleVisibility&) { return true; });
}

void ToggleVisibility::update(float) {
  if (target_) target_->setVisible(!target_->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }

// Two toggles cancel out, so a toggle is its own reverse.
ToggleVisibility* ToggleVisibility::reverse() const { return clone(); }

// --- RemoveSelf ---

RemoveSelf* RemoveSelf::create() {
  return createAction<RemoveSelf>([](RemoveSelf&) { return true; });
}

void RemoveSelf::update(float) {
  // The cleanup stops this action (target_ becomes null) while we run; the
  // action manager keeps the node alive until the step returns.
  Node* target = target_;
  if (target) target->removeFromParentAndCleanup(true);
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(); }

// This does not bring the node back; it removes again. Returning an action rather than null lets a
// sequence that contains it be reversed.
RemoveSelf* RemoveSelf::reverse() const { return clone(); }

// --- Place ---

Place* Place::create(const Vec2& position) {
  return createAction<Place>([&](Place& a) { return a.initWithPosition(position); });
}

bool Place::initWithPosition(const Vec2& position) {
  position_ = position;
  return true;
}

void Place::update(float) {
  if (target_) target_->setPosition(position_);
}

Place* Place::clone() const { return Place::create(position_); }

// The earlier position is not recorded, so the reverse places the node at the same point.
Place* Place::reverse() const { return clone(); }

}  // namespace kite

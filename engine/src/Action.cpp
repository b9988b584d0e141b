/*
 * Turns frame time into progress: advance() takes a time step, calls update() with a fraction that
 * finishes at exactly 1, and returns the time it did not need, which composites pass on to the
 * next child.
 */
#include "kite/Action.h"

#include <algorithm>

#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

Action* Action::reverse() const {
  log("kite: this action has no reverse");
  return nullptr;
}

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::halted() const {
  // A node that left and re-entered during this frame's action phase (moved
  // to another parent) first runs again in the next frame.
  return !target_ || !target_->isActive() || target_->enteredFrame() >= currentFrame();
}

void Action::step(double) {}

void Action::update(float) {}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

double ActionInstant::advance(double dt) {
  done_ = true;
  update(1);
  return dt;
}

bool ActionInterval::initWithDuration(float duration) {
  duration_ = std::max(0.f, duration);
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

double ActionInterval::advance(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  // The tolerance ends the action when rounding leaves elapsed_ a hair short, and keeps a zero
  // duration away from the division below.
  if (elapsed_ >= duration_ - kTimeEpsilon) {
    done_ = true;
    update(1);
    // With duration 1 and elapsed_ 1.25, 0.25 is left over.
    return std::max(0.0, elapsed_ - duration_);
  }
  update(static_cast<float>(elapsed_ / duration_));
  return 0;
}

}  // namespace kite

// Action: the base classes of timed actions. An action is started on a
// target, stepped once per frame by the action manager and stopped (its stop
// hook) when it completes or is stopped. Interval actions keep their elapsed
// time in double precision and complete in the first frame where
// elapsed >= duration - 1e-6; their last update is update(1). The concrete
// actions live in Actions.h, the eases in Ease.h.
#pragma once

#include "kite/Object.h"

namespace kite {

class Node;

class Action : public Object {
 public:
  static constexpr int kInvalidTag = -1;
  // Tolerance of the completion test, so 60 steps of 1/60 s complete 1 s.
  static constexpr double kTimeEpsilon = 1e-6;

  virtual Action* clone() const = 0;
  // Null (with a log line) for actions that have no reverse.
  virtual Action* reverse() const;

  virtual void startWithTarget(Node* target);
  // The stop hook: runs once when the action completes or is stopped.
  virtual void stop();
  virtual bool isDone() const { return true; }
  // One frame's advance of a top-level action; the frame time stays in
  // double precision from the frame loop down.
  virtual void step(double dt);
  // Progress in [0, 1].
  virtual void update(float t);

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;
  // True once the action was stopped, or while its target is paused, out of
  // the running scene or entered this frame: a composite then runs nothing
  // more of its chain in this frame.
  bool halted() const;

  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  // Advances by `dt` seconds. When the action completes in this advance the
  // time it did not use is returned (>= 0); isDone() tells which happened.
  // Composite actions use this to carry left-over time into the next part.
  virtual double advance(double dt) = 0;
  void step(double dt) override { advance(dt); }

 protected:
  float duration_ = 0;
};

// Completes on its first advance.
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override { return done_; }
  double advance(double dt) override;

 private:
  bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  void startWithTarget(Node* target) override;
  bool isDone() const override { return done_; }
  double advance(double dt) override;
  double getElapsed() const { return elapsed_; }

 protected:
  double elapsed_ = 0;
  bool done_ = false;
};

}  // namespace kite

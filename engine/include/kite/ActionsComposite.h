// Composite actions: sequence, spawn, repeat and repeat-forever. They step
// their children through advance(dt), so the time one child leaves over when
// it completes carries into the next child in the same frame, and every
// child completes by its own epsilon test. When a child completes its stop
// hook runs, then the next child starts (startWithTarget at that moment).
// A call-back inside a composite may stop the composite, pause or remove its
// node or start other actions. Before each child the composite checks
// whether it was stopped or its node is paused or out of the running scene,
// and returns at once if so: the rest of that frame's time is dropped, and
// the next child (or run) starts and steps in the first frame the node runs
// again. A removal with cleanup stops the chain for good. Stopping a
// composite stops only the children that are running; a call-back not
// reached never fires.
// Sequence, spawn and repeat also follow update(t), so an ease can wrap them.
#pragma once

#include <utility>
#include <vector>

#include "kite/Action.h"
#include "kite/Object.h"

namespace kite {

// Runs its actions one after the other. The first one starts when the
// sequence first steps.
class Sequence : public ActionInterval {
 public:
  Sequence() = default;
  // Null entries are skipped with a log line; null when none is left.
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  // Sequence::create(a, b, c). A trailing null (the end marker of the older
  // variadic style) is dropped quietly; any other null is logged.
  template <class... Rest>
  static Sequence* create(FiniteTimeAction* first, Rest... rest) {
    std::vector<FiniteTimeAction*> list{first, rest...};
    if (list.size() > 1 && !list.back()) list.pop_back();
    return create(list);
  }
  static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  double advance(double dt) override;
  void update(float t) override;
  Sequence* clone() const override;
  Sequence* reverse() const override;

  size_t getActionCount() const { return actions_.size(); }
  FiniteTimeAction* getActionAt(size_t i) const { return actions_.at(i); }

 private:
  void startCurrent();
  void finishCurrent();

  RefVector<FiniteTimeAction> actions_;
  std::vector<double> splits_;  // progress at which each child begins; n+1 entries
  size_t current_ = 0;
  bool currentStarted_ = false;
  bool currentUpdated_ = false;  // an instant reached by update(t) fires once
};

// Runs its actions together; lasts as long as the longest, the shorter ones
// simply finish earlier.
class Spawn : public ActionInterval {
 public:
  Spawn() = default;
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <class... Rest>
  static Spawn* create(FiniteTimeAction* first, Rest... rest) {
    std::vector<FiniteTimeAction*> list{first, rest...};
    if (list.size() > 1 && !list.back()) list.pop_back();
    return create(list);
  }
  static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
  bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  double advance(double dt) override;
  void update(float t) override;
  Spawn* clone() const override;
  Spawn* reverse() const override;

 private:
  void finishChild(size_t i);

  RefVector<FiniteTimeAction> actions_;
  std::vector<char> finished_;
};

// Runs its action `times` times in a row; duration = times x the action's.
class Repeat : public ActionInterval {
 public:
  Repeat() = default;
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool initWithAction(FiniteTimeAction* action, unsigned times);

  void startWithTarget(Node* target) override;
  void stop() override;
  double advance(double dt) override;
  void update(float t) override;
  Repeat* clone() const override;
  Repeat* reverse() const override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }

 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned count_ = 0;  // completed runs
  bool innerRunning_ = false;
};

// Runs its action again and again; never done (stop it, or stop all actions
// of its node). An inner action of zero duration runs at most once a frame.
class RepeatForever : public ActionInterval {
 public:
  RepeatForever() = default;
  static RepeatForever* create(FiniteTimeAction* action);
  bool initWithAction(FiniteTimeAction* action);

  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override { return false; }
  double advance(double dt) override;
  // Progress means nothing for an endless action.
  void update(float) override {}
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }

 private:
  RefPtr<FiniteTimeAction> inner_;
  bool innerRunning_ = false;
};

}  // namespace kite

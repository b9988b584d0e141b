/*
 * Combines child actions into one: in order, side by side, a set number of times or without end.
 * The containers can be driven in two ways: advance() hands real time to the children and carries
 * the leftover on, while update() maps a single fraction onto them for an outer action that
 * controls the timing. Both ways work on the same progress state, which startWithTarget() resets.
 * A child may run a call-back that stops the container, so target_ or halted() is checked again
 * before the container goes on to further work.
 */
#include "kite/ActionsComposite.h"

#include <algorithm>

#include "ActionCreate.h"
#include "kite/ActionsInterval.h"
#include "kite/Log.h"

namespace kite {

namespace {

// Clones every action of `list`; false (with a log line) when one fails.
bool cloneAll(const RefVector<FiniteTimeAction>& list, std::vector<FiniteTimeAction*>* out) {
  for (FiniteTimeAction* a : list) {
    // A null clone and a clone of another type both come out of the cast as null, so one test
    // covers both.
    auto* copy = dynamic_cast<FiniteTimeAction*>(a->clone());
    if (!copy) {
      log("kite: clone of a composite action failed");
      return false;
    }
    out->push_back(copy);
  }
  return true;
}

FiniteTimeAction* reverseOf(const FiniteTimeAction* a) {
  return dynamic_cast<FiniteTimeAction*>(a->reverse());
}

}  // namespace

// --- Sequence ---

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  return createAction<Sequence>([&](Sequence& s) { return s.initWithActions(actions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
  return create(std::vector<FiniteTimeAction*>{one, two});
}

// Null entries are dropped, and the init fails if nothing is left, so a sequence that create()
// returns has at least one child.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  actions_.clear();
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) {
      log("kite: Sequence skips a null action at position %zu", i);
      continue;
    }
    actions_.pushBack(actions[i]);
  }
  if (actions_.empty()) {
    log("kite: Sequence got no actions");
    return false;
  }
  double total = 0;
  for (FiniteTimeAction* a : actions_) total += a->getDuration();
  duration_ = static_cast<float>(total);
  // splits_ gets one more entry than there are children: child i covers the fractions from
  // splits_[i] to splits_[i + 1]. Durations 1, 0 and 3 give 0, 0.25, 0.25, 1.
  splits_.assign(1, 0.0);
  double sum = 0;
  for (FiniteTimeAction* a : actions_) {
    sum += a->getDuration();
    splits_.push_back(total > 0 ? sum / total : 0.0);
  }
  // Rounding could leave the last sum just off 1. When all durations are 0 this also gives the
  // last child the whole range.
  splits_.back() = 1.0;
  return true;
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
  currentUpdated_ = false;
}

// A child is started only when its turn comes, so it reads the node's state as the children before
// it left it.
void Sequence::startCurrent() {
  currentStarted_ = true;
  currentUpdated_ = false;
  actions_.at(current_)->startWithTarget(target_);
}

void Sequence::finishCurrent() {
  // Cleared first: a stop hook that stops this sequence must not stop the
  // child a second time.
  RefPtr<FiniteTimeAction> child(actions_.at(current_));
  currentStarted_ = false;
  ++current_;
  child->stop();
}

// Only the current child can need a stop: earlier ones got theirs in finishCurrent(), later ones
// have not started.
void Sequence::stop() {
  if (currentStarted_ && current_ < actions_.size()) {
    RefPtr<FiniteTimeAction> child(actions_.at(current_));
    currentStarted_ = false;
    child->stop();
  }
  ActionInterval::stop();
}

double Sequence::advance(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  double left = dt;
  while (current_ < actions_.size()) {
    // A call-back may have stopped us (stop all, cleanup) or paused or
    // detached the node: the next child waits, and this frame's time left
    // over is dropped.
    if (halted()) return 0;
    FiniteTimeAction* child = actions_.at(current_);
    if (!currentStarted_) {
      startCurrent();
      if (halted()) return 0;
    }
    left = child->advance(left);
    if (!target_) return 0;
    if (!child->isDone()) return 0;
    finishCurrent();
    if (!target_) return 0;
  }
  done_ = true;
  return left;
}

// Closes each child whose range t has passed with update(1), then gives the current one its local
// fraction. With splits 0, 0.25, 1 and t = 0.5, the first child is finished and the second gets
// 0.25 / 0.75, a third. The last child is not finished here; stop() ends it. Finished children are
// not reopened, so a t that falls back below the current range gives a negative fraction.
void Sequence::update(float t) {
  const size_t n = actions_.size();
  while (!halted() && current_ < n) {
    FiniteTimeAction* child = actions_.at(current_);
    if (!currentStarted_) {
      startCurrent();
      if (halted()) return;
    }
    const double begin = splits_[current_];
    const double end = splits_[current_ + 1];
    const bool last = current_ + 1 == n;
    if (!last && t >= end) {
      // A child without a range that already ran on a smaller t must not run a second time, or a
      // call-back would fire twice.
      if (!(end <= begin && currentUpdated_)) child->update(1);
      if (!target_) return;
      finishCurrent();
      continue;
    }
    if (end > begin) {
      child->update(static_cast<float>((t - begin) / (end - begin)));
    } else if (!currentUpdated_) {
      // A last child of zero duration lands here on every further update; currentUpdated_ limits
      // it to one run.
      child->update(1);
    }
    currentUpdated_ = true;
    return;
  }
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  if (!cloneAll(actions_, &copies)) return nullptr;
  return Sequence::create(copies);
}

// Reverses both the order and each child. One child without a reverse makes the whole sequence
// irreversible.
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (size_t i = actions_.size(); i-- > 0;) {
    FiniteTimeAction* r = reverseOf(actions_.at(i));
    if (!r) {
      log("kite: Sequence has no reverse: its action %zu has none", i);
      return nullptr;
    }
    reversed.push_back(r);
  }
  return Sequence::create(reversed);
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  return createAction<Spawn>([&](Spawn& s) { return s.initWithActions(actions); });
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
  return create(std::vector<FiniteTimeAction*>{one, two});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
  actions_.clear();
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) {
      log("kite: Spawn skips a null action at position %zu", i);
      continue;
    }
    actions_.pushBack(actions[i]);
  }
  if (actions_.empty()) {
    log("kite: Spawn got no actions");
    return false;
  }
  float longest = 0;
  for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
  duration_ = longest;
  return true;
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // One flag per child, set once the child has been stopped, so that neither advance(), update()
  // nor stop() handles it again.
  finished_.assign(actions_.size(), 0);
  for (FiniteTimeAction* a : actions_) {
    a->startWithTarget(target);
    if (!target_) return;
  }
}

// The flag is set before the stop hook runs, so a hook that stops this spawn does not stop the
// same child again.
void Spawn::finishChild(size_t i) {
  finished_[i] = 1;
  RefPtr<FiniteTimeAction> child(actions_.at(i));
  child->stop();
}

void Spawn::stop() {
  for (size_t i = 0; i < finished_.size(); ++i)
    if (!finished_[i]) finishChild(i);
  ActionInterval::stop();
}

// Children run side by side, so each gets the full dt, not what the previous one left. With
// durations 0.2 and 0.5 and steps of 0.3, the first step finishes the short child and returns 0;
// the second finishes the long one and returns 0.1.
double Spawn::advance(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  double left = dt;
  bool allDone = true;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    // Stopped, or the node paused or detached by an earlier child: the rest
    // wait for the node and lose this frame's time.
    if (halted()) return 0;
    FiniteTimeAction* child = actions_.at(i);
    const double childLeft = child->advance(dt);
    if (!target_) return 0;
    if (!child->isDone()) {
      allDone = false;
      continue;
    }
    // The child that ends last this frame leaves the least time over.
    left = std::min(left, childLeft);
    finishChild(i);
    if (!target_) return 0;
  }
  if (!allDone) return 0;
  done_ = true;
  return left;
}

void Spawn::update(float t) {
  const double total = duration_;
  for (size_t i = 0; i < actions_.size() && !halted(); ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction* child = actions_.at(i);
    const double d = child->getDuration();
    // Converts the spawn's fraction to the child's own. In a spawn of 2, a child of 0.5 reaches 1
    // at t = 0.25, while a child of 2 gets t unchanged. Children as long as the spawn are left for
    // stop() to end.
    const double local = d > 0 ? t * total / d : 1.0;
    // Shorter children are done once their own time is up.
    if (d <= 0 || (d < total && local >= 1)) {
      child->update(1);
      if (target_) finishChild(i);
      continue;
    }
    child->update(static_cast<float>(local));
  }
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  if (!cloneAll(actions_, &copies)) return nullptr;
  return Spawn::create(copies);
}

Spawn* Spawn::reverse() const {
  // A shorter action ends with the spawn, so its reverse starts late.
  std::vector<FiniteTimeAction*> reversed;
  for (size_t i = 0; i < actions_.size(); ++i) {
    FiniteTimeAction* a = actions_.at(i);
    FiniteTimeAction* r = reverseOf(a);
    if (!r) {
      log("kite: Spawn has no reverse: its action %zu has none", i);
      return nullptr;
    }
    // With durations 2 and 0.5, the short action's reverse waits 1.5 first, so both end together
    // at 2.
    const float pad = duration_ - a->getDuration();
    if (pad > 0) r = Sequence::create(DelayTime::create(pad), r);
    reversed.push_back(r);
  }
  return Spawn::create(reversed);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  return createAction<Repeat>([&](Repeat& r) { return r.initWithAction(action, times); });
}

// A count of 0 is accepted: the inner action is never started, and the first advance() finishes
// and returns its whole step.
bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    log("kite: Repeat got a null action (%u times)", times);
    return false;
  }
  inner_ = action;
  times_ = times;
  duration_ = action->getDuration() * static_cast<float>(times);
  return true;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  count_ = 0;
  innerRunning_ = false;
  if (times_ > 0) {
    innerRunning_ = true;
    inner_->startWithTarget(target);
  }
}

void Repeat::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

// One step can cover several runs. With an inner duration of 0.4, three runs and a step of 1, two
// runs finish and the third advances by 0.2.
double Repeat::advance(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  double left = dt;
  while (count_ < times_) {
    // The next run waits while the node is paused or detached.
    if (halted()) return 0;
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target_);
      if (halted()) return 0;
    }
    left = inner_->advance(left);
    if (!target_) return 0;
    if (!inner_->isDone()) return 0;
    // The run is marked as over and counted before the stop hook, so a hook that stops this action
    // does not stop the inner one twice.
    innerRunning_ = false;
    ++count_;
    inner_->stop();
    if (!target_) return 0;
  }
  done_ = true;
  return left;
}

// The whole part of x is the number of runs passed, the rest the progress in the current one. Four
// runs at t = 0.6 give x = 2.4: two runs are closed and the third gets 0.4. The last run is not
// closed here, so t = 1 reaches it as update(1).
void Repeat::update(float t) {
  if (times_ == 0) return;
  const double x = static_cast<double>(t) * times_;
  while (!halted() && count_ + 1 < times_ && x >= count_ + 1) {
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target_);
      if (halted()) return;
    }
    inner_->update(1);
    if (!target_) return;
    innerRunning_ = false;
    ++count_;
    inner_->stop();
  }
  if (halted() || count_ >= times_) return;
  if (!innerRunning_) {
    innerRunning_ = true;
    inner_->startWithTarget(target_);
    if (halted()) return;
  }
  inner_->update(static_cast<float>(x - count_));
}

// The inner action is cloned too, since it holds the target and progress of a single run.
Repeat* Repeat::clone() const {
  auto* copy = dynamic_cast<FiniteTimeAction*>(inner_->clone());
  return copy ? Repeat::create(copy, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = reverseOf(inner_.get());
  if (!r) {
    log("kite: Repeat has no reverse: its action has none");
    return nullptr;
  }
  return Repeat::create(r, times_);
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  return createAction<RepeatForever>([&](RepeatForever& r) { return r.initWithAction(action); });
}

bool RepeatForever::initWithAction(FiniteTimeAction* action) {
  if (!action) {
    log("kite: RepeatForever got a null action");
    return false;
  }
  inner_ = action;
  // This is the length of one run, not of the whole action.
  duration_ = action->getDuration();
  return true;
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

// Does not set done_, so the action goes on until it is stopped from outside. Leftover time flows
// into the next run, which keeps the rhythm independent of the frame rate.
double RepeatForever::advance(double dt) {
  elapsed_ += dt;
  // A run that takes no time would otherwise repeat without end in one frame.
  const bool takesNoTime = inner_->getDuration() <= kTimeEpsilon;
  double left = dt;
  for (;;) {
    // The next run starts when reached, so one that waits for a paused or
    // detached node starts from the node's state when it runs again.
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target_);
    }
    if (halted()) return 0;
    left = inner_->advance(left);
    if (!target_) return 0;
    if (!inner_->isDone()) return 0;
    innerRunning_ = false;
    inner_->stop();
    if (halted() || takesNoTime) return 0;
  }
}

RepeatForever* RepeatForever::clone() const {
  auto* copy = dynamic_cast<FiniteTimeAction*>(inner_->clone());
  return copy ? RepeatForever::create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
  FiniteTimeAction* r = reverseOf(inner_.get());
  if (!r) {
    log("kite: RepeatForever has no reverse: its action has none");
    return nullptr;
  }
  return RepeatForever::create(r);
}

}  // namespace kite

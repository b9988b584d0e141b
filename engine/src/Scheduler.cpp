/*
 * Runs per-frame steps and keyed timers for nodes, both kept in flat lists that are walked by
 * index. Unscheduling only marks an entry dead; the walks pass over it, and compact() erases it
 * once no walk is running, so callbacks can schedule and unschedule without shifting entries under
 * the loop. stepIndex_ maps a node to its slot in the step list and has to match it after each
 * erase.
 */
#include "kite/Scheduler.h"

#include <algorithm>
#include <charconv>

#include "kite/Action.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

// Node's timer calls take seconds in single precision, where 0.3 is
// 0.30000001. Counted at that length against the frame clock, a repeating
// timer falls a frame behind its 0.3 s grid after a few dozen fires, so a
// time that is exactly a float is read as the shortest decimal that rounds
// to it.
double decimalSeconds(double seconds) {
  const auto single = static_cast<float>(seconds);
  // A double 0.3 is not exactly a float and returns unchanged; 0.3f widened to double is printed
  // as "0.3" and parsed back as the double 0.3.
  if (static_cast<double>(single) != seconds) return seconds;
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, single);
  if (end.ec != std::errc()) return seconds;
  double decimal = seconds;
  std::from_chars(text, end.ptr, decimal);
  return decimal;
}

}  // namespace

// Strict comparisons: an entry added, or a node entered, in frame 10 first runs in frame 11.
bool Scheduler::eligible(const Node* target, uint64_t addedFrame, uint64_t frame) {
  return target->isActive() && addedFrame < frame && target->enteredFrame() < frame;
}

void Scheduler::markDead(StepEntry& e) {
  e.dead = true;
  needsCompact_ = true;
}

void Scheduler::markDead(TimerEntry& e) {
  e.dead = true;
  needsCompact_ = true;
}

void Scheduler::scheduleUpdate(Node* target) {
  if (stepIndex_.count(target)) return;
  stepIndex_[target] = steps_.size();
  steps_.push_back({target, currentFrame(), false});
}

void Scheduler::unscheduleUpdate(Node* target) {
  auto it = stepIndex_.find(target);
  if (it == stepIndex_.end()) return;
  markDead(steps_[it->second]);
  // Dropped at once, so the node can be scheduled again before the dead entry is erased.
  stepIndex_.erase(it);
}

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, double interval,
                         unsigned repeat, double delay) {
  // The same key on the same node replaces the old timer, and the count starts afresh.
  for (TimerEntry& e : timers_)
    if (e.target == target && e.key == key) markDead(e);
  interval = decimalSeconds(std::max(0.0, interval));
  delay = decimalSeconds(delay);
  // Interval 0.5 with delay 2 fires at 2, 2.5, 3; without a delay, at 0.5, 1. `repeat` counts
  // fires after the first, so 2 gives three.
  TimerEntry entry{target, key,   std::move(callback), interval, delay > 0 ? delay : interval, 0.0,
                   repeat, false, currentFrame(),      false};
  timers_.push_back(std::move(entry));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  for (TimerEntry& e : timers_)
    if (e.target == target && e.key == key) markDead(e);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  for (const TimerEntry& e : timers_)
    if (e.target == target && e.key == key && !e.dead) return true;
  return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  auto it = stepIndex_.find(target);
  if (it != stepIndex_.end()) {
    markDead(steps_[it->second]);
    stepIndex_.erase(it);
  }
  for (TimerEntry& e : timers_)
    if (e.target == target) markDead(e);
}

void Scheduler::runSteps(float dt, uint64_t frame) {
  ++iterating_;
  // Entries appended during the walk are skipped by the frame test.
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].dead || !eligible(steps_[i].target, steps_[i].addedFrame, frame)) continue;
    // Holds the node for the whole step, which may release it or reallocate the list.
    RefPtr<Node> keep(steps_[i].target);
    keep->runStep(dt);
  }
  --iterating_;
  if (!iterating_) compact();
}

void Scheduler::runTimers(double dt, uint64_t frame) {
  ++iterating_;
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].dead || !eligible(timers_[i].target, timers_[i].addedFrame, frame)) continue;
    RefPtr<Node> keep(timers_[i].target);
    timers_[i].elapsed += dt;
    // Catches up after a long frame: interval 0.1 and dt 0.35 fire three times and carry about
    // 0.05 over.
    for (;;) {
      TimerEntry& e = timers_[i];
      if (e.dead || !e.target->isActive()) break;
      const double due = e.fired ? e.interval : e.firstDelay;
      if (e.elapsed < due - Action::kTimeEpsilon) break;
      e.elapsed -= due;
      e.fired = true;
      const bool last = e.repeatsLeft == 0;
      // Marked before the call, so a callback that schedules its own key again gets a new entry
      // that stays alive.
      if (last)
        markDead(e);
      else if (e.repeatsLeft != kRepeatForever)
        --e.repeatsLeft;
      if (e.interval <= 0) e.elapsed = 0;  // a zero interval fires once a frame
      // The callback may schedule (reallocating the list) or unschedule itself.
      Callback callback = e.callback;
      callback(static_cast<float>(due));
      // Reads the list again because `e` may dangle after the callback.
      if (last || timers_[i].interval <= 0) break;
    }
  }
  --iterating_;
  if (!iterating_) compact();
}

size_t Scheduler::stepCount() const {
  return static_cast<size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const StepEntry& e) { return !e.dead; }));
}

size_t Scheduler::timerCount() const {
  return static_cast<size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const TimerEntry& e) { return !e.dead; }));
}

void Scheduler::clear() {
  needsCompact_ = false;
  stepIndex_.clear();
  steps_.clear();
  timers_.clear();
}

void Scheduler::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  const size_t before = steps_.size();
  steps_.erase(
      std::remove_if(steps_.begin(), steps_.end(), [](const StepEntry& e) { return e.dead; }),
      steps_.end());
  // Erasing shifts later entries: with A, dead B, C, node C moves from slot 2 to 1.
  if (steps_.size() != before) {
    stepIndex_.clear();
    for (size_t i = 0; i < steps_.size(); ++i) stepIndex_[steps_[i].target] = i;
  }
  timers_.erase(
      std::remove_if(timers_.begin(), timers_.end(), [](const TimerEntry& e) { return e.dead; }),
      timers_.end());
}

}  // namespace kite

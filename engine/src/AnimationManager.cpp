/*
 * Plays named timeline sequences on a tree of nodes. A run stops the actions of the previous one,
 * returns properties the new sequence leaves alone to their captured base values, then starts one
 * action for each usable track and, last, a driver on the root. The driver fires call-backs and
 * reports the end to sequenceEnded, which informs listeners and may chain the next sequence. All
 * these actions share one clock, so a speed change reaches those already running. Base values have
 * to be captured before a run for the restoring to have any effect.
 */
#include "kite/AnimationManager.h"

#include <algorithm>

#include "kite/AnimationSequenceAction.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

// Runs on the root: fires the call-back keyframes in time order and reports
// the end of the sequence to the manager. It does not keep the manager
// alive (the root does); the manager detaches it when it goes.
class TimelineDriver : public ActionInterval {
 public:
  static TimelineDriver* create(AnimationManager* manager, const TimelineSequence& sequence,
                                TimelineClock* clock, float tween, double offset) {
    auto* d = new TimelineDriver();
    // The tween comes first and the sequence follows it, so the driver lasts for both.
    d->initWithDuration(sequence.duration + tween);
    d->manager_ = manager;
    d->name_ = sequence.name;
    d->callbacks_ = sequence.callbacks;
    d->clock_ = clock;
    d->tween_ = tween;
    d->offset_ = offset;
    d->autorelease();
    return d;
  }

  // Call-backs can still fire after this, but the end is no longer reported.
  void detach() { manager_ = nullptr; }

  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    pendingOffset_ = offset_;
    nextCallback_ = 0;
    stopped_ = false;
  }

  void stop() override {
    stopped_ = true;
    ActionInterval::stop();
  }

  // Returns the real time left unused, which is 0 until the end is reached. Time inside is
  // timeline time, dt multiplied by the clock's speed.
  double advance(double dt) override {
    if (done_) return dt;
    const double speed = std::max(0.f, clock_->speed);
    // The offset is timeline time already, so it is added unscaled, and only in the first advance
    // after a start. Call-backs it skips over still fire in that advance.
    elapsed_ += dt * speed + pendingOffset_;
    pendingOffset_ = 0;
    const bool ending = elapsed_ >= duration_ - kTimeEpsilon;
    // Keep this action and its node alive through call-backs that stop or
    // remove them.
    RefPtr<Action> keep(this);
    RefPtr<Node> keepTarget(target_);
    Node* root = target_;
    // Call-back times count from the end of the tween. With a tween of 0.5, an elapsed time of 1.5
    // is sequence time 1.0, and during the tween the value is negative, so nothing fires yet. At
    // the end it is held to the sequence's length, so overshoot does not reach call-backs placed
    // beyond it.
    const double sequenceTime = ending ? duration_ - tween_ : elapsed_ - tween_;
    while (nextCallback_ < callbacks_.size() &&
           callbacks_[nextCallback_].time <= sequenceTime + kTimeEpsilon) {
      const TimelineCallback& cb = callbacks_[nextCallback_++];
      if (cb.call) cb.call(root);
      // A call-back stopped this action: the remaining ones must not fire and no end is reported.
      if (stopped_) return 0;
    }
    if (!ending) return 0;
    done_ = true;
    // The overshoot in timeline seconds. It goes to the manager as the start offset of a chained
    // sequence, so chains do not drift. The return value converts it to real time: 0.1 at speed 2
    // is 0.05.
    const double leftOver = std::max(0.0, elapsed_ - duration_);
    if (manager_) {
      // A listener may drop the last other reference to the manager while sequenceEnded is still
      // using it.
      RefPtr<AnimationManager> keepManager(manager_);
      manager_->sequenceEnded(name_, leftOver);
    }
    return speed > 0 ? leftOver / speed : 0;
  }

  TimelineDriver* clone() const override {
    TimelineSequence s;
    s.name = name_;
    // create adds the tween again, so it is taken off here.
    s.duration = duration_ - tween_;
    s.callbacks = callbacks_;
    return create(manager_, s, clock_.get(), tween_, offset_);
  }

 private:
  AnimationManager* manager_ = nullptr;
  std::string name_;
  std::vector<TimelineCallback> callbacks_;
  RefPtr<TimelineClock> clock_;
  float tween_ = 0;
  double offset_ = 0;
  double pendingOffset_ = 0;
  size_t nextCallback_ = 0;
  bool stopped_ = false;
};

bool animates(const TimelineSequence& sequence, const Node* node, TimelineProperty property) {
  for (const TimelineTrack& t : sequence.tracks)
    if (t.node == node && t.property == property) return true;
  return false;
}

}  // namespace

AnimationManager* AnimationManager::create() { return kite::create<AnimationManager>(); }

bool AnimationManager::init() {
  clock_ = TimelineClock::create();
  return clock_ != nullptr;
}

AnimationManager::~AnimationManager() {
  for (Action* a : started_)
    if (auto* driver = dynamic_cast<TimelineDriver*>(a)) driver->detach();
}

// The pointer goes into sequences_ and may dangle once a sequence is added; null means no such
// name.
const TimelineSequence* AnimationManager::find(const std::string& name) const {
  for (const TimelineSequence& s : sequences_)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> AnimationManager::getSequenceNames() const {
  std::vector<std::string> names;
  for (const TimelineSequence& s : sequences_) names.push_back(s.name);
  return names;
}

float AnimationManager::getSequenceDuration(const std::string& name) const {
  if (const TimelineSequence* s = find(name)) return s->duration;
  log("kite: %s: no timeline sequence named '%s'", source_.c_str(), name.c_str());
  return 0;
}

void AnimationManager::setSpeed(float speed) {
  // The negated comparison also catches NaN.
  if (!(speed >= 0)) {
    log("kite: %s: timeline speed %g taken as 0", source_.c_str(), speed);
    speed = 0;
  }
  clock_->speed = speed;
}

// Names stay unique: a second sequence with the same name replaces the first in its place. The
// latest one marked autoPlay wins.
void AnimationManager::addSequence(const TimelineSequence& sequence) {
  for (TimelineSequence& s : sequences_)
    if (s.name == sequence.name) {
      s = sequence;
      if (sequence.autoPlay) autoPlay_ = sequence.name;
      return;
    }
  sequences_.push_back(sequence);
  if (sequence.autoPlay) autoPlay_ = sequence.name;
}

// Reads the nodes as they are now, so it belongs before any sequence has changed them. Several
// tracks on the same node and property share one entry.
void AnimationManager::captureBaseValues() {
  bases_.clear();
  for (const TimelineSequence& s : sequences_)
    for (const TimelineTrack& t : s.tracks) {
      const bool known = std::any_of(bases_.begin(), bases_.end(), [&](const BaseValue& b) {
        return b.node == t.node && b.property == t.property;
      });
      if (!known) bases_.push_back({t.node, t.property, readTimelineValue(t.node, t.property)});
    }
}

void AnimationManager::runAnimationsForSequenceNamed(const std::string& name) { run(name, 0, 0); }

void AnimationManager::runAnimationsForSequenceNamedTweenDuration(const std::string& name,
                                                                  float tween) {
  run(name, tween > 0 ? tween : 0, 0);
}

void AnimationManager::stopAnimations() {
  stopStarted();
  running_.clear();
}

void AnimationManager::stopStarted() {
  // Works on a copy with started_ already empty, so that code reached through removeAction can
  // change started_ without disturbing this loop. Drivers are detached first so that a removed one
  // cannot report an end.
  RefVector<Action> started = started_;
  started_.clear();
  ActionManager& actions = SceneManager::shared().getActionManager();
  for (Action* a : started) {
    if (auto* driver = dynamic_cast<TimelineDriver*>(a)) driver->detach();
    actions.removeAction(a);
  }
}

void AnimationManager::restoreUnanimated(const TimelineSequence& sequence, float tween) {
  for (const BaseValue& b : bases_) {
    if (animates(sequence, b.node, b.property)) continue;
    if (tween <= 0) {
      applyTimelineValue(b.node, b.property, b.value);
      continue;
    }
    TimelineTrack back;
    // A track of zero length with a single keyframe: the whole action is the tween, blending from
    // the current value to the base value.
    back.node = b.node;
    back.property = b.property;
    back.keyframes.push_back(Keyframe{0, b.value, TimelineEasing()});
    auto* action = AnimationSequenceAction::create(0, back, tween);
    if (!action) continue;
    action->setClock(clock_.get());
    b.node->runAction(action);
    started_.pushBack(action);
  }
}

void AnimationManager::run(const std::string& name, float tween, double offset) {
  const TimelineSequence* found = find(name);
  if (!found) {
    log("kite: %s: no timeline sequence named '%s'", source_.c_str(), name.c_str());
    return;
  }
  if (!root_) {
    log("kite: %s: timeline sequence '%s' has no root to run on", source_.c_str(), name.c_str());
    return;
  }
  const TimelineSequence sequence = *found;  // hooks below may replace sequences
  // Lets sequenceEnded tell whether a listener started another run.
  ++runCount_;
  stopStarted();
  running_ = sequence.name;
  // Must come after stopStarted, which empties started_, since the actions made here are added to
  // it.
  restoreUnanimated(sequence, tween);
  for (const TimelineTrack& track : sequence.tracks) {
    // Without a tween the nodes take their first pose at once, before any action has advanced.
    // With a tween they must keep their current values, because each action reads its blend start
    // from them.
    if (tween <= 0) applyTimelineValue(track.node, track.property, track.valueAt(offset));
    auto* action = AnimationSequenceAction::create(sequence.duration, track, tween);
    if (!action) continue;
    action->setClock(clock_.get());
    action->setStartOffset(offset);
    track.node->runAction(action);
    started_.pushBack(action);
  }
  // Last, so that in the frame a sequence ends its tracks reach their end
  // values before the driver reports the end.
  auto* driver = TimelineDriver::create(this, sequence, clock_.get(), tween, offset);
  root_->runAction(driver);
  started_.pushBack(driver);
}

void AnimationManager::sequenceEnded(const std::string& name, double leftOver) {
  // An end reported for anything but the running sequence is ignored.
  if (running_ != name) return;
  // Cleared before the listeners run, so a sequence they start is not wiped from running_
  // afterwards.
  running_.clear();
  const unsigned before = runCount_;
  if (delegate_) delegate_->completedAnimationSequenceNamed(name);
  if (completed_) {
    CompletedCallback callback = completed_;  // it may replace itself
    callback(name);
  }
  // A sequence started by a listener takes precedence over the chained one.
  if (runCount_ != before) return;
  // Looked up only now, because the listeners may have replaced or added sequences.
  const TimelineSequence* sequence = find(name);
  if (sequence && !sequence->next.empty()) run(sequence->next, 0, leftOver);
}

}  // namespace kite

/*
 * Drives one property of one node along a timeline track, optionally blending into it first. The
 * start records the property's current value, advance converts real time to timeline time through
 * the shared clock, and update applies the value for that moment. The start offset is read when
 * the action starts, so it has to be set before then.
 */
#include "kite/AnimationSequenceAction.h"

#include <algorithm>

#include "kite/Log.h"

namespace kite {

AnimationSequenceAction* AnimationSequenceAction::create(float duration, const TimelineTrack& track,
                                                         float tween) {
  auto* action = new (std::nothrow) AnimationSequenceAction();
  if (action && action->initWithTrack(duration, track, tween)) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

bool AnimationSequenceAction::initWithTrack(float duration, const TimelineTrack& track,
                                            float tween) {
  // The negated comparisons refuse NaN as well as negative numbers.
  if (track.keyframes.empty() || !(duration >= 0) || !(tween >= 0)) {
    log("kite: animation-sequence action for '%s' needs keyframes and a duration and tween >= 0 "
        "(got %zu keyframes, duration %g, tween %g)",
        timelinePropertyName(track.property), track.keyframes.size(), duration, tween);
    return false;
  }
  track_ = track;
  tween_ = tween;
  return initWithDuration(duration + tween);
}

void AnimationSequenceAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  tweenFrom_ = readTimelineValue(target, track_.property);
  pendingOffset_ = startOffset_;
}

double AnimationSequenceAction::advance(double dt) {
  const double speed = clock_ ? std::max(0.f, clock_->speed) : 1.0;
  // The offset is not scaled and counts once. At speed 2, a dt of 0.1 advances 0.2, and 0.05 left
  // over returns as 0.025 of real time.
  double scaled = dt * speed + pendingOffset_;
  pendingOffset_ = 0;
  const double left = ActionInterval::advance(scaled);
  return speed > 0 ? left / speed : 0;
}

TimelineValue AnimationSequenceAction::valueAtTime(float seconds) const {
  // With a tween of 0.5, second 0.25 is halfway from the recorded value to the track's first, and
  // second 0.75 reads the track at 0.25.
  if (seconds < tween_) {
    const float t = tween_ > 0 ? seconds / tween_ : 1.f;
    return blendTimelineValues(track_.property, tweenFrom_, track_.valueAt(0), t);
  }
  return track_.valueAt(seconds - tween_);
}

void AnimationSequenceAction::update(float t) {
  applyTimelineValue(target_, track_.property, valueAtTime(t * duration_));
}

AnimationSequenceAction* AnimationSequenceAction::clone() const {
  AnimationSequenceAction* copy = create(duration_ - tween_, track_, tween_);
  if (copy) {
    copy->clock_ = clock_;
    copy->startOffset_ = startOffset_;
  }
  return copy;
}

}  // namespace kite

// AnimationSequenceAction: the animation-sequence step. An interval action
// that plays one timeline track (keyframes of one property) on its target:
// at timeline time s it sets the property to the track's value at s, eased
// per keyframe. With a tween, it first blends for `tween` seconds from what
// the node shows when the action starts to the track's first value, then
// plays the keyframes; its duration is tween + the sequence's duration.
// A shared TimelineClock scales its time (the manager's speed factor); a
// start offset moves it into the timeline (time left over by the sequence
// that chained into this one). It sets absolute values: it does not compose
// with move actions running beside it. AnimationManager runs these; games
// rarely make one themselves.
#pragma once

#include "kite/Action.h"
#include "kite/Timeline.h"

namespace kite {

class AnimationSequenceAction : public ActionInterval {
 public:
  AnimationSequenceAction() = default;
  // `duration` is the sequence's, in timeline seconds; null (logged) for a
  // track without keyframes or a negative duration or tween.
  static AnimationSequenceAction* create(float duration, const TimelineTrack& track,
                                         float tween = 0);
  bool initWithTrack(float duration, const TimelineTrack& track, float tween);

  // Null: speed 1. The clock is retained.
  void setClock(TimelineClock* clock) { clock_ = clock; }
  // Timeline seconds added to the first advance.
  void setStartOffset(double seconds) { startOffset_ = seconds; }

  void startWithTarget(Node* target) override;
  double advance(double dt) override;
  void update(float t) override;
  AnimationSequenceAction* clone() const override;

  const TimelineTrack& getTrack() const { return track_; }
  float getTween() const { return tween_; }
  // The value the target gets at timeline time `seconds` (tween included).
  TimelineValue valueAtTime(float seconds) const;

 private:
  TimelineTrack track_;
  float tween_ = 0;
  TimelineValue tweenFrom_;
  RefPtr<TimelineClock> clock_;
  double startOffset_ = 0;
  double pendingOffset_ = 0;
};

}  // namespace kite

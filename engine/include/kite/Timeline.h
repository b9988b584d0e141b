// Timeline: the data of scene-file timelines. A sequence has a name, a
// duration, an optional chained next sequence, call-back keyframes and one
// track per animated node property; a track is a list of keyframes in time
// order. A keyframe's easing shapes the segment from it to the next one.
// This file only holds and evaluates the data; AnimationSequenceAction plays
// a track on a node and AnimationManager runs whole sequences.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/SpriteFrame.h"

namespace kite {

enum class TimelineProperty { Position, Scale, Rotation, Opacity, Color, Visible, SpriteFrame };

// The file's name of a property ("position", "scale", ...), and back; false
// for an unknown name.
const char* timelinePropertyName(TimelineProperty property);
bool timelinePropertyFromName(const std::string& name, TimelineProperty* out);
// Visible and sprite-frame tracks switch at their keyframes, never blend.
bool isSteppedTimelineProperty(TimelineProperty property);

struct TimelineEasing {
  enum class Kind {
    Linear,
    Instant,
    In,
    Out,
    InOut,
    SineIn,
    SineOut,
    SineInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
  };
  Kind kind = Kind::Linear;
  float rate = 2;       // in, out, inOut
  float period = 0.3f;  // elastic

  // The eased progress of a segment; Instant holds 0 until the segment ends.
  float apply(float t) const;
  bool usesRate() const { return kind == Kind::In || kind == Kind::Out || kind == Kind::InOut; }
  bool usesPeriod() const {
    return kind == Kind::ElasticIn || kind == Kind::ElasticOut || kind == Kind::ElasticInOut;
  }
  // Names as the file writes them ("linear", "sineIn", ...); false when unknown.
  static bool fromName(const std::string& name, Kind* out);
};

// One value of any animatable property; the property decides which member
// counts (position and scale: vec; rotation and opacity: number).
struct TimelineValue {
  Vec2 vec;
  float number = 0;
  Color3B color;
  bool flag = true;
  RefPtr<SpriteFrame> frame;
};

struct Keyframe {
  float time = 0;  // seconds from the sequence start
  TimelineValue value;
  TimelineEasing easing;
};

// What the node shows now for `property`; Sprite frame reads null on nodes
// that are not sprites.
TimelineValue readTimelineValue(const Node* node, TimelineProperty property);
// Sets the property; a sprite frame on a node that is not a sprite, or a null
// frame, is ignored.
void applyTimelineValue(Node* node, TimelineProperty property, const TimelineValue& value);
// From `from` to `to` at eased progress t (stepped properties: `from` below 1).
TimelineValue blendTimelineValues(TimelineProperty property, const TimelineValue& from,
                                  const TimelineValue& to, float t);

struct TimelineTrack {
  Node* node = nullptr;
  // Keeps `node` alive while the manager lives; null when `node` is the
  // file's root, which itself keeps the manager (no cycle).
  RefPtr<Node> keep;
  TimelineProperty property = TimelineProperty::Position;
  std::vector<Keyframe> keyframes;  // sorted by time, at least one

  // Before the first keyframe its value holds, after the last the last one.
  TimelineValue valueAt(float time) const;
};

struct TimelineCallback {
  float time = 0;
  std::string name;                 // as the file gives it, for logs
  std::function<void(Node*)> call;  // empty when it could not be resolved
};

struct TimelineSequence {
  std::string name;
  float duration = 0;
  std::string next;  // empty: none
  bool autoPlay = false;
  std::vector<TimelineTrack> tracks;
  std::vector<TimelineCallback> callbacks;  // sorted by time
};

// Playback speed shared by a manager and the actions it started.
class TimelineClock : public Object {
 public:
  static TimelineClock* create() { return kite::create<TimelineClock>(); }
  bool init() { return true; }
  float speed = 1;
};

}  // namespace kite

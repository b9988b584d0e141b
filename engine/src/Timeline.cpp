/*
 * Samples an animated property of a node over time and puts the result on the node.
 * TimelineTrack::valueAt finds the two keyframes around a time, turns the time into a fraction of
 * that segment, bends it with the earlier keyframe's easing and blends the two values.
 * readTimelineValue and applyTimelineValue carry values between a node and a TimelineValue. The
 * property decides which member of the value holds the data, so reading, blending and applying one
 * value must all use the same property.
 */
#include "kite/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kite/Ease.h"
#include "kite/Sprite.h"

namespace kite {

namespace {

struct PropertyName {
  TimelineProperty property;
  const char* name;
};

// Searched in both directions, by enumerator and by text. A property missing here would get the
// name "" and could not be found by name.
constexpr PropertyName kPropertyNames[] = {
    {TimelineProperty::Position, "position"},
    {TimelineProperty::Scale, "scale"},
    {TimelineProperty::Rotation, "rotation"},
    {TimelineProperty::Opacity, "opacity"},
    {TimelineProperty::Color, "color"},
    {TimelineProperty::Visible, "visible"},
    {TimelineProperty::SpriteFrame, "spriteFrame"},
};

struct EasingName {
  TimelineEasing::Kind kind;
  const char* name;
};

using K = TimelineEasing::Kind;
constexpr EasingName kEasingNames[] = {
    {K::Linear, "linear"},
    {K::Instant, "instant"},
    {K::In, "in"},
    {K::Out, "out"},
    {K::InOut, "inOut"},
    {K::SineIn, "sineIn"},
    {K::SineOut, "sineOut"},
    {K::SineInOut, "sineInOut"},
    {K::ExponentialIn, "exponentialIn"},
    {K::ExponentialOut, "exponentialOut"},
    {K::ExponentialInOut, "exponentialInOut"},
    {K::BackIn, "backIn"},
    {K::BackOut, "backOut"},
    {K::BackInOut, "backInOut"},
    {K::BounceIn, "bounceIn"},
    {K::BounceOut, "bounceOut"},
    {K::BounceInOut, "bounceInOut"},
    {K::ElasticIn, "elasticIn"},
    {K::ElasticOut, "elasticOut"},
    {K::ElasticInOut, "elasticInOut"},
};

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Clamps before the cast, because an easing may give a t outside 0 to 1 and casting an
// out-of-range float to uint8_t is undefined. From 200 to 250 at t = 1.2 the lerp gives 260,
// stored as 255.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  const float v = std::round(lerp(a, b, t));
  return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

}  // namespace

const char* timelinePropertyName(TimelineProperty property) {
  for (const auto& p : kPropertyNames)
    if (p.property == property) return p.name;
  return "";
}

// The match is exact and case-sensitive. `out` is written only on success, so a failed lookup
// leaves the caller's value as it was.
bool timelinePropertyFromName(const std::string& name, TimelineProperty* out) {
  for (const auto& p : kPropertyNames)
    if (name == p.name) {
      *out = p.property;
      return true;
    }
  return false;
}

// These values have no in-between, so blendTimelineValues switches them whole.
bool isSteppedTimelineProperty(TimelineProperty property) {
  return property == TimelineProperty::Visible || property == TimelineProperty::SpriteFrame;
}

bool TimelineEasing::fromName(const std::string& name, Kind* out) {
  for (const auto& e : kEasingNames)
    if (name == e.name) {
      *out = e.kind;
      return true;
    }
  return false;
}

// Maps the linear fraction of a segment to the eased one. Only In, Out and InOut use `rate`, and
// only the elastic kinds use `period`.
float TimelineEasing::apply(float t) const {
  switch (kind) {
    case K::Linear:
      return t;
    case K::Instant:
      // Holds the start value through the segment and jumps at its end.
      return t >= 1 ? 1.f : 0.f;
    case K::In:
      return ease::in(t, rate);
    case K::Out:
      return ease::out(t, rate);
    case K::InOut:
      return ease::inOut(t, rate);
    case K::SineIn:
      return ease::sineIn(t);
    case K::SineOut:
      return ease::sineOut(t);
    case K::SineInOut:
      return ease::sineInOut(t);
    case K::ExponentialIn:
      return ease::exponentialIn(t);
    case K::ExponentialOut:
      return ease::exponentialOut(t);
    case K::ExponentialInOut:
      return ease::exponentialInOut(t);
    case K::BackIn:
      return ease::backIn(t);
    case K::BackOut:
      return ease::backOut(t);
    case K::BackInOut:
      return ease::backInOut(t);
    case K::BounceIn:
      return ease::bounceIn(t);
    case K::BounceOut:
      return ease::bounceOut(t);
    case K::BounceInOut:
      return ease::bounceInOut(t);
    case K::ElasticIn:
      return ease::elasticIn(t, period);
    case K::ElasticOut:
      return ease::elasticOut(t, period);
    case K::ElasticInOut:
      return ease::elasticInOut(t, period);
  }
  // Reached only by a kind without a case above, which then moves linearly.
  return t;
}

// Fills just the member that belongs to `property`; the others keep their defaults, as does the
// whole value for a null node.
TimelineValue readTimelineValue(const Node* node, TimelineProperty property) {
  TimelineValue v;
  if (!node) return v;
  switch (property) {
    case TimelineProperty::Position:
      v.vec = node->getPosition();
      break;
    case TimelineProperty::Scale:
      v.vec = Vec2(node->getScaleX(), node->getScaleY());
      break;
    case TimelineProperty::Rotation:
      v.number = node->getRotation();
      break;
    case TimelineProperty::Opacity:
      v.number = node->getOpacity();
      break;
    case TimelineProperty::Color:
      v.color = node->getColor();
      break;
    case TimelineProperty::Visible:
      v.flag = node->isVisible();
      break;
    case TimelineProperty::SpriteFrame:
      // A node that is not a Sprite leaves the frame at its default.
      if (const auto* sprite = dynamic_cast<const Sprite*>(node))
        v.frame = sprite->getSpriteFrame();
      break;
  }
  return v;
}

void applyTimelineValue(Node* node, TimelineProperty property, const TimelineValue& value) {
  if (!node) return;
  switch (property) {
    case TimelineProperty::Position:
      node->setPosition(value.vec);
      break;
    case TimelineProperty::Scale:
      node->setScaleX(value.vec.x);
      node->setScaleY(value.vec.y);
      break;
    case TimelineProperty::Rotation:
      node->setRotation(value.number);
      break;
    case TimelineProperty::Opacity:
      // Rounded and clamped here as well, since a value can arrive without passing through the
      // blend: 127.6 becomes 128 and 300 becomes 255.
      node->setOpacity(static_cast<uint8_t>(std::clamp(std::round(value.number), 0.f, 255.f)));
      break;
    case TimelineProperty::Color:
      node->setColor(value.color);
      break;
    case TimelineProperty::Visible:
      node->setVisible(value.flag);
      break;
    case TimelineProperty::SpriteFrame: {
      auto* sprite = dynamic_cast<Sprite*>(node);
      // A null frame leaves the sprite as it is. A frame already displayed is not set again, so
      // applying the same keyframe on many steps makes no repeated setSpriteFrame calls.
      if (sprite && value.frame && !sprite->isFrameDisplayed(value.frame.get()))
        sprite->setSpriteFrame(value.frame.get());
      break;
    }
  }
}

TimelineValue blendTimelineValues(TimelineProperty property, const TimelineValue& from,
                                  const TimelineValue& to, float t) {
  // The eased t decides the switch: at 0.99 the old value still holds, at 1 the new one applies.
  if (isSteppedTimelineProperty(property)) return t >= 1 ? to : from;
  TimelineValue v = from;
  switch (property) {
    case TimelineProperty::Position:
    case TimelineProperty::Scale:
      v.vec = Vec2(lerp(from.vec.x, to.vec.x, t), lerp(from.vec.y, to.vec.y, t));
      break;
    case TimelineProperty::Rotation:
      // Blends the plain numbers, not the shorter way round: 350 to 10 passes through 180 at t =
      // 0.5.
      v.number = lerp(from.number, to.number, t);
      break;
    case TimelineProperty::Opacity:
      v.number = std::clamp(std::round(lerp(from.number, to.number, t)), 0.f, 255.f);
      break;
    case TimelineProperty::Color:
      v.color =
          Color3B(lerpByte(from.color.r, to.color.r, t), lerpByte(from.color.g, to.color.g, t),
                  lerpByte(from.color.b, to.color.b, t));
      break;
    default:
      break;
  }
  return v;
}

// Needs the keyframes sorted by time. Times before the first or after the last keyframe hold that
// keyframe's value, and an empty track gives a default value.
TimelineValue TimelineTrack::valueAt(float time) const {
  if (keyframes.empty()) return TimelineValue();
  if (time <= keyframes.front().time) return keyframes.front().value;
  if (time >= keyframes.back().time) return keyframes.back().value;
  // The segment [k[i], k[i+1]) holding `time`.
  auto next = std::upper_bound(keyframes.begin(), keyframes.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  // The returns above leave a time strictly between the first and last keyframes, so `next` is
  // neither begin nor end. With keys at 0, 1, 1 and 2, time 1 takes the second key at 1 as `a`, so
  // the later duplicate wins.
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  // Keys at 2 and 4 with time 2.5 give 0.5 / 2 = 0.25. The guard keeps a zero span from dividing.
  const float local = span > 0 ? (time - a.time) / span : 1.f;
  return blendTimelineValues(property, a.value, b.value, a.easing.apply(local));
}

}  // namespace kite

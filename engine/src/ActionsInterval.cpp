/*
 * Timed changes to a node's position, scale, rotation, opacity, colour and visibility.
 * startWithTarget() records the node's state, and update() works out the value for a fraction from
 * that start instead of adding a little each frame, so the result does not depend on the number of
 * steps. Actions towards an absolute end find their change at start and, apart from the fades in
 * and out, have no reverse; relative ones reverse by negating or inverting their change. clone()
 * and reverse() build fresh actions from the parameters, not from a run in progress.
 */
#include "kite/ActionsInterval.h"

#include <algorithm>
#include <cmath>

#include "ActionCreate.h"
#include "kite/Log.h"
#include "kite/Node.h"

namespace kite {

namespace {

// The clamp is needed because a delta can lead out of the byte range: 200 plus 100 gives 300 and
// is stored as 255. Fractions are cut off, so 127.5 becomes 127.
uint8_t channelAt(double from, double delta, float t) {
  const double v = from + delta * t;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
  return createAction<DelayTime>([&](DelayTime& a) { return a.initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// A wait is the same in both directions.
DelayTime* DelayTime::reverse() const { return clone(); }

// --- PositionAction ---

void PositionAction::beginPath(const Vec2& origin) {
  startPosition_ = origin;
  // The place where the node was last seen; placeAtOffset() measures outside movement against it.
  previousPosition_ = target_ ? target_->getPosition() : Vec2();
}

// The offset counts from the start of the path, not from the last step. If the path began at (0,
// 0), the last step left the node at (10, 0) and something else moved it to (15, 0), the start
// becomes (5, 0) and an offset of (20, 0) puts the node at (25, 0). This is how two moves running
// on one node add up.
void PositionAction::placeAtOffset(const Vec2& offset) {
  if (!target_) return;
  // What moved the node since our last step shifts the rest of our path.
  startPosition_ += target_->getPosition() - previousPosition_;
  target_->setPosition(startPosition_ + offset);
  // Read back from the node, so that a difference between the requested and the stored position
  // does not count as outside movement next time.
  previousPosition_ = target_->getPosition();
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return createAction<MoveBy>([&](MoveBy& a) { return a.initWithDuration(duration, delta); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
  delta_ = delta;
  return ActionInterval::initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
  PositionAction::startWithTarget(target);
  beginPath(target->getPosition());
}

void MoveBy::update(float t) { placeAtOffset(delta_ * t); }

MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return createAction<MoveTo>([&](MoveTo& a) { return a.initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
  end_ = position;
  return ActionInterval::initWithDuration(duration);
}

// The change is worked out at each start, so a repeated MoveTo heads for the same point from
// wherever the node is then. From (10, 0) to (30, 0) it is (20, 0).
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  delta_ = end_ - target->getPosition();
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

MoveBy* MoveTo::reverse() const {
  log("kite: MoveTo has no reverse (to (%g, %g))", end_.x, end_.y);
  return nullptr;
}

// --- JumpBy / JumpTo ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return createAction<JumpBy>(
      [&](JumpBy& a) { return a.initWithDuration(duration, delta, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
  // Zero jumps are allowed and give a straight move, since the arc term in update() is then 0.
  if (jumps < 0) {
    log("kite: JumpBy got %d jumps", jumps);
    return false;
  }
  delta_ = delta;
  height_ = height;
  jumps_ = jumps;
  return ActionInterval::initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
  PositionAction::startWithTarget(target);
  beginPath(target->getPosition());
}

// f is the progress within the current hop, and 4 * f * (1 - f) is a parabola that is 0 at both
// ends and 1 in the middle. With 2 jumps, height 50 and t = 0.25, hop is 0.5 and the arc adds the
// full 50 to the straight path. At t = 1 hop is a whole number, so the node lands exactly on the
// end of the path.
void JumpBy::update(float t) {
  const double hop = static_cast<double>(t) * jumps_;
  const double f = hop - std::floor(hop);
  const double y = 4.0 * height_ * f * (1.0 - f) + static_cast<double>(delta_.y) * t;
  placeAtOffset(Vec2(delta_.x * t, static_cast<float>(y)));
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

// Only the path is negated; the height keeps its sign, so the way back arcs in the same direction.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return createAction<JumpTo>(
      [&](JumpTo& a) { return a.initWithDuration(duration, position, height, jumps); });
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
  end_ = position;
  // The zero delta is only a placeholder: startWithTarget() sets the real one once the start
  // position is known.
  return JumpBy::initWithDuration(duration, Vec2(), height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - target->getPosition();
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

JumpBy* JumpTo::reverse() const {
  log("kite: JumpTo has no reverse (to (%g, %g))", end_.x, end_.y);
  return nullptr;
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  return createAction<ScaleTo>(
      [&](ScaleTo& a) { return a.initWithDuration(duration, scaleX, scaleY); });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
  endX_ = scaleX;
  endY_ = scaleY;
  return ActionInterval::initWithDuration(duration);
}

// Both axes are read separately, so a node with unequal scales reaches each end value on its own
// line.
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
  if (!target_) return;
  target_->setScaleX(startX_ + deltaX_ * t);
  target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleTo* ScaleTo::reverse() const {
  log("kite: ScaleTo has no reverse (to %g x %g)", endX_, endY_);
  return nullptr;
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
  return createAction<ScaleBy>(
      [&](ScaleBy& a) { return a.initWithDuration(duration, scaleX, scaleY); });
}

// The base call records the start scales, then its deltas are replaced. A start of 2 and a factor
// of 1.5 give a delta of 1 and an end scale of 3.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // endX_/endY_ hold the factors here.
  deltaX_ = startX_ * endX_ - startX_;
  deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::reverse() const {
  // A factor of 0 has no inverse, and the division below would fail to give a usable scale.
  if (endX_ == 0 || endY_ == 0) {
    log("kite: ScaleBy %g x %g has no reverse", endX_, endY_);
    return nullptr;
  }
  // A factor of 4 turns into 0.25, so the two actions in a row restore the scale, up to rounding.
  return ScaleBy::create(duration_, 1 / endX_, 1 / endY_);
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float angle) {
  return createAction<RotateTo>([&](RotateTo& a) { return a.initWithDuration(duration, angle); });
}

bool RotateTo::initWithDuration(float duration, float angle) {
  end_ = angle;
  return ActionInterval::initWithDuration(duration);
}

// Picks the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
// node turns on to 370 instead of back through 180. The final rotation can thus differ from end_
// by full turns. A difference of exactly 180 keeps its sign.
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = std::fmod(target->getRotation(), 360.f);
  diff_ = std::fmod(end_ - start_, 360.f);
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
  if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

RotateTo* RotateTo::reverse() const {
  log("kite: RotateTo has no reverse (to %g)", end_);
  return nullptr;
}

RotateBy* RotateBy::create(float duration, float angle) {
  return createAction<RotateBy>([&](RotateBy& a) { return a.initWithDuration(duration, angle); });
}

bool RotateBy::initWithDuration(float duration, float angle) {
  angle_ = angle;
  return ActionInterval::initWithDuration(duration);
}

// Neither the start nor the angle is reduced to one turn here, so an angle of 720 makes two full
// turns.
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + angle_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, angle_); }

RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -angle_); }

// --- FadeTo / FadeIn / FadeOut ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return createAction<FadeTo>([&](FadeTo& a) { return a.initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
  to_ = opacity;
  return ActionInterval::initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  // The subtraction is done in int, so fading down gives a negative delta: from 255 to 55 it is
  // -200.
  if (target_) target_->setOpacity(channelAt(from_, to_ - from_, t));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

FadeTo* FadeTo::reverse() const {
  log("kite: FadeTo has no reverse (to %d)", to_);
  return nullptr;
}

FadeIn* FadeIn::create(float duration) {
  // The fade begins at the node's current opacity, not at 0, so a node that is already opaque
  // shows no change.
  return createAction<FadeIn>([&](FadeIn& a) { return a.initWithDuration(duration, 255); });
}

FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

// Fades to 0, whatever opacity the node had before the fade in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
  return createAction<FadeOut>([&](FadeOut& a) { return a.initWithDuration(duration, 0); });
}

FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- TintTo / TintBy ---

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
  return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
  return createAction<TintTo>([&](TintTo& a) { return a.initWithDuration(duration, color); });
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
  to_ = color;
  return ActionInterval::initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  target_->setColor(Color3B(channelAt(from_.r, to_.r - from_.r, t),
                            channelAt(from_.g, to_.g - from_.g, t),
                            channelAt(from_.b, to_.b - from_.b, t)));
}

TintTo* TintTo::clone() const { return TintTo::create(duration_, to_); }

TintTo* TintTo::reverse() const {
  log("kite: TintTo has no reverse (to %d,%d,%d)", to_.r, to_.g, to_.b);
  return nullptr;
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
  return createAction<TintBy>(
      [&](TintBy& a) { return a.initWithDuration(duration, deltaRed, deltaGreen, deltaBlue); });
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                              int16_t deltaBlue) {
  deltaR_ = deltaRed;
  deltaG_ = deltaGreen;
  deltaB_ = deltaBlue;
  return ActionInterval::initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

// Clamping happens on the shown value, not on the delta. A channel at 200 with a delta of 100
// stays at 255 from t = 0.55 on, and a reverse started from there ends at 155, not 200.
void TintBy::update(float t) {
  if (!target_) return;
  target_->setColor(Color3B(channelAt(from_.r, deltaR_, t), channelAt(from_.g, deltaG_, t),
                            channelAt(from_.b, deltaB_, t)));
}

TintBy* TintBy::clone() const { return TintBy::create(duration_, deltaR_, deltaG_, deltaB_); }

TintBy* TintBy::reverse() const {
  return TintBy::create(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                        static_cast<int16_t>(-deltaB_));
}

// --- Blink ---

Blink* Blink::create(float duration, int blinks) {
  return createAction<Blink>([&](Blink& a) { return a.initWithDuration(duration, blinks); });
}

bool Blink::initWithDuration(float duration, int blinks) {
  // At least one blink is required, since update() divides by the count.
  if (blinks < 1) {
    log("kite: Blink got %d blinks", blinks);
    return false;
  }
  blinks_ = blinks;
  return ActionInterval::initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}

// Each blink shows the opposite visibility in its first half and the original in its second. With
// 2 blinks a slice is 0.5, so the node is switched for t from 0 to 0.25 and back to normal until
// 0.5. At t = 1 the remainder can be 0, which selects the switched state again; stop() corrects
// that.
void Blink::update(float t) {
  if (!target_) return;
  const double slice = 1.0 / blinks_;
  const double m = std::fmod(static_cast<double>(t), slice);
  target_->setVisible(m < slice / 2 ? !originalVisible_ : originalVisible_);
}

// Restores the visibility at the end as well as on an early stop. This must come before the base
// call, which clears target_.
void Blink::stop() {
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

Blink* Blink::clone() const { return Blink::create(duration_, blinks_); }

// Blinking ends in the visibility it began with, so the same action serves as its reverse.
Blink* Blink::reverse() const { return clone(); }

}  // namespace kite

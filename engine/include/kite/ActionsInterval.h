// Interval actions that change one property of their target over time:
// delay, moves and jumps, scale, rotation, opacity, colour and blinking.
// Each is driven by update(t) with progress t from 0 to 1 (an ease may pass
// values outside it). Paths (Bezier, Catmull-Rom) and follow are in
// ActionsPath.h, sequences and repeats in ActionsComposite.h.
//
// Custom interval actions derive from ActionInterval: initWithDuration in
// their own init, then override startWithTarget (call the base first),
// update(t), stop (call the base last), clone and reverse.
#pragma once

#include <cstdint>

#include "kite/Action.h"
#include "kite/Geometry.h"

namespace kite {

class DelayTime : public ActionInterval {
 public:
  DelayTime() = default;
  static DelayTime* create(float duration);
  void update(float) override {}
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

// Base of the moves that compose: each step it applies only the change since
// its own previous step, added to wherever the node is now, so other moves
// (and direct position changes) running meanwhile are kept, not undone.
class PositionAction : public ActionInterval {
 protected:
  // Starts the path at `origin`: the path's offsets are taken from there.
  void beginPath(const Vec2& origin);
  // Places the target at origin + offset, shifted by what others moved it.
  void placeAtOffset(const Vec2& offset);

  Vec2 startPosition_;
  Vec2 previousPosition_;
};

class MoveBy : public PositionAction {
 public:
  MoveBy() = default;
  static MoveBy* create(float duration, const Vec2& delta);
  bool initWithDuration(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveBy* clone() const override;
  MoveBy* reverse() const override;

 protected:
  Vec2 delta_;
};

// Moves to a point; the distance is taken when the action starts.
class MoveTo : public MoveBy {
 public:
  MoveTo() = default;
  static MoveTo* create(float duration, const Vec2& position);
  bool initWithDuration(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  MoveTo* clone() const override;
  MoveBy* reverse() const override;

 private:
  Vec2 end_;
};

// x = delta.x t, y = delta.y t + 4 height f (1 - f), f = frac(t jumps).
class JumpBy : public PositionAction {
 public:
  JumpBy() = default;
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  JumpBy* clone() const override;
  JumpBy* reverse() const override;

 protected:
  Vec2 delta_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  JumpTo() = default;
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
  void startWithTarget(Node* target) override;
  JumpTo* clone() const override;
  JumpBy* reverse() const override;

 private:
  Vec2 end_;
};

class ScaleTo : public ActionInterval {
 public:
  ScaleTo() = default;
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  bool initWithDuration(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override;

 protected:
  float endX_ = 1, endY_ = 1;
  float startX_ = 1, startY_ = 1;
  float deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  ScaleBy() = default;
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
};

// Turns the shorter way (at most 180 degrees) to `angle`; the start angle is
// first brought into (-360, 360).
class RotateTo : public ActionInterval {
 public:
  RotateTo() = default;
  static RotateTo* create(float duration, float angle);
  bool initWithDuration(float duration, float angle);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateTo* clone() const override;
  RotateTo* reverse() const override;

 private:
  float end_ = 0;
  float start_ = 0;
  float diff_ = 0;
};

// Clockwise degrees added to the rotation the node has when it starts.
class RotateBy : public ActionInterval {
 public:
  RotateBy() = default;
  static RotateBy* create(float duration, float angle);
  bool initWithDuration(float duration, float angle);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateBy* clone() const override;
  RotateBy* reverse() const override;

 private:
  float angle_ = 0;
  float start_ = 0;
};

// From the opacity the node has when the action starts.
class FadeTo : public ActionInterval {
 public:
  FadeTo() = default;
  static FadeTo* create(float duration, uint8_t opacity);
  bool initWithDuration(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  FadeTo* clone() const override;
  FadeTo* reverse() const override;

 protected:
  uint8_t to_ = 255;
  uint8_t from_ = 255;
};

// To 255.
class FadeIn : public FadeTo {
 public:
  FadeIn() = default;
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

// To 0.
class FadeOut : public FadeTo {
 public:
  FadeOut() = default;
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

// From the colour the node has when the action starts.
class TintTo : public ActionInterval {
 public:
  TintTo() = default;
  static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
  static TintTo* create(float duration, const Color3B& color);
  bool initWithDuration(float duration, const Color3B& color);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  TintTo* clone() const override;
  TintTo* reverse() const override;

 private:
  Color3B to_;
  Color3B from_;
};

// Adds (dr, dg, db) to the colour the node has when it starts, clamped.
class TintBy : public ActionInterval {
 public:
  TintBy() = default;
  static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
  bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  TintBy* clone() const override;
  TintBy* reverse() const override;

 private:
  int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
  Color3B from_;
};

// Toggles the visibility `blinks` times (each blink: the first half of its
// slice toggled, the second half as it started); its stop hook restores the
// visibility the node had when the action started.
class Blink : public ActionInterval {
 public:
  Blink() = default;
  static Blink* create(float duration, int blinks);
  bool initWithDuration(float duration, int blinks);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  Blink* clone() const override;
  Blink* reverse() const override;

 private:
  int blinks_ = 1;
  bool originalVisible_ = true;
};

}  // namespace kite

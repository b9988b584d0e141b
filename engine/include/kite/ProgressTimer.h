// ProgressTimer: reveals part of a sprite's image by a percentage (0-100),
// as a radial sweep or a bar, and the ProgressTo / ProgressFromTo actions
// that animate the percentage. Content size and anchor follow the sprite
// (its size, (0.5, 0.5)); the timer draws the sprite's image itself, tinted
// by the timer's displayed colour and opacity (setColor and setOpacity are
// passed on to the sprite as well), so the sprite is not added as a child.
//
// Radial: a sweep around the midpoint starting straight up (12 o'clock),
// clockwise, or counter-clockwise when reversed; 50% of a centred sweep is
// the right half. Bar: the revealed rectangle grows from the midpoint along
// the axes whose bar change rate is 1 (a rate of 0 keeps that axis whole;
// values between mix the two); midpoint (0, y) with rate (1, 0) fills from
// the left. Reversed, a bar grows from the mirrored midpoint (from the right
// in that example). Midpoint and rates are fractions of the image.
// It does not draw the unrevealed part or a background.
#pragma once

#include "kite/ActionsInterval.h"
#include "kite/BlendFunc.h"
#include "kite/Node.h"
#include "kite/Sprite.h"

namespace kite {

class ProgressTimer : public Node {
 public:
  enum class Type { Radial, Bar };

  ProgressTimer() = default;
  // Null (logged) for a null sprite.
  static ProgressTimer* create(Sprite* sprite);
  virtual bool initWithSprite(Sprite* sprite);

  Sprite* getSprite() const { return sprite_.get(); }
  // Takes the sprite's content size; null is logged and ignored.
  void setSprite(Sprite* sprite);
  Type getType() const { return type_; }
  void setType(Type type) { type_ = type; }
  // Clamped to 0..100.
  float getPercentage() const { return percentage_; }
  void setPercentage(float percentage);
  bool isReverseDirection() const { return reverse_; }
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  // Default (0.5, 0.5).
  const Vec2& getMidpoint() const { return midpoint_; }
  void setMidpoint(const Vec2& midpoint);
  // Bars only; default (1, 1).
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  void setBarChangeRate(const Vec2& rate);

  void setColor(const Color3B& color) override;
  void setOpacity(uint8_t opacity) override;

  // The revealed area as triangles in node space (three points each), what
  // draw() fills with the image.
  std::vector<Vec2> revealedTriangles() const;

  void draw(DrawContext& context) override;

 private:
  // The revealed area in fractions of the image, as triangles.
  std::vector<Vec2> radialTriangles() const;
  std::vector<Vec2> barTriangles() const;

  RefPtr<Sprite> sprite_;
  Type type_ = Type::Radial;
  float percentage_ = 0;
  bool reverse_ = false;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
};

// Moves a progress timer's percentage from where it is when the action
// starts to `percentage` (0-100).
class ProgressTo : public ActionInterval {
 public:
  ProgressTo() = default;
  static ProgressTo* create(float duration, float percentage);
  bool initWithDuration(float duration, float percentage);
  // A target that is not a progress timer is logged and left alone.
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ProgressTo* clone() const override;
  // Null (logged): the start is only known when it runs.
  ProgressTo* reverse() const override;

 private:
  float to_ = 0;
  float from_ = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  ProgressFromTo() = default;
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  bool initWithDuration(float duration, float fromPercentage, float toPercentage);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ProgressFromTo* clone() const override;
  // From `to` back to `from`.
  ProgressFromTo* reverse() const override;

 private:
  float from_ = 0;
  float to_ = 0;
};

}  // namespace kite

// VorraHammer: one row of Vorra's obstacles. Two horizontal arms leave a gap
// between them; from the inner end of each arm hangs a line that sways
// 30 degrees either side, with a hammer head at its lower end. The row is
// placed once by its creator and moves only by the sway of its lines. It
// answers whether a point (the bird) touches an arm, a line or a head by
// bounding boxes: the lines' boxes in the row's space, the heads' in their
// line's own space so that a head's hit area leans with its line.
#pragma once

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class VorraHammer : public kite::Node {
 public:
  static constexpr const char* kArmImage = "vorra_arm.png";
  static constexpr const char* kLineImage = "vorra_line.png";
  static constexpr const char* kHeadImage = "vorra_hammer.png";
  // The arms' lower edge lies half their thickness below the row's y.
  static constexpr float kArmThickness = 20;
  static constexpr float kSwayAngle = 30;
  static constexpr float kSwayTurnTime = 1.3f;
  static constexpr float kSwayPause = 0.1f;
  // A line pivots this far inside its arm's inner end.
  static constexpr float kLineInset = 11;
  // Side of the square tested around a point.
  static constexpr float kHitBoxSide = 15;
  static const kite::Color3B kTint;

  // A row with a gap `gap` wide whose left edge is at x `gapX` in the row's
  // space; null when a picture cannot be made (logged).
  static VorraHammer* create(float gap, float gapX);
  bool init(float gap, float gapX);
  virtual bool initData();

  // The row does no per-frame work and takes no touches.
  void update(float dt) override;
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // True when the 15 x 15 box around `point` (in the row's parent's space)
  // touches an arm, a line or a head; boxes sharing an edge touch.
  bool collideWithPos(const kite::Vec2& point) const;

  virtual float getM_gap() const { return m_gap; }
  virtual void setM_gap(float gap) { m_gap = gap; }
  virtual float getM_gapX() const { return m_gapX; }
  virtual void setM_gapX(float gapX) { m_gapX = gapX; }
  virtual bool getHasPassed() const { return hasPassed; }
  virtual void setHasPassed(bool passed) { hasPassed = passed; }
  virtual kite::Node* getLeftLongBody() const { return leftLongBody; }
  virtual void setLeftLongBody(kite::Node* node) { leftLongBody = node; }
  virtual kite::Node* getLeftHammer() const { return leftHammer; }
  virtual void setLeftHammer(kite::Node* node) { leftHammer = node; }
  virtual kite::Node* getRightLongBody() const { return rightLongBody; }
  virtual void setRightLongBody(kite::Node* node) { rightLongBody = node; }
  virtual kite::Node* getRightHammer() const { return rightHammer; }
  virtual void setRightHammer(kite::Node* node) { rightHammer = node; }
  virtual kite::Node* getLeftHammerHead() const { return leftHammerHead; }
  virtual void setLeftHammerHead(kite::Node* node) { leftHammerHead = node; }
  virtual kite::Node* getRightHammerHead() const { return rightHammerHead; }
  virtual void setRightHammerHead(kite::Node* node) { rightHammerHead = node; }

  // The box tested around a point, and the overlap rule of the hit test.
  static kite::Rect hitBoxAround(const kite::Vec2& point);
  static bool boxesTouch(const kite::Rect& a, const kite::Rect& b);

 private:
  // A line with its head, hanging from (x, -arm thickness / 2), swaying.
  kite::Node* addLine(float x, kite::Node** head);
  // The world point tested against a head in its line's space.
  static bool headTouches(const kite::Node* line, const kite::Node* head, const kite::Vec2& world);

  float m_gap = 0;
  float m_gapX = 0;
  bool hasPassed = false;
  // Plain pointers: the row keeps the sprites as children, the heads are
  // children of their lines.
  kite::Node* leftLongBody = nullptr;
  kite::Node* leftHammer = nullptr;
  kite::Node* rightLongBody = nullptr;
  kite::Node* rightHammer = nullptr;
  kite::Node* leftHammerHead = nullptr;
  kite::Node* rightHammerHead = nullptr;
};

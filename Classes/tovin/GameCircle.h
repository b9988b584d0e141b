// GameCircle: the base of every Tovin circle. It holds the turning speed and
// the hit radius, gives the speed a frame turns with (the level's bonus
// pushes it away from zero, never below the floor), lights the disc up when
// the dot lands and puts its colour back when the dot leaves, and switches
// the art into and out of the inverted phase. The kinds (CircleType1 to
// CircleType13) give the per-frame turn and the hit test; the scene turns
// the circles, they schedule no per-frame call of their own.
#pragma once

#include <vector>

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class GameCircle : public kite::Node {
 public:
  // What the dot meets (checkCollisionType).
  static constexpr int kContactNone = 0;
  static constexpr int kContactLand = 1;
  static constexpr int kContactDeadly = 2;
  static constexpr int kContactLauncher = 3;

  // The child that shows the circle itself.
  static constexpr int kTagDisc = 99;
  // Slowest turn, in degrees per second, in either direction.
  static constexpr float kSpeedFloor = 60.0f;
  static constexpr float kDefaultSpeed = 60.0f;
  static constexpr float kDefaultRadius = 73.0f;
  // The colour of every child in the inverted phase.
  static constexpr kite::Color3B kGrey{166, 166, 166};
  static constexpr kite::Color3B kWhite{255, 255, 255};
  // The flash ring's art is drawn for the radius 73.
  static constexpr float kFlashRingRadius = 73.0f;
  static constexpr float kHaloLife = 0.5f;
  static constexpr float kFlashRingShow = 0.1f;
  static constexpr float kFlashRingFade = 0.15f;
  static constexpr const char* kHaloFile = "c_halo";
  static constexpr const char* kFlashRingImage = "circles_white_circles.png";
  static constexpr const char* kLandSound = "hit_circles.mp3";
  static constexpr const char* kShotSound = "dot_shot.mp3";

  static GameCircle* create();
  bool init() override;
  virtual bool initData();
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  virtual float getRotatingSpeed() const { return rotatingSpeed; }
  virtual void setRotatingSpeed(float speed) { rotatingSpeed = speed; }
  virtual float getRadius() const { return radius; }
  virtual void setRadius(float r) { radius = r; }
  // Turns the circle for a frame of dt seconds with the level's bonus.
  virtual void doRotate(float dt, float bonus);
  // What the dot meets at point: one of the kContact values.
  virtual int checkCollisionType(const kite::Vec2& point);
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // The speed this frame turns with, in whole degrees per second.
  int getFinalSpeed(float bonus) const;
  // The dot arrives (true) or leaves (false): the disc's look and sounds.
  void activateCircle(bool active);
  // The art in (true) or out of (false) the inverted phase.
  void inverseCircle(bool inverted);

  bool getIsActive() const { return isActive_; }
  const std::vector<kite::Color3B>& getChildColors() const { return childColors; }
  const kite::Color3B& getDiscColor() const { return discColor; }
  // Child 99, or null (logged once per circle).
  kite::Node* getDisc();

 protected:
  // The turn of the plain kinds: the rotation grows by the final speed x dt.
  void plainRotate(float dt, float bonus);
  // answer when point (world space) lies strictly within radius x scale of
  // the circle's position, else kContactNone; a hidden circle is never hit.
  int plainCollision(const kite::Vec2& point, int answer) const;
  // A world point in the space of the circle's parent (its chunk or group).
  kite::Vec2 toParentSpace(const kite::Vec2& worldPoint) const;
  bool withinRadius(const kite::Vec2& parentPoint) const;
  // Logs once per circle that an expected child is missing.
  void logMissingChild(int tag, const char* what);

 private:
  void addHalo(kite::Node* disc);
  void addFlashRing(kite::Node* disc);

  // Named isActive in the model; Node::isActive() is the engine's query.
  bool isActive_ = false;
  float rotatingSpeed = kDefaultSpeed;
  float radius = kDefaultRadius;
  std::vector<kite::Color3B> childColors;
  kite::Color3B discColor{0, 0, 0};
  std::vector<int> loggedMissing;
};

// GameDot: the dot the player shoots from circle to circle. Its look is two
// halo scene files; it carries what the scene needs to move it (the circle
// it rides and its place there, its flight velocity, the circle it was last
// shot from, a flag that stops the scene placing it) and by itself only
// turns to face the way it moved and plays its eat effect.
#pragma once

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class GameCircle;

class GameDot : public kite::Node {
 public:
  static constexpr const char* kSquareHaloFile = "c_quare_halo";
  static constexpr const char* kEatHaloFile = "c_dot_halo_yellow";
  static constexpr const char* kEatTimeline = "hit_circles";
  static constexpr int kSquareHaloDepth = 3;
  static constexpr int kEatHaloDepth = 2;

  static GameDot* create();
  bool init() override;
  virtual bool initData();
  void onEnter() override;
  void onExit() override;
  // Facing: turns towards the move since the last frame.
  void update(float dt) override;

  // Plain pointers: the chunks own the circles.
  virtual GameCircle* getOnCircle() const { return onCircle; }
  virtual void setOnCircle(GameCircle* circle) { onCircle = circle; }
  virtual kite::Vec2 getNonRotateSpeed() const { return nonRotateSpeed; }
  virtual void setNonRotateSpeed(const kite::Vec2& v) { nonRotateSpeed = v; }
  virtual kite::Vec2 getLastPos() const { return lastPos; }
  virtual void setLastPos(const kite::Vec2& p) { lastPos = p; }
  virtual GameCircle* getLastOnCircle() const { return lastOnCircle; }
  virtual void setLastOnCircle(GameCircle* circle) { lastOnCircle = circle; }
  virtual kite::Vec2 getPosOnCircle() const { return posOnCircle; }
  virtual void setPosOnCircle(const kite::Vec2& p) { posOnCircle = p; }
  virtual bool getIgnorePositioning() const { return ignorePositioning; }
  virtual void setIgnorePositioning(bool ignore) { ignorePositioning = ignore; }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // Runs the eat halo's timeline "hit_circles".
  void playEatEffect();

  kite::Node* getSquareHalo() const { return squareHalo; }
  kite::Node* getEatHalo() const { return eatHalo; }

 private:
  GameCircle* onCircle = nullptr;
  kite::Vec2 nonRotateSpeed;
  kite::Vec2 lastPos;
  GameCircle* lastOnCircle = nullptr;
  kite::Vec2 posOnCircle;
  bool ignorePositioning = false;
  kite::Node* squareHalo = nullptr;
  kite::Node* eatHalo = nullptr;
};

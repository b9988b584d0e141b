// CDot: Kelvey's dot. It keeps what the scene needs to move it (the centre
// and speed it circles at, its flight velocity, the circle it circles) and
// turns itself every frame to face the way it moved since the last frame.
// The scene moves it; the dot only faces. It takes no touches.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class Sprite;
class Touch;
}  // namespace kite

class CDot : public kite::Node {
 public:
  // A dot named `name` showing `image`; null when it cannot be made.
  static CDot* create(const std::string& name, const std::string& image);
  bool init() override;
  bool init(const std::string& name, const std::string& image);
  void initData();

  virtual kite::Vec2 getLastPos() const { return lastPos; }
  virtual void setLastPos(const kite::Vec2& p) { lastPos = p; }
  virtual std::string getMyName() const { return myName; }
  virtual void setMyName(const std::string& name) { myName = name; }
  virtual kite::Vec2 getRoateCenter() const { return roateCenter; }
  virtual void setRoateCenter(const kite::Vec2& p) { roateCenter = p; }
  virtual float getRoateAngleSpeed() const { return roateAngleSpeed; }
  virtual void setRoateAngleSpeed(float speed) { roateAngleSpeed = speed; }
  virtual bool getIsRotating() const { return isRotating; }
  virtual void setIsRotating(bool rotating) { isRotating = rotating; }
  virtual kite::Vec2 getNonRotateSpeed() const { return nonRotateSpeed; }
  virtual void setNonRotateSpeed(const kite::Vec2& v) { nonRotateSpeed = v; }
  virtual kite::Node* getRoateCircle() const { return roateCircle; }
  virtual void setRoateCircle(kite::Node* circle) { roateCircle = circle; }
  virtual kite::Node* getLastRoateCircle() const { return lastRoateCircle; }
  virtual void setLastRoateCircle(kite::Node* circle) { lastRoateCircle = circle; }
  virtual bool getNotEffectBySystemPositioning() const { return notEffectBySystemPositioning; }
  virtual void setNotEffectBySystemPositioning(bool on) { notEffectBySystemPositioning = on; }
  virtual kite::Sprite* getDotEntity() const { return dotEntity; }
  virtual void setDotEntity(kite::Sprite* sprite) { dotEntity = sprite; }

  // The dot has no touch listener; these answer nothing.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  void onEnter() override;
  void onExit() override;
  // Faces the way the dot moved since the previous frame.
  void update(float dt) override;

 private:
  kite::Vec2 lastPos;
  std::string myName;
  kite::Vec2 roateCenter;
  float roateAngleSpeed = 0;
  bool isRotating = false;
  kite::Vec2 nonRotateSpeed;
  // The circles live in the scene's chunks, which outlive the dot's use of
  // them (chunks are never dropped).
  kite::Node* roateCircle = nullptr;
  kite::Node* lastRoateCircle = nullptr;
  bool notEffectBySystemPositioning = false;
  // A child of the dot.
  kite::Sprite* dotEntity = nullptr;
};

// NomObject: the base of Nomvale's enemy dots. It drifts on a box body that
// does not turn and, while within the player dot's absorb distance, slows,
// faces the dot, shows a beam, an HP bar and its halo, sheds trail squares
// and loses HP to the dot's total. The scene steps every enemy once a frame
// and makes it die at 0 HP. The five kinds derive from it.
#pragma once

#include <string>

#include "NomTailObject.h"
#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"

namespace kite {
class Event;
class LayerColor;
class Sprite;
class Touch;
}  // namespace kite

class NomGameScene;
class NomHero;
class NomObjectProgresser;

class NomObject : public kite::Node {
 public:
  // Body filter: see NomGameScene's contact rules.
  static constexpr unsigned kCategoryMask = 1;
  static constexpr unsigned kCollisionMask = 14;
  static constexpr unsigned kContactMask = 7;

  NomObject() = default;
  ~NomObject() override;
  // Node initialisation, HP = MaxHP = hp, MSize = size, the base build.
  virtual bool init(const kite::Size& size, float hp);
  void onEnter() override;
  void onExit() override;
  // Empty; never scheduled: the scene steps the enemy.
  void update(float dt) override;

  // The per-frame step; n is the number of enemies absorbed this frame.
  virtual void updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n);
  virtual void updateHPWithRatio(float ratio);
  virtual void objectWillDie(NomGameScene* scene);
  virtual bool getshouldContactWall() const { return shouldContactWall; }
  virtual void setshouldContactWall(bool on) { shouldContactWall = on; }
  virtual kite::LayerColor* getTail() const { return Tail; }
  virtual void setTail(kite::LayerColor* tail) { Tail = tail; }
  virtual kite::Node* getCube() const { return Cube; }
  virtual void setCube(kite::Node* cube) { Cube = cube; }
  virtual kite::Node* getHalo() const { return Halo; }
  virtual void setHalo(kite::Node* halo) { Halo = halo; }
  virtual kite::Vec2 getOriginalSpeed() const { return OriginalSpeed; }
  virtual void setOriginalSpeed(const kite::Vec2& speed) { OriginalSpeed = speed; }
  virtual kite::Size getMSize() const { return MSize; }
  virtual void setMSize(const kite::Size& size) { MSize = size; }
  virtual float getHP() const { return HP; }
  virtual void setHP(float hp) { HP = hp; }
  virtual float getMaxHP() const { return MaxHP; }
  virtual void setMaxHP(float hp) { MaxHP = hp; }
  virtual float getNormalRotatingSpeedPerSecond() const { return NormalRotatingSpeedPerSecond; }
  virtual void setNormalRotatingSpeedPerSecond(float degrees) {
    NormalRotatingSpeedPerSecond = degrees;
  }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // 1 - d / R inside the hero's absorb distance R, else 0.
  float getGlueRatio(const NomHero* hero) const;
  // (Re)builds the box body from the Cube's box, keeping the old velocity.
  void updatePhysics();
  void restoreSpeed();
  void cleanTails();

 protected:
  bool initData();

  std::string bombImage;
  kite::Sprite* shadow = nullptr;
  float speedFactor = 1;
  kite::Color3B tintColor{255, 255, 255};
  NomObjectProgresser* hpBar = nullptr;
  float baseCubeScale = 1.0f;
  kite::RefVector<NomTailObject> tails;
  float tailTimer = 0;
  bool shouldContactWall = true;
  kite::LayerColor* Tail = nullptr;
  kite::Node* Cube = nullptr;
  kite::Node* Halo = nullptr;
  kite::Vec2 OriginalSpeed;
  kite::Size MSize;
  float HP = 0;
  float MaxHP = 0;
  float NormalRotatingSpeedPerSecond = 0;
};

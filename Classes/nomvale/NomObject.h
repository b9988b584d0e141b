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
  static constexpr float kDensity = 0.1f;
  static constexpr float kRestitution = 1.0f;
  static constexpr float kFriction = 0.0f;

  // The beam: a 20 x 20 layer stretched to the hero.
  static constexpr float kBeamSize = 20.0f;
  static constexpr int kBeamDepth = -1;
  static constexpr const char* kShadowImage = "nomva_shadow.png";
  static constexpr int kShadowDepth = 0;
  static constexpr float kShadowDivisor = 35.0f;
  // Full shadow within this distance of the hero, none this much further.
  static constexpr float kShadowNear = 100.0f;
  static constexpr float kShadowFade = 300.0f;
  static constexpr int kHaloDepth = 0;
  static constexpr int kCubeDepth = 1;
  // The Basic kind's dot scales by its size over this width.
  static constexpr float kBasicImageWidth = 32.0f;
  static constexpr int kHpBarDepth = 8;
  static constexpr float kHpBarGap = 3.0f;
  static constexpr int kTrailDepth = -1;
  static constexpr float kTrailInterval = 0.15f;
  static constexpr float kTrailSpeed = 100.0f;
  // Absorbing: the lock l = 1 - d / R is at least 0.2; the brake is 0.7 l.
  static constexpr float kLeastLock = 0.2f;
  static constexpr float kBrake = 0.7f;
  static constexpr float kKeptSpeed = 0.8f;
  // Death: the dot pulses to 1.5 times the enemy's scale, then shrinks.
  static constexpr float kPulseScale = 1.5f;
  static constexpr float kPulseTime = 0.1f;
  static constexpr float kShrinkTime = 0.14f;
  static constexpr const char* kBombFile = "nomva_dot_bomb_01";
  static constexpr int kBombPictureTag = 1;
  static constexpr int kBombDepth = 6;
  static constexpr float kBombLife = 0.5f;
  static constexpr const char* kBoomSound = "boom.mp3";
  static constexpr float kBoomGain = 0.4f;
  static constexpr const char* kBoomParticles = "boom3.plist";
  static constexpr int kParticleDepth = 4;

  // What a kind shows: its dot and the effects named after it.
  struct Look {
    int kind;
    const char* cubeImage;
    const char* bombImage;
    const char* haloFile;
    kite::Color3B tint;
    // The dot scales by size / image width (and keeps that as baseCubeScale)
    // rather than by size / 32.
    bool scaleByImage;
    // Halo scale = size x factor / divisor.
    float haloFactor;
    float haloDivisor;
  };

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

  // The kind number of the wave layouts (NomWaveLayout); 0 before the build.
  int getKindNumber() const { return kindNumber; }
  const std::string& getBombImage() const { return bombImage; }
  kite::Sprite* getShadow() const { return shadow; }
  NomObjectProgresser* getHpBar() const { return hpBar; }
  float getSpeedFactor() const { return speedFactor; }
  float getBaseCubeScale() const { return baseCubeScale; }
  const kite::Color3B& getTintColor() const { return tintColor; }
  const kite::RefVector<NomTailObject>& getTails() const { return tails; }

 protected:
  bool initData();
  // A kind's build, after the base build: bomb image, dot, halo, tint, body.
  bool buildKind(const Look& look);
  // The size of the dot's box in the enemy's space; 0 x 0 without a dot.
  kite::Size cubeBox() const;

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

 private:
  void absorbedStep(NomHero* hero, float dt, int n, float d, float reach, float facing);
  void driftStep(float dt);
  void updateShadow(float d, float facing);
  void showHpBar();
  void dropTrailSquare(const kite::Vec2& heroPos);
  // The death call-back: the hero's reward, the bomb picture, sound and
  // particles.
  void deathEffect(NomGameScene* scene);

  int kindNumber = 0;
};

// NomHero: the player's dot of Nomvale. A turning yellow dot with two halos
// and an absorb ring on a circle body that does not turn; it drops a trail
// of fading diamonds while visible. It carries the absorb tuning the enemies
// read and the run's total absorbed HP, from which the scene scores.
#pragma once

#include "kite/Node.h"

namespace kite {
class Event;
class Sprite;
class Touch;
}  // namespace kite

class NomHero : public kite::Node {
 public:
  static constexpr const char* kBodyImage = "nomva_yellow_dot.png";
  static constexpr const char* kFrontHaloImage = "nomva_yellow_halo_01.png";
  static constexpr const char* kBackHaloImage = "nomva_yellow_halo_02.png";
  static constexpr const char* kRingImage = "nomva_dot_halo_01.png";
  static constexpr const char* kTrailImage = "boom2_tex.png";
  // Halo state kept in the front halo's tag.
  static constexpr int kTagHaloShown = 9;
  static constexpr int kTagHaloHidden = 8;
  static constexpr int kRingDepth = 0;
  static constexpr int kBackHaloDepth = 1;
  static constexpr int kFrontHaloDepth = 2;
  static constexpr int kBodyDepth = 5;
  static constexpr int kTrailDepth = 2;
  static constexpr float kBuildScale = 0.7f;
  static constexpr float kShownHaloScale = 0.5f;
  static constexpr float kHaloChangeTime = 0.1f;
  // The ring's scale is the body's box width over this.
  static constexpr float kRingDivisor = 30.0f;
  static constexpr float kTrailInterval = 0.1f;
  static constexpr float kTrailScale = 0.5f;
  static constexpr float kTrailFadeTime = 0.8f;
  static constexpr float kTrailTurn = 45.0f;
  // Body filter: see NomGameScene's contact rules.
  static constexpr unsigned kCategoryMask = 6;
  static constexpr unsigned kCollisionMask = 14;
  static constexpr unsigned kContactMask = 1;

  static NomHero* create();
  bool init() override;
  bool initData();
  void onEnter() override;
  void onExit() override;
  // Drops the trail while the dot is visible.
  void update(float dt) override;

  virtual kite::Sprite* getMBody() const { return mBody; }
  virtual void setMBody(kite::Sprite* body) { mBody = body; }
  virtual float getTotalAbsorbing() const { return TotalAbsorbing; }
  virtual void setTotalAbsorbing(float total) { TotalAbsorbing = total; }
  virtual float getBaseRotateSpeed() const { return BaseRotateSpeed; }
  virtual void setBaseRotateSpeed(float degreesPerSecond) { BaseRotateSpeed = degreesPerSecond; }
  virtual float getMaxAbsorbDistance() const { return MaxAbsorbDistance; }
  virtual void setMaxAbsorbDistance(float distance) { MaxAbsorbDistance = distance; }
  virtual float getAbsorbHpPerSecond() const { return AbsorbHpPerSecond; }
  virtual void setAbsorbHpPerSecond(float rate) { AbsorbHpPerSecond = rate; }
  // No listener is attached to the dot.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // sum: the glue ratios of the enemies absorbed this frame; shows or hides
  // the ring and the halos.
  void updateWithTotalRate(float sum);
  // Turns the dot sprite; the rotation is not wrapped.
  void rotateByDegree(float degrees);

  kite::Sprite* getFrontHalo() const { return frontHalo; }
  kite::Sprite* getBackHalo() const { return backHalo; }
  kite::Sprite* getAbsorbRing() const { return absorbRing; }
  float getTrailTimer() const { return trailTimer; }

 private:
  float trailTimer = 0;
  kite::Sprite* mBody = nullptr;
  float TotalAbsorbing = 0;
  float BaseRotateSpeed = 0;
  float MaxAbsorbDistance = 0;
  float AbsorbHpPerSecond = 0;
  kite::Sprite* frontHalo = nullptr;
  kite::Sprite* backHalo = nullptr;
  kite::Sprite* absorbRing = nullptr;
};

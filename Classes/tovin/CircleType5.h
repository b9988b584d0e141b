// CircleType5: the launcher. It takes the dot in and the scene shoots it on
// towards the aiming sprite (child 15); the node stands still while its
// inner circle (child 55) turns.
#pragma once

#include "GameCircle.h"
#include "kite/Sprite.h"

class CircleType5 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType5";
  static constexpr float kSpeed = 80.0f;
  static constexpr float kHitRadius = 60.0f;
  static constexpr int kTagInsideCircle = 55;
  static constexpr int kTagShootingSprite = 15;

  static CircleType5* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;

  virtual kite::Sprite* getInsideCircle() const {
    if (!insideCircle) insideCircle = getChildByTag<kite::Sprite>(kTagInsideCircle);
    return insideCircle;
  }
  virtual void setInsideCircle(kite::Sprite* sprite) { insideCircle = sprite; }
  // Null when the chunk file gives no aiming sprite: the scene then shoots
  // straight out from the centre.
  virtual kite::Sprite* getShootingSprite() const {
    if (!shootingSprite) shootingSprite = getChildByTag<kite::Sprite>(kTagShootingSprite);
    return shootingSprite;
  }
  virtual void setShootingSprite(kite::Sprite* sprite) { shootingSprite = sprite; }

  // Looks the kept children up by their tags where not kept yet; logs once
  // each one the chunk file does not give.
  void findChildren();

 private:
  // Kept on first use, also from the const getters.
  mutable kite::Sprite* insideCircle = nullptr;
  mutable kite::Sprite* shootingSprite = nullptr;
};

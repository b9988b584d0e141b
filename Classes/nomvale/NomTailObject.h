// NomTailObject: one trail square an absorbed enemy sheds. It flies away
// from the player's dot, shrinks and fades with each update its enemy gives
// it, and removes itself once its opacity runs out.
#pragma once

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class LayerColor;
class Touch;
}  // namespace kite

class NomTailObject : public kite::Node {
 public:
  static constexpr float kSize = 15.0f;
  // Each update takes this off the scale and the opacity.
  static constexpr float kShrinkPerUpdate = 0.01f;
  static constexpr int kFadePerUpdate = 3;

  static NomTailObject* create();
  bool init() override;
  bool initData();

  virtual kite::Vec2 getSpeed() const { return Speed; }
  virtual void setSpeed(const kite::Vec2& speed) { Speed = speed; }
  virtual kite::LayerColor* getTailBody() const { return TailBody; }
  virtual void setTailBody(kite::LayerColor* body) { TailBody = body; }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  void updateObject(float dt);

 private:
  kite::Vec2 Speed;
  kite::LayerColor* TailBody = nullptr;
};

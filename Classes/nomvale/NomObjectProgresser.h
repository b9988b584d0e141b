// NomObjectProgresser: the HP bar of an absorbed enemy: a background sprite
// under a reversed radial progress timer.
#pragma once

#include "kite/Node.h"

namespace kite {
class Event;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace kite

class NomObjectProgresser : public kite::Node {
 public:
  static constexpr const char* kBackImage = "nomva_dot_jindutiao_02.png";
  static constexpr const char* kFrontImage = "nomva_dot_jindutiao_01.png";

  static NomObjectProgresser* create();
  bool init() override;
  bool initData();

  virtual kite::Sprite* getBgSprite() const { return bgSprite; }
  virtual void setBgSprite(kite::Sprite* sprite) { bgSprite = sprite; }
  virtual kite::ProgressTimer* getfrontSprite() const { return frontSprite; }
  virtual void setfrontSprite(kite::ProgressTimer* timer) { frontSprite = timer; }
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  // ratio 0 to 1 of HP / MaxHP.
  void setProgress(float ratio);

 private:
  kite::Sprite* bgSprite = nullptr;
  kite::ProgressTimer* frontSprite = nullptr;
};

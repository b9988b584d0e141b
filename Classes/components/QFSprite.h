// QFSprite: the studio's class template on the sprite, kept as the pattern
// that sprite classes follow. Nothing in the system creates it.
#pragma once

#include <string>

#include "kite/Sprite.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFSprite : public kite::Sprite {
 public:
  QFSprite() = default;
  static QFSprite* create();
  // The name is ignored; the build step only initialises the sprite.
  static QFSprite* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);
  virtual void initData();

  void onEnter() override;
  void onExit() override;
  // Never scheduled.
  void update(float dt) override;

  // No listener calls these.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);
};

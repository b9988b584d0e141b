// ComTemplate: the studio's template of a scene controller component. It
// does nothing of its own: entering runs the component's own entering, the
// step and leaving are empty, and its touch handlers (which no listener
// calls) claim nothing.
#pragma once

#include "kite/Component.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class ComTemplate : public kite::Component {
 public:
  static constexpr const char* kComponentName = "SceneController";

  static ComTemplate* create();
  bool init() override;

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // Logs "hey" and claims nothing.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);
  virtual void onTouchCancelled(kite::Touch* touch, kite::Event* event);
};

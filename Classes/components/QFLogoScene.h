// QFLogoScene: the first scene of the run. It shows the studio picture on
// white for 2.3 s, then replaces itself with the Emberway title scene,
// without a transition. Its build makes the process's first
// QFHelper::getInstance() call, which brings the studio's service object
// into being at launch. It attaches no touch listener, so touches neither
// act nor shorten the wait.
#pragma once

#include "kite/Scene.h"

namespace kite {
class Event;
class Object;
class Touch;
}  // namespace kite

class QFLogoScene : public kite::Layer {
 public:
  static constexpr float kShowSeconds = 2.3f;
  static constexpr const char* kStudioPicture = "wisp_about_us_quillfen.png";
  // Shown instead, covering the view, when the studio logo is switched off.
  static constexpr const char* kCoverPicture = "qvo_logo.jpg";

  // A new plain scene whose only child is a new QFLogoScene layer.
  static kite::Scene* createScene();
  static QFLogoScene* create();
  bool init() override;

  // Never scheduled.
  void update(float dt) override;
  // The layer's touch handling stays off: nothing calls these.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;

  // Ends the scene manager's run; nothing calls it.
  void menuCloseCallback(kite::Object* sender);
  // The one-shot timer's target: hands over to the title scene.
  void logoEnd(float dt);

 private:
  void showStudioPicture();
  void showCoverPicture();
};

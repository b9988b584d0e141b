// QFLogoScene: the first scene of the run. It shows the studio picture on
// white for 2.3 s, then replaces itself, without a transition, with the
// scene its next-scene factory builds at that moment (the launch step sets
// it to the Emberway title scene: shared components know no game). Its
// build makes the process's first QFHelper::getInstance() call, which
// brings the studio's service object into being at launch. It attaches no
// touch listener, so touches neither act nor shorten the wait.
#pragma once

#include <functional>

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

  using SceneFactory = std::function<kite::Scene*()>;

  // What follows the logo, for every logo scene: called when the timer
  // fires, not before. Unset (or a null scene), the logo logs and stays.
  static void setNextScene(SceneFactory factory);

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
  // The one-shot timer's target: hands over to the next scene.
  void logoEnd(float dt);

 private:
  void showStudioPicture();
  void showCoverPicture();
};

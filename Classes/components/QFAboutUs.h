// QFAboutUs: the studio's about page. The about artwork comes from the
// scene file "aboutus" (its button tagged 99 opens the follow page), a row
// of buttons opens the store pages of the studio's other apps, and the back
// button fades to the scene of the back-scene factory (the launch step sets
// it to the Nomvale game scene: shared components know no game, and a game
// opens the page with createScene() alone). The pages are opened by the
// platform side through bridge messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kite/Control.h"
#include "kite/Scene.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class QFAboutUs : public kite::Layer {
 public:
  static constexpr int kFollowButtonTag = 99;
  static constexpr float kBackFade = 0.3f;

  using SceneFactory = std::function<kite::Scene*()>;

  // Where the back button leads, for every about page: called on the tap,
  // not before. Unset (or a null scene), the tap logs and the page stays.
  static void setBackScene(SceneFactory factory);

  // A new plain scene whose only child is a new about page.
  static kite::Scene* createScene();
  static QFAboutUs* create();
  // Only initialises the layer; the name is ignored.
  static QFAboutUs* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);
  virtual void initData();
  // Never scheduled.
  void update(float dt) override;
  // The layer's touch handling stays off: nothing calls these.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  void followUsTapped(kite::Object* sender, kite::Control::EventType event);
  // The sender's tag is the app's slot in the list.
  void linkButtonTapped(kite::Object* sender, kite::Control::EventType event);
  // Only the first tap that leaves counts.
  void backButtonTapped(kite::Object* sender, kite::Control::EventType event);

  const std::vector<std::string>& getAppItems() const { return appItems; }

  // The other apps' list and the store base address for the running target
  // (settings "about.apps.android" / "about.apps.other" and
  // "about.storeBase.android" / "about.storeBase.other").
  static std::string appList();
  static std::string storeBaseAddress();

 private:
  std::vector<std::string> appItems;
  bool isLeaving = false;
};

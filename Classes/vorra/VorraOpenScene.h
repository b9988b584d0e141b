// VorraOpenScene: Vorra's title layer: the play scene's background, floor
// and building (100 units lower), a bobbing logo with the bird beside it,
// one demonstration hammer row and the play button, which starts a new play
// scene. The leaderboard and rate buttons show on targets other than
// Android and do nothing. Entering shows the banner advertisement, leaving
// hides it. No per-frame work, no touches of its own.
#pragma once

#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class Event;
class Sprite;
class Touch;
}  // namespace kite

class VorraHammer;

class VorraOpenScene : public kite::Layer {
 public:
  static constexpr const char* kLogTag = "VorraOpen";
  static constexpr const char* kLogoImage = "vorra_logo_bird.png";
  static constexpr const char* kPlayImage = "vorra_button_play.png";
  static constexpr const char* kLeaderImage = "vorra_button_leader.png";
  static constexpr const char* kRateImage = "vorra_button_rate.png";
  static constexpr float kFloorDrop = 100;
  static constexpr float kLogoRise = 90;
  static constexpr float kBob = 10;
  static constexpr float kBobTime = 1;
  static constexpr float kPlayDrop = 10;
  static constexpr float kSideButtonX = 80;
  static constexpr float kSideButtonDrop = 70;
  static constexpr float kRowGap = 150;
  static constexpr float kRowGapX = 85;
  static constexpr float kRowRise = 60;
  static const kite::Vec2 kBirdFromLogo;
  static constexpr int kBackgroundDepth = 0;
  static constexpr int kFloorDepth = 0;
  static constexpr int kRowDepth = 1;
  static constexpr int kBirdDepth = 2;
  static constexpr int kLogoDepth = 3;
  static constexpr int kButtonDepth = 3;

  static kite::Scene* createScene();
  static VorraOpenScene* create();
  bool init() override;
  void initData();
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  void startButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // Read access for tests.
  kite::LayerColor* getBackgroundLayer() const { return backgroundLayer; }
  kite::Sprite* getFloor() const { return floor; }
  kite::Sprite* getLogo() const { return logo; }
  kite::Node* getBirdHolder() const { return birdHolder; }
  VorraHammer* getRow() const { return row; }
  kite::ControlButton* getPlayButton() const { return playButton; }
  kite::ControlButton* getRankButton() const { return rankButton; }
  kite::ControlButton* getRateButton() const { return rateButton; }

 private:
  kite::ControlButton* addButton(const char* image, const kite::Vec2& at,
                                 void (VorraOpenScene::*action)(kite::Object*,
                                                                kite::Control::EventType));

  // Plain pointers into the layer's children, for tests.
  kite::LayerColor* backgroundLayer = nullptr;
  kite::Sprite* floor = nullptr;
  kite::Sprite* logo = nullptr;
  kite::Node* birdHolder = nullptr;
  VorraHammer* row = nullptr;
  kite::ControlButton* playButton = nullptr;
  kite::ControlButton* rankButton = nullptr;
  kite::ControlButton* rateButton = nullptr;
};

// VorraGameScene: the Vorra play layer. A bird climbs without end through
// rows of swaying hammers: the first tap sends it up and to one side, every
// later tap reverses its sideways drift. Touching a row ends the flight:
// the bird spins and falls to the floor, which is brought to one view
// height below the hit, and the shared game-over panel shows the score and
// the stored best. The camera follows the bird upward; rows and clouds are
// made ahead of it and dropped once far below. No physics world: all motion
// is the per-frame call's. Main thread only. The class is one, its code
// split by concern: VorraGameScene.cpp (build, taps, the per-frame step and
// the hit) and VorraGameOver.cpp (the game-over panel, its buttons and the
// pause menu).
#pragma once

#include <cstdint>
#include <string>

#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class AnimationManager;
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace kite

class VorraHammer;
struct VorraGameSceneProbe;

class VorraGameScene : public kite::Layer {
 public:
  // The tag of the layer's debug lines.
  static constexpr const char* kLogTag = "VorraGame";

  // Files of the play.
  static constexpr const char* kBirdFile = "vorra_bird";
  static constexpr int kBirdFigureTag = 44;
  static constexpr const char* kStopTimeline = "stop";
  static constexpr const char* kFlyTimeline = "Default Timeline";
  static constexpr const char* kFloorImage = "vorra_floor.png";
  static constexpr const char* kBuildingImage = "vorra_building.png";
  static constexpr const char* kGetReadyImage = "vorra_getready.png";
  static constexpr const char* kGuideImage = "vorra_guide.png";
  static constexpr const char* kCloudImage = "vorra_cloud.png";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr const char* kBladeSound = "bladeloop.mp3";
  static constexpr const char* kJumpSound = "jump.mp3";
  static constexpr const char* kCrashSound = "crash.mp3";
  static constexpr const char* kHitSound = "hit.mp3";

  // The background colours, one drawn for each new scene.
  static constexpr int kBackgroundColorCount = 7;
  static const kite::Color3B kBackgroundColors[kBackgroundColorCount];
  static const kite::Color3B kTint;

  // Depths in the layer and in gameNode.
  static constexpr int kBackgroundDepth = 0;
  static constexpr int kGameNodeDepth = 1;
  static constexpr int kBannerDepth = 5;
  static constexpr int kScoreDepth = 5;
  static constexpr int kHitFlashDepth = 9;
  static constexpr int kBirdDepth = 1;
  static constexpr int kFloorDepth = 0;
  static constexpr int kBuildingDepth = 1;
  static constexpr int kRowDepth = 0;
  static constexpr int kCloudDepth = -1;

  // The play.
  static constexpr float kBirdStartY = 185;
  static constexpr float kFirstTapSpeedX = 300;
  static constexpr float kClimbSpeed = 120;
  static constexpr float kEaseRate = 3;
  static constexpr float kTilt = 20;
  static constexpr float kTiltRate = 5;
  static constexpr float kFallSpeed = 900;
  static constexpr float kRowGap = 120;
  static constexpr float kRowGapXMin = 40;
  static constexpr float kRowGapXMax = 200;
  static constexpr float kFirstRowRise = 150;
  static constexpr float kRowSpacing = 200;
  // A row (a cloud) is made while there are at most this many.
  static constexpr size_t kRowsBeforeNew = 8;
  static constexpr size_t kCloudsBeforeNew = 7;
  // Rows and clouds this far below the view's bottom edge are dropped.
  static constexpr float kRemovalMargin = 20;
  static constexpr float kCloudStepMin = 70;
  static constexpr float kCloudStepMax = 130;
  static constexpr float kCloudXMax = 360;
  static constexpr int kFollowTag = 999;
  static constexpr float kCameraHeight = 32767;
  // The floor is moved only when it lies more than this below the point
  // one view height under the hit.
  static constexpr float kFloorBringMargin = 100;
  static constexpr float kCrashShakeTime = 0.1f;
  static constexpr float kCrashShakeStrength = 4;
  static constexpr float kGameOverDelay = 0.4f;
  static constexpr uint8_t kHitFlashOpacity = 190;
  static constexpr float kHitFlashFade = 0.1f;
  static constexpr float kSpinAngle = 100;
  static constexpr float kSpinTime = 0.1f;
  static constexpr float kScoreSize = 40;
  static constexpr float kScoreBelowTop = 60;
  static constexpr float kScoreFade = 0.3f;
  static constexpr float kBannerMove = 0.6f;
  static constexpr float kBannerHold = 0.7f;
  static constexpr float kGetReadyAbove = 100;
  static constexpr float kGetReadyBelowTop = 50;
  static constexpr float kGetReadyEase = 1.4f;
  static constexpr float kGuideOutside = 100;
  static constexpr float kGuideEase = 2;
  static constexpr float kReplayFade = 0.3f;

  // Bridge messages.
  static constexpr const char* kHideBannerMessage = "hideBanner";
  static constexpr const char* kShowBannerMessage = "showBanner";
  static constexpr const char* kReportScoreMessage = "reportScore";
  static constexpr const char* kReportBestParam = "best";
  static constexpr const char* kFullScreenAdsMessage = "showFullScreenAds";

  // The game-over panel (VorraGameOver.cpp).
  static const kite::Color3B kPanelDimColor;
  static const kite::Color3B kPanelTextColor;
  static constexpr float kPanelLabelSize = 30;
  static constexpr float kAdsDelay = 1;
  static constexpr int kPanelButtonDepth = 1;
  // The pause menu's switch volumes (Vorra's own, not the launch volumes).
  static constexpr float kPauseMusicVolume = 1.0f;
  static constexpr float kPauseEffectsVolume = 0.4f;
  // The share text: translated, then filled with the score, the title and
  // the store page.
  static constexpr const char* kShareTextKey = "I get %d pts in #%s# Download NOW:%s";
  static constexpr const char* kTitle = "Vorra";
  // Configuration settings of the share text.
  static constexpr const char* kChineseTitleSetting = "vorra.chineseTitle";
  static constexpr const char* kStorePageSetting = "vorra.storePage";
  static constexpr const char* kStorePageOtherSetting = "vorra.storePageOther";

  // floor(r x 7) of a draw r in [0, 1): the background colour's index.
  static int backgroundIndexFor(double r);
  // A draw of the shared generator in [0, 1), as draw / 2^31.
  static double drawUnit();

  static kite::Scene* createScene();
  static VorraGameScene* create();
  bool init() override;
  void initData();
  void onEnter() override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;
  void update(float dt) override;

  // The hit step, run once per run by the per-frame step.
  void gameWillOver();

  // --- game over, the panel's buttons and the pause menu (VorraGameOver.cpp) ---
  void showGameOver();
  void replayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void backToHomeTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void pauseButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void musicButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void soundButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void continueButtonTapped(kite::Object* sender, kite::Control::EventType event);
  // The share text of this run's score.
  std::string shareText() const;

  // Read access for tests.
  const kite::RefVector<VorraHammer>& getHammers() const { return hammers; }
  const kite::RefVector<kite::Node>& getClouds() const { return clouds; }
  const kite::Vec2& getVelocity() const { return velocity; }
  const kite::Vec2& getTargetVelocity() const { return targetVelocity; }
  kite::Label* getScoreLabel() const { return scoreLabel; }
  int getScore() const { return score; }
  bool getIsStarted() const { return isStarted; }
  bool getIsCrashed() const { return isCrashed; }
  bool getIsHit() const { return isHit; }
  kite::Node* getGameNode() const { return gameNode; }
  kite::Node* getBird() const { return bird; }
  kite::Sprite* getFloor() const { return floor; }
  kite::Node* getBirdFigure() const { return birdFigure; }
  kite::Node* getPauseDim() const { return pauseDim; }
  kite::Node* getPauseMenu() const { return pauseMenu; }
  kite::LayerColor* getBackgroundLayer() const { return backgroundLayer; }
  kite::Node* getGameOverPanel() const { return gameOverPanel; }

 private:
  friend struct VorraGameSceneProbe;  // tests

  // VorraGameScene.cpp
  void buildBird();
  void followBird(const kite::Rect& bounds);
  void buildScoreLabel();
  void buildFloor();
  void flyBanners();
  void runBirdTimeline(const char* name) const;
  kite::AnimationManager* birdTimelines() const;
  float floorTop() const;
  void crash();
  void addRow();
  void checkRows();
  void addCloud();
  void dropClouds();
  // Rows and clouds below this y are dropped.
  float removalLine() const;

  // VorraGameOver.cpp
  void bindPanel(kite::Node* panel);
  void popInPanel(kite::Node* panel) const;

  kite::RefVector<VorraHammer> hammers;
  kite::RefVector<kite::Node> clouds;
  kite::Vec2 velocity;
  kite::Vec2 targetVelocity;
  kite::Label* scoreLabel = nullptr;
  int score = 0;
  bool isStarted = false;
  bool isCrashed = false;
  bool isHit = false;
  kite::Node* gameNode = nullptr;
  kite::Node* bird = nullptr;
  kite::Sprite* floor = nullptr;
  kite::Node* birdFigure = nullptr;
  kite::Node* pauseDim = nullptr;
  kite::Node* pauseMenu = nullptr;

  kite::LayerColor* backgroundLayer = nullptr;
  kite::Node* gameOverPanel = nullptr;
  // The shared pause menu, made on first use; it keeps what it paused.
  kite::RefPtr<kite::Object> pauseControl;
};

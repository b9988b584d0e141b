// CirclesMain: the one scene of Kelvey. Copies of the chunk file "l1" are
// stacked upward (at most four) in gameNode; the dot circles the first
// circle of the first chunk until a tap shoots it off along the radius at
// 380 units per second. It flies straight, turning back in the bands 10
// units from the view's sides, while the view follows it upward only. It
// never lands and nothing scores: once it falls below world y -10 the run
// ends and, 0.5 s later, the shared game-over panel shows 0 and the stored
// best. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class Event;
class LayerColor;
class ParticleSystem;
class Touch;
}  // namespace kite

class CDot;

class CirclesMain : public kite::Layer {
 public:
  static constexpr int kChunkFileCount = 1;
  static const char* const kChunkFiles[kChunkFileCount];
  // The stack is topped up, one chunk a frame, while it holds this many or
  // fewer.
  static constexpr size_t kTopUpBelow = 3;
  static constexpr float kFirstStep = 0.2f;
  // The dot starts this far above the visible centre.
  static constexpr float kStartRise = 100;
  static constexpr float kDefaultRadius = 100;
  static constexpr float kShotSpeed = 380;
  static constexpr float kTrailRate = 100;
  static constexpr float kSideBand = 10;
  static constexpr float kFallLine = -10;
  static constexpr float kGameOverDelay = 0.5f;

  // Tags of a chunk's nodes (a circle's disc is GameCircle::kTagDisc): the
  // nodes that turn on their own, and the two turning children of a tag 4
  // node.
  static constexpr int kTurningTag = 1;
  static constexpr int kRingHolderTag = 4;
  static constexpr int kInnerRingTag = 5;
  static constexpr int kOuterRingTag = 55;
  static constexpr float kTurningSpeed = 60;
  static constexpr float kInnerRingSpeed = 50;
  static constexpr float kOuterRingSpeed = 150;

  static constexpr int kBackgroundDepth = 1;
  static constexpr int kGameNodeDepth = 2;
  static constexpr int kDotDepth = 50;
  static constexpr int kTrailDepth = 5;
  static const kite::Color4B kBackgroundColor;
  static constexpr const char* kDotName = "player";
  static constexpr const char* kDotImage = "circles_quare.png";
  static constexpr const char* kTrailFile = "dot_trail.plist";
  static constexpr const char* kFailSound = "fail.mp3";

  // The panel: its design height, the score's colour, the share text.
  static constexpr float kPanelDesignHeight = 568;
  static const kite::Color3B kScoreColor;
  static constexpr const char* kTitle = "Kelvey";
  static constexpr const char* kChineseTitleSetting = "kelvey.chineseTitle";
  static constexpr const char* kStorePageSetting = "kelvey.storePage.android";
  static constexpr const char* kStorePageOtherSetting = "kelvey.storePage.other";

  static kite::Scene* createScene();
  static CirclesMain* create();
  bool init() override;
  void initData();
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  void updateLevels(float dt);
  float getRotateSpeedPerSceondByCircle(kite::Node* circle) const;
  void putDotOnCircle(CDot* dot, kite::Node* circle);
  void showGameOver();

  void replayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // The share text: 0 points, the title and the store page of the target.
  std::string shareText() const;

  // Read access for tests.
  kite::LayerColor* getBackgroundLayer() const { return backgroundLayer; }
  CDot* getDot() const { return dot; }
  float getGravity() const { return gravity; }
  kite::Node* getGameNode() const { return gameNode; }
  kite::ParticleSystem* getDotTrail() const { return dotTrail; }
  const kite::RefVector<kite::Node>& getChunks() const { return chunks; }
  bool getIsGameOver() const { return isGameOver; }

 private:
  void addChunk();
  void turnChunks(float dt) const;
  void moveDot(float dt);
  void followView(float dt);
  void bounceInBands();
  void checkFallOut();

  kite::LayerColor* backgroundLayer = nullptr;
  CDot* dot = nullptr;
  float gravity = 0;
  kite::Node* gameNode = nullptr;
  kite::ParticleSystem* dotTrail = nullptr;
  kite::RefVector<kite::Node> chunks;
  bool isGameOver = false;
};

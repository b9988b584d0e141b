// EWCrashingBoom: the crashing stone of the Emberway levels, a sprite that
// level scene files place (its image comes from the file). Once started it
// slams down onto its resting place from 80 units above, again and again:
// impact, smoke puff, crash sound while on screen, a short shake of the play
// camera near the heroine, a pause, a rise, a longer pause. While active it
// kills the heroine within 15 units of its moving position; it has no
// physics body. The darkness switches it off when its block falls.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Sprite.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class EWCrashingBoom : public kite::Sprite {
 public:
  // The smoke puff scene file, shared with the falling stone; it plays its
  // timeline "Default Timeline".
  static constexpr const char* kSmokeScene = "wisp_smoke";
  static constexpr const char* kSmokeTimeline = "Default Timeline";
  static constexpr const char* kCrashSound = "crash.mp3";
  static constexpr float kCrashGain = 0.2f;
  // The slam starts this far above the resting place.
  static constexpr float kRise = 80.0f;
  static constexpr float kFallTime = 0.2f;
  static constexpr float kRestTime = 0.3f;
  static constexpr float kRiseTime = 0.2f;
  static constexpr float kHoverTime = 1.0f;
  static constexpr float kFadeInTime = 0.3f;
  // The heroine dies closer than this to the stone.
  static constexpr float kKillDistance = 15.0f;
  // The impact shakes the game node while the heroine is closer than this.
  static constexpr float kShakeReach = 200.0f;
  static constexpr float kShakeTime = 0.2f;
  static constexpr float kShakeStrength = 3.0f;

  static EWCrashingBoom* create();
  // Only the sprite's own initialisation (no per-frame step); the name is
  // ignored. Nothing in the game calls it.
  static EWCrashingBoom* create(const std::string& name);
  EWCrashingBoom() = default;
  ~EWCrashingBoom() override;
  bool init() override;
  virtual bool init(const std::string& name);
  void initData();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // Starts the loop after the "delay:" of the node name; once per level load.
  void firstStartCrash();
  // One slam cycle of 1.7 s; it ends by starting the next.
  void startCrash();
  // The moment of impact.
  void crashReached();

  virtual bool getIsActive() const { return isActive; }
  virtual void setIsActive(bool on) { isActive = on; }
  // The block it belongs to; not retained (both are children of the level).
  virtual kite::Node* getAttachToNode() const { return attachToNode; }
  virtual void setAttachToNode(kite::Node* block) { attachToNode = block; }
  // Its resting place: its position in its parent's space at its first entry.
  virtual kite::Vec2 getOriginalPosition() const { return originalPosition; }
  virtual void setOriginalPosition(const kite::Vec2& pos) { originalPosition = pos; }
  // No listener is attached to the stone.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  kite::Node* getSmokeNode() const { return smokeNode; }

 private:
  bool isActive = false;
  kite::Node* attachToNode = nullptr;
  bool hasEntered = false;
  kite::Vec2 originalPosition;
  kite::Node* smokeNode = nullptr;  // a child of the stone
};

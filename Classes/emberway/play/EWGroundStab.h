// EWGroundStab: the ground spike of the Emberway levels, a sprite that level
// scene files place; its own image is never shown. A spike image peeks out
// of the ground through an inverted clipping mask; once started it rises 10
// units, stays up 1 s, sinks back and stays down 1 s, again and again, with
// a sound when it comes out on screen. The level loading attaches it to the
// block it stands on, and it rides 21.5 units above that block. While active
// it kills the heroine when the point 13 units below her origin comes
// within 12 units of the spike's centre, as long as the play layer accepts
// input and the game is not over. Switched off (she leaves its block, the
// darkness takes it, a revive next to it) it finishes its cycle down and
// stays down.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Sprite.h"

namespace kite {
class ClippingNode;
class Event;
class LayerColor;
class Touch;
}  // namespace kite

class EWGroundStab : public kite::Sprite {
 public:
  static constexpr const char* kImageSpike = "wisp_stab.png";
  static constexpr const char* kOutSound = "stab_out.mp3";
  static constexpr float kOutGain = 0.4f;
  // How far the spike rises out of its rest "down".
  static constexpr float kRise = 10.0f;
  static constexpr float kMoveTime = 0.1f;
  static constexpr float kUpTime = 1.0f;
  static constexpr float kDownTime = 1.0f;
  // The mask covers this share of the spike's height.
  static constexpr float kMaskShare = 0.8f;
  // Riding on a block: this far above the block's position.
  static constexpr float kRideHeight = 21.5f;
  // The heroine's test point lies this far below her origin; she dies
  // closer than kKillDistance to the spike's centre.
  static constexpr float kFootDrop = 13.0f;
  static constexpr float kKillDistance = 12.0f;
  // followOffset before the first step after the attachment.
  static constexpr float kNoOffset = -999.0f;

  static EWGroundStab* create();
  // Only the sprite's own initialisation (no spike, no per-frame step); the
  // name is ignored. Nothing in the game calls it.
  static EWGroundStab* create(const std::string& name);
  EWGroundStab() = default;
  ~EWGroundStab() override;
  bool init() override;
  virtual bool init(const std::string& name);
  void initData();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // Starts the loop after the "delay:" of the node name; once per level load.
  void firstStartCrash();
  // One rise-and-sink cycle of 2.2 s; does nothing once switched off.
  void startCrash();
  // The spike is fully out.
  void crashReached();

  // The block it rides on; not retained (both are children of the level).
  virtual kite::Node* getAttachToNode() const { return attachToNode; }
  virtual void setAttachToNode(kite::Node* block) { attachToNode = block; }
  virtual bool getIsActive() const { return isActive; }
  virtual void setIsActive(bool on) { isActive = on; }
  virtual kite::Vec2 getOriginalPosition() const { return originalPosition; }
  virtual void setOriginalPosition(const kite::Vec2& pos) { originalPosition = pos; }
  // No listener is attached to the spike.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  kite::Sprite* getSpikeSprite() const { return spikeSprite; }
  kite::LayerColor* getGroundMask() const { return groundMask; }
  kite::Vec2 getFollowOffset() const { return followOffset; }
  // Where the spike sprite rests and where it rises to, in the clipping
  // node's space.
  kite::Vec2 downPosition() const;
  kite::Vec2 upPosition() const;

 private:
  void rideOnBlock();
  void killTest();

  kite::Node* attachToNode = nullptr;
  bool isActive = true;
  kite::Vec2 followOffset{kNoOffset, kNoOffset};
  kite::Sprite* spikeSprite = nullptr;     // inside the clipping node
  kite::LayerColor* groundMask = nullptr;  // the clipping node's stencil
  bool hasEntered = false;
  kite::Vec2 originalPosition;
};

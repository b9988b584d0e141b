// Minimal stand-in for the crashing stone: a sprite class that level scene files can name,
// with the state the level loading, the blocks and the darkness read and set
// (active flag, the block it is attached to, its resting place). It does not
// move, sound or kill yet: firstStartCrash() only marks it active.
#pragma once

#include "kite/Geometry.h"
#include "kite/Sprite.h"

class EWCrashingBoom : public kite::Sprite {
 public:
  static EWCrashingBoom* create();

  void onEnter() override;

  // Starts its loop; once per level load.
  void firstStartCrash();

  virtual bool getIsActive() const { return isActive; }
  virtual void setIsActive(bool on) { isActive = on; }
  // The block it belongs to; not retained (both are children of the level).
  virtual kite::Node* getAttachToNode() const { return attachToNode; }
  virtual void setAttachToNode(kite::Node* block) { attachToNode = block; }
  // Its position in its parent's space at its first entry.
  virtual kite::Vec2 getOriginalPosition() const { return originalPosition; }
  virtual void setOriginalPosition(const kite::Vec2& pos) { originalPosition = pos; }

 private:
  bool isActive = false;
  kite::Node* attachToNode = nullptr;
  kite::Vec2 originalPosition;
  bool hasEntered = false;
};

// EWFallingBoom: the falling stone of the Emberway levels. Made at run time
// by EWGame::createFallingBoomAtPoint (the trigger event "fallstone"), it
// fades in 90 units above its point, drops onto it, puffs smoke, plays
// "fall.mp3" and removes itself 0.6 s after it appeared. Placed directly in
// a level scene file it is never told to fall: it rests where the file puts
// it. Either way, while it exists it kills the heroine inside a 40 x 40
// square around it; it has no physics body.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Sprite.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class EWFallingBoom : public kite::Sprite {
 public:
  // The image of a stone from a level scene file (unless the file gives
  // another), and those of the kinds made at run time.
  static constexpr const char* kImageResting = "wisp_stone.png";
  static constexpr const char* kImageSnow = "wisp_ice.png";
  static constexpr const char* kImageVolcano = "wisp_volcano_stone.png";
  static constexpr const char* kImageNormal = "wisp_stone_02.png";
  static constexpr const char* kKindSnow = "snow";
  static constexpr const char* kKindVolcano = "volcano";
  static constexpr const char* kFallSound = "fall.mp3";
  // The fall: it appears this far above its point.
  static constexpr float kDropHeight = 90.0f;
  static constexpr float kFadeInTime = 0.1f;
  static constexpr float kHoverTime = 0.2f;
  static constexpr float kDropTime = 0.2f;
  static constexpr float kGoneAfter = 0.1f;
  // From the start of a fall to the stone's removal.
  static constexpr float kFallSeconds = kFadeInTime + kHoverTime + kDropTime + kGoneAfter;
  // The smoke of the impact stays this long.
  static constexpr float kSmokeTime = 0.3f;
  // Half the side of the kill square around its position.
  static constexpr float kKillReach = 20.0f;

  // The stone of a level scene file; null when "wisp_stone.png" cannot be
  // loaded.
  static EWFallingBoom* create();
  // A stone of a kind: "snow", "volcano", or any other text for the normal
  // one. A missing image is not fatal: the stone still falls and kills.
  static EWFallingBoom* create(const std::string& kind);
  static const char* imageForKind(const std::string& kind);

  EWFallingBoom() = default;
  ~EWFallingBoom() override;
  bool init() override;
  virtual bool init(const std::string& kind);
  void initData();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // The drop onto point, in the parent's space.
  void startFall(const kite::Vec2& point);
  const std::string& getKind() const { return kind; }

  // No listener is attached to the stone.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

 private:
  void impact(const kite::Vec2& point);

  std::string kind;
};

// EWFlyingBoom: the flying stone of the Emberway levels, made at run time by
// EWGame::createFlyingBoomAtY (tag-11 blocks, the trigger event "fireball").
// It enters from beyond the right edge of the screen and flies left at 300
// units a second; while it is still off screen a warning sign stands at the
// right edge at its height. It kills the heroine when its leading point, 20
// units left of its centre, enters her body box, and removes itself on that
// hit or at the left edge of the screen; it has no physics body.
//
// The warning sign is a child of the play layer, not of the stone: the
// stone keeps a reference to it and takes it away when the stone leaves the
// scene or goes, and skips it once something else has removed it.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"

namespace kite {
class Event;
class Sprite;
class Touch;
}  // namespace kite

class EWGame;

class EWFlyingBoom : public kite::Node {
 public:
  static constexpr const char* kImageBall = "wisp_stoneball.png";
  static constexpr const char* kImageWarning = "wisp_presentiment.png";
  static constexpr float kSpeed = 300.0f;
  // The leading point of the ball, in the stone's space.
  static constexpr float kTipX = -20.0f;

  // The kind does not change the stone.
  static EWFlyingBoom* create(const std::string& kind);
  EWFlyingBoom() = default;
  ~EWFlyingBoom() override;
  bool init() override;
  virtual bool init(const std::string& kind);
  void initData();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

  // The play layer whose heroine it tests; not retained (the stone lives
  // inside that layer).
  virtual EWGame* getGame() const { return game; }
  virtual void setGame(EWGame* layer) { game = layer; }
  virtual bool getIsMoving() const { return isMoving; }
  virtual void setIsMoving(bool moving) { isMoving = moving; }
  // No listener is attached to the stone.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  const std::string& getKind() const { return kind; }
  // Null when its image is missing or no play layer was there to hold it.
  kite::Sprite* getWarningSign() const { return warningSign.get(); }

 private:
  void removeWarningSign();
  // True when the stone hits the heroine with its tip (world space).
  bool hitsHeroine(const kite::Vec2& tip) const;

  kite::RefPtr<kite::Sprite> warningSign;
  bool hasEntered = false;
  EWGame* game = nullptr;
  bool isMoving = true;
  std::string kind;
};

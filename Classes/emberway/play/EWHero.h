// EWHero: the heroine of Emberway. She carries her animated figure, a trail
// and a hidden body sprite whose box is her size; she knows the block she
// stands on and the one she jumps to, which way she faces and whether she is
// dead. She does not move herself: the blocks run her jumps.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Node.h"

namespace kite {
class Event;
class Sprite;
class Touch;
}  // namespace kite

class EWBlock;

class EWHero : public kite::Node {
 public:
  // The stored last position of a level: "lv_lastpos:<level>" holding
  // "x,y" with two decimals, rounded as "%.2f" rounds but in no locale's
  // form; parseLastPos is the one reader of that text.
  static constexpr const char* kKeyLastPos = "lv_lastpos:%d";
  // The tutorial line of the studio edition's new play layer after a death
  // on the first two levels.
  static constexpr const char* kTutAfterDeath =
      "Tap at the right one and avoid being traced by darkness. Try again.";
  static std::string lastPosKey(int level);
  static std::string formatLastPos(const kite::Vec2& pos);
  // False (and pos untouched) when text is not two numbers split by ",".
  static bool parseLastPos(const std::string& text, kite::Vec2& pos);

  static EWHero* create();
  static EWHero* create(const std::string& name);
  bool init() override;
  virtual bool init(const std::string& name);
  bool initData();

  void onEnter() override;
  void onExit() override;
  // Never scheduled.
  void update(float dt) override;

  virtual bool getIsJumping() const { return isJumping; }
  virtual void setIsJumping(bool on) { isJumping = on; }
  virtual kite::Node* getAnimateNode() const { return animateNode; }
  virtual void setAnimateNode(kite::Node* node) { animateNode = node; }
  virtual bool getIsDead() const { return isDead; }
  virtual void setIsDead(bool dead) { isDead = dead; }
  virtual EWBlock* getStandingBlock() const { return standingBlock; }
  virtual void setStandingBlock(EWBlock* block) { standingBlock = block; }
  virtual EWBlock* getNextStandingBlock() const { return nextStandingBlock; }
  virtual void setNextStandingBlock(EWBlock* block) { nextStandingBlock = block; }
  virtual kite::Sprite* getSpriteBody() const { return spriteBody; }
  virtual void setSpriteBody(kite::Sprite* body) { spriteBody = body; }
  virtual bool getDirIsRight() const { return dirIsRight; }
  virtual void setDirIsRight(bool right) { dirIsRight = right; }
  virtual kite::Vec2 getDeadPos() const { return deadPos; }
  virtual void setDeadPos(const kite::Vec2& pos) { deadPos = pos; }
  // No listener is attached to the heroine.
  virtual bool onTouchBegan(kite::Touch* touch, kite::Event* event);
  virtual void onTouchMoved(kite::Touch* touch, kite::Event* event);
  virtual void onTouchEnded(kite::Touch* touch, kite::Event* event);

  void turnRight(bool right);
  void updateDirection();
  // Her death; a second call only logs.
  void die();

 private:
  void afterDeath();

  bool hasEntered = false;
  bool isJumping = false;
  kite::Node* animateNode = nullptr;
  bool isDead = false;
  EWBlock* standingBlock = nullptr;
  EWBlock* nextStandingBlock = nullptr;
  kite::Sprite* spriteBody = nullptr;
  bool dirIsRight = false;
  kite::Vec2 deadPos;
};

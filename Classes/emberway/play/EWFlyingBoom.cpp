/*
 * Flies a stone to the left across the screen, with a warning sign at the right edge until its tip
 * comes into view. The sign is a child of the game layer, not of the stone, so the stone has to
 * take it away itself when it leaves. In each frame update() places the sign, tests the tip
 * against the heroine, and then either moves the stone or removes it.
 */
#include "EWFlyingBoom.h"

#include "EWGame.h"
#include "EWHero.h"
#include "VisibleRect.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

EWFlyingBoom* EWFlyingBoom::create(const std::string& kind) {
  return kite::create<EWFlyingBoom>(kind);
}

// Covers a stone that is destroyed without ever having entered the scene, for which onExit() does
// not run.
EWFlyingBoom::~EWFlyingBoom() { removeWarningSign(); }

bool EWFlyingBoom::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

bool EWFlyingBoom::init(const std::string& stoneKind) {
  kite::Node::init();
  kind = stoneKind;
  initData();
  return true;
}

void EWFlyingBoom::initData() {
  if (kite::Sprite* ball = kite::Sprite::create(kImageBall)) addChild(ball);
  EWGame* layer = EWGame::getGame();
  kite::Sprite* sign = layer ? kite::Sprite::create(kImageWarning) : nullptr;
  if (sign) {
    warningSign = sign;
    layer->addChild(sign);
    sign->setPosition(VisibleRect::right().x - sign->getContentSize().width / 2, 0);
    sign->setVisible(false);
  }
  scheduleUpdate();
}

void EWFlyingBoom::onEnter() {
  kite::Node::onEnter();
  if (hasEntered) return;
  hasEntered = true;
  game = EWGame::getGame();
}

void EWFlyingBoom::onExit() {
  removeWarningSign();
  kite::Node::onExit();
}

void EWFlyingBoom::removeWarningSign() {
  if (warningSign && warningSign->getParent()) warningSign->removeFromParent();
}

bool EWFlyingBoom::hitsHeroine(const kite::Vec2& tip) const {
  EWHero* hero = game ? game->getHero() : nullptr;
  const kite::Sprite* body = hero ? hero->getSpriteBody() : nullptr;
  if (!body || hero->getIsDead() || !isMoving) return false;
  // The body's bounding box is in the heroine's own space, so the tip is converted into that space
  // first.
  return body->getBoundingBox().containsPoint(hero->convertToNodeSpace(tip));
}

void EWFlyingBoom::update(float dt) {
  const kite::Vec2 tip = convertToWorldSpace(kite::Vec2(kTipX, 0));
  if (warningSign && warningSign->getParent()) {
    if (tip.x < VisibleRect::right().x) {
      warningSign->setVisible(false);
    } else {
      warningSign->setVisible(true);
      warningSign->setPosition(warningSign->getPositionX(), tip.y);
    }
  }

  // Removal waits until the end of the function, because it may destroy the stone while its
  // members are still needed.
  bool remove = false;
  if (hitsHeroine(tip)) {
    kite::log("die from fly stab");
    game->getHero()->die();
    isMoving = false;
    remove = true;
  }
  // The screen's left edge is converted anew each frame, so the test still holds when the parent
  // scrolls.
  const kite::Vec2 left = EWGame::convertBetween(nullptr, getParent(), kite::Vec2(0, 0));
  if (getPositionX() > left.x && isMoving) {
    setPosition(getPosition() + kite::Vec2(-kSpeed * dt, 0));
  } else if (isMoving) {
    remove = true;  // the left edge of the screen
  }
  if (remove) removeFromParent();
}

bool EWFlyingBoom::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWFlyingBoom::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWFlyingBoom::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

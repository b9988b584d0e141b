/*
 * Drops a single stone onto a point and kills the heroine while she is inside a square around it.
 * startFall() queues the whole life of the stone as one action sequence, which calls impact() at
 * the landing and ends by removing the stone. The kill test in update() does not depend on that
 * sequence, so a stone that was never told to fall is deadly too.
 */
#include "EWFallingBoom.h"

#include "EWCrashingBoom.h"
#include "EWGame.h"
#include "EWHazardSupport.h"
#include "EWHero.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"

EWFallingBoom* EWFallingBoom::create() { return kite::create<EWFallingBoom>(); }

EWFallingBoom* EWFallingBoom::create(const std::string& kind) {
  return kite::create<EWFallingBoom>(kind);
}

const char* EWFallingBoom::imageForKind(const std::string& kind) {
  if (kind == kKindSnow) return kImageSnow;
  if (kind == kKindVolcano) return kImageVolcano;
  return kImageNormal;
}

EWFallingBoom::~EWFallingBoom() = default;

bool EWFallingBoom::init() {
  if (!initWithFile(kImageResting)) return false;
  initData();
  return true;
}

bool EWFallingBoom::init(const std::string& stoneKind) {
  kind = stoneKind;
  const char* image = imageForKind(stoneKind);
  if (!initWithFile(image)) {
    kite::log("EWFallingBoom: image \"%s\" of kind \"%s\" missing; the stone falls unseen", image,
              stoneKind.c_str());
    // Still sets up a plain sprite, so that the stone can run its actions and its update without
    // an image.
    kite::Sprite::init();
  }
  initData();
  return true;
}

void EWFallingBoom::initData() { scheduleUpdate(); }

void EWFallingBoom::onEnter() { kite::Sprite::onEnter(); }

void EWFallingBoom::onExit() { kite::Sprite::onExit(); }

void EWFallingBoom::startFall(const kite::Vec2& point) {
  setPosition(point.x, point.y + kDropHeight);
  setOpacity(0);
  // Impact comes after 0.1 + 0.2 + 0.2 = 0.5 s. The callback holds its own copy of the point,
  // since the caller's reference may be gone by then.
  runAction(kite::Sequence::create(
      kite::EaseSineIn::create(kite::FadeIn::create(kFadeInTime)),
      kite::DelayTime::create(kHoverTime),
      kite::EaseIn::create(kite::MoveTo::create(kDropTime, point), 1.0f),
      kite::CallFunc::create([this, point] { impact(point); }), kite::Hide::create(),
      kite::DelayTime::create(kGoneAfter), kite::RemoveSelf::create()));
}

void EWFallingBoom::impact(const kite::Vec2& point) {
  if (getParent()) {
    if (kite::Node* smoke = ew_hazard::readScene(EWCrashingBoom::kSmokeScene, this)) {
      // The smoke goes to the parent: it stays 0.3 s, while the stone is hidden at once and
      // removed after 0.1 s.
      getParent()->addChild(smoke);
      smoke->setPosition(point);
      smoke->runAction(
          kite::Sequence::create(kite::DelayTime::create(kSmokeTime), kite::RemoveSelf::create()));
    }
  }
  // Heard wherever the point lies, on screen or not.
  kite::Audio::shared().playEffect(kFallSound, false, 1.0f, 0, 1.0f);
}

void EWFallingBoom::update(float /*dt*/) {
  EWHero* hero = ew_hazard::playHero();
  if (!hero) return;
  const kite::Vec2 heroine =
      EWGame::convertBetween(hero->getParent(), getParent(), hero->getPosition());
  // Built in the parent's space, like her converted position: a stone at (100, 50) covers x 80 to
  // 120 and y 30 to 70.
  const kite::Rect square(getPositionX() - kKillReach, getPositionY() - kKillReach, 2 * kKillReach,
                          2 * kKillReach);
  if (square.containsPoint(heroine) && !hero->getIsDead()) {
    kite::log("die from fall stone");
    hero->die();
  }
}

bool EWFallingBoom::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWFallingBoom::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWFallingBoom::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

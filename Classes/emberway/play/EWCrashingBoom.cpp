/*
 * Runs a stone that slams down in an endless loop and kills the heroine when she is close. The
 * first entry into the scene stores the resting place and loads the smoke, so it has to come
 * before firstStartCrash(), which sets the loop going and arms the stone. From then on
 * startCrash() queues one cycle of actions, with crashReached() in the middle and a new call of
 * startCrash() at the end. The kill test runs apart from that chain, in the per-frame update(),
 * and uses whatever position the actions have given the stone.
 */
#include "EWCrashingBoom.h"

#include "EWGame.h"
#include "EWHazardSupport.h"
#include "EWHero.h"
#include "Shake.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"

namespace {

constexpr float kMoveEase = 1.5f;
constexpr float kSquashTime = 0.1f;
constexpr float kSquashEase = 6.0f;
constexpr float kUnsquashEase = 0.3f;
const kite::Vec2 kSquash(1.1f, 0.9f);
constexpr float kSmokeSpeed = 1.5f;
constexpr float kSmokeTime = 0.4f;

}  // namespace

EWCrashingBoom* EWCrashingBoom::create() { return kite::create<EWCrashingBoom>(); }

EWCrashingBoom* EWCrashingBoom::create(const std::string& name) {
  return kite::create<EWCrashingBoom>(name);
}

EWCrashingBoom::~EWCrashingBoom() = default;

bool EWCrashingBoom::init() {
  if (!kite::Sprite::init()) return false;
  initData();
  return true;
}

bool EWCrashingBoom::init(const std::string& /*name*/) { return kite::Sprite::init(); }

void EWCrashingBoom::initData() { scheduleUpdate(); }

void EWCrashingBoom::onEnter() {
  kite::Sprite::onEnter();
  // A later entry must stop here, or a mid-slam position would become the resting place and a
  // second smoke node would be added.
  if (hasEntered) return;
  hasEntered = true;
  originalPosition = getPosition();
  // Unseen until its first cycle fades it in.
  setOpacity(0);
  smokeNode = ew_hazard::readScene(kSmokeScene, this);
  if (smokeNode) {
    addChild(smokeNode);
    smokeNode->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    smokeNode->setVisible(false);
  }
}

void EWCrashingBoom::onExit() { kite::Sprite::onExit(); }

void EWCrashingBoom::firstStartCrash() {
  ew_hazard::startAfterDelay(this, [this] { startCrash(); });
  // After the start: a stone without a delay is already in its first fall.
  isActive = true;
}

void EWCrashingBoom::startCrash() {
  // Holds in the first cycle. The 0.3 s fade outlasts the 0.2 s fall, so the stone is fully opaque
  // 0.1 s after its first impact.
  if (getOpacity() == 0) runAction(kite::FadeIn::create(kFadeInTime));
  const kite::Vec2 up = originalPosition + kite::Vec2(0, kRise);
  setPosition(up);
  using kite::EaseIn;
  // A spawn lasts as long as its longest part, so the 0.1 s squash fits inside the 0.2 s move.
  // Impact comes at 0.2 s, the rise runs from 0.5 s to 0.7 s, and the next cycle starts at 1.7 s
  // with the stone already at the upper point.
  runAction(kite::Sequence::create(
      kite::Spawn::create(
          EaseIn::create(kite::MoveTo::create(kFallTime, originalPosition), kMoveEase),
          EaseIn::create(kite::ScaleTo::create(kSquashTime, kSquash.x, kSquash.y), kSquashEase)),
      kite::CallFunc::create([this] { crashReached(); }), kite::DelayTime::create(kRestTime),
      kite::Spawn::create(EaseIn::create(kite::MoveTo::create(kRiseTime, up), kMoveEase),
                          EaseIn::create(kite::ScaleTo::create(kSquashTime, 1.0f), kUnsquashEase)),
      kite::DelayTime::create(kHoverTime), kite::CallFunc::create([this] { startCrash(); })));
}

void EWCrashingBoom::crashReached() {
  if (VisibleRect::getVisibleRect().containsPoint(convertToWorldSpace(kite::Vec2(0, 0))))
    kite::Audio::shared().playEffect(kCrashSound, false, 1.0f, 0, kCrashGain);

  if (smokeNode) {
    smokeNode->setVisible(true);
    if (auto* manager = dynamic_cast<kite::AnimationManager*>(smokeNode->getUserObject())) {
      manager->setSpeed(kSmokeSpeed);
      manager->runAnimationsForSequenceNamed(kSmokeTimeline);
    }
    // Hidden rather than removed, because the next impact shows the same node again.
    smokeNode->runAction(
        kite::Sequence::create(kite::DelayTime::create(kSmokeTime), kite::Hide::create()));
  }

  EWGame* game = EWGame::getGame();
  const EWHero* hero = game ? game->getHero() : nullptr;
  if (!hero || !game->getGameNode()) return;
  // The two may have different parents, so her position is converted before the distance is
  // measured.
  const kite::Vec2 heroAt =
      EWGame::convertBetween(hero->getParent(), getParent(), hero->getPosition());
  if (heroAt.distance(getPosition()) < kShakeReach)
    game->getGameNode()->runAction(Shake::create(kShakeTime, kShakeStrength));
}

void EWCrashingBoom::update(float /*dt*/) {
  EWHero* hero = ew_hazard::playHero();
  if (!hero || !isActive) return;
  const kite::Vec2 stone = EWGame::convertBetween(getParent(), nullptr, getPosition());
  const kite::Vec2 heroine = hero->convertToWorldSpace(kite::Vec2(0, 0));
  // No test of her death: die() acts once and only logs after that.
  if (stone.distance(heroine) < kKillDistance) {
    kite::log("die from crashing stone");
    hero->die();
  }
}

bool EWCrashingBoom::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWCrashingBoom::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWCrashingBoom::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

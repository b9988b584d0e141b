/*
 * Moves a masked spike up and down with a chain of actions that restarts itself, while a per-frame
 * step places the node and tests the heroine. The two motions are kept apart: the block moves the
 * whole node, the cycle moves only the spike sprite inside the clipping node. Both meet in
 * isActive, which the cycle reads only when it begins and the kill test reads every frame.
 * initData has to run before either, since it makes the sprite they work on and schedules the
 * step.
 */
#include "EWGroundStab.h"

#include "EWGame.h"
#include "EWHazardSupport.h"
#include "EWHero.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/ClippingNode.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Scene.h"

EWGroundStab* EWGroundStab::create() { return kite::create<EWGroundStab>(); }

EWGroundStab* EWGroundStab::create(const std::string& name) {
  return kite::create<EWGroundStab>(name);
}

EWGroundStab::~EWGroundStab() = default;

bool EWGroundStab::init() {
  if (!kite::Sprite::init()) return false;
  initData();
  return true;
}

bool EWGroundStab::init(const std::string& /*name*/) { return kite::Sprite::init(); }

void EWGroundStab::initData() {
  // The node's own image only marks the place in the editor; its children
  // keep their own opacity.
  setOpacity(0);
  setCascadeOpacityEnabled(false);
  spikeSprite = kite::Sprite::create(kImageSpike);
  if (!spikeSprite) {
    kite::log("EWGroundStab: image \"%s\" missing; the spike kills unseen", kImageSpike);
    // An empty sprite keeps the cycle and the kill test running, because both give up on a null
    // spikeSprite.
    spikeSprite = kite::Sprite::create();
  }
  const kite::Size size = spikeSprite->getContentSize();
  kite::ClippingNode* clip = kite::ClippingNode::create();
  clip->setContentSize(size);
  clip->setPosition(0, 0);
  spikeSprite->setPosition(downPosition());
  groundMask =
      kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), size.width, size.height * kMaskShare);
  groundMask->setPosition(0, -kRise);
  // Inverted, the clip shows only what lies outside the mask. For a spike 40 units high the mask
  // spans -10 to 22: at rest the spike spans -10 to 30 and shows 8 units, fully risen it spans 0
  // to 40 and shows 18.
  clip->setInverted(true);
  clip->setStencil(groundMask);
  clip->addChild(spikeSprite);
  addChild(clip);
  scheduleUpdate();
}

kite::Vec2 EWGroundStab::downPosition() const {
  const kite::Size size = spikeSprite ? spikeSprite->getContentSize() : kite::Size();
  return kite::Vec2(size.width / 2, size.height / 2 - kRise);
}

kite::Vec2 EWGroundStab::upPosition() const { return downPosition() + kite::Vec2(0, kRise); }

void EWGroundStab::onEnter() {
  kite::Sprite::onEnter();
  // Entering the scene again must not replace the starting place with wherever the spike has got
  // to since.
  if (hasEntered) return;
  hasEntered = true;
  originalPosition = getPosition();
}

void EWGroundStab::onExit() { kite::Sprite::onExit(); }

void EWGroundStab::firstStartCrash() {
  ew_hazard::startAfterDelay(this, [this] { startCrash(); });
  isActive = true;
}

void EWGroundStab::startCrash() {
  // Tested only here, so a spike switched on again before its chain ends carries on. After that,
  // setIsActive(true) alone does not restart it; startCrash has to be called.
  if (!isActive || !spikeSprite) return;
  // A spike on a block is put back on it by this frame's step, which runs
  // after the actions.
  setPosition(originalPosition);
  spikeSprite->setPosition(downPosition());
  using kite::EaseIn;
  spikeSprite->runAction(kite::Sequence::create(
      EaseIn::create(kite::MoveTo::create(kMoveTime, upPosition()), 1.0f),
      kite::CallFunc::create([this] { crashReached(); }), kite::DelayTime::create(kUpTime),
      EaseIn::create(kite::MoveTo::create(kMoveTime, downPosition()), 1.0f),
      kite::DelayTime::create(kDownTime), kite::CallFunc::create([this] { startCrash(); })));
}

void EWGroundStab::crashReached() {
  if (VisibleRect::getVisibleRect().containsPoint(convertToWorldSpace(kite::Vec2(0, 0))))
    kite::Audio::shared().playEffect(kOutSound, false, 1.0f, 0, kOutGain);
}

void EWGroundStab::update(float /*dt*/) {
  // Repeated every frame, so an action that changes the node's opacity cannot bring the marker
  // image into view for long.
  setOpacity(0);
  // Riding comes first, so that the kill test uses this frame's position.
  rideOnBlock();
  killTest();
}

void EWGroundStab::rideOnBlock() {
  if (!attachToNode) return;
  const kite::Vec2 block = attachToNode->getPosition();
  // The offset is taken once. With the block at (100, 50) the spike goes to (100, 71.5) and the
  // offset is (0, -21.5); when the block sinks to y 40, the spike follows to 61.5.
  if (followOffset.x == kNoOffset && followOffset.y == kNoOffset) {
    setPosition(block + kite::Vec2(0, kRideHeight));
    followOffset = block - getPosition();
  }
  const kite::Vec2 target = block - followOffset;
  // Written only when the block has moved.
  if (target != getPosition()) setPosition(target);
}

// No phase of the cycle is checked; the height of the spike decides. In an unscaled level, a risen
// centre at (200, 100) and a foot at (205, 107) are 8.6 apart, which kills. At rest the centre is
// 10 lower, the distance 17.7, and she lives.
void EWGroundStab::killTest() {
  const EWGame* game = EWGame::getGame();
  EWHero* hero = game ? game->getHero() : nullptr;
  if (!hero || !isActive || !spikeSprite) return;
  const kite::Vec2 spike =
      EWGame::convertBetween(spikeSprite->getParent(), nullptr, spikeSprite->getPosition());
  const kite::Vec2 foot = hero->convertToWorldSpace(kite::Vec2(0, -kFootDrop));
  if (spike.distance(foot) < kKillDistance && !game->getIsGameOver() &&
      game->getCanInteractGame()) {
    kite::log("die from stab");
    hero->die();
  }
}

bool EWGroundStab::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWGroundStab::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWGroundStab::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

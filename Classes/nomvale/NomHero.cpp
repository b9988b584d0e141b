#include "NomHero.h"

#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Sprite.h"

namespace {

const kite::PhysicsMaterial kMaterial(0.1f, 1.0f, 0.0f);

kite::Sprite* makeSprite(const char* image, kite::Node* parent, int depth) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("NomHero: no sprite of %s", image);
    sprite = kite::Sprite::create();
  }
  parent->addChild(sprite, depth);
  return sprite;
}

}  // namespace

NomHero* NomHero::create() { return kite::create<NomHero>(); }

bool NomHero::init() { return kite::Node::init() && initData(); }

bool NomHero::initData() {
  mBody = makeSprite(kBodyImage, this, kBodyDepth);
  mBody->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  mBody->setPosition(kite::Vec2(0, 0));
  backHalo = makeSprite(kBackHaloImage, this, kBackHaloDepth);
  backHalo->setTag(kTagHaloShown);
  frontHalo = makeSprite(kFrontHaloImage, this, kFrontHaloDepth);
  frontHalo->setTag(kTagHaloShown);
  frontHalo->setScale(kBuildScale);
  backHalo->setScale(kBuildScale);
  mBody->setScale(kBuildScale);
  absorbRing = makeSprite(kRingImage, this, kRingDepth);
  absorbRing->setScale(mBody->getBoundingBox().size.width / kRingDivisor);

  kite::PhysicsBody* body =
      kite::PhysicsBody::createCircle(mBody->getBoundingBox().size.height / 2, kMaterial);
  if (body) {
    body->setRotationEnable(false);
    body->setCategoryBitmask(kCategoryMask);
    body->setCollisionBitmask(kCollisionMask);
    body->setContactTestBitmask(kContactMask);
    setPhysicsBody(body);
  }
  scheduleUpdate();
  return true;
}

void NomHero::onEnter() { kite::Node::onEnter(); }

void NomHero::onExit() { kite::Node::onExit(); }

void NomHero::update(float dt) {
  if (!isVisible()) return;
  trailTimer += dt;
  if (trailTimer <= kTrailInterval) return;
  trailTimer = 0;
  kite::Node* parent = getParent();
  if (!parent) return;
  kite::Sprite* diamond = kite::Sprite::create(kTrailImage);
  if (!diamond) {
    kite::log("NomHero: no sprite of %s", kTrailImage);
    return;
  }
  parent->addChild(diamond, kTrailDepth);
  diamond->setPosition(getPosition());
  diamond->setScale(kTrailScale);
  diamond->setRotation(getRotation() + kTrailTurn);
  diamond->runAction(
      kite::Sequence::create(kite::FadeOut::create(kTrailFadeTime), kite::RemoveSelf::create()));
}

bool NomHero::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomHero::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomHero::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomHero::updateWithTotalRate(float sum) {
  absorbRing->setVisible(sum > 0);
  if (sum <= 0 && frontHalo->getTag() == kTagHaloShown) {
    backHalo->runAction(kite::ScaleTo::create(kHaloChangeTime, 0));
    frontHalo->setTag(kTagHaloHidden);
    frontHalo->runAction(kite::ScaleTo::create(kHaloChangeTime, 0));
  } else if (sum > 0 && frontHalo->getTag() == kTagHaloHidden) {
    frontHalo->setTag(kTagHaloShown);
    frontHalo->runAction(
        kite::EaseBackIn::create(kite::ScaleTo::create(kHaloChangeTime, kShownHaloScale)));
    backHalo->runAction(
        kite::EaseBackIn::create(kite::ScaleTo::create(kHaloChangeTime, kShownHaloScale)));
  }
}

void NomHero::rotateByDegree(float degrees) { mBody->setRotation(mBody->getRotation() + degrees); }

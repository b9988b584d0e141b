#include "NomObject.h"

#include <cmath>

#include "NomGameScene.h"
#include "NomHero.h"
#include "NomObjectProgresser.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/ParticleSystem.h"
#include "kite/Physics.h"
#include "kite/Scene.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrame.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

NomObject::~NomObject() = default;

bool NomObject::init(const kite::Size& size, float hp) {
  kite::Node::init();
  HP = MaxHP = hp;
  MSize = size;
  return initData();
}

bool NomObject::initData() {
  Tail = kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), kBeamSize, kBeamSize);
  if (Tail) {
    Tail->setIgnoreAnchorPointForPosition(false);
    Tail->setAnchorPoint(kite::Vec2(0.5f, 0));
    Tail->setPosition(kite::Vec2());
    addChild(Tail, kBeamDepth);
  }
  shadow = kite::Sprite::create(kShadowImage);
  if (shadow) {
    shadow->setAnchorPoint(kite::Vec2(0.5f, 0));
    shadow->setPosition(kite::Vec2());
    shadow->setScale(MSize.height / kShadowDivisor, -MSize.height / kShadowDivisor);
    addChild(shadow, kShadowDepth);
  }
  return true;
}

bool NomObject::buildKind(const Look& look) {
  kindNumber = look.kind;
  bombImage = look.bombImage;
  kite::Sprite* cube = kite::Sprite::create(look.cubeImage);
  if (!cube) {
    kite::log("NomObject: no dot image %s; the enemy has no body", look.cubeImage);
    return true;
  }
  const float imageWidth = cube->getContentSize().width;
  float scale = MSize.width / kBasicImageWidth;
  if (look.scaleByImage) {
    scale = imageWidth > 0 ? MSize.width / imageWidth : 1.0f;
    baseCubeScale = scale;
  }
  cube->setScale(scale);
  cube->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  Cube = cube;
  addChild(cube, kCubeDepth);

  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault());
  Halo = reader->read(look.haloFile, this);
  if (Halo) {
    Halo->setScale(MSize.width * look.haloFactor / look.haloDivisor);
    addChild(Halo, kHaloDepth);
  } else {
    kite::log("NomObject: halo file %s could not be read", look.haloFile);
  }
  tintColor = look.tint;
  updatePhysics();
  return true;
}

void NomObject::onEnter() {
  kite::Node::onEnter();
  if (kite::PhysicsBody* body = getPhysicsBody()) body->setVelocity(OriginalSpeed);
}

void NomObject::onExit() { kite::Node::onExit(); }

void NomObject::update(float) {}

bool NomObject::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void NomObject::onTouchMoved(kite::Touch*, kite::Event*) {}
void NomObject::onTouchEnded(kite::Touch*, kite::Event*) {}

float NomObject::getGlueRatio(const NomHero* hero) const {
  if (!hero) return 0;
  const float reach = hero->getMaxAbsorbDistance();
  const float d = getPosition().distance(hero->getPosition());
  return d < reach ? 1 - d / reach : 0;
}

kite::Size NomObject::cubeBox() const { return Cube ? Cube->getBoundingBox().size : kite::Size(); }

void NomObject::updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) {
  if (!hero) return;
  const float reach = hero->getMaxAbsorbDistance();
  const kite::Vec2 heroPos = hero->getPosition();
  const float d = getPosition().distance(heroPos);
  const float facing = QFHelper::angleWithStartAndDestinationPoints(getPosition(), heroPos);
  if (d < reach && hero->isVisible()) {
    absorbedStep(hero, dt, n, d, reach, facing);
  } else {
    driftStep(dt);
  }
  restoreSpeed();
  updateHPWithRatio(MaxHP != 0 ? HP / MaxHP : 0);
  updateShadow(d, facing);
}

void NomObject::absorbedStep(NomHero* hero, float dt, int n, float d, float reach, float facing) {
  showHpBar();
  if (Halo && !Halo->isVisible()) Halo->setVisible(true);
  const float lock = std::max(1 - d / reach, kLeastLock);
  if (kite::PhysicsBody* body = getPhysicsBody()) {
    const float f = kBrake * lock < kLeastLock ? -kLeastLock : -(kBrake * lock);
    body->applyForce(body->getVelocity() * f);
  }
  speedFactor = kKeptSpeed - kBrake * lock;
  const float drained = hero->getAbsorbHpPerSecond() * dt;
  HP -= drained * (1 + 0.5f * static_cast<float>(n));
  hero->setTotalAbsorbing(hero->getTotalAbsorbing() + drained * static_cast<float>(n));
  setRotation(facing);
  if (Tail) {
    const float cubeScale = Cube ? Cube->getScale() : 1.0f;
    Tail->setScale((1 - d / reach) * cubeScale, d / kBeamSize);
    Tail->setColor(kite::Color3B(255, 255, 255));
    Tail->setOpacity(255);
  }
  tailTimer += dt;
  if (tailTimer > kTrailInterval) {
    tailTimer = 0;
    dropTrailSquare(hero->getPosition());
  }
  kite::RefVector<NomTailObject> squares = tails;
  for (NomTailObject* square : squares) {
    square->updateObject(dt);
    if (!square->getParent()) tails.eraseObject(square);
  }
}

void NomObject::showHpBar() {
  kite::Node* parent = getParent();
  if (!hpBar && parent) {
    hpBar = NomObjectProgresser::create();
    if (hpBar) parent->addChild(hpBar, kHpBarDepth);
    kite::logTagged(kite::LogLevel::Debug, "NomGame", "enemy of kind %d absorbed at (%.1f, %.1f)",
                    kindNumber, static_cast<double>(getPositionX()),
                    static_cast<double>(getPositionY()));
  }
  if (!hpBar) return;
  const kite::Size box = cubeBox();
  hpBar->setPosition(getPositionX() + box.width / 2 + kHpBarGap,
                     getPositionY() + box.height / 2 + kHpBarGap);
  hpBar->setProgress(MaxHP != 0 ? HP / MaxHP : 0);
  if (!hpBar->isVisible()) hpBar->setVisible(true);
}

void NomObject::dropTrailSquare(const kite::Vec2& heroPos) {
  kite::Node* parent = getParent();
  NomTailObject* square = parent ? NomTailObject::create() : nullptr;
  if (!square) return;
  square->setScale(Cube ? Cube->getScale() : 1.0f);
  square->setRotation(getRotation() + 90);
  const kite::Vec2 away = getPosition() - heroPos;
  const float theta = std::atan2(away.y, away.x);
  square->setSpeed(kite::Vec2(kTrailSpeed * std::cos(theta), kTrailSpeed * std::sin(theta)));
  parent->addChild(square, kTrailDepth);
  square->setPosition(getPosition());
  tails.pushBack(square);
}

void NomObject::driftStep(float dt) {
  speedFactor = 1;
  setRotation(getRotation() + NormalRotatingSpeedPerSecond * dt);
  if (Tail && Tail->getOpacity() != 0) Tail->setOpacity(0);
  tailTimer = 0;
  cleanTails();
  if (Halo && Halo->isVisible()) Halo->setVisible(false);
  if (hpBar && hpBar->isVisible()) hpBar->setVisible(false);
}

void NomObject::updateShadow(float d, float facing) {
  if (!shadow) return;
  const float a = d < kShadowNear ? 1 : 1 - (d - kShadowNear) / kShadowFade;
  shadow->setRotation(facing - getRotation());
  shadow->setOpacity(a < 0 ? 0 : static_cast<uint8_t>(a * 255));
  const float s = cubeBox().height / kShadowDivisor;
  shadow->setScale(s, -s);
}

void NomObject::restoreSpeed() {
  kite::PhysicsBody* body = getPhysicsBody();
  if (!body) return;
  const kite::Vec2 v = body->getVelocity();
  const float speed = v.length();
  // A body standing still has no direction to keep: it gets its spawn
  // velocity back whole (and no 0 / 0 reaches the solver).
  if (speed == 0) {
    if (!(OriginalSpeed == v)) body->setVelocity(OriginalSpeed);
    return;
  }
  const float b = OriginalSpeed.length() * speedFactor / speed;
  if (b != 1) body->setVelocity(v * b);
}

void NomObject::updateHPWithRatio(float) {
  if (Cube && !(Cube->getColor() == tintColor)) Cube->setColor(tintColor);
}

void NomObject::updatePhysics() {
  kite::PhysicsBody* old = getPhysicsBody();
  const kite::Vec2 velocity = old ? old->getVelocity() : kite::Vec2();
  const kite::Size box = cubeBox();
  if (!(box.width > 0) || !(box.height > 0)) {
    kite::log("NomObject: no body for a dot box of %.2f x %.2f", static_cast<double>(box.width),
              static_cast<double>(box.height));
    return;
  }
  kite::PhysicsBody* body =
      kite::PhysicsBody::createBox(box, kite::PhysicsMaterial(kDensity, kRestitution, kFriction));
  if (!body) return;
  body->setRotationEnable(false);
  body->setCategoryBitmask(kCategoryMask);
  body->setCollisionBitmask(kCollisionMask);
  body->setContactTestBitmask(kContactMask);
  setPhysicsBody(body);
  if (old) body->setVelocity(velocity);
}

void NomObject::cleanTails() {
  kite::RefVector<NomTailObject> squares = tails;
  for (NomTailObject* square : squares) {
    square->removeFromParent();
    tails.eraseObject(square);
  }
}

void NomObject::objectWillDie(NomGameScene* scene) {
  cleanTails();
  if (hpBar) {
    hpBar->removeFromParent();
    hpBar = nullptr;
  }
  if (Tail) Tail->setVisible(false);
  if (!Cube) {
    deathEffect(scene);
    removeFromParent();
    return;
  }
  Cube->runAction(
      kite::Sequence::create(kite::ScaleTo::create(kPulseTime, kPulseScale * getScale()),
                             kite::ScaleTo::create(kShrinkTime, 0),
                             kite::CallFunc::create([this, scene] { deathEffect(scene); }),
                             kite::CallFunc::create([this] { removeFromParent(); })));
}

void NomObject::deathEffect(NomGameScene* scene) {
  if (NomHero* hero = scene ? scene->getMainCharObj() : nullptr)
    hero->setTotalAbsorbing(hero->getTotalAbsorbing() + MaxHP / 2);
  kite::Node* parent = getParent();
  if (!parent) return;
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  if (kite::Node* bomb = reader->read(kBombFile, scene)) {
    auto* picture = dynamic_cast<kite::Sprite*>(bomb->getChildByTag(kBombPictureTag));
    kite::SpriteFrame* frame = picture ? QFHelper::createSpriteFrame(bombImage) : nullptr;
    if (frame) picture->setSpriteFrame(frame);
    parent->addChild(bomb, kBombDepth);
    bomb->setPosition(getPosition());
    bomb->runAction(
        kite::Sequence::create(kite::DelayTime::create(kBombLife), kite::RemoveSelf::create()));
  }
  kite::Audio::shared().playEffect(kBoomSound, false, 1, 0, kBoomGain);
  if (kite::ParticleSystem* particles = kite::ParticleSystem::create(kBoomParticles)) {
    particles->setAutoRemoveOnFinish(true);
    parent->addChild(particles, kParticleDepth);
    particles->setPosition(getPosition());
  }
  kite::logTagged(kite::LogLevel::Debug, "NomGame", "enemy of kind %d died at (%.1f, %.1f)",
                  kindNumber, static_cast<double>(getPositionX()),
                  static_cast<double>(getPositionY()));
}

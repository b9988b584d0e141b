/*
 * Supplies the mechanics that the kinds call from their own turn and hit test. plainRotate takes
 * its step from getFinalSpeed, and plainCollision moves the world point into the parent's space
 * before withinRadius measures it. onEnter has to run before the look changes, because it records
 * the colours that activateCircle and inverseCircle put back. Those two also share isActive_ and
 * the grey disc colour, so a landing in the inverted phase keeps the disc grey until that phase
 * ends.
 */
#include "GameCircle.h"

#include <algorithm>
#include <cmath>

#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Platform.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

namespace {

bool isAndroid() { return kite::Platform::targetPlatform() == kite::TargetPlatform::Android; }

kite::Vec2 centreOf(const kite::Node* node) {
  const kite::Size& size = node->getContentSize();
  return kite::Vec2(size.width / 2, size.height / 2);
}

}  // namespace

GameCircle* GameCircle::create() { return kite::create<GameCircle>(); }

// The qualified call keeps a kind's initData override from running here; the kind's own init calls
// it once this has succeeded.
bool GameCircle::init() { return kite::Node::init() && GameCircle::initData(); }

bool GameCircle::initData() { return true; }

void GameCircle::onEnter() {
  kite::Node::onEnter();
  // Stored in child order, as inverseCircle finds a child's colour by its index. Halo and flash
  // ring hang under the disc, so they do not shift that order.
  for (kite::Node* child : getChildren()) childColors.push_back(child->getColor());
  if (kite::Node* disc = getChildByTag(kTagDisc)) {
    const kite::Color3B& c = disc->getColor();
    kite::log("r=%d,g=%d,b=%d", c.r, c.g, c.b);
    discColor = c;
  }
  setCascadeOpacityEnabled(true);
}

void GameCircle::onExit() { kite::Node::onExit(); }

void GameCircle::update(float /*dt*/) {}

void GameCircle::doRotate(float dt, float bonus) {
  const float speed = getRotatingSpeed();
  setRotation(getRotation() + (speed < 0 ? speed - bonus : speed + bonus) * dt);
}

int GameCircle::checkCollisionType(const kite::Vec2& point) {
  return getPosition().distance(point) <= getRadius() ? kContactLand : kContactNone;
}

bool GameCircle::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void GameCircle::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameCircle::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

// The bonus follows the sign of the speed: -80 with bonus 10 gives -90, while 30 with bonus 10 is
// lifted to 60. Zero counts as positive. The fraction is cut towards zero.
int GameCircle::getFinalSpeed(float bonus) const {
  const float speed = getRotatingSpeed();
  float v = 0;
  if (speed < 0) {
    v = std::min(speed - bonus, -kSpeedFloor);
  } else {
    v = std::max(speed + bonus, kSpeedFloor);
  }
  return static_cast<int>(std::trunc(v));
}

void GameCircle::activateCircle(bool active) {
  // Set even while the disc is grey, so that inverseCircle(false) can pick white or the kept
  // colour.
  isActive_ = active;
  kite::Node* disc = getDisc();
  if (!active) {
    // A grey disc marks the inverted phase and is left alone.
    if (disc && disc->getColor() != kGrey) disc->setColor(discColor);
    kite::Audio::shared().playEffect(kShotSound, false, 1, 0, 1);
    return;
  }
  if (disc && disc->getColor() != kGrey) disc->setColor(kWhite);
  if (disc) addHalo(disc);
  kite::Audio::shared().playEffect(kLandSound, false, 1, 0, 1);
  if (disc) addFlashRing(disc);
}

void GameCircle::addHalo(kite::Node* disc) {
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* halo = reader ? reader->read(kHaloFile, this) : nullptr;
  if (!halo) {
    kite::log("GameCircle: the halo \"%s\" could not be read", kHaloFile);
    return;
  }
  halo->setPosition(centreOf(disc));
  // The negative depth draws the halo behind the disc.
  disc->addChild(halo, -1);
  halo->runAction(
      kite::Sequence::create(kite::DelayTime::create(kHaloLife), kite::RemoveSelf::create()));
}

void GameCircle::addFlashRing(kite::Node* disc) {
  kite::Sprite* ring = kite::Sprite::create(kFlashRingImage);
  if (!ring) {
    kite::log("GameCircle: the flash ring \"%s\" could not be read", kFlashRingImage);
    return;
  }
  // Fits the art to this circle: radius 35 gives a scale of about 0.48.
  ring->setScale(getRadius() / kFlashRingRadius);
  ring->setPosition(centreOf(disc));
  disc->addChild(ring, -1);
  ring->runAction(kite::Sequence::create(kite::DelayTime::create(kFlashRingShow),
                                         kite::FadeOut::create(kFlashRingFade)));
}

void GameCircle::inverseCircle(bool inverted) {
  // Going grey treats all children alike, so the disc is looked up only on the way back.
  kite::Node* disc = inverted ? nullptr : getDisc();
  const auto& children = getChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    kite::Node* child = children.at(i);
    if (inverted) {
      QFHelper::graySprite(child);
      child->setColor(kGrey);
      continue;
    }
    child->setGLProgram(nullptr);
    if (child == disc) {
      child->setColor(isActive_ ? kWhite : discColor);
    } else if (i < childColors.size()) {
      // A child added after onEnter may have no kept colour; the bounds check then leaves its
      // colour as it is.
      child->setColor(childColors[i]);
    }
  }
  if (!isAndroid()) return;
  if (inverted) {
    pause();
  } else {
    resume();
  }
}

kite::Node* GameCircle::getDisc() {
  kite::Node* disc = getChildByTag(kTagDisc);
  if (!disc) logMissingChild(kTagDisc, "disc: no landing look");
  return disc;
}

void GameCircle::plainRotate(float dt, float bonus) {
  setRotation(getRotation() + static_cast<float>(getFinalSpeed(bonus)) * dt);
}

kite::Vec2 GameCircle::toParentSpace(const kite::Vec2& worldPoint) const {
  const kite::Node* parent = getParent();
  // Without a parent the world point already is in the space of the circle's position.
  return parent ? parent->convertToNodeSpace(worldPoint) : worldPoint;
}

bool GameCircle::withinRadius(const kite::Vec2& parentPoint) const {
  return parentPoint.distance(getPosition()) < getRadius() * getScale();
}

int GameCircle::plainCollision(const kite::Vec2& point, int answer) const {
  if (!isVisible()) return kContactNone;
  return withinRadius(toParentSpace(point)) ? answer : kContactNone;
}

void GameCircle::logMissingChild(int tag, const char* what) {
  // Lookups may repeat every frame, so tags already reported are remembered and skipped.
  if (std::find(loggedMissing.begin(), loggedMissing.end(), tag) != loggedMissing.end()) return;
  loggedMissing.push_back(tag);
  kite::log("GameCircle: a circle at (%.1f, %.1f) has no child %d (%s)", getPositionX(),
            getPositionY(), tag, what);
}

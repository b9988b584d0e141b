/*
 * Shows one of two pictures for a set time and then hands the run to another scene. init picks the
 * picture from the helper's flag and starts a one-shot timer; when it fires, logoEnd calls the
 * stored factory and gives the result to the scene manager. The factory is shared by all instances
 * and read only in logoEnd, so it may be set after the layer is built but must be set before the
 * timer fires.
 */
#include "QFLogoScene.h"

#include <algorithm>
#include <utility>

#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

const kite::Color4B kWhite(255, 255, 255, 255);
// The studio picture is as tall as half the visible height less 40 units.
constexpr float kStudioMargin = 80.0f;

// A sprite of `file` at the visible centre, above the white layer; null
// (logged) when the picture cannot be read.
kite::Sprite* addCentred(kite::Node* parent, const char* file) {
  kite::Sprite* sprite = kite::Sprite::create(file);
  if (!sprite) {
    kite::log("QFLogoScene: no picture \"%s\"; the logo shows white only", file);
    return nullptr;
  }
  sprite->setPosition(VisibleRect::center());
  parent->addChild(sprite);
  return sprite;
}

// A function-local static is built at its first use, so setting the factory does not depend on the
// order in which static objects are initialised.
QFLogoScene::SceneFactory& nextSceneFactory() {
  static QFLogoScene::SceneFactory factory;
  return factory;
}

}  // namespace

void QFLogoScene::setNextScene(SceneFactory factory) { nextSceneFactory() = std::move(factory); }

kite::Scene* QFLogoScene::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QFLogoScene: the scene could not be made");
    return nullptr;
  }
  if (QFLogoScene* layer = QFLogoScene::create()) scene->addChild(layer);
  return scene;
}

QFLogoScene* QFLogoScene::create() { return kite::create<QFLogoScene>(); }

bool QFLogoScene::init() {
  if (!kite::Layer::init()) return false;
  if (QFHelper::getInstance()->getShowTSLLogoStart())
    showStudioPicture();
  else
    showCoverPicture();
  // The timer starts even if the picture could not be read, so a missing image does not hold up
  // the hand-over.
  scheduleOnce(&QFLogoScene::logoEnd, kShowSeconds);
  return true;
}

void QFLogoScene::showStudioPicture() {
  if (kite::LayerColor* white = kite::LayerColor::create(kWhite)) addChild(white);
  kite::Sprite* logo = addCentred(this, kStudioPicture);
  if (!logo) return;
  const float height = logo->getContentSize().height;
  // With the top at y = 640 and a picture 560 high, the scale is (640 - 80) / 2 / 560 = 0.5. A
  // zero height is skipped because it would be the divisor.
  if (height > 0) logo->setScale((VisibleRect::top().y - kStudioMargin) / 2 / height);
}

void QFLogoScene::showCoverPicture() {
  if (kite::LayerColor* white = kite::LayerColor::create(kWhite)) addChild(white);
  kite::Sprite* cover = addCentred(this, kCoverPicture);
  if (!cover) return;
  const kite::Size size = cover->getContentSize();
  if (size.width <= 0 || size.height <= 0) return;
  // Covers the whole view: cropped on one axis, never letterboxed.
  cover->setScale(
      std::max(VisibleRect::right().x / size.width, VisibleRect::top().y / size.height));
}

void QFLogoScene::update(float /*dt*/) {}

bool QFLogoScene::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void QFLogoScene::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void QFLogoScene::menuCloseCallback(kite::Object* /*sender*/) {
  kite::SceneManager::shared().stopFrameLoop();
}

void QFLogoScene::logoEnd(float /*dt*/) {
  const SceneFactory& factory = nextSceneFactory();
  // Calling an empty std::function throws std::bad_function_call, so it is tested first.
  if (!factory) {
    kite::log("QFLogoScene: no next scene is set; the logo stays");
    return;
  }
  kite::Scene* next = factory();
  if (!next) {
    kite::log("QFLogoScene: the next scene could not be made; the logo stays");
    return;
  }
  kite::SceneManager::shared().replaceScene(next);
}

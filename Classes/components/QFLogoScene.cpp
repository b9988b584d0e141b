// Minimal stand-in for the first scene: see QFLogoScene.h.
#include "QFLogoScene.h"

#include "QFHelper.h"
#include "kite/Log.h"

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
  QFHelper::getInstance();
  return true;
}

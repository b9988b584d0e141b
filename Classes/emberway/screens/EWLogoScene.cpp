#include "EWLogoScene.h"

#include "kite/Log.h"

kite::Scene* EWLogoScene::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWLogoScene: the scene could not be made");
    return nullptr;
  }
  if (EWLogoScene* layer = EWLogoScene::create()) scene->addChild(layer);
  return scene;
}

EWLogoScene* EWLogoScene::create() { return kite::create<EWLogoScene>(); }

bool EWLogoScene::init() { return kite::Layer::init(); }

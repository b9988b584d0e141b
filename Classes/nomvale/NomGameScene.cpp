// Minimal stand-in: see NomGameScene.h.
#include "NomGameScene.h"

#include "kite/Log.h"
#include "kite/Physics.h"

kite::Scene* NomGameScene::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("NomGameScene: the physics scene could not be made");
    return nullptr;
  }
  scene->getPhysicsWorld()->setGravity(kite::Vec2(0, 0));
  if (NomGameScene* layer = NomGameScene::create()) {
    layer->setPhysicsWorld(scene->getPhysicsWorld());
    scene->addChild(layer);
  }
  return scene;
}

NomGameScene* NomGameScene::create() { return kite::create<NomGameScene>(); }

bool NomGameScene::init() { return kite::Layer::init(); }

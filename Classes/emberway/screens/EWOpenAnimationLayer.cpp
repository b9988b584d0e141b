#include "EWOpenAnimationLayer.h"

#include "EWGame.h"
#include "EWLogoScene.h"
#include "kite/Actions.h"
#include "kite/Log.h"

kite::Scene* EWOpenAnimationLayer::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWOpenAnimationLayer: the scene could not be made");
    return nullptr;
  }
  if (EWOpenAnimationLayer* layer = EWOpenAnimationLayer::create()) scene->addChild(layer);
  return scene;
}

EWOpenAnimationLayer* EWOpenAnimationLayer::create() {
  return kite::create<EWOpenAnimationLayer>();
}

bool EWOpenAnimationLayer::init() {
  if (!kite::Layer::init()) return false;
  // The delay counts from the entry into the running scene: actions first
  // step once their node has entered.
  runAction(kite::Sequence::create(kite::DelayTime::create(kStorySeconds),
                                   kite::CallFunc::create([this] { storyEnded(); })));
  return true;
}

void EWOpenAnimationLayer::onEnter() {
  kite::Layer::onEnter();
  EWLogoScene::playTitleMusic();
}

void EWOpenAnimationLayer::storyEnded() {
  if (enteredLevel) return;
  enteredLevel = true;
  EWGame::enterLevel(0, false);
}

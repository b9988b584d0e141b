#include "EWOverAnimationLayer.h"

#include "EWLogoScene.h"
#include "kite/Actions.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

kite::Scene* EWOverAnimationLayer::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWOverAnimationLayer: the scene could not be made");
    return nullptr;
  }
  if (EWOverAnimationLayer* layer = EWOverAnimationLayer::create()) scene->addChild(layer);
  return scene;
}

EWOverAnimationLayer* EWOverAnimationLayer::create() {
  return kite::create<EWOverAnimationLayer>();
}

bool EWOverAnimationLayer::init() {
  if (!kite::Layer::init()) return false;
  runAction(kite::Sequence::create(kite::DelayTime::create(kStorySeconds),
                                   kite::CallFunc::create([this] { storyEnded(); })));
  return true;
}

void EWOverAnimationLayer::storyEnded() {
  if (leftForTitle) return;
  kite::Scene* title = EWLogoScene::createScene();
  if (!title) {
    kite::log("EWOverAnimationLayer: the title scene could not be made; the ending stays");
    return;
  }
  leftForTitle = true;
  kite::SceneManager::shared().replaceSceneWithFade(title, kTitleFade, kite::Color3B::black());
}

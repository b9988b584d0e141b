#include "EWLogoScene.h"

#include "EWGame.h"
#include "EWOpenAnimationLayer.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/EventDispatcher.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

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

bool EWLogoScene::init() {
  if (!kite::Layer::init()) return false;
  enableTouch();
  // Actions first step once the layer has entered, so the delay counts from
  // the entry into the running scene, as the intro would.
  runAction(kite::Sequence::create(kite::DelayTime::create(kIntroSeconds),
                                   kite::CallFunc::create([this] { touchLocked = false; })));
  return true;
}

void EWLogoScene::onEnter() {
  kite::Layer::onEnter();
  playTitleMusic();
}

void EWLogoScene::playTitleMusic() {
  if (!kite::FileUtils::shared().isFileExist(kMusic)) return;
  kite::Audio::shared().playBackgroundMusic(kMusic, true);
}

void EWLogoScene::enableTouch() { setTouchEnabled(true); }

bool EWLogoScene::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return true; }

void EWLogoScene::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void EWLogoScene::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) { tapped(); }

void EWLogoScene::tapped() {
  if (touchLocked) return;
  touchLocked = true;
  const int level = QFHelper::getInstance()->storedLevel();
  if (level != 0) {
    EWGame::enterLevel(level, true);
    return;
  }
  kite::Scene* story = EWOpenAnimationLayer::createScene();
  if (!story) {
    kite::log("EWLogoScene: the opening story could not be made; the title stays");
    return;
  }
  kite::SceneManager::shared().replaceSceneWithFade(story, kStoryFade, kite::Color3B::black());
}

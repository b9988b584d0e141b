#include "NomGameScene.h"

#include "QFButton.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Sprite.h"

const char* NomGameScene::bgImageFor(int) { return ""; }

const char* NomGameScene::bgmTrackFor(int) { return ""; }

float NomGameScene::bgmBaseLengthFor(int) { return 0; }

float NomGameScene::bgmPhaseLength(int, int) { return 0; }

std::string NomGameScene::scoreText(int) { return std::string(); }

kite::Scene* NomGameScene::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("NomGameScene: the physics scene could not be made");
    return nullptr;
  }
  scene->getPhysicsWorld()->setGravity(kite::Vec2(0, 0));
  if (NomGameScene* layer = NomGameScene::create()) {
    layer->setWorld(scene->getPhysicsWorld());
    scene->addChild(layer);
  }
  return scene;
}

NomGameScene* NomGameScene::create() { return kite::create<NomGameScene>(); }

NomGameScene::~NomGameScene() = default;

bool NomGameScene::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void NomGameScene::onEnter() { kite::Layer::onEnter(); }

void NomGameScene::onExit() { kite::Layer::onExit(); }

void NomGameScene::update(float) {}

void NomGameScene::initData() {}

void NomGameScene::testCode() {}

void NomGameScene::updateBgWithNumbersBeingAbsorb(int) {}

kite::Sprite* NomGameScene::getHomeBackground(int index) const {
  switch (index) {
    case 1:
      return homeBackground1;
    case 2:
      return homeBackground2;
    case 3:
      return homeBackground3;
    default:
      return nullptr;
  }
}

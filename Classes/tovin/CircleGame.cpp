// CircleGame: build, layout, start screen and taps.
#include "CircleGame.h"

#include "kite/Log.h"

const char* const CircleGame::kChunkFiles[kChunkFileCount] = {
    "l1",  "l2",  "l3",  "l4",  "l5",  "l6",  "l7",  "l8",  "l9", "l10",
    "l11", "l12", "l13", "l14", "l15", "l16", "l18", "l19", "l20"};

kite::Scene* CircleGame::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("CircleGame: the physics scene could not be made");
    return nullptr;
  }
  if (CircleGame* layer = CircleGame::create()) scene->addChild(layer);
  return scene;
}

CircleGame* CircleGame::create() { return kite::create<CircleGame>(); }

bool CircleGame::init() { return kite::Layer::init(); }

void CircleGame::initData() {}

void CircleGame::onEnter() { kite::Layer::onEnter(); }

void CircleGame::onExit() { kite::Layer::onExit(); }

bool CircleGame::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void CircleGame::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void CircleGame::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void CircleGame::aboutButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {}

void CircleGame::buildHud() {}

void CircleGame::buildStartNode() {}

void CircleGame::startStep() {}

void CircleGame::launchDot() {}

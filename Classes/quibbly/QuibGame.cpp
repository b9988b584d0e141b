// The Quibbly play layer: its scene, the build, the start tap, the
// vegetables' flights, the answers and the answer timer.
#include "QuibGame.h"

#include "kite/Log.h"

kite::Scene* QuibGame::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QuibGame: the play scene could not be made");
    return nullptr;
  }
  if (QuibGame* layer = QuibGame::create()) scene->addChild(layer);
  return scene;
}

QuibGame* QuibGame::create() { return kite::create<QuibGame>(); }

bool QuibGame::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void QuibGame::onEnter() { kite::Layer::onEnter(); }

void QuibGame::onExit() { kite::Layer::onExit(); }

void QuibGame::update(float) {}

bool QuibGame::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void QuibGame::onTouchMoved(kite::Touch*, kite::Event*) {}

void QuibGame::onTouchEnded(kite::Touch*, kite::Event*) {}

void QuibGame::initData() {}

void QuibGame::setuInGameUI() {}

void QuibGame::changeQuibs() {}

void QuibGame::trueButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::falseButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibGame::winAtButton(bool, kite::ControlButton*) {}

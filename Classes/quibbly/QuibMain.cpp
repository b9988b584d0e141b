// The Quibbly home screen: its scene, the build, the button hints, the
// online parameters and the buttons.
#include "QuibMain.h"

#include "kite/Log.h"

kite::Scene* QuibMain::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QuibMain: the home scene could not be made");
    return nullptr;
  }
  if (QuibMain* layer = QuibMain::create()) scene->addChild(layer);
  return scene;
}

QuibMain* QuibMain::create() { return kite::create<QuibMain>(); }

bool QuibMain::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void QuibMain::onEnter() { kite::Layer::onEnter(); }

void QuibMain::onExit() { kite::Layer::onExit(); }

void QuibMain::initData() {}

void QuibMain::receiveOnlinParams(kite::Node*, kite::Dictionary*) {}

void QuibMain::hintButtons(const std::vector<kite::ControlButton*>&) {}

void QuibMain::hintOneButton(float) {}

void QuibMain::refreshHearsLabel(float) {}

void QuibMain::playButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::gameCenterButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::infoButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::shareButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::carrotButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::rateToGetHeartButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::shareToGetHeartButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::shareDoneCallBack(kite::Node*, kite::Dictionary*) {}

void QuibMain::popShopButtonTapped(kite::Object*, kite::Control::EventType) {}

void QuibMain::checkPopButtons() {}

void QuibMain::showAddingHeart(int) {}

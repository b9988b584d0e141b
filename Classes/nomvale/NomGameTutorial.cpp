// The tutorial.
#include "NomGameScene.h"

void NomGameScene::loadTut() {}

void NomGameScene::changeTutLabelTo(const std::string&, const kite::Vec2&, const kite::Color3B&) {}

void NomGameScene::skipTut(kite::Object*, kite::Control::EventType) {}

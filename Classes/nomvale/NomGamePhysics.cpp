// Contacts, steering and the end of the run.
#include "NomGameScene.h"
#include "kite/Physics.h"

bool NomGameScene::onTouchBegan(kite::Touch*, kite::Event*) { return true; }

void NomGameScene::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomGameScene::onTouchEnded(kite::Touch*, kite::Event*) {}

bool NomGameScene::onContactBegin(kite::PhysicsContact&) { return true; }

void NomGameScene::onContactSeparate(kite::PhysicsContact&) {}

void NomGameScene::startGameOver() {}

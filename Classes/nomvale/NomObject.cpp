#include "NomObject.h"

#include "NomTailObject.h"

NomObject::~NomObject() = default;

bool NomObject::init(const kite::Size& size, float hp) {
  if (!kite::Node::init()) return false;
  HP = MaxHP = hp;
  MSize = size;
  return initData();
}

bool NomObject::initData() { return true; }

void NomObject::onEnter() { kite::Node::onEnter(); }

void NomObject::onExit() { kite::Node::onExit(); }

void NomObject::update(float) {}

void NomObject::updateMoveWithAbsorbingObj(NomHero*, float, int) {}

void NomObject::updateHPWithRatio(float) {}

void NomObject::objectWillDie(NomGameScene*) {}

bool NomObject::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomObject::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomObject::onTouchEnded(kite::Touch*, kite::Event*) {}

float NomObject::getGlueRatio(const NomHero*) const { return 0; }

void NomObject::updatePhysics() {}

void NomObject::restoreSpeed() {}

void NomObject::cleanTails() {}

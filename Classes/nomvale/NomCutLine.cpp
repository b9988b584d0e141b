#include "NomCutLine.h"

NomCutLine* NomCutLine::create() { return kite::create<NomCutLine>(); }

bool NomCutLine::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

void NomCutLine::initData() {}

bool NomCutLine::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomCutLine::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomCutLine::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomCutLine::update(float) {}

void NomCutLine::updateMoveWithDelta(float) {}

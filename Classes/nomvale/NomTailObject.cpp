#include "NomTailObject.h"

NomTailObject* NomTailObject::create() { return kite::create<NomTailObject>(); }

bool NomTailObject::init() { return kite::Node::init() && initData(); }

bool NomTailObject::initData() { return true; }

bool NomTailObject::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomTailObject::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomTailObject::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomTailObject::updateObject(float) {}

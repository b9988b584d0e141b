#include "NomObjectProgresser.h"

NomObjectProgresser* NomObjectProgresser::create() { return kite::create<NomObjectProgresser>(); }

bool NomObjectProgresser::init() { return kite::Node::init() && initData(); }

bool NomObjectProgresser::initData() { return true; }

bool NomObjectProgresser::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomObjectProgresser::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomObjectProgresser::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomObjectProgresser::setProgress(float) {}

#include "NomHero.h"

NomHero* NomHero::create() { return kite::create<NomHero>(); }

bool NomHero::init() { return kite::Node::init() && initData(); }

bool NomHero::initData() { return true; }

void NomHero::onEnter() { kite::Node::onEnter(); }

void NomHero::onExit() { kite::Node::onExit(); }

void NomHero::update(float) {}

bool NomHero::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomHero::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomHero::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomHero::updateWithTotalRate(float) {}

void NomHero::rotateByDegree(float) {}

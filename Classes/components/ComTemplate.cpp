/*
 * Gives the least a component needs: create() runs init(), which only sets the name, and beyond
 * passing on the entering and logging a began touch the handlers have empty bodies.
 */
#include "ComTemplate.h"

#include "kite/Log.h"

ComTemplate* ComTemplate::create() { return kite::create<ComTemplate>(); }

bool ComTemplate::init() {
  setName(kComponentName);
  return true;
}

void ComTemplate::onEnter() { kite::Component::onEnter(); }

void ComTemplate::onExit() {}

void ComTemplate::update(float) {}

bool ComTemplate::onTouchBegan(kite::Touch*, kite::Event*) {
  kite::log("hey");
  return false;
}

void ComTemplate::onTouchMoved(kite::Touch*, kite::Event*) {}

void ComTemplate::onTouchEnded(kite::Touch*, kite::Event*) {}

void ComTemplate::onTouchCancelled(kite::Touch*, kite::Event*) {}

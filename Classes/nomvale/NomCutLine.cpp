/*
 * Makes the bar once, in init(), and lays it out afresh from the ends' current positions at every
 * call of updateMoveWithDelta().
 */
#include "NomCutLine.h"

#include "NomObject.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Scene.h"

NomCutLine* NomCutLine::create() { return kite::create<NomCutLine>(); }

bool NomCutLine::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

void NomCutLine::initData() {
  // initData() is public; a repeated call must not add a second bar.
  if (cutLineBody) return;
  kite::LayerColor* bar =
      kite::LayerColor::create(kite::Color4B(255, 255, 0, 255), kBarWidth, kBarLength);
  if (!bar) return;
  // The bar is placed, turned and stretched about its middle, which sits halfway between the ends.
  bar->setIgnoreAnchorPointForPosition(false);
  bar->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
  bar->runAction(kite::RepeatForever::create(
      kite::Sequence::create(kite::TintTo::create(kBlinkTime, 200, 200, 0),
                             kite::TintTo::create(kBlinkTime, 250, 250, 0))));
  addChild(bar);
  cutLineBody = bar;
}

bool NomCutLine::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomCutLine::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomCutLine::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomCutLine::update(float) {}

void NomCutLine::updateMoveWithDelta(float) {
  if (!object1 || !object2 || !cutLineBody) return;
  const kite::Vec2 p1 = object1->getPosition();
  const kite::Vec2 p2 = object2->getPosition();
  cutLineBody->setPosition((p1 + p2) * 0.5f);
  cutLineBody->setRotation(QFHelper::angleWithStartAndDestinationPoints(p1, p2));
  // Only the y scale changes, so the thickness stays: ends 250 apart give 2.5.
  cutLineBody->setScale(1, p1.distance(p2) / kBarLength);
}

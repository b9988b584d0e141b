/*
 * Polls the heroine's position and turns her entry into the rectangle into one delayed event on
 * the play layer. update() notices the entry and queues the delay; triggerEvent() then reads the
 * command and its values from the node's name and calls the matching play-layer method. The dialog
 * text alone comes from a custom property, kept in pString. Rectangle, heroine and target point
 * are all compared in the parent's space, so moving the trigger moves its area with it.
 */
#include "QFTrigger.h"

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWGame.h"
#include "EWHazardSupport.h"
#include "EWHero.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Log.h"

QFTrigger* QFTrigger::create() { return kite::create<QFTrigger>(); }

QFTrigger* QFTrigger::create(const std::string& name) { return kite::create<QFTrigger>(name); }

bool QFTrigger::init() { return kite::Sprite::init() && initData(); }

bool QFTrigger::init(const std::string& /*name*/) { return kite::Sprite::init(); }

bool QFTrigger::initData() {
  scheduleUpdate();
  return true;
}

// The image in the level file only marks the trigger in the editor.
void QFTrigger::onEnter() {
  kite::Sprite::onEnter();
  // Hiding happens on the first entry only; a visibility set later survives leaving and
  // re-entering the scene.
  if (hasEntered) return;
  setVisible(false);
  hasEntered = true;
}

void QFTrigger::onExit() { kite::Sprite::onExit(); }

kite::Rect QFTrigger::getTriggerRect() const {
  const kite::Vec2 p = getPosition();
  // A trigger at (100, 50) covers x from 90 to 110 and y from 30 to 70.
  return kite::Rect(p.x - kHalfWidth, p.y - kHalfHeight, 2 * kHalfWidth, 2 * kHalfHeight);
}

// Fires once per visit: entering fires, staying does nothing, leaving
// re-arms. The event runs from an action, never inside this step.
void QFTrigger::update(float /*dt*/) {
  EWGame* game = EWGame::getGame();
  EWHero* hero = game ? game->getHero() : nullptr;
  // Returning before either flag changes keeps a visit that was in progress at her death in
  // progress.
  if (!hero || hero->getIsDead()) return;
  // The heroine can hang under another parent, so her position is converted before the test.
  const kite::Vec2 p = EWGame::convertBetween(hero->getParent(), getParent(), hero->getPosition());
  const bool inside = getTriggerRect().containsPoint(p);
  if (!hasStarted && inside) {
    // Set when the event is queued, not when it runs; otherwise each frame of the delay would
    // queue another one.
    hasStarted = true;
    const float delay = parseSeconds(parameter(kKeyDelay));
    runAction(kite::Sequence::create(kite::DelayTime::create(delay),
                                     kite::CallFunc::create([this] { triggerEvent(); })));
  }
  if (!inside) {
    // Only the step from inside to outside re-arms. A setHasStarted(true) made while heroInside is
    // still false therefore holds until she has been inside and left.
    if (heroInside) hasStarted = false;
    heroInside = false;
  } else {
    heroInside = true;
  }
}

bool QFTrigger::onAssignCustomProperty(kite::Object* /*target*/, const std::string& name,
                                       const kite::Value& value) {
  if (name != kPropertyText) return false;
  pString = value.asString();
  return true;
}

bool QFTrigger::onAssignMemberVariable(kite::Object* /*target*/, const std::string& /*memberName*/,
                                       kite::Node* /*node*/) {
  return false;
}

bool QFTrigger::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void QFTrigger::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void QFTrigger::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

std::string QFTrigger::parameter(const char* key) const {
  return QFHelper::findPropertyFrom(getName(), key, ",");
}

int QFTrigger::parseInteger(const std::string& text) { return ew_hazard::leadingNumber<int>(text); }

float QFTrigger::parseSeconds(const std::string& text) {
  return ew_hazard::leadingNumber<float>(text);
}

kite::Vec2 QFTrigger::getTargetPos() const {
  const kite::Node* marker = getChildByTag(kTagTarget);
  // An untagged child still serves as the marker, so the tag matters only when there are several
  // children.
  if (!marker && !getChildren().empty()) marker = getChildren().at(0);
  if (!marker) return getPosition();
  // The marker's position is in the trigger's own space, unlike the fallback above, which is in
  // the parent's already.
  return EWGame::convertBetween(this, getParent(), marker->getPosition());
}

void QFTrigger::triggerEvent() {
  // Looked up again here because the play layer seen by update() may be gone once the delay has
  // passed.
  EWGame* game = EWGame::getGame();
  if (!game) {
    kite::log("QFTrigger: event of \"%s\" dropped: no play layer", getName().c_str());
    return;
  }
  const std::string command = parameter(kKeyCommand);
  const kite::Vec2 target = getTargetPos();
  std::string kind = parameter(kKeyKind);
  if (kind.empty()) kind = kDefaultKind;

  if (command == kCommandFireball) {
    // Only the height of the target counts for a flying stone; its x is ignored.
    game->createFlyingBoomAtY(target.y, kind);
  } else if (command == kCommandFallStone) {
    game->createFallingBoomAtPoint(target, kind);
  } else if (command == kCommandShowHPBar) {
    game->showHPBar();
  } else if (command == kCommandHideHPBar) {
    game->hideHPBar();
  } else if (command == kCommandShowHint) {
    game->hintNode(parseInteger(parameter(kKeyParam)));
  } else if (command == kCommandUpdateType) {
    // The cast drops both an empty spot and a node that is no block.
    if (auto* block = dynamic_cast<EWBlock*>(game->findNodeByPos(target))) {
      // updateType() takes no argument, so the new kind must be in the tag before the call.
      block->setTag(parseInteger(parameter(kKeyParam)));
      block->updateType();
    }
  } else if (command == kCommandShowDialog) {
    if (pString.empty()) return;
    // Index 0 belongs to lines.front(), the line shown first below.
    game->setDialogIndex(0);
    const std::vector<std::string> lines = QFHelper::gosplit(pString, kLineSeparator);
    if (lines.empty()) return;
    game->setDialogs(lines);
    game->showDialog(lines.front(), false);
  } else if (command == kCommandShowTut) {
    game->showTutWord(parameter(kKeyParam));
  }
}

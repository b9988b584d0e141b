/*
 * Reads scene files, starts a hazard's loop after the wait written in its node name and looks up
 * the heroine, keeping no state between calls.
 */
#include "EWHazardSupport.h"

#include <algorithm>

#include "EWGame.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneReader.h"

namespace ew_hazard {

kite::Node* readScene(const std::string& name, kite::Object* owner) {
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* node = reader ? reader->read(name, owner) : nullptr;
  if (!node) kite::log("EW hazard: scene file \"%s\" could not be read", name.c_str());
  return node;
}

float delaySeconds(const std::string& text) { return leadingNumber<float>(text); }

void startAfterDelay(kite::Node* node, const std::function<void()>& start) {
  const std::string delay = QFHelper::findPropertyFrom(node->getName(), kKeyDelay, ",");
  if (delay.empty()) {
    start();
    return;
  }
  // "delay:1.5" waits 1.5 s and a negative number counts as 0. The wait is an action of the node,
  // so stopping the node's actions before it ends cancels the start.
  node->runAction(kite::Sequence::create(
      kite::DelayTime::create(std::max(0.0f, delaySeconds(delay))), kite::CallFunc::create(start)));
}

// Looked up anew on each call, so callers must be ready for null.
EWHero* playHero() {
  const EWGame* game = EWGame::getGame();
  return game ? game->getHero() : nullptr;
}

}  // namespace ew_hazard

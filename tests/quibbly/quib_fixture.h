// Shared set-up of the Quibbly tests: a harness on the 960 x 640 frame
// (design 480 x 320, the view exactly the design) over the generated
// "quibbly" root as the launch step finds it, with a fresh QFHelper, a
// recording audio backend, an empty bridge record and no touch-down click;
// and a running play scene with helpers to drive it.
#pragma once

#include <string>
#include <vector>

#include "GameEnv.h"
#include "Harness.h"
#include "PlatformBridge.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace quib_test {

constexpr int kAndroid = 3;
constexpr int kIPhone = 4;

inline testing_support::HarnessOptions onOs(int targetOs, int language = 0) {
  testing_support::HarnessOptions options;
  options.targetOs = targetOs;
  options.language = language;
  return options;
}

struct QuibEnv : testing_support::GameEnv {
  explicit QuibEnv(const testing_support::HarnessOptions& options = onOs(kAndroid))
      : GameEnv(KITE_QUIBBLY_RESOURCES, options) {}

  // The files of the effects played so far, by bare name.
  std::vector<std::string> effects() const {
    std::vector<std::string> names;
    for (const kite::AudioCall& call : audio->callsNamed("playEffect"))
      names.push_back(call.file.substr(call.file.find_last_of('/') + 1));
    return names;
  }
  int timesPlayed(const std::string& name) const {
    int n = 0;
    for (const std::string& e : effects()) n += e == name;
    return n;
  }
};

using testing_support::bridgeText;
using testing_support::sentMessages;
inline int timesSent(const std::string& text) {
  int n = 0;
  for (const std::string& s : sentMessages()) n += s == text;
  return n;
}

// A running play scene.
struct PlayEnv : QuibEnv {
  explicit PlayEnv(testing_support::HarnessOptions options = onOs(kAndroid)) : QuibEnv(options) {
    scene = h.runScene(QuibGame::createScene());
    for (kite::Node* child : scene->getChildren())
      if ((game = dynamic_cast<QuibGame*>(child))) break;
  }

  // The start tap, then the 1.8 s up to the play start.
  void startPlay() {
    h.tap(kite::Vec2(240, 250));
    h.stepSeconds(1.85);
  }
  // Gives the shown vegetable the previous one's index (or another).
  void makeMatch(bool match) const {
    const int previous = game->getPreviousVegetable()->getTag();
    game->getCurrentVegetable()->setTag(match ? previous : (previous + 1) % 10);
  }
  // The world point of a node's anchor, where a tap reaches it.
  static kite::Vec2 worldOf(const kite::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }
  template <class T>
  std::vector<T*> childrenOf(kite::Node* parent) const {
    std::vector<T*> found;
    for (kite::Node* child : parent->getChildren())
      if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
    return found;
  }

  kite::Scene* scene = nullptr;
  QuibGame* game = nullptr;
};

}  // namespace quib_test

// GameEnv: the set-up a game's tests share: a harness over the game's own
// generated resource root as the launch step finds it (Harness::
// useGameResources), a fresh QFHelper and bridge, no touch-down click, a
// recording audio backend and an empty bridge record; and helpers that read
// the bridge messages sent and find nodes.
#pragma once

#include <string>
#include <vector>

#include "Harness.h"
#include "PlatformBridge.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Node.h"
#include "kite/PlatformChannel.h"

namespace testing_support {

// A phone of the given frame, target platform and language.
inline HarnessOptions phoneOptions(const kite::Size& frame, int targetOs, int language) {
  HarnessOptions options;
  options.frame = frame;
  options.targetOs = targetOs;
  options.language = language;
  return options;
}

struct GameEnv {
  GameEnv(const std::string& resourceRoot, const HarnessOptions& options) : h(options) {
    QFHelper::resetForTesting();
    PlatformBridge::shared().reset();
    kite::ControlButton::setTouchDownHook(nullptr);
    h.useGameResources(resourceRoot);
    audio = &kite::Audio::shared().useRecordingBackend();
    kite::PlatformChannel::shared().clearRecord();
  }
  ~GameEnv() {
    kite::ControlButton::setTouchDownHook(nullptr);
    PlatformBridge::shared().reset();
    QFHelper::resetForTesting();
  }
  GameEnv(const GameEnv&) = delete;
  GameEnv& operator=(const GameEnv&) = delete;

  Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
};

// The wire text of a bridge message: without parameters, or with a JSON
// object of them.
inline std::string bridgeText(const std::string& name) {
  return "{\"calling_method_name\":\"" + name + "\"}";
}
inline std::string bridgeText(const std::string& name, const std::string& params) {
  return "{\"calling_method_name\":\"" + name + "\",\"calling_method_params\":" + params + "}";
}

inline const std::vector<std::string>& sentMessages() {
  return kite::PlatformChannel::shared().sent();
}

// The first node of the subtree (the node itself included) that is a T.
template <class T>
T* findNode(kite::Node* node) {
  if (!node) return nullptr;
  if (T* found = dynamic_cast<T*>(node)) return found;
  for (kite::Node* child : node->getChildren())
    if (T* found = findNode<T>(child)) return found;
  return nullptr;
}

// The world point of a node's anchor, where a tap reaches it.
inline kite::Vec2 worldOf(const kite::Node* node) {
  const kite::Node* parent = node->getParent();
  return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace testing_support

// Shared set-up of the Vorra tests: a harness on a portrait phone (visible
// 480 x 852) over the generated "vorra" resource root as the launch step
// finds it (search paths "publish" and "misc_res", the x2 resolution folder,
// content scale 2), the harness's own resource root searched first so that a
// test's fixture file wins; a fresh QFHelper, a recording audio backend, an
// empty bridge record and no touch-down click.
#pragma once

#include <string>
#include <vector>

#include "Harness.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Node.h"
#include "kite/PlatformChannel.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"

namespace vorra_test {

inline testing_support::HarnessOptions portrait(int targetOs = 3, int language = 0) {
  testing_support::HarnessOptions options;
  options.frame = kite::Size(640, 1136);
  options.targetOs = targetOs;
  options.language = language;
  return options;
}

struct VorraEnv {
  explicit VorraEnv(testing_support::HarnessOptions options = portrait()) : h(options) {
    QFHelper::resetForTesting();
    kite::ControlButton::setTouchDownHook(nullptr);
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_VORRA_RESOURCES);
    files.addSearchPath(h.resourceDir());
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    audio = &kite::Audio::shared().useRecordingBackend();
    kite::PlatformChannel::shared().clearRecord();
  }
  ~VorraEnv() {
    kite::ControlButton::setTouchDownHook(nullptr);
    QFHelper::resetForTesting();
  }

  testing_support::Harness h;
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

}  // namespace vorra_test

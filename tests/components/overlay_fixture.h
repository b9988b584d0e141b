// Shared set-up of the alert, overlay, about page and rate prompt tests: a
// harness on the generated demo resources (searched under "publish", as the
// launch step does), a fresh QFHelper, and a running scene with a plain
// layer to show things in.
#pragma once

#include <string>

#include "Harness.h"
#include "QFHelper.h"
#include "kite/FileUtils.h"
#include "kite/Object.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace overlay_test {

struct OverlayEnv {
  explicit OverlayEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : h(options) {
    QFHelper::resetForTesting();
    kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
    kite::FileUtils::shared().addSearchPath("publish");
    // The 960-wide frame's art at twice the design size, as the launch step sets it.
    kite::FileUtils::shared().addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    kite::PlatformChannel::shared().clearRecord();
    scene = h.runScene(kite::Scene::create());
    parent = kite::Layer::create();
    scene->addChild(parent);
  }
  ~OverlayEnv() { QFHelper::resetForTesting(); }

  testing_support::Harness h;
  // Owned by the scene manager and the scene.
  kite::Scene* scene = nullptr;
  kite::Layer* parent = nullptr;
};

// The wire text of a bridge message without parameters.
inline std::string bridgeText(const std::string& name) {
  return "{\"calling_method_name\":\"" + name + "\"}";
}

}  // namespace overlay_test

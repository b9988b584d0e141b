// Shared set-up of the button, logo, strip and shake tests: a harness on the
// generated demo resources as the launch step finds them (search paths
// "publish" and "misc_res", the x2 resolution folder, content scale 2), with
// the harness's own resource root searched too for small fixtures such as
// the click sound, a fresh QFHelper and a recording audio backend. The
// process-wide touch-down hook is cleared before and after each test.
#pragma once

#include <string>

#include "Harness.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"

namespace demo_test {

struct DemoEnv {
  explicit DemoEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : h(options) {
    QFHelper::resetForTesting();
    kite::ControlButton::setTouchDownHook(nullptr);
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_DEMO_RESOURCES);
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addSearchPath(h.resourceDir());
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    audio = &kite::Audio::shared().useRecordingBackend();
  }
  ~DemoEnv() {
    kite::ControlButton::setTouchDownHook(nullptr);
    QFHelper::resetForTesting();
  }

  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
};

}  // namespace demo_test

// Shared set-up of the Vorra tests: the shared game set-up on a portrait
// phone (visible 480 x 852) over the generated "vorra" resource root, the
// harness's own resource root searched first so that a test's fixture file
// wins.
#pragma once

#include <string>
#include <vector>

#include "GameEnv.h"
#include "kite/FileUtils.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"

namespace vorra_test {

inline testing_support::HarnessOptions portrait(int targetOs = 3, int language = 0) {
  return testing_support::phoneOptions(kite::Size(640, 1136), targetOs, language);
}

struct VorraEnv : testing_support::GameEnv {
  explicit VorraEnv(const testing_support::HarnessOptions& options = portrait())
      : GameEnv(KITE_VORRA_RESOURCES, options) {}
};

using testing_support::bridgeText;
using testing_support::findNode;
using testing_support::sentMessages;

}  // namespace vorra_test

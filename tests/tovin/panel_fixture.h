// Shared set-up of the game-over panel, Tovin button and Kelvey tests: a
// harness on an upright phone (visible 480 x 720) over the generated "tovin"
// resource root as the launch step finds it (search paths "publish" and
// "misc_res", the x2 resolution folder, content scale 2), with the
// harness's own resource root searched first so that a test's small
// fixture files win. A fresh QFHelper, a recording audio backend, an empty
// bridge record and no touch-down click.
#pragma once

#include <string>
#include <vector>

#include "GameEnv.h"
#include "kite/FileUtils.h"
#include "kite/SceneManager.h"

namespace panel_test {

inline testing_support::HarnessOptions upright(int targetOs = 3, int language = 0) {
  return testing_support::phoneOptions(kite::Size(640, 960), targetOs, language);
}

struct PanelEnv : testing_support::GameEnv {
  explicit PanelEnv(const testing_support::HarnessOptions& options = upright())
      : GameEnv(KITE_TOVIN_RESOURCES, options) {}
};

using testing_support::bridgeText;
using testing_support::findNode;
using testing_support::sentMessages;
using testing_support::worldOf;

}  // namespace panel_test

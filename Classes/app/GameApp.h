// GameApp: the one application object. Its launch step configures the view,
// search paths and content scale, registers the scene-file node classes,
// installs the push buttons' touch-down click, counts the launch, resets the
// per-level attempt counters, applies the stored sound switches, names the
// game scenes that follow the shared logo and about page, and runs the first
// scene; background and foreground stop and restart the frame loop and the
// audio. Created once by the application-creation entry and never
// released. It does not handle the platform's back key.
#pragma once

#include <functional>
#include <utility>

#include "PauseMenu.h"
#include "QFShop.h"
#include "kite/Application.h"

namespace kite {
class Scene;
}

class GameApp : public kite::Application {
 public:
  // The launch count, owned here.
  static constexpr const char* kBootTimesKey = "bootTimes";
  // Settings the launch reads or sets for their owners: the sound switches
  // of the games (default true, owned by the shared pause menu) and the ship
  // shop's first ship. The play
  // scene's attempt counters it resets are named by EWGame.
  static constexpr const char* kSoundOnKey = PauseMenu::kSoundOnKey;
  static constexpr const char* kMusicOnKey = PauseMenu::kMusicOnKey;
  static constexpr const char* kFirstShipOwnedKey = QFShop::kFirstShipOwnedKey;
  // Search paths appended by the launch, in this order.
  static constexpr const char* kPublishPath = "publish";
  static constexpr const char* kMiscResPath = "misc_res";
  // Levels 0 to 98 have their attempt counters reset.
  static constexpr int kAttemptCountersReset = 99;

  GameApp() = default;
  ~GameApp() override = default;

  // Always true: a missing folder only leaves the file look-up without it.
  bool onLaunch() override;
  void onEnterBackground() override;
  void onEnterForeground() override;

  // Makes the launch step run this scene first in place of the logo scene
  // (the desktop host's --scene); null, or a factory that gives null, keeps
  // the logo scene.
  void setFirstSceneFactory(std::function<kite::Scene*()> factory) {
    firstSceneFactory = std::move(factory);
  }

 private:
  std::function<kite::Scene*()> firstSceneFactory;
};

// GameApp: the one application object. Its launch step configures the view,
// search paths and content scale, registers the scene-file node classes,
// installs the push buttons' touch-down click, counts the launch, resets the
// per-level attempt counters, applies the stored sound switches, names the
// game scenes that follow the shared logo and about page, and runs the first
// scene; background and foreground stop and restart the frame loop and the
// audio. Created once by the application-creation entry and never
// released. It does not handle the platform's back key.
#pragma once

#include "kite/Application.h"

class GameApp : public kite::Application {
 public:
  GameApp() = default;
  ~GameApp() override = default;

  // Always true: a missing folder only leaves the file look-up without it.
  bool onLaunch() override;
  void onEnterBackground() override;
  void onEnterForeground() override;
};

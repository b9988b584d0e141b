// Host: plays the platform side for one run. It creates the view, calls the
// application-creation entry and the launch step, runs the 1/60 s frame loop
// and forwards scripted touches and life-cycle calls through the engine's
// main-thread queue, as the platform would.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "HostOptions.h"
#include "ScriptedInput.h"

namespace kite {
class Application;
}

// What the executable adds around the launch step; host_core knows only the
// engine's application.
struct HostHooks {
  // After the application-creation entry, before the launch step.
  std::function<void(kite::Application&)> beforeLaunch;
  // After the launch step, before the first frame; false ends the run with
  // exit code 2.
  std::function<bool(kite::Application&)> afterLaunch;
};

class Host {
 public:
  explicit Host(HostOptions options, HostHooks hooks = {})
      : options_(std::move(options)), hooks_(std::move(hooks)) {}
  // The process exit code: 0; 2 for bad options or scripts; kExitSaveFailed
  // when the settings' last save failed; 128 + the signal's number when
  // SIGINT or SIGTERM ended the run.
  int run();
  static constexpr int kExitSaveFailed = 1;

 private:
  bool setUp();
  // --dump-settings: prints the store of the writable directory.
  int dumpSettings() const;
  void deliver(const ScriptEvent& e);
  // True when the stored settings hold every change.
  bool tearDown();

  HostOptions options_;
  HostHooks hooks_;
  std::vector<ScriptEvent> script_;
};

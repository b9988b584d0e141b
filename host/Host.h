// Host: plays the platform side for one run. It creates the view, calls the
// application-creation entry and the launch step, runs the 1/60 s frame loop
// and forwards scripted touches and life-cycle calls through the engine's
// main-thread queue, as the platform would.
#pragma once

#include <vector>

#include "HostOptions.h"
#include "ScriptedInput.h"

class Host {
 public:
  explicit Host(HostOptions options) : options_(std::move(options)) {}
  // The process exit code.
  int run();

 private:
  bool setUp();
  void deliver(const ScriptEvent& e);
  void tearDown();

  HostOptions options_;
  std::vector<ScriptEvent> script_;
};

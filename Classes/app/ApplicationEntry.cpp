// The application-creation entry the platform calls once, on the engine's
// main thread, after the drawing surface exists: it writes the one tagged
// line of the system's log and creates the one GameApp, which is never
// released.
#include "GameApp.h"
#include "kite/Log.h"

namespace {
GameApp* gApp = nullptr;
}

extern "C" void kite_application_create() {
  kite::logTagged(kite::LogLevel::Debug, "main", "kite_application_create: creating GameApp");
  if (!gApp) gApp = new GameApp();
}

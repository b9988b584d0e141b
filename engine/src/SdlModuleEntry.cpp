// The SDL module's side of its boundary: its entries, and the log function
// its code calls, forwarded to the host's.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "SdlModule.h"
#include "kite/Audio.h"
#include "kite/Log.h"

namespace kite {

SdlWindow* createSdlWindow(const std::string& title, int width, int height);

namespace {

const SdlModuleHost* gHost = nullptr;

AudioBackend* createAudio(const SdlModuleHost* host) {
  gHost = host;
  return createSdlAudioBackend().release();
}

SdlWindow* createWindow(const SdlModuleHost* host, const char* title, int width, int height) {
  gHost = host;
  return createSdlWindow(title, width, height);
}

}  // namespace

void log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (gHost && gHost->log) gHost->log(line);
}

}  // namespace kite

extern "C" __attribute__((visibility("default")))
const kite::SdlModuleEntries kite_sdl_entries = {&kite::createAudio, &kite::createWindow};

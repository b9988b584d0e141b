// The boundary of the SDL module (kite_sdl): SDL2, SDL2_mixer and the
// libraries of the mixer's decoders and of SDL's video drivers are loaded
// with the module, on the first sound or window, not with every process
// that links the engine. The module holds the SDL2_mixer audio backend and
// the window; it sees none of the engine's state and logs through the
// host's log function. Loaded once per process and never unloaded (a
// device thread may outlive a backend). Internal to the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kite/Renderer.h"

namespace kite {

class AudioBackend;

struct SdlModuleHost {
  void (*log)(const char* line);
};

// An SDL2 window with a current GLES2 context; destroying it destroys both.
class SdlWindow {
 public:
  virtual ~SdlWindow() = default;
  // Shows the default framebuffer's content.
  virtual void swapBuffers() = 0;
  // The drawable size in pixels (may differ from the window's on HiDPI).
  virtual void getDrawableSize(int& width, int& height) const = 0;
  // Input and the close button since the last call, in frame pixels.
  virtual std::vector<WindowEvent> pollEvents(int frameWidth, int frameHeight) = 0;
};

// The module's exported functions; each result is the caller's, null after
// a log line.
struct SdlModuleEntries {
  AudioBackend* (*createAudioBackend)(const SdlModuleHost* host);
  SdlWindow* (*createWindow)(const SdlModuleHost* host, const char* title, int width, int height);
};
constexpr const char* kSdlModuleEntries = "kite_sdl_entries";

// From the engine: the module's entries, loading it on the first call;
// null (logged once) when it does not load.
const SdlModuleEntries* sdlModule();
const SdlModuleHost& sdlModuleHost();

}  // namespace kite

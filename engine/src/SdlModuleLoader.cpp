// The engine's side of the SDL module: loads it once per process, on the
// first sound or window, and hands out its entries.
#include <memory>

#include "ModuleLoader.h"
#include "SdlModule.h"
#include "kite/Audio.h"
#include "kite/Log.h"

namespace kite {
namespace {

constexpr const char* kModuleFile = "kite_sdl.so";

void logLine(const char* line) { log("%s", line); }

const SdlModuleHost kHost{&logLine};

#ifdef KITE_SDL_MODULE
constexpr const char* kBuildPath = KITE_SDL_MODULE;
#else
constexpr const char* kBuildPath = nullptr;
#endif

}  // namespace

const SdlModuleHost& sdlModuleHost() { return kHost; }

const SdlModuleEntries* sdlModule() {
  static const auto* entries = static_cast<const SdlModuleEntries*>(
      loadModuleEntries(kModuleFile, kBuildPath, kSdlModuleEntries));
  return entries;
}

std::unique_ptr<AudioBackend> createSdlAudioBackend() {
  const SdlModuleEntries* module = sdlModule();
  return std::unique_ptr<AudioBackend>(module ? module->createAudioBackend(&kHost) : nullptr);
}

}  // namespace kite

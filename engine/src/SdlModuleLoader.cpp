// The engine's side of the SDL module: loads it once per process, on the
// first sound or window, and hands out its entries.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "SdlModule.h"
#include "kite/Audio.h"
#include "kite/Log.h"

namespace kite {
namespace {

constexpr const char* kModuleFile = "kite_sdl.so";

void logLine(const char* line) { log("%s", line); }

const SdlModuleHost kHost{&logLine};

// The module beside the executable, else where the build put it.
void* openModule(std::string* error) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string beside(exe, static_cast<size_t>(n));
    beside = beside.substr(0, beside.rfind('/') + 1) + kModuleFile;
    if (access(beside.c_str(), R_OK) == 0)
      if (void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
#ifdef KITE_SDL_MODULE
  if (void* module = dlopen(KITE_SDL_MODULE, RTLD_NOW | RTLD_LOCAL)) return module;
#endif
  const char* why = dlerror();
  *error = why ? why : "not found";
  return nullptr;
}

}  // namespace

const SdlModuleHost& sdlModuleHost() { return kHost; }

const SdlModuleEntries* sdlModule() {
  static const SdlModuleEntries* entries = [] {
    std::string error;
    void* module = openModule(&error);
    if (!module) {
      log("kite: cannot load %s: %s", kModuleFile, error.c_str());
      return static_cast<const SdlModuleEntries*>(nullptr);
    }
    const auto* found = static_cast<const SdlModuleEntries*>(dlsym(module, kSdlModuleEntries));
    if (!found) log("kite: %s has no %s", kModuleFile, kSdlModuleEntries);
    return found;
  }();
  return entries;
}

std::unique_ptr<AudioBackend> createSdlAudioBackend() {
  const SdlModuleEntries* module = sdlModule();
  return std::unique_ptr<AudioBackend>(module ? module->createAudioBackend(&kHost) : nullptr);
}

}  // namespace kite

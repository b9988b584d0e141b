// Opening the engine's modules with dlopen; see ModuleLoader.h.
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "kite/Log.h"

namespace kite {
namespace {

void* openModule(const char* file, const char* buildPath, std::string* error) {
  char exe[PATH_MAX];
  // readlink writes no terminator, so the string is built from n. If it fails, only buildPath is
  // tried.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string beside(exe, static_cast<size_t>(n));
    // Keeps the slash: "/opt/app/host" and "kite_sdl.so" make "/opt/app/kite_sdl.so".
    beside = beside.substr(0, beside.rfind('/') + 1) + file;
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    if (access(beside.c_str(), R_OK) == 0)
      if (void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  if (buildPath)
    if (void* module = dlopen(buildPath, RTLD_NOW | RTLD_LOCAL)) return module;
  const char* why = dlerror();
  *error = why ? why : "not found";
  return nullptr;
}

}  // namespace

const void* loadModuleEntries(const char* file, const char* buildPath, const char* symbol) {
  std::string error;
  // The handle is never passed to dlclose, so the returned table stays valid.
  void* module = openModule(file, buildPath, &error);
  if (!module) {
    log("kite: cannot load %s: %s", file, error.c_str());
    return nullptr;
  }
  const void* entries = dlsym(module, symbol);
  if (!entries) log("kite: %s has no %s", file, symbol);
  return entries;
}

}  // namespace kite

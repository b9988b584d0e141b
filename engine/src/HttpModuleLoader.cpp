// The engine's side of the HTTP module: loads it once per process, on the
// first request, and hands out its entries.
#include "HttpModule.h"
#include "ModuleLoader.h"

namespace kite {
namespace detail {
namespace {

#ifdef KITE_HTTP_MODULE
constexpr const char* kBuildPath = KITE_HTTP_MODULE;
#else
constexpr const char* kBuildPath = nullptr;
#endif

}  // namespace

const HttpModuleEntries* loadHttpModule(const char* file, const char* buildPath) {
  return static_cast<const HttpModuleEntries*>(
      loadModuleEntries(file, buildPath, kHttpModuleEntriesSymbol));
}

const HttpModuleEntries* httpModule() {
  static const HttpModuleEntries* entries = loadHttpModule(kHttpModuleFile, kBuildPath);
  return entries;
}

}  // namespace detail
}  // namespace kite

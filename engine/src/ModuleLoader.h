// Finds and opens one of the engine's own modules (the shared objects it
// loads on first use, so their libraries stay off every process's start-up):
// first beside the executable, so an installed host carries its modules,
// else at the path the build put it, so tests and tools run from the build
// tree. A module stays loaded until the process ends. Internal to the engine.
#pragma once

namespace kite {

// The entry table `symbol` of module `file` (e.g. "kite_sdl.so"), looked up
// beside the executable and then at `buildPath` (may be null); null after
// "kite: cannot load <file>: <why>" or "kite: <file> has no <symbol>".
const void* loadModuleEntries(const char* file, const char* buildPath, const char* symbol);

}  // namespace kite

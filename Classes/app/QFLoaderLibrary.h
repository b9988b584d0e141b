// Registration of the scene-file node classes the level files name, and a
// reader shortcut over the shared registry.
#pragma once

#include <string>

namespace kite {
class Node;
class Object;
}  // namespace kite

// Registers "QFO", "EWBlock", "EWCrashingBoom", "EWFallingBoom", "QFTrigger"
// and "EWGroundStab" in the engine's shared loader registry, which keeps the
// loaders for the rest of the process. Called once by the launch step,
// before the first scene is built.
void setupQFLoaderLibrary();

// The root node of the scene file read through a new reader on the shared
// registry, with owner as the file's owner; null when the file cannot be
// read (the reader logs why).
kite::Node* loadNodeWithFile(const std::string& file, kite::Object* owner);

// CircleKinds: the thirteen circle classes of Tovin's chunk files by kind
// number, and their registration in a scene-file loader registry.
// Registering them again replaces the loaders with equal ones.
#pragma once

#include <string>

namespace kite {
class NodeLoaderLibrary;
}

namespace CircleKinds {

constexpr int kCount = 13;

// "CircleType1" to "CircleType13" for kinds 1 to 13; empty for any other.
std::string className(int kind);
// The kind of a class name; 0 for a name that is no circle class.
int kindOfClass(const std::string& name);
// Registers the thirteen loaders; null registers them in the shared one.
void registerLoaders(kite::NodeLoaderLibrary* library = nullptr);

}  // namespace CircleKinds

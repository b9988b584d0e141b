// NodeLoaderLibrary: node loaders by name. The built-in kinds are registered
// under their kind names ("node", "layer", "colorLayer", "sprite", "label",
// "nineSlice", "particles", "button", "scrollView"); application classes
// under their class names. The shared library has both and lives for the
// whole process; newDefault() makes one with the built-in kinds only. The
// library keeps a reference to every loader it holds. It does not read files.
#pragma once

#include <string>
#include <vector>

#include "kite/NodeLoader.h"
#include "kite/Object.h"

namespace kite {

class NodeLoaderLibrary : public Object {
 public:
  NodeLoaderLibrary() = default;
  // The process-wide library: built-in kinds plus the application's classes.
  static NodeLoaderLibrary* shared();
  // A new library with the built-in kinds only (released at the end of the
  // frame unless kept).
  static NodeLoaderLibrary* newDefault();
  // A new empty library.
  static NodeLoaderLibrary* create();
  bool init() { return true; }

  void registerDefaultNodeLoaders();
  // Registering a name again replaces its loader; a null loader is logged
  // and ignored.
  void registerLoader(const std::string& name, NodeLoader* loader);
  void unregisterLoader(const std::string& name);
  // Null when none is registered under the name.
  NodeLoader* getLoader(const std::string& name) const { return loaders_.at(name); }
  std::vector<std::string> getLoaderNames() const;

  // Every kind of the format, "file" (nested files, read by the reader
  // itself) included.
  static const std::vector<std::string>& kindNames();
  static bool isKindName(const std::string& name);

 private:
  RefMap<NodeLoader> loaders_;
};

}  // namespace kite

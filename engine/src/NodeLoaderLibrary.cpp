/*
 * Keeps a table from kind names to the loaders that build those nodes. One library is shared by
 * the whole process, while newDefault gives a separate one with the same built-in loaders and
 * create an empty one. Changes to one library's table do not reach another's.
 */
#include "kite/NodeLoaderLibrary.h"

#include <algorithm>

#include "kite/ContentLoaders.h"
#include "kite/Log.h"

namespace kite {

NodeLoaderLibrary* NodeLoaderLibrary::shared() {
  // Lives as long as the process, like the registrations made at launch.
  static NodeLoaderLibrary* library = [] {
    // Runs once, on the first call, and the defaults are registered before the pointer is
    // returned, so no caller sees a half-filled library.
    auto* l = new NodeLoaderLibrary();
    l->registerDefaultNodeLoaders();
    return l;
  }();
  return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefault() {
  NodeLoaderLibrary* library = create();
  if (library) library->registerDefaultNodeLoaders();
  return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::create() { return kite::create<NodeLoaderLibrary>(); }

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
  registerLoader("node", NodeLoader::loader());
  registerLoader("layer", LayerLoader::loader());
  registerLoader("colorLayer", ColorLayerLoader::loader());
  registerLoader("sprite", SpriteLoader::loader());
  registerLoader("label", LabelLoader::loader());
  registerLoader("nineSlice", NineSliceLoader::loader());
  registerLoader("particles", ParticlesLoader::loader());
  registerLoader("button", ButtonLoader::loader());
  registerLoader("scrollView", ScrollViewLoader::loader());
}

void NodeLoaderLibrary::registerLoader(const std::string& name, NodeLoader* loader) {
  // A null loader is refused here, so an existing entry under that name stays as it was.
  if (!loader) {
    log("kite: node loader library: null loader for '%s' ignored", name.c_str());
    return;
  }
  loaders_.insert(name, loader);
}

void NodeLoaderLibrary::unregisterLoader(const std::string& name) { loaders_.erase(name); }

std::vector<std::string> NodeLoaderLibrary::getLoaderNames() const {
  std::vector<std::string> names;
  for (const auto& kv : loaders_) names.push_back(kv.first);
  return names;
}

const std::vector<std::string>& NodeLoaderLibrary::kindNames() {
  // A fixed list, apart from the table: registering a new name does not make isKindName true for
  // it. "file" is listed although registerDefaultNodeLoaders gives it no loader.
  static const std::vector<std::string> kinds = {"node",      "layer", "colorLayer", "sprite",
                                                 "nineSlice", "label", "button",     "scrollView",
                                                 "particles", "file"};
  return kinds;
}

bool NodeLoaderLibrary::isKindName(const std::string& name) {
  const auto& kinds = kindNames();
  return std::find(kinds.begin(), kinds.end(), name) != kinds.end();
}

}  // namespace kite

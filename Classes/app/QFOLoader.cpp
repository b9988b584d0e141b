/*
 * Makes fresh loaders on request, each producing QFO nodes.
 */
#include "QFOLoader.h"

#include "QFO.h"

QFOLoader* QFOLoader::loader() { return kite::create<QFOLoader>(); }

kite::Node* QFOLoader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return QFO::create();
}

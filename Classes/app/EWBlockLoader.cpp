/*
 * Makes fresh loaders on request, each answering createNode with a new EWBlock.
 */
#include "EWBlockLoader.h"

#include "EWBlock.h"

EWBlockLoader* EWBlockLoader::loader() { return kite::create<EWBlockLoader>(); }

kite::Node* EWBlockLoader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return EWBlock::create();
}

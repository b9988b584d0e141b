/*
 * Makes fresh loaders on request, each answering createNode with a new QFTrigger.
 */
#include "QFTriggerLoader.h"

#include "QFTrigger.h"

QFTriggerLoader* QFTriggerLoader::loader() { return kite::create<QFTriggerLoader>(); }

kite::Node* QFTriggerLoader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return QFTrigger::create();
}

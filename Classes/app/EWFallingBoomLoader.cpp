/*
 * Turns a scene-file request into a new EWFallingBoom, leaving its properties to the base.
 */
#include "EWFallingBoomLoader.h"

#include "EWFallingBoom.h"

EWFallingBoomLoader* EWFallingBoomLoader::loader() { return kite::create<EWFallingBoomLoader>(); }

kite::Node* EWFallingBoomLoader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return EWFallingBoom::create();
}

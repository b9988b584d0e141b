/*
 * Turns a scene-file request into a new EWGroundStab, leaving its properties to the base.
 */
#include "EWGroundStabLoader.h"

#include "EWGroundStab.h"

EWGroundStabLoader* EWGroundStabLoader::loader() { return kite::create<EWGroundStabLoader>(); }

kite::Node* EWGroundStabLoader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return EWGroundStab::create();
}

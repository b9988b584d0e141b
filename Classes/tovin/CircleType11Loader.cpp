/*
 * Leaves construction to CircleType11::create(), whose init sets the starting speed and hit
 * radius.
 */
#include "CircleType11Loader.h"

#include "CircleType11.h"

CircleType11Loader* CircleType11Loader::loader() { return kite::create<CircleType11Loader>(); }

kite::Node* CircleType11Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType11::create();
}

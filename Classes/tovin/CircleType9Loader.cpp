/*
 * Leaves construction to CircleType9::create(), whose init sets the starting speed and hit radius.
 */
#include "CircleType9Loader.h"

#include "CircleType9.h"

CircleType9Loader* CircleType9Loader::loader() { return kite::create<CircleType9Loader>(); }

kite::Node* CircleType9Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType9::create();
}

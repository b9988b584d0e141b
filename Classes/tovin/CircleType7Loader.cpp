/*
 * Leaves construction to CircleType7::create(), whose init sets the starting speed and hit radius.
 */
#include "CircleType7Loader.h"

#include "CircleType7.h"

CircleType7Loader* CircleType7Loader::loader() { return kite::create<CircleType7Loader>(); }

kite::Node* CircleType7Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType7::create();
}

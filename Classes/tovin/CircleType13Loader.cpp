/*
 * Leaves construction to CircleType13::create(), whose init sets the starting speed and hit
 * radius.
 */
#include "CircleType13Loader.h"

#include "CircleType13.h"

CircleType13Loader* CircleType13Loader::loader() { return kite::create<CircleType13Loader>(); }

kite::Node* CircleType13Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType13::create();
}

/*
 * Returns a CircleType6 that already holds its default speed 80 and hit radius 37.
 */
#include "CircleType6Loader.h"

#include "CircleType6.h"

CircleType6Loader* CircleType6Loader::loader() { return kite::create<CircleType6Loader>(); }

kite::Node* CircleType6Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType6::create();
}

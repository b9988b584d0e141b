/*
 * Returns a CircleType12 that already holds its default speed 80 and hit radius 43.
 */
#include "CircleType12Loader.h"

#include "CircleType12.h"

CircleType12Loader* CircleType12Loader::loader() { return kite::create<CircleType12Loader>(); }

kite::Node* CircleType12Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType12::create();
}

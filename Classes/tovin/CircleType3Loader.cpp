/*
 * Returns a CircleType3 that already holds its default speed 150 and hit radius 70.
 */
#include "CircleType3Loader.h"

#include "CircleType3.h"

CircleType3Loader* CircleType3Loader::loader() { return kite::create<CircleType3Loader>(); }

kite::Node* CircleType3Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType3::create();
}

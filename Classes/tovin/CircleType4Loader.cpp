/*
 * Returns a CircleType4 holding speed 150 and radius 35; its ring is looked up later.
 */
#include "CircleType4Loader.h"

#include "CircleType4.h"

CircleType4Loader* CircleType4Loader::loader() { return kite::create<CircleType4Loader>(); }

kite::Node* CircleType4Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType4::create();
}

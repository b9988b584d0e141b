/*
 * Leaves construction to CircleType10::create(), so the node's starting values are decided there,
 * not here.
 */
#include "CircleType10Loader.h"

#include "CircleType10.h"

CircleType10Loader* CircleType10Loader::loader() { return kite::create<CircleType10Loader>(); }

kite::Node* CircleType10Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType10::create();
}

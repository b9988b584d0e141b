/*
 * Leaves construction to CircleType1::create(), so the node's starting values are decided there,
 * not here.
 */
#include "CircleType1Loader.h"

#include "CircleType1.h"

CircleType1Loader* CircleType1Loader::loader() { return kite::create<CircleType1Loader>(); }

kite::Node* CircleType1Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType1::create();
}

/*
 * Returns a CircleType5 without its inner circle or aiming sprite; those are found later.
 */
#include "CircleType5Loader.h"

#include "CircleType5.h"

CircleType5Loader* CircleType5Loader::loader() { return kite::create<CircleType5Loader>(); }

kite::Node* CircleType5Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType5::create();
}

/*
 * Leaves construction to CircleType8::create(), whose init sets the starting speed and hit radius.
 */
#include "CircleType8Loader.h"

#include "CircleType8.h"

CircleType8Loader* CircleType8Loader::loader() { return kite::create<CircleType8Loader>(); }

kite::Node* CircleType8Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType8::create();
}

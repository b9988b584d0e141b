/*
 * Returns a CircleType2 that already holds its default speed 150 and hit radius 67.
 */
#include "CircleType2Loader.h"

#include "CircleType2.h"

CircleType2Loader* CircleType2Loader::loader() { return kite::create<CircleType2Loader>(); }

kite::Node* CircleType2Loader::createNode(kite::Node* /*parent*/, kite::SceneReader* /*reader*/) {
  return CircleType2::create();
}

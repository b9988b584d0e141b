// CircleType7Loader: builds CircleType7 nodes for scene-file entries of class
// "CircleType7"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType7Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType7Loader* loader();
  // CircleType7::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

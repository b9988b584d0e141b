// CircleType5Loader: builds CircleType5 nodes for scene-file entries of class
// "CircleType5"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType5Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType5Loader* loader();
  // CircleType5::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

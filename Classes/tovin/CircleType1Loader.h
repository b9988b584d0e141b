// CircleType1Loader: builds CircleType1 nodes for scene-file entries of class
// "CircleType1"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType1Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType1Loader* loader();
  // CircleType1::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

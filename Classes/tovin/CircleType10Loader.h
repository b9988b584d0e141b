// CircleType10Loader: builds CircleType10 nodes for scene-file entries of class
// "CircleType10"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType10Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType10Loader* loader();
  // CircleType10::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

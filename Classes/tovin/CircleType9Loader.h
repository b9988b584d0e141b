// CircleType9Loader: builds CircleType9 nodes for scene-file entries of class
// "CircleType9"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType9Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType9Loader* loader();
  // CircleType9::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

// CircleType2Loader: builds CircleType2 nodes for scene-file entries of class
// "CircleType2"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType2Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType2Loader* loader();
  // CircleType2::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

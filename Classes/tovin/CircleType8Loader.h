// CircleType8Loader: builds CircleType8 nodes for scene-file entries of class
// "CircleType8"; the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class CircleType8Loader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static CircleType8Loader* loader();
  // CircleType8::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

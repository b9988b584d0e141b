// EWBlockLoader: builds EWBlock nodes for scene-file entries of class "EWBlock";
// the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class EWBlockLoader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static EWBlockLoader* loader();
  // EWBlock::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

// QFOLoader: builds QFO nodes for scene-file entries of class "QFO";
// the node loader base applies every property the file gives.
#pragma once

#include "kite/NodeLoader.h"

class QFOLoader : public kite::NodeLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static QFOLoader* loader();
  // QFO::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

// EWGroundStabLoader: builds EWGroundStab nodes for scene-file entries of class
// "EWGroundStab"; the sprite loader base applies every property the file gives
// (image or frame, flips, colour, opacity, blending).
#pragma once

#include "kite/NodeLoader.h"

class EWGroundStabLoader : public kite::SpriteLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static EWGroundStabLoader* loader();
  // EWGroundStab::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

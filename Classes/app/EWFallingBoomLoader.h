// EWFallingBoomLoader: builds EWFallingBoom nodes for scene-file entries of class
// "EWFallingBoom"; the sprite loader base applies every property the file gives
// (image or frame, flips, colour, opacity, blending).
#pragma once

#include "kite/NodeLoader.h"

class EWFallingBoomLoader : public kite::SpriteLoader {
 public:
  // A new loader, released at the end of the frame unless kept.
  static EWFallingBoomLoader* loader();
  // EWFallingBoom::create(); the parent and the reader are not used.
  kite::Node* createNode(kite::Node* parent, kite::SceneReader* reader) override;
};

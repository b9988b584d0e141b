// Minimal stand-in for the falling stone: a sprite class that level scene
// files can name, and that the play layer makes at run time with a kind and
// drops onto a point. It does not show, sound or kill yet: startFall() puts
// it on the point and it removes itself when the fall would be over.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Sprite.h"

class EWFallingBoom : public kite::Sprite {
 public:
  // The time from the start of a fall to the stone's removal.
  static constexpr float kFallSeconds = 0.6f;

  static EWFallingBoom* create();
  static EWFallingBoom* create(const std::string& kind);

  // The drop onto point, in the parent's space.
  void startFall(const kite::Vec2& point);
  const std::string& getKind() const { return kind; }

 private:
  std::string kind;
};

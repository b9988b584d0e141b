// SpriteFrameCache: sprite frames by name, kept until removed. It does not
// read sprite-sheet files.
#pragma once

#include <string>

#include "kite/Object.h"
#include "kite/SpriteFrame.h"

namespace kite {

class SpriteFrameCache {
 public:
  static SpriteFrameCache& shared();

  // Replaces a frame of the same name; a null frame is logged and ignored.
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null (logged) when no frame has the name.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  bool hasSpriteFrame(const std::string& name) const { return frames_.at(name) != nullptr; }
  void removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }
  void removeSpriteFrames() { frames_.clear(); }

 private:
  SpriteFrameCache() = default;
  RefMap<SpriteFrame> frames_;
};

}  // namespace kite

/*
 * Maps names to sprite frames in one shared instance, logging null frames on adding and unknown
 * names on lookup, which then gives null.
 */
#include "kite/SpriteFrameCache.h"

#include "kite/Log.h"

namespace kite {

SpriteFrameCache& SpriteFrameCache::shared() {
  // Created on first use and never deleted, so it outlives static destructors.
  static SpriteFrameCache* instance = new SpriteFrameCache();
  return *instance;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) {
    log("kite: sprite frame '%s' is null", name.c_str());
    return;
  }
  frames_.insert(name, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  SpriteFrame* frame = frames_.at(name);
  if (!frame) log("kite: no sprite frame named '%s'", name.c_str());
  return frame;
}

}  // namespace kite

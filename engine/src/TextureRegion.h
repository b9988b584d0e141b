// TextureRegion: texture coordinates of points inside an image region, for
// nodes that cut an image into pieces (nine-slice sprites, progress timers).
// Knows the region's rectangle in the texture, a 90-degree clockwise storage
// turn and flips, as Sprite does. Internal to the engine.
#pragma once

#include "kite/Geometry.h"
#include "kite/Texture2D.h"

namespace kite {

struct TextureRegion {
  Texture2D* texture = nullptr;
  Rect rect;  // points, x and y from the texture's top-left; size as shown
  bool rotated = false;
  bool flipX = false;
  bool flipY = false;

  // `f` is a fraction of the region as shown, (0, 0) its bottom-left and
  // (1, 1) its top-right; the result has v = 0 at the texture's top.
  Vec2 uvAt(const Vec2& f) const {
    const Size tex = texture ? texture->getContentSize() : Size(1, 1);
    const float tw = tex.width > 0 ? tex.width : 1.f, th = tex.height > 0 ? tex.height : 1.f;
    const float fx = flipX ? 1.f - f.x : f.x;
    const float fy = flipY ? 1.f - f.y : f.y;
    const float w = rect.size.width, h = rect.size.height;
    if (rotated) return {(rect.origin.x + fy * h) / tw, (rect.origin.y + fx * w) / th};
    return {(rect.origin.x + fx * w) / tw, (rect.origin.y + (1.f - fy) * h) / th};
  }
};

}  // namespace kite

#include <vector>

#include "kite/Renderer.h"

namespace kite {

Color4B Renderer::readFramePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
  // Straight from the frame buffer, leaving the whole-frame copy alone.
  const std::vector<unsigned char> p = readTarget(targetOf(frame_), x, y, 1, 1);
  if (p.size() < 4) return Color4B(0, 0, 0, 0);
  return Color4B(p[0], p[1], p[2], p[3]);
}

}  // namespace kite

// Reading host screenshots: a pixel at a point of design space (y up) on a
// frame of any size, whether a picture is one flat colour, and colour tests
// loose enough for soft edges and blending.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kite/Geometry.h"
#include "kite/Image.h"

namespace testing_support {

// The design area is 480 units wide; the frame's height follows its aspect.
inline kite::Color4B pixelAt(const kite::Image& image, float x, float y) {
  const float scale = image.getWidth() / 480.0f;
  const int px = static_cast<int>(x * scale);
  const int py = image.getHeight() - 1 - static_cast<int>(y * scale);
  return image.getPixel(px, py);
}

inline bool near(const kite::Color4B& c, int r, int g, int b, int tolerance = 24) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
         std::abs(c.b - b) <= tolerance;
}

inline std::string describe(const kite::Color4B& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + ")";
}

// True when every pixel of a 16 x 16 grid over the picture has one colour.
inline bool isFlat(const kite::Image& image) {
  const kite::Color4B first = image.getPixel(0, 0);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      const kite::Color4B c =
          image.getPixel(i * (image.getWidth() - 1) / 15, j * (image.getHeight() - 1) / 15);
      if (!near(c, first.r, first.g, first.b, 8)) return false;
    }
  return true;
}

// Pixels of a design-space box whose every channel is below `level`.
inline int darkPixels(const kite::Image& image, const kite::Rect& box, int level) {
  const float scale = image.getWidth() / 480.0f;
  int count = 0;
  const int x0 = static_cast<int>(box.origin.x * scale);
  const int x1 = static_cast<int>((box.origin.x + box.size.width) * scale);
  const int yTop =
      image.getHeight() - 1 - static_cast<int>((box.origin.y + box.size.height) * scale);
  const int yBottom = image.getHeight() - 1 - static_cast<int>(box.origin.y * scale);
  for (int y = std::max(0, yTop); y <= std::min(image.getHeight() - 1, yBottom); ++y)
    for (int x = std::max(0, x0); x < std::min(image.getWidth(), x1); ++x) {
      const kite::Color4B c = image.getPixel(x, y);
      if (c.r < level && c.g < level && c.b < level) ++count;
    }
  return count;
}

}  // namespace testing_support

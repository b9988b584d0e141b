// Shared body of the image decoder fuzzers: one input is one encoded file,
// decoded from memory and, when it decodes, read back pixel by pixel at
// its corners (a size that disagrees with the buffer shows there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kite/Image.h"
#include "kite/Log.h"

namespace fuzz_support {

inline int decodeImage(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    return true;
  }();
  (void)quiet;
  kite::Image image;
  if (!image.initWithData(data, size, "fuzz")) return 0;
  const int w = image.getWidth(), h = image.getHeight();
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kite::Image::kDefaultMaxPixels ||
      image.getDataLength() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    std::abort();
  unsigned sum = 0;
  for (const int y : {0, h - 1})
    for (const int x : {0, w - 1}) sum += image.getPixel(x, y).a;
  return sum == 0xFFFFFFFF ? 1 : 0;
}

}  // namespace fuzz_support

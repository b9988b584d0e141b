// Feeds arbitrary bytes to the image decoder as a PNG file (inputs without
// the PNG signature go to the other decoder and are skipped here).
#include <cstring>

#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return 0;
  return fuzz_support::decodeImage(data, size);
}

// Feeds arbitrary bytes to the image decoder as a JPEG file (inputs without
// the JPEG start marker go to the other decoder and are skipped here).
#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return 0;
  return fuzz_support::decodeImage(data, size);
}

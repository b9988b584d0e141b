#include "kite/Random.h"

#include <cstring>

namespace kite {

Random48& Random48::shared() {
  static Random48 instance;
  return instance;
}

void Random48::seed(long seedValue) {
  const uint64_t low32 = static_cast<uint64_t>(seedValue) & 0xFFFFFFFFULL;
  state_ = (low32 << 16) | 0x330E;
}

long Random48::next31() { return static_cast<long>(step() >> 17); }

long Random48::nextSigned32() {
  return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(step() >> 16)));
}

// The C library builds the double in [1, 2) with the 48 bits at the top of
// the 52-bit mantissa, then subtracts 1; doing the same keeps every bit.
double Random48::nextDouble() {
  const uint64_t bits = 0x3FF0000000000000ULL | (step() << 4);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d - 1.0;
}

namespace random {
void seed(long seedValue) { Random48::shared().seed(seedValue); }
long next31() { return Random48::shared().next31(); }
long nextSigned32() { return Random48::shared().nextSigned32(); }
double nextDouble() { return Random48::shared().nextDouble(); }
}  // namespace random

}  // namespace kite

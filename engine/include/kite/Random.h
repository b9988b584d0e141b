// Random: the one process-wide pseudo-random generator, a 48-bit linear
// congruential generator bit-exact with the C library's srand48, lrand48,
// mrand48 and drand48 (x' = 0x5DEECE66D x + 0xB mod 2^48), so a seeded run
// draws the same numbers on every machine. Game code draws only from the
// shared one (through kite::random), which keeps runs reproducible.
// It is not thread safe and not suitable for anything secret.
#pragma once

#include <cstdint>

namespace kite {

class Random48 {
 public:
  // Unseeded, the state is 0, as in the C library before any srand48 call.
  Random48() = default;
  explicit Random48(long seedValue) { seed(seedValue); }

  static Random48& shared();

  // Like srand48: only the low 32 bits of the seed count; the state becomes
  // (seed << 16) | 0x330E.
  void seed(long seedValue);
  // Like lrand48: uniform in [0, 2^31).
  long next31();
  // Like mrand48: uniform in [-2^31, 2^31).
  long nextSigned32();
  // Like drand48: uniform in [0, 1), the 48 state bits as the mantissa.
  double nextDouble();

  // The raw 48-bit state, to save and restore a generator.
  uint64_t state() const { return state_; }
  void setState(uint64_t state) { state_ = state & kMask; }

 private:
  static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr uint64_t kIncrement = 0xB;
  static constexpr uint64_t kMask = (1ULL << 48) - 1;

  uint64_t step() {
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    return state_;
  }

  uint64_t state_ = 0;
};

// The shared generator.
namespace random {
void seed(long seedValue);
long next31();
long nextSigned32();
double nextDouble();
}  // namespace random

}  // namespace kite

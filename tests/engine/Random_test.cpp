// The shared 48-bit generator draws exactly what the C library draws.
#include "kite/Random.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>

namespace kite {
namespace {

// Compares Random48 with the C library's own 48-bit generator, draw by draw. Both sides get the
// same seed and are then called in the same order, because each draw moves the state on and one
// extra call would shift all later results. Doubles are compared through their copied bits, so
// even a difference in the last bit counts. The random:: functions draw from one shared generator,
// whose state can be saved and restored.
uint64_t bitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Many seeds sit at the edges of 32 and 64 bits. Since only the low 32 bits count, 0x100000000
// must draw like 0, and 0xFFFFFFFF like -1.
const long kSeeds[] = {0,
                       1,
                       -1,
                       42,
                       12345,
                       0x7FFFFFFF,
                       -0x80000000L,
                       0xFFFFFFFFL,
                       0x100000000L,
                       0x123456789ABCDEFL,
                       -123456789012L,
                       LONG_MIN,
                       LONG_MAX,
                       20240301};

TEST(RandomTest, MatchesTheCLibraryForManySeedsAndDraws) {
  for (const long seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ::srand48(seed);
    Random48 ours(seed);
    for (int draw = 0; draw < 3000; ++draw) {
      // Interleaved, since all three advance the same state.
      ASSERT_EQ(::lrand48(), ours.next31()) << "draw " << draw;
      ASSERT_EQ(::mrand48(), ours.nextSigned32()) << "draw " << draw;
      ASSERT_EQ(bitsOf(::drand48()), bitsOf(ours.nextDouble())) << "draw " << draw;
    }
  }
}

TEST(RandomTest, SeedingKeepsTheLow32BitsAndTheFixedLowWord) {
  Random48 r;
  r.seed(0x1234567890ABCDEFL);
  // The seed's low 32 bits go above a fixed 16-bit word, giving 0x90ABCDEF330E; the upper half of
  // the seed is dropped.
  EXPECT_EQ((0x90ABCDEFULL << 16) | 0x330E, r.state());
  r.seed(-1);
  EXPECT_EQ((0xFFFFFFFFULL << 16) | 0x330E, r.state());
}

TEST(RandomTest, AnUnseededGeneratorStartsFromZeroLikeTheCLibrary) {
  // nrand48 works on the caller's three 16-bit words, so it can start from an all-zero state,
  // without the fixed low word that seeding puts in.
  unsigned short cState[3] = {0, 0, 0};
  Random48 ours;
  for (int draw = 0; draw < 1000; ++draw) ASSERT_EQ(::nrand48(cState), ours.next31());
}

TEST(RandomTest, TheSharedGeneratorIsTheOneTheFreeFunctionsDraw) {
  random::seed(99);
  Random48 expected(99);
  EXPECT_EQ(expected.next31(), random::next31());
  EXPECT_EQ(expected.nextSigned32(), random::nextSigned32());
  EXPECT_EQ(expected.nextDouble(), random::nextDouble());
  // Equal states after three mixed draws show that the free functions used this generator and
  // advanced it once per call.
  EXPECT_EQ(expected.state(), Random48::shared().state());

  // Saving and restoring the state replays the same draws.
  const uint64_t saved = Random48::shared().state();
  const double first = random::nextDouble();
  Random48::shared().setState(saved);
  EXPECT_EQ(first, random::nextDouble());
}

TEST(RandomTest, DrawsStayInTheirRanges) {
  Random48 r(7);
  for (int i = 0; i < 10000; ++i) {
    const long a = r.next31();
    // The bound is computed in long, because 1 << 31 does not fit a 32-bit int.
    ASSERT_TRUE(a >= 0 && a < (1L << 31));
    const long b = r.nextSigned32();
    ASSERT_TRUE(b >= INT32_MIN && b <= INT32_MAX);
    const double d = r.nextDouble();
    ASSERT_TRUE(d >= 0.0 && d < 1.0);
  }
}

}  // namespace
}  // namespace kite

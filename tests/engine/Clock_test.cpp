// The injectable clock: frame-driven time without drift, and local dates.
#include "kite/Clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>

#include <cmath>
#include <ctime>

#include "kite/Log.h"

namespace kite {
namespace {

// Checks the shared clock in its two modes: after a reset it follows the machine's time, and after
// setStartInstant it moves by the steps given to advance. A test sets the start instant first,
// then advances or changes the offset, then reads the result through now, nowMillis or localTime.
// The clock is one object for the whole process, so the fixture resets it on both sides of a test
// to keep a start instant or offset from leaking into the next.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { clock.reset(); }
  void TearDown() override { clock.reset(); }
  Clock& clock = Clock::shared();
};

TEST_F(ClockTest, SystemModeReadsTheMachineClockAndIgnoresFrames) {
  EXPECT_FALSE(clock.isFrameDriven());
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // Dropping the microseconds puts the lower bound up to a second early, so the later reading
  // cannot fall below it.
  const int64_t before = static_cast<int64_t>(tv.tv_sec) * 1000;
  // If this hour were counted, the reading would land far past the 60-second upper bound.
  clock.advance(3600);
  const int64_t ms = clock.nowMillis();
  EXPECT_GE(ms, before);
  EXPECT_LT(ms, before + 60 * 1000);
}

TEST_F(ClockTest, SixtyFramesOfASixtiethAreExactlyOneSecond) {
  clock.setStartInstant(int64_t{1700000000}, 250000);
  EXPECT_TRUE(clock.isFrameDriven());
  // A step is 16666.67 microseconds. Rounded to 16667 each time, 60 of them would give 1000020,
  // and the microseconds would read 250020.
  for (int i = 0; i < 60; ++i) clock.advance(1.0 / 60);
  EXPECT_EQ(1700000001, clock.now().seconds);
  EXPECT_EQ(250000, clock.now().microseconds);
  // An hour of frames: still exact (summing rounded steps would be 72 ms off).
  for (int i = 0; i < 60 * 60 * 60 - 60; ++i) clock.advance(1.0 / 60);
  // The 60 frames above plus 215940 here make 216000, which is 3600 seconds.
  EXPECT_EQ(1700003600, clock.now().seconds);
  EXPECT_EQ(250000, clock.now().microseconds);
  EXPECT_EQ(int64_t{1700003600250}, clock.nowMillis());
}

TEST_F(ClockTest, StartInstantsInSecondsOrParts) {
  // Microseconds stay within 0 to 999999, so a negative start is floored: -1.25 becomes -2 seconds
  // plus 750000. Fractions of a microsecond are rounded to the nearest.
  const struct {
    double start;
    int64_t seconds, micros;
  } cases[] = {{1700000000.5, 1700000000, 500000},
               {0, 0, 0},
               {-1.25, -2, 750000},
               {1.0000004, 1, 0},
               {1.0000006, 1, 1}};
  for (const auto& c : cases) {
    clock.setStartInstant(c.start);
    EXPECT_EQ(c.seconds, clock.now().seconds) << c.start;
    EXPECT_EQ(c.micros, clock.now().microseconds) << c.start;
  }
  clock.setStartInstant(int64_t{-5}, 999999);
  EXPECT_EQ(-5, clock.now().seconds);
  // -5 seconds plus 999999 microseconds is -4000.001 ms, which floors to -4001; truncation would
  // give -4000.
  EXPECT_EQ(-4001, clock.nowMillis());
}

TEST_F(ClockTest, BadStepsAreLoggedAndIgnored) {
  clock.setStartInstant(100.0);
  LogCapture capture;
  clock.advance(-1);
  // NaN compares false with everything, so a plain test for a negative step would let it through.
  clock.advance(std::nan(""));
  EXPECT_EQ(100, clock.now().seconds);
  EXPECT_EQ(2u, capture.lines().size());
}

TEST_F(ClockTest, LocalTimeUsesTheSetOffset) {
  // 1700000000 is Tuesday 2023-11-14 22:13:20 UTC.
  const struct {
    long offset;
    int year, month, day, hour, minute, weekday, yearday;
  } cases[] = {{0, 2023, 11, 14, 22, 13, 2, 317},
               {9 * 3600, 2023, 11, 15, 7, 13, 3, 318},
               {-5 * 3600, 2023, 11, 14, 17, 13, 2, 317},
               {5 * 3600 + 1800, 2023, 11, 15, 3, 43, 3, 318}};
  clock.setStartInstant(int64_t{1700000000}, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // The offset changes while the instant stays put. Nine hours added to 22:13:20 pass midnight,
    // so day, weekday and day of the year move together; tm_yday counts from 0.
    clock.setUtcOffset(c.offset);
    const std::tm t = clock.localTime();
    EXPECT_EQ(c.year, t.tm_year + 1900);
    EXPECT_EQ(c.month, t.tm_mon + 1);
    EXPECT_EQ(c.day, t.tm_mday);
    EXPECT_EQ(c.hour, t.tm_hour);
    EXPECT_EQ(c.minute, t.tm_min);
    EXPECT_EQ(20, t.tm_sec);
    EXPECT_EQ(c.weekday, t.tm_wday);
    EXPECT_EQ(c.yearday, t.tm_yday);
    EXPECT_EQ(c.offset, t.tm_gmtoff);
    EXPECT_EQ(c.offset, clock.utcOffset());
  }
  // The date moves with the frames.
  clock.setUtcOffset(0);
  // Two hours of frames take 22:13:20 to 00:13:20 on the 15th.
  for (int i = 0; i < 2 * 3600 * 60; ++i) clock.advance(1.0 / 60);
  EXPECT_EQ(15, clock.localTime().tm_mday);
  EXPECT_EQ(0, clock.localTime().tm_hour);
}

// Without a set offset, frame-driven mode takes the machine's offset at the
// start instant once, so a zone change later does not move the date.
TEST_F(ClockTest, DefaultOffsetIsTheMachinesAtTheStartInstant) {
  const char* saved = ::getenv("TZ");
  // Copied because the setenv calls below may invalidate the pointer from getenv.
  const std::string savedTz = saved ? saved : "";
  ::setenv("TZ", "KST-9", 1);
  ::tzset();
  // The zone in force here is KST-9, which in POSIX notation is nine hours east of UTC.
  clock.setStartInstant(int64_t{1700000000}, 0);
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(9 * 3600, clock.utcOffset());
  EXPECT_EQ(7, clock.localTime().tm_hour);
  if (saved)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace kite

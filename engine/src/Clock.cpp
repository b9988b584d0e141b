/*
 * Keeps time as microseconds since the epoch, read either from the system clock or from a start
 * instant plus the steps given to advance. Setting a start instant enters the second mode and
 * useSystemClock leaves it. Seconds, milliseconds, calendar fields and the UTC offset all derive
 * from that one count, with the mode and its state guarded by a single mutex.
 */
#include "kite/Clock.h"

#include <sys/time.h>

#include <cmath>

#include "kite/Log.h"

namespace kite {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Rounds toward negative infinity where C++ division truncates, so times before 1970 split
// correctly: -1500000 microseconds become -2 s, and now() adds a rest of 500000.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long machineOffsetAt(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

Clock& Clock::shared() {
  // Allocated and not deleted, so it stays usable while other statics are destroyed at exit.
  static Clock* instance = new Clock();
  return *instance;
}

void Clock::setStartInstant(double secondsSinceEpoch) {
  if (!std::isfinite(secondsSinceEpoch)) {
    log("clock: start instant %g is not finite", secondsSinceEpoch);
    return;
  }
  const int64_t micros = std::llround(secondsSinceEpoch * 1e6);
  setStartInstant(floorDiv(micros, kMicrosPerSecond),
                  micros - floorDiv(micros, kMicrosPerSecond) * kMicrosPerSecond);
}

void Clock::setStartInstant(int64_t seconds, int64_t microseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  frameDriven_ = true;
  startMicros_ = seconds * kMicrosPerSecond + microseconds;
  elapsed_ = 0;
  // Sampled once, so a daylight saving change in the machine's zone does not make local time jump
  // during a frame-driven run.
  startOffset_ = machineOffsetAt(floorDiv(startMicros_, kMicrosPerSecond));
}

void Clock::useSystemClock() {
  std::lock_guard<std::mutex> lock(mutex_);
  frameDriven_ = false;
  elapsed_ = 0;
}

bool Clock::isFrameDriven() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frameDriven_;
}

void Clock::advance(double dt) {
  if (!std::isfinite(dt) || dt < 0) {
    log("clock: ignoring a step of %g s", dt);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The sum is rounded only when read; rounding each 1/60 s step to 16667 microseconds would gain
  // 20 of them every 60 steps.
  if (frameDriven_) elapsed_ += dt;
}

// The caller holds mutex_, which is not recursive: calling nowMicros from a locked method would
// deadlock.
int64_t Clock::nowMicrosLocked() const {
  if (frameDriven_) return startMicros_ + std::llround(elapsed_ * 1e6);
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * kMicrosPerSecond + tv.tv_usec;
}

int64_t Clock::nowMicros() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nowMicrosLocked();
}

TimeValue Clock::now() const {
  const int64_t micros = nowMicros();
  TimeValue tv;
  tv.seconds = floorDiv(micros, kMicrosPerSecond);
  tv.microseconds = micros - tv.seconds * kMicrosPerSecond;
  return tv;
}

int64_t Clock::nowMillis() const { return floorDiv(nowMicros(), 1000); }

long Clock::offsetLocked(int64_t atSeconds) const {
  if (offsetSet_) return offset_;
  return frameDriven_ ? startOffset_ : machineOffsetAt(atSeconds);
}

std::tm Clock::localTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::time_t t = static_cast<std::time_t>(floorDiv(nowMicrosLocked(), kMicrosPerSecond));
  std::tm out{};
  if (!offsetSet_ && !frameDriven_) {
    localtime_r(&t, &out);
    return out;
  }
  const long offset = offsetLocked(t);
  // Splitting the shifted instant as UTC keeps the machine's zone out: 23:30 UTC with offset 3600
  // reads 00:30 the next day.
  const std::time_t shifted = t + offset;
  gmtime_r(&shifted, &out);
  out.tm_isdst = 0;
  out.tm_gmtoff = offset;
  return out;
}

void Clock::setUtcOffset(long seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  offsetSet_ = true;
  offset_ = seconds;
}

long Clock::utcOffset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return offsetLocked(floorDiv(nowMicrosLocked(), kMicrosPerSecond));
}

// Unlike useSystemClock, this also drops an offset given to setUtcOffset.
void Clock::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  frameDriven_ = false;
  startMicros_ = 0;
  elapsed_ = 0;
  offsetSet_ = false;
  offset_ = 0;
  startOffset_ = 0;
}

}  // namespace kite

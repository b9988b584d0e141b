// Clock: the wall clock and local date as the games see them. By default it
// reads the machine's clock ("system" mode). setStartInstant() switches it
// to frame-driven mode: time starts at the given instant and moves only
// when the frame loop calls advance(dt), so tests and scripted runs see the
// same dates every time. Time is kept as whole microseconds derived from
// the double sum of all dt since the start (rounded once, not per step), so
// 60 steps of 1/60 s are exactly one second.
// It does not time frames or schedule anything.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

namespace kite {

// Like struct timeval: microseconds is in [0, 1000000).
struct TimeValue {
  int64_t seconds = 0;
  int64_t microseconds = 0;
};

class Clock {
 public:
  static Clock& shared();

  // Frame-driven mode starting at the instant (seconds since the epoch).
  void setStartInstant(double secondsSinceEpoch);
  void setStartInstant(int64_t seconds, int64_t microseconds);
  // Back to reading the machine's clock.
  void useSystemClock();
  bool isFrameDriven() const;

  // Called by the frame loop once a frame; ignored in system mode.
  // A negative or non-finite dt is logged and ignored.
  void advance(double dt);

  TimeValue now() const;
  int64_t nowMicros() const;
  int64_t nowMillis() const;

  // The broken-down local time of now(). With an offset set, it is UTC
  // shifted by the offset (tm_isdst 0, tm_gmtoff the offset). Without one,
  // frame-driven mode uses the machine's offset at the start instant,
  // computed once; system mode asks the machine's time zone.
  std::tm localTime() const;
  void setUtcOffset(long seconds);
  // The offset in use (for system mode without a set offset: the current one).
  long utcOffset() const;

  // System mode, no offset set.
  void reset();

 private:
  Clock() = default;
  int64_t nowMicrosLocked() const;
  long offsetLocked(int64_t atSeconds) const;

  mutable std::mutex mutex_;
  bool frameDriven_ = false;
  int64_t startMicros_ = 0;
  double elapsed_ = 0;  // seconds since the start, as the sum of dt
  bool offsetSet_ = false;
  long offset_ = 0;
  long startOffset_ = 0;  // the machine's offset at the start instant
};

}  // namespace kite

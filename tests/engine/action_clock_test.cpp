// The action and timer clock: frame times are summed in double precision
// from the frame loop down, so long runs land on the frames the exact sums
// give, and repeating timers keep to the grid of their interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "action_fixture.h"

namespace action_test {
namespace {

class ActionClock : public ActionFixture {};

struct Deadline {
  const char* name;
  float seconds;
  uint64_t frames;  // of 1/60 s, until it is due
};

// 1/60 s in single precision is 1/60 + 8.7e-10: summed over 1200 frames it
// passes 20.000001 s and would end the second case a frame early.
const std::vector<Deadline>& deadlines() {
  static const std::vector<Deadline> list = {
      {"20 s", 20.0f, 1200},
      {"2 us past frame 1200", 20.000002f, 1201},
  };
  return list;
}

TEST_F(ActionClock, LongActionCompletesInTheFrameItsDurationIsReached) {
  for (const Deadline& d : deadlines()) {
    SCOPED_TRACE(d.name);
    kite::Node* node = addNode();
    Probe::Record& rec = newRecord();
    node->runAction(Probe::create(d.seconds, &rec));
    tick(static_cast<int>(d.frames) - 1);
    EXPECT_EQ(countOf(rec.events, "stop"), 0) << "completed early";
    EXPECT_LT(rec.updates.back(), 1.0f);
    tick();
    EXPECT_EQ(countOf(rec.events, "stop"), 1) << "not completed in its frame";
    EXPECT_EQ(rec.updates.back(), 1.0f);
    node->removeFromParentAndCleanup(true);
  }
}

TEST_F(ActionClock, OneShotTimerFiresInTheFrameItsDelayIsReached) {
  for (const Deadline& d : deadlines()) {
    SCOPED_TRACE(d.name);
    kite::Node* node = addNode();
    uint64_t firedIn = 0;
    node->scheduleOnce([&](float) { firedIn = frame(); }, d.seconds, "once");
    const uint64_t start = frame();
    tick(static_cast<int>(d.frames) + 5);
    EXPECT_EQ(firedIn, start + d.frames);
    node->removeFromParentAndCleanup(true);
  }
}

// Fire k of a timer of `ms` milliseconds is due at k * ms / 1000 s: the
// first frame of 1/60 s that reaches it is ceil(k * ms * 60 / 1000).
std::vector<uint64_t> gridFrames(uint64_t ms, uint64_t frames) {
  std::vector<uint64_t> out;
  for (uint64_t k = 1;; ++k) {
    const uint64_t f = (k * ms * 60 + 999) / 1000;
    if (f > frames) return out;
    out.push_back(f);
  }
}

TEST_F(ActionClock, RepeatingTimersKeepToTheGridOfTheirInterval) {
  // In single precision these intervals are a little longer than their
  // decimal: counted at that length, 0.15, 0.27 and 0.3 s would fall a frame
  // behind from about 25 s on, and 1.014 s (further above its decimal than
  // 1/60 s in single precision is above 1/60) after 200 fires even on summed
  // single-precision frame times.
  const std::vector<uint64_t> intervalsMs = {150, 270, 300, 1014};
  const uint64_t frames = 4 * 60 * 60;
  kite::Node* node = addNode();
  std::vector<std::vector<uint64_t>> fired(intervalsMs.size());
  const uint64_t start = frame();
  for (size_t i = 0; i < intervalsMs.size(); ++i) {
    node->schedule([&fired, i, start](float) { fired[i].push_back(frame() - start); },
                   static_cast<float>(intervalsMs[i]) / 1000.f, "every" + std::to_string(i));
  }
  tick(static_cast<int>(frames));
  for (size_t i = 0; i < intervalsMs.size(); ++i) {
    SCOPED_TRACE(std::to_string(intervalsMs[i]) + " ms");
    const std::vector<uint64_t> expected = gridFrames(intervalsMs[i], frames);
    EXPECT_EQ(fired[i].size(), expected.size());
    const size_t n = std::min(fired[i].size(), expected.size());
    size_t firstWrong = n;
    for (size_t k = 0; k < n && firstWrong == n; ++k)
      if (fired[i][k] != expected[k]) firstWrong = k;
    EXPECT_EQ(firstWrong, n) << "fire " << firstWrong + 1 << " in frame " << fired[i][firstWrong]
                             << ", due in " << expected[firstWrong];
  }
}

}  // namespace
}  // namespace action_test

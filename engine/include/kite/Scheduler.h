// Scheduler: per-frame steps and interval/one-shot timers bound to nodes.
// Entries run in the order they were scheduled; a target that is paused or
// not running is skipped; an entry scheduled, or a target entered, during
// frame N first runs in frame N+1. Timers count the frame time in double
// precision and keep their remainder, so they do not drift; an interval or
// delay given in single precision counts as the decimal it stands for (0.3f
// as 0.3 s). Removed entries are dropped after the next phase (the lists are
// scanned only when something died). Nodes are
// not retained here: a node's cleanup and destructor remove its entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class Node;

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = ~0u;

  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);

  // Replaces an existing timer with the same target and key.
  void schedule(Node* target, const std::string& key, Callback callback, double interval,
                unsigned repeat, double delay);
  void unschedule(Node* target, const std::string& key);
  bool isScheduled(const Node* target, const std::string& key) const;
  void unscheduleAllForTarget(Node* target);

  // Frame phases (d) and (e). Nodes step with a float dt; timers count the
  // frame time in double precision.
  void runSteps(float dt, uint64_t frame);
  void runTimers(double dt, uint64_t frame);

  size_t stepCount() const;
  size_t timerCount() const;
  void clear();

 private:
  struct StepEntry {
    Node* target;
    uint64_t addedFrame;
    bool dead;
  };
  struct TimerEntry {
    Node* target;
    std::string key;
    Callback callback;
    double interval;
    double firstDelay;  // time before the first fire
    double elapsed;
    unsigned repeatsLeft;  // fires after the first; kRepeatForever never ends
    bool fired;
    uint64_t addedFrame;
    bool dead;
  };
  static bool eligible(const Node* target, uint64_t addedFrame, uint64_t frame);
  void markDead(StepEntry& e);
  void markDead(TimerEntry& e);
  void compact();

  std::vector<StepEntry> steps_;
  std::unordered_map<const Node*, size_t> stepIndex_;
  std::vector<TimerEntry> timers_;
  int iterating_ = 0;
  bool needsCompact_ = false;  // an entry died since the last compact
};

}  // namespace kite

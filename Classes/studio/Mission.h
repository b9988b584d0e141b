// Mission: a goal on one stored counter, tested each time that counter is
// set; its completion is kept for good under the counter "mission:<name>"
// and announced by the custom event "missionCompleted". A plain record.
#pragma once

#include <string>

struct Mission {
  std::string name;         // the counter key watched
  std::string description;  // not shown anywhere
  int target = 0;
  bool byEqual = false;  // complete when the new value equals target
  bool byMore = false;   // without byEqual: above target (true) or below it (false)

  Mission() = default;
  Mission(std::string missionName, std::string text, int count, bool equal, bool more)
      : name(std::move(missionName)),
        description(std::move(text)),
        target(count),
        byEqual(equal),
        byMore(more) {}

  // Whether `value`, newly stored under the counter, completes the mission.
  bool isCompletedBy(int value) const {
    if (byEqual) return value == target;
    return byMore ? value > target : value < target;
  }
};

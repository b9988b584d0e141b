// ActionManager: runs every started action once per frame, in the order the
// actions were started. An action started during frame N first steps in
// frame N+1 (and not before its target has entered). Completed or stopped
// actions leave the count at once and are dropped after the phase. The
// entries are kept by value in one list in start order, so a frame's walk
// reads them from contiguous memory; each target's running actions refer to
// their entries by serial number, which compaction does not change.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kite/Object.h"

namespace kite {

class Action;
class Node;

class ActionManager {
 public:
  ~ActionManager();
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t numberOfRunningActions(const Node* target) const;
  size_t totalActions() const;

  // Frame phase (c).
  void update(double dt, uint64_t frame);
  void clear();

 private:
  struct Entry {
    RefPtr<Action> action;
    Node* target;
    uint64_t serial;  // rises in start order
    uint64_t addedFrame;
    bool dead;
  };
  struct Running {
    uint64_t serial;
    Action* action;  // held by its entry
  };
  size_t indexOf(uint64_t serial) const;
  void kill(size_t index);
  void compact();

  std::vector<Entry> entries_;
  std::unordered_map<const Node*, std::vector<Running>> byTarget_;
  uint64_t nextSerial_ = 0;
  int iterating_ = 0;
  bool needsCompact_ = false;
};

}  // namespace kite

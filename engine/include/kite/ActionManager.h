// ActionManager: runs every started action once per frame, in the order the
// actions were started. An action started during frame N first steps in
// frame N+1 (and not before its target has entered). Completed or stopped
// actions leave the count at once and are dropped after the phase.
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
    uint64_t addedFrame;
    bool dead;
  };
  void kill(Entry* e);
  void compact();

  std::vector<Entry*> ordered_;
  std::unordered_map<const Node*, std::vector<Entry*>> byTarget_;
  int iterating_ = 0;
  bool needsCompact_ = false;
};

}  // namespace kite

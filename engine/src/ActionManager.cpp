#include "kite/ActionManager.h"

#include <algorithm>

#include "kite/Action.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

ActionManager::~ActionManager() { clear(); }

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  const uint64_t serial = nextSerial_++;
  entries_.push_back({RefPtr<Action>(action), target, serial, currentFrame(), false});
  byTarget_[target].push_back({serial, action});
  action->startWithTarget(target);
}

size_t ActionManager::indexOf(uint64_t serial) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), serial,
                             [](const Entry& e, uint64_t s) { return e.serial < s; });
  return static_cast<size_t>(it - entries_.begin());
}

void ActionManager::kill(size_t index) {
  Entry& e = entries_[index];
  if (e.dead) return;
  e.dead = true;
  needsCompact_ = true;
  auto it = byTarget_.find(e.target);
  if (it != byTarget_.end()) {
    auto& list = it->second;
    const uint64_t serial = e.serial;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [serial](const Running& r) { return r.serial == serial; }),
               list.end());
    if (list.empty()) byTarget_.erase(it);
  }
  // Keep the action alive through its stop hook even if the hook drops the
  // last outside reference; the hook may start actions and move the entries.
  RefPtr<Action> keep = e.action;
  keep->stop();
}

void ActionManager::removeAction(Action* action) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].dead && entries_[i].action.get() == action) {
      kill(i);
      return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (const Running& r : it->second)
    if (r.action->getTag() == tag) {
      kill(indexOf(r.serial));
      return;
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  // Stop hooks may start or stop other actions: work on a copy. Entries keep
  // their place until the next compact, which runs only after a frame's walk.
  std::vector<Running> list = it->second;
  for (const Running& r : list)
    if (r.action->getTag() == tag) kill(indexOf(r.serial));
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  std::vector<Running> list = it->second;
  for (const Running& r : list) kill(indexOf(r.serial));
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return nullptr;
  for (const Running& r : it->second)
    if (r.action->getTag() == tag) return r.action;
  return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? 0 : it->second.size();
}

size_t ActionManager::totalActions() const {
  size_t n = 0;
  for (const auto& kv : byTarget_) n += kv.second.size();
  return n;
}

void ActionManager::update(double dt, uint64_t frame) {
  ++iterating_;
  // Actions started during this walk have addedFrame == frame and wait. A
  // step may append entries, so each is reached by index, never held.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.dead || e.addedFrame >= frame) continue;
    Node* target = e.target;
    if (!target->isActive() || target->enteredFrame() >= frame) continue;
    RefPtr<Node> keepTarget(target);
    RefPtr<Action> keepAction(e.action);
    keepAction->step(dt);
    if (!entries_[i].dead && keepAction->isDone()) kill(i);
  }
  --iterating_;
  if (!iterating_) compact();
}

void ActionManager::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Dropped actions are released only once the list is whole again: their
  // destructors may release nodes that stop actions of their own.
  std::vector<RefPtr<Action>> dropped;
  size_t out = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].dead) {
      dropped.push_back(std::move(entries_[i].action));
      continue;
    }
    if (out != i) entries_[out] = std::move(entries_[i]);
    ++out;
  }
  entries_.resize(out);
}

void ActionManager::clear() {
  std::vector<Entry> all;
  all.swap(entries_);
  byTarget_.clear();
  needsCompact_ = false;
}

}  // namespace kite

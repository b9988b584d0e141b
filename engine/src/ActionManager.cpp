#include "kite/ActionManager.h"

#include <algorithm>

#include "kite/Action.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

ActionManager::~ActionManager() { clear(); }

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  auto* e = new Entry{RefPtr<Action>(action), target, currentFrame(), false};
  ordered_.push_back(e);
  byTarget_[target].push_back(e);
  action->startWithTarget(target);
}

void ActionManager::kill(Entry* e) {
  if (e->dead) return;
  e->dead = true;
  needsCompact_ = true;
  auto it = byTarget_.find(e->target);
  if (it != byTarget_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
    if (list.empty()) byTarget_.erase(it);
  }
  // Keep the action alive through its stop hook even if the hook drops the
  // last outside reference.
  RefPtr<Action> keep = e->action;
  keep->stop();
}

void ActionManager::removeAction(Action* action) {
  for (Entry* e : ordered_)
    if (!e->dead && e->action.get() == action) {
      kill(e);
      return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (Entry* e : it->second)
    if (e->action->getTag() == tag) {
      kill(e);
      return;
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  std::vector<Entry*> list = it->second;
  for (Entry* e : list)
    if (e->action->getTag() == tag) kill(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  // Stop hooks may start or stop other actions: work on a copy.
  std::vector<Entry*> list = it->second;
  for (Entry* e : list) kill(e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return nullptr;
  for (Entry* e : it->second)
    if (e->action->getTag() == tag) return e->action.get();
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
  // Actions started during this walk have addedFrame == frame and wait.
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Entry* e = ordered_[i];
    if (e->dead || e->addedFrame >= frame) continue;
    Node* target = e->target;
    if (!target->isActive() || target->enteredFrame() >= frame) continue;
    RefPtr<Node> keepTarget(target);
    RefPtr<Action> keepAction(e->action);
    keepAction->step(dt);
    if (!e->dead && keepAction->isDone()) kill(e);
  }
  --iterating_;
  if (!iterating_) compact();
}

void ActionManager::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  size_t out = 0;
  for (Entry* e : ordered_) {
    if (e->dead)
      delete e;
    else
      ordered_[out++] = e;
  }
  ordered_.resize(out);
}

void ActionManager::clear() {
  std::vector<Entry*> all;
  all.swap(ordered_);
  byTarget_.clear();
  for (Entry* e : all) delete e;
}

}  // namespace kite

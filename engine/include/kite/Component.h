// Component: behaviour attached to a node (Node::addComponent) instead of
// written into a node subclass. It is told when it is added to and removed
// from its owner, when the owner enters and exits the running scene, and
// gets a per-frame step while its owner is active (phase (d), after the
// owner's own update). A component belongs to one node at a time; its name
// finds it on the owner. It does not receive touches itself: a component
// that wants them registers a listener on its owner in onEnter.
#pragma once

#include <string>

#include "kite/Object.h"

namespace kite {

class Node;

class Component : public Object {
 public:
  Component() = default;
  static Component* create();
  virtual bool init() { return true; }

  const std::string& getName() const { return name_; }
  // Set it before adding the component; the owner looks components up by it.
  void setName(const std::string& name) { name_ = name; }
  // Null while not added.
  Node* getOwner() const { return owner_; }
  // A disabled component gets no steps; its other hooks still run.
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

  // After it joined its owner (the owner is set); when the owner is running,
  // onEnter follows at once.
  virtual void onAdd() {}
  // Before it leaves its owner (still set); a running owner's component gets
  // onExit first. A node being destroyed lets its components go without it.
  virtual void onRemove() {}
  virtual void onEnter() {}
  virtual void onExit() {}
  virtual void update(float dt) { (void)dt; }

 private:
  friend class Node;
  std::string name_;
  Node* owner_ = nullptr;
  bool enabled_ = true;
};

}  // namespace kite

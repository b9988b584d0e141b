// Instant actions: each does its whole work in one step (update(1)) and is
// done. Inside a sequence, instant actions reached in one frame run in
// order in that frame. They do not animate anything over time.
#pragma once

#include <functional>

#include "kite/Action.h"
#include "kite/Geometry.h"

namespace kite {

// Calls a function object. Inside a sequence it never fires once the
// sequence has been stopped.
class CallFunc : public ActionInstant {
 public:
  CallFunc() = default;
  static CallFunc* create(std::function<void()> func);
  bool initWithFunction(std::function<void()> func);
  void update(float t) override;
  CallFunc* clone() const override;
  CallFunc* reverse() const override;

 private:
  std::function<void()> func_;
};

// Calls a function object with the action's target.
class CallFuncN : public ActionInstant {
 public:
  CallFuncN() = default;
  static CallFuncN* create(std::function<void(Node*)> func);
  bool initWithFunction(std::function<void(Node*)> func);
  void update(float t) override;
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;

 private:
  std::function<void(Node*)> func_;
};

class Show : public ActionInstant {
 public:
  Show() = default;
  static Show* create();
  void update(float t) override;
  Show* clone() const override;
  ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
 public:
  Hide() = default;
  static Hide* create();
  void update(float t) override;
  Hide* clone() const override;
  ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
 public:
  ToggleVisibility() = default;
  static ToggleVisibility* create();
  void update(float t) override;
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
};

// Removes the target from its parent with cleanup (its actions, timers and
// listeners stop). The node stays alive until the action step returns.
class RemoveSelf : public ActionInstant {
 public:
  RemoveSelf() = default;
  static RemoveSelf* create();
  void update(float t) override;
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
};

// Sets the target's position.
class Place : public ActionInstant {
 public:
  Place() = default;
  static Place* create(const Vec2& position);
  bool initWithPosition(const Vec2& position);
  void update(float t) override;
  Place* clone() const override;
  Place* reverse() const override;

 private:
  Vec2 position_;
};

}  // namespace kite

// Control: the base of the UI controls. It keeps the enabled, selected and
// highlighted flags and the state they make, the target-action table of
// control events, and a swallowing one-touch listener bound to itself while
// it runs (added on enter, removed on exit), whose calls it hands to the
// virtual onTouchBegan..onTouchCancelled. It draws nothing and claims no
// touch itself; subclasses decide.
//
// Targets are not retained: a target is usually an ancestor of the control,
// and retaining it would make a cycle. A handler added with a target that
// dies first must be removed by that target. Handlers of one event run in
// the order they were added; one removed during a dispatch is not called
// after that, one added during a dispatch is first called by the next. The
// control stays alive while its handlers run, even if one removes it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kite/EventDispatcher.h"
#include "kite/Node.h"

namespace kite {

class Control : public Node {
 public:
  // What the control shows. Disabled wins over highlighted, highlighted over
  // selected, so a press shows on a selected control too.
  enum class State { Normal, Highlighted, Disabled, Selected };

  // Bits; several combine with | wherever a set of events is taken.
  enum class EventType : unsigned {
    TouchDown = 1u << 0,       // a touch claimed by the control
    DragInside = 1u << 1,      // it moved, still inside
    DragOutside = 1u << 2,     // it moved, still outside
    DragEnter = 1u << 3,       // it moved from outside to inside
    DragExit = 1u << 4,        // it moved from inside to outside
    TouchUpInside = 1u << 5,   // it ended inside
    TouchUpOutside = 1u << 6,  // it ended outside
    TouchCancel = 1u << 7,     // the system took it away
    ValueChanged = 1u << 8,    // a value control changed its value
  };
  static constexpr int kEventTypeCount = 9;

  using Handler = std::function<void(Object* sender, EventType event)>;

  Control();
  ~Control() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;

  // --- state ---
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  virtual void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }
  State getState() const;

  // --- target-action ---
  // `handler` runs with the control as sender and the single event that
  // happened, for every event in `events`. `target` only identifies the
  // handler for removal; it may be null.
  void addTargetWithActionForControlEvents(Object* target, Handler handler, EventType events);
  // A member function of the target (of its class or a base).
  template <class T, class C>
  void addTargetWithActionForControlEvents(T* target, void (C::*action)(Object*, EventType),
                                           EventType events) {
    static_assert(std::is_base_of<C, T>::value, "the action must be a member of the target");
    static_assert(std::is_base_of<Object, T>::value, "a target is an Object");
    if (!target || !action) {
      logMissingTarget();
      return;
    }
    addInvocation(
        target, keyOf(action),
        [target, action](Object* sender, EventType e) { (target->*action)(sender, e); }, events);
  }
  template <class T, class C>
  void addTarget(T* target, void (C::*action)(Object*, EventType), EventType events) {
    addTargetWithActionForControlEvents(target, action, events);
  }
  // Removes every handler of `target` for `events` (a null target: every
  // handler for them).
  void removeTargetWithActionForControlEvents(Object* target, EventType events);
  // Removes only the handlers added with this member function.
  template <class T, class C>
  void removeTargetWithActionForControlEvents(T* target, void (C::*action)(Object*, EventType),
                                              EventType events) {
    const std::string key = keyOf(action);
    removeInvocations(target, &key, events);
  }
  // Handlers registered for one event (tests and tools read this).
  size_t getHandlerCount(EventType event) const;
  // Runs the handlers of each event in `events`, in bit order.
  virtual void sendActionsForControlEvents(EventType events);

  // --- touch helpers ---
  // Whether the touch lies inside the bounding box, in the parent's space;
  // never for a control whose transform or an ancestor's is singular.
  bool isTouchInside(const Touch* touch) const;
  // Whether every ancestor up to the root is visible.
  bool hasVisibleParents() const;
  // The control's own listener (swallowing; registered while running).
  TouchListener* getTouchListener() const { return listener_.get(); }

 protected:
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  // Called whenever the state changes; subclasses update what they show.
  virtual void needsLayout() {}

 private:
  struct Invocation {
    Object* target = nullptr;
    std::string key;  // the member function's bytes; empty for a function object
    Handler handler;
    bool removed = false;
  };
  using InvocationList = std::vector<std::shared_ptr<Invocation>>;

  void addInvocation(Object* target, std::string key, Handler handler, EventType events);
  void removeInvocations(Object* target, const std::string* key, EventType events);
  static void logMissingTarget();

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  std::array<InvocationList, kEventTypeCount> invocations_;
  RefPtr<TouchListener> listener_;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b) {
  return static_cast<Control::EventType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasEvent(Control::EventType set, Control::EventType event) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(event)) != 0;
}

}  // namespace kite

// EventDispatcher: one-touch-at-a-time touch listeners and custom events,
// both bound to nodes with scene-graph priority (the node drawn last is asked
// first). Listeners of paused or not-running nodes get nothing. A listener
// lives as long as its node (or until removed). Custom events are dispatched
// synchronously. It knows nothing of multi-touch gestures or keyboards.
//
// Priority: the running scene's tree is walked in draw order (children of
// negative depth, the node, the other children; by depth, then insertion) and
// listeners are asked in the reverse of it. Among several listeners on one
// node the one registered later is asked first. Node-less custom listeners
// come after every node-bound one, in registration order.
//
// The touch priority order is computed once and kept until a listener is
// added or removed or the tree changes (see Node::drawOrderVersion), so a
// touch costs the listeners it asks, not a walk of the scene.
//
// Dispatch safety: each dispatch works on a retained snapshot of the
// listeners, and retains the node around each call. A listener removed (or
// whose node is removed or destroyed) during a dispatch is not called after
// that; one added during a dispatch is first called by the next dispatch.
// The node is not retained by the dispatcher: its cleanup and destructor
// remove its listeners.
//
// Removing a listener, or a node's listeners, costs that node's listeners,
// not all of them: the dispatcher keeps each node's listeners, and a removed
// listener leaves a hole in its list that is squeezed out later, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/TouchHandler.h"

namespace kite {

class Node;
class Scene;

// Locations are in design units, y up.
class Touch {
 public:
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }

  // Used by the dispatcher.
  void setTouchInfo(int id, const Vec2& location, bool isStart);

 private:
  int id_ = 0;
  Vec2 location_, previous_, start_;
};

class Event {
 public:
  enum class Type { Touch, Custom };
  explicit Event(Type t) : type_(t) {}
  virtual ~Event() = default;
  Type getType() const { return type_; }
  // The node of the listener being called.
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* n) { currentTarget_ = n; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  Type type_;
  Node* currentTarget_ = nullptr;
  bool stopped_ = false;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(std::string name, void* data = nullptr)
      : Event(Type::Custom), name_(std::move(name)), data_(data) {}
  const std::string& getEventName() const { return name_; }
  void* getUserData() const { return data_; }

 private:
  std::string name_;
  void* data_;
};

class EventListener : public Object {
 public:
  Node* getNode() const { return node_; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

 protected:
  friend class EventDispatcher;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool registered_ = false;
  uint64_t order_ = 0;  // registration order, the tie-break among equals
  size_t slot_ = 0;     // index in the dispatcher's list of its kind
};

class TouchListener : public EventListener {
 public:
  static TouchListener* create();
  bool init() { return true; }

  // began answers whether the listener claims the touch (a listener without
  // began never claims); moved, ended and cancelled go to the claimants only,
  // in the order they claimed. Each may replace itself while it runs.
  TouchHandler<bool(Touch*, Event*)> onTouchBegan;
  TouchHandler<void(Touch*, Event*)> onTouchMoved;
  TouchHandler<void(Touch*, Event*)> onTouchEnded;
  TouchHandler<void(Touch*, Event*)> onTouchCancelled;

  // A swallowing listener keeps the touches it claims from lower listeners;
  // a claim that does not swallow lets lower listeners be asked as well.
  void setSwallowTouches(bool on) { swallow_ = on; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  friend class EventDispatcher;
  bool swallow_ = false;
};

class CustomListener : public EventListener {
 public:
  static CustomListener* create(const std::string& name, std::function<void(EventCustom*)> cb);
  bool init(const std::string& name, std::function<void(EventCustom*)> cb);
  const std::string& getEventName() const { return name_; }

 private:
  friend class EventDispatcher;
  std::string name_;
  std::function<void(EventCustom*)> callback_;
};

// Name of the custom event sent when the application returns to the
// foreground; system code observes it by this name.
inline constexpr const char* kEventComeToForeground = "event_come_to_foreground";

class EventDispatcher {
 public:
  ~EventDispatcher();
  // Binds the listener to the node (scene-graph priority). A listener can be
  // added once.
  void addTouchListener(TouchListener* listener, Node* node);
  CustomListener* addCustomListener(const std::string& name,
                                    std::function<void(EventCustom*)> callback, Node* node);
  void addCustomListener(CustomListener* listener, Node* node);
  void removeListener(EventListener* listener);
  void removeListenersForNode(Node* node, bool recursive = false);
  void removeCustomListeners(const std::string& name);
  void removeAll();

  void dispatchCustomEvent(const std::string& name, void* data = nullptr);

  // Touch input from the platform, in design units, y up.
  void touchBegan(int id, const Vec2& location);
  void touchMoved(int id, const Vec2& location);
  void touchEnded(int id, const Vec2& location);
  void touchCancelled(int id, const Vec2& location);
  // Cancels every claimed touch (transitions do this when they start): each
  // claimant gets cancelled even if its node is paused or has left the
  // scene, then the touches are forgotten.
  void cancelAllTouches();
  // While disabled, new touches are ignored (during transitions); touches
  // claimed before still get their moves and end.
  void setTouchInputEnabled(bool on) { touchInput_ = on; }
  bool isTouchInputEnabled() const { return touchInput_; }

  // Live (registered) listeners.
  size_t touchListenerCount() const;
  size_t customListenerCount() const;
  // Touches with at least one claimant, not yet ended or cancelled.
  size_t activeTouchCount() const { return active_.size(); }

 private:
  struct ActiveTouch;
  // A listener as it was when a dispatch began: a listener removed, or
  // removed and added again, since then no longer matches.
  template <class L>
  struct Entry {
    RefPtr<L> listener;
    uint64_t order;
    bool live() const { return listener->registered_ && listener->order_ == order; }
  };
  // Bound listeners sorted by scene-graph priority; those whose node is not
  // in the running scene's tree are dropped.
  template <class L>
  static std::vector<Entry<L>> inScenePriority(const std::vector<L*>& bound);
  // Registered listeners of one kind in registration order, each holding a
  // reference. A removed one leaves a hole (null), its reference released at
  // once; the holes are squeezed out, keeping the order, once they
  // outnumber the listeners (amortised constant per removal) and whenever
  // an order is built from the list.
  template <class L>
  class Slots {
   public:
    Slots() = default;
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    ~Slots() { releaseAll(); }
    void add(L* listener);
    // The listener must be in this list.
    void remove(L* listener);
    void compact();
    // Empties the list; the caller owns the references it held (and the
    // holes it had).
    std::vector<L*> takeAll();
    static void releaseEach(const std::vector<L*>& taken);
    void releaseAll();
    size_t size() const { return items_.size() - holes_; }
    // May hold nulls unless just compacted.
    const std::vector<L*>& raw() const { return items_; }

   private:
    std::vector<L*> items_;
    size_t holes_ = 0;
  };
  using TouchOrder = std::vector<Entry<TouchListener>>;
  // The cached order, rebuilt when stale; a dispatch keeps the one it got
  // (with its listeners) however the cache changes meanwhile.
  std::shared_ptr<const TouchOrder> touchListenersInPriority();
  // Drops the cache's hold on the listeners at once, so a removed listener
  // goes when nothing else holds it.
  void touchOrderChanged() { touchOrder_.reset(); }
  std::shared_ptr<ActiveTouch> findActive(int id) const;
  void forgetActive(const ActiveTouch* touch);
  void finishTouch(int id, const Vec2& location, bool cancelled);
  void addListener(EventListener* listener, Node* node);
  static void unregister(EventListener* listener);
  // Unregisters the listener and leaves a hole in its list; the caller has
  // dealt with the node's list and holds the listener.
  void detach(EventListener* listener);
  void dropFromNode(EventListener* listener);

  Slots<TouchListener> touchListeners_;
  Slots<CustomListener> customListeners_;
  // The listeners bound to each node, in registration order; those of a
  // node that has none are not kept.
  std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners_;
  std::vector<std::shared_ptr<ActiveTouch>> active_;
  std::shared_ptr<const TouchOrder> touchOrder_;
  uint64_t touchOrderVersion_ = 0;  // Node::drawOrderVersion() it was built at
  const Scene* touchOrderScene_ = nullptr;
  uint64_t nextOrder_ = 0;
  bool touchInput_ = true;
};

}  // namespace kite

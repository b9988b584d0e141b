#include "kite/EventDispatcher.h"

#include <algorithm>
#include <functional>

#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace kite {

// --- touch and listeners ---

void Touch::setTouchInfo(int id, const Vec2& location, bool isStart) {
  id_ = id;
  if (isStart) {
    start_ = previous_ = location;
  } else {
    previous_ = location_;
  }
  location_ = location;
}

TouchListener* TouchListener::create() { return kite::create<TouchListener>(); }

CustomListener* CustomListener::create(const std::string& name,
                                       std::function<void(EventCustom*)> cb) {
  return kite::create<CustomListener>(name, std::move(cb));
}

bool CustomListener::init(const std::string& name, std::function<void(EventCustom*)> cb) {
  if (!cb) {
    log("kite: custom listener for '%s' got no callback", name.c_str());
    return false;
  }
  name_ = name;
  callback_ = std::move(cb);
  return true;
}

// --- dispatcher ---

struct EventDispatcher::ActiveTouch {
  Touch touch;
  std::vector<Entry<TouchListener>> claimants;
  bool finished = false;  // ended, cancelled or forgotten
};

namespace {

// Asked only while registered, enabled and on a node that is running and not
// paused; visibility is the listener's own business.
bool callable(const EventListener* listener) {
  const Node* node = listener->getNode();
  return listener->isEnabled() && node && node->isActive();
}

template <class L>
bool callableEntry(const L& entry) {
  return entry.live() && callable(entry.listener.get());
}

// Listeners and their nodes lie scattered on the heap, and asking one is
// quick next to fetching them: start fetching the listener a few entries
// ahead, and its node once the listener has arrived. The order holds its
// listeners, so reading one ahead is safe; a stale node pointer is only
// prefetched, never read.
template <class Order>
void prefetchAhead(const Order& order, size_t i) {
  constexpr size_t kListenerAhead = 12;
  constexpr size_t kNodeAhead = 6;
  if (i + kListenerAhead < order.size())
    __builtin_prefetch(order[i + kListenerAhead].listener.get());
  if (i + kNodeAhead < order.size()) __builtin_prefetch(order[i + kNodeAhead].listener->getNode());
}

// Visits `node`'s subtree in draw order: children of negative depth, the
// node, then the other children. Stops early once `remaining` reaches zero.
template <class Visit>
void walkInDrawOrder(Node* node, size_t& remaining, const Visit& visit) {
  if (remaining == 0) return;
  if (node->getChildrenCount() == 0) {
    visit(node);
    return;
  }
  const std::vector<Node*> children = node->childrenInDrawOrder();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    walkInDrawOrder(children[i], remaining, visit);
  if (remaining == 0) return;
  visit(node);
  for (; i < children.size(); ++i) walkInDrawOrder(children[i], remaining, visit);
}

}  // namespace

EventDispatcher::~EventDispatcher() { removeAll(); }

// --- listener lists ---

template <class L>
void EventDispatcher::Slots<L>::add(L* listener) {
  listener->retain();
  listener->slot_ = items_.size();
  items_.push_back(listener);
}

template <class L>
void EventDispatcher::Slots<L>::remove(L* listener) {
  items_[listener->slot_] = nullptr;
  ++holes_;
  listener->release();
  if (holes_ * 2 > items_.size()) compact();
}

template <class L>
void EventDispatcher::Slots<L>::compact() {
  if (holes_ == 0) return;
  size_t kept = 0;
  for (L* l : items_) {
    if (!l) continue;
    l->slot_ = kept;
    items_[kept++] = l;
  }
  items_.resize(kept);
  holes_ = 0;
}

template <class L>
std::vector<L*> EventDispatcher::Slots<L>::takeAll() {
  std::vector<L*> taken;
  taken.swap(items_);
  holes_ = 0;
  return taken;
}

template <class L>
void EventDispatcher::Slots<L>::releaseAll() {
  releaseEach(takeAll());
}

template <class L>
void EventDispatcher::Slots<L>::releaseEach(const std::vector<L*>& taken) {
  for (L* l : taken)
    if (l) l->release();
}

// Runs no callback, so the raw pointers stay valid throughout.
template <class L>
std::vector<EventDispatcher::Entry<L>> EventDispatcher::inScenePriority(
    const std::vector<L*>& bound) {
  std::vector<Entry<L>> ordered;
  Scene* scene = SceneManager::shared().getRunningScene();
  if (!scene || bound.empty()) return ordered;
  // (node, registration rank), sorted so that the walk finds a node's
  // listeners as one run by binary search.
  using Key = std::pair<const Node*, size_t>;
  std::vector<Key> keys;
  keys.reserve(bound.size());
  for (size_t i = 0; i < bound.size(); ++i) keys.emplace_back(bound[i]->node_, i);
  const auto byNode = [](const Key& a, const Key& b) {
    if (a.first != b.first) return std::less<const Node*>()(a.first, b.first);
    return a.second < b.second;
  };
  std::sort(keys.begin(), keys.end(), byNode);
  ordered.reserve(bound.size());
  size_t remaining = bound.size();
  walkInDrawOrder(scene, remaining, [&](const Node* node) {
    auto it = std::lower_bound(keys.begin(), keys.end(), Key(node, 0), byNode);
    for (; it != keys.end() && it->first == node; ++it) {
      L* l = bound[it->second];
      ordered.push_back({l, l->order_});
      --remaining;
    }
  });
  // Drawn last, asked first; on one node the later registration first.
  std::reverse(ordered.begin(), ordered.end());
  return ordered;
}

std::shared_ptr<const EventDispatcher::TouchOrder> EventDispatcher::touchListenersInPriority() {
  const Scene* scene = SceneManager::shared().getRunningScene();
  if (!touchOrder_ || touchOrderVersion_ != Node::drawOrderVersion() || touchOrderScene_ != scene) {
    touchListeners_.compact();
    touchOrder_ = std::make_shared<const TouchOrder>(inScenePriority(touchListeners_.raw()));
    touchOrderVersion_ = Node::drawOrderVersion();
    touchOrderScene_ = scene;
  }
  return touchOrder_;
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
  listener->node_ = node;
  listener->registered_ = true;
  listener->order_ = nextOrder_++;
  if (!node) return;
  ++node->listenerCount_;
  nodeListeners_[node].push_back(listener);
}

void EventDispatcher::unregister(EventListener* listener) {
  listener->registered_ = false;
  if (listener->node_) --listener->node_->listenerCount_;
  listener->node_ = nullptr;
}

void EventDispatcher::addTouchListener(TouchListener* listener, Node* node) {
  if (!listener || !node) {
    log("kite: addTouchListener needs a listener and a node (got %p, %p)",
        static_cast<void*>(listener), static_cast<void*>(node));
    return;
  }
  if (listener->registered_) {
    log("kite: addTouchListener: listener %p is already added", static_cast<void*>(listener));
    return;
  }
  addListener(listener, node);
  touchListeners_.add(listener);
  touchOrderChanged();
}

CustomListener* EventDispatcher::addCustomListener(const std::string& name,
                                                   std::function<void(EventCustom*)> callback,
                                                   Node* node) {
  CustomListener* listener = CustomListener::create(name, std::move(callback));
  if (!listener) return nullptr;
  addCustomListener(listener, node);
  return listener;
}

void EventDispatcher::addCustomListener(CustomListener* listener, Node* node) {
  if (!listener) {
    log("kite: addCustomListener got a null listener");
    return;
  }
  if (listener->registered_) {
    log("kite: addCustomListener: listener for '%s' is already added", listener->name_.c_str());
    return;
  }
  addListener(listener, node);
  customListeners_.add(listener);
}

// Removal takes the listener out of the lists at once; a dispatch in flight
// holds its own retained snapshot and skips what is no longer registered.
void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  RefPtr<EventListener> keep(listener);
  dropFromNode(listener);
  detach(listener);
}

void EventDispatcher::dropFromNode(EventListener* listener) {
  if (!listener->node_) return;
  auto it = nodeListeners_.find(listener->node_);
  if (it == nodeListeners_.end()) return;
  std::vector<EventListener*>& onNode = it->second;
  const auto at = std::find(onNode.begin(), onNode.end(), listener);
  if (at != onNode.end()) onNode.erase(at);
  if (onNode.empty()) nodeListeners_.erase(it);
}

void EventDispatcher::detach(EventListener* listener) {
  unregister(listener);
  if (auto* touch = dynamic_cast<TouchListener*>(listener)) {
    touchListeners_.remove(touch);
    touchOrderChanged();
  } else if (auto* custom = dynamic_cast<CustomListener*>(listener)) {
    customListeners_.remove(custom);
  }
}

void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
  if (!node) return;
  if (node->listenerCount_ > 0) {
    auto it = nodeListeners_.find(node);
    if (it != nodeListeners_.end()) {
      // Retained: releasing one listener may destroy what another captured.
      const std::vector<RefPtr<EventListener>> doomed(it->second.begin(), it->second.end());
      nodeListeners_.erase(it);
      for (const auto& l : doomed) detach(l.get());
    }
  }
  if (!recursive) return;
  // The children may go away while their listeners are removed: walk a copy.
  const RefVector<Node> children = node->getChildren();
  for (Node* child : children) removeListenersForNode(child, true);
}

void EventDispatcher::removeCustomListeners(const std::string& name) {
  std::vector<RefPtr<CustomListener>> doomed;
  for (CustomListener* l : customListeners_.raw())
    if (l && l->name_ == name) doomed.emplace_back(l);
  for (auto& l : doomed) removeListener(l.get());
}

void EventDispatcher::removeAll() {
  for (TouchListener* l : touchListeners_.raw())
    if (l) unregister(l);
  for (CustomListener* l : customListeners_.raw())
    if (l) unregister(l);
  nodeListeners_.clear();
  for (auto& t : active_) t->finished = true;
  active_.clear();
  touchOrderChanged();
  // Both emptied before anything is released: releasing may run destructors
  // that remove or add listeners.
  const std::vector<TouchListener*> touches = touchListeners_.takeAll();
  const std::vector<CustomListener*> customs = customListeners_.takeAll();
  Slots<TouchListener>::releaseEach(touches);
  Slots<CustomListener>::releaseEach(customs);
}

size_t EventDispatcher::touchListenerCount() const { return touchListeners_.size(); }

size_t EventDispatcher::customListenerCount() const { return customListeners_.size(); }

// --- custom events ---

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* data) {
  std::vector<CustomListener*> bound;
  std::vector<Entry<CustomListener>> fixed;
  for (CustomListener* l : customListeners_.raw()) {
    if (!l || l->name_ != name) continue;
    if (l->node_)
      bound.push_back(l);
    else
      fixed.push_back({l, l->order_});
  }
  if (bound.empty() && fixed.empty()) return;
  std::vector<Entry<CustomListener>> order = inScenePriority(bound);
  order.insert(order.end(), std::make_move_iterator(fixed.begin()),
               std::make_move_iterator(fixed.end()));
  EventCustom event(name, data);
  for (const Entry<CustomListener>& e : order) {
    CustomListener* l = e.listener.get();
    if (!e.live() || !l->isEnabled()) continue;
    RefPtr<Node> node(l->node_);
    if (node && !node->isActive()) continue;
    event.setCurrentTarget(node.get());
    // A copy: the callback may replace itself.
    const std::function<void(EventCustom*)> callback = l->callback_;
    callback(&event);
    if (event.isStopped()) break;
  }
}

// --- touches ---

std::shared_ptr<EventDispatcher::ActiveTouch> EventDispatcher::findActive(int id) const {
  for (const auto& t : active_)
    if (t->touch.getId() == id) return t;
  return nullptr;
}

void EventDispatcher::forgetActive(const ActiveTouch* touch) {
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [touch](const auto& t) { return t.get() == touch; }),
                active_.end());
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
  if (!touchInput_) return;
  if (auto stale = findActive(id)) {
    // The platform lost this touch's end: close it before starting again.
    log("kite: touch %d began again before it ended; cancelling the old one", id);
    finishTouch(id, stale->touch.getLocation(), true);
  }
  auto active = std::make_shared<ActiveTouch>();
  active->touch.setTouchInfo(id, location, true);
  // Listed at once so that a handler cancelling all touches reaches it too.
  active_.push_back(active);
  Event event(Event::Type::Touch);
  const std::shared_ptr<const TouchOrder> order = touchListenersInPriority();
  const size_t count = order->size();
  for (size_t i = 0; i < count; ++i) {
    if (active->finished) break;
    prefetchAhead(*order, i);
    const Entry<TouchListener>& e = (*order)[i];
    TouchListener* l = e.listener.get();
    if (!callableEntry(e) || !l->onTouchBegan) continue;
    RefPtr<Node> node(l->node_);
    event.setCurrentTarget(node.get());
    if (l->onTouchBegan(&active->touch, &event)) {
      // A listener removed inside its own began still swallows what it took,
      // but gets nothing more of the touch.
      if (e.live() && !active->finished) active->claimants.push_back(e);
      if (l->swallow_) break;
    }
    if (event.isStopped()) break;
  }
  if (active->claimants.empty() && !active->finished) forgetActive(active.get());
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
  std::shared_ptr<ActiveTouch> active = findActive(id);
  if (!active) return;
  active->touch.setTouchInfo(id, location, false);
  Event event(Event::Type::Touch);
  // Claimants are only ever appended while the touch begins: a copy is safe.
  const std::vector<Entry<TouchListener>> claimants = active->claimants;
  for (const Entry<TouchListener>& e : claimants) {
    if (active->finished) break;
    TouchListener* l = e.listener.get();
    if (!callableEntry(e) || !l->onTouchMoved) continue;
    RefPtr<Node> node(l->node_);
    event.setCurrentTarget(node.get());
    l->onTouchMoved(&active->touch, &event);
  }
}

void EventDispatcher::touchEnded(int id, const Vec2& location) { finishTouch(id, location, false); }

void EventDispatcher::touchCancelled(int id, const Vec2& location) {
  finishTouch(id, location, true);
}

void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
  std::shared_ptr<ActiveTouch> active = findActive(id);
  if (!active) return;
  // Forgotten first: a handler ending or cancelling it again finds nothing.
  active->finished = true;
  forgetActive(active.get());
  active->touch.setTouchInfo(id, location, false);
  Event event(Event::Type::Touch);
  for (const Entry<TouchListener>& e : active->claimants) {
    TouchListener* l = e.listener.get();
    auto& handler = cancelled ? l->onTouchCancelled : l->onTouchEnded;
    if (!callableEntry(e) || !handler) continue;
    RefPtr<Node> node(l->node_);
    event.setCurrentTarget(node.get());
    handler(&active->touch, &event);
  }
}

// Unlike a cancel from the platform, this reaches claimants whatever their
// node's state: a fade freezes the outgoing scene just before taking its
// touches away, and a pressed button there must still let go.
void EventDispatcher::cancelAllTouches() {
  std::vector<std::shared_ptr<ActiveTouch>> touches;
  touches.swap(active_);
  for (auto& t : touches) t->finished = true;
  Event event(Event::Type::Touch);
  for (auto& t : touches) {
    for (const Entry<TouchListener>& e : t->claimants) {
      TouchListener* l = e.listener.get();
      if (!e.live() || !l->isEnabled() || !l->onTouchCancelled) continue;
      RefPtr<Node> node(l->node_);
      event.setCurrentTarget(node.get());
      l->onTouchCancelled(&t->touch, &event);
    }
  }
}

}  // namespace kite

// Listener removal at scale: many listeners removed and added in mixed order
// keep the touch and custom dispatch orders, removals in the middle of a
// dispatch, and listeners whose release destroys another node that has
// listeners of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Harness.h"
#include "WatchedNode.h"
#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

using namespace kite;

namespace {

using testing_support::WatchedNode;
using Calls = std::vector<std::string>;

constexpr const char* kEvent = "e";

class ListenerRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override { scene_ = h_.runScene(Scene::create()); }

  static EventDispatcher& events() { return SceneManager::shared().getEventDispatcher(); }

  Node* child(int z) {
    Node* n = Node::create();
    scene_->addChild(n, z);
    return n;
  }
  // A listener that asks for nothing and records its name.
  TouchListener* listenTouch(Node* node, const std::string& name) {
    TouchListener* l = TouchListener::create();
    l->onTouchBegan = [this, name](Touch*, Event*) {
      calls.push_back(name);
      return false;
    };
    events().addTouchListener(l, node);
    return l;
  }
  CustomListener* listenCustom(Node* node, const std::string& name) {
    return events().addCustomListener(
        kEvent, [this, name](EventCustom*) { calls.push_back(name); }, node);
  }
  Calls touch() {
    calls.clear();
    events().touchBegan(0, Vec2(1, 1));
    events().touchEnded(0, Vec2(1, 1));
    return calls;
  }
  Calls dispatch() {
    calls.clear();
    events().dispatchCustomEvent(kEvent);
    return calls;
  }

  Scene* scene_ = nullptr;
  Calls calls;
  bool destroyed = false;
  // Last, so it is torn down first: the listeners write into the members above.
  testing_support::Harness h_;
};

// What the dispatcher should hold, kept by hand: each node's listeners in
// registration order, and the node-less custom listeners.
struct Expected {
  using Named = std::vector<std::pair<std::string, EventListener*>>;
  struct Bound {
    Node* node;
    int depth;
    Named touch, custom;
  };
  std::vector<Bound> nodes;
  Named fixed;

  // Deeper nodes first; on one node the later registration first.
  std::vector<const Bound*> byPriority() const {
    std::vector<const Bound*> order;
    for (const Bound& b : nodes) order.push_back(&b);
    std::sort(order.begin(), order.end(),
              [](const Bound* a, const Bound* b) { return a->depth > b->depth; });
    return order;
  }
  Calls touchOrder() const {
    Calls out;
    for (const Bound* b : byPriority())
      for (auto it = b->touch.rbegin(); it != b->touch.rend(); ++it) out.push_back(it->first);
    return out;
  }
  Calls customOrder() const {
    Calls out;
    for (const Bound* b : byPriority())
      for (auto it = b->custom.rbegin(); it != b->custom.rend(); ++it) out.push_back(it->first);
    for (const auto& f : fixed) out.push_back(f.first);
    return out;
  }
  size_t touchCount() const {
    size_t n = 0;
    for (const Bound& b : nodes) n += b.touch.size();
    return n;
  }
  size_t customCount() const {
    size_t n = fixed.size();
    for (const Bound& b : nodes) n += b.custom.size();
    return n;
  }
};

TEST_F(ListenerRemovalTest, MixedRemovalAndAddingKeepTheTouchAndCustomOrders) {
  constexpr int kNodes = 24;
  Expected want;
  int serial = 0;
  const auto name = [&serial](const char* kind) { return kind + std::to_string(serial++); };
  const auto addTouch = [&](Expected::Bound& b) {
    const std::string n = name("t");
    b.touch.emplace_back(n, listenTouch(b.node, n));
  };
  const auto addCustom = [&](Expected::Bound& b) {
    const std::string n = name("c");
    b.custom.emplace_back(n, listenCustom(b.node, n));
  };
  const auto addFixed = [&] {
    const std::string n = name("f");
    want.fixed.emplace_back(n, listenCustom(nullptr, n));
  };
  // Depths all differ, and differ from the order of insertion.
  want.nodes.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    const int depth = (i * 7) % kNodes;
    want.nodes.push_back({child(depth), depth, {}, {}});
  }
  for (int i = 0; i < kNodes; ++i) {
    Expected::Bound& b = want.nodes[static_cast<size_t>((i * 5) % kNodes)];
    for (int k = 0; k <= i % 3; ++k) {
      addTouch(b);
      addCustom(b);
    }
    if (i % 4 == 0) addFixed();
  }
  const auto expectOrders = [&](const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(events().touchListenerCount(), want.touchCount());
    EXPECT_EQ(events().customListenerCount(), want.customCount());
    EXPECT_EQ(touch(), want.touchOrder());
    EXPECT_EQ(dispatch(), want.customOrder());
  };
  expectOrders("as added");

  // One listener at a time, or all of one node's, hopping across the nodes;
  // the orders are checked between some removals, so they are rebuilt from
  // lists with holes left and after the holes were squeezed out.
  for (int step = 0; step < 3 * kNodes; ++step) {
    Expected::Bound& b = want.nodes[static_cast<size_t>((step * 11) % kNodes)];
    if (step % 9 == 4) {
      events().removeListenersForNode(b.node);
      b.touch.clear();
      b.custom.clear();
    } else if (step % 2 == 0 && !b.touch.empty()) {
      const size_t at = static_cast<size_t>(step) % b.touch.size();
      events().removeListener(b.touch[at].second);
      b.touch.erase(b.touch.begin() + static_cast<long>(at));
    } else if (!b.custom.empty()) {
      events().removeListener(b.custom.front().second);
      b.custom.erase(b.custom.begin());
    }
    if (step % 10 == 0 && !want.fixed.empty()) {
      events().removeListener(want.fixed.front().second);
      want.fixed.erase(want.fixed.begin());
    }
    if (step % 7 == 0) expectOrders("removing, step " + std::to_string(step));
  }
  expectOrders("after the removals");

  // Added again, also to nodes that lost all theirs: last registered, so
  // first on their node.
  for (int i = 0; i < kNodes; i += 3) {
    Expected::Bound& b = want.nodes[static_cast<size_t>(i)];
    addTouch(b);
    addCustom(b);
    if (i % 2 == 0) addFixed();
  }
  expectOrders("added again");
}

TEST_F(ListenerRemovalTest, ListenersRemovedMidDispatchWhileTheListIsSqueezedAreNotCalled) {
  // Ten nodes of one listener each, the top one asked first; it removes the
  // others but the lowest, its own listener among them (enough to squeeze
  // the list mid-dispatch), and adds one on a new top node.
  constexpr int kNodes = 10;
  for (const bool touchKind : {true, false}) {
    SCOPED_TRACE(touchKind ? "touch" : "custom");
    scene_->removeAllChildren();
    std::vector<Node*> nodes;
    std::vector<EventListener*> listeners;
    const auto listen = [&](Node* node, const std::string& name, std::function<void()> then) {
      const auto call = [this, name, then] {
        calls.push_back(name);
        if (then) then();
      };
      if (!touchKind)
        return static_cast<EventListener*>(events().addCustomListener(
            kEvent, [call](EventCustom*) { call(); }, node));
      TouchListener* l = TouchListener::create();
      l->onTouchBegan = [call](Touch*, Event*) {
        call();
        return false;
      };
      events().addTouchListener(l, node);
      return static_cast<EventListener*>(l);
    };
    const auto removeAllButTheLowest = [&] {
      for (int i = kNodes - 1; i >= 1; --i) {
        if (i % 2 == 0)
          events().removeListenersForNode(nodes[static_cast<size_t>(i)]);
        else
          events().removeListener(listeners[static_cast<size_t>(i)]);
      }
      listen(child(kNodes), "late", nullptr);
    };
    for (int i = 0; i < kNodes; ++i) {
      nodes.push_back(child(i));
      std::function<void()> then;
      if (i == kNodes - 1) then = removeAllButTheLowest;
      listeners.push_back(listen(nodes.back(), std::to_string(i), then));
    }
    const auto send = [&] { return touchKind ? touch() : dispatch(); };
    EXPECT_EQ(send(), (Calls{"9", "0"}));
    EXPECT_EQ(send(), (Calls{"late", "0"}));
    EXPECT_EQ(touchKind ? events().touchListenerCount() : events().customListenerCount(), 2u);
  }
}

TEST_F(ListenerRemovalTest, ReleasingAListenerThatHeldANodeWithListenersRemovesThemToo) {
  // `held` lives only in the capture of a listener on `owner`: removing
  // owner's listeners destroys it, and with it its own listeners, while
  // owner's are still being removed.
  Node* owner = child(1);
  Node* survivor = child(0);
  WatchedNode* held = WatchedNode::create(&destroyed);
  RefPtr<Node> keep(held);
  AutoreleasePool::shared().drain();
  listenTouch(held, "held");
  listenCustom(held, "heldCustom");
  TouchListener* first = listenTouch(owner, "owner");
  first->onTouchMoved = [keep](Touch*, Event*) {};
  keep.reset();
  listenCustom(owner, "ownerCustom");
  listenTouch(owner, "owner2");
  listenTouch(survivor, "survivor");
  listenCustom(survivor, "survivorCustom");
  AutoreleasePool::shared().drain();  // the dispatcher holds the only references

  events().removeListenersForNode(owner);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(events().touchListenerCount(), 1u);
  EXPECT_EQ(events().customListenerCount(), 1u);
  EXPECT_EQ(touch(), (Calls{"survivor"}));
  EXPECT_EQ(dispatch(), (Calls{"survivorCustom"}));
}

}  // namespace

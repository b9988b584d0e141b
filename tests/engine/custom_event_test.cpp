// Custom events: scene-graph order, node-less listeners, lifetime bound to the
// node, and listeners added or removed while an event is being dispatched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

using namespace kite;

namespace {

// Listeners append their names to `calls`, so each test compares who was called and in what order.
// Dispatching is direct, without a frame step, except where the test goes through the harness.
class CustomEventTest : public ::testing::Test {
 protected:
  // A 960 x 640 frame on the 480 x 320 design, with a running scene.
  void SetUp() override { scene_ = h_.runScene(Scene::create()); }

  static SceneManager& sm() { return SceneManager::shared(); }
  static EventDispatcher& events() { return sm().getEventDispatcher(); }

  Node* child(Node* parent, int z) {
    Node* n = Node::create();
    parent->addChild(n, z);
    return n;
  }
  // A null node gives a listener without a place in the scene graph. The name is copied into the
  // handler, and the returned pointer lets a test disable or remove the listener later.
  CustomListener* listen(Node* node, const std::string& name, const std::string& event = "e") {
    return events().addCustomListener(
        event, [this, name](EventCustom*) { calls.push_back(name); }, node);
  }

  using Calls = std::vector<std::string>;
  Scene* scene_ = nullptr;
  Calls calls;
  // Last, so it is torn down first: the listeners write into the members above.
  testing_support::Harness h_;
};

// Drawing goes scene, belowLow (z -1), low, kid, high (z 2), and listeners are called in the
// reverse of that. Registration is shuffled on purpose, so only the graph can explain the order,
// while the two listeners without a node keep theirs and come last.
TEST_F(CustomEventTest, NodeListenersInReverseDrawOrderThenNodelessInRegistrationOrder) {
  Node* low = child(scene_, 0);
  Node* high = child(scene_, 2);
  Node* kid = child(low, 0);
  Node* belowLow = child(low, -1);
  listen(nullptr, "fixed1");
  listen(belowLow, "belowLow");
  listen(low, "low");
  listen(nullptr, "fixed2");
  listen(high, "high");
  listen(kid, "kid");
  listen(scene_, "scene");
  listen(high, "other", "another event");

  int payload = 42;
  Node* target = nullptr;
  // A second listener on the same node. It checks the name, the payload pointer and the current
  // target without adding to `calls`.
  events().addCustomListener(
      "e",
      [&](EventCustom* e) {
        EXPECT_EQ(e->getEventName(), "e");
        EXPECT_EQ(e->getUserData(), &payload);
        target = e->getCurrentTarget();
      },
      kid);
  events().dispatchCustomEvent("e", &payload);
  EXPECT_EQ(calls, (Calls{"high", "kid", "low", "belowLow", "scene", "fixed1", "fixed2"}));
  EXPECT_EQ(target, kid);
}

TEST_F(CustomEventTest, ListenersOfInactiveNodesGetNothing) {
  Node* paused = child(scene_, 0);
  paused->pause();
  listen(paused, "paused");
  // Pausing a node does not silence its children, so this one is still expected to be called.
  listen(child(paused, 0), "kidOfPaused");
  // Has no parent and so is not part of the running scene, which is enough to keep its listener
  // from being called.
  Node* detached = Node::create();
  listen(detached, "detached");
  listen(child(scene_, 0), "disabled")->setEnabled(false);
  listen(nullptr, "fixed");
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"kidOfPaused", "fixed"}));
}

TEST_F(CustomEventTest, ListenerLivesAsLongAsItsNode) {
  Node* node = child(scene_, 0);
  listen(node, "n");
  listen(nullptr, "fixed");
  // Drops the creation reference and leaves the scene as the node's only owner. Without this the
  // removal below would not destroy the node, and its listener would still be counted.
  AutoreleasePool::shared().drain();
  EXPECT_EQ(events().customListenerCount(), 2u);
  // Without cleanup: only the destructor can take the listener away.
  node->removeFromParentAndCleanup(false);
  EXPECT_EQ(events().customListenerCount(), 1u);
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"fixed"}));

  // Removal with cleanup drops them as well, even while the node lives on.
  RefPtr<Node> kept(child(scene_, 0));
  listen(kept.get(), "kept");
  kept->removeFromParentAndCleanup(true);
  EXPECT_EQ(events().customListenerCount(), 1u);
}

TEST_F(CustomEventTest, ListenerAddedDuringDispatchWaitsForTheNextOne) {
  Node* low = child(scene_, 0);
  bool added = false;
  events().addCustomListener(
      "e",
      [&](EventCustom*) {
        calls.push_back("top");
        // Without this the second dispatch would register another pair. Both late listeners come
        // after "top" in the calling order, so being skipped the first time is due to when they
        // were added, not to their place.
        if (added) return;
        added = true;
        listen(low, "lateBound");
        listen(nullptr, "lateFixed");
      },
      child(scene_, 1));
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"top"}));
  calls.clear();
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"top", "lateBound", "lateFixed"}));
}

TEST_F(CustomEventTest, ListenersRemovedDuringDispatchAreNotCalled) {
  Node* victimNode = child(scene_, 0);
  AutoreleasePool::shared().drain();  // removing it destroys it
  listen(victimNode, "victimNode");
  CustomListener* victim = listen(nullptr, "victimFixed");
  listen(nullptr, "survivor");
  // Declared before the listener is created so that the handler can capture it by reference and
  // find it filled in when it runs.
  CustomListener* self = nullptr;
  self = events().addCustomListener(
      "e",
      [&](EventCustom*) {
        calls.push_back("self");
        events().removeListener(self);
        events().removeListener(victim);
        // Destroys the node, and with it the listener, while the dispatch is still going. The
        // handler sits on a node with a higher z, so it runs before the three listeners it affects
        // or spares.
        victimNode->removeFromParent();
      },
      child(scene_, 1));
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"self", "survivor"}));
  EXPECT_EQ(events().customListenerCount(), 1u);
}

// Stopping at the topmost node ends the whole dispatch: lower nodes and listeners without a node
// are both skipped.
TEST_F(CustomEventTest, StopPropagationEndsTheDispatch) {
  events().addCustomListener(
      "e",
      [&](EventCustom* e) {
        calls.push_back("top");
        e->stopPropagation();
      },
      child(scene_, 1));
  listen(child(scene_, 0), "below");
  listen(nullptr, "fixed");
  events().dispatchCustomEvent("e");
  EXPECT_EQ(calls, (Calls{"top"}));
}

TEST_F(CustomEventTest, RemoveCustomListenersTakesOnlyThatName) {
  listen(child(scene_, 0), "a", "x");
  listen(nullptr, "b", "x");
  listen(nullptr, "c", "y");
  // Removes by event name, whether or not a listener is bound to a node, so both "x" listeners go
  // and "y" stays.
  events().removeCustomListeners("x");
  EXPECT_EQ(events().customListenerCount(), 1u);
  events().dispatchCustomEvent("x");
  events().dispatchCustomEvent("y");
  EXPECT_EQ(calls, (Calls{"c"}));
}

TEST_F(CustomEventTest, ReturnToTheForegroundSendsTheForegroundEvent) {
  // System code observes the notification by this name.
  EXPECT_STREQ(kEventComeToForeground, "event_come_to_foreground");
  listen(scene_, "layer", kEventComeToForeground);
  h_.foreground();
  // The return to the foreground is handled in the next frame, so the event is checked after a
  // step.
  h_.step(1);
  EXPECT_EQ(calls, (Calls{"layer"}));
}

}  // namespace

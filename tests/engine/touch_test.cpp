// Touch listeners: scene-graph priority, claiming and swallowing, skipped
// listeners, and safety when handlers remove nodes or listeners mid-dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Harness.h"
#include "WatchedNode.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

using namespace kite;

namespace {

using testing_support::WatchedNode;

// Feeds raw touches straight into the shared dispatcher and compares the calls that arrive.
// Listeners made by listen() append to calls, so one list shows who was asked, in what order and
// with which phase. Touch positions hardly matter here, because the recorders don't look at them.
class TouchTest : public ::testing::Test {
 protected:
  // A 960 x 640 frame on the 480 x 320 design, with a running scene.
  void SetUp() override { scene_ = h_.runScene(Scene::create()); }

  static SceneManager& sm() { return SceneManager::shared(); }
  static EventDispatcher& events() { return sm().getEventDispatcher(); }

  Node* child(Node* parent, int z, const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
  }

  // A listener that records every call as "name:phase".
  TouchListener* listen(Node* node, const std::string& name, bool claim = false,
                        bool swallow = true) {
    TouchListener* l = TouchListener::create();
    l->setSwallowTouches(swallow);
    // The return value is the claim. With the default false a listener declines and the touch goes
    // on to the next one, which is how the order tests get to see every listener asked.
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      calls.push_back(name + ":began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
    l->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
    // The node ties the listener to a place in the tree. Tests may still swap a handler on the
    // returned listener, since it is looked up when a touch arrives.
    events().addTouchListener(l, node);
    return l;
  }

  // began, one move and ended for touch 0; returns what was called.
  std::vector<std::string> gesture() {
    // Starts from an empty record, so the result holds this gesture alone. The touch is ended
    // here, which frees id 0 for another gesture.
    calls.clear();
    events().touchBegan(0, Vec2(10, 10));
    events().touchMoved(0, Vec2(12, 12));
    events().touchEnded(0, Vec2(12, 12));
    return calls;
  }

  using Calls = std::vector<std::string>;
  Scene* scene_ = nullptr;
  Calls calls;
  // A member, not a local: a watched node that survives the test body dies in
  // TearDown.
  bool destroyed = false;
  // Last, so it is torn down first: the listeners write into the members above.
  testing_support::Harness h_;
};

TEST_F(TouchTest, ListenersAreAskedInReverseDrawOrder) {
  // Draw order: below, scene, lowKidBelow, low, lowKid, mid, high.
  Node* low = child(scene_, 0, "low");
  Node* high = child(scene_, 5, "high");  // added before mid, drawn after it
  Node* mid = child(scene_, 0, "mid");
  Node* below = child(scene_, -3, "below");
  Node* lowKid = child(low, 0, "lowKid");
  Node* lowKidBelow = child(low, -1, "lowKidBelow");
  listen(scene_, "scene");
  listen(below, "below");
  listen(lowKidBelow, "lowKidBelow");
  listen(low, "low");
  listen(lowKid, "lowKid");
  listen(mid, "mid1");
  listen(mid, "mid2");  // the later registration on one node is asked first
  listen(high, "high");

  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"high:began", "mid2:began", "mid1:began", "lowKid:began", "low:began",
                          "lowKidBelow:began", "scene:began", "below:began"}));

  // Depth changes priority at once; insertion breaks the tie.
  high->setLocalZOrder(0);
  // All four children of the scene now share depth 0, so the order they were added in decides:
  // low, high, mid, below. Asked in reverse, below comes first and high falls behind mid, although
  // it was once on top.
  below->setLocalZOrder(0);
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"below:began", "mid2:began", "mid1:began", "high:began", "lowKid:began",
                          "low:began", "lowKidBelow:began", "scene:began"}));
}

// The order is recomputed after every change of the tree between touches:
// each step changes the scene and names the order of the next touch.
TEST_F(TouchTest, PriorityFollowsEveryTreeChangeBetweenTouches) {
  Node* a = child(scene_, 0, "a");
  Node* b = child(scene_, 0, "b");
  Node* c = child(scene_, 1, "c");
  Node* a1 = child(a, 0, "a1");
  // One step takes c out of the scene and a later one puts it back; in between this reference
  // keeps the node alive.
  RefPtr<Node> keepC(c);
  Node* d = Node::create();
  Node* x = Node::create();
  TouchListener* dListener = nullptr;
  for (Node* n : {a, b, c, a1}) listen(n, n->getName());
  // x1 has its listener before x or d is in the scene, so it must stay out of the order until the
  // step that attaches x.
  listen(child(x, 0, "x1"), "x1");
  struct Step {
    const char* what;
    std::function<void()> change;
    Calls expected;
  };
  // Steps build on each other and can't be reordered. When d's listener is registered anew, "d2"
  // takes the very place of "d", because the place comes from the node and not from the time of
  // registration; when a is added again, it lands behind d in draw order and is asked before it.
  const Step steps[] = {
      {"as built", [] {}, {"c", "b", "a1", "a"}},
      {"reorderChild raises b", [&] { scene_->reorderChild(b, 2); }, {"b", "c", "a1", "a"}},
      {"a1 goes below its parent", [&] { a1->setLocalZOrder(-1); }, {"b", "c", "a", "a1"}},
      {"a node added after a at the same depth",
       [&] {
         scene_->addChild(d, 0);
         dListener = listen(d, "d");
       },
       {"b", "c", "d", "a", "a1"}},
      {"c removed without cleanup keeps its listener out of the scene",
       [&] { c->removeFromParentAndCleanup(false); },
       {"b", "d", "a", "a1"}},
      {"c added again, under a", [&] { a->addChild(c, 0); }, {"b", "d", "c", "a", "a1"}},
      {"d's listener removed and added again",
       [&] {
         events().removeListener(dListener);
         dListener = listen(d, "d2");
       },
       {"b", "d2", "c", "a", "a1"}},
      {"a's subtree moved to the end of its depth",
       [&] {
         // Removal drops the parent's reference, so a local one has to carry the node over to
         // addChild().
         RefPtr<Node> keep(a);
         a->removeFromParentAndCleanup(false);
         scene_->addChild(a, 0);
       },
       {"b", "c", "a", "a1", "d2"}},
      {"a built subtree joins the scene",
       [&] { d->addChild(x, 3); },
       {"b", "c", "a", "a1", "x1", "d2"}},
      {"a's children all removed without cleanup",
       [&] { a->removeAllChildrenWithCleanup(false); },
       {"b", "a", "x1", "d2"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    calls.clear();
    // Id 0 can be used in every step because all these listeners decline, so no touch stays open.
    events().touchBegan(0, Vec2(1, 1));
    Calls asked;
    for (const std::string& call : calls) asked.push_back(call.substr(0, call.find(':')));
    EXPECT_EQ(asked, step.expected);
  }
}

// The listeners of the next scene are registered while the old one still runs. The step after
// replaceScene() makes the switch, and from then on only the new tree is walked, children before
// the scene itself.
TEST_F(TouchTest, NewRunningSceneIsAskedInsteadOfTheOldOne) {
  listen(child(scene_, 0, "old"), "old");
  events().touchBegan(0, Vec2(1, 1));
  Scene* next = Scene::create();
  listen(next, "nextScene");
  listen(child(next, 0, "new"), "new");
  sm().replaceScene(next);
  h_.step();
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"new:began", "nextScene:began"}));
}

// A touch in flight keeps the order it started with; what its handlers
// change reaches the next touch.
TEST_F(TouchTest, TreeChangesInsideBeganWaitForTheNextTouch) {
  Node* low = child(scene_, 0, "low");
  Node* mid = child(scene_, 1, "mid");
  listen(low, "low");
  listen(mid, "mid");
  TouchListener* top = listen(child(scene_, 2, "top"), "top");
  bool changed = false;
  top->onTouchBegan = [&](Touch*, Event*) {
    calls.push_back("top:began");
    if (!changed) {
      // low moves from the bottom to depth 5 and late joins at depth 4, both above top at 2. The
      // current touch still asks low last and late not at all; the next one goes by depth: 5, 4,
      // 2, 1.
      scene_->reorderChild(low, 5);
      listen(child(scene_, 4, "late"), "late");
    }
    changed = true;
    return false;
  };
  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"top:began", "mid:began", "low:began"}));
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"low:began", "late:began", "top:began", "mid:began"}));
}

// The victim sits between top and bottom and would claim and swallow the touch. That bottom is
// asked therefore shows that the victim was passed over, though it was in line when the touch
// began.
TEST_F(TouchTest, NodePausedOrDetachedByAnEarlierListenerIsNotAsked) {
  struct Case {
    const char* what;
    std::function<void(Node*)> act;
  };
  const Case cases[] = {
      {"paused", [](Node* n) { n->pause(); }},
      {"removed without cleanup", [](Node* n) { n->removeFromParentAndCleanup(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene_->removeAllChildren();
    Node* victim = child(scene_, 1, "victim");
    RefPtr<Node> keep(victim);
    listen(child(scene_, 0, "bottom"), "bottom");
    listen(victim, "victim", true);
    TouchListener* top = listen(child(scene_, 2, "top"), "top");
    top->onTouchBegan = [&](Touch*, Event*) {
      calls.push_back("top:began");
      c.act(victim);
      return false;
    };
    calls.clear();
    events().touchBegan(0, Vec2(1, 1));
    EXPECT_EQ(calls, (Calls{"top:began", "bottom:began"}));
  }
}

TEST_F(TouchTest, SwallowingClaimStopsLowerListenersOtherClaimsShareTheTouch) {
  struct Case {
    bool topSwallows;
    Calls expected;
  };
  // In the second case top claims without swallowing, declines says no, and claims takes the touch
  // and swallows it, so under is not reached. Moves and the end then go to the two claimants in
  // the order they were asked.
  const Case cases[] = {
      {true, {"top:began", "top:moved", "top:ended"}},
      // A non-swallowing claim lets the others be asked; a declined one gets
      // no more; a swallowing claim below stops the rest.
      {false,
       {"top:began", "declines:began", "claims:began", "top:moved", "claims:moved", "top:ended",
        "claims:ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topSwallows);
    scene_->removeAllChildren();
    listen(child(scene_, 0, "n"), "under", true);
    listen(child(scene_, 1, "n"), "claims", true, true);
    listen(child(scene_, 2, "n"), "declines", false);
    listen(child(scene_, 3, "n"), "top", true, c.topSwallows);
    EXPECT_EQ(gesture(), c.expected);
    EXPECT_EQ(events().activeTouchCount(), 0u);
  }
}

TEST_F(TouchTest, TouchCarriesStartPreviousAndCurrentLocations) {
  TouchListener* l = listen(child(scene_, 0, "n"), "n", true);
  std::vector<Vec2> seen;
  // The previous location is that of the event before, here the last move to (30, 40), so the
  // delta is (1, 2). The start stays at (10, 20) through all moves.
  l->onTouchEnded = [&](Touch* t, Event* e) {
    seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation(), t->getDelta()};
    EXPECT_EQ(e->getCurrentTarget(), l->getNode());
    EXPECT_EQ(t->getId(), 7);
  };
  events().touchBegan(7, Vec2(10, 20));
  events().touchMoved(7, Vec2(15, 25));
  events().touchMoved(7, Vec2(30, 40));
  events().touchEnded(7, Vec2(31, 42));
  EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(31, 42), Vec2(30, 40), Vec2(10, 20), Vec2(1, 2)}));
}

// The listeners that must be skipped are set to claim and swallow, so asking one by mistake would
// cut the list short or leave an open touch. Being hidden doesn't count as inactive: a node that
// isn't drawn still gets touches.
TEST_F(TouchTest, InactiveNodesAndDisabledListenersAreSkippedHiddenNodesAreAsked) {
  Node* hidden = child(scene_, 0, "hidden");
  hidden->setVisible(false);
  listen(hidden, "hidden");
  Node* paused = child(scene_, 1, "paused");
  paused->pause();
  listen(paused, "paused", true);
  listen(child(paused, 0, "kid"), "kidOfPaused");  // pause is not inherited
  Node* detached = Node::create();
  listen(child(detached, 0, "x"), "detachedTree", true);
  listen(detached, "detached", true);
  listen(child(scene_, 2, "disabled"), "disabled", true)->setEnabled(false);
  // No began: never claims, even when it would swallow.
  listen(child(scene_, 3, "silent"), "silent", true)->onTouchBegan = nullptr;

  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"kidOfPaused:began", "hidden:began"}));
  EXPECT_EQ(events().activeTouchCount(), 0u);

  // Once resumed, the node claims and swallows, so hidden below it is no longer reached; its child
  // is still asked first.
  paused->resume();
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"kidOfPaused:began", "paused:began"}));
}

// Both listeners claim the touch, as a doesn't swallow it. The pause takes a out for the moves and
// the end, while b goes on undisturbed.
TEST_F(TouchTest, ClaimantThatBecameInactiveGetsNoMoreOfTheTouch) {
  Node* a = child(scene_, 1, "a");
  listen(a, "a", true, false);
  listen(child(scene_, 0, "b"), "b", true);
  events().touchBegan(0, Vec2(1, 1));
  a->pause();
  events().touchMoved(0, Vec2(2, 2));
  events().touchEnded(0, Vec2(2, 2));
  EXPECT_EQ(calls, (Calls{"a:began", "b:began", "b:moved", "b:ended"}));
}

// The scene holds the last reference, so removing the node would destroy it in the middle of its
// own handler. The dispatcher has to keep it until the handler returns: inside, the node has no
// parent but is still the event's target, and afterwards it is gone.
TEST_F(TouchTest, NodeRemovingItselfInItsOwnBeganLivesUntilTheCallReturns) {
  WatchedNode* node = WatchedNode::create(&destroyed);
  scene_->addChild(node, 1);
  AutoreleasePool::shared().drain();  // the scene is now its only owner
  listen(child(scene_, 0, "below"), "below", true);
  TouchListener* l = listen(node, "self", true);
  l->onTouchBegan = [&](Touch*, Event* e) {
    calls.push_back("self:began");
    node->removeFromParent();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(e->getCurrentTarget(), node);
    EXPECT_EQ(node->getParent(), nullptr);
    return true;
  };
  EXPECT_EQ(gesture(), (Calls{"self:began"}));  // swallowed, and no more calls
  EXPECT_TRUE(destroyed);
  // The destroyed node took its listener with it; the one left belongs to below.
  EXPECT_EQ(events().touchListenerCount(), 1u);
}

// Both claim the touch, and the first claimant dies while the end is being handed round. The walk
// over the claimants must survive that and still reach the second one.
TEST_F(TouchTest, NodeRemovingItselfInEndedStillLetsTheNextClaimantEnd) {
  WatchedNode* node = WatchedNode::create(&destroyed);
  scene_->addChild(node, 1);
  AutoreleasePool::shared().drain();
  TouchListener* l = listen(node, "self", true, false);
  l->onTouchEnded = [&](Touch*, Event*) {
    calls.push_back("self:ended");
    node->removeFromParent();
  };
  listen(child(scene_, 0, "other"), "other", true);
  EXPECT_EQ(gesture(), (Calls{"self:began", "other:began", "self:moved", "other:moved",
                              "self:ended", "other:ended"}));
  EXPECT_TRUE(destroyed);
}

// The victim would claim the touch if it were reached. It is removed while waiting its turn, once
// with its node and once as a bare listener, and in both cases the touch ends up with no claimant.
TEST_F(TouchTest, LowerListenerRemovedDuringDispatchIsNotCalled) {
  struct Case {
    const char* what;
    bool destroyNode;  // else only the listener is removed
  };
  for (const Case& c : {Case{"node destroyed", true}, Case{"listener removed", false}}) {
    SCOPED_TRACE(c.what);
    scene_->removeAllChildren();
    calls.clear();
    destroyed = false;
    WatchedNode* victim = WatchedNode::create(&destroyed);
    scene_->addChild(victim, 0);
    AutoreleasePool::shared().drain();
    TouchListener* victimListener = listen(victim, "victim", true);
    TouchListener* top = listen(child(scene_, 1, "top"), "top");
    top->onTouchBegan = [&](Touch*, Event*) {
      calls.push_back("top:began");
      if (c.destroyNode)
        victim->removeFromParent();
      else
        events().removeListener(victimListener);
      return false;
    };
    events().touchBegan(0, Vec2(1, 1));
    EXPECT_EQ(calls, (Calls{"top:began"}));
    EXPECT_EQ(destroyed, c.destroyNode);
    EXPECT_EQ(events().activeTouchCount(), 0u);
  }
}

// A claim doesn't keep the claimant alive: the second node is destroyed in the first one's move,
// before its own turn, and gets neither that move nor the end.
TEST_F(TouchTest, ClaimantRemovedByAnEarlierClaimantIsNotCalledAgain) {
  WatchedNode* second = WatchedNode::create(&destroyed);
  scene_->addChild(second, 0);
  AutoreleasePool::shared().drain();
  TouchListener* first = listen(child(scene_, 1, "first"), "first", true, false);
  listen(second, "second", true);
  first->onTouchMoved = [&](Touch*, Event*) {
    calls.push_back("first:moved");
    second->removeFromParent();
  };
  EXPECT_EQ(gesture(), (Calls{"first:began", "second:began", "first:moved", "first:ended"}));
  EXPECT_TRUE(destroyed);
}

TEST_F(TouchTest, RemoveListenersForNodeRecursiveTakesBothKindsOfTheSubtree) {
  Node* root = child(scene_, 0, "root");
  Node* kid = child(root, 0, "kid");
  Node* other = child(scene_, 0, "other");
  listen(root, "root");
  listen(kid, "kid");
  listen(other, "other");
  events().addCustomListener(
      "e", [](EventCustom*) {}, kid);
  events().addCustomListener(
      "e", [](EventCustom*) {}, other);

  // Without the flag only the root's own touch listener goes, leaving 2 of 3. The recursive call
  // then takes the child's touch listener and its custom one, so one of each kind remains, both on
  // other.
  events().removeListenersForNode(root);
  EXPECT_EQ(events().touchListenerCount(), 2u);
  events().removeListenersForNode(root, true);
  EXPECT_EQ(events().touchListenerCount(), 1u);
  EXPECT_EQ(events().customListenerCount(), 1u);
  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"other:began"}));
}

// Two touches with two claimants each give four cancels, touch by touch and from top to bottom.
// Later events for these ids find no touch and reach nobody.
TEST_F(TouchTest, CancelAllTouchesCancelsEveryClaimantAndForgetsTheTouches) {
  listen(child(scene_, 2, "a"), "a", true, false);
  listen(child(scene_, 1, "b"), "b", true);
  events().touchBegan(1, Vec2(1, 1));
  events().touchBegan(2, Vec2(1, 1));
  calls.clear();
  events().cancelAllTouches();
  EXPECT_EQ(calls, (Calls{"a:cancelled", "b:cancelled", "a:cancelled", "b:cancelled"}));
  EXPECT_EQ(events().activeTouchCount(), 0u);
  calls.clear();
  events().touchMoved(1, Vec2(2, 2));
  events().touchEnded(2, Vec2(2, 2));
  EXPECT_TRUE(calls.empty());
}

// The touch is cancelled before top has answered, so its true no longer counts as a claim: it gets
// no cancel, move or end. below isn't asked either, although top doesn't swallow.
TEST_F(TouchTest, CancelAllTouchesInsideBeganStopsThatTouch) {
  TouchListener* top = listen(child(scene_, 1, "top"), "top", true, false);
  listen(child(scene_, 0, "below"), "below", true);
  top->onTouchBegan = [&](Touch*, Event*) {
    calls.push_back("top:began");
    events().cancelAllTouches();
    return true;
  };
  EXPECT_EQ(gesture(), (Calls{"top:began"}));
  EXPECT_EQ(events().activeTouchCount(), 0u);
}

// Touch 0 was claimed before input was switched off, so its end must still arrive, or the listener
// would be left waiting. Touch 1 begins while input is off and is ignored through to its end.
TEST_F(TouchTest, DisabledInputIgnoresNewTouchesButFinishesClaimedOnes) {
  listen(child(scene_, 0, "n"), "n", true);
  events().touchBegan(0, Vec2(1, 1));
  events().setTouchInputEnabled(false);
  events().touchBegan(1, Vec2(1, 1));
  events().touchMoved(1, Vec2(2, 2));
  events().touchEnded(1, Vec2(2, 2));
  events().touchEnded(0, Vec2(2, 2));
  EXPECT_EQ(calls, (Calls{"n:began", "n:ended"}));
  events().setTouchInputEnabled(true);
  EXPECT_EQ(gesture(), (Calls{"n:began", "n:moved", "n:ended"}));
}

TEST_F(TouchTest, FadeTransitionCancelsClaimedTouchesAndBlocksInputUntilItEnds) {
  listen(child(scene_, 0, "old"), "old", true);
  events().touchBegan(0, Vec2(1, 1));
  Scene* next = Scene::create();
  listen(child(next, 0, "new"), "new", true);
  sm().replaceSceneWithFade(next, 0.1f);
  sm().tick(1.0 / 60);
  EXPECT_TRUE(sm().isInTransition());
  EXPECT_EQ(calls, (Calls{"old:began", "old:cancelled"}));
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_TRUE(calls.empty());
  // The fade of 0.1 s takes about 6 ticks. The limit of 8 makes a fade that doesn't end fail at
  // the check below instead of looping forever.
  for (int i = 0; i < 8 && sm().isInTransition(); ++i) sm().tick(1.0 / 60);
  ASSERT_FALSE(sm().isInTransition());
  EXPECT_EQ(gesture(), (Calls{"new:began", "new:moved", "new:ended"}));
}

// low is in the scene from the start but has no listener when the touch begins, so a listener
// added during the dispatch isn't asked, even though its node lies below top.
TEST_F(TouchTest, ListenerAddedDuringBeganIsAskedFromTheNextTouch) {
  Node* low = child(scene_, 0, "low");
  TouchListener* top = listen(child(scene_, 1, "top"), "top");
  bool added = false;
  top->onTouchBegan = [&](Touch*, Event*) {
    calls.push_back("top:began");
    if (!added) listen(low, "late");
    added = true;
    return false;
  };
  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"top:began"}));
  calls.clear();
  events().touchBegan(1, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"top:began", "late:began"}));
}

TEST_F(TouchTest, HandlerReplacingOrClearingItselfTakesEffectFromTheNextTouch) {
  struct Case {
    bool clear;
    Calls next;
  };
  for (const Case& c : {Case{false, {"new:began"}}, Case{true, {}}}) {
    SCOPED_TRACE(c.clear);
    scene_->removeAllChildren();
    TouchListener* l = listen(child(scene_, 0, "n"), "n");
    // Too big to live inside the function object: a running handler that
    // was destroyed would read freed memory.
    const std::string tail(40, 'x');
    // The handler overwrites the very member it was called through and then uses its captured
    // tail. That works only if the dispatcher runs something that outlives the member's old value.
    l->onTouchBegan = [this, l, tail, clear = c.clear](Touch*, Event*) {
      if (clear) {
        l->onTouchBegan = nullptr;
      } else {
        l->onTouchBegan = [this](Touch*, Event*) {
          calls.push_back("new:began");
          return false;
        };
      }
      // The change shows on the listener at once; only the call already running goes on with the
      // old handler.
      EXPECT_EQ(static_cast<bool>(l->onTouchBegan), !clear);
      calls.push_back("old:" + tail);
      return false;
    };
    calls.clear();
    events().touchBegan(0, Vec2(1, 1));
    EXPECT_EQ(calls, (Calls{"old:" + tail}));
    calls.clear();
    events().touchBegan(1, Vec2(1, 1));
    EXPECT_EQ(calls, c.next);
  }
}

// Neither a second registration of one listener nor one without a node may change the count, and
// the touch must reach the listener once, not twice.
TEST_F(TouchTest, AddingTwiceOrWithoutNodeIsRefused) {
  LogCapture quiet;
  Node* n = child(scene_, 0, "n");
  TouchListener* l = listen(n, "n");
  events().addTouchListener(l, n);
  events().addTouchListener(TouchListener::create(), nullptr);
  EXPECT_EQ(events().touchListenerCount(), 1u);
  events().touchBegan(0, Vec2(1, 1));
  EXPECT_EQ(calls, (Calls{"n:began"}));
}

}  // namespace

// Node tree, child order versus depth, transforms and bounding boxes.
#include "kite/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

using kite::Node;
using kite::Rect;
using kite::Vec2;

namespace {

class NodeTest : public ::testing::Test {
 protected:
  // Must stay declared before h. Members are destroyed in reverse order, so h goes first, and a
  // Probe whose onExit runs during that teardown can still push into this vector.
  std::vector<std::string> calls;  // outlives the harness's teardown
  testing_support::Harness h;
};

void expectNear(const Vec2& a, const Vec2& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

// Compares the lower corner and the extent separately, so a shifted box and a box of the wrong
// size fail on different lines.
void expectRectNear(const Rect& a, const Rect& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.getMinX(), b.getMinX(), eps);
  EXPECT_NEAR(a.getMinY(), b.getMinY(), eps);
  EXPECT_NEAR(a.size.width, b.size.width, eps);
  EXPECT_NEAR(a.size.height, b.size.height, eps);
}

TEST_F(NodeTest, ChildOrderIsInsertionOrderWhateverTheDepth) {
  Node* parent = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  parent->addChild(a, 5, 7);
  parent->addChild(b, -3, 7);
  parent->addChild(c, 0, 8);
  // ASSERT rather than EXPECT, because the look-ups by index below need all three children to be
  // there.
  ASSERT_EQ(parent->getChildrenCount(), 3u);
  EXPECT_EQ(parent->getChildren().at(0), a);
  EXPECT_EQ(parent->getChildren().at(1), b);
  // The tag look-up returns the first match in child order, not in depth order.
  EXPECT_EQ(parent->getChildByTag(7), a);

  // Changing depth reorders drawing only.
  parent->reorderChild(a, -10);
  // The depths are now a -10, b -3 and c 0, so drawing order happens to match insertion order.
  // With a still at 5 it would have been b, c, a.
  EXPECT_EQ(parent->getChildren().at(0), a);
  std::vector<Node*> draw = parent->childrenInDrawOrder();
  EXPECT_EQ(draw[0], a);
  EXPECT_EQ(draw[1], b);
  EXPECT_EQ(draw[2], c);

  // Re-adding appends at the end.
  parent->removeChild(a, false);
  // The list is b, c at this point, so a comes back at index 2 instead of its old index 0.
  parent->addChild(a);
  EXPECT_EQ(parent->getChildren().at(2), a);
}

TEST_F(NodeTest, EqualDepthDrawsInInsertionOrder) {
  Node* parent = Node::create();
  std::vector<Node*> kids;
  for (int i = 0; i < 5; ++i) {
    kids.push_back(Node::create());
    // The depths run 0, 1, 0, 1, 0. Children 0, 2 and 4 share depth 0 and must keep their order,
    // then 1 and 3 follow at depth 1; a sort that isn't stable could swap equals.
    parent->addChild(kids.back(), i % 2);
  }
  std::vector<Node*> draw = parent->childrenInDrawOrder();
  std::vector<Node*> expected = {kids[0], kids[2], kids[4], kids[1], kids[3]};
  EXPECT_EQ(draw, expected);
}

TEST_F(NodeTest, NameLookupAndNullArgumentsLogAndDoNothing) {
  Node* parent = Node::create();
  Node* named = Node::create();
  parent->addChild(named, 0, std::string("hero"));
  EXPECT_EQ(parent->getChildByName("hero"), named);
  EXPECT_EQ(parent->getChildByName("nobody"), nullptr);

  // Cleared so that the count below covers just the four calls with a null argument, one line for
  // each.
  h.log().clear();
  parent->addChild(nullptr);
  parent->removeChild(nullptr);
  EXPECT_EQ(parent->runAction(nullptr), nullptr);
  parent->stopAction(nullptr);
  EXPECT_EQ(parent->getChildrenCount(), 1u);
  EXPECT_EQ(h.log().lines().size(), 4u);

  // A node with a parent cannot be added elsewhere.
  Node* other = Node::create();
  other->addChild(named);
  EXPECT_EQ(named->getParent(), parent);
  EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterAndExitReachTheSubtreeInChildOrder) {
  // The place of the base call fixes the recorded order. onEnter records after Node::onEnter has
  // entered the children, so a child's entry comes before its parent's. onExit records before
  // Node::onExit.
  struct Probe : Node {
    // Dereferenced without a check, so it has to be set before the node enters or exits; make does
    // that.
    std::vector<std::string>* calls = nullptr;
    void onEnter() override {
      Node::onEnter();
      calls->push_back("enter " + getName());
    }
    void onExit() override {
      calls->push_back("exit " + getName());
      Node::onExit();
    }
  };
  auto make = [&](const char* name) {
    auto* p = kite::create<Probe>();
    p->calls = &calls;
    p->setName(name);
    return p;
  };
  kite::Scene* scene = kite::Scene::create();
  Probe* a = make("a");
  Probe* b = make("b");
  // The depths run against insertion order here and for a and b below. A walk in drawing order
  // would give b, a2, a1, a instead of the expected a1, a2, a, b.
  a->addChild(make("a1"), 9);
  a->addChild(make("a2"), -9);
  scene->addChild(a, 3);
  scene->addChild(b, 1);
  h.runScene(scene);
  std::vector<std::string> expected = {"enter a1", "enter a2", "enter a", "enter b"};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(a->isRunning());

  // Adding under a running parent enters at once.
  calls.clear();
  // b is already running, so onEnter has to run inside addChild; no frame is stepped before the
  // check.
  b->addChild(make("late"));
  EXPECT_EQ(calls, std::vector<std::string>{"enter late"});

  // Removing children during an exit walk is safe.
  calls.clear();
  // Empties its parent's child list while the parent is still walking that list to pass on the
  // exit. It removes itself and the sibling that the walk has not reached yet.
  struct Remover : Node {
    void onExit() override {
      Node::onExit();
      if (getParent()) getParent()->removeAllChildren();
    }
  };
  Node* holder = Node::create();
  holder->addChild(kite::create<Remover>());
  holder->addChild(Node::create());
  // The scene is running, so holder and its children enter here; without that, the removal below
  // would start no exit walk.
  scene->addChild(holder);
  scene->removeChild(holder);
  EXPECT_FALSE(holder->isRunning());
}

struct TransformCase {
  const char* name;
  Vec2 position;
  Vec2 anchor;
  kite::Size size;
  float rotation;
  float scaleX, scaleY;
  // In the parent's space: the test gives the parent a position, a rotation and a scale, and none
  // of them shows up in these numbers.
  Rect expectedBox;
};

// NodeTest derives from plain testing::Test, so the parameter support has to be mixed in through
// WithParamInterface.
class BoundingBoxTest : public NodeTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(BoundingBoxTest, StaysNormalisedAndRoundTripsConversions) {
  const TransformCase& c = GetParam();
  Node* parent = Node::create();
  // The parent's transform matters for the round trips below, which have to undo it together with
  // the node's own; the bounding box must not depend on it.
  parent->setPosition(30, -20);
  parent->setRotation(30);
  parent->setScale(2);
  Node* n = Node::create();
  parent->addChild(n);
  n->setPosition(c.position);
  n->setAnchorPoint(c.anchor);
  n->setContentSize(c.size);
  n->setRotation(c.rotation);
  n->setScaleX(c.scaleX);
  n->setScaleY(c.scaleY);
  // For mirroredBothScaled, 10 x 10 scaled by -2 and -3 covers 20 x 30 to the left of and below
  // (5, 5), so the lower corner is (5 - 20, 5 - 30) = (-15, -25).
  expectRectNear(n->getBoundingBox(), c.expectedBox);
  // A negative scale flips the corners, so the box has to be put back in order or its size would
  // come out negative.
  EXPECT_GE(n->getBoundingBox().size.width, 0);
  EXPECT_GE(n->getBoundingBox().size.height, 0);

  for (Vec2 p : {Vec2(0, 0), Vec2(3, 4), Vec2(-7.5f, 12)}) {
    expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p);
    expectNear(n->convertToNodeSpaceAR(n->convertToWorldSpaceAR(p)), p);
  }
}

// The last argument turns the name into part of the test's name, so names must be unique and hold
// only letters, digits or underscores. In "centred" the anchor lies 20 and 15 into the box, which
// moves the corner from (10, 20) to (-10, 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxTest,
    ::testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {40, 30}, 0, 1, 1, Rect(10, 20, 40, 30)},
        TransformCase{"centred", {10, 20}, {0.5f, 0.5f}, {40, 30}, 0, 1, 1, Rect(-10, 5, 40, 30)},
        // 90 degrees clockwise: a 40 x 30 box becomes 30 x 40 around the anchor.
        TransformCase{
            "quarterTurn", {0, 0}, {0.5f, 0.5f}, {40, 30}, 90, 1, 1, Rect(-15, -20, 30, 40)},
        TransformCase{"mirroredX", {0, 0}, {0, 0}, {40, 30}, 0, -1, 1, Rect(-40, 0, 40, 30)},
        TransformCase{
            "mirroredBothScaled", {5, 5}, {0, 0}, {10, 10}, 0, -2, -3, Rect(-15, -25, 20, 30)},
        TransformCase{
            "halfTurnMirrored", {0, 0}, {0.5f, 0.5f}, {20, 10}, 180, -1, 1, Rect(-10, -5, 20, 10)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, RotationIsClockwiseAndWorldComposesParents) {
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setRotation(90);  // clockwise: local +x points down in the world
  Node* child = Node::create();
  child->setPosition(10, 0);
  parent->addChild(child);
  // The child's (10, 0) turned 90 degrees clockwise is (0, -10), and adding the parent's (100, 50)
  // gives (100, 40). A counter-clockwise turn would give (100, 60).
  expectNear(child->convertToWorldSpace(Vec2()), Vec2(100, 40));
  expectNear(parent->convertToNodeSpace(Vec2(100, 40)), Vec2(10, 0));
}

TEST_F(NodeTest, IgnoreAnchorPlacesTheCornerAtThePosition) {
  kite::Layer* layer = kite::Layer::create();
  layer->setPosition(10, 10);
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  expectNear(layer->convertToWorldSpace(Vec2()), Vec2(10, 10));
  // The switch has to reach the very next conversion, with no other setter called in between. The
  // position now names the anchor, so the corner moves from (10, 10) to (-230, -150).
  layer->setIgnoreAnchorPointForPosition(false);
  // Visible size is 480 x 320 with the anchor at the centre.
  expectNear(layer->convertToWorldSpace(Vec2()), Vec2(10 - 240, 10 - 160));
}

TEST_F(NodeTest, CascadingOpacityAndColourStopAtANonCascadingNode) {
  Node* top = Node::create();
  Node* mid = Node::create();
  Node* leaf = Node::create();
  top->addChild(mid);
  mid->addChild(leaf);
  top->setOpacity(128);
  mid->setOpacity(128);
  leaf->setOpacity(255);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 255);  // off by default
  // Switching the cascade on must update the children at once: leaf shows 255 * 128 / 255 = 128.
  mid->setCascadeOpacityEnabled(true);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 128);  // mid does not take top's
  top->setCascadeOpacityEnabled(true);
  // 128 * 128 / 255 is 64.25, stored as 64. Leaf then takes mid's displayed value, not its set
  // one, so the change travels two levels down.
  EXPECT_EQ(mid->getDisplayedOpacity(), 64);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
  EXPECT_EQ(leaf->getOpacity(), 255);  // read back as set

  top->setColor(kite::Color3B(255, 0, 0));
  top->setCascadeColorEnabled(true);
  leaf->setColor(kite::Color3B(255, 255, 255));
  // Mid's own colour was not set, and the product with red comes out as red. Leaf below stays
  // white because mid cascades opacity but not colour; the two switches are independent.
  EXPECT_EQ(mid->getDisplayedColor(), kite::Color3B(255, 0, 0));
  EXPECT_EQ(leaf->getDisplayedColor(), kite::Color3B(255, 255, 255));
}

}  // namespace

namespace {

// Adds `child` to `parent` through one of the four forms.
using AddForm = void (*)(Node* parent, Node* child);
// The lambdas capture nothing, which lets them convert to the plain function pointer. Tag 5 and
// "renamed" are there to be found on the child if a refused call had already written them.
const std::pair<const char*, AddForm> kAddForms[] = {
    {"plain", [](Node* p, Node* c) { p->addChild(c); }},
    {"depth", [](Node* p, Node* c) { p->addChild(c, 2); }},
    {"depth and tag", [](Node* p, Node* c) { p->addChild(c, 2, 5); }},
    {"depth and name", [](Node* p, Node* c) { p->addChild(c, 2, std::string("renamed")); }},
};

TEST_F(NodeTest, NoFormAddsANodeToItselfOrToADescendant) {
  // Each form gets a fresh tree and a cleared log, so one form's damage cannot show up under
  // another's name.
  for (const auto& form : kAddForms) {
    SCOPED_TRACE(form.first);
    Node* root = Node::create();
    root->setName("root");
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    h.log().clear();

    form.second(root, root);
    form.second(mid, root);
    // Root is leaf's grandparent, so the refusal has to look up the whole chain of parents, not
    // just at the direct one.
    form.second(leaf, root);

    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(leaf->getParent(), mid);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(mid->getChildrenCount(), 1u);
    EXPECT_EQ(leaf->getChildrenCount(), 0u);
    // Refused before the tag or name is taken.
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getTag(), Node::kInvalidTag);
    EXPECT_EQ(h.log().lines().size(), 3u);
  }
}

// A node whose exit hook runs a removal.
struct ExitProbe : Node {
  // Exits counted by node name. It must be set before the node exits, as onExit writes through it
  // unchecked.
  std::map<std::string, int>* exits = nullptr;
  std::function<void()> onExitHook;
  int steps = 0;
  void onExit() override {
    // The base call comes first, so the node has already stopped running when the hook starts to
    // remove others, and its own exit is already counted.
    Node::onExit();
    ++(*exits)[getName()];
    // Calling an empty std::function throws, and only the hooked node is given one.
    if (onExitHook) onExitHook();
  }
  void update(float) override { ++steps; }
};

TEST_F(NodeTest, NodeRemovedByAnotherNodesExitHookStillExits) {
  struct Case {
    const char* name;
    bool underMiddle;  // the hook's node sits one level further down
    // A plain function pointer cannot capture, so the nodes a row acts on are passed in.
    void (*remove)(Node* holder, Node* victim);
  };
  const Case cases[] = {
      {"sibling removed", false, [](Node*, Node* v) { v->removeFromParent(); }},
      {"sibling removed without cleanup", false,
       [](Node* holder, Node* v) { holder->removeChild(v, false); }},
      {"every child of the parent", false,
       [](Node* holder, Node*) { holder->removeAllChildren(); }},
      {"uncle removed", true, [](Node*, Node* v) { v->removeFromParent(); }},
  };
  kite::Scene* scene = h.runScene(kite::Scene::create());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> exits;
    auto make = [&](const char* name) {
      auto* p = kite::create<ExitProbe>();
      p->exits = &exits;
      p->setName(name);
      return p;
    };
    Node* holder = Node::create();
    ExitProbe* hooked = make("hooked");
    ExitProbe* victim = make("victim");
    ExitProbe* victimChild = make("victimChild");
    // Keeps victim alive after the hook has detached it, so its state can still be read below.
    kite::RefPtr<Node> keepVictim(victim);
    victim->addChild(victimChild);
    if (c.underMiddle) {
      Node* middle = Node::create();
      middle->addChild(hooked);
      holder->addChild(middle);
    } else {
      holder->addChild(hooked);
    }
    // Added after the hooked node on purpose: exits go in child order, so the hook runs while
    // victim is still waiting for its turn.
    holder->addChild(victim);
    hooked->onExitHook = [&] { c.remove(holder, victim); };
    scene->addChild(holder);
    victim->scheduleUpdate();
    h.step(1);
    // Shows that victim does get updates while it runs; without this the unchanged count at the
    // end would prove nothing.
    ASSERT_EQ(victim->steps, 1);

    scene->removeChild(holder);
    EXPECT_FALSE(victim->isRunning());
    EXPECT_FALSE(victimChild->isRunning());
    // Exactly one: zero would mean the walk lost the removed node, two that both the removal and
    // the walk had exited it. A name that is missing from the map reads as 0.
    EXPECT_EQ(exits["victim"], 1);
    EXPECT_EQ(exits["victimChild"], 1);
    EXPECT_EQ(victim->getParent(), nullptr);
    h.step(1);
    // No further update arrives, even in the row that removes victim without cleanup.
    EXPECT_EQ(victim->steps, 1);
  }
}

}  // namespace

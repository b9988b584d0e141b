// A layer's own touch handling: off by default; on, it takes one touch at a
// time at the layer's scene-graph priority, swallows what it claims and
// hands the calls to its touch members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

using namespace kite;

namespace {

using Calls = std::vector<std::string>;

// Records each call as "name:phase"; claims when `claims` is set.
class ProbeLayer : public Layer {
 public:
  static ProbeLayer* create(const std::string& name, Calls* calls, bool claims = true) {
    auto* layer = kite::create<ProbeLayer>();
    layer->setName(name);
    layer->calls_ = calls;
    layer->claims_ = claims;
    return layer;
  }
  bool onTouchBegan(Touch* touch, Event*) override {
    record("began");
    lastLocation = touch->getLocation();
    return claims_;
  }
  void onTouchMoved(Touch*, Event*) override { record("moved"); }
  void onTouchEnded(Touch*, Event*) override { record("ended"); }
  void onTouchCancelled(Touch*, Event*) override { record("cancelled"); }
  Vec2 lastLocation;

 private:
  void record(const char* phase) { calls_->push_back(getName() + ":" + phase); }
  Calls* calls_ = nullptr;
  bool claims_ = true;
};

class LayerTouchTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = h.runScene(Scene::create()); }
  static EventDispatcher& events() { return SceneManager::shared().getEventDispatcher(); }

  // A listener on `node` that claims without swallowing and records "name:began".
  void listen(Node* node, const std::string& name) {
    TouchListener* l = TouchListener::create();
    l->onTouchBegan = [this, name](Touch*, Event*) {
      calls.push_back(name + ":began");
      return true;
    };
    events().addTouchListener(l, node);
  }
  // Down, a move and up for touch 0 at (10, 10), one frame each.
  Calls gesture() {
    calls.clear();
    h.touchDown(0, Vec2(10, 10));
    h.step();
    h.touchMove(0, Vec2(12, 14));
    h.step();
    h.touchUp(0, Vec2(12, 14));
    h.step();
    return calls;
  }

  Calls calls;  // outlives the harness's teardown
  testing_support::Harness h;
  Scene* scene = nullptr;
};

TEST_F(LayerTouchTest, OffByDefault) {
  ProbeLayer* layer = ProbeLayer::create("layer", &calls);
  scene->addChild(layer);
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_FALSE(Layer::create()->isTouchEnabled());
  EXPECT_EQ(gesture(), Calls{});
  EXPECT_EQ(events().touchListenerCount(), 0u);
}

TEST_F(LayerTouchTest, OnItClaimsAtTheLayersPriorityAndSwallows) {
  listen(scene, "below");  // the scene is drawn before the layer
  // Switched on before entering: bound when the layer enters.
  ProbeLayer* layer = ProbeLayer::create("layer", &calls);
  layer->setTouchEnabled(true);
  scene->addChild(layer, 1);
  Node* sibling = Node::create();
  scene->addChild(sibling, 0);  // added later, but drawn below the layer
  listen(sibling, "sibling");
  Node* child = Node::create();
  layer->addChild(child);  // drawn above its parent
  listen(child, "child");
  EXPECT_TRUE(layer->isTouchEnabled());
  EXPECT_EQ(gesture(), (Calls{"child:began", "layer:began", "layer:moved", "layer:ended"}));
  EXPECT_EQ(layer->lastLocation, Vec2(10, 10));
}

TEST_F(LayerTouchTest, DefaultBeganClaimsNothing) {
  listen(scene, "below");
  Layer* layer = Layer::create();
  scene->addChild(layer);
  layer->setTouchEnabled(true);  // switched on while running: bound at once
  EXPECT_EQ(gesture(), Calls{"below:began"});
}

TEST_F(LayerTouchTest, SwitchingOffUnbindsIt) {
  listen(scene, "below");
  ProbeLayer* layer = ProbeLayer::create("layer", &calls);
  scene->addChild(layer);
  layer->setTouchEnabled(true);
  EXPECT_EQ(events().touchListenerCount(), 2u);
  layer->setTouchEnabled(false);
  EXPECT_FALSE(layer->isTouchEnabled());
  EXPECT_EQ(events().touchListenerCount(), 1u);
  EXPECT_EQ(gesture(), Calls{"below:began"});

  // Off in the middle of a claimed touch: nothing more of it.
  layer->setTouchEnabled(true);
  calls.clear();
  h.touchDown(0, Vec2(10, 10));
  h.step();
  layer->setTouchEnabled(false);
  h.touchUp(0, Vec2(10, 10));
  h.step();
  EXPECT_EQ(calls, Calls{"layer:began"});
}

TEST_F(LayerTouchTest, PausedOrNotRunningLayerGetsNothing) {
  struct Case {
    const char* name;
    void (*setup)(Scene* scene, ProbeLayer* layer);
  };
  const Case cases[] = {
      {"paused",
       [](Scene* s, ProbeLayer* l) {
         s->addChild(l);
         l->pause();
       }},
      {"never added", [](Scene*, ProbeLayer*) {}},
      {"in a tree that is not running", [](Scene*, ProbeLayer* l) { Node::create()->addChild(l); }},
      {"removed without cleanup",
       [](Scene* s, ProbeLayer* l) {
         s->addChild(l);
         s->removeChild(l, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    events().removeAll();
    listen(scene, "below");
    RefPtr<ProbeLayer> layer(ProbeLayer::create("layer", &calls));
    layer->setTouchEnabled(true);
    c.setup(scene, layer.get());
    EXPECT_EQ(gesture(), Calls{"below:began"});
  }
}

TEST_F(LayerTouchTest, CancelledReachesTheOverride) {
  ProbeLayer* layer = ProbeLayer::create("layer", &calls);
  scene->addChild(layer);
  layer->setTouchEnabled(true);
  h.touchDown(0, Vec2(10, 10));
  h.step();
  SceneManager::shared().post([] { events().touchCancelled(0, Vec2(10, 10)); });
  h.step();
  EXPECT_EQ(calls, (Calls{"layer:began", "layer:cancelled"}));

  // The default does nothing; the touch is over all the same.
  struct Claiming : Layer {
    bool onTouchBegan(Touch*, Event*) override { return true; }
  };
  auto* claiming = kite::create<Claiming>();
  scene->addChild(claiming);  // above the probe: it swallows touch 1
  claiming->setTouchEnabled(true);
  calls.clear();
  h.touchDown(1, Vec2(10, 10));
  h.step();
  ASSERT_EQ(events().activeTouchCount(), 1u);
  SceneManager::shared().post([] { events().touchCancelled(1, Vec2(10, 10)); });
  h.step();
  EXPECT_EQ(events().activeTouchCount(), 0u);
  EXPECT_EQ(calls, Calls{});
}

TEST_F(LayerTouchTest, AddedAgainAfterARemovalWithCleanupItStillTakesTouches) {
  RefPtr<ProbeLayer> layer(ProbeLayer::create("layer", &calls));
  layer->setTouchEnabled(true);
  scene->addChild(layer.get());
  scene->removeChild(layer.get());  // cleanup takes the node's listeners away
  scene->addChild(layer.get());
  EXPECT_EQ(gesture(), (Calls{"layer:began", "layer:moved", "layer:ended"}));
}

}  // namespace

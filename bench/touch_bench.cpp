// One touch (began + ended) through 500 touch listeners on 500 nodes of the
// running scene: nobody claims, or only the last one asked claims. Reports
// the time of one began+ended pair.
#include <benchmark/benchmark.h>

#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

namespace {

constexpr int kListeners = 500;

void runTouches(benchmark::State& state, bool lastAskedClaims) {
  using namespace kite;
  SceneManager& sm = SceneManager::shared();
  View* view = View::create("bench", Size(960, 640));
  view->setDesignResolutionSize(480, 320, ResolutionPolicy::FixedWidth);
  sm.setView(view);
  Scene* scene = Scene::create();
  sm.runWithScene(scene);
  sm.tick(1.0 / 60);
  EventDispatcher& events = sm.getEventDispatcher();
  int claims = 0;
  for (int i = 0; i < kListeners; ++i) {
    Node* node = Node::create();
    scene->addChild(node, i % 7);  // mixed depths, so draw order needs a sort
    TouchListener* l = TouchListener::create();
    // The node added first at depth 0 is drawn first: it is asked last.
    const bool claimer = lastAskedClaims && i == 0;
    l->onTouchBegan = [claimer](Touch*, Event*) { return claimer; };
    l->onTouchEnded = [&claims](Touch*, Event*) { ++claims; };
    events.addTouchListener(l, node);
  }
  for (auto _ : state) {
    events.touchBegan(0, Vec2(10, 10));
    events.touchEnded(0, Vec2(10, 10));
  }
  if (lastAskedClaims && claims != static_cast<int>(state.iterations()))
    state.SkipWithError("the last listener asked did not get the end of its touch");
  state.counters["listeners"] = kListeners;
  sm.reset();
}

void BM_TouchNoneClaims(benchmark::State& state) { runTouches(state, false); }
void BM_TouchLastAskedClaims(benchmark::State& state) { runTouches(state, true); }

BENCHMARK(BM_TouchNoneClaims)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TouchLastAskedClaims)->Unit(benchmark::kNanosecond);

}  // namespace

// One touch (began + ended) through N touch listeners on N nodes of the
// running scene, against a plain loop calling the same handlers in the same
// order. Only the last listener asked claims, so every listener is reached
// and one gets the end. The two are timed alternately, pair by pair, in one
// run; the counters are medians over the pairs:
//   dispatch_ns, loop_ns   one touch through the dispatcher / the plain loop
//                          over the listeners, calling their handler slots
//   bare_ns                the same began functions called from one array
//   per_listener_ns        dispatch_ns / N (flat in N means no growth)
//   ratio, ratio_bare      medians of the per-pair ratios dispatch / loop and
//                          dispatch / bare
// BM_TouchAfterDepthChange times the dispatch right after a depth change, the
// price of one reordering. BM_TeardownWithListeners times removing from the
// running scene, and so releasing, a layer of N nodes that each carry one
// touch and one custom listener: per_node_ns should be flat in N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "kite/EventDispatcher.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

namespace {

constexpr int kNodesPerGroup = 10;
// Touches timed together, so that the clock costs little next to them.
constexpr int kListenerCallsPerSample = 20000;

struct TouchScene {
  kite::Scene* scene = nullptr;
  std::vector<kite::Node*> groups;
  std::vector<kite::TouchListener*> priority;  // in the order the dispatcher asks
  long asked = 0;
  long claims = 0;
  bool recording = false;
  // The began functions again, bare and side by side, in the same order.
  std::vector<std::function<bool(kite::Touch*, kite::Event*)>> bareBegan;
};

// Groups of ten nodes under group nodes, both at mixed depths, a listener on
// every leaf; the leaf added first is drawn first and so asked last: it
// claims.
void buildScene(TouchScene& ts, int listeners) {
  using namespace kite;
  SceneManager& sm = SceneManager::shared();
  sm.reset();
  View* view = View::create("bench", Size(960, 640));
  view->setDesignResolutionSize(480, 320, ResolutionPolicy::FixedWidth);
  sm.setView(view);
  ts.scene = Scene::create();
  sm.runWithScene(ts.scene);
  sm.tick(1.0 / 60);
  EventDispatcher& events = sm.getEventDispatcher();
  std::map<TouchListener*, std::function<bool(Touch*, Event*)>> bare;
  for (int i = 0; i < listeners; ++i) {
    if (i % kNodesPerGroup == 0) {
      Node* group = Node::create();
      ts.scene->addChild(group, (i / kNodesPerGroup) % 3);
      ts.groups.push_back(group);
    }
    Node* node = Node::create();
    ts.groups.back()->addChild(node, i % 7 - 3);  // some below their group
    TouchListener* l = TouchListener::create();
    const bool claimer = i == 0;
    const auto began = [claimer, l, &ts](Touch*, Event*) {
      ++ts.asked;
      if (ts.recording) ts.priority.push_back(l);
      return claimer;
    };
    l->onTouchBegan = began;
    bare[l] = began;
    l->onTouchEnded = [&ts](Touch*, Event*) { ++ts.claims; };
    events.addTouchListener(l, node);
  }
  // The dispatcher's own order, recorded once for the plain loop.
  ts.recording = true;
  events.touchBegan(0, Vec2(10, 10));
  events.touchEnded(0, Vec2(10, 10));
  ts.recording = false;
  if (ts.priority.size() != static_cast<size_t>(listeners)) ts.priority.clear();
  for (TouchListener* l : ts.priority) ts.bareBegan.push_back(bare[l]);
}

// What the dispatcher does at the least: ask each listener in order, then
// end the touch for those that claimed.
void plainTouch(const std::vector<kite::TouchListener*>& listeners, kite::Touch& touch,
                std::vector<kite::TouchListener*>& claimants) {
  kite::Event event(kite::Event::Type::Touch);
  touch.setTouchInfo(0, kite::Vec2(10, 10), true);
  claimants.clear();
  for (kite::TouchListener* l : listeners)
    if (l->onTouchBegan && l->onTouchBegan(&touch, &event)) claimants.push_back(l);
  touch.setTouchInfo(0, kite::Vec2(10, 10), false);
  for (kite::TouchListener* l : claimants)
    if (l->onTouchEnded) l->onTouchEnded(&touch, &event);
}

// The least any dispatch could cost: the began functions called from one
// contiguous array, the claimant's end through its listener.
void bareTouch(const TouchScene& ts, kite::Touch& touch) {
  kite::Event event(kite::Event::Type::Touch);
  touch.setTouchInfo(0, kite::Vec2(10, 10), true);
  kite::TouchListener* claimant = nullptr;
  const size_t n = ts.bareBegan.size();
  for (size_t i = 0; i < n; ++i)
    if (ts.bareBegan[i](&touch, &event)) claimant = ts.priority[i];
  touch.setTouchInfo(0, kite::Vec2(10, 10), false);
  if (claimant) claimant->onTouchEnded(&touch, &event);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <class F>
double timeTouches(int touches, const F& touch) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < touches; ++i) touch();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / touches;
}

void BM_TouchVsPlainLoop(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  TouchScene ts;
  buildScene(ts, listeners);
  if (ts.priority.empty()) {
    state.SkipWithError("could not record the dispatch order");
    return;
  }
  kite::EventDispatcher& events = kite::SceneManager::shared().getEventDispatcher();
  const int touches = std::max(1, kListenerCallsPerSample / listeners);
  kite::Touch touch;
  std::vector<kite::TouchListener*> claimants;
  const auto dispatch = [&events] {
    events.touchBegan(0, kite::Vec2(10, 10));
    events.touchEnded(0, kite::Vec2(10, 10));
  };
  const auto loop = [&] { plainTouch(ts.priority, touch, claimants); };
  const auto bare = [&] { bareTouch(ts, touch); };
  std::vector<double> engineNs, loopNs, bareNs, ratios, bareRatios;
  ts.asked = ts.claims = 0;
  long expectedAsked = 0;
  for (auto _ : state) {
    const double e = timeTouches(touches, dispatch);
    const double p = timeTouches(touches, loop);
    const double b = timeTouches(touches, bare);
    engineNs.push_back(e);
    loopNs.push_back(p);
    bareNs.push_back(b);
    ratios.push_back(e / p);
    bareRatios.push_back(e / b);
    expectedAsked += 3L * touches * listeners;
  }
  if (ts.asked != expectedAsked || ts.claims != expectedAsked / listeners)
    state.SkipWithError("a listener was missed or the claim was not ended");
  state.counters["dispatch_ns"] = median(engineNs);
  state.counters["loop_ns"] = median(loopNs);
  state.counters["per_listener_ns"] = median(engineNs) / listeners;
  state.counters["ratio"] = median(ratios);
  state.counters["bare_ns"] = median(bareNs);
  state.counters["ratio_bare"] = median(bareRatios);
  kite::SceneManager::shared().reset();
}

void BM_TouchAfterDepthChange(benchmark::State& state) {
  const int listeners = static_cast<int>(state.range(0));
  TouchScene ts;
  buildScene(ts, listeners);
  kite::EventDispatcher& events = kite::SceneManager::shared().getEventDispatcher();
  int depth = 0;
  for (auto _ : state) {
    ts.groups.front()->setLocalZOrder(depth++ % 3);
    events.touchBegan(0, kite::Vec2(10, 10));
    events.touchEnded(0, kite::Vec2(10, 10));
  }
  state.counters["per_listener_ns"] = benchmark::Counter(
      static_cast<double>(listeners),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  kite::SceneManager::shared().reset();
}

constexpr const char* kTeardownEvent = "bench_teardown";

// A layer of `nodes` nodes at mixed depths, each with a touch and a custom
// listener, in the running scene; touched and sent the event once so that
// the dispatcher has built its orders.
kite::Node* buildListeningLayer(kite::Scene* scene, int nodes) {
  using namespace kite;
  EventDispatcher& events = SceneManager::shared().getEventDispatcher();
  Node* layer = Node::create();
  scene->addChild(layer);
  for (int i = 0; i < nodes; ++i) {
    Node* node = Node::create();
    layer->addChild(node, i % 7 - 3);
    TouchListener* l = TouchListener::create();
    l->onTouchBegan = [](Touch*, Event*) { return false; };
    events.addTouchListener(l, node);
    events.addCustomListener(
        kTeardownEvent, [](EventCustom*) {}, node);
  }
  AutoreleasePool::shared().drain();
  events.touchBegan(0, Vec2(10, 10));
  events.touchEnded(0, Vec2(10, 10));
  events.dispatchCustomEvent(kTeardownEvent);
  return layer;
}

void BM_TeardownWithListeners(benchmark::State& state) {
  using namespace kite;
  const int nodes = static_cast<int>(state.range(0));
  TouchScene ts;
  buildScene(ts, 0);
  EventDispatcher& events = SceneManager::shared().getEventDispatcher();
  for (auto _ : state) {
    state.PauseTiming();
    Node* layer = buildListeningLayer(ts.scene, nodes);
    state.ResumeTiming();
    layer->removeFromParent();
    state.PauseTiming();
    if (events.touchListenerCount() != 0 || events.customListenerCount() != 0)
      state.SkipWithError("listeners outlived their nodes");
    state.ResumeTiming();
  }
  state.counters["per_node_ns"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  SceneManager::shared().reset();
}

BENCHMARK(BM_TouchVsPlainLoop)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);
BENCHMARK(BM_TouchAfterDepthChange)->Arg(2500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeardownWithListeners)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

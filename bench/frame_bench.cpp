// One frame of the engine without drawing, for N nodes: the action phase
// (each node runs one action), the per-frame steps (each node has one), and
// one world-transform pass over the tree. Reports ns per node per frame.
// Nodes sit in groups of a hundred under the scene.
#include <benchmark/benchmark.h>

#include <vector>

#include "kite/Actions.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/View.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kNodesPerGroup = 100;

class SteppingNode : public kite::Node {
 public:
  SteppingNode() = default;
  static SteppingNode* create() { return kite::create<SteppingNode>(); }
  void update(float dt) override { phase_ += dt; }

 private:
  float phase_ = 0;
};

// Composes node-to-parent transforms down the tree, once per node; returns
// a value depending on every result so the work is not optimised away.
float computeWorldTransforms(const kite::Node* node, const kite::AffineTransform& parentToWorld) {
  const kite::AffineTransform world = parentToWorld * node->getNodeToParentTransform();
  float sum = world.tx + world.ty;
  for (const kite::Node* child : node->getChildren()) sum += computeWorldTransforms(child, world);
  return sum;
}

kite::Scene* buildScene(int nodes) {
  kite::SceneManager& sm = kite::SceneManager::shared();
  sm.reset();
  kite::View* view = kite::View::create("bench", kite::Size(960, 640));
  view->setDesignResolutionSize(480, 320, kite::ResolutionPolicy::FixedWidth);
  sm.setView(view);
  kite::Scene* scene = kite::Scene::create();
  sm.runWithScene(scene);
  sm.tick(kDt);
  kite::Node* group = nullptr;
  for (int i = 0; i < nodes; ++i) {
    if (i % kNodesPerGroup == 0) {
      group = kite::Node::create();
      group->setPosition(static_cast<float>(i % 480), 10);
      scene->addChild(group);
    }
    SteppingNode* node = SteppingNode::create();
    node->setPosition(static_cast<float>(i % 97), static_cast<float>(i % 53));
    node->setContentSize(kite::Size(20, 20));
    node->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    group->addChild(node);
    node->scheduleUpdate();
    if (i % 2)
      node->runAction(kite::RepeatForever::create(kite::RotateBy::create(1, 90)));
    else
      node->runAction(kite::MoveBy::create(1e6f, kite::Vec2(1e5f, 1e5f)));
  }
  sm.tick(kDt);  // everything has stepped once
  return scene;
}

void BM_Frame(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  kite::Scene* scene = buildScene(nodes);
  kite::SceneManager& sm = kite::SceneManager::shared();
  for (auto _ : state) {
    sm.tick(kDt);
    benchmark::DoNotOptimize(computeWorldTransforms(scene, kite::AffineTransform::identity()));
  }
  // Time per node and frame (seconds; shown with an SI prefix, "n" = ns).
  state.counters["per_node_frame"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  sm.reset();
}

BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMicrosecond);

// The same frames in one round of a fixed count, for cache simulation
// (valgrind --tool=cachegrind with --benchmark_filter=BM_FrameFixed/N/): the
// difference between the 11- and the 1-frame run is ten frames without the
// scene's construction.
void BM_FrameFixed(benchmark::State& state) { BM_Frame(state); }

BENCHMARK(BM_FrameFixed)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(60000)
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameFixed)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(60000)
    ->Iterations(11)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

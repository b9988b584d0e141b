// The sanitizer build's scene graph check: a frame that ends with a running
// node outside every running scene aborts. Other builds have no check.
#include <gtest/gtest.h>

#include "Harness.h"
#include "kite/Node.h"
#include "kite/Scene.h"

#ifdef KITE_SANITIZE

namespace {

// Its exit skips the base, so it keeps running after it leaves.
struct StuckNode : kite::Node {
  void onExit() override {}
};

TEST(GraphCheckDeathTest, RunningNodeOutsideARunningSceneAbortsAtTheFramesEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        testing_support::Harness h;
        kite::Scene* scene = h.runScene(kite::Scene::create());
        kite::RefPtr<StuckNode> stuck(kite::create<StuckNode>());
        scene->addChild(stuck.get());
        h.step(1);
        stuck->removeFromParent();
        h.step(1);
      },
      "graph check: [0-9]+ nodes run but [0-9]+ are in running scenes");
}

}  // namespace

#endif  // KITE_SANITIZE

// Per-frame cost of Vorra's play: the play step alone
// (VorraGameScene::update) and the whole engine frame around it (the
// camera follow, the swaying lines, the banners' actions), with nine hammer
// rows and eight clouds alive and the bird in flight. Before each frame the
// bird is put back between the second and third rows, clear of every arm,
// line and head and above no removal line, so every frame tests all nine
// rows and makes or drops nothing. No renderer is attached.
#include <benchmark/benchmark.h>

#include <string>

#include "Harness.h"
#include "QFHelper.h"
#include "VorraGameScene.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;
// Between the rows at y 776 and 976 of the portrait view (centre y 426).
const kite::Vec2 kBirdAt(240, 836);

testing_support::HarnessOptions portrait() {
  testing_support::HarnessOptions options;
  options.frame = kite::Size(640, 1136);
  return options;
}

class VorraCase {
 public:
  VorraCase() : h_(portrait()) {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(std::string(KITE_DEMO_RESOURCES) + "-vorra");
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    kite::Audio::shared().useRecordingBackend();
    kite::Scene* scene = h_.runScene(VorraGameScene::createScene());
    game_ = scene && scene->getChildrenCount() > 0
                ? dynamic_cast<VorraGameScene*>(scene->getChildren().at(0))
                : nullptr;
    if (!game_) return;
    h_.tap(kite::Vec2(100, 100));
    h_.step(20);
    holdBird();
    h_.step();
    ok_ = game_->getIsStarted() && !game_->getIsHit() && game_->getHammers().size() == 9 &&
          game_->getClouds().size() == 8;
  }
  ~VorraCase() { QFHelper::resetForTesting(); }

  bool ok() const { return ok_; }
  VorraGameScene* game() const { return game_; }
  void holdBird() const { game_->getBird()->setPosition(kBirdAt); }
  void step() { h_.step(); }

 private:
  testing_support::Harness h_;
  VorraGameScene* game_ = nullptr;
  bool ok_ = false;
};

void BM_VorraPlayStep(benchmark::State& state) {
  VorraCase c;
  if (!c.ok()) {
    state.SkipWithError("the Vorra play did not reach nine rows in flight");
    return;
  }
  for (auto _ : state) {
    c.holdBird();
    c.game()->update(kDt);
  }
  state.counters["rows"] = static_cast<double>(c.game()->getHammers().size());
  if (c.game()->getIsHit()) state.SkipWithError("the bird hit a row");
}
BENCHMARK(BM_VorraPlayStep);

void BM_VorraPlayFrame(benchmark::State& state) {
  VorraCase c;
  if (!c.ok()) {
    state.SkipWithError("the Vorra play did not reach nine rows in flight");
    return;
  }
  for (auto _ : state) {
    c.holdBird();
    c.step();
  }
  state.counters["rows"] = static_cast<double>(c.game()->getHammers().size());
  if (c.game()->getIsHit()) state.SkipWithError("the bird hit a row");
}
BENCHMARK(BM_VorraPlayFrame);

}  // namespace

BENCHMARK_MAIN();

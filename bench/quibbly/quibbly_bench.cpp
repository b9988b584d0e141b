// Per-frame cost of Quibbly's play: the whole engine frame with the play
// layer answering (a right answer every 20 frames, so a vegetable is always
// flying in or waiting, and the answer time never runs out), and the play
// layer's own per-frame call alone (the timer, the bar and the score label). No renderer is
// attached, so a frame is the engine's work without drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Harness.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "kite/Audio.h"
#include "kite/Log.h"
#include "kite/Scene.h"

namespace {

constexpr int kFramesPerAnswer = 20;

class QuibCase {
 public:
  QuibCase() {
    QFHelper::resetForTesting();
    h_.useGameResources(std::string(KITE_DEMO_RESOURCES) + "-quibbly");
    kite::Audio::shared().useRecordingBackend();
    kite::Scene* scene = h_.runScene(QuibGame::createScene());
    game_ = scene && scene->getChildrenCount() > 0
                ? dynamic_cast<QuibGame*>(scene->getChildren().at(0))
                : nullptr;
    if (!game_) return;
    h_.tap(kite::Vec2(240, 250));
    h_.stepSeconds(1.9);
    ok_ = game_->getState() == QuibGame::kStateAnswering;
  }
  ~QuibCase() { QFHelper::resetForTesting(); }

  bool ok() const { return ok_; }
  QuibGame* game() const { return game_; }
  void frame() {
    if (++frames_ % kFramesPerAnswer == 0) game_->winAtButton(true, game_->getYesButton());
    h_.step();
  }
  bool alive() const { return game_->getState() != QuibGame::kStateOver; }

 private:
  testing_support::Harness h_;
  QuibGame* game_ = nullptr;
  long frames_ = 0;
  bool ok_ = false;
};

std::unique_ptr<QuibCase> g_case;

QuibCase& useCase() {
  if (!g_case) g_case = std::make_unique<QuibCase>();
  return *g_case;
}

void BM_QuibblyFrame(benchmark::State& state) {
  QuibCase& c = useCase();
  if (!c.ok()) {
    state.SkipWithError("the Quibbly scene did not reach play");
    return;
  }
  for (auto _ : state) c.frame();
  state.counters["score"] = c.game()->getScore();
  state.counters["alive"] = c.alive() ? 1 : 0;
}

void BM_QuibblyStep(benchmark::State& state) {
  QuibCase& c = useCase();
  if (!c.ok()) {
    state.SkipWithError("the Quibbly scene did not reach play");
    return;
  }
  // No time passes, so the answer time never runs out however long it runs.
  for (auto _ : state) c.game()->update(0);
  state.counters["answering"] = c.game()->getState() == QuibGame::kStateAnswering ? 1 : 0;
  state.counters["alive"] = c.alive() ? 1 : 0;
}

BENCHMARK(BM_QuibblyFrame);
BENCHMARK(BM_QuibblyStep);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kite::LogCapture quiet;
  benchmark::RunSpecifiedBenchmarks();
  g_case.reset();
  benchmark::Shutdown();
  return 0;
}

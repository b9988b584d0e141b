// Orvik in play on a 640x1136 frame with the real headless renderer: the
// run started, the dot riding the path while the pieces scroll. The layer's
// step alone (path upkeep, scrolling and the two single-pixel samples of the
// last completed frame), the whole engine frame with drawing, and the two
// samples after a drawn frame, read on their own or through the whole-frame
// read.
#include <benchmark/benchmark.h>

#include <memory>

#include "Harness.h"
#include "OrvikMain.h"
#include "PlatformBridge.h"
#include "kite/Log.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

namespace {

constexpr float kDt = 1.0f / 60;

testing_support::HarnessOptions portrait() {
  testing_support::HarnessOptions o;
  o.frame = kite::Size(640, 1136);
  return o;
}

class OrvikCase {
 public:
  OrvikCase() {
    h_.useGameResources(KITE_ORVIK_RESOURCES);
    PlatformBridge::shared().reset();
    if (!renderer_) return;
    kite::Scene* scene = h_.runScene(OrvikMain::createScene());
    layer_ = scene && scene->getChildrenCount() > 0
                 ? dynamic_cast<OrvikMain*>(scene->getChildren().at(0))
                 : nullptr;
    if (!layer_) return;
    h_.tap(kite::Vec2(240, 130));
    h_.stepSeconds(1);
    ok_ = layer_->getIsStarted() && !layer_->getIsOver();
  }

  bool ok() const { return ok_; }
  OrvikMain* layer() const { return layer_; }
  kite::Renderer* renderer() const { return renderer_.get(); }
  void step() { h_.step(); }

 private:
  testing_support::Harness h_{portrait()};
  std::unique_ptr<kite::Renderer> renderer_ =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(640, 1136));
  OrvikMain* layer_ = nullptr;
  bool ok_ = false;
};

std::unique_ptr<OrvikCase> g_case;

OrvikCase& useCase() {
  if (!g_case) g_case = std::make_unique<OrvikCase>();
  return *g_case;
}

bool ready(benchmark::State& state) {
  if (useCase().ok()) return true;
  state.SkipWithError("the Orvik scene did not reach play on the headless renderer");
  return false;
}

void BM_OrvikStep(benchmark::State& state) {
  if (!ready(state)) return;
  OrvikMain* layer = useCase().layer();
  for (auto _ : state) layer->update(kDt);
  state.counters["over"] = layer->getIsOver() ? 1 : 0;
}

void BM_OrvikFrame(benchmark::State& state) {
  if (!ready(state)) return;
  OrvikCase& c = useCase();
  for (auto _ : state) c.step();
  state.counters["over"] = c.layer()->getIsOver() ? 1 : 0;
}

// A drawn frame, then the two samples beside the dot.
void BM_DrawAndTwoSamples(benchmark::State& state, bool wholeFrameRead) {
  if (!ready(state)) return;
  kite::Renderer* renderer = useCase().renderer();
  unsigned sum = 0;
  for (auto _ : state) {
    renderer->drawFrame();
    const kite::Color4B a =
        wholeFrameRead ? renderer->readPixel(302, 480) : renderer->readFramePixel(302, 480);
    const kite::Color4B b =
        wholeFrameRead ? renderer->readPixel(338, 486) : renderer->readFramePixel(338, 486);
    sum += a.r + b.r;
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_OrvikStep);
BENCHMARK(BM_OrvikFrame);
BENCHMARK_CAPTURE(BM_DrawAndTwoSamples, single_pixel_reads, false);
BENCHMARK_CAPTURE(BM_DrawAndTwoSamples, whole_frame_read, true);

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

// A label rewritten every frame, as the in-game time line is: the layout
// alone (what a size query costs), the layout plus the composed texture at
// the x2 content scale (what getTexture() costs), the layout plus its glyph
// quads from the atlas (what drawing it costs), and a hidden label in a
// scene being drawn (no layout at all). Reports ns per rewrite, and the
// layouts made per rewrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "kite/DrawContext.h"
#include "kite/Label.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/SceneManager.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string timeText(int frame) {
  char text[32];
  std::snprintf(text, sizeof text, "TIME %02d:%02d.%02d", frame / 3600 % 60, frame / 60 % 60,
                frame % 60);
  return text;
}

kite::RefPtr<kite::Label> makeLabel() {
  kite::SceneManager::shared().setContentScaleFactor(2);
  kite::RefPtr<kite::Label> label = kite::Label::createWithTTF("TIME 00:00", kFont, 30);
  kite::AutoreleasePool::shared().drain();
  return label;
}

// A label rewritten every frame: layout only, or layout and the texture.
void BM_LabelRelayout(benchmark::State& state) {
  const bool rasterise = state.range(0) != 0;
  kite::RefPtr<kite::Label> label = makeLabel();
  if (!label) {
    state.SkipWithError("font missing");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    label->setString(timeText(++frame));
    if (rasterise) {
      benchmark::DoNotOptimize(label->getTexture());
      kite::AutoreleasePool::shared().drain();
    } else {
      benchmark::DoNotOptimize(label->getContentSize().width);
    }
  }
}
BENCHMARK(BM_LabelRelayout)->Arg(0)->Arg(1)->ArgName("rasterise");

// A label rewritten every frame under a node drawn into a recording
// context (the CPU side of a frame): shown, or hidden.
void BM_LabelDraw(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  kite::RefPtr<kite::Label> label = makeLabel();
  if (!label) {
    state.SkipWithError("font missing");
    return;
  }
  kite::RefPtr<kite::Node> root = kite::Node::create();
  root->addChild(label.get());
  label->setVisible(shown);
  kite::DrawTarget target;
  target.pixelWidth = 960;
  target.pixelHeight = 640;
  target.size = kite::Size(480, 320);
  const uint64_t layoutsBefore = label->getLayoutCount();
  int frame = 0;
  for (auto _ : state) {
    label->setString(timeText(++frame));
    kite::DrawContext context(nullptr, target);
    root->visit(context);
    benchmark::DoNotOptimize(context.pendingVertices().data());
  }
  state.counters["layouts_per_frame"] = benchmark::Counter(
      static_cast<double>(label->getLayoutCount() - layoutsBefore) / state.iterations());
  kite::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_LabelDraw)->Arg(1)->Arg(0)->ArgName("shown");

}  // namespace

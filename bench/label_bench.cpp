// A label rewritten every frame, as the in-game time line is: the layout
// alone (what a size query costs), and the layout plus the texture rebuild
// at the x2 content scale (what drawing it costs). Reports ns per rewrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "kite/Label.h"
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

}  // namespace

// Per-frame cost of the Tovin play step (CircleGame::update) and of the whole
// engine frame around it, with twenty chunks' circles alive: the demo chunk
// files read one above the other, every circle turning. Two states: the dot
// riding the first circle, and the dot in flight, where every frame runs the
// contact search over all circles (the dot is put back in flight before each
// frame). No renderer is attached, so a frame is the engine's work without
// drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CircleGame.h"
#include "CircleGameProbe.h"
#include "GameCircle.h"
#include "GameDot.h"
#include "Harness.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"

namespace {

constexpr int kChunks = 20;
constexpr float kDt = 1.0f / 60;
// A point of the flight, in worldNode coordinates, and its velocity.
const kite::Vec2 kFlightPoint(240, 160);
const kite::Vec2 kFlightVelocity(0, 1);

class TovinCase {
 public:
  TovinCase() {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(std::string(KITE_DEMO_RESOURCES) + "-tovin");
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    kite::Audio::shared().useRecordingBackend();
    kite::Scene* scene = h_.runScene(CircleGame::createScene());
    game_ = scene && scene->getChildrenCount() > 0
                ? dynamic_cast<CircleGame*>(scene->getChildren().at(0))
                : nullptr;
    h_.step();
    if (!game_ || game_->getChunks().empty()) return;
    // Fill up to twenty chunks, the files in turn, stacked as the stream does.
    for (size_t i = game_->getChunks().size(); i < kChunks; ++i) {
      kite::RefPtr<kite::SceneReader> reader =
          kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
      kite::Node* root =
          reader->read(CircleGame::kChunkFiles[i % CircleGame::kChunkFileCount], game_);
      if (!root) return;
      kite::Node* last = game_->getChunks().back();
      root->setPosition(0, last->getPositionY() + last->getContentSize().height + 10);
      game_->getWorldNode()->addChild(root, 0);
      CircleGameProbe::chunks(game_).pushBack(root);
    }
    // Nothing ends the measured state: the circles do not fade, and the dot
    // rides the first circle (which keeps it off the walls) or flies from a
    // fixed point.
    CircleGameProbe::circleFadeTime(game_) = 1e6f;
    h_.tap(kite::Vec2(240, 160));
    h_.stepSeconds(1.6);
    ok_ = game_->getIsStarted() && !game_->getIsGameOver() && game_->getChunks().size() == kChunks;
    riding_ = game_->getDot()->getOnCircle();
    ridingAt_ = game_->getDot()->getPosOnCircle();
  }
  ~TovinCase() { QFHelper::resetForTesting(); }

  bool ok() const { return ok_; }
  CircleGame* game() const { return game_; }
  size_t circles() const { return game_->allExistCircles().size(); }
  void step() { h_.step(); }
  // Before a flight frame: the dot in flight from the same point, the view
  // where it was.
  void fly() {
    GameDot* dot = game_->getDot();
    dot->setOnCircle(nullptr);
    dot->setLastOnCircle(nullptr);
    dot->setPosition(kFlightPoint);
    dot->setNonRotateSpeed(kFlightVelocity);
    game_->getWorldNode()->setPosition(0, 0);
  }
  // Before a riding frame: the dot back on the first circle.
  void ride() {
    game_->getDot()->setOnCircle(riding_);
    game_->getDot()->setPosOnCircle(ridingAt_);
    game_->getWorldNode()->setPosition(0, 0);
  }
  bool alive() const { return !game_->getIsGameOver(); }

 private:
  testing_support::Harness h_;
  CircleGame* game_ = nullptr;
  GameCircle* riding_ = nullptr;
  kite::Vec2 ridingAt_;
  bool ok_ = false;
};

std::unique_ptr<TovinCase> g_case;

TovinCase& useCase() {
  if (!g_case) g_case = std::make_unique<TovinCase>();
  return *g_case;
}

void BM_TovinStep(benchmark::State& state, bool flying) {
  TovinCase& c = useCase();
  if (!c.ok()) {
    state.SkipWithError("the Tovin scene did not reach play with twenty chunks");
    return;
  }
  for (auto _ : state) {
    if (flying)
      c.fly();
    else
      c.ride();
    c.game()->update(kDt);
  }
  state.counters["circles"] = static_cast<double>(c.circles());
  state.counters["alive"] = c.alive() ? 1 : 0;
}

void BM_TovinFrame(benchmark::State& state, bool flying) {
  TovinCase& c = useCase();
  if (!c.ok()) {
    state.SkipWithError("the Tovin scene did not reach play with twenty chunks");
    return;
  }
  for (auto _ : state) {
    if (flying)
      c.fly();
    else
      c.ride();
    c.step();
  }
  state.counters["circles"] = static_cast<double>(c.circles());
  state.counters["alive"] = c.alive() ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_TovinStep, riding_20_chunks, false);
BENCHMARK_CAPTURE(BM_TovinStep, flying_20_chunks, true);
BENCHMARK_CAPTURE(BM_TovinFrame, riding_20_chunks, false);
BENCHMARK_CAPTURE(BM_TovinFrame, flying_20_chunks, true);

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

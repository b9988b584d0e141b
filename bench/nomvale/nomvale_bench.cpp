// Per-frame cost of Nomvale in play with a busy field: 60 enemies (six
// groups of three still liners, joined by 18 cut lines, and 42 drifting
// enemies of the four other kinds bouncing off the walls), four wave rocks
// and the hero at the centre absorbing whatever comes near.
//  - SceneStep: the scene's own per-frame call (NomGameScene::update).
//  - Frame: the whole engine frame without drawing: actions, every per-frame
//    call, the physics step.
//  - DrawnFrame: the same frame drawn by the headless renderer and finished
//    (glFinish).
// To keep the field as it is for as long as the benchmark runs, the hero
// absorbs at a rate of 0 (every absorbing step still runs, nothing dies),
// its body reports no contacts and the liners stand clear of its reach, so
// the run never ends; the wave timer is off (an untimed wave).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Harness.h"
#include "NomGameScene.h"
#include "NomObjectBasic.h"
#include "NomObjectBoom.h"
#include "NomObjectLiner.h"
#include "NomObjectNinja.h"
#include "NomObjectSpliter.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Renderer.h"
#include "kite/SceneManager.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kLinerGroups = 6;
constexpr int kLinersPerGroup = 3;
constexpr int kDrifters = 42;
constexpr float kDriftSpeed = 150;

// Deterministic places without touching the game's shared generator.
struct Lcg {
  uint32_t s = 2024;
  float next(float max) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * max;
  }
};

class Field {
 public:
  Field() {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_NOMVALE_RESOURCES);
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    kite::Audio::shared().useRecordingBackend();
    kite::setLogSink([](const kite::LogLine&) {});
    QFHelper::getInstance()->setIsInTut(false);
    kite::Scene* scene = h_.runScene(NomGameScene::createScene());
    game_ = scene && !scene->getChildren().empty()
                ? dynamic_cast<NomGameScene*>(scene->getChildren().at(0))
                : nullptr;
    if (!game_ || !game_->getMainCharObj() || !game_->getGamePlayNode()) {
      error_ = "the Nomvale scene was not built";
      return;
    }
    populate();
    h_.stepSeconds(2);  // the rocks slide in
  }
  ~Field() {
    kite::setLogSink(nullptr);
    QFHelper::resetForTesting();
  }

  const std::string& error() const { return error_; }
  NomGameScene* game() const { return game_; }
  void counters(benchmark::State& state) const {
    state.counters["enemies"] = static_cast<double>(game_->getMovingObjs().size());
    state.counters["cut_lines"] = static_cast<double>(game_->getCutLines().size());
    state.counters["rocks"] = static_cast<double>(game_->getRocks().size());
    state.counters["over"] = game_->getIsGameOver() ? 1 : 0;
  }

 private:
  void populate() {
    NomHero* hero = game_->getMainCharObj();
    hero->setPosition(VisibleRect::center());
    hero->setAbsorbHpPerSecond(0);
    hero->getPhysicsBody()->setContactTestBitmask(0);
    game_->setIsPlaying(true);
    game_->setWaveDuration(5000);

    const float r = VisibleRect::right().x, t = VisibleRect::top().y;
    game_->showRocks({{{0, 60}, {40, 90}, {0, 120}}}, {{{r, 200}, {r - 40, 230}, {r, 260}}},
                     {{{300, t}, {330, t - 30}, {360, t}}}, {{{100, 0}, {130, 30}, {160, 0}}}, 0);

    kite::RefVector<NomObject> all = game_->getMovingObjs();
    Lcg lcg;
    // Liners in a row along the top, out of the hero's reach.
    for (int g = 0; g < kLinerGroups; ++g) {
      for (int i = 0; i < kLinersPerGroup; ++i) {
        NomObject* liner = NomObjectLiner::create(kite::Size(15, 15), 60);
        liner->setTag(NomGameScene::kFirstLinerGroup + g);
        add(liner, kite::Vec2(40 + 70 * g + 15 * i, t - 20 - 8 * i), kite::Vec2(), &all);
      }
    }
    for (int i = 0; i < kDrifters; ++i) {
      const kite::Size size(15, 15);
      NomObject* enemy = nullptr;
      switch (i % 4) {
        case 0:
          enemy = NomObjectBasic::create(size, 120);
          break;
        case 1:
          enemy = NomObjectSpliter::create(size, 120);
          break;
        case 2:
          enemy = NomObjectNinja::create(size, 120);
          break;
        default:
          enemy = NomObjectBoom::create(size, 120);
      }
      const float angle = lcg.next(6.2831853f);
      add(enemy, kite::Vec2(20 + lcg.next(r - 40), 20 + lcg.next(t - 80)),
          kite::Vec2(std::cos(angle), std::sin(angle)) * kDriftSpeed, &all);
    }
    game_->setMovingObjs(all);
  }

  void add(NomObject* enemy, const kite::Vec2& p, const kite::Vec2& v,
           kite::RefVector<NomObject>* all) {
    enemy->setOriginalSpeed(v);
    enemy->setNormalRotatingSpeedPerSecond(300);
    game_->getGamePlayNode()->addChild(enemy, 0);
    enemy->setPosition(p);
    all->pushBack(enemy);
  }

  testing_support::Harness h_;
  NomGameScene* game_ = nullptr;
  std::string error_;
};

std::unique_ptr<Field> g_field;

Field& field() {
  if (!g_field) g_field = std::make_unique<Field>();
  return *g_field;
}

void BM_SceneStep(benchmark::State& state) {
  Field& f = field();
  if (!f.error().empty()) return state.SkipWithError(f.error().c_str());
  kite::AutoreleasePool& pool = kite::AutoreleasePool::shared();
  for (auto _ : state) {
    f.game()->update(static_cast<float>(kDt));
    if (pool.size()) pool.drain();
  }
  f.counters(state);
}

void BM_Frame(benchmark::State& state) {
  Field& f = field();
  if (!f.error().empty()) return state.SkipWithError(f.error().c_str());
  kite::SceneManager& sm = kite::SceneManager::shared();
  for (auto _ : state) sm.tick(kDt);
  f.counters(state);
}

void BM_DrawnFrame(benchmark::State& state) {
  Field& f = field();
  if (!f.error().empty()) return state.SkipWithError(f.error().c_str());
  std::unique_ptr<kite::Renderer> renderer =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(960, 640));
  if (!renderer) return state.SkipWithError("no headless renderer");
  kite::SceneManager& sm = kite::SceneManager::shared();
  sm.tick(kDt);  // uploads the textures
  for (auto _ : state) {
    sm.tick(kDt);
    glFinish();
  }
  f.counters(state);
  state.counters["draw_calls"] = static_cast<double>(renderer->getLastFrameStats().drawCalls);
}

BENCHMARK(BM_SceneStep);
BENCHMARK(BM_Frame);
BENCHMARK(BM_DrawnFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setupQFLoaderLibrary();
  benchmark::RunSpecifiedBenchmarks();
  g_field.reset();
  benchmark::Shutdown();
  return 0;
}

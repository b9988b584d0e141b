// Per-frame cost of the Emberway play step (EWGame::update) and of the whole
// engine frame around it, while a level is being played: the heroine stands
// on the block after the start block and the darkness runs. Two levels: the
// busiest demo level, and one generated at start-up from it with ten copies
// side by side (ten times its blocks and hazards). Every hazard runs: the
// level's crashing stones and spikes cycle, and each copy launches a flying
// stone and drops a falling stone once a second, as spawner blocks and
// triggers do, out of the heroine's reach. No renderer is attached, so a
// frame is the engine's work without drawing. After the runs, the step's
// share of the frame is printed for each level.
#include <benchmark/benchmark.h>
#include <jansson.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWGame.h"
#include "EWGroundStab.h"
#include "EWHero.h"
#include "Harness.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "kite/Audio.h"
#include "kite/Control.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Object.h"
#include "kite/SceneManager.h"

namespace {

constexpr double kDt = 1.0 / 60;
// Level list entries ("level_" + entry is the file).
const char* const kDemoLevel = "6";
const char* const kWideLevel = "bench_x10";
constexpr int kCopies = 10;
// Run-time stones: launched once a second per copy, this far above the
// heroine.
constexpr int kSpawnEvery = 60;
constexpr float kSpawnHeight = 150.0f;

// Filled once at start-up, before any benchmark runs.
std::string g_wideScene;
double g_levelWidth = 0;
std::vector<std::string> g_levelEntries;

// --- the generated level ---

std::string classOf(const json_t* node) {
  const char* name = json_string_value(json_object_get(node, "class"));
  return name ? name : "";
}

int tagOf(const json_t* node) {
  const json_t* tag = json_object_get(node, "tag");
  return json_is_integer(tag) ? static_cast<int>(json_integer_value(tag)) : -1;
}

json_t* positionOf(const json_t* node) {
  json_t* position = json_object_get(node, "position");
  return json_is_array(position) && json_array_size(position) == 2 &&
                 json_is_number(json_array_get(position, 0))
             ? position
             : nullptr;
}

// The x span of the blocks plus their mean spacing: a copy shifted by this
// much starts one step to the right of the last block.
double levelWidth(const json_t* children) {
  double low = 0, high = 0;
  int blocks = 0;
  for (size_t i = 0; i < json_array_size(children); ++i) {
    const json_t* child = json_array_get(children, i);
    const json_t* position = positionOf(child);
    if (classOf(child) != "EWBlock" || !position) continue;
    const double x = json_number_value(json_array_get(position, 0));
    low = blocks ? std::min(low, x) : x;
    high = blocks ? std::max(high, x) : x;
    ++blocks;
  }
  if (blocks < 2) return 0;
  return (high - low) * blocks / (blocks - 1);
}

// A copy of child shifted right by dx; goal false turns a goal block into a
// plain one (no goal tag, no goal sign), so the level keeps a single goal.
json_t* shiftedCopy(const json_t* child, double dx, bool goal) {
  json_t* copy = json_deep_copy(child);
  if (json_t* position = positionOf(copy)) {
    const double x = json_number_value(json_array_get(position, 0));
    json_array_set_new(position, 0, json_real(x + dx));
  }
  if (!goal && classOf(copy) == "EWBlock" && tagOf(copy) == EWBlock::kTagGoal) {
    json_object_del(copy, "tag");
    json_t* kids = json_object_get(copy, "children");
    for (size_t i = json_array_size(kids); i-- > 0;)
      if (tagOf(json_array_get(kids, i)) == EWBlock::kTagMarker) json_array_remove(kids, i);
  }
  return copy;
}

// The level file at path repeated copies times, each copy shifted right by
// the level's width. The root markers appear once; the start block is the
// first block of the first copy (the first block in file order), the goal
// that of the last copy. Empty (logged) when the file cannot be read.
std::string repeatLevel(const std::string& path, int copies) {
  json_error_t error;
  json_t* doc = json_load_file(path.c_str(), 0, &error);
  json_t* root = doc ? json_object_get(doc, "root") : nullptr;
  json_t* children = root ? json_object_get(root, "children") : nullptr;
  const double width = levelWidth(children);
  g_levelWidth = width;
  if (!json_is_array(children) || width <= 0) {
    kite::log("play_bench: cannot repeat level %s (%s)", path.c_str(),
              doc ? "fewer than two blocks" : error.text);
    if (doc) json_decref(doc);
    return "";
  }
  json_t* repeated = json_array();
  for (int k = 0; k < copies; ++k) {
    for (size_t i = 0; i < json_array_size(children); ++i) {
      const json_t* child = json_array_get(children, i);
      const int tag = tagOf(child);
      const bool marker = classOf(child).empty() &&
                          (tag == EWGame::kTagOrderedPath || tag == EWGame::kTagCollapseInterval);
      if (marker && k > 0) continue;
      json_array_append_new(repeated, shiftedCopy(child, k * width, k == copies - 1));
    }
  }
  json_object_set_new(root, "children", repeated);
  char* text = json_dumps(doc, JSON_COMPACT);
  std::string out = text ? text : "";
  free(text);
  json_decref(doc);
  return out;
}

std::string plistOfStrings(const std::vector<std::string>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
  for (const std::string& e : entries) xml += "  <string>" + e + "</string>\n";
  return xml + "</array>\n</plist>\n";
}

// --- one level being played ---

// The demo resources as the launch step finds them, with the harness's
// resource root searched first: it holds the level list (the demo list plus
// the generated level) and the generated level file. The play scene of the
// level is run up to a measurable playing frame; error() says why not.
class PlayCase {
 public:
  explicit PlayCase(const std::string& entry) : entry_(entry) {
    QFHelper::resetForTesting();
    kite::FileUtils& files = kite::FileUtils::shared();
    files.setResourceRoot(KITE_DEMO_RESOURCES);
    files.addSearchPath(h_.resourceDir());
    files.addSearchPath("publish");
    files.addSearchPath("misc_res");
    files.addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    audio_ = &kite::Audio::shared().useRecordingBackend();
    h_.writeResource("lv.plist", plistOfStrings(g_levelEntries));
    h_.writeResource(std::string("level_") + kWideLevel + ".scene", g_wideScene);
    start();
  }
  ~PlayCase() { QFHelper::resetForTesting(); }
  PlayCase(const PlayCase&) = delete;
  PlayCase& operator=(const PlayCase&) = delete;

  const std::string& entry() const { return entry_; }
  const std::string& error() const { return error_; }
  EWGame* game() const { return game_; }
  // The measured state: alive, standing, taps accepted, darkness and play
  // clock running.
  bool playing() const {
    const EWHero* hero = game_ ? game_->getHero() : nullptr;
    return hero && !hero->getIsDead() && hero->getStandingBlock() && game_->getCanInteractGame() &&
           game_->getDarknessStarted() && game_->getElapsedTime() >= 0;
  }
  int blockCount() const { return game_ ? game_->getLevelBlockCount() + 1 : 0; }
  int hazardCount() const {
    int n = 0;
    if (kite::Node* level = game_ ? game_->getLevelNode() : nullptr)
      for (kite::Node* child : level->getChildren())
        if (dynamic_cast<EWGroundStab*>(child) || dynamic_cast<EWCrashingBoom*>(child) ||
            dynamic_cast<EWFallingBoom*>(child) || dynamic_cast<EWFlyingBoom*>(child))
          ++n;
    return n;
  }
  size_t logLines() { return h_.log().lines().size(); }
  uint64_t timeLabelLayouts() const {
    const kite::Label* label = game_ ? game_->getTimeLabel() : nullptr;
    return label ? label->getLayoutCount() : 0;
  }
  // Every kSpawnEvery frames, one flying and one falling stone per copy of
  // the level, above the heroine's copy of her block.
  void spawnStones() {
    if (++frame_ % kSpawnEvery) return;
    const EWHero* hero = game_->getHero();
    const kite::Vec2 at =
        EWGame::convertBetween(hero->getParent(), game_->getLevelNode(), hero->getPosition());
    const int copies = entry_ == kWideLevel ? kCopies : 1;
    for (int k = 0; k < copies; ++k) {
      game_->createFlyingBoomAtY(at.y + kSpawnHeight, "normal");
      game_->createFallingBoomAtPoint(
          at + kite::Vec2(static_cast<float>(k * g_levelWidth), kSpawnHeight), "normal");
    }
  }
  void clearRecords() {
    h_.log().clear();
    audio_->clear();
  }

 private:
  bool fail(const std::string& why) {
    error_ = "level_" + entry_ + ": " + why;
    return false;
  }

  bool stepUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) h_.step();
    return done();
  }

  bool start() {
    QFHelper* helper = QFHelper::getInstance();
    const std::vector<std::string> levels = helper->getLevels();
    int index = -1;
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i] == "level_" + entry_) index = static_cast<int>(i);
    if (index < 0) return fail("not in the level list");
    helper->setSkipLevelOpen(true);
    helper->setCurrentLevel(index);
    h_.runScene(EWGame::createScene());
    game_ = EWGame::getGame();
    if (!game_ || !game_->getLevelNode()) return fail("did not load");
    if (!stepUntil([this] { return game_->getCanInteractGame(); }, 5))
      return fail("the heroine never landed on the start block");

    // One correct tap of a shape button, pressed and released: it starts the
    // play clock, and the jump to the next block starts the darkness.
    EWHero* hero = game_->getHero();
    const std::vector<EWBlock*> next = game_->findNextBlockWithHeroDirection(hero->getDirIsRight());
    if (next.empty()) return fail("no block after the start block");
    EWBlock* target = next.front();
    const std::string type = target->getType();
    kite::ControlButton* button = type == "1"   ? game_->getMoonButton()
                                  : type == "2" ? game_->getStarButton()
                                                : nullptr;
    if (!button) return fail("no button for the next block's shape " + type);
    game_->colorButtonTapped(button, kite::Control::EventType::TouchDown);
    game_->colorButtonTapped(button, kite::Control::EventType::TouchUpInside);
    if (game_->getTargetBlock() != target) return fail("the tap started no jump");
    if (!stepUntil(
            [&] { return hero->getStandingBlock() == target && game_->getCanInteractGame(); }, 3))
      return fail("the heroine never landed on the next block");
    // With no visited block behind her the darkness keeps running but never
    // collapses the block she stands on, so every measured frame is alike.
    game_->setHeroHasBeenOnBlocks(kite::RefVector<EWBlock>());
    h_.stepSeconds(1);  // the camera settles
    if (!playing()) return fail("not playing after the landing");
    clearRecords();
    return true;
  }

  testing_support::Harness h_;
  std::string entry_;
  std::string error_;
  kite::RecordingAudioBackend* audio_ = nullptr;
  EWGame* game_ = nullptr;
  long frame_ = 0;
};

// The case being measured; rebuilt when a benchmark of another level runs.
std::unique_ptr<PlayCase> g_case;

PlayCase& useCase(const std::string& entry) {
  if (!g_case || g_case->entry() != entry) {
    g_case.reset();
    g_case = std::make_unique<PlayCase>(entry);
  }
  return *g_case;
}

void reportCase(benchmark::State& state, PlayCase& play, size_t logLinesBefore,
                uint64_t layoutsBefore) {
  state.counters["blocks"] = play.blockCount();
  state.counters["hazards"] = play.hazardCount();
  // 1 when the state measured held to the end of the run.
  state.counters["playing"] = play.playing() ? 1 : 0;
  state.counters["log_lines"] = static_cast<double>(play.logLines() - logLinesBefore);
  // The in-game time line is rewritten every frame but hidden: 0 expected.
  state.counters["time_layouts"] = static_cast<double>(play.timeLabelLayouts() - layoutsBefore);
  play.clearRecords();
}

// The play step alone, called as the frame loop calls it; what it
// autoreleases is released each call as at the end of a frame.
void BM_PlayStep(benchmark::State& state, const char* entry) {
  PlayCase& play = useCase(entry);
  if (!play.error().empty()) {
    state.SkipWithError(play.error().c_str());
    return;
  }
  EWGame* game = play.game();
  kite::AutoreleasePool& pool = kite::AutoreleasePool::shared();
  const size_t logged = play.logLines();
  const uint64_t layouts = play.timeLabelLayouts();
  for (auto _ : state) {
    game->update(static_cast<float>(kDt));
    if (pool.size()) pool.drain();
  }
  reportCase(state, play, logged, layouts);
}

// One whole engine frame with the play scene running.
void BM_EngineFrame(benchmark::State& state, const char* entry) {
  PlayCase& play = useCase(entry);
  if (!play.error().empty()) {
    state.SkipWithError(play.error().c_str());
    return;
  }
  kite::SceneManager& sm = kite::SceneManager::shared();
  const size_t logged = play.logLines();
  const uint64_t layouts = play.timeLabelLayouts();
  for (auto _ : state) {
    play.spawnStones();
    sm.tick(kDt);
  }
  reportCase(state, play, logged, layouts);
}

BENCHMARK_CAPTURE(BM_PlayStep, level_6, kDemoLevel);
BENCHMARK_CAPTURE(BM_EngineFrame, level_6, kDemoLevel);
BENCHMARK_CAPTURE(BM_PlayStep, level_6_x10, kWideLevel);
BENCHMARK_CAPTURE(BM_EngineFrame, level_6_x10, kWideLevel);

// The display reporter of the command line, which also keeps the time per
// iteration of each benchmark (the median of the repetitions when there are
// several) and prints the step's share of the frame per level.
class ShareReporter : public benchmark::BenchmarkReporter {
 public:
  explicit ShareReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override {
    display_->SetOutputStream(&GetOutputStream());
    display_->SetErrorStream(&GetErrorStream());
    return display_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      const double ns =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Iteration) single_[run.run_name.str()] = ns;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        median_[run.run_name.str()] = ns;
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override {
    display_->Finalize();
    for (const char* level : {"level_6", "level_6_x10"}) {
      double step = 0, frame = 0;
      if (!find(std::string("BM_PlayStep/") + level, &step) ||
          !find(std::string("BM_EngineFrame/") + level, &frame))
        continue;
      std::fprintf(stdout, "%-12s play step %10.0f ns of frame %10.0f ns: %5.1f %%\n", level, step,
                   frame, 100 * step / frame);
    }
    std::fflush(stdout);
  }

 private:
  bool find(const std::string& name, double* ns) const {
    for (const auto* times : {&median_, &single_}) {
      const auto it = times->find(name);
      if (it != times->end()) {
        *ns = it->second;
        return true;
      }
    }
    return false;
  }

  benchmark::BenchmarkReporter* display_;
  std::map<std::string, double> single_;
  std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  setupQFLoaderLibrary();
  g_wideScene = repeatLevel(
      std::string(KITE_DEMO_RESOURCES) + "/publish/level_" + kDemoLevel + ".scene", kCopies);
  {
    // The demo level list, read as the play layer reads it, plus the
    // generated level.
    testing_support::Harness h;
    QFHelper::resetForTesting();
    kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
    kite::FileUtils::shared().addSearchPath("publish");
    for (const std::string& level : QFHelper::getInstance()->getLevels())
      g_levelEntries.push_back(level.substr(std::string("level_").size()));
    QFHelper::resetForTesting();
  }
  g_levelEntries.push_back(kWideLevel);

  ShareReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_case.reset();
  benchmark::Shutdown();
  return 0;
}

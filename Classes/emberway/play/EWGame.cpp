// The play layer: its scene and factories, construction and entry into the
// running scene, level entry from outside a play scene, and the backdrop.
#include "EWGame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlatformBridge.h"
#include "QFHelper.h"
#include "QFInfiniteScrollNode.h"
#include "QFLoadingNode.h"
#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/Dictionary.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/Value.h"

namespace {

// Set by createScene() and cleared by the destructor of the layer it points to. It is a plain
// pointer that keeps nothing alive; the scene holding the layer does that.
EWGame* s_game = nullptr;

const char* const kTimesFile = "times.plist";
constexpr float kEnterFade = 0.1f;
constexpr float kPlaySceneFade = 0.3f;
constexpr int kRateEveryLevels = 30;

// Back to front on the play layer: backdrop, dark cover, game node, scene light. kHeroDepth is
// different: it orders the heroine among the children of the game node.
constexpr int kBackgroundDepth = -2;
constexpr int kDarkCoverDepth = -1;
constexpr int kGameNodeDepth = 1;
constexpr int kSceneLightDepth = 20;
constexpr int kHeroDepth = 3;
constexpr uint8_t kSceneLightOpacity = 180;
constexpr float kSceneLightOffsetX = -30.0f;
const kite::Color3B kBackdropStartColor(51, 51, 51);

// One scrolling picture of a backdrop. The depth orders it among the strips of its set, and the
// tag travels on the scroll node so that updateBackground() can read the factor back from there.
struct Strip {
  const char* picture;
  int depth;
  int tag;
  float scale;
};

// Tag / 100 is the parallax factor; a negative tag drifts by itself.
const Strip kForest[] = {
    {"wisp_scene_forest_05.png", 7, 35, 1},
    {"wisp_scene_forest_04.png", 8, 40, 1},
    {"wisp_scene_forest_03.png", 9, 45, 1},
    {"wisp_scene_forest_02.png", 10, 50, 1},
    {"wisp_scene_forest_01.png", 11, 55, 1},
    {"wisp_scene_forest_06.png", 6, 30, 1},
    {"wisp_scene_forest_07.png", 5, 25, 1},
    {"wisp_scene_forest_08.png", 4, 20, 1},
    {"wisp_scene_forest_09.png", 3, 15, 1},
    {"wisp_scene_forest_01wisp_scene_forest_10.png", 2, 10, 1},
    {"wisp_scene_forest_11.png", 1, 5, 1},
    {"wisp_scene_stone.png", 15, 70, 1},
    {"wisp_scene_fog_02.png", 14, -5, 1},
    {"wisp_scene_fog_01.png", 13, -6, 1},
};

const Strip kTemple[] = {
    {"wisp_scene_temple_05.png", 5, 25, 1},  {"wisp_scene_temple_04.png", 4, 20, 1},
    {"wisp_scene_temple_03.png", 3, 15, 1},  {"wisp_scene_temple_02.png", 2, 10, 1},
    {"wisp_scene_temple_01.png", 1, 5, 1},   {"wisp_scene_temple_06.png", 6, 30, 1},
    {"wisp_scene_temple_07.png", 7, 35, 1},  {"wisp_scene_temple_08.png", 8, 40, 1},
    {"wisp_scene_temple_09.png", 15, 45, 1}, {"wisp_scene_temple_stone.png", 15, 70, 1},
    {"wisp_scene_fog_02.png", 14, -5, 1},    {"wisp_scene_fog_01.png", 13, -6, 1},
};

// The first strip of depth 1 is the only one in the three tables with a scale other than 1.
const Strip kLake[] = {
    {"wisp_scene_lake_05.png", 15, 25, 1}, {"wisp_scene_lake_04.png", 8, 20, 1},
    {"wisp_scene_lake_03.png", 9, 15, 1},  {"wisp_scene_lake_02.png", 2, 10, 1},
    {"wisp_scene_lake_01.png", 1, 5, 2},   {"wisp_scene_lake_06.png", 14, -5, 1},
    {"wisp_scene_lake_07.png", 13, -6, 1},
};

// The array length is deduced, so tables of different sizes (14, 12 and 7 strips) come back as one
// type that stripsOfArtSet() can return.
template <size_t N>
std::vector<Strip> stripsOf(const Strip (&table)[N]) {
  return std::vector<Strip>(table, table + N);
}

// A stored key of one level: format holds one "%d".
std::string formatKey(const char* format, int level) {
  // The longest key used here, "attempt_lv_" with a full int, needs 22 characters and the end
  // mark, so 64 is ample; snprintf would cut a longer one instead of overrunning.
  char key[64];
  std::snprintf(key, sizeof key, format, level);
  return key;
}

// Every number except 0 and 1 gives the lake. This default is needed, because
// artSetOfCurrentLevel() can return 3 or more for the last levels of a list.
std::vector<Strip> stripsOfArtSet(int artSet) {
  if (artSet == 0) return stripsOf(kForest);
  if (artSet == 1) return stripsOf(kTemple);
  return stripsOf(kLake);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scene, factories and the process-wide play layer

kite::Scene* EWGame::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("EWGame: the play scene could not be made");
    return nullptr;
  }
  if (kite::PhysicsWorld* world = scene->getPhysicsWorld()) world->setGravity(kite::Vec2(0, -98));
  EWGame* layer = EWGame::create();
  if (!layer) {
    // The caller still gets a scene to run, only without a play layer, and s_game keeps its former
    // value.
    kite::log("EWGame: the play layer of level %d could not be made",
              QFHelper::getInstance()->getCurrentLevel());
    return scene;
  }
  scene->addChild(layer);
  // Set only after create() has returned, so while a layer is being built getGame() still gives
  // the previous layer or null. Code run from initData() must not look for the new layer there.
  s_game = layer;
  return scene;
}

EWGame* EWGame::create() { return kite::create<EWGame>(); }

EWGame* EWGame::create(const std::string& name) { return kite::create<EWGame>(name); }

EWGame* EWGame::getGame() { return s_game; }

std::string EWGame::levelAttemptsKey(int level) { return formatKey(kKeyLevelAttempts, level); }

std::string EWGame::levelRateKey(int level) { return formatKey(kKeyLevelRate, level); }

kite::Vec2 EWGame::convertBetween(const kite::Node* from, const kite::Node* to,
                                  const kite::Vec2& point) {
  const kite::Vec2 world = from ? from->convertToWorldSpace(point) : point;
  return to ? to->convertToNodeSpace(world) : world;
}

EWGame::~EWGame() {
  // Screens that outlive this scene (the level select) must not reach a
  // freed layer; a newer layer keeps the pointer.
  if (s_game == this) s_game = nullptr;
}

// ---------------------------------------------------------------------------
// Construction and entry

bool EWGame::init() { return kite::Layer::init() && initData(); }

bool EWGame::init(const std::string& /*name*/) { return kite::Layer::init(); }

// The order matters: both sets of controls and the game node with the heroine must exist before
// startLevel(), which after a death hides the controls and loads the level at once.
bool EWGame::initData() {
  readStarTimes();
  hp = 0.5f;
  setupBeforeGameUIs();
  setupInGameUIs();
  scheduleUpdate();
  setupGame();
  startLevel();
  return true;
}

// Takes the two star times of the current level from a text such as "12.5, 20". Both members
// change together or not at all, so every early return leaves the defaults 1 and 3 in place.
void EWGame::readStarTimes() {
  kite::FileUtils& files = kite::FileUtils::shared();
  // A missing file keeps the default thresholds without a word.
  if (!files.isFileExist(kTimesFile)) return;
  const kite::ValueVector entries = files.getValueVectorFromFile(kTimesFile);
  // The negative test below has to come before the cast: -1 would become the largest size_t, wrap
  // to 0 with the + 1 and pass as entry 0. Level index 4 needs a list of at least 6 entries.
  const int level = QFHelper::getInstance()->getCurrentLevel();
  // Entry 0 is never read: entry n belongs to the level with index n - 1.
  if (level < 0 || static_cast<size_t>(level) + 1 >= entries.size()) return;
  const kite::Value& entry = entries[static_cast<size_t>(level) + 1];
  if (entry.type() != kite::Value::Type::String) {
    kite::log("EWGame: \"%s\" entry %d is not a text; the level keeps %.1f and %.1f", kTimesFile,
              level + 1, starTime1, starTime2);
    return;
  }
  const std::vector<std::string> pieces = QFHelper::gosplit(entry.asString(), ",");
  // Parsed into locals first, so a bad second number cannot leave a new first time beside an old
  // second one. The size test leads the condition because it keeps pieces[1] in range.
  float first = 0;
  float second = 0;
  if (pieces.size() != 2 || !parseDecimal(pieces[0], first) || !parseDecimal(pieces[1], second)) {
    kite::log("EWGame: \"%s\" entry %d \"%s\" is not two numbers; the level keeps %.1f and %.1f",
              kTimesFile, level + 1, entry.asString().c_str(), starTime1, starTime2);
    return;
  }
  starTime1 = first;
  starTime2 = second;
}

bool EWGame::parseDecimal(const std::string& text, float& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Only spaces and tabs are trimmed; a line break at either end makes the text fail.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (first != last && blank(*first)) ++first;
  while (last != first && blank(last[-1])) --last;
  // from_chars takes a leading minus but no plus, so the plus is stepped over by hand.
  if (first != last && *first == '+') ++first;
  const std::from_chars_result read = std::from_chars(first, last, value);
  // Reaching the end rejects "12abc", and the finite test rejects "inf" and "nan", which
  // from_chars reads as valid. Empty text and numbers too large for a float already fail through
  // the error code.
  return read.ec == std::errc() && read.ptr == last && std::isfinite(value);
}

// A negative index and an empty list also give "level_1", so the caller has a name in every case.
std::string EWGame::currentLevelFile() {
  const QFHelper* helper = QFHelper::getInstance();
  const std::vector<std::string> levels = helper->getLevels();
  const int level = helper->getCurrentLevel();
  if (level < 0 || static_cast<size_t>(level) >= levels.size()) return "level_1";
  return levels[static_cast<size_t>(level)];
}

// After a death the next play scene starts its level at once, without the
// title; the flag is cleared so that the scene after it shows the title.
void EWGame::startLevel() {
  QFHelper* helper = QFHelper::getInstance();
  if (!helper->getSkipLevelOpen()) {
    showLevelOpen();
    return;
  }
  if (inGameUI) inGameUI->setVisible(false);
  if (homeUI) homeUI->setVisible(false);
  helper->setSkipLevelOpen(false);
  loadLevelFile(currentLevelFile());
}

void EWGame::onEnter() {
  kite::Layer::onEnter();
  // A layer can enter more than once, for instance when its scene is shown again. Only the first
  // entry counts an attempt and reports it; a later one just opens the home page.
  if (hasEntered) {
    openBeforeGameUI();
    return;
  }
  QFHelper* helper = QFHelper::getInstance();
  // Counted before it is read, so the number reported includes this attempt.
  helper->changeCountOfThings(kKeyAttempts, 1);
  const int attempts = helper->getCountOfThings(kKeyAttempts);
  if (kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create()) {
    params->set("attempts", std::to_string(attempts));
    sendBridgeMessage("reportScore", params.get());
  }
  kite::Audio::shared().playBackgroundMusic("bgm_01.mp3", true);

  // The stored level stays 0-based while the logged one counts from 1: index 4 is saved as 4 and
  // logged as "5".
  const int level = helper->getCurrentLevel();
  kite::Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, level);
  helper->logInUmeng("playLevel", std::to_string(level + 1));
  pusDisTime = 0;
  wrongInputTimes = 0;
  hasEntered = true;

  // Levels 30, 60, 90 ... counted from 1 offer the rate prompt.
  if (level > 0 && (level + 1) % kRateEveryLevels == 0) helper->showRatePage(this);
  if (shouldEnterHomeFirst) {
    openBeforeGameUI();
  } else {
    // The counter of the level leaves out an entry that begins on the home page; the total counted
    // above includes it.
    helper->changeCountOfThings(levelAttemptsKey(level), 1);
  }
}

void EWGame::onExit() { kite::Layer::onExit(); }

// ---------------------------------------------------------------------------
// Level entry from outside a play scene

int EWGame::artSetOfCurrentLevel() {
  const QFHelper* helper = QFHelper::getInstance();
  // Fewer than three levels would divide by 0; they all share the first sets.
  const int divisor = std::max(1, helper->levelCount() / 3);
  // With 45 levels the divisor is 15, so indexes 0 to 14 give set 0, 15 to 29 set 1 and 30 to 44
  // set 2. With 10 levels it is 3, and index 9 gives 3, which stripsOfArtSet() treats as the lake.
  return helper->getCurrentLevel() / divisor;
}

// Reads the same tables as buildBackdropStrips(), so a strip added to a table is preloaded as well
// as drawn.
std::vector<std::string> EWGame::getImageFilesRequireForSceneIndex(int index) {
  std::vector<std::string> files;
  for (const Strip& strip : stripsOfArtSet(index)) files.emplace_back(strip.picture);
  return files;
}

void EWGame::enterLevel(int level, bool withFade) {
  // Must come first: the art set on the next line is worked out from the current level, and so is
  // the play layer built once loading ends.
  QFHelper::getInstance()->setCurrentLevel(level);
  const std::vector<std::string> files = getImageFilesRequireForSceneIndex(artSetOfCurrentLevel());

  QFLoadingNode* loading = QFLoadingNode::create();
  if (!loading) {
    kite::log("EWGame: enterLevel(%d): the loading overlay could not be made", level);
    return;
  }
  kite::SceneManager& scenes = kite::SceneManager::shared();
  kite::Scene* running = scenes.getRunningScene();
  // withFade counts only when a scene is running. Without one, the overlay needs a scene of its
  // own, which is started directly because there is nothing to fade from.
  if (running && !withFade) {
    running->addChild(loading, kLoadingOverlayDepth);
  } else {
    kite::Scene* scene = kite::Scene::create();
    if (!scene) {
      kite::log("EWGame: enterLevel(%d): the loading scene could not be made", level);
      return;
    }
    scene->addChild(loading);
    if (running) {
      scenes.replaceSceneWithFade(scene, kEnterFade);
    } else {
      scenes.runWithScene(scene);
    }
  }
  loading->setPosition(VisibleRect::center());
  loading->setFilesToLoad(files);
  // Control returns to the caller here; the play scene is made later, when the overlay reports
  // that it has finished.
  loading->setOnLoadComplete(&EWGame::onLevelFilesLoaded);
}

void EWGame::onLevelFilesLoaded(QFLoadingNode* /*sender*/) {
  // The new layer reads the current level from QFHelper as it is built.
  if (kite::Scene* scene = createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kPlaySceneFade);
}

// ---------------------------------------------------------------------------
// Backdrop, scene light, game node and heroine

void EWGame::setupGame() {
  setupBackground();

  sceneLight = kite::Sprite::create("wisp_scene_light.png");
  if (sceneLight) {
    sceneLight->setOpacity(kSceneLightOpacity);
    addChild(sceneLight, kSceneLightDepth);
    // Half the height is taken off so that the upper edge of the light, placed by its centre,
    // meets the top of the screen: a light 200 high under a top of 640 sits at 540.
    const float height = sceneLight->getContentSize().height;
    sceneLight->setPosition(VisibleRect::center().x + kSceneLightOffsetX,
                            VisibleRect::top().y - height / 2);
  }

  gameNode = kite::Node::create();
  // Without a game node there is no heroine either, so hero stays null and code that uses it has
  // to allow for that.
  if (!gameNode) return;
  addChild(gameNode, kGameNodeDepth);

  // Hidden until the level loading places her on the first block.
  hero = EWHero::create();
  if (!hero) return;
  gameNode->addChild(hero, kHeroDepth);
  hero->setVisible(false);
}

void EWGame::setupBackground() {
  backgroundNode = kite::Node::create();
  if (backgroundNode) {
    // Lets the strips take on the colour of this node. Without it the dark start colour would stay
    // on the node, which has no picture of its own.
    backgroundNode->setCascadeColorEnabled(true);
    // Fits art drawn for a height of 271 to the screen: a visible top at 542 gives a scale of 2.
    backgroundNode->setScale(VisibleRect::top().y / kBackdropDesignHeight);
    backgroundNode->setColor(kBackdropStartColor);
    addChild(backgroundNode, kBackgroundDepth);
    buildBackdropStrips(artSetOfCurrentLevel());
  }

  if (kite::Sprite* cover = kite::Sprite::create("wisp_scene_black.png")) {
    addChild(cover, kDarkCoverDepth);
    QFHelper::scaleToSize(cover, VisibleRect::getVisibleRect().size);
    cover->setPosition(VisibleRect::center());
  }
}

// Needs a backgroundNode, which setupBackground() has checked before the call. A strip that cannot
// be made is left out and the others still go in.
void EWGame::buildBackdropStrips(int artSet) {
  for (const Strip& strip : stripsOfArtSet(artSet)) {
    QFInfiniteScrollNode* node = QFInfiniteScrollNode::create();
    if (!node) continue;
    backgroundNode->addChild(node, strip.depth);
    node->setup(strip.picture, strip.scale);
    node->setFileName(strip.picture);
    // This tag is the only place where the parallax factor is kept, so changing it later changes
    // how fast the strip scrolls.
    node->setTag(strip.tag);
  }
}

void EWGame::updateBackground(float dx) {
  if (!backgroundNode) return;
  for (kite::Node* child : backgroundNode->getChildren()) {
    // Children of another type are passed over, so other nodes may be added to the backdrop
    // without being scrolled.
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
    if (!strip) continue;
    // Dividing by a float keeps the fraction, which integer division would cut to 0. For a dx of
    // 10, tag 35 moves its strip 3.5 and tag 70 moves it 7, so higher tags seem nearer.
    const float factor = static_cast<float>(strip->getTag()) / 100.0f;
    if (factor > 0) strip->doScroll(kite::Vec2(dx * factor, 0));
  }
}

#include "EWGame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWLevelSelect.h"
#include "PlatformBridge.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "QFInfiniteScrollNode.h"
#include "QFLoadingNode.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/Ease.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Physics.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/Value.h"

namespace {

EWGame* s_game = nullptr;

const char* const kTimesFile = "times.plist";
constexpr float kEnterFade = 0.1f;
constexpr float kPlaySceneFade = 0.3f;
constexpr int kRateEveryLevels = 30;

constexpr int kBackgroundDepth = -2;
constexpr int kDarkCoverDepth = -1;
constexpr int kGameNodeDepth = 1;
constexpr int kSceneLightDepth = 20;
constexpr int kHeroDepth = 3;
constexpr uint8_t kSceneLightOpacity = 180;
constexpr float kSceneLightOffsetX = -30.0f;
const kite::Color3B kBackdropStartColor(51, 51, 51);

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

const Strip kLake[] = {
    {"wisp_scene_lake_05.png", 15, 25, 1}, {"wisp_scene_lake_04.png", 8, 20, 1},
    {"wisp_scene_lake_03.png", 9, 15, 1},  {"wisp_scene_lake_02.png", 2, 10, 1},
    {"wisp_scene_lake_01.png", 1, 5, 2},   {"wisp_scene_lake_06.png", 14, -5, 1},
    {"wisp_scene_lake_07.png", 13, -6, 1},
};

template <size_t N>
std::vector<Strip> stripsOf(const Strip (&table)[N]) {
  return std::vector<Strip>(table, table + N);
}

std::vector<Strip> stripsOfArtSet(int artSet) {
  if (artSet == 0) return stripsOf(kForest);
  if (artSet == 1) return stripsOf(kTemple);
  return stripsOf(kLake);
}

// A decimal number in any locale; 0 when the text does not start with one.
float parseDecimal(const std::string& text) {
  float value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  if (first != last && *first == '+') ++first;
  std::from_chars(first, last, value);
  return value;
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
    kite::log("EWGame: the play layer of level %d could not be made",
              QFHelper::getInstance()->getCurrentLevel());
    return scene;
  }
  scene->addChild(layer);
  s_game = layer;
  return scene;
}

EWGame* EWGame::create() { return kite::create<EWGame>(); }

EWGame* EWGame::getGame() { return s_game; }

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

void EWGame::readStarTimes() {
  kite::FileUtils& files = kite::FileUtils::shared();
  // A missing file keeps the default thresholds without a word.
  if (!files.isFileExist(kTimesFile)) return;
  const kite::ValueVector entries = files.getValueVectorFromFile(kTimesFile);
  const int level = QFHelper::getInstance()->getCurrentLevel();
  // Entry 0 is never read: entry n belongs to the level with index n - 1.
  if (level < 0 || static_cast<size_t>(level) + 1 >= entries.size()) return;
  const std::vector<std::string> pieces =
      QFHelper::gosplit(entries[static_cast<size_t>(level) + 1].asString(), ",");
  if (pieces.size() != 2) return;
  starTime1 = parseDecimal(pieces[0]);
  starTime2 = parseDecimal(pieces[1]);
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
  const std::vector<std::string> levels = helper->getLevels();
  const int level = helper->getCurrentLevel();
  const bool known = level >= 0 && static_cast<size_t>(level) < levels.size();
  loadLevelFile(known ? levels[static_cast<size_t>(level)] : std::string("level_1"));
}

void EWGame::onEnter() {
  kite::Layer::onEnter();
  if (hasEntered) {
    openBeforeGameUI();
    return;
  }
  QFHelper* helper = QFHelper::getInstance();
  helper->changeCountOfThings("atps", 1);
  const int attempts = helper->getCountOfThings("atps");
  if (kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create()) {
    params->set("attempts", std::to_string(attempts));
    sendBridgeMessage("reportScore", params.get());
  }
  kite::Audio::shared().playBackgroundMusic("bgm_01.mp3", true);

  const int level = helper->getCurrentLevel();
  kite::Settings::shared().setIntegerForKey("currentLevel", level);
  helper->logInUmeng("playLevel", std::to_string(level + 1));
  pusDisTime = 0;
  wrongInputTimes = 0;
  hasEntered = true;

  // Levels 30, 60, 90 ... counted from 1 offer the rate prompt.
  if (level > 0 && (level + 1) % kRateEveryLevels == 0) helper->showRatePage(this);
  if (shouldEnterHomeFirst) {
    openBeforeGameUI();
  } else {
    helper->changeCountOfThings("attempt_lv_" + std::to_string(level), 1);
  }
}

void EWGame::onExit() { kite::Layer::onExit(); }

// ---------------------------------------------------------------------------
// Level entry from outside a play scene

int EWGame::artSetOfCurrentLevel() {
  const QFHelper* helper = QFHelper::getInstance();
  // Fewer than three levels would divide by 0; they all share the first sets.
  const int divisor = std::max(1, helper->levelCount() / 3);
  return helper->getCurrentLevel() / divisor;
}

std::vector<std::string> EWGame::getImageFilesRequireForSceneIndex(int index) {
  std::vector<std::string> files;
  for (const Strip& strip : stripsOfArtSet(index)) files.emplace_back(strip.picture);
  return files;
}

void EWGame::enterLevel(int level, bool withFade) {
  QFHelper::getInstance()->setCurrentLevel(level);
  const std::vector<std::string> files = getImageFilesRequireForSceneIndex(artSetOfCurrentLevel());

  QFLoadingNode* loading = QFLoadingNode::create();
  if (!loading) {
    kite::log("EWGame: enterLevel(%d): the loading overlay could not be made", level);
    return;
  }
  kite::SceneManager& scenes = kite::SceneManager::shared();
  kite::Scene* running = scenes.getRunningScene();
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
    const float height = sceneLight->getContentSize().height;
    sceneLight->setPosition(VisibleRect::center().x + kSceneLightOffsetX,
                            VisibleRect::top().y - height / 2);
  }

  gameNode = kite::Node::create();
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
    backgroundNode->setCascadeColorEnabled(true);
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

void EWGame::buildBackdropStrips(int artSet) {
  for (const Strip& strip : stripsOfArtSet(artSet)) {
    QFInfiniteScrollNode* node = QFInfiniteScrollNode::create();
    if (!node) continue;
    backgroundNode->addChild(node, strip.depth);
    node->setup(strip.picture, strip.scale);
    node->setFileName(strip.picture);
    node->setTag(strip.tag);
  }
}

void EWGame::updateBackground(float dx) {
  if (!backgroundNode) return;
  for (kite::Node* child : backgroundNode->getChildren()) {
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
    if (!strip) continue;
    const float factor = static_cast<float>(strip->getTag()) / 100.0f;
    if (factor > 0) strip->doScroll(kite::Vec2(dx * factor, 0));
  }
}

// ---------------------------------------------------------------------------
// Per-frame step

namespace {

constexpr float kCameraLift = 30.0f;
constexpr float kCameraStartY = 10.0f;
constexpr float kCameraStartX = 30.0f;
constexpr float kCameraStop = 0.1f;
constexpr float kCameraRate = 4.0f;
constexpr size_t kMostVisitedBlocks = 5;
constexpr float kBrightnessFloor = 0.4f;
constexpr float kBrightnessSpan = 0.6f;
constexpr float kSceneLightFull = 130.0f;
const kite::Color3B kWaitingGrey(102, 102, 102);
constexpr float kDriftSpeed = 20.0f;
constexpr int kFallArtTag = 943;
constexpr float kFallArtFade = 0.2f;
constexpr float kFallDelay = 0.2f;
constexpr float kFallTime = 0.6f;
constexpr float kFallEaseRate = 2.0f;
constexpr float kFallHideDelay = 0.5f;
constexpr float kFallHideFade = 0.1f;
constexpr float kStoneFade = 0.2f;
constexpr float kMarkerFade = 0.2f;
const kite::Size kHeroMarkerBox(20, 40);

// Moving starts above start and stops below stop; in between it keeps on.
bool hysteresis(bool moving, float offset, float start, float stop) {
  const float size = std::fabs(offset);
  if (size > start) return true;
  if (size < stop) return false;
  return moving;
}

}  // namespace

void EWGame::update(float dt) {
  followHeroWithCamera(dt);

  if (canInteractGame && pusDisTime > 0) {
    pusDisTime -= dt;
    if (pusDisTime <= 0) tapSeq.clear();
  }

  const bool darknessRan = stepDarkness(dt);
  const bool heroDead = hero && hero->getIsDead();
  if (!darknessRan && !heroDead && !canInteractGame && !isGameOver && backgroundNode)
    backgroundNode->setColor(kWaitingGrey);

  if (sceneLight && backgroundNode)
    sceneLight->setOpacity(static_cast<uint8_t>(static_cast<float>(backgroundNode->getColor().r) /
                                                255.0f * kSceneLightFull));

  if (backgroundNode) {
    for (kite::Node* child : backgroundNode->getChildren()) {
      auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
      if (strip && strip->getTag() < 0)
        strip->doScroll(kite::Vec2(dt * kDriftSpeed * static_cast<float>(strip->getTag()), 0));
    }
  }

  if (gameNode) {
    const float rotation = gameNode->getRotation();
    gameNode->setRotation(rotation + (rotateTarget - rotation) * dt);
  }

  updateProgressTime(dt);
  fadeLastDeathMarker();
}

void EWGame::followHeroWithCamera(float dt) {
  if (!isCameraFollowingHero || !hero || !hero->isVisible() || hero->getIsDead()) return;
  const kite::Vec2 world = convertBetween(hero->getParent(), nullptr, hero->getPosition());
  const kite::Vec2 centre = VisibleRect::center();
  const float dy = world.y - centre.y - kCameraLift;
  const float dx = world.x - centre.x;
  cameraMovingY = hysteresis(cameraMovingY, dy, kCameraStartY, kCameraStop);
  cameraMovingX = hysteresis(cameraMovingX, dx, kCameraStartX, kCameraStop);
  if (gameNode) {
    kite::Vec2 pos = gameNode->getPosition();
    if (cameraMovingY) pos.y -= dy * dt * kCameraRate;
    if (cameraMovingX) pos.x -= dx * dt * kCameraRate;
    gameNode->setPosition(pos);
  }
  // The backdrop follows her own moves, whether or not the camera does.
  if (hero->getPosition() != heroPrevPos) {
    updateBackground(-dx * dt * kCameraRate);
    heroPrevPos = hero->getPosition();
  }
}

bool EWGame::stepDarkness(float dt) {
  if (!darknessStarted || !hero || hero->getIsDead() || !canInteractGame) return false;
  collapseTimer -= dt;
  if (heroHasBeenOnBlocks.size() > kMostVisitedBlocks) collapseTimer = 0;
  if (collapseTimer <= 0 && !collapseRunning) {
    collapseTimer = collapseInterval;
    if (!heroHasBeenOnBlocks.empty()) collapseBlock(heroHasBeenOnBlocks.at(0));
  }
  if (!backgroundNode) return true;
  // The backdrop darkens as the darkness comes nearer: fewer visited blocks
  // left behind her and less time on the timer.
  const float t = std::clamp(collapseTimer, 0.0f, 2.0f);
  const float n = static_cast<float>(heroHasBeenOnBlocks.size());
  const float k = std::min(1.0f, n / 5.0f + t / 10.0f);
  const float target = (k * kBrightnessSpan + kBrightnessFloor) * 255.0f;
  const float r = backgroundNode->getColor().r;
  const float grey = std::clamp(r + (target - r) * dt, 0.0f, 255.0f);
  const auto level = static_cast<uint8_t>(grey);
  backgroundNode->setColor(kite::Color3B(level, level, level));
  return true;
}

void EWGame::collapseBlock(EWBlock* block) {
  kite::RefPtr<EWBlock> falling(block);
  kite::logTagged(kite::LogLevel::Debug, "EWGame", "block collapses at (%.1f, %.1f)",
                  block->getPositionX(), block->getPositionY());
  block->setBlockActive(false);
  collapseRunning = true;
  heroHasBeenOnBlocks.erase(0);

  if (levelNode) {
    const std::vector<kite::Node*> children(levelNode->getChildren().begin(),
                                            levelNode->getChildren().end());
    for (kite::Node* child : children) {
      if (auto* spike = dynamic_cast<EWGroundStab*>(child)) {
        if (spike->getAttachToNode() == block) spike->setIsActive(false);
        continue;
      }
      auto* stone = dynamic_cast<EWCrashingBoom*>(child);
      if (stone && stone->getAttachToNode() == block) {
        stone->setIsActive(false);
        stone->stopAllActions();
        stone->runAction(
            kite::Sequence::create(kite::FadeOut::create(kStoneFade), kite::Hide::create()));
        break;
      }
    }
  }
  if (kite::Node* light = block->getCoin()) light->setVisible(false);

  const bool star = block->getType() == "2";
  kite::Sprite* art = kite::Sprite::create(star ? "wisp_cube_fall_01.png" : "wisp_cube_fall.png");
  kite::CallFunc* settled = kite::CallFunc::create([this]() { collapseRunning = false; });
  if (art) {
    art->setScale(1.1f);
    art->setPosition(star ? kite::Vec2(18, 29.7f) : kite::Vec2(18.2f, 31.3f));
    block->addChild(art, 0, kFallArtTag);
    art->setOpacity(0);
    art->runAction(kite::Sequence::create(kite::FadeIn::create(kFallArtFade), settled));
  } else {
    // Without its art the fall must still end, or the darkness would stop.
    block->runAction(kite::Sequence::create(kite::DelayTime::create(kFallArtFade), settled));
  }

  const float drop = VisibleRect::top().y;
  block->runAction(kite::Spawn::create(
      kite::Sequence::create(
          kite::DelayTime::create(kFallDelay),
          kite::EaseIn::create(kite::MoveBy::create(kFallTime, kite::Vec2(0, -drop)),
                               kFallEaseRate)),
      kite::Sequence::create(kite::DelayTime::create(kFallHideDelay),
                             kite::FadeOut::create(kFallHideFade), kite::Hide::create())));

  if (hero && hero->getStandingBlock() == block) {
    lastDropAndDieBlock = block;
    lastDropBlockPos = block->getPosition();
    lastDropHeroPos = hero->getPosition();
    canInteractGame = false;
    isCameraFollowingHero = false;
    kite::RefPtr<EWHero> fallen(hero);
    hero->runAction(kite::Sequence::create(
        kite::DelayTime::create(kFallDelay),
        kite::EaseIn::create(kite::MoveBy::create(kFallTime, kite::Vec2(0, -drop)), kFallEaseRate),
        kite::CallFunc::create([this, fallen, falling]() {
          kite::log("die from drop");
          fallen->die();
          lastDropAndDieBlock = falling.get();
        })));
  }
}

void EWGame::fadeLastDeathMarker() {
  if (!lastDeathMarker || !hero || !levelNode) return;
  if (lastDeathMarker->getNumberOfRunningActions() > 0 || lastDeathMarker->getOpacity() != 255)
    return;
  const kite::Vec2 p = convertBetween(hero->getParent(), levelNode, hero->getPosition());
  const kite::Rect box(p.x - kHeroMarkerBox.width / 2, p.y - kHeroMarkerBox.height / 2,
                       kHeroMarkerBox.width, kHeroMarkerBox.height);
  if (box.intersectsRect(lastDeathMarker->getBoundingBox()))
    lastDeathMarker->runAction(kite::FadeOut::create(kMarkerFade));
}

void EWGame::updateProgressTime(float dt) {
  if (!isGameOver && elapsedTime >= 0) elapsedTime += dt;
  if (!timeLabel) return;
  char text[160];
  std::snprintf(text, sizeof text, "%s %s",
                QFHelper::getInstance()->localizedString("TIME").c_str(),
                convertSecondsToTimeString(elapsedTime).c_str());
  timeLabel->setString(text);
}

std::string EWGame::convertSecondsToTimeString(float seconds) {
  // Single precision throughout, as the clock is kept: 3.05 reads 3'04.
  constexpr float kLongest = 2.0e9f;
  int whole = 0;
  if (seconds > 0)
    whole = seconds < kLongest ? static_cast<int>(seconds) : static_cast<int>(kLongest);
  const float rest = (seconds - static_cast<float>(whole)) * 100.0f;
  const int hundredths = rest > 0 && rest < 100.0f ? static_cast<int>(rest) : 0;
  char text[32];
  std::snprintf(text, sizeof text, hundredths < 10 ? "%d'0%d" : "%d'%d", whole, hundredths);
  return text;
}

float EWGame::calculateCurrentProgress() const {
  if (levelBlockCount <= 0) return 0;
  const float progress = static_cast<float>(jumpCount) / static_cast<float>(levelBlockCount);
  return progress > 0.97f ? 0.97f : progress;
}

bool EWGame::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWGame::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWGame::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

// ---------------------------------------------------------------------------
// Level title and level loading

namespace {

constexpr int kTitleDepth = 40;
constexpr int kLevelNodeDepth = 2;
constexpr int kPuffDepth = 8;
constexpr int kSpikeDepth = -1;
constexpr int kMarkerDepth = -1;
constexpr float kStabReachX = 3.0f;
constexpr float kStabReach = 30.0f;
constexpr float kBoomReachX = 5.0f;
constexpr float kBoomReach = 35.0f;
constexpr float kHazardStartDelay = 1.0f;
constexpr float kBlockFadeIn = 1.0f;
constexpr float kIntroEnd = 0.8f;
constexpr float kLandingScale = 0.5f;
constexpr float kMarkerSnap = 10.0f;
constexpr float kMarkerSame = 0.2f;
constexpr int kMarkerNowFrom = 11;
const kite::Vec2 kGameNodeOrigin(20, -20);

template <typename T>
std::vector<T*> childrenNear(const kite::Node* level, const kite::Vec2& point, float reachX,
                             float reach) {
  std::vector<T*> found;
  if (!level) return found;
  for (kite::Node* child : level->getChildren()) {
    T* item = dynamic_cast<T*>(child);
    if (!item) continue;
    const kite::Vec2 pos = item->getPosition();
    if (std::fabs(pos.x - point.x) < reachX && pos.distance(point) < reach) found.push_back(item);
  }
  return found;
}

// The level list's entry at the current level index; "level_1" past its end.
std::string currentLevelFile() {
  const QFHelper* helper = QFHelper::getInstance();
  const std::vector<std::string> levels = helper->getLevels();
  const int level = helper->getCurrentLevel();
  if (level < 0 || static_cast<size_t>(level) >= levels.size()) return "level_1";
  return levels[static_cast<size_t>(level)];
}

}  // namespace

void EWGame::showLevelOpen() {
  if (inGameUI) inGameUI->setVisible(false);
  if (homeUI) homeUI->setVisible(false);

  QFHelper* helper = QFHelper::getInstance();
  kite::Node* holder = kite::Node::create();
  kite::Sprite* title = kite::Sprite::create();
  if (!holder || !title) {
    kite::log("EWGame: showLevelOpen: the level title could not be made; loading at once");
    loadLevelFile(currentLevelFile());
    return;
  }
  addChild(holder, kTitleDepth);
  holder->addChild(title);
  title->setPosition(VisibleRect::center());
  title->setCascadeOpacityEnabled(true);
  title->setOpacity(0);

  char text[128];
  std::snprintf(text, sizeof text, "%s %d", helper->localizedString("DREAM").c_str(),
                helper->getCurrentLevel() + 1);
  if (kite::Label* label = kite::Label::createWithTTF(text, "kk.ttf", 30)) {
    label->setColor(kite::Color3B(255, 255, 255));
    label->setPosition(title->getContentSize().width / 2, title->getContentSize().height / 2);
    title->addChild(label);
  }

  // The title runs inside holder, so holder lives while the action does.
  title->runAction(kite::Sequence::create(
      kite::FadeIn::create(0.4f), kite::DelayTime::create(0.6f), kite::FadeOut::create(0.2f),
      kite::DelayTime::create(0.6f), kite::CallFunc::create([this, holder]() {
        loadLevelFile(currentLevelFile());
        holder->removeFromParent();
      })));
}

void EWGame::loadLevelFile(const std::string& name) {
  heroHasBeenOnBlocks.clear();
  orderedBlocks.clear();
  saveBlock = nullptr;
  hp = 0.5f;
  if (levelNode && levelNode->getParent()) levelNode->removeFromParent();
  levelNode = nullptr;

  // The list decides which file is read; callers pass the same entry.
  const std::string file = currentLevelFile();

  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* root = reader ? reader->read(file, this) : nullptr;
  if (!root || !gameNode) {
    kite::log("EWGame: loadLevelFile(\"%s\"): level file \"%s\" could not be read", name.c_str(),
              file.c_str());
    canInteractGame = false;
    openBeforeGameUI();
    return;
  }
  levelNode = root;
  {
    // An unsupported file is refused before anything of it is shown.
    const std::vector<EWBlock*> active = getAllBlocksInCurrentLevel();
    kite::logTagged(kite::LogLevel::Debug, "EWGame", "level file \"%s\" read: %zu active blocks",
                    file.c_str(), active.size());
    if (active.empty()) {
      kite::log("EWGame: loadLevelFile(\"%s\"): level file \"%s\" has no active block",
                name.c_str(), file.c_str());
      levelNode = nullptr;
      canInteractGame = false;
      openBeforeGameUI();
      return;
    }
  }

  gameNode->setPosition(kGameNodeOrigin);
  gameNode->addChild(levelNode, kLevelNodeDepth);
  levelNode->setPosition(VisibleRect::center());

  const bool ordered = levelNode->getChildByTag(EWGame::kTagOrderedPath) != nullptr;
  if (kite::Node* interval = levelNode->getChildByTag(EWGame::kTagCollapseInterval)) {
    if (interval->getPosition().x > 0) collapseInterval = interval->getPosition().x;
  }
  wrongTapPenalty = collapseInterval;

  for (kite::Node* child : levelNode->getChildren()) {
    EWBlock* block = dynamic_cast<EWBlock*>(child);
    if (!block) continue;
    if (ordered) orderedBlocks.pushBack(block);
    ++levelBlockCount;
    block->setGame(this);
  }
  // The progress counts the blocks after the start block.
  --levelBlockCount;
  if (!getAllBlocksInCurrentLevel().front()->changeToStartStone()) {
    kite::log("EWGame: loadLevelFile(\"%s\"): the start block of \"%s\" has no cube", name.c_str(),
              file.c_str());
    levelNode->removeFromParent();
    levelNode = nullptr;
    canInteractGame = false;
    openBeforeGameUI();
    return;
  }
  if (kite::Node* goal = levelNode->getChildByTag(EWBlock::kTagGoal)) {
    if (EWBlock* end = dynamic_cast<EWBlock*>(goal)) {
      end->changeToEndStone();
    } else {
      kite::log("EWGame: level file \"%s\": the tag-999 child is not an EWBlock", file.c_str());
    }
  }

  for (kite::Node* child : levelNode->getChildren()) {
    if (auto* stone = dynamic_cast<EWCrashingBoom*>(child)) {
      stone->runAction(
          kite::Sequence::create(kite::DelayTime::create(kHazardStartDelay),
                                 kite::CallFunc::create([stone]() { stone->firstStartCrash(); })));
      continue;
    }
    if (auto* spike = dynamic_cast<EWGroundStab*>(child)) {
      spike->runAction(
          kite::Sequence::create(kite::DelayTime::create(kHazardStartDelay),
                                 kite::CallFunc::create([spike]() { spike->firstStartCrash(); })));
      continue;
    }
    EWBlock* block = dynamic_cast<EWBlock*>(child);
    if (!block) continue;
    const std::vector<EWGroundStab*> spikes = findNearbyAvailableStabs(block->getPosition());
    if (!spikes.empty()) spikes.front()->setAttachToNode(block);
    const std::vector<EWCrashingBoom*> stones = findNearbyAvailableCrashBoom(block->getPosition());
    if (!stones.empty()) stones.front()->setAttachToNode(block);
    block->setCascadeOpacityEnabled(true);
    block->setOpacity(0);
    block->runAction(kite::FadeIn::create(kBlockFadeIn));
  }
  for (kite::Node* child : levelNode->getChildren())
    if (dynamic_cast<EWGroundStab*>(child)) child->setLocalZOrder(kSpikeDepth);

  gameNode->runAction(
      kite::Sequence::create(kite::DelayTime::create(kIntroEnd), kite::CallFunc::create([this]() {
                               isCameraFollowingHero = true;
                               placeHeroToFirstBlock();
                               if (inGameUI) {
                                 inGameUI->setVisible(true);
                                 inGameUI->setOpacity(0);
                                 inGameUI->runAction(kite::FadeIn::create(1.0f));
                               }
                             })));
}

std::vector<EWGroundStab*> EWGame::findNearbyAvailableStabs(const kite::Vec2& point) const {
  return childrenNear<EWGroundStab>(levelNode, point, kStabReachX, kStabReach);
}

std::vector<EWCrashingBoom*> EWGame::findNearbyAvailableCrashBoom(const kite::Vec2& point) const {
  return childrenNear<EWCrashingBoom>(levelNode, point, kBoomReachX, kBoomReach);
}

std::vector<EWBlock*> EWGame::getAllBlocksInCurrentLevel() const {
  std::vector<EWBlock*> blocks;
  if (!levelNode) return blocks;
  for (kite::Node* child : levelNode->getChildren()) {
    EWBlock* block = dynamic_cast<EWBlock*>(child);
    if (block && block->getBlockActive()) blocks.push_back(block);
  }
  return blocks;
}

float EWGame::heroBodyHeight() const {
  const kite::Sprite* body = hero ? hero->getSpriteBody() : nullptr;
  return body ? body->getBoundingBox().size.height : 0.0f;
}

void EWGame::heroPointsOver(const EWBlock* block, kite::Vec2* above, kite::Vec2* landing) const {
  const kite::Node* from = block->getParent();
  const kite::Node* to = hero ? hero->getParent() : nullptr;
  *above = convertBetween(from, to, block->getPosition() + kite::Vec2(0, VisibleRect::top().y / 2));
  *landing = convertBetween(
      from, to,
      block->getPosition() +
          kite::Vec2(0, block->getBoundingBox().size.height / 2 + heroBodyHeight() / 2));
}

void EWGame::placeHeroToFirstBlock() {
  darknessStarted = false;
  canInteractGame = false;
  hp = 0.5f;
  const std::vector<EWBlock*> blocks = getAllBlocksInCurrentLevel();
  EWBlock* block = saveBlock && saveBlock->getParent() ? saveBlock
                   : blocks.empty()                    ? nullptr
                                                       : blocks.front();
  if (!block || !hero) {
    kite::log("EWGame: placeHeroToFirstBlock: no first block or no heroine");
    return;
  }
  hero->setIsDead(false);
  hero->setVisible(true);

  kite::Node* to = hero->getParent();
  kite::Vec2 landing;
  heroPointsOver(block, &heroLastPos, &landing);

  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  if (kite::Node* puff = reader ? reader->read("wisp_boom_01") : nullptr) {
    if (to) to->addChild(puff, kPuffDepth);
    puff->setPosition(landing - kite::Vec2(0, 25));
    puff->setScale(1.5f);
    puff->runAction(
        kite::Sequence::create(kite::DelayTime::create(1.0f), kite::RemoveSelf::create()));
  }

  hero->setPosition(landing);
  hero->setScale(0);
  if (kite::Node* animate = hero->getAnimateNode()) {
    if (auto* manager = dynamic_cast<kite::AnimationManager*>(animate->getUserObject()))
      manager->runAnimationsForSequenceNamed("still");
  }
  kite::Audio::shared().playEffect("disappear.mp3", false, 1, 0, 1);
  hero->runAction(kite::Sequence::create(
      kite::EaseBackOut::create(kite::ScaleTo::create(kLandingScale, 1)),
      kite::CallFunc::create([this, landed = kite::RefPtr<EWBlock>(block)]() {
        landed->onLanded();
        canInteractGame = true;
      })));
  hero->turnRight(true);
  placeHeroSoul();
}

void EWGame::placeHeroSoul() {
  QFHelper* helper = QFHelper::getInstance();
  const int level = helper->getCurrentLevel();
  const std::string text = kite::Settings::shared().getStringForKey(EWHero::lastPosKey(level), "");
  if (helper->getCountOfThings("lv_rate:" + std::to_string(level)) >= 1 || text.size() < 3) return;
  const std::vector<std::string> pieces = QFHelper::gosplit(text, ",");
  if (pieces.size() != 2) return;
  helper->changeCountOfThings("soulTimes", 1);
  kite::Vec2 p(parseDecimal(pieces[0]), parseDecimal(pieces[1]));
  if (std::fabs(p.x - heroLastPos.x) <= kMarkerSame &&
      std::fabs(p.y - heroLastPos.y) <= kMarkerSame)
    return;
  if (!levelNode) return;

  const bool now = helper->getCountOfThings("soulTimes") >= kMarkerNowFrom;
  lastDeathMarker = kite::Sprite::create(now ? "wisp_last_now.png" : "wisp_last.png");
  if (!lastDeathMarker) return;

  float best = kMarkerSnap;
  kite::Vec2 snapped = p;
  for (kite::Node* child : levelNode->getChildren()) {
    if (!dynamic_cast<EWBlock*>(child)) continue;
    const float d = child->getPosition().distance(p);
    if (d < best) {
      best = d;
      snapped = child->getPosition();
    }
  }
  levelNode->addChild(lastDeathMarker, kMarkerDepth);
  lastDeathMarker->setAnchorPoint(kite::Vec2(0.5f, 0));
  lastDeathMarker->setScale(0.7f);
  lastDeathMarker->setPosition(snapped.x - 2, snapped.y + 12);
  lastDeathMarker->setOpacity(0);
  lastDeathMarker->runAction(kite::FadeIn::create(0.3f));
}

// ---------------------------------------------------------------------------
// Home page

namespace {

constexpr int kHomeUIDepth = 99;
constexpr int kInGameUIDepth = 10;
constexpr int kLevelSelectDepth = 999;
constexpr int kLevelTitleDepth = 5;
constexpr uint8_t kDimOpacity = 100;
constexpr uint8_t kMenuButtonOpacity = 178;
constexpr uint8_t kShapeButtonOpacity = 150;
constexpr float kMenuRowInset = 20.0f;
constexpr float kButtonLabelX = 60.0f;
constexpr float kLevelLabelXChinese = 65.0f;
constexpr float kLevelSelectFade = 0.3f;
constexpr float kLevelSelectLinger = 0.1f;
constexpr int kPausedBySwitchTag = 111;
constexpr int kRunningBySwitchTag = 112;
// Levels below the game node that pause and resume with it.
constexpr int kPauseDepth = 4;
const char* const kRateTitle = "\xE7\xBB\x99\xE4\xB8\xAA\xE5\xA5\xBD\xE8\xAF\x84!!";

bool isLanguage(kite::LanguageType language) {
  return kite::Platform::currentLanguage() == language;
}

// The size of every home-page button label.
float menuLabelSize() {
  return isLanguage(kite::LanguageType::French) || isLanguage(kite::LanguageType::Spanish) ? 12.0f
                                                                                           : 15.0f;
}

// Bottom-up: every node is paused or resumed after all of its own children.
void applyToSubtree(kite::Node* node, int levelsLeft, bool pause) {
  if (levelsLeft <= 0) return;
  for (kite::Node* child : node->getChildren()) {
    applyToSubtree(child, levelsLeft - 1, pause);
    if (pause) {
      child->pause();
    } else {
      child->resume();
    }
  }
}

// Turns left and right for 0.8 s, then rests 6 s, for ever.
kite::Action* wiggleForEver() {
  return kite::RepeatForever::create(
      kite::Sequence::create(kite::RotateTo::create(0.1f, -10), kite::RotateTo::create(0.2f, 10),
                             kite::RotateTo::create(0.2f, -10), kite::RotateTo::create(0.2f, 10),
                             kite::RotateTo::create(0.1f, 0), kite::DelayTime::create(6.0f)));
}

}  // namespace

QFButton* EWGame::addMenuButton(const std::string& image, const kite::Vec2& position,
                                uint8_t opacity) {
  QFButton* button = QFButton::createWithImage(image);
  if (!button) return nullptr;
  button->setPosition(position);
  button->setCascadeOpacityEnabled(true);
  button->setOpacity(opacity);
  homeUI->addChild(button);
  return button;
}

void EWGame::addMenuLabel(kite::Node* button, const std::string& key, float x, float height) {
  if (!button) return;
  kite::Label* label = kite::Label::createWithTTF(QFHelper::getInstance()->localizedString(key),
                                                  "kk.ttf", menuLabelSize());
  if (!label) return;
  label->setPosition(x, height / 2);
  button->addChild(label);
}

void EWGame::setupBeforeGameUIs() {
  homeUI = kite::Node::create();
  if (!homeUI) return;
  homeUI->setCascadeOpacityEnabled(true);
  addChild(homeUI, kHomeUIDepth);

  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 center = VisibleRect::center();
  const kite::Size screen = VisibleRect::getVisibleRect().size;

  // While the page shows, nothing below it gets a touch; its buttons,
  // above the dim layer, get theirs first.
  if (kite::LayerColor* dim =
          kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height)) {
    dim->setOpacity(kDimOpacity);
    homeUI->addChild(dim, 0);
    if (kite::TouchListener* listener = kite::TouchListener::create()) {
      listener->setSwallowTouches(true);
      kite::Node* page = homeUI;
      listener->onTouchBegan = [page](kite::Touch*, kite::Event*) { return page->isVisible(); };
      kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
    }
  }

  const float rowY = top.y - kMenuRowInset;
  QFButton* settings = addMenuButton("wisp_button_setting.png", kite::Vec2(right.x * 0.125f, rowY),
                                     kMenuButtonOpacity);
  const float labelHeight = settings ? settings->getContentSize().height : 0;
  if (settings) {
    addMenuLabel(settings, "SETTINGS", kButtonLabelX, labelHeight);
    settings->addTargetWithActionForControlEvents(this, &EWGame::showSettingsPage,
                                                  kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* level =
          addMenuButton("wisp_button_level.png", kite::Vec2(center.x, rowY), kMenuButtonOpacity)) {
    const bool chinese = isLanguage(kite::LanguageType::Chinese);
    addMenuLabel(level, "DREAMS", chinese ? kLevelLabelXChinese : kButtonLabelX, labelHeight);
    level->addTargetWithActionForControlEvents(this, &EWGame::enterLevelSelect,
                                               kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* about = addMenuButton("wisp_button_info.png", kite::Vec2(right.x * 0.875f, rowY),
                                      kMenuButtonOpacity)) {
    addMenuLabel(about, "ABOUT", kButtonLabelX, labelHeight);
    about->addTargetWithActionForControlEvents(this, &EWGame::showAboutUs,
                                               kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* rank = addMenuButton("wisp_button_gamecenter.png",
                                     kite::Vec2(right.x * 0.625f, rowY), kMenuButtonOpacity)) {
    rank->setVisible(false);
    addMenuLabel(rank, "RANK", kButtonLabelX, labelHeight);
    rank->addTargetWithActionForControlEvents(this, &EWGame::showGameCenter,
                                              kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* play =
          addMenuButton("wisp_button_play.png", kite::Vec2(center.x, center.y - 30), 255)) {
    play->addTargetWithActionForControlEvents(this, &EWGame::closeBeforeGameUI,
                                              kite::Control::EventType::TouchUpInside);
  }

  if (kite::Platform::targetPlatform() == kite::TargetPlatform::Android &&
      isLanguage(kite::LanguageType::Chinese)) {
    if (kite::ControlButton* rate = kite::ControlButton::create(kRateTitle, "kk.ttf", 20)) {
      rate->setPosition(right.x - 50, 20);
      rate->setCascadeOpacityEnabled(true);
      homeUI->addChild(rate);
      rate->addTargetWithActionForControlEvents(this, &EWGame::moreAppsButtonTapped,
                                                kite::Control::EventType::TouchUpInside);
      rate->runAction(wiggleForEver());
    }
  }

  const std::string title = QFHelper::getInstance()->localizedString("DREAM") + " " +
                            std::to_string(QFHelper::getInstance()->getCurrentLevel() + 1);
  if (kite::Label* levelTitle = kite::Label::createWithTTF(title, "kk.ttf", 20)) {
    levelTitle->setPosition(center.x, center.y + 40);
    homeUI->addChild(levelTitle, kLevelTitleDepth);
  }

  // Shown only while open.
  homeUI->setVisible(false);
}

// ---------------------------------------------------------------------------
// In-game controls

void EWGame::setupInGameUIs() {
  inGameUI = kite::Node::create();
  if (!inGameUI) return;
  inGameUI->setCascadeOpacityEnabled(true);
  addChild(inGameUI, kInGameUIDepth);

  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 center = VisibleRect::center();

  hpBar = kite::Sprite::create();
  if (hpBar) {
    hpBar->setPosition(center.x, top.y - 20);
    hpBar->setVisible(false);
    inGameUI->addChild(hpBar, 5);
    const kite::Size bar = hpBar->getContentSize();
    hpBarFrame = kite::Sprite::create();
    if (hpBarFrame) {
      hpBarFrame->setPosition(bar.width / 2, bar.height / 2);
      hpBar->addChild(hpBarFrame, 7);
    }
    hpBarFill = kite::Sprite::create();
    if (hpBarFill) {
      hpBarFill->setAnchorPoint(kite::Vec2(0, 0.5f));
      hpBarFill->setPosition(0, bar.height / 2);
      hpBar->addChild(hpBarFill, 6);
      const kite::Size fill = hpBarFill->getContentSize();
      hpBarColor =
          kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), fill.width, fill.height);
      if (hpBarColor) {
        hpBarColor->setOpacity(0);
        hpBarFill->addChild(hpBarColor);
      }
    }
  }

  // The star button's size places the moon button and the hidden right one.
  starButton = QFButton::createWithImage("wisp_button_star.png");
  const kite::Size star = starButton ? starButton->getContentSize() : kite::Size();

  shapeButton0 = QFButton::createWithImage("");
  if (shapeButton0) {
    const kite::Size own = shapeButton0->getContentSize();
    addShapeButton(shapeButton0, kite::Vec2(own.width / 2 + 10, own.height * 1.6f + 10));
    shapeButton0->setVisible(false);
  }
  shapeButton3 = QFButton::createWithImage("");
  if (shapeButton3) {
    addShapeButton(shapeButton3,
                   kite::Vec2(right.x - star.width / 2 - 10, star.height * 1.6f + 10));
    shapeButton3->setVisible(false);
  }
  addShapeButton(starButton, kite::Vec2(right.x - star.width / 2 - 10, star.height / 2 + 10));
  moonButton = QFButton::createWithImage("wisp_button_moon.png");
  addShapeButton(moonButton, kite::Vec2(star.width / 2 + 10, star.height / 2 + 10));

  if (QFButton* pause = QFButton::createWithImage("wisp_button_stop.png")) {
    pause->setPosition(right.x - 30, top.y - 20);
    inGameUI->addChild(pause);
    pause->addTargetWithActionForControlEvents(this, &EWGame::openBeforeGameUI,
                                               kite::Control::EventType::TouchUpInside);
  }

  timeLabel = kite::Label::createWithTTF(
      QFHelper::getInstance()->localizedString("TIME") + " 00:00", "ws.ttf", 30);
  if (timeLabel) {
    timeLabel->setTextColor(kite::Color4B(255, 255, 255, 255));
    timeLabel->setPosition(center.x, top.y - 25);
    timeLabel->setVisible(false);
    inGameUI->addChild(timeLabel);
  }
}

// The shape taps must be silent: they come fast and the heroine's own
// sounds answer them.
void EWGame::addShapeButton(kite::ControlButton* button, const kite::Vec2& position) {
  if (!button) return;
  button->setPosition(position);
  button->setOpacity(kShapeButtonOpacity);
  QFButton::setTouchDownActiveSound(button, false);
  inGameUI->addChild(button);
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchUpInside);
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchDown);
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchUpOutside);
}

// ---------------------------------------------------------------------------
// Opening and closing the home page; pause

void EWGame::openBeforeGameUI(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  pauseGame();
  if (inGameUI) inGameUI->setVisible(false);
  if (homeUI) homeUI->setVisible(true);
  sendBridgeMessage("ShowFullScreenAd");
}

void EWGame::closeBeforeGameUI(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  resumeGame();
  if (inGameUI) inGameUI->setVisible(true);
  if (homeUI) homeUI->setVisible(false);
}

// The dialogs, tutorial words and hints are children of the layer, not of
// the game node, so they keep running while the level is paused.
void EWGame::pauseGame() {
  unscheduleUpdate();
  if (!gameNode) return;
  applyToSubtree(gameNode, kPauseDepth, true);
  gameNode->pause();
}

void EWGame::resumeGame() {
  scheduleUpdate();
  if (!gameNode) return;
  applyToSubtree(gameNode, kPauseDepth, false);
  gameNode->resume();
}

void EWGame::pauseSwitchGame(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  if (getTag() == kPausedBySwitchTag) {
    resumeGame();
    setTag(kRunningBySwitchTag);
  } else {
    pauseGame();
    setTag(kPausedBySwitchTag);
  }
}

// ---------------------------------------------------------------------------
// Level select

// The home page only fades: it stays visible so that its dim layer still
// takes whatever the level select lets through.
void EWGame::enterLevelSelect(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  levelSelect = EWLevelSelect::create();
  if (!levelSelect) {
    kite::log("EWGame: enterLevelSelect: the level select could not be made");
    return;
  }
  addChild(levelSelect, kLevelSelectDepth);
  levelSelect->setCascadeOpacityEnabled(true);
  levelSelect->setOpacity(0);
  levelSelect->runAction(kite::FadeIn::create(kLevelSelectFade));
  if (homeUI) homeUI->runAction(kite::FadeOut::create(kLevelSelectFade));
}

void EWGame::exitLevelSelect() {
  if (!levelSelect) return;
  // The removal step keeps the layer alive until it has run.
  levelSelect->runAction(kite::Sequence::create(kite::FadeOut::create(kLevelSelectFade),
                                                kite::DelayTime::create(kLevelSelectLinger),
                                                kite::RemoveSelf::create()));
  levelSelect = nullptr;
  if (homeUI) homeUI->runAction(kite::FadeIn::create(kLevelSelectFade));
}

// ---------------------------------------------------------------------------
// Minimal stand-ins: the pages the home page opens are not built yet; each
// logs only.

void EWGame::showSettingsPage(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  kite::log("EWGame: showSettingsPage (settings page not built yet)");
}

void EWGame::showAboutUs(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  kite::log("EWGame: showAboutUs (about page not built yet)");
}

void EWGame::showGameCenter(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  kite::log("EWGame: showGameCenter (leaderboard not built yet)");
}

void EWGame::moreAppsButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  kite::log("EWGame: moreAppsButtonTapped (rate page not built yet)");
}

// ---------------------------------------------------------------------------
// Hazards spawned at run time

namespace {
constexpr int kSpawnedHazardDepth = 99;
const kite::Vec2 kFlyingStoneEntry(580, 0);
}  // namespace

void EWGame::createFlyingBoomAtY(float y, const std::string& kind) {
  if (!levelNode) return;
  EWFlyingBoom* stone = EWFlyingBoom::create(kind);
  if (!stone) {
    kite::log("EWGame: createFlyingBoomAtY(%.1f, \"%s\"): the stone could not be made", y,
              kind.c_str());
    return;
  }
  levelNode->addChild(stone, kSpawnedHazardDepth);
  stone->setPosition(levelNode->convertToNodeSpace(kFlyingStoneEntry).x, y);
  stone->setGame(this);
}

void EWGame::createFallingBoomAtPoint(const kite::Vec2& point, const std::string& kind) {
  if (!levelNode) return;
  EWFallingBoom* stone = EWFallingBoom::create(kind);
  if (!stone) {
    kite::log("EWGame: createFallingBoomAtPoint(\"%s\"): the stone could not be made",
              kind.c_str());
    return;
  }
  levelNode->addChild(stone, kSpawnedHazardDepth);
  stone->startFall(point);
}

// ---------------------------------------------------------------------------
// Shape taps and the next-block search

namespace {

constexpr float kBlockUnit = 38.0f;
constexpr float kWrongTapWindow = 0.15f;
constexpr float kWrongTapTimerCost = 0.5f;
constexpr float kFirstDarknessDelay = 2.0f;
constexpr uint8_t kPressedOpacity = 255;
constexpr uint8_t kReleasedOpacity = 200;
constexpr float kErrorCubeFade = 0.2f;
constexpr float kDropTime = 0.5f;
constexpr int kShapeMoon = 1;
constexpr int kShapeStar = 2;

}  // namespace

void EWGame::colorButtonTapped(kite::Object* sender, kite::Control::EventType event) {
  if (!canInteractGame) return;
  // Any event of a shape button, a release too, starts the play clock.
  if (elapsedTime < 0) elapsedTime = 0;
  auto* button = dynamic_cast<kite::Node*>(sender);
  if (event != kite::Control::EventType::TouchDown) {
    if (button) button->setOpacity(kReleasedOpacity);
    return;
  }
  if (button) button->setOpacity(kPressedOpacity);
  int shape = 0;
  if (sender == shapeButton0) {
    shape = 0;
  } else if (sender == shapeButton3) {
    shape = 3;
  } else if (sender == starButton) {
    shape = kShapeStar;
  } else if (sender == moonButton) {
    shape = kShapeMoon;
  }

  if (pusDisTime <= 0 && tapSeq.empty() && hero && hero->getStandingBlock()) {
    if (colorButtonTappedAsType(shape)) {
      wrongInputTimes = 0;
    } else {
      ++wrongInputTimes;
    }
  } else {
    tapSeq += std::to_string(shape);
  }

  // A wrong tap, now or replayed at a landing, brings the darkness nearer
  // and opens a short window in which taps only queue.
  if (wrongInputTimes >= 1) {
    kite::Audio::shared().playEffect("error1.mp3", false, 1, 0, 1.0f);
    wrongTapPenalty /= 3;
    collapseTimer -= kWrongTapTimerCost;
    wrongInputTimes = 0;
    pusDisTime = kWrongTapWindow;
    tapSeq.clear();
  } else {
    wrongTapPenalty = collapseInterval;
  }
}

bool EWGame::colorButtonTappedAsType(int shape) {
  if (!canInteractGame || !hero || !hero->getStandingBlock()) return false;
  kite::Audio::shared().playEffect(shape == kShapeMoon ? "1.mp3" : "2.mp3", false, 1, 0, 2.0f);
  if (hero->getIsDead()) {
    hero->setIsDead(false);
    hero->setVisible(false);
  }
  if (!hero->isVisible()) {
    dropHeroOntoFirstBlock();
    return false;
  }

  const std::vector<EWBlock*> candidates = findNextBlockWithHeroDirection(hero->getDirIsRight());
  const std::string wanted = std::to_string(shape);
  EWBlock* match = nullptr;
  for (EWBlock* c : candidates) {
    if (c->getType() == wanted) {
      match = c;
      break;
    }
  }
  if (!match) {
    // The wrong shape for the only way on is fatal; otherwise the caller
    // counts a wrong tap.
    if (candidates.size() == 1) {
      if (!hero->getIsDead()) {
        kite::log("die from tap wrong");
        hero->die();
      }
      showErrorCube(candidates.front());
    }
    return false;
  }

  if (tutWordLabel) showTutWord("");
  if (kite::Node* cube = match->getChildByTag(EWBlock::kTagErrorCube)) cube->removeFromParent();
  if (EWBlock* standing = hero->getStandingBlock()) standing->willOutLand();
  match->willLand();
  targetBlock = match;
  if (!darknessStarted) collapseTimer = kFirstDarknessDelay;
  darknessStarted = true;
  ++jumpCount;
  return true;
}

// The hidden heroine falls from half the visible height onto the first block.
void EWGame::dropHeroOntoFirstBlock() {
  hero->setVisible(true);
  const std::vector<EWBlock*> blocks = getAllBlocksInCurrentLevel();
  if (blocks.empty()) {
    kite::log("EWGame: no active block to drop the heroine on");
    return;
  }
  EWBlock* first = blocks.front();
  kite::Vec2 above;
  kite::Vec2 landing;
  heroPointsOver(first, &above, &landing);
  hero->setPosition(above);
  hero->runAction(kite::Sequence::create(
      kite::EaseBackOut::create(kite::MoveTo::create(kDropTime, landing)),
      kite::CallFunc::create([landed = kite::RefPtr<EWBlock>(first)]() { landed->onLanded(); })));
  hero->turnRight(true);
}

// The cube of the block she should have reached shows the shape it needed.
void EWGame::showErrorCube(EWBlock* block) {
  const bool star = block->getType() == "2";
  kite::Node* cube = block->getChildByTag(EWBlock::kTagErrorCube);
  if (cube) {
    cube->setOpacity(255);
    cube->stopAllActions();
  } else {
    cube = kite::Sprite::create(star ? "wisp_cube_star_error.png" : "wisp_cube_moon_error.png");
    if (!cube) return;
    cube->setPosition(star ? kite::Vec2(18.1f, 30.2f) : kite::Vec2(17.6f, 31.0f));
    block->addChild(cube, 0, EWBlock::kTagErrorCube);
  }
  cube->runAction(kite::FadeOut::create(kErrorCubeFade));
}

std::vector<EWBlock*> EWGame::findNextBlockWithHeroDirection(bool right) const {
  EWBlock* standing = hero ? hero->getStandingBlock() : nullptr;
  if (standing && !orderedBlocks.empty()) {
    const long next = orderedBlocks.indexOf(standing) + 1;
    if (next < static_cast<long>(orderedBlocks.size()))
      return {orderedBlocks.at(static_cast<size_t>(next))};
  }
  if (!hero || !levelNode) return {};
  // About the centre of the block under her feet.
  kite::Vec2 p = convertBetween(hero, levelNode, kite::Vec2(0, -heroBodyHeight() / 2));
  p.y -= kBlockUnit / 2;
  std::vector<EWBlock*> blocks;
  for (EWBlock* b : getAllBlocksInCurrentLevel())
    if (b != standing && !b->getIsStartBlock()) blocks.push_back(b);
  return searchNextBlocks(blocks, p, right ? 1.0f : -1.0f, true);
}

std::vector<EWBlock*> EWGame::searchNextBlocks(const std::vector<EWBlock*>& blocks,
                                               const kite::Vec2& point, float dir, bool limited) {
  const float s = kBlockUnit;
  for (EWBlock* b : blocks) {
    const float dx = (b->getPositionX() - point.x) * dir;
    const float dy = b->getPositionY() - point.y;
    if (dx > 0.1f * s && dx < 1.5f * s && std::fabs(dy) < s) return {b};
  }
  EWBlock* level = nullptr;
  EWBlock* lower = nullptr;
  for (EWBlock* b : blocks) {
    const float dx = (b->getPositionX() - point.x) * dir;
    const float dy = b->getPositionY() - point.y;
    if (limited && dx > 3 * s) continue;
    if (dx > 0 && std::fabs(dy) < s / 2) {
      const bool nearer =
          !level || point.distance(b->getPosition()) < point.distance(level->getPosition());
      if (nearer && (!limited || dx < 3 * s)) level = b;
    } else if (dx > s / 2 && dy < -s / 2) {
      if (!lower) {
        lower = b;
        continue;
      }
      const float lowerDx = std::fabs(lower->getPositionX() - point.x);
      if (dx < lowerDx) {
        // Of two lower blocks at about the same distance the higher wins.
        if (lowerDx - dx < s / 3) {
          if (dy > lower->getPositionY() - point.y) lower = b;
        } else {
          lower = b;
        }
      }
    }
  }
  std::vector<EWBlock*> found;
  if (level) found.push_back(level);
  if (lower) found.push_back(lower);
  return found;
}

void EWGame::updateProgressBar(float dt) {
  if (!hero || !hpBar || !hpBar->isVisible()) return;
  if (darknessStarted && !hero->getIsDead() && canInteractGame) {
    hp -= dt * 0.01f;
    collapseTimer -= dt;
    if (collapseTimer <= 0) {
      collapseTimer = wrongTapPenalty;
      if (!heroHasBeenOnBlocks.empty()) {
        EWBlock* oldest = heroHasBeenOnBlocks.at(0);
        oldest->setBlockActive(false);
        oldest->runAction(kite::Sequence::create(
            kite::Repeat::create(
                kite::Sequence::create(kite::FadeOut::create(0.1f), kite::FadeIn::create(0.1f)), 3),
            kite::MoveBy::create(0.6f, kite::Vec2(0, -VisibleRect::top().y))));
      }
    }
  }
  if (hp <= 0 && canInteractGame && !hero->getIsDead() && hero->getStandingBlock()) {
    hp = 0;
    hero->die();
  }
  if (hp < 0) hp = 0;
  constexpr int kWarningTag = 114;
  const bool warning = hpBar->getActionByTag(kWarningTag) != nullptr;
  if (hp < 0.2f && !warning) {
    kite::Action* tint = kite::Sequence::create(kite::TintTo::create(0.2f, 255, 150, 150),
                                                kite::TintTo::create(0.2f, 255, 255, 255));
    if (tint) {
      tint->setTag(kWarningTag);
      hpBar->runAction(tint);
    }
  } else if (warning && hp >= 0.2f) {
    hpBar->stopActionByTag(kWarningTag);
    hpBar->setColor(kite::Color3B(255, 255, 255));
  }
  if (hpBarFill) hpBarFill->setScale(hp * 1.7f, 1);
}

// Minimal stand-in: the tutorial lines are not built yet; an empty text
// removes the line shown.
void EWGame::showTutWord(const std::string& text) {
  if (text.empty()) {
    if (tutWordLabel) tutWordLabel->removeFromParent();
    tutWordLabel = nullptr;
    return;
  }
  kite::log("EWGame: showTutWord(\"%s\") (tutorial lines not built yet)", text.c_str());
}

// Minimal stand-in: level completion is not built yet.
void EWGame::showGameCompleteDelay(float delay) {
  kite::log("EWGame: showGameCompleteDelay(%.2f) (completion not built yet)", delay);
}

// Minimal stand-in: the revive offer is not built yet.
void EWGame::showPreGameCompleteRelife() {
  kite::log("EWGame: showPreGameCompleteRelife() (revive offer not built yet)");
}

#include "EWGame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "PlatformBridge.h"
#include "EWLevelSelect.h"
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
    {"wisp_scene_temple_05.png", 5, 25, 1},
    {"wisp_scene_temple_04.png", 4, 20, 1},
    {"wisp_scene_temple_03.png", 3, 15, 1},
    {"wisp_scene_temple_02.png", 2, 10, 1},
    {"wisp_scene_temple_01.png", 1, 5, 1},
    {"wisp_scene_temple_06.png", 6, 30, 1},
    {"wisp_scene_temple_07.png", 7, 35, 1},
    {"wisp_scene_temple_08.png", 8, 40, 1},
    {"wisp_scene_temple_09.png", 15, 45, 1},
    {"wisp_scene_temple_stone.png", 15, 70, 1},
    {"wisp_scene_fog_02.png", 14, -5, 1},
    {"wisp_scene_fog_01.png", 13, -6, 1},
};

const Strip kLake[] = {
    {"wisp_scene_lake_05.png", 15, 25, 1},
    {"wisp_scene_lake_04.png", 8, 20, 1},
    {"wisp_scene_lake_03.png", 9, 15, 1},
    {"wisp_scene_lake_02.png", 2, 10, 1},
    {"wisp_scene_lake_01.png", 1, 5, 2},
    {"wisp_scene_lake_06.png", 14, -5, 1},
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
  const std::vector<std::string> files =
      getImageFilesRequireForSceneIndex(artSetOfCurrentLevel());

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
// Minimal stand-in: the per-frame play step and the touch handlers are not
// built yet; the step does nothing (no log line, it runs every frame).
void EWGame::update(float /*dt*/) {}

bool EWGame::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWGame::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWGame::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

// ---------------------------------------------------------------------------
// Level title and level loading

namespace {

constexpr int kOrderedPathTag = 11864;
constexpr int kCollapseIntervalTag = 10010;
constexpr int kGoalBlockTag = 999;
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

// A point of from's space expressed in to's space, through world space.
kite::Vec2 convertBetween(const kite::Node* from, const kite::Node* to, const kite::Vec2& point) {
  const kite::Vec2 world = from ? from->convertToWorldSpace(point) : point;
  return to ? to->convertToNodeSpace(world) : world;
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

  const bool ordered = levelNode->getChildByTag(kOrderedPathTag) != nullptr;
  if (kite::Node* interval = levelNode->getChildByTag(kCollapseIntervalTag)) {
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
    kite::log("EWGame: loadLevelFile(\"%s\"): the start block of \"%s\" has no cube",
              name.c_str(), file.c_str());
    levelNode->removeFromParent();
    levelNode = nullptr;
    canInteractGame = false;
    openBeforeGameUI();
    return;
  }
  if (kite::Node* goal = levelNode->getChildByTag(kGoalBlockTag)) {
    if (EWBlock* end = dynamic_cast<EWBlock*>(goal)) {
      end->changeToEndStone();
    } else {
      kite::log("EWGame: level file \"%s\": the tag-999 child is not an EWBlock", file.c_str());
    }
  }

  int waitingHazards = 0;
  int unattached = 0;
  for (kite::Node* child : levelNode->getChildren()) {
    if (dynamic_cast<EWCrashingBoom*>(child) || dynamic_cast<EWGroundStab*>(child)) {
      // Minimal stand-in: firstStartCrash is not there yet; the hazards wait.
      ++waitingHazards;
      continue;
    }
    EWBlock* block = dynamic_cast<EWBlock*>(child);
    if (!block) continue;
    // Minimal stand-in: setAttachToNode is not there yet; the spike and stone
    // near the block are found but not attached.
    if (!findNearbyAvailableStabs(block->getPosition()).empty()) ++unattached;
    if (!findNearbyAvailableCrashBoom(block->getPosition()).empty()) ++unattached;
    block->setCascadeOpacityEnabled(true);
    block->setOpacity(0);
    block->runAction(kite::FadeIn::create(kBlockFadeIn));
  }
  for (kite::Node* child : levelNode->getChildren())
    if (dynamic_cast<EWGroundStab*>(child)) child->setLocalZOrder(kSpikeDepth);
  if (waitingHazards > 0 || unattached > 0)
    kite::log("EWGame: level file \"%s\": %d hazards not started, %d not attached (not built yet)",
              file.c_str(), waitingHazards, unattached);

  gameNode->runAction(kite::Sequence::create(
      kite::DelayTime::create(kIntroEnd), kite::CallFunc::create([this]() {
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

  kite::Node* from = block->getParent();
  kite::Node* to = hero->getParent();
  heroLastPos = convertBetween(
      from, to, block->getPosition() + kite::Vec2(0, VisibleRect::top().y / 2));
  const kite::Sprite* body = hero->getSpriteBody();
  const float heroHeight = body ? body->getBoundingBox().size.height : 0.0f;
  const kite::Vec2 landing = convertBetween(
      from, to,
      block->getPosition() +
          kite::Vec2(0, block->getBoundingBox().size.height / 2 + heroHeight / 2));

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
  const std::string text =
      kite::Settings::shared().getStringForKey(EWHero::lastPosKey(level), "");
  if (helper->getCountOfThings("lv_rate:" + std::to_string(level)) >= 1 || text.size() < 3)
    return;
  const std::vector<std::string> pieces = QFHelper::gosplit(text, ",");
  if (pieces.size() != 2) return;
  helper->changeCountOfThings("soulTimes", 1);
  kite::Vec2 p(parseDecimal(pieces[0]), parseDecimal(pieces[1]));
  if (std::fabs(p.x - heroLastPos.x) <= kMarkerSame && std::fabs(p.y - heroLastPos.y) <= kMarkerSame)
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
  return kite::RepeatForever::create(kite::Sequence::create(
      kite::RotateTo::create(0.1f, -10), kite::RotateTo::create(0.2f, 10),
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
  kite::Label* label = kite::Label::createWithTTF(
      QFHelper::getInstance()->localizedString(key), "kk.ttf", menuLabelSize());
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
  QFButton* settings = addMenuButton("wisp_button_setting.png",
                                     kite::Vec2(right.x * 0.125f, rowY), kMenuButtonOpacity);
  const float labelHeight = settings ? settings->getContentSize().height : 0;
  if (settings) {
    addMenuLabel(settings, "SETTINGS", kButtonLabelX, labelHeight);
    settings->addTargetWithActionForControlEvents(this, &EWGame::showSettingsPage,
                                                  kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* level = addMenuButton("wisp_button_level.png", kite::Vec2(center.x, rowY),
                                      kMenuButtonOpacity)) {
    const bool chinese = isLanguage(kite::LanguageType::Chinese);
    addMenuLabel(level, "DREAMS", chinese ? kLevelLabelXChinese : kButtonLabelX, labelHeight);
    level->addTargetWithActionForControlEvents(this, &EWGame::enterLevelSelect,
                                               kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* about = addMenuButton("wisp_button_info.png",
                                      kite::Vec2(right.x * 0.875f, rowY), kMenuButtonOpacity)) {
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
  if (QFButton* play = addMenuButton("wisp_button_play.png",
                                     kite::Vec2(center.x, center.y - 30), 255)) {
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
      hpBarColor = kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), fill.width,
                                            fill.height);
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

  timeLabel = kite::Label::createWithTTF(QFHelper::getInstance()->localizedString("TIME") +
                                             " 00:00",
                                         "ws.ttf", 30);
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
// Minimal stand-ins: the pages the home page opens and the shape taps are
// not built yet; each logs only.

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

void EWGame::colorButtonTapped(kite::Object* /*sender*/, kite::Control::EventType event) {
  kite::log("EWGame: colorButtonTapped(event %u) (shape taps not built yet)",
            static_cast<unsigned>(event));
}

// Minimal stand-in: the flying stone is not built yet; the launch is logged.
void EWGame::createFlyingBoomAtY(float y, const std::string& kind) {
  kite::log("EWGame: createFlyingBoomAtY(%.1f, \"%s\") (flying stones not built yet)", y,
            kind.c_str());
}

// Minimal stand-in: the falling stone is not built yet; the drop is logged.
void EWGame::createFallingBoomAtPoint(const kite::Vec2& point, const std::string& kind) {
  kite::log("EWGame: createFallingBoomAtPoint((%.1f, %.1f), \"%s\") (falling stones not built yet)",
            point.x, point.y, kind.c_str());
}

// Minimal stand-in: shape taps are not built yet; every replayed tap fails.
bool EWGame::colorButtonTappedAsType(int shape) {
  kite::log("EWGame: colorButtonTappedAsType(%d) (shape taps not built yet)", shape);
  return false;
}

// Minimal stand-in: level completion is not built yet.
void EWGame::showGameCompleteDelay(float delay) {
  kite::log("EWGame: showGameCompleteDelay(%.2f) (completion not built yet)", delay);
}

// Minimal stand-in: the revive offer is not built yet.
void EWGame::showPreGameCompleteRelife() {
  kite::log("EWGame: showPreGameCompleteRelife() (revive offer not built yet)");
}

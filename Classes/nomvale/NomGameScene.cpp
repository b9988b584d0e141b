/*
 * Builds the game layer and drives it frame by frame. createScene() makes a gravity-free physics
 * scene and hands its world to the layer after creation, so initData() runs before the world is
 * set. initData() creates the play node first, because the hero and the edge walls are added to
 * it, then the contact listener, the HUD and the home screen. From then on update() measures how
 * strongly enemies are absorbed, moves and removes enemies and cut lines, and passes the results
 * to the background, the hero and the labels. The step methods share movingObjs, cutLines and
 * isGameOver, and the loops run over copies because the lists can change during a step.
 */
#include "NomGameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PlatformBridge.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Clock.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/Sprite.h"

namespace {

// Indexed by the number of enemies being absorbed; from six upwards bgImageFor() gives null and
// the background stays as it is.
constexpr const char* kBgImages[NomGameScene::kBgImageCount] = {
    "nomva_bg_black.png",  "nomva_bg_green_01.png", "nomva_bg_green_02.png",
    "nomva_bg_orange.png", "nomva_bg_purple.png",   "nomva_bg_red.png"};

constexpr float kLevelLabelSize = 15;
constexpr float kScoreLabelSize = 30;
constexpr float kHudInset = 30;

// The wall clock in milliseconds computed in 64 bits and reduced to 32 bits
// explicitly (two's complement), as the studio's helper seeds: the 32-bit
// product of the seconds overflowed.
long wallClockSeed() {
  const kite::TimeValue now = kite::Clock::shared().now();
  const int64_t ms = now.seconds * 1000 + now.microseconds / 1000;
  const uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(ms));
  // Subtracting before the cast keeps the value within int range: 0x80000001 becomes 1 +
  // INT32_MIN, which is -2147483647.
  return bits < 0x80000000u ? static_cast<int32_t>(bits)
                            : static_cast<int32_t>(bits - 0x80000000u) + INT32_MIN;
}

// Falls back to a default label when the font label cannot be made, because initData() positions
// the result without a null check.
kite::Label* makeLabel(const std::string& text, float size) {
  if (kite::Label* label = kite::Label::createWithTTF(text, NomGameScene::kFont, size))
    return label;
  return kite::create<kite::Label>();
}

kite::Size shadowOffset() {
  return kite::Platform::targetPlatform() == kite::TargetPlatform::IPad ? kite::Size(0.4f, -0.4f)
                                                                        : kite::Size(1, -0.5f);
}

}  // namespace

const char* NomGameScene::bgImageFor(int n) {
  return n >= 0 && n < kBgImageCount ? kBgImages[n] : nullptr;
}

// Pads but does not cut: 42 gives "0042 x2" and 12345 gives "12345 x2".
std::string NomGameScene::scoreText(int value) {
  std::string text = std::to_string(value);
  while (text.size() < static_cast<size_t>(kScoreDigits)) text = "0" + text;
  return text + kScoreSuffix;
}

kite::Size NomGameScene::hudShadowOffset() { return shadowOffset(); }

kite::Scene* NomGameScene::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("NomGameScene: the physics scene could not be made");
    return nullptr;
  }
  scene->getPhysicsWorld()->setGravity(kite::Vec2(0, 0));
  if (NomGameScene* layer = NomGameScene::create()) {
    layer->setWorld(scene->getPhysicsWorld());
    scene->addChild(layer);
  } else {
    // The scene is still returned in this case, without a game layer in it.
    kite::log("NomGameScene: the game layer could not be made");
  }
  return scene;
}

NomGameScene* NomGameScene::create() { return kite::create<NomGameScene>(); }

NomGameScene::~NomGameScene() = default;

bool NomGameScene::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void NomGameScene::onEnter() {
  kite::Layer::onEnter();
  sendBridgeMessage(kHideBannerMessage);
}

void NomGameScene::onExit() { kite::Layer::onExit(); }

void NomGameScene::initData() {
  QFHelper* helper = QFHelper::getInstance();
  levelWord = helper->localizedString(kLevelKey);
  kite::random::seed(wallClockSeed());
  const kite::Rect visible = VisibleRect::getVisibleRect();
  const kite::Vec2 centre = VisibleRect::center();
  const float top = VisibleRect::top().y;
  const float right = VisibleRect::right().x;

  gamePlayNode = kite::Node::create();
  gamePlayNode->setContentSize(visible.size);
  addChild(gamePlayNode, kPlayDepth);

  bgNode = kite::Node::create();
  // Made once and dropped: the images stay in the texture cache.
  for (const char* image : kBgImages) {
    if (!kite::Sprite::create(image)) kite::log("NomGameScene: no background %s", image);
  }
  addChild(bgNode, kBgDepth);

  testCode();
  setupScreenEdgeRocks();

  setTouchEnabled(true);
  scheduleUpdate();

  kite::ContactListener* contacts = kite::ContactListener::create();
  // Both call-backs capture the bare layer pointer, so they must not run once the layer is gone.
  contacts->onContactBegin = [this](kite::PhysicsContact& c) { return onContactBegin(c); };
  contacts->onContactSeparate = [this](kite::PhysicsContact& c) { onContactSeparate(c); };
  kite::PhysicsWorld::addContactListener(contacts, this);

  hudNode = kite::Node::create();
  addChild(hudNode, kHudDepth);
  // Placeholder text, as is the score's below: refreshLabels() replaces both, using the translated
  // levelWord.
  levelLabel = makeLabel(std::string(kLevelKey) + " 1", kLevelLabelSize);
  levelLabel->setPosition(kite::Vec2(centre.x, top - kHudInset));
  hudNode->addChild(levelLabel, kHudItemDepth);
  scoreLabel = makeLabel("0000", kScoreLabelSize);
  scoreLabel->enableShadow(kite::Color4B(0, 0, 0, 255), shadowOffset(), 0);
  scoreLabel->setPosition(kite::Vec2(centre.x, levelLabel->getPositionY() - kHudInset));
  hudNode->addChild(scoreLabel, kHudItemDepth);
  pauseButton = QFButton::create(kPauseImage, "", kFont, 0);
  if (pauseButton) {
    pauseButton->setPosition(kite::Vec2(right - kHudInset, top - kHudInset));
    pauseButton->addTargetWithActionForControlEvents(this, &NomGameScene::pauseButtonTapped,
                                                     kite::Control::EventType::TouchUpInside);
    hudNode->addChild(pauseButton, kHudItemDepth);
  }

  setupBeforeGameUIs();
  hudNode->setVisible(false);
}

// Needs gamePlayNode. If the hero cannot be made, mainCharObj stays null, which is why update()
// and its steps test it before calling its methods.
void NomGameScene::testCode() {
  mainCharObj = NomHero::create();
  if (!mainCharObj) {
    kite::log("NomGameScene: the hero could not be made");
    return;
  }
  mainCharObj->setBaseRotateSpeed(kHeroBaseRotateSpeed);
  mainCharObj->setMaxAbsorbDistance(kHeroAbsorbDistance);
  mainCharObj->setAbsorbHpPerSecond(kHeroAbsorbRate);
  mainCharObj->setPosition(kite::Vec2(VisibleRect::center().x, kHeroStartY));
  gamePlayNode->addChild(mainCharObj, kHeroDepth);
}

void NomGameScene::update(float dt) {
  // Once the run is over the field stands still and just this timer advances. gameOverShown makes
  // sure the screen is opened a single time.
  if (isGameOver) {
    gameOverTimer += dt;
    if (gameOverTimer > kGameOverDelay && !gameOverShown) {
      gameOverShown = true;
      showGameOver();
    }
    return;
  }
  // The inverted phase halves the step for waves, enemies, cut lines and the hero's spin. The
  // game-over timer above is not slowed, and updateBgmState() takes no step at all.
  if (isInversed) dt *= kInverseStepFactor;
  stepWaveTiming(dt);
  // Tutorial waves are marked by a length above 999, which stepWaveTiming() refuses to time. They
  // move on here instead, once spawned and with no enemy left.
  if (isPlaying && waveDuration > kTutorialWaveMarker && waveSpawned && movingObjs.empty() &&
      QFHelper::getInstance()->getIsInTut()) {
    loadTut();
  }

  float rate = mainCharObj ? mainCharObj->getBaseRotateSpeed() : 0;
  int absorbed = 0;
  float sum = 0;
  const kite::RefVector<NomObject> enemies = movingObjs;
  for (NomObject* enemy : enemies) {
    const float glue = enemy->getGlueRatio(mainCharObj);
    // Two enemies at a glue of 0.5 each raise the base 180 to 660 degrees per second. The cap of
    // 1080 applied below is reached at a glue sum of 1.875.
    rate += kRotatePerGlue * glue;
    if (glue > 0 && mainCharObj && mainCharObj->isVisible()) {
      ++absorbed;
      sum += glue;
    }
  }
  // Glue was measured before this call, so absorbed and sum describe the enemies as they stood at
  // the start of the frame, including those that die now.
  stepEnemies(dt, absorbed);

  for (const LinerGroup& group : getAllLinerGroups()) {
    if (isGameOver) break;
    updateCutLinesWithDelta(group, dt);
  }
  stepCutLines(dt);
  if (isPlaying) updateBgWithNumbersBeingAbsorb(absorbed);
  updateBgmState();

  if (mainCharObj) {
    rate = std::min(rate, kRotateCap);
    mainCharObj->updateWithTotalRate(sum);
    mainCharObj->rotateByDegree(rate * dt);
  }
  refreshLabels();
}

void NomGameScene::stepWaveTiming(float dt) {
  if (!isPlaying || waveDuration > kTutorialWaveMarker || QFHelper::getInstance()->getIsInTut()) {
    return;
  }
  waveTimer += dt;
  // Cuts a nearly empty wave short. With a length of 20, at 8 s and one enemy left, the timer
  // jumps to 99 and the test below starts the next wave in the same call. An action still running
  // on the play node holds this back.
  if (waveTimer < waveDuration - 1 && movingObjs.size() <= 1 &&
      gamePlayNode->getNumberOfRunningActions() == 0) {
    waveTimer = kWaveShortcut;
  }
  // An overdue wave waits until no more than 29 enemies are alive.
  if (waveTimer >= waveDuration && movingObjs.size() <= static_cast<size_t>(kMostAliveForNewWave)) {
    waveTimer = 0;
    nextWave();
  }
}

void NomGameScene::stepEnemies(float dt, int absorbed) {
  const kite::RefVector<NomObject> enemies = movingObjs;
  kite::RefVector<NomObject> dying;
  for (NomObject* enemy : enemies) {
    enemy->updateMoveWithAbsorbingObj(mainCharObj, dt, absorbed);
    if (enemy->getHP() <= 0) dying.pushBack(enemy);
  }
  // Removal waits until every enemy has moved, and objectWillDie() runs while the enemy is still
  // listed in movingObjs.
  for (NomObject* enemy : dying) {
    enemy->objectWillDie(this);
    movingObjs.eraseObject(enemy);
  }
}

void NomGameScene::stepCutLines(float dt) {
  const kite::RefVector<NomCutLine> lines = cutLines;
  std::vector<NomCutLine*> gone;
  for (NomCutLine* line : lines) {
    NomObject* a = line->getObject1();
    NomObject* b = line->getObject2();
    // The run ends when the hero's position comes within 5 units of the line between the two
    // linked enemies.
    if (mainCharObj && a && b &&
        QFHelper::pointToLineDistance(mainCharObj->getPosition(), a->getPosition(),
                                      b->getPosition()) < kCutLineDeadly) {
      // Set before startGameOver() so that the cause is already known when the run ends.
      endCause = "cut line";
      startGameOver();
    }
    if (!isCutLineValid(line)) {
      gone.push_back(line);
    } else {
      line->updateMoveWithDelta(dt);
    }
  }
  for (NomCutLine* line : gone) {
    line->removeFromParent();
    cutLines.eraseObject(line);
  }
}

void NomGameScene::refreshLabels() {
  const float total = mainCharObj ? mainCharObj->getTotalAbsorbing() : 0;
  // The cast drops the fraction: a total of 12345 gives a score of 123, shown as "0123 x2".
  score = static_cast<int>(total / kScoreDivisor);
  scoreLabel->setString(scoreText(score));
  levelLabel->setString(levelWord + " " + std::to_string(waveNumber));
}

void NomGameScene::updateBgWithNumbersBeingAbsorb(int n) {
  const char* image = bgImageFor(n);
  // A running action on bgNode means a fade is in progress, so the request is dropped. update()
  // asks again every frame of play, so the right image follows after the fade.
  if (!image || currentBgImage == image || bgNode->getNumberOfRunningActions() > 0) return;
  // Recorded before the sprite is made, so an image that cannot be loaded is logged once and not
  // again on each frame.
  currentBgImage = image;
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("NomGameScene: no background %s", image);
    return;
  }
  bgNode->addChild(sprite);
  sprite->setPosition(VisibleRect::center());
  QFHelper::scaleToSize(sprite, VisibleRect::getVisibleRect().size);
  sprite->setOpacity(0);
  sprite->runAction(kite::FadeIn::create(kBgFadeTime));
  kite::Node* keep = sprite;
  // Older backgrounds stay beneath until the new one is opaque, so no gap shows through. This
  // action also serves as the busy mark tested above.
  bgNode->runAction(kite::Sequence::create(
      kite::DelayTime::create(kBgFadeTime), kite::CallFunc::create([this, keep]() {
        // Collected first, because removing a child while walking getChildren() would change the
        // list being read.
        std::vector<kite::Node*> old;
        for (kite::Node* child : bgNode->getChildren()) {
          if (child != keep && child->getTag() != kTagInverseOverlay) old.push_back(child);
        }
        for (kite::Node* child : old) child->removeFromParent();
      })));
}

// Counts from 1, unlike bgImageFor(), and gives null for an index outside 1 to 3.
kite::Sprite* NomGameScene::getHomeBackground(int index) const {
  switch (index) {
    case 1:
      return homeBackground1;
    case 2:
      return homeBackground2;
    case 3:
      return homeBackground3;
    default:
      return nullptr;
  }
}

// The score of the Tovin layer: the labels, climb points, pickups, point
// pop-ups and level-ups, the absorb sweep and the inverted phase.
#include <algorithm>
#include <cstdio>
#include <string>

#include "CircleGame.h"
#include "GameCircle.h"
#include "GameDot.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

namespace {

constexpr const char* kFont = "ws.ttf";
constexpr float kPopUpFontSize = 15;
constexpr float kLevelUpFontSize = 25;
constexpr int kPopUpDepth = 5;
constexpr int kLevelUpDepth = 99;
constexpr float kHaloScale = 2.0f;
// A pop-up lasts 0.6 s in all: 0.2 s of jump with the fade-in running alongside, 0.2 s of hold and
// 0.2 s of fade-out.
constexpr float kPopUpJumpTime = 0.2f;
constexpr float kPopUpJumpHeight = 5;
constexpr float kPopUpFadeIn = 0.1f;
constexpr float kPopUpHold = 0.2f;
constexpr float kPopUpFadeOut = 0.2f;
constexpr float kLevelUpHold = 0.4f;
constexpr float kLevelUpFade = 0.3f;
constexpr float kClimbPointHeight = 200;
constexpr float kPickupReach = 10;
constexpr uint8_t kAbsorbFlashOpacity = 130;
constexpr float kAbsorbFlashFade = 0.2f;
constexpr float kAbsorbStagger = 0.03f;
constexpr int kPointsPastTable = 100;
constexpr float kInverseStart = 35;
// Counting from here, the timer needs 35 + 17.912 = 52.912 s of started play to pass kInverseStart
// again. That is well above kInverseLength, so one phase ends before the next begins.
constexpr float kInverseRestart = -17.912f;
constexpr float kInverseLength = 8.0f;
const kite::Color4B kLevelUpColor(252, 0, 67, 255);
const kite::Color4B kBlack(0, 0, 0, 255);
const kite::Color4B kWhite(255, 255, 255, 255);

void setShown(kite::Node* node, bool shown) {
  if (node) node->setVisible(shown);
}

std::string decimal(int n) {
  // Sixteen bytes hold any 32-bit int: at most ten digits, a sign and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

}  // namespace

// Each row pairs the score that ends a level with the speed bonus given from then on. The scores
// must rise from row to row, because checkLevelUp compares only the row at levelIndex.
std::vector<GameLevelInfo> CircleGame::levelTable() {
  return {{30, 0},   {50, 5},   {100, 5},  {150, 10}, {200, 15},
          {300, 15}, {400, 20}, {500, 25}, {600, 30}};
}

// Counts from one and pads to two digits: index 0 gives "LEVEL 01" and index 9 gives "LEVEL 10".
std::string CircleGame::levelText(int levelIndex) {
  std::string number = decimal(levelIndex + 1);
  if (number.size() == 1) number = "0" + number;
  return "LEVEL " + number;
}

void CircleGame::updateLabels() {
  // The first step runs during the build, before the labels exist.
  if (scoreLabel) scoreLabel->setString(decimal(score));
  if (levelLabel) levelLabel->setString(levelText(levelIndex));
}

// Takes the distance the camera climbed in this frame, from followDot. On reaching 200 it pays
// kPointValue once and starts again from 0, so 150 + 120 = 270 pays once and the extra 70 is not
// carried over. There is no level check here; the next showScoreNearPos makes it.
void CircleGame::climbStep(float height) {
  climbedDistance += height;
  if (climbedDistance < kClimbPointHeight) return;
  climbedDistance = 0;
  score += kPointValue;
}

// The colour set in the scene file decides what a pickup does. (252, 0, 67) counts as points,
// while white (255, 255, 255) fails the green test and starts the absorb sweep.
bool CircleGame::isPointPickup(const kite::Node* pickup) {
  const kite::Color3B& c = pickup->getColor();
  return c.r >= 250 && c.g <= 249;
}

void CircleGame::takePickups() {
  if (!dot) return;
  // The pickups are gathered first and held by reference, so the effects and sweeps started below
  // cannot free one or disturb the walk over the children.
  std::vector<kite::RefPtr<kite::Node>> pickups;
  for (kite::Node* chunk : chunks)
    for (kite::Node* child : chunk->getChildren())
      if (child->getTag() == kTagPickup) pickups.emplace_back(child);
  for (const kite::RefPtr<kite::Node>& pickup : pickups) {
    // A taken pickup is only hidden and stays in its chunk, so visibility is what keeps it from
    // paying again.
    if (!pickup->isVisible()) continue;
    // The dot is a child of worldNode and a pickup is a child of a chunk, so the pickup's position
    // is converted before the two are compared.
    if (dot->getPosition().distance(inWorldNode(pickup.get())) >= kPickupReach) continue;
    pickup->setVisible(false);
    kite::Audio::shared().playEffect(kPickupSound, false, 0.6f, 0, 0.5f);
    dot->playEatEffect();
    if (isPointPickup(pickup.get())) {
      showScoreNearPos(kPointValue, dot->getPosition());
    } else {
      kite::logTagged(kite::LogLevel::Debug, kLogTag, "absorb pickup");
      absorbAllDots();
    }
  }
}

// The common way to pay points at a place: it adds n, shows the label and the halo at p, then
// checks the level. p is in worldNode's coordinates. The points count even if neither node can be
// made.
void CircleGame::showScoreNearPos(int n, const kite::Vec2& p) {
  score += n;
  kite::Label* label = kite::Label::createWithTTF("+" + decimal(n), kFont, kPopUpFontSize);
  if (label) {
    label->setTextColor(isInverse ? kBlack : kWhite);
    label->setPosition(p);
    worldNode->addChild(label, kPopUpDepth);
  }
  kite::RefPtr<kite::Node> halo(readSceneFile(kPointHaloScene));
  if (halo) {
    halo->setPosition(p);
    halo->setScale(kHaloScale);
    worldNode->addChild(halo.get(), kPopUpDepth);
  }
  if (label) {
    label->setAnchorPoint(kite::Vec2(0, 0.5f));
    label->setHorizontalAlignment(kite::TextHAlignment::Center);
    label->setOpacity(0);
    // The label's sequence times the halo too. The callback's copy of the reference keeps the halo
    // alive until it is removed, just before the label removes itself.
    label->runAction(kite::Sequence::create(
        kite::Spawn::create(
            kite::JumpBy::create(kPopUpJumpTime, kite::Vec2(0, 0), kPopUpJumpHeight, 1),
            kite::FadeIn::create(kPopUpFadeIn)),
        kite::DelayTime::create(kPopUpHold), kite::FadeOut::create(kPopUpFadeOut),
        kite::CallFunc::create([halo] {
          if (halo) halo->removeFromParent();
        }),
        kite::RemoveSelf::create()));
  } else if (halo) {
    // Without a label no action would ever take the halo away, so it goes at once.
    halo->removeFromParent();
  }
  checkLevelUp();
}

// Raises the level by one at most per call, so a score that has passed two thresholds needs two
// calls. While rows remain, the row at levelIndex gives the threshold and the new bonus; beyond
// them the bonus stays as it is.
void CircleGame::checkLevelUp() {
  const int rows = static_cast<int>(levels.size());
  if (levelIndex < rows) {
    const GameLevelInfo& row = levels[static_cast<size_t>(levelIndex)];
    if (score < row.score) return;
    // Raised before the notice and the log, since both print levelIndex + 1.
    ++levelIndex;
    showLevelUp(VisibleRect::center());
    speedBonus = row.speedBonus;
    logLevelUp();
    return;
  }
  // With the nine rows of levelTable, index 9 needs 600 + 1 * 100 = 700 points and index 10 needs
  // 800. The table must not be empty, because its last row is read here.
  const int threshold = levels.back().score + (levelIndex - rows + 1) * kPointsPastTable;
  if (score < threshold) return;
  ++levelIndex;
  const kite::Vec2 at = levelLabel ? levelLabel->getPosition() : VisibleRect::center();
  showLevelUp(kite::Vec2(at.x + 30, at.y));
  logLevelUp();
}

void CircleGame::logLevelUp() const {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "level up to %d, speed bonus %.1f",
                  levelIndex + 1, speedBonus);
}

void CircleGame::showLevelUp(const kite::Vec2& at) {
  kite::Label* notice =
      kite::Label::createWithTTF("LEVEL " + decimal(levelIndex + 1), kFont, kLevelUpFontSize);
  if (!notice) return;
  notice->setTextColor(kLevelUpColor);
  notice->setPosition(at);
  // Added to the layer and not to worldNode, so the notice stays put on screen while the camera
  // climbs.
  addChild(notice, kLevelUpDepth);
  notice->runAction(kite::Sequence::create(kite::DelayTime::create(kLevelUpHold),
                                           kite::FadeOut::create(kLevelUpFade),
                                           kite::RemoveSelf::create()));
}

// Flashes the screen, then collects the pickups in view one after another, 0.03 s apart: the first
// at once, the sixth after 0.15 s. Each pays kPointValue whatever its colour, so a swept absorb
// pickup does not start another sweep.
void CircleGame::absorbAllDots() {
  if (absorbFlashLayer) {
    absorbFlashLayer->setOpacity(kAbsorbFlashOpacity);
    absorbFlashLayer->runAction(kite::FadeOut::create(kAbsorbFlashFade));
  }
  const kite::Rect view = VisibleRect::getVisibleRect();
  int i = 0;
  for (kite::Node* chunk : chunks) {
    for (kite::Node* child : chunk->getChildren()) {
      if (child->getTag() != kTagPickup) continue;
      const kite::Vec2 w = chunk->convertToWorldSpace(child->getPosition());
      if (!view.containsPoint(w)) continue;
      // The new tag hides the waiting pickup from later takePickups calls and from a second sweep,
      // which would otherwise pay for it again.
      child->setTag(kTagSweptPickup);
      child->runAction(kite::Sequence::create(kite::DelayTime::create(i * kAbsorbStagger),
                                              kite::CallFuncN::create([this, w](kite::Node* n) {
                                                n->setVisible(false);
                                                // The screen position is fixed at the start of the
                                                // sweep but converted only now, because worldNode
                                                // may have moved during the delay.
                                                showScoreNearPos(kPointValue,
                                                                 worldNode->convertToNodeSpace(w));
                                              })));
      ++i;
    }
  }
}

// ---------------------------------------------------------------------------
// Inverted phase

void CircleGame::stepInverseTimer(float dt) {
  if (!isStarted) return;
  inverseTimer += dt;
  if (inverseTimer <= kInverseStart) return;
  inverseTimer = kInverseRestart;
  runInverseFlash(true);
  if (worldNode) {
    // The end of the phase is an action on worldNode, timed from the start of the opening flash,
    // and it goes through the same flash with opening false.
    worldNode->runAction(
        kite::Sequence::create(kite::DelayTime::create(kInverseLength),
                               kite::CallFunc::create([this] { runInverseFlash(false); })));
  }
}

void CircleGame::runInverseFlash(bool opening) {
  for (kite::Sprite* edge : {redEdgeTop, redEdgeBottom}) {
    if (edge)
      edge->runAction(
          kite::Sequence::create(kite::FadeIn::create(0.1f), kite::FadeOut::create(0.2f)));
  }
  for (kite::Sprite* edge : {blueEdgeTop, blueEdgeBottom}) {
    if (edge)
      edge->runAction(kite::Sequence::create(
          kite::FadeIn::create(0.2f), kite::DelayTime::create(0.1f), kite::FadeOut::create(0.2f)));
  }
  if (!inverseFlashLayer) {
    if (opening)
      letUsDoInverse();
    else
      letUsRestoreInverse();
    return;
  }
  // The look changes after 0.2 + 0.1 = 0.3 s, while the flash is at its fullest, so the swap is
  // covered. Without the layer the swap above happens at once.
  inverseFlashLayer->runAction(
      kite::Sequence::create(kite::Show::create(), kite::FadeIn::create(0.2f),
                             kite::DelayTime::create(0.1f), kite::CallFunc::create([this, opening] {
                               if (opening)
                                 letUsDoInverse();
                               else
                                 letUsRestoreInverse();
                             }),
                             kite::FadeOut::create(0.5f), kite::Hide::create()));
}

void CircleGame::letUsDoInverse() {
  // A second run would save the already lowered bonus as the one to restore.
  if (isInverse) return;
  savedSpeedBonus = static_cast<int>(speedBonus);
  // Slows the circles for the phase: a bonus of 30 becomes 30 / 2 - 100 = -85, and 0 becomes -100.
  // The limit keeps a negative saved bonus from going below -100.
  speedBonus = static_cast<float>(std::max(savedSpeedBonus / 2.0 - 100, -100.0));
  setShown(pauseButton, false);
  setShown(pauseButtonDark, true);
  setShown(lightBackground, true);
  isInverse = true;
  // Reaches only circles that exist now; streamChunks inverts those of chunks added during the
  // phase.
  for (GameCircle* circle : allExistCircles()) circle->inverseCircle(true);
  if (scoreIcon) scoreIcon->setTexture(kScoreIconDarkImage);
  if (scoreLabel) scoreLabel->setTextColor(kBlack);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "inverse on, speed bonus %.1f", speedBonus);
}

void CircleGame::letUsRestoreInverse() {
  // Without an earlier letUsDoInverse there is no saved bonus to bring back.
  if (!isInverse) return;
  speedBonus = static_cast<float>(savedSpeedBonus);
  setShown(pauseButton, true);
  setShown(pauseButtonDark, false);
  isInverse = false;
  setShown(lightBackground, false);
  for (GameCircle* circle : allExistCircles()) circle->inverseCircle(false);
  if (scoreIcon) scoreIcon->setTexture(kScoreIconImage);
  if (scoreLabel) scoreLabel->setTextColor(kWhite);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "inverse off, speed bonus %.1f", speedBonus);
}

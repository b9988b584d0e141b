// The play layer's level title and level loading: reading the level file,
// its markers, the intro, the heroine on her first block and the marker of
// her last death.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

// ---------------------------------------------------------------------------
// Level title and level loading

namespace {

constexpr int kTitleDepth = 40;
constexpr int kLevelNodeDepth = 2;
constexpr int kPuffDepth = 8;
// A negative depth puts the spikes, and below them in this list the death marker, behind siblings
// at the default depth of 0, so a block covers whatever stands behind it.
constexpr int kSpikeDepth = -1;
constexpr int kMarkerDepth = -1;
// The sideways reach is much tighter than the full distance, because a spike belongs to the block
// it stands over or under and not to a neighbour at its side.
constexpr float kStabReachX = 3.0f;
constexpr float kStabReach = 30.0f;
constexpr float kBoomReachX = 5.0f;
constexpr float kBoomReach = 35.0f;
constexpr float kHazardStartDelay = 1.0f;
constexpr float kBlockFadeIn = 1.0f;
constexpr float kIntroEnd = 0.8f;
constexpr float kLandingScale = 0.5f;
// kMarkerSnap is the distance within which the marker jumps to a block. kMarkerSame is the
// difference per axis below which two positions count as one.
constexpr float kMarkerSnap = 10.0f;
constexpr float kMarkerSame = 0.2f;
constexpr int kMarkerNowFrom = 11;
const kite::Vec2 kGameNodeOrigin(20, -20);

// Collects the children of type T that pass both limits, in child order and not by distance, so
// front() is the first match and need not be the closest. With the spike limits 3 and 30 and a
// point at (100, 100), a spike at (102, 125) matches, being 2 aside and about 25 away, while one
// at (104, 100) fails on x alone. The point must be in the level's own coordinates. A null level
// gives an empty list.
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

}  // namespace

// Hides both interfaces, fades a title in and out, and loads the level from the last step of that
// action. The steps add up to 0.4 + 0.6 + 0.2 + 0.6 = 1.8 seconds before loadLevelFile runs.
void EWGame::showLevelOpen() {
  if (inGameUI) inGameUI->setVisible(false);
  if (homeUI) homeUI->setVisible(false);

  QFHelper* helper = QFHelper::getInstance();
  kite::Node* holder = kite::Node::create();
  kite::Sprite* title = kite::Sprite::create();
  // Without the title there is no action to start the load from, so the level is loaded directly
  // and play can still begin.
  if (!holder || !title) {
    kite::log("EWGame: showLevelOpen: the level title could not be made; loading at once");
    loadLevelFile(currentLevelFile());
    return;
  }
  addChild(holder, kTitleDepth);
  holder->addChild(title);
  title->setPosition(VisibleRect::center());
  // The label is a child of the title, so the fades reach the text only if opacity is passed down.
  title->setCascadeOpacityEnabled(true);
  title->setOpacity(0);

  char text[128];
  // The stored level index counts from 0 and the player sees it from 1, so index 4 reads as 5.
  // snprintf cuts a long translation to fit the buffer.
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
        // Loading comes first because removing holder also takes away the title, whose running
        // action holds this very callback.
        loadLevelFile(currentLevelFile());
        holder->removeFromParent();
      })));
}

// Everything of the attempt that belongs to the level goes with it, so that a
// second load starts from the state of a first one.
void EWGame::resetAttempt() {
  // An intro still waiting from an earlier load would otherwise put the heroine on a block in the
  // middle of the new one.
  if (gameNode) gameNode->stopActionByTag(kTagLevelIntro);
  if (hero) {
    // Her landing action ends by setting canInteractGame, so it has to stop before that flag is
    // cleared below.
    hero->stopAllActions();
    hero->setStandingBlock(nullptr);
    hero->setNextStandingBlock(nullptr);
  }
  heroHasBeenOnBlocks.clear();
  orderedBlocks.clear();
  saveBlock = nullptr;
  targetBlock = nullptr;
  lastDropAndDieBlock = nullptr;
  lastDropBlockPos = kite::Vec2();
  lastDropHeroPos = kite::Vec2();
  lastDeathMarker = nullptr;
  hp = 0.5f;
  levelBlockCount = 0;
  jumpCount = 0;
  // A level may set its own interval in loadLevelFile, and the next level must not inherit it.
  collapseInterval = kDefaultCollapseInterval;
  collapseTimer = 0;
  collapseRunning = false;
  darknessStarted = false;
  canInteractGame = false;
  // updateProgressTime advances the clock only from 0 upwards, so -1 keeps it standing until
  // something else starts it.
  elapsedTime = -1.0f;
  pusDisTime = 0;
  wrongInputTimes = 0;
  tapSeq.clear();
  cameraMovingX = false;
  cameraMovingY = false;
  // The node goes last, after the block pointers and lists above have let go of its children.
  if (levelNode && levelNode->getParent()) levelNode->removeFromParent();
  levelNode = nullptr;
}

// Clears the old attempt, reads the file, checks it, attaches it, prepares blocks and hazards, and
// schedules the intro. Each failure leaves levelNode null and input off, then goes to
// openBeforeGameUI. The old level is already gone by then, so a failed load cannot fall back to
// it.
void EWGame::loadLevelFile(const std::string& name) {
  resetAttempt();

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
  // Set before the node is attached, because getAllBlocksInCurrentLevel looks through levelNode.
  levelNode = root;
  {
    // An unsupported file is refused before anything of it is shown.
    const std::vector<EWBlock*> active = getAllBlocksInCurrentLevel();
    kite::logTagged(kite::LogLevel::Debug, "EWGame", "level file \"%s\" read: %zu active blocks",
                    file.c_str(), active.size());
    if (active.empty()) {
      kite::log("EWGame: loadLevelFile(\"%s\"): level file \"%s\" has no active block",
                name.c_str(), file.c_str());
      // The node has no parent yet, so clearing the pointer is enough here. The later failure,
      // after addChild, must also remove it.
      levelNode = nullptr;
      canInteractGame = false;
      openBeforeGameUI();
      return;
    }
  }

  // The camera moves gameNode during play, so a new level has to start again from the fixed
  // origin.
  gameNode->setPosition(kGameNodeOrigin);
  gameNode->addChild(levelNode, kLevelNodeDepth);
  levelNode->setPosition(VisibleRect::center());

  // The mere presence of a child with this tag makes the level an ordered one; nothing else about
  // that child is read.
  const bool ordered = levelNode->getChildByTag(EWGame::kTagOrderedPath) != nullptr;
  if (kite::Node* interval = levelNode->getChildByTag(EWGame::kTagCollapseInterval)) {
    // The interval is stored as the x position of a tagged node: x = 1.5 lets a block fall every
    // 1.5 seconds. Zero or a negative x keeps the default set by resetAttempt.
    if (interval->getPosition().x > 0) collapseInterval = interval->getPosition().x;
  }
  wrongTapPenalty = collapseInterval;

  for (kite::Node* child : levelNode->getChildren()) {
    EWBlock* block = dynamic_cast<EWBlock*>(child);
    if (!block) continue;
    if (ordered) orderedBlocks.pushBack(block);
    // Inactive blocks are counted too, unlike in getAllBlocksInCurrentLevel. A level with 21
    // blocks ends up with a count of 20 after the decrement below.
    ++levelBlockCount;
    block->setGame(this);
  }
  // The progress counts the blocks after the start block.
  --levelBlockCount;
  // front() relies on the check for an empty level further up. The first active block in child
  // order is the start block, and placeHeroToFirstBlock picks by the same rule.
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
      kite::log("EWGame: level file \"%s\": the tag-%d child is not an EWBlock", file.c_str(),
                EWBlock::kTagGoal);
    }
  }

  // Hazards get a delayed start, and blocks get their nearby hazards and a fade-in. Stones and
  // spikes leave the loop body early, so only blocks reach the lower part.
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
    // The link made here is what collapseBlock later follows to switch off a hazard together with
    // its block. Just the first spike and the first stone in reach are linked.
    if (!spikes.empty()) spikes.front()->setAttachToNode(block);
    const std::vector<EWCrashingBoom*> stones = findNearbyAvailableCrashBoom(block->getPosition());
    if (!stones.empty()) stones.front()->setAttachToNode(block);
    block->setCascadeOpacityEnabled(true);
    block->setOpacity(0);
    block->runAction(kite::FadeIn::create(kBlockFadeIn));
  }
  for (kite::Node* child : levelNode->getChildren())
    if (dynamic_cast<EWGroundStab*>(child)) child->setLocalZOrder(kSpikeDepth);

  // The heroine appears at 0.8 seconds, while the blocks are still finishing their one-second
  // fade. Her landing takes 0.5 more, so input opens at about 1.3 seconds, after the hazards have
  // started at 1.0.
  kite::Action* intro =
      kite::Sequence::create(kite::DelayTime::create(kIntroEnd), kite::CallFunc::create([this]() {
                               // A fall with a collapsing block turns the camera off, so each
                               // intro has to turn it on again.
                               isCameraFollowingHero = true;
                               placeHeroToFirstBlock();
                               if (inGameUI) {
                                 inGameUI->setVisible(true);
                                 inGameUI->setOpacity(0);
                                 inGameUI->runAction(kite::FadeIn::create(1.0f));
                               }
                             }));
  if (!intro) return;
  // resetAttempt finds the pending intro by this tag.
  intro->setTag(kTagLevelIntro);
  gameNode->runAction(intro);
}

std::vector<EWGroundStab*> EWGame::findNearbyAvailableStabs(const kite::Vec2& point) const {
  return childrenNear<EWGroundStab>(levelNode, point, kStabReachX, kStabReach);
}

std::vector<EWCrashingBoom*> EWGame::findNearbyAvailableCrashBoom(const kite::Vec2& point) const {
  return childrenNear<EWCrashingBoom>(levelNode, point, kBoomReachX, kBoomReach);
}

// Returns the active blocks in child order. Collapsed blocks are inactive and drop out, so the
// list shrinks during an attempt.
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

// Gives two points for a block, converted from its parent's coordinates to those of the heroine's
// parent. With a block 40 high and a body 50 high, landing lies 20 + 25 = 45 above the block's
// position, so her feet meet its top. The block must not be null.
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
  // A save block wins only while it still has a parent; otherwise the first active block is used.
  // After a fresh load saveBlock is null, so the level's start is chosen.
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
  // heroLastPos receives the high point over the block. placeHeroSoul compares against it, so this
  // has to run before that call.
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
  // She grows from nothing to full size; the ease shoots slightly past 1 before it settles.
  hero->setScale(0);
  if (kite::Node* animate = hero->getAnimateNode()) {
    if (auto* manager = dynamic_cast<kite::AnimationManager*>(animate->getUserObject()))
      manager->runAnimationsForSequenceNamed("still");
  }
  kite::Audio::shared().playEffect("disappear.mp3", false, 1, 0, 1);
  // Input opens only once she has landed. The callback holds a counted reference, so the block
  // stays alive until then even if the level lets go of it.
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
  // No marker appears on a level whose rate count is at least 1. The shortest text with two
  // numbers, such as "1,2", has three characters, so anything shorter holds no position.
  if (helper->getCountOfThings(levelRateKey(level)) >= 1 || text.size() < 3) return;
  const std::vector<std::string> pieces = QFHelper::gosplit(text, ",");
  if (pieces.size() != 2) return;
  // The count changes before the picture is chosen below, so that choice sees the new value.
  helper->changeCountOfThings(kKeySoulTimes, 1);
  kite::Vec2 p;
  if (!EWHero::parseLastPos(text, p)) return;
  // A stored position equal to the high point over the start block gets no marker. With
  // heroLastPos at (100, 50), a stored (100.1, 50) counts as the same and (101, 50) does not.
  if (std::fabs(p.x - heroLastPos.x) <= kMarkerSame &&
      std::fabs(p.y - heroLastPos.y) <= kMarkerSame)
    return;
  if (!levelNode) return;

  const bool now = helper->getCountOfThings(kKeySoulTimes) >= kMarkerNowFrom;
  lastDeathMarker = kite::Sprite::create(now ? "wisp_last_now.png" : "wisp_last.png");
  if (!lastDeathMarker) return;

  // Starting at the limit means that only blocks closer than 10 can win, and each closer one
  // replaces the last: distances 8 and then 6 end at 6. On a tie the first block stays. With no
  // block in range the stored position is used as it is.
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
  // The anchor at the middle of the lower edge makes the marker stand on the point instead of
  // being centred on it.
  lastDeathMarker->setAnchorPoint(kite::Vec2(0.5f, 0));
  lastDeathMarker->setScale(0.7f);
  lastDeathMarker->setPosition(snapped.x - 2, snapped.y + 12);
  // fadeLastDeathMarker waits for full opacity, so the heroine cannot dismiss the marker while it
  // is still fading in.
  lastDeathMarker->setOpacity(0);
  lastDeathMarker->runAction(kite::FadeIn::create(0.3f));
}

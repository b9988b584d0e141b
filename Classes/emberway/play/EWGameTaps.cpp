// The play layer's shape taps, the next-block search, the older HP-bar step
// and the hazards spawned at run time.
#include <cmath>
#include <string>
#include <vector>

#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWGame.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

// ---------------------------------------------------------------------------
// Hazards spawned at run time

namespace {
// Both kinds of stone go into levelNode at this depth, so they draw above its children of lower
// depth.
constexpr int kSpawnedHazardDepth = 99;
const kite::Vec2 kFlyingStoneEntry(580, 0);
}  // namespace

// The entry x is fixed in world space and converted, so the stone comes in at the same place on
// screen however far the level has moved: with an unscaled level at x -300, 580 becomes 880. y is
// used as it is, in levelNode's own space.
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
  // The stone gets its position from startFall, which is called once it has a parent.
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

// A press is acted on at once only when the wrong-tap window is over, no tap is waiting and she
// stands on a block. Otherwise its digit joins tapSeq, so a new tap can't overtake older ones.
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
  // A press from a sender that is none of the four buttons counts as shape 0.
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
    // The timer loses its half second now, while the divided penalty is what updateProgressBar
    // reloads it with later. Wrong taps in a row compound: an interval of 3 s becomes 1 s, then
    // about 0.33 s.
    wrongTapPenalty /= 3;
    collapseTimer -= kWrongTapTimerCost;
    wrongInputTimes = 0;
    pusDisTime = kWrongTapWindow;
    // Taps queued before the mistake are dropped, so they are not replayed from a block they were
    // not meant for.
    tapSeq.clear();
  } else {
    // A right tap, or one that was only queued, ends the compounding and restores the full
    // interval.
    wrongTapPenalty = collapseInterval;
  }
}

// Returns true only when a block was matched and made the target. colorButtonTapped counts every
// false as a wrong tap.
bool EWGame::colorButtonTappedAsType(int shape) {
  if (!canInteractGame || !hero || !hero->getStandingBlock()) return false;
  kite::Audio::shared().playEffect(shape == kShapeMoon ? "1.mp3" : "2.mp3", false, 1, 0, 2.0f);
  // die() turns input off, so a heroine found dead here has had it turned on again. Hiding her
  // makes the next test send her to the first block instead of looking for a jump.
  if (hero->getIsDead()) {
    hero->setIsDead(false);
    hero->setVisible(false);
  }
  if (!hero->isVisible()) {
    dropHeroOntoFirstBlock();
    return false;
  }

  // Holds at most two blocks, the level one before the lower one. If both have the wanted shape,
  // the level one is taken.
  const std::vector<EWBlock*> candidates = findNextBlockWithHeroDirection(hero->getDirIsRight());
  const std::string wanted = std::to_string(shape);
  EWBlock* match = nullptr;
  for (EWBlock* c : candidates) {
    if (c->getType() == wanted) {
      match = c;
      break;
    }
  }
  // With two ways on, or none, a wrong shape does not kill her; only a single candidate does.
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
  // The block she leaves is told before the one she heads for.
  if (EWBlock* standing = hero->getStandingBlock()) standing->willOutLand();
  match->willLand();
  targetBlock = match;
  // The first matched tap starts the darkness with a fixed delay, which also overwrites what
  // earlier wrong taps took from the timer. The flag must be set after this test, or the delay
  // would never be applied.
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
  // The ease carries her slightly past the landing point and back. onLanded runs only after that,
  // and the captured reference keeps the block alive for the half second of the fall.
  hero->runAction(kite::Sequence::create(
      kite::EaseBackOut::create(kite::MoveTo::create(kDropTime, landing)),
      kite::CallFunc::create([landed = kite::RefPtr<EWBlock>(first)]() { landed->onLanded(); })));
  hero->turnRight(true);
}

// The cube of the block she should have reached shows the shape it needed.
void EWGame::showErrorCube(EWBlock* block) {
  // Every type other than "2" gets the moon picture.
  const bool star = block->getType() == "2";
  kite::Node* cube = block->getChildByTag(EWBlock::kTagErrorCube);
  if (cube) {
    // A cube from an earlier mistake is still a child, faded to nothing or part way there.
    // Stopping the old fade and restoring full opacity lets the new fade start from the top.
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
  // A level with an ordered list gives exactly one candidate, so a wrong shape there is fatal. On
  // the last block of the list there is no next entry and the search by position takes over.
  if (standing && !orderedBlocks.empty()) {
    const long next = orderedBlocks.indexOf(standing) + 1;
    if (next < static_cast<long>(orderedBlocks.size()))
      return {orderedBlocks.at(static_cast<size_t>(next))};
  }
  if (!hero || !levelNode) return {};
  // About the centre of the block under her feet.
  kite::Vec2 p = convertBetween(hero, levelNode, kite::Vec2(0, -heroBodyHeight() / 2));
  // The converted point lies half her body height below her origin; half a block more, 19 units,
  // brings it to the centre height of the block.
  p.y -= kBlockUnit / 2;
  std::vector<EWBlock*> blocks;
  for (EWBlock* b : getAllBlocksInCurrentLevel())
    if (b != standing && !b->getIsStartBlock()) blocks.push_back(b);
  return searchNextBlocks(blocks, p, right ? 1.0f : -1.0f, true);
}

// Multiplying by dir makes dx positive for blocks ahead, whichever way she faces. Blocks 19 units
// or more above the point can be found only by the first pass.
std::vector<EWBlock*> EWGame::searchNextBlocks(const std::vector<EWBlock*>& blocks,
                                               const kite::Vec2& point, float dir, bool limited) {
  const float s = kBlockUnit;
  // A close neighbour settles the search: dx between 3.8 and 57 units and less than 38 units up or
  // down. The first such block in list order is returned, not the nearest.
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
      // Only blocks ahead become lower, so this absolute value equals its dx.
      const float lowerDx = std::fabs(lower->getPositionX() - point.x);
      // Take a lower block at dx 100, dy -60. One at dx 92, dy -40 replaces it, being within 12.7
      // units and higher; at dy -80 it would not. One at dx 80 replaces it whatever its height.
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
    // At this rate a drop of 1.0 in hp takes 100 seconds of play.
    hp -= dt * 0.01f;
    collapseTimer -= dt;
    if (collapseTimer <= 0) {
      // Reloaded even when there is no block to take, so the next collapse is again a full wait
      // away.
      collapseTimer = wrongTapPenalty;
      if (!heroHasBeenOnBlocks.empty()) {
        EWBlock* oldest = heroHasBeenOnBlocks.at(0);
        // The block is switched off before it blinks for 0.6 s and then sinks by the visible
        // height.
        oldest->setBlockActive(false);
        oldest->runAction(kite::Sequence::create(
            kite::Repeat::create(
                kite::Sequence::create(kite::FadeOut::create(0.1f), kite::FadeIn::create(0.1f)), 3),
            kite::MoveBy::create(0.6f, kite::Vec2(0, -VisibleRect::top().y))));
      }
    }
  }
  // Empty hp kills only while she stands on a block; in mid-jump the value is held at 0 and the
  // death waits for a landing.
  if (hp <= 0 && canInteractGame && !hero->getIsDead() && hero->getStandingBlock()) {
    hp = 0;
    hero->die();
  }
  if (hp < 0) hp = 0;
  // The tint is a single pass of 0.4 s. Its tag prevents a second one on top, and once it has
  // ended the next step starts another, so the bar pulses while hp is below 0.2.
  const bool warning = hpBar->getActionByTag(kTagHpWarning) != nullptr;
  if (hp < 0.2f && !warning) {
    kite::Action* tint = kite::Sequence::create(kite::TintTo::create(0.2f, 255, 150, 150),
                                                kite::TintTo::create(0.2f, 255, 255, 255));
    if (tint) {
      tint->setTag(kTagHpWarning);
      hpBar->runAction(tint);
    }
  } else if (warning && hp >= 0.2f) {
    hpBar->stopActionByTag(kTagHpWarning);
    // Stopping the tint half way would leave the bar reddish.
    hpBar->setColor(kite::Color3B(255, 255, 255));
  }
  if (hpBarFill) hpBarFill->setScale(hp * 1.7f, 1);
}

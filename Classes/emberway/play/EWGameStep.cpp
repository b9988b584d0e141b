// The play layer's per-frame step: camera, tap window, darkness, backdrop
// grey and scene light, drifting strips, rotation, play time and the
// last-death marker; the time text and the progress.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "QFHelper.h"
#include "QFInfiniteScrollNode.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

// ---------------------------------------------------------------------------
// Per-frame step

namespace {

// The camera aims for a point 30 above the centre of the view, so the heroine rests a little
// higher than the middle.
constexpr float kCameraLift = 30.0f;
// The start limits are far larger than the stop limit, so small moves do not set the camera off,
// but once moving it goes on until she is almost in place.
constexpr float kCameraStartY = 10.0f;
constexpr float kCameraStartX = 30.0f;
constexpr float kCameraStop = 0.1f;
constexpr float kCameraRate = 4.0f;
constexpr size_t kMostVisitedBlocks = 5;
// Floor and span add up to 1, so the brightness runs from 0.4 to full. The floor equals the
// waiting grey, as 0.4 * 255 = 102.
constexpr float kBrightnessFloor = 0.4f;
constexpr float kBrightnessSpan = 0.6f;
constexpr float kSceneLightFull = 130.0f;
const kite::Color3B kWaitingGrey(102, 102, 102);
constexpr float kDriftSpeed = 20.0f;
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
  // The sign is dropped, so both directions behave alike. With limits 10 and 0.1, an offset of 12
  // starts the motion, 5 keeps whatever state there was, and 0.05 ends it.
  const float size = std::fabs(offset);
  if (size > start) return true;
  if (size < stop) return false;
  return moving;
}

}  // namespace

void EWGame::update(float dt) {
  followHeroWithCamera(dt);

  // The tap window runs only while input is open. When it expires, a half-entered sequence is
  // thrown away.
  if (canInteractGame && pusDisTime > 0) {
    pusDisTime -= dt;
    if (pusDisTime <= 0) tapSeq.clear();
  }

  // stepDarkness colours the backdrop itself while it runs. The waiting grey applies only when it
  // did not run, she is alive, input is closed and the game is not over, so the two never compete.
  const bool darknessRan = stepDarkness(dt);
  const bool heroDead = hero && hero->getIsDead();
  if (!darknessRan && !heroDead && !canInteractGame && !isGameOver && backgroundNode)
    backgroundNode->setColor(kWaitingGrey);

  // Reads the colour just set above, so it has to come after it. A grey of 102 gives 102 / 255 *
  // 130 = 52, and full white gives 130.
  if (sceneLight && backgroundNode)
    sceneLight->setOpacity(static_cast<uint8_t>(static_cast<float>(backgroundNode->getColor().r) /
                                                255.0f * kSceneLightFull));

  if (backgroundNode) {
    for (kite::Node* child : backgroundNode->getChildren()) {
      auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
      // A negative tag marks a drifting strip and is also its speed: tag -2 moves it by -40 units
      // per second. Other strips are left alone here.
      if (strip && strip->getTag() < 0)
        strip->doScroll(kite::Vec2(dt * kDriftSpeed * static_cast<float>(strip->getTag()), 0));
    }
  }

  if (gameNode) {
    const float rotation = gameNode->getRotation();
    // Each frame covers the fraction dt of the remaining angle, so the turn slows as it nears the
    // target: from 0 towards 10 with dt 0.1 it goes to 1 and then 1.9.
    gameNode->setRotation(rotation + (rotateTarget - rotation) * dt);
  }

  updateProgressTime(dt);
  fadeLastDeathMarker();
}

// Moves gameNode against the heroine's offset from the view's centre. It stands still while she is
// hidden or dead, or when a fall has switched following off.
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
    // A gap of 20 with dt 0.05 shifts the node by 20 * 0.05 * 4 = 4, a fifth of the gap, so the
    // camera slows down as it catches up.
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

// Runs the timer that takes the visited blocks one by one, oldest first. It returns true if the
// darkness was active in this frame, which update uses to decide on the waiting grey.
bool EWGame::stepDarkness(float dt) {
  if (!darknessStarted || !hero || hero->getIsDead() || !canInteractGame) return false;
  collapseTimer -= dt;
  // A sixth visited block in the list ends the wait, so a fast player cannot build up a long
  // trail.
  if (heroHasBeenOnBlocks.size() > kMostVisitedBlocks) collapseTimer = 0;
  // collapseRunning holds back the next block until the fall art of the last one has faded in,
  // even if the timer has run out.
  if (collapseTimer <= 0 && !collapseRunning) {
    collapseTimer = collapseInterval;
    if (!heroHasBeenOnBlocks.empty()) collapseBlock(heroHasBeenOnBlocks.at(0));
  }
  if (!backgroundNode) return true;
  // The backdrop darkens as the darkness comes nearer: fewer visited blocks
  // left behind her and less time on the timer.
  const float t = std::clamp(collapseTimer, 0.0f, 2.0f);
  const float n = static_cast<float>(heroHasBeenOnBlocks.size());
  // Three blocks and two seconds give 0.6 + 0.2 = 0.8, and a target of (0.48 + 0.4) * 255 = 224.4.
  // With no block and no time left the target is 102.
  const float k = std::min(1.0f, n / 5.0f + t / 10.0f);
  const float target = (k * kBrightnessSpan + kBrightnessFloor) * 255.0f;
  const float r = backgroundNode->getColor().r;
  const float grey = std::clamp(r + (target - r) * dt, 0.0f, 255.0f);
  const auto level = static_cast<uint8_t>(grey);
  backgroundNode->setColor(kite::Color3B(level, level, level));
  return true;
}

// Takes a block out of play and lets it fall, along with its hazards and the heroine if she stands
// on it. The block must be the first entry of heroHasBeenOnBlocks, because that entry is the one
// erased.
void EWGame::collapseBlock(EWBlock* block) {
  // Taken before the erase below, so that the block cannot lose its last reference while it is
  // still in use.
  kite::RefPtr<EWBlock> falling(block);
  kite::logTagged(kite::LogLevel::Debug, "EWGame", "block collapses at (%.1f, %.1f)",
                  block->getPositionX(), block->getPositionY());
  block->setBlockActive(false);
  collapseRunning = true;
  heroHasBeenOnBlocks.erase(0);

  if (levelNode) {
    // Works on a copy of the child list, so a change to the level's children inside the loop
    // cannot upset the iteration.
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
        // Ends the stone's own cycle first, so nothing works against the fade-out.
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
    // The art is a child of the block and therefore falls and disappears with it.
    block->addChild(art, 0, kTagFallArt);
    art->setOpacity(0);
    art->runAction(kite::Sequence::create(kite::FadeIn::create(kFallArtFade), settled));
  } else {
    // Without its art the fall must still end, or the darkness would stop.
    block->runAction(kite::Sequence::create(kite::DelayTime::create(kFallArtFade), settled));
  }

  const float drop = VisibleRect::top().y;
  // Both sequences run side by side: the fall lasts from 0.2 to 0.8 seconds, and the fade from 0.5
  // to 0.6, so the block is gone from view before it reaches the bottom.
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
    // Closing input also stops stepDarkness, so no further block falls while she does. The camera
    // stays behind and lets her drop out of view.
    canInteractGame = false;
    isCameraFollowingHero = false;
    kite::RefPtr<EWHero> fallen(hero);
    // Uses the block's delay, distance and ease, so that she and the block fall as one. The
    // references in the callback keep both alive until die() has been called.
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
  // Fades the marker once the heroine touches it. A marker that is still fading, or has already
  // faded out, fails the next test, so the fade starts only once.
  if (!lastDeathMarker || !hero || !levelNode) return;
  if (lastDeathMarker->getNumberOfRunningActions() > 0 || lastDeathMarker->getOpacity() != 255)
    return;
  // The marker's box is in level coordinates, so her position is converted to them before the two
  // are compared.
  const kite::Vec2 p = convertBetween(hero->getParent(), levelNode, hero->getPosition());
  const kite::Rect box(p.x - kHeroMarkerBox.width / 2, p.y - kHeroMarkerBox.height / 2,
                       kHeroMarkerBox.width, kHeroMarkerBox.height);
  if (box.intersectsRect(lastDeathMarker->getBoundingBox()))
    lastDeathMarker->runAction(kite::FadeOut::create(kMarkerFade));
}

void EWGame::updateProgressTime(float dt) {
  // A negative time means the clock has not started. The label is still written, and shows 0'00
  // until then.
  if (!isGameOver && elapsedTime >= 0) elapsedTime += dt;
  if (!timeLabel) return;
  char text[160];
  std::snprintf(text, sizeof text, "%s %s",
                QFHelper::getInstance()->localizedString("TIME").c_str(),
                convertSecondsToTimeString(elapsedTime).c_str());
  timeLabel->setString(text);
}

// Writes whole seconds and hundredths without splitting off minutes, so 75.5 reads 75'50. Zero and
// negative times read 0'00, and very large ones are capped before the cast to int, which could not
// hold them.
std::string EWGame::convertSecondsToTimeString(float seconds) {
  // Single precision throughout, as the clock is kept: 3.05 reads 3'04.
  constexpr float kLongest = 2.0e9f;
  int whole = 0;
  if (seconds > 0)
    whole = seconds < kLongest ? static_cast<int>(seconds) : static_cast<int>(kLongest);
  const float rest = (seconds - static_cast<float>(whole)) * 100.0f;
  const int hundredths = rest > 0 && rest < 100.0f ? static_cast<int>(rest) : 0;
  char text[32];
  // Hundredths below 10 get a leading zero, so that 3'04 cannot be mistaken for 3'4.
  std::snprintf(text, sizeof text, hundredths < 10 ? "%d'0%d" : "%d'%d", whole, hundredths);
  return text;
}

// Ten jumps in a level that counts 20 blocks give 0.5. The cap keeps even 20 of 20 at 0.97, and a
// level without counted blocks gives 0 instead of a division by zero.
float EWGame::calculateCurrentProgress() const {
  if (levelBlockCount <= 0) return 0;
  const float progress = static_cast<float>(jumpCount) / static_cast<float>(levelBlockCount);
  return progress > 0.97f ? 0.97f : progress;
}

// The layer itself takes no touches: the first handler reports false and the other two do nothing.
bool EWGame::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }
void EWGame::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
void EWGame::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

// The Vorra play layer: its scene, the build step, taps, the per-frame step
// (flight, crash, rows, clouds, score) and the hit.
#include "VorraGameScene.h"

#include "PlatformBridge.h"
#include "QFHelper.h"
#include "SafeFormat.h"
#include "Shake.h"
#include "VisibleRect.h"
#include "VorraHammer.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

// Indexed with the result of backgroundIndexFor(), which is held within the array's bounds.
const kite::Color3B VorraGameScene::kBackgroundColors[kBackgroundColorCount] = {
    {242, 207, 214}, {208, 243, 243}, {171, 140, 223}, {218, 212, 149},
    {200, 208, 169}, {205, 153, 163}, {131, 188, 132}};
// One grey for both the floor and its building, so the two match.
const kite::Color3B VorraGameScene::kTint(166, 166, 166);

namespace {

// Creates, places and adds a picture in one step. Null means nothing was added to the parent, so
// callers test the result before using it.
kite::Sprite* addSprite(kite::Node* parent, const char* image, const kite::Vec2& at, int depth) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("VorraGameScene: picture \"%s\" could not be made", image);
    return nullptr;
  }
  sprite->setPosition(at);
  parent->addChild(sprite, depth);
  return sprite;
}

}  // namespace

// Maps r onto the table by truncation: with 7 colours, 0.5 gives 3.5 and so index 3. An r of
// exactly 1 would give 7 and is held to 6; a negative index becomes 0.
int VorraGameScene::backgroundIndexFor(double r) {
  const int index = static_cast<int>(r * kBackgroundColorCount);
  if (index < 0) return 0;
  return index < kBackgroundColorCount ? index : kBackgroundColorCount - 1;
}

double VorraGameScene::drawUnit() {
  // Dividing by 2 to the 31st keeps a draw of at most 2147483647 just under 1.
  return static_cast<double>(kite::random::next31()) / 2147483648.0;
}

kite::Scene* VorraGameScene::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("VorraGameScene: the play scene could not be made");
    return nullptr;
  }
  if (VorraGameScene* layer = VorraGameScene::create()) scene->addChild(layer);
  return scene;
}

VorraGameScene* VorraGameScene::create() { return kite::create<VorraGameScene>(); }

bool VorraGameScene::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

// The order matters: buildBird() adds to gameNode, the follow action needs the bird, and updates
// are scheduled once both exist because update() uses the bird untested.
void VorraGameScene::initData() {
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  const int colorIndex = backgroundIndexFor(drawUnit());
  backgroundLayer = kite::LayerColor::create(kite::Color4B(kBackgroundColors[colorIndex], 255),
                                             screen.width, screen.height);
  if (backgroundLayer) addChild(backgroundLayer, kBackgroundDepth);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "background %d", colorIndex);

  // Holds the bird, floor, rows and clouds, and is what the follow action moves. The score label
  // and banners are children of the layer itself, so they keep their place on the screen.
  gameNode = kite::Node::create();
  addChild(gameNode, kGameNodeDepth);
  velocity = kite::Vec2(0, 0);
  buildBird();
  followBird(kite::Rect(0, 0, VisibleRect::right().x, kCameraHeight));
  buildScoreLabel();
  buildFloor();
  setTouchEnabled(true);
  scheduleUpdate();
  flyBanners();
}

void VorraGameScene::buildBird() {
  kite::RefPtr<kite::NodeLoaderLibrary> library(kite::NodeLoaderLibrary::newDefault());
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  bird = reader ? reader->read(kBirdFile, this) : nullptr;
  if (!bird) {
    // The play goes on with an invisible bird rather than none.
    kite::log("VorraGameScene: the bird \"%s\" could not be read", kBirdFile);
    bird = kite::Node::create();
  } else {
    birdFigure = bird->getChildByTag(kBirdFigureTag);
    if (!birdFigure) kite::log("VorraGameScene: \"%s\" has no child %d", kBirdFile, kBirdFigureTag);
  }
  // Begins in the stop timeline until the first tap. Without a figure this does nothing.
  runBirdTimeline(kStopTimeline);
  bird->setPosition(VisibleRect::center().x, kBirdStartY);
  gameNode->addChild(bird, kBirdDepth);
}

// The timelines hang on the figure as its user object. A missing figure and a user object of
// another type both give null.
kite::AnimationManager* VorraGameScene::birdTimelines() const {
  return birdFigure ? dynamic_cast<kite::AnimationManager*>(birdFigure->getUserObject()) : nullptr;
}

void VorraGameScene::runBirdTimeline(const char* name) const {
  if (kite::AnimationManager* timelines = birdTimelines()) {
    timelines->runAnimationsForSequenceNamed(name);
  } else if (birdFigure) {
    // A missing figure was already logged while the bird was built, so only one without timelines
    // is logged here.
    kite::log("VorraGameScene: child %d of \"%s\" has no timelines (\"%s\")", kBirdFigureTag,
              kBirdFile, name);
  }
}

void VorraGameScene::followBird(const kite::Rect& bounds) {
  kite::Follow* follow = kite::Follow::create(bird, bounds);
  if (!follow) return;
  // The tag lets gameWillOver() stop this action and follow again within other bounds.
  follow->setTag(kFollowTag);
  gameNode->runAction(follow);
}

void VorraGameScene::buildScoreLabel() {
  scoreLabel = kite::Label::createWithTTF("0", kFont, kScoreSize, kite::Size::zero(),
                                          kite::TextHAlignment::Left, kite::TextVAlignment::Top);
  if (!scoreLabel) {
    kite::log("VorraGameScene: the score label could not be made in \"%s\"", kFont);
    return;
  }
  scoreLabel->enableShadow(kite::Color4B(0, 0, 0, 255), kite::Size(2, -2), 0);
  scoreLabel->setTextColor(kite::Color4B(255, 255, 255, 255));
  scoreLabel->setPosition(VisibleRect::center().x, VisibleRect::top().y - kScoreBelowTop);
  addChild(scoreLabel, kScoreDepth);
  // Stays invisible until the get-ready banner has flown out; that banner's last step fades it in.
  scoreLabel->setOpacity(0);
}

void VorraGameScene::buildFloor() {
  const float centreX = VisibleRect::center().x;
  floor = addSprite(gameNode, kFloorImage, kite::Vec2(centreX, 0), kFloorDepth);
  if (!floor) return;
  floor->setColor(kTint);
  const float floorHeight = floor->getContentSize().height;
  // Rests the floor's lower edge on 0: a floor 100 high sits at y 50 with its top at 100, the
  // height floorTop() returns.
  floor->setPositionY(floorHeight / 2);
  // A child of the floor, so it moves along when gameWillOver() moves the floor. Its position
  // counts from the floor's own lower edge.
  kite::Sprite* building = addSprite(floor, kBuildingImage, kite::Vec2(centreX, 0), kBuildingDepth);
  if (!building) return;
  building->setColor(kTint);
  building->setPositionY(floorHeight + building->getContentSize().height / 2);
}

void VorraGameScene::flyBanners() {
  const kite::Vec2 centre = VisibleRect::center();
  const float top = VisibleRect::top().y;
  // Both the start and the end of the get-ready banner's path: it drops in, holds and leaves the
  // way it came.
  const kite::Vec2 above(centre.x, top + kGetReadyAbove);
  if (kite::Sprite* ready = addSprite(this, kGetReadyImage, above, kBannerDepth)) {
    ready->runAction(kite::Sequence::create(
        kite::EaseIn::create(
            kite::MoveTo::create(kBannerMove, kite::Vec2(centre.x, top - kGetReadyBelowTop)),
            kGetReadyEase),
        kite::DelayTime::create(kBannerHold),
        kite::EaseOut::create(kite::MoveTo::create(kBannerMove, above), kGetReadyEase),
        kite::CallFunc::create([this] {
          if (scoreLabel) scoreLabel->runAction(kite::FadeIn::create(kScoreFade));
        })));
  }
  // The guide crosses from left to right instead, with the same move and hold times, so both
  // banners come and go together.
  const kite::Vec2 left(-kGuideOutside, centre.y);
  if (kite::Sprite* guide = addSprite(this, kGuideImage, left, kBannerDepth)) {
    guide->runAction(kite::Sequence::create(
        kite::EaseIn::create(kite::MoveTo::create(kBannerMove, centre), kGuideEase),
        kite::DelayTime::create(kBannerHold),
        kite::EaseOut::create(
            kite::MoveTo::create(kBannerMove,
                                 kite::Vec2(VisibleRect::right().x + kGuideOutside, centre.y)),
            kGuideEase)));
  }
}

void VorraGameScene::onEnter() {
  kite::Layer::onEnter();
  // The counterpart of the show message that showGameOver() sends once the play has ended.
  sendBridgeMessage(kHideBannerMessage);
}

bool VorraGameScene::onTouchBegan(kite::Touch*, kite::Event*) {
  if (isStarted) {
    // Later taps turn the bird round. Dropping the present sideways speed makes it ease into the
    // new direction from rest instead of first braking from the old one.
    targetVelocity.x = -targetVelocity.x;
    velocity.x = 0;
    kite::Audio::shared().playEffect(kJumpSound, false, 1, 0, 1);
    return false;
  }
  runBirdTimeline(kFlyTimeline);
  // Looped, so it plays on until crash() stops all effects.
  kite::Audio::shared().playEffect(kBladeSound, true, 1, 0, 1);
  isStarted = true;
  const double r = drawUnit();
  // The test is strict, so a draw of exactly 0.5 goes right. The climb speed is set here once;
  // later taps change only x.
  targetVelocity = kite::Vec2(r > 0.5 ? -kFirstTapSpeedX : kFirstTapSpeedX, kClimbSpeed);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "first tap: to the %s",
                  targetVelocity.x < 0 ? "left" : "right");
  // Never claimed: no move or end follows.
  return false;
}

void VorraGameScene::onTouchMoved(kite::Touch*, kite::Event*) {}

void VorraGameScene::onTouchEnded(kite::Touch*, kite::Event*) {}

// Half the height above the floor's centre, wherever the floor has been moved. Without a floor the
// ground lies at 0.
float VorraGameScene::floorTop() const {
  return floor ? floor->getPositionY() + floor->getContentSize().height / 2 : 0;
}

float VorraGameScene::removalLine() const {
  // Half a screen below the bird plus a margin: with the bird at 2000, a centre of 480 and a
  // margin of 50, the line is 1470. It rises with the bird.
  return bird->getPositionY() - VisibleRect::center().y - kRemovalMargin;
}

void VorraGameScene::update(float dt) {
  const float ease = kEaseRate * dt;
  // Moves the speed a share of the way to its target each frame. With an ease of 0.1 and a target
  // of 200, a speed of 0 becomes 20, then 38.
  velocity = velocity * (1 - ease) + targetVelocity * ease;
  kite::Vec2 p = bird->getPosition() + velocity * dt;
  const float right = VisibleRect::right().x;
  // Leaving one side brings the bird in at the other: on a width of 640, -3 becomes 640 and 642
  // becomes 0.
  if (p.x < 0) p.x = right;
  if (p.x > right) p.x = 0;
  const float tilt = velocity.x < 0 ? -kTilt : (velocity.x > 0 ? kTilt : 0);
  // After the crash the bird stays where crash() put it, while the rows, clouds and score text are
  // still handled each frame.
  if (!isCrashed) {
    const float rotation = bird->getRotation();
    bird->setRotation(rotation + (tilt - rotation) * dt * kTiltRate);
    bird->setPosition(p);
  }
  // The ground counts only after a hit. Testing after the move uses this frame's position, which
  // crash() then sets back to the floor line.
  if (isHit && !isCrashed && bird->getPositionY() <= floorTop()) crash();
  addRow();
  checkRows();
  addCloud();
  dropClouds();
  if (scoreLabel) scoreLabel->setString(SafeFormat::format("%d", {score}));
}

void VorraGameScene::crash() {
  // Ends the endless spin begun by gameWillOver(), which would otherwise turn the bird away from
  // the angle set below.
  bird->stopAllActions();
  bird->setPosition(bird->getPositionX(), floorTop());
  bird->setRotation(180);
  // Silences the looping blade sound. It has to come before the crash sound, or that would be cut
  // off too.
  kite::Audio::shared().stopAllEffects();
  // From here on update() neither moves the bird nor calls crash() again, so the game-over panel
  // is queued once.
  isCrashed = true;
  kite::Audio::shared().playEffect(kCrashSound, false, 1, 0, 1);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "crash at (%.1f, %.1f), score %d",
                  bird->getPositionX(), bird->getPositionY(), score);
  gameNode->runAction(Shake::create(kCrashShakeTime, kCrashShakeStrength));
  gameNode->runAction(kite::Sequence::create(kite::DelayTime::create(kGameOverDelay),
                                             kite::CallFunc::create([this] { showGameOver(); })));
}

void VorraGameScene::addRow() {
  // Adds at most one row a frame until there is one more than kRowsBeforeNew, then waits for
  // checkRows() to remove one.
  if (hammers.size() > kRowsBeforeNew) return;
  const float gapX = QFHelper::random(kRowGapXMin, kRowGapXMax);
  // Stacks on the last row, which is the highest because rows are only ever appended: with a
  // spacing of 300, a last row at 900 puts the next at 1200.
  const float y = hammers.empty() ? VisibleRect::center().y + kFirstRowRise
                                  : hammers.back()->getPositionY() + kRowSpacing;
  VorraHammer* row = VorraHammer::create(kRowGap, gapX);
  if (!row) {
    kite::log("VorraGameScene: a hammer row (gap x %.1f) could not be made", gapX);
    return;
  }
  row->setPosition(0, y);
  gameNode->addChild(row, kRowDepth);
  hammers.pushBack(row);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "row at y %.0f, gap %.1f to %.1f", y, gapX,
                  gapX + kRowGap);
}

void VorraGameScene::checkRows() {
  const kite::Vec2 at = bird->getPosition();
  const float line = removalLine();
  // Removal waits until the loop is over, since erasing from hammers while walking it would upset
  // the iteration.
  std::vector<VorraHammer*> marked;
  for (VorraHammer* row : hammers) {
    // Only the first collision counts; isHit keeps later frames from starting the fall again.
    if (!isHit && row->collideWithPos(at)) {
      isHit = true;
      gameWillOver();
    }
    // A row scores once, when the bird is above it. The flag stops the following frames from
    // counting it again.
    if (row->getPositionY() < at.y && !row->getHasPassed()) {
      row->setHasPassed(true);
      ++score;
      kite::logTagged(kite::LogLevel::Debug, kLogTag, "passed the row at y %.0f, score %d",
                      row->getPositionY(), score);
    }
    if (row->getPositionY() < line) marked.push_back(row);
  }
  for (VorraHammer* row : marked) {
    row->removeFromParent();
    hammers.eraseObject(row);
  }
}

void VorraGameScene::addCloud() {
  // Paced like addRow(), one cloud a frame at most, but each cloud sits a random step above the
  // last.
  if (clouds.size() > kCloudsBeforeNew) return;
  const float below = clouds.empty() ? VisibleRect::center().y : clouds.back()->getPositionY();
  const float y = below + QFHelper::random(kCloudStepMin, kCloudStepMax);
  const float x = QFHelper::random(0, kCloudXMax);
  if (kite::Sprite* cloud = addSprite(gameNode, kCloudImage, kite::Vec2(x, y), kCloudDepth))
    clouds.pushBack(cloud);
}

void VorraGameScene::dropClouds() {
  const float line = removalLine();
  // Collected first and erased afterwards, for the same reason as in checkRows().
  std::vector<kite::Node*> gone;
  for (kite::Node* cloud : clouds)
    if (cloud->getPositionY() < line) gone.push_back(cloud);
  for (kite::Node* cloud : gone) {
    cloud->removeFromParent();
    clouds.eraseObject(cloud);
  }
}

void VorraGameScene::gameWillOver() {
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  if (kite::LayerColor* flash = kite::LayerColor::create(
          kite::Color4B(255, 255, 255, kHitFlashOpacity), screen.width, screen.height)) {
    addChild(flash, kHitFlashDepth);
    flash->runAction(kite::FadeOut::create(kHitFlashFade));
  }
  kite::Audio::shared().playEffect(kHitSound, false, 1, 0, 1);
  // The bird stops dead, then eases into the fall as update() blends its speed toward the downward
  // target.
  velocity = kite::Vec2(0, 0);
  targetVelocity = kite::Vec2(0, -kFallSpeed);
  // One visible top below the bird: at y 5000 with a top of 960, q.y is 4040.
  const kite::Vec2 q(VisibleRect::center().x, bird->getPositionY() - VisibleRect::top().y);
  bird->runAction(kite::RepeatForever::create(kite::RotateBy::create(kSpinTime, kSpinAngle)));
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "hit at (%.1f, %.1f), score %d",
                  bird->getPositionX(), bird->getPositionY(), score);
  // After a long climb the floor is far below, so it is brought up to q to keep the fall short.
  // Near the start the test fails and the bird falls to the floor where it lies.
  if (floor && floorTop() + kFloorBringMargin < q.y) {
    // The running follow action still has the old lower bound. The new one starts at the moved
    // floor's lower edge: 3990 for q.y 4040 and a floor 100 high.
    gameNode->stopActionByTag(kFollowTag);
    followBird(kite::Rect(0, q.y - floor->getContentSize().height / 2, VisibleRect::right().x,
                          kCameraHeight));
    floor->setPosition(q);
  }
  runBirdTimeline(kStopTimeline);
}

/*
 * Builds the playfield and runs it from update(), which tops up and turns the chunks, moves the
 * dot, lets the view follow, turns the flight at the sides and last tests for the fall, so each
 * step sees the positions the earlier ones left. The dot's own state picks its motion: isRotating
 * means circling, otherwise it flies by its stored velocity. A touch switches it from the first to
 * the second. After the fall, isGameOver and the dot's positioning flag stop dot and view while
 * the chunks go on turning. The panel's replay button builds a whole new scene and resets nothing
 * here.
 */
#include "CirclesMain.h"

#include <cmath>

#include "CDot.h"
#include "CircleKinds.h"
#include "GameCircle.h"
#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/Config.h"
#include "kite/Log.h"
#include "kite/ParticleSystem.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"

const char* const CirclesMain::kChunkFiles[CirclesMain::kChunkFileCount] = {"l1"};
const kite::Color4B CirclesMain::kBackgroundColor(20, 29, 54, 255);
const kite::Color3B CirclesMain::kScoreColor(119, 0, 8);

namespace {

constexpr const char* kLogTag = "CirclesMain";
constexpr float kReplayFade = 0.3f;
constexpr const char* kDefaultChineseTitle = "凯尔维";
constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=com.quillfen.kelvey";
constexpr const char* kDefaultStorePageOther = "https://apps.apple.com/app/kelvey/id0000000000";

// The point of the ring of radius r about c that is nearer to p, on the line
// through p and c; a dot straight above or below the centre, for which the
// line is vertical, takes the ring's top or bottom point.
kite::Vec2 nearerRingPoint(const kite::Vec2& p, const kite::Vec2& c, float r) {
  // Equal heights count as above: a dot exactly on the centre (160, 300) of a ring of radius 50
  // goes to (160, 350).
  if (p.x == c.x) return kite::Vec2(c.x, p.y >= c.y ? c.y + r : c.y - r);
  const std::vector<kite::Vec2> points = QFHelper::crossover_point(p, c.x, c.y, r);
  // With no crossing the point comes back unchanged, so the caller leaves the dot where it is.
  if (points.size() < 2) return points.empty() ? p : points[0];
  // Of two equally near points the first is taken.
  return p.distance(points[1]) < p.distance(points[0]) ? points[1] : points[0];
}

}  // namespace

kite::Scene* CirclesMain::createScene() {
  kite::Scene* scene = kite::Scene::create();
  CirclesMain* layer = create();
  if (!scene || !layer) {
    kite::log("CirclesMain: the scene could not be made");
    return nullptr;
  }
  scene->addChild(layer);
  return scene;
}

CirclesMain* CirclesMain::create() { return kite::create<CirclesMain>(); }

bool CirclesMain::init() {
  if (!Layer::init()) return false;
  initData();
  return true;
}

void CirclesMain::initData() {
  kite::random::seed(static_cast<long>(kite::Clock::shared().now().seconds));
  const kite::Vec2 center = VisibleRect::center();

  backgroundLayer = kite::LayerColor::create(kBackgroundColor);
  if (backgroundLayer) addChild(backgroundLayer, kBackgroundDepth);
  gameNode = kite::Node::create();
  if (!gameNode) {
    kite::log("CirclesMain: the game node could not be made");
    // Leaving before touches and updates are switched on keeps the frame code, which uses gameNode
    // unchecked in followView(), from running. init() still succeeds, so the scene shows its
    // background alone.
    return;
  }
  gameNode->setPosition(0, 0);
  addChild(gameNode, kGameNodeDepth);
  gravity = 0;

  dot = CDot::create(kDotName, kDotImage);
  if (dot) {
    dot->setPosition(center);
    dot->setIsRotating(true);
    gameNode->addChild(dot, kDotDepth);
    dotTrail = kite::ParticleSystem::create(kTrailFile);
    if (dotTrail) {
      dotTrail->setPosition(0, 0);
      dot->addChild(dotTrail, kTrailDepth);
      dotTrail->setPositionType(kite::ParticleSystem::PositionType::Free);
      // The trail stays silent until a touch shoots the dot off and raises the rate to kTrailRate.
      dotTrail->setEmissionRate(0);
    } else {
      kite::log("CirclesMain: the trail \"%s\" could not be made", kTrailFile);
    }
    // This position decides the side of the circle the dot starts on, because putDotOnCircle()
    // moves it to the ring point nearer to where it stands.
    dot->setPosition(center.x, center.y + kStartRise);
    dot->setNonRotateSpeed(kite::Vec2(0, 0));
  }
  setTouchEnabled(true);
  scheduleUpdate();

  // Whichever game was entered first, the chunks name the circle classes.
  CircleKinds::registerLoaders();
  // The first chunk has to exist before the dot can be put on a circle, so one step is run by
  // hand. It also turns the chunk's nodes by 0.2 s: 12 degrees for a kTurningTag node.
  updateLevels(kFirstStep);
  if (chunks.empty() || chunks.front()->getChildren().empty()) {
    kite::log("CirclesMain: no first circle to put the dot on");
    // The dot's angle speed is still 0 here, so moveDot() leaves it standing at its start.
    return;
  }
  putDotOnCircle(dot, chunks.front()->getChildren().at(0));
}

void CirclesMain::onEnter() { Layer::onEnter(); }

void CirclesMain::onExit() { Layer::onExit(); }

void CirclesMain::updateLevels(float dt) {
  // The first chunk comes from initData() and the next three updates bring the stack to four. A
  // chunk that could not be read leaves the size as it was, so the next frame tries again.
  if (chunks.size() <= kTopUpBelow) addChunk();
  turnChunks(dt);
}

void CirclesMain::addChunk() {
  const double r = static_cast<double>(kite::random::next31()) / 2147483648.0;
  // Scales the draw to a place in the file table: a draw of 1073741824 gives r = 0.5, which is
  // index 0 with one file and would be index 1 with two. The clamp below keeps the index inside
  // the table.
  const int index = static_cast<int>(r * kChunkFileCount);
  const char* file = kChunkFiles[index < kChunkFileCount ? index : kChunkFileCount - 1];
  kite::SceneReader reader;
  kite::Node* chunk = gameNode ? reader.read(file, this) : nullptr;
  if (!chunk) {
    kite::log("CirclesMain: the chunk \"%s\" could not be read", file);
    return;
  }
  gameNode->addChild(chunk);
  // The old top is read before pushBack(), or the chunk would be stacked on itself. A last chunk
  // at y 600 that is 600 high puts the new one at 1200. The first one must stand at the origin,
  // because putDotOnCircle() uses its children's positions as gameNode positions.
  if (kite::Node* last = chunks.back()) {
    chunk->setPosition(0, last->getPosition().y + last->getContentSize().height);
  } else {
    chunk->setPosition(0, 0);
  }
  chunks.pushBack(chunk);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "chunk %zu \"%s\" at y %.1f", chunks.size(), file,
                  chunk->getPosition().y);
}

void CirclesMain::turnChunks(float dt) const {
  for (kite::Node* chunk : chunks) {
    for (kite::Node* child : chunk->getChildren()) {
      if (child->getTag() == kTurningTag) {
        child->setRotation(child->getRotation() + dt * kTurningSpeed);
      } else if (child->getTag() == kRingHolderTag) {
        if (kite::Node* inner = child->getChildByTag(kInnerRingTag))
          inner->setRotation(inner->getRotation() + dt * kInnerRingSpeed);
        if (kite::Node* outer = child->getChildByTag(kOuterRingTag))
          outer->setRotation(outer->getRotation() + dt * kOuterRingSpeed);
      }
    }
  }
}

// Gives the dot's speed in degrees per second by the circle's tag. A null circle or another tag
// gives 0, which keeps the dot still on its ring.
float CirclesMain::getRotateSpeedPerSceondByCircle(kite::Node* circle) const {
  if (!circle) return 0;
  switch (circle->getTag()) {
    case 1:
      return 60;
    case 2:
      return 80;
    case 3:
      return 90;
    case 4:
      return 50;
    default:
      return 0;
  }
}

void CirclesMain::putDotOnCircle(CDot* dot, kite::Node* circle) {
  if (!dot || !circle) return;
  dot->setIsRotating(true);
  // The first chunk stands at the origin of gameNode, so its children's
  // positions are gameNode positions.
  const kite::Vec2 center = circle->getPosition();
  dot->setRoateCenter(center);
  float radius = kDefaultRadius;
  // Radius and speed both depend on the disc: one 160 wide gives radius 80. Without a disc the
  // default radius is used and the dot keeps the speed it had.
  if (kite::Node* disc = circle->getChildByTag(GameCircle::kTagDisc)) {
    radius = disc->getContentSize().width / 2;
    dot->setRoateAngleSpeed(getRotateSpeedPerSceondByCircle(circle));
  }
  // The radius is not stored anywhere. moveDot() only turns the dot about the centre, so the
  // distance set here is the one it goes on circling at.
  dot->setPosition(nearerRingPoint(dot->getPosition(), center, radius));
  dot->setRoateCircle(circle);
  dot->setNonRotateSpeed(kite::Vec2(0, 0));
  if (dotTrail) dotTrail->setEmissionRate(0);
  kite::logTagged(kite::LogLevel::Debug, kLogTag,
                  "dot circles (%.1f, %.1f) at radius %.1f, %.1f degrees a second", center.x,
                  center.y, radius, dot->getRoateAngleSpeed());
}

void CirclesMain::update(float dt) {
  updateLevels(dt);
  // checkFallOut() sets this flag, which freezes the dot and the view while the game-over panel is
  // on its way.
  if (dot && !dot->getNotEffectBySystemPositioning()) {
    moveDot(dt);
    followView(dt);
  }
  bounceInBands();
  checkFallOut();
}

void CirclesMain::moveDot(float dt) {
  if (!dot->getIsRotating()) {
    kite::Vec2 v = dot->getNonRotateSpeed();
    // The velocity changes before it is applied, so gravity would act within the same frame.
    // initData() sets gravity to 0, which keeps the flight straight.
    v.y += gravity * dt;
    dot->setNonRotateSpeed(v);
    dot->setPosition(dot->getPosition() + v * dt);
    return;
  }
  if (dotTrail) dotTrail->setEmissionRate(0);
  // Converts degrees to radians; the minus makes the dot run clockwise with y pointing up. At 60
  // degrees per second, 0.5 s turns an offset of (0, 100) into about (50, 86.6), from the top
  // towards the right.
  const float angle = -dot->getRoateAngleSpeed() / 180.0f * static_cast<float>(M_PI) * dt;
  const kite::Vec2 c = dot->getRoateCenter();
  const kite::Vec2 d = dot->getPosition() - c;
  const float cs = std::cos(angle), sn = std::sin(angle);
  dot->setPosition(c + kite::Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs));
}

void CirclesMain::followView(float dt) {
  kite::Node* circle = dot->getRoateCircle();
  // While circling, the view watches the circle's centre, so it does not sway with the dot; in
  // flight it watches the dot.
  const kite::Vec2 watched = circle ? circle->getPosition() : dot->getPosition();
  const kite::Vec2 w = gameNode->convertToWorldSpace(watched);
  const float y = gameNode->getPosition().y;
  // Closes a share dt of the gap to the visible centre: a watched point 100 too high lowers
  // gameNode by 2 in a frame of 0.02 s. A point below the centre would raise gameNode, and the
  // test below drops that move.
  const float t = y + (VisibleRect::center().y - w.y) * dt;
  if (t < y) gameNode->setPosition(0, t);
}

// Turns the flight back only while it points out of the view: a dot still
// inside a band after turning must not turn again and stick there.
void CirclesMain::bounceInBands() {
  if (!dot) return;
  const float x = dot->getPosition().x;
  kite::Vec2 v = dot->getNonRotateSpeed();
  // A circling dot has zero velocity from putDotOnCircle(), so neither side applies to it.
  // gameNode keeps x at 0, which lets the dot's x be compared with the view's sides directly.
  const bool left = x < kSideBand && v.x < 0;
  const bool right = x > VisibleRect::right().x - kSideBand && v.x > 0;
  if (!left && !right) return;
  v.x = -v.x;
  dot->setNonRotateSpeed(v);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "dot turns back in the %s band at (%.1f, %.1f)",
                  left ? "left" : "right", x, dot->getPosition().y);
}

void CirclesMain::checkFallOut() {
  if (!dot || !gameNode || isGameOver) return;
  // The fall is judged in world space because gameNode sinks as the view climbs: a dot at y 500 in
  // a gameNode at y -520 stands at -20 and is out.
  const kite::Vec2 world = gameNode->convertToWorldSpace(dot->getPosition());
  if (world.y >= kFallLine) return;
  if (dotTrail) dotTrail->setEmissionRate(0);
  // Set at once, not when the panel appears, so that the frames during the delay do not queue a
  // second panel.
  isGameOver = true;
  dot->setNotEffectBySystemPositioning(true);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "dot fell out at (%.1f, %.1f)", world.x, world.y);
  gameNode->runAction(kite::Sequence::create(kite::DelayTime::create(kGameOverDelay),
                                             kite::CallFunc::create([this] { showGameOver(); })));
}

bool CirclesMain::onTouchBegan(kite::Touch*, kite::Event*) {
  // Only a circling dot can be shot; a touch during the flight changes nothing.
  if (!dot || !dot->getIsRotating()) return false;
  dot->setIsRotating(false);
  const kite::Vec2 d = dot->getPosition() - dot->getRoateCenter();
  // The direction runs from the centre through the dot: a dot straight above the centre gives a
  // quarter turn and the velocity (0, 380).
  const float a = std::atan2(d.y, d.x);
  kite::log("roation is %f", a);
  dot->setNonRotateSpeed(kite::Vec2(kShotSpeed * std::cos(a), kShotSpeed * std::sin(a)));
  if (dotTrail) dotTrail->setEmissionRate(kTrailRate);
  // Without a circle to watch, followView() turns to the dot itself.
  dot->setRoateCircle(nullptr);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "dot shot at %.1f degrees from (%.1f, %.1f)",
                  a * 180 / M_PI, dot->getPosition().x, dot->getPosition().y);
  // The shot is complete on touch-down, so the touch is not claimed for its later moves and end.
  return false;
}

void CirclesMain::onTouchMoved(kite::Touch*, kite::Event*) {}

void CirclesMain::onTouchEnded(kite::Touch*, kite::Event*) {}

void CirclesMain::showGameOver() {
  kite::Audio::shared().playEffect(kFailSound, false, 1, 0, 1);
  GameOverPanel::Options options;
  options.score = 0;
  options.scoreText = "0";
  options.scoreColor = kScoreColor;
  options.bestKey = PauseMenu::kBestKey;
  options.storesBest = false;
  // The panel is laid out for a height of 568 and scaled to the visible one: a height of 1136
  // gives 2.
  options.scale = VisibleRect::top().y / kPanelDesignHeight;
  options.handlers.replay = PauseMenu::handler(this, &CirclesMain::replayButtonTapped);
  options.handlers.share = PauseMenu::handler(this, &CirclesMain::shareButtonTapped);
  options.handlers.rank = PauseMenu::handler(this, &CirclesMain::rankButtonTapped);
  options.handlers.rate = PauseMenu::handler(this, &CirclesMain::rateButtonTapped);
  const GameOverPanel::Shown shown = GameOverPanel::show(this, options);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "game over: score 0, best %d", shown.best);
}

void CirclesMain::replayButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "replay");
  kite::Scene* scene = createScene();
  // The new scene is built before the running one is replaced, so if that fails the panel stays up
  // and replay can be tapped again.
  if (!scene) return;
  kite::SceneManager::shared().replaceSceneWithFade(scene, kReplayFade, kite::Color3B::black());
}

std::string CirclesMain::shareText() const {
  const kite::Config& config = kite::Config::shared();
  const bool chinese = kite::Platform::currentLanguage() == kite::LanguageType::Chinese;
  const std::string title =
      chinese ? config.getString(kChineseTitleSetting, kDefaultChineseTitle) : kTitle;
  // Only the Chinese title can be changed by configuration, but the store page can in either
  // language. Targets other than Android share one setting.
  const std::string page = kite::Platform::targetPlatform() == kite::TargetPlatform::Android
                               ? config.getString(kStorePageSetting, kDefaultStorePage)
                               : config.getString(kStorePageOtherSetting, kDefaultStorePageOther);
  return GameOverPanel::shareText(0, title, page);
}

void CirclesMain::shareButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendShare(shareText());
}

void CirclesMain::rankButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRank();
}

void CirclesMain::rateButtonTapped(kite::Object*, kite::Control::EventType) {
  GameOverPanel::sendRate();
}

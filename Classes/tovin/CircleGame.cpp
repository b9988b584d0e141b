// The Tovin play layer: its scene, construction, screen layout, entry, the
// start screen with the first tap and the start step, the launch and the
// about button.
#include "CircleGame.h"

#include <algorithm>
#include <cmath>

#include "CircleKinds.h"
#include "CircleType5.h"
#include "GameCircle.h"
#include "GameDot.h"
#include "QFAboutUs.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

// The list must hold exactly kChunkFileCount names: with fewer, the last entries would be null
// pointers; with more, it does not compile.
const char* const CircleGame::kChunkFiles[kChunkFileCount] = {
    "l1",  "l2",  "l3",  "l4",  "l5",  "l6",  "l7",  "l8",  "l9", "l10",
    "l11", "l12", "l13", "l14", "l15", "l16", "l18", "l19", "l20"};

namespace {

constexpr const char* kFont = "ws.ttf";
constexpr const char* kScoreBaseImage = "circles_score_base.png";
constexpr const char* kPauseImage = "circles_button_stop.png";
constexpr const char* kPauseDarkImage = "circles_button_stop_black.png";
constexpr const char* kLevelImage = "circles_level.png";
constexpr const char* kTapToPlayImage = "circles_taptoplay.png";
constexpr const char* kAboutImage = "circles_button_about.png";
constexpr const char* kBaseBlackImage = "circles_base_black.png";
constexpr const char* kBaseBlueImage = "circles_base_blue.png";
constexpr const char* kBaseRedImage = "circles_base_red.png";
const kite::Color4B kBackgroundColor(20, 29, 54, 255);
const kite::Color4B kAbsorbFlashColor(11, 91, 131, 255);
const kite::Color4B kLightBackgroundColor(234, 228, 201, 255);
const kite::Color4B kInverseFlashColor(23, 49, 61, 255);
// Depths order children of the same parent only. The background, world, base, edges, HUD and start
// screen are siblings in the layer; kDotDepth counts inside worldNode and kInverseFlashDepth
// inside backgroundLayer.
constexpr int kBackgroundDepth = 1;
constexpr int kWorldDepth = 2;
constexpr int kBaseDepth = 5;
constexpr int kDotDepth = 50;
constexpr int kGuideDepth = 50;
constexpr int kBlueEdgeDepth = 51;
constexpr int kRedEdgeDepth = 52;
constexpr int kHudDepth = 70;
constexpr int kStartNodeDepth = 90;
constexpr int kInverseFlashDepth = 3;
constexpr float kCircleFadeDelay = 0.5f;
constexpr float kScoreFontSize = 15;
constexpr float kLevelFontSize = 18;
constexpr float kFirstStepDt = 0.1f;
constexpr float kLaunchSpeed = 380;
constexpr float kLaunchScale = 1.4f;
constexpr float kLaunchScaleBack = 0.3f;
constexpr float kGuideFadeIn = 0.2f;
constexpr float kGuideHold = 1.0f;
constexpr float kGuideFadeOut = 0.3f;
constexpr float kStartNodeFade = 0.2f;
constexpr float kHudFadeIn = 0.3f;
constexpr uint8_t kStartDimOpacity = 200;
// A provisional place in worldNode; onEnter moves the dot to the first circle once there is one.
const kite::Vec2 kDotStart(90, 0);

// Logs a failed picture and returns null, so callers need only test the result before they adjust
// the sprite.
kite::Sprite* addSprite(kite::Node* parent, const char* image, const kite::Vec2& at, int depth) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("CircleGame: picture \"%s\" could not be made", image);
    return nullptr;
  }
  sprite->setPosition(at);
  parent->addChild(sprite, depth);
  return sprite;
}

kite::LayerColor* addColorLayer(kite::Node* parent, const kite::Color4B& color, int depth) {
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  kite::LayerColor* layer = kite::LayerColor::create(color, screen.width, screen.height);
  if (layer) parent->addChild(layer, depth);
  return layer;
}

}  // namespace

// The scene is returned even when the layer could not be created; the result is null only when the
// scene itself failed.
kite::Scene* CircleGame::createScene() {
  kite::Scene* scene = kite::Scene::createWithPhysics();
  if (!scene) {
    kite::log("CircleGame: the play scene could not be made");
    return nullptr;
  }
  if (CircleGame* layer = CircleGame::create()) scene->addChild(layer);
  return scene;
}

CircleGame* CircleGame::create() { return kite::create<CircleGame>(); }

// The order matters: the level table is filled before initData, which already runs one update().
// During that step the HUD, its labels, the start node and baseSprite are still null and isStarted
// still has its initial true, so update() must cope with both.
bool CircleGame::init() {
  if (!kite::Layer::init()) return false;
  // The wall clock in whole milliseconds, in 64 bits as QFHelper seeds:
  // only its low 32 bits reach the generator.
  const kite::TimeValue now = kite::Clock::shared().now();
  kite::random::seed(static_cast<long>(now.seconds * 1000 + now.microseconds / 1000));
  levels = levelTable();
  initData();
  buildHud();
  buildStartNode();
  if (hud) hud->setVisible(false);
  isStarted = false;
  const kite::Vec2 centre = VisibleRect::center();
  baseSprite = addSprite(this, kBaseBlackImage, centre, kBaseDepth);
  // The height is known only after loading, so the sprite is first put at the centre and then
  // lowered until its bottom edge meets y = 0.
  if (baseSprite) baseSprite->setPositionY(baseSprite->getContentSize().height / 2);
  return true;
}

// Builds what the first step needs, the loaders, the world node and the dot, before calling
// update() by hand. The edges and backdrop layers come after it and are still null during that
// step.
void CircleGame::initData() {
  CircleKinds::registerLoaders();
  setTouchEnabled(true);
  scheduleUpdate();
  backgroundLayer = addColorLayer(this, kBackgroundColor, kBackgroundDepth);
  worldNode = kite::Node::create();
  addChild(worldNode, kWorldDepth);
  dot = GameDot::create();
  if (dot) {
    worldNode->addChild(dot, kDotDepth);
    dot->setPosition(kDotStart);
    dot->setNonRotateSpeed(kite::Vec2(0, 0));
  }
  // The first step reads the first chunk: several draws before giving up.
  firstChunkDraws = kFirstChunkDraws;
  update(kFirstStepDt);
  firstChunkDraws = 1;
  buildEdges();
  buildBackdropLayers();
}

// These layers are children of backgroundLayer, so they draw beneath the world whatever their own
// depth: the inverse flash has 3 and worldNode 2, yet the flash stays behind the circles.
void CircleGame::buildBackdropLayers() {
  if (!backgroundLayer) return;
  absorbFlashLayer = addColorLayer(backgroundLayer, kAbsorbFlashColor, 0);
  // Opacity runs from 0 to 255, so 1 leaves the layer practically invisible.
  if (absorbFlashLayer) absorbFlashLayer->setOpacity(1);
  lightBackground = addColorLayer(backgroundLayer, kLightBackgroundColor, 0);
  if (lightBackground) lightBackground->setVisible(false);
  inverseFlashLayer = addColorLayer(backgroundLayer, kInverseFlashColor, kInverseFlashDepth);
  if (inverseFlashLayer) inverseFlashLayer->setVisible(false);
}

void CircleGame::buildEdges() {
  const kite::Vec2 centre = VisibleRect::center();
  const float top = VisibleRect::top().y;
  // The two pointers are taken by reference, so one call fills a pair of members; a picture that
  // fails leaves its member null.
  auto place = [&](const char* image, int depth, kite::Sprite*& upper, kite::Sprite*& lower) {
    upper = addSprite(this, image, centre, depth);
    lower = addSprite(this, image, centre, depth);
    if (upper) {
      upper->setPosition(centre.x, top - upper->getContentSize().height / 2);
      // The picture is drawn for the bottom edge; the negative vertical scale mirrors it for the
      // top. With top at 480 and a height of 40, its centre lies at 460.
      upper->setScale(1, -1);
      upper->setOpacity(0);
    }
    if (lower) {
      lower->setPosition(centre.x, lower->getContentSize().height / 2);
      lower->setOpacity(0);
    }
  };
  place(kBaseBlueImage, kBlueEdgeDepth, blueEdgeTop, blueEdgeBottom);
  place(kBaseRedImage, kRedEdgeDepth, redEdgeTop, redEdgeBottom);
}

// The HUD hangs on the layer and not on worldNode, so moving the world leaves it in place. It is
// built visible; init hides it until startStep.
void CircleGame::buildHud() {
  hud = kite::Node::create();
  addChild(hud, kHudDepth);
  const kite::Vec2 centre = VisibleRect::center();
  const float top = VisibleRect::top().y;
  const float right = VisibleRect::right().x;
  if (kite::Sprite* base = addSprite(hud, kScoreBaseImage, centre, 0)) {
    const kite::Size s = base->getContentSize();
    base->setPosition(s.width / 2, top - s.height / 2);
  }
  scoreIcon = addSprite(hud, kScoreIconImage, kite::Vec2(40, top - 20), 1);
  scoreLabel = kite::Label::createWithTTF("0", kFont, kScoreFontSize);
  if (scoreLabel) {
    scoreLabel->setPosition(54, top - 25);
    hud->addChild(scoreLabel, 1);
  }
  const kite::Vec2 pauseAt(right - 20, top - 20);
  pauseButton = QFButton::create(kPauseImage, "", kFont, 0);
  pauseButtonDark = QFButton::create(kPauseDarkImage, "", kFont, 0);
  // Both buttons share one place and one handler, so swapping their visibility changes the look
  // and not the behaviour. The dark one starts hidden.
  for (kite::ControlButton* button : {pauseButton, pauseButtonDark}) {
    if (!button) continue;
    button->setPosition(pauseAt);
    button->addTargetWithActionForControlEvents(this, &CircleGame::pauseButtonTapped,
                                                kite::Control::EventType::TouchUpInside);
    hud->addChild(button, 0);
  }
  if (pauseButtonDark) pauseButtonDark->setVisible(false);
  const kite::Vec2 levelAt(centre.x + 20, top - 20);
  addSprite(hud, kLevelImage, levelAt, 0);
  levelLabel = kite::Label::createWithTTF("LEVEL 01", kFont, kLevelFontSize);
  if (levelLabel) {
    levelLabel->setPosition(levelAt);
    hud->addChild(levelLabel, 0);
  }
}

// Everything on the start screen hangs on this one node, so firstTap can fade and remove it as a
// whole.
void CircleGame::buildStartNode() {
  startNode = kite::Node::create();
  addChild(startNode, kStartNodeDepth);
  const kite::Vec2 centre = VisibleRect::center();
  if (kite::LayerColor* dim = addColorLayer(startNode, kite::Color4B(0, 0, 0, 255), 0))
    dim->setOpacity(kStartDimOpacity);
  if (kite::Node* logo = readSceneFile(kLogoScene)) {
    logo->setPosition(centre.x, centre.y + 50);
    startNode->addChild(logo, 1);
  }
  addSprite(startNode, kTapToPlayImage, kite::Vec2(centre.x + 5, centre.y - 50), 2);
  if (QFButton* about = QFButton::create(kAboutImage, "", kFont, 0)) {
    about->setPosition(centre.x, 60);
    about->setZoomOnTouchDown(false);
    about->addTargetWithActionForControlEvents(this, &CircleGame::aboutButtonTapped,
                                               kite::Control::EventType::TouchUpInside);
    startNode->addChild(about, 2);
  }
}

// The reader lives only for this call. A failure is logged here and comes back as null.
kite::Node* CircleGame::readSceneFile(const std::string& name) {
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* node = reader ? reader->read(name, this) : nullptr;
  if (!node) kite::log("CircleGame: scene file \"%s\" could not be read", name.c_str());
  return node;
}

// Places the dot on a circle of the chunk that init has already read; without a chunk the dot
// keeps its provisional position.
void CircleGame::onEnter() {
  kite::Layer::onEnter();
  GameCircle* first = firstCircle();
  if (first && dot) {
    putDotOnCircle(dot, first);
  } else {
    kite::log("CircleGame: no chunk was read; the dot stays unplaced");
  }
  kite::Audio::shared().playBackgroundMusic(kHomeMusic, true);
}

// The tap does its work at touch-down, and each path answers false. Before play it starts the run;
// after that it launches the dot, provided the dot is on a circle.
bool CircleGame::onTouchBegan(kite::Touch* touch, kite::Event* /*event*/) {
  if (!acceptsTaps) return false;
  if (!isStarted) {
    firstTap();
    return false;
  }
  GameCircle* circle = dot ? dot->getOnCircle() : nullptr;
  if (!circle) return false;
  // A finger cannot launch from a CircleType5; a call with a null touch passes this test and does.
  if (touch && dynamic_cast<CircleType5*>(circle)) return false;
  launchDot(circle);
  return false;
}

void CircleGame::firstTap() {
  const kite::Vec2 centre = VisibleRect::center();
  const float top = VisibleRect::top().y;
  if (kite::Sprite* guide = addSprite(this, kGuideImage, centre, kGuideDepth)) {
    guide->setOpacity(0);
    // Takes the larger of the ratio and its inverse, so the guide is never shrunk: a top of 960
    // gives 2, 480 gives 1 and 320 gives 1.5.
    guide->setScale(std::max(top / 480.0f, 480.0f / top));
    guide->runAction(kite::Sequence::create(
        kite::FadeIn::create(kGuideFadeIn), kite::DelayTime::create(kGuideHold),
        kite::FadeOut::create(kGuideFadeOut), kite::CallFunc::create([this] { startStep(); })));
  }
  // Closed until startStep. isStarted is still false while the guide shows, so a second tap would
  // otherwise run firstTap again.
  acceptsTaps = false;
  if (startNode) {
    // Lets the fade reach the node's children; the plain node has no picture of its own to fade.
    startNode->setCascadeOpacityEnabled(true);
    startNode->runAction(kite::Sequence::create(kite::FadeOut::create(kStartNodeFade),
                                                kite::CallFunc::create([this] {
                                                  // The member is cleared first so that getStartNode
                                                  // does not hand out a node being removed. The
                                                  // removal comes last because it may free the node
                                                  // this callback belongs to.
                                                  kite::Node* gone = startNode;
                                                  startNode = nullptr;
                                                  gone->removeFromParent();
                                                })));
  }
  kite::Audio::shared().playBackgroundMusic(kPlayMusic, true);
}

// The first circle starts fading here and not when the dot is placed on it, so time spent on the
// start screen costs the player nothing.
void CircleGame::startStep() {
  if (GameCircle* circle = dot ? dot->getOnCircle() : nullptr) fadeAway(circle);
  if (hud) {
    hud->setVisible(true);
    hud->setCascadeOpacityEnabled(true);
    // Set after the HUD is made visible and before the fade starts, so that it rises from nothing.
    hud->setOpacity(0);
    hud->runAction(kite::FadeIn::create(kHudFadeIn));
  }
  isStarted = true;
  acceptsTaps = true;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "play starts");
}

// With the initial circleFadeTime of 4.5 the circle is hidden 0.5 + 4.5 = 5 s after this call.
void CircleGame::fadeAway(GameCircle* circle) {
  circle->runAction(kite::Sequence::create(kite::DelayTime::create(kCircleFadeDelay),
                                           kite::FadeOut::create(circleFadeTime),
                                           kite::Hide::create()));
}

// Turns a ride into a flight: finds the direction, sets the dot's speed along it, then detaches
// the dot. The caller must have checked that dot and circle are not null.
void CircleGame::launchDot(GameCircle* circle) {
  dot->setScale(kLaunchScale);
  dot->runAction(kite::ScaleTo::create(kLaunchScaleBack, 1.0f));
  // The dot is a child of worldNode, so the circle's centre has to be carried into the same
  // coordinates before the two are subtracted.
  const kite::Vec2 centre = inWorldNode(circle);
  kite::Vec2 direction = dot->getPosition() - centre;
  // A CircleType5 shoots towards its aim sprite, wherever the dot sits. The sprite's position is
  // local to the launcher, hence the way through world space into worldNode.
  if (CircleType5* launcher = dynamic_cast<CircleType5*>(circle)) {
    if (kite::Node* aim = launcher->getShootingSprite()) {
      direction =
          worldNode->convertToNodeSpace(launcher->convertToWorldSpace(aim->getPosition())) - centre;
    }
  }
  // Only the angle is kept, so the distance from the centre does not change the speed: an offset
  // of (30, 40) gives (228, 304), whose length is 380. A zero offset gives angle 0 without a
  // division.
  const float angle = std::atan2(direction.y, direction.x);
  kite::log("roation is %f", angle);
  dot->setNonRotateSpeed(
      kite::Vec2(kLaunchSpeed * std::cos(angle), kLaunchSpeed * std::sin(angle)));
  // Records the circle being left before the current one is cleared.
  dot->setLastOnCircle(circle);
  circle->activateCircle(false);
  // With no current circle, onTouchBegan ignores taps until the dot is on a circle again.
  dot->setOnCircle(nullptr);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "launch from %s at (%.1f, %.1f), angle %.3f",
                  kindName(circle).c_str(), dot->getPositionX(), dot->getPositionY(), angle);
}

void CircleGame::onExit() { kite::Layer::onExit(); }

void CircleGame::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void CircleGame::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

// Reached from the start screen's button. The about scene takes the place of this one, fading
// through black in kReplayFade, 0.3 s.
void CircleGame::aboutButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  kite::SceneManager::shared().replaceSceneWithFade(QFAboutUs::createScene(), kReplayFade,
                                                    kite::Color3B::black());
}

/*
 * Assembles the title layer and hands over to the play scene. createScene wraps a new layer in a
 * scene; init runs initData, which adds the background, floor, logo, buttons, demonstration row
 * and bird in turn and keeps plain pointers to them. A picture that cannot be made is left out and
 * the rest still goes up. From then on repeating actions do the moving, and button events call the
 * handlers.
 */
#include "VorraOpenScene.h"

#include "PlatformBridge.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "VorraGameScene.h"
#include "VorraHammer.h"
#include "kite/Actions.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

const kite::Vec2 VorraOpenScene::kBirdFromLogo(-70, 75);

namespace {

// Up by `bob` in `time`, down again, forever.
kite::Action* bobbing(float bob, float time) {
  // Both moves are relative and cancel out, so the node returns to its placed height: with 10 and
  // 1, one cycle takes 2 s.
  return kite::RepeatForever::create(
      kite::Sequence::create(kite::MoveBy::create(time, kite::Vec2(0, bob)),
                             kite::MoveBy::create(time, kite::Vec2(0, -bob))));
}

kite::Sprite* makeSprite(const char* image) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) kite::log("VorraOpenScene: picture \"%s\" could not be made", image);
  return sprite;
}

}  // namespace

kite::Scene* VorraOpenScene::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("VorraOpenScene: the title scene could not be made");
    return nullptr;
  }
  // Null is returned only for a failed scene; if the layer fails, the scene comes back without it.
  if (VorraOpenScene* layer = VorraOpenScene::create()) scene->addChild(layer);
  return scene;
}

VorraOpenScene* VorraOpenScene::create() { return kite::create<VorraOpenScene>(); }

bool VorraOpenScene::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void VorraOpenScene::initData() {
  const kite::Vec2 centre = VisibleRect::center();
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  // The draw stays below 1, so the index stays within the seven colours: 0.5 gives floor(3.5) = 3,
  // and 0.99 gives 6.
  const int colorIndex = VorraGameScene::backgroundIndexFor(VorraGameScene::drawUnit());
  backgroundLayer =
      kite::LayerColor::create(kite::Color4B(VorraGameScene::kBackgroundColors[colorIndex], 255),
                               screen.width, screen.height);
  if (backgroundLayer) addChild(backgroundLayer, kBackgroundDepth);

  floor = makeSprite(VorraGameScene::kFloorImage);
  if (floor) {
    const float floorHeight = floor->getContentSize().height;
    floor->setPosition(centre.x, floorHeight / 2 - kFloorDrop);
    floor->setColor(VorraGameScene::kTint);
    // Background and floor share depth 0, so the order of adding decides which is drawn on top:
    // the background has to go in first.
    addChild(floor, kFloorDepth);
    if (kite::Sprite* building = makeSprite(VorraGameScene::kBuildingImage)) {
      // In the floor's space: the building's lower edge sits on the floor's top edge and sinks
      // with it, so kFloorDrop is not applied again.
      building->setPosition(centre.x, floorHeight + building->getContentSize().height / 2);
      building->setColor(VorraGameScene::kTint);
      floor->addChild(building, VorraGameScene::kBuildingDepth);
    }
  }

  const kite::Vec2 logoAt(centre.x, centre.y + kLogoRise);
  logo = makeSprite(kLogoImage);
  if (logo) {
    logo->setPosition(logoAt);
    addChild(logo, kLogoDepth);
    logo->runAction(bobbing(kBob, kBobTime));
  }

  playButton = addButton(kPlayImage, kite::Vec2(centre.x, centre.y - kPlayDrop),
                         &VorraOpenScene::startButtonTapped);
  rankButton =
      addButton(kLeaderImage, kite::Vec2(centre.x + kSideButtonX, centre.y - kSideButtonDrop),
                &VorraOpenScene::rankButtonTapped);
  rateButton =
      addButton(kRateImage, kite::Vec2(centre.x - kSideButtonX, centre.y - kSideButtonDrop),
                &VorraOpenScene::rateButtonTapped);

  // The gap runs from 85 to 235, centred on 160, the middle of a view 320 wide; this holds because
  // the row itself is placed at x 0.
  row = VorraHammer::create(kRowGap, kRowGapX);
  if (row) {
    row->setPosition(0, centre.y + kRowRise);
    addChild(row, kRowDepth);
  } else {
    kite::log("VorraOpenScene: the demonstration row could not be made");
  }

  // The holder carries the position and the bob, so the bird keeps its own transform inside it;
  // when reading fails, the empty holder is still added.
  birdHolder = kite::Node::create();
  kite::RefPtr<kite::NodeLoaderLibrary> library(kite::NodeLoaderLibrary::newDefault());
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  if (kite::Node* bird = reader ? reader->read(VorraGameScene::kBirdFile, this) : nullptr) {
    birdHolder->addChild(bird, kBirdDepth);
  } else {
    kite::log("VorraOpenScene: the bird \"%s\" could not be read", VorraGameScene::kBirdFile);
  }
  // Beside the logo where it was placed; it bobs with the logo.
  birdHolder->setPosition(logoAt + kBirdFromLogo);
  addChild(birdHolder, kBirdDepth);
  // Same distance and time as the logo's bob, started in the same call, so the offset between the
  // two holds.
  birdHolder->runAction(bobbing(kBob, kBobTime));

  if (kite::Platform::targetPlatform() == kite::TargetPlatform::Android) {
    // Hidden, not removed: the getters still return the buttons.
    if (rankButton) rankButton->setVisible(false);
    if (rateButton) rateButton->setVisible(false);
  }
}

kite::ControlButton* VorraOpenScene::addButton(
    const char* image, const kite::Vec2& at,
    void (VorraOpenScene::*action)(kite::Object*, kite::Control::EventType)) {
  QFButton* button = QFButton::create(image, "", VorraGameScene::kFont, 0);
  if (!button) {
    kite::log("VorraOpenScene: the button \"%s\" could not be made", image);
    return nullptr;
  }
  button->setPosition(at);
  addChild(button, kButtonDepth);
  button->addTargetWithActionForControlEvents(this, action,
                                              kite::Control::EventType::TouchUpInside);
  return button;
}

void VorraOpenScene::onEnter() {
  kite::Layer::onEnter();
  sendBridgeMessage(VorraGameScene::kShowBannerMessage);
}

void VorraOpenScene::onExit() {
  // Sent from here and not from the play button's handler, so the banner is hidden whichever way
  // the layer is left.
  sendBridgeMessage(VorraGameScene::kHideBannerMessage);
  kite::Layer::onExit();
}

void VorraOpenScene::update(float) {}

bool VorraOpenScene::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void VorraOpenScene::onTouchMoved(kite::Touch*, kite::Event*) {}

void VorraOpenScene::onTouchEnded(kite::Touch*, kite::Event*) {}

void VorraOpenScene::startButtonTapped(kite::Object*, kite::Control::EventType) {
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "play");
  kite::Scene* scene = VorraGameScene::createScene();
  if (!scene) return;
  kite::SceneManager::shared().replaceSceneWithFade(scene, VorraGameScene::kReplayFade,
                                                    kite::Color3B::black());
}

void VorraOpenScene::rankButtonTapped(kite::Object*, kite::Control::EventType) {}

void VorraOpenScene::rateButtonTapped(kite::Object*, kite::Control::EventType) {}

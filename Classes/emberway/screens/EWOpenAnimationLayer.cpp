/*
 * Plays the opening story as one timed chain of actions on the layer itself, set up in initData().
 * The chain first calls showSecondPart() and then storyEnded(), which hands over to the first
 * level. Story nodes are read by readStory() and fitted to the view by placeStory().
 */
#include "EWOpenAnimationLayer.h"

#include "EWGame.h"
#include "EWLogoScene.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneReader.h"

kite::Scene* EWOpenAnimationLayer::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWOpenAnimationLayer: the scene could not be made");
    return nullptr;
  }
  if (EWOpenAnimationLayer* layer = EWOpenAnimationLayer::create()) scene->addChild(layer);
  return scene;
}

EWOpenAnimationLayer* EWOpenAnimationLayer::create() {
  return kite::create<EWOpenAnimationLayer>();
}

bool EWOpenAnimationLayer::init() {
  if (!kite::Layer::init()) return false;
  return initData();
}

// The delays count from the entry into the running scene: actions first
// step once their node has entered.
bool EWOpenAnimationLayer::initData() {
  if (kite::Node* first = readStory(kFirstScene)) {
    addChild(first);
    placeStory(first);
  }
  // Runs on the layer and not on a story node, so a file that fails to load cannot stop the
  // hand-over. The second delay is the remainder: 28 - 10 = 18 s.
  runAction(kite::Sequence::create(kite::DelayTime::create(kSecondPartSeconds),
                                   kite::CallFunc::create([this] { showSecondPart(); }),
                                   kite::DelayTime::create(kStorySeconds - kSecondPartSeconds),
                                   kite::CallFunc::create([this] { storyEnded(); })));
  return true;
}

void EWOpenAnimationLayer::onEnter() {
  kite::Layer::onEnter();
  // Shares the title's music call, including its silent skip when the track is missing.
  EWLogoScene::playTitleMusic();
}

kite::Node* EWOpenAnimationLayer::readStory(const char* file) {
  kite::RefPtr<kite::SceneReader> reader(
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault()));
  kite::Node* node = reader ? reader->read(file, this) : nullptr;
  if (!node) kite::log("EWOpenAnimationLayer: the scene file \"%s\" could not be read", file);
  return node;
}

void EWOpenAnimationLayer::placeStory(kite::Node* node) {
  node->setPosition(VisibleRect::center());
  // A top y of 542 gives a scale of 2, and 271 gives 1.
  node->setScale(VisibleRect::top().y / kDesignHeight);
}

void EWOpenAnimationLayer::showSecondPart() {
  kite::Node* second = readStory(kSecondScene);
  if (!second) return;
  kite::Node* holder = second->getChildByTag(kTagLightHolder);
  if (!holder) {
    kite::log("EWOpenAnimationLayer: \"%s\" has no child %d for the light; shown without it",
              kSecondScene, kTagLightHolder);
  } else if (kite::Node* light = readStory(kLightScene)) {
    // The light hangs inside the second part and follows that node's position and scale, so it
    // gets no placeStory() of its own. If it cannot be read, the second part is shown without it.
    holder->addChild(light);
  }
  addChild(second);
  placeStory(second);
}

void EWOpenAnimationLayer::storyEnded() {
  // Keeps the level from being entered twice if this is ever reached again.
  if (enteredLevel) return;
  enteredLevel = true;
  EWGame::enterLevel(0, false);
}

/*
 * Plays the ending story from two independent sets of actions. initData() starts a flight on each
 * child of the story's group, and a timeline on the layer that fades in the text and then calls
 * returnToTitle(). Since the timeline does not depend on the story nodes, it runs to its end even
 * when there is no flight. The paths and durations are drawn at random, so each showing differs.
 */
#include "EWOverAnimationLayer.h"

#include <cstdio>
#include <string>

#include "EWLogoScene.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"

namespace {

// A fresh uniform draw in [0, 1): the shared generator's 31 bits / 2^31.
float unitDraw() { return static_cast<float>(kite::random::next31() / 2147483648.0); }

}  // namespace

kite::Scene* EWOverAnimationLayer::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWOverAnimationLayer: the scene could not be made");
    return nullptr;
  }
  if (EWOverAnimationLayer* layer = EWOverAnimationLayer::create()) scene->addChild(layer);
  return scene;
}

EWOverAnimationLayer* EWOverAnimationLayer::create() {
  return kite::create<EWOverAnimationLayer>();
}

bool EWOverAnimationLayer::init() {
  if (!kite::Layer::init()) return false;
  return initData();
}

bool EWOverAnimationLayer::initData() {
  kite::RefPtr<kite::SceneReader> reader(
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault()));
  kite::Node* story = reader ? reader->read(kScene, this) : nullptr;
  if (!story) {
    kite::log("EWOverAnimationLayer: the scene file \"%s\" could not be read; no flight", kScene);
  } else {
    addChild(story);
    story->setPosition(VisibleRect::center());
    story->setScale(VisibleRect::top().y / kDesignHeight);
    if (kite::Node* group = story->getChildByTag(kTagGroup)) {
      group->setCascadeOpacityEnabled(true);
      // Called only after the story is added, placed and scaled, because startFlight() converts a
      // view height into the group's space and needs the final transform.
      startFlight(group);
    } else {
      kite::log("EWOverAnimationLayer: \"%s\" has no child %d; no flight", kScene, kTagGroup);
    }
  }
  addText();
  // The second wait is the remainder, 29 - 21 = 8 s, and it also covers the text's fade-in, which
  // runs on the text itself. The text is null when addText() could not make it.
  runAction(kite::Sequence::create(kite::DelayTime::create(kTextSeconds),
                                   kite::CallFunc::create([this] {
                                     if (text) text->runAction(kite::FadeIn::create(kTextFadeIn));
                                   }),
                                   kite::DelayTime::create(kStorySeconds - kTextSeconds),
                                   kite::CallFunc::create([this] { returnToTitle(); })));
  return true;
}

std::vector<kite::Vec2> EWOverAnimationLayer::flightPath(const kite::Vec2& start, float ty) {
  std::vector<kite::Vec2> points{start, kite::Vec2(kSharedPointX, kSharedPointY)};
  for (int k = 1; k <= 4; ++k) {
    const float x = start.x + QFHelper::random(-30, 30);
    // The points climb in thirds of the way to ty and the fourth goes past it. From y 0 to a ty of
    // 300 they lie at 100, 200, 300 and 400, each raised by up to 15. The product is a float
    // before the division, so k / 3 is not cut to a whole number.
    const float y = start.y + (ty - start.y) * k / 3 + unitDraw() * 15;
    points.emplace_back(x, y);
  }
  return points;
}

void EWOverAnimationLayer::startFlight(kite::Node* group) {
  // The children move in the group's coordinates, so the exit height above the view has to be
  // converted into them first.
  const float ty = group->convertToNodeSpace(kite::Vec2(0, VisibleRect::top().y + kExitAboveTop)).y;
  int index = 0;
  for (kite::Node* node : group->getChildren()) {
    const std::vector<kite::Vec2> points = flightPath(node->getPosition(), ty);
    // The climb takes 4 to 5.8 s, the growth 0.6 to 1.2 s and the fade-in 0.8 to 1.8 s. Drawing
    // them in separate statements fixes the order in which they use the shared generator; as
    // arguments of a single call that order would be open.
    const float pathSeconds = 4 + unitDraw() * 1.8f;
    const float scaleSeconds = 0.6f + unitDraw() * 0.6f;
    const float fadeSeconds = 0.8f + unitDraw();
    // Hides the node while it waits for its turn: the eleventh one, index 10, starts after 1 s.
    node->setScale(0);
    node->runAction(
        kite::Sequence::create(kite::DelayTime::create(index * kStartStep),
                               kite::Spawn::create(kite::CatmullRomTo::create(pathSeconds, points),
                                                   kite::ScaleTo::create(scaleSeconds, kRisenScale),
                                                   kite::FadeIn::create(fadeSeconds)),
                               kite::FadeOut::create(kRisenFadeOut)));
    ++index;
  }
}

void EWOverAnimationLayer::addText() {
  const QFHelper* helper = QFHelper::getInstance();
  // Both lines go into one label, so a single fade shows them together.
  const std::string lines =
      helper->localizedString(kFirstLine) + "\n" + helper->localizedString(kSecondLine);
  text = kite::Label::createWithTTF(lines, kFont, kFontSize, kite::Size::zero(),
                                    kite::TextHAlignment::Center);
  if (!text) {
    kite::log("EWOverAnimationLayer: the closing text could not be made");
    return;
  }
  text->setTextColor(kite::Color4B(0, 0, 0, 255));
  addChild(text, kTextDepth);
  text->setPosition(VisibleRect::center());
  text->setOpacity(0);
}

void EWOverAnimationLayer::returnToTitle() {
  if (leftForTitle) return;
  kite::Scene* title = EWLogoScene::createScene();
  if (!title) {
    kite::log("EWOverAnimationLayer: the title scene could not be made; the ending stays");
    return;
  }
  // Set only once the title scene exists, so hasLeftForTitle() stays false when the ending has to
  // stay.
  leftForTitle = true;
  kite::SceneManager::shared().replaceSceneWithFade(title, kTitleFade, kite::Color3B::black());
}

/*
 * Builds the whole title layer once in initData() and then lets two clocks drive it. The engine's
 * per-frame update() scrolls the backdrop strips, while a chain of actions started by runIntro()
 * fades the nodes in and at its end clears touchLocked. Touches all end in tapped(), which reads
 * that flag, sets it again and leaves for a level or the opening story. The nodes must exist
 * before runIntro() is called, because its call-backs hold plain pointers to them.
 */
#include "EWLogoScene.h"

#include <vector>

#include "EWGame.h"
#include "EWOpenAnimationLayer.h"
#include "EWPromo.h"
#include "QFHelper.h"
#include "QFInfiniteScrollNode.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

const EWLogoScene::Strip EWLogoScene::kStrips[kStripCount] = {
    {"wisp_scene_forest_05.png", 7, 35},
    {"wisp_scene_forest_04.png", 8, 40},
    {"wisp_scene_forest_03.png", 9, 45},
    {"wisp_scene_forest_02.png", 10, 50},
    {"wisp_scene_forest_01.png", 11, 55},
    {"wisp_scene_forest_06.png", 6, 30},
    {"wisp_scene_forest_07.png", 5, 25},
    {"wisp_scene_forest_08.png", 4, 20},
    {"wisp_scene_forest_09.png", 3, 15},
    // One file of this joined name.
    {"wisp_scene_forest_01wisp_scene_forest_10.png", 2, 10},
    {"wisp_scene_forest_11.png", 1, 5},
    {"wisp_scene_stone.png", 15, 70},
    {"wisp_scene_fog_02.png", 14, -5},
    {"wisp_scene_fog_01.png", 13, -6},
};

namespace {

// A sprite of the image, or an empty one (logged) so that the actions and
// call-backs the title runs on it still run.
kite::Sprite* spriteOrEmpty(const char* image) {
  // Callers use the result without a null check, which is why a failed load still has to give a
  // node.
  if (kite::Sprite* sprite = kite::Sprite::create(image)) return sprite;
  kite::log("EWLogoScene: the image \"%s\" could not be loaded; an empty one stands in", image);
  return kite::Sprite::create();
}

}  // namespace

kite::Scene* EWLogoScene::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("EWLogoScene: the scene could not be made");
    return nullptr;
  }
  // A layer that fails to build leaves the scene empty, and that empty scene is still returned.
  if (EWLogoScene* layer = EWLogoScene::create()) scene->addChild(layer);
  return scene;
}

EWLogoScene* EWLogoScene::create() { return kite::create<EWLogoScene>(); }

bool EWLogoScene::init() {
  if (!kite::Layer::init()) return false;
  return initData();
}

void EWLogoScene::onEnter() {
  kite::Layer::onEnter();
  playTitleMusic();
}

void EWLogoScene::playTitleMusic() {
  if (!kite::FileUtils::shared().isFileExist(kMusic)) return;
  kite::Audio::shared().playBackgroundMusic(kMusic, true);
}

bool EWLogoScene::initData() {
  addBackdrop();
  setTouchEnabled(true);
  // Has to exist before addBars() fills it. Depth 31 puts the bars over the backdrop (-1) but
  // under the logo (32), the second image and the credit.
  barsNode = kite::Node::create();
  addChild(barsNode, kBarsDepth);

  kite::Node* logo = makeTitleLogo();
  kite::Node* credit = makeCredit();
  if (credit) addChild(credit, kCreditDepth);
  addChild(logo, kTitleLogoDepth);
  logo->setPosition(VisibleRect::center());
  addBars();

  if (credit) {
    // Worked example: with the right edge at 480, the top at 320 and a credit of 100 x 20, barY is
    // 260 and the position is (480 - 50 - 10, 260 + 10 + 10) = (420, 280), which is inside the top
    // bar.
    const kite::Size size = credit->getContentSize();
    const float barY = VisibleRect::top().y - kBarHeight;
    credit->setPosition(VisibleRect::right().x - size.width / 2 - kCreditInset,
                        barY + size.height / 2 + kCreditInset);
    credit->setOpacity(0);
    // Only the studio edition shows it, and nothing turns that edition on.
    if (!QFHelper::getInstance()->getQuillfenVersion()) credit->setVisible(false);
  }

  kite::Node* second = spriteOrEmpty(kSecondImage);
  addChild(second, kSecondImageDepth);
  second->setPosition(VisibleRect::center().x, kLowerRowY);
  second->setOpacity(0);

  kite::Node* loading = makeLoadingAnimation();
  // The credit and the loading node may be null here and runIntro() checks both; the logo and the
  // second image come from spriteOrEmpty() and are used unchecked.
  runIntro(logo, credit, second, loading);
  openPromoIfAsked();
  scheduleUpdate();
  askForRateWhenAllPassed();
  return true;
}

void EWLogoScene::addBackdrop() {
  backdropNode = kite::Node::create();
  backdropNode->setCascadeColorEnabled(true);
  addChild(backdropNode, kBackdropDepth);
  backdropNode->setPosition(0, kBackdropY);
  for (const Strip& strip : kStrips) {
    QFInfiniteScrollNode* node = QFInfiniteScrollNode::create();
    // A strip that cannot be made is left out and the others still scroll, since
    // updateBackground() walks the children that exist and not the table.
    if (!node) {
      kite::log("EWLogoScene: the strip of \"%s\" could not be made", strip.image);
      continue;
    }
    backdropNode->addChild(node, strip.depth);
    node->setup(strip.image, 1.0f);
    // The tag is the strip's speed: updateBackground() reads it back on each frame.
    node->setTag(strip.tag);
  }
}

void EWLogoScene::addBars() {
  const kite::Rect view = VisibleRect::getVisibleRect();
  const float top = VisibleRect::top().y;
  // Each bar is as large as the whole view and is pushed mostly out of it. With a top of 320 the
  // bars start at y 260 and -260, so the upper one covers 260 and above and the lower one ends at
  // 60.
  const float y[] = {top - kBarHeight, kBarHeight - top};
  for (const float barY : y) {
    kite::LayerColor* bar =
        kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), view.size.width, view.size.height);
    if (!bar) {
      kite::log("EWLogoScene: a black bar could not be made");
      continue;
    }
    barsNode->addChild(bar);
    bar->setPosition(0, barY);
  }
}

kite::Node* EWLogoScene::makeTitleLogo() const {
  kite::Sprite* logo = spriteOrEmpty(kTitleLogoImage);
  logo->setOpacity(0);
  // English, and any language the helper does not support, gets the bare logo without a label.
  if (!QFHelper::isSupportedLanguageOtherThanEnglish()) return logo;
  const std::string name = QFHelper::getInstance()->localizedString(kNameKey);
  if (kite::Label* label = kite::Label::createWithTTF(name, kFont, kFontSize)) {
    label->setTextColor(kite::Color4B(0, 0, 0, 255));
    logo->addChild(label);
    // Its right end at the logo's right end, under the logo.
    label->setPosition(logo->getContentSize().width - label->getContentSize().width / 2, kNameY);
  }
  // The label is a child of the logo, so it needs this to share the logo's opacity of 0 and its
  // fade-in; otherwise it would show from the first frame.
  logo->setCascadeOpacityEnabled(true);
  return logo;
}

// Only the label branch can give null, when the font text cannot be made; this is why initData()
// and runIntro() test the credit.
kite::Node* EWLogoScene::makeCredit() const {
  if (kite::Platform::currentLanguage() == kite::LanguageType::Chinese)
    return kite::Label::createWithTTF(kCreditText, kFont, kFontSize);
  return spriteOrEmpty(kCreditImage);
}

kite::Node* EWLogoScene::makeLoadingAnimation() {
  kite::RefPtr<kite::SceneReader> reader(
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault()));
  kite::Node* loading = reader ? reader->read(kLoadingScene, this) : nullptr;
  if (!loading) {
    kite::log("EWLogoScene: the scene file \"%s\" could not be read; no loading animation",
              kLoadingScene);
    return nullptr;
  }
  loading->setPosition(VisibleRect::center().x, kLowerRowY);
  addChild(loading, kLoadingDepth);
  loading->setCascadeOpacityEnabled(true);
  // Stays unseen until the intro fades it in. It is added to the layer here, so the caller only
  // needs the pointer for the intro.
  loading->setOpacity(0);
  return loading;
}

// Runs on the title logo, so that the pop-up's pause of the title's children
// halts it.
void EWLogoScene::runIntro(kite::Node* logo, kite::Node* credit, kite::Node* second,
                           kite::Node* loading) {
  // The captured pointers keep nothing alive. They hold because these nodes are children of the
  // same layer as the logo that runs the chain.
  auto loadingIn = [credit, loading] {
    if (credit) credit->runAction(kite::FadeIn::create(0.3f));
    if (loading)
      loading->runAction(
          kite::Sequence::create(kite::DelayTime::create(0.3f), kite::FadeIn::create(0.3f)));
  };
  auto secondIn = [this, second, loading] {
    if (loading) loading->runAction(kite::FadeOut::create(0.3f));
    // The unlock hangs on the second image's own chain, so taps start to count only once that
    // image is fully shown. A missing loading node changes no timing, as the waits belong to the
    // logo's chain.
    second->runAction(
        kite::Sequence::create(kite::DelayTime::create(0.2f), kite::FadeIn::create(0.6f),
                               kite::CallFunc::create([this] { touchLocked = false; })));
  };
  // Timeline: the logo is in at 1.0 + 2.0 = 3.0 s, the loading node shows from 3.3 to 6.3 s, and
  // the unlock comes at 6.3 + 0.2 + 0.6 = 7.1 s. The delays are written out here, so kIntroSeconds
  // has to be changed along with them.
  logo->runAction(kite::Sequence::create(
      kite::DelayTime::create(1.0f), kite::FadeIn::create(2.0f), kite::CallFunc::create(loadingIn),
      kite::DelayTime::create(3.3f), kite::CallFunc::create(secondIn)));
}

void EWLogoScene::openPromoIfAsked() {
  QFHelper* helper = QFHelper::getInstance();
  if (!helper->getShowPromoAtStart()) return;
  // Cleared before the pop-up is made, so one request gives one attempt, even if that attempt
  // fails. The pop-up pauses the title's children but not the title itself, so update() goes on
  // being called behind it.
  helper->setShowPromoAtStart(false);
  if (EWPromo* promo = EWPromo::create()) {
    addChild(promo, kPromoDepth);
  } else {
    kite::log("EWLogoScene: the store-channel pop-up could not be made");
  }
}

// A stored count below 0 reads as no level passed.
void EWLogoScene::askForRateWhenAllPassed() {
  QFHelper* helper = QFHelper::getInstance();
  const int latest = helper->getCountOfThings(EWGame::kKeyLatestLevel);
  // Without the clamp, -1 would turn into a huge unsigned number and count as every level passed.
  // With 40 levels, a stored 40 asks for the prompt and 39 does not.
  const unsigned passed = latest < 0 ? 0u : static_cast<unsigned>(latest);
  if (passed >= helper->getLevels().size()) helper->showRatePage(this);
}

// The elapsed time is ignored, so the drift speed follows the frame rate: tag 70 moves 0.7 units a
// frame, or 42 units a second at 60 frames.
void EWLogoScene::update(float /*dt*/) { updateBackground(kFrameStep); }

void EWLogoScene::updateBackground(float step) {
  if (!backdropNode) return;
  for (kite::Node* child : backdropNode->getChildren()) {
    auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child);
    if (!strip) continue;
    const float factor = static_cast<float>(strip->getTag() / 100.0);
    // The step is negative, so a tag of 35 gives -0.35, to the left. A fog tag of -5 would give
    // +0.05 and drift to the right; the test keeps such strips still.
    if (factor > 0) strip->doScroll(kite::Vec2(step * factor, 0));
  }
}

bool EWLogoScene::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return true; }

void EWLogoScene::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void EWLogoScene::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) { tapped(); }

void EWLogoScene::tapped() {
  if (touchLocked) return;
  // Locked before the scene change begins, so that further taps during the fade cannot start a
  // second one.
  touchLocked = true;
  // A stored level outside the level list reads as 0: the opening story.
  const int level = QFHelper::getInstance()->storedLevel();
  if (level != 0) {
    EWGame::enterLevel(level, true);
    return;
  }
  kite::Scene* story = EWOpenAnimationLayer::createScene();
  if (!story) {
    kite::log("EWLogoScene: the opening story could not be made; the title stays");
    return;
  }
  kite::SceneManager::shared().replaceSceneWithFade(story, kStoryFade, kite::Color3B::black());
}
